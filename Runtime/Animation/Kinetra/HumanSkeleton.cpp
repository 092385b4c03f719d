/*
 * Converts between muscle values and the local rotations of skeleton nodes, in both directions,
 * and measures the body from a posed skeleton. Body muscles find their bone through a slot table,
 * finger muscles through arithmetic on the hand bone index, and both go through the same node
 * functions. The centre of mass and body rotation read node positions from a global pose, so that
 * pose must be up to date before they are called.
 */
#include "Runtime/Animation/Kinetra/HumanSkeleton.h"
#include <cfloat>
#include <cmath>

namespace kinetra
{
namespace
{
float4 Cross3(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// Unit length, or zero for a vector too short to have a direction.
float4 Normalize3(const float4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-12f ? float4(v.x / length, v.y / length, v.z / length, 0.0f) : float4();
}

// The quaternion of a rotation matrix given by its columns.
float4 MatrixToQuat(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    const float trace = m00 + m11 + m22;
    // Each branch divides by a component that is large enough to keep the result accurate. The
    // identity has trace 3, so s = 4 and w = 1. A half turn about x has trace -1 and m00 = 1, so
    // the next branch gives s = 4 and x = 1.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = float4((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt(std::fmax(1.0f + m00 - m11 - m22, 1e-12f)) * 2.0f;
        q = float4(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(std::fmax(1.0f + m11 - m00 - m22, 1e-12f)) * 2.0f;
        q = float4((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    }
    else
    {
        const float s = std::sqrt(std::fmax(1.0f + m22 - m00 - m11, 1e-12f)) * 2.0f;
        q = float4((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    return QuatNormalize(q);
}

float4 P(const Human& human, const SkeletonPose& global, int bone)
{
    // A bone without a usable node yields the origin, which would drag an average toward it.
    // Callers therefore ask Has before they use an optional bone.
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node >= 0 && uint32_t(node) < global.m_Count ? global.m_X[node].t : float4();
}

bool Has(const Human& human, int bone) { return human.m_HumanBoneIndex[bone] != -1; }

float4 PhalanxMuscles(const HandPose& pose, int handBone)
{
    const int finger = handBone / kPhalanxCount, phalanx = handBone % kPhalanxCount;
    const float* dof = pose.m_DoFArray + finger * kFingerMuscleCount;
    if (phalanx == kProximal)
        return float4(0.0f, dof[kFingerSpread], dof[kFingerStretched1], 0.0f);
    // Only the proximal phalanx spreads. The others have a single stretch muscle, carried in z
    // like the proximal one.
    return float4(0.0f, 0.0f, dof[1 + phalanx], 0.0f);
}

void SetPhalanxMuscles(HandPose& pose, int handBone, const float4& m)
{
    const int finger = handBone / kPhalanxCount, phalanx = handBone % kPhalanxCount;
    float* dof = pose.m_DoFArray + finger * kFingerMuscleCount;
    if (phalanx == kProximal)
    {
        dof[kFingerSpread] = m.y;
        dof[kFingerStretched1] = m.z;
    }
    else
        dof[1 + phalanx] = m.z;
}

// The index must fit both the skeleton and the pose, as their counts may differ. An absent bone's
// -1 fails here and is skipped.
bool NodeIn(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    return node >= 0 && uint32_t(node) < skeleton.m_Count && uint32_t(node) < pose.m_Count;
}

void Fold(float* dof, int into, int from, float share)
{
    dof[into] += share * dof[from];
    dof[from] = 0.0f;
}
} // namespace

float4 HumanBoneMuscles(const float* dof, int bone)
{
    const int32_t* slot = kHumanBoneMuscle[bone];
    // The slots run opposite to the lanes: slot 0 feeds z and slot 2 feeds x. A negative slot
    // means the bone has no muscle for that axis, and its lane reads 0.
    return float4(slot[2] >= 0 ? dof[slot[2]] : 0.0f, slot[1] >= 0 ? dof[slot[1]] : 0.0f, slot[0] >= 0 ? dof[slot[0]] : 0.0f, 0.0f);
}

void SetHumanBoneMuscles(float* dof, int bone, const float4& muscles)
{
    const int32_t* slot = kHumanBoneMuscle[bone];
    if (slot[2] >= 0)
        dof[slot[2]] = muscles.x;
    if (slot[1] >= 0)
        dof[slot[1]] = muscles.y;
    if (slot[0] >= 0)
        dof[slot[0]] = muscles.z;
}

void HumanMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    if (human.m_Skeleton.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    // Starts at 1, so bone 0 receives no muscles here and its placement is left to the caller.
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (NodeIn(skeleton, local, node))
            SetNodeMuscles(skeleton, local, HumanBoneMuscles(pose.m_DoFArray, bone), node);
    }
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandMusclesToSkeleton(*human.m_LeftHand, skeleton, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandMusclesToSkeleton(*human.m_RightHand, skeleton, pose.m_RightHandPose, local);
}

void HandMusclesToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local)
{
    for (int handBone = 0; handBone < kHandBoneCount; ++handBone)
    {
        const int32_t node = hand.m_HandBoneIndex[handBone];
        if (NodeIn(skeleton, local, node))
            SetNodeMuscles(skeleton, local, PhalanxMuscles(pose, handBone), node);
    }
}

void HumanSkeletonToMuscles(const Human& human, const SkeletonPose& local, HumanPose& pose)
{
    if (human.m_Skeleton.IsNull())
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    // Muscles of bones without a node are not written and keep the value already in pose, so clear
    // it beforehand if old values must not survive.
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (NodeIn(skeleton, local, node))
            SetHumanBoneMuscles(pose.m_DoFArray, bone, GetNodeMuscles(skeleton, local, node));
    }
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandSkeletonToMuscles(*human.m_LeftHand, skeleton, local, pose.m_LeftHandPose);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandSkeletonToMuscles(*human.m_RightHand, skeleton, local, pose.m_RightHandPose);
}

void HandSkeletonToMuscles(const Hand& hand, const Skeleton& skeleton, const SkeletonPose& local, HandPose& pose)
{
    for (int handBone = 0; handBone < kHandBoneCount; ++handBone)
    {
        const int32_t node = hand.m_HandBoneIndex[handBone];
        if (NodeIn(skeleton, local, node))
            SetPhalanxMuscles(pose, handBone, GetNodeMuscles(skeleton, local, node));
    }
}

void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    // Hands the muscles of absent optional bones to a neighbour. It has to run before
    // HumanMusclesToSkeleton, which skips bones without a node and would lose that motion. The
    // source is zeroed, so a second call adds nothing.
    float* dof = pose.m_DoFArray;
    if (!Has(human, kNeck))
        for (int i = 0; i < 3; ++i)
            Fold(dof, 9 + i, 6 + i, 1.0f);
    if (!Has(human, kChest))
        for (int i = 0; i < 3; ++i)
            Fold(dof, 0 + i, 3 + i, 1.0f);
    if (!Has(human, kLeftShoulder))
    {
        // Only a share of the shoulder's motion passes on: 0.4 in muscle 34 adds 0.06 to muscle
        // 36.
        Fold(dof, 36, 34, 0.15f);
        Fold(dof, 37, 35, 0.28125f);
    }
    if (!Has(human, kRightShoulder))
    {
        Fold(dof, 45, 43, 0.15f);
        Fold(dof, 46, 44, 0.28125f);
    }
}

float4 HumanBoneCenter(const Human& h, const SkeletonPose& g, int bone)
{
    const float third = 0.33333334f;
    auto mid = [&](int a, int b) { return (P(h, g, a) + P(h, g, b)) * 0.5f; };
    // Limb segments use the midpoint between their two joints. Bones that have no case of their
    // own, such as the head, hands and feet, use the position of their node.
    switch (bone)
    {
    case kHips: return (P(h, g, kLeftUpperLeg) + P(h, g, kRightUpperLeg) + P(h, g, kSpine)) * third;
    case kLeftUpperLeg: return mid(kLeftUpperLeg, kLeftLowerLeg);
    case kRightUpperLeg: return mid(kRightUpperLeg, kRightLowerLeg);
    case kLeftLowerLeg: return mid(kLeftLowerLeg, kLeftFoot);
    case kRightLowerLeg: return mid(kRightLowerLeg, kRightFoot);
    case kSpine:
        // Without a chest the spine stands for the whole trunk, so its centre moves up to the
        // shoulders. The weights sum to 1: a spine at height 1.0 and upper arms at 1.4 give 0.1 +
        // 1.26 = 1.36.
        return Has(h, kChest) ? mid(kSpine, kChest)
                              : P(h, g, kSpine) * 0.1f + (P(h, g, kLeftUpperArm) + P(h, g, kRightUpperArm)) * 0.45f;
    case kChest:
        if (Has(h, kNeck) && Has(h, kLeftShoulder) && Has(h, kRightShoulder))
            return (P(h, g, kChest) + P(h, g, kNeck) + P(h, g, kLeftShoulder) + P(h, g, kRightShoulder)) * 0.25f;
        return (P(h, g, kChest) + P(h, g, kLeftUpperArm) + P(h, g, kRightUpperArm)) * third;
    case kNeck: return mid(kNeck, kHead);
    case kLeftShoulder: return mid(kLeftShoulder, kLeftUpperArm);
    case kRightShoulder: return mid(kRightShoulder, kRightUpperArm);
    case kLeftUpperArm: return mid(kLeftUpperArm, kLeftLowerArm);
    case kRightUpperArm: return mid(kRightUpperArm, kRightLowerArm);
    case kLeftLowerArm: return mid(kLeftLowerArm, kLeftHand);
    case kRightLowerArm: return mid(kRightLowerArm, kRightHand);
    default: return P(h, g, bone);
    }
}

float4 HumanCenterOfMass(const Human& human, const SkeletonPose& global)
{
    float4 sum;
    float mass = 0.0f;
    // Only the masses of mapped bones are summed, so an absent bone does not pull the centre
    // toward the origin. Masses 1 and 3 at x = 0 and x = 2 give 6 / 4 = 1.5.
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
        if (Has(human, bone))
        {
            sum = sum + HumanBoneCenter(human, global, bone) * human.m_HumanBoneMass[bone];
            mass += human.m_HumanBoneMass[bone];
        }
    // A zero mass sum gives the origin, never an infinity.
    if (!(mass > 0.0f))
        return float4();
    // The reciprocal of an extremely small mass can overflow to infinity, hence the cap.
    const float reciprocal = std::fmin(1.0f / mass, FLT_MAX);
    float4 center = sum * reciprocal;
    center.w = 0.0f;
    return center;
}

float4 HumanBodyRotation(const Human& h, const SkeletonPose& g)
{
    // x runs from left to right, summed over hips and shoulders so that both count; y runs from
    // the middle of the hips to the middle of the shoulders.
    const float4 x = Normalize3((P(h, g, kRightUpperLeg) - P(h, g, kLeftUpperLeg)) + (P(h, g, kRightUpperArm) - P(h, g, kLeftUpperArm)));
    const float4 y = Normalize3((P(h, g, kLeftUpperArm) + P(h, g, kRightUpperArm)) * 0.5f - (P(h, g, kLeftUpperLeg) + P(h, g, kRightUpperLeg)) * 0.5f);
    // z is made unit so the frame is orthonormal even when the hips and
    // shoulders do not cross the spine at right angles: a rotation is read
    // only from an orthonormal matrix.
    const float4 z = Normalize3(Cross3(x, y));
    // Rebuilds x at a right angle to y and z, so y keeps its direction and x gives way. With y =
    // (0, 1, 0) and x = (0.8, 0.6, 0), z is (0, 0, 1) and xs becomes (1, 0, 0).
    const float4 xs = Cross3(y, z);
    // A frame that collapsed (bones on top of each other) has no rotation.
    if (Dot4(z, z) < 0.5f || Dot4(y, y) < 0.5f)
        return QuatNormalize(QuatConj(h.m_RootX.q));
    // Measured against the human's own root rotation: a body frame equal to m_RootX.q gives the
    // identity.
    return QuatNormalize(QuatMul(MatrixToQuat(xs, y, z), QuatConj(h.m_RootX.q)));
}

float4 BoneToAxesRotation(const Human& human, int node, const float4& q)
{
    // node is an index into the skeleton, not a human bone number, and the human must have a
    // skeleton. A node without axes only gets its rotation normalised.
    const Skeleton& s = *human.m_Skeleton;
    const int32_t axes = node >= 0 && uint32_t(node) < s.m_Count ? s.m_Node[node].m_AxesId : -1;
    return axes >= 0 ? QuatNormalize(QuatMul(q, s.m_AxesArray[axes].m_PostQ)) : QuatNormalize(q);
}

float4 AxesToBoneRotation(const Human& human, int node, const float4& q)
{
    const Skeleton& s = *human.m_Skeleton;
    const int32_t axes = node >= 0 && uint32_t(node) < s.m_Count ? s.m_Node[node].m_AxesId : -1;
    // Undoes BoneToAxesRotation for the same node, as the conjugate cancels a unit m_PostQ
    // multiplied on the right.
    return axes >= 0 ? QuatNormalize(QuatMul(q, QuatConj(s.m_AxesArray[axes].m_PostQ))) : QuatNormalize(q);
}
} // namespace kinetra
