/*
 * Moves a content rectangle inside a view in answer to dragging, wheel input, scrollbars and
 * script calls, and keeps the scrollbars and listeners told. Decisions rest on two boxes, the
 * view's and the content's, both in the view's local space; UpdateBounds refreshes them and must
 * run after anything moves and before CalculateOffset or the position formulas are used. Drag and
 * wheel handlers set the content's position at once, while LateUpdate applies inertia and the
 * elastic pull, measures drag speed and reports changes once a frame. Layout has to be settled
 * before sizes are read, which Rebuild records and EnsureLayoutHasRebuilt enforces.
 */
#include "Libraries/UI/ScrollRect.h"
#include <cmath>
#include <limits>
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TevloEngine::UI
{
namespace scrollrect_detail
{
bool Live(Object* o) { return Object::op_Implicit(o); }

// Lets the same code serve both directions: axis 0 is x, and any other value is y.
float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
float Along(Vector3 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAlong(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
void SetAlong(Vector3& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The event class closed over one Vector2 argument, used as the parent of ScrollRectEvent. The
// Vector2 class slot must be filled before registration calls this.
ScriptClass* VectorEventBase()
{
    ScriptClass* v = ScriptClassSlot<Vector2>::klass;
    return Events::GetTevloEventClass(&v, 1);
}

// The scroll view whose scrollbars are being written right now: their
// callbacks report the scroll view's own position back to it, which it
// must not take for a move of the handle (the clamped value would pull an
// elastic overshoot or a fling flat against the edge in one frame).
ScrollRect* g_WritingScrollbarsOf = nullptr;

// The scroll view's listener on a scrollbar: SetHorizontalNormalizedPosition
// or SetVerticalNormalizedPosition with the scroll view as target.
ScriptMulticastDelegate* Listener(ScrollRect* self, int axis)
{
    ScriptClass* f = ScriptGetCorlib().singleClass;
    // Looked up by name on the first call and kept. The strings must match the names given in
    // RegisterScrollRectClasses, and the class must be registered before any scrollbar is
    // attached.
    static const ScriptMethod* horizontal =
        ScriptClassFindMethod(ScriptClassSlot<ScrollRect>::klass, "SetHorizontalNormalizedPosition", 1, kScriptFindInstance);
    static const ScriptMethod* vertical =
        ScriptClassFindMethod(ScriptClassSlot<ScrollRect>::klass, "SetVerticalNormalizedPosition", 1, kScriptFindInstance);
    return ScriptDelegateNew(Events::GetTevloActionClass(&f, 1), self, axis == 0 ? horizontal : vertical);
}

void Listen(ScrollRect* self, Scrollbar* bar, int axis)
{
    if (Live(bar) && bar->get_onValueChanged() != nullptr)
        bar->get_onValueChanged()->AddAction(Listener(self, axis));
}

// Hands over a newly made delegate rather than the one Listen added, so removal depends on
// delegates being matched by target and method.
void StopListening(ScrollRect* self, Scrollbar* bar, int axis)
{
    if (Live(bar) && bar->get_onValueChanged() != nullptr)
        bar->get_onValueChanged()->RemoveAction(Listener(self, axis));
}

bool Differs(Bounds a, Bounds b)
{
    return Vector3::op_Inequality(a.m_Center, b.m_Center) || Vector3::op_Inequality(a.m_Extents, b.m_Extents);
}
} // namespace scrollrect_detail
namespace srd = scrollrect_detail;

// Runs for scroll views made by script code; one read from data skips it, so methods cannot count
// on these values being set.
void ScrollRect::Construct()
{
    m_Horizontal = true;
    m_Vertical = true;
    m_MovementType = Elastic;
    m_Elasticity = kDefaultElasticity;
    m_Inertia = true;
    m_DecelerationRate = kDefaultDecelerationRate;
    m_ScrollSensitivity = kDefaultScrollSensitivity;
    m_OnValueChanged = static_cast<ScrollRectEvent*>(Events::NewTevloEvent(ScriptClassSlot<ScrollRectEvent>::klass));
    // One slot for each corner of a rectangle, reused by GetBounds so that it does not allocate on
    // each call.
    m_Corners = static_cast<ScriptArrayOf<Vector3>*>(ScriptArrayNew(ScriptClassSlot<Vector3>::klass, 4));
}

// Repairs fields that may have been loaded with unusable values, before they reach the motion
// formulas. An unknown movement type becomes Elastic, and numbers that are infinite or NaN go back
// to their defaults. It runs when the view is enabled, on each wheel event and in each LateUpdate.
void ScrollRect::KeepFieldsInRange()
{
    if (m_MovementType < Unrestricted || m_MovementType > Clamped)
        m_MovementType = Elastic;
    if (!std::isfinite(m_Elasticity))
        m_Elasticity = kDefaultElasticity;
    if (!std::isfinite(m_DecelerationRate))
        m_DecelerationRate = kDefaultDecelerationRate;
    // A negative rate raised to a fraction of a second is not a number.
    if (m_DecelerationRate < 0.0f)
        m_DecelerationRate = 0.0f;
    if (!std::isfinite(m_ScrollSensitivity))
        m_ScrollSensitivity = kDefaultScrollSensitivity;
}

void ScrollRect::set_horizontalScrollbar(Scrollbar* value)
{
    // The old bar is let go while the field still points to it. After the assignment it could no
    // longer be reached and would go on moving this content.
    srd::StopListening(this, m_HorizontalScrollbar, 0);
    m_HorizontalScrollbar = value;
    srd::Listen(this, m_HorizontalScrollbar, 0);
}

void ScrollRect::set_verticalScrollbar(Scrollbar* value)
{
    srd::StopListening(this, m_VerticalScrollbar, 1);
    m_VerticalScrollbar = value;
    srd::Listen(this, m_VerticalScrollbar, 1);
}

// The view's own transform serves as the viewport and is kept once found. The cast relies on the
// RectTransform that registration requires on the object. When the scroll view is destroyed the
// result may be dead, so callers check it.
RectTransform* ScrollRect::get_viewRect()
{
    if (!srd::Live(m_ViewRect) && srd::Live(this))
        m_ViewRect = static_cast<RectTransform*>(get_transform());
    return m_ViewRect;
}

Vector2 ScrollRect::get_normalizedPosition() { return Vector2{get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()}; }

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    // The axes are set one after the other, each with its own refresh of the bounds, so the second
    // sees the content where the first left it.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::get_horizontalNormalizedPosition() { return NormalizedPosition(0); }
float ScrollRect::get_verticalNormalizedPosition() { return NormalizedPosition(1); }

// Gives 0 when the content's lower edge meets the view's and 1 when the upper edges meet; an
// overshoot goes below 0 or above 1. With a view from 0 to 100 and content from -50 to 250, the
// result is 50 / 200 = 0.25.
float ScrollRect::NormalizedPosition(int32_t axis)
{
    UpdateBounds();
    const float contentSize = srd::Along(m_ContentBounds.get_size(), axis);
    const float viewSize = srd::Along(m_ViewBounds.get_size(), axis);
    const float viewMin = srd::Along(m_ViewBounds.get_min(), axis);
    const float contentMin = srd::Along(m_ContentBounds.get_min(), axis);
    // Nothing is hidden, so there is no range to divide by. The answer is one end or the other, by
    // which side the content sits on.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value)
{
    // The scroll view's own position coming back through its scrollbar.
    if (srd::g_WritingScrollbarsOf != this)
        SetNormalizedPosition(value, 0);
}

void ScrollRect::SetVerticalNormalizedPosition(float value)
{
    if (srd::g_WritingScrollbarsOf != this)
        SetNormalizedPosition(value, 1);
}

// The inverse of NormalizedPosition: finds where the content's lower edge should be and shifts the
// content by the difference.
void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    // Past the ends is allowed; a value that is not a number has no place.
    if (!std::isfinite(value) || !srd::Live(m_Content))
        return;
    // This can run a canvas update, and with it callbacks that destroy the view or its content,
    // hence the second check.
    EnsureLayoutHasRebuilt();
    if (!srd::Live(this) || !srd::Live(m_Content))
        return;
    UpdateBounds();
    // With 200 units hidden, a view starting at 0 and a value of 0.25, the content's lower edge
    // should be at -50. If it is now at 0 and the local position is 10, the new local position is
    // -40.
    const float hidden = srd::Along(m_ContentBounds.get_size(), axis) - srd::Along(m_ViewBounds.get_size(), axis);
    const float wantedContentMin = srd::Along(m_ViewBounds.get_min(), axis) - value * hidden;
    Vector3 local = m_Content->get_localPosition();
    const float newLocal = srd::Along(local, axis) + wantedContentMin - srd::Along(m_ContentBounds.get_min(), axis);
    // Moves of 0.01 or less are dropped, so rounding does not keep nudging the content. Written
    // with a negation so that NaN is refused too; the second test catches infinity.
    if (!(std::fabs(srd::Along(local, axis) - newLocal) > 0.01f) || !std::isfinite(newLocal))
        return;
    srd::SetAlong(local, axis, newLocal);
    m_Content->set_localPosition(local);
    // Stops leftover inertia on this axis from carrying the content away from the place just asked
    // for.
    srd::SetAlong(m_Velocity, axis, 0.0f);
    UpdateBounds();
}

// A scroll view without content counts as inactive. OnBeginDrag and OnDrag test this first and
// then use m_Content without a check of their own.
bool ScrollRect::IsActive() { return UIBehaviour::IsActive() && srd::Live(m_Content); }

// Acts at the PostLayout stage, when sizes are settled, and ignores the other stages. Recording
// the previous values here means that the next LateUpdate does not report the layout's own changes
// as scrolling. Setting the flag tells EnsureLayoutHasRebuilt that no forced update is needed.
void ScrollRect::Rebuild(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::PostLayout)
        return;
    UpdateBounds();
    UpdateScrollbars(Vector2{0.0f, 0.0f});
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void ScrollRect::EnsureLayoutHasRebuilt()
{
    // Inside either rebuild stage the registry refuses to start another
    // update, and the sizes it is settling are not final yet anyway.
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout() && !CanvasUpdateRegistry::IsRebuildingGraphics())
        Canvas::ForceUpdateCanvases();
}

// Field repair comes first, then the listeners, then the request that leads the registry to call
// Rebuild.
void ScrollRect::OnEnable()
{
    KeepFieldsInRange();
    srd::Listen(this, m_HorizontalScrollbar, 0);
    srd::Listen(this, m_VerticalScrollbar, 1);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(reinterpret_cast<ICanvasElement*>(this));
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(reinterpret_cast<ICanvasElement*>(this));
    srd::StopListening(this, m_HorizontalScrollbar, 0);
    srd::StopListening(this, m_VerticalScrollbar, 1);
    // Sizes may change while the view is disabled, so after the next enabling the layout has to be
    // rebuilt before it is trusted.
    m_HasRebuiltLayout = false;
}

// Moves the content by the wheel delta times the sensitivity. A clamped view is corrected to its
// edge at once; an elastic one may overshoot and is pulled back by LateUpdate.
void ScrollRect::OnScroll(EventSystems::PointerEventData* data)
{
    if (!Support::Virtual<&UIBehaviour::IsActive>(this))
        return;
    KeepFieldsInRange();
    EnsureLayoutHasRebuilt();
    if (!srd::Live(this) || !srd::Live(m_Content))
        return;
    // CalculateOffset below reads the stored boxes, which must match the anchored position taken
    // from the content.
    UpdateBounds();
    Vector2 delta = ScriptNullCheck(data)->get_scrollDelta();
    // A positive wheel delta has to lower the content's y so that what lies above comes into view:
    // with sensitivity 10, a delta of 1 changes y by -10.
    delta.y *= -1.0f;
    // A view that scrolls one way takes the stronger of the two components, so a sideways wheel
    // can also drive a vertical list. A raw delta of (3, 1) becomes (3, -1) and then (0, 3).
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = Vector2::op_Addition(anchored, Vector2::op_Multiply(delta, m_ScrollSensitivity));
    // The boxes still describe the old position, so the step is passed as a delta. The offset that
    // comes back takes the new position exactly to the edge.
    if (get_movementType() == Clamped)
        position = Vector2::op_Addition(position, CalculateOffset(Vector2::op_Subtraction(position, anchored)));
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// A press that may become a drag stops a fling in progress, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(EventSystems::PointerEventData*) { m_Velocity = Vector2{0.0f, 0.0f}; }

// Records where the pointer and the content were. OnDrag works from these two points rather than
// from frame-to-frame steps, so rounding does not build up over a long drag.
void ScrollRect::OnBeginDrag(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left || !Support::Virtual<&UIBehaviour::IsActive>(this))
        return;
    UpdateBounds();
    // The start falls back to the view's local origin if the screen point cannot be turned into a
    // local one.
    m_PointerStartLocalCursor = Vector2{0.0f, 0.0f};
    Vector2 local{};
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(), &local))
        m_PointerStartLocalCursor = local;
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    // From now until OnEndDrag, LateUpdate leaves the position alone and measures the speed
    // instead.
    m_Dragging = true;
}

// Does not ask whether the view is active, so a drag also ends properly when the view became
// inactive under way. The speed measured so far stays, and LateUpdate turns it into inertia.
void ScrollRect::OnEndDrag(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left)
        return;
    m_Dragging = false;
}

void ScrollRect::OnDrag(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left || !Support::Virtual<&UIBehaviour::IsActive>(this))
        return;
    Vector2 local{};
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(), &local))
        return;
    UpdateBounds();
    // With the content starting at 20 and the pointer moving from 5 to 35 in the view, the content
    // is wanted at 50.
    const Vector2 pointerDelta = Vector2::op_Subtraction(local, m_PointerStartLocalCursor);
    Vector2 position = Vector2::op_Addition(m_ContentStartPosition, pointerDelta);
    // The content follows the pointer; past an edge an elastic view lets it
    // go only part of the way.
    const Vector2 offset = CalculateOffset(Vector2::op_Subtraction(position, m_Content->get_anchoredPosition()));
    // Puts the content on the edge it passed. A clamped view keeps it there, and in an
    // unrestricted view the offset is zero.
    position = Vector2::op_Addition(position, offset);
    if (get_movementType() == Elastic)
    {
        // Gives back part of the overshoot just removed. Dragged 50 past an edge at 0 in a view of
        // 100, the offset is -50, the position becomes 0, and RubberDelta returns about -21.6, so
        // the content ends at about 21.6.
        const Vector3 viewSize = m_ViewBounds.get_size();
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

// The way by which wheel, drag and inertia move the content. An axis that does not scroll keeps
// its present value, whatever was asked for.
void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    if (!srd::Live(m_Content))
        return;
    const Vector2 anchored = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = anchored.x;
    if (!m_Vertical)
        position.y = anchored.y;
    // Never hand the content a position that is not a number.
    if (!srd::Finite(position))
        return;
    // Writing only on a change avoids disturbing the transform for nothing. The boxes are
    // refreshed straight away so that later steps in the same frame see the new place.
    if (Vector2::op_Inequality(position, anchored))
    {
        m_Content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

// The once-a-frame step. It moves the content while no drag is on, measures speed while one is,
// then updates the scrollbars and raises the change event if the boxes or the position differ from
// those last recorded.
void ScrollRect::LateUpdate()
{
    if (!srd::Live(m_Content))
        return;
    KeepFieldsInRange();
    EnsureLayoutHasRebuilt();
    // The canvas update may have run callbacks that destroyed either.
    if (!srd::Live(this) || !srd::Live(m_Content))
        return;
    UpdateBounds();
    // Unscaled time keeps scrolling alive when the game's time scale is 0.
    const float dt = Time::get_unscaledDeltaTime();
    // How far the content must move to be back within its edges. It is zero inside them and in an
    // unrestricted view.
    Vector2 offset = CalculateOffset(Vector2{0.0f, 0.0f});
    const Vector2 zero{0.0f, 0.0f};
    // With no overshoot and no speed there is nothing to move, so a resting view skips the whole
    // step.
    if (!m_Dragging && (Vector2::op_Inequality(offset, zero) || Vector2::op_Inequality(m_Velocity, zero)))
    {
        const Vector2 anchored = m_Content->get_anchoredPosition();
        Vector2 position = anchored;
        for (int axis = 0; axis < 2; ++axis)
        {
            float speed = srd::Along(m_Velocity, axis);
            // Each axis picks its own motion, so a view can spring back vertically while it still
            // glides sideways.
            if (get_movementType() == Elastic && srd::Along(offset, axis) != 0.0f)
            {
                // A critically damped spring towards the edge.
                const float at = srd::Along(anchored, axis);
                srd::SetAlong(position, axis,
                    Mathf::SmoothDamp(at, at + srd::Along(offset, axis), &speed, m_Elasticity, std::numeric_limits<float>::infinity(), dt));
            }
            else if (m_Inertia)
            {
                // The rate is the share of the speed kept after one second.
                speed *= std::pow(m_DecelerationRate, dt);
                // The decay by itself would not reach zero, so a speed under 1 unit a second is
                // cut off. Otherwise the view would go on creeping and raising change events.
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                srd::SetAlong(position, axis, srd::Along(position, axis) + speed * dt);
            }
            else
            {
                // No inertia and no edge to return to: the speed a drag or a script left behind is
                // discarded.
                speed = 0.0f;
            }
            // A speed that is not finite would spoil the position in each later frame, so it is
            // replaced by zero here.
            srd::SetAlong(m_Velocity, axis, std::isfinite(speed) ? speed : 0.0f);
        }
        if (Vector2::op_Inequality(m_Velocity, zero))
        {
            if (get_movementType() == Clamped)
            {
                // Inertia can carry a clamped view past its edge within one frame; this brings it
                // back before the position is written.
                offset = CalculateOffset(Vector2::op_Subtraction(position, anchored));
                position = Vector2::op_Addition(position, offset);
            }
            SetContentAnchoredPosition(position);
        }
    }
    // While dragged, the speed is measured for the release. A frame that
    // took no time (a stopped or stepped clock) measures nothing.
    if (m_Dragging && m_Inertia && dt > 0.0f)
    {
        const Vector2 moved = Vector2::op_Subtraction(m_Content->get_anchoredPosition(), m_PrevPosition);
        const Vector2 newVelocity = Vector2::op_Division(moved, dt);
        // Blends the new reading in instead of taking it whole, so one uneven frame does not
        // decide the fling. A frame of 0.02 s moves the speed a fifth of the way to the new value;
        // from 0.1 s on the new value replaces it.
        const float t = Mathf::Clamp01(dt * 10.0f);
        m_Velocity = Vector2{m_Velocity.x + (newVelocity.x - m_Velocity.x) * t, m_Velocity.y + (newVelocity.y - m_Velocity.y) * t};
    }
    if (srd::Differs(m_ViewBounds, m_PrevViewBounds) || srd::Differs(m_ContentBounds, m_PrevContentBounds) ||
        Vector2::op_Inequality(m_Content->get_anchoredPosition(), m_PrevPosition))
    {
        UpdateScrollbars(offset);
        // Scrollbar callbacks run script code that may have destroyed this view, so its fields are
        // not touched again before this check.
        if (!srd::Live(this))
            return;
        if (m_OnValueChanged != nullptr)
        {
            Vector2 position = get_normalizedPosition();
            m_OnValueChanged->Invoke1(ScriptValueBox(ScriptClassSlot<Vector2>::klass, &position));
        }
        // Recorded after the listeners have run, so the next frame is compared with the position
        // they left.
        UpdatePrevData();
    }
}

// Stores what LateUpdate compares with in the next frame. The boxes are copied as last computed,
// so UpdateBounds has to run earlier.
void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = srd::Live(m_Content) ? m_Content->get_anchoredPosition() : Vector2{0.0f, 0.0f};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    // The former value is kept because a callback may lead to another scroll view writing its own
    // bars inside this call. The small struct puts it back on every way out, including the early
    // return.
    ScrollRect* const outer = srd::g_WritingScrollbarsOf;
    srd::g_WritingScrollbarsOf = this;
    struct Restore
    {
        ScrollRect* outer;
        ~Restore() { srd::g_WritingScrollbarsOf = outer; }
    } restore{outer};
    // The handle shows the visible share of the content: a view of 100 over content of 400 gives
    // 0.25, and an overshoot of 20 makes it 80 / 400 = 0.2. Content with no size gets a full
    // handle, which also avoids dividing by zero.
    const Vector3 viewSize = m_ViewBounds.get_size();
    const Vector3 contentSize = m_ContentBounds.get_size();
    if (srd::Live(m_HorizontalScrollbar))
    {
        // An elastic overshoot shrinks the handle.
        m_HorizontalScrollbar->set_size(contentSize.x > 0.0f ? Mathf::Clamp01((viewSize.x - std::fabs(offset.x)) / contentSize.x) : 1.0f);
        m_HorizontalScrollbar->Set(get_horizontalNormalizedPosition(), true);
    }
    // Its callbacks may have destroyed the scroll view.
    if (!srd::Live(this))
        return;
    if (srd::Live(m_VerticalScrollbar))
    {
        m_VerticalScrollbar->set_size(contentSize.y > 0.0f ? Mathf::Clamp01((viewSize.y - std::fabs(offset.y)) / contentSize.y) : 1.0f);
        m_VerticalScrollbar->Set(get_verticalNormalizedPosition(), true);
    }
}

// Recomputes both boxes from the present transforms. The view's comes first because the content's
// is then padded against it.
void ScrollRect::UpdateBounds()
{
    // A callback may have destroyed the scroll view under way.
    RectTransform* viewRect = get_viewRect();
    if (!srd::Live(viewRect))
        return;
    Rect view = viewRect->get_rect();
    const Vector2 centre = view.get_center();
    m_ViewBounds.m_Center = Vector3{centre.x, centre.y, 0.0f};
    m_ViewBounds.m_Extents = Vector3{view.m_Width * 0.5f, view.m_Height * 0.5f, 0.0f};
    m_ContentBounds = GetBounds();
    // GetBounds has already returned an empty box in this case, and there is no pivot to read.
    if (!srd::Live(m_Content))
        return;
    // Content smaller than the view counts as the view's size, padded on
    // the side away from its pivot.
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 contentCentre = m_ContentBounds.m_Center;
    const Vector3 viewSize = m_ViewBounds.get_size();
    const Vector2 pivot = m_Content->get_pivot();
    for (int axis = 0; axis < 2; ++axis)
    {
        const float excess = srd::Along(viewSize, axis) - srd::Along(contentSize, axis);
        if (excess > 0.0f)
        {
            // With a view of 100, content of 60 and pivot 0, the excess is 40 and the centre moves
            // by +20, so the lower edge stays put and the upper one grows. Pivot 1 does the
            // opposite, and 0.5 grows both sides equally.
            srd::SetAlong(contentCentre, axis, srd::Along(contentCentre, axis) - excess * (srd::Along(pivot, axis) - 0.5f));
            srd::SetAlong(contentSize, axis, srd::Along(viewSize, axis));
        }
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.m_Center = contentCentre;
}

// The content's box in the view's local space. Each corner goes through world space, so the
// content may be scaled or rotated relative to the view; the result is the upright box around the
// four points.
Bounds ScrollRect::GetBounds()
{
    if (!srd::Live(m_Content))
        return Bounds{};
    // Made lazily: a scroll view read from data was made without its
    // constructor.
    if (m_Corners == nullptr || ScriptArrayLength(m_Corners) != 4)
        m_Corners = static_cast<ScriptArrayOf<Vector3>*>(ScriptArrayNew(ScriptClassSlot<Vector3>::klass, 4));
    const float big = std::numeric_limits<float>::max();
    // Starting from reversed extremes lets the first corner replace both values, with no special
    // case for it.
    Vector3 min{big, big, big};
    Vector3 max{-big, -big, -big};
    m_Content->GetWorldCorners(m_Corners);
    RectTransform* view = get_viewRect();
    if (!srd::Live(view))
        return Bounds{};
    Matrix4x4 toLocal = view->get_worldToLocalMatrix();
    for (int i = 0; i < 4; ++i)
    {
        const Vector3 v = toLocal.MultiplyPoint3x4(m_Corners->Data()[i]);
        min = Vector3{std::fmin(v.x, min.x), std::fmin(v.y, min.y), std::fmin(v.z, min.z)};
        max = Vector3{std::fmax(v.x, max.x), std::fmax(v.y, max.y), std::fmax(v.z, max.z)};
    }
    // Starts as a point at the lowest corner and grows to take in the highest, which yields the
    // full box.
    Bounds bounds{min, Vector3{0.0f, 0.0f, 0.0f}};
    bounds.Encapsulate(max);
    return bounds;
}

// Given a move not yet made, returns the further move that brings the content back to its edges.
// For a view from 0 to 100 and content from -50 to 250, a delta of 70 puts the lower edge at 20
// and returns -20; a delta of -200 puts the upper edge at 50 and returns 50. An axis that does not
// scroll returns 0. It reads the stored boxes and does not refresh them.
Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset{0.0f, 0.0f};
    if (get_movementType() == Unrestricted)
        return offset;
    Vector3 contentMin = m_ContentBounds.get_min();
    Vector3 contentMax = m_ContentBounds.get_max();
    const Vector3 viewMin = m_ViewBounds.get_min();
    const Vector3 viewMax = m_ViewBounds.get_max();
    if (m_Horizontal)
    {
        contentMin.x += delta.x;
        contentMax.x += delta.x;
        if (contentMin.x > viewMin.x)
            offset.x = viewMin.x - contentMin.x;
        else if (contentMax.x < viewMax.x)
            offset.x = viewMax.x - contentMax.x;
    }
    // Vertically the upper edge is tested first, and horizontally the lower one. That edge takes
    // precedence if both tests could hold.
    if (m_Vertical)
    {
        contentMin.y += delta.y;
        contentMax.y += delta.y;
        if (contentMax.y < viewMax.y)
            offset.y = viewMax.y - contentMax.y;
        else if (contentMin.y > viewMin.y)
            offset.y = viewMin.y - contentMin.y;
    }
    return offset;
}

// Eases an overshoot so that dragging gets harder with distance and the result stays below the
// view's size. In a view of 100, an overshoot of 50 gives about 21.6 and one of 100 about 35.5.
// The sign of the input is kept, and OnDrag calls this for overshoots other than zero.
float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
}

// Describes the scroll view to the script runtime. The event class and the enum, which serve as
// types of its fields, are registered ahead of it.
void RegisterScrollRectClasses(ScriptImage* image)
{
    constexpr const char* ns = "TevloEngine.UI";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    using EventSystems::EventKind;
    using EventSystems::ExecuteEvents;
    ScriptClassBuilder<ScrollRectEvent>(image, ns, "ScrollRect/ScrollRectEvent", srd::VectorEventBase(),
        kScriptClassPublic | kScriptClassSerializable);
    ScriptRegisterEnum<ScrollRect::MovementType>(image, ns, "ScrollRect/MovementType",
        {{"Unrestricted", ScrollRect::Unrestricted}, {"Elastic", ScrollRect::Elastic}, {"Clamped", ScrollRect::Clamped}});
    using S = ScrollRect;
    // The interfaces let pointer and wheel events and the canvas update registry reach this class.
    // Fields followed by a serialize record are the saved settings; the rest are run-time state.
    // Listener finds the two Set...NormalizedPosition methods by the names given here, so a name
    // changed in one place must be changed in the other.
    ScriptClassBuilder<S>(image, ns, "ScrollRect", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Interface(ExecuteEvents::InterfaceOf(EventKind::InitializePotentialDrag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::BeginDrag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Drag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::EndDrag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Scroll))
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .Record(SelectionBaseRecord())
        .Record(ExecuteInEditModeRecord())
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(AddComponentMenuRecord("UI/Scroll Rect", 33))
        .Field("m_Content", &S::m_Content, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Horizontal", &S::m_Horizontal, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Vertical", &S::m_Vertical, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MovementType", &S::m_MovementType, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Elasticity", &S::m_Elasticity, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Inertia", &S::m_Inertia, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DecelerationRate", &S::m_DecelerationRate, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ScrollSensitivity", &S::m_ScrollSensitivity, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_HorizontalScrollbar", &S::m_HorizontalScrollbar, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_VerticalScrollbar", &S::m_VerticalScrollbar, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_OnValueChanged", &S::m_OnValueChanged, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_PointerStartLocalCursor", &S::m_PointerStartLocalCursor, kScriptFieldPrivate)
        .Field("m_ContentStartPosition", &S::m_ContentStartPosition, kScriptFieldPrivate)
        .Field("m_ViewRect", &S::m_ViewRect, kScriptFieldPrivate)
        .Field("m_ContentBounds", &S::m_ContentBounds, kScriptFieldPrivate)
        .Field("m_ViewBounds", &S::m_ViewBounds, kScriptFieldPrivate)
        .Field("m_Velocity", &S::m_Velocity, kScriptFieldPrivate)
        .Field("m_Dragging", &S::m_Dragging, kScriptFieldPrivate)
        .Field("m_PrevPosition", &S::m_PrevPosition, kScriptFieldPrivate)
        .Field("m_PrevContentBounds", &S::m_PrevContentBounds, kScriptFieldPrivate)
        .Field("m_PrevViewBounds", &S::m_PrevViewBounds, kScriptFieldPrivate)
        .Field("m_HasRebuiltLayout", &S::m_HasRebuiltLayout, kScriptFieldPrivate)
        .Field("m_Corners", &S::m_Corners, kScriptFieldPrivate)
        .Method<&S::Construct>(".ctor", kScriptMethodFamily)
        .Method<&S::get_content>("get_content")
        .Method<&S::set_content>("set_content")
        .Method<&S::get_horizontal>("get_horizontal")
        .Method<&S::set_horizontal>("set_horizontal")
        .Method<&S::get_vertical>("get_vertical")
        .Method<&S::set_vertical>("set_vertical")
        .Method<&S::get_movementType>("get_movementType")
        .Method<&S::set_movementType>("set_movementType")
        .Method<&S::get_elasticity>("get_elasticity")
        .Method<&S::set_elasticity>("set_elasticity")
        .Method<&S::get_inertia>("get_inertia")
        .Method<&S::set_inertia>("set_inertia")
        .Method<&S::get_decelerationRate>("get_decelerationRate")
        .Method<&S::set_decelerationRate>("set_decelerationRate")
        .Method<&S::get_scrollSensitivity>("get_scrollSensitivity")
        .Method<&S::set_scrollSensitivity>("set_scrollSensitivity")
        .Method<&S::get_horizontalScrollbar>("get_horizontalScrollbar")
        .Method<&S::set_horizontalScrollbar>("set_horizontalScrollbar")
        .Method<&S::get_verticalScrollbar>("get_verticalScrollbar")
        .Method<&S::set_verticalScrollbar>("set_verticalScrollbar")
        .Method<&S::get_onValueChanged>("get_onValueChanged")
        .Method<&S::set_onValueChanged>("set_onValueChanged")
        .Method<&S::get_viewRect>("get_viewRect", kScriptMethodFamily)
        .Method<&S::get_velocity>("get_velocity")
        .Method<&S::set_velocity>("set_velocity")
        .Method<&S::get_normalizedPosition>("get_normalizedPosition")
        .Method<&S::set_normalizedPosition>("set_normalizedPosition")
        .Method<&S::get_horizontalNormalizedPosition>("get_horizontalNormalizedPosition")
        .Method<&S::set_horizontalNormalizedPosition>("set_horizontalNormalizedPosition")
        .Method<&S::get_verticalNormalizedPosition>("get_verticalNormalizedPosition")
        .Method<&S::set_verticalNormalizedPosition>("set_verticalNormalizedPosition")
        .Method<&S::SetHorizontalNormalizedPosition>("SetHorizontalNormalizedPosition", kScriptMethodPrivate)
        .Method<&S::SetVerticalNormalizedPosition>("SetVerticalNormalizedPosition", kScriptMethodPrivate)
        .Method<&S::Rebuild>("Rebuild", kVirtual)
        .Method<&S::OnEnable>("OnEnable", kHook)
        .Method<&S::OnDisable>("OnDisable", kHook)
        .Method<&S::IsActive>("IsActive", kVirtual)
        .Method<&S::EnsureLayoutHasRebuilt>("EnsureLayoutHasRebuilt", kScriptMethodPrivate)
        .Method<&S::StopMovement>("StopMovement", kVirtual)
        .Method<&S::OnScroll>("OnScroll", kVirtual)
        .Method<&S::OnInitializePotentialDrag>("OnInitializePotentialDrag", kVirtual)
        .Method<&S::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&S::OnEndDrag>("OnEndDrag", kVirtual)
        .Method<&S::OnDrag>("OnDrag", kVirtual)
        .Method<&S::SetContentAnchoredPosition>("SetContentAnchoredPosition", kHook)
        .Method<&S::LateUpdate>("LateUpdate", kHook)
        .Method<&S::UpdatePrevData>("UpdatePrevData", kScriptMethodPrivate)
        .Method<&S::UpdateScrollbars>("UpdateScrollbars", kScriptMethodPrivate)
        .Method<&S::SetNormalizedPosition>("SetNormalizedPosition", kScriptMethodPrivate)
        .Method<&S::UpdateBounds>("UpdateBounds", kScriptMethodPrivate)
        .Method<&S::GetBounds>("GetBounds", kScriptMethodPrivate)
        .Method<&S::CalculateOffset>("CalculateOffset", kScriptMethodPrivate)
        .Method<&S::RubberDelta>("RubberDelta", kScriptMethodPrivate)
        .Method<&S::IsDestroyedElement>("IsDestroyed", kVirtual)
        .Method<&S::get_elementTransform>("get_transform", kVirtual);
}
} // namespace TevloEngine::UI
