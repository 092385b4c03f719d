/*
 * Plays one clip for an Animation component: it advances the time, wraps it to the clip's range,
 * fires the events passed on the way and then fades the weight. Two times are kept side by side,
 * an unbounded one in double and a wrapped one for sampling. An event cursor remembers the next
 * event between updates and is searched again after a jump or a change of direction. Event
 * callbacks may change the state while it is being updated, so the update checks for such changes
 * before it stores its own results. Each state is linked into its clip's list, through which the
 * clip reports changes or its own end.
 */
#include "Runtime/Animation/AnimationState.h"
#include <cmath>
#include <limits>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
int Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// floor of a half-cycle quotient, computed in double and kept in range.
int64_t HalfCycle(double time, float start, float length)
{
    if (!(length > 0.0f))
        return 0;
    const double q = std::floor((time - start) / double(length));
    if (!std::isfinite(q))
        return 0;
    // Converting a double outside the int64_t range is undefined, so the quotient is clamped
    // first.
    constexpr double kLimit = 4.0e18;
    return int64_t(q < -kLimit ? -kLimit : (q > kLimit ? kLimit : q));
}

// The half-cycle number the ping-pong wrap turns by: the quotient rounded to
// float, floored by adding -0.99999994 before truncating toward zero, so a
// time within float rounding of a turning point counts as past it.
int64_t PingPongHalfCycle(double time, float start, float length)
{
    if (!(length > 0.0f))
        return 0;
    float q = float((time - start) / double(length));
    if (!std::isfinite(q))
        return 0;
    // Truncation already floors positive quotients. A quotient of -0.5 becomes about -1.5 and
    // truncates to -1, the half cycle before the start.
    if (q < 0.0f)
        q += -0.99999994f;
    constexpr float kLimit = 4.0e18f;
    return int64_t(std::trunc(q < -kLimit ? -kLimit : (q > kLimit ? kLimit : q)));
}
} // namespace

AnimationState::AnimationState() : m_ClipNode(this) {}

// The state must leave the clip's list, or OnClipChanged would later reach a destroyed state.
AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_ClipNode.RemoveFromList();
    CleanupCurves();
    ReleaseTrackedReference(this);
}

// Resets playback to the start with weight 0. The elapsed time of the first update counts from the
// given moment. With a null clip the name and the cached range keep their former values.
void AnimationState::Init(const AnimationString& name, AnimationClip* clip, double now, int32_t wrapMode, bool isClone)
{
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    if (clip != nullptr)
    {
        ReadClipRange();
        // A node sits in one list at a time, so a state initialised again leaves its old clip
        // first.
        m_ClipNode.RemoveFromList();
        clip->GetLegacyStates().push_back(m_ClipNode);
        m_Name = name;
        SetFlag(kHasEvents, clip->HasEvents());
    }
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_FadeOutLength = 0.0f;
    m_EventCursor = -1;
    m_Time = 0.0;
    m_LastUpdateTime = now;
    m_Layer = 0;
    m_Speed = 1.0f;
    // The ownership flag must survive the reset, or CleanupCurves would no longer free the table
    // this state allocated.
    m_Flags = uint16_t(m_Flags & (kOwnsCurves | kHasEvents | kIsClone));
    SetCursorState(kCursorSearch);
    // Needs the clip range and the speed set above, as it computes both the wrapped time and the
    // wrap end.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_ClipStart, m_ClipStop, m_WrapMode);
    SetCursorState(kCursorSearch);
    m_ChangeMask = 3;
}

// The range is cached, so it must be read again when the clip changes. The clip must not be null.
void AnimationState::ReadClipRange()
{
    const std::pair<float, float> range = m_Clip->GetRange();
    m_ClipStart = range.first;
    m_ClipStop = range.second;
}

// Finds the time at which playback runs out, in the direction of the speed. For a range of 0 to 2
// that is 2 when playing forward and 0 in reverse; looping, ping-pong and clamped states never run
// out. It depends on mode and speed, so both setters call it.
void AnimationState::RecomputeWrapEnd()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_WrapEnd = m_Speed >= 0.0f ? m_ClipStop : m_ClipStart;
    else
        m_WrapEnd = m_Speed >= 0.0f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_ClipStart, m_ClipStop, m_WrapMode);
    // After a jump the old cursor no longer fits the time, so the next pass searches for it.
    SetCursorState(kCursorSearch);
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_ClipStart, m_ClipStop, m_WrapMode);
    RecomputeWrapEnd();
}

void AnimationState::SetSpeed(float speed)
{
    // A parked cursor still points at the event whose callback set the speed to 0. Resuming steps
    // off it in the direction of travel, so that event does not fire twice.
    if (GetCursorState() == kCursorParked)
    {
        if (speed != 0.0f)
        {
            bool forward = speed > 0.0f;
            // In odd half cycles of a ping-pong the wrapped time runs against the speed.
            if (m_WrapMode == kWrapPingPong && (HalfCycle(m_Time, m_ClipStart, m_ClipStop - m_ClipStart) & 1) != 0)
                forward = !forward;
            SetCursorState(kCursorValid);
            m_EventCursor += forward ? 1 : -1;
        }
    }
    else if (Sign(speed) != Sign(m_Speed))
        SetCursorState(kCursorSearch);
    m_Speed = speed;
    RecomputeWrapEnd();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Only the change from disabled to enabled restarts the clock. Otherwise the time spent
    // disabled would be played as one large step.
    if (enabled && !IsEnabled())
        m_LastUpdateTime = CurrentTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::Stop()
{
    // Tested before the flags are cleared below: an enabled queued clone is marked for destruction
    // once it stops.
    if (HasFlag(kEnabled) && HasFlag(kQueuedClone))
        SetFlag(kPendingDestruction, true);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_ClipStart, m_ClipStop, m_WrapMode);
    SetFlag(kFading | kEnabled | kStopWhenFaded, false);
    SetCursorState(kCursorSearch);
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // The fade speed is weight per second: from 0 to 1 in 0.5 seconds gives 2. Very short lengths
    // use a huge factor instead of dividing by nearly zero.
    const float rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A running fade to the same target keeps its speed if it is faster, so repeated requests
    // cannot slow it down.
    if (!(IsFading() && std::fabs(m_FadeTarget - target) < 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(rate)))
        m_FadeSpeed = rate;
    // With the weight already at the target the speed would be 0 and the fade would never
    // overshoot, which is how it ends.
    if (std::fabs(m_FadeSpeed) < 1e-4f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    SetFlag(kStopWhenFaded | kAutoFadeOutStarted, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
    SetFlag(kFading, true);
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    SetFlag(kFading | kStopWhenFaded | kAutoFadeOutStarted, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

// Returns true only when the finished fade also stopped the state. Completion is detected by
// passing the target, and the weight is then set to it exactly.
bool AnimationState::UpdateBlendingWeight(float elapsed, bool immediate)
{
    m_Weight += m_FadeSpeed * elapsed;
    const bool complete = immediate || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    SetFlag(kFading | kAutoFadeOutStarted, false);
    if (HasFlag(kStopWhenFaded))
    {
        // Stop rewinds the wrapped time, so the last position is kept first for BeginFinalSample.
        m_StopWrappedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::UpdateFading(float elapsed)
{
    bool result = false;
    if (!HasFlag(kAutoFadeOutStarted) && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far playback is past the start of the automatic fade-out. With an end of 2, a
        // fade-out of 0.5 and forward play, time 1.7 gives 0.2. The fade is advanced by this
        // excess so that a late update does not delay it.
        const double excess = m_Speed >= 0.0f ? m_Time - (double(m_WrapEnd) - m_FadeOutLength) : (double(m_WrapEnd) + m_FadeOutLength) - m_Time;
        if (excess > 0.0)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            SetFlag(kAutoFadeOutStarted, true);
            // Without a fade-out length the fade completes at once.
            result = UpdateBlendingWeight(float(excess), m_FadeOutLength == 0.0f);
        }
    }
    if (IsFading())
        result = UpdateBlendingWeight(elapsed, false);
    return result;
}

// Maps a time into the clip range. The range is half open, so a time equal to the stop goes on to
// the mode: looping gives the start, while clamping and ping-pong give the stop. The default mode
// returns the time unchanged.
float AnimationState::WrapTime(float t, float start, float stop, int32_t mode)
{
    if (start <= t && t < stop)
        return t;
    const float length = stop - start;
    switch (mode)
    {
    case kWrapOnce:
    case kWrapClampForever:
        return t >= stop ? stop : start;
    case kWrapLoop:
    {
        // An empty range has no cycle: it stays at its start.
        if (!(length > 0.0f))
            return start;
        // For a range of 0 to 2, time 5 gives 5 - 2 * 2 = 1. The floor makes negative times work
        // too: -0.5 gives 1.5.
        const float a = t - start;
        return start + (a - length * std::floor(a / length));
    }
    case kWrapPingPong:
    {
        if (!(length > 0.0f))
            return start;
        const float a = t - start;
        // Here x is the distance from the turning point at the stop. For a range of 0 to 2, time 3
        // gives x = 1 and so 1, on the way back.
        const float x = a - 2.0f * length * std::floor(a / (2.0f * length)) - length;
        return start + (length - std::fabs(x));
    }
    default:
        return t;
    }
}

void AnimationState::DispatchEvent(AnimationEvent& event, Animation& owner)
{
    event.stateSender = this;
    owner.FireStateEvent(event);
    event.stateSender = nullptr;
}

// Fires the events from the cursor up to and including the target. True means the pass ended
// normally, and the caller may start a second one beyond a wrap; false means a callback disturbed
// the cursor and nothing more may fire in this update. The events must be sorted by time, as the
// pass ends at the first one beyond the target.
bool AnimationState::FireEvents(float target, bool forward, Animation& owner, float segmentBase, double segmentTime, bool reversed)
{
    if (m_Clip == nullptr)
        return true;
    const float w0 = m_WrappedTime;
    const int entrySign = Sign(m_Speed);
    {
        const AnimationVector<AnimationEvent>& events = m_Clip->GetEvents();
        const int count = int(events.size());
        if (GetCursorState() == kCursorSearch)
        {
            // The search includes the current time. With events at 0.2, 0.5 and 0.9 and a wrapped
            // time of 0.5, both directions find the second one.
            int found = -1;
            if (forward)
            {
                for (int i = 0; i < count && found < 0; ++i)
                    if (events[i].time >= w0)
                        found = i;
            }
            else
                for (int i = count - 1; i >= 0 && found < 0; --i)
                    if (events[i].time <= w0)
                        found = i;
            if (found >= 0)
            {
                m_EventCursor = found;
                SetCursorState(kCursorValid);
            }
            else
                SetCursorState(kCursorNone);
        }
    }
    // Nothing ahead: nothing fires until the cursor is searched again.
    if (GetCursorState() == kCursorNone || m_EventCursor < 0)
        return true;
    // Clip and event count are read again on each round because a callback can change them.
    while (m_Clip != nullptr && m_EventCursor < int(m_Clip->GetEvents().size()))
    {
        AnimationEvent& event = m_Clip->GetEvents()[size_t(m_EventCursor)];
        // Copied before the call, since the event time is needed after the callback has run.
        const float g = event.time;
        if (forward ? g > target : g < target)
            return true;
        DispatchEvent(event, owner);
        if (GetCursorState() == kCursorSearch)
        {
            // If the callback kept the direction or moved the time itself, its values stand.
            // Otherwise it reversed or halted playback, which then turns at the event instead of
            // at the end of the step.
            if (Sign(m_Speed) == entrySign || m_WrappedTime != w0)
                return false;
            const double offset = reversed ? -(double(g) - segmentBase) : double(g) - segmentBase;
            // The segment time is the unbounded time at the segment base. If a cycle from 0 to 2
            // began at 4, an event at 0.75 puts the time at 4.75.
            m_Time = segmentTime + offset;
            m_WrappedTime = g;
            if (m_Speed != 0.0f)
            {
                // Steps back over the event just fired, so the reversed playback does not fire it
                // again.
                m_EventCursor += forward ? -1 : 1;
                SetCursorState(kCursorValid);
            }
            else
                SetCursorState(kCursorParked);
            return false;
        }
        m_EventCursor += forward ? 1 : -1;
        if (m_EventCursor < 0)
            return true;
    }
    return true;
}

// The wrapped time keeps its old value while events fire, because FireEvents searches from it and
// compares against it. The result is true when fading stopped the state.
bool AnimationState::UpdateAnimationTime(double now, Animation& owner)
{
    const float elapsed = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float delta = m_Speed * elapsed;
    if (delta != 0.0f)
    {
        const float oldWrapped = m_WrappedTime;
        const double oldTime = m_Time;
        m_Time += delta;
        float w = oldWrapped + delta;
        const float s = m_ClipStart, e = m_ClipStop, length = e - s;
        const double t = m_Time;
        const bool fwd = m_Speed >= 0.0f;
        const bool events = HasFlag(kHasEvents);
        switch (m_WrapMode)
        {
        case kWrapDefault:
            if (events)
                FireEvents(w, fwd, owner, s, s, false);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            w = t < s ? s : (t > e ? e : float(t));
            if (events)
                FireEvents(float(t), fwd, owner, s, s, false);
            break;
        case kWrapLoop:
            if (w >= s && w < e)
            {
                if (events)
                    FireEvents(w, fwd, owner, s, t - (double(w) - s), false);
            }
            else
            {
                const double a = t - s;
                w = length > 0.0f ? float(s + (a - length * std::floor(a / length))) : s;
                // Rounding to float can lift a value just below the stop onto it, which looping
                // treats as the start.
                if (w >= e)
                    w = s;
                if (events)
                {
                    // The step crossed the stop: one pass runs to the stop, the next from the
                    // first event to the new time. From 1.5 a step of 1 in a range of 0 to 2 gives
                    // t = 2.5, w = 0.5 and u = 2, the time at which the new cycle began.
                    if (oldWrapped + delta >= e)
                    {
                        const double u = t - (double(w) - s);
                        if (FireEvents(e, fwd, owner, s, u - length, false))
                        {
                            m_EventCursor = 0;
                            SetCursorState(kCursorValid);
                            FireEvents(w, fwd, owner, s, u, false);
                        }
                    }
                    else
                    {
                        const double u = t + (double(e) - w);
                        if (FireEvents(s, fwd, owner, s, u, false))
                        {
                            // Backward over the start, the second pass begins at the last event.
                            m_EventCursor = m_Clip != nullptr ? int32_t(m_Clip->GetEvents().size()) - 1 : -1;
                            SetCursorState(kCursorValid);
                            FireEvents(w, fwd, owner, s, u - length, false);
                        }
                    }
                }
            }
            break;
        case kWrapPingPong:
        {
            if (length > 0.0f)
            {
                const float a = float(t) - s;
                const float x = a - 2.0f * length * std::floor(a / (2.0f * length)) - length;
                w = s + (length - std::fabs(x));
            }
            else
                w = s;
            const int64_t kOld = PingPongHalfCycle(oldTime, s, length), kNew = PingPongHalfCycle(t, s, length);
            const bool newForward = fwd != ((kNew & 1) != 0);
            if (!events)
                break;
            if (kOld == kNew)
            {
                FireEvents(w, newForward, owner, s, t - (double(w) - s), false);
                break;
            }
            const AnimationVector<AnimationEvent>* list = m_Clip != nullptr ? &m_Clip->GetEvents() : nullptr;
            const int count = list != nullptr ? int(list->size()) : 0;
            if (newForward)
            {
                const double ub = fwd ? t - (double(w) - s) : t + (double(w) - s);
                if (FireEvents(s, false, owner, s, ub, fwd))
                {
                    // An event exactly on the turning point has fired in the first pass, so the
                    // way back begins beyond it.
                    m_EventCursor = (count > 0 && (*list)[0].time == s) ? 1 : 0;
                    SetCursorState(kCursorValid);
                    FireEvents(w, true, owner, e, ub, !fwd);
                }
            }
            else
            {
                const double ue = fwd ? t - (double(e) - w) : t + (double(e) - w);
                if (FireEvents(e, true, owner, e, ue, !fwd))
                {
                    m_EventCursor = (count > 0 && (*list)[size_t(count - 1)].time == e) ? count - 2 : count - 1;
                    SetCursorState(kCursorValid);
                    FireEvents(w, false, owner, s, ue, fwd);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            w = oldWrapped + delta;
            break;
        }
        // A wrapped time that a callback has changed wins over the one computed here.
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = w;
    }
    return UpdateFading(elapsed);
}

void AnimationState::AllocateCurves(int count)
{
    CleanupCurves();
    m_CurveCount = count;
    if (count > 0)
    {
        m_Curves = static_cast<const void**>(TEVLO_MALLOC(kMemAnimation, sizeof(void*) * size_t(count)));
        // Empty slots are null, so an unfilled curve can be told from a bound one.
        for (int i = 0; i < count; ++i)
            m_Curves[i] = nullptr;
    }
    SetFlag(kOwnsCurves, true);
}

// Borrows the table without owning it: the other state must keep it allocated for as long as this
// one uses it.
void AnimationState::ShareCurvesFrom(AnimationState& other)
{
    CleanupCurves();
    m_Curves = other.m_Curves;
    m_CurveCount = other.m_CurveCount;
    SetFlag(kOwnsCurves, false);
}

// Frees only an owned table. Clearing the pointer makes a repeated call harmless.
void AnimationState::CleanupCurves()
{
    if (HasFlag(kOwnsCurves) && m_Curves != nullptr)
        TEVLO_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    m_CurveCount = 0;
}

// Lets a state that a fade has just stopped be sampled once more at its last position, enabled and
// with a tiny nonzero weight. EndFinalSample must follow, as it swaps the times back, restores the
// weight and disables the state.
void AnimationState::BeginFinalSample()
{
    std::swap(m_WrappedTime, m_StopWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001f;
    SetFlag(kEnabled, true);
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_StopWrappedTime);
    m_Weight = m_SavedWeight;
    SetFlag(kEnabled, false);
}

// A clip means its data changed and the cached range and event flag are refreshed. Null means the
// states lose their clip.
void AnimationState::OnClipChanged(AnimationClip* clip, AnimationStateList& states)
{
    if (clip != nullptr)
    {
        for (auto it = states.begin(); it != states.end(); ++it)
        {
            AnimationState& state = *it->GetData();
            state.ReadClipRange();
            state.SetFlag(kHasEvents, clip->HasEvents());
            state.m_ChangeMask |= 1;
        }
        return;
    }
    for (auto it = states.begin(); it != states.end(); ++it)
    {
        AnimationState& state = *it->GetData();
        state.m_Clip = nullptr;
        state.SetFlag(kHasEvents, false);
        state.m_ChangeMask |= 1;
    }
    // Cleared after the loop, which still walks the nodes.
    states.Clear();
}
