/*
 * Supplies bone matrices for skinning from an animator, either from its evaluated skeleton pose
 * or, when there is none, from the avatar's default pose placed at the object's world transform.
 * The renderer's bones are first matched to skeleton nodes by path hash, and the resulting indices
 * select the transforms in every later matrix call. Matrices come either from a direct call or
 * from a job function that also applies bind poses. One heap instance is published in the engine's
 * animation slot on registration and withdrawn before it is destroyed.
 */
#include "Runtime/Animation/AnimationInterface.h"
#include <new>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
const kinetra::AvatarConstant* AvatarConstantOf(const Animator& animator)
{
    const Avatar* avatar = animator.GetAvatar();
    return avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
}

// The constant the animator plays with, binding it first; an animator that
// cannot bind still skins its avatar's default pose.
const kinetra::AvatarConstant* BoundAvatarConstantOf(Animator& animator)
{
    const kinetra::AvatarConstant* bound = animator.IsBound() ? animator.GetBoundAvatarConstant() : nullptr;
    // Null comes back only when the avatar offers no constant either, so callers must test the
    // result.
    return bound != nullptr ? bound : AvatarConstantOf(animator);
}

Matrix4x4f TransformMatrix(const kinetra::xform& x)
{
    // A quaternion of another length is not a pure rotation, so it is normalized before the matrix
    // is built. The fourth components of translation and scale are dropped.
    const kinetra::float4 q = kinetra::QuatNormalize(x.q);
    Matrix4x4f m;
    m.SetTranslateRotateScale(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w), Vector3f(x.s.x, x.s.y, x.s.z));
    return m;
}

// A renderer's bone list comes from its mesh, not from the avatar: an index
// past the pose would read outside it.
bool BonesInside(const uint16_t* boneIndices, int32_t boneCount, uint32_t nodeCount)
{
    for (int32_t i = 0; i < boneCount; ++i)
        if (boneIndices[i] >= nodeCount)
            return false;
    return true;
}

// Without a job or a pose the output stays untouched. Unlike CalculateSkinMatrices, which refuses
// the whole list over one bad index, this gives such a bone the identity and carries on.
void SkinMatrices(SkinMatricesJob* job)
{
    if (job == nullptr || job->pose == nullptr)
        return;
    for (int32_t i = 0; i < job->boneCount; ++i)
    {
        const uint16_t bone = job->boneIndices[i];
        // A bone past the pose has no transform of its own to take.
        const Matrix4x4f boneMatrix =
            bone < job->pose->m_Count ? TransformMatrix(job->pose->m_X[bone]) : Matrix4x4f().SetIdentity();
        // Read from the right: the bind pose takes the mesh into the bone's space, the bone matrix
        // places it in the pose, and the base matrix comes last.
        job->output[i] = job->baseMatrix * (boneMatrix * job->bindPoses[i]);
    }
}

KinetraAnimation* g_Interface = nullptr;
} // namespace

const kinetra::SkeletonPose* KinetraAnimation::GetEvaluatedSkeletonPose(const Object& object)
{
    // The cast is unchecked, so the object must be an Animator.
    return static_cast<const Animator&>(object).GetEvaluatedSkeletonPose();
}

// Yields plain bone matrices without bind poses. Each refusal returns before the first write, so
// false means the output is unchanged.
bool KinetraAnimation::CalculateSkinMatrices(Object& object, const uint16_t* boneIndices, int32_t boneCount, Matrix4x4f* output)
{
    Animator& animator = static_cast<Animator&>(object);
    if (const kinetra::SkeletonPose* pose = GetEvaluatedSkeletonPose(animator))
    {
        if (!BonesInside(boneIndices, boneCount, pose->m_Count))
            return false;
        for (int32_t i = 0; i < boneCount; ++i)
            output[i] = TransformMatrix(pose->m_X[boneIndices[i]]);
        return true;
    }
    const kinetra::AvatarConstant* constant = BoundAvatarConstantOf(animator);
    GameObject* gameObject = animator.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentOfType<Transform>() : nullptr;
    if (constant == nullptr || transform == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_DefaultPose.IsNull())
        return false;
    const kinetra::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    // An empty skeleton is refused because node 0 is written below.
    if (skeleton.m_Count == 0 || !BonesInside(boneIndices, boneCount, skeleton.m_Count))
        return false;
    kinetra::memory::KinetraAllocator allocator(kMemTempAlloc);
    kinetra::SkeletonPose* local = kinetra::CreateSkeletonPose(skeleton, allocator);
    kinetra::SkeletonPose* global = kinetra::CreateSkeletonPose(skeleton, allocator);
    const bool ok = local != nullptr && global != nullptr;
    if (ok)
    {
        // The default pose belongs to the avatar constant, so a temporary copy takes the root
        // change.
        kinetra::CopySkeletonPose(*constant->m_DefaultPose, *local);
        const Vector3f p = transform->GetPosition();
        const Quaternionf q = transform->GetRotation();
        const Vector3f s = transform->GetWorldScaleLossy();
        // With the object's world transform in node 0, ComputeGlobalPose carries it down the
        // hierarchy and the results are world matrices.
        local->m_X[0].t = kinetra::float4(p.x, p.y, p.z, 0.0f);
        local->m_X[0].q = kinetra::float4(q.x, q.y, q.z, q.w);
        local->m_X[0].s = kinetra::float4(s.x, s.y, s.z, 1.0f);
        kinetra::ComputeGlobalPose(skeleton, *local, *global);
        for (int32_t i = 0; i < boneCount; ++i)
            output[i] = TransformMatrix(global->m_X[boneIndices[i]]);
    }
    // Both poses are released on the failure path as well.
    kinetra::DestroySkeletonPose(global, allocator);
    kinetra::DestroySkeletonPose(local, allocator);
    return ok;
}

SkinMatricesJobFunction KinetraAnimation::GetSkinMatricesJob() { return &SkinMatrices; }

// Stops at the first hash without a node: earlier entries are filled, that one is -1 and later
// ones are not written.
bool KinetraAnimation::PathHashesToIndices(const Object& object, const uint32_t* hashes, int32_t count, int16_t* indices)
{
    const Animator& animator = static_cast<const Animator&>(object);
    const kinetra::AvatarConstant* constant = AvatarConstantOf(animator);
    if (animator.HasTransformHierarchy() || constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    const kinetra::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = kinetra::FindSkeletonNode(skeleton, hashes[i]);
        // Node indices beyond what the 16-bit entries hold count as missing.
        indices[i] = int16_t(node >= 0 && node <= INT16_MAX ? node : -1);
        if (indices[i] == -1)
        {
            // The avatar cannot be null here, since the constant tested above was taken from it.
            const Avatar* avatar = animator.GetAvatar();
            ErrorStringObject(std::string("The input bones do not match the skeleton of the Avatar(") + avatar->GetName() +
                                  ").\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                                  "attached SkinnedMeshRenderer.",
                avatar->GetInstanceID());
            return false;
        }
    }
    return true;
}

void RegisterAnimationInterface()
{
    // A repeated registration reuses the existing instance.
    if (g_Interface == nullptr)
        if (void* memory = AllocateWithLabel(sizeof(KinetraAnimation), alignof(KinetraAnimation), kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__))
            g_Interface = new (memory) KinetraAnimation();
    SetAnimationInterface(g_Interface);
}

void UnregisterAnimationInterface()
{
    // The slot is emptied first, so the engine cannot fetch an instance that is being destroyed.
    SetAnimationInterface(nullptr);
    if (g_Interface != nullptr)
    {
        // Placement new built the object in labelled memory, so destructor and release are
        // separate steps.
        g_Interface->~KinetraAnimation();
        TEVLO_FREE(kMemAnimation, g_Interface);
    }
    g_Interface = nullptr;
}
