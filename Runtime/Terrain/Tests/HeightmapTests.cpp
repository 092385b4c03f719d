#include <cmath>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Terrain/Heightmap.h"

namespace
{
// A heightmap of `levels` levels whose sample (x, z) is sample(x, z).
template<class Sample>
void Fill(Heightmap& heightmap, int levels, const Vector3f& scale, Sample sample)
{
    const int side = Heightmap::GetResolutionForLevels(levels);
    std::vector<int16_t> samples(size_t(side) * side);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            samples[size_t(x) * side + z] = int16_t(sample(x, z));
    heightmap.SetScale(scale);
    ASSERT_TRUE(heightmap.SetSamples(levels, samples));
}
} // namespace

TEST(Heightmap, SamplesAreXMajorAndTheFullHeightIs32766)
{
    Heightmap heightmap(nullptr);
    Fill(heightmap, 0, Vector3f(2, 600, 3), [](int x, int z) { return x == 3 && z == 5 ? 32766 : (x == 4 && z == 1 ? -32766 : 0); });
    EXPECT_EQ(heightmap.GetSamples()[3 * 17 + 5], 32766);
    EXPECT_EQ(heightmap.GetHeight(3, 5), 600.0f);
    EXPECT_EQ(heightmap.GetHeight(4, 1), -600.0f);
    // Reads outside the grid are clamped onto it.
    EXPECT_EQ(heightmap.GetHeight(-7, 0), heightmap.GetHeight(0, 0));
    EXPECT_EQ(heightmap.GetHeight(3, 99), heightmap.GetHeight(3, 16));
    const Vector3f size = heightmap.GetSize();
    EXPECT_EQ(size.x, 32.0f);
    EXPECT_EQ(size.y, 600.0f);
    EXPECT_EQ(size.z, 48.0f);
}

TEST(Heightmap, PatchIndicesCountEveryFinerLevelFirst)
{
    Heightmap heightmap(nullptr);
    Fill(heightmap, 5, Vector3f(1, 1, 1), [](int, int) { return 0; });
    EXPECT_EQ(heightmap.GetWidth(), 513);
    EXPECT_EQ(heightmap.GetPatchIndex(1, 2, 3), 1353);
    EXPECT_EQ(heightmap.GetPatchIndex(0, 0, 0), 0);
    EXPECT_EQ(heightmap.GetPatchIndex(31, 31, 0), 1023);
    EXPECT_EQ(heightmap.GetPatchIndex(0, 0, 5), 1364);
    EXPECT_EQ(heightmap.GetPrecomputedErrors().size(), 1365u);
    EXPECT_EQ(heightmap.GetMinMaxPatchHeights().size(), 2730u);
}

// Both triangles of a cell, its diagonal, the far edge and coordinates that
// are off the terrain or not numbers.
TEST(Heightmap, InterpolationFollowsTheCellsTriangles)
{
    Heightmap heightmap(nullptr);
    // Cell (0, 0): h00 = 0, h10 = 3276.6 -> 100, h01 = 200, h11 = 600 (scale 1000/32766 per unit).
    const int16_t values[2][2] = {{0, 6553}, {3277, 19660}};
    Fill(heightmap, 0, Vector3f(1, 32766, 1), [&](int x, int z) { return x < 2 && z < 2 ? values[x][z] : 0; });
    const float h00 = heightmap.GetHeight(0, 0), h10 = heightmap.GetHeight(1, 0), h01 = heightmap.GetHeight(0, 1), h11 = heightmap.GetHeight(1, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float u, v, expected;
    } cases[] = {
        // dz < dx: the triangle (0,0) (1,0) (1,1).
        {0.75f / 16, 0.25f / 16, h00 + 0.75f * (h10 - h00) + 0.25f * (h11 - h10)},
        // dz > dx: the triangle (0,0) (0,1) (1,1).
        {0.25f / 16, 0.75f / 16, h00 + 0.25f * (h11 - h01) + 0.75f * (h01 - h00)},
        // On the diagonal both planes meet.
        {0.5f / 16, 0.5f / 16, h00 + 0.5f * (h11 - h00)},
        {0, 0, h00},
        // The far edge reads the clamped last sample.
        {1, 1, heightmap.GetHeight(16, 16)},
        // Off the terrain and not a number: onto the nearest edge, NaN as 0.
        {-3, 0, h00},
        {nan, nan, h00},
        {nan, 1.0f / 16, h01},
        {std::numeric_limits<float>::infinity(), 0, heightmap.GetHeight(16, 0)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(heightmap.GetInterpolatedHeight(c.u, c.v), c.expected, 1e-3f) << c.u << ", " << c.v;
}

TEST(Heightmap, NormalsOfFlatAndSlopedGround)
{
    Heightmap flat(nullptr);
    Fill(flat, 0, Vector3f(1, 100, 1), [](int, int) { return 1000; });
    const Vector3f up = flat.GetInterpolatedNormal(0.3f, 0.6f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);

    // A slope of one unit per sample along x: sx = 8, so the normal is
    // (-8, 8, 0) normalised inside, and at the edge the clamped reads halve it.
    Heightmap slope(nullptr);
    Fill(slope, 0, Vector3f(1, 32766, 1), [](int x, int) { return x; });
    const Vector3f inside = slope.GetNormalAtSample(5, 5);
    EXPECT_NEAR(inside.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(inside.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(inside.z, 0.0f, 1e-6f);
    const Vector3f edge = slope.GetNormalAtSample(0, 5);
    EXPECT_NEAR(edge.x / edge.y, -0.5f, 1e-5f);
}

TEST(Heightmap, FlatPatchesHaveNoErrorAndAThinRange)
{
    Heightmap heightmap(nullptr);
    Fill(heightmap, 2, Vector3f(1, 50, 1), [](int, int) { return 16383; });
    for (float error : heightmap.GetPrecomputedErrors())
        EXPECT_EQ(error, 0.0f);
    const AABB bounds = heightmap.GetPatchBounds(1, 2, 0);
    EXPECT_NEAR(bounds.m_Extent.y, 0.0f, 1e-6f);
    EXPECT_NEAR(bounds.m_Center.y, 25.0f, 1e-3f);
    EXPECT_FLOAT_EQ(bounds.GetMin().x, 16.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax().z, 48.0f);
}

// Equal samples must blend back to themselves exactly: a blend rounded in
// single precision leaves an error of a few millionths on heights that are
// not short binary fractions, and the patch then never counts as flat.
TEST(Heightmap, FlatPatchesOfAnyHeightHaveExactlyNoError)
{
    const struct
    {
        int sample;
        Vector3f scale;
    } cases[] = {{1650, Vector3f(1, 600, 1)}, {777, Vector3f(3, 600, 3)}, {2814, Vector3f(1, 77.7f, 1)}, {1553, Vector3f(2, 0.3f, 2)}, {-2620, Vector3f(1, 100, 1)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sample);
        Heightmap heightmap(nullptr);
        Fill(heightmap, 3, c.scale, [&](int, int) { return c.sample; });
        for (int level = 0; level <= 3; ++level)
            for (int z = 0; z < (1 << (3 - level)); ++z)
                for (int x = 0; x < (1 << (3 - level)); ++x)
                    EXPECT_EQ(heightmap.GetMaximumHeightError(x, z, level), 0.0f) << "level " << level;
    }
}

// A bump on a sample that only the finest level draws: every coarser patch
// that holds it misses it by its full height; the finest has no error.
TEST(Heightmap, ErrorsMeasureWhatACoarserLevelMisses)
{
    Heightmap heightmap(nullptr);
    Fill(heightmap, 2, Vector3f(1, 32766, 1), [](int x, int z) { return x == 5 && z == 7 ? 300 : 0; });
    EXPECT_EQ(heightmap.GetMaximumHeightError(0, 0, 0), 0.0f);
    EXPECT_NEAR(heightmap.GetMaximumHeightError(0, 0, 1), 300.0f, 1e-3f);
    EXPECT_NEAR(heightmap.GetMaximumHeightError(0, 0, 2), 300.0f, 1e-3f);
    EXPECT_EQ(heightmap.GetMaximumHeightError(1, 1, 1), 0.0f);
    // The range reads the coarse grid only: level 0 sees the bump, level 1 does not.
    EXPECT_NEAR(heightmap.GetPatchBounds(0, 0, 0).GetMax().y, 300.0f, 1e-3f);
    EXPECT_NEAR(heightmap.GetPatchBounds(0, 0, 1).GetMax().y, 0.0f, 1e-3f);
}

TEST(Heightmap, InvalidPatchesAreRecomputedOnceFinestFirst)
{
    Heightmap heightmap(nullptr);
    Fill(heightmap, 2, Vector3f(1, 32766, 1), [](int x, int z) { return (x * 7 + z * 13) % 97; });
    const std::vector<float> fresh = heightmap.GetPrecomputedErrors();
    const std::vector<float> freshRanges = heightmap.GetMinMaxPatchHeights();
    std::vector<float>& errors = heightmap.GetWritablePrecomputedErrors();
    for (int index : {20, 3, 16})
        errors[size_t(index)] = INFINITY;
    std::vector<int> recomputed = {99};
    heightmap.RecomputeInvalidPatches(recomputed);
    EXPECT_EQ(recomputed, (std::vector<int>{3, 16, 20}));
    EXPECT_EQ(heightmap.GetPrecomputedErrors(), fresh);
    EXPECT_EQ(heightmap.GetMinMaxPatchHeights(), freshRanges);
    heightmap.RecomputeInvalidPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());
}

TEST(Heightmap, PatchHeightsReadTheLevelsSpacing)
{
    Heightmap heightmap(nullptr);
    Fill(heightmap, 1, Vector3f(1, 32766, 1), [](int x, int z) { return x * 100 + z; });
    std::vector<float> out(17 * 17);
    heightmap.GetPatchHeights(0, 0, 1, out.data());
    EXPECT_FLOAT_EQ(out[1 * 17 + 2], 2 * 100 + 4);
    EXPECT_FLOAT_EQ(out[16 * 17 + 16], 32 * 100 + 32);
    heightmap.GetPatchHeights(1, 0, 0, out.data());
    EXPECT_FLOAT_EQ(out[0], 16 * 100);
}
