#pragma once
#include <cstdint>
#include "Libraries/UI/EventData.h"

struct ScriptImage;

// TevloEngine.EventSystems.EventSystem and BaseInputModule: the current
// event system ticks its input modules each frame, lets the active one
// process input, owns the selection and casts pointers through every
// registered raycaster.
namespace TevloEngine::EventSystems
{
struct EventSystem;

// The contract every input module keeps with the event system on its
// object, and the pieces all modules share.
struct BaseInputModule : UIBehaviour
{
    ScriptListOf<RaycastResult>* m_RaycastResultCache;
    AxisEventData* m_AxisEventData;
    EventSystem* m_EventSystem;
    BaseEventData* m_BaseEventData;

    void Construct();
    void OnEnable();
    void OnDisable();
    EventSystem* get_eventSystem() { return m_EventSystem; }

    AxisEventData* GetAxisEventData(float x, float y, float moveDeadZone);
    BaseEventData* GetBaseEventData();
    bool IsPointerOverGameObject(int32_t) { return false; }
    bool ShouldActivateModule();
    void DeactivateModule() {}
    void ActivateModule() {}
    void UpdateModule() {}
    bool IsModuleSupported() { return true; }

    static RaycastResult FindFirstRaycast(ScriptListOf<RaycastResult>* candidates);
    static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    static GameObject* FindCommonRoot(GameObject* g1, GameObject* g2);
    void HandlePointerExitAndEnter(PointerEventData* currentPointerData, GameObject* newEnterTarget);

    // The calls the event system makes, through the module class's own
    // implementation.
    void CallProcess();
    bool CallIsPointerOverGameObject(int32_t pointerId);
    bool CallShouldActivateModule();
    void CallDeactivateModule();
    void CallActivateModule();
    void CallUpdateModule();
    bool CallIsModuleSupported();
};

struct EventSystem : UIBehaviour
{
    ScriptListOf<BaseInputModule*>* m_SystemInputModules;
    BaseInputModule* m_CurrentInputModule;
    GameObject* m_FirstSelected;
    bool m_sendNavigationEvents;
    int32_t m_DragThreshold;
    GameObject* m_CurrentSelected;
    bool m_SelectionGuard;
    BaseEventData* m_DummyData;

    static EventSystem* s_Current;

    void Construct();
    static EventSystem* get_current() { return s_Current; }
    static void set_current(EventSystem* value) { s_Current = value; }
    bool get_sendNavigationEvents() { return m_sendNavigationEvents; }
    void set_sendNavigationEvents(bool v) { m_sendNavigationEvents = v; }
    // A negative threshold loaded from a file counts as 0.
    int32_t get_pixelDragThreshold() { return m_DragThreshold < 0 ? 0 : m_DragThreshold; }
    void set_pixelDragThreshold(int32_t v) { m_DragThreshold = v; }
    BaseInputModule* get_currentInputModule() { return m_CurrentInputModule; }
    GameObject* get_firstSelectedGameObject() { return m_FirstSelected; }
    void set_firstSelectedGameObject(GameObject* v) { m_FirstSelected = v; }
    GameObject* get_currentSelectedGameObject() { return m_CurrentSelected; }
    GameObject* get_lastSelectedGameObject() { return nullptr; }
    bool get_alreadySelecting() { return m_SelectionGuard; }

    void UpdateModules();
    void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer);
    void SetSelectedGameObjectPlain(GameObject* selected) { SetSelectedGameObject(selected, get_baseEventDataCache()); }
    BaseEventData* get_baseEventDataCache();
    void RaycastAll(PointerEventData* eventData, ScriptListOf<RaycastResult>* raycastResults);
    // < 0 when lhs comes first; one lexicographic key, so a total order.
    static int32_t RaycastComparer(RaycastResult lhs, RaycastResult rhs);
    bool IsPointerOverGameObjectLeft() { return IsPointerOverGameObject(-1); }
    bool IsPointerOverGameObject(int32_t pointerId);
    void OnEnable();
    void OnDisable();
    void Update();
    ScriptString* ToString();

    void TickModules();
    void ChangeEventModule(BaseInputModule* module);
};

void RegisterEventSystemClasses(ScriptImage* image);
} // namespace TevloEngine::EventSystems
