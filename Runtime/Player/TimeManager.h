#pragma once
#include "Runtime/Objects/GameManager.h"

// One clock; all times in seconds.
struct TimeRecord
{
    double currentTime = 0;
    double lastTime = 0;
    float deltaTime = 0;
    float smoothDeltaTime = 0;
    // 0 after a reset or pause, rising towards 1 as frames come in.
    float smoothingWeight = 0;
    float inverseDeltaTime = 0;
};

// Every clock of the engine: the frame clock, stepped once per frame from the
// host's real-time clock (scaled, capped and floored), the fixed-step clock
// that catches up with it in steps of the fixed time step, and the active
// clock that every reader sees: the fixed clock during a fixed step, else the
// frame clock.
class TimeManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(TimeManager, GlobalGameManager)
    TimeManager(MemoryLabel label, ObjectCreationMode mode);
    ~TimeManager() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // The per-frame step of the frame clock, first thing in a frame.
    virtual void Update();

    void ResetTime();
    void SetTime(double time);
    // True while another fixed step fits before the frame clock; each true
    // return is one fixed update with the fixed clock active.
    bool StepFixedTime();
    // Accepts 0 .. 100; anything else (NaN too) is reported and refused.
    void SetTimeScale(float scale);
    double GetRealtimeSinceStartup() const;
    void DidFinishLoadingLevel();
    void DidChangePause();

    double GetCurTime() const { return activeTime.currentTime; }
    float GetDeltaTime() const { return activeTime.deltaTime; }
    float GetSmoothDeltaTime() const { return activeTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return activeTime.inverseDeltaTime; }
    double GetFixedTime() const { return fixedTime.currentTime; }
    float GetFixedDeltaTime() const { return fixedTime.deltaTime; }
    float GetMaximumDeltaTime() const { return maximumTimestep; }
    double GetTimeSinceLevelLoad() const { return activeTime.currentTime + levelLoadOffset; }
    double GetUnscaledTime() const { return unscaledTime; }
    double GetUnscaledDeltaTime() const { return unscaledDeltaTime; }
    int GetFrameCount() const { return frameCount; }
    int GetRenderFrameCount() const { return renderFrameCount; }
    bool IsUsingFixedTimeStep() const { return inFixedStep; }
    float GetTimeScale() const { return timeScale; }
    const TimeRecord& GetFrameClock() const { return dynamicTime; }
    const TimeRecord& GetActiveClock() const { return activeTime; }

private:
    void ClampSteps();

    TimeRecord fixedTime;
    TimeRecord dynamicTime;
    TimeRecord activeTime;
    bool firstFrameAfterReset = true;
    bool firstFrameAfterPause = true;
    bool firstFixedFrameAfterReset = true;
    int frameCount = 0;
    int renderFrameCount = 0;
    double zeroTime = 0;
    double startupTime = 0;
    double levelLoadOffset = 0;
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    bool inFixedStep = false;
    float timeScale = 1.0f;
    float maximumTimestep = 1.0f / 3.0f;
};

// The manager in table slot 7; GetTimeManagerPtr answers null while none is installed.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();

// 1 / delta, or 1 when delta is too small to divide by.
float CalcInvDeltaTime(float delta);
