#include "Classes/HostServices.h"
#include <memory>
#include "Classes/CameraCaptureController.h"
#include "Classes/NotificationStore.h"
#include "Classes/Sensors.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/Host/HostDriver.h"
#include "Platform/Host/HostSensors.h"
#include "Platform/Host/LocalLeaderboardService.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Player/PlayerLoop.h"
#include "ScriptApi/SocialBindings.h"

namespace
{
void ProcessLeaderboardCallbacks() { GameCenterBackend::Get().ProcessQueuedCallbacks(); }
} // namespace

void InstallHostServices()
{
    // Controllers on a desktop come from SDL; a batch run reads none, so
    // what is plugged in cannot change its result.
    if (!IsBatchmode())
    {
        static SdlHostSensors sensors;
        SetHostSensors(&sensors);
    }
    GameCenterBackend::Get().SetService(std::make_unique<LocalLeaderboardService>(LocalLeaderboardService::GetDefaultPath()));
    InstallSocialResultDelivery();
    GetPlayerLoopSteps().processLeaderboardCallbacks = &ProcessLeaderboardCallbacks;
}

void RunHostServicesFrame()
{
    UpdateMotionSensors();
    PollGameControllers();
    PumpCameraCaptures();
    // Local notifications fire by the shell's clock, the virtual one when
    // headless, so a scripted run delivers them at the same frame each time.
    if (HostDriver* driver = GetRenderingHostDriver())
        DeliverDueLocalNotifications(driver->GetTime());
}

void ShutdownHostServices()
{
    CoreMotionStop();
    ResetSensors();
    SetHostSensors(nullptr);
    GetPlayerLoopSteps().processLeaderboardCallbacks = nullptr;
    GameCenterBackend::Get().SetService(nullptr);
    GameCenterBackend::Get().SetResultSink(nullptr);
}
