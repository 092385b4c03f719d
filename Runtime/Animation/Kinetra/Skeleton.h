#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/Maths.h"
#include "Runtime/Animation/Kinetra/Memory.h"

namespace kinetra
{
// One bone of a skeleton: its parent (-1 for the root; parents come before
// their children) and its joint limits in the axes array (-1 for none).
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;
};

struct Limit
{
    float4 m_Min = float4(1.0f, 1.0f, 1.0f, 1.0f);
    float4 m_Max = float4(-1.0f, -1.0f, -1.0f, -1.0f);
};

// The frame and limits of a limited joint: rotation = PreQ * q(muscles) *
// conj(PostQ), per-axis signs and angle limits in radians, bone length and
// the kind of angle parametrisation.
struct Axes
{
    float4 m_PreQ = QuatIdentity();
    float4 m_PostQ = QuatIdentity();
    float4 m_Sgn = float4(1.0f, 1.0f, 1.0f, 1.0f);
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;
};

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;
};

// A skeleton of `count` nodes (parents -1, IDs 0) and `axesCount` default
// axes; null when there is no memory.
Skeleton* CreateSkeleton(uint32_t count, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
// Checks what the pose code trusts: parents inside the skeleton and before
// their children (so no chain loops), axes indices inside the axes array,
// finite, non-zero frames, and limits with min <= 0 <= max on every lane
// that has a range (min above max marks a lane without one). False
// with a reason when the skeleton cannot be used.
bool ValidateSkeleton(const Skeleton& skeleton, const char*& reason);

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
void CopySkeletonPoseByIndex(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index);
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
void BuildSkeletonIndexArray(int32_t* output, const Skeleton& source, const Skeleton& target);
void BuildSkeletonReverseIndexArray(int32_t* output, const int32_t* index, uint32_t sourceCount, const Skeleton& target);

// Parent (global) times child (local), and its inverse; the reciprocal of
// a zero scale is clamped to the largest finite float.
xform GlobalFromLocal(const xform& parent, const xform& child);
xform LocalFromGlobal(const xform& parent, const xform& global);

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// The chain from `stop` down to `node`, on top of the global of stop's parent.
void ComputeGlobalNode(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop);
void ComputeGlobalNodeRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop);
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop);
void ComputeLocalChainRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop);
void SetLocalRotationFromGlobal(const Skeleton& skeleton, const float4& rotation, SkeletonPose& local, const SkeletonPose& global, int32_t node);

// Muscle space: a node's three degrees of freedom (x twist, y, z main bend)
// to its local rotation and back, through its axes.
void SetNodeMuscles(const Skeleton& skeleton, SkeletonPose& local, const float4& muscles, int32_t node);
float4 GetNodeMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);
// b turned so that the node's bone axis points where a points it, b's roll kept.
float4 AlignBoneAxis(const Skeleton& skeleton, const float4& a, const float4& b, int32_t node);
} // namespace kinetra
