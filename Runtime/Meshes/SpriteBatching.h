#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A run of queued sprite renderers drawn as one dynamic batch.
struct SpriteBatchRange
{
    size_t first = 0;
    size_t count = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;

    bool operator==(const SpriteBatchRange&) const = default;
};

// Per instance, the sprite's index and vertex counts (0 and 0 for a missing or
// empty sprite, which rides along in the current run).
struct SpriteGeometrySize
{
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
};

constexpr uint32_t kSpriteBatchMaxIndices = 2048;
// 16-bit indices address at most 65,536 vertices; a batch stays below that.
constexpr uint32_t kSpriteBatchMaxVertices = 65535;

// Splits the instances, in order, into runs of at most 2048 indices and
// 65,535 vertices; a sprite larger than a whole run is drawn alone.
void PlanSpriteBatches(const SpriteGeometrySize* sizes, size_t count, std::vector<SpriteBatchRange>& out);
