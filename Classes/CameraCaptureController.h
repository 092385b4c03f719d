#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Classes/CMVideoSampling.h"
#include "Platform/Host/CameraCapture.h"

// The shell's capture functions that the engine's web-camera texture calls,
// all on the main thread. A capture's frames are made wherever the camera
// makes them; the frame step takes the newest one on the main thread and
// hands it on, so the receiver never runs on another thread. Where there is
// a main display context each frame is sampled into a texture as it is
// taken (the video sampling: the texture cache, else two plain textures);
// without one the frames stay in memory only.

class CameraCaptureController
{
public:
    CameraCaptureController(std::unique_ptr<HostCameraStream> stream, bool frontFacing, void* userData);
    // Stops the stream and waits for its delivery to end before the
    // record goes away.
    ~CameraCaptureController();

    void Start();
    void Pause();
    // Takes the newest frame and samples it; true when one arrived.
    bool Sample();
    // The native texture of the frame taken last; 0 before the first or
    // without a context to sample into.
    intptr_t GetNativeTexture() const { return m_NativeTexture; }
    const CMVideoSampling& GetVideoSampling() const { return m_Sampling; }

    void* GetUserData() const { return m_UserData; }
    bool IsFrontFacing() const { return m_FrontFacing; }
    int GetWidth() const { return m_Frame.width; }
    int GetHeight() const { return m_Frame.height; }
    const HostCameraFrame& GetFrame() const { return m_Frame; }

private:
    std::unique_ptr<HostCameraStream> m_Stream;
    bool m_FrontFacing;
    void* m_UserData;
    HostCameraFrame m_Frame;
    CMVideoSampling m_Sampling;
    bool m_Sampled = false;
    intptr_t m_NativeTexture = 0;
};

// Where the cameras come from; null restores "no cameras". Not owned.
void SetHostCameraSystem(HostCameraSystem* system);
HostCameraSystem& GetHostCameraSystem();

// Who receives each new frame: the web-camera texture's receiver, with the
// texture object given at creation.
using CameraFrameReceiver = void (*)(CameraCaptureController* controller, void* userData);
void SetCameraFrameReceiver(CameraFrameReceiver receiver);

using VideoDeviceCallback = void (*)(void* consumer, const char* name, bool frontFacing);
void TevloEnumerateVideoDevices(void* consumer, VideoDeviceCallback callback);
// Null when the camera may not be used, the index names no camera, or it
// cannot be opened.
CameraCaptureController* TevloCreateCameraCapture(int deviceIndex, int width, int height, int frameRate, void* userData);
void TevloCameraCaptureStart(CameraCaptureController* controller);
void TevloCameraCapturePause(CameraCaptureController* controller);
void TevloCameraCaptureStop(CameraCaptureController* controller);
void TevloCameraCaptureExtents(CameraCaptureController* controller, int* width, int* height);
// Copies the last frame bottom row first, tightly packed; refused (false,
// nothing written) unless the size is the frame's.
bool TevloCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height);
int TevloCameraCaptureVideoRotationDeg(CameraCaptureController* controller);
// Whether the last frame's cache texture runs top row first (never for this
// platform's cache); false before the first frame.
bool TevloCameraCaptureVerticallyMirrored(CameraCaptureController* controller);
int GetCaptureAuthorizationStatus(int kind);

// The capture preset for a requested width: the candidate of nearest width
// that the device can use (the earlier of a tie); 1280x720 when none can.
void PickCapturePreset(const HostCameraSystem& system, int device, int width, int& presetWidth, int& presetHeight);
// The frame-rate range closest to a rate, the first of equals; -1 for none.
int PickFrameRateRange(const std::vector<HostCameraFrameRateRange>& ranges, float frameRate);

// Once per frame on the main thread: every running capture's new frame to
// the receiver.
void PumpCameraCaptures();
// Captures not stopped yet (tests).
int GetLiveCameraCaptureCount();
