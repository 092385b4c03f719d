// The worker's side of every command: the generated replay of the queued
// and synchronous operations of the operation list, and the hand-written
// ones whose encoding is their own. A replay function returns false when the
// stream does not hold what the command needs; the worker then stops.
#include <algorithm>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramSet.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderState.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandArgs.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

using gfxstream::Read;
using gfxstream::ReadBytes;

namespace
{
// Replays an operation whose writer does not wait. The Order and parameter index pick the array
// lengths: order 23, index 0 gives 16, so a world matrix is copied out as 64 bytes. With Sync
// false, float arrays travel by value and bools as UInt32, and the device is called on those
// decoded copies.
template<int Order, class... P>
bool ReplayQueued(GfxThreadableDevice& device, StreamBuffer& s, void (GfxDevice::*method)(P...))
{
    using D = gfxargs::Decoded<Order, false, P...>;
    // The parameter pack comes from the method pointer's type, so the bytes are read with the same
    // types in the same order as gfxargs::Encode writes them. A changed signature therefore
    // changes both ends together.
    auto args = D::Make(s, std::index_sequence_for<P...>{});
    // The cast is needed because Call deduces its Device type from both the object and the method
    // pointer, and the two must agree on GfxDevice.
    D::Call(static_cast<GfxDevice&>(device), method, args, std::index_sequence_for<P...>{});
    return true;
}

// Replays an operation whose writer is blocked until SignalReply. With Sync true, references and
// float arrays arrive as addresses in the writer's memory, so the device works directly on the
// caller's objects and can fill output parameters. That holds only while the writer waits, so
// nothing here may touch them after the reply.
template<int Order, class R, class... P>
bool ReplaySync(GfxDeviceWorker& worker, GfxThreadableDevice& device, StreamBuffer& s, R (GfxDevice::*method)(P...))
{
    using D = gfxargs::Decoded<Order, true, P...>;
    auto args = D::Make(s, std::index_sequence_for<P...>{});
    if constexpr (std::is_void_v<R>)
        D::Call(static_cast<GfxDevice&>(device), method, args, std::index_sequence_for<P...>{});
    else
    {
        // The address for the result follows the arguments in the stream. An operation with two
        // parameters and a return value is read as argument 0, argument 1, cell; a void operation
        // has no cell, and reading one would take bytes of the next command.
        R* cell = Read<R*>(s);
        R result = D::Call(static_cast<GfxDevice&>(device), method, args, std::index_sequence_for<P...>{});
        if (cell == nullptr)
            return false;
        *cell = result;
    }
    // The semaphore's post orders the answer before the writer's wake-up.
    worker.SignalReply();
    return true;
}

// Copies a whole structure out of the stream as raw bytes, so T must be trivially copyable and
// laid out the same on both sides. On failure the output is left as it was and the caller must
// give up the command.
template<class T>
bool ReadInto(StreamBuffer& s, T& out)
{
    const void* p = ReadBytes(s, sizeof(T), alignof(T));
    if (p == nullptr)
        return false;
    memcpy(static_cast<void*>(&out), p, sizeof(T));
    return true;
}

// State objects: the real state goes into the client's record.
template<class Record, class Create>
bool ReplayCreateState(StreamBuffer& s, Create create)
{
    // The client made the record before the device object existed and hands out its address as the
    // state. Commands that use the state resolve it through ToReal, so this one must come before
    // them in the stream.
    Record* record = Read<Record*>(s);
    if (record == nullptr)
        return false;
    // The description is taken from the record rather than the stream, so the record must still be
    // alive and unchanged when the worker gets here.
    record->real = create(record->sourceState);
    return true;
}

// The stream carries the record's address and a flag word; the count and descriptions are taken
// from the record itself. They stay owned by the record after the call and are released by
// ReplayDeleteCombiners.
bool ReplayCreateCombiners(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ClientTextureCombiners* handle = Read<ClientTextureCombiners*>(s);
    const UInt32 flags = Read<UInt32>(s);
    if (handle == nullptr)
        return false;
    // Two separate bits of the word become the two bool arguments: 0x1 gives true and false, 0x100
    // gives false and true, 0x101 gives both.
    handle->real = d.CreateTextureCombiners(handle->count, handle->descriptions, nullptr, (flags & 1) != 0, (flags & 0x100) != 0);
    return true;
}

// The record is freed here and not when the client asks for it, because commands queued earlier
// still read it on this side. A command queued after this one must not name the handle again.
bool ReplayDeleteCombiners(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ClientTextureCombiners* handle = Read<ClientTextureCombiners*>(s);
    if (handle == nullptr)
        return false;
    // The real object goes first, as its handle is stored in the record. The descriptions follow,
    // since their pointer is lost once the record is deleted.
    d.DeleteTextureCombiners(handle->real);
    if (handle->descriptions != nullptr)
        TEVLO_FREE(kMemGfxThread, handle->descriptions);
    TEVLO_DELETE(handle, kMemGfxThread);
    return true;
}

// Gathers the bindings and the colours into one scratch block, as the device wants each as a
// contiguous array. The number of entries is not in the stream: it comes from the record, and the
// writer must have sent exactly that many.
bool ReplaySetCombiners(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    ClientTextureCombiners* handle = Read<ClientTextureCombiners*>(s);
    if (handle == nullptr)
        return false;
    const size_t count = size_t(std::max(handle->count, 0));
    GfxDynamicArray<UInt8>& scratch = w.Scratch();
    // The layout is all bindings first, then four floats per entry. For a count of 2 the colours
    // begin at 2 * sizeof(TextureBinding) and take 32 bytes. The minimum of one byte keeps the
    // block allocated for a count of zero.
    scratch.resize(std::max<size_t>(count * (sizeof(Prismcode::TextureBinding) + 4 * sizeof(float)), 1));
    for (size_t i = 0; i < count; ++i)
    {
        // Bindings are read one at a time, each with its own alignment step, while the colours
        // below come as a single run. The reads must follow the writer's grouping or the stream
        // position drifts.
        const void* p = ReadBytes(s, sizeof(Prismcode::TextureBinding), alignof(Prismcode::TextureBinding));
        if (p == nullptr)
            return false;
        memcpy(scratch.data() + i * sizeof(Prismcode::TextureBinding), p, sizeof(Prismcode::TextureBinding));
    }
    UInt8* colors = scratch.data() + count * sizeof(Prismcode::TextureBinding);
    if (count > 0)
    {
        const void* p = ReadBytes(s, count * 4 * sizeof(float), alignof(float));
        if (p == nullptr)
            return false;
        memcpy(colors, p, count * 4 * sizeof(float));
    }
    TextureCombinersHandle real = handle->real;
    d.SetTextureCombinersThreadable(real, reinterpret_cast<const Prismcode::TextureBinding*>(scratch.data()),
        reinterpret_cast<const float(*)[4]>(colors));
    return true;
}

// The length includes the terminator, so a name of three letters arrives with n = 4 and a zero at
// text[3]. A length of zero is therefore malformed, and it would also make text[n - 1] index
// before the text.
bool ReplaySetTextureName(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    const TextureID id = Read<TextureID>(s);
    const uint64_t n = Read<uint64_t>(s);
    if (n == 0 || n > UINT32_MAX)
        return false;
    const char* text = static_cast<const char*>(ReadBytes(s, size_t(n), 1));
    // The device takes a plain C string with no length, so the terminator must be inside the
    // received bytes or it would read on into the following commands.
    if (text == nullptr || text[n - 1] != '\0')
        return false;
    d.SetTextureName(id, text);
    return true;
}

// The stream's bytes are given back after the command, while a device may
// keep the block it is handed for the next draw: it gets a block of its own.
bool ReplaySetMaterialProperties(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    const uint64_t propertyCount = Read<uint64_t>(s);
    const uint64_t valueCount = Read<uint64_t>(s);
    // The counts are limited by division before they are multiplied, so the byte sizes fit in 32
    // bits and size_t cannot overflow. With 4-byte floats the largest accepted valueCount is
    // 1073741823.
    if (propertyCount > UINT32_MAX / sizeof(ShaderPropertyBlockEntry) || valueCount > UINT32_MAX / sizeof(float))
        return false;
    const void* entries = ReadBytes(s, size_t(propertyCount) * sizeof(ShaderPropertyBlockEntry), alignof(ShaderPropertyBlockEntry));
    const void* values = ReadBytes(s, size_t(valueCount) * sizeof(float), alignof(float));
    // A null pointer counts as a failed read only when something was expected, because a block may
    // have no properties or no values.
    if ((propertyCount != 0 && entries == nullptr) || (valueCount != 0 && values == nullptr))
        return false;
    const ShaderPropertyBlock received(static_cast<const ShaderPropertyBlockEntry*>(entries), size_t(propertyCount),
        static_cast<const float*>(values), size_t(valueCount));
    const ShaderPropertyBlock block(received);
    d.SetMaterialProperties(block);
    return true;
}

// The client is blocked on this command, so the reply is sent even when the set is null. Only then
// does the return value tell the worker that the stream was bad.
bool ReplayCreateShaderParameters(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    GpuProgramSet* set = Read<GpuProgramSet*>(s);
    const int32_t fog = Read<int32_t>(s);
    if (set != nullptr)
        d.CreateShaderParameters(set, GfxFogMode(fog));
    w.SignalReply();
    return set != nullptr;
}

// The writer waits: it frees the set once the answer comes.
bool ReplayDestroySubProgram(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    GpuProgramSet* set = Read<GpuProgramSet*>(s);
    d.DestroySubProgram(set);
    w.SignalReply();
    return true;
}

// The fields come in groups, not per shader type: the channels, all programs, all parameter
// objects, all sizes, then the parameter bytes. The sizes must be complete before the first block
// can be read.
bool ReplaySetShaders(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    const ChannelBindings* channels = Read<const ChannelBindings*>(s);
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* params[kShaderTypeCount];
    int32_t sizes[kShaderTypeCount];
    for (GpuProgram*& p : programs)
        p = Read<GpuProgram*>(s);
    for (const GpuProgramParameters*& p : params)
        p = Read<const GpuProgramParameters*>(s);
    for (int32_t& size : sizes)
        size = Read<int32_t>(s);
    const UInt8* blocks[kShaderTypeCount] = {};
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        if (sizes[i] < 0)
            return false;
        // A type with size zero has no bytes in the stream and keeps a null block. With sizes 64,
        // 0 and 32 in the first three slots, the third block directly follows the first, apart
        // from alignment.
        if (sizes[i] == 0)
            continue;
        blocks[i] = static_cast<const UInt8*>(ReadBytes(s, size_t(sizes[i]), 4));
        if (blocks[i] == nullptr)
            return false;
    }
    d.SetShadersThreadable(channels, programs, params, blocks);
    return true;
}

// The client already holds the surface record and may have queued commands that use it; this fills
// in the real surface those commands find through ToReal. Storing it in the record is what makes
// the result visible without a reply.
bool ReplayCreateColorSurface(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ClientRenderSurface* rs = Read<ClientRenderSurface*>(s);
    int32_t v[8];
    // All eight values are read before the record is checked. The array keeps the writer's order,
    // so v[0] to v[7] map one to one onto the device's parameters.
    for (int32_t& x : v)
        x = Read<int32_t>(s);
    if (rs == nullptr)
        return false;
    rs->real = d.CreateRenderColorSurface(v[0], v[1], v[2], v[3], v[4], TextureDimension(v[5]), v[6], UInt32(v[7]));
    return true;
}

// Works like the colour version but with seven values: the dimension is at v[4] here and at v[5]
// there, so the indices cannot be shared between the two.
bool ReplayCreateDepthSurface(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ClientRenderSurface* rs = Read<ClientRenderSurface*>(s);
    int32_t v[7];
    for (int32_t& x : v)
        x = Read<int32_t>(s);
    if (rs == nullptr)
        return false;
    rs->real = d.CreateRenderDepthSurface(v[0], v[1], v[2], v[3], TextureDimension(v[4]), v[5], UInt32(v[6]));
    return true;
}

// The client's record lives until this point so that earlier commands in the stream can still
// resolve it. The real surface is destroyed first because its handle is held in the record.
bool ReplayDestroySurface(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ClientRenderSurface* rs = Read<ClientRenderSurface*>(s);
    if (rs == nullptr)
        return false;
    d.DestroyRenderSurface(rs->real);
    TEVLO_DELETE(rs, kMemGfxThread);
    return true;
}

// The handle is resolved but, unlike in ReplaySetTargets, a null result is not replaced by a back
// buffer.
bool ReplayDiscardContents(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    RenderSurfaceHandle real = ToReal(Read<RenderSurfaceHandle>(s));
    d.DiscardContents(real);
    return true;
}

// Four colour handles are in the stream whatever the count says, and the flag word is there only
// for the variant with flags. Reading it for the other variant would consume part of the next
// command.
bool ReplaySetTargets(GfxThreadableDevice& d, StreamBuffer& s, bool withFlags)
{
    RenderSurfaceHandle colors[4];
    for (RenderSurfaceHandle& c : colors)
    {
        RenderSurfaceHandle real = ToReal(Read<RenderSurfaceHandle>(s));
        // A null surface stands for the back buffer, which is looked up at replay time on the real
        // device. Slots beyond the count are filled too: with a count of 1 and one surface given,
        // slots 1 to 3 hold the back buffer colour and the device is told to use one.
        c = real != nullptr ? real : d.GetBackBufferColorSurface();
    }
    RenderSurfaceHandle depth = ToReal(Read<RenderSurfaceHandle>(s));
    if (depth == nullptr)
        depth = d.GetBackBufferDepthSurface();
    const int32_t count = Read<int32_t>(s);
    const int32_t mip = Read<int32_t>(s);
    const int32_t face = Read<int32_t>(s);
    // The colours array has four entries, so a larger count would let the device read past it.
    if (count < 0 || count > 4)
        return false;
    if (withFlags)
        d.SetRenderTargetsWithFlags(count, colors, depth, mip, face, Read<UInt32>(s));
    else
        d.SetRenderTargets(count, colors, depth, mip, face);
    return true;
}

// Serves the four upload commands, whose layout is a run of int32 values followed by the pixel
// data. They differ in the number of values and in where the data size sits.
bool ReplayUpload(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s, UInt32 id)
{
    constexpr int kMaxValues = 11;
    const int counts[] = {11, 9, 8, 8};
    // The table is indexed by the distance from the 2D id, so the four upload ids must be
    // consecutive and in the order 2D, 2D sub data, cube, 3D.
    const int n = counts[id - kGfxCmdUploadTexture2D];
    int32_t v[kMaxValues] = {};
    for (int i = 0; i < n; ++i)
        v[i] = Read<int32_t>(s);
    // The data size is the third value for 2D uploads, the second otherwise.
    const int32_t size = id == kGfxCmdUploadTexture2D ? v[2] : v[1];
    if (size < 0)
        return false;
    // The bytes may end up in the worker's scratch, so the pointer is good only until the next use
    // of the scratch or the stream. The device call below has to take what it needs before
    // returning.
    const UInt8* data = static_cast<const UInt8*>(gfxstream::ReadBulk(s, size_t(size), w.Scratch()));
    if (data == nullptr)
        return false;
    // ReadBulk's null means failure and was handled above, so an upload without data is recognised
    // by its size and reaches the device as a null pointer.
    if (size == 0)
        data = nullptr;
    switch (id)
    {
    case kGfxCmdUploadTexture2D: d.UploadTexture2D(v[0], TextureDimension(v[1]), data, size, v[3], v[4], v[5], v[6], UInt32(v[7]), v[8], v[9], v[10]); break;
    case kGfxCmdUploadTextureSubData2D: d.UploadTextureSubData2D(v[0], data, size, v[2], v[3], v[4], v[5], v[6], v[7], v[8]); break;
    case kGfxCmdUploadTextureCube: d.UploadTextureCube(v[0], data, size, v[2], v[3], v[4], v[5], UInt32(v[6]), v[7]); break;
    default: d.UploadTexture3D(v[0], data, size, v[2], v[3], v[4], v[5], v[6], UInt32(v[7])); break;
    }
    return true;
}

// The size is the fifth value, v[4]. As in ReplayUpload, zero bytes are passed on as null, while a
// negative size or a failed read rejects the command.
bool ReplayUploadRaw(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    int32_t v[6];
    for (int32_t& x : v)
        x = Read<int32_t>(s);
    if (v[4] < 0)
        return false;
    const void* data = gfxstream::ReadBulk(s, size_t(v[4]), w.Scratch());
    if (data == nullptr)
        return false;
    d.UploadTextureRawData(v[0], v[1], v[2], v[3], v[4] != 0 ? data : nullptr, v[4], v[5]);
    return true;
}

// Bit 0x100 says that a target structure follows in the stream, and bit 1 asks for a notification.
// A flag word of 0x101 reads the target, presents to it and then notifies; zero presents the frame
// and tells no one.
bool ReplayPresent(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    const UInt32 flags = Read<UInt32>(s);
    // The value is not used here but must be read, since the target, if present, comes right after
    // it.
    Read<UInt32>(s); // present count
    if (flags & 0x100)
    {
        GfxPresentTarget target;
        if (!ReadInto(s, target))
            return false;
        d.PresentToTarget(&target);
    }
    else
        d.PresentFrame();
    // Notifying comes after the device call, so whoever waits for it finds the present already
    // issued.
    if (flags & 1)
        w.NotifyPresented();
    return true;
}

bool ReplayFence(GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer& s)
{
    // A writer that sees the fence passed finds the space before it free.
    s.ReleaseReadSpace();
    w.NotifyFenceExecuted();
    return true;
}

bool ReplayQuit(GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer&)
{
    // Answered by the loop once the device's context is released.
    w.RequestQuit();
    return true;
}

// The device gives up its ownership before the reply. The main thread may use the device as soon
// as it wakes, so signalling first would let both threads hold it at once.
bool ReplayOwnershipToMain(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer&)
{
    d.ReleaseThreadOwnership();
    w.SignalReply();
    return true;
}

// The mirror of ReplayOwnershipToMain: the worker takes the device and marks itself as the render
// thread, then replies. Code that checks for the render thread is thus right by the time the
// client goes on.
bool ReplayOwnershipToWorker(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer&)
{
    d.AcquireThreadOwnership();
    SetRenderThreadToCurrent();
    w.SignalReply();
    return true;
}

// The list is not played inside this call. Its patch values are read from the outer stream, then
// the list is pushed and the worker continues with its commands until ReplayEndOfList pops it.
bool ReplayCallList(GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer& s)
{
    ThreadedDisplayList* list = Read<ThreadedDisplayList*>(s);
    if (list == nullptr || !list->ReadPatchValues(s))
        return false;
    // The patch values are consumed: the outer stream may be refilled while
    // the list plays.
    s.ReleaseReadSpace();
    return w.PushDisplayList(list);
}

// Ends the innermost list. At depth zero no list is playing, so the command cannot belong there
// and the stream is treated as broken.
bool ReplayEndOfList(GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer&)
{
    if (w.GetCallDepth() == 0)
        return false;
    w.PopDisplayList();
    return true;
}

bool ReplayStaticBatchMesh(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    const UInt32 firstVertex = Read<UInt32>(s);
    const UInt32 vertexCount = Read<UInt32>(s);
    // This value is dropped, but it takes up space in the stream. The device gets 0 in the
    // first-index position instead, because the index data sent with the command starts at the
    // first index to draw.
    Read<int32_t>(s);
    const int32_t indexCount = Read<int32_t>(s);
    IndexBufferData ib;
    ib.hasTopologies = Read<UInt32>(s);
    // Indices are 16 bits wide: 300 of them make 600 bytes. A negative count reads nothing instead
    // of turning into a huge size.
    const size_t bytes = indexCount > 0 ? size_t(indexCount) * sizeof(UInt16) : 0;
    const void* indices = gfxstream::ReadBulk(s, bytes, w.Scratch());
    if (indices == nullptr)
        return false;
    ib.indices = const_cast<void*>(indices);
    ib.count = indexCount;
    d.StaticBatchMesh(firstVertex, vertexCount, ib, 0, indexCount);
    return true;
}

// The stream names a cell and not the vertex buffer, because the real buffer is known only on this
// side.
bool ReplayEndStaticBatching(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
    float matrix[16];
    const void* m = ReadBytes(s, sizeof(matrix), alignof(float));
    const int32_t transformType = Read<int32_t>(s);
    const int32_t sourceChannels = Read<int32_t>(s);
    if (cell == nullptr || m == nullptr)
        return false;
    memcpy(matrix, m, sizeof(matrix));
    // An empty cell is not a stream error: the command has been fully read, the device call is
    // left out and replay goes on.
    if (VBO* vbo = cell->vbo.load(std::memory_order_relaxed))
        d.EndStaticBatching(*vbo, matrix, transformType, sourceChannels);
    return true;
}

// A matrix, the head of a batched draw.
bool ReadMatrix(StreamBuffer& s, float matrix[16])
{
    const void* m = ReadBytes(s, sizeof(float) * 16, alignof(float));
    if (m == nullptr)
        return false;
    memcpy(matrix, m, sizeof(float) * 16);
    return true;
}

// A batched draw's vertex bytes, then its 16-bit indices. The vertices must
// outlive the index read, so they go to a copy; the indices stay where the
// stream keeps them until the next read.
bool ReadVerticesAndIndices(GfxDeviceWorker& w, StreamBuffer& s, size_t vertexBytes, UInt32 indexCount, GfxDynamicArray<UInt8>& vertices,
    const void*& indices)
{
    const void* v = gfxstream::ReadBulk(s, vertexBytes, w.Scratch());
    if (v == nullptr)
        return false;
    // Both bulk reads are given the same scratch, so the index read could overwrite the vertices.
    // Hence the copy, made before the second call.
    vertices.assign(static_cast<const UInt8*>(v), static_cast<const UInt8*>(v) + vertexBytes);
    indices = gfxstream::ReadBulk(s, size_t(indexCount) * sizeof(UInt16), w.Scratch());
    return indices != nullptr;
}

// The vertex description arrives as a structure copied byte for byte, followed by counts, the
// vertex bytes and the indices. The vertices array is local and is freed on return, so the device
// must be done with the pointer by then.
bool ReplayDynamicBatchMesh(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    float matrix[16];
    if (!ReadMatrix(s, matrix))
        return false;
    VertexBufferData record;
    if (!ReadInto(s, record))
        return false;
    const UInt32 firstVertex = Read<UInt32>(s);
    const UInt32 vertexCount = Read<UInt32>(s);
    // Read only to stay in step with the writer. The indices in the stream already start at the
    // first one used, which is why the device is given 0 below.
    Read<UInt32>(s);
    const UInt32 indexCount = Read<UInt32>(s);
    IndexBufferData ib;
    ib.hasTopologies = Read<UInt32>(s);
    const size_t vertexBytes = record.bufferSize > 0 ? size_t(record.bufferSize) : 0;
    GfxDynamicArray<UInt8> vertices;
    const void* indices = nullptr;
    if (!ReadVerticesAndIndices(w, s, vertexBytes, indexCount, vertices, indices))
        return false;
    // The structure's buffer pointer came from the client's side; it is replaced by the received
    // copy, or by null when there are no vertices.
    record.buffer = vertexBytes != 0 ? vertices.data() : nullptr;
    ib.indices = const_cast<void*>(indices);
    ib.count = int32_t(indexCount);
    d.DynamicBatchMesh(matrix, record, firstVertex, vertexCount, ib, 0, indexCount);
    return true;
}

// The vertex data has no size of its own in the stream: it is vertexCount times
// kGfxSpriteVertexSize, so the writer must use the same constant. Empty vertex or index data
// reaches the device as null.
bool ReplayDynamicBatchSprite(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    float matrix[16];
    if (!ReadMatrix(s, matrix))
        return false;
    const UInt32 vertexCount = Read<UInt32>(s);
    const UInt32 indexCount = Read<UInt32>(s);
    ColorRGBA32 color;
    if (!ReadInto(s, color))
        return false;
    const size_t vertexBytes = size_t(vertexCount) * kGfxSpriteVertexSize;
    GfxDynamicArray<UInt8> vertices;
    const void* indices = nullptr;
    if (!ReadVerticesAndIndices(w, s, vertexBytes, indexCount, vertices, indices))
        return false;
    d.DynamicBatchSprite(matrix, vertexBytes != 0 ? reinterpret_cast<const SpriteVertex*>(vertices.data()) : nullptr, vertexCount,
        indexCount != 0 ? static_cast<const UInt16*>(indices) : nullptr, indexCount, color);
    return true;
}

// The job goes to the worker's skinning batch and not to the device. It is expected between the
// begin and end skinning commands, and a missing cell is passed on as a null buffer.
bool ReplaySkinMesh(GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer& s)
{
    SkinMeshInfo skin;
    if (!ReadInto(s, skin))
        return false;
    ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
    w.SkinMesh(skin, cell != nullptr ? cell->vbo.load(std::memory_order_relaxed) : nullptr);
    return true;
}

// The answer is written into the stream itself instead of through a pointer. It has to be there
// before the post, and without a separate thread there is no one to wake.
bool ReplayCapabilitiesQuery(GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer& s)
{
    const GraphicsCapsValues& caps = w.GetCapabilities();
    if (!GfxDeviceWorker::WriteReplyIntoStream(s, &caps, sizeof(caps)))
        return false;
    // A client waiting on this side's semaphore reads the answer after the post.
    if (w.HasThread())
        w.SignalReply();
    return true;
}

bool ReplayDeleteSkinning(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    d.DeleteGPUSkinningInfo(Read<GPUSkinningInfo*>(s));
    return true;
}

// The client knows the destination only as a cell, so the real buffer is put into the skinning
// info here, before the device call that uses it. A null cell sets the destination to null.
bool ReplaySkinOnGPU(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    GPUSkinningInfo* info = Read<GPUSkinningInfo*>(s);
    ThreadedVBOCell* cell = Read<ThreadedVBOCell*>(s);
    const UInt8 last = Read<UInt8>(s);
    if (info == nullptr)
        return false;
    info->SetDestVBO(cell != nullptr ? cell->vbo.load(std::memory_order_relaxed) : nullptr);
    d.SkinOnGPU(info, last != 0);
    return true;
}

// Only the addresses of the vertices and influences are in the stream, not their contents. The
// client must keep that memory alive and unchanged until this command has run.
bool ReplayUpdateSkinSource(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    GPUSkinningInfo* info = Read<GPUSkinningInfo*>(s);
    const void* vertices = Read<const void*>(s);
    const BoneInfluence* influences = Read<const BoneInfluence*>(s);
    const UInt8 dirty = Read<UInt8>(s);
    if (info == nullptr)
        return false;
    d.UpdateSkinSourceData(info, vertices, influences, dirty != 0);
    return true;
}

bool ReplayUpdateBonePoses(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    GPUSkinningInfo* info = Read<GPUSkinningInfo*>(s);
    const int32_t n = Read<int32_t>(s);
    if (info == nullptr || n < 0)
        return false;
    // A pose is a 4x4 float matrix of 64 bytes, so 30 bones are 1920 bytes. The multiplication is
    // done in size_t, after negative counts are ruled out.
    const void* poses = gfxstream::ReadBulk(s, size_t(n) * 64, w.Scratch());
    if (poses == nullptr)
        return false;
    d.UpdateSkinBonePoses(info, n, static_cast<const float(*)[16]>(poses));
    return true;
}

// The size is a 64-bit value in the stream and is limited to 32 bits before anything is allocated
// for it. The scratch gets at least one byte, so an empty update still has a block to point to.
bool ReplaySetComputeData(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    const ComputeBufferID id = Read<ComputeBufferID>(s);
    const uint64_t size = Read<uint64_t>(s);
    if (size > UINT32_MAX)
        return false;
    w.Scratch().resize(std::max<size_t>(size_t(size), 1));
    if (!gfxstream::ReadChunkedInto(s, w.Scratch().data(), size_t(size), w.Scratch()))
        return false;
    d.SetComputeBufferData(id, w.Scratch().data(), size_t(size));
    return true;
}

// Stores the created program in the client's cell, where ReplayDispatch and
// ReplayDestroyComputeProgram find it. Those commands must therefore follow this one in the
// stream.
bool ReplayCreateComputeProgram(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    ComputeProgramCell* cell = Read<ComputeProgramCell*>(s);
    const uint64_t size = Read<uint64_t>(s);
    if (cell == nullptr || size > UINT32_MAX)
        return false;
    w.Scratch().resize(std::max<size_t>(size_t(size), 1));
    if (!gfxstream::ReadChunkedInto(s, w.Scratch().data(), size_t(size), w.Scratch()))
        return false;
    cell->real = d.CreateComputeProgram(w.Scratch().data(), size_t(size));
    return true;
}

// The cell was shared with the client only as an address and ends its life here, after every
// dispatch queued before it has used cell->real.
bool ReplayDestroyComputeProgram(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ComputeProgramCell* cell = Read<ComputeProgramCell*>(s);
    if (cell == nullptr)
        return false;
    d.DestroyComputeProgram(cell->real);
    TEVLO_DELETE(cell, kMemGfxThread);
    return true;
}

// The size of the fixed arrays in the compute replays below. Each count from the stream is checked
// against it before it controls a loop, so 16 entries are accepted and 17 reject the command.
constexpr UInt32 kMaxComputeEntries = 16;

// Create and destroy share the same encoding, a count and that many cells. Entries keep their
// position: a null cell becomes size 0 on creation and a null handle on destruction, and the
// others do not move up.
bool ReplayConstantBuffers(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s, bool create)
{
    const UInt32 n = Read<UInt32>(s);
    if (n > kMaxComputeEntries)
        return false;
    ConstantBufferCell* cells[kMaxComputeEntries] = {};
    for (UInt32 i = 0; i < n; ++i)
        cells[i] = Read<ConstantBufferCell*>(s);
    ConstantBufferHandle handles[kMaxComputeEntries] = {};
    if (create)
    {
        UInt32 sizes[kMaxComputeEntries] = {};
        for (UInt32 i = 0; i < n; ++i)
            sizes[i] = cells[i] != nullptr ? cells[i]->size : 0;
        d.CreateComputeConstantBuffers(n, sizes, handles);
        for (UInt32 i = 0; i < n; ++i)
            if (cells[i] != nullptr)
                cells[i]->real = handles[i];
        return true;
    }
    for (UInt32 i = 0; i < n; ++i)
        if (cells[i] != nullptr)
        {
            // The handle is saved before its cell is deleted, as the device call that needs all
            // handles comes after the loop.
            handles[i] = cells[i]->real;
            TEVLO_DELETE(cells[i], kMemGfxThread);
        }
    d.DestroyComputeConstantBuffers(n, handles);
    return true;
}

// Each entry is a cell, a size, an offset and a bind value, followed after the loop by one data
// block for all entries. The dirty word is handed on unread, so entry i must stay at index i for
// the device.
bool ReplayUpdateConstantBuffers(GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s)
{
    const UInt32 n = Read<UInt32>(s);
    const UInt32 dirty = Read<UInt32>(s);
    if (n > kMaxComputeEntries)
        return false;
    ConstantBufferHandle handles[kMaxComputeEntries] = {};
    UInt32 sizes[kMaxComputeEntries] = {}, offsets[kMaxComputeEntries] = {};
    int32_t binds[kMaxComputeEntries] = {};
    for (UInt32 i = 0; i < n; ++i)
    {
        ConstantBufferCell* cell = Read<ConstantBufferCell*>(s);
        // A null cell gives a null handle, but its other three fields are still read, otherwise
        // each later entry would be decoded from the wrong place.
        handles[i] = cell != nullptr ? cell->real : nullptr;
        sizes[i] = Read<UInt32>(s);
        offsets[i] = Read<UInt32>(s);
        binds[i] = Read<int32_t>(s);
    }
    const uint64_t size = Read<uint64_t>(s);
    if (size > UINT32_MAX)
        return false;
    w.Scratch().resize(std::max<size_t>(size_t(size), 1));
    if (!gfxstream::ReadChunkedInto(s, w.Scratch().data(), size_t(size), w.Scratch()))
        return false;
    d.UpdateComputeConstantBuffers(n, handles, dirty, size_t(size), w.Scratch().data(), sizes, offsets, binds);
    return true;
}

// Four groups follow one another, each with its own count in front of its entries. A group may be
// empty, and then the next count comes at once. Nothing reaches the device until all four have
// been read and accepted.
bool ReplayUpdateComputeResources(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    TextureID textures[kMaxComputeEntries] = {}, outTextures[kMaxComputeEntries] = {};
    int32_t texBinds[kMaxComputeEntries] = {}, inBinds[kMaxComputeEntries] = {};
    UInt32 samplers[kMaxComputeEntries] = {}, outBinds[kMaxComputeEntries] = {};
    ComputeBufferID inBuffers[kMaxComputeEntries] = {}, outBuffers[kMaxComputeEntries] = {};
    const UInt32 t = Read<UInt32>(s);
    if (t > kMaxComputeEntries)
        return false;
    for (UInt32 i = 0; i < t; ++i)
    {
        textures[i] = Read<TextureID>(s);
        texBinds[i] = Read<int32_t>(s);
    }
    const UInt32 sc = Read<UInt32>(s);
    if (sc > kMaxComputeEntries)
        return false;
    for (UInt32 i = 0; i < sc; ++i)
        samplers[i] = Read<UInt32>(s);
    const UInt32 b = Read<UInt32>(s);
    if (b > kMaxComputeEntries)
        return false;
    for (UInt32 i = 0; i < b; ++i)
    {
        inBuffers[i] = Read<ComputeBufferID>(s);
        inBinds[i] = Read<int32_t>(s);
    }
    const UInt32 u = Read<UInt32>(s);
    if (u > kMaxComputeEntries)
        return false;
    for (UInt32 i = 0; i < u; ++i)
    {
        outBuffers[i] = Read<ComputeBufferID>(s);
        outTextures[i] = Read<TextureID>(s);
        outBinds[i] = Read<UInt32>(s);
    }
    d.UpdateComputeResources(t, textures, texBinds, sc, samplers, b, inBuffers, inBinds, u, outBuffers, outTextures, outBinds);
    return true;
}

bool ReplayDispatch(GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s)
{
    ComputeProgramCell* cell = Read<ComputeProgramCell*>(s);
    // Separate declarators are initialised from left to right, so x, y and z are read in stream
    // order. Reads placed directly in the call's argument list would have no fixed order.
    const UInt32 x = Read<UInt32>(s), y = Read<UInt32>(s), z = Read<UInt32>(s);
    if (cell == nullptr)
        return false;
    d.DispatchComputeProgram(cell->real, x, y, z);
    return true;
}

// Maps command ids to replay functions by offset from kGfxCommandFirst. Slots that no Set call
// fills stay null, which GetGfxReplayFunction returns as it is.
struct ReplayTable
{
    GfxReplayFunction functions[kGfxCommandCount] = {};

    // There is no range check: the id must lie in the table's range, or the unsigned subtraction
    // gives an index outside the array. A second Set for the same id replaces the first.
    void Set(UInt32 id, GfxReplayFunction f) { functions[id - kGfxCommandFirst] = f; }

    ReplayTable()
    {
// The lambda captures nothing, so it converts to a plain function pointer. The order is a template
// argument because the float array lengths are looked up by it at compile time.
#define GFX_REPLAY_Queued(order, command, name) \
    Set(command, [](GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayQueued<order>(d, s, &GfxDevice::name); });
#define GFX_REPLAY_Sync(order, command, name) \
    Set(command, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplaySync<order>(w, d, s, &GfxDevice::name); });
// Create, Local and Special operations generate nothing from the list. Those that reach the stream
// need a Set of their own below, or their slot stays null.
#define GFX_REPLAY_Create(order, command, name)
#define GFX_REPLAY_Local(order, command, name)
#define GFX_REPLAY_Special(order, command, name)
// The included list is a series of GFX_DEVICE_OP lines, and the kind in each selects the macro to
// expand. A new kind in the list needs a GFX_REPLAY_ macro here, even an empty one, before this
// compiles.
#define GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args) GFX_REPLAY_##kind(order, command, name)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef GFX_DEVICE_OP
#undef GFX_REPLAY_Queued
#undef GFX_REPLAY_Sync
#undef GFX_REPLAY_Create
#undef GFX_REPLAY_Local
#undef GFX_REPLAY_Special

        // The commands whose encoding is written by hand.
        Set(kGfxCmdCreateBlendState, [](GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s) {
            // The four state kinds differ only in record type and device method. The inner lambda
            // may capture the device because it is used during this call and is not stored in the
            // table.
            return ReplayCreateState<ClientBlendState>(s, [&](const BlendStateDesc& x) { return d.CreateBlendState(x); });
        });
        Set(kGfxCmdCreateDepthState, [](GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s) {
            return ReplayCreateState<ClientDepthState>(s, [&](const DepthStateDesc& x) { return d.CreateDepthState(x); });
        });
        Set(kGfxCmdCreateStencilState, [](GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s) {
            return ReplayCreateState<ClientStencilState>(s, [&](const StencilStateDesc& x) { return d.CreateStencilState(x); });
        });
        Set(kGfxCmdCreateRasterState, [](GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s) {
            return ReplayCreateState<ClientRasterState>(s, [&](const RasterStateDesc& x) { return d.CreateRasterState(x); });
        });
        Set(kGfxCmdCreateTextureCombiners, &ReplayCreateCombiners);
        Set(kGfxCmdDeleteTextureCombiners, &ReplayDeleteCombiners);
        Set(kGfxCmdSetTextureCombiners, &ReplaySetCombiners);
        Set(kGfxCmdSetTextureName, &ReplaySetTextureName);
        Set(kGfxCmdSetMaterialProperties, &ReplaySetMaterialProperties);
        Set(kGfxCmdSetShadersMainThread, &ReplaySetShaders);
        Set(kGfxCmdCreateShaderParameters, &ReplayCreateShaderParameters);
        Set(kGfxCmdDestroySubProgram, &ReplayDestroySubProgram);
        Set(kGfxCmdStaticBatchMesh, &ReplayStaticBatchMesh);
        Set(kGfxCmdEndStaticBatching, &ReplayEndStaticBatching);
        // Skinning runs on the render thread's own batch.
        Set(kGfxCmdBeginSkinning, [](GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer& s) {
            w.BeginSkinning(Read<int32_t>(s));
            return true;
        });
        Set(kGfxCmdSkinMesh, &ReplaySkinMesh);
        Set(kGfxCmdEndSkinning, [](GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer&) {
            w.EndSkinning();
            return true;
        });
        Set(kGfxCmdDynamicBatchMesh, &ReplayDynamicBatchMesh);
        Set(kGfxCmdDynamicBatchSprite, &ReplayDynamicBatchSprite);
        Set(kGfxCmdCreateRenderColorSurface, &ReplayCreateColorSurface);
        Set(kGfxCmdCreateRenderDepthSurface, &ReplayCreateDepthSurface);
        Set(kGfxCmdDestroyRenderSurface, &ReplayDestroySurface);
        Set(kGfxCmdDiscardContents, &ReplayDiscardContents);
        Set(kGfxCmdSetRenderTargets, [](GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s) { return ReplaySetTargets(d, s, false); });
        Set(kGfxCmdSetRenderTargetsWithFlags, [](GfxDeviceWorker&, GfxThreadableDevice& d, StreamBuffer& s) { return ReplaySetTargets(d, s, true); });
        Set(kGfxCmdUploadTexture2D, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayUpload(w, d, s, kGfxCmdUploadTexture2D); });
        Set(kGfxCmdUploadTextureSubData2D, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayUpload(w, d, s, kGfxCmdUploadTextureSubData2D); });
        Set(kGfxCmdUploadTextureCube, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayUpload(w, d, s, kGfxCmdUploadTextureCube); });
        Set(kGfxCmdUploadTexture3D, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayUpload(w, d, s, kGfxCmdUploadTexture3D); });
        Set(kGfxCmdUploadTextureRawData, &ReplayUploadRaw);
        Set(kGfxCmdPresentFrame, &ReplayPresent);
        Set(kGfxCmdInsertCPUFence, &ReplayFence);
        // The render thread's frame clock and its statistics for the client.
        Set(kGfxCmdBeginFrameStats, [](GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer& s) {
            w.BeginRenderFrameStats(s);
            return true;
        });
        Set(kGfxCmdEndFrameStats, [](GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer& s) {
            w.EndRenderFrameStats(s);
            return true;
        });
        Set(kGfxCmdSynchronizeStats, [](GfxDeviceWorker& w, GfxThreadableDevice&, StreamBuffer&) {
            w.PublishFrameStats();
            return true;
        });
        Set(kGfxCmdQuit, &ReplayQuit);
        // A lambda that captured id could not become a function pointer, so the shared handler
        // asks the worker which command is running. The ids are listed one by one because the
        // range has gaps, such as 10106 and 10109 to 10112.
        for (UInt32 id : {10100u, 10101u, 10102u, 10103u, 10104u, 10105u, 10107u, 10108u, 10113u, 10114u, 10115u, 10116u, 10117u})
            Set(id, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayVBOCommand(w.GetCurrentCommand(), w, d, s); });
        Set(kGfxCmdCallDisplayList, &ReplayCallList);
        Set(kGfxCmdEndOfList, &ReplayEndOfList);
        Set(kGfxCmdOwnershipToWorker, &ReplayOwnershipToWorker);
        Set(kGfxCmdOwnershipToMain, &ReplayOwnershipToMain);
        Set(kGfxCmdSetComputeBufferData, &ReplaySetComputeData);
        Set(kGfxCmdCreateComputeProgram, &ReplayCreateComputeProgram);
        Set(kGfxCmdDestroyComputeProgram, &ReplayDestroyComputeProgram);
        Set(kGfxCmdCreateComputeConstantBuffers, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayConstantBuffers(w, d, s, true); });
        Set(kGfxCmdDestroyComputeConstantBuffers, [](GfxDeviceWorker& w, GfxThreadableDevice& d, StreamBuffer& s) { return ReplayConstantBuffers(w, d, s, false); });
        Set(kGfxCmdUpdateComputeConstantBuffers, &ReplayUpdateConstantBuffers);
        Set(kGfxCmdUpdateComputeResources, &ReplayUpdateComputeResources);
        Set(kGfxCmdDispatchComputeProgram, &ReplayDispatch);
        Set(kGfxCmdCapabilitiesQuery, &ReplayCapabilitiesQuery);
        Set(kGfxCmdDeleteGPUSkinningInfo, &ReplayDeleteSkinning);
        Set(kGfxCmdSkinOnGPU, &ReplaySkinOnGPU);
        Set(kGfxCmdUpdateSkinSourceData, &ReplayUpdateSkinSource);
        Set(kGfxCmdUpdateSkinBonePoses, &ReplayUpdateBonePoses);
    }
};
} // namespace

// The table is built on the first call, and the language makes that initialisation happen once
// even if threads race for it. Ids outside the range give null, as do ids inside it without a
// replay function, so the caller has to test the result before calling it.
GfxReplayFunction GetGfxReplayFunction(UInt32 commandID)
{
    static const ReplayTable table;
    if (commandID < kGfxCommandFirst || commandID > kGfxCommandLast)
        return nullptr;
    return table.functions[commandID - kGfxCommandFirst];
}
