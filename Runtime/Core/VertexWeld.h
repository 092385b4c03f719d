#pragma once

#include <cstddef>
#include <cstdint>

// Merges vertices with equal positions before a mesh becomes collision data.
// `positions` holds vertexCount packed x, y, z float triples (the layout of
// Vector3f); `remap` receives one entry per input vertex: the index of the
// vertex it was merged into. Positions are compacted in place, keeping first
// occurrences in order, and vertexCount shrinks to the unique count; indices
// are rewritten. Answers false (positions and indices untouched) when all
// positions are distinct, and for meshes of more than 65,536 vertices, which
// 16-bit indices cannot address (the remap is
// then not written). Indices outside the vertex range are left as they are.
bool WeldVertices(float* positions, size_t& vertexCount, uint16_t* indices, size_t indexCount, uint16_t* remap);
