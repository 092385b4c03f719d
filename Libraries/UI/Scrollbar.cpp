/*
 * Drives a handle inside a track: one number between 0 and 1 is turned into the handle's anchors,
 * and pointer input is turned back into that number. Drags, paging and enabling all end in Set,
 * which clamps and stores the raw value, redraws through UpdateVisuals and then calls the
 * listeners. Steps are applied on reading, not on storing. The container cached from the handle's
 * parent is the frame both for drawing and for dragging, so it must be refreshed before either. A
 * press away from the handle is served by a coroutine that shares one flag with the pointer
 * handlers and stops once they clear it.
 */
#include "Libraries/UI/Scrollbar.h"
#include <cmath>
#include "Libraries/UI/AxisStepping.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Maths/MathTypes.h"

namespace TevloEngine::UI
{
namespace scrollbar_detail
{
bool Live(Object* o) { return Object::op_Implicit(o); }
bool Active(EventSystems::UIBehaviour* b) { return Support::Virtual<&EventSystems::UIBehaviour::IsActive>(b); }

// The script-side event base closed over one float argument, which is why Set boxes its value as a
// single before invoking.
ScriptClass* FloatEventBase()
{
    ScriptClass* f = ScriptGetCorlib().singleClass;
    return Events::GetTevloEventClass(&f, 1);
}

void SetAlong(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

float Stepped(float raw, int32_t steps)
{
    // With 5 steps there are 4 gaps, so 0.6 becomes 2.4, rounds to 2 and reads as 0.5. Counts of 0
    // and 1 leave the value continuous, which also keeps the divisor from being zero.
    return steps > 1 ? std::round(raw * float(steps - 1)) / float(steps - 1) : raw;
}
} // namespace scrollbar_detail
namespace sbd = scrollbar_detail;

// ---- The track paging coroutine

bool ScrollbarClickRepeat::MoveNext()
{
    // -1 marks a finished iterator; a further call stays finished and does not touch the owner.
    if (state == -1)
        return false;
    // Released, dragging or gone: finish. Returning false ends the coroutine
    // the same way stopping it would, without touching it from inside.
    if (!sbd::Live(owner) || !owner->isPointerDownAndNotDragging || !sbd::Live(owner->m_HandleRect))
    {
        state = -1;
        // The owner is tested again because its being gone is one of the ways into this branch. If
        // it lives, it drops its reference to the finished coroutine.
        if (sbd::Live(owner))
            owner->m_PointerDownRepeat = nullptr;
        return false;
    }
    RectTransform* handle = owner->m_HandleRect;
    const Vector2 position = eventData->get_position();
    // While the pointer is over the handle nothing is paged, but the coroutine keeps running, so
    // paging resumes if the pointer leaves the handle with the button still down. The position is
    // read afresh on each step.
    if (!RectTransformUtility::RectangleContainsScreenPoint(handle, position, eventData->get_enterEventCamera()))
    {
        Vector2 local{};
        // If the screen point cannot be projected onto the handle's plane, the value stays as it
        // is and the next step tries again.
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(handle, position, eventData->get_pressEventCamera(), &local))
        {
            localMousePos = local;
            axisCoordinate = owner->get_axis() == Scrollbar::Horizontal ? local.x : local.y;
            if (axisCoordinate < 0.0f)
                owner->set_value(owner->get_value() - owner->get_size());
            else
                owner->set_value(owner->get_value() + owner->get_size());
        }
    }
    // Waiting for the end of the frame limits paging to one page a frame. The runner picks this
    // object up through get_Current.
    current = ScriptObjectNew(ScriptClassSlot<WaitForEndOfFrame>::klass);
    return true;
}

void ScrollbarClickRepeat::Reset() { ScriptRaiseCorlib("System", "NotSupportedException", "Specified method is not supported."); }

// ---- Scrollbar

void Scrollbar::Construct()
{
    m_Value = 1.0f;
    m_Size = 0.2f;
    m_OnValueChanged = static_cast<ScrollEvent*>(Events::NewTevloEvent(ScriptClassSlot<ScrollEvent>::klass));
    Selectable::Construct();
}

void Scrollbar::set_handleRect(RectTransform* value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    // The container must come from the new handle's parent before the redraw, or the anchors would
    // be worked out against the old handle's container.
    UpdateCachedReferences();
    UpdateVisuals();
}

// Changes only how the value maps to the handle; the scrollbar's own rect keeps its shape.
// SetDirection is the variant that can turn the layout too.
void Scrollbar::set_direction(Direction value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    UpdateVisuals();
}

// The stored value stays raw. With 5 steps a stored 0.6 reads as 0.5, and it reads as 0.6 again
// once the steps are taken away.
float Scrollbar::get_value() { return sbd::Stepped(m_Value, get_numberOfSteps()); }

void Scrollbar::set_size(float value)
{
    // Infinities clamp to an end; a value that is not a number would pass
    // the clamp and reach the handle's anchors.
    if (std::isnan(value))
    {
        ErrorString("Scrollbar.size: the size must be a number.");
        return;
    }
    const float clamped = Mathf::Clamp01(value);
    // The comparison follows the clamp, so setting 1.5 on a size already at 1 changes nothing and
    // costs no redraw.
    if (m_Size == clamped)
        return;
    m_Size = clamped;
    UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (m_NumberOfSteps == value)
        return;
    m_NumberOfSteps = value;
    // Passes the raw value through Set again under the new count. A raw 0.6 going to 5 steps now
    // reads 0.5, and the listeners hear 0.5.
    Set(m_Value, true);
    // Needed even after Set, which returns early when the raw and stepped values agree. Going from
    // 5 steps to 0 with a raw 0.6 is such a case, yet the handle has to move from 0.5 to 0.6.
    UpdateVisuals();
}

void Scrollbar::Set(float input, bool sendCallback)
{
    // A value that is not a number would call back on every set.
    if (std::isnan(input))
    {
        ErrorString("Scrollbar.Set: the value must be a number.");
        return;
    }
    // The raw value before against the stepped value after: a set that
    // lands a raw value between steps tells the listeners where it reads.
    const float old = m_Value;
    // Stored before the early return below. With 5 steps, moving from 0.5 to 0.6 keeps the 0.6 but
    // still reads 0.5, so there is neither a redraw nor a callback.
    m_Value = Mathf::Clamp01(input);
    const float now = get_value();
    if (old == now)
        return;
    // The handle is moved before the listeners run, so a listener that looks at it finds it in its
    // new place.
    UpdateVisuals();
    if (sendCallback && m_OnValueChanged != nullptr)
    {
        float v = now;
        m_OnValueChanged->Invoke1(ScriptValueBox(ScriptGetCorlib().singleClass, &v));
    }
}

void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Axis and reversal both follow from the direction, so the old ones must be taken before it is
    // overwritten.
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    auto* own = GetComponent<RectTransform>();
    if (get_axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    // The axis is read again here, so the mirroring is done along the new axis, after any swap of
    // axes above.
    if (get_reverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(own, int32_t(get_axis()), true, true);
}

void Scrollbar::UpdateCachedReferences()
{
    // Cleared first, so a missing handle or a handle without a parent leaves no stale container.
    // UpdateVisuals and UpdateDrag then do nothing.
    m_ContainerRect = nullptr;
    if (!sbd::Live(m_HandleRect))
        return;
    Transform* parent = m_HandleRect->get_parent();
    if (sbd::Live(parent))
        m_ContainerRect = parent->GetComponent<RectTransform>();
}

void Scrollbar::UpdateVisuals()
{
    // The claim on the anchors is given up before the early return, so a handle that was replaced
    // or lost does not stay marked as driven.
    m_Tracker.Clear();
    if (!sbd::Live(m_ContainerRect) || !sbd::Live(m_HandleRect))
        return;
    m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties::Anchors);
    const int axis = int(get_axis());
    // Across the scroll axis the anchors stay at 0 and 1, so the handle spans the container; only
    // the pair along the axis is replaced below.
    Vector2 anchorMin{0.0f, 0.0f};
    Vector2 anchorMax{1.0f, 1.0f};
    // The handle's low edge can travel only the part of the track it does not cover. Value 0.5
    // with size 0.2 gives 0.4, so the anchors are 0.4 and 0.6; value 1 gives 0.8 and 1.
    const float m = get_value() * (1.0f - m_Size);
    if (get_reverseValue())
    {
        // Reversed, the same travel is measured from the far end. Value 0.25 with size 0.2 travels
        // 0.2, giving anchors 0.6 and 0.8.
        sbd::SetAlong(anchorMin, axis, 1.0f - m - m_Size);
        sbd::SetAlong(anchorMax, axis, 1.0f - m);
    }
    else
    {
        sbd::SetAlong(anchorMin, axis, m);
        sbd::SetAlong(anchorMax, axis, m + m_Size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

void Scrollbar::UpdateDrag(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left || !sbd::Live(m_ContainerRect))
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData->get_position(), eventData->get_pressEventCamera(), &local))
        return;
    const Rect container = m_ContainerRect->get_rect();
    Vector2 handleSize{0.0f, 0.0f};
    if (sbd::Live(m_HandleRect))
    {
        const Rect handle = m_HandleRect->get_rect();
        const Vector2 delta = m_HandleRect->get_sizeDelta();
        // Taking sizeDelta off the rect leaves the size spanned by the anchors alone, which is the
        // share of the container that m_Size stands for. Any extra size given to the handle is
        // thus ignored.
        handleSize = Vector2{handle.m_Width - delta.x, handle.m_Height - delta.y};
    }
    // Finds where the low corner of the anchored box should lie, measured from the container's low
    // edge: the pointer, less the grab offset, less half the box.
    const Vector2 corner{local.x - m_Offset.x - container.m_XMin - handleSize.x * 0.5f,
        local.y - m_Offset.y - container.m_YMin - handleSize.y * 0.5f};
    // The length the corner can travel. In a container 200 wide with size 0.2, the box is 40 and
    // the travel 160; a pointer 100 from the left edge with no offset puts the corner at 80, which
    // is value 0.5.
    const float remaining = (get_axis() == Horizontal ? container.m_Width : container.m_Height) * (1.0f - m_Size);
    // A handle that fills the track has no travel, and the division below would be by zero.
    // Written as a negation, the test also stops a length that is not a number.
    if (!(remaining > 0.0f))
        return;
    // Ratios outside 0 to 1 are expected when the pointer leaves the track; Set clamps them to the
    // ends. The reversed directions count from the other end, so a corner at 40 of 160 gives 0.75
    // instead of 0.25.
    switch (get_direction())
    {
    case LeftToRight:
        Set(corner.x / remaining, true);
        break;
    case RightToLeft:
        Set(1.0f - corner.x / remaining, true);
        break;
    case BottomToTop:
        Set(corner.y / remaining, true);
        break;
    case TopToBottom:
        Set(1.0f - corner.y / remaining, true);
        break;
    }
}

bool Scrollbar::MayDrag(EventSystems::PointerEventData* eventData)
{
    // The event is looked at only once the scrollbar is active and interactable. When this returns
    // true the event has passed the null check, and the callers rely on that to use it directly.
    return sbd::Active(this) && CallIsInteractable() && ScriptNullCheck(eventData)->get_button() == EventSystems::PointerEventData::Left;
}

// Only builds the iterator; no paging happens until the coroutine runner calls MoveNext. The event
// object is kept by reference, which is how later steps see the pointer's current position.
ScriptObject* Scrollbar::ClickRepeat(EventSystems::PointerEventData* eventData)
{
    auto* repeat = Support::NewObject<ScrollbarClickRepeat>();
    repeat->eventData = eventData;
    repeat->owner = this;
    return repeat;
}

void Scrollbar::OnEnable()
{
    // Loaded values and sizes that are not numbers take their defaults.
    if (!std::isfinite(m_Value))
        m_Value = 1.0f;
    if (!std::isfinite(m_Size))
        m_Size = 0.2f;
    Selectable::OnEnable();
    // The container is not a serialized field, so it is found again on each enable, ahead of the
    // drawing that needs it.
    UpdateCachedReferences();
    // Brings a loaded value into range, 1.7 becoming 1 for example, without telling the listeners:
    // enabling does not count as a change by the user.
    Set(m_Value, false);
    // Set skips its redraw when the value is unchanged, the usual case here, so the anchors are
    // written explicitly.
    UpdateVisuals();
}

void Scrollbar::OnDisable()
{
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    // Changes that arrive while inactive can be dropped, since OnEnable redraws anyway.
    if (sbd::Active(this))
        UpdateVisuals();
}

void Scrollbar::OnBeginDrag(EventSystems::PointerEventData* eventData)
{
    // Cleared ahead of the checks, so the start of a drag ends the paging coroutine at its next
    // step even if this drag is then refused.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !sbd::Live(m_ContainerRect))
        return;
    // A drag that starts off the handle keeps a zero offset, so the handle's centre goes to the
    // pointer.
    m_Offset = Vector2{0.0f, 0.0f};
    if (sbd::Live(m_HandleRect) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()))
    {
        Vector2 local{};
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(), &local))
        {
            // Remembers how far from the centre the handle was grabbed. Grabbed 15 units to the
            // right, it keeps that distance through the drag and does not jump on the first move.
            const Vector2 centre = m_HandleRect->get_rect().get_center();
            m_Offset = Vector2{local.x - centre.x, local.y - centre.y};
        }
    }
}

void Scrollbar::OnDrag(EventSystems::PointerEventData* eventData)
{
    if (!MayDrag(eventData) || !sbd::Live(m_ContainerRect))
        return;
    UpdateDrag(eventData);
}

// With the threshold off, a drag begins at the first movement, so small adjustments of the handle
// are not swallowed.
void Scrollbar::OnInitializePotentialDrag(EventSystems::PointerEventData* eventData) { ScriptNullCheck(eventData)->set_useDragThreshold(false); }

void Scrollbar::OnPointerDown(EventSystems::PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // The base handler may run other code, so the scrollbar is checked again before a coroutine is
    // started on it.
    if (!sbd::Live(this))
        return;
    // Must be set before the coroutine takes its first step, since MoveNext finishes at once when
    // it finds the flag false.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine_Auto(reinterpret_cast<IEnumeratorObject*>(ClickRepeat(eventData)));
}

void Scrollbar::OnPointerUp(EventSystems::PointerEventData* eventData)
{
    Selectable::OnPointerUp(eventData);
    // Cleared for the release of whichever button. The coroutine is not stopped here; it sees the
    // flag at its next step, ends and clears m_PointerDownRepeat itself.
    isPointerDownAndNotDragging = false;
}

void Scrollbar::OnMove(EventSystems::AxisEventData* eventData) { MoveOnAxis(*this, sbd::Active(this), eventData); }

// In these four lookups, an axis whose moves the scrollbar keeps for itself reports no neighbour,
// so navigation does not leave it that way; otherwise the base search decides.
Selectable* Scrollbar::FindSelectableOnLeft() { return KeepsMovesOnAxis(*this, Horizontal) ? nullptr : Selectable::FindSelectableOnLeft(); }

Selectable* Scrollbar::FindSelectableOnRight() { return KeepsMovesOnAxis(*this, Horizontal) ? nullptr : Selectable::FindSelectableOnRight(); }

Selectable* Scrollbar::FindSelectableOnUp() { return KeepsMovesOnAxis(*this, Vertical) ? nullptr : Selectable::FindSelectableOnUp(); }

Selectable* Scrollbar::FindSelectableOnDown() { return KeepsMovesOnAxis(*this, Vertical) ? nullptr : Selectable::FindSelectableOnDown(); }

void RegisterScrollbarClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.UI";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    // Hooks are registered with family access: derived script classes can override them, but they
    // are not public like the event handlers.
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    using EventSystems::EventKind;
    using EventSystems::ExecuteEvents;
    // Construct creates its event from the class slot of ScrollEvent, so this class has to be
    // registered before a Scrollbar is constructed.
    ScriptClassBuilder<ScrollEvent>(image, ns, "Scrollbar/ScrollEvent", sbd::FloatEventBase(), kScriptClassPublic | kScriptClassSerializable);
    ScriptRegisterEnum<Scrollbar::Direction>(image, ns, "Scrollbar/Direction",
        {{"LeftToRight", Scrollbar::LeftToRight}, {"RightToLeft", Scrollbar::RightToLeft}, {"BottomToTop", Scrollbar::BottomToTop},
            {"TopToBottom", Scrollbar::TopToBottom}});
    ScriptRegisterEnum<Scrollbar::Axis>(image, ns, "Scrollbar/Axis", {{"Horizontal", Scrollbar::Horizontal}, {"Vertical", Scrollbar::Vertical}});
    using R = ScrollbarClickRepeat;
    // The coroutine runner sees this object only as an enumerator, so MoveNext, get_Current and
    // Reset must be registered as virtual under exactly these names.
    ScriptClassBuilder<R>(image, ns, "Scrollbar/ClickRepeatIterator", ScriptGetCorlib().objectClass, kScriptClassSealed)
        .Interface(ScriptGetCorlib().enumeratorInterface)
        .Interface(ScriptGetCorlib().disposableInterface)
        .Field("eventData", &R::eventData, kScriptFieldPrivate)
        .Field("localMousePos", &R::localMousePos, kScriptFieldPrivate)
        .Field("axisCoordinate", &R::axisCoordinate, kScriptFieldPrivate)
        .Field("state", &R::state, kScriptFieldPrivate)
        .Field("current", &R::current, kScriptFieldPrivate)
        .Field("owner", &R::owner, kScriptFieldPrivate)
        .Method<&R::MoveNext>("MoveNext", kVirtual)
        .Method<&R::get_Current>("get_Current", kVirtual)
        .Method<&R::Reset>("Reset", kVirtual)
        .Method<&R::Dispose>("Dispose", kVirtual);
    using S = Scrollbar;
    // The strings are the names scripts see and can differ from the C++ ones: SetPlain and Set are
    // both "Set", and IsDestroyedElement is "IsDestroyed". Fields with a serialize record are the
    // saved settings; the container, offset, tracker, coroutine and press flag are working state.
    // The slots for Selectable and ICanvasElement are read as this runs, so both classes must be
    // registered earlier.
    ScriptClassBuilder<S>(image, ns, "Scrollbar", ScriptClassSlot<Selectable>::klass)
        .Interface(ExecuteEvents::InterfaceOf(EventKind::BeginDrag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Drag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::InitializePotentialDrag))
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(AddComponentMenuRecord("UI/Scrollbar", 32))
        .Field("m_HandleRect", &S::m_HandleRect, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Direction", &S::m_Direction, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Value", &S::m_Value, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Size", &S::m_Size, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_NumberOfSteps", &S::m_NumberOfSteps, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_OnValueChanged", &S::m_OnValueChanged, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ContainerRect", &S::m_ContainerRect, kScriptFieldPrivate)
        .Field("m_Offset", &S::m_Offset, kScriptFieldPrivate)
        .Field("m_Tracker", &S::m_Tracker, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_PointerDownRepeat", &S::m_PointerDownRepeat, kScriptFieldPrivate)
        .Field("isPointerDownAndNotDragging", &S::isPointerDownAndNotDragging, kScriptFieldPrivate)
        .Method<&S::Construct>(".ctor", kScriptMethodFamily)
        .Method<&S::get_handleRect>("get_handleRect")
        .Method<&S::set_handleRect>("set_handleRect")
        .Method<&S::get_direction>("get_direction")
        .Method<&S::set_direction>("set_direction")
        .Method<&S::get_value>("get_value")
        .Method<&S::set_value>("set_value")
        .Method<&S::get_size>("get_size")
        .Method<&S::set_size>("set_size")
        .Method<&S::get_numberOfSteps>("get_numberOfSteps")
        .Method<&S::set_numberOfSteps>("set_numberOfSteps")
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
        .Method<&S::ClickRepeat>("ClickRepeat", kScriptMethodFamily)
        .Method<&S::OnEnable>("OnEnable", kHook)
        .Method<&S::OnDisable>("OnDisable", kHook)
        .Method<&S::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kHook)
        .Method<&S::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&S::OnDrag>("OnDrag", kVirtual)
        .Method<&S::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&S::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&S::OnPointerUp>("OnPointerUp", kVirtual)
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
