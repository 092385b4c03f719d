#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/StrideIterator.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/VBO.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;
class ReferenceRemapTransfer;

using VertexChannel = ShaderChannel;
constexpr int kChannelVertex = kShaderChannelVertex;
constexpr int kChannelNormal = kShaderChannelNormal;
constexpr int kChannelColor = kShaderChannelColor;
constexpr int kChannelTexCoord0 = kShaderChannelTexCoord0;
constexpr int kChannelTexCoord1 = kShaderChannelTexCoord1;
constexpr int kChannelTangent = kShaderChannelTangent;
constexpr int kVertexChannelCount = kShaderChannelCount;
constexpr uint32_t kVertexChannelsMask = 0x3f;

constexpr uint32_t ChannelBit(int channel) { return 1u << unsigned(channel); }

// Bytes of one component of a format: 4, 2, 4 or 1; 0 for an unknown one.
int GetChannelFormatSize(int format);

// Which channels each of the four streams may hold.
struct StreamsLayout
{
    uint32_t masks[kMaxVertexStreams];
};

// (format, dimension) per channel.
struct ChannelsLayout
{
    struct Entry
    {
        uint8_t format;
        uint8_t dimension;
    };
    Entry channels[kVertexChannelCount];
};

extern const StreamsLayout kStreamsLayoutDefault;
extern const StreamsLayout kStreamsLayoutSkinned;
extern const ChannelsLayout kChannelsLayoutFloat;
extern const ChannelsLayout kChannelsLayoutHalf;
extern const ChannelsLayout kChannelsLayoutByte;

// The vertex storage of a mesh: up to six channels spread over up to four
// streams in one owned block aligned to 32 bytes, each stream starting on a
// 16-byte boundary, with 16 spare bytes at the end so vector code can read
// whole lanes of the last vertex.
class VertexData
{
public:
    VertexData() = default;
    ~VertexData() { Deallocate(); }
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    void UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const StreamsLayout& streams, const ChannelsLayout& channels);
    // Rebuilds the layout and the block, keeping the channels both layouts
    // hold for the vertices both counts hold. False when the block cannot be
    // allocated (the record is then empty).
    bool Resize(uint32_t vertexCount, uint32_t channelMask, const StreamsLayout& streams, const ChannelsLayout& channels);
    static void CopyChannels(uint32_t count, uint32_t mask, const StreamInfo* oldStreams, const ChannelInfo* oldChannels,
        const uint8_t* oldData, const StreamInfo* newStreams, const ChannelInfo* newChannels, uint8_t* newData);

    ChannelsLayout ExtractChannelsLayout() const;
    bool ConformsToStreamsLayout(const StreamsLayout& layout) const;
    bool ConformsToChannelsLayout(const ChannelsLayout& layout) const;

    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() const { return m_Data; }

    template<class T>
    StrideIterator<T> MakeStrideIterator(int channel) const
    {
        const ChannelInfo& c = m_Channels[channel];
        const StreamInfo& s = m_Streams[c.stream];
        if (c.dimension == 0 || m_Data == nullptr)
            return StrideIterator<T>(nullptr, s.stride);
        return StrideIterator<T>(m_Data + s.offset + c.offset, s.stride);
    }
    StrideIterator<Vector3f> MakeStrideIteratorVector3f(int channel) const { return MakeStrideIterator<Vector3f>(channel); }
    StrideIterator<Vector2f> MakeStrideIteratorVector2f(int channel) const { return MakeStrideIterator<Vector2f>(channel); }
    StrideIterator<Vector4f> MakeStrideIteratorVector4f(int channel) const { return MakeStrideIterator<Vector4f>(channel); }
    StrideIterator<ColorRGBA32> MakeStrideIteratorColorRGBA32(int channel) const { return MakeStrideIterator<ColorRGBA32>(channel); }
    // Just past the last vertex's element; null for an absent channel.
    void* GetChannelEnd(int channel) const;

    void Swap(VertexData& other);
    void Deallocate();
    // Frees the block but keeps the layout and counts (a non-readable mesh
    // after its upload).
    void FreeDataKeepLayout();

    void Transfer(BinaryReadTransfer& transfer);
    void Transfer(BinaryWriteTransfer& transfer);
    void Transfer(TypeTreeTransfer& transfer);
    void Transfer(ReferenceRemapTransfer&) {}

    // False, with the reason, when the fields just read do not describe a
    // block the engine can use.
    bool IsValidAfterRead(const char*& reason) const;

private:
    bool AllocateBlock();

    ChannelInfo m_Channels[kVertexChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    bool m_ReadValid = true;
};

// Face-weighted normals from a triangle list: zero normals stay zero.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, uint32_t vertexCount, uint32_t triangleCount,
    StrideIterator<Vector3f> normals);
