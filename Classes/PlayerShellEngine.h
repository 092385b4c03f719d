#pragma once
#include <string>
#include "Classes/TevloAppController.h"
#include "Runtime/Player/HostInput.h"

class HeadlessHostDriver;
class ShellFrameObserver;

// The engine's entry points behind the shell's life cycle, as the player runs
// them on the bundle it was given.
class PlayerShellEngine : public ShellEngine
{
public:
    explicit PlayerShellEngine(const std::string& bundle) : m_Bundle(bundle) {}

    void InitApplicationNoGraphics() override;
    int SelectRenderingAPI() override;
    void InitApplicationGraphics() override;
    void UpdateDisplayList() override;
    void DrawLaunchScreen() override;
    void LoadApplication() override;
    void InputProcess() override;
    bool RunFrame(bool noQuitCheck) override;
    void Pause(bool pause) override;
    bool IsPaused() const override;
    void SetPlayerFocus(bool focused) override;
    int GetTargetFrameRate() const override;
    void Cleanup() override;
    void DrawMovieFrame() override;
    void SetFrameObserver(ShellFrameObserver* observer) { m_Observer = observer; }
    long GetFramesRun() const { return m_Frames; }

private:
    std::string m_Bundle;
    ShellFrameObserver* m_Observer = nullptr;
    long m_Frames = 0;
};

// The headless driver's virtual clock as the engine's clock, so frame times
// are the display link's intervals exactly, however long a frame takes.
class DriverClock : public HostClock
{
public:
    explicit DriverClock(const HeadlessHostDriver& driver) : m_Driver(driver) {}
    uint64_t GetTicks() const override;
    void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override;
    // Ticks of 1/(1000 steps) s instead of nanoseconds: a frame step of
    // 1/steps s is then a whole number of ticks, and every frame's delta
    // comes out as the same float.
    void SetStepsPerSecond(int steps) { m_StepsPerSecond = steps > 0 ? steps : 0; }

private:
    const HeadlessHostDriver& m_Driver;
    int m_StepsPerSecond = 0;
};
