#include "Runtime/Particles/CollisionModule.h"

void CollisionModule::CheckConsistency()
{
    const auto keep = [](float& v, float lo, float hi, float fallback) {
        if (std::isnan(v))
            v = fallback;
        v = std::max(lo, std::min(hi, v));
    };
    keep(dampen, 0.0f, 1.0f, 0.0f);
    keep(bounce, 0.0f, 2.0f, 1.0f);
    keep(energyLossOnCollision, 0.0f, 1.0f, 0.0f);
    if (!(particleRadius >= 0.01f))
        particleRadius = std::isnan(particleRadius) ? 0.01f : std::max(particleRadius, 0.01f);
    if (std::isnan(voxelSize))
        voxelSize = 0.5f;
    voxelSize = std::max(voxelSize, 0.0001f);
    minKillSpeed = FiniteOr(minKillSpeed, 0.0f);
}
