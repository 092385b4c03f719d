/*
 * Lets the client use vertex and index buffers that a worker may own on another thread. Each
 * buffer is named by a cell that both sides share: the worker stores the real buffer in it, and
 * commands carry the cell's address. While the client is serializing, calls become commands with
 * their data copied into the stream; otherwise they go straight to the real buffer.
 * ThreadedDynamicVBO gathers a chunk in staging arrays and sends it on release. ReplayVBOCommand
 * decodes these commands and must read fields in exactly the order in which they were written.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

using gfxstream::Read;
using gfxstream::Write;

// When threaded, the real buffer does not exist yet on return; the cell stays without one until
// the worker runs the create command. Later commands can still name the cell, since they are
// replayed after it.
ThreadedVBO::ThreadedVBO(GfxDeviceClient& client)
    : m_Client(client)
{
    m_Cell = TEVLO_NEW(ThreadedVBOCell, kMemGfxThread)();
    if (m_Client.IsThreaded())
    {
        StreamBuffer& s = m_Client.BeginQueueCommand(kGfxCmdVBOCreate);
        Write<ThreadedVBOCell*>(s, m_Cell);
        s.PublishWrites();
    }
    else
    {
        // Without a worker thread the buffer is made here, and m_Real stays set for the life of
        // this object. When threaded, m_Real remains null, which other methods use to tell the two
        // cases apart.
        m_Real = m_Client.GetRealDevice()->CreateVBO();
        m_Cell->vbo.store(m_Real, std::memory_order_relaxed);
    }
}

ThreadedVBO::~ThreadedVBO()
{
    if (m_Client.IsThreaded())
    {
        // The worker deletes the real buffer after every earlier command on
        // it, and frees the cell.
        StreamBuffer& s = m_Client.BeginQueueCommand(kGfxCmdVBODelete);
        // From here on the cell belongs to the worker, so this object must not touch it again.
        Write<ThreadedVBOCell*>(s, m_Cell);
    }
    else
    {
        m_Client.GetRealDevice()->DeleteVBO(m_Real);
        TEVLO_DELETE(m_Cell, kMemGfxThread);
    }
    m_Real = nullptr;
    m_Cell = nullptr;
}

bool ThreadedVBO::Serializing() const { return m_Client.IsSerializing(); }

// Takes a copy of the per-object values at the time of the draw call. The client may change them
// for the next object before the worker gets to this draw, so they travel inside the draw record.
GfxObjectScaleRecord GetObjectScaleRecord(const GfxDevice& client)
{
    GfxObjectScaleRecord r;
    std::memcpy(r.vector, client.GetBuiltinParamValues().lodFade, sizeof(r.vector));
    r.inverseScale = client.GetObjectInverseScale();
    return r;
}

// Must run before the draw it belongs to, on the device that performs that draw.
void ApplyObjectScaleRecord(GfxDevice& device, const GfxObjectScaleRecord& record)
{
    std::memcpy(device.GetBuiltinParamValues().lodFade, record.vector, sizeof(record.vector));
    device.SetObjectInverseScale(record.inverseScale);
}

// For the paths that do not serialize. The result can be null when the cell holds no buffer, which
// is why callers test it before use.
VBO* ThreadedVBO::GetDirectBuffer() const
{
    if (m_Real != nullptr)
        return m_Real;
    // Between thread ownership hand-overs the worker's writes are ordered
    // before the main thread's reads by the synchronous exchange.
    return m_Cell != nullptr ? m_Cell->vbo.load(std::memory_order_acquire) : nullptr;
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // The stream layout is kept on this side too, whichever path is taken.
    memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
    if (Serializing())
    {
        StreamBuffer& s = m_Client.BeginCommand(kGfxCmdVBOUpdateVertexData);
        Write<ThreadedVBOCell*>(s, m_Cell);
        // A null buffer or a size of zero or less sends the record alone, with no data behind it.
        const size_t size = buffer.buffer != nullptr && buffer.bufferSize > 0 ? size_t(buffer.bufferSize) : 0;
        VertexBufferData record = buffer;
        // Only whether data follows travels: the worker points the copy at
        // the bytes it reads.
        record.buffer = size != 0 ? reinterpret_cast<UInt8*>(uintptr_t(1)) : nullptr;
        record.bufferSize = int32_t(size);
        Write<VertexBufferData>(s, record);
        if (size != 0)
            gfxstream::WriteBulk(s, buffer.buffer, size, gfxstream::ChooseChunked(size, s, m_Client.GetRecordDepth() > 0));
        // The CPU copy is what later mapping works on while serializing, so it is either refreshed
        // with the new contents or dropped, never left with old ones.
        if (m_DropCPUCopy)
            UnbufferVertexData();
        else
            BufferDynamicVertexData(buffer);
    }
    else if (VBO* real = GetDirectBuffer())
        real->UpdateVertexData(buffer);
    m_VertexDataSize = std::max(buffer.bufferSize, 0);
    // New contents end the lost state that MarkBuffersLost or ReleaseBuffers set.
    m_VertexBufferLost = false;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Without indices no count may travel: the reader reads what the count
    // says.
    const int32_t count = buffer.indices != nullptr ? std::max(buffer.count, 0) : 0;
    if (Serializing())
    {
        StreamBuffer& s = m_Client.BeginCommand(kGfxCmdVBOUpdateIndexData);
        Write<ThreadedVBOCell*>(s, m_Cell);
        Write<int32_t>(s, count);
        Write<UInt32>(s, buffer.hasTopologies);
        // Indices are 16 bits wide, so 6 of them take 12 bytes. The bulk write is made even for a
        // count of 0, and the worker likewise always reads it.
        const size_t size = size_t(count) * sizeof(UInt16);
        gfxstream::WriteBulk(s, buffer.indices, size, gfxstream::ChooseChunked(size, s, m_Client.GetRecordDepth() > 0));
    }
    else if (VBO* real = GetDirectBuffer())
    {
        // The direct path gets the corrected count as well, so both paths agree on null indices
        // and negative counts.
        IndexBufferData checked = buffer;
        checked.count = count;
        real->UpdateIndexData(checked);
    }
    m_IndexDataSize = count * int32_t(sizeof(UInt16));
    m_IndexBufferLost = false;
}

void ThreadedVBO::DrawVBO(const ChannelBindings& channels, UInt32 firstIndexByte, UInt32 indexCount, GfxPrimitiveType topology, UInt32 firstVertex,
    UInt32 vertexCount)
{
    // Runs before the draw command is begun, because the command's record must then be written
    // without anything in between.
    m_Client.BeforeDrawCall(false);
    if (Serializing())
    {
        StreamBuffer& s = m_Client.BeginCommand(kGfxCmdVBODraw);
        Write<GfxVBODrawRecord>(s, GfxVBODrawRecord{m_Cell, channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount,
                                                    GetObjectScaleRecord(m_Client)});
        s.PublishWrites();
    }
    else if (VBO* real = GetDirectBuffer())
    {
        // The real device needs the same per-object values that a recorded draw carries, set
        // before the buffer draws.
        if (GfxDevice* device = m_Client.GetRealDevice())
            ApplyObjectScaleRecord(*device, GetObjectScaleRecord(m_Client));
        real->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
    }
}

// Draws from the caller's own indices. While serializing, they are copied into the stream behind
// the record, so the worker never follows the caller's pointer.
void ThreadedVBO::DrawCustomIndexed(const ChannelBindings& channels, void* indices, UInt32 indexCount, GfxPrimitiveType topology,
    UInt32 vertexRangeBegin, UInt32 vertexRangeEnd, UInt32 drawVertexCount)
{
    m_Client.BeforeDrawCall(false);
    if (Serializing())
    {
        // The count in the record tells the worker how much index data to read, so null indices
        // must be sent as 0.
        const UInt32 count = indices != nullptr ? indexCount : 0;
        StreamBuffer& s = m_Client.BeginCommand(kGfxCmdVBODrawCustomIndexed);
        Write<GfxVBOCustomDrawRecord>(s, GfxVBOCustomDrawRecord{m_Cell, channels, count, topology, vertexRangeBegin, vertexRangeEnd, drawVertexCount,
                                                                GetObjectScaleRecord(m_Client)});
        gfxstream::WriteChunked(s, indices, size_t(count) * sizeof(UInt16));
        s.PublishWrites();
    }
    else if (VBO* real = GetDirectBuffer())
    {
        if (GfxDevice* device = m_Client.GetRealDevice())
            ApplyObjectScaleRecord(*device, GetObjectScaleRecord(m_Client));
        real->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd, drawVertexCount);
    }
}

void ThreadedVBO::Recreate()
{
    if (Serializing())
        Write<ThreadedVBOCell*>(m_Client.BeginCommand(kGfxCmdVBORecreate), m_Cell);
    else if (VBO* real = GetDirectBuffer())
        real->Recreate();
}

// While serializing, the caller gets memory of the buffered copy, not of the real buffer, so there
// is no wait for the worker. The contents go out in UnmapVertexStream.
bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    if (Serializing())
        return BufferedVBO::MapVertexStream(outData, stream);
    VBO* real = GetDirectBuffer();
    // A stream counts as mapped only if a real buffer exists and its own map succeeded.
    m_IsStreamMapped[stream] = real != nullptr && real->MapVertexStream(outData, stream);
    return m_IsStreamMapped[stream];
}

void ThreadedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    if (Serializing())
    {
        BufferedVBO::UnmapVertexStream(stream);
        const UInt8* bytes = GetVertexStreamData(stream);
        // The whole stream is sent, not just what the caller changed: 100 vertices with a stride
        // of 32 make 3200 bytes. Without a buffered copy the size is 0 and the command carries no
        // data.
        const size_t size = bytes != nullptr ? size_t(std::max(m_VertexCount, 0)) * GetBufferedStream(stream).stride : 0;
        StreamBuffer& s = m_Client.BeginCommand(kGfxCmdVBOUnmapVertexStream);
        Write<ThreadedVBOCell*>(s, m_Cell);
        Write<UInt32>(s, stream);
        // The size travels as 64 bits whatever the width of size_t, and the worker reads it back
        // the same way.
        Write<uint64_t>(s, size);
        gfxstream::WriteChunked(s, bytes, size);
    }
    else if (VBO* real = GetDirectBuffer())
        real->UnmapVertexStream(stream);
    m_IsStreamMapped[stream] = false;
}

// When threaded, m_Real is null and the flags kept on this side answer, so the query neither waits
// for the worker nor touches its buffer.
bool ThreadedVBO::IsVertexBufferLost() const { return m_Real != nullptr ? m_Real->IsVertexBufferLost() : m_VertexBufferLost; }
bool ThreadedVBO::IsIndexBufferLost() const { return m_Real != nullptr ? m_Real->IsIndexBufferLost() : m_IndexBufferLost; }

void ThreadedVBO::SetVertexStreamMode(unsigned stream, StreamMode mode)
{
    // An unchanged mode sends no command. This relies on m_StreamModes following each accepted
    // change, on the serializing path as well as the direct one.
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == mode)
        return;
    m_StreamModes[stream] = UInt8(mode);
    if (Serializing())
    {
        StreamBuffer& s = m_Client.BeginCommand(kGfxCmdVBOSetVertexStreamMode);
        Write<ThreadedVBOCell*>(s, m_Cell);
        Write<UInt32>(s, stream);
        Write<int32_t>(s, int32_t(mode));
    }
    else if (VBO* real = GetDirectBuffer())
        real->SetVertexStreamMode(stream, mode);
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    // Repeating the current setting costs nothing in the stream.
    if (m_IndicesDynamic == dynamic)
        return;
    m_IndicesDynamic = dynamic;
    if (Serializing())
    {
        StreamBuffer& s = m_Client.BeginCommand(kGfxCmdVBOSetIndicesDynamic);
        Write<ThreadedVBOCell*>(s, m_Cell);
        Write<UInt32>(s, dynamic ? 1u : 0u);
    }
    else if (VBO* real = GetDirectBuffer())
        real->SetIndicesDynamic(dynamic);
}

// Affects only the flags on this side. Each is cleared by the next update of its own data,
// vertices and indices separately.
void ThreadedVBO::MarkBuffersLost()
{
    m_VertexBufferLost = true;
    m_IndexBufferLost = true;
}

void ThreadedVBO::FinishUpdates()
{
    if (Serializing())
        Write<ThreadedVBOCell*>(m_Client.BeginCommand(kGfxCmdVBOFinishUpdates), m_Cell);
    else if (VBO* real = GetDirectBuffer())
        real->FinishUpdates();
}

void ThreadedVBO::ReleaseBuffers()
{
    // Only a stream in write-persist mode makes the vertex data count as lost; the index flag is
    // left alone.
    if (HasStreamWithMode(kStreamModeWritePersist))
        m_VertexBufferLost = true;
}

// ---------------------------------------------------------------------------

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client)
{
}

// Lends out staging memory instead of device memory. The pointers hold until the next call, whose
// resize may move the arrays. The reservation is remembered because ReleaseChunk limits its counts
// by it.
bool ThreadedDynamicVBO::GetChunk(UInt32 channelMask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode renderMode, void** outVertices,
    void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkChannels = channelMask;
    m_LastChunkVertices = maxVertices;
    m_LastRenderMode = renderMode;
    m_LastChunkStride = UInt32(VBO::GetDefaultVertexStride(channelMask));
    // Indices count only where the mode draws through them, and only when
    // the caller was given somewhere to write them: strips and quads keep
    // none, as on the device itself.
    m_ChunkWithIndices = DynamicVBO::RenderModeNeedsIndices(renderMode);
    m_LastChunkIndices = m_ChunkWithIndices && outIndices != nullptr ? maxIndices : 0;
    // 4 vertices with a stride of 24 reserve 96 bytes. The size is kept at 1 or more so that an
    // empty request still has an array behind its pointer.
    m_Vertices.resize(std::max<size_t>(size_t(maxVertices) * m_LastChunkStride, 1));
    m_Indices.resize(std::max<size_t>(maxIndices, 1));
    if (outVertices != nullptr)
        *outVertices = m_Vertices.data();
    // The pointer depends only on the requested count, so a mode that draws without indices may
    // still hand one out; what is written there is not sent.
    if (outIndices != nullptr)
        *outIndices = maxIndices != 0 ? m_Indices.data() : nullptr;
    return true;
}

// Sends the chunk to the worker, or nothing at all if there is nothing to draw. With 100 vertices
// reserved, a count of 120 is cut to 100. The outcome stays in m_ChunkToDraw for DrawChunk.
void ThreadedDynamicVBO::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    m_LendedChunk = false;
    // Counts above the reservation are cut to it, as the device does: the
    // staging arrays end there, so nothing past it is ever copied.
    actualVertices = std::min(actualVertices, m_LastChunkVertices);
    actualIndices = std::min(actualIndices, m_LastChunkIndices);
    if (actualVertices == 0)
    {
        m_ChunkToDraw = false;
        return;
    }
    if (m_ChunkWithIndices)
    {
        // A mode that draws through indices has nothing to draw without them, even if vertices
        // were written.
        m_ChunkToDraw = actualIndices != 0;
        if (actualIndices == 0)
            return;
    }
    else
    {
        m_ChunkToDraw = true;
        actualIndices = 0;
    }
    StreamBuffer& s = m_Client.BeginCommand(kGfxCmdDynamicVBORelease);
    Write<GfxDynamicChunkRecord>(s, GfxDynamicChunkRecord{m_LastChunkChannels, m_LastChunkStride, actualVertices, actualIndices, m_LastRenderMode});
    // Only the used part of the staging arrays travels, vertices first. The worker derives both
    // lengths from the counts and stride in the record.
    gfxstream::WriteChunked(s, m_Vertices.data(), size_t(actualVertices) * m_LastChunkStride);
    if (actualIndices != 0)
        gfxstream::WriteChunked(s, m_Indices.data(), size_t(actualIndices) * sizeof(UInt16));
    s.PublishWrites();
}

void ThreadedDynamicVBO::DrawChunk(const ChannelBindings& channels)
{
    // Nothing was sent for an empty chunk, so a draw here would make the worker draw an earlier
    // one.
    if (!m_ChunkToDraw)
        return;
    m_Client.BeforeDrawCall(false);
    StreamBuffer& s = m_Client.BeginCommand(kGfxCmdDynamicVBODraw);
    // The scale record goes first and the channels second; the worker reads them in that order.
    Write<GfxObjectScaleRecord>(s, GetObjectScaleRecord(m_Client));
    Write<ChannelBindings>(s, channels);
    s.PublishWrites();
}

// ---------------------------------------------------------------------------
// The worker's side

namespace
{
// Copies the record out of the stream, so it can be changed and used after further reads. Returns
// false when the stream cannot supply it.
template<class T>
bool ReadRecord(StreamBuffer& s, T& out)
{
    const void* p = gfxstream::ReadBytes(s, sizeof(T), alignof(T));
    if (p == nullptr)
        return false;
    memcpy(static_cast<void*>(&out), p, sizeof(T));
    return true;
}

// Relaxed order is enough here, because when threaded the thread that replays the commands is the
// one that stored the pointer.
VBO* CellBuffer(ThreadedVBOCell* cell) { return cell != nullptr ? cell->vbo.load(std::memory_order_relaxed) : nullptr; }
} // namespace

// Runs one command and returns false if its data cannot be read or makes no sense, or if the
// command is not one of these. A cell without a real buffer is mostly not an error: the data is
// read all the same, so the stream stands at the next command, and only the call is left out.
bool ReplayVBOCommand(UInt32 command, GfxDeviceWorker& worker, GfxThreadableDevice& device, StreamBuffer& s)
{
    switch (command)
    {
    case kGfxCmdVBOCreate:
    {
        ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
        if (cell == nullptr)
            return false;
        // The release store pairs with the acquire load in GetDirectBuffer, so a thread that sees
        // the pointer also sees the finished buffer.
        cell->vbo.store(device.CreateVBO(), std::memory_order_release);
        return true;
    }
    case kGfxCmdVBODelete:
    {
        ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
        if (cell == nullptr)
            return false;
        // The buffer goes first, since the cell is the only way to it. No later command may name
        // this cell.
        device.DeleteVBO(CellBuffer(cell));
        TEVLO_DELETE(cell, kMemGfxThread);
        return true;
    }
    case kGfxCmdVBOUpdateVertexData:
    {
        ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
        VertexBufferData record;
        if (cell == nullptr || !ReadRecord(s, record))
            return false;
        // The pointer in the record is only a sign that data follows. It is replaced with the
        // address of the bytes read before the buffer sees it.
        if (record.buffer != nullptr)
        {
            const void* data = gfxstream::ReadBulk(s, size_t(std::max(record.bufferSize, 0)), worker.Scratch());
            if (data == nullptr)
                return false;
            record.buffer = static_cast<UInt8*>(const_cast<void*>(data));
        }
        if (VBO* vbo = CellBuffer(cell))
            vbo->UpdateVertexData(record);
        return true;
    }
    case kGfxCmdVBOUpdateIndexData:
    {
        ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
        const int32_t count = Read<int32_t>(s);
        IndexBufferData ib;
        ib.hasTopologies = Read<UInt32>(s);
        if (cell == nullptr || count < 0)
            return false;
        const void* data = gfxstream::ReadBulk(s, size_t(count) * sizeof(UInt16), worker.Scratch());
        if (data == nullptr)
            return false;
        // No indices are passed on as a null pointer, in the same form in which the client got
        // them.
        ib.indices = count != 0 ? const_cast<void*>(data) : nullptr;
        ib.count = count;
        if (VBO* vbo = CellBuffer(cell))
            vbo->UpdateIndexData(ib);
        return true;
    }
    case kGfxCmdVBODraw:
    {
        GfxVBODrawRecord r;
        if (!ReadRecord(s, r))
            return false;
        // The values captured at the client's draw call are set before drawing, replacing those of
        // the previous draw.
        ApplyObjectScaleRecord(device, r.scale);
        if (VBO* vbo = CellBuffer(r.cell))
            vbo->DrawVBO(r.channels, r.firstIndexByte, r.indexCount, r.topology, r.firstVertex, r.vertexCount);
        return true;
    }
    case kGfxCmdVBODrawCustomIndexed:
    {
        GfxVBOCustomDrawRecord r;
        if (!ReadRecord(s, r))
            return false;
        GfxDynamicArray<UInt8>& scratch = worker.Scratch();
        // The indices are gathered into one block because the draw call takes a single pointer.
        // The array is never sized to zero, even for a draw with no indices.
        scratch.resize(std::max<size_t>(size_t(r.indexCount) * sizeof(UInt16), 1));
        if (!gfxstream::ReadChunkedInto(s, scratch.data(), size_t(r.indexCount) * sizeof(UInt16), scratch))
            return false;
        ApplyObjectScaleRecord(device, r.scale);
        if (VBO* vbo = CellBuffer(r.cell))
            vbo->DrawCustomIndexed(r.channels, scratch.data(), r.indexCount, r.topology, r.vertexRangeBegin, r.vertexRangeEnd, r.drawVertexCount);
        return true;
    }
    case kGfxCmdVBORecreate:
        if (VBO* vbo = CellBuffer(Read<ThreadedVBOCell*>(s)))
            vbo->Recreate();
        return true;
    case kGfxCmdVBOUnmapVertexStream:
    {
        ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
        const UInt32 stream = Read<UInt32>(s);
        const uint64_t size = Read<uint64_t>(s);
        // Checked before the size is used to allocate or read, and before the stream number
        // reaches the buffer.
        if (size > UINT32_MAX || stream >= kMaxVertexStreams)
            return false;
        VBO* vbo = CellBuffer(cell);
        VertexStreamData mapped;
        UInt8* destination = nullptr;
        // The real stream is mapped only while the device is in a valid state. Otherwise the
        // destination stays null and the sent bytes are read into scratch memory and dropped.
        if (vbo != nullptr && device.IsValidState())
        {
            if (vbo->MapVertexStream(mapped, stream))
                destination = mapped.buffer;
            else
                ErrorString("Failed to map vertex stream!");
        }
        // The mapped stream may be smaller than what was sent: the rest is
        // read and dropped.
        const size_t capacity = destination != nullptr ? size_t(std::max(mapped.vertexCount, 0)) * size_t(std::max(mapped.stride, 0)) : 0;
        GfxDynamicArray<UInt8>& scratch = worker.Scratch();
        bool ok;
        // With enough room the data goes directly into the mapped memory. If 3200 bytes were sent
        // but the stream holds 2400, they pass through scratch and only the first 2400 are copied.
        if (destination != nullptr && capacity >= size)
            ok = gfxstream::ReadChunkedInto(s, destination, size_t(size), scratch);
        else
        {
            scratch.resize(std::max<size_t>(size_t(size), 1));
            ok = gfxstream::ReadChunkedInto(s, scratch.data(), size_t(size), scratch);
            if (ok && destination != nullptr)
                memcpy(destination, scratch.data(), std::min<size_t>(capacity, size_t(size)));
        }
        // Undone even if the read failed, so that the stream does not stay mapped.
        if (destination != nullptr)
            vbo->UnmapVertexStream(stream);
        return ok;
    }
    case kGfxCmdVBOSetVertexStreamMode:
    {
        ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
        const UInt32 stream = Read<UInt32>(s);
        const int32_t mode = Read<int32_t>(s);
        // The range is checked on the plain integer, before it is turned into a StreamMode.
        if (mode < 0 || mode >= kStreamModeCount)
            return false;
        if (VBO* vbo = CellBuffer(cell))
            vbo->SetVertexStreamMode(stream, StreamMode(mode));
        return true;
    }
    case kGfxCmdVBOSetIndicesDynamic:
    {
        ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
        const UInt32 dynamic = Read<UInt32>(s);
        if (VBO* vbo = CellBuffer(cell))
            vbo->SetIndicesDynamic(dynamic != 0);
        return true;
    }
    case kGfxCmdVBOFinishUpdates:
        if (VBO* vbo = CellBuffer(Read<ThreadedVBOCell*>(s)))
            vbo->FinishUpdates();
        return true;
    case kGfxCmdDynamicVBORelease:
    {
        GfxDynamicChunkRecord r;
        if (!ReadRecord(s, r))
            return false;
        DynamicVBO& dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // Reserves exactly the counts the client released, so no clamping is needed later. The
        // index pointer is asked for only when indices follow.
        const bool ok = dynamic.GetChunk(r.channelMask, r.vertexCount, r.indexCount, r.renderMode, &vertices, r.indexCount != 0 ? &indices : nullptr);
        if (!ok)
            vertices = indices = nullptr;
        GfxDynamicArray<UInt8>& scratch = worker.Scratch();
        // This read runs even if GetChunk failed, because the vertices are in the stream either
        // way. The sizes come from the record, whose stride the client worked out from the channel
        // mask.
        if (!gfxstream::ReadChunkedInto(s, vertices, size_t(r.vertexCount) * r.stride, scratch))
            return false;
        if (r.indexCount != 0 && !gfxstream::ReadChunkedInto(s, indices, size_t(r.indexCount) * sizeof(UInt16), scratch))
            return false;
        // Only a chunk that was really obtained is given back; after a failed GetChunk there is
        // nothing to release.
        if (ok)
            dynamic.ReleaseChunk(r.vertexCount, r.indexCount);
        return true;
    }
    case kGfxCmdDynamicVBODraw:
    {
        GfxObjectScaleRecord scale;
        ChannelBindings channels;
        if (!ReadRecord(s, scale) || !ReadRecord(s, channels))
            return false;
        ApplyObjectScaleRecord(device, scale);
        // Draws whatever chunk the device's dynamic buffer released last, so the release command
        // must come before this one in the stream.
        device.GetDynamicVBO().DrawChunk(channels);
        return true;
    }
    // The length of an unknown command cannot be told, so the stream cannot be followed past it.
    default:
        return false;
    }
}
