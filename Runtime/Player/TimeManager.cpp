#include "Runtime/Player/TimeManager.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr uint32_t kSimpleEditorMask = 0x800;
constexpr float kDefaultFixedTimestep = 0.02f;
constexpr float kMinimumElapsed = 0.00001f;
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;

void ApplySmoothing(TimeRecord& clock)
{
    clock.smoothingWeight = clock.smoothingWeight * 0.8f + 0.2f;
    float k = 0.2f / clock.smoothingWeight;
    clock.smoothDeltaTime = clock.deltaTime * k + (1.0f - k) * clock.smoothDeltaTime;
}
}

float CalcInvDeltaTime(float delta)
{
    return delta > kMinimumElapsed ? 1.0f / delta : 1.0f;
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    fixedTime.deltaTime = kDefaultFixedTimestep;
    ResetTime();
}

TimeManager::~TimeManager() = default;

template<class T>
void TimeManager::TransferFields(T& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(fixedTime.deltaTime, "Fixed Timestep", kSimpleEditorMask);
    transfer.Transfer(maximumTimestep, "Maximum Allowed Timestep", kSimpleEditorMask);
    transfer.Transfer(timeScale, "m_TimeScale", kSimpleEditorMask);
}

TEVLO_IMPLEMENT_TRANSFERS(TimeManager);

void TimeManager::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    // Values read from a file get the ranges the setters and the consistency
    // check give them; a tiny step or a huge scale would make the fixed-step
    // loop run for ever. Values inside the ranges are kept as they are.
    ClampSteps();
    if (std::isnan(timeScale))
        timeScale = 1.0f;
    timeScale = std::clamp(timeScale, 0.0f, 100.0f);
    fixedTime.smoothDeltaTime = fixedTime.deltaTime;
    fixedTime.inverseDeltaTime = 1.0f / fixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    ClampSteps();
}

void TimeManager::ClampSteps()
{
    // Written so that a NaN read from a file takes the lower bound: a NaN
    // step would never let the fixed clock catch up.
    if (!(fixedTime.deltaTime >= kMinimumFixedTimestep))
        fixedTime.deltaTime = kMinimumFixedTimestep;
    else
        fixedTime.deltaTime = std::min(fixedTime.deltaTime, kMaximumFixedTimestep);
    if (!(maximumTimestep >= fixedTime.deltaTime))
        maximumTimestep = fixedTime.deltaTime;
}

void TimeManager::ResetTime()
{
    dynamicTime.currentTime = 0;
    dynamicTime.lastTime = 0;
    // The player always runs in play mode: the first frame has a nominal step.
    dynamicTime.deltaTime = 0.02f;
    dynamicTime.inverseDeltaTime = 50.0f;
    dynamicTime.smoothDeltaTime = 0;
    dynamicTime.smoothingWeight = 0;

    fixedTime.currentTime = 0;
    fixedTime.lastTime = 0;
    fixedTime.inverseDeltaTime = 1.0f / fixedTime.deltaTime;

    activeTime = dynamicTime;
    firstFrameAfterReset = true;
    firstFrameAfterPause = true;
    firstFixedFrameAfterReset = true;
    frameCount = 0;
    renderFrameCount = 0;

    double now = GetTimeSinceStartup();
    zeroTime = now;
    startupTime = now;
    levelLoadOffset = 0;
    unscaledTime = 0;
    unscaledDeltaTime = 0;
}

void TimeManager::SetTime(double time)
{
    dynamicTime.lastTime = dynamicTime.currentTime;
    dynamicTime.currentTime = time;
    dynamicTime.deltaTime = float(time - dynamicTime.lastTime);
    dynamicTime.inverseDeltaTime = CalcInvDeltaTime(dynamicTime.deltaTime);
    ApplySmoothing(dynamicTime);
    activeTime = dynamicTime;
    // The next measured frame starts from here.
    zeroTime = GetTimeSinceStartup() - time;
}

void TimeManager::Update()
{
    ++frameCount;
    ++renderFrameCount;
    if (firstFrameAfterReset)
    {
        firstFrameAfterReset = false;
        return;
    }
    double frameTime = dynamicTime.currentTime;
    if (firstFrameAfterPause)
    {
        firstFrameAfterPause = false;
        SetTime(frameTime + double(timeScale * 0.02f));
        activeTime.smoothingWeight = 0;
        dynamicTime.smoothingWeight = 0;
        return;
    }

    double now = GetTimeSinceStartup();
    double unscaled = now - startupTime;
    unscaledDeltaTime = unscaled - unscaledTime;
    unscaledTime = unscaled;

    double candidate = now - zeroTime;
    double elapsed = candidate - frameTime;
    if (elapsed > double(maximumTimestep))
    {
        // The excess real time is dropped, not caught up later.
        SetTime(frameTime + double(maximumTimestep * timeScale));
    }
    else if (elapsed < double(kMinimumElapsed))
    {
        SetTime(frameTime + double(timeScale * kMinimumElapsed));
    }
    else if (std::fabs(timeScale - 1.0f) < 9.99999997e-07f)
    {
        dynamicTime.lastTime = dynamicTime.currentTime;
        dynamicTime.currentTime = candidate;
        dynamicTime.deltaTime = float(elapsed);
        dynamicTime.inverseDeltaTime = CalcInvDeltaTime(dynamicTime.deltaTime);
        ApplySmoothing(dynamicTime);
        activeTime = dynamicTime;
    }
    else
    {
        SetTime(frameTime + double(float(elapsed) * timeScale));
    }
}

bool TimeManager::StepFixedTime()
{
    double next = fixedTime.currentTime + double(fixedTime.deltaTime);
    // A step that does not move the fixed clock (zero, negative or NaN) never
    // fits, nor does any step against a NaN frame time: the player loop calls
    // this until it answers false.
    bool fits = next > fixedTime.currentTime && next <= dynamicTime.currentTime;
    if (!fits && !firstFixedFrameAfterReset)
    {
        activeTime = dynamicTime;
        inFixedStep = false;
        return false;
    }
    fixedTime.lastTime = fixedTime.currentTime;
    if (!firstFixedFrameAfterReset)
        fixedTime.currentTime = next;
    activeTime = fixedTime;
    inFixedStep = true;
    firstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= 100.0f)
        timeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetTimeSinceStartup() - startupTime;
}

void TimeManager::DidFinishLoadingLevel()
{
    levelLoadOffset = -dynamicTime.currentTime;
    firstFrameAfterReset = true;
    firstFrameAfterPause = true;
}

void TimeManager::DidChangePause()
{
    firstFrameAfterPause = true;
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerTable().GetManager(kTimeManagerSlot));
}

TimeManager* GetTimeManagerPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kTimeManagerSlot);
    // A build that did not register the player's classes holds a stand-in
    // with the same class ID here.
    return dynamic_cast<TimeManager*>(manager);
}
