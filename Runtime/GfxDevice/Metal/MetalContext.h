#pragma once
#include <atomic>
#include <cstdint>
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/RenderSurface.h"

// A render surface of the Metal device: the textures a pass attaches.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    UInt32 createFlags = 0; // 0x02 mip maps, 0x04 sRGB, 0x40 placeholder, 0x80 generate mips after rendering
    UInt8 loadHint = 0;     // 2: the next pass need not load the contents
    UInt8 storeHint = 0;    // 1: the next pass need not store them
    UInt8 isColor = 1;
    UInt8 shellOwned = 0;
    MTLRef<MTLTexture> texture;
    // Colour: the single-sample resolve texture of a multisample surface;
    // depth: the stencil texture.
    MTLRef<MTLTexture> secondTexture;
};

enum
{
    kMetalSurfaceMipMaps = 0x02,
    kMetalSurfaceSRGB = 0x04,
    kMetalSurfacePlaceholder = 0x40,
    kMetalSurfaceAutoMips = 0x80,
    kMetalLoadHintDontCare = 2,
    kMetalStoreHintDontCare = 1,
};

// The target the next pass draws into; compared byte for byte.
struct MetalRenderTargetDesc
{
    RenderSurfaceMetal* colors[4];
    RenderSurfaceMetal* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t face;
};

enum MetalPassState
{
    kMetalPassPending = 0,
    kMetalPassOpen = 1,
    kMetalPassEnded = 2,
};

// One per-frame scratch buffer.
struct MetalScratchBuffer
{
    MTLRef<MTLBuffer> buffer;
    int32_t capacity = 0;
    int32_t used = 0;
    int32_t frameNumber = 0;

    // Makes room for size bytes (rounded up to 64) behind what was used;
    // replaces the buffer when it is too small.
    void EnsureCapacity(MTLDevice& device, int32_t size);
    UInt8* WritePosition() const { return buffer ? static_cast<UInt8*>(buffer->contents()) + used : nullptr; }
};

inline int32_t MetalAlign64(int32_t x) { return (x + 63) & ~63; }

// True while frame `tag` may still be on the GPU, given the newest completed
// frame. The difference is taken unsigned so that it stays right when the
// frame counter wraps.
inline bool MetalFrameMayBeInFlight(int32_t tag, int32_t completed) { return int32_t(uint32_t(tag) - uint32_t(completed)) > 0; }

// What the app shell provides (its Metal surfaces and frame protocol). The
// shell installs it; without one no Metal device can be created.
struct MetalShellInterface
{
    MTLRef<MTLDevice> (*getDevice)() = nullptr;
    MTLRef<MTLCommandQueue> (*getCommandQueue)() = nullptr;
    // Rendering set-up of the main display; answers its resolution.
    void (*initMainDisplayRendering)(int32_t& outWidth, int32_t& outHeight) = nullptr;
    // The engine begins a frame: the shell acquires its drawables.
    void (*startFrameRendering)() = nullptr;
    // The device presents: the shell adds presentDrawable: to the frame's
    // command buffer.
    void (*presentMainDisplayFrame)() = nullptr;
    // The system version is 8.1 or later.
    bool systemVersion81OrLater = true;
};
void SetMetalShellInterface(const MetalShellInterface* shell);
const MetalShellInterface* GetMetalShellInterface();

// The process-wide Metal state the device shares with the shell.
struct MetalContext
{
    MTLRef<MTLDevice> device;
    MTLRef<MTLCommandQueue> commandQueue;
    MTLRef<MTLCommandBuffer> commandBuffer;
    MTLRef<MTLRenderCommandEncoder> renderEncoder;
    // Written by the completion handler, which runs on a thread of its own.
    std::atomic<int32_t> completedFrame{0};
    int32_t currentFrame = 0;
    MetalScratchBuffer scratch[3];
    MetalScratchBuffer* currentScratch = &scratch[0];
    MetalRenderTargetDesc target{};
    int32_t passState = kMetalPassPending;
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t scissor[4] = {0, 0, 0, 0};
    RenderSurfaceMetal backBufferColor;
    RenderSurfaceMetal backBufferDepth;
};
MetalContext& GetMetalContext();

// ---- Entry points the shell calls
class GfxDeviceMetal;
GfxDeviceMetal* CreateGfxDeviceMetal();
// Registers CreateGfxDeviceMetal as the creator of renderer 16.
void RegisterGfxDeviceMetal();
void MetalStartFrame(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frameNumber);
void MetalSetCompletedFrame(int32_t frameNumber);
MTLRef<MTLCommandBuffer> MetalGetCurrentCommandBuffer();
MTLRef<MTLCommandBuffer> MetalReleaseCurrentCommandBuffer();
void MetalEndCurrentRenderEncoder();
void MetalSetRenderTargetDescriptor(const MetalRenderTargetDesc& desc);
void MetalSetBackBufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth);

// Surfaces the shell makes for its drawables.
struct MetalSurfaceSize
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    bool shellOwned = true;
};
RenderSurfaceMetal* MetalInitRenderSurface(RenderSurfaceMetal* record, bool isColor, TextureID textureID, UInt32 flags,
    const MetalSurfaceSize& size);
RenderSurfaceMetal* MetalCreatePlaceholderSurface(bool isColor, const MetalSurfaceSize& size);
TextureID MetalRegisterSurfaceTexture(RenderSurfaceMetal* record, const MTLRef<MTLTexture>& texture);
void DestroyRenderSurfaceMetal(RenderSurfaceMetal* record);
