#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Player/InputEvent.h"

struct GUIWindows;

// Event types as the immediate-mode GUI numbers them.
enum GUIEventType : int32_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventScrollWheel = 6,
    kEventRepaint = 7,
    kEventLayout = 8,
    kEventDragUpdated = 9,
    kEventDragPerform = 10,
    kEventIgnore = 11,
    kEventUsed = 12,
    kEventValidateCommand = 13,
    kEventExecuteCommand = 14,
    kEventDragExited = 15,
};

enum GUIEventModifiers : int32_t
{
    kModifierShift = 1,
    kModifierControl = 2,
    kModifierAlt = 4,
    kModifierCommand = 8,
};

// What outlives every GUI state: the control-ID counter (it only grows), the
// control that owns the mouse between press and release, and whether hover
// looks are allowed (false while the mouse is over a window).
struct GUIGlobalState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool hoverAllowed = true;
};
GUIGlobalState& GetGUIGlobalState();

// The control IDs of one script component (or one window), matched by hint
// in call order so that the layout pass and the event pass of a frame, and
// successive frames, hand out the same IDs; and where the keyboard control
// sits among the focusable ones, so that Tab can move it.
class IDList
{
public:
    struct Entry
    {
        int32_t hint;
        int32_t id;
        bool focusable;
        Rectf rect;
    };

    void BeginPass();
    int32_t GetNextID(int32_t hint, bool focusable);
    // The focus bookkeeping of a KeyDown pass.
    void NoteFocusable(int32_t id, int32_t keyboardControl);
    void SetRectOfLastMatch(const Rectf& rect);

    int32_t GetFirstFocusable() const { return m_FirstFocusable; }
    int32_t GetLastFocusable() const { return m_LastFocusable; }
    int32_t GetPreviousFocusable() const { return m_PreviousFocusable; }
    int32_t GetNextFocusable() const { return m_NextFocusable; }
    bool HasKeyboardControl() const { return m_HasKeyboardControl; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    int32_t m_FocusState = 1;
    int32_t m_FirstFocusable = -1;
    int32_t m_LastFocusable = -1;
    int32_t m_PreviousFocusable = -1;
    int32_t m_NextFocusable = -1;
    bool m_HasKeyboardControl = false;
    std::vector<Entry> m_Entries;
    size_t m_Index = 0;
    int32_t m_LastMatch = -1;
};

// A script component's native GUI record (made on its first OnGUI).
struct ObjectGUIState
{
    IDList idList;
};

// The one shared record that GUI code reads and changes while OnGUI runs.
class GUIState
{
public:
    GUIState();

    int32_t m_KeyboardControl = 0;
    GUIWindows* m_Windows = nullptr;
    ColorRGBAf m_Color{1, 1, 1, 1};
    ColorRGBAf m_BackgroundColor{1, 1, 1, 1};
    ColorRGBAf m_ContentColor{1, 1, 1, 1};
    int32_t m_Enabled = 1;
    int32_t m_Changed = 0;
    int32_t m_Depth = 0;
    int32_t m_ShowKeyboardFocus = 1;
    std::u16string m_MouseTooltip;
    bool m_HasMouseTooltip = false;
    std::u16string m_KeyboardTooltip;
    bool m_HasKeyboardTooltip = false;
    IDList* m_CurrentIDList = nullptr;
    GUIClipState m_ClipState;
    int32_t m_MouseUsed = 0;
    GUIGlobalState* m_Globals;
    InputEvent* m_CurrentEvent;
    int32_t m_OnGUIDepth = 0;

    // Frames one OnGUI call (of a script or a window); answers the new nesting.
    int BeginOnGUI(IDList& list);
    void EndOnGUI();

    // Makes the managed master event current (when scripts run) and copies
    // `event` into the current event.
    void SetEvent(const InputEvent& event);
    // Repoints the current event; null goes back to the state's own event.
    void SetCurrentEvent(InputEvent* event);
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }

    // The type a script sees (enabled flag and clip applied).
    int GetEventType(const InputEvent& event) const;
    // The type a native control with that ID acts on.
    int GetEventTypeForControl(const InputEvent& event, int controlID) const;

    bool IsMouseInsideClip() const { return m_ClipState.IsMouseInsideClip(); }

private:
    InputEvent m_OwnedEvent;
};

// Created with the GUI manager; null before and after.
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
void InitGUIState();
void CleanupGUIState();

// Control IDs: outside OnGUI the global counter; during a Used event -1.
int GetControlID(GUIState& state, int hint, int focusType);
int GetControlID(GUIState& state, int hint, int focusType, const Rectf& rect);

// Whether a point lies in the rectangle: x <= px < x + width, likewise y.
inline bool GUIRectContains(const Rectf& r, float px, float py)
{
    return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
}
