#pragma once
#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Player/HostInput.h"

// Starts the engine without graphics as the player does (the player's and
// the built-in classes, the manager table, the screen manager), once per
// test binary.
void EnsurePlayerTestClasses();

// The engine's screen manager for one test: made when there is none, and
// released again only then.
class ScopedScreenManager
{
public:
    ScopedScreenManager();
    ~ScopedScreenManager();
    ScopedScreenManager(const ScopedScreenManager&) = delete;
    ScopedScreenManager& operator=(const ScopedScreenManager&) = delete;

private:
    bool m_Created;
};

// A clock the test moves by hand: nanosecond ticks unless a timebase is given.
class TestClock : public HostClock
{
public:
    uint64_t ticks = 1000000;
    uint32_t numerator = 1;
    uint32_t denominator = 1;

    uint64_t GetTicks() const override { return ticks; }
    void GetTimebase(uint32_t& n, uint32_t& d) const override
    {
        n = numerator;
        d = denominator;
    }
    void Advance(double seconds) { ticks += uint64_t(std::llround(seconds * 1e9)); }
};

// Installs the clock for one test and restores the system clock after it.
class ScopedTestClock : public TestClock
{
public:
    ScopedTestClock() { SetHostClock(this); }
    ~ScopedTestClock() override { SetHostClock(nullptr); }
};

// Touches and controllers as a host shell would report them for a frame.
class TestHostInput : public HostInput
{
public:
    struct Controller
    {
        std::vector<float> axes;
        std::vector<bool> buttons;
    };
    std::vector<HostTouch> touches;
    std::vector<Controller> controllers;

    int GetTouchCount() const override { return int(touches.size()); }
    bool GetTouch(int index, HostTouch& touch) const override
    {
        if (index < 0 || size_t(index) >= touches.size())
            return false;
        touch = touches[size_t(index)];
        return true;
    }
    int GetControllerCount() const override { return int(controllers.size()); }
    int GetControllerAxisCount(int c) const override { return int(controllers[size_t(c - 1)].axes.size()); }
    float GetControllerAxis(int c, int a) const override { return controllers[size_t(c - 1)].axes[size_t(a)]; }
    int GetControllerButtonCount(int c) const override { return int(controllers[size_t(c - 1)].buttons.size()); }
    bool GetControllerButton(int c, int b) const override { return controllers[size_t(c - 1)].buttons[size_t(b)]; }

    void AddTouch(float x, float y, int phase = kTouchBegan, int tapCount = 1)
    {
        HostTouch touch;
        touch.fingerId = int(touches.size());
        touch.position = Vector2f(x, y);
        touch.rawPosition = touch.position;
        touch.phase = phase;
        touch.tapCount = tapCount;
        touches.push_back(touch);
    }
};
