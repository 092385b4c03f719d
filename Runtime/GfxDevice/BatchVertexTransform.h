#pragma once
#include <cstddef>
#include <cstdint>

// Vertex writers of dynamic batching: each writes vertices in the default
// layout of the dynamic buffer (position, normal, colour, uv0, uv1, tangent,
// packed in that order, only the channels of the mask), positions by the
// matrix and normals and tangents by its upper 3x3 divided by the length of
// its first column (not renormalised). Callers check the sizes;
// these write exactly count x stride bytes.

enum { kBatchChannelCount = 6 };

// Per-channel source pointers (at the first vertex) and strides; a channel of
// the mask without a source is written as zeros. `severalStreams` says the
// channels may not share one interleaved stream.
void TransformVerticesForBatch(const uint8_t* const sources[kBatchChannelCount], const int strides[kBatchChannelCount],
    uint32_t channelMask, void* destination, const float matrix[16], uint32_t vertexCount, bool severalStreams);

// 20-byte sprite vertices (position, uv) to position, [normal], colour, uv,
// [tangent]. Sprites face down -z: the normal is minus the matrix's z axis and
// the tangent its x axis with w = -1.
void TransformSpriteVertices(void* destination, const float matrix[16], const void* spriteVertices, uint32_t vertexCount,
    uint32_t packedColor, bool writeNormals, bool writeTangents);

// A sprite's geometry into a chunk of the dynamic buffer: its vertices by
// the matrix with the colour on each (normals and tangents only when the
// mask has channel 1 or 5), and its indices each raised by `indexOffset`, the
// vertices already written before it. Single sprite draws and sprite batches
// both write through it.
void WriteSpriteGeometry(void* vertexDestination, uint16_t* indexDestination, const float matrix[16], const void* spriteVertices,
    uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t packedColor, uint16_t indexOffset, uint32_t channelMask);

// The bytes one vertex of the default layout takes.
size_t GetBatchVertexStride(uint32_t channelMask);
