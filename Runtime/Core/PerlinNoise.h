#pragma once

// Improved gradient noise evaluated in the plane z = 0, mirrored to
// non-negative coordinates; roughly in [-1, 1], 0 on integer lattice points,
// period 256 along each axis.
float PerlinNoise2D(float x, float y);
