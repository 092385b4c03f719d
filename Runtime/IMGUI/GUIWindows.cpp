#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIState.h"

// Windows come with GUI.Window; until a script shows one the state has no
// windows record and every pass below has nothing to do.
void BeginWindows(GUIState& state, bool, bool)
{
    if (state.m_Windows == nullptr)
    {
        if (state.GetCurrentEvent().type == kEventRepaint)
            state.m_Globals->hoverAllowed = true;
        return;
    }
}
void EndWindows(GUIState&, bool) {}
void RepaintModalWindow(GUIState&) {}
bool IsModalWindowShown(const GUIState&) { return false; }
IDList* GetFocusedWindowIDList(GUIState&) { return nullptr; }
void ReleaseWindowScriptReferences(GUIState&) {}
void DestroyGUIWindows(GUIState&) {}
