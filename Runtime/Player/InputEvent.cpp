/*
 * Implements the input event, which owns a heap copy of its command name, and the process-wide
 * queue that holds events by value. Adding and popping go through the event's copy operations, so
 * a queued event never shares its name with the caller's. One callback creates the queue at
 * start-up, and another deletes it at shutdown with the events left in it.
 */
#include "Runtime/Player/InputEvent.h"
#include <cstring>
#include "Runtime/Core/StartupCallbacks.h"

namespace
{
// Null stays null and an empty name becomes a one-byte copy. The caller owns the result and frees
// it under kMemInput.
char* DuplicateName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    size_t length = std::strlen(name);
    char* copy = static_cast<char*>(TEVLO_MALLOC(kMemInput, length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

InputEventQueue* g_Queue = nullptr;

void CreateInputEventQueue()
{
    if (g_Queue == nullptr)
        g_Queue = TEVLO_NEW(InputEventQueue, kMemInput)();
}

void DestroyInputEventQueue()
{
    TEVLO_DELETE(g_Queue, kMemInput);
    g_Queue = nullptr;
}

int s_QueueRegistered = RegisterStartupAndShutdownCallbacks(0, CreateInputEventQueue, DestroyInputEventQueue, 0);
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type)
    , mousePosition(other.mousePosition)
    , delta(other.delta)
    , button(other.button)
    , modifiers(other.modifiers)
    , pressure(other.pressure)
    , clickCount(other.clickCount)
    , character(other.character)
    , keyCode(other.keyCode)
    , commandName(DuplicateName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    // Duplicated first: assigning an event its own name must not read freed memory.
    char* name = DuplicateName(other.commandName);
    if (commandName != nullptr)
        TEVLO_FREE(kMemInput, commandName);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

InputEvent::~InputEvent()
{
    if (commandName != nullptr)
        TEVLO_FREE(kMemInput, commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copied before the old name is freed, so passing the event's own commandName works.
    char* copy = DuplicateName(name);
    if (commandName != nullptr)
        TEVLO_FREE(kMemInput, commandName);
    commandName = copy;
}

void InputEventQueue::Add(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    m_Events.push_back(event);
}

bool InputEventQueue::Pop(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    // The assignment frees the name that `out` held before; popping then destroys the queue's own
    // copy.
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

InputEvent* InputEventQueue::GetEvent(int index)
{
    if (index < 0 || size_t(index) >= m_Events.size())
        return nullptr;
    // Points into the deque: a later Add leaves the pointer valid, but removing this event,
    // erasing from the middle or clearing the queue does not.
    return &m_Events[size_t(index)];
}

void InputEventQueue::Remove(int index)
{
    if (index < 0 || size_t(index) >= m_Events.size())
        return;
    m_Events.erase(m_Events.begin() + index);
}

InputEventQueue* GetInputEventQueue()
{
    return g_Queue;
}
