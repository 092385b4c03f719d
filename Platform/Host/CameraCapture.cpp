/*
 * Makes camera frames without a camera. The system checks the index and size and opens a stream,
 * whose thread fills a moving gradient once a period. The stream holds a single frame: Push
 * overwrites it and TakeFrame moves it out, both under one mutex, so a slow taker misses frames
 * and sees the gap in the sequence. A stream opens paused, and until Start neither its thread nor
 * Push delivers. The authorization table is process-wide and separate from the streams.
 */
#include "Platform/Host/CameraCapture.h"
#include <chrono>

namespace
{
// Indexed by the media kind itself, 1 or 2, so slot 0 only pads the table.
std::atomic<int> g_Authorization[3] = {1, 1, 1};

// The four capture presets a camera offers.
bool IsPreset(int width, int height)
{
    return (width == 352 && height == 288) || (width == 640 && height == 480) || (width == 1280 && height == 720) ||
        (width == 1920 && height == 1080);
}
} // namespace

int GetHostCaptureAuthorization(int kind)
{
    // An unknown kind reads as denied, and the index stays within the table.
    if (kind != 1 && kind != 2)
        return 2;
    return g_Authorization[kind].load(std::memory_order_relaxed);
}

void SetHostCaptureAuthorization(int kind, int status)
{
    if (kind == 1 || kind == 2)
        g_Authorization[kind].store(status, std::memory_order_relaxed);
}

GeneratedCameraSystem::GeneratedCameraSystem(std::vector<HostCameraDevice> devices) : m_Devices(std::move(devices)) {}

bool GeneratedCameraSystem::GetDevice(int index, HostCameraDevice& device) const
{
    if (index < 0 || index >= int(m_Devices.size()))
        return false;
    device = m_Devices[size_t(index)];
    return true;
}

bool GeneratedCameraSystem::CanUsePreset(int index, int width, int height) const
{
    return index >= 0 && index < int(m_Devices.size()) && IsPreset(width, height);
}

std::unique_ptr<HostCameraStream> GeneratedCameraSystem::Open(int index, int width, int height, float frameRate)
{
    if (index < 0 || index >= int(m_Devices.size()) || width <= 0 || height <= 0)
        return nullptr;
    return std::make_unique<GeneratedCameraStream>(width, height, frameRate);
}

void GeneratedCameraSystem::GeneratedPixel(uint64_t sequence, int x, int y, uint8_t bgra[4])
{
    // The casts wrap at 256: x 250 in frame 10 gives 4. Red repeats every 16 frames, as 17 * 16 =
    // 272 becomes 16, the value of frame 1.
    bgra[0] = uint8_t(x + sequence);
    bgra[1] = uint8_t(y);
    bgra[2] = uint8_t(sequence * 16);
    bgra[3] = 255;
}

void GeneratedCameraSystem::FillFrame(HostCameraFrame& frame, int width, int height, uint64_t sequence)
{
    frame.width = width;
    frame.height = height;
    frame.sequence = sequence;
    frame.pixels.resize(size_t(width) * size_t(height) * 4);
    uint8_t* p = frame.pixels.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4)
            GeneratedPixel(sequence, x, y, p);
}

GeneratedCameraStream::GeneratedCameraStream(int width, int height, float frameRate)
    : m_Width(width), m_Height(height), m_FrameRate(frameRate)
{
    m_Thread = std::thread([this] { Run(); });
}

GeneratedCameraStream::~GeneratedCameraStream()
{
    {
        // Changing the flags under the mutex keeps the wake from falling between Run's check and
        // its wait, where it would be lost and the join would hang.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit.store(true, std::memory_order_release);
        m_Running.store(false, std::memory_order_release);
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void GeneratedCameraStream::Start()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Running.store(true, std::memory_order_release);
    }
    m_Wake.notify_all();
}

void GeneratedCameraStream::Pause()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Running.store(false, std::memory_order_release);
}

void GeneratedCameraStream::Push()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Running.load(std::memory_order_acquire))
        return;
    // fetch_add answers the old count, so the first frame is number 1; a push while paused uses up
    // no number.
    const uint64_t sequence = m_Delivered.fetch_add(1, std::memory_order_acq_rel) + 1;
    GeneratedCameraSystem::FillFrame(m_Latest, m_Width, m_Height, sequence);
    m_HasFrame = true;
}

bool GeneratedCameraStream::TakeFrame(HostCameraFrame& frame)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_HasFrame)
        return false;
    frame = std::move(m_Latest);
    m_Latest = HostCameraFrame();
    m_HasFrame = false;
    return true;
}

void GeneratedCameraStream::Run()
{
    const auto period = m_FrameRate > 0 ? std::chrono::duration<double>(1.0 / m_FrameRate) : std::chrono::duration<double>(0);
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Quit.load(std::memory_order_acquire))
    {
        if (!m_Running.load(std::memory_order_acquire) || m_FrameRate <= 0)
        {
            m_Wake.wait(lock);
            continue;
        }
        m_Wake.wait_for(lock, period);
        if (m_Quit.load(std::memory_order_acquire) || !m_Running.load(std::memory_order_acquire))
            continue;
        // Push takes the same mutex, which is not recursive, so it must be free here.
        lock.unlock();
        Push();
        lock.lock();
    }
}
