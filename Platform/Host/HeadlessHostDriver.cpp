/*
 * Runs the shell on a virtual clock and a list of events kept sorted by time. The Queue methods
 * each build a HostEvent and end in Queue, which files it by its time; WaitUntil moves the clock
 * up to the next event, and PollEvent then hands that event out. The view size is shared: a resize
 * event changes it when taken out, and so does CreateGLContext.
 */
#include "Platform/Host/HeadlessHostDriver.h"
#include <algorithm>
#include <cstring>

HeadlessHostDriver::HeadlessHostDriver(int width, int height, float contentScale)
    : m_Width(width > 0 ? width : 1), m_Height(height > 0 ? height : 1), m_ContentScale(contentScale > 0 ? contentScale : 1.0f)
{
}

void HeadlessHostDriver::WaitUntil(double time)
{
    // An event due before the time ends the wait there, as a real event
    // wakes a waiting window.
    double until = time;
    for (const Pending& pending : m_Events)
        until = std::min(until, pending.time);
    // The clock never goes back here. At 5 with a wait until 10, an event at 7 stops it at 7,
    // while an overdue event at 3 leaves it at 5.
    m_Now.store(std::max(GetTime(), until), std::memory_order_release);
}

bool HeadlessHostDriver::PollEvent(HostEvent& event)
{
    // The front is the earliest event, so if it is not due yet, no other is.
    if (m_Events.empty() || m_Events.front().time > GetTime())
        return false;
    event = m_Events.front().event;
    m_Events.pop_front();
    if (event.type == HostEventType::kResize && event.width > 0 && event.height > 0)
    {
        m_Width = event.width;
        m_Height = event.height;
    }
    return true;
}

void HeadlessHostDriver::GetViewSize(int& width, int& height) const
{
    width = m_Width;
    height = m_Height;
}

bool HeadlessHostDriver::CreateGLContext(int majorVersion, int width, int height, GLContextHandles& out)
{
    // All three handles stay null even on success, which tells the caller to make the context
    // without a surface.
    out = GLContextHandles();
    if (majorVersion != 2 && majorVersion != 3)
        return false;
    if (!m_GLESAvailable[majorVersion - 2])
        return false;
    // The offscreen view is as big as the context was asked to draw.
    if (width > 0 && height > 0)
    {
        m_Width = width;
        m_Height = height;
    }
    return true;
}

void HeadlessHostDriver::SetGLESAvailable(int majorVersion, bool available)
{
    if (majorVersion == 2 || majorVersion == 3)
        m_GLESAvailable[majorVersion - 2] = available;
}

void HeadlessHostDriver::Queue(double time, const HostEvent& event)
{
    Pending pending{time, event};
    // The time given here replaces any timestamp in the caller's event, so it agrees with the sort
    // key.
    pending.event.timestamp = time;
    // Stable: after every event of the same or an earlier time.
    auto at = std::upper_bound(m_Events.begin(), m_Events.end(), time, [](double t, const Pending& p) { return t < p.time; });
    m_Events.insert(at, pending);
}

void HeadlessHostDriver::QueueLifeCycle(double time, HostEventType type)
{
    HostEvent event;
    event.type = type;
    Queue(time, event);
}

void HeadlessHostDriver::QueuePointer(double time, int64_t finger, int phase, float x, float y, int tapCount)
{
    HostEvent event;
    event.type = HostEventType::kPointer;
    event.pointer.device = 0;
    event.pointer.finger = finger;
    event.pointer.phase = phase;
    event.pointer.x = x;
    event.pointer.y = y;
    // A new pointer starts where it is; later events move on from the last.
    event.pointer.previousX = x;
    event.pointer.previousY = y;
    event.pointer.tapCount = tapCount;
    // The previous place follows the order of the calls, not the times, so queue a finger's events
    // in time order. Began at (10, 10) and then moved to (14, 10) gives the move a previous place
    // of (10, 10). Phases 3 and 4 free the slot.
    LastPlace* slot = nullptr;
    for (LastPlace& place : m_LastPlaces)
    {
        if (place.used && place.finger == finger)
            slot = &place;
    }
    if (slot == nullptr)
    {
        for (LastPlace& place : m_LastPlaces)
        {
            if (!place.used && slot == nullptr)
                slot = &place;
        }
    }
    if (slot != nullptr)
    {
        if (slot->used && phase != 0)
        {
            event.pointer.previousX = slot->x;
            event.pointer.previousY = slot->y;
        }
        *slot = LastPlace{finger, x, y, phase != 3 && phase != 4};
    }
    Queue(time, event);
}

void HeadlessHostDriver::QueueKey(double time, int keyCode, bool down)
{
    HostEvent event;
    event.type = HostEventType::kKey;
    event.keyCode = keyCode;
    event.keyDown = down;
    Queue(time, event);
}

void HeadlessHostDriver::QueueText(double time, const char* text)
{
    HostEvent event;
    event.type = HostEventType::kText;
    // At most 31 bytes are copied; the event's zeroed buffer supplies the terminator.
    if (text != nullptr)
        std::strncpy(event.text, text, sizeof(event.text) - 1);
    Queue(time, event);
}
