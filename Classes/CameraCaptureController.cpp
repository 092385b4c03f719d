/*
 * Opens cameras of a replaceable host system, takes their frames on each pump and hands them on as
 * textures or as bytes. TevloCreateCameraCapture picks a preset and frame rate, opens a stream and
 * lists the new controller in g_Live. PumpCameraCaptures then samples each listed controller and
 * calls the receiver for those with a new frame. TevloCameraCaptureStop unlists and destroys the
 * controller, after which its pointer must not be used.
 */
#include "Classes/CameraCaptureController.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Classes/Sensors.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
NoCameraSystem g_NoCameras;
// Not owned: whoever sets a system keeps it alive until it is replaced or reset to null, which
// brings back g_NoCameras.
HostCameraSystem* g_System = nullptr;
CameraFrameReceiver g_Receiver = nullptr;
using ControllerList = std::vector<CameraCaptureController*, StlAllocatorWithLabel<CameraCaptureController*, kMemWebCam>>;
ControllerList g_Live;

// Width and height, in ascending order; PickCapturePreset relies on this order for ties.
const int kPresets[4][2] = {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}};
} // namespace

CameraCaptureController::CameraCaptureController(std::unique_ptr<HostCameraStream> stream, bool frontFacing, void* userData)
    : m_Stream(std::move(stream)), m_FrontFacing(frontFacing), m_UserData(userData)
{
    // Frames are sampled into textures where there is a device to draw
    // them: the main context, or Metal.
    if (GetGLESMainContext() != nullptr || TevloSelectedRenderingAPI() == apiMetal)
    {
        CMVideoSampling_Initialize(&m_Sampling);
        m_Sampled = true;
    }
}

CameraCaptureController::~CameraCaptureController()
{
    // The stream's destructor joins its delivery.
    m_Stream.reset();
    // Only a sampling the constructor initialized is torn down, whatever device exists by now.
    if (m_Sampled)
        CMVideoSampling_Uninitialize(&m_Sampling);
}

void CameraCaptureController::Start()
{
    if (m_Stream != nullptr)
        m_Stream->Start();
}

void CameraCaptureController::Pause()
{
    if (m_Stream != nullptr)
        m_Stream->Pause();
}

// False means no new frame: m_Frame and the native texture then still show the previous one.
bool CameraCaptureController::Sample()
{
    if (m_Stream == nullptr)
        return false;
    HostCameraFrame frame;
    if (!m_Stream->TakeFrame(frame))
        return false;
    m_Frame = std::move(frame);
    if (m_Sampled)
    {
        // The frame as the platform's image buffer: BGRA rows top first.
        GLESPixelBuffer* buffer = CreatePixelBufferForCVTextureCache(m_Frame.width, m_Frame.height);
        const size_t rowBytes = size_t(m_Frame.width) * 4;
        // The source rows are tightly packed while the buffer may pad its own, hence the copy row
        // by row. A 640x480 frame must have 2560 * 480 = 1228800 bytes; with any other size the
        // buffer is dropped and the native texture becomes 0, though the frame still counts as
        // taken.
        if (buffer != nullptr && m_Frame.pixels.size() == rowBytes * size_t(m_Frame.height))
        {
            uint8_t* base = GLESPixelBufferGetBaseAddress(buffer);
            const size_t stride = GLESPixelBufferGetBytesPerRow(buffer);
            for (int y = 0; y < m_Frame.height; ++y)
                std::memcpy(base + size_t(y) * stride, m_Frame.pixels.data() + size_t(y) * rowBytes, rowBytes);
        }
        else
        {
            ReleasePixelBuffer(buffer);
            buffer = nullptr;
        }
        m_NativeTexture = CMVideoSampling_SampleBuffer(&m_Sampling, buffer, nullptr, nullptr);
        // The sampling retained the buffer for itself, so the reference from its creation is given
        // up here.
        ReleasePixelBuffer(buffer);
    }
    return true;
}

void SetHostCameraSystem(HostCameraSystem* system) { g_System = system; }
HostCameraSystem& GetHostCameraSystem() { return g_System != nullptr ? *g_System : g_NoCameras; }
void SetCameraFrameReceiver(CameraFrameReceiver receiver) { g_Receiver = receiver; }

void TevloEnumerateVideoDevices(void* consumer, VideoDeviceCallback callback)
{
    const HostCameraSystem& system = GetHostCameraSystem();
    const int count = system.GetDeviceCount();
    for (int i = 0; i < count; ++i)
    {
        // Lives for one iteration, so the name passed to the callback is valid only during that
        // call; a consumer that keeps it must copy it.
        HostCameraDevice device;
        if (system.GetDevice(i, device) && callback != nullptr)
            callback(consumer, device.name.c_str(), device.frontFacing);
    }
}

// Picks the usable preset nearest in width; height plays no part. For 1000 the distances are 648,
// 360, 280 and 920, so 1280x720 wins if the device can use it, else 640x480.
void PickCapturePreset(const HostCameraSystem& system, int device, int width, int& presetWidth, int& presetHeight)
{
    int chosen = -1;
    // Far enough off that the first usable preset beats it for any width from 0 up.
    int64_t chosenWidth = -10000;
    for (int i = 0; i < 4; ++i)
    {
        const int64_t distance = std::llabs(int64_t(kPresets[i][0]) - width);
        // Strictly less, so a tie keeps the smaller preset: 960 is 320 away from both 640 and 1280
        // and gives 640.
        if (distance < std::llabs(chosenWidth - width) && system.CanUsePreset(device, kPresets[i][0], kPresets[i][1]))
        {
            chosen = i;
            chosenWidth = kPresets[i][0];
        }
    }
    // This fallback is not checked against the device, so opening the stream may still fail; the
    // caller handles that.
    if (chosen < 0)
    {
        ErrorString("Cannot pick capture preset");
        // The device's high-quality preset.
        chosen = 2;
    }
    presetWidth = kPresets[chosen][0];
    presetHeight = kPresets[chosen][1];
}

// Finds the range that can come closest to the wanted rate. For 50 with ranges 2-30 and 60-60 the
// nearest rates are 30 and 60, at distances 20 and 10, so index 1 is returned. The first of
// equally good ranges wins.
int PickFrameRateRange(const std::vector<HostCameraFrameRateRange>& ranges, float frameRate)
{
    if (ranges.empty())
    {
        AssertString("Cannot pick frame rate range");
        return -1;
    }
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const HostCameraFrameRateRange& range = ranges[i];
        double rate = range.minFrameRate;
        if (frameRate > range.maxFrameRate)
            rate = range.maxFrameRate;
        else if (frameRate > range.minFrameRate)
            rate = frameRate;
        const double distance = std::fabs(rate - frameRate);
        if (best < 0 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

CameraCaptureController* TevloCreateCameraCapture(int deviceIndex, int width, int height, int frameRate, void* userData)
{
    (void)height;
    // A status of 2 ends the attempt before the camera system is asked for anything.
    if (GetCaptureAuthorizationStatus(1) == 2)
        return nullptr;
    HostCameraSystem& system = GetHostCameraSystem();
    HostCameraDevice device;
    if (!system.GetDevice(deviceIndex, device))
        return nullptr;
    float rate = float(frameRate);
    const int range = PickFrameRateRange(device.frameRateRanges, rate);
    // Brings the rate into the chosen range, so 50 becomes 60 for a 60-60 range. A device that
    // lists no ranges gets the rate as asked.
    if (range >= 0)
        rate = std::clamp(rate, device.frameRateRanges[size_t(range)].minFrameRate, device.frameRateRanges[size_t(range)].maxFrameRate);
    int presetWidth = 0;
    int presetHeight = 0;
    PickCapturePreset(system, deviceIndex, width, presetWidth, presetHeight);
    std::unique_ptr<HostCameraStream> stream = system.Open(deviceIndex, presetWidth, presetHeight, rate);
    if (stream == nullptr)
        return nullptr;
    // The controller takes over the stream, and must be freed with the same memory label, as
    // TevloCameraCaptureStop does.
    CameraCaptureController* controller = TEVLO_NEW(CameraCaptureController, kMemWebCam)(std::move(stream), device.frontFacing, userData);
    g_Live.push_back(controller);
    return controller;
}

void TevloCameraCaptureStart(CameraCaptureController* controller)
{
    if (controller != nullptr)
        controller->Start();
}

void TevloCameraCapturePause(CameraCaptureController* controller)
{
    if (controller != nullptr)
        controller->Pause();
}

void TevloCameraCaptureStop(CameraCaptureController* controller)
{
    if (controller == nullptr)
        return;
    // Unlisted before it is destroyed, so a pump in progress skips it.
    g_Live.erase(std::remove(g_Live.begin(), g_Live.end(), controller), g_Live.end());
    TEVLO_DELETE(controller, kMemWebCam);
}

void TevloCameraCaptureExtents(CameraCaptureController* controller, int* width, int* height)
{
    *width = controller != nullptr ? controller->GetWidth() : 0;
    *height = controller != nullptr ? controller->GetHeight() : 0;
}

bool TevloCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    if (controller == nullptr || destination == nullptr)
        return false;
    const HostCameraFrame& frame = controller->GetFrame();
    // No scaling is done: the size must be exactly the frame's, and `destination` must have room
    // for width * height * 4 bytes.
    if (width != frame.width || height != frame.height || width <= 0 || height <= 0)
    {
        ErrorString(FormatString("Camera frame is %dx%d, not the %dx%d asked for", frame.width, frame.height, width, height));
        return false;
    }
    const size_t rowBytes = size_t(width) * 4;
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Flips the image vertically: of 480 rows, source row 0 lands in row 479 of the destination.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + size_t(height - 1 - y) * rowBytes, frame.pixels.data() + size_t(y) * rowBytes, rowBytes);
    return true;
}

int TevloCameraCaptureVideoRotationDeg(CameraCaptureController* controller)
{
    // The facing changes the result only for orientations 3 and 4, where front and back cameras
    // differ by 180 degrees. A null controller is treated as a back camera.
    const bool front = controller != nullptr && controller->IsFrontFacing();
    switch (GetSensorOrientation())
    {
    case 1: return 90;
    case 2: return 270;
    case 3: return front ? 180 : 0;
    case 4: return front ? 0 : 180;
    default: return 0;
    }
}

bool TevloCameraCaptureVerticallyMirrored(CameraCaptureController* controller)
{
    // Frames sampled through plain textures have no cache texture and so report false.
    return controller != nullptr && IsCVTextureFlipped(controller->GetVideoSampling().cvTextureCacheTexture);
}

int GetCaptureAuthorizationStatus(int kind) { return GetHostCaptureAuthorization(kind); }

void PumpCameraCaptures()
{
    // A receiver may stop a capture: work on a copy of the list.
    const ControllerList live = g_Live;
    for (CameraCaptureController* controller : live)
    {
        // A controller stopped by an earlier receiver is already deleted; the search compares
        // addresses without touching it. Captures created during the pump wait for the next one.
        if (std::find(g_Live.begin(), g_Live.end(), controller) == g_Live.end())
            continue;
        // Sampling comes first, so frames and textures advance even with no receiver set. The
        // controller is not used after the receiver returns, since the receiver may have stopped
        // it.
        if (controller->Sample() && g_Receiver != nullptr)
            g_Receiver(controller, controller->GetUserData());
    }
}

int GetLiveCameraCaptureCount() { return int(g_Live.size()); }
