/*
 * Plays the app shell for the Metal device: a table of static entry points reaches the live
 * harness through g_Harness and supplies the device, queue and drawable. A frame runs from
 * StartFrame, through the device's own work, to EndFrame, which commits the command buffer with a
 * handler that reports the frame number on completion.
 */
#include "Runtime/GfxDevice/Metal/MetalShellHarness.h"

namespace
{
MetalShellHarness* g_Harness = nullptr;
}

MetalShellHarness::MetalShellHarness(int32_t width, int32_t height, bool systemVersion81OrLater) : m_Width(width), m_Height(height)
{
    g_Harness = this;
    m_MTLDevice = MTLMake<MTLDevice>("Tevlo Metal Stand-in");
    m_Queue = m_MTLDevice->newCommandQueue();
    m_Shell.getDevice = &GetDeviceEntry;
    m_Shell.getCommandQueue = &GetQueueEntry;
    m_Shell.initMainDisplayRendering = &InitDisplayEntry;
    m_Shell.startFrameRendering = &StartFrameRenderingEntry;
    m_Shell.presentMainDisplayFrame = &PresentEntry;
    m_Shell.systemVersion81OrLater = systemVersion81OrLater;
    // The device and queue exist and the table is filled by now, so calls through it find them.
    SetMetalShellInterface(&m_Shell);
    MTLTextureDescriptor d = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatDepth32Float, uint64_t(width),
        uint64_t(height), false);
    m_Depth = m_MTLDevice->newTextureWithDescriptor(d);
    // Depth and stencil are made once and shared by all frames, unlike the colour drawable.
    d.pixelFormat = MTLPixelFormatStencil8;
    m_Stencil = m_MTLDevice->newTextureWithDescriptor(d);
}

MetalShellHarness::~MetalShellHarness()
{
    // The device goes first, while the shell table and g_Harness can still answer it. The
    // context's frame numbers return to 0 because a new harness counts from 1 again.
    DestroyDevice();
    SetMetalShellInterface(nullptr);
    GetMetalContext().device.reset();
    GetMetalContext().commandQueue.reset();
    GetMetalContext().completedFrame.store(0);
    GetMetalContext().currentFrame = 0;
    g_Harness = nullptr;
}

GfxDeviceMetal* MetalShellHarness::CreateDevice()
{
    if (m_Device == nullptr)
        m_Device = CreateGfxDeviceMetal();
    return m_Device;
}

void MetalShellHarness::DestroyDevice()
{
    if (m_Device != nullptr)
        TEVLO_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
}

MTLRef<MTLDevice> MetalShellHarness::GetDeviceEntry() { return g_Harness != nullptr ? g_Harness->m_MTLDevice : nullptr; }
MTLRef<MTLCommandQueue> MetalShellHarness::GetQueueEntry() { return g_Harness != nullptr ? g_Harness->m_Queue : nullptr; }

void MetalShellHarness::InitDisplayEntry(int32_t& w, int32_t& h)
{
    w = g_Harness != nullptr ? g_Harness->m_Width : 0;
    h = g_Harness != nullptr ? g_Harness->m_Height : 0;
}

void MetalShellHarness::StartFrameRenderingEntry()
{
    if (g_Harness != nullptr)
        g_Harness->AcquireDrawable();
}

void MetalShellHarness::PresentEntry()
{
    if (g_Harness == nullptr || !g_Harness->m_Drawable)
        return;
    if (MTLRef<MTLCommandBuffer> buffer = MetalGetCurrentCommandBuffer())
    {
        buffer->presentDrawable(g_Harness->m_Drawable);
        ++g_Harness->m_Presents;
    }
}

void MetalShellHarness::AcquireDrawable()
{
    const int32_t frame = m_FrameCounter.load();
    // Both StartFrame and the shell's start entry come here. A second call in one frame must keep
    // the drawable, or drawing and presenting would use different textures.
    if (m_DrawableFrame == frame && m_Drawable)
        return;
    m_DrawableFrame = frame;
    m_DrawableTexture = m_MTLDevice->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, uint64_t(m_Width), uint64_t(m_Height), false));
    m_Drawable = MTLMake<MTLDrawable>(m_DrawableTexture);
    MetalSurfaceSize size;
    size.width = m_Width;
    size.height = m_Height;
    // The reset carries old textures over, so the new ones are assigned after it.
    MetalInitRenderSurface(&m_ColorSurface, true, 0, 0, size);
    m_ColorSurface.texture = m_DrawableTexture;
    MetalInitRenderSurface(&m_DepthSurface, false, 0, 0, size);
    m_DepthSurface.texture = m_Depth;
    m_DepthSurface.secondTexture = m_Stencil;
}

int32_t MetalShellHarness::StartFrame()
{
    // The counter rises before AcquireDrawable compares against it, which is what yields a new
    // drawable. The first frame is 1.
    const int32_t frame = m_FrameCounter.fetch_add(1) + 1;
    AcquireDrawable();
    MetalStartFrame(&m_ColorSurface, &m_DepthSurface, frame);
    return frame;
}

void MetalShellHarness::EndFrame()
{
    MTLRef<MTLCommandBuffer> buffer = MetalReleaseCurrentCommandBuffer();
    if (!buffer)
        return;
    const int32_t frame = m_FrameCounter.load();
    // The number is captured by value, since the counter may have moved on when the buffer
    // completes. Metal wants handlers added before the commit.
    buffer->addCompletedHandler([frame](MTLCommandBuffer&) { MetalSetCompletedFrame(frame); });
    buffer->commit();
}
