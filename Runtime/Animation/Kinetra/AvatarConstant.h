#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Runtime/Animation/Kinetra/Maths.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

namespace kinetra
{
// Per finger phalanx (finger-major) its node in the human skeleton, -1 when absent.
struct Hand
{
    Hand()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }
    int32_t m_HandBoneIndex[kHandBoneCount];
};

struct Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;
};

struct Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;
};

// The humanoid description of an avatar: the human skeleton and its
// reference pose, the human bones' nodes, masses and colliders, the hands
// and the tuning of twist, stretch and feet.
struct alignas(16) Human
{
    Human();

    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    int32_t m_ColliderIndex[kHumanBoneCount];
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
};

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;
};

constexpr int32_t kAvatarConstantVersion = 3;

// True when the constant has a human description whose skeleton has nodes.
bool IsHumanAvatar(const AvatarConstant* constant);

// Writes the constant; every missing record is first created with its
// defaults in the allocator, so a complete constant is always written.
void WriteAvatarConstant(AvatarConstant& constant, BinaryWriteTransfer& transfer, memory::Allocator& allocator);
// Reads into the constant, placing every record and array in the
// allocator. False when the stream does not describe a constant: a count
// beyond the bytes left, a skeleton whose ID count differs from its node
// count or a failed allocation. A fixed-capacity array stored with more
// elements than it holds keeps its first ones (the surplus is consumed). Contents are checked
// by ValidateAvatarConstant.
bool ReadAvatarConstant(AvatarConstant& constant, BinaryReadTransfer& transfer, memory::Allocator& allocator);
void DescribeAvatarConstant(TypeTreeTransfer& transfer);

// Checks everything the pose code trusts: each skeleton valid, poses of
// their skeleton's size, every bone, hand, collider and map index inside
// what it indexes, and finite human tuning. False with a reason otherwise.
bool ValidateAvatarConstant(const AvatarConstant& constant, const char*& reason);

// Builds the human-to-avatar node map when its stored size does not match
// the human skeleton. True when it changed the constant.
bool BuildHumanSkeletonIndexArray(AvatarConstant& constant, memory::Allocator& allocator);
} // namespace kinetra
