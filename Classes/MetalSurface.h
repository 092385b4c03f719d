#pragma once
#include <atomic>
#include <cstdint>
#include "Classes/DisplaySurface.h"
#include "Platform/Metal/MetalDrawableLayer.h"
#include "Platform/Metal/MetalObjects.h"

// A display's rendering surface under Metal: the view's layer hands out a
// drawable each frame, the engine renders into the drawable's texture (or an
// off-screen target of the rendering size, or a multisampled target that
// resolves into either), and the frame's command buffer presents the
// drawable and is committed with a handler that reports the frame.
struct TevloDisplaySurfaceMTL : TevloDisplaySurfaceBase
{
    CAMetalLayer* layer = nullptr;
    MTLRef<MTLDevice> device;
    MTLRef<MTLCommandQueue> commandQueue;
    MTLRef<MTLDrawable> drawable;
    MTLRef<MTLTexture> screenColorTexture;
    MTLRef<MTLTexture> renderColorTexture;
    MTLRef<MTLTexture> msaaColorTexture;
    MTLRef<MTLTexture> depthTexture;
    MTLRef<MTLTexture> stencilTexture;
    uint32_t colorFormat = 0;
};

// Metal numbers its frames from 1; the counter is shared with the command
// buffers' completion handlers.
extern std::atomic<int32_t> gFrameCounter;

// Metal can multisample: sets gSupportsMSAA.
void InitRenderingMTL();
void CreateSystemRenderingSurfaceMTL(TevloDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(TevloDisplaySurfaceMTL* surface);
// The off-screen target when the render size is not the screen's, and the
// multisampled target with more than one sample.
void CreateRenderingSurfaceMTL(TevloDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(TevloDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(TevloDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(TevloDisplaySurfaceMTL* surface);
// The engine's colour and depth surfaces around the textures.
void CreateTevloRenderBuffersMTL(TevloDisplaySurfaceMTL* surface);
void DestroyTevloRenderBuffersMTL(TevloDisplaySurfaceMTL* surface);
// Applies the recreation rule to the record and rebuilds what it names, in
// the order system, render, depth, engine surfaces. The layer's drawable
// size follows the screen size.
void RecreateSurfaceMTL(TevloDisplaySurfaceMTL* surface, const RenderingSurfaceParams& params);
// Everything the surface made, in the order it was made.
void DestroySurfaceMTL(TevloDisplaySurfaceMTL* surface);

// The frame's drawable (nothing when the layer has none this frame) and the
// engine's surfaces bound to its texture.
void StartFrameRenderingMTL(TevloDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(TevloDisplaySurfaceMTL* surface);
// The engine's frame begins on the main display's surfaces with the next
// frame number; answers it.
int32_t PrepareFrameRenderingMTL(TevloDisplaySurfaceMTL* mainSurface);
// Commits the frame's command buffer with a completion handler that reports
// the frame number; nothing without a command buffer. True when committed.
bool TeardownFrameRenderingMTL();
// Screenshot (when the surface allows them and one is requested: the frame
// the engine drew, before the blit), the blit of an off-screen target to the
// drawable through the device (TevloBlitToSystemMTL: the screen's pair is the
// back buffer and the target meanwhile), and the render delegate's
// frame-resolved hook.
void PreparePresentMTL(TevloDisplaySurfaceMTL* surface);
// The frame's command buffer presents the drawable, when there is one.
void PresentMTL(TevloDisplaySurfaceMTL* surface);

// The shell's side of the Metal device: its device and queue are the
// surface's, the device's frame start acquires the surface's drawable and
// its present hook runs the surface's prepare-present and present, which
// takes the screenshots the player loop would take otherwise. Null
// uninstalls.
void InstallMetalShellSurface(TevloDisplaySurfaceMTL* mainSurface);
