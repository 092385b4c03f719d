/*
 * Records draw, batching and clear calls as lines of text in one list. The device passes its own
 * log to each buffer it creates, so buffer draws and device calls appear in the order in which
 * they happen. Buffers keep a reference to that log and must not be used once the device is gone.
 * The scope at the end makes a device current for as long as it lives.
 */
#pragma once
// A null device whose vertex buffers count their uploads and whose batching
// operations write a line per call, so tests see what the mesh code asked of
// the device.
#include <string>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

class CountingVBO : public BufferedVBO
{
public:
    explicit CountingVBO(std::vector<std::string>& log) : m_Log(log) {}
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        ++vertexUploads;
        // Joins the channel masks of all streams, so the result doesn't depend on how the channels
        // are split between streams. It describes the latest upload and isn't added up over
        // several.
        uint32_t mask = 0;
        for (int i = 0; i < kMaxVertexStreams; ++i)
            mask |= buffer.streams[i].channelMask;
        uploadedMask = mask;
        BufferVertexData(buffer);
    }
    // Index data is counted but not stored here; tests look at how many uploads there were and how
    // large the last one was.
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        ++indexUploads;
        indexCount = buffer.count;
    }
    void DrawVBO(const ChannelBindings&, UInt32 firstByte, UInt32 count, GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override
    {
        m_Log.push_back(FormatString("DrawVBO %u %u %d %u %u", firstByte, count, int(topology), firstVertex, vertexCount));
        // The matrix is copied during the draw because mesh drawing restores the caller's view
        // afterwards, when it would be too late to look. DrawCustomIndexed doesn't update this
        // copy.
        viewAtDraw = Matrix4x4f(GetGfxDevice().GetViewMatrix());
    }
    void DrawCustomIndexed(const ChannelBindings&, void*, UInt32 count, GfxPrimitiveType topology, UInt32 begin, UInt32 end, UInt32 vertices) override
    {
        m_Log.push_back(FormatString("DrawCustomIndexed %u %d %u %u %u", count, int(topology), begin, end, vertices));
    }
    // The buffer never reports a loss, so an extra upload in a test can't be put down to lost
    // contents.
    bool IsVertexBufferLost() const override { return false; }

    int vertexUploads = 0;
    int indexUploads = 0;
    int indexCount = 0;
    uint32_t uploadedMask = 0;
    // The device's view matrix at the last draw.
    Matrix4x4f viewAtDraw;

private:
    std::vector<std::string>& m_Log;
};

class MeshTestDevice : public NullGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        // The buffer is registered with the device here and unregistered in DeleteVBO before it is
        // freed. Both steps have to stay paired.
        VBO* vbo = TEVLO_NEW(CountingVBO, kMemGfxDevice)(log);
        RegisterVBO(vbo);
        ++created;
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        // A null buffer is ignored and not counted, so the deleted counter covers real buffers
        // alone.
        if (vbo == nullptr)
            return;
        UnregisterVBO(vbo);
        TEVLO_DELETE(vbo, kMemGfxDevice);
        ++deleted;
    }
    void BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology) override
    {
        log.push_back(FormatString("BeginStatic %d", int(topology)));
        NullGfxDevice::BeginStaticBatching(channels, topology);
    }
    void StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices, int32_t firstByte, int32_t count) override
    {
        log.push_back(FormatString("StaticMesh %u %u %d %d", firstVertex, vertexCount, firstByte, count));
        NullGfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstByte, count);
    }
    void EndStaticBatching(VBO& vbo, const float matrix[16], int32_t type, int32_t channels) override
    {
        // The batching overrides write their line before forwarding, so it comes ahead of anything
        // the forwarded call may log. The matrix and channels aren't part of the text.
        log.push_back(FormatString("EndStatic %d", type));
        NullGfxDevice::EndStaticBatching(vbo, matrix, type, channels);
    }
    void BeginDynamicBatching(const ChannelBindings& channels, UInt32 mask, UInt32 maxVertices, UInt32 maxIndices, GfxPrimitiveType topology) override
    {
        // Tests compare this text exactly: "BeginDynamic 1 65400 654 5" means mask 1, 65,400
        // vertices, 654 indices and topology 5. A change of field order or format breaks them.
        log.push_back(FormatString("BeginDynamic %u %u %u %d", mask, maxVertices, maxIndices, int(topology)));
        NullGfxDevice::BeginDynamicBatching(channels, mask, maxVertices, maxIndices, topology);
    }
    void DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, UInt32 firstVertex, UInt32 vertexCount,
        const IndexBufferData& indices, UInt32 firstByte, UInt32 count) override
    {
        log.push_back(FormatString("DynamicMesh %u %u %u %u", firstVertex, vertexCount, firstByte, count));
        NullGfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstByte, count);
    }
    void EndDynamicBatching(int32_t type) override
    {
        log.push_back(FormatString("EndDynamic %d", type));
        NullGfxDevice::EndDynamicBatching(type);
    }

    void Clear(UInt32 flags, const float color[4], float depth, int32_t stencil) override
    {
        log.push_back(FormatString("Clear %u", flags));
        NullGfxDevice::Clear(flags, color, depth, stencil);
    }
    // Width and height share one value, so the target is square. It is 0 until a test sets it, and
    // 0 stands for a device that reports no size.
    int32_t GetCurrentTargetWidth() const override { return targetSize; }
    int32_t GetCurrentTargetHeight() const override { return targetSize; }

    std::vector<std::string> log;
    int32_t targetSize = 0;
    int created = 0;
    int deleted = 0;
};

// Installs a fresh test device for the scope.
struct MeshTestDeviceScope
{
    MeshTestDeviceScope()
    {
        device = TEVLO_NEW(MeshTestDevice, kMemGfxDevice)();
        SetGfxDevice(device);
    }
    // No device is current after this, so the pointer in the scope must not be used any more.
    ~MeshTestDeviceScope() { SetGfxDevice(nullptr); }
    MeshTestDevice* device;
};
