/*
 * Pins down what WeldVertices does to a mesh in place: vertices at equal positions collapse onto
 * their first occurrence, the count shrinks, and indices and a remap from old to new slots are
 * written. It is expected to return true when something merged and false when the mesh keeps its
 * shape. The cases run from a cube with shared corners through distinct, empty and odd float input
 * to a mesh too large for its index type.
 */
#include "Runtime/Core/VertexWeld.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// A unit cube with four vertices per face (24) and two triangles per face.
void MakeCube(std::vector<float>& positions, std::vector<uint16_t>& indices)
{
    // Corners run around each face's edge, so the fan 0-1-2, 0-2-3 covers it. Each cube corner
    // occurs in three faces, hence 24 / 3 = 8 after welding.
    const int faces[6][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
    };
    for (int f = 0; f < 6; ++f)
    {
        for (int v = 0; v < 4; ++v)
            for (int c = 0; c < 3; ++c)
                positions.push_back(float(faces[f][v][c]));
        const uint16_t base = uint16_t(f * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
}
} // namespace

TEST(VertexWeld, CubeWeldsToEightVertices)
{
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    MakeCube(positions, indices);
    // The weld overwrites both arrays, so the copies are the only reference left for the
    // comparison below.
    std::vector<float> original = positions;
    std::vector<uint16_t> originalIndices = indices;
    size_t count = 24;
    std::vector<uint16_t> remap(count);
    ASSERT_TRUE(WeldVertices(positions.data(), count, indices.data(), indices.size(), remap.data()));
    EXPECT_EQ(count, 8u);
    ASSERT_EQ(indices.size(), 36u);
    uint16_t highest = 0;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        ASSERT_LT(indices[i], 8);
        // Every rewritten index still names the same position.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(positions[indices[i] * 3 + c], original[originalIndices[i] * 3 + c]);
        // First-occurrence order: each new index is at most one past the highest so far.
        EXPECT_LE(indices[i], highest + 1);
        if (indices[i] > highest)
            highest = indices[i];
    }
    // The first face's four corners keep slots 0..3.
    EXPECT_EQ(remap[0], 0);
    EXPECT_EQ(remap[3], 3);
    EXPECT_EQ(remap[8], 0); // face 3 starts at the origin again
}

TEST(VertexWeld, DistinctAndEmptyMeshesAreLeftAlone)
{
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint16_t> indices = {2, 1, 0};
    size_t count = 3;
    // 99 is no valid slot for three vertices, so the identity check below shows that remap is
    // filled even when the answer is false.
    std::vector<uint16_t> remap(3, 99);
    EXPECT_FALSE(WeldVertices(positions.data(), count, indices.data(), 3, remap.data()));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 1, 2}));

    size_t none = 0;
    EXPECT_FALSE(WeldVertices(nullptr, none, nullptr, 0, nullptr));
}

TEST(VertexWeld, SignedZeroMergesAndNaNNeverDoes)
{
    const float nan = std::nanf("");
    // Vertices 0 and 1 differ in bits but compare equal; 2 and 3 share their bits but NaN equals
    // nothing. Comparing bytes would get both pairs wrong.
    std::vector<float> positions = {0.0f, 1, 2, -0.0f, 1, 2, nan, 0, 0, nan, 0, 0};
    std::vector<uint16_t> indices = {0, 1, 2, 3, 1, 0};
    size_t count = 4;
    std::vector<uint16_t> remap(4);
    ASSERT_TRUE(WeldVertices(positions.data(), count, indices.data(), indices.size(), remap.data()));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 0, 1, 2}));
    // Triangles that collapse, such as 0-0-1, stay in the list.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 0, 1, 2, 0, 0}));
}

TEST(VertexWeld, MeshBeyondSixteenBitIndicesIsLeftAlone)
{
    size_t count = 70000;
    // Without the size limit these would all merge into one, so false can't mean "no duplicates"
    // here.
    std::vector<float> positions(count * 3, 0.0f); // all equal
    std::vector<uint16_t> indices = {0, 1, 2};
    std::vector<uint16_t> remap(count, 7);
    EXPECT_FALSE(WeldVertices(positions.data(), count, indices.data(), 3, remap.data()));
    EXPECT_EQ(count, 70000u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2}));
}
