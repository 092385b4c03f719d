#pragma once
#include <vector>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Player/InputEvent.h"

struct GUIWindows;
class MonoBehaviour;

// Keeps every enabled script component with an OnGUI method and turns input
// into calls of it: once after the fixed-step loop for the queued input
// events, once after the cameras for one repaint. Each event gets a layout
// pass first; scripts are then ordered by their GUI depth.
class GUIManager
{
public:
    // What survives between events: handed to the GUI state for one event.
    struct KeyboardState
    {
        int keyboardControl = 0;
        int showKeyboardFocus = 1;
        GUIWindows* windows = nullptr;
    };

    ~GUIManager();

    void AddGUIScript(BehaviourListNode& node);
    void ProcessQueuedEvents();
    void Repaint();
    // Answers whether the event was used; `event` takes the final type.
    bool DoGUIEvent(InputEvent& event, bool isQueuedEvent);
    bool GetMouseUsed() const { return m_MouseUsed; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    KeyboardState& GetKeyboardState() { return m_KeyboardState; }
    bool HasGUIScripts() const { return !m_Scripts.empty(); }

private:
    // A script that took part in the layout pass. Components are held by
    // instance ID: an OnGUI may destroy another script of the list.
    struct DepthEntry
    {
        int depth;
        int instanceID;
    };

    List<BehaviourListNode> m_Scripts;
    bool m_MouseUsed = false;
    // Emptied at every event; kept under the pools' label.
    std::vector<DepthEntry, StlAllocatorWithLabel<DepthEntry, kMemPoolAlloc>> m_Depths;
    InputEvent m_LastEvent;
    KeyboardState m_KeyboardState;
};

// Tab moves the keyboard control through the focusable controls of the
// lists (depth order), wrapping to the next list; 0 when none is focusable.
class IDList;
int CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward);

GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
void InitGUIManager();
void CleanupGUIManager();

// The script component of the user-authorization dialog while a request
// waits, else null; no dialog exists until one is installed.
using GUIAuthorizationDialogSource = MonoBehaviour* (*)();
void SetGUIAuthorizationDialogSource(GUIAuthorizationDialogSource source);

// Makes the manager and state, and installs the script-component hooks and
// the player-loop steps of the immediate-mode GUI. Safe to call twice.
void InstallIMGUIModule();
