#pragma once
#include <cmath>
#include "Runtime/Animation/Kinetra/Maths.h"

// How far apart two positions and two rotations of a posed skeleton are, for
// the humanoid tests' tolerances.
inline float PoseDistance(const kinetra::float4& a, const kinetra::float4& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
// 0 for the same rotation (either sign of the quaternion), up to 1.
inline float RotationError(const kinetra::float4& a, const kinetra::float4& b)
{
    return 1.0f - std::fabs(kinetra::Dot4(a, b));
}
inline kinetra::float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return kinetra::float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}
