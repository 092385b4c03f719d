/*
 * Turns the calls made on a device into lines of text and appends them to a string vector owned by
 * the caller. The device derives from a null device: many overrides log and then forward to that
 * base so its state and handles stay usable, while others only log. Its two buffer classes hold a
 * reference back to the device and write through the same Log, so buffer and device calls land in
 * one sequence. Bulk data goes in as a checksum and state objects as fields of their description,
 * because addresses would differ from run to run. The buffer bodies need the complete device type
 * and therefore stand after it as inline functions.
 */
#pragma once
// A device that writes down every call a frame makes, with its arguments as
// text, so that the same frame can be compared run directly, through the
// client and from a display list. The log is written by whichever thread
// runs the device and read by the test only after that thread has finished
// or answered a synchronous command.
#include <pthread.h>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

namespace threadedtest
{
// Joins n floats with commas: {1, 0.5} with n = 2 gives "1,0.5", and n = 0 gives an empty string.
// The %g format keeps six significant digits, so two values that differ only beyond those print
// alike and count as equal in a log comparison.
inline std::string Floats(const float* v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += FormatString(i ? ",%g" : "%g", v[i]);
    return s;
}

// Folds the bytes in one after another by xor and multiply, so their order matters as well as
// their values. With size 0 the loop does not run, data is not read and the result is the starting
// value, printed as 811c9dc5.
inline uint32_t Checksum(const void* data, size_t size)
{
    const UInt8* b = static_cast<const UInt8*>(data);
    uint32_t h = 2166136261u;
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the product may overflow freely.
    for (size_t i = 0; i < size; ++i)
        h = (h ^ b[i]) * 16777619u;
    return h;
}

// The buffer classes refer to the device and the device contains one of them by value, so the name
// has to be known before either is defined.
class RecordingGfxDevice;

// A buffer whose log lines begin with vbo and its number. Vertex data goes on to the BufferedVBO
// base, which gives later mappings something to work on, while index data is just summed for the
// log.
class RecordingVBO : public BufferedVBO
{
public:
    // The number comes from the device's creation counter, so vbo1 is the first buffer made. The
    // device is held by reference and must outlive the buffer.
    RecordingVBO(RecordingGfxDevice& d, int id) : m_Device(d), m_ID(id) {}
    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32 firstVertex,
        UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology, UInt32 begin,
        UInt32 end, UInt32 drawCount) override;
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    // Answers false whatever was done to the buffer and writes no line, so a test can ask without
    // changing the log it compares.
    bool IsVertexBufferLost() const override { return false; }
    void SetVertexStreamMode(unsigned stream, StreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;

private:
    RecordingGfxDevice& m_Device;
    int m_ID;
};

// Lends out one chunk of heap memory at a time and looks at what the caller wrote when the chunk
// is released. The vectors are reused, so pointers from one GetChunk must not be used after the
// next.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& d) : m_Device(d) {}
    bool GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
        void** outIndices) override
    {
        // The extra element keeps the vector non-empty, so data() points at real storage even for
        // zero vertices. Filling with zeros gives bytes the caller leaves unwritten the same value
        // in each run, which keeps the checksums comparable.
        m_Vertices.assign(size_t(maxVertices) * VBO::GetDefaultVertexStride(channelMask) + 1, 0);
        m_Indices.assign(size_t(maxIndices) + 1, 0);
        // Stride and mode are remembered because ReleaseChunk is told only counts: it needs the
        // stride to turn vertices into bytes and prints the mode.
        m_Stride = VBO::GetDefaultVertexStride(channelMask);
        m_Mode = renderMode;
        *outVertices = m_Vertices.data();
        // A caller may pass null when it wants no index memory.
        if (outIndices != nullptr)
            *outIndices = m_Indices.data();
        return true;
    }
    void ReleaseChunk(UInt32 vertices, UInt32 indices) override;
    void DrawChunk(const ChannelBindings& channels) override;

private:
    RecordingGfxDevice& m_Device;
    std::vector<UInt8> m_Vertices;
    std::vector<UInt16> m_Indices;
    int m_Stride = 0;
    int m_Mode = 0;
};

// Compares by exact text, so what a line leaves out cannot be noticed as a difference. Calls
// without an override here pass to NullGfxDevice silently: CreateDepthState and
// CreateStencilState, for example, leave no line, and those states appear in the log once they are
// set.
class RecordingGfxDevice : public NullGfxDevice
{
public:
    explicit RecordingGfxDevice(std::vector<std::string>& log) : calls(log) {}
    // Outlives the device, which the worker destroys.
    std::vector<std::string>& calls;
    // There is no lock around the vector, so two threads must not be inside the device at the same
    // time.
    void Log(std::string s) { calls.push_back(std::move(s)); }

    // Names a surface by its texture, since the handle's address is different in each run. A null
    // handle prints "back", and a surface made for texture 7 prints "rt7".
    std::string Surface(RenderSurfaceHandle h) const { return h == nullptr ? "back" : FormatString("rt%d", h->textureID); }

    void InvalidateState() override
    {
        Log("InvalidateState");
        NullGfxDevice::InvalidateState();
    }
    void Clear(UInt32 flags, const float color[4], float depth, int32_t stencil) override
    {
        Log(FormatString("Clear %u %s %g %d", flags, Floats(color, 4).c_str(), depth, stencil));
    }
    // Logged when a new state object is made (the null device keeps one per
    // description, as the client does).
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& s) override
    {
        // The base is called first here, because the pointer it returns is what tells a new
        // description from a known one.
        const DeviceBlendState* state = NullGfxDevice::CreateBlendState(s);
        // insert reports true in second only when the pointer was not in the set yet, so asking
        // again for the same description adds no line.
        if (m_Seen.insert(state).second)
            Log(FormatString("CreateBlendState %d %d", s.srcBlend, s.dstBlend));
        return state;
    }
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& s) override
    {
        const DeviceRasterState* state = NullGfxDevice::CreateRasterState(s);
        // The line holds just the cull mode. Two descriptions that differ in another field, such
        // as slopeScaledDepthBias, are two objects and give two lines with the same text.
        if (m_Seen.insert(state).second)
            Log(FormatString("CreateRasterState %d", s.cullMode));
        return state;
    }
    void SetBlendState(const DeviceBlendState* s, float ref) override
    {
        // Prints the description the state was made from. The reference value is left out for a
        // null state.
        Log(s ? FormatString("SetBlendState %d %d ref=%g", s->sourceState.srcBlend, s->sourceState.dstBlend, ref) : std::string("SetBlendState null"));
        NullGfxDevice::SetBlendState(s, ref);
    }
    void SetDepthState(const DeviceDepthState* s) override
    {
        Log(s ? FormatString("SetDepthState %d %d", s->sourceState.depthWrite, s->sourceState.depthFunc) : std::string("SetDepthState null"));
    }
    void SetRasterState(const DeviceRasterState* s) override
    {
        Log(s ? FormatString("SetRasterState %d", s->sourceState.cullMode) : std::string("SetRasterState null"));
    }
    void SetStencilState(const DeviceStencilState* s, int32_t ref) override
    {
        Log(s ? FormatString("SetStencilState %d ref=%d", s->sourceState.stencilEnable, ref) : std::string("SetStencilState null"));
    }
    void SetWorldMatrix(const float m[16]) override
    {
        Log("SetWorldMatrix " + Floats(m, 16));
        NullGfxDevice::SetWorldMatrix(m);
    }
    void SetViewMatrix(const float m[16]) override
    {
        Log("SetViewMatrix " + Floats(m, 16));
        NullGfxDevice::SetViewMatrix(m);
    }
    void SetProjectionMatrix(const float m[16]) override
    {
        Log("SetProjectionMatrix " + Floats(m, 16));
        NullGfxDevice::SetProjectionMatrix(m);
    }
    void SetFFLighting(bool on, bool separate, int32_t mode) override { Log(FormatString("SetFFLighting %d %d %d", on, separate, mode)); }
    void SetMaterial(const float a[4], const float d[4], const float s[4], const float e[4], float shininess) override
    {
        // Bars separate the colours, so the first DrawQuad of frame 0 reads "SetMaterial
        // 1,1,1,1|0.5,0.25,0,1|0,0,0,1|0,0,0,1|8".
        Log(FormatString("SetMaterial %s|%s|%s|%s|%g", Floats(a, 4).c_str(), Floats(d, 4).c_str(), Floats(s, 4).c_str(), Floats(e, 4).c_str(),
            shininess));
    }
    void SetColor(const float c[4]) override { Log("SetColor " + Floats(c, 4)); }
    void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        Log(FormatString("SetViewport %d %d %d %d", x, y, w, h));
        NullGfxDevice::SetViewport(x, y, w, h);
    }
    void SetScissorRect(int32_t x, int32_t y, int32_t w, int32_t h) override { Log(FormatString("SetScissorRect %d %d %d %d", x, y, w, h)); }
    void DisableScissor() override { Log("DisableScissor"); }
    void SetLight(int32_t light, const GfxVertexLight& data) override
    {
        Log(FormatString("SetLight %d %s %g", light, Floats(data.color, 4).c_str(), data.range));
    }
    void SetAmbient(const float a[4]) override { Log("SetAmbient " + Floats(a, 4)); }
    void EnableFog(const GfxFogParams& fog) override
    {
        // The order is mode, colour, start, end, density, as in "EnableFog 2 0,0,1,1 7 9 0.5".
        Log(FormatString("EnableFog %d %s %g %g %g", fog.fogMode, Floats(fog.color, 4).c_str(), fog.start, fog.end, fog.density));
        NullGfxDevice::EnableFog(fog);
    }
    void DisableFog() override
    {
        Log("DisableFog");
        NullGfxDevice::DisableFog();
    }
    void SetTexture(ShaderType type, int32_t unit, int32_t sampler, TextureID tex, TextureDimension dim, float bias) override
    {
        Log(FormatString("SetTexture %d %d %d %d %d %g", type, unit, sampler, tex, dim, bias));
    }
    // The block's entries and values; the device keeps its own copy, which
    // a later call reports as well.
    void SetMaterialProperties(const ShaderPropertyBlock& block) override
    {
        // This has to be read before the base call at the end replaces the block. A copy that the
        // device failed to keep therefore shows one call later, in the next line's "kept" numbers.
        const GfxPropertyBlockView previous = GetMaterialProperties();
        std::string s = FormatString("SetMaterialProperties (kept %zu,%zu)", previous.descriptionBytes, previous.valueCount);
        GfxPropertyBlockView view;
        // An empty block still yields a view: no entry is added and the line ends in " = ". When
        // there is no view at all the line stops after the "kept" part.
        if (GetShaderPropertyBlockView(block, view))
        {
            const ShaderPropertyBlockEntry* entries = reinterpret_cast<const ShaderPropertyBlockEntry*>(view.descriptions);
            // The descriptions arrive as raw bytes, so the entry count is a division: 64 bytes of
            // 16-byte entries are four. Each entry prints with four colons, which a test counts.
            for (size_t i = 0; i < view.descriptionBytes / sizeof(ShaderPropertyBlockEntry); ++i)
                s += FormatString(" n%d:%dx%d:t%d:a%d:o%d", entries[i].nameID, entries[i].rows, entries[i].cols, entries[i].texDim,
                    entries[i].arraySize, entries[i].offset);
            s += " = " + Floats(view.values, int(view.valueCount));
        }
        Log(s);
        NullGfxDevice::SetMaterialProperties(block);
    }
    // The quotes make an empty name visible, as in "SetTextureName 5 ''".
    void SetTextureName(TextureID tex, const char* name) override { Log(FormatString("SetTextureName %d '%s'", tex, name)); }
    void UploadTexture2D(TextureID texture, TextureDimension, const UInt8* data, int32_t size, int32_t w, int32_t h, int32_t format, int32_t mips,
        UInt32, int32_t, int32_t, int32_t) override
    {
        // The sum runs over size bytes and does not look at the dimensions. Null data prints as
        // 00000000.
        Log(FormatString("UploadTexture2D %d %d %dx%d f%d m%d sum=%08x", texture, size, w, h, format, mips, data ? Checksum(data, size_t(size)) : 0));
    }
    void DeleteTexture(TextureID texture) override { Log(FormatString("DeleteTexture %d", texture)); }
    VBO* CreateVBO() override
    {
        // The counter is raised while the line is built and passed on afterwards, so the number in
        // this line and the prefix of the new buffer agree, starting at 1.
        Log(FormatString("CreateVBO %d", ++m_VBOCount));
        VBO* vbo = TEVLO_NEW(RecordingVBO, kMemGfxDevice)(*this, m_VBOCount);
        RegisterVBO(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        // Null is ignored before the log is touched, so it leaves no line.
        if (vbo == nullptr)
            return;
        Log("DeleteVBO");
        // The buffer leaves the base's register while it still exists; deleted first, it would
        // leave a dangling pointer there. The memory label must match the one in CreateVBO.
        UnregisterVBO(vbo);
        TEVLO_DELETE(vbo, kMemGfxDevice);
    }
    DynamicVBO& GetDynamicVBO() override { return m_Dynamic; }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID tex, int32_t w, int32_t h, int32_t samples, int32_t depth, TextureDimension dim,
        int32_t format, UInt32 flags) override
    {
        Log(FormatString("CreateRenderColorSurface %d %dx%d s%d f%d", tex, w, h, samples, format));
        return NullGfxDevice::CreateRenderColorSurface(tex, w, h, samples, depth, dim, format, flags);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID tex, int32_t w, int32_t h, int32_t samples, TextureDimension dim, int32_t format,
        UInt32 flags) override
    {
        Log(FormatString("CreateRenderDepthSurface %d %dx%d f%d", tex, w, h, format));
        return NullGfxDevice::CreateRenderDepthSurface(tex, w, h, samples, dim, format, flags);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override
    {
        // The name is read from the surface, so the line has to be written before the base
        // destroys it.
        Log("DestroyRenderSurface " + Surface(rs));
        NullGfxDevice::DestroyRenderSurface(rs);
    }
    void SetRenderTargets(int32_t count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int32_t mip, int32_t face) override
    {
        // Prints count, colours, depth, mip and face. The off-screen pass of a test frame gives
        // "SetRenderTargets 1 rt7 depth=rt8 0 0".
        std::string s = FormatString("SetRenderTargets %d", count);
        for (int i = 0; i < count; ++i)
            s += " " + Surface(colors[i]);
        Log(s + " depth=" + Surface(depth) + FormatString(" %d %d", mip, face));
        NullGfxDevice::SetRenderTargets(count, colors, depth, mip, face);
    }
    void BeginFrame() override
    {
        Log("BeginFrame");
        NullGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        Log("EndFrame");
        NullGfxDevice::EndFrame();
    }
    void PresentFrame() override
    {
        Log("PresentFrame");
        NullGfxDevice::PresentFrame();
    }
    void PresentToTarget(const GfxPresentTarget* target) override
    {
        // A null target is an ordinary present. The override of PresentFrame writes the line, so
        // the log shows "PresentFrame" and no "PresentToTarget".
        if (target == nullptr)
        {
            PresentFrame();
            return;
        }
        std::string s = "PresentToTarget";
        for (uint64_t w : target->words)
            s += FormatString(" %llx", static_cast<unsigned long long>(w));
        Log(s);
        // Naming the base class skips this class's own PresentFrame, which would add a second line
        // for the same present.
        NullGfxDevice::PresentFrame();
    }
    void FinishRendering() override { Log("FinishRendering"); }
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32) override
    {
        Log(FormatString("CaptureScreenshot %d %d %d %d", left, bottom, width, height));
        // The pattern lets a test see that the answer reached its memory: byte i holds i modulo
        // 256, so a 2 by 2 capture fills 16 bytes and ends in 15. rgba32 must have room for width
        // * height * 4 bytes.
        for (int32_t i = 0; i < width * height * 4; ++i)
            rgba32[i] = UInt8(i);
        return true;
    }
    // The programs given and the values of each stage's block.
    void SetShadersThreadable(const ChannelBindings*, GpuProgram* const programs[kShaderTypeCount],
        const GpuProgramParameters* const params[kShaderTypeCount], const UInt8* const buffers[kShaderTypeCount]) override
    {
        std::string s = "SetShadersThreadable";
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            // Stages without a program are left out, so a lone vertex program with one vector
            // prints "SetShadersThreadable 1:1,2,3,4".
            if (programs[i] == nullptr)
                continue;
            s += FormatString(" %d:", i);
            // The size comes from the parameters while the bytes come from the separate buffer. If
            // either is missing, or fewer than four bytes are given, the stage prints its number
            // without values.
            const int32_t size = params[i] != nullptr ? params[i]->GetValuesSize() : 0;
            if (buffers[i] != nullptr && size >= 4)
            {
                // The bytes are copied out because the buffer carries no promise of float
                // alignment. The division rounds down, so 18 bytes would print as four floats.
                std::vector<float> values(size_t(size) / 4);
                memcpy(values.data(), buffers[i], values.size() * 4);
                s += Floats(values.data(), int(values.size()));
            }
        }
        Log(s);
    }
    GfxIntPair GetTexturePresentationSizes(int32_t a, int32_t b, int32_t c, int32_t d, int32_t, int32_t) override
    {
        // Sums let a test check that the arguments arrived in their places: 1, 2, 3, 4 gives 3 and
        // 7. No line is logged.
        return GfxIntPair{a + b, c + d};
    }
    // Sprite vertices are five floats: position, then texture coordinates.
    void DynamicBatchSprite(const float matrix[16], const SpriteVertex* vertices, UInt32 vertexCount, const UInt16* indices, UInt32 indexCount,
        ColorRGBA32 color) override
    {
        // Counts are printed even when a pointer is null; in that case just the values are
        // missing.
        std::string s = FormatString("DynamicBatchSprite %s v%u", Floats(matrix, 16).c_str(), vertexCount);
        if (vertices != nullptr)
            s += " " + Floats(reinterpret_cast<const float*>(vertices), int(vertexCount) * 5);
        s += FormatString(" i%u", indexCount);
        for (UInt32 i = 0; indices != nullptr && i < indexCount; ++i)
            s += FormatString(" %u", indices[i]);
        Log(s + FormatString(" c%02x%02x%02x%02x", color.r, color.g, color.b, color.a));
    }
    // Which thread is told (the render thread names itself); logged only
    // when asked for, as direct use never tells.
    bool logCreation = false;
    void OnDeviceCreated(bool fromRenderThread) override
    {
        if (!logCreation)
            return;
        // The zeroed buffer reads as an empty name if the call fails.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        Log(FormatString("OnDeviceCreated %d on %s", fromRenderThread, name));
    }
    // A lost device until HandleInvalidState restores it.
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        Log("HandleInvalidState");
        valid = true;
        return true;
    }
    // Public, so a test can put the device in the lost state by writing false.
    bool valid = true;
    // The hand-overs are logged without a call to the base. They depend on the route and not on
    // the work done, so DeviceRun::Finish drops them.
    void AcquireThreadOwnership() override { Log("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Log("ReleaseThreadOwnership"); }
    void ImmediateBegin(GfxPrimitiveType type) override { Log(FormatString("ImmediateBegin %d", type)); }
    void ImmediateVertex(float x, float y, float z) override { Log(FormatString("ImmediateVertex %g %g %g", x, y, z)); }
    void ImmediateEnd() override { Log("ImmediateEnd"); }

private:
    // Addresses of state objects already reported, blend and raster together. This relies on the
    // base keeping those objects alive, since a reused address would be taken for a known state.
    std::set<const void*> m_Seen;
    int m_VBOCount = 0;
    // The constructor merely stores the reference, so it does not matter that the device is still
    // under construction here.
    RecordingDynamicVBO m_Dynamic{*this};
};

inline void RecordingVBO::UpdateVertexData(const VertexBufferData& b)
{
    // A null buffer prints sum 0, which differs from the 811c9dc5 of an empty one.
    m_Device.Log(FormatString("vbo%d UpdateVertexData %d v%d sum=%08x", m_ID, b.bufferSize, b.vertexCount,
        b.buffer ? Checksum(b.buffer, size_t(b.bufferSize)) : 0));
    BufferVertexData(b);
}
inline void RecordingVBO::UpdateIndexData(const IndexBufferData& b)
{
    // Indices are 16 bits wide, so six of them are summed as 12 bytes.
    m_Device.Log(FormatString("vbo%d UpdateIndexData %d sum=%08x", m_ID, b.count, b.indices ? Checksum(b.indices, size_t(b.count) * 2) : 0));
}
inline void RecordingVBO::DrawVBO(const ChannelBindings& c, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology,
    UInt32 firstVertex, UInt32 vertexCount)
{
    m_Device.Log(FormatString("vbo%d DrawVBO mask=%x %u %u %d %u %u", m_ID, c.GetTargetMask(), firstIndexByte, indexCount, topology, firstVertex,
        vertexCount));
    // Adds the draw to the device's own frame statistics, which the statistics test compares
    // between the routes.
    m_Device.GetFrameStats().AddDrawCall(int32_t(indexCount), int32_t(vertexCount), topology);
}
inline void RecordingVBO::DrawCustomIndexed(const ChannelBindings& c, void* indices, UInt32 indexCount, GfxPrimitiveType topology, UInt32 begin,
    UInt32 end, UInt32 drawCount)
{
    // indices must point at indexCount 16-bit values, because the sum reads them directly.
    m_Device.Log(FormatString("vbo%d DrawCustomIndexed mask=%x %u sum=%08x %d %u %u %u", m_ID, c.GetTargetMask(), indexCount,
        Checksum(indices, size_t(indexCount) * 2), topology, begin, end, drawCount));
}
inline bool RecordingVBO::MapVertexStream(VertexStreamData& out, unsigned stream)
{
    // Written before the outcome is known, so a mapping that fails leaves a line too.
    m_Device.Log(FormatString("vbo%d MapVertexStream %u", m_ID, stream));
    return BufferedVBO::MapVertexStream(out, stream);
}
inline void RecordingVBO::UnmapVertexStream(unsigned stream)
{
    // Sums the whole stream, vertex count times stride, before the base ends the mapping. With 32
    // vertices of 12 bytes that is 384 bytes.
    m_Device.Log(FormatString("vbo%d UnmapVertexStream %u sum=%08x", m_ID, stream,
        Checksum(GetVertexStreamData(stream), size_t(GetBufferedVertexCount()) * GetBufferedStream(stream).stride)));
    BufferedVBO::UnmapVertexStream(stream);
}
inline void RecordingVBO::SetVertexStreamMode(unsigned stream, StreamMode mode)
{
    m_Device.Log(FormatString("vbo%d SetVertexStreamMode %u %d", m_ID, stream, mode));
    VBO::SetVertexStreamMode(stream, mode);
}
inline void RecordingVBO::SetIndicesDynamic(bool dynamic)
{
    m_Device.Log(FormatString("vbo%d SetIndicesDynamic %d", m_ID, dynamic));
    VBO::SetIndicesDynamic(dynamic);
}
inline void RecordingDynamicVBO::ReleaseChunk(UInt32 vertices, UInt32 indices)
{
    // Covers only the released part, so leftovers behind it do not influence the log. The counts
    // must not exceed those given to GetChunk, as the sums would otherwise run past the vectors.
    m_Device.Log(FormatString("dynamic ReleaseChunk %u %u mode=%d sum=%08x,%08x", vertices, indices, m_Mode,
        Checksum(m_Vertices.data(), size_t(vertices) * m_Stride), Checksum(m_Indices.data(), size_t(indices) * 2)));
}
inline void RecordingDynamicVBO::DrawChunk(const ChannelBindings& c) { m_Device.Log(FormatString("dynamic DrawChunk mask=%x", c.GetTargetMask())); }
} // namespace threadedtest
