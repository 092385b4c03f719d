#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Core/StreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/SpriteVertex.h"

// The byte format shared by the threaded client (writer) and the worker
// (reader). Every value is placed at its own type's alignment and size, so
// pointers and sizes travel at their real width; a reader mirrors the
// writer's sequence of types exactly, which keeps both sides wrapping the
// ring at the same places.

enum GfxCommandID : UInt32
{
    kGfxCommandFirst = 10001,
    kGfxCommandLast = 10163,

    kGfxCmdQuit = 10099,
    kGfxCmdVBOUpdateVertexData = 10100,
    kGfxCmdVBOUpdateIndexData = 10101,
    kGfxCmdVBODraw = 10102,
    kGfxCmdVBODrawCustomIndexed = 10103,
    kGfxCmdVBORecreate = 10104,
    kGfxCmdVBOUnmapVertexStream = 10105,
    kGfxCmdVBOSetVertexStreamMode = 10107,
    kGfxCmdVBOSetIndicesDynamic = 10108,
    kGfxCmdVBOCreate = 10113,
    kGfxCmdVBODelete = 10114,
    kGfxCmdVBOFinishUpdates = 10115,
    kGfxCmdDynamicVBORelease = 10116,
    kGfxCmdDynamicVBODraw = 10117,
    kGfxCmdCallDisplayList = 10118,
    kGfxCmdEndOfList = 10119,
    kGfxCmdOwnershipToWorker = 10126,
    kGfxCmdOwnershipToMain = 10127,
    kGfxCmdCapabilitiesQuery = 10155,
    // Encoded by hand beside the worker's reply: the parameters of a program
    // set the main thread could not prepare.
    kGfxCmdCreateShaderParameters = 10038,

    // The device operations that travel through the stream, by name
    // (kGfxCmdSetBlendState, ...), from the operation list; operations
    // answered on the calling side have none.
#define GFX_COMMAND_NAME_Queued(name, command) kGfxCmd##name = command,
#define GFX_COMMAND_NAME_Sync(name, command) kGfxCmd##name = command,
#define GFX_COMMAND_NAME_Create(name, command) kGfxCmd##name = command,
#define GFX_COMMAND_NAME_Special(name, command) kGfxCmd##name = command,
#define GFX_COMMAND_NAME_Local(name, command)
#define GFX_DEVICE_OP(order, command, kind, impl, ret, name, params, args) GFX_COMMAND_NAME_##kind(name, command)
#define GFX_THREADABLE_OP(order, command, kind, impl, ret, name, params, args) GFX_COMMAND_NAME_##kind(name, command)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef GFX_DEVICE_OP
#undef GFX_THREADABLE_OP
#undef GFX_COMMAND_NAME_Queued
#undef GFX_COMMAND_NAME_Sync
#undef GFX_COMMAND_NAME_Create
#undef GFX_COMMAND_NAME_Special
#undef GFX_COMMAND_NAME_Local
};
constexpr UInt32 kGfxCommandCount = kGfxCommandLast - kGfxCommandFirst + 1;
constexpr UInt32 kGfxDefaultCommandBufferSize = 0x800000;
constexpr UInt32 kGfxBulkChunkSize = 4096;
constexpr size_t kGfxSpriteVertexSize = sizeof(SpriteVertex);

// The form a bulk block takes, written before it so that a reader never has
// to guess (a playback stream has another size than the ring it was
// recorded for).
enum GfxBulkForm : UInt32
{
    kGfxBulkInline = 0,
    kGfxBulkChunked = 1,
};

namespace gfxstream
{
template<class T>
inline void Write(StreamBuffer& stream, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    stream.WriteValue(value);
}

template<class T>
inline T Read(StreamBuffer& stream)
{
    return stream.ReadValue<T>();
}

inline void WriteBytes(StreamBuffer& stream, const void* data, size_t size, size_t alignment)
{
    if (size == 0)
        return;
    if (void* target = stream.GetWriteDataPointer(uint32_t(size), uint32_t(alignment)))
        memcpy(target, data, size);
}

// Null when the bytes are not there (logged by the stream).
inline const void* ReadBytes(StreamBuffer& stream, size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    return stream.GetReadDataPointer(uint32_t(size), uint32_t(alignment));
}

inline void WriteCommand(StreamBuffer& stream, UInt32 id) { Write<UInt32>(stream, id); }

// Bulk data: streamed through the ring in chunks when it is large and a
// worker consumes it meanwhile; kept in one piece in a recording.
inline bool ChooseChunked(size_t size, const StreamBuffer& stream, bool recording)
{
    return !recording && stream.GetMode() == StreamBuffer::kModeThreaded && size > stream.GetBufferSize() / 2;
}
void WriteBulk(StreamBuffer& stream, const void* data, size_t size, bool chunked);
// Reads a block written by WriteBulk of exactly `size` bytes, after giving
// back the read space before it (pointers into it are no longer valid).
// Answers where
// the bytes are: in the stream itself (valid until read space is released)
// or in `scratch` (grown to fit). Null when the block is not what was
// expected: the form word is unknown or the size differs.
const void* ReadBulk(StreamBuffer& stream, size_t size, GfxDynamicArray<UInt8>& scratch);
// Chunked form only, straight into the destination (null discards).
bool ReadChunkedInto(StreamBuffer& stream, void* destination, size_t size, GfxDynamicArray<UInt8>& scratch);
inline void WriteChunked(StreamBuffer& stream, const void* data, size_t size)
{
    stream.WriteChunked(data, uint32_t(size), 4, kGfxBulkChunkSize);
}
} // namespace gfxstream

// One recording level of the client: the stream written while it is open,
// the values a play must refresh, and what the recording did to state the
// client shadows.
struct DisplayListContext
{
    DisplayListContext();
    void Reset();

    StreamBuffer stream;
    DisplayListPatches patches;
    bool recordFailed = false;
    bool shadersSet = false;
    bool activeShaders[kShaderTypeCount] = {};
    // -1 fog untouched, -2 fog disabled, else the stream offset of the last
    // 32 bytes of fog parameters.
    int32_t fogParamsOffset = -1;
};
