/*
 * Merges the shell's pointer events into a table of touch slots and shows the engine a frozen copy
 * of it. ProcessTouches stamps each slot it updates with the current input frame;
 * UpdateTouchInputFrame then settles the slots no event reached, copies the table and raises the
 * frame counter. GetTouchCount and GetTouch accept only slots stamped with the counter's previous
 * value, so a finished touch drops out by itself. Acceleration samples go a separate way under
 * their own mutex and share only the frame counter.
 */
#include "Classes/TouchInput.h"
#include "Classes/Sensors.h"
#include <algorithm>
#include "Runtime/Core/LogAssert.h"

namespace
{
bool IsFinished(int phase) { return phase == kTouchEnded || phase == kTouchCanceled; }

bool Contains(const TouchKey* keys, int count, const TouchKey& key)
{
    for (int i = 0; i < count; ++i)
    {
        if (keys[i] == key)
            return true;
    }
    return false;
}

template<class List>
void RemoveValue(List& list, int32_t value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
} // namespace

TouchInput::TouchInput() { ResetTouchTables(); }

void TouchInput::Initialize()
{
    m_InputFrame.store(1, std::memory_order_release);
    ResetTouchTables();
    ClearAccelerationQueue();
}

// The finger ID is the slot's index, so it stays with a touch for its whole life and is used again
// by a later one. A zero m_FrameCount empties the frozen table for the readers although its slots
// keep their contents.
void TouchInput::ResetTouchTables()
{
    m_LiveCount = 0;
    m_FrameCount = 0;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchSlot& slot = m_Live[i];
        slot.m_FingerId = i;
        slot.m_Occupied = false;
        slot.m_Key = TouchKey();
        slot.m_Frame = 0;
        slot.m_Phase = kTouchCanceled;
        slot.m_PendingPhase = 0;
    }
}

void TouchInput::ClearPlatformInputState()
{
    ResetTouchTables();
    ClearAccelerationQueue();
}

int TouchInput::PolicyOf(int32_t view) const
{
    if (std::find(m_IgnoredViews.begin(), m_IgnoredViews.end(), view) != m_IgnoredViews.end())
        return 0;
    if (std::find(m_MainViewCoordinateViews.begin(), m_MainViewCoordinateViews.end(), view) != m_MainViewCoordinateViews.end())
        return 1;
    return -1;
}

void TouchInput::SetViewTouchPolicy(int32_t view, int policy)
{
    // Removing first keeps a view in at most one list, and lets a value such as -1 simply drop the
    // policy.
    RemoveViewTouchPolicy(view);
    if (policy == 0)
        m_IgnoredViews.push_back(view);
    else if (policy == 1)
        m_MainViewCoordinateViews.push_back(view);
}

void TouchInput::RemoveViewTouchPolicy(int32_t view)
{
    RemoveValue(m_IgnoredViews, view);
    RemoveValue(m_MainViewCoordinateViews, view);
}

void TouchInput::SetMainViewSize(float width, float height)
{
    m_ViewWidth = width;
    m_ViewHeight = height;
}

void TouchInput::SetScreenSize(int width, int height)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
}

Vector2f TouchInput::ConvertToScreenPosition(Vector2f location) const
{
    // A view without an area yet (before its first layout) maps every point
    // to the origin rather than to infinities.
    if (!(m_ViewWidth > 0.0f) || !(m_ViewHeight > 0.0f))
        return Vector2f();
    // Scales points to pixels and turns y over, so the result counts from the bottom left. With a
    // 320 x 480 view and a 640 x 960 screen, (80, 120) becomes (160, 720).
    return Vector2f(location.x / m_ViewWidth * float(m_ScreenWidth), (1.0f - location.y / m_ViewHeight) * float(m_ScreenHeight));
}

// Finds the slot a running touch already has. A slot whose end is pending, or that finished in
// this frame, is passed over although its key matches, so a finger put down again at once gets a
// slot of its own and the first tap's end is still reported.
int TouchInput::FindSlot(const TouchKey& key, uint32_t frame) const
{
    for (int i = 0; i < m_LiveCount; ++i)
    {
        const TouchSlot& slot = m_Live[i];
        if (!slot.m_Occupied || !(slot.m_Key == key) || IsFinished(slot.m_PendingPhase))
            continue;
        if (slot.m_Frame < frame || !IsFinished(slot.m_Phase))
            return i;
    }
    return -1;
}

void TouchInput::ProcessTouches(const TouchEventPoint* touches, int count, const TouchKey* allTouches, int allCount)
{
    const uint32_t frame = GetInputFrame();

    // Slots whose touch finished in an earlier frame were reported once and
    // are free again.
    int highest = -1;
    for (int i = 0; i < m_LiveCount; ++i)
    {
        TouchSlot& slot = m_Live[i];
        if (slot.m_Occupied && slot.m_Frame < frame && IsFinished(slot.m_Phase))
            slot.m_Occupied = false;
        if (slot.m_Occupied)
            highest = i;
    }
    // Shrinks to the last occupied slot. Free slots may remain below it, so loops up to
    // m_LiveCount still test m_Occupied.
    m_LiveCount = highest + 1;

    for (int t = 0; t < count && touches != nullptr; ++t)
    {
        const TouchEventPoint& touch = touches[t];
        const int policy = PolicyOf(touch.view);
        if (policy == 0)
            continue;
        int index = FindSlot(touch.key, frame);
        if (index < 0)
        {
            for (int i = 0; i < kMaxTouches && index < 0; ++i)
            {
                if (!m_Live[i].m_Occupied)
                    index = i;
            }
            // A 129th finger has no slot and is not reported.
            if (index < 0)
                continue;
            m_Live[index].m_Occupied = true;
            m_Live[index].m_Key = touch.key;
            m_LiveCount = std::max(m_LiveCount, index + 1);
        }
        TouchSlot& slot = m_Live[index];

        const int phase = touch.phase;
        // The first event of a frame starts the slot's record afresh with its own phase; later
        // ones in that frame add to it. A begin always restarts the record, and stores its
        // timestamp first so that no time since the slot's former use is counted.
        bool reset = false;
        if (phase == kTouchBegan)
        {
            slot.m_Timestamp = float(touch.timestamp);
            reset = true;
        }
        else if (slot.m_Frame < frame)
            reset = true;
        if (reset)
        {
            slot.m_PositionDelta = Vector2f();
            slot.m_TimeDelta = 0;
            slot.m_TapCount = 0;
            slot.m_Phase = phase;
            slot.m_PendingPhase = 0;
        }
        else if (phase == kTouchMoved)
        {
            // A touch that begins and moves in one frame stays begun, though its position and
            // delta still follow the move.
            if (slot.m_Phase == kTouchStationary)
                slot.m_Phase = kTouchMoved;
        }
        else if (IsFinished(phase))
        {
            // A touch that began in this frame is reported as begun first and
            // ends in the next.
            if (slot.m_Phase == kTouchBegan)
                slot.m_PendingPhase = phase;
            else
                slot.m_Phase = phase;
        }

        // Every view here measures in the main view's points, the only view
        // with a size; policy 1 asks for exactly that.
        slot.m_RawPosition = touch.location;
        slot.m_Position = ConvertToScreenPosition(touch.location);
        // Both points are converted before subtracting because y is turned over; several moves in
        // one frame add up.
        slot.m_PositionDelta += slot.m_Position - ConvertToScreenPosition(touch.previousLocation);
        slot.m_TapCount = touch.tapCount;
        const double t0 = slot.m_Timestamp;
        slot.m_TimeDelta = std::max(0.0f, slot.m_TimeDelta + float(std::max(0.0, touch.timestamp - t0)));
        slot.m_Frame = frame;
        slot.m_Timestamp = float(std::max(0.0, touch.timestamp));
    }

    // A held touch the system no longer lists was lost without its end.
    for (int i = 0; i < m_LiveCount; ++i)
    {
        TouchSlot& slot = m_Live[i];
        if (!slot.m_Occupied || IsFinished(slot.m_Phase) || IsFinished(slot.m_PendingPhase))
            continue;
        // A null list counts as empty, so every touch still held is cancelled.
        if (!Contains(allTouches, allTouches != nullptr ? allCount : 0, slot.m_Key))
        {
            // Stamped with this frame, so readers see the cancel once before
            // the slot goes free; unstamped it would vanish unreported.
            slot.m_Phase = kTouchCanceled;
            slot.m_PositionDelta = Vector2f();
            slot.m_Frame = frame;
            LogMessage("Stale touch detected!", 0, "", 345, kLogModeError, 0, 0);
        }
    }
}

void TouchInput::UpdateTouchInputFrame()
{
    const uint32_t frame = GetInputFrame();
    for (int i = 0; i < m_LiveCount; ++i)
    {
        TouchSlot& slot = m_Live[i];
        if (slot.m_Frame < frame && slot.m_Occupied && !IsFinished(slot.m_Phase) && IsFinished(slot.m_PendingPhase))
        {
            slot.m_Phase = slot.m_PendingPhase;
            slot.m_PendingPhase = 0;
            slot.m_PositionDelta = Vector2f();
            slot.m_Frame = frame;
        }
    }
    for (int i = 0; i < m_LiveCount; ++i)
    {
        TouchSlot& slot = m_Live[i];
        // A held touch without an event in this frame has an old stamp and would be missed by the
        // readers; it is stamped here as stationary.
        if (slot.m_Frame < frame && slot.m_Occupied && !IsFinished(slot.m_Phase))
        {
            slot.m_Phase = kTouchStationary;
            slot.m_PositionDelta = Vector2f();
            slot.m_Frame = frame;
        }
    }
    // The copy comes before the counter moves: slots stamped 5 are frozen while the counter is 5,
    // and readers then look for 6 - 1.
    m_FrameCount = m_LiveCount;
    std::copy(m_Live, m_Live + m_LiveCount, m_FrameTable);
    m_InputFrame.fetch_add(1, std::memory_order_acq_rel);
}

int TouchInput::GetTouchCount() const
{
    const uint32_t previous = GetInputFrame() - 1;
    int count = 0;
    for (int i = 0; i < m_FrameCount; ++i)
    {
        if (m_FrameTable[i].m_Occupied && m_FrameTable[i].m_Frame == previous)
            ++count;
    }
    return count;
}

// `index` counts reported touches, not slots: with slots 0 and 3 reported, index 1 is slot 3.
// Without a match `touch` is left as it was.
bool TouchInput::GetTouch(int index, HostTouch& touch) const
{
    const uint32_t previous = GetInputFrame() - 1;
    int seen = 0;
    for (int i = 0; i < m_FrameCount; ++i)
    {
        const TouchSlot& slot = m_FrameTable[i];
        if (!slot.m_Occupied || slot.m_Frame != previous)
            continue;
        if (seen++ != index)
            continue;
        touch.fingerId = slot.m_FingerId;
        touch.position = slot.m_Position;
        touch.rawPosition = slot.m_RawPosition;
        touch.deltaPosition = slot.m_PositionDelta;
        touch.deltaTime = slot.m_TimeDelta;
        touch.tapCount = slot.m_TapCount;
        touch.phase = slot.m_Phase;
        return true;
    }
    return false;
}

// Unlike GetTouchCount, this leaves out touches that ended or were cancelled, so a finger just
// lifted no longer counts.
int TouchInput::GetActiveTouchCount() const
{
    int count = 0;
    for (int i = 0; i < m_FrameCount; ++i)
    {
        if (m_FrameTable[i].m_Occupied && !IsFinished(m_FrameTable[i].m_Phase))
            ++count;
    }
    return count;
}

// The caller holds m_AccelerationMutex. m_LastTimestamp is kept, so the next sample's delta
// reaches back over the clear.
void TouchInput::ClearAccelerationQueueLocked()
{
    m_Samples.clear();
    m_Acceleration = Vector3f();
}

void TouchInput::ClearAccelerationQueue()
{
    Mutex::AutoLock lock(m_AccelerationMutex);
    ClearAccelerationQueueLocked();
}

void TouchInput::PushAccelerationSample(float x, float y, float z, double timestamp)
{
    Mutex::AutoLock lock(m_AccelerationMutex);
    const uint32_t frame = GetInputFrame();
    // The queue holds the samples of the current input frame only.
    if (m_LastPushFrame != frame)
        ClearAccelerationQueueLocked();
    AccelerationSample sample;
    sample.x = x;
    sample.y = y;
    sample.z = z;
    // The first sample has no predecessor, as m_LastTimestamp starts at -1, and gets 0; samples at
    // 2.00 and 2.02 give 0.02.
    sample.deltaTime = m_LastTimestamp > 0.0 ? float(timestamp - m_LastTimestamp) : 0.0f;
    m_Samples.push_back(sample);
    m_Acceleration = Vector3f(x, y, z);
    m_LastTimestamp = timestamp;
    m_LastPushFrame = frame;
}

Vector3f TouchInput::GetAcceleration() const
{
    Mutex::AutoLock lock(m_AccelerationMutex);
    return m_Acceleration;
}

// Copies the oldest samples first. A negative capacity counts as 0, and with a null `out` the
// result is still limited by `capacity`, so it is not the queue's full length.
int TouchInput::SnapshotAccelerationSamples(AccelerationSample* out, int capacity) const
{
    Mutex::AutoLock lock(m_AccelerationMutex);
    const int count = std::min(int(m_Samples.size()), std::max(capacity, 0));
    if (out != nullptr)
        std::copy(m_Samples.begin(), m_Samples.begin() + count, out);
    return count;
}

// Made on the first call, once even if several threads make it together, and not deleted here.
TouchInput& GetTouchInput()
{
    static TouchInput* const input = TEVLO_NEW(TouchInput, kMemInput)();
    return *input;
}

int TouchInput::GetControllerCount() const { return GetPolledControllerCount(); }
int TouchInput::GetControllerAxisCount(int controller) const
{
    // Controllers count from 1, so 0 and numbers above the polled count have no axes.
    return controller >= 1 && controller <= GetPolledControllerCount() ? kPolledControllerAxes : 0;
}
float TouchInput::GetControllerAxis(int controller, int axis) const { return GetPolledControllerAxis(controller, axis); }
int TouchInput::GetControllerButtonCount(int controller) const
{
    return controller >= 1 && controller <= GetPolledControllerCount() ? kPolledControllerButtons : 0;
}
bool TouchInput::GetControllerButton(int controller, int button) const { return GetPolledControllerButton(controller, button); }
