#pragma once
#include <vector>
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoop.h"

// The vertex-lit path's loop: per object the vertex lights only, the
// vertex-lit passes (ALWAYS, VERTEX, VERTEXLM), no shadows.

// Bits of its pass entries (bits 0-7 the pass).
constexpr uint32_t kVertexPassFirstBit = 1u << 16;
constexpr uint32_t kVertexPassMultipleBit = 1u << 17;

// Its drawing orders: as the forward loop's, but the static batch key
// lower first and no shader key.
void SortVertexLitPasses(const RenderObjectDataList& records, std::vector<RenderPassData>& passes, bool opaque);
void RenderVertexLit(RenderLoop& loop, const RenderObjectDataList& records, bool opaque, bool clearTarget);
