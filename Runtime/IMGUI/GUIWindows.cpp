/*
 * Keeps the windows that scripts show, decides which one gets an event, and runs window functions
 * with the look they were shown with. DoWindow stores what a script passes; the functions run
 * later, from BeginWindows, EndWindows or RepaintModalWindow. In a layout pass BeginWindows clears
 * the used marks, DoWindow sets them again and EndWindows destroys the windows left unmarked, so
 * the calls must come in that order. Script handles taken during layout stay held for the next
 * event's BeginWindows. The record hangs off GUIState and owns its windows, with the modal one
 * outside the array.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>
#include <memory>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

namespace
{
// Zeroing the handle makes a second release harmless, which matters because ReleaseHandles runs
// after events, on each refresh in DoWindow and again from the destructor.
void Release(ScriptingGCHandle& handle)
{
    if (handle != 0)
        ScriptingGCHandleFree(handle);
    handle = 0;
}

// Searches the array first and the modal slot last, and answers null when neither holds the id.
// The default focusedID of -1 therefore finds nothing unless a script uses -1 as an id.
GUIWindow* FindWindow(GUIWindows& w, int id)
{
    for (GUIWindow* window : w.windows)
        if (window->id == id)
            return window;
    return w.modal != nullptr && w.modal->id == id ? w.modal : nullptr;
}

// Brings the array into front-to-back order and renumbers the depths from 0. New and clicked
// windows carry depth -1 and so come first: with depths 0, 1, 2 and the last set to -1, that
// window becomes 0 and the others 1 and 2. The stable sort keeps the array order of equal depths,
// such as two new windows.
void Sort(GUIWindows& w)
{
    if (!w.needsSort)
        return;
    std::stable_sort(w.windows.begin(), w.windows.end(), [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < w.windows.size(); ++i)
        w.windows[i]->depth = int32_t(i);
    w.needsSort = false;
}

// The window whose rect holds the mouse, each seen through its own matrix.
GUIWindow* FindWindowUnderMouse(GUIState& state, GUIWindows& w)
{
    // SetMatrix rewrites the mouse position of the event it is given, so the search works on
    // copies and the current event keeps its own.
    InputEvent probe = state.GetCurrentEvent();
    if (w.modal != nullptr && GUIRectContains(w.modal->rect, probe.mousePosition.x, probe.mousePosition.y))
        return w.modal;
    const Matrix4x4f saved = state.m_ClipState.GetMatrix();
    GUIWindow* found = nullptr;
    for (GUIWindow* window : w.windows)
    {
        InputEvent e = probe;
        state.m_ClipState.SetMatrix(e, window->matrix);
        if (GUIRectContains(window->rect, e.mousePosition.x, e.mousePosition.y))
        {
            // The array runs front to back, so the first hit is the topmost window.
            found = window;
            break;
        }
    }
    // The tries above changed the shared clip matrix; it is put back here, again with a throwaway
    // event.
    InputEvent e = probe;
    state.m_ClipState.SetMatrix(e, saved);
    return found;
}

// Scope guard for the colours, enabled flag and matrix, which WindowOnGUI overwrites and does not
// put back. The destructor hands the current event to SetMatrix, so its mouse position follows the
// restored matrix.
struct SavedLook
{
    explicit SavedLook(GUIState& s) : state(s), matrix(s.m_ClipState.GetMatrix())
    {
        colors[0] = s.m_Color, colors[1] = s.m_BackgroundColor, colors[2] = s.m_ContentColor;
        enabled = s.m_Enabled;
    }
    ~SavedLook()
    {
        state.m_Color = colors[0], state.m_BackgroundColor = colors[1], state.m_ContentColor = colors[2];
        state.m_Enabled = enabled;
        state.m_ClipState.SetMatrix(state.GetCurrentEvent(), matrix);
    }
    GUIState& state;
    Matrix4x4f matrix;
    ColorRGBAf colors[3];
    int enabled;
};

// One window's function through GUI.CallWindowDelegate, inside a clip of
// the window's rect.
void WindowOnGUI(GUIState& state, GUIWindows& w, GUIWindow& window)
{
    state.m_Color = window.colors[0], state.m_BackgroundColor = window.colors[1], state.m_ContentColor = window.colors[2];
    state.m_Enabled = window.enabled ? 1 : 0;
    InputEvent& event = state.GetCurrentEvent();
    state.m_ClipState.SetMatrix(event, window.matrix);
    w.current = &window;
    // Tested before the clip is pushed, while the mouse and the rect share coordinates; after the
    // push the mouse is relative to the window's corner.
    const bool inside = GUIRectContains(window.rect, event.mousePosition.x, event.mousePosition.y);
    if (event.type == kEventRepaint && inside)
        state.m_MouseUsed = 1;
    if (event.type == kEventRepaint && window.style != 0)
        if (ScriptingObjectPtr style = ScriptingGCHandleGetTarget(window.style))
            if (auto* native = static_cast<GUIStyle*>(GetScriptingPointerField(style)))
            {
                GUIContent title;
                title.text = window.title;
                title.tooltip = window.tooltip;
                title.image = window.image;
                GUIStyleDrawStyle(*native, state, window.rect, title, inside, false, window.id == w.focusedID, false);
            }
    state.m_ClipState.Push(event, window.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    // The window's own ID list keeps its control IDs apart from those of the GUI around it. The
    // list that was current has to come back after EndOnGUI.
    IDList* remembered = state.m_CurrentIDList;
    state.BeginOnGUI(window.ids);
    const int showFocus = state.m_ShowKeyboardFocus;
    state.m_ShowKeyboardFocus = window.id == w.focusedID ? 1 : 0;
    if (ScriptingMethodPtr call = GetCommonScriptingClasses().callWindowDelegate)
    {
        ScriptingInvocation invocation(call);
        invocation.Arguments().AddObject(ScriptingGCHandleGetTarget(window.function));
        invocation.Arguments().AddInt(window.id);
        invocation.Arguments().AddObject(ScriptingGCHandleGetTarget(window.skin));
        invocation.Arguments().AddInt(window.forceRect ? 1 : 0);
        invocation.Arguments().AddFloat(window.rect.width);
        invocation.Arguments().AddFloat(window.rect.height);
        invocation.Arguments().AddObject(ScriptingGCHandleGetTarget(window.style));
        // A throwing window function is logged; the pass goes on.
        ScriptingObjectPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    state.EndOnGUI();
    state.m_CurrentIDList = remembered;
    state.m_ClipState.Pop(state.GetCurrentEvent());
    w.current = nullptr;
    state.m_ShowKeyboardFocus = showFocus;
}

// Counterpart of the TEVLO_NEW calls in DoWindow, with the same memory label. The window's
// destructor frees its script handles.
void DestroyWindow(GUIWindow* window) { TEVLO_DELETE(window, kMemManager); }
} // namespace

void GUIWindow::ReleaseHandles()
{
    Release(function);
    Release(skin);
    Release(style);
}

// The modal window is not in the array, so it needs a delete of its own and is not deleted twice.
GUIWindows::~GUIWindows()
{
    for (GUIWindow* window : windows)
        DestroyWindow(window);
    if (modal != nullptr)
        DestroyWindow(modal);
}

namespace
{
// The place the modal-window errors name, which log readers match on.
const char* const kWindowsSourcePath = "Runtime/IMGUI/GUIWindows";
} // namespace

Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, ScriptingObjectPtr function, const GUIContent& title,
    ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool modal)
{
    if (state.m_Windows == nullptr)
        state.m_Windows = TEVLO_NEW(GUIWindows, kMemManager)();
    GUIWindows& w = *state.m_Windows;
    GUIWindow* window = FindWindow(w, id);
    if (window != nullptr)
    {
        // An open window can turn modal only while the modal slot is free. Otherwise the error is
        // logged and the window is still refreshed below as an ordinary one.
        if (modal && w.modal != nullptr && w.modal != window)
            LogMessage("Attempting to show modal windows at once; the newer windows will not be modal", 0, kWindowsSourcePath, 145,
                kLogModeError, 0, 0);
        else if (modal && w.modal == nullptr)
        {
            // FindWindow found the window and the modal slot is empty, so it must be in the array
            // and the search cannot return end(). The next Sort closes the gap in the depths.
            w.windows.erase(std::find(w.windows.begin(), w.windows.end(), window));
            w.modal = window;
            w.needsSort = true;
        }
    }
    else
    {
        if (modal && w.modal != nullptr)
        {
            // A refused window is not registered: the caller gets its own rect back and the
            // function will not run.
            LogMessage("You cannot show two modal windows at once", 0, kWindowsSourcePath, 183, kLogModeError, 0, 0);
            return clientRect;
        }
        window = TEVLO_NEW(GUIWindow, kMemManager)();
        window->id = id;
        window->rect = Rectf();
        if (modal)
            w.modal = window;
        else
        {
            // The depth is still the default -1, so the next Sort puts the new window in front.
            w.windows.push_back(window);
            w.needsSort = true;
        }
    }
    // A rect from MoveWindow wins over the script's rect once. If MoveWindow set x to 50 and the
    // script still passes 0, this call answers 50; if the script ignores that answer, the next
    // call is back at 0.
    if (window->moved)
        window->moved = false;
    else
        window->rect = clientRect;
    window->title = title.text;
    window->tooltip = title.tooltip;
    window->image = title.image;
    // The old handles must be freed before new ones are stored, or they would leak.
    window->ReleaseHandles();
    window->style = style != nullptr ? ScriptingGCHandleNew(style) : 0;
    window->function = function != nullptr ? ScriptingGCHandleNew(function) : 0;
    window->skin = skin != nullptr ? ScriptingGCHandleNew(skin) : 0;
    window->used = true;
    // The function runs after this call has returned, so the look of this moment is kept for
    // WindowOnGUI to set again.
    window->enabled = state.m_Enabled != 0;
    window->colors[0] = state.m_Color, window->colors[1] = state.m_BackgroundColor, window->colors[2] = state.m_ContentColor;
    window->matrix = state.m_ClipState.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

void MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindow* window = FindWindow(*state.m_Windows, id);
    // An equal rect leaves the moved flag alone, so the script's next clientRect still counts.
    if (window != nullptr && !(window->rect == rect))
    {
        window->rect = rect;
        window->moved = true;
    }
}

Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindow* window = state.m_Windows != nullptr ? FindWindow(*state.m_Windows, id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0, 0, 0, 0);
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    return state.m_Windows != nullptr ? FindWindow(*state.m_Windows, state.m_Windows->focusedID) : nullptr;
}

void BeginWindows(GUIState& state, bool clipPass, bool notModal)
{
    if (state.m_Windows == nullptr)
    {
        if (state.GetCurrentEvent().type == kEventRepaint)
            state.m_Globals->hoverAllowed = true;
        return;
    }
    GUIWindows& w = *state.m_Windows;
    // Held by pointer so that it can be reset before the clip state's EndOnGUI; a plain local
    // would restore the matrix only after that call.
    std::unique_ptr<SavedLook> saved = std::make_unique<SavedLook>(state);
    if (clipPass)
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    Sort(w);
    const bool modalRules = !notModal && w.modal != nullptr;
    InputEvent& event = state.GetCurrentEvent();
    GUIWindow* target = nullptr;
    switch (event.type)
    {
    case kEventMouseDown:
        // A click outside the windows leaves none focused. A hit window gets depth -1 and is
        // sorted at once, so it is in front before its function runs.
        w.focusedID = -1;
        target = modalRules ? w.modal : FindWindowUnderMouse(state, w);
        if (target != nullptr)
        {
            target->depth = -1;
            w.focusedID = target->id;
            w.needsSort = true;
            Sort(w);
        }
        break;
    case kEventMouseUp:
    case kEventMouseMove:
    case kEventMouseDrag:
        // While a control is hot, drags and the release go to the focused window even when the
        // mouse has left it, so the control can finish what the press began.
        target = modalRules ? w.modal : (state.m_Globals->hotControl != 0 ? GetFocusedWindow(state) : FindWindowUnderMouse(state, w));
        break;
    case kEventScrollWheel:
    case kEventDragUpdated:
    case kEventDragPerform:
    case kEventDragExited: target = modalRules ? w.modal : FindWindowUnderMouse(state, w); break;
    case kEventRepaint:
        // Painting waits for EndWindows. This pass only settles whether the GUI beneath may show
        // hover, which a window under the mouse forbids.
        state.m_Globals->hoverAllowed = modalRules ? false : FindWindowUnderMouse(state, w) == nullptr;
        saved.reset();
        if (clipPass)
            state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
        return;
    case kEventLayout:
        for (GUIWindow* window : w.windows)
            window->used = false;
        if (modalRules)
            w.modal->used = false;
        break;
    default: target = modalRules ? w.modal : GetFocusedWindow(state); break;
    }
    // The handle is 0 once the references were released and until DoWindow takes new ones; such a
    // window gets no event.
    if (target != nullptr && target->function != 0)
        WindowOnGUI(state, w, *target);
    if (modalRules)
    {
        // Read after the window function, so an event it used stays used. Presses and wheel turns
        // left over are hidden from the GUI beneath; releases, moves and drags are hidden only
        // when no control is hot.
        const int type = event.type;
        const bool hot = state.m_Globals->hotControl != 0;
        if (type == kEventMouseDown || type == kEventScrollWheel ||
            (!hot && (type == kEventMouseUp || type == kEventMouseMove || type == kEventMouseDrag)))
            event.type = kEventIgnore;
    }
    saved.reset();
    if (clipPass)
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
}

void EndWindows(GUIState& state, bool notModal)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindows& w = *state.m_Windows;
    {
        SavedLook saved(state);
        const int type = state.GetCurrentEvent().type;
        if (type == kEventRepaint)
        {
            GUIWindow* hovered = w.modal != nullptr ? w.modal : FindWindowUnderMouse(state, w);
            // By index over a copy: a window function may show (and so add)
            // windows while the walk runs.
            const std::vector<GUIWindow*> order = w.windows;
            // Painted back to front so that nearer windows cover farther ones. Each entry is
            // looked up again because a window function may turn a window modal, which takes it
            // out of the array.
            for (size_t k = order.size(); k-- > 0;)
            {
                state.m_Globals->hoverAllowed = order[k] == hovered && w.modal == nullptr;
                if (std::find(w.windows.begin(), w.windows.end(), order[k]) != w.windows.end())
                    WindowOnGUI(state, w, *order[k]);
            }
            state.m_Globals->hoverAllowed = notModal || w.modal == nullptr;
        }
        else if (type == kEventLayout)
        {
            // Walking down means an erase shifts only entries that were already checked.
            for (size_t k = w.windows.size(); k-- > 0;)
                if (!w.windows[k]->used)
                {
                    DestroyWindow(w.windows[k]);
                    w.windows.erase(w.windows.begin() + std::ptrdiff_t(k));
                    w.needsSort = true;
                }
            if (std::none_of(w.windows.begin(), w.windows.end(), [&](const GUIWindow* x) { return x->id == w.focusedID; }))
                w.focusedID = -1;
            if (!notModal && w.modal != nullptr && !w.modal->used)
            {
                DestroyWindow(w.modal);
                w.modal = nullptr;
            }
            Sort(w);
            if (!notModal && w.modal != nullptr)
                WindowOnGUI(state, w, *w.modal);
            // By index with the count re-read: windows shown from a window
            // function join the array while it is walked.
            for (size_t i = 0; i < w.windows.size(); ++i)
                WindowOnGUI(state, w, *w.windows[i]);
        }
    }
    // With a modal window still to be handled, the handles must outlive this call;
    // RepaintModalWindow releases them. Layout keeps them for the next event.
    if (state.GetCurrentEvent().type != kEventLayout && (notModal || w.modal == nullptr))
        ReleaseWindowScriptReferences(state);
}

// Paints the modal window, which the repaint branch of EndWindows leaves out, so it must be called
// after EndWindows for the window to lie on top.
void RepaintModalWindow(GUIState& state)
{
    if (state.m_Windows == nullptr)
        return;
    GUIWindows& w = *state.m_Windows;
    if (state.GetCurrentEvent().type == kEventRepaint)
    {
        state.m_Globals->hoverAllowed = true;
        if (w.modal != nullptr)
            WindowOnGUI(state, w, *w.modal);
        else
            ReleaseWindowScriptReferences(state);
    }
    if (state.GetCurrentEvent().type != kEventLayout)
        ReleaseWindowScriptReferences(state);
}

bool IsModalWindowShown(const GUIState& state) { return state.m_Windows != nullptr && state.m_Windows->modal != nullptr; }

// The pointer leads into the window itself and is valid only until that window is destroyed, for
// example by a layout pass that no longer shows it.
IDList* GetFocusedWindowIDList(GUIState& state)
{
    GUIWindow* window = GetFocusedWindow(state);
    return window != nullptr ? &window->ids : nullptr;
}

// The windows stay in place with their rects and IDs; only their functions cannot run until
// DoWindow is called again.
void ReleaseWindowScriptReferences(GUIState& state)
{
    if (state.m_Windows == nullptr)
        return;
    for (GUIWindow* window : state.m_Windows->windows)
        window->ReleaseHandles();
    if (state.m_Windows->modal != nullptr)
        state.m_Windows->modal->ReleaseHandles();
}

void DestroyGUIWindows(GUIState& state)
{
    TEVLO_DELETE(state.m_Windows, kMemManager);
    // A null record lets the next DoWindow start a new one.
    state.m_Windows = nullptr;
}
