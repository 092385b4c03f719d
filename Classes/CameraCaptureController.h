#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Platform/Host/CameraCapture.h"

// The shell's capture functions that the engine's web-camera texture calls,
// all on the main thread. A capture's frames are made wherever the camera
// makes them; the frame step takes the newest one on the main thread and
// hands it on, so the receiver never runs on another thread.

class CameraCaptureController
{
public:
    CameraCaptureController(std::unique_ptr<HostCameraStream> stream, bool frontFacing, void* userData);
    // Stops the stream and waits for its delivery to end before the
    // record goes away.
    ~CameraCaptureController();

    void Start();
    void Pause();
    // Takes the newest frame; true when one arrived.
    bool Sample();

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
// Frames come as plain pixels here, never flipped by a texture cache.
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
