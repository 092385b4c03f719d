#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include <algorithm>

namespace
{
constexpr UInt32 kChunkMarker = 1234;
}

namespace gfxstream
{
void WriteBulk(StreamBuffer& stream, const void* data, size_t size, bool chunked)
{
    Write<UInt32>(stream, chunked ? kGfxBulkChunked : kGfxBulkInline);
    if (chunked)
    {
        WriteChunked(stream, data, size);
        return;
    }
    Write<UInt32>(stream, UInt32(size));
    // Published around the block so that a reader waiting for it sees a
    // whole command before it and can free that space meanwhile.
    stream.PublishWrites();
    WriteBytes(stream, data, size, 4);
    stream.PublishWrites();
}

bool ReadChunkedInto(StreamBuffer& stream, void* destination, size_t size, GfxDynamicArray<UInt8>&)
{
    const UInt32 total = Read<UInt32>(stream);
    if (total != size)
        return false;
    UInt8* bytes = static_cast<UInt8*>(destination);
    for (size_t offset = 0; offset < size;)
    {
        const size_t length = std::min<size_t>(size - offset, kGfxBulkChunkSize);
        const size_t span = (length + 3) & ~size_t(3);
        // Whatever was read before is no longer looked at: the writer may
        // refill it while this chunk is copied.
        stream.ReleaseReadSpace();
        const void* source = ReadBytes(stream, span, 4);
        if (source == nullptr)
            return false;
        if (bytes != nullptr)
            memcpy(bytes + offset, source, length);
        stream.ReleaseReadSpace();
        if (Read<UInt32>(stream) != kChunkMarker)
            return false;
        offset += length;
    }
    return true;
}

const void* ReadBulk(StreamBuffer& stream, size_t size, GfxDynamicArray<UInt8>& scratch)
{
    const UInt32 form = Read<UInt32>(stream);
    if (form == kGfxBulkChunked)
    {
        scratch.resize(std::max<size_t>(size, 1));
        return ReadChunkedInto(stream, scratch.data(), size, scratch) ? scratch.data() : nullptr;
    }
    if (form != kGfxBulkInline)
        return nullptr;
    if (Read<UInt32>(stream) != size)
        return nullptr;
    if (size == 0)
    {
        scratch.resize(1);
        return scratch.data();
    }
    // The command's fixed part has been copied out by now. Handing its space
    // back lets a writer that wrapped the ring place the block: without it a
    // block of up to half the ring could wait for space the reader holds.
    stream.ReleaseReadSpace();
    return ReadBytes(stream, size, 4);
}
} // namespace gfxstream

DisplayListContext::DisplayListContext()
{
    stream.Create(StreamBuffer::kModeGrowable, 0);
}

void DisplayListContext::Reset()
{
    stream.Reset();
    patches.Clear();
    recordFailed = false;
    shadersSet = false;
    for (bool& a : activeShaders)
        a = false;
    fogParamsOffset = -1;
}
