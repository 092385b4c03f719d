#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Core/Matrix4x4.h"

class Animator;

// What a skinned mesh hands the skinning job: the pose, its bones' skeleton
// nodes, the base matrix, the bind poses and where the matrices go.
struct SkinMatricesJob
{
    const kinetra::SkeletonPose* pose = nullptr;
    const uint16_t* boneIndices = nullptr;
    Matrix4x4f baseMatrix;
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr;
    Matrix4x4f* output = nullptr;
};
using SkinMatricesJobFunction = void (*)(SkinMatricesJob* job);

// The animation module's services to skinned meshes driven by an
// animator's skeleton pose instead of bone transforms.
class IAnimation
{
public:
    // The animator's evaluated global skeleton pose, null while it has none.
    virtual const kinetra::SkeletonPose* GetEvaluatedSkeletonPose(const Animator& animator) = 0;
    // One matrix per bone from the evaluated pose, or else from the avatar's
    // default pose placed at the animator's transform. False without an avatar
    // or with a bone index outside the skeleton.
    virtual bool CalculateSkinMatrices(Animator& animator, const uint16_t* boneIndices, int32_t boneCount, Matrix4x4f* output) = 0;
    virtual SkinMatricesJobFunction GetSkinMatricesJob() = 0;
    // The skeleton node of each bone path hash; false (with an error for
    // a hash the skeleton lacks) when not every bone was found, and without
    // a message for an animator with a transform hierarchy or no skeleton.
    virtual bool PathHashesToIndices(const Animator& animator, const uint32_t* hashes, int32_t count, int16_t* indices) = 0;
    virtual ~IAnimation() = default;
};

class KinetraAnimation final : public IAnimation
{
public:
    const kinetra::SkeletonPose* GetEvaluatedSkeletonPose(const Animator& animator) override;
    bool CalculateSkinMatrices(Animator& animator, const uint16_t* boneIndices, int32_t boneCount, Matrix4x4f* output) override;
    SkinMatricesJobFunction GetSkinMatricesJob() override;
    bool PathHashesToIndices(const Animator& animator, const uint32_t* hashes, int32_t count, int16_t* indices) override;
};

// The module's instance in the engine's animation slot, and out again.
void RegisterAnimationInterface();
void UnregisterAnimationInterface();
