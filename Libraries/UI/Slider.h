/*
 * Declares a selectable control that turns pointer and move input into one float and shows it by
 * placing rects. The property setter and SetPlain both go through Set with the callback flag on,
 * and only a direct call to Set can pass false. Axis and reversal are not stored but worked out
 * from the direction on each call, so they cannot drift apart from it.
 */
#pragma once
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/UIInterfaces.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/UI/UIScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.Slider: a selectable holding a value between a minimum and
// a maximum, shown through the anchors of a fill and a handle rect (or a
// filled image's amount), dragged, clicked along its track or stepped by
// move input along its own axis.
namespace TevloEngine::UI
{
// A callback list with one float argument.
struct SliderEvent : Events::TevloEvent
{
};

struct Slider : Selectable
{
    // The numbers carry meaning: get_direction checks the range from first to last, and get_axis
    // takes everything from BottomToTop upwards as vertical. A reordered or inserted entry would
    // break both.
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

    RectTransform* m_FillRect;
    RectTransform* m_HandleRect;
    Direction m_Direction;
    float m_MinValue;
    float m_MaxValue;
    bool m_WholeNumbers;
    float m_Value;
    SliderEvent* m_OnValueChanged;
    Image* m_FillImage;
    Transform* m_FillTransform;
    RectTransform* m_FillContainerRect;
    Transform* m_HandleTransform;
    RectTransform* m_HandleContainerRect;
    Vector2 m_Offset;
    DrivenRectTransformTracker m_Tracker;

    void Construct();
    RectTransform* get_fillRect() { return m_FillRect; }
    void set_fillRect(RectTransform* value);
    RectTransform* get_handleRect() { return m_HandleRect; }
    void set_handleRect(RectTransform* value);
    // A direction loaded from outside the four counts as LeftToRight.
    Direction get_direction() { return m_Direction >= LeftToRight && m_Direction <= TopToBottom ? m_Direction : LeftToRight; }
    void set_direction(Direction value);
    float get_minValue() { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    float get_value();
    void set_value(float value) { Set(value, true); }
    float get_normalizedValue();
    void set_normalizedValue(float value);
    SliderEvent* get_onValueChanged() { return m_OnValueChanged; }
    // Swaps the whole event object, so callbacks registered on the former one do not move over.
    void set_onValueChanged(SliderEvent* value) { m_OnValueChanged = value; }
    // A range of 0 to 5 steps by 0.5. With whole numbers the step is 1 whatever the range, so 0 to
    // 100 then takes a hundred steps.
    float get_stepSize() { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
    // Goes through get_direction, so a stored 7 counts as LeftToRight and gives Horizontal.
    Axis get_axis() { return get_direction() >= BottomToTop ? Vertical : Horizontal; }
    bool get_reverseValue() { return get_direction() == RightToLeft || get_direction() == TopToBottom; }

    void SetPlain(float input) { Set(input, true); }
    void Set(float input, bool sendCallback);
    void SetDirection(Direction direction, bool includeRectLayouts);
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(EventSystems::PointerEventData* eventData, Camera* cam);
    bool MayDrag(EventSystems::PointerEventData* eventData);

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnPointerDown(EventSystems::PointerEventData* eventData);
    void OnDrag(EventSystems::PointerEventData* eventData);
    void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData);
    void OnMove(EventSystems::AxisEventData* eventData);
    Selectable* FindSelectableOnLeft();
    Selectable* FindSelectableOnRight();
    Selectable* FindSelectableOnUp();
    Selectable* FindSelectableOnDown();
    void Rebuild(CanvasUpdate) {}
    Transform* get_elementTransform() { return get_transform(); }
    // Asks the engine's own conversion to bool, because the script object can outlive the engine
    // object it stands for and a plain pointer test would not show that.
    bool IsDestroyedElement() { return !Object::op_Implicit(this); }
};

void RegisterSliderClasses(ScriptImage* image);
} // namespace TevloEngine::UI
