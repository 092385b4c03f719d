#pragma once
#include <cstdint>
#include "Libraries/UI/UIBehaviour.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"

struct ScriptImage;

// TevloEngine.EventSystems: the records that travel with UI events, the
// value of one raycast hit, and the base of every raycaster with the list
// of the enabled ones.
namespace TevloEngine::EventSystems
{
struct BaseRaycaster;
struct BaseInputModule;
struct EventSystem;

enum MoveDirection : int32_t
{
    MoveLeft = 0,
    MoveUp = 1,
    MoveRight = 2,
    MoveDown = 3,
    MoveNone = 4,
};

enum EventHandle : int32_t
{
    Unused = 0,
    Used = 1,
};

// One hit of one raycaster; a value, copied on assignment.
struct RaycastResult
{
    GameObject* m_GameObject;
    BaseRaycaster* module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;
    Vector3 worldPosition;
    Vector3 worldNormal;

    GameObject* get_gameObject() { return m_GameObject; }
    void set_gameObject(GameObject* value) { m_GameObject = value; }
    bool get_isValid();
    // Nothing hit: no object, no raycaster, zeros and an up normal.
    void Clear();
    // For debugging: one labelled value a line.
    ScriptString* ToString();
};

// The record every event carries: its event system and whether a handler
// consumed the event.
struct BaseEventData : ScriptObject
{
    ScriptObject* m_EventSystem; // the EventSystem the record belongs to
    bool m_Used;

    void Construct(EventSystem* eventSystem);
    void Reset() { m_Used = false; }
    void Use() { m_Used = true; }
    bool get_used() { return m_Used; }
    // The record's event system answers these; a record made without one
    // raises a null reference.
    BaseInputModule* get_currentInputModule();
    GameObject* get_selectedObject();
    void set_selectedObject(GameObject* value);
};

// A navigation move.
struct AxisEventData : BaseEventData
{
    Vector2 m_MoveVector;
    MoveDirection m_MoveDir;

    void Construct(EventSystem* eventSystem);
    Vector2 get_moveVector() { return m_MoveVector; }
    void set_moveVector(Vector2 v) { m_MoveVector = v; }
    MoveDirection get_moveDir() { return m_MoveDir; }
    void set_moveDir(MoveDirection v) { m_MoveDir = v; }
};

// What an input module keeps of one pointer from frame to frame.
struct PointerEventData : BaseEventData
{
    enum InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    };
    enum FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3,
    };

    GameObject* m_PointerPress;
    GameObject* m_PointerEnter;
    GameObject* m_LastPress;
    GameObject* m_RawPointerPress;
    GameObject* m_PointerDrag;
    RaycastResult m_PointerCurrentRaycast;
    RaycastResult m_PointerPressRaycast;
    bool m_EligibleForClick;
    int32_t m_PointerId;
    Vector2 m_Position;
    Vector2 m_Delta;
    Vector2 m_PressPosition;
    Vector3 m_WorldPosition;
    Vector3 m_WorldNormal;
    float m_ClickTime;
    int32_t m_ClickCount;
    Vector2 m_ScrollDelta;
    bool m_UseDragThreshold;
    bool m_Dragging;
    InputButton m_Button;

    void Construct(EventSystem* eventSystem);

    GameObject* get_pointerPress() { return m_PointerPress; }
    // The object it held moves to lastPress; the same object again changes
    // nothing.
    void set_pointerPress(GameObject* value);
    GameObject* get_pointerEnter() { return m_PointerEnter; }
    void set_pointerEnter(GameObject* v) { m_PointerEnter = v; }
    GameObject* get_lastPress() { return m_LastPress; }
    void set_lastPress(GameObject* v) { m_LastPress = v; }
    GameObject* get_rawPointerPress() { return m_RawPointerPress; }
    void set_rawPointerPress(GameObject* v) { m_RawPointerPress = v; }
    GameObject* get_pointerDrag() { return m_PointerDrag; }
    void set_pointerDrag(GameObject* v) { m_PointerDrag = v; }
    RaycastResult get_pointerCurrentRaycast() { return m_PointerCurrentRaycast; }
    void set_pointerCurrentRaycast(RaycastResult v) { m_PointerCurrentRaycast = v; }
    RaycastResult get_pointerPressRaycast() { return m_PointerPressRaycast; }
    void set_pointerPressRaycast(RaycastResult v) { m_PointerPressRaycast = v; }
    bool get_eligibleForClick() { return m_EligibleForClick; }
    void set_eligibleForClick(bool v) { m_EligibleForClick = v; }
    int32_t get_pointerId() { return m_PointerId; }
    void set_pointerId(int32_t v) { m_PointerId = v; }
    Vector2 get_position() { return m_Position; }
    void set_position(Vector2 v) { m_Position = v; }
    Vector2 get_delta() { return m_Delta; }
    void set_delta(Vector2 v) { m_Delta = v; }
    Vector2 get_pressPosition() { return m_PressPosition; }
    void set_pressPosition(Vector2 v) { m_PressPosition = v; }
    Vector3 get_worldPosition() { return m_WorldPosition; }
    void set_worldPosition(Vector3 v) { m_WorldPosition = v; }
    Vector3 get_worldNormal() { return m_WorldNormal; }
    void set_worldNormal(Vector3 v) { m_WorldNormal = v; }
    float get_clickTime() { return m_ClickTime; }
    void set_clickTime(float v) { m_ClickTime = v; }
    int32_t get_clickCount() { return m_ClickCount; }
    void set_clickCount(int32_t v) { m_ClickCount = v; }
    Vector2 get_scrollDelta() { return m_ScrollDelta; }
    void set_scrollDelta(Vector2 v) { m_ScrollDelta = v; }
    bool get_useDragThreshold() { return m_UseDragThreshold; }
    void set_useDragThreshold(bool v) { m_UseDragThreshold = v; }
    bool get_dragging() { return m_Dragging; }
    void set_dragging(bool v) { m_Dragging = v; }
    InputButton get_button() { return m_Button; }
    void set_button(InputButton v) { m_Button = v; }

    bool IsPointerMoving() { return m_Delta.x * m_Delta.x + m_Delta.y * m_Delta.y > 0.0f; }
    bool IsScrolling() { return m_ScrollDelta.x * m_ScrollDelta.x + m_ScrollDelta.y * m_ScrollDelta.y > 0.0f; }
    // The camera of the raycaster that produced the current (press) hit,
    // or null.
    Camera* get_enterEventCamera();
    Camera* get_pressEventCamera();
    // For debugging: position, movement, click state and the objects the
    // pointer is over, presses and drags, a line each.
    ScriptString* ToString();
};

// The base of every raycaster: it takes part in raycasts exactly while it
// is enabled, in enable order.
struct BaseRaycaster : UIBehaviour
{
    void OnEnable();
    void OnDisable();
    int32_t get_priority() { return 0; }
    int32_t get_sortOrderPriority() { return INT32_MIN; }
    int32_t get_renderOrderPriority() { return INT32_MIN; }
    // Through the class's override; the base has no body.
    Camera* EventCamera();
    int32_t SortOrderPriority();
    int32_t RenderOrderPriority();
};

// The enabled raycasters in registration order.
struct RaycasterManager : ScriptObject
{
    static ScriptListOf<BaseRaycaster*>* s_Raycasters;

    static void AddRaycaster(BaseRaycaster* baseRaycaster);
    static void RemoveRaycasters(BaseRaycaster* baseRaycaster);
    static ScriptListOf<BaseRaycaster*>* GetRaycasters();
    // For C++ callers: the count and the entry at i.
    static int32_t Count();
    static BaseRaycaster* At(int32_t i);
};

void RegisterEventDataClasses(ScriptImage* image);
} // namespace TevloEngine::EventSystems
