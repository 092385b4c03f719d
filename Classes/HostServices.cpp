#include "Classes/HostServices.h"
#include "Classes/WWWConnection.h"
#include <memory>
#include <vector>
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
#include "Runtime/Textures/WebCamTexture.h"
#include "ScriptApi/Services/GcLeaderboardPeer.h"
#include "ScriptApi/Services/SocialBindings.h"

namespace
{
void ProcessLeaderboardCallbacks() { GameCenterBackend::Get().ProcessQueuedCallbacks(); }

// The leaderboard and achievement views over the shell's view.
void PresentSystemView(const std::string& title, const std::string& text)
{
    if (HostDriver* driver = GetRenderingHostDriver())
        driver->PresentMessage(title, text);
}

CameraCaptureController* Controller(void* controller) { return static_cast<CameraCaptureController*>(controller); }

// Each new frame of a capture, on the main thread: the native texture the
// capture sampled it into goes to the web-camera texture whose record the
// capture was made with.
void DeliverWebCamFrame(CameraCaptureController* controller, void* record)
{
    WebCamTexture::ReceiveCameraFrame(reinterpret_cast<void*>(controller->GetNativeTexture()), static_cast<WebCamTexture::CaptureRecord*>(record));
}
} // namespace

void InstallWebCamCapture()
{
    WebCamCaptureFunctions functions;
    functions.enumerateDevices = [](void* consumer, void (*callback)(void*, const char*, bool)) { TevloEnumerateVideoDevices(consumer, callback); };
    functions.create = [](int device, int width, int height, int frameRate, void* record) -> void* {
        return TevloCreateCameraCapture(device, width, height, frameRate, record);
    };
    functions.start = [](void* c) { TevloCameraCaptureStart(Controller(c)); };
    functions.pause = [](void* c) { TevloCameraCapturePause(Controller(c)); };
    functions.stop = [](void* c) { TevloCameraCaptureStop(Controller(c)); };
    functions.extents = [](void* c, int* width, int* height) { TevloCameraCaptureExtents(Controller(c), width, height); };
    functions.readToMemory = [](void* c, void* destination, int width, int height) {
        return TevloCameraCaptureReadToMemory(Controller(c), destination, width, height);
    };
    functions.rotationDegrees = [](void* c) { return TevloCameraCaptureVideoRotationDeg(Controller(c)); };
    functions.verticallyMirrored = [](void* c) { return TevloCameraCaptureVerticallyMirrored(Controller(c)); };
    // The web-camera texture takes each frame's pixels into a texture of its
    // own, not the capture's sampled one: its pixels stay readable.
    functions.textureCacheSupported = [] { return false; };
    SetWebCamCaptureFunctions(functions);
    SetCameraFrameReceiver(&DeliverWebCamFrame);
}

void InstallHostServices(const std::string& bundleFolder)
{
    // Controllers on a desktop come from SDL; a batch run reads none, so
    // what is plugged in cannot change its result.
    if (!IsBatchmode())
    {
        static SdlHostSensors sensors;
        SetHostSensors(&sensors);
    }
    InstallWebCamCapture();
    InstallWebRequests();
    auto leaderboards = std::make_unique<LocalLeaderboardService>(LocalLeaderboardService::GetDefaultPath());
    LoadLeaderboardOrders(bundleFolder, *leaderboards);
    GameCenterBackend::Get().SetService(std::move(leaderboards));
    GameCenterBackend::Get().SetViewPresenter(&PresentSystemView);
    // Leaderboard answers reach their requests before the platform's callback.
    InstallLeaderboardResultDelivery();
    GetPlayerLoopSteps().processLeaderboardCallbacks = &ProcessLeaderboardCallbacks;
}

void RunHostServicesFrame()
{
    // Web requests deliver their events before the player's frame, so the
    // frame's web-stream step and coroutines see them.
    PumpWebRequests();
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
    StopVideoTextures();
    SetCameraFrameReceiver(nullptr);
    SetWebCamCaptureFunctions({});
    GameCenterBackend::Get().SetService(nullptr);
    GameCenterBackend::Get().SetResultSink(nullptr);
    GameCenterBackend::Get().SetViewPresenter(nullptr);
}
