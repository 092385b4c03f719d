#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Objects/AnimationInterface.h"


class KinetraAnimation final : public IAnimation
{
public:
    // The animator objects handed in are Animator components.
    const kinetra::SkeletonPose* GetEvaluatedSkeletonPose(const Object& animator) override;
    bool CalculateSkinMatrices(Object& animator, const uint16_t* boneIndices, int32_t boneCount, Matrix4x4f* output) override;
    SkinMatricesJobFunction GetSkinMatricesJob() override;
    bool PathHashesToIndices(const Object& animator, const uint32_t* hashes, int32_t count, int16_t* indices) override;
};

// The module's instance in the engine's animation slot, and out again.
void RegisterAnimationInterface();
void UnregisterAnimationInterface();
