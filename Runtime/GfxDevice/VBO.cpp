/*
 * Keeps the CPU side of a mesh's vertex buffer: the stream modes, the default vertex layout and
 * one packed block with copies of the streams. CopyVertexStreams picks streams by the modes set
 * earlier through SetVertexStreamMode, checks them, gives them new offsets and copies them, so the
 * modes must be set before the data comes in. Mapping and the channel getters then hand out
 * pointers into that block, which go stale once a copy of another size replaces it or it is freed.
 * Drawing and device buffers are left to derived classes.
 */
#include "Runtime/GfxDevice/VBO.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
struct DefaultChannel
{
    int size;
    int dimension;
    int format;
};
// Indexed by channel number, so the order must match the bits of a channel mask. A colour counts
// as one component of four bytes.
const DefaultChannel kDefaultChannels[kShaderChannelCount] = {
    {12, 3, kChannelFormatFloat}, // position
    {12, 3, kChannelFormatFloat}, // normal
    {4, 1, kChannelFormatColor},  // colour
    {8, 2, kChannelFormatFloat},  // uv0
    {8, 2, kChannelFormatFloat},  // uv1
    {16, 4, kChannelFormatFloat}, // tangent
};
bool IsChannel(int channel) { return channel >= 0 && channel < kShaderChannelCount; }
}

VBO::VBO()
{
    // Zero is kStreamModeNoAccess: until a mode is set, a stream is static and cannot be mapped.
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_IsStreamMapped, 0, sizeof(m_IsStreamMapped));
}

VBO::~VBO() { RemoveFromList(); }

void VBO::SetVertexStreamMode(unsigned stream, StreamMode mode)
{
    // CopyVertexStreams shifts a bit by the stored mode, so a value out of range must not get in;
    // such calls are ignored.
    if (stream < kMaxVertexStreams && mode >= 0 && mode < kStreamModeCount)
        m_StreamModes[stream] = UInt8(mode);
}

bool VBO::HasStreamWithMode(StreamMode mode) const
{
    // Looks at m_Streams, not at the m_BufferedStreams that CopyVertexStreams fills. Unused
    // streams have mode 0 too, hence the test for channels.
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask != 0 && m_StreamModes[s] == mode)
            return true;
    return false;
}

int VBO::GetDefaultChannelSize(int channel) { return IsChannel(channel) ? kDefaultChannels[channel].size : 0; }
int VBO::GetDefaultChannelDimension(int channel) { return IsChannel(channel) ? kDefaultChannels[channel].dimension : 0; }
int VBO::GetDefaultChannelFormat(int channel) { return IsChannel(channel) ? kDefaultChannels[channel].format : 0; }

int VBO::GetDefaultVertexStride(UInt32 channelMask)
{
    // Mask 13 (position, colour, uv0) gives 12 + 4 + 8 = 24. Bits past the last channel add
    // nothing.
    int stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channelMask & (1u << c))
            stride += kDefaultChannels[c].size;
    return stride;
}

size_t VBO::ConvertQuadsToTriangles(UInt16* destination, size_t destinationBytes, const UInt16* quadIndices, size_t quadCount)
{
    // A quad needs 12 bytes of output: with room for 30 bytes, 2 quads are written and the others
    // dropped.
    const size_t quads = std::min(destinationBytes / (6 * sizeof(UInt16)), quadCount);
    for (size_t q = 0; q < quads; ++q)
    {
        const UInt16* src = quadIndices + q * 4;
        UInt16* dst = destination + q * 6;
        // Quad (4, 5, 6, 7) becomes 4, 5, 6 and 4, 6, 7, so both triangles keep the quad's
        // winding.
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = src[0];
        dst[4] = src[2];
        dst[5] = src[3];
    }
    return quads;
}

BufferedVBO::BufferedVBO() = default;

BufferedVBO::~BufferedVBO() { FreeCopy(); }

// Leaves m_AllocatedSize to the caller, who must reset it: with the old size still there, the next
// copy of equal size would skip the allocation and write through null.
void BufferedVBO::FreeCopy()
{
    if (m_VertexData != nullptr)
        TEVLO_FREE(kMemVertexData, m_VertexData);
    m_VertexData = nullptr;
}

bool BufferedVBO::BufferVertexData(const VertexBufferData& buffer) { return CopyVertexStreams(buffer, kCopyAll); }

bool BufferedVBO::BufferDynamicVertexData(const VertexBufferData& buffer)
{
    // Static streams are skipped, and their layout entries come out empty instead of keeping those
    // of an earlier full copy.
    return CopyVertexStreams(buffer, kCopyDynamic | kCopyWritePersist);
}

bool BufferedVBO::CopyVertexStreams(const VertexBufferData& buffer, unsigned modesToCopy)
{
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    // Sizes come from mesh data: sum in 64 bits and check each stream against
    // the bytes the caller handed over before anything is copied.
    const uint64_t vertexCount = buffer.vertexCount > 0 ? uint64_t(buffer.vertexCount) : 0;
    const uint64_t sourceSize = buffer.bufferSize > 0 ? uint64_t(buffer.bufferSize) : 0;
    uint64_t size = 0;
    // Built aside, so that the member layout is replaced only after the checks. Skipped streams
    // keep channelMask 0, which the copy loop tests.
    StreamInfo recorded[kMaxVertexStreams];
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = buffer.streams[s];
        if (!(modesToCopy & (1u << m_StreamModes[s])) || stream.channelMask == 0)
            continue;
        const uint64_t bytes = uint64_t(stream.stride) * vertexCount;
        // The offset is tested before it is subtracted, or the unsigned difference could wrap and
        // let a bad stream pass. A null source is accepted while there are no bytes to copy.
        if (bytes != 0 && (buffer.buffer == nullptr || uint64_t(stream.offset) > sourceSize || bytes > sourceSize - stream.offset))
        {
            ErrorString("Vertex stream does not fit its vertex data");
            FreeCopy();
            m_AllocatedSize = 0;
            m_DataSize = 0;
            m_VertexCount = 0;
            for (StreamInfo& info : m_BufferedStreams)
                info = StreamInfo();
            return false;
        }
        recorded[s] = stream;
        recorded[s].offset = UInt32(size);
        // Rounds up to the next multiple of 16: 3 vertices of stride 12 take 36 bytes, and the
        // next stream starts at 48.
        size = (size + bytes + 15) & ~uint64_t(15);
    }
    if (size + 16 > uint64_t(INT32_MAX))
    {
        ErrorString("Vertex data is too large to buffer");
        return false;
    }
    std::memcpy(m_BufferedStreams, recorded, sizeof(m_BufferedStreams));
    // A block of the same size is reused. The sum is at least 16, so the 0 left by
    // UnbufferVertexData forces a new allocation.
    if (size + 16 != m_AllocatedSize)
    {
        FreeCopy();
        m_VertexData = static_cast<UInt8*>(TEVLO_MALLOC_ALIGNED(kMemVertexData, size_t(size + 16), 32));
        m_AllocatedSize = size_t(size + 16);
    }
    m_DataSize = size_t(size);
    m_VertexCount = int32_t(vertexCount);
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        if (m_BufferedStreams[s].channelMask == 0)
            continue;
        const size_t bytes = size_t(m_BufferedStreams[s].stride) * size_t(vertexCount);
        // The two offsets differ: the source keeps the caller's layout, the destination the packed
        // one.
        if (bytes != 0)
            std::memcpy(m_VertexData + m_BufferedStreams[s].offset, buffer.buffer + buffer.streams[s].offset, bytes);
    }
    return true;
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_VertexData == nullptr)
        return false;
    outData.buffer = m_VertexData + m_BufferedStreams[stream].offset;
    outData.channelMask = m_BufferedStreams[stream].channelMask;
    outData.stride = m_BufferedStreams[stream].stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream < kMaxVertexStreams)
        m_IsStreamMapped[stream] = false;
}

void BufferedVBO::UnbufferVertexData()
{
    // Stream layout and counts stay, so GetChannelOffsets still answers while the pointer getters
    // return null.
    FreeCopy();
    m_AllocatedSize = 0;
}

UInt8* BufferedVBO::GetVertexStreamData(unsigned stream) const
{
    if (stream >= kMaxVertexStreams || m_VertexData == nullptr)
        return nullptr;
    return m_VertexData + m_BufferedStreams[stream].offset;
}

UInt8* BufferedVBO::GetChannelPointer(int channel, int& outStride) const
{
    outStride = 0;
    if (!IsChannel(channel) || !m_Channels[channel].IsValid() || m_VertexData == nullptr ||
        m_Channels[channel].stream >= kMaxVertexStreams)
        return nullptr;
    const StreamInfo& stream = m_BufferedStreams[m_Channels[channel].stream];
    outStride = stream.stride;
    return m_VertexData + stream.offset + m_Channels[channel].offset;
}

void BufferedVBO::GetChannelPointers(UInt8* pointers[kShaderChannelCount], int strides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        pointers[c] = GetChannelPointer(c, strides[c]);
}

void BufferedVBO::GetChannelOffsets(size_t offsets[kShaderChannelCount], int strides[kShaderChannelCount]) const
{
    // Needs no CPU copy and does not test IsValid: an absent channel also gets numbers.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.stream >= kMaxVertexStreams)
        {
            offsets[c] = 0;
            strides[c] = 0;
            continue;
        }
        const StreamInfo& stream = m_BufferedStreams[channel.stream];
        offsets[c] = size_t(stream.offset) + channel.offset;
        strides[c] = stream.stride;
    }
}
