/*
 * Turns channel bindings and vertex layouts into cached Metal vertex descriptors, and batches
 * immediate-mode vertices until they are drawn. Both descriptor builders ask GetVertexInputMask
 * which inputs the vertex stage takes, so attribute numbers match the declared ones. Vertex
 * streams sit at buffer index stream + 1, and index 5 holds a constant buffer for inputs without
 * per-vertex data. In immediate mode, the attribute setters fill a current vertex, ImmediateVertex
 * appends a copy of it, and ImmediateEnd hands the batch to the dynamic VBO.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

namespace
{
// Rows follow the channel format and columns the dimension less one, so format 1 with dimension 3
// gives Half3. Row 2 gives four normalized bytes whatever the dimension. Out-of-range input and
// single-component rows 1 and 3 give the invalid format.
MTLVertexFormat ToMetalVertexFormat(int format, int dimension)
{
    static const MTLVertexFormat table[4][4] = {
        {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4},
        {MTLVertexFormatInvalid, MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4},
        {MTLVertexFormatUChar4Normalized, MTLVertexFormatUChar4Normalized, MTLVertexFormatUChar4Normalized, MTLVertexFormatUChar4Normalized},
        {MTLVertexFormatInvalid, MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4},
    };
    if (format < 0 || format > 3 || dimension < 1 || dimension > 4)
        return MTLVertexFormatInvalid;
    return table[format][dimension - 1];
}

// Stream 4 becomes buffer index 5 through the stream + 1 rule, which is where the constant layout
// is set; four floats match its stride of 16.
const ChannelInfo kDefaultAttribute = {4, 0, kChannelFormatFloat, 4};
}

// Returns one bit per vertex component the vertex stage reads. With a vertex program bound all
// bits are set, so nothing is filtered out; otherwise the answer follows the fixed-function key,
// and position is always included.
UInt32 GfxDeviceMetal::GetVertexInputMask(const ChannelBindings& channels) const
{
    if (m_ActivePrograms[kShaderVertex])
        return 0xFFFFFFFFu;
    const MetalFixedFunctionKey key = BuildFixedFunctionKey(channels);
    UInt32 mask = 1u << kVertexCompVertex;
    // Colour is left out when bit 0 is set while bits 5 and 6 are both clear: flags 0x01 drop it,
    // while 0x21 or 0x00 keep it unless the no-vertex-colour flag is set.
    if ((key.flags & 0x61) != 0x01 && !(key.flags & kMetalFFNoVertexColor))
        mask |= 1u << kVertexCompColor;
    if (key.flags & kMetalFFHasNormal)
        mask |= 1u << kVertexCompNormal;
    for (int j = 0; j < 8; ++j)
        if (MetalStageUsesTexture(key, j))
            mask |= 1u << (kVertexCompTexCoord0 + j);
    return mask;
}

// Looks the descriptor up by everything that shapes it and builds it on a miss. The returned
// pointer refers to the cache entry, so the caller must not free it.
const MetalVertexDescriptorEntry* GfxDeviceMetal::GetVertexDescriptor(const ChannelBindings& channels,
    const ChannelInfo layout[kShaderChannelCount], UInt32 strideMask)
{
    MetalVertexDescriptorKey key;
    // Clears padding as well as fields, which matters if keys are hashed or compared as raw bytes.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.channels = channels;
    std::memcpy(key.layout, layout, sizeof(key.layout));
    key.strideMask = strideMask;
    // Texture generation redirects coordinate sources below, so the same channels and layout can
    // need different descriptors.
    key.texGenPositionMask = m_TexGenPositionMask;
    key.texGenNormalMask = m_TexGenNormalMask;
    key.inputMask = GetVertexInputMask(channels);
    auto it = m_VertexDescriptors.find(key);
    if (it != m_VertexDescriptors.end())
        return &it->second;

    MetalVertexDescriptorEntry entry;
    entry.descriptor = MTLVertexDescriptor::vertexDescriptor();
    // One bound component from position to texture coordinate 7 selects this range, and generic
    // attributes are then ignored; they are walked only when none of these is bound.
    bool fixedFunction = false;
    for (int t = kVertexCompVertex; t <= kVertexCompTexCoord7; ++t)
        if (channels.GetSource(t) >= 0)
            fixedFunction = true;
    bool streamUsed[kMaxVertexStreams] = {};
    int attribute = 0;
    const int first = fixedFunction ? kVertexCompVertex : kVertexCompAttrib0;
    const int last = fixedFunction ? kVertexCompTexCoord7 : kVertexCompAttrib15;
    for (int t = first; t <= last; ++t)
    {
        int source = channels.GetSource(t);
        if (fixedFunction && t >= kVertexCompTexCoord0)
        {
            // Generated coordinates read position or normal instead of the bound channel, even if
            // no coordinate is bound. Position wins when both masks have the unit's bit.
            const UInt32 unit = 1u << (t - kVertexCompTexCoord0);
            if (m_TexGenPositionMask & unit)
                source = kShaderChannelVertex;
            else if (m_TexGenNormalMask & unit)
                source = kShaderChannelNormal;
        }
        // Only inputs the generated program declares take a number: a bound but undeclared channel (colour under
        // plain lighting, a stage without texture) would shift every later number off the program's attributes.
        if (source < 0 || (fixedFunction && !(key.inputMask & (1u << t))))
            continue;
        ChannelInfo info = layout[source];
        // A bound input that the mesh lacks still needs an attribute, so it reads the constant
        // default buffer.
        if (!info.IsValid() || info.stream >= kMaxVertexStreams)
        {
            info = kDefaultAttribute;
            entry.needsDefaultBuffer = true;
        }
        else
            streamUsed[info.stream] = true;
        // Conventional inputs are numbered without gaps: position, colour and coordinate 0 become
        // 0, 1 and 2 when normal is absent. Generic attributes keep their own index, so attribute
        // 3 stays 3 even if 2 is unbound.
        const int number = fixedFunction ? attribute++ : t - kVertexCompAttrib0;
        MTLVertexAttributeDescriptor a;
        a.format = ToMetalVertexFormat(info.format, info.dimension);
        a.offset = info.offset;
        a.bufferIndex = uint64_t(info.stream) + 1;
        entry.descriptor->attributes.setObject(a, size_t(number));
    }
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // Strides are packed one byte per stream: 0x1420 means 32 bytes for stream 0 and 20 for
        // stream 1. Only streams that some attribute reads get a layout.
        const UInt32 stride = (strideMask >> (8 * s)) & 0xFF;
        if (stride != 0 && streamUsed[s])
        {
            MTLVertexBufferLayoutDescriptor l;
            l.stride = stride;
            l.stepFunction = MTLVertexStepFunctionPerVertex;
            l.stepRate = 1;
            entry.descriptor->layouts.setObject(l, size_t(s) + 1);
        }
    }
    if (entry.needsDefaultBuffer)
    {
        MTLVertexBufferLayoutDescriptor l;
        l.stride = 16;
        l.stepFunction = MTLVertexStepFunctionConstant;
        // Metal requires a step rate of 0 with the constant step function; every vertex then reads
        // the same 16 bytes.
        l.stepRate = 0;
        entry.descriptor->layouts.setObject(l, 5);
    }
    return &m_VertexDescriptors.emplace(key, entry).first->second;
}

// Packs the masked channels back to back in stream 0, in channel order. Sizes of 12, 12 and 4 give
// offsets 0, 12 and 24 and a stride of 28. The total must stay below 256, because offsets and
// stride are held in a byte.
const MetalVertexDescriptorEntry* GfxDeviceMetal::GetVertexDescriptorForDefaultLayout(const ChannelBindings& channels, UInt32 channelMask)
{
    ChannelInfo layout[kShaderChannelCount];
    int offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channelMask & (1u << c))
        {
            layout[c].stream = 0;
            layout[c].offset = UInt8(offset);
            layout[c].format = UInt8(VBO::GetDefaultChannelFormat(c));
            layout[c].dimension = UInt8(VBO::GetDefaultChannelDimension(c));
            offset += VBO::GetDefaultChannelSize(c);
        }
    return GetVertexDescriptor(channels, layout, UInt32(offset & 0xFF));
}

// Describes the fixed MetalImmediateVertex layout, with sourceMask holding one bit per shader
// channel. The input mask comes from m_ImmediateChannels, so those bindings must be set before the
// call.
const MetalVertexDescriptorEntry* GfxDeviceMetal::GetImmediateVertexDescriptor(int32_t texCoordCount, UInt32 sourceMask)
{
    // Immediate vertices hold four texture coordinates.
    texCoordCount = std::clamp(texCoordCount, 0, int32_t(kMetalImmediateTexCoords));
    MetalImmediateDescriptorKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.texCoordCount = texCoordCount;
    key.sourceMask = int32_t(sourceMask);
    key.texGenPositionMask = int32_t(m_TexGenPositionMask);
    key.texGenNormalMask = int32_t(m_TexGenNormalMask);
    // Also separates program from fixed-function entries: a vertex program gives all bits, which
    // the fixed-function mask never reaches.
    key.inputMask = GetVertexInputMask(m_ImmediateChannels);
    auto it = m_ImmediateDescriptors.find(key);
    if (it != m_ImmediateDescriptors.end())
        return &it->second;

    MetalVertexDescriptorEntry entry;
    entry.descriptor = MTLVertexDescriptor::vertexDescriptor();
    int number = 0;
    // The number advances only when an attribute is added, so skipped inputs leave no gap.
    auto add = [&](MTLVertexFormat format, uint64_t offset, uint64_t buffer) {
        MTLVertexAttributeDescriptor a;
        a.format = format;
        a.offset = offset;
        a.bufferIndex = buffer;
        entry.descriptor->attributes.setObject(a, size_t(number++));
    };
    const bool program = m_ActivePrograms[kShaderVertex];
    // Numbered in the order the vertex programs declare their inputs:
    // position, colour, normal, texture coordinates.
    if (sourceMask & (1u << kShaderChannelVertex))
        add(MTLVertexFormatFloat3, 0, 1);
    if ((sourceMask & (1u << kShaderChannelColor)) && (program || (key.inputMask & (1u << kVertexCompColor))))
        add(MTLVertexFormatUChar4Normalized, 24, 1);
    if ((sourceMask & (1u << kShaderChannelNormal)) && (program || (key.inputMask & (1u << kVertexCompNormal))))
        add(MTLVertexFormatFloat3, 12, 1);
    for (int unit = 0; unit < kMetalImmediateTexCoords; ++unit)
    {
        const UInt32 bit = 1u << unit;
        // A count of 0 means the units are inferred: only the first two qualify, each through
        // texture generation or its source bit. A positive count takes units 0 to count - 1.
        const bool wanted = texCoordCount == 0
            ? (unit < 2 && ((m_TexGenPositionMask & bit) || (m_TexGenNormalMask & bit) || (sourceMask & (1u << (kShaderChannelTexCoord0 + unit)))))
            : unit < texCoordCount;
        if (!wanted || (!program && !(key.inputMask & (1u << (kVertexCompTexCoord0 + unit)))))
            continue;
        // Generated coordinates reuse the position at byte 0 or the normal at byte 12. Stored ones
        // start at 28 with 12 bytes each, so unit 2 is at 52.
        const uint64_t offset = (m_TexGenPositionMask & bit) ? 0 : (m_TexGenNormalMask & bit) ? 12 : uint64_t(28 + 12 * unit);
        add(MTLVertexFormatFloat3, offset, 1);
    }
    MTLVertexBufferLayoutDescriptor l;
    l.stride = sizeof(MetalImmediateVertex);
    l.stepFunction = MTLVertexStepFunctionPerVertex;
    l.stepRate = 1;
    entry.descriptor->layouts.setObject(l, 1);
    // The tangent is read from the constant buffer rather than the immediate vertex, and takes the
    // last number.
    if (sourceMask & (1u << kShaderChannelTangent))
    {
        add(MTLVertexFormatFloat4, 0, 5);
        MTLVertexBufferLayoutDescriptor d;
        d.stride = 16;
        d.stepFunction = MTLVertexStepFunctionConstant;
        d.stepRate = 0;
        entry.descriptor->layouts.setObject(d, 5);
        entry.needsDefaultBuffer = true;
    }
    return &m_ImmediateDescriptors.emplace(key, entry).first->second;
}

// ---- Immediate mode

void GfxDeviceMetal::ImmediateBegin(GfxPrimitiveType type)
{
    // Vertices still pending from an earlier batch are dropped undrawn, while the current normal,
    // colour and coordinates persist.
    m_ImmediateType = type;
    m_ImmediateVertices.clear();
}

void GfxDeviceMetal::ImmediateVertex(float x, float y, float z)
{
    const size_t n = m_ImmediateVertices.size();
    // Flushing only at a multiple of 3 for triangles, or 4 for other types, keeps a primitive from
    // being split between batches.
    const bool boundary = m_ImmediateType == kPrimitiveTriangles ? n % 3 == 0 : n % 4 == 0;
    if (n > kMetalImmediateFlushVertices && boundary)
    {
        // A strip continues across the flush: the last two vertices start
        // the next batch (an even count dropped keeps the winding).
        MetalImmediateVertex carry[2];
        const bool strip = m_ImmediateType == kPrimitiveTriangleStrip;
        // Must be copied before ImmediateEnd empties the vector. The boundary test guarantees at
        // least four vertices here.
        if (strip)
            std::memcpy(carry, &m_ImmediateVertices[n - 2], sizeof(carry));
        const GfxPrimitiveType type = m_ImmediateType;
        ImmediateEnd();
        ImmediateBegin(type);
        if (strip)
            m_ImmediateVertices.insert(m_ImmediateVertices.end(), carry, carry + 2);
    }
    // Position completes the vertex, so normal, colour and coordinates must be set beforehand;
    // they carry over to later vertices until changed.
    m_CurrentVertex.position[0] = x;
    m_CurrentVertex.position[1] = y;
    m_CurrentVertex.position[2] = z;
    m_ImmediateVertices.push_back(m_CurrentVertex);
}

void GfxDeviceMetal::ImmediateNormal(float x, float y, float z)
{
    m_CurrentVertex.normal[0] = x;
    m_CurrentVertex.normal[1] = y;
    m_CurrentVertex.normal[2] = z;
}

void GfxDeviceMetal::ImmediateColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    // The negated comparison sends NaN to 0 along with negatives. Adding 0.5 rounds to nearest, so
    // 0.5 becomes 128.
    for (int i = 0; i < 4; ++i)
        m_CurrentVertex.color[i] = !(c[i] > 0.0f) ? 0 : c[i] > 1.0f ? 255 : UInt8(c[i] * 255.0f + 0.5f);
}

void GfxDeviceMetal::ImmediateTexCoordAll(float x, float y, float z)
{
    for (auto& t : m_CurrentVertex.texCoords)
        t[0] = x, t[1] = y, t[2] = z;
}

void GfxDeviceMetal::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    // An invalid unit is reported and leaves the current vertex unchanged.
    if (unit < 0 || unit >= kMetalImmediateTexCoords)
    {
        ErrorString(FormatString("Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit, kMetalImmediateTexCoords - 1));
        return;
    }
    m_CurrentVertex.texCoords[unit][0] = x;
    m_CurrentVertex.texCoords[unit][1] = y;
    m_CurrentVertex.texCoords[unit][2] = z;
}

void GfxDeviceMetal::ImmediateEnd()
{
    if (m_ImmediateVertices.empty())
        return;
    int32_t texCoordCount = 0;
    // Without a vertex program the bindings are rebuilt from position alone, replacing those of an
    // earlier draw. With one, they stay as set and the count remains 0.
    if (!m_ActivePrograms[kShaderVertex])
    {
        m_ImmediateChannels = ChannelBindings();
        m_ImmediateChannels.Bind(kShaderChannelVertex, kVertexCompVertex);
        texCoordCount = m_TextureStageCount;
    }
    static_cast<DynamicMetalVBO&>(GetDynamicVBO())
        .DrawImmediate(m_ImmediateType, texCoordCount, m_ImmediateChannels, int32_t(m_ImmediateVertices.size()), m_ImmediateVertices.data());
    // Emptying the batch makes a second ImmediateEnd do nothing.
    m_ImmediateVertices.clear();
}
