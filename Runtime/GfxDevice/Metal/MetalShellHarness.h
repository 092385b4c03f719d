#pragma once
#include <atomic>
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

// Stands in for the app shell's Metal surfaces: one device and queue, a new
// drawable each frame, and command buffers whose completion the caller
// drives (CompleteFrames), so that reuse of in-flight memory can be tested.
// One harness at a time; it installs itself as the shell.
class MetalShellHarness
{
public:
    explicit MetalShellHarness(int32_t width = 100, int32_t height = 100, bool systemVersion81OrLater = true);
    ~MetalShellHarness();
    MetalShellHarness(const MetalShellHarness&) = delete;
    MetalShellHarness& operator=(const MetalShellHarness&) = delete;

    // Creates the device through the shell's entry points (the harness
    // destroys it).
    GfxDeviceMetal* CreateDevice();
    void DestroyDevice();
    GfxDeviceMetal* GetDevice() const { return m_Device; }

    // The shell's prepare step: a drawable, then the engine frame with the
    // next frame number. Returns that number.
    int32_t StartFrame();
    // The shell's end step: the frame's command buffer gets a completion
    // handler that reports the frame, and is committed.
    void EndFrame();
    // One whole frame: StartFrame, BeginFrame, body, EndFrame, PresentFrame,
    // EndFrame of the shell.
    template<class Body>
    int32_t RunFrame(Body body)
    {
        const int32_t n = StartFrame();
        m_Device->BeginFrame();
        body(*m_Device);
        m_Device->EndFrame();
        m_Device->PresentFrame();
        EndFrame();
        return n;
    }
    // Lets the "GPU" finish the oldest committed frames (all when negative).
    int CompleteFrames(int count = -1) { return m_MTLDevice->completeCommittedBuffers(count); }

    void SetSystemVersion81OrLater(bool later) { m_Shell.systemVersion81OrLater = later; }
    MTLDevice& GetMTLDevice() { return *m_MTLDevice; }
    const MTLRef<MTLTexture>& GetDrawableTexture() const { return m_DrawableTexture; }
    int32_t GetFrameCounter() const { return m_FrameCounter.load(); }
    int GetPresentCount() const { return m_Presents; }

private:
    static MTLRef<MTLDevice> GetDeviceEntry();
    static MTLRef<MTLCommandQueue> GetQueueEntry();
    static void InitDisplayEntry(int32_t& w, int32_t& h);
    static void StartFrameRenderingEntry();
    static void PresentEntry();
    void AcquireDrawable();

    MetalShellInterface m_Shell;
    MTLRef<MTLDevice> m_MTLDevice;
    MTLRef<MTLCommandQueue> m_Queue;
    MTLRef<MTLTexture> m_DrawableTexture;
    MTLRef<MTLDrawable> m_Drawable;
    MTLRef<MTLTexture> m_Depth;
    MTLRef<MTLTexture> m_Stencil;
    RenderSurfaceMetal m_ColorSurface;
    RenderSurfaceMetal m_DepthSurface;
    std::atomic<int32_t> m_FrameCounter{0};
    int32_t m_DrawableFrame = -1;
    int32_t m_Width, m_Height;
    int m_Presents = 0;
    GfxDeviceMetal* m_Device = nullptr;
};
