#pragma once

class GUIState;

// The GUI windows' turn in the GUI manager's passes. Each does nothing while
// no script has shown a window (the state has no windows record).
void BeginWindows(GUIState& state, bool clipPass, bool notModal);
void EndWindows(GUIState& state, bool notModal);
void RepaintModalWindow(GUIState& state);
bool IsModalWindowShown(const GUIState& state);
// The focused window's control-ID list, or null.
class IDList* GetFocusedWindowIDList(GUIState& state);
// Drops the script references the windows took for one event.
void ReleaseWindowScriptReferences(GUIState& state);
// Destroys the windows record (the GUI manager goes away).
void DestroyGUIWindows(GUIState& state);
