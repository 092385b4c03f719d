#pragma once
#include <atomic>
#include <deque>
#include "Platform/Host/HostDriver.h"
#include "Runtime/Core/MemoryManager.h"

// The driver without a display: frames go to an offscreen framebuffer on a
// surfaceless context, and the clock is virtual. It stands still until the
// shell waits, and then jumps to the time waited for, so a run of any
// length takes only the time its frames need and gives the same result on a
// loaded machine. Events are queued with the time they happen at and come
// out once the clock has reached it.
class HeadlessHostDriver : public HostDriver
{
public:
    HeadlessHostDriver(int width, int height, float contentScale = 1.0f);

    bool IsWindowed() const override { return false; }
    double GetTime() const override { return m_Now.load(std::memory_order_acquire); }
    void WaitUntil(double time) override;
    int GetRefreshRate() const override { return 60; }
    bool PollEvent(HostEvent& event) override;
    void GetViewSize(int& width, int& height) const override;
    float GetContentScale() const override { return m_ContentScale; }
    bool CreateGLContext(int majorVersion, int width, int height, GLContextHandles& out) override;
    void SwapBuffers() override { ++m_SwapCount; }
    void SetTextInputActive(bool active) override { m_TextInputActive = active; }
    void SetScreenSaverEnabled(bool enabled) override { m_ScreenSaverEnabled = enabled; }
    // Nobody is there to close a view: it is only counted (the text is in
    // the log) and closes at once.
    void PresentMessage(const std::string&, const std::string&) override { ++m_MessageCount; }

    // Queues an event at `time` (its timestamp); events of equal time keep
    // their order. A resize also changes the view size when it comes out.
    void Queue(double time, const HostEvent& event);
    void QueueLifeCycle(double time, HostEventType type);
    void QueuePointer(double time, int64_t finger, int phase, float x, float y, int tapCount = 1);
    void QueueText(double time, const char* text);
    // A key of the keyboard (the engine's key code) going down or up.
    void QueueKey(double time, int keyCode, bool down);
    // Moves the clock on without waiting for a frame.
    void Advance(double seconds) { m_Now.store(GetTime() + seconds, std::memory_order_release); }

    int GetSwapCount() const { return m_SwapCount; }
    bool IsTextInputActive() const { return m_TextInputActive; }
    bool IsScreenSaverEnabled() const { return m_ScreenSaverEnabled; }
    int GetMessageCount() const { return m_MessageCount; }
    // False makes CreateGLContext refuse the version (tests of the API choice).
    void SetGLESAvailable(int majorVersion, bool available);

private:
    struct Pending
    {
        double time;
        HostEvent event;
    };
    std::deque<Pending, StlAllocatorWithLabel<Pending, kMemInput>> m_Events;
    // Moved on the main thread only; read wherever the engine's clock is.
    std::atomic<double> m_Now{0};
    int m_Width;
    int m_Height;
    float m_ContentScale;
    int m_SwapCount = 0;
    bool m_TextInputActive = false;
    bool m_ScreenSaverEnabled = true;
    int m_MessageCount = 0;
    bool m_GLESAvailable[2] = {true, true};
    // The last queued place of each finger, the previous place of its next
    // event; fingers beyond the table start each event where it is.
    struct LastPlace
    {
        int64_t finger;
        float x;
        float y;
        bool used;
    };
    LastPlace m_LastPlaces[16] = {};
};
