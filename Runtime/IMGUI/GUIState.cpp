/*
 * Holds the state that OnGUI code shares, hands out control IDs and decides which event type a
 * script or control gets to see. BeginOnGUI selects an IDList and restarts its matching,
 * GetControlID then draws IDs from it in call order, and EndOnGUI lets go of it. During a KeyDown
 * the same calls also record where the keyboard control sits, which the GUI manager reads
 * afterwards to move the focus.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"

namespace
{
GUIState* g_State = nullptr;
// Separate from g_State, so the ID counter carries on when the state is deleted and made again.
GUIGlobalState g_Globals;
} // namespace

GUIGlobalState& GetGUIGlobalState() { return g_Globals; }

// ---- IDList

void IDList::BeginPass()
{
    m_FocusState = 1;
    m_FirstFocusable = m_LastFocusable = m_PreviousFocusable = m_NextFocusable = -1;
    m_HasKeyboardControl = false;
    m_Index = 0;
    m_LastMatch = -1;
}

// Searches forward from the last match and passes over entries whose control was not asked for. A
// miss appends and moves the cursor to the end, so later calls of that pass append too: with hints
// 5, 7, 9 stored, asking for 5, 8, 9 reuses the first and adds 8 and 9. The next such pass matches
// all three.
int32_t IDList::GetNextID(int32_t hint, bool focusable)
{
    for (size_t i = m_Index; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].hint != hint)
            continue;
        m_Index = i + 1;
        m_LastMatch = int32_t(i);
        return m_Entries[i].id;
    }
    const int32_t id = g_Globals.nextControlID++;
    m_Entries.push_back(Entry{hint, id, focusable, Rectf(-1, -1, -1, -1)});
    m_Index = m_Entries.size();
    m_LastMatch = int32_t(m_Entries.size() - 1);
    return id;
}

// State 1 means the keyboard control has not come by yet, 2 that it was the last one seen, 3 that
// its successor is known. For IDs 10, 11, 12 with the focus on 11, first and previous are 10, next
// and last are 12.
void IDList::NoteFocusable(int32_t id, int32_t keyboardControl)
{
    if (m_FocusState == 2)
    {
        m_NextFocusable = id;
        m_FocusState = 3;
    }
    else if (m_FocusState == 1)
    {
        if (m_FirstFocusable == -1)
            m_FirstFocusable = id;
        if (id == keyboardControl)
        {
            m_FocusState = 2;
            m_HasKeyboardControl = true;
        }
        else
            m_PreviousFocusable = id;
    }
    m_LastFocusable = id;
}

void IDList::SetRectOfLastMatch(const Rectf& rect)
{
    if (m_LastMatch >= 0 && size_t(m_LastMatch) < m_Entries.size())
        m_Entries[size_t(m_LastMatch)].rect = rect;
}

// ---- GUIState

GUIState::GUIState() : m_Globals(&g_Globals), m_CurrentEvent(&m_OwnedEvent) {}

int GUIState::BeginOnGUI(IDList& list)
{
    m_CurrentIDList = &list;
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_Enabled = 1;
    m_Changed = 0;
    // Scripts that set no depth count as 1, the level from which the manager lets windows come in.
    m_Depth = 1;
    list.BeginPass();
    return ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_MouseTooltip.clear();
    m_HasMouseTooltip = false;
    m_KeyboardTooltip.clear();
    m_HasKeyboardTooltip = false;
    // IDs asked for from now on come from the global counter.
    m_CurrentIDList = nullptr;
    --m_OnGUIDepth;
}

void GUIState::SetEvent(const InputEvent& event)
{
    // The managed master event then points at the current event, so that
    // Event.current of scripts reads the event being dispatched.
    if (ScriptingMethodPtr method = GetCommonScriptingClasses().makeMasterEventCurrent)
    {
        ScriptingInvocation invocation(method);
        invocation.logException = false;
        invocation.InvokeIgnoringException();
    }
    *m_CurrentEvent = event;
}

void GUIState::SetCurrentEvent(InputEvent* event) { m_CurrentEvent = event != nullptr ? event : &m_OwnedEvent; }

int GUIState::GetEventType(const InputEvent& event) const
{
    const int type = event.type;
    if (m_Enabled != 0)
    {
        // Only presses, releases and these two drag types are hidden outside the clip; moves,
        // mouse drags, keys and the wheel pass.
        if ((type == kEventMouseDown || type == kEventMouseUp || type == kEventDragUpdated || type == kEventDragPerform) && !IsMouseInsideClip())
            return kEventIgnore;
        return type;
    }
    if (type == kEventRepaint || type == kEventLayout || type == kEventUsed)
        return type;
    return kEventIgnore;
}

// While a control is hot it gets mouse events even outside the clip, so it sees the release that
// ends a drag: with 5 hot and the mouse outside, a MouseUp stays MouseUp for 5 and is Ignore for
// 6.
int GUIState::GetEventTypeForControl(const InputEvent& event, int controlID) const
{
    const int hot = m_Globals->hotControl;
    if (hot == 0)
        return GetEventType(event);
    const int type = event.type;
    if (type == kEventKeyDown || type == kEventKeyUp || type == kEventScrollWheel)
    {
        if (m_Enabled == 0)
            return kEventIgnore;
        return (IsMouseInsideClip() || controlID == hot || controlID == m_KeyboardControl) ? type : kEventIgnore;
    }
    // Keys and the wheel are dealt with above, so only the mouse types 0 to 3 go further.
    if (type >= kEventRepaint)
        return type;
    if (m_Enabled == 0)
        return kEventIgnore;
    return (IsMouseInsideClip() || controlID == hot) ? type : kEventIgnore;
}

GUIState& GetGUIState()
{
    InitGUIState();
    return *g_State;
}
GUIState* GetGUIStatePtr() { return g_State; }

void InitGUIState()
{
    if (g_State == nullptr)
        g_State = TEVLO_NEW(GUIState, kMemManager)();
}

void CleanupGUIState()
{
    TEVLO_DELETE(g_State, kMemManager);
    g_State = nullptr;
}

// ---- Control IDs

namespace
{
int NextControlID(GUIState& state, int hint, int focusType, const Rectf* rect)
{
    if (state.m_CurrentIDList == nullptr)
        return state.m_Globals->nextControlID++;
    const bool focusable = focusType == 1 || focusType > 2;
    InputEvent& event = state.GetCurrentEvent();
    // Returns before touching the list, so a used event does not move the matching cursor.
    if (event.type == kEventUsed)
        return -1;
    const int id = state.m_CurrentIDList->GetNextID(hint, focusable);
    // Disabled controls are not noted, so Tab passes over them.
    if (event.type == kEventKeyDown && state.m_Enabled != 0 && focusable)
        state.m_CurrentIDList->NoteFocusable(id, state.m_KeyboardControl);
    if (rect != nullptr && event.type != kEventLayout && event.type != kEventUsed && focusable)
        state.m_CurrentIDList->SetRectOfLastMatch(*rect);
    return id;
}
} // namespace

int GetControlID(GUIState& state, int hint, int focusType) { return NextControlID(state, hint, focusType, nullptr); }
int GetControlID(GUIState& state, int hint, int focusType, const Rectf& rect) { return NextControlID(state, hint, focusType, &rect); }
