#pragma once
#include <cstdint>
#include "ScriptApi/Maths/MathTypes.h"

// The vertex storage of the text mesh: four vertices per glyph quad in the
// order bottom-left, top-left, bottom-right, top-right, and six indices
// (0, 1, 2, 3, 2, 1) per quad.
namespace Glyx
{
// Two texture coordinates in one float: x (modulo 4) in steps of 1/1024 in
// the integer part, y / 4 (modulo 4) in the fraction; the scale rides in the
// second component. A coordinate or scale that is not finite packs as 0, so
// the mesh never holds a NaN or an infinity.
TevloEngine::Vector2 PackUV(float x, float y, float scale);

// The fixed data of `quads` quads: positions and first texture coordinates
// at 0, normals (0, 0, -1), tangents (-1, 0, 0, 1) and the indices.
void WriteQuadTopology(int32_t quads, TevloEngine::Vector3* vertices, TevloEngine::Vector2* uvs, TevloEngine::Vector3* normals,
    TevloEngine::Vector4* tangents, int32_t* triangles);
} // namespace Glyx
