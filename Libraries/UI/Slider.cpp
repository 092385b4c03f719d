/*
 * Turns pointer presses, drags and axis moves into a number between two limits, and shows it by
 * moving the anchors of a fill and a handle inside their parents. Limit changes, normalized values
 * and drags all go through Set, which clamps, rounds, stores, redraws and then calls back. Drawing
 * depends on cached parents and components, so UpdateCachedReferences must run before
 * UpdateVisuals when a rect is replaced. A press records where the handle was grabbed, and later
 * drags subtract that offset.
 */
#include "Libraries/UI/Slider.h"
#include <cmath>
#include "Libraries/UI/AxisStepping.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Maths/MathTypes.h"

namespace TevloEngine::UI
{
namespace slider_detail
{
// Asks the engine's own test instead of comparing with null, because a pointer can be non-null
// after its object is destroyed. OnPointerDown relies on this when it tests the slider itself.
bool Live(Object* o) { return Object::op_Implicit(o); }
bool Active(EventSystems::UIBehaviour* b) { return Support::Virtual<&EventSystems::UIBehaviour::IsActive>(b); }

// The event's single argument is a Single, which must stay in step with the boxed value that Set
// passes to Invoke1.
ScriptClass* FloatEventBase()
{
    ScriptClass* f = ScriptGetCorlib().singleClass;
    return Events::GetTevloEventClass(&f, 1);
}

// Axis 0 picks x and any other number picks y, which lets the same code serve both orientations:
// for a size of 200 by 20, axis 0 gives 200 and axis 1 gives 20.
float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAlong(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// Gives null for a transform without a parent. The slider then treats that part as having no
// container, and UpdateVisuals leaves it alone.
RectTransform* ParentRect(Transform* t)
{
    Transform* parent = t->get_parent();
    return Live(parent) ? parent->GetComponent<RectTransform>() : nullptr;
}
} // namespace slider_detail
namespace sd = slider_detail;

// Writes the fields directly instead of calling Set, so nothing is drawn or called back while the
// object is still being built. The base is constructed last.
void Slider::Construct()
{
    m_MaxValue = 1.0f;
    m_Value = 1.0f;
    m_OnValueChanged = static_cast<SliderEvent*>(Events::NewTevloEvent(ScriptClassSlot<SliderEvent>::klass));
    Selectable::Construct();
}

// The cache is refreshed before drawing because UpdateVisuals places the fill only when its
// container is live; in the other order it would still test the old parent. The redraw also clears
// the tracker, so the previous rect is no longer driven.
void Slider::set_fillRect(RectTransform* value)
{
    if (m_FillRect == value)
        return;
    m_FillRect = value;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_handleRect(RectTransform* value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    UpdateCachedReferences();
    UpdateVisuals();
}

// The value stays the same and no callback is sent; only the drawing changes. The rects themselves
// are not flipped here, which is what SetDirection adds.
void Slider::set_direction(Direction value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    UpdateVisuals();
}

// Set returns early when the value still fits, yet its relative position has moved, hence the
// separate redraw. With limits 0 to 10 and value 5, raising the minimum to 4 keeps 5 without a
// callback, but the normalized value drops from 0.5 to 1/6.
void Slider::set_minValue(float value)
{
    if (m_MinValue == value)
        return;
    m_MinValue = value;
    Set(m_Value, true);
    UpdateVisuals();
}

// Lowering the limit below the value pulls the value down and calls back: with limits 0 to 10 and
// value 8, a new maximum of 5 stores and reports 5.
void Slider::set_maxValue(float value)
{
    if (m_MaxValue == value)
        return;
    m_MaxValue = value;
    Set(m_Value, true);
    UpdateVisuals();
}

// Turning this on rounds the stored value, so 2.6 becomes 3 and is reported. Turning it off does
// not bring the fraction back.
void Slider::set_wholeNumbers(bool value)
{
    if (m_WholeNumbers == value)
        return;
    m_WholeNumbers = value;
    Set(m_Value, true);
    UpdateVisuals();
}

// Rounds on reading too, since a loaded value may hold a fraction until OnEnable passes it through
// Set. Halves round away from zero: 2.5 gives 3.
float Slider::get_value() { return m_WholeNumbers ? std::round(m_Value) : m_Value; }

float Slider::get_normalizedValue()
{
    // Nearly equal limits leave no range to divide by, so the slider reads as being at its start.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

// The value read back can differ from the one given, as Set may round it: with whole numbers from
// 0 to 10, 0.26 becomes 2.6, is stored as 3 and reads back as 0.3.
void Slider::set_normalizedValue(float value) { Set(Mathf::Lerp(m_MinValue, m_MaxValue, value), true); }

void Slider::Set(float input, bool sendCallback)
{
    // A value that is not a number passes the clamp and never equals the
    // stored one: it would call back on every set and write NaN anchors.
    // Infinities clamp to a limit like any other value.
    if (std::isnan(input))
    {
        ErrorString("Slider.Set: the value must be a number.");
        return;
    }
    float v = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
    if (m_WholeNumbers)
        v = std::round(v);
    // Compared after clamping and rounding, so a drag that stays within one whole step, or goes on
    // past a limit, neither redraws nor calls back. With whole numbers, 7.2 followed by 7.4
    // reports 7 once.
    if (m_Value == v)
        return;
    // Stored and drawn before the callback, so a listener that reads the slider sees the new
    // value.
    m_Value = v;
    UpdateVisuals();
    if (sendCallback && m_OnValueChanged != nullptr)
        m_OnValueChanged->Invoke1(ScriptValueBox(ScriptGetCorlib().singleClass, &v));
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both must be read before set_direction, which overwrites the direction they are compared
    // against.
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    auto* own = GetComponent<RectTransform>();
    if (get_axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    // Uses the new axis, because by now the direction is set and any swap of axes is done.
    if (get_reverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(own, int32_t(get_axis()), true, true);
}

// Runs from the two rect setters and from OnEnable. For a rect that is missing or destroyed,
// clearing its container is enough to make UpdateVisuals skip that part.
void Slider::UpdateCachedReferences()
{
    if (sd::Live(m_FillRect))
    {
        m_FillTransform = m_FillRect;
        m_FillImage = m_FillRect->GetComponent<Image>();
        m_FillContainerRect = sd::ParentRect(m_FillTransform);
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (sd::Live(m_HandleRect))
    {
        m_HandleTransform = m_HandleRect;
        m_HandleContainerRect = sd::ParentRect(m_HandleTransform);
    }
    else
        m_HandleContainerRect = nullptr;
}

void Slider::UpdateVisuals()
{
    // Driven anchors are registered afresh on each pass, so a rect that has been replaced or lost
    // its container does not stay in the tracker.
    m_Tracker.Clear();
    const int axis = int(get_axis());
    const float nv = get_normalizedValue();
    if (sd::Live(m_FillContainerRect) && sd::Live(m_FillRect))
    {
        m_Tracker.Add(this, m_FillRect, DrivenTransformProperties::Anchors);
        // Starts from the whole container and then moves one edge along the slider's axis, leaving
        // the other axis stretched. At 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
        Vector2 anchorMin{0.0f, 0.0f};
        Vector2 anchorMax{1.0f, 1.0f};
        // A filled image keeps its full-size rect and shows the value through its fill amount, so
        // the anchors stay at 0 and 1 and the reversed direction is not consulted here.
        if (sd::Live(m_FillImage) && m_FillImage->get_type() == Image::Filled)
            m_FillImage->set_fillAmount(nv);
        else if (get_reverseValue())
            sd::SetAlong(anchorMin, axis, 1.0f - nv);
        else
            sd::SetAlong(anchorMax, axis, nv);
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (sd::Live(m_HandleContainerRect) && sd::Live(m_HandleRect))
    {
        m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties::Anchors);
        // Both handle anchors get this same point on the slider's axis, so the handle moves with
        // the value without stretching: 0.25 puts it at 0.25, or at 0.75 when reversed.
        const float p = get_reverseValue() ? 1.0f - nv : nv;
        Vector2 anchorMin{0.0f, 0.0f};
        Vector2 anchorMax{1.0f, 1.0f};
        sd::SetAlong(anchorMin, axis, p);
        sd::SetAlong(anchorMax, axis, p);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

void Slider::UpdateDrag(EventSystems::PointerEventData* eventData, Camera* cam)
{
    // The handle's container is preferred, and the fill's is used when there is no handle. With
    // neither, a drag changes nothing.
    RectTransform* clickRect = sd::Live(m_HandleContainerRect) ? m_HandleContainerRect : m_FillContainerRect;
    if (!sd::Live(clickRect))
        return;
    const int axis = int(get_axis());
    const Rect rect = clickRect->get_rect();
    const float extent = sd::Along(Vector2{rect.m_Width, rect.m_Height}, axis);
    // Written as a negated test so that a NaN extent is turned away along with zero and negative
    // ones, before the division below.
    if (!(extent > 0.0f))
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->get_position(), cam, &local))
        return;
    // Measures from the rect's minimum corner instead of its pivot and takes off the grab offset.
    // With width 200, a minimum x of -100, a pointer at 50 and an offset of 10, this is 140 and t
    // is 0.7; a reversed slider takes 0.3.
    const Vector2 fromCorner{local.x - rect.m_XMin - m_Offset.x, local.y - rect.m_YMin - m_Offset.y};
    const float t = Mathf::Clamp01(sd::Along(fromCorner, axis) / extent);
    set_normalizedValue(get_reverseValue() ? 1.0f - t : t);
}

// The event is checked last, so an inactive or non-interactable slider answers false without
// looking at it. Callers use the event freely once this returns true.
bool Slider::MayDrag(EventSystems::PointerEventData* eventData)
{
    return sd::Active(this) && CallIsInteractable() && ScriptNullCheck(eventData)->get_button() == EventSystems::PointerEventData::Left;
}

void Slider::OnEnable()
{
    // Loaded limits and values that are not numbers take their defaults.
    if (!std::isfinite(m_MinValue))
        m_MinValue = 0.0f;
    if (!std::isfinite(m_MaxValue))
        m_MaxValue = 1.0f;
    if (!std::isfinite(m_Value))
        m_Value = 1.0f;
    Selectable::OnEnable();
    UpdateCachedReferences();
    // The limits have to be repaired by now, since Set clamps against them. Passing false keeps
    // enabling from notifying listeners.
    Set(m_Value, false);
    // Needed because Set returns without drawing when the loaded value is already within its
    // limits.
    UpdateVisuals();
}

// Releases the driven anchors before the base class does its own disabling; OnEnable registers
// them again by redrawing.
void Slider::OnDisable()
{
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    // A resize while inactive can be skipped because OnEnable redraws anyway.
    if (sd::Active(this))
        UpdateVisuals();
}

void Slider::OnPointerDown(EventSystems::PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // A pointer handler may have destroyed the slider.
    if (!sd::Live(this))
        return;
    // Reset on each press, so an offset from an earlier grab cannot shift a press on the track.
    m_Offset = Vector2{0.0f, 0.0f};
    // A press on the handle leaves the value alone and only notes the grab point relative to the
    // handle, which keeps it from jumping under the pointer. A press elsewhere falls through to
    // UpdateDrag and moves the value there at once.
    if (sd::Live(m_HandleContainerRect) && sd::Live(m_HandleRect) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()))
    {
        Vector2 local{};
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(), &local))
            m_Offset = local;
        return;
    }
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

// Conditions are tested again for each event, so a slider that becomes non-interactable in the
// middle of a drag stops following the pointer.
void Slider::OnDrag(EventSystems::PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

// Without the threshold a drag starts with the first movement, so small adjustments are not
// swallowed.
void Slider::OnInitializePotentialDrag(EventSystems::PointerEventData* eventData) { ScriptNullCheck(eventData)->set_useDragThreshold(false); }

void Slider::OnMove(EventSystems::AxisEventData* eventData) { MoveOnAxis(*this, sd::Active(this), eventData); }

// Reports no neighbour while the slider keeps moves on this axis for itself; otherwise the base
// class searches as usual. The three methods below follow the same rule for their own directions.
Selectable* Slider::FindSelectableOnLeft() { return KeepsMovesOnAxis(*this, Horizontal) ? nullptr : Selectable::FindSelectableOnLeft(); }

Selectable* Slider::FindSelectableOnRight() { return KeepsMovesOnAxis(*this, Horizontal) ? nullptr : Selectable::FindSelectableOnRight(); }

Selectable* Slider::FindSelectableOnUp() { return KeepsMovesOnAxis(*this, Vertical) ? nullptr : Selectable::FindSelectableOnUp(); }

Selectable* Slider::FindSelectableOnDown() { return KeepsMovesOnAxis(*this, Vertical) ? nullptr : Selectable::FindSelectableOnDown(); }

void RegisterSliderClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.UI";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Hooks are registered as family, not public, but stay virtual like the public handlers, so
    // derived script classes can override both kinds.
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    using EventSystems::EventKind;
    using EventSystems::ExecuteEvents;
    // Construct reads this class's slot to create the event, so it must be registered before a
    // slider is constructed.
    ScriptClassBuilder<SliderEvent>(image, ns, "Slider/SliderEvent", sd::FloatEventBase(), kScriptClassPublic | kScriptClassSerializable);
    ScriptRegisterEnum<Slider::Direction>(image, ns, "Slider/Direction",
        {{"LeftToRight", Slider::LeftToRight}, {"RightToLeft", Slider::RightToLeft}, {"BottomToTop", Slider::BottomToTop},
            {"TopToBottom", Slider::TopToBottom}});
    ScriptRegisterEnum<Slider::Axis>(image, ns, "Slider/Axis", {{"Horizontal", Slider::Horizontal}, {"Vertical", Slider::Vertical}});
    using S = Slider;
    // Selectable and ICanvasElement must already be registered, as their slots are read here. Each
    // serialize record belongs to the field just before it, so the pairs must stay together.
    // Script names can differ from the C++ ones: SetPlain and Set are both exposed as Set, and
    // IsDestroyedElement as IsDestroyed. The tracker alone is marked as not serialized.
    ScriptClassBuilder<S>(image, ns, "Slider", ScriptClassSlot<Selectable>::klass)
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Drag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::InitializePotentialDrag))
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(AddComponentMenuRecord("UI/Slider", 34))
        .Field("m_FillRect", &S::m_FillRect, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_HandleRect", &S::m_HandleRect, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Direction", &S::m_Direction, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MinValue", &S::m_MinValue, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MaxValue", &S::m_MaxValue, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_WholeNumbers", &S::m_WholeNumbers, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Value", &S::m_Value, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_OnValueChanged", &S::m_OnValueChanged, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_FillImage", &S::m_FillImage, kScriptFieldPrivate)
        .Field("m_FillTransform", &S::m_FillTransform, kScriptFieldPrivate)
        .Field("m_FillContainerRect", &S::m_FillContainerRect, kScriptFieldPrivate)
        .Field("m_HandleTransform", &S::m_HandleTransform, kScriptFieldPrivate)
        .Field("m_HandleContainerRect", &S::m_HandleContainerRect, kScriptFieldPrivate)
        .Field("m_Offset", &S::m_Offset, kScriptFieldPrivate)
        .Field("m_Tracker", &S::m_Tracker, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&S::Construct>(".ctor", kScriptMethodFamily)
        .Method<&S::get_fillRect>("get_fillRect")
        .Method<&S::set_fillRect>("set_fillRect")
        .Method<&S::get_handleRect>("get_handleRect")
        .Method<&S::set_handleRect>("set_handleRect")
        .Method<&S::get_direction>("get_direction")
        .Method<&S::set_direction>("set_direction")
        .Method<&S::get_minValue>("get_minValue")
        .Method<&S::set_minValue>("set_minValue")
        .Method<&S::get_maxValue>("get_maxValue")
        .Method<&S::set_maxValue>("set_maxValue")
        .Method<&S::get_wholeNumbers>("get_wholeNumbers")
        .Method<&S::set_wholeNumbers>("set_wholeNumbers")
        .Method<&S::get_value>("get_value")
        .Method<&S::set_value>("set_value")
        .Method<&S::get_normalizedValue>("get_normalizedValue")
        .Method<&S::set_normalizedValue>("set_normalizedValue")
        .Method<&S::get_onValueChanged>("get_onValueChanged")
        .Method<&S::set_onValueChanged>("set_onValueChanged")
        .Method<&S::get_stepSize>("get_stepSize", kScriptMethodPrivate)
        .Method<&S::get_axis>("get_axis", kScriptMethodPrivate)
        .Method<&S::get_reverseValue>("get_reverseValue", kScriptMethodPrivate)
        .Method<&S::SetPlain>("Set", kScriptMethodPrivate)
        .Method<&S::Set>("Set", kScriptMethodPrivate)
        .Method<&S::SetDirection>("SetDirection")
        .Method<&S::UpdateCachedReferences>("UpdateCachedReferences", kScriptMethodPrivate)
        .Method<&S::UpdateVisuals>("UpdateVisuals", kScriptMethodPrivate)
        .Method<&S::UpdateDrag>("UpdateDrag", kScriptMethodPrivate)
        .Method<&S::MayDrag>("MayDrag", kScriptMethodPrivate)
        .Method<&S::OnEnable>("OnEnable", kHook)
        .Method<&S::OnDisable>("OnDisable", kHook)
        .Method<&S::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kHook)
        .Method<&S::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&S::OnDrag>("OnDrag", kVirtual)
        .Method<&S::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&S::OnMove>("OnMove", kVirtual)
        .Method<&S::FindSelectableOnLeft>("FindSelectableOnLeft", kVirtual)
        .Method<&S::FindSelectableOnRight>("FindSelectableOnRight", kVirtual)
        .Method<&S::FindSelectableOnUp>("FindSelectableOnUp", kVirtual)
        .Method<&S::FindSelectableOnDown>("FindSelectableOnDown", kVirtual)
        .Method<&S::Rebuild>("Rebuild", kVirtual)
        .Method<&S::get_elementTransform>("get_transform", kVirtual)
        .Method<&S::IsDestroyedElement>("IsDestroyed", kVirtual);
}
} // namespace TevloEngine::UI
