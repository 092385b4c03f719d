/*
 * Runs the engine's device interface on Metal, using a device and command queue that the host
 * shell supplies. Most setters record values and dirty flags; PrepareDraw later opens the render
 * pass, picks programs, looks up cached pipeline and depth-stencil objects, has BeforeDrawCall
 * write the constants and sends changed state to the encoder. A pass goes from pending to open to
 * ended, and an ended one refuses draws until a new target is set. MetalContext holds the command
 * buffer, encoder, target and frame numbers that the free functions share with the one device in
 * g_Instance.
 */
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/GpuProgramSet.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/Half.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The shell's table is kept by pointer and not copied, so it must stay alive while it is
// installed. Its callbacks may be null and are tested before each call here.
const MetalShellInterface* g_Shell = nullptr;
// Set by the constructor and cleared by the destructor. The free functions called by the shell
// test it, so they do nothing to a device that does not exist yet or is already gone.
GfxDeviceMetal* g_Instance = nullptr;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Matrices are column-major: the element at a row and column sits at column * 4 + row, and the
// result is a times b, so b is applied to a vector first. The sum is built in a local array, which
// lets out be the same array as a or b.
void Multiply(const float* a, const float* b, float* out)
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    std::memcpy(out, r, sizeof(r));
}

// The local copy makes an in-place transpose possible, which BeforeDrawCall relies on when it
// passes the same matrix as input and output.
void Transpose(const float* m, float* out)
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[row * 4 + c] = m[c * 4 + row];
    std::memcpy(out, r, sizeof(r));
}

// Inverse of an affine matrix (upper 3 x 3 and translation).
void InvertAffine(const float* m, float* out)
{
    // The letters name the 3 x 3 part row by row, a b c then d e f then g h i, although memory
    // holds it column by column. The inverse below is the matrix of cofactors, transposed and
    // divided by the determinant.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // A flattened object (one axis scaled to 0) has determinant 0. It gets the identity, so that
    // no infinities or NaNs reach the shader constants.
    if (det == 0.0f || !std::isfinite(det))
    {
        std::memcpy(out, kIdentity, sizeof(kIdentity));
        return;
    }
    const float s = 1.0f / det;
    float r[16] = {};
    r[0] = (e * i - f * h) * s, r[4] = (c * h - b * i) * s, r[8] = (b * f - c * e) * s;
    r[1] = (f * g - d * i) * s, r[5] = (a * i - c * g) * s, r[9] = (c * d - a * f) * s;
    r[2] = (d * h - e * g) * s, r[6] = (b * g - a * h) * s, r[10] = (a * e - b * d) * s;
    // The inverse translation is the negated old translation passed through the inverted 3 x 3
    // part. A scale of 2 with translation (4, 0, 0) gives a scale of 0.5 and a translation of
    // -(0.5 * 4) = -2.
    for (int row = 0; row < 3; ++row)
        r[12 + row] = -(r[row] * m[12] + r[4 + row] * m[13] + r[8 + row] * m[14]);
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof(r));
}

void ScaleUpper3x3(float* m, float s)
{
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[c * 4 + row] *= s;
}

// Bounds-checked lookup. The count is given by hand at each call and must match the length of the
// table, so adding an entry to a table means changing its count as well.
template<class T>
T Table(const T* table, int count, int32_t value, T fallback)
{
    return value >= 0 && value < count ? table[value] : fallback;
}

// Enumerations of state records come from data: out-of-range values map to
// the neutral ones.
MTLBlendFactor ToMetalBlendFactor(int32_t v, MTLBlendFactor fallback)
{
    // The caller chooses the fallback because the neutral factor differs by side: One for a source
    // and Zero for a destination, which together write the source colour unchanged.
    static const MTLBlendFactor t[] = {MTLBlendFactorZero, MTLBlendFactorOne, MTLBlendFactorDestinationColor, MTLBlendFactorSourceColor,
        MTLBlendFactorOneMinusDestinationColor, MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceColor,
        MTLBlendFactorDestinationAlpha, MTLBlendFactorOneMinusDestinationAlpha, MTLBlendFactorSourceAlphaSaturated,
        MTLBlendFactorOneMinusSourceAlpha};
    return Table(t, 11, v, fallback);
}
MTLBlendOperation ToMetalBlendOp(int32_t v)
{
    static const MTLBlendOperation t[] = {MTLBlendOperationAdd, MTLBlendOperationSubtract, MTLBlendOperationReverseSubtract,
        MTLBlendOperationMin, MTLBlendOperationMax};
    return Table(t, 5, v, MTLBlendOperationAdd);
}
MTLCompareFunction ToMetalCompare(int32_t v)
{
    // Codes 0 and 8 both mean Always, and so does a code outside the table: an unknown comparison
    // lets pixels through instead of hiding them.
    static const MTLCompareFunction t[] = {MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionLess,
        MTLCompareFunctionEqual, MTLCompareFunctionLessEqual, MTLCompareFunctionGreater, MTLCompareFunctionNotEqual,
        MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways};
    return Table(t, 9, v, MTLCompareFunctionAlways);
}
MTLStencilOperation ToMetalStencilOp(int32_t v)
{
    static const MTLStencilOperation t[] = {MTLStencilOperationKeep, MTLStencilOperationZero, MTLStencilOperationReplace,
        MTLStencilOperationIncrementClamp, MTLStencilOperationDecrementClamp, MTLStencilOperationInvert, MTLStencilOperationIncrementWrap,
        MTLStencilOperationDecrementWrap};
    return Table(t, 8, v, MTLStencilOperationKeep);
}
MTLCullMode ToMetalCull(int32_t v)
{
    static const MTLCullMode t[] = {MTLCullModeNone, MTLCullModeFront, MTLCullModeBack};
    return Table(t, 3, v, MTLCullModeNone);
}

// Width and height of the current target at its mip level: colour 0, or
// the depth surface of a depth-only target.
void TargetSize(const MetalRenderTargetDesc& t, int32_t& w, int32_t& h)
{
    const RenderSurfaceMetal* s = t.colors[0] != nullptr ? t.colors[0] : t.depth;
    w = h = 0;
    if (s == nullptr)
        return;
    // The clamp keeps the shift below the width of the integer, where shifting would be undefined.
    // The lower bound of 1 matches how mip sizes end: a 1024 x 256 surface at level 9 is 2 x 1,
    // although 256 >> 9 is 0.
    const int shift = std::clamp(t.mipLevel, 0, 30);
    w = std::max(s->width >> shift, 1);
    h = std::max(s->height >> shift, 1);
}

// The queue is fetched from the shell on each call, but a buffer is made only when none is held.
// Repeated calls within a frame therefore keep recording into the same buffer, and the first call
// after MetalReleaseCurrentCommandBuffer starts a new one.
void AcquireCommandBuffer()
{
    MetalContext& c = GetMetalContext();
    if (g_Shell != nullptr && g_Shell->getCommandQueue != nullptr)
        c.commandQueue = g_Shell->getCommandQueue();
    if (!c.commandBuffer && c.commandQueue)
        c.commandBuffer = c.commandQueue->commandBuffer();
}

const char* const kMetalClassNames[14] = {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor"};
}

GfxDeviceMetal* GetMetalDeviceInstance() { return g_Instance; }

void SetMetalShellInterface(const MetalShellInterface* shell) { g_Shell = shell; }
const MetalShellInterface* GetMetalShellInterface() { return g_Shell; }

MetalContext& GetMetalContext()
{
    // Created on first use and not deleted here, so the context outlives the device. That is why
    // the device's destructor empties its members one by one.
    static MetalContext* context = TEVLO_NEW(MetalContext, kMemGfxDevice)();
    return *context;
}

// ---- Creation

GfxDeviceMetal* CreateGfxDeviceMetal()
{
    if (g_Shell == nullptr)
        return nullptr;
    int32_t width = 0, height = 0;
    // The shell fills in the size through references; without this callback both stay 0 and
    // creation still goes on.
    if (g_Shell->initMainDisplayRendering != nullptr)
        g_Shell->initMainDisplayRendering(width, height);
    ConsolePrintf("Init: screen size %ix%i\n", width, height);
    MTLRef<MTLDevice> device = g_Shell->getDevice != nullptr ? g_Shell->getDevice() : nullptr;
    if (!device)
        return nullptr;
    // The device must be in the context before the constructor runs, since the constructor reads
    // its name, hands it to the constant ring and creates buffers from it.
    GetMetalContext().device = device;
    return TEVLO_NEW(GfxDeviceMetal, kMemGfxDevice)();
}

void RegisterGfxDeviceMetal()
{
    SetGfxDeviceCreator(kGfxRendererMetal, []() -> GfxDevice* { return CreateGfxDeviceMetal(); });
    SetMetalGpuProgramFactory(MetalGpuProgramFactory);
}

void GfxDeviceMetal::InitCaps()
{
    ConsolePrintf("Initializing Metal device caps\n");
    GraphicsCaps& caps = gGraphicsCaps;
    caps.rendererName = GetMTLDevice().name();
    caps.vendorName = "Apple";
    caps.versionName = caps.fullVersion = caps.driverVersion = "Metal";
    caps.shaderLevel = 30;
    caps.videoMemoryMB = 128.0f;
    caps.lightLimit = 8;
    caps.anisotropyLimit = 16;
    caps.textureUnitLimit = caps.textureCoordLimit = caps.textureImageUnitLimit = 16;
    caps.textureSizeLimit = caps.cubeMapSizeLimit = caps.renderbufferSizeLimit = 4096;
    caps.colorAttachmentLimit = 4;
    // These codes are added to the defaults from GraphicsCapsValues, where 0 to 14 are already
    // true; code 9 is then taken out again. The order matters only for codes in both groups, but
    // each index must stay below kTexFormatSupportCount.
    for (int f : {14, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
        caps.textureFormatSupported[f] = true;
    caps.textureFormatSupported[9] = false;
    // Codes 7 and 9 have been true since construction, so after this loop 10 is the one
    // render-texture code left unsupported.
    for (int f : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        if (f < kRenderTextureFormatCount)
            caps.renderTextureFormatSupported[f] = true;
    caps.has3DTexture = caps.hasRenderTexture = true;
    caps.npotTextureSupport = caps.npotRenderTextureSupport = 2;
    caps.maxMRTFlag = 0;
    caps.hasAnisotropy = caps.hasMipLodBias = caps.hasMipMaxLevel = caps.hasBlendMinMax = caps.hasSRGB = true;
    caps.hasHalfFloatVertex = caps.hasShadowSamplers = caps.hasDepthTexture = true;
    // Together with shader level 30, render textures and the depth format set above, these two
    // flags meet the fixed conditions in UpdateDerivedFlags, so on this device the memory size
    // alone decides about deferred lighting.
    caps.hasPackedDepthStencil = caps.hasDepthStencilTexture = true;
}

GfxDeviceMetal::GfxDeviceMetal()
{
    m_Renderer = kGfxRendererMetal;
    m_UsesOpenGLTextureCoords = false;
    g_Instance = this;
    MetalContext& context = GetMetalContext();
    m_RendererName = context.device->name();
    InitCaps();
    m_ConstantRing.SetDevice(context.device.get());
    m_ConstantRing.Reset();
    // A missing class is reported but does not stop construction, so the log names each absent one
    // in a single run.
    for (const char* name : kMetalClassNames)
        if (!MTLBundleHasClassNamed(name))
            ErrorString(FormatString("Metal: class %s not found", name));
    // The back-buffer records live in the context and may hold values from an earlier device, so
    // they are reset before use. They have no textures yet; MetalSetBackBufferSurfaces brings
    // those in at the start of a frame.
    for (RenderSurfaceMetal* s : {&context.backBufferColor, &context.backBufferDepth})
    {
        *s = RenderSurfaceMetal();
        s->samples = 1;
        s->shellOwned = 1;
        s->backBuffer = true;
    }
    context.backBufferColor.isColor = 1;
    context.backBufferDepth.isColor = 0;
    context.backBufferDepth.colorSurface = false;
    m_BackBufferColor = &context.backBufferColor;
    m_BackBufferDepth = &context.backBufferDepth;
    std::memcpy(m_World, kIdentity, sizeof(m_World));
    std::memcpy(m_WorldView, kIdentity, sizeof(m_WorldView));
    std::memcpy(m_DeviceProjection, kIdentity, sizeof(m_DeviceProjection));
    InvalidateState();
    ResetFrameStats();
    m_MaxBufferedFrames = -1;
    // Sixteen bytes, one vector of four ones, that BindDefaultAttributeBuffer binds at vertex
    // buffer index 5.
    const float ones[4] = {1, 1, 1, 1};
    m_DefaultAttributeBuffer = GetMTLDevice().newBufferWithBytes(ones, sizeof(ones), 0);
    m_FogBuffer = GetMTLDevice().newBufferWithLength(32768, 0);
    if (m_FogBuffer)
        m_FogBuffer->setLabel("FogConstantBuffer");
    for (float& v : m_LastFogValues)
        v = -1.0f;
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    MetalContext& context = GetMetalContext();
    // The context survives this object, so the GPU objects it refers to have to be released here
    // or they would stay alive without a device. The current-scratch pointer goes back to the
    // first entry and not to null.
    for (MetalScratchBuffer& s : context.scratch)
        s = MetalScratchBuffer();
    context.currentScratch = &context.scratch[0];
    if (m_DynamicVBO != nullptr)
        TEVLO_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_VertexDescriptors.clear();
    m_ImmediateDescriptors.clear();
    m_ConstantRing.Reset();
    m_SamplerCache.clear();
    context.renderEncoder.reset();
    context.commandBuffer.reset();
    context.target = MetalRenderTargetDesc{};
    context.passState = kMetalPassPending;
    context.backBufferColor = RenderSurfaceMetal();
    context.backBufferDepth = RenderSurfaceMetal();
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // The generated programs are owned by these maps. An entry is null when its source failed to
    // compile, hence the test.
    for (auto& [key, program] : m_FFVertexPrograms)
        if (program != nullptr)
            TEVLO_DELETE(program, kMemShader);
    for (auto& [key, program] : m_FFFragmentPrograms)
        if (program != nullptr)
            TEVLO_DELETE(program, kMemShader);
    // A newer device may already have registered itself, and its pointer must not be wiped by the
    // older one going away.
    if (g_Instance == this)
        g_Instance = nullptr;
}

void* GfxDeviceMetal::GetNativeGfxDevice() { return GetMetalContext().device.get(); }

// ---- Frames

void GfxDeviceMetal::SetFrameNumber(int32_t frameNumber)
{
    MetalContext& c = GetMetalContext();
    // This acquire load pairs with the release store in MetalSetCompletedFrame, which may run on
    // another thread, so what that thread wrote before the store is visible here.
    const int32_t completed = c.completedFrame.load(std::memory_order_acquire);
    m_ConstantRing.SetCompletedFrame(completed);
    m_ConstantRing.SetFrame(frameNumber);
    // Three scratch buffers take turns: frames 6, 7 and 8 use entries 0, 1 and 2, and frame 9
    // comes back to 0. The unsigned conversion keeps the index in range for a negative frame
    // number too.
    MetalScratchBuffer& s = c.scratch[uint32_t(frameNumber) % 3u];
    // When the frame that last used this entry may still be in flight, a capacity of 0 says that
    // the old buffer has no room, so its bytes are not overwritten while the GPU can still read
    // them. The test must come before the entry's frame number is replaced.
    if (MetalFrameMayBeInFlight(s.frameNumber, completed))
        s.capacity = 0;
    s.frameNumber = frameNumber;
    s.used = 0;
    c.currentScratch = &s;
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->SetFrame(frameNumber, completed);
    // BeginFrame compares this number with the last one it saw to tell a new frame from a repeated
    // call.
    c.currentFrame = frameNumber;
}

void MetalStartFrame(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, int32_t frameNumber)
{
    GfxDeviceMetal* device = g_Instance;
    if (device == nullptr)
        return;
    AcquireCommandBuffer();
    MetalSetBackBufferSurfaces(color, depth);
    MetalContext& c = GetMetalContext();
    // The hints are set after the surfaces were copied, because the copy would overwrite them.
    // They let the first pass of the frame skip loading the old contents; BeginRenderPass then
    // resets them, so a second pass on the back buffer keeps what the first one drew.
    c.backBufferColor.loadHint = kMetalLoadHintDontCare;
    c.backBufferDepth.loadHint = kMetalLoadHintDontCare;
    RenderSurfaceHandle colorHandle = &c.backBufferColor;
    device->SetRenderTargets(1, &colorHandle, &c.backBufferDepth, 0, 0);
    device->SetFrameNumber(frameNumber);
}

// The context is updated even when there is no device, so a device created later starts from the
// right completed frame.
void MetalSetCompletedFrame(int32_t frameNumber)
{
    GetMetalContext().completedFrame.store(frameNumber, std::memory_order_release);
    if (g_Instance != nullptr)
        g_Instance->SetCompletedFrame(frameNumber);
}

MTLRef<MTLCommandBuffer> MetalGetCurrentCommandBuffer() { return GetMetalContext().commandBuffer; }

// The caller takes over the buffer and the context is left without one. An open encoder is not
// ended here, and Metal requires that before a commit, so MetalEndCurrentRenderEncoder has to be
// called first.
MTLRef<MTLCommandBuffer> MetalReleaseCurrentCommandBuffer()
{
    MTLRef<MTLCommandBuffer> b = std::move(GetMetalContext().commandBuffer);
    GetMetalContext().commandBuffer.reset();
    return b;
}

void MetalEndCurrentRenderEncoder()
{
    if (g_Instance != nullptr)
        g_Instance->EndCurrentRenderEncoder();
}

void MetalSetRenderTargetDescriptor(const MetalRenderTargetDesc& desc)
{
    if (g_Instance != nullptr)
        g_Instance->SetRenderTargetDescriptor(desc);
}

void MetalSetBackBufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth)
{
    MetalContext& c = GetMetalContext();
    // The contents are copied into the context's own records, so render targets that point at
    // those records stay valid while the shell changes the textures behind them. Null keeps the
    // current surface, and passing the record itself is skipped as a copy onto itself.
    if (color != nullptr && color != &c.backBufferColor)
        c.backBufferColor = *color;
    if (depth != nullptr && depth != &c.backBufferDepth)
        c.backBufferDepth = *depth;
}

void GfxDeviceMetal::BeginFrame()
{
    MetalContext& c = GetMetalContext();
    // BeginFrame can run several times for one frame number; the shell is told once for each new
    // number, while the command buffer is checked on every call.
    if (c.currentFrame != m_LastFrameSeen)
    {
        if (g_Shell != nullptr && g_Shell->startFrameRendering != nullptr)
            g_Shell->startFrameRendering();
        m_LastFrameSeen = c.currentFrame;
    }
    m_InsideFrame = true;
    AcquireCommandBuffer();
}

void GfxDeviceMetal::PresentFrame()
{
    // Metal wants each encoder ended before its command buffer is committed, so the pass is closed
    // before the shell presents. The recorded state is dropped afterwards because the next encoder
    // starts with nothing bound.
    EndCurrentRenderEncoder();
    if (g_Shell != nullptr && g_Shell->presentMainDisplayFrame != nullptr)
        g_Shell->presentMainDisplayFrame();
    InvalidateState();
}

// ---- Passes and targets

void GfxDeviceMetal::EndCurrentRenderEncoder()
{
    MetalContext& c = GetMetalContext();
    // A pending pass has no encoder to end and stays pending, so a target that was set but not yet
    // drawn to is still usable after this call.
    if (c.passState != kMetalPassOpen)
        return;
    if (c.renderEncoder)
        c.renderEncoder->endEncoding();
    c.renderEncoder.reset();
    RenderSurfaceMetal* color = c.target.colors[0];
    // Mipmaps are built for colour target 0 when its surface has both mip flags. This has to
    // follow endEncoding, since a command buffer allows one active encoder at a time and the blit
    // needs its own.
    if (color != nullptr && color->texture && (color->createFlags & kMetalSurfaceMipMaps) && (color->createFlags & kMetalSurfaceAutoMips) &&
        c.commandBuffer)
        if (MTLRef<MTLBlitCommandEncoder> blit = c.commandBuffer->blitCommandEncoder())
        {
            blit->generateMipmapsForTexture(color->texture);
            blit->endEncoding();
        }
    // The surfaces may be destroyed once the pass is over, so the context lets go of them. With
    // the state at ended, Clear and EnsureRenderPass report an error instead of drawing until a
    // target is set again.
    c.target.colors[0] = nullptr;
    c.target.depth = nullptr;
    c.passState = kMetalPassEnded;
}

void GfxDeviceMetal::SetRenderTargetDescriptor(const MetalRenderTargetDesc& desc)
{
    EndCurrentRenderEncoder();
    MetalContext& c = GetMetalContext();
    // No encoder is made yet. The pass waits as pending until the first clear or draw, which lets
    // a clear become the load action of the pass instead of a drawn quad.
    c.target = desc;
    c.passState = kMetalPassPending;
    int32_t w, h;
    TargetSize(desc, w, h);
    // A new target starts with viewport and scissor covering all of it at its mip level. Callers
    // that want a smaller area must therefore set it after the target, not before.
    const int32_t rect[4] = {0, 0, w, h};
    std::memcpy(c.viewport, rect, sizeof(rect));
    std::memcpy(c.scissor, rect, sizeof(rect));
}

void GfxDeviceMetal::SetRenderTargets(int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel,
    int32_t face)
{
    MetalRenderTargetDesc desc;
    // The whole struct is zeroed, padding included, because the test below compares raw bytes.
    // Leftover bytes would make equal targets look different and split the pass for nothing.
    std::memset(&desc, 0, sizeof(desc));
    desc.colorCount = std::clamp(count, 0, int32_t(kMaxSupportedRenderTargets));
    for (int i = 0; i < desc.colorCount; ++i)
        desc.colors[i] = colorHandles != nullptr ? static_cast<RenderSurfaceMetal*>(colorHandles[i]) : nullptr;
    desc.depth = static_cast<RenderSurfaceMetal*>(depthHandle);
    desc.mipLevel = std::max(mipLevel, 0);
    desc.face = std::clamp(face, 0, 5);
    MetalContext& c = GetMetalContext();
    // Setting the same target again keeps the current pass and its state. An ended pass is the
    // exception: its encoder is gone, so even an equal target has to go through the full change.
    if (std::memcmp(&desc, &c.target, sizeof(desc)) == 0 && c.passState != kMetalPassEnded)
        return;
    m_Stats.AddRenderTargetChange();
    InvalidateState();
    SetRenderTargetDescriptor(desc);
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index) const
{
    const MetalContext& c = GetMetalContext();
    // A bad index gives null and does not read past the colour array.
    return index >= 0 && index < kMaxSupportedRenderTargets ? c.target.colors[index] : nullptr;
}
RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface() const { return GetMetalContext().target.depth; }

int32_t GfxDeviceMetal::GetCurrentTargetWidth() const
{
    int32_t w, h;
    TargetSize(GetMetalContext().target, w, h);
    return w;
}
int32_t GfxDeviceMetal::GetCurrentTargetHeight() const
{
    int32_t w, h;
    TargetSize(GetMetalContext().target, w, h);
    return h;
}

// A new Metal encoder has no buffers, textures or pipeline bound, so the caches that skip repeated
// binds must forget what the previous encoder had. The value -1 matches no real buffer offset, and
// the two dirty flags make the next draw send raster and depth-stencil state again.
void GfxDeviceMetal::ResetEncoderBindings()
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_BoundVertexBuffers[s].reset();
        m_BoundVertexOffsets[s] = -1;
    }
    m_LastPipeline = nullptr;
    m_LastPipelineSet = false;
    for (auto& kind : m_BoundTextures)
        for (TextureID& t : kind)
            t = -1;
    m_RasterDirty = m_DepthStencilDirty = true;
}

// Turns the pending target into an open encoder. Clear flags, surface hints and sample counts
// decide how each attachment is loaded and stored; a missing command buffer or encoder leaves the
// pass state unchanged, so callers have to check that state and not assume success.
void GfxDeviceMetal::BeginRenderPass(UInt32 flags, const float color[4], int32_t stencil, float depth)
{
    MetalContext& c = GetMetalContext();
    AcquireCommandBuffer();
    if (!c.commandBuffer)
    {
        ErrorString("Metal: no command buffer to begin a render pass in");
        return;
    }
    MTLRenderPassDescriptor pass = MTLRenderPassDescriptor::renderPassDescriptor();
    const MetalRenderTargetDesc& t = c.target;
    for (int i = 0; i < t.colorCount; ++i)
    {
        RenderSurfaceMetal* s = t.colors[i];
        if (s == nullptr || !s->texture)
            continue;
        MTLRenderPassColorAttachmentDescriptor& a = pass.colorAttachments[i];
        a.texture = s->texture;
        a.slice = uint64_t(t.face);
        a.clearColor = MTLClearColorMake(color[0], color[1], color[2], color[3]);
        a.level = uint64_t(t.mipLevel);
        // A requested clear wins over the hint, and the hint wins over the default, which is to
        // load the old contents. A surface whose contents matter must therefore not carry the
        // don't-care hint when its pass begins.
        a.loadAction = (flags & kGfxClearColor) ? MTLLoadActionClear : s->loadHint == kMetalLoadHintDontCare ? MTLLoadActionDontCare : MTLLoadActionLoad;
        // A colour surface with two or more samples is resolved into its second texture at the end
        // of the pass. For a depth surface, further down, the second texture is the stencil
        // attachment instead.
        if (s->samples >= 2)
        {
            a.storeAction = MTLStoreActionMultisampleResolve;
            a.resolveTexture = s->secondTexture;
        }
        else
            a.storeAction = s->storeHint == kMetalStoreHintDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
        // Hints hold for one pass. If they stayed set, the next pass on this surface would throw
        // away contents that it should keep.
        s->loadHint = s->storeHint = 0;
    }
    if (RenderSurfaceMetal* d = t.depth)
    {
        // Multisampled depth is dropped at the end of the pass whatever the hint says, so it
        // cannot be read afterwards or continued in a later pass. Depth and stencil share the one
        // store action.
        const MTLStoreAction store = (d->storeHint == kMetalStoreHintDontCare || d->samples >= 2) ? MTLStoreActionDontCare : MTLStoreActionStore;
        const MTLLoadAction hinted = d->loadHint == kMetalLoadHintDontCare ? MTLLoadActionDontCare : MTLLoadActionLoad;
        if (d->texture)
        {
            pass.depthAttachment.texture = d->texture;
            pass.depthAttachment.slice = uint64_t(t.face);
            pass.depthAttachment.clearDepth = depth;
            pass.depthAttachment.loadAction = (flags & kGfxClearDepth) ? MTLLoadActionClear : hinted;
            pass.depthAttachment.storeAction = store;
        }
        if (d->secondTexture)
        {
            pass.stencilAttachment.texture = d->secondTexture;
            pass.stencilAttachment.slice = uint64_t(t.face);
            // Stencil has eight bits: 256 becomes 0 and -1 becomes 255.
            pass.stencilAttachment.clearStencil = uint32_t(stencil) & 0xFF;
            pass.stencilAttachment.loadAction = (flags & kGfxClearStencil) ? MTLLoadActionClear : hinted;
            pass.stencilAttachment.storeAction = store;
        }
        d->loadHint = d->storeHint = 0;
    }
    c.renderEncoder = c.commandBuffer->renderCommandEncoderWithDescriptor(pass);
    if (!c.renderEncoder)
        return;
    c.passState = kMetalPassOpen;
    // This must come after the encoder exists and before anything is bound to it, or the caches
    // would describe the encoder before it.
    ResetEncoderBindings();
    // The recorded viewport and scissor are sent now because SetViewport and SetScissorRect store
    // their values without an encoder while the pass is pending.
    MTLViewport v;
    v.originX = c.viewport[0], v.originY = c.viewport[1], v.width = c.viewport[2], v.height = c.viewport[3], v.znear = 0.0, v.zfar = 1.0;
    c.renderEncoder->setViewport(v);
    MTLScissorRect r;
    // Negative values are raised to 0 before the conversion; as an unsigned 64-bit number, -5
    // would become an enormous origin.
    r.x = uint64_t(std::max(c.scissor[0], 0)), r.y = uint64_t(std::max(c.scissor[1], 0));
    r.width = uint64_t(std::max(c.scissor[2], 0)), r.height = uint64_t(std::max(c.scissor[3], 0));
    c.renderEncoder->setScissorRect(r);
}

// Draw paths call this first. An open pass is used as it is, a pending one is opened here, and an
// ended one is refused, because its surfaces have been let go. False means there is no encoder to
// draw with.
bool GfxDeviceMetal::EnsureRenderPass()
{
    MetalContext& c = GetMetalContext();
    if (c.passState == kMetalPassOpen && c.renderEncoder)
        return true;
    if (c.passState == kMetalPassEnded)
    {
        ErrorString("Metal: draw refused: the render pass was ended and no new render target was set");
        return false;
    }
    const float black[4] = {0, 0, 0, 0};
    // With no clear flags the colour, stencil and depth values given here have no effect; the
    // attachments are loaded or left undefined as their hints say.
    BeginRenderPass(0, black, 0, 1.0f);
    return c.passState == kMetalPassOpen;
}

void GfxDeviceMetal::Clear(UInt32 clearFlags, const float color[4], float depth, int32_t stencil)
{
    MetalContext& c = GetMetalContext();
    // Load actions apply when a pass begins, so an open pass has to be cleared by drawing.
    // Clearing right after setting a target takes the cheaper last branch.
    if (c.passState == kMetalPassOpen)
        ClearWithQuad(clearFlags, color, depth);
    else if (c.passState == kMetalPassEnded)
        ErrorString("Metal: clear refused: the render pass was ended and no new render target was set");
    else
        BeginRenderPass(clearFlags, color, stencil, depth);
}

void GfxDeviceMetal::ClearWithQuad(UInt32 flags, const float color[4], float depth)
{
    // A quad over the whole target with the clear colour and depth; every
    // state it touches is put back afterwards.
    const DeviceBlendState* blend = m_CurrentBlend;
    const DeviceDepthState* depthState = m_CurrentDepth;
    const DeviceStencilState* stencil = m_CurrentStencil;
    const int32_t stencilRef = m_StencilRef;
    const DeviceRasterState* raster = m_CurrentRaster;
    GpuProgramMetal* programs[kShaderTypeCount];
    const GpuProgramParameters* params[kShaderTypeCount];
    bool active[kShaderTypeCount];
    std::memcpy(programs, m_Programs, sizeof(programs));
    std::memcpy(params, m_Params, sizeof(params));
    std::memcpy(active, m_ActivePrograms, sizeof(active));
    float world[16], view[16], projection[16];
    std::memcpy(world, m_World, sizeof(world));
    std::memcpy(view, GetViewMatrix(), sizeof(view));
    std::memcpy(projection, GetProjectionMatrix(), sizeof(projection));
    const bool lighting = m_LightingOn;
    const int32_t stages = m_TextureStageCount;
    const GfxFogParams fog = m_FogParams;
    float ffColor[4];
    std::memcpy(ffColor, m_BuiltinParamValues.vectors[kShaderVecFFColor], sizeof(ffColor));

    BlendStateDesc b;
    // The quad is drawn even when colour is not to be cleared; a write mask of 0 then leaves the
    // colour targets as they are while depth is written.
    b.renderTargetWriteMask = (flags & kGfxClearColor) ? 15 : 0;
    DepthStateDesc d;
    d.depthWrite = (flags & kGfxClearDepth) != 0;
    // Always lets the quad replace depth values that are nearer than the clear depth.
    d.depthFunc = kFuncAlways;
    RasterStateDesc r;
    r.cullMode = kCullOff;
    SetBlendState(CreateBlendState(b), 0.0f);
    SetDepthState(CreateDepthState(d));
    SetStencilState(CreateStencilState(StencilStateDesc()), 0);
    SetRasterState(CreateRasterState(r));
    // With no programs set, PrepareDraw falls back to the generated fixed-function ones. Lighting,
    // texture stages and fog are switched off as well, so that the plain colour reaches the target
    // unchanged.
    for (int k = 0; k < kShaderTypeCount; ++k)
        m_Programs[k] = nullptr, m_Params[k] = nullptr, m_ActivePrograms[k] = false;
    m_LightingOn = false;
    m_TextureStageCount = 0;
    m_FogParams.fogMode = kFogDisabled;
    SetColor(color);
    SetProjectionMatrix(kIdentity);
    SetViewMatrix(kIdentity);
    // The clear depth runs from 0 to 1 and the vertex coordinate from -1 to 1: depth 0 gives -1,
    // 0.25 gives -0.5 and 1 gives 1.
    const float z = depth * 2.0f - 1.0f;
    ImmediateBegin(kPrimitiveQuads);
    ImmediateVertex(-1, -1, z);
    ImmediateVertex(-1, 1, z);
    ImmediateVertex(1, 1, z);
    ImmediateVertex(1, -1, z);
    ImmediateEnd();

    std::memcpy(m_Programs, programs, sizeof(programs));
    std::memcpy(m_Params, params, sizeof(params));
    std::memcpy(m_ActivePrograms, active, sizeof(active));
    m_LightingOn = lighting;
    m_TextureStageCount = stages;
    m_FogParams = fog;
    SetColor(ffColor);
    // The world matrix has to be restored last, because SetViewMatrix resets it to the identity.
    SetProjectionMatrix(projection);
    SetViewMatrix(view);
    SetWorldMatrix(world);
    if (blend != nullptr)
        SetBlendState(blend, m_BuiltinParamValues.vectors[kShaderVecFFAlphaTestRef][0]);
    m_CurrentBlend = blend;
    m_CurrentDepth = depthState;
    m_CurrentStencil = stencil;
    m_StencilRef = stencilRef;
    m_CurrentRaster = raster;
    // The record pointers were written straight into the members, past the setters that would
    // notice a change, so both flags are raised by hand to have the next draw send the old state
    // again.
    m_RasterDirty = m_DepthStencilDirty = true;
}

// ---- Simple state

void GfxDeviceMetal::InvalidateState()
{
    // Vertices of an unfinished immediate batch are thrown away with the rest. After this call a
    // draw without new state gets generated programs and the neutral depth record, and its raster
    // settings are not sent until a raster record is set.
    m_ImmediateVertices.clear();
    m_CurrentVertex = MetalImmediateVertex{};
    m_CurrentBlend = nullptr;
    m_CurrentRaster = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_RasterDirty = m_DepthStencilDirty = true;
    for (int k = 0; k < kShaderTypeCount; ++k)
    {
        m_Programs[k] = nullptr;
        m_Params[k] = nullptr;
        m_ActivePrograms[k] = false;
    }
    m_FFBound = false;
    ResetEncoderBindings();
    m_StencilRef = -1;
    m_TextureStageCount = 0;
    for (MetalTextureUnitState& u : m_TextureUnits)
        u.Reset();
    m_TexGenPositionMask = 0;
    m_TexGenNormalMask = 0;
    m_FogParams.fogMode = kFogUnknown;
    m_FogParams.color[0] = m_FogParams.color[1] = m_FogParams.color[2] = m_FogParams.color[3] = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    // The device projection is worked out again from the unconverted matrix kept in the built-in
    // values. Converting the already converted copy would apply the device adjustment twice.
    std::memcpy(m_DeviceProjection, m_BuiltinParamValues.matrices[kShaderMatProj], sizeof(m_DeviceProjection));
    CalculateDeviceProjection(m_DeviceProjection, false, false);
    // The winding chosen in PrepareDraw depends on the inversion, and so does the choice of
    // stencil faces in GetDepthStencilState.
    m_RasterDirty = m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    // A changed value marks the raster state dirty, because this flag takes part in choosing the
    // front-face winding.
    if (m_UserBackface != enable)
        m_RasterDirty = true;
    m_UserBackface = enable;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (m_Wireframe != wire)
        m_RasterDirty = true;
    m_Wireframe = wire;
}

void GfxDeviceMetal::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_World, matrix, sizeof(m_World));
    // The product with the view matrix is put off until someone needs it, so several changes
    // before a draw cost one multiplication.
    m_WorldViewDirty |= 1;
}

void GfxDeviceMetal::SetViewMatrix(const float matrix[16])
{
    m_WorldViewDirty |= 3;
    SetBuiltinViewMatrix(matrix);
    // Setting a view also resets the world matrix. Code that sets both must set the view first, or
    // its world matrix is lost.
    std::memcpy(m_World, kIdentity, sizeof(m_World));
}

void GfxDeviceMetal::SetProjectionMatrix(const float matrix[16])
{
    SetBuiltinProjectionMatrix(matrix);
    // Two forms are kept: the matrix as given, in the built-in values, and the device form, which
    // BeforeDrawCall multiplies into the model-view-projection matrix.
    std::memcpy(m_DeviceProjection, matrix, sizeof(m_DeviceProjection));
    CalculateDeviceProjection(m_DeviceProjection, false, false);
}

void GfxDeviceMetal::UpdateWorldView() const
{
    if (m_WorldViewDirty == 0)
        return;
    // The world matrix is applied first and the view second. Any dirty bit leads here, and both
    // are cleared together.
    Multiply(m_BuiltinParamValues.matrices[kShaderMatView], m_World, m_WorldView);
    m_WorldViewDirty = 0;
}

void GfxDeviceMetal::GetWorldViewMatrix(float outMatrix[16]) const
{
    UpdateWorldView();
    std::memcpy(outMatrix, m_WorldView, sizeof(m_WorldView));
}

void GfxDeviceMetal::SetNormalizationBackface(int32_t mode, bool oddNegativeScale)
{
    m_NormalizationMode = mode;
    if (m_Mirroring != oddNegativeScale)
        m_RasterDirty = true;
    m_Mirroring = oddNegativeScale;
}

void GfxDeviceMetal::SetFFLighting(bool on, bool separateSpecular, int32_t colorMaterial)
{
    m_LightingOn = on;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterial = colorMaterial;
}

void GfxDeviceMetal::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4],
    float shininess)
{
    std::memcpy(m_FFMaterial.ambient, ambient, sizeof(float) * 4);
    std::memcpy(m_FFMaterial.diffuse, diffuse, sizeof(float) * 4);
    std::memcpy(m_FFMaterial.specular, specular, sizeof(float) * 4);
    std::memcpy(m_FFMaterial.emission, emissive, sizeof(float) * 4);
    // Alpha is fixed at 1 for ambient, specular and emission; diffuse keeps the alpha it was
    // given.
    m_FFMaterial.ambient[3] = m_FFMaterial.specular[3] = m_FFMaterial.emission[3] = 1.0f;
    // Shininess from 0 to 1 becomes an exponent from 0 to 128, so 0.5 gives 64 and 3 gives 128.
    // NaN is handled apart because std::clamp would hand it through: its comparisons with NaN are
    // false.
    m_FFMaterial.shininess = (std::isnan(shininess) ? 0.0f : std::clamp(shininess, 0.0f, 1.0f)) * 128.0f;
}

void GfxDeviceMetal::SetColor(const float color[4]) { std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFColor], color, sizeof(float) * 4); }

void GfxDeviceMetal::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    MetalContext& c = GetMetalContext();
    c.viewport[0] = x, c.viewport[1] = y, c.viewport[2] = width, c.viewport[3] = height;
    // The values are stored in any case; they go to the encoder now if a pass is open, and
    // otherwise when BeginRenderPass opens one.
    if (c.passState == kMetalPassOpen && c.renderEncoder)
    {
        MTLViewport v;
        v.originX = x, v.originY = y, v.width = width, v.height = height, v.znear = 0.0, v.zfar = 1.0;
        c.renderEncoder->setViewport(v);
    }
}

void GfxDeviceMetal::GetViewport(int32_t out[4]) const { std::memcpy(out, GetMetalContext().viewport, sizeof(int32_t) * 4); }

void GfxDeviceMetal::SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    MetalContext& c = GetMetalContext();
    c.scissor[0] = x, c.scissor[1] = y, c.scissor[2] = width, c.scissor[3] = height;
    m_ScissorEnabled = true;
    if (c.passState == kMetalPassOpen && c.renderEncoder)
    {
        MTLScissorRect r;
        r.x = uint64_t(std::max(x, 0)), r.y = uint64_t(std::max(y, 0)), r.width = uint64_t(std::max(width, 0)),
        r.height = uint64_t(std::max(height, 0));
        c.renderEncoder->setScissorRect(r);
    }
}

void GfxDeviceMetal::DisableScissor()
{
    // Metal has no switch for the scissor test, so turning it off means a rectangle as large as
    // the target. The flag is cleared last because SetScissorRect sets it.
    int32_t w, h;
    TargetSize(GetMetalContext().target, w, h);
    SetScissorRect(0, 0, w, h);
    m_ScissorEnabled = false;
}

void GfxDeviceMetal::GetScissorRect(int32_t out[4]) const { std::memcpy(out, GetMetalContext().scissor, sizeof(int32_t) * 4); }

void GfxDeviceMetal::DisableLights(int32_t startLight)
{
    const int32_t limit = std::min<int32_t>(gGraphicsCaps.lightLimit, kMaxSupportedVertexLights);
    // The start index becomes the number of active lights, which the fixed-function key uses.
    // SetLight does not change this count, so lights set at or above it are not counted.
    m_LightCount = std::clamp(startLight, 0, limit);
    for (int i = m_LightCount; i < limit; ++i)
    {
        // Unused lights get a black colour and a direction instead of a position (w = 0), so a
        // program that still reads them adds nothing for them.
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, 0, 0, 0, 0);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + i, 0, 0, 1, 0);
    }
}

void GfxDeviceMetal::SetLight(int32_t light, const GfxVertexLight& data)
{
    if (light < 0 || light >= std::min<int32_t>(gGraphicsCaps.lightLimit, kMaxSupportedVertexLights))
        return;
    m_LightTypes[light] = data.type;
    SetupVertexLightParams(light, data);
}

void GfxDeviceMetal::SetAmbient(const float ambient[4])
{
    std::memcpy(m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient], ambient, sizeof(float) * 4);
}

// ---- State objects

template<class Map, class Desc>
static auto* FindOrInsert(Map& map, const Desc& desc)
{
    // Equal descriptions share one record, so the setters can compare pointers to find out whether
    // state changed. The map holds unique_ptr, which keeps each record at its address when the map
    // grows; callers get a borrowed pointer.
    auto it = map.find(desc);
    if (it == map.end())
    {
        using State = typename Map::mapped_type::element_type;
        it = map.emplace(desc, std::unique_ptr<State>(new State(desc))).first;
    }
    return it->second.get();
}

const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const BlendStateDesc& s) { return FindOrInsert(m_BlendStates, s); }
const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const DepthStateDesc& s) { return FindOrInsert(m_DepthStates, s); }
const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const StencilStateDesc& s) { return FindOrInsert(m_StencilStates, s); }
const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const RasterStateDesc& s) { return FindOrInsert(m_RasterStates, s); }

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // No dirty flag is needed for blending: the record is part of the pipeline key, and
    // PrepareDraw looks the pipeline up on every draw.
    m_CurrentBlend = state;
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFAlphaTestRef, alphaRef, alphaRef, alphaRef, alphaRef);
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_CurrentRaster)
    {
        m_CurrentRaster = state;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_CurrentDepth)
    {
        m_CurrentDepth = state;
        m_DepthStencilDirty = true;
    }
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference value counts as a change of its own, since PrepareDraw sends it together with
    // the depth-stencil object.
    if (state != m_CurrentStencil || stencilRef != m_StencilRef)
    {
        m_CurrentStencil = state;
        m_StencilRef = stencilRef;
        m_DepthStencilDirty = true;
    }
}

void GfxDeviceMetal::SetVertexBuffer(const MTLRef<MTLBuffer>& buffer, int32_t offset, int32_t stream)
{
    // The pass has to be opened before the comparison below. Opening one empties the binding
    // cache, and a match found earlier would leave the new encoder without this buffer.
    if (stream < 0 || stream >= kMaxVertexStreams || !EnsureRenderPass())
        return;
    MTLRenderCommandEncoder* encoder = GetEncoder();
    if (m_BoundVertexBuffers[stream] == buffer && m_BoundVertexOffsets[stream] == offset)
        return;
    m_BoundVertexBuffers[stream] = buffer;
    m_BoundVertexOffsets[stream] = offset;
    // Stream 0 goes to buffer index 1, stream 1 to index 2 and so on.
    encoder->setVertexBuffer(buffer, uint64_t(offset), uint64_t(stream) + 1);
}

void GfxDeviceMetal::BindDefaultAttributeBuffer()
{
    if (!EnsureRenderPass())
        return;
    if (MTLRenderCommandEncoder* encoder = GetEncoder())
        encoder->setVertexBuffer(m_DefaultAttributeBuffer, 0, 5);
}

MTLRef<MTLRenderPipelineState> GfxDeviceMetal::GetPipelineState(const MetalPipelineKey& key)
{
    auto it = m_PipelineCache.find(key);
    if (it != m_PipelineCache.end())
        return it->second;
    MTLRenderPipelineDescriptor d;
    d.depthAttachmentPixelFormat = MTLPixelFormat(key.depthFormat);
    d.stencilAttachmentPixelFormat = MTLPixelFormat(key.stencilFormat);
    d.sampleCount = uint64_t(key.sampleCount);
    const int colorCount = GetMetalContext().target.colorCount;
    for (int i = 0; i < colorCount && i < 4; ++i)
    {
        MTLRenderPipelineColorAttachmentDescriptor& a = d.colorAttachments[i];
        a.pixelFormat = MTLPixelFormat(key.colorFormats[i]);
        // An attachment without a format is absent and keeps the descriptor's defaults.
        if (key.blend != nullptr && a.pixelFormat != MTLPixelFormatInvalid)
        {
            const BlendStateDesc& b = key.blend->sourceState;
            // Blending counts as off only for a plain overwrite of all four channels. A partial
            // write mask turns it on even with the factors One and Zero, because the mask is set
            // inside the branch below; with those factors the colour itself comes out unchanged.
            a.blendingEnabled = !(b.srcBlend == kBlendOne && b.dstBlend == kBlendZero && b.srcBlendAlpha == kBlendOne &&
                b.dstBlendAlpha == kBlendZero && b.blendOp == kBlendOpAdd && b.blendOpAlpha == kBlendOpAdd && b.renderTargetWriteMask == 15);
            if (a.blendingEnabled)
            {
                a.rgbBlendOperation = ToMetalBlendOp(b.blendOp);
                a.alphaBlendOperation = ToMetalBlendOp(b.blendOpAlpha);
                a.sourceRGBBlendFactor = ToMetalBlendFactor(b.srcBlend, MTLBlendFactorOne);
                a.sourceAlphaBlendFactor = ToMetalBlendFactor(b.srcBlendAlpha, MTLBlendFactorOne);
                a.destinationRGBBlendFactor = ToMetalBlendFactor(b.dstBlend, MTLBlendFactorZero);
                a.destinationAlphaBlendFactor = ToMetalBlendFactor(b.dstBlendAlpha, MTLBlendFactorZero);
                a.writeMask = UInt32(b.renderTargetWriteMask) & 15;
            }
        }
    }
    // The function chosen depends on the fog mode, which is why the mode is part of the key. The
    // cast is needed because the key holds const pointers.
    d.vertexFunction = const_cast<GpuProgramMetal*>(key.vertexProgram)->GetFunctionForFog(key.fogMode);
    d.fragmentFunction = const_cast<GpuProgramMetal*>(key.fragmentProgram)->GetFunctionForFog(key.fogMode);
    d.vertexDescriptor = static_cast<const MetalVertexDescriptorEntry*>(key.vertexDescriptor)->descriptor;
    std::unique_ptr<MTLError> error;
    MTLRef<MTLRenderPipelineState> state = GetMTLDevice().newRenderPipelineStateWithDescriptor(d, &error);
    if (error)
        ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
            error->localizedFailureReason().c_str());
    // A failed build is cached as well. The error is printed once, and later draws with this key
    // get the empty state at once instead of compiling again.
    m_PipelineCache[key] = state;
    return state;
}

MTLRef<MTLDepthStencilState> GfxDeviceMetal::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    auto it = m_DepthStencilCache.find(key);
    if (it != m_DepthStencilCache.end())
        return it->second;
    std::shared_ptr<MTLStencilDescriptor> front, back;
    if (key.stencil != nullptr)
    {
        const StencilStateDesc& s = key.stencil->sourceState;
        auto make = [&](int32_t func, int32_t fail, int32_t zfail, int32_t pass) {
            auto d = std::make_shared<MTLStencilDescriptor>();
            d->stencilCompareFunction = ToMetalCompare(func);
            d->stencilFailureOperation = ToMetalStencilOp(fail);
            d->depthFailureOperation = ToMetalStencilOp(zfail);
            d->depthStencilPassOperation = ToMetalStencilOp(pass);
            d->readMask = s.readMask;
            d->writeMask = s.writeMask;
            return d;
        };
        // A compare code of 0 means that this face has no stencil test, and its descriptor stays
        // null. Front and back are decided separately.
        if (s.stencilFuncFront != 0)
            front = make(s.stencilFuncFront, s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilPassOpFront);
        if (s.stencilFuncBack != 0)
            back = make(s.stencilFuncBack, s.stencilFailOpBack, s.stencilZFailOpBack, s.stencilPassOpBack);
    }
    MTLDepthStencilDescriptor d;
    d.depthCompareFunction = ToMetalCompare(key.depth->sourceState.depthFunc);
    d.depthWriteEnabled = key.depth->sourceState.depthWrite;
    // Without a shell the newer system is assumed. On an older one an inverted projection swaps
    // the two faces here, so the inversion flag has to be part of the cache key.
    const bool system81 = g_Shell == nullptr || g_Shell->systemVersion81OrLater;
    if (!system81 && key.invertProjection)
        std::swap(front, back);
    d.frontFaceStencil = front;
    d.backFaceStencil = back;
    // The number is the cache size before this object is added, so the first one is labelled #0.
    d.label = FormatString("DepthState_#%i", int(m_DepthStencilCache.size()));
    MTLRef<MTLDepthStencilState> state = GetMTLDevice().newDepthStencilStateWithDescriptor(d);
    m_DepthStencilCache[key] = state;
    return state;
}

// Brings the encoder fully up to date for one draw. False means that nothing may be drawn, for
// example because the pass was refused or a program or pipeline failed to build.
bool GfxDeviceMetal::PrepareDraw(const MetalVertexDescriptorEntry* entry, const ChannelBindings& channels)
{
    if (entry == nullptr || !EnsureRenderPass())
        return false;
    MetalContext& c = GetMetalContext();
    m_VertexColor = channels.GetSource(kVertexCompColor) == kShaderChannelColor;
    // Only programs set from outside use the fog mode here, and only modes 1 to 3. Generated
    // programs do not mark their stage active; their fog mode goes into the fixed-function key
    // instead.
    const int32_t fogMode = (m_ActivePrograms[kShaderVertex] && m_FogParams.fogMode > 0 && m_FogParams.fogMode <= 3) ? m_FogParams.fogMode : 0;
    // Generated programs are picked again on every fixed-function draw: a colour, material, light or stage change
    // between two such draws would otherwise keep the first draw's program and constants.
    if (m_Programs[kShaderVertex] == nullptr || m_Programs[kShaderFragment] == nullptr || m_FFBound)
        SetupFixedFunctionPrograms(channels);
    // A program that failed to build draws nothing.
    if (m_Programs[kShaderVertex] == nullptr || m_Programs[kShaderFragment] == nullptr)
        return false;
    // Without a depth record the neutral one is used.
    if (m_CurrentDepth == nullptr)
    {
        m_CurrentDepth = CreateDepthState(DepthStateDesc());
        m_DepthStencilDirty = true;
    }
    MetalPipelineKey key;
    // Zeroing the key covers padding and unused colour slots, so two keys filled with the same
    // values have the same bytes and no stale data can set them apart in the cache.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = m_Programs[kShaderVertex];
    key.fragmentProgram = m_Programs[kShaderFragment];
    key.vertexDescriptor = entry;
    key.blend = m_CurrentBlend;
    const MetalRenderTargetDesc& t = c.target;
    for (int i = 0; i < t.colorCount && i < 4; ++i)
        key.colorFormats[i] = t.colors[i] != nullptr && t.colors[i]->texture ? int32_t(t.colors[i]->texture->pixelFormat()) : 0;
    key.depthFormat = t.depth != nullptr && t.depth->texture ? int32_t(t.depth->texture->pixelFormat()) : 0;
    key.stencilFormat = t.depth != nullptr && t.depth->secondTexture ? int32_t(t.depth->secondTexture->pixelFormat()) : 0;
    key.fogMode = fogMode;
    key.sampleCount = t.colors[0] != nullptr ? t.colors[0]->samples : t.depth != nullptr ? t.depth->samples : 1;
    // The sample count of the texture itself replaces the one in the surface record, since the
    // pipeline has to match what is really attached. Colour 0 is asked first, and depth only when
    // there is no colour texture.
    if (t.colors[0] != nullptr && t.colors[0]->texture)
        key.sampleCount = int32_t(t.colors[0]->texture->sampleCount());
    else if (t.depth != nullptr && t.depth->texture)
        key.sampleCount = int32_t(t.depth->texture->sampleCount());
    key.depthWrite = m_CurrentDepth->sourceState.depthWrite ? 1 : 0;
    key.hasStencil = key.stencilFormat != 0;
    MTLRef<MTLRenderPipelineState> pipeline = GetPipelineState(key);
    // A pipeline that failed to build draws nothing (its error was printed
    // when it was made).
    if (!pipeline)
        return false;
    // The constants are written and bound once it is certain that there is a pipeline to draw
    // with.
    BeforeDrawCall(false);
    MTLRenderCommandEncoder* encoder = GetEncoder();
    if (encoder == nullptr)
        return false;
    // Draws in a row with the same pipeline skip this call. The separate flag tells a fresh
    // encoder apart from one that already has a pipeline.
    if (!m_LastPipelineSet || pipeline.get() != m_LastPipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        m_LastPipeline = pipeline.get();
        m_LastPipelineSet = true;
    }
    // The flag is cleared here and set again by the setters and by each new encoder, so a run of
    // draws with the same state does one lookup.
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        MetalDepthStencilKey dk;
        std::memset(&dk, 0, sizeof(dk));
        dk.depth = m_CurrentDepth;
        dk.stencil = m_CurrentStencil;
        dk.invertProjection = m_InvertProjectionMatrix ? 1 : 0;
        m_LastDepthStencil = GetDepthStencilState(dk);
        encoder->setDepthStencilState(m_LastDepthStencil);
        encoder->setStencilReferenceValue(uint32_t(m_StencilRef));
    }
    // Without a raster record the flag stays set, and the settings go out with the first draw that
    // has one.
    if (m_RasterDirty && m_CurrentRaster != nullptr)
    {
        m_RasterDirty = false;
        const RasterStateDesc& r = m_CurrentRaster->sourceState;
        const MTLCullMode cull = ToMetalCull(r.cullMode);
        encoder->setCullMode(cull);
        // Each of the three flags flips the winding. With none set, (true == false) gives
        // clockwise; mirroring alone, (false == false), gives counter-clockwise; mirroring plus an
        // inverted projection, (false == true), gives clockwise again. Without culling it stays
        // clockwise.
        const bool ccw = cull != MTLCullModeNone && ((m_UserBackface == m_Mirroring) == m_InvertProjectionMatrix);
        encoder->setFrontFacingWinding(ccw ? MTLWindingCounterClockwise : MTLWindingClockwise);
        encoder->setDepthBias(float(r.depthBias), r.slopeScaledDepthBias, 0.0f);
        encoder->setTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    if (fogMode > 0)
    {
        // Both stages read the same fog buffer; the fragment part starts 16 bytes after the vertex
        // part.
        encoder->setVertexBuffer(m_FogBuffer, uint64_t(m_FogWriteOffset), 6);
        encoder->setFragmentBuffer(m_FogBuffer, uint64_t(m_FogWriteOffset) + 16, 1);
    }
    return true;
}

// ---- Programs and constants

void GfxDeviceMetal::SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
    const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const paramsBuffer[kShaderTypeCount])
{
    m_ImmediateChannels = channels != nullptr ? *channels : ChannelBindings();
    m_FFBound = false;
    EnsureRenderPass();
    // All stages reserve their space between BeginBlock and EndBlock, and the programs are applied
    // in a second loop afterwards, so no program writes its constants before the whole block is
    // laid out.
    m_ConstantRing.BeginBlock();
    for (int k = kShaderVertex; k < kShaderTypeCount; ++k)
    {
        // A program made for another device type fails the cast and is treated as missing, which
        // sends the draw to the generated programs.
        GpuProgramMetal* program = programs != nullptr ? dynamic_cast<GpuProgramMetal*>(programs[k]) : nullptr;
        m_Programs[k] = program;
        m_Params[k] = params != nullptr ? params[k] : nullptr;
        m_ActivePrograms[k] = program != nullptr;
        if (program != nullptr && m_Params[k] != nullptr && !m_Params[k]->GetConstantBuffers().empty())
            m_ConstantRing.Reserve(k, m_Params[k]->GetConstantBuffers()[0].size);
    }
    m_ConstantRing.EndBlock();
    for (int k = kShaderVertex; k < kShaderTypeCount; ++k)
        if (m_Programs[k] != nullptr && m_Params[k] != nullptr)
            m_Programs[k]->ApplyGpuProgram(*m_Params[k], paramsBuffer != nullptr ? paramsBuffer[k] : nullptr);
}

bool GfxDeviceMetal::IsShaderActive(ShaderType type) const { return type >= 0 && type < kShaderTypeCount && m_ActivePrograms[type]; }

void GfxDeviceMetal::DestroySubProgram(GpuProgramSet* set)
{
    // Program sets belong to the shader system, which frees this one when we
    // return: no stage may keep its program or parameter list bound.
    if (set == nullptr)
        return;
    for (int k = kShaderVertex; k < kShaderTypeCount; ++k)
    {
        bool fromSet = m_Programs[k] != nullptr && static_cast<GpuProgram*>(m_Programs[k]) == set->program;
        // The parameter lists are compared too, in all fog slots, because a stage can hold one of
        // them even if its program does not match. Program, parameters and active flag are then
        // dropped together.
        for (const GpuProgramParameters* p : set->params)
            fromSet = fromSet || (p != nullptr && p == m_Params[k]);
        if (!fromSet)
            continue;
        m_Programs[k] = nullptr;
        m_Params[k] = nullptr;
        m_ActivePrograms[k] = false;
    }
}

void GfxDeviceMetal::BeforeDrawCall(bool)
{
    // Several of the matrices below read the world-view product directly, so it has to be current
    // before the loop.
    UpdateWorldView();
    if (!EnsureRenderPass())
        return;
    MTLRenderCommandEncoder* encoder = GetEncoder();
    const float invScale = GetObjectInverseScale();
    for (int k = kShaderVertex; k < kShaderTypeCount; ++k)
    {
        if (m_Programs[k] == nullptr || m_Params[k] == nullptr)
            continue;
        int32_t size = 0;
        UInt8* block = m_ConstantRing.StageData(k, size);
        const BuiltinShaderParamIndices& indices = m_Params[k]->GetBuiltinParams();
        for (int i = 0; i < kShaderInstanceMatCount && block != nullptr; ++i)
        {
            const int32_t at = indices.entries[i].gpuIndex;
            // A negative index means that the program does not use this matrix. A matrix takes 64
            // bytes, so in a block of 256 the last offset that fits is 192.
            if (at < 0 || at + 64 > size)
                continue;
            float m[16];
            switch (i)
            {
            case kShaderInstanceMatMVP: Multiply(m_DeviceProjection, m_WorldView, m); break;
            case kShaderInstanceMatMV: std::memcpy(m, m_WorldView, sizeof(m)); break;
            case kShaderInstanceMatM: std::memcpy(m, m_World, sizeof(m)); break;
            case kShaderInstanceMatInvM:
            {
                float w[16];
                std::memcpy(w, m_World, sizeof(w));
                // Mode 1 takes a uniform scale out before inverting. For an object scaled by 2 the
                // factor is 0.5, and the inverse is then that of a pure rotation with translation.
                if (m_NormalizationMode == 1)
                    ScaleUpper3x3(w, invScale);
                InvertAffine(w, m);
                break;
            }
            case kShaderInstanceMatTransMV: Transpose(m_WorldView, m); break;
            // Normals need the transposed inverse to stay at right angles to the surface when the
            // scale differs between axes.
            case kShaderInstanceMatInvTransMV:
            {
                float w[16];
                std::memcpy(w, m_WorldView, sizeof(w));
                if (m_NormalizationMode == 1)
                    ScaleUpper3x3(w, invScale);
                InvertAffine(w, m);
                Transpose(m, m);
                break;
            }
            case kShaderInstanceMatNormalMatrix:
                std::memcpy(m, m_WorldView, sizeof(m));
                // Normals are directions, so the translation is removed.
                m[12] = m[13] = m[14] = 0.0f;
                if (m_NormalizationMode == 1)
                    ScaleUpper3x3(m, invScale);
                break;
            default:
            {
                // The remaining entries are texture matrices, one for each unit. The identity is
                // put in first, so units beyond the stage count and unknown modes still write a
                // valid matrix.
                const int u = i - kShaderInstanceMatTexture0;
                std::memcpy(m, kIdentity, sizeof(m));
                if (u >= m_TextureStageCount)
                    break;
                const MetalTextureUnitState& unit = m_TextureUnits[u];
                switch (unit.texGen)
                {
                case 3: Multiply(unit.matrix, m_WorldView, m); break;
                case 4:
                case 5:
                {
                    std::memcpy(m, m_WorldView, sizeof(m));
                    // The length of the first column stands for the scale of the whole matrix.
                    // With a uniform scale of 2 the length is 2, and dividing the first three
                    // columns leaves the rotation; a zero length skips the division.
                    const float len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
                    if (len > 0.0f)
                        for (int e = 0; e < 12; ++e)
                            m[e] /= len;
                    m[12] = m[13] = m[14] = 0.0f;
                    break;
                }
                case 0:
                case 1:
                case 2:
                    if (!unit.identity)
                        std::memcpy(m, unit.matrix, sizeof(m));
                    break;
                default: ErrorString(FormatString("Unknown TexGen mode %d", int(unit.texGen))); break;
                }
                break;
            }
            }
            std::memcpy(block + at, m, sizeof(m));
        }
        const BuiltinParamIndex& scale = indices.entries[kShaderInstanceVecScale];
        if (block != nullptr && scale.gpuIndex >= 0)
        {
            const int n = std::clamp<int>(scale.cols, 1, 4);
            const float* vector = GetBuiltinParamValues().lodFade;
            // Components are copied one at a time, and those that would run past the end of the
            // block are left out.
            for (int i = 0; i < n && scale.gpuIndex + (i + 1) * 4 <= size; ++i)
                std::memcpy(block + scale.gpuIndex + i * 4, &vector[i], 4);
        }
        if (encoder != nullptr)
            m_ConstantRing.Bind(k, *encoder);
    }
    // The per-draw properties come after the program's own values, so they win where both write
    // the same constant. They are cleared right away to keep them from reaching the next draw.
    ApplyMaterialProperties();
    ClearMaterialProperties();
    m_ConstantRing.CarryForward();
}

namespace
{
// Writes count values of a parameter's type; false when they do not fit.
bool WriteConverted(UInt8* block, int32_t size, int32_t offset, int32_t type, const float* values, int count)
{
    const int unit = type == kMetalParamBool ? 1 : (type == kMetalParamHalf || type == kMetalParamShort) ? 2 : 4;
    // The size is worked out in 64 bits so that a large count cannot wrap around. The write is
    // refused as a whole: four halves at offset 56 of a 64-byte block end at 64 and fit, four
    // floats would end at 72 and do not.
    if (block == nullptr || offset < 0 || int64_t(offset) + int64_t(count) * unit > size)
        return false;
    for (int i = 0; i < count; ++i)
    {
        UInt8* dst = block + offset + i * unit;
        const float v = values[i];
        // Values arrive as floats and are converted to what the shader declares. They are stored
        // with memcpy because the destination is a byte address without a promised alignment.
        if (type == kMetalParamInt || type == kMetalParamBool)
        {
            const int32_t x = MetalFloatToInt(v);
            if (type == kMetalParamBool)
                *dst = x != 0 ? 1 : 0;
            else
                std::memcpy(dst, &x, 4);
        }
        else if (type == kMetalParamHalf)
        {
            uint16_t h;
            ConvertFloatsToHalves(&v, &h, 1);
            std::memcpy(dst, &h, 2);
        }
        else if (type == kMetalParamShort)
        {
            const int16_t x = MetalFloatToShort(v);
            std::memcpy(dst, &x, 2);
        }
        else
            std::memcpy(dst, &v, 4);
    }
    return true;
}
}

// The per-draw property block (16-byte entries: name id, rows, columns,
// texture dimension, array size, offset of the first float) reaches the
// programs that read its names.
void GfxDeviceMetal::ApplyMaterialProperties()
{
    const GfxPropertyBlockView view = GetMaterialProperties();
    if (view.descriptions == nullptr || view.values == nullptr)
        return;
    // A trailing piece shorter than 16 bytes is ignored.
    for (size_t at = 0; at + 16 <= view.descriptionBytes; at += 16)
    {
        const UInt8* e = view.descriptions + at;
        int32_t name, arraySize, offset;
        std::memcpy(&name, e, 4);
        std::memcpy(&arraySize, e + 8, 4);
        std::memcpy(&offset, e + 12, 4);
        const int rows = e[4], cols = e[5], dim = e[6];
        // An array size of 0 counts as one element: 4 x 4 with size 0 is 16 floats, with size 3 it
        // is 48. An entry that is empty or reaches past the value array is skipped, and the next
        // one is still read.
        const int64_t count = int64_t(rows) * cols * std::max(arraySize, 1);
        if (offset < 0 || count <= 0 || uint64_t(offset) + uint64_t(count) > view.valueCount)
            continue;
        const float* values = view.values + offset;
        for (int k = kShaderVertex; k < kShaderTypeCount; ++k)
        {
            if (m_Programs[k] == nullptr || m_Params[k] == nullptr)
                continue;
            // For a texture the first value slot holds the bits of a texture id and not a number,
            // so it is copied as bytes. Converting it as a float would give a different id.
            if (dim != 0)
            {
                if (const GpuProgramParameters::TextureParameter* t = m_Params[k]->FindTextureParam(name, TextureDimension(dim)))
                {
                    TextureID id;
                    std::memcpy(&id, values, sizeof(id));
                    SetTexture(ShaderType(k), t->index, t->samplerIndex, id, TextureDimension(dim), INFINITY);
                }
                continue;
            }
            int32_t cb = -1;
            const GpuProgramParameters::ValueParameter* p = m_Params[k]->FindValueParam(name, &cb);
            // Only constant buffer 0 is written, which is the one that gets space in the ring.
            if (p == nullptr || cb != 0)
                continue;
            int32_t size = 0;
            UInt8* block = m_ConstantRing.StageData(k, size);
            // Sixteen values are written as halves or floats, so any other declared type is
            // treated as float here.
            if (rows == 4 && cols == 4 && count >= 16)
                WriteConverted(block, size, p->index, p->type == kMetalParamHalf ? kMetalParamHalf : kMetalParamFloat, values, 16);
            else if (rows == 1)
            {
                float v[4] = {values[0], 0, 0, 0};
                if (count >= 4)
                    std::memcpy(v, values, sizeof(v));
                WriteConverted(block, size, p->index, p->type, v, std::clamp<int>(p->colCount, 1, 4));
            }
        }
    }
}

// Collects the state that changes the text of the generated programs. Plain values such as colours
// and matrices stay out, since they travel as constants and would fill the cache with equal
// programs.
MetalFixedFunctionKey GfxDeviceMetal::BuildFixedFunctionKey(const ChannelBindings& channels) const
{
    MetalFixedFunctionKey key;
    std::memset(&key, 0, sizeof(key));
    UInt32 flags = m_LightingOn ? kMetalFFLighting : 0;
    if (m_LightingOn)
    {
        key.lightCount = UInt8(std::clamp(m_LightCount, 0, 8));
        bool allDirectional = true;
        for (int i = 0; i < key.lightCount; ++i)
        {
            // Each light takes four bits: type 1 for light 0 and type 2 for light 1 give 0x21.
            key.lightTypes |= (UInt32(m_LightTypes[i]) & 15) << (4 * i);
            allDirectional = allDirectional && m_LightTypes[i] == 1;
        }
        if (allDirectional)
            flags |= kMetalFFAllDirectional;
        if (m_SeparateSpecular)
            flags |= kMetalFFSeparateSpecular;
        if (m_ColorMaterial == 1)
            flags |= kMetalFFColorMaterialEmission;
        else if (m_ColorMaterial == 2)
            flags |= kMetalFFColorMaterialAmbientDiffuse;
        else if (m_ColorMaterial != 0)
            ErrorString("Unsupported color material mode");
    }
    key.stageCount = UInt8(std::clamp(m_TextureStageCount, 0, 8));
    for (int j = 0; j < key.stageCount; ++j)
    {
        const MetalTextureUnitState& u = m_TextureUnits[j];
        if (u.dimension == kTexDimCUBE)
            key.cubeMask |= UInt8(1u << j);
        key.colorCombiners[j] = u.colorCombiner;
        key.alphaCombiners[j] = u.alphaCombiner;
        key.texGen[j] = u.texGen == 255 ? 0 : u.texGen;
        // Each unit has two bits, the lower for a texture matrix and the upper for projection.
        // Unit 1 with both sets bits 2 and 3, which is 12. Texture generation needs the matrix
        // even if the unit's own one is the identity.
        if (!u.identity || key.texGen[j] != 0)
            key.texMatrixFlags |= 1u << (2 * j);
        if (u.projected)
            key.texMatrixFlags |= 1u << (2 * j + 1);
    }
    // Modes outside 1 to 3 become 0, so unknown or disabled fog shares one program. The alpha test
    // below is treated the same way with its range of 1 to 7.
    key.fogMode = UInt8(m_FogParams.fogMode >= 1 && m_FogParams.fogMode <= 3 ? m_FogParams.fogMode : 0);
    const int32_t alpha = m_CurrentBlend != nullptr ? m_CurrentBlend->sourceState.alphaTest : 0;
    key.alphaTest = UInt8(alpha >= 1 && alpha <= 7 ? alpha : 0);
    if (channels.GetSource(kVertexCompColor) != kShaderChannelColor)
        flags |= kMetalFFNoVertexColor;
    for (int t = kVertexCompVertex; t <= kVertexCompTexCoord7; ++t)
        if (channels.GetSource(t) == kShaderChannelNormal)
            flags |= kMetalFFHasNormal;
    key.flags = UInt16(flags);
    return key;
}

void GfxDeviceMetal::SetupFixedFunctionPrograms(const ChannelBindings& channels)
{
    const MetalFixedFunctionKey key = BuildFixedFunctionKey(channels);
    m_LastFFKey = key;
    auto v = m_FFVertexPrograms.find(key);
    auto f = m_FFFragmentPrograms.find(key);
    // When both programs are missing, one library with both functions is compiled, which is one
    // compile instead of two. The other branches build just the missing half. Failed programs are
    // stored as null, so a broken key is not compiled again on each draw.
    if (v == m_FFVertexPrograms.end() && f == m_FFFragmentPrograms.end())
    {
        MTLRef<MTLLibrary> library = MetalCompileLibrary(GenerateFixedFunctionSource(key));
        GpuProgramMetal* vp = library ? CreateGpuProgramMetalFromLibrary(kShaderVertex, *library, "ffpMtlVProgMain") : nullptr;
        GpuProgramMetal* fp = library ? CreateGpuProgramMetalFromLibrary(kShaderFragment, *library, "ffpMtlFShaderMain") : nullptr;
        v = m_FFVertexPrograms.emplace(key, vp).first;
        f = m_FFFragmentPrograms.emplace(key, fp).first;
    }
    else if (f == m_FFFragmentPrograms.end())
        f = m_FFFragmentPrograms
                .emplace(key, CreateGpuProgramMetalFromText(kShaderFragment, GenerateFixedFunctionFragmentSource(key), "ffpMtlFShaderMain"))
                .first;
    else if (v == m_FFVertexPrograms.end())
        v = m_FFVertexPrograms
                .emplace(key, CreateGpuProgramMetalFromText(kShaderVertex, GenerateFixedFunctionVertexSource(key), "ffpMtlVProgMain"))
                .first;
    m_Programs[kShaderVertex] = v->second;
    m_Programs[kShaderFragment] = f->second;
    m_Params[kShaderVertex] = &GetFixedFunctionVertexParameters();
    m_Params[kShaderFragment] = &GetFixedFunctionFragmentParameters();
    // Tells PrepareDraw to come back here on the next draw even though both programs are set;
    // SetShadersThreadable clears it when real programs arrive.
    m_FFBound = true;
    // The space for both stages has to be reserved before WriteConstants runs at the end.
    m_ConstantRing.BeginBlock();
    m_ConstantRing.Reserve(kShaderVertex, kMetalFFVertexUniformSize);
    m_ConstantRing.Reserve(kShaderFragment, kMetalFFFragmentUniformSize);
    m_ConstantRing.EndBlock();
    // The combiner, material and shininess values must be in the built-in table before the
    // constants are written. The material is copied only with lighting on, as an unlit program has
    // no use for it.
    for (int j = 0; j < key.stageCount; ++j)
        std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFTextureEnvColor0 + j], m_TextureUnits[j].combinerColor, sizeof(float) * 4);
    if (m_LightingOn)
    {
        const FFMaterial& m = m_FFMaterial;
        std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatEmission], m.emission, sizeof(float) * 4);
        std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatAmbient], m.ambient, sizeof(float) * 4);
        std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatDiffuse], m.diffuse, sizeof(float) * 4);
        std::memcpy(m_BuiltinParamValues.vectors[kShaderVecFFMatSpecular], m.specular, sizeof(float) * 4);
        m_BuiltinParamValues.SetVectorParam(kShaderVecFFMatShininess, m.shininess, m.shininess, m.shininess, m.shininess);
    }
    // A program that failed to build is null here and skipped; PrepareDraw tests both again and
    // gives up the draw.
    if (m_Programs[kShaderVertex] != nullptr)
        m_Programs[kShaderVertex]->WriteConstants(*m_Params[kShaderVertex], nullptr);
    if (m_Programs[kShaderFragment] != nullptr)
        m_Programs[kShaderFragment]->WriteConstants(*m_Params[kShaderFragment], nullptr);
}
