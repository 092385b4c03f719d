#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include <cmath>
#include <cstring>
#include <initializer_list>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/VectorKernels.h"

// Kept apart from the device code: the core matrix header and the device
// types both name the transform kinds.

namespace
{
const int kDefaultSizes[kBatchChannelCount] = {12, 12, 4, 8, 8, 16};
enum
{
    kPosition = 0,
    kNormal = 1,
    kTangent = 5,
};

bool Has(uint32_t mask, int channel) { return (mask & (1u << channel)) != 0; }

void StorePoint(const float* m, const float* p, uint8_t* out)
{
    const float r[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
        m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
    std::memcpy(out, r, sizeof(r));
}

void StoreDirection(const float* m, const float* d, uint8_t* out, float scale)
{
    const float r[3] = {(m[0] * d[0] + m[4] * d[1] + m[8] * d[2]) * scale, (m[1] * d[0] + m[5] * d[1] + m[9] * d[2]) * scale,
        (m[2] * d[0] + m[6] * d[1] + m[10] * d[2]) * scale};
    std::memcpy(out, r, sizeof(r));
}

// Normals and tangents leave the batch with the matrix's rotation and its
// non-uniform part only: a uniform scale s would otherwise lengthen them by
// s, and the batch is drawn with no scale for a shader to undo. The first
// column's length stands for the scale (1 when it is degenerate).
float DirectionScale(const float* m)
{
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    return length > 1e-6f ? 1.0f / length : 1.0f;
}

// The kernels transform directions by the whole upper 3x3: their normals
// and tangents are brought to the batch's scale afterwards.
void ScaleWrittenDirections(uint8_t* out, uint32_t vertexCount, size_t stride, int normalOffset, int tangentOffset, float scale)
{
    if (scale == 1.0f)
        return;
    for (uint32_t v = 0; v < vertexCount; ++v, out += stride)
        for (int offset : {normalOffset, tangentOffset})
        {
            if (offset < 0)
                continue;
            float d[3];
            std::memcpy(d, out + offset, sizeof(d));
            for (float& c : d)
                c *= scale;
            std::memcpy(out + offset, d, sizeof(d));
        }
}

// A single interleaved stream already in the default layout with positions
// can go through the strided vector kernels, which copy colour and uvs as
// whole words between the transformed channels.
bool TryStridedKernel(const uint8_t* const sources[kBatchChannelCount], const int strides[kBatchChannelCount], uint32_t mask,
    void* destination, const float matrix[16], uint32_t vertexCount)
{
    if (!Has(mask, kPosition) || sources[kPosition] == nullptr)
        return false;
    const int stride = int(GetBatchVertexStride(mask));
    int offset = 0;
    for (int c = 0; c < kBatchChannelCount; ++c)
    {
        if (!Has(mask, c))
            continue;
        if (sources[c] != sources[kPosition] + offset || strides[c] != stride)
            return false;
        offset += kDefaultSizes[c];
    }
    const int group = Has(mask, kTangent) ? 2 : Has(mask, kNormal) ? 1 : 0;
    // The kernels' tangent group always carries a normal.
    if (group == 2 && !Has(mask, kNormal))
        return false;
    int extraWords = 0;
    for (int c = 2; c <= 4; ++c)
        if (Has(mask, c))
            extraWords += kDefaultSizes[c] / 4;
    const uint8_t* base = sources[kPosition];
    const uint8_t* extra = base + 12 + (group >= 1 ? 12 : 0);
    const uint8_t* tangent = group == 2 ? sources[kTangent] : nullptr;
    Matrix4x4f m(matrix);
    kTransformVerticesStrided[group * 6 + extraWords](base, base + size_t(stride) * vertexCount, extra, m, destination, stride, tangent);
    if (group >= 1)
    {
        // Destination layout: position, normal, the extra words, tangent.
        const int tangentOffset = group == 2 ? 24 + extraWords * 4 : -1;
        ScaleWrittenDirections(static_cast<uint8_t*>(destination), vertexCount, size_t(stride), 12, tangentOffset, DirectionScale(matrix));
    }
    return true;
}
}

size_t GetBatchVertexStride(uint32_t channelMask)
{
    size_t stride = 0;
    for (int c = 0; c < kBatchChannelCount; ++c)
        if (Has(channelMask, c))
            stride += size_t(kDefaultSizes[c]);
    return stride;
}

void TransformVerticesForBatch(const uint8_t* const sources[kBatchChannelCount], const int strides[kBatchChannelCount],
    uint32_t channelMask, void* destination, const float matrix[16], uint32_t vertexCount, bool severalStreams)
{
    if (vertexCount == 0)
        return;
    if (!severalStreams && TryStridedKernel(sources, strides, channelMask, destination, matrix, vertexCount))
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const float directionScale = DirectionScale(matrix);
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (int c = 0; c < kBatchChannelCount; ++c)
        {
            if (!Has(channelMask, c))
                continue;
            const int size = kDefaultSizes[c];
            if (sources[c] == nullptr)
            {
                std::memset(out, 0, size_t(size));
                out += size;
                continue;
            }
            const uint8_t* in = sources[c] + size_t(v) * size_t(strides[c]);
            float value[4];
            switch (c)
            {
            case kPosition:
                std::memcpy(value, in, 12);
                StorePoint(matrix, value, out);
                break;
            case kNormal:
                std::memcpy(value, in, 12);
                StoreDirection(matrix, value, out, directionScale);
                break;
            case kTangent:
                std::memcpy(value, in, 16);
                StoreDirection(matrix, value, out, directionScale);
                std::memcpy(out + 12, value + 3, 4);
                break;
            default: std::memcpy(out, in, size_t(size)); break;
            }
            out += size;
        }
}

void TransformSpriteVertices(void* destination, const float matrix[16], const void* spriteVertices, uint32_t vertexCount,
    uint32_t packedColor, bool writeNormals, bool writeTangents)
{
    if (vertexCount == 0)
        return;
    const uint8_t* begin = static_cast<const uint8_t*>(spriteVertices);
    const uint8_t* end = begin + size_t(vertexCount) * 20;
    Matrix4x4f m(matrix);
    if (writeNormals && writeTangents)
        TransformVerticesPositionNormalTangent(begin, end, m, destination, packedColor);
    else if (writeNormals)
        TransformVerticesPositionNormal(begin, end, m, destination, packedColor);
    else if (!writeTangents)
        TransformVerticesPositionOnly(begin, end, m, destination, packedColor);
    else
    {
        // Tangents without normals: no kernel has that layout.
        const float tangent[4] = {matrix[0], matrix[1], matrix[2], -1.0f};
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (const uint8_t* in = begin; in < end; in += 20, out += 40)
        {
            float p[3];
            std::memcpy(p, in, 12);
            StorePoint(matrix, p, out);
            std::memcpy(out + 12, &packedColor, 4);
            std::memcpy(out + 16, in + 12, 8);
            std::memcpy(out + 24, tangent, 16);
        }
    }
}

void WriteSpriteGeometry(void* vertexDestination, uint16_t* indexDestination, const float matrix[16], const void* spriteVertices,
    uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t packedColor, uint16_t indexOffset, uint32_t channelMask)
{
    TransformSpriteVertices(vertexDestination, matrix, spriteVertices, vertexCount, packedColor, Has(channelMask, kNormal),
        Has(channelMask, kTangent));
    for (uint32_t i = 0; i < indexCount; ++i)
        indexDestination[i] = uint16_t(indices[i] + indexOffset);
}
