/*
 * Builds one display's Metal textures, wraps them in engine surfaces, and carries each frame from
 * the layer's drawable to the present. RecreateSurfaceMTL makes the textures before the engine
 * surfaces that refer to them, and from then on the presence of renderColorTexture decides the
 * route. Without it the engine's colour surface is bound to the drawable's texture, directly or as
 * the resolve of the multisampled one; with it the engine draws off-screen and PreparePresentMTL
 * blits the result to the screen's pair. Within a frame the drawable must be acquired before the
 * present, and the present recorded before TeardownFrameRenderingMTL commits the command buffer.
 */
#include "Classes/MetalSurface.h"
#include <algorithm>
#include "Classes/RenderPluginDelegate.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/Player/ScreenShot.h"

std::atomic<int32_t> gFrameCounter{0};

namespace
{
// A sample count of 0 or less is read as single-sampled, so a record whose count was never set
// still gives a usable size.
MetalSurfaceSize SizeOf(uint32_t width, uint32_t height, int32_t samples)
{
    MetalSurfaceSize size;
    size.width = int32_t(width);
    size.height = int32_t(height);
    size.samples = std::max(samples, 1);
    return size;
}
MetalSurfaceSize ScreenSize(const TevloDisplaySurfaceMTL& s) { return SizeOf(s.screenWidth, s.screenHeight, 1); }
MetalSurfaceSize RenderSize(const TevloDisplaySurfaceMTL& s) { return SizeOf(s.renderWidth, s.renderHeight, s.sampleCount); }

// Takes the field by reference and nulls it, so a repeated teardown does nothing and a later
// create starts from null.
void DestroyEngineSurface(void*& surface)
{
    if (surface != nullptr)
        TevloDestroySurfaceMTL(surface);
    surface = nullptr;
}

// Tells the two routes apart. The screen's pair of engine surfaces exists only while this holds;
// otherwise the engine's own pair stands for the screen.
bool HasRenderingTarget(const TevloDisplaySurfaceMTL& s) { return s.renderColorTexture != nullptr; }

// Sized by the render size, not the screen's. The device is used unchecked, so callers test it
// first.
MTLRef<MTLTexture> NewTexture(TevloDisplaySurfaceMTL& s, MTLTextureType type, MTLPixelFormat format, int32_t samples)
{
    MTLTextureDescriptor desc;
    desc.textureType = type;
    desc.pixelFormat = format;
    desc.width = s.renderWidth;
    desc.height = s.renderHeight;
    desc.depth = 1;
    desc.arrayLength = 1;
    desc.mipmapLevelCount = 1;
    desc.sampleCount = uint64_t(std::max(samples, 1));
    return s.device->newTextureWithDescriptor(desc);
}

// The pair the engine draws into: its own when both exist, else the screen's.
void EnginePair(const TevloDisplaySurfaceMTL& s, void*& color, void*& depth)
{
    color = s.tevloColorBuffer;
    depth = s.tevloDepthBuffer;
    // The two fall back together, so a colour buffer of one pair is never matched with a depth
    // buffer of the other. The screen's pair may itself be null.
    if (color == nullptr || depth == nullptr)
    {
        color = s.systemColorBuffer;
        depth = s.systemDepthBuffer;
    }
}
} // namespace

void InitRenderingMTL() { gSupportsMSAA.store(true); }

void CreateSystemRenderingSurfaceMTL(TevloDisplaySurfaceMTL* s)
{
    s->screenColorTexture.reset();
    if (s->layer != nullptr)
    {
        s->layer->setPresentsWithTransaction(false);
        s->layer->setDrawsAsynchronously(true);
        s->layer->setBackgroundColor(0, 0, 0, 1);
        s->layer->setDevice(s->device);
        s->layer->setPixelFormat(MTLPixelFormatBGRA8Unorm);
        // A framebuffer-only drawable texture can serve only as a render attachment; turning that
        // off lets the frame also be read or copied.
        s->layer->setFramebufferOnly(false);
        s->layer->setDrawableSize(s->screenWidth, s->screenHeight);
    }
    // Set even without a layer: RecreateSurfaceMTL takes a non-zero format as the sign that this
    // step has already run.
    s->colorFormat = MTLPixelFormatBGRA8Unorm;
}

void DestroySystemRenderingSurfaceMTL(TevloDisplaySurfaceMTL* s) { s->screenColorTexture.reset(); }

void DestroyRenderingSurfaceMTL(TevloDisplaySurfaceMTL* s)
{
    s->renderColorTexture.reset();
    s->msaaColorTexture.reset();
}

void CreateRenderingSurfaceMTL(TevloDisplaySurfaceMTL* s)
{
    // Old targets go first. When the render size returns to the screen's, or the sample count
    // drops to 1, nothing replaces them, and a leftover renderColorTexture would keep the display
    // on the off-screen route.
    DestroyRenderingSurfaceMTL(s);
    if (!s->device)
        return;
    // There are no pixel-buffer texture caches here: a target that would
    // live in one is made with a plain descriptor, as when the cache fails.
    if (s->renderWidth != s->screenWidth || s->renderHeight != s->screenHeight || s->useTextureCache != 0)
    {
        s->renderColorTexture = NewTexture(*s, MTLTextureType2D, MTLPixelFormatBGRA8Unorm, 1);
        s->renderColorTexture->setLabel("targetColorRT");
    }
    // Independent of the target above: with both present the samples resolve into
    // renderColorTexture, with this one alone into the drawable's texture.
    if (s->sampleCount > 1)
    {
        s->msaaColorTexture = NewTexture(*s, MTLTextureType2DMultisample, MTLPixelFormatBGRA8Unorm, s->sampleCount);
        s->msaaColorTexture->setLabel("targetAAColorRT");
    }
}

void CreateSharedDepthbufferMTL(TevloDisplaySurfaceMTL* s)
{
    DestroySharedDepthbufferMTL(s);
    if (!s->device)
        return;
    // Depth and stencil are two separate textures, one format per pass. Both take the colour
    // target's sample count, since Metal wants the attachments of one pass to agree on it.
    for (MTLPixelFormat format : {MTLPixelFormatDepth32Float, MTLPixelFormatStencil8})
    {
        MTLTextureDescriptor desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, s->renderWidth, s->renderHeight, false);
        if (s->sampleCount > 1)
        {
            desc.textureType = MTLTextureType2DMultisample;
            desc.sampleCount = uint64_t(s->sampleCount);
        }
        (format == MTLPixelFormatDepth32Float ? s->depthTexture : s->stencilTexture) = s->device->newTextureWithDescriptor(desc);
    }
}

void DestroySharedDepthbufferMTL(TevloDisplaySurfaceMTL* s)
{
    s->depthTexture.reset();
    s->stencilTexture.reset();
}

// Each create call is handed the surface held so far and its answer replaces the field. Needs the
// colour and depth textures to be in place already.
void CreateTevloRenderBuffersMTL(TevloDisplaySurfaceMTL* s)
{
    const MetalSurfaceSize screen = ScreenSize(*s), render = RenderSize(*s);
    // With multisampling but no off-screen target the resolve texture is still null here;
    // StartFrameRenderingMTL supplies the drawable's texture. The dummy in the last branch
    // likewise holds the place until a drawable arrives.
    if (s->msaaColorTexture)
        s->tevloColorBuffer = TevloCreateColorSurfaceMTL(s->tevloColorBuffer, s->msaaColorTexture, s->renderColorTexture, render);
    else if (s->renderColorTexture)
        s->tevloColorBuffer = TevloCreateColorSurfaceMTL(s->tevloColorBuffer, s->renderColorTexture, nullptr, render);
    else
        s->tevloColorBuffer = TevloCreateDummySurfaceMTL(s->tevloColorBuffer, true, screen);
    s->tevloDepthBuffer = TevloCreateDepthSurfaceMTL(s->tevloDepthBuffer, s->depthTexture, s->stencilTexture, render);
    if (HasRenderingTarget(*s))
    {
        s->systemColorBuffer = TevloCreateDummySurfaceMTL(s->systemColorBuffer, true, screen);
        s->systemDepthBuffer = TevloCreateDummySurfaceMTL(s->systemDepthBuffer, false, screen);
    }
    else
    {
        // Drops the pair left from an earlier off-screen setup, as the drawable now belongs to the
        // engine's own colour surface.
        DestroyEngineSurface(s->systemColorBuffer);
        DestroyEngineSurface(s->systemDepthBuffer);
    }
}

void DestroyTevloRenderBuffersMTL(TevloDisplaySurfaceMTL* s)
{
    DestroyEngineSurface(s->tevloColorBuffer);
    DestroyEngineSurface(s->tevloDepthBuffer);
    DestroyEngineSurface(s->systemColorBuffer);
    DestroyEngineSurface(s->systemDepthBuffer);
}

void RecreateSurfaceMTL(TevloDisplaySurfaceMTL* s, const RenderingSurfaceParams& params)
{
    // The layer's drawable size wins over the recorded screen size whenever it is positive; a
    // missing or unsized layer falls back to the record.
    const float width = s->layer != nullptr && s->layer->drawableWidth() > 0 ? float(s->layer->drawableWidth()) : float(s->screenWidth);
    const float height = s->layer != nullptr && s->layer->drawableHeight() > 0 ? float(s->layer->drawableHeight()) : float(s->screenHeight);
    const SurfaceRecreation r = ApplySurfaceParams(*s, params, width, height, gSupportsMSAA.load(), s->colorFormat != 0);
    if (r.system)
        CreateSystemRenderingSurfaceMTL(s);
    if (r.render)
        CreateRenderingSurfaceMTL(s);
    if (r.depth)
        CreateSharedDepthbufferMTL(s);
    // Has to come last: the engine surfaces are made from the textures the steps above may just
    // have replaced.
    if (r.engineBuffers)
        CreateTevloRenderBuffersMTL(s);
}

void DestroySurfaceMTL(TevloDisplaySurfaceMTL* s)
{
    DestroySystemRenderingSurfaceMTL(s);
    DestroyRenderingSurfaceMTL(s);
    DestroySharedDepthbufferMTL(s);
    DestroyTevloRenderBuffersMTL(s);
    s->drawable.reset();
    // The layer is a plain pointer, forgotten here and not released; the device and queue are
    // counted references.
    s->layer = nullptr;
    s->device.reset();
    s->commandQueue.reset();
}

void StartFrameRenderingMTL(TevloDisplaySurfaceMTL* s)
{
    // The last drawable is let go before the next is asked for, because a layer has only a small
    // pool of them.
    s->drawable.reset();
    if (s->layer != nullptr)
        s->drawable = s->layer->nextDrawable();
    // No drawable this frame: the engine keeps the surfaces it had and
    // nothing is presented for this display.
    if (!s->drawable)
        return;
    s->screenColorTexture = s->drawable->texture();
    // The same three routes as in CreateTevloRenderBuffersMTL, now with a real texture: the
    // drawable becomes the screen's colour surface, the resolve target, or the engine's colour
    // surface itself.
    if (HasRenderingTarget(*s))
        s->systemColorBuffer = TevloCreateColorSurfaceMTL(s->systemColorBuffer, s->screenColorTexture, nullptr, ScreenSize(*s));
    else if (s->msaaColorTexture)
        s->tevloColorBuffer = TevloCreateColorSurfaceMTL(s->tevloColorBuffer, s->msaaColorTexture, s->screenColorTexture, RenderSize(*s));
    else
        s->tevloColorBuffer = TevloCreateColorSurfaceMTL(s->tevloColorBuffer, s->screenColorTexture, nullptr, RenderSize(*s));
    // On the off-screen route PreparePresentMTL leaves the screen's pair as the back buffer, so
    // the engine's pair is put back at each frame start.
    TevloSetBackBufferMTL(s->tevloColorBuffer, s->tevloDepthBuffer);
}

// Belongs after the present: with the drawable gone, PresentMTL has nothing to show.
void EndFrameRenderingMTL(TevloDisplaySurfaceMTL* s)
{
    s->screenColorTexture.reset();
    s->drawable.reset();
}

int32_t PrepareFrameRenderingMTL(TevloDisplaySurfaceMTL* mainSurface)
{
    // fetch_add answers the old value, so the added 1 gives this frame's own number: from 0 the
    // first frame is 1.
    const int32_t frame = gFrameCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
    void* color = nullptr;
    void* depth = nullptr;
    EnginePair(*mainSurface, color, depth);
    TevloStartFrameMTL(color, depth, frame);
    return frame;
}

bool TeardownFrameRenderingMTL()
{
    MTLRef<MTLCommandBuffer> buffer = TevloEndFrameMTL();
    if (!buffer)
        return false;
    // Copied into the handler by value, since the counter may have moved on by the time the GPU
    // finishes. Read before the next PrepareFrameRenderingMTL, it is still this frame's number.
    const int32_t frame = gFrameCounter.load(std::memory_order_acquire);
    // Metal accepts completion handlers only before the commit.
    buffer->addCompletedHandler([frame](MTLCommandBuffer&) { TevloFrameCompletedMTL(frame); });
    buffer->commit();
    return true;
}

void PreparePresentMTL(TevloDisplaySurfaceMTL* s)
{
    // The frame as the engine drew it, before any blit to the screen.
    if (s->screenshotEnabled != 0 && TevloIsScreenshotRequested())
    {
        void* color = nullptr;
        void* depth = nullptr;
        EnginePair(*s, color, depth);
        TevloSetRenderTargetMTL(color, depth);
        TevloTakeScreenshot();
    }
    // The engine already drew into, or resolved to, the drawable's texture, so only the hook is
    // left to run.
    if (!HasRenderingTarget(*s))
    {
        CallRenderDelegate(RenderHook::kFrameResolved);
        return;
    }
    // Without the screen's pair there is nothing to draw the frame onto:
    // reported, and the frame is not blitted (the present goes on).
    if (s->systemColorBuffer == nullptr || s->systemDepthBuffer == nullptr)
    {
        AssertString("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        return;
    }
    TevloSetBackBufferMTL(s->systemColorBuffer, s->systemDepthBuffer);
    TevloSetRenderTargetMTL(s->systemColorBuffer, s->systemDepthBuffer);
    // Goes from render size to screen size, so a 960x540 target is stretched over a 1920x1080
    // screen.
    TevloBlitToSystemMTL(s->renderColorTexture, int(s->renderWidth), int(s->renderHeight), int(s->screenWidth), int(s->screenHeight));
    CallRenderDelegate(RenderHook::kFrameResolved);
}

void PresentMTL(TevloDisplaySurfaceMTL* s)
{
    if (!s->drawable)
        return;
    // The present is recorded into the buffer, not carried out here, and so must precede its
    // commit.
    if (MTLRef<MTLCommandBuffer> buffer = MetalGetCurrentCommandBuffer())
        buffer->presentDrawable(s->drawable);
}

namespace
{
// Not owned. The callbacks below capture nothing and read this pointer at each call, so a new
// surface takes effect at once and null gives empty answers.
TevloDisplaySurfaceMTL* g_MainSurfaceMTL = nullptr;
// Static because the device side is handed its address and calls through it later.
MetalShellInterface g_ShellMTL;
} // namespace

// The surface must outlive its installation; pass null before destroying it.
void InstallMetalShellSurface(TevloDisplaySurfaceMTL* mainSurface)
{
    g_MainSurfaceMTL = mainSurface;
    // The present takes the screenshots (PreparePresentMTL), not the player
    // loop before it.
    SetScreenShotsTakenByPresent(mainSurface != nullptr);
    if (mainSurface == nullptr)
    {
        SetMetalShellInterface(nullptr);
        return;
    }
    g_ShellMTL.getDevice = [] { return g_MainSurfaceMTL != nullptr ? g_MainSurfaceMTL->device : MTLRef<MTLDevice>(); };
    g_ShellMTL.getCommandQueue = [] { return g_MainSurfaceMTL != nullptr ? g_MainSurfaceMTL->commandQueue : MTLRef<MTLCommandQueue>(); };
    g_ShellMTL.initMainDisplayRendering = [](int32_t& width, int32_t& height) {
        width = g_MainSurfaceMTL != nullptr ? int32_t(g_MainSurfaceMTL->screenWidth) : 0;
        height = g_MainSurfaceMTL != nullptr ? int32_t(g_MainSurfaceMTL->screenHeight) : 0;
    };
    g_ShellMTL.startFrameRendering = [] {
        if (g_MainSurfaceMTL != nullptr)
            StartFrameRenderingMTL(g_MainSurfaceMTL);
    };
    g_ShellMTL.presentMainDisplayFrame = [] {
        if (g_MainSurfaceMTL == nullptr)
            return;
        // The blit and the screenshot come before the present, which shows whatever the drawable
        // holds by then.
        PreparePresentMTL(g_MainSurfaceMTL);
        PresentMTL(g_MainSurfaceMTL);
    };
    SetMetalShellInterface(&g_ShellMTL);
}
