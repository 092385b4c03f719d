/*
 * Sends queued input events and one repaint to the OnGUI methods of scripts, and keeps keyboard
 * focus and windows from one event to the next. ProcessQueuedEvents and Repaint both go through
 * DoGUIEvent, which lends the kept state to the shared GUIState, runs a layout pass, sorts the
 * scripts by depth, runs the real pass and takes the state back. Among the sorted scripts input
 * starts at the lowest depth and stops once used, while a repaint runs in reverse, so the lowest
 * depth is painted last, on top. InstallIMGUIModule ties this to script components, the player
 * loop and the engine services through function pointers.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
GUIManager* g_Manager = nullptr;
GUIAuthorizationDialogSource g_DialogSource = nullptr;

// The class ID is compared before the static_cast, so an ID that resolves to nothing or to another
// kind of object gives null.
MonoBehaviour* BehaviourOf(int instanceID)
{
    Object* object = Object::FindObjectByInstanceID(instanceID);
    return object != nullptr && object->GetCachedClassID() == MonoBehaviour::kClassID ? static_cast<MonoBehaviour*>(object) : nullptr;
}

// A script that vanished since its ID was noted counts as not having used the event.
bool CallDoGUI(int instanceID, int layoutType)
{
    MonoBehaviour* behaviour = BehaviourOf(instanceID);
    return behaviour != nullptr && behaviour->DoGUI(layoutType, 0);
}

} // namespace

// Relies on the focus bookkeeping that a KeyDown pass has just left in each list, where -1 means
// no such control. The answer becomes the new keyboard control, so 0 drops the focus.
int CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward)
{
    const int n = int(lists.size());
    if (n == 0)
        return 0;
    int q = -1;
    for (int i = 0; i < n; ++i)
        if (lists[size_t(i)]->HasKeyboardControl())
        {
            q = i;
            break;
        }
    if (forward)
    {
        if (q >= 0 && lists[size_t(q)]->GetNextFocusable() != -1)
            return lists[size_t(q)]->GetNextFocusable();
        // Starts after the list that holds the focus and comes to that list last: with 3 lists and
        // q = 2 the order is 0, 1, 2. A lone list therefore wraps to its own first control.
        // Without a holder the search starts at list 0.
        const int start = q >= 0 ? (q + 1) % n : 0;
        for (int k = 0; k < n; ++k)
        {
            const int i = (start + k) % n;
            if (lists[size_t(i)]->GetFirstFocusable() != -1)
                return lists[size_t(i)]->GetFirstFocusable();
        }
        return 0;
    }
    if (q >= 0 && lists[size_t(q)]->GetPreviousFocusable() != -1)
        return lists[size_t(q)]->GetPreviousFocusable();
    // The mirror image: with 3 lists and q = 0 the order is 2, 1, 0. Adding n keeps the left side
    // of % from going negative, which would give a negative index.
    const int start = q >= 0 ? (q - 1 + n) % n : n - 1;
    for (int k = 0; k < n; ++k)
    {
        const int i = (start - k + n) % n;
        if (lists[size_t(i)]->GetLastFocusable() != -1)
            return lists[size_t(i)]->GetLastFocusable();
    }
    return 0;
}

GUIManager::~GUIManager()
{
    m_Scripts.Clear();
    if (GUIState* state = GetGUIStatePtr())
    {
        // Between events the windows hang on m_KeyboardState and the state's pointer is null, so
        // they are put back for DestroyGUIWindows to find.
        state->m_Windows = m_KeyboardState.windows;
        DestroyGUIWindows(*state);
        m_KeyboardState.windows = nullptr;
    }
}

void GUIManager::AddGUIScript(BehaviourListNode& node) { m_Scripts.push_back(node); }

void GUIManager::ProcessQueuedEvents()
{
    InputEventQueue* queue = GetInputEventQueue();
    if (queue == nullptr)
        return;
    const int count = queue->GetCount();
    // Mouse moves are skipped below but still count here, so the repaint sees the newest mouse
    // position. With an empty queue the event of an earlier frame stays.
    if (count > 0)
        m_LastEvent = *queue->GetEvent(count - 1);
    std::vector<int> used;
    for (int i = 0; i < queue->GetCount(); ++i)
    {
        // Dispatch changes the type and mouse position, so it works on a copy and the queue keeps
        // the event as it arrived.
        InputEvent copy = *queue->GetEvent(i);
        if (copy.type == kEventMouseMove)
            continue;
        DoGUIEvent(copy, true);
        if (copy.type == kEventUsed)
            used.push_back(i);
    }
    // Removes from the back so that the remaining indices stay valid: with 1 and 3 used, removing
    // 1 first would move the event at 3 to 2.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        queue->Remove(*it);
}

void GUIManager::Repaint()
{
    // Only the type is replaced; mouse, modifiers and the rest come from the last input event. As
    // the type is no longer KeyDown, a Tab held in that event does not move the focus again.
    InputEvent event = m_LastEvent;
    event.type = kEventRepaint;
    DoGUIEvent(event, false);
}

bool GUIManager::DoGUIEvent(InputEvent& event, bool isQueuedEvent)
{
    GUIState& state = GetGUIState();
    state.SetEvent(event);
    MonoBehaviour* dialog = g_DialogSource != nullptr ? g_DialogSource() : nullptr;
    if (m_Scripts.empty() && dialog == nullptr)
    {
        // The windows have not been lent out yet at this point, so leaving early loses nothing.
        m_MouseUsed = false;
        return false;
    }

    state.m_KeyboardControl = m_KeyboardState.keyboardControl;
    state.m_Windows = m_KeyboardState.windows;
    state.m_ShowKeyboardFocus = m_KeyboardState.showKeyboardFocus;
    // From here to the end of the event only the state points at the windows, which keeps one
    // holder at a time.
    m_KeyboardState.windows = nullptr;

    InputEvent& current = state.GetCurrentEvent();
    // Kept aside because the layout pass overwrites the type and a script may turn it into Used.
    const int arrivedType = current.type;
    int tabDirection = 0;
    // The shift modifier alone picks the direction; either character without shift moves forward.
    if (arrivedType == kEventKeyDown && (current.character == 9 || current.character == 25))
        tabDirection = (current.modifiers & kModifierShift) != 0 ? -1 : 1;

    // The layout scripts; those without automatic layout are called at once.
    std::vector<int> layoutScripts;
    bool used = false;
    // While the dialog is up it is the only script called; the others see neither input nor
    // repaint.
    if (dialog != nullptr)
        layoutScripts.push_back(dialog->GetInstanceID());
    else
    {
        ListWalker<BehaviourListNode> walker(m_Scripts);
        while (BehaviourListNode* node = walker.Next())
        {
            auto* behaviour = static_cast<MonoBehaviour*>(node->GetData());
            if (behaviour == nullptr)
                continue;
            if (behaviour->GetUseGUILayout())
                layoutScripts.push_back(behaviour->GetInstanceID());
            else if (!used)
                used = CallDoGUI(behaviour->GetInstanceID(), 0);
        }
    }

    // Read once before any layout script runs, so the choice of pass order below stays the same
    // for the whole event.
    const bool modal = IsModalWindowShown(state);
    m_Depths.clear();
    if (!layoutScripts.empty())
    {
        state.GetCurrentEvent().type = kEventLayout;
        BeginWindows(state, true, false);
        for (int id : layoutScripts)
        {
            CallDoGUI(id, 1);
            // BeginOnGUI resets the depth to 1, so a script that sets none sorts at 1.
            m_Depths.push_back(DepthEntry{state.m_Depth, id});
        }
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        EndWindows(state, false);
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
        // Stable, so scripts of equal depth keep list order: A, B, C with depths 1, 0, 1 become B,
        // A, C. Input then visits B, A, C and the repaint C, A, B.
        std::stable_sort(m_Depths.begin(), m_Depths.end(), [](const DepthEntry& a, const DepthEntry& b) { return a.depth < b.depth; });
        state.GetCurrentEvent().type = arrivedType;
    }

    if (isQueuedEvent)
    {
        // Carries the flag over from earlier events, so one used press or release keeps it set
        // until the next repaint clears it.
        state.m_MouseUsed = m_MouseUsed ? 1 : 0;
        if (!m_Depths.empty() && !used && state.GetCurrentEvent().type != kEventUsed)
        {
            bool windowsDone = false;
            for (size_t i = 0; i < m_Depths.size(); ++i)
            {
                bool windowsHere = false;
                if (!windowsDone)
                {
                    if (modal)
                        windowsHere = i == 0;
                    else
                    {
                        const bool anyAtOrAbove1 =
                            std::any_of(m_Depths.begin(), m_Depths.end(), [](const DepthEntry& e) { return e.depth >= 1; });
                        // Windows take input with the first script at depth 1 or more, or with the
                        // last script when there is none: depths -1, 0, 1, 2 pick index 2, and
                        // depths -1, 0 pick index 1. A modal window instead goes with the very
                        // first script, ahead of those with lower depths.
                        windowsHere = anyAtOrAbove1 ? m_Depths[i].depth >= 1 : i + 1 == m_Depths.size();
                    }
                }
                if (windowsHere)
                {
                    windowsDone = true;
                    BeginWindows(state, true, false);
                }
                // Called even when a window just used the event: the script
                // that showed the windows gets their moved rectangles back.
                const bool entryUsed = CallDoGUI(m_Depths[i].instanceID, 1);
                if (windowsHere)
                    EndWindows(state, false);
                if (entryUsed || state.GetCurrentEvent().type == kEventUsed)
                {
                    used = true;
                    break;
                }
            }
        }
        used = used || state.GetCurrentEvent().type == kEventUsed;
        // A press that nothing used takes the keyboard focus away from its control.
        if (arrivedType == kEventMouseDown && !used)
            state.m_KeyboardControl = 0;
        if (arrivedType == kEventMouseDown || arrivedType == kEventMouseUp)
            state.m_MouseUsed = (state.m_MouseUsed != 0 || used) ? 1 : 0;
    }
    else
    {
        state.m_MouseUsed = 0;
        m_MouseUsed = false;
        BeginWindows(state, true, false);
        bool windowsPainted = false;
        for (size_t k = m_Depths.size(); k-- > 0;)
        {
            CallDoGUI(m_Depths[k].instanceID, 1);
            // Going backwards, this is the last script at depth 1 or more, or the first one called
            // if there is none. That is the same entry that hosts non-modal windows during input,
            // so what is painted on top is also asked first.
            if (!windowsPainted && (k == 0 || m_Depths[k - 1].depth < 1))
            {
                windowsPainted = true;
                state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
                EndWindows(state, false);
                state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
            }
        }
        // Painted after every script and window, so that it covers them.
        if (modal)
        {
            state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
            RepaintModalWindow(state);
            state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
        }
    }

    // Runs after the event pass because that pass fills the lists. A script that used the Tab key
    // itself, such as a text field, keeps the focus where it is.
    if (tabDirection != 0 && !used && state.GetCurrentEvent().type != kEventUsed && !m_Depths.empty())
    {
        std::vector<IDList*> lists;
        // A focused window keeps Tab within its own controls; otherwise the scripts' lists are
        // joined in depth order.
        if (IDList* window = GetFocusedWindowIDList(state))
            lists.push_back(window);
        else
            for (const DepthEntry& entry : m_Depths)
                if (MonoBehaviour* behaviour = BehaviourOf(entry.instanceID))
                    if (ObjectGUIState* gui = behaviour->GetObjectGUIState())
                        lists.push_back(&gui->idList);
        state.m_KeyboardControl = CycleKeyboardFocus(lists, tabDirection > 0);
    }

    // Hands the focus and windows back; without this, changes made by scripts would be lost at the
    // next event, which loads the state from here.
    m_KeyboardState.keyboardControl = state.m_KeyboardControl;
    m_KeyboardState.windows = state.m_Windows;
    m_KeyboardState.showKeyboardFocus = state.m_ShowKeyboardFocus;
    ReleaseWindowScriptReferences(state);
    state.m_Windows = nullptr;

    m_MouseUsed = state.m_MouseUsed != 0;
    event.type = state.GetCurrentEvent().type;
    return event.type == kEventUsed;
}

GUIManager& GetGUIManager()
{
    InitGUIManager();
    return *g_Manager;
}
GUIManager* GetGUIManagerPtr() { return g_Manager; }

void InitGUIManager()
{
    InitGUIState();
    if (g_Manager == nullptr)
        g_Manager = TEVLO_NEW(GUIManager, kMemManager)();
}

// The manager goes first, since its destructor needs the GUI state to destroy the windows.
void CleanupGUIManager()
{
    TEVLO_DELETE(g_Manager, kMemManager);
    g_Manager = nullptr;
    CleanupGUIState();
}

void SetGUIAuthorizationDialogSource(GUIAuthorizationDialogSource source) { g_DialogSource = source; }

namespace
{
ObjectGUIState* CreateObjectGUIState() { return TEVLO_NEW(ObjectGUIState, kMemManager)(); }
void DestroyObjectGUIState(ObjectGUIState* state) { TEVLO_DELETE(state, kMemManager); }
void BeginOnGUIHook(ObjectGUIState& object)
{
    GUIState& state = GetGUIState();
    state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    state.BeginOnGUI(object.idList);
}
// Undoes BeginOnGUIHook in reverse order.
void EndOnGUIHook()
{
    GUIState& state = GetGUIState();
    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
}
// The script may have left clips pushed, so they are not popped one by one: the mouse goes back to
// absolute coordinates and the whole stack is dropped. The position must be restored here or the
// next script would start from clip coordinates.
void EndOnGUIThroughExceptionHook()
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    event.mousePosition = state.m_ClipState.GetAbsoluteMousePosition();
    state.m_ClipState.Clear();
    state.EndOnGUI();
}
bool IsCurrentEventUsedHook() { return GetGUIState().GetCurrentEvent().type == kEventUsed; }
void AddToGUIList(BehaviourListNode& node) { GetGUIManager().AddGUIScript(node); }

// The loop steps use the pointer getter, so running a frame never creates a manager.
void ProcessQueuedGUIEventsStep()
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->ProcessQueuedEvents();
}
bool GUIUsedMouseStep()
{
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr && manager->GetMouseUsed();
}
void RepaintGUIStep()
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->Repaint();
}
} // namespace

void InstallIMGUIModule()
{
    InitGUIManager();
    MonoBehaviourGUIHooks gui;
    gui.createObjectGUIState = &CreateObjectGUIState;
    gui.destroyObjectGUIState = &DestroyObjectGUIState;
    gui.beginOnGUI = &BeginOnGUIHook;
    gui.endOnGUI = &EndOnGUIHook;
    gui.endOnGUIThroughException = &EndOnGUIThroughExceptionHook;
    gui.isCurrentEventUsed = &IsCurrentEventUsedHook;
    SetMonoBehaviourGUIHooks(gui);
    // Reads the installed hooks, changes one and writes them back, so the other list hooks
    // survive.
    MonoBehaviourListHooks lists = GetMonoBehaviourListHooks();
    lists.addToGUIList = &AddToGUIList;
    SetMonoBehaviourListHooks(lists);
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.processQueuedGUIEvents = &ProcessQueuedGUIEventsStep;
    steps.guiUsedMouse = &GUIUsedMouseStep;
    steps.repaintGUI = &RepaintGUIStep;
    GetPlayerEngineHooks().setDefaultFont = [] { GUIStyleSetDefaultFont(nullptr); };
    // The engine's start and clean-up own the manager's life: an engine
    // restarted in the same process starts with no old windows or focus.
    EngineServices& services = GetEngineServices();
    services.initGUIManager = &InitGUIManager;
    services.cleanupGUIManager = &CleanupGUIManager;
}
