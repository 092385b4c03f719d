/*
 * Implements the common base of the graphics devices: default operations, built-in shader values,
 * frame statistics, simple shapes and the process-wide state behind the global accessors. Many
 * defaults do nothing, return a neutral value or log an error, and a back end overrides those it
 * can serve. Matrix, light and fade setters write into m_BuiltinParamValues. Two global pointers
 * name the main device and an optional real one, which may be the same object. Apart from the two
 * ID counters the file-level variables are plain, so set them up before threads share them.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
// CreateTextureID returns the value after the increment, so the first ID is 11. The atomic add
// keeps IDs distinct when several threads ask at once.
std::atomic<int32_t> g_TextureIDCounter{10};
std::atomic<int32_t> g_ComputeBufferIDCounter{0};

GfxStatsClock g_StatsClock = nullptr;
GfxPresentHook g_PresentHook = nullptr;
GfxPresentHook g_BeforePresentHook = nullptr;
// Slot 0 is for render textures, 1 for shaders, 2 for textures and 3 for device buffers.
// SetGfxReloadFunction and ReloadGfxResources both rely on this numbering and must change
// together.
GfxReloadFunction g_ReloadFunctions[4] = {nullptr, nullptr, nullptr, nullptr};
std::vector<GfxRenderEventCallback> g_RenderEventCallbacks;

// The main device is owned here: SetGfxDevice deletes the one it replaces. The real device is
// deleted by DestroyRealGfxDevice unless it is also the main one.
GfxDevice* g_MainDevice = nullptr;
GfxDevice* g_RealDevice = nullptr;
std::thread::id g_RenderThread;
GfxThreadingMode g_ThreadingMode = kGfxThreadingModeDirect;

// Matrices are column-major: row r of column c is element c * 4 + r, so element 12 is row 0 of
// column 3. The product applies right first, then left. The result must not overlap an input,
// because it is written while both are still being read.
void MultiplyMatrices(const float* left, const float* right, float* result)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += left[k * 4 + r] * right[c * 4 + k];
            result[c * 4 + r] = sum;
        }
}
}

// ---------------------------------------------------------------------------
// Statistics

void SetGfxStatsClock(GfxStatsClock clock) { g_StatsClock = clock; }

double GetGfxStatsTime()
{
    if (g_StatsClock != nullptr)
        return g_StatsClock();
    // The first call without an installed clock sets the zero point, and the language initialises
    // a local static once even when threads race. Installing a clock between a begin and an end
    // call would subtract times of two different bases.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds become nanoseconds, 0.0015 giving 1500000. Rounding avoids losing a tick when the
// product lands just below a whole number.
int64_t GetGfxStatsTicks() { return int64_t(std::llround(GetGfxStatsTime() * 1e9)); }

GfxDeviceStats::GfxDeviceStats() = default;

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t backBytesPerPixel, int32_t frontBytesPerPixel,
    int32_t depthBytesPerPixel, int32_t antiAliasing)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    // A negative value keeps the earlier setting, so a plain resize can pass -1 for these four
    // arguments. Width and height are always replaced.
    if (backBytesPerPixel >= 0)
        m_BackBytesPerPixel = backBytesPerPixel;
    if (frontBytesPerPixel >= 0)
        m_FrontBytesPerPixel = frontBytesPerPixel;
    if (depthBytesPerPixel >= 0)
        m_DepthBytesPerPixel = depthBytesPerPixel;
    if (antiAliasing >= 0)
        m_AntiAliasing = antiAliasing;
    // Sample counts of 0 and 1 both mean one sample per pixel.
    const int64_t samples = m_AntiAliasing > 1 ? m_AntiAliasing : 1;
    const int64_t pixels = int64_t(width > 0 ? width : 0) * int64_t(height > 0 ? height : 0);
    // Back and depth buffers are multiplied by the sample count and the front buffer is counted
    // once. At 1920 x 1080 with 4 bytes each and 4 samples, a pixel takes 4 + 4 * 8 = 36 bytes,
    // 74649600 in total; the 64-bit operands keep larger products from overflowing.
    m_ScreenBytes = pixels * (int64_t(m_FrontBytesPerPixel) + samples * (int64_t(m_BackBytesPerPixel) + m_DepthBytesPerPixel));
}

void GfxDeviceStats::ResetFrameStats()
{
    m_Draw = DrawStats();
    m_Client = ClientStats();
}

void GfxDeviceStats::BeginFrameStats()
{
    m_Timing = true;
    m_FrameStartTime = GetGfxStatsTime();
}

void GfxDeviceStats::EndFrameStats()
{
    m_Timing = false;
    // Added and not assigned, so several begin and end pairs accumulate until ResetFrameStats.
    // BeginFrameStats must have set the start time.
    m_Client.clientFrameTime += float(GetGfxStatsTime() - m_FrameStartTime);
}

// Measures from the same start time as EndFrameStats but credits the interval to the draw
// statistics.
void GfxDeviceStats::EndRenderThreadStats()
{
    m_Timing = false;
    m_Draw.renderFrameTime += float(GetGfxStatsTime() - m_FrameStartTime);
}

// ---------------------------------------------------------------------------
// Built-in values

BuiltinShaderParamValues::BuiltinShaderParamValues() { SetDefaults(); }

void BuiltinShaderParamValues::SetDefaults()
{
    std::memset(vectors, 0, sizeof(vectors));
    std::memset(matrices, 0, sizeof(matrices));
    // Has to follow the zero fill. Each light position becomes (1, 0, 0, 0); w = 0 is also the
    // form SetupVertexLightParams writes for directional lights.
    for (int i = 0; i < 8; ++i)
        vectors[kShaderVecLightPosition0 + i][0] = 1.0f;
    for (Prismcode::TexEnv*& texEnv : texEnvs)
        texEnv = nullptr;
    std::memset(lodFade, 0, sizeof(lodFade));
}

void BuiltinShaderParamValues::SetMatrixParam(int index, const float m[16]) { std::memcpy(matrices[index], m, sizeof(float) * 16); }

// ---------------------------------------------------------------------------
// Construction

struct GfxDevice::MaterialPropertiesCopy
{
    // Both vectors are filled and cleared together, since the descriptions and the values belong
    // to the same property block.
    std::vector<UInt8, StlAllocatorWithLabel<UInt8, kMemDynamicArray>> descriptions;
    std::vector<float, StlAllocatorWithLabel<float, kMemDynamicArray>> values;
};

GfxDevice::GfxDevice()
{
    // Lives from here to the destructor, which is why the property functions use the pointer
    // without a null check.
    m_MaterialProperties = TEVLO_NEW(MaterialPropertiesCopy, kMemGfxDevice)();
    ResetBaseState();
}

GfxDevice::~GfxDevice()
{
    // Buffers still listed are unlinked, not deleted: their owners delete them.
    m_VBOList.Clear();
    DestroyBatchingState();
    TEVLO_DELETE(m_MaterialProperties, kMemGfxDevice);
    ReleaseBuiltinTexEnvs(m_BuiltinParamValues);
    // Cleared only when it names this device: SetGfxDevice installs the new device before deleting
    // the old one, and the new pointer must survive that.
    if (g_MainDevice == this)
        g_MainDevice = nullptr;
    if (g_RealDevice == this)
        g_RealDevice = nullptr;
}

void GfxDevice::ResetBaseState()
{
    m_Stats.ResetFrameStats();
    m_SavedStats.ResetFrameStats();
    m_InsideFrame = false;
    m_InvertProjectionMatrix = false;
    // The loop variable is a reference to the pointer, so the array itself is changed and every
    // stage shares the one index table.
    for (BuiltinShaderParamIndices*& stage : m_StageBuiltinParamIndices)
        stage = &m_BuiltinParamIndices;
    GetTextureIDMap(); // made by the first device, shared by all
}

// ---------------------------------------------------------------------------
// Base versions of operations

void GfxDevice::BeginExternalRendering() { InvalidateState(); }
// Invalidates a second time because outside code run since BeginExternalRendering may have changed
// API state behind the device's back.
void GfxDevice::EndExternalRendering() { InvalidateState(); }
void GfxDevice::SetMaxBufferedFrames(int32_t frames) { m_MaxBufferedFrames = frames; }

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The flip below negates stored values in place, so running it twice for the same setting
    // would undo it.
    if (m_InvertProjectionMatrix == enable)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues.vectors[kShaderVecProjectionParams][0] = enable ? -1.0f : 1.0f;
    float* projection = m_BuiltinParamValues.matrices[kShaderMatProj];
    // In the column-major layout, element 5 is the y scale and element 13 the y translation.
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

// Shared by the base record functions, so a call on a device without recording leaves a message
// instead of vanishing.
static void LogNoRecording() { ErrorString("GfxDevice does not support recording"); }

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Prismcode::StateValue&, const Prismcode::PropertySheet*) { LogNoRecording(); }
void GfxDevice::RecordSetMaterial(const Prismcode::StateColor&, const Prismcode::StateColor&, const Prismcode::StateColor&,
    const Prismcode::StateColor&, const Prismcode::StateValue&, const Prismcode::PropertySheet*)
{
    LogNoRecording();
}
void GfxDevice::RecordSetColor(const Prismcode::StateColor&, const Prismcode::PropertySheet*) { LogNoRecording(); }
void GfxDevice::RecordEnableFog(GfxFogMode, const Prismcode::StateValue&, const Prismcode::StateValue&, const Prismcode::StateValue&,
    const Prismcode::StateColor&, const Prismcode::PropertySheet*)
{
    LogNoRecording();
}

void GfxDevice::SetWorldMatrixAndType(const float matrix[16], int32_t transformType)
{
    SetWorldMatrix(matrix);
    // The type packs the normalisation mode under its mask and the backface flag in bit 2: for 5,
    // binary 101, (5 >> 2) & 1 is 1 and the flag is true; for 3 it is false.
    SetNormalizationBackface(transformType & kNormalizationModeMask, ((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetLODFade(float value)
{
    float* fade = m_BuiltinParamValues.lodFade;
    fade[0] = 0.0f;
    fade[1] = 0.0f;
    fade[2] = 0.0f;
    fade[3] = value;
}

void GfxDevice::SetMaterialProperties(const ShaderPropertyBlock& block)
{
    GfxPropertyBlockView view;
    // When no view of the block can be had, the properties set earlier stay in force.
    if (!GetShaderPropertyBlockView(block, view))
        return;
    // The data is copied, so the caller may change or free the block afterwards.
    m_MaterialProperties->descriptions.assign(view.descriptions, view.descriptions + view.descriptionBytes);
    m_MaterialProperties->values.assign(view.values, view.values + view.valueCount);
}

// The view points into the device's own vectors, so the next set or clear makes it stale. After a
// clear both counts are 0 and the pointers must not be read.
GfxPropertyBlockView GfxDevice::GetMaterialProperties() const
{
    GfxPropertyBlockView view;
    view.descriptions = m_MaterialProperties->descriptions.data();
    view.descriptionBytes = m_MaterialProperties->descriptions.size();
    view.values = m_MaterialProperties->values.data();
    view.valueCount = m_MaterialProperties->values.size();
    return view;
}

void GfxDevice::ClearMaterialProperties()
{
    // clear keeps the capacity, so setting properties again for the next draw need not allocate.
    m_MaterialProperties->descriptions.clear();
    m_MaterialProperties->values.clear();
}

void GfxDevice::SetShadersMainThread(GpuProgramSet* const[kShaderTypeCount], const Prismcode::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxDevice::DestroyGpuProgramSetData(GpuProgramSetData* data)
{
    if (data != nullptr)
        TEVLO_DELETE(data, kMemShader);
}

void GfxDevice::SetConstantBufferInfo(int32_t, int32_t) {}

// The base drops the flags, so a device that acts on them has to override this function and not
// just SetRenderTargets.
void GfxDevice::SetRenderTargetsWithFlags(
    int32_t count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int32_t mipLevel, int32_t face, UInt32)
{
    SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face);
}

void GfxDevice::IgnoreNextUnresolveOnActiveTargets() {}
void GfxDevice::IgnoreNextUnresolveOnSurface(RenderSurfaceHandle) {}
void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface() const { return m_BackBufferColor; }
RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface() const { return m_BackBufferDepth; }
void GfxDevice::SetBackBufferColorSurface(RenderSurfaceHandle color) { m_BackBufferColor = color; }
void GfxDevice::SetBackBufferDepthSurface(RenderSurfaceHandle depth) { m_BackBufferDepth = depth; }

// A side equal to the limit passes, and the third argument has no influence here.
bool GfxDevice::IsRenderTargetConfigValid(int32_t width, int32_t height, int32_t) const
{
    return width <= gGraphicsCaps.renderbufferSizeLimit && height <= gGraphicsCaps.renderbufferSizeLimit;
}

TextureID GfxDevice::CreateTextureID() { return g_TextureIDCounter.fetch_add(1) + 1; }
void GfxDevice::FreeTextureID(TextureID) {}
void* GfxDevice::CreateExternalTextureRecord(void* nativeTexture) { return nativeTexture; }
// Registering an ID again overwrites its entry. The map is shared by the devices and stores just
// the pointer.
void GfxDevice::RegisterNativeTexture(TextureID texture, void* record) { GetTextureIDMap()[texture] = record; }

void* GfxDevice::GetTextureRecord(TextureID id)
{
    TextureIDMap& map = GetTextureIDMap();
    // find is used because operator[] would add a null entry for each unknown ID.
    const auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

GfxIntPair GfxDevice::GetTexturePresentationSizes(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return GfxIntPair{1, 1}; }
void GfxDevice::UploadTextureRawData(int32_t, int32_t, int32_t, int32_t, const void*, int32_t, int32_t) {}

// The target is ignored here and the request becomes an ordinary present.
void GfxDevice::PresentToTarget(const GfxPresentTarget*) { PresentFrame(); }
bool GfxDevice::HandleInvalidState() { return false; }
void GfxDevice::ResetDynamicResources() {}
// The fence functions return 0 and the wait returns at once, so the base gives no ordering between
// threads.
UInt32 GfxDevice::InsertCPUFence() { return 0; }
UInt32 GfxDevice::GetNextCPUFence() { return 0; }
void GfxDevice::WaitOnCPUFence(UInt32) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

namespace
{
// Dodecahedron corners: four rings of five (z, then x and y of each corner).
const float kDodecaRingZ[4] = {0.795f, 0.188f, -0.188f, -0.795f};
// Rings run from the highest z to the lowest. The two lower rings are turned by 36 degrees against
// the two upper ones, so lower corner i lies between upper corners i and i + 1; the face builder
// depends on this.
const float kDodecaRings[4][5][2] = {
    {{0.607f, 0.0f}, {0.188f, 0.577f}, {-0.491f, 0.357f}, {-0.491f, -0.357f}, {0.188f, -0.577f}},
    {{0.982f, 0.0f}, {0.304f, 0.934f}, {-0.795f, 0.577f}, {-0.795f, -0.577f}, {0.304f, -0.934f}},
    {{0.795f, 0.577f}, {-0.304f, 0.934f}, {-0.982f, 0.0f}, {-0.304f, -0.934f}, {0.795f, -0.577f}},
    {{0.491f, 0.357f}, {-0.188f, 0.577f}, {-0.607f, 0.0f}, {-0.188f, -0.577f}, {0.491f, -0.357f}},
};
// Faces as corner indices (ring * 5 + position), counter-clockwise seen from
// outside.
int DodecaCorner(int ring, int position) { return ring * 5 + (position % 5); }

// Makes a top cap, five faces around it, five around the bottom and a bottom cap: 1 + 5 + 5 + 1 =
// 12.
void BuildDodecahedronFaces(int faces[12][5])
{
    int f = 0;
    for (int i = 0; i < 5; ++i)
        faces[f][i] = DodecaCorner(0, i);
    ++f;
    for (int i = 0; i < 5; ++i, ++f)
    {
        // Position i + 1 reaches 5 in the last round and wraps to 0, which closes the ring: i = 4
        // gives corners 4, 9, 14, 5 and 0.
        const int face[5] = {DodecaCorner(0, i), DodecaCorner(1, i), DodecaCorner(2, i), DodecaCorner(1, i + 1), DodecaCorner(0, i + 1)};
        std::memcpy(faces[f], face, sizeof(face));
    }
    for (int i = 0; i < 5; ++i, ++f)
    {
        const int face[5] = {DodecaCorner(1, i + 1), DodecaCorner(2, i), DodecaCorner(3, i), DodecaCorner(3, i + 1), DodecaCorner(2, i + 1)};
        std::memcpy(faces[f], face, sizeof(face));
    }
    // The bottom cap is seen from below, so its corners run backwards from 4 to 0 to keep the
    // winding of the other faces. By now f is 11.
    for (int i = 0; i < 5; ++i)
        faces[f][i] = DodecaCorner(3, 4 - i);
}
}

void GfxDevice::ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape)
{
    if (shape == kShapeCube)
    {
        // Signs of the 24 corners, six faces of four.
        static const signed char kCube[24][3] = {
            {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
            {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
            {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},
            {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1},
            {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
            {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1},
        };
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // The signs are multiplied by scale, so scale is half the edge: with 1 the cube spans -1
        // to 1 around the centre.
        for (const auto& corner : kCube)
            ImmediateVertex(x + corner[0] * scale, y + corner[1] * scale, z + corner[2] * scale);
        ImmediateEnd();
    }
    else if (shape == kShapeDodecahedron)
    {
        int faces[12][5];
        BuildDodecahedronFaces(faces);
        // The table's corners lie about 1 from the centre (0.607 and 0.795 squared add up to about
        // 1), so r is the distance of the corners: a scale of 2 gives about 2.517.
        const float r = scale * 1.258408f;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // A face is split into a fan of three triangles around its first corner: 0 1 2, 0 2 3 and
        // 0 3 4. Twelve faces make 36 triangles, or 108 vertices.
        for (const auto& face : faces)
            for (int t = 1; t <= 3; ++t)
                for (int corner : {face[0], face[t], face[t + 1]})
                {
                    // Undoes DodecaCorner: corner 14 is ring 14 / 5 = 2, position 14 % 5 = 4.
                    const float* d = kDodecaRings[corner / 5][corner % 5];
                    ImmediateVertex(x + r * d[0], y + r * d[1], z + r * kDodecaRingZ[corner / 5]);
                }
        ImmediateEnd();
    }
    else
    {
        ErrorString("Unknown ImmediateShape");
    }
}

void GfxDevice::AfterDrawCall() {}
void GfxDevice::SetActiveContext(void*) {}

void GfxDevice::ResetFrameStats() { m_Stats.ResetFrameStats(); }
void GfxDevice::BeginFrameStats() { m_Stats.BeginFrameStats(); }
void GfxDevice::EndFrameStats() { m_Stats.EndFrameStats(); }

// There is a single saved copy, so a second save before RestoreStats replaces the first and the
// pairs cannot nest.
void GfxDevice::SaveStats()
{
    GfxDeviceStats::CopyDrawStats(m_SavedStats, m_Stats);
    GfxDeviceStats::CopyClientStats(m_SavedStats, m_Stats);
}

void GfxDevice::RestoreStats()
{
    GfxDeviceStats::CopyDrawStats(m_Stats, m_SavedStats);
    GfxDeviceStats::CopyClientStats(m_Stats, m_SavedStats);
}

void GfxDevice::SynchronizeStats() {}
int32_t GfxDevice::GetCurrentTargetWidth() const { return 0; }
int32_t GfxDevice::GetCurrentTargetHeight() const { return 0; }
void GfxDevice::BeginProfileEvent(const char*) {}
void GfxDevice::EndProfileEvent() {}
int32_t GfxDevice::GetDefaultRenderTextureFormat() const { return kRTFormatARGB32; }
int32_t GfxDevice::GetDefaultHDRRenderTextureFormat() const { return kRTFormatARGBHalf; }
void* GfxDevice::GetNativeGfxDevice() { return nullptr; }
void* GfxDevice::GetNativeTexturePointer(TextureID) { return nullptr; }

void GfxDevice::IssueRenderEvent(int32_t eventID)
{
    // Has to come before GetRealGfxDevice, which dereferences the main pointer when no real device
    // is set.
    if (!IsGfxDevice())
        return;
    GfxDevice& real = GetRealGfxDevice();
    // A callback may register or remove others: the length is read again
    // after every call.
    for (size_t i = 0; i < g_RenderEventCallbacks.size(); ++i)
    {
        // Copied out of the vector because a callback that registers another may make it
        // reallocate. A null entry is one that was unregistered.
        const GfxRenderEventCallback callback = g_RenderEventCallbacks[i];
        if (callback == nullptr)
            continue;
        // Each callback gets its own pair, so state left behind by one is not taken as known when
        // the next runs.
        real.BeginExternalRendering();
        callback(eventID);
        real.EndExternalRendering();
    }
}

ComputeBufferID GfxDevice::CreateComputeBufferID() { return g_ComputeBufferIDCounter.fetch_add(1) + 1; }
void GfxDevice::FreeComputeBufferID(ComputeBufferID) {}
void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t) {}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, UInt32) {}
void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int32_t, ComputeBufferID) {}
void GfxDevice::ClearRandomWriteTargets() {}
ComputeProgramHandle GfxDevice::CreateComputeProgram(const UInt8*, size_t) { return nullptr; }
void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::CreateComputeConstantBuffers(unsigned, const UInt32*, ConstantBufferHandle*) {}
void GfxDevice::DestroyComputeConstantBuffers(unsigned, ConstantBufferHandle*) {}
void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, UInt32) {}
void GfxDevice::DestroyComputeBuffer(ComputeBufferID) {}
void GfxDevice::UpdateComputeConstantBuffers(
    unsigned, ConstantBufferHandle*, UInt32, size_t, const UInt8*, const UInt32*, const UInt32*, const int32_t*)
{
}
void GfxDevice::UpdateComputeResources(unsigned, const TextureID*, const int32_t*, unsigned, const UInt32*, unsigned,
    const ComputeBufferID*, const int32_t*, unsigned, const ComputeBufferID*, const TextureID*, const UInt32*)
{
}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, UInt32, UInt32, UInt32) {}
void GfxDevice::DrawNullGeometry(GfxPrimitiveType, int32_t, int32_t) {}
void GfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, UInt32) {}
void GfxDevice::SetStereoTarget(int32_t) {}
int32_t GfxDevice::GetStereoFlag() const { return 0; }
void GfxDevice::SetTargetDisplay(int32_t) {}

void GfxThreadableDevice::OnDeviceCreated(bool) {}
// Accepts every description, so a device with limits on combiners must override it.
bool GfxThreadableDevice::IsCombinerModeSupported(const TextureCombinerDesc&) { return true; }
void GfxThreadableDevice::CreateShaderParameters(GpuProgramSet*, GfxFogMode) {}
void GfxThreadableDevice::SetTextureForID(TextureID, void*) {}

// ---------------------------------------------------------------------------
// Shared functions

void GfxDevice::RegisterVBO(VBO* vbo)
{
    // Newest first: the list is walked from its back.
    m_VBOList.PushBack(*vbo);
}

// The node unlinks itself, so the list is not searched.
void GfxDevice::UnregisterVBO(VBO* vbo) { vbo->RemoveFromList(); }

void GfxDevice::RecreateAllVBOs()
{
    // The root is the list's end marker and not a VBO, so the walk must stop before casting it.
    // The previous node is read after the call, which means Recreate has to leave its own node
    // linked.
    for (ListElement* node = m_VBOList.LastElement(); node != m_VBOList.Root(); node = node->GetPrev())
        static_cast<VBO*>(node)->Recreate();
    // The dynamic VBO gets its own call, after the listed buffers.
    GetDynamicVBO().Recreate();
}

void GfxDevice::MarkAllVBOsLost()
{
    for (ListElement* node = m_VBOList.LastElement(); node != m_VBOList.Root(); node = node->GetPrev())
        static_cast<VBO*>(node)->MarkBuffersLost();
}

// Walks the whole list, so the cost grows with the number of registered buffers.
int GfxDevice::GetVBOCount() const
{
    int count = 0;
    for (const ListElement* node = m_VBOList.FirstElement(); node != m_VBOList.Root(); node = node->GetNext())
        ++count;
    return count;
}

// The mask may combine bits, but the order is fixed: textures, shaders, render textures, then
// device buffers. A kind without a registered function is skipped.
void GfxDevice::ReloadGfxResources(int32_t mask)
{
    if ((mask & kGfxReloadTextures) && g_ReloadFunctions[2] != nullptr)
        g_ReloadFunctions[2]();
    if ((mask & kGfxReloadShaders) && g_ReloadFunctions[1] != nullptr)
        g_ReloadFunctions[1]();
    if ((mask & kGfxReloadRenderTextures) && g_ReloadFunctions[0] != nullptr)
        g_ReloadFunctions[0]();
    if ((mask & kGfxReloadDeviceBuffers) && g_ReloadFunctions[3] != nullptr)
        g_ReloadFunctions[3]();
}

void SetGfxReloadFunction(GfxReloadMask which, GfxReloadFunction function)
{
    // Takes one kind at a time: a combination of bits matches no case and is ignored. A null
    // function switches that kind off.
    switch (which)
    {
    case kGfxReloadRenderTextures: g_ReloadFunctions[0] = function; break;
    case kGfxReloadShaders: g_ReloadFunctions[1] = function; break;
    case kGfxReloadTextures: g_ReloadFunctions[2] = function; break;
    case kGfxReloadDeviceBuffers: g_ReloadFunctions[3] = function; break;
    default: break;
    }
}

// Moves a light into view space and writes its colour, position, spot direction and attenuation to
// the slots for that index. The view matrix stored at this moment is used, so SetBuiltinViewMatrix
// has to run first. An index out of range changes nothing.
void GfxDevice::SetupVertexLightParams(int32_t light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxSupportedVertexLights)
        return;
    const float* v = m_BuiltinParamValues.matrices[kShaderMatView];
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    std::memcpy(values.vectors[kShaderVecLightColor0 + light], data.color, sizeof(float) * 4);

    const float* lp = data.position;
    // Only the rotation part is applied here; a direction must not shift with the camera, so the
    // translation is added below for positional lights alone.
    const float px = v[0] * lp[0] + v[4] * lp[1] + v[8] * lp[2];
    const float py = v[1] * lp[0] + v[5] * lp[1] + v[9] * lp[2];
    const float pz = v[2] * lp[0] + v[6] * lp[1] + v[10] * lp[2];
    // A directional light stores the reversed vector with w = 0: (0, 0, -1) under an identity view
    // becomes (0, 0, 1, 0). Other lights are points with w = 1.
    if (data.type == kLightDirectional)
        values.SetVectorParam(kShaderVecLightPosition0 + light, -px, -py, -pz, 0.0f);
    else
        values.SetVectorParam(kShaderVecLightPosition0 + light, px + v[12], py + v[13], pz + v[14], 1.0f);

    const float r2 = data.range * data.range;
    // Without a spot angle, -1 takes the place of the outer cosine. It is the cosine of 180
    // degrees, a half angle that no direction lies outside.
    if (data.spotAngle <= 0.0f)
    {
        values.SetVectorParam(kShaderVecSpotDirection0 + light, 0.0f, 0.0f, 1.0f, 0.0f);
        values.SetVectorParam(kShaderVecLightAtten0 + light, -1.0f, 1.0f, data.quadAtten, r2);
        return;
    }
    // The full cone angle in radians; the outer edge is at half of it and the inner edge at a
    // quarter. For 60 degrees the cosines are 0.866 and 0.966, and the stored scale is 1 / 0.0999,
    // about 10.
    const float a = data.spotAngle / 360.0f * 2.0f * 3.14159274f;
    const float cosOuter = std::cos(a * 0.5f);
    const float cosInner = std::cos(a * 0.25f);
    const float* sd = data.spotDirection;
    const float sx = v[0] * sd[0] + v[4] * sd[1] + v[8] * sd[2];
    const float sy = v[1] * sd[0] + v[5] * sd[1] + v[9] * sd[2];
    const float sz = v[2] * sd[0] + v[6] * sd[1] + v[10] * sd[2];
    values.SetVectorParam(kShaderVecSpotDirection0 + light, -sx, -sy, -sz, 0.0f);
    const float d = cosInner - cosOuter;
    // For a very narrow cone both cosines can round to the same float; 1 is then stored to avoid a
    // division by zero.
    values.SetVectorParam(kShaderVecLightAtten0 + light, cosOuter, d == 0.0f ? 1.0f : 1.0f / d, data.quadAtten, r2);
}

void GfxDevice::SetTextureFromTexEnv(int32_t unit, int32_t samplerUnit, const Prismcode::TextureBinding& binding)
{
    SetTexture(kShaderFragment, unit, samplerUnit, binding.textureID, binding.GetDimension(), binding.mipBias);
    // A unit outside this range still gets its texture, and just the transform is left out.
    if (unit >= 0 && unit < kMaxSupportedTextureUnits)
        SetTextureTransform(unit, binding.GetDimension(), binding.GetTexGen(), binding.IsIdentityMatrix(), binding.matrix);
}

// Converts a GL-style projection in place, so calling it twice on the same array would remap depth
// twice. With GL conventions the matrix is left alone and invertY has no effect.
void GfxDevice::CalculateDeviceProjection(float m[16], bool usesGLConventions, bool invertY)
{
    if (usesGLConventions)
        return;
    if (invertY)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + 1] = -m[c * 4 + 1];
    // Row 2 becomes half of z plus half of w, which maps depth from -w..w to 0..w: z = -w gives 0
    // and z = w gives w.
    for (int c = 0; c < 4; ++c)
        m[c * 4 + 2] = 0.5f * m[c * 4 + 2] + 0.5f * m[c * 4 + 3];
}

void GfxDevice::SetBuiltinViewMatrix(const float matrix[16])
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    // Combines with the projection stored at this moment, so a new projection has to be set before
    // the view.
    MultiplyMatrices(m_BuiltinParamValues.matrices[kShaderMatProj], matrix, m_BuiltinParamValues.matrices[kShaderMatViewProj]);
}

// Stores the projection alone; the view-projection product keeps its old value until
// SetBuiltinViewMatrix runs.
void GfxDevice::SetBuiltinProjectionMatrix(const float matrix[16])
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
}


// ---------------------------------------------------------------------------
// Global accessors

bool IsGfxDevice() { return g_MainDevice != nullptr; }
// Dereferences without a test. Where no device may be set, ask IsGfxDevice or use GetGfxDevicePtr.
GfxDevice& GetGfxDevice() { return *g_MainDevice; }
GfxDevice& GetMainGfxDevice() { return *g_MainDevice; }
GfxDevice* GetGfxDevicePtr() { return g_MainDevice; }
// Falls back to the main device when no separate real one is set, so at least one of the two must
// exist.
GfxDevice& GetRealGfxDevice() { return g_RealDevice != nullptr ? *g_RealDevice : *g_MainDevice; }

void SetGfxDevice(GfxDevice* device)
{
    // Without this return, setting the current device again would delete the object still in use.
    if (g_MainDevice == device)
        return;
    GfxDevice* old = g_MainDevice;
    // Replaced before the old device is deleted, so code run by its destructor already sees the
    // new one.
    g_MainDevice = device;
    if (old != nullptr)
        TEVLO_DELETE(old, kMemGfxDevice);
}

// Also makes the calling thread the render thread, so call it on that thread or follow with
// SetRenderThreadToCurrent there. The previous real device is not deleted.
void SetRealGfxDevice(GfxDevice* device)
{
    g_RealDevice = device;
    g_RenderThread = std::this_thread::get_id();
}

void SetRenderThreadToCurrent() { g_RenderThread = std::this_thread::get_id(); }
// Until a thread has been recorded, the stored id belongs to no running thread and the answer is
// false.
bool IsRealGfxDeviceThreadOwner() { return g_RenderThread == std::this_thread::get_id(); }

void DestroyRealGfxDevice()
{
    if (g_RealDevice == nullptr)
        return;
    GfxDevice* real = g_RealDevice;
    g_RealDevice = nullptr;
    // When one object plays both roles, just the real pointer is cleared; the object stays with
    // the main pointer and SetGfxDevice deletes it later.
    if (real != g_MainDevice)
        TEVLO_DELETE(real, kMemGfxDevice);
}

void SetGfxThreadingMode(GfxThreadingMode mode) { g_ThreadingMode = mode; }
GfxThreadingMode GetGfxThreadingMode() { return g_ThreadingMode; }

// A callback registered twice runs twice per event.
void RegisterGfxRenderEventCallback(GfxRenderEventCallback callback) { g_RenderEventCallbacks.push_back(callback); }

// Empties every matching entry, so one call undoes repeated registrations.
void UnregisterGfxRenderEventCallback(GfxRenderEventCallback callback)
{
    // Emptied, not erased, so that a walk in progress keeps its place.
    for (GfxRenderEventCallback& entry : g_RenderEventCallbacks)
        if (entry == callback)
            entry = nullptr;
}

// There is room for one hook: a new one replaces the old, and null removes it.
void SetGfxPresentHook(GfxPresentHook hook) { g_PresentHook = hook; }

void SetGfxBeforePresentHook(GfxPresentHook hook) { g_BeforePresentHook = hook; }

void CallGfxBeforePresentHook(GfxDevice& device)
{
    if (g_BeforePresentHook != nullptr)
        g_BeforePresentHook(device);
}

void CallGfxPresentHook(GfxDevice& device)
{
    if (g_PresentHook != nullptr)
        g_PresentHook(device);
}
