#pragma once
#include <cstdint>
#include "Runtime/Core/Vector2.h"

// What the player reads of the host beneath it: the monotonic clock, the
// touches of the frame and the connected game controllers. The host shell
// installs its own sources; until then the clock is the system's monotonic
// clock and no touch or controller is reported.

class HostClock
{
public:
    virtual ~HostClock() = default;
    // Monotonic tick count.
    virtual uint64_t GetTicks() const = 0;
    // ticks × numerator ÷ denominator = nanoseconds.
    virtual void GetTimebase(uint32_t& numerator, uint32_t& denominator) const = 0;
};

enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// One touch as the host reports it for a frame (screen pixels, origin bottom left).
struct HostTouch
{
    int32_t fingerId = 0;
    Vector2f position;
    Vector2f rawPosition;
    Vector2f deltaPosition;
    float deltaTime = 0;
    int32_t tapCount = 0;
    int32_t phase = kTouchBegan;
};

class HostInput
{
public:
    virtual ~HostInput() = default;
    // The touches of the previous host frame.
    virtual int GetTouchCount() const { return 0; }
    virtual bool GetTouch(int index, HostTouch& touch) const { return false; }
    // Connected controllers, numbered 1 .. count. Axis values are already in
    // the engine's axis order and sign.
    virtual int GetControllerCount() const { return 0; }
    virtual int GetControllerAxisCount(int controller) const { return 0; }
    virtual float GetControllerAxis(int controller, int axis) const { return 0; }
    virtual int GetControllerButtonCount(int controller) const { return 0; }
    virtual bool GetControllerButton(int controller, int button) const { return false; }
};

// Null restores the system clock. Changing the clock restarts
// GetTimeSinceStartup and makes MachTicksToNanoseconds read the new timebase.
void SetHostClock(const HostClock* clock);
const HostClock& GetHostClock();
// Null restores the source that reports nothing.
void SetHostInput(const HostInput* input);
const HostInput& GetHostInput();

// Seconds since the first call (after the clock was last set), monotonic.
double GetTimeSinceStartup();
// Ticks of the host clock in nanoseconds: (ticks × numerator) ÷ denominator
// in unsigned 64-bit arithmetic; the timebase is read once and cached.
uint64_t MachTicksToNanoseconds(uint64_t ticks);
