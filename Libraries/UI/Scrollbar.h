#pragma once
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/UIInterfaces.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/UI/UIScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.Scrollbar: a selectable holding a position in [0, 1] and a
// handle size, optionally quantised to steps. It places its handle through
// the handle's anchors, follows drags, pages towards a pointer held on the
// track once per frame and steps with move input along its axis.
namespace TevloEngine::UI
{
struct Scrollbar;

// A callback list with one float argument.
struct ScrollEvent : Events::TevloEvent
{
};

// The coroutine that pages while the pointer is held on the track.
struct ScrollbarClickRepeat : ScriptObject
{
    EventSystems::PointerEventData* eventData;
    Vector2 localMousePos;
    float axisCoordinate;
    int32_t state; // 0 running, -1 finished
    ScriptObject* current;
    Scrollbar* owner;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    void Reset();
    void Dispose() { state = -1; }
};

struct Scrollbar : Selectable
{
    enum Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    enum Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    RectTransform* m_HandleRect;
    Direction m_Direction;
    float m_Value;
    float m_Size;
    int32_t m_NumberOfSteps;
    ScrollEvent* m_OnValueChanged;
    RectTransform* m_ContainerRect;
    Vector2 m_Offset;
    DrivenRectTransformTracker m_Tracker;
    Coroutine* m_PointerDownRepeat;
    bool isPointerDownAndNotDragging;

    void Construct();
    RectTransform* get_handleRect() { return m_HandleRect; }
    void set_handleRect(RectTransform* value);
    // A direction loaded from outside the four counts as LeftToRight.
    Direction get_direction() { return m_Direction >= LeftToRight && m_Direction <= TopToBottom ? m_Direction : LeftToRight; }
    void set_direction(Direction value);
    float get_value();
    void set_value(float value) { Set(value, true); }
    float get_size() { return m_Size; }
    void set_size(float value);
    // A loaded negative count means no steps.
    int32_t get_numberOfSteps() { return m_NumberOfSteps > 0 ? m_NumberOfSteps : 0; }
    void set_numberOfSteps(int32_t value);
    ScrollEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScrollEvent* value) { m_OnValueChanged = value; }
    float get_stepSize() { return get_numberOfSteps() > 1 ? 1.0f / float(get_numberOfSteps() - 1) : 0.1f; }
    Axis get_axis() { return get_direction() >= BottomToTop ? Vertical : Horizontal; }
    bool get_reverseValue() { return get_direction() == RightToLeft || get_direction() == TopToBottom; }

    void SetPlain(float input) { Set(input, true); }
    void Set(float input, bool sendCallback);
    // Set, judged against `old`, the value readers saw before.
    void SetDirection(Direction direction, bool includeRectLayouts);
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(EventSystems::PointerEventData* eventData);
    bool MayDrag(EventSystems::PointerEventData* eventData);
    ScriptObject* ClickRepeat(EventSystems::PointerEventData* eventData);

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnBeginDrag(EventSystems::PointerEventData* eventData);
    void OnDrag(EventSystems::PointerEventData* eventData);
    void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData);
    void OnPointerDown(EventSystems::PointerEventData* eventData);
    void OnPointerUp(EventSystems::PointerEventData* eventData);
    void OnMove(EventSystems::AxisEventData* eventData);
    Selectable* FindSelectableOnLeft();
    Selectable* FindSelectableOnRight();
    Selectable* FindSelectableOnUp();
    Selectable* FindSelectableOnDown();
    void Rebuild(CanvasUpdate) {}
    Transform* get_elementTransform() { return get_transform(); }
    bool IsDestroyedElement() { return !Object::op_Implicit(this); }
};

void RegisterScrollbarClasses(ScriptImage* image);
} // namespace TevloEngine::UI
