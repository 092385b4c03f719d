#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The cameras of the device as the shell's capture functions see them. A
// desktop offers none by default; tests and a start-up setting can install
// a generated camera whose frames are made on a thread of its own, the way a
// capture session delivers them. Frames are taken on the main thread.

struct HostCameraFrameRateRange
{
    float minFrameRate = 0;
    float maxFrameRate = 0;
};

struct HostCameraDevice
{
    std::string name;
    bool frontFacing = false;
    std::vector<HostCameraFrameRateRange> frameRateRanges;
};

// One 32-bit BGRA frame, rows top first and tightly packed.
struct HostCameraFrame
{
    int width = 0;
    int height = 0;
    uint64_t sequence = 0;
    std::vector<uint8_t> pixels;
};

// One running capture of one camera.
class HostCameraStream
{
public:
    // Stops delivery and waits for it, so nothing reaches the stream after.
    virtual ~HostCameraStream() = default;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    // The newest frame that arrived since the last take; false when none.
    virtual bool TakeFrame(HostCameraFrame& frame) = 0;
};

class HostCameraSystem
{
public:
    virtual ~HostCameraSystem() = default;
    virtual int GetDeviceCount() const = 0;
    virtual bool GetDevice(int index, HostCameraDevice& device) const = 0;
    // Whether a capture preset of that size can be used with the device.
    virtual bool CanUsePreset(int index, int width, int height) const = 0;
    // A stream at the chosen preset size and frame rate; null when the
    // device cannot be opened.
    virtual std::unique_ptr<HostCameraStream> Open(int index, int width, int height, float frameRate) = 0;
};

// No camera at all.
class NoCameraSystem final : public HostCameraSystem
{
public:
    int GetDeviceCount() const override { return 0; }
    bool GetDevice(int, HostCameraDevice&) const override { return false; }
    bool CanUsePreset(int, int, int) const override { return false; }
    std::unique_ptr<HostCameraStream> Open(int, int, int, float) override { return nullptr; }
};

// Cameras whose frames are generated: each frame is a gradient moved by its
// sequence number, made on the stream's own thread while it runs. A test
// may also push frames itself from any thread.
class GeneratedCameraSystem final : public HostCameraSystem
{
public:
    explicit GeneratedCameraSystem(std::vector<HostCameraDevice> devices);
    int GetDeviceCount() const override { return int(m_Devices.size()); }
    bool GetDevice(int index, HostCameraDevice& device) const override;
    bool CanUsePreset(int index, int width, int height) const override;
    std::unique_ptr<HostCameraStream> Open(int index, int width, int height, float frameRate) override;

    // The pixel of a generated frame, for tests that check what arrived.
    static void GeneratedPixel(uint64_t sequence, int x, int y, uint8_t bgra[4]);
    static void FillFrame(HostCameraFrame& frame, int width, int height, uint64_t sequence);

private:
    std::vector<HostCameraDevice> m_Devices;
};

class GeneratedCameraStream final : public HostCameraStream
{
public:
    // A frame rate of 0 makes no frames on its own: only Push delivers.
    GeneratedCameraStream(int width, int height, float frameRate);
    ~GeneratedCameraStream() override;
    void Start() override;
    void Pause() override;
    bool TakeFrame(HostCameraFrame& frame) override;
    // Delivers one generated frame now, from any thread, while running.
    void Push();
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    uint64_t GetDeliveredCount() const { return m_Delivered.load(std::memory_order_acquire); }

private:
    void Run();

    const int m_Width;
    const int m_Height;
    const float m_FrameRate;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Quit{false};
    std::atomic<uint64_t> m_Delivered{0};
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    HostCameraFrame m_Latest;
    bool m_HasFrame = false;
    std::thread m_Thread;
};

// Capture authorization: 0 not determined, 1 authorized, 2 denied, for
// media kind 1 (camera) and 2 (microphone). A desktop has no such dialog:
// both are authorized unless a setting says otherwise.
int GetHostCaptureAuthorization(int kind);
void SetHostCaptureAuthorization(int kind, int status);
