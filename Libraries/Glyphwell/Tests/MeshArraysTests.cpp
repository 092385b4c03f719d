/*
 * Checks the two helpers that prepare mesh data: packing a texture coordinate and a scale into one
 * vector, and filling the fixed arrays for a run of quads.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Libraries/Glyphwell/MeshArrays.h"

using namespace Glyx;

TEST(MeshArrays, PackUVTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The finite rows follow 1024 * x + y / 4: for 0.5 and 0.5 that is 512 + 0.125. An x of 5
    // wraps to 1. NaN or infinite inputs count as 0, so they never reach the mesh.
    const struct
    {
        float x, y, scale, packedX, packedScale;
    } cases[] = {
        {0.5f, 0.5f, 1.0f, 512.125f, 1.0f},
        {1.0f, 1.0f, 2.0f, 1024.25f, 2.0f},
        {5.0f, 0.0f, 1.0f, 1024.0f, 1.0f}, // x modulo 4
        {0.0f, 0.0f, 0.5f, 0.0f, 0.5f},
        {std::nanf(""), 1.0f, 1.0f, 0.25f, 1.0f},
        {1.0f, inf, -inf, 1024.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const TevloEngine::Vector2 p = PackUV(c.x, c.y, c.scale);
        EXPECT_FLOAT_EQ(p.x, c.packedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.packedScale) << c.x << "," << c.y;
    }
}

TEST(MeshArrays, TwoQuadsGetTheirFixedData)
{
    // Filled with 9 and -1 so that an element left unwritten shows up. A quad takes four vertices
    // and six indices, and the second quad's indices are the first's plus 4.
    std::vector<TevloEngine::Vector3> vertices(8, {9, 9, 9}), normals(8);
    std::vector<TevloEngine::Vector2> uvs(8, {9, 9});
    std::vector<TevloEngine::Vector4> tangents(8);
    std::vector<int32_t> triangles(12, -1);
    WriteQuadTopology(2, vertices.data(), uvs.data(), normals.data(), tangents.data(), triangles.data());
    EXPECT_EQ(triangles, (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    for (int v = 0; v < 8; ++v)
    {
        EXPECT_EQ(vertices[size_t(v)].x, 0.0f);
        EXPECT_EQ(uvs[size_t(v)].y, 0.0f);
        EXPECT_EQ(normals[size_t(v)].z, -1.0f);
        EXPECT_EQ(tangents[size_t(v)].x, -1.0f);
        EXPECT_EQ(tangents[size_t(v)].w, 1.0f);
    }
}
