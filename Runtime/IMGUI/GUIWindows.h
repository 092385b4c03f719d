#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

struct GUIContent;

// One window a script shows with GUI.Window: its rectangle, title, the
// managed window function, style and skin (held for one event), the GUI
// colours and matrix it was shown with and its own control IDs.
struct GUIWindow
{
    int32_t id = 0;
    IDList ids;
    Rectf rect;
    int32_t depth = -1;
    std::u16string title;
    std::u16string tooltip;
    int32_t image = 0;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    ScriptingGCHandle function = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0;
    ColorRGBAf colors[3];
    Matrix4x4f matrix;
    bool enabled = true;

    void ReleaseHandles();
    ~GUIWindow() { ReleaseHandles(); }
};

// The windows of the GUI manager, front to back after sorting; the modal
// window is not in the array.
struct GUIWindows
{
    std::vector<GUIWindow*> windows;
    int32_t focusedID = -1;
    bool needsSort = false;
    GUIWindow* current = nullptr;
    GUIWindow* modal = nullptr;
    ~GUIWindows();
};

// Registers or refreshes a window for this frame; answers its rect.
Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, ScriptingObjectPtr function, const GUIContent& title,
    ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool modal);
void MoveWindow(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowRect(GUIState& state, int id);
GUIWindow* GetFocusedWindow(GUIState& state);

// The windows' turn in the GUI manager's passes. Each does nothing while
// no script has shown a window (the state has no windows record).
void BeginWindows(GUIState& state, bool clipPass, bool notModal);
void EndWindows(GUIState& state, bool notModal);
void RepaintModalWindow(GUIState& state);
bool IsModalWindowShown(const GUIState& state);
// The focused window's control-ID list, or null.
IDList* GetFocusedWindowIDList(GUIState& state);
// Drops the script references the windows took for one event.
void ReleaseWindowScriptReferences(GUIState& state);
// Destroys the windows record (the GUI manager goes away).
void DestroyGUIWindows(GUIState& state);
