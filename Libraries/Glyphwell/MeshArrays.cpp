/*
 * Packs two texture coordinates into one float and fills in the parts of a text mesh that do not
 * depend on the text.
 */
#include "Libraries/Glyphwell/MeshArrays.h"
#include <cmath>

namespace Glyx
{
TevloEngine::Vector2 PackUV(float x, float y, float scale)
{
    if (!std::isfinite(x))
        x = 0.0f;
    if (!std::isfinite(y))
        y = 0.0f;
    if (!std::isfinite(scale))
        scale = 0.0f;
    // The input must be finite by now, as fmod of an infinity is NaN. The remainder keeps y / 4
    // below 1, clear of the integer part: x = 0.5 and y = 1 give 512 + 0.25 = 512.25.
    const float xr = std::fmod(x, 4.0f);
    const float yr = std::fmod(y, 4.0f);
    return TevloEngine::Vector2{std::round(xr * 0.25f * 4096.0f) + yr * 0.25f, scale};
}

void WriteQuadTopology(int32_t quads, TevloEngine::Vector3* vertices, TevloEngine::Vector2* uvs, TevloEngine::Vector3* normals,
    TevloEngine::Vector4* tangents, int32_t* triangles)
{
    static const int32_t kCorners[6] = {0, 1, 2, 3, 2, 1};
    for (int32_t q = 0; q < quads; ++q)
    {
        for (int32_t c = 0; c < 4; ++c)
        {
            const int64_t v = int64_t(q) * 4 + c;
            vertices[v] = TevloEngine::Vector3{0, 0, 0};
            uvs[v] = TevloEngine::Vector2{0, 0};
            normals[v] = TevloEngine::Vector3{0, 0, -1};
            tangents[v] = TevloEngine::Vector4{-1, 0, 0, 1};
        }
        // Quad 1 gets 4, 5, 6, 7, 6, 5.
        for (int32_t i = 0; i < 6; ++i)
            triangles[int64_t(q) * 6 + i] = q * 4 + kCorners[i];
    }
}
} // namespace Glyx
