#pragma once
#include <cstdint>
#include <deque>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Vector2.h"

// One queued input or GUI event. Positions have their origin at the top left.
struct InputEvent
{
    enum Type : int32_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kRepaint = 7,
        kIgnore = 11,
        kUsed = 12,
    };

    int32_t type = kIgnore;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    // Owned; null for no command.
    char* commandName = nullptr;

    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    void SetCommandName(const char* name);
};

// The events of one frame, oldest first; the player loop clears it at the
// end of every frame.
class InputEventQueue
{
public:
    // Appends a copy; an event of type ignore is dropped.
    void Add(const InputEvent& event);
    // False when empty, leaving `out` as it was.
    bool Pop(InputEvent& out);
    int GetCount() const { return int(m_Events.size()); }
    // Index 0 is the oldest; out-of-range indices are not events.
    InputEvent* GetEvent(int index);
    void Remove(int index);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent, StlAllocatorWithLabel<InputEvent, kMemInput>> m_Events;
};

// The process's queue; made by a start-up callback, so null before the
// runtime starts and after it stops.
InputEventQueue* GetInputEventQueue();
