/*
 * Keeps a mesh's vertices in one memory block divided into streams, each interleaving some of the
 * channels. UpdateStreams derives strides, offsets and sizes from a mask, a count and two layout
 * tables, and both resizing and loading rely on it, so the layout arithmetic lives in one place.
 * Resize then carries the old contents over, converting formats where needed, while loading checks
 * the stored description before allocating. The block pointer may be null while the layout still
 * describes vertices, so code that touches the data has to test it.
 */
#include "Runtime/Meshes/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Image/BlitFloat.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

const StreamsLayout kStreamsLayoutDefault = {{0x3f, 0, 0, 0}};
// The two masks share no bit and together make 0x3f, so each channel belongs to exactly one
// stream.
const StreamsLayout kStreamsLayoutSkinned = {{0x23, 0x1c, 0, 0}};
// One vertex with all channels takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes here, 40 in the half
// layout and 32 in the byte layout.
const ChannelsLayout kChannelsLayoutFloat = {{{kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 1},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4}}};
// The second channel grows from three to four components here: three halves would take 6 bytes,
// while four take 8 and keep the channels after it on multiples of four.
const ChannelsLayout kChannelsLayoutHalf = {{{kChannelFormatFloat, 3}, {kChannelFormatFloat16, 4}, {kChannelFormatColor, 1},
    {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 4}}};
const ChannelsLayout kChannelsLayoutByte = {{{kChannelFormatFloat, 3}, {kChannelFormatByte, 4}, {kChannelFormatColor, 1},
    {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 2}, {kChannelFormatByte, 4}}};

namespace
{
// Added to each allocation but not counted in m_DataSize, so it never reaches a file.
constexpr uint32_t kSpareBytes = 16;
constexpr int kBlockAlignment = 32;

// 120 becomes 128, and 128 stays as it is.
uint32_t RoundUp16(uint64_t v) { return uint32_t((v + 15) & ~uint64_t(15)); }

// Serialized forms of the two records: the stream record's field order in
// files differs from its order in memory.
struct SerializedChannel
{
    uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The sequence of these calls is the sequence of bytes in files, for reading and writing
        // alike; reordering them would break existing data.
        transfer.Transfer(stream, "stream", 1);
        transfer.Transfer(offset, "offset", 1);
        transfer.Transfer(format, "format", 1);
        transfer.Transfer(dimension, "dimension", 1);
    }
};

struct SerializedStream
{
    uint32_t channelMask = 0, offset = 0;
    uint8_t stride = 0, dividerOp = 0;
    uint16_t frequency = 0;
    static const char* GetTypeString() { return "StreamInfo"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(channelMask, "channelMask", 1);
        transfer.Transfer(offset, "offset", 1);
        transfer.Transfer(stride, "stride", 1);
        transfer.Transfer(dividerOp, "dividerOp", 1);
        transfer.Transfer(frequency, "frequency", 1);
    }
};
} // namespace

// Bytes per component. A colour is one packed component of 4 bytes, which is why its dimension is
// 1 and not 4. An unknown format yields 0 and so adds nothing to a stride.
int GetChannelFormatSize(int format)
{
    switch (format)
    {
        case kChannelFormatFloat: return 4;
        case kChannelFormatFloat16: return 2;
        case kChannelFormatColor: return 4;
        case kChannelFormatByte: return 1;
        default: return 0;
    }
}

// Works out the layout only; the block itself is neither read nor allocated. Three vertices with
// all channels in the skinned streams and float formats give stream 0 a stride of 40 and 120
// bytes, stream 1 an offset of 128 and a stride of 20, and a data size of 188.
void VertexData::UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const StreamsLayout& streams, const ChannelsLayout& channels)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t running = 0;
    for (int i = 0; i < kMaxVertexStreams; ++i)
    {
        StreamInfo& s = m_Streams[i];
        s = StreamInfo();
        // A channel is stored only if it is both requested and assigned to this stream; a stream
        // left with none keeps its default record and takes no space.
        const uint32_t mask = channelMask & streams.masks[i] & kVertexChannelsMask;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int j = 0; j < kVertexChannelCount; ++j)
        {
            if ((mask & ChannelBit(j)) == 0)
                continue;
            ChannelInfo& c = m_Channels[j];
            c.stream = uint8_t(i);
            // The offset is the stride so far, so channels are packed in index order without gaps.
            // Offset and stride are kept in 8 bits, which limits a stream to 255 bytes per vertex.
            c.offset = uint8_t(stride);
            c.format = channels.channels[j].format;
            c.dimension = channels.channels[j].dimension;
            stride += uint32_t(GetChannelFormatSize(c.format)) * c.dimension;
        }
        s.channelMask = mask;
        s.stride = uint8_t(stride);
        // Only the start of a stream is rounded up; the end of the last one is not, so m_DataSize
        // is the exact end of the data.
        running = RoundUp16(running);
        s.offset = uint32_t(running);
        m_VertexSize += stride;
        running += uint64_t(vertexCount) * stride;
    }
    // A cleared entry is how the rest of the code recognises an absent channel, by its dimension
    // of 0. It also keeps stale values out of the comparison in Resize.
    for (int j = 0; j < kVertexChannelCount; ++j)
        if ((m_CurrentChannels & ChannelBit(j)) == 0)
            m_Channels[j] = ChannelInfo();
    m_DataSize = uint32_t(running);
}

// Overwrites m_Data without freeing it, so the caller must have released or saved the old block.
// m_DataSize has to be set beforehand. On failure m_Data is null.
bool VertexData::AllocateBlock()
{
    m_Data = static_cast<uint8_t*>(AllocateWithLabel(size_t(m_DataSize) + kSpareBytes, kBlockAlignment, kMemVertexData,
        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    return m_Data != nullptr;
}

// Changes count, channels and layout together and keeps what both layouts have in common. Added
// vertices and added channels are not initialised here. On false no block is left, old or new,
// although the layout fields already describe the requested size.
bool VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const StreamsLayout& streams, const ChannelsLayout& channels)
{
    // Copies taken before UpdateStreams overwrites the members; without them the old block could
    // not be interpreted.
    ChannelInfo oldChannels[kVertexChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    uint8_t* oldData = m_Data;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldMask = m_CurrentChannels;

    UpdateStreams(channelMask, vertexCount, streams, channels);
    // With an identical layout each vertex stays where it was, so the block can simply grow or
    // shrink. With one stream the offset is 0 for any count and this path applies. With two, going
    // from 3 to 4 skinned float vertices moves stream 1 from 128 to 160, so the data must be
    // copied instead.
    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        uint8_t* grown = static_cast<uint8_t*>(ReallocateWithLabel(oldData, size_t(m_DataSize) + kSpareBytes, kBlockAlignment,
            kMemVertexData, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (grown == nullptr)
        {
            // A failed reallocation leaves the old block allocated, so it still has to be freed
            // here.
            m_Data = oldData;
            Deallocate();
            return false;
        }
        m_Data = grown;
        return true;
    }
    m_Data = nullptr;
    if (!AllocateBlock())
    {
        if (oldData != nullptr)
            FreeWithLabel(oldData, kMemVertexData);
        Deallocate();
        return false;
    }
    if (oldData != nullptr)
    {
        // Limited to the smaller count and to channels present on both sides. The old block is
        // freed only after this, since it is the source.
        CopyChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData, m_Streams, m_Channels,
            m_Data);
        FreeWithLabel(oldData, kMemVertexData);
    }
    return true;
}

// Moves one channel at a time, stepping through each block with its own stride, so a channel may
// change stream, offset or format. Supported are equal formats and the expansion of half or byte
// to float; other pairs report an error and leave the destination unwritten.
void VertexData::CopyChannels(uint32_t count, uint32_t mask, const StreamInfo* oldStreams, const ChannelInfo* oldChannels,
    const uint8_t* oldData, const StreamInfo* newStreams, const ChannelInfo* newChannels, uint8_t* newData)
{
    for (int ch = 0; ch < kVertexChannelCount; ++ch)
    {
        if ((mask & ChannelBit(ch)) == 0)
            continue;
        const ChannelInfo& oc = oldChannels[ch];
        const ChannelInfo& nc = newChannels[ch];
        const StreamInfo& os = oldStreams[oc.stream];
        const StreamInfo& ns = newStreams[nc.stream];
        const uint8_t* src = oldData + os.offset + oc.offset;
        uint8_t* dst = newData + ns.offset + nc.offset;
        const int common = std::min(oc.dimension, nc.dimension);
        if (oc.format == nc.format)
        {
            // Copying the smaller dimension keeps a narrower new element
            // from being overrun.
            const size_t bytes = size_t(GetChannelFormatSize(oc.format)) * size_t(common);
            for (uint32_t v = 0; v < count; ++v)
                std::memcpy(dst + size_t(v) * ns.stride, src + size_t(v) * os.stride, bytes);
        }
        else if (nc.format == kChannelFormatFloat && (oc.format == kChannelFormatFloat16 || oc.format == kChannelFormatByte))
        {
            for (uint32_t v = 0; v < count; ++v)
            {
                const uint8_t* s = src + size_t(v) * os.stride;
                float* d = reinterpret_cast<float*>(dst + size_t(v) * ns.stride);
                for (int k = 0; k < common; ++k)
                {
                    // Halves are fetched with memcpy, which needs no alignment of the source. A
                    // byte is spread over -1 to 1: 0 gives -1, 255 gives 1 and 128 gives about
                    // 0.004.
                    if (oc.format == kChannelFormatFloat16)
                    {
                        uint16_t h;
                        std::memcpy(&h, s + 2 * k, 2);
                        d[k] = HalfToFloat(h);
                    }
                    else
                        d[k] = float(s[k]) / 255.0f * 2.0f - 1.0f;
                }
                // Components the old format did not have become zero.
                for (int k = common; k < nc.dimension; ++k)
                    d[k] = 0.0f;
            }
        }
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}

ChannelsLayout VertexData::ExtractChannelsLayout() const
{
    ChannelsLayout layout;
    for (int j = 0; j < kVertexChannelCount; ++j)
        layout.channels[j] = {m_Channels[j].format, m_Channels[j].dimension};
    return layout;
}

// Asks whether any stream holds a channel that the layout does not place there. Absent channels do
// not matter, so data without channels conforms to every layout.
bool VertexData::ConformsToStreamsLayout(const StreamsLayout& layout) const
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        if ((m_Streams[i].channelMask & ~layout.masks[i]) != 0)
            return false;
    return true;
}

// Only channels in use are compared; one with dimension 0 matches anything.
bool VertexData::ConformsToChannelsLayout(const ChannelsLayout& layout) const
{
    for (int j = 0; j < kVertexChannelCount; ++j)
        if (m_Channels[j].dimension != 0 &&
            (m_Channels[j].format != layout.channels[j].format || m_Channels[j].dimension != layout.channels[j].dimension))
            return false;
    return true;
}

// The address one stride past the channel's last element, for use as an end marker and not to be
// read. With offset 0, stride 40, 3 vertices and a channel at 12, it lies 132 bytes into the
// block. Null if the channel or the block is absent.
void* VertexData::GetChannelEnd(int channel) const
{
    const ChannelInfo& c = m_Channels[channel];
    if (c.dimension == 0 || m_Data == nullptr)
        return nullptr;
    const StreamInfo& s = m_Streams[c.stream];
    return m_Data + s.offset + c.offset + size_t(m_VertexCount) * s.stride;
}

// Exchanges ownership of the blocks without copying vertices. A member added to the class has to
// be added here too, or layout and block would no longer belong together.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_ReadValid, other.m_ReadValid);
}

// Leaves layout, count and data size as they are. Clearing the pointer makes a second call
// harmless.
void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemVertexData);
    m_Data = nullptr;
}

void VertexData::FreeDataKeepLayout() { Deallocate(); }

bool VertexData::IsValidAfterRead(const char*& reason) const
{
    if (!m_ReadValid)
    {
        reason = "its vertex layout or data size is invalid";
        return false;
    }
    return true;
}

// ---- transfers

void VertexData::Transfer(TypeTreeTransfer& transfer)
{
    // Left empty: they only supply the element types for the description. Names and order have to
    // match the binary transfers below.
    std::vector<SerializedChannel> channels;
    std::vector<SerializedStream> streams;
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    transfer.Transfer(channels, "m_Channels", 1);
    transfer.Transfer(streams, "m_Streams", 1);
    transfer.TransferTypelessSize("m_DataSize", 1);
    transfer.TransferTypelessData();
}

void VertexData::Transfer(BinaryWriteTransfer& transfer)
{
    std::vector<SerializedChannel> channels(kVertexChannelCount);
    for (int j = 0; j < kVertexChannelCount; ++j)
        channels[j] = {m_Channels[j].stream, m_Channels[j].offset, m_Channels[j].format, m_Channels[j].dimension};
    std::vector<SerializedStream> streams(kMaxVertexStreams);
    for (int i = 0; i < kMaxVertexStreams; ++i)
        streams[i] = {m_Streams[i].channelMask, m_Streams[i].offset, m_Streams[i].stride, m_Streams[i].dividerOp, m_Streams[i].frequency};
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    transfer.Transfer(channels, "m_Channels", 1);
    transfer.Transfer(streams, "m_Streams", 1);
    // Without a block a size of 0 is written, although m_DataSize may still hold the size from the
    // layout.
    int32_t size = m_Data != nullptr ? int32_t(m_DataSize) : 0;
    transfer.TransferTypelessSize(size);
    transfer.TransferTypelessData(size, m_Data);
}

void VertexData::Transfer(BinaryReadTransfer& transfer)
{
    std::vector<SerializedChannel> channels;
    std::vector<SerializedStream> streams;
    // Read into locals first, so the members take on stored values only after the checks.
    uint32_t mask = 0, count = 0;
    transfer.Transfer(mask, "m_CurrentChannels", 1);
    transfer.Transfer(count, "m_VertexCount", 1);
    transfer.Transfer(channels, "m_Channels", 1);
    transfer.Transfer(streams, "m_Streams", 1);
    int32_t size = 0;
    transfer.TransferTypelessSize(size);

    // The previous block goes first, whatever the outcome, so a failed read never leaves old
    // vertices behind.
    Deallocate();
    m_ReadValid = false;
    // The stored layout is rebuilt, never trusted, and checked before a byte
    // of the block is allocated: formats and dimensions come from the file.
    ChannelsLayout layout = kChannelsLayoutFloat;
    StreamsLayout streamMasks = kStreamsLayoutDefault;
    uint32_t unionMask = 0;
    bool sane = !transfer.GetCachedReader().IsOutOfBounds();
    // An array of any other length is ignored and the float layout stays in place.
    if (channels.size() == kVertexChannelCount)
        for (int j = 0; j < kVertexChannelCount; ++j)
            layout.channels[j] = {channels[size_t(j)].format, channels[size_t(j)].dimension};
    if (streams.size() == kMaxVertexStreams)
        for (int i = 0; i < kMaxVertexStreams; ++i)
        {
            streamMasks.masks[i] = streams[size_t(i)].channelMask;
            unionMask |= streams[size_t(i)].channelMask;
        }
    // No stream names a channel, so the channel mask decides and everything goes into one float
    // stream. Otherwise the stream masks win and the separate mask is not used.
    if (unionMask == 0)
    {
        layout = kChannelsLayoutFloat;
        streamMasks = kStreamsLayoutDefault;
        unionMask = mask;
    }
    if ((unionMask & ~kVertexChannelsMask) != 0)
        sane = false;
    for (int i = 0; sane && i < kMaxVertexStreams; ++i)
    {
        uint32_t stride = 0;
        for (int j = 0; j < kVertexChannelCount; ++j)
        {
            if ((unionMask & streamMasks.masks[i] & ChannelBit(j)) == 0)
                continue;
            const auto& e = layout.channels[j];
            // The colour format belongs to the colour channel and to no other, with dimension 1.
            const bool colorOk = (e.format == kChannelFormatColor) == (j == kChannelColor) && (j != kChannelColor || e.dimension == 1);
            if (e.format > kChannelFormatByte || e.dimension == 0 || e.dimension > 4 || !colorOk)
                sane = false;
            stride += uint32_t(GetChannelFormatSize(e.format)) * e.dimension;
        }
        if (stride > 255)
            sane = false;
    }
    if (sane)
    {
        UpdateStreams(unionMask, count, streamMasks, layout);
        // The computed layout must fit the bytes stored (64-bit sums: a count
        // times a stride can pass 32 bits).
        uint64_t needed = 0;
        for (int i = 0; i < kMaxVertexStreams; ++i)
            if (m_Streams[i].channelMask != 0)
                needed = std::max<uint64_t>(needed, uint64_t(m_Streams[i].offset) + uint64_t(count) * m_Streams[i].stride);
        // A larger block than needed is accepted, a smaller one is not: three skinned float
        // vertices with all channels need 188 bytes.
        if (size < 0 || uint64_t(size) < needed)
            sane = false;
    }
    if (!sane)
    {
        // There is no block to fill, so the stored size is passed on with a null destination, or 0
        // if the reader has already run past its end.
        transfer.TransferTypelessData(transfer.GetCachedReader().IsOutOfBounds() ? 0 : size, nullptr);
        // Swapping with a fresh object resets all members at once, including the layout
        // UpdateStreams may have set.
        VertexData empty;
        Swap(empty);
        m_ReadValid = false;
        return;
    }
    // Replaces the computed size, since the transfer writes `size` bytes and the block must hold
    // them all. This has to come before AllocateBlock, which reads the member.
    m_DataSize = uint32_t(size);
    if (!AllocateBlock())
    {
        transfer.TransferTypelessData(size, nullptr);
        VertexData empty;
        Swap(empty);
        m_ReadValid = false;
        return;
    }
    transfer.TransferTypelessData(size, m_Data);
    // Checked again because the data itself may have been cut short; a partly filled block is
    // given up.
    if (transfer.GetCachedReader().IsOutOfBounds())
    {
        VertexData empty;
        Swap(empty);
        m_ReadValid = false;
        return;
    }
    m_ReadValid = true;
}

// Adds each triangle's cross product to its three corners and normalises at the end. The product's
// length is twice the triangle's area, so large triangles weigh more. Vertices at the same
// position but with different indices are not merged, which keeps a hard edge between them.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, uint32_t vertexCount, uint32_t triangleCount,
    StrideIterator<Vector3f> normals)
{
    // The output doubles as the accumulator, so it must start at zero and must not share memory
    // with the positions.
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f(0.0f, 0.0f, 0.0f);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        // One index out of range drops the whole triangle.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f n = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        normals[i0] = normals[i0] + n;
        normals[i1] = normals[i1] + n;
        normals[i2] = normals[i2] + n;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const float len = Magnitude(normals[v]);
        // A vertex without triangles, or whose sums cancel out, keeps a zero normal instead of
        // being divided by zero.
        normals[v] = len > 0.0f ? normals[v] / len : Vector3f(0.0f, 0.0f, 0.0f);
    }
}
