/*
 * Checks two-dimensional gradient noise against reference values, then by its properties: zeros on
 * the lattice, mirror symmetry, period, range, and a defined result for extreme input.
 */
#include "Runtime/Core/PerlinNoise.h"
#include <gtest/gtest.h>

TEST(PerlinNoise, MatchesReferenceImprovedNoiseInThePlane)
{
    // Values of the three-dimensional reference at z = 0.
    struct { float x, y; double value; } cases[] = {
        {3.14f, 42.0f, 0.13691995878400012}, {0.5f, 0.25f, -0.07763671875}, {10.7f, 3.3f, 0.08189094815999953},
    };
    for (auto& c : cases)
        EXPECT_NEAR(PerlinNoise2D(c.x, c.y), c.value, 2e-5) << c.x << "," << c.y;
}

TEST(PerlinNoise, LatticeSymmetryAndPeriod)
{
    // Running to 300 takes the lattice points past the period of 256.
    for (int x = 0; x < 300; x += 7)
        for (int y = 0; y < 300; y += 11)
            EXPECT_EQ(PerlinNoise2D(float(x), float(y)), 0.0f);

    float minimum = 0.0f, maximum = 0.0f;
    for (float x = 0.05f; x < 20.0f; x += 0.37f)
        for (float y = 0.03f; y < 20.0f; y += 0.41f)
        {
            const float n = PerlinNoise2D(x, y);
            EXPECT_EQ(PerlinNoise2D(-x, y), n);
            EXPECT_EQ(PerlinNoise2D(x, -y), n);
            // Adding 256 rounds away low bits of the float, so this needs a tolerance where the
            // mirrored arguments match exactly.
            EXPECT_NEAR(PerlinNoise2D(x + 256.0f, y), n, 1e-4f);
            EXPECT_NEAR(PerlinNoise2D(x, y + 256.0f), n, 1e-4f);
            minimum = std::min(minimum, n);
            maximum = std::max(maximum, n);
        }
    EXPECT_GE(minimum, -1.01f);
    EXPECT_LE(maximum, 1.01f);
    EXPECT_LT(minimum, -0.2f); // not a flat function
    EXPECT_GT(maximum, 0.2f);
}

TEST(PerlinNoise, HugeAndNonFiniteInputsStayDefined)
{
    // Near 3e9 neighbouring floats are 256 apart, so no fraction can remain.
    EXPECT_EQ(PerlinNoise2D(3e9f, 1e20f), 0.0f); // whole numbers: lattice points
    EXPECT_EQ(PerlinNoise2D(__builtin_inff(), 0.5f), 0.0f);
    EXPECT_EQ(PerlinNoise2D(0.5f, __builtin_nanf("")), 0.0f);
}
