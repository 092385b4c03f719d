#pragma once
#include <cstdint>
#include "Runtime/Core/Matrix4x4.h"

// The animation module's services to skinned meshes whose bones are the
// nodes of an animator's skeleton rather than transforms of the scene. The
// module installs it in the engine's animation slot (GetAnimationInterface);
// renderers below the module reach the animator only through it. The
// animator is passed as the object it is (an Animator component).

class Object;
namespace kinetra
{
struct SkeletonPose;
}

// The object event an animator sends its listeners when it clears its
// bindings: skeleton nodes found through it may no longer hold.
enum { kAnimatorBindingsClearedEvent = 3 };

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

class IAnimation
{
public:
    // The animator's evaluated global skeleton pose, null while it has none.
    virtual const kinetra::SkeletonPose* GetEvaluatedSkeletonPose(const Object& animator) = 0;
    // One matrix per bone from the evaluated pose, or else from the avatar's
    // default pose placed at the animator's transform. False without an avatar
    // or with a bone index outside the skeleton.
    virtual bool CalculateSkinMatrices(Object& animator, const uint16_t* boneIndices, int32_t boneCount, Matrix4x4f* output) = 0;
    virtual SkinMatricesJobFunction GetSkinMatricesJob() = 0;
    // The skeleton node of each bone path hash; false (with an error for
    // a hash the skeleton lacks) when not every bone was found, and without
    // a message for an animator with a transform hierarchy or no skeleton.
    virtual bool PathHashesToIndices(const Object& animator, const uint32_t* hashes, int32_t count, int16_t* indices) = 0;
    virtual ~IAnimation() = default;
};
