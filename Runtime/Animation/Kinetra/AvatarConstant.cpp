/*
 * Moves an avatar constant between memory and a serialized stream, checks it, and fills in one
 * derived index map. A single set of Visit templates names the members in stream order, and
 * writing, reading and type tree description each run it with their own transfer, so the three
 * agree on the layout. One SkeletonCounts travels through the whole visit and collects an error
 * that the visitor does not report itself. A successful read only shows that the stream had the
 * right shape; ValidateAvatarConstant then judges the contents. BuildHumanSkeletonIndexArray takes
 * the skeletons as they stand, so it belongs after that check.
 */
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include <cmath>
#include "Runtime/Animation/Kinetra/ConstantTransfer.h"

namespace kinetra
{
Human::Human()
{
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        // Absence has to be set explicitly, because 0 is a real node or collider index.
        m_HumanBoneIndex[i] = -1;
        // Dividing by the sum turns the default masses into shares of the whole body.
        m_HumanBoneMass[i] = kHumanBoneDefaultMass[i] / kHumanBoneDefaultMassSum;
        m_ColliderIndex[i] = -1;
    }
}

// Decides by node count, not by the presence of the Human record: writing creates missing records,
// so a constant without a humanoid can still come back with an empty Human. The order of the tests
// keeps each dereference behind its null check.
bool IsHumanAvatar(const AvatarConstant* constant)
{
    return constant != nullptr && !constant->m_Human.IsNull() && !constant->m_Human->m_Skeleton.IsNull() &&
           constant->m_Human->m_Skeleton->m_Count > 0;
}

namespace
{
bool Finite(const float4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

// Set when a skeleton's ID array is read with a count other than its nodes'.
struct SkeletonCounts
{
    // Once set it stays set, so one bad skeleton among the avatar, human and root motion ones
    // fails the whole read.
    bool mismatch = false;
};

// The order of the calls is the order of the stream. Moving, adding or dropping one here changes
// the stored format for writing, reading and the type tree at once.
template<class V>
void VisitSkeleton(V& v, Skeleton& s, SkeletonCounts& counts)
{
    v.RecordArray(s.m_Count, s.m_Node, "m_Node", "Node", [&v](Node& node) {
        v.Value(node.m_ParentId, "m_ParentId");
        v.Value(node.m_AxesId, "m_AxesId");
    });
    // The ID array has no count member of its own, so a copy is passed and a read stores the
    // streamed count there, leaving m_Count true to the node array. With 3 nodes and 2 IDs,
    // idCount becomes 2, m_Count stays 3 and the mismatch is recorded; passing m_Count itself
    // would hide the difference.
    uint32_t idCount = s.m_Count;
    v.OffsetArray(idCount, s.m_ID, "m_ID", "unsigned int");
    if constexpr (V::kReading)
        if (idCount != s.m_Count)
            counts.mismatch = true;
    v.RecordArray(s.m_AxesCount, s.m_AxesArray, "m_AxesArray", "Axes", [&v](Axes& axes) {
        v.Float4(axes.m_PreQ, "m_PreQ");
        v.Float4(axes.m_PostQ, "m_PostQ");
        v.Float4(axes.m_Sgn, "m_Sgn");
        v.Record(axes.m_Limit, "m_Limit", "Limit", [&v](Limit& limit) {
            v.Float4(limit.m_Min, "m_Min");
            v.Float4(limit.m_Max, "m_Max");
        });
        v.Value(axes.m_Length, "m_Length");
        v.Value(axes.m_Type, "m_Type");
    });
}

template<class V>
void VisitSkeletonPointer(V& v, OffsetPtr<Skeleton>& pointer, const char* name, SkeletonCounts& counts)
{
    v.Pointee(pointer, name, "Skeleton", [&v, &counts](Skeleton& s) { VisitSkeleton(v, s, counts); });
}

template<class V>
void VisitPosePointer(V& v, OffsetPtr<SkeletonPose>& pointer, const char* name)
{
    v.Pointee(pointer, name, "SkeletonPose", [&v](SkeletonPose& pose) {
        v.RecordArray(pose.m_Count, pose.m_X, "m_X", "xform", [&v](xform& x) {
            v.Float4(x.t, "t");
            v.Float4(x.q, "q");
            v.Float4(x.s, "s");
        });
    });
}

template<class V>
void VisitHuman(V& v, Human& h, SkeletonCounts& counts)
{
    v.Xform(h.m_RootX, "m_RootX");
    VisitSkeletonPointer(v, h.m_Skeleton, "m_Skeleton", counts);
    VisitPosePointer(v, h.m_SkeletonPose, "m_SkeletonPose");
    // One visitor serves both hands, which keeps their stored layouts identical.
    auto hand = [&v](Hand& hand) {
        v.FixedArray(hand.m_HandBoneIndex, "m_HandBoneIndex", "int", [&v](int32_t& index) { v.Value(index, "data"); });
    };
    v.Pointee(h.m_LeftHand, "m_LeftHand", "Hand", hand);
    v.Pointee(h.m_RightHand, "m_RightHand", "Hand", hand);
    v.RecordArray(h.m_HandlesCount, h.m_Handles, "m_Handles", "Handle", [&v](Handle& handle) {
        v.Xform(handle.m_X, "m_X");
        v.Value(handle.m_ParentHumanIndex, "m_ParentHumanIndex");
        v.Value(handle.m_ID, "m_ID");
    });
    v.RecordArray(h.m_ColliderCount, h.m_ColliderArray, "m_ColliderArray", "Collider", [&v](Collider& c) {
        v.Xform(c.m_X, "m_X");
        v.Value(c.m_Type, "m_Type");
        v.Value(c.m_XMotionType, "m_XMotionType");
        v.Value(c.m_YMotionType, "m_YMotionType");
        v.Value(c.m_ZMotionType, "m_ZMotionType");
        v.Value(c.m_MinLimitX, "m_MinLimitX");
        v.Value(c.m_MaxLimitX, "m_MaxLimitX");
        v.Value(c.m_MaxLimitY, "m_MaxLimitY");
        v.Value(c.m_MaxLimitZ, "m_MaxLimitZ");
    });
    v.FixedArray(h.m_HumanBoneIndex, "m_HumanBoneIndex", "int", [&v](int32_t& index) { v.Value(index, "data"); });
    v.FixedArray(h.m_HumanBoneMass, "m_HumanBoneMass", "float", [&v](float& mass) { v.Value(mass, "data"); });
    v.FixedArray(h.m_ColliderIndex, "m_ColliderIndex", "int", [&v](int32_t& index) { v.Value(index, "data"); });
    v.Value(h.m_Scale, "m_Scale");
    v.Value(h.m_ArmTwist, "m_ArmTwist");
    v.Value(h.m_ForeArmTwist, "m_ForeArmTwist");
    v.Value(h.m_UpperLegTwist, "m_UpperLegTwist");
    v.Value(h.m_LegTwist, "m_LegTwist");
    v.Value(h.m_ArmStretch, "m_ArmStretch");
    v.Value(h.m_LegStretch, "m_LegStretch");
    v.Value(h.m_FeetSpacing, "m_FeetSpacing");
    v.Value(h.m_HasLeftHand, "m_HasLeftHand");
    v.Value(h.m_HasRightHand, "m_HasRightHand");
    // Pads the stream after the two bools, so that what follows the human starts aligned.
    v.Align();
}

template<class V>
void VisitConstant(V& v, AvatarConstant& c, SkeletonCounts& counts)
{
    VisitSkeletonPointer(v, c.m_AvatarSkeleton, "m_AvatarSkeleton", counts);
    VisitPosePointer(v, c.m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    VisitPosePointer(v, c.m_DefaultPose, "m_DefaultPose");
    v.OffsetArray(c.m_SkeletonNameIDCount, c.m_SkeletonNameIDArray, "m_SkeletonNameIDArray", "unsigned int");
    v.Pointee(c.m_Human, "m_Human", "Human", [&v, &counts](Human& h) { VisitHuman(v, h, counts); });
    v.OffsetArray(c.m_HumanSkeletonIndexCount, c.m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray", "int");
    v.OffsetArray(c.m_HumanSkeletonReverseIndexCount, c.m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray", "int");
    v.Value(c.m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    v.Xform(c.m_RootMotionBoneX, "m_RootMotionBoneX");
    VisitSkeletonPointer(v, c.m_RootMotionSkeleton, "m_RootMotionSkeleton", counts);
    VisitPosePointer(v, c.m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    v.OffsetArray(c.m_RootMotionSkeletonIndexCount, c.m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray", "int");
    v.Align();
}

// Accepts -1 as "none" and otherwise requires an index below the limit. The limit is 64-bit so
// that unsigned counts compare correctly with negative indices. With a limit of 0 only -1 passes,
// and with a count of 0 the pointer is not touched, so it may be null.
bool IndicesIn(const int32_t* indices, uint32_t count, int64_t limit)
{
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] < -1 || indices[i] >= limit)
            return false;
    return true;
}

// A missing skeleton counts as an empty one, which lets the checks below treat both cases alike.
uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton) { return skeleton.IsNull() ? 0 : skeleton->m_Count; }

// A skeleton (when present) passes its own checks, and a pose (when present)
// has one transform per node with finite values.
bool ValidSkeletonAndPose(const OffsetPtr<Skeleton>& skeleton, const OffsetPtr<SkeletonPose>& pose, const char*& reason)
{
    if (!skeleton.IsNull() && !ValidateSkeleton(*skeleton, reason))
        return false;
    if (pose.IsNull())
        return true;
    // When the skeleton is missing the expected count is 0, so a pose without a skeleton passes
    // only if it is empty.
    const uint32_t count = NodeCount(skeleton);
    // The comma expression stores the reason and then yields false; the other failures here use
    // the same form.
    if (pose->m_Count != count || (count > 0 && pose->m_X.IsNull()))
        return (reason = "a skeleton pose does not have one transform per node"), false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const xform& x = pose->m_X[i];
        if (!Finite(x.t) || !Finite(x.q) || !Finite(x.s))
            return (reason = "a skeleton pose holds a value that is not finite"), false;
        // Dot4 gives the squared length, so this rejects rotations shorter than about 0.001, which
        // cannot be normalized reliably. It relies on the finite test above: a NaN compares false
        // here and would slip through.
        if (Dot4(x.q, x.q) < 1e-6f)
            return (reason = "a skeleton pose holds a zero-length rotation"), false;
    }
    return true;
}
} // namespace

// The constant is not const because records created for missing pointers are stored in it. They
// come from the allocator and remain in the constant after the call, so the allocator's memory has
// to outlive that use.
void WriteAvatarConstant(AvatarConstant& constant, BinaryWriteTransfer& transfer, memory::Allocator& allocator)
{
    SkeletonCounts counts;
    detail::ConstantTransfer<BinaryWriteTransfer> visitor(transfer, &allocator);
    VisitConstant(visitor, constant, counts);
}

bool ReadAvatarConstant(AvatarConstant& constant, BinaryReadTransfer& transfer, memory::Allocator& allocator)
{
    SkeletonCounts counts;
    detail::ConstantTransfer<BinaryReadTransfer> visitor(transfer, &allocator);
    // Has to be set before the visit, because the fixed arrays are consumed during it.
    visitor.KeepFixedArraySurplus();
    VisitConstant(visitor, constant, counts);
    // The outcome is judged once, after the full visit. On false the constant may be partly filled
    // and should not be used.
    return visitor.IsValid() && !counts.mismatch && !transfer.GetCachedReader().IsOutOfBounds();
}

void DescribeAvatarConstant(TypeTreeTransfer& transfer)
{
    // A default constant is enough here, since the description needs the members' names and types,
    // not stored values.
    AvatarConstant sample;
    SkeletonCounts counts;
    detail::ConstantTransfer<TypeTreeTransfer> visitor(transfer, nullptr);
    VisitConstant(visitor, sample, counts);
}

// Stops at the first failure and leaves its text in reason, which stays null on success. The order
// matters: skeletons and poses come first, because their node counts are the limits for the index
// checks that follow.
bool ValidateAvatarConstant(const AvatarConstant& c, const char*& reason)
{
    reason = nullptr;
    if (!ValidSkeletonAndPose(c.m_AvatarSkeleton, c.m_AvatarSkeletonPose, reason) ||
        !ValidSkeletonAndPose(c.m_AvatarSkeleton, c.m_DefaultPose, reason) ||
        !ValidSkeletonAndPose(c.m_RootMotionSkeleton, c.m_RootMotionSkeletonPose, reason))
        return false;
    // These are 0 for missing skeletons, so a map into a missing skeleton can hold nothing but -1.
    const uint32_t avatarCount = NodeCount(c.m_AvatarSkeleton);
    const uint32_t humanCount = c.m_Human.IsNull() ? 0 : NodeCount(c.m_Human->m_Skeleton);
    const uint32_t rootMotionCount = NodeCount(c.m_RootMotionSkeleton);

    // A count of 0 means that no name IDs are stored, which is accepted.
    if (c.m_SkeletonNameIDCount != 0 && c.m_SkeletonNameIDCount != avatarCount)
        return (reason = "the transform name IDs do not match the avatar skeleton"), false;
    // An index map is either absent (built on the consistency check) or one
    // entry per node of its source skeleton, each a node of its target.
    if (c.m_HumanSkeletonIndexCount != 0 &&
        (c.m_HumanSkeletonIndexCount != humanCount || !IndicesIn(c.m_HumanSkeletonIndexArray.Get(), humanCount, avatarCount)))
        return (reason = "the human-to-avatar node map does not fit the skeletons"), false;
    // The count is compared first, so the scan runs only over an array of the expected length.
    // With 60 avatar nodes and 25 human nodes, the map above needs 25 entries from -1 to 59, and
    // this one needs 60 entries from -1 to 24.
    if (c.m_HumanSkeletonReverseIndexCount != 0 &&
        (c.m_HumanSkeletonReverseIndexCount != avatarCount ||
            !IndicesIn(c.m_HumanSkeletonReverseIndexArray.Get(), avatarCount, humanCount)))
        return (reason = "the avatar-to-human node map does not fit the skeletons"), false;
    // The cast is needed: compared with an unsigned count, -1 would convert to 4294967295 and an
    // avatar without a root motion bone would be rejected.
    if (c.m_RootMotionBoneIndex < -1 || c.m_RootMotionBoneIndex >= int64_t(avatarCount))
        return (reason = "the root motion bone lies outside the avatar skeleton"), false;
    if (c.m_RootMotionSkeletonIndexCount != 0 &&
        (c.m_RootMotionSkeletonIndexCount != rootMotionCount ||
            !IndicesIn(c.m_RootMotionSkeletonIndexArray.Get(), rootMotionCount, avatarCount)))
        return (reason = "the root motion node map does not fit the skeletons"), false;
    if (!Finite(c.m_RootMotionBoneX.t) || !Finite(c.m_RootMotionBoneX.q) || !Finite(c.m_RootMotionBoneX.s))
        return (reason = "the root motion transform is not finite"), false;

    // An avatar without a human description is complete at this point; everything below reads the
    // human.
    if (c.m_Human.IsNull())
        return true;
    const Human& h = *c.m_Human;
    if (!ValidSkeletonAndPose(h.m_Skeleton, h.m_SkeletonPose, reason))
        return false;
    // ValidSkeletonAndPose lets a missing pose pass, but a human skeleton with nodes must have
    // one.
    if (humanCount > 0 && (h.m_SkeletonPose.IsNull() || h.m_SkeletonPose->m_Count != humanCount))
        return (reason = "the human skeleton has no reference pose"), false;
    if (!IndicesIn(h.m_HumanBoneIndex, kHumanBoneCount, humanCount))
        return (reason = "a human bone lies outside the human skeleton"), false;
    // Each human bone's node hangs below the node of its limb's top bone, so
    // the chains the IK and twist passes walk exist.
    for (const HumanGoalLimb& limb : kHumanGoalLimb)
    {
        const int32_t chain[3] = {h.m_HumanBoneIndex[limb.m_TopBone], h.m_HumanBoneIndex[limb.m_MiddleBone],
            h.m_HumanBoneIndex[limb.m_EndBone]};
        // A limb with an absent bone has no full chain to walk, so it is accepted without an order
        // test.
        if (chain[0] == -1 || chain[1] == -1 || chain[2] == -1)
            continue;
        // Both comparisons are strict: nodes 4, 9, 12 pass, while 9, 4, 12 and 4, 4, 5 fail.
        if (!(chain[0] < chain[1] && chain[1] < chain[2]))
            return (reason = "a limb's bones are not in parent-before-child order"), false;
    }
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (!std::isfinite(h.m_HumanBoneMass[i]) || h.m_HumanBoneMass[i] < 0.0f)
            return (reason = "a human bone mass is not a finite share"), false;
    if (!IndicesIn(h.m_ColliderIndex, kHumanBoneCount, h.m_ColliderCount))
        return (reason = "a human bone's collider lies outside the collider array"), false;
    // Must come before the handle loop, which dereferences m_Handles for any count above 0.
    if ((h.m_HandlesCount > 0 && h.m_Handles.IsNull()) || (h.m_ColliderCount > 0 && h.m_ColliderArray.IsNull()))
        return (reason = "the human's handle or collider array is missing"), false;
    // 0xFFFFFFFF is the default for a handle with no parent bone. The field is unsigned, so this
    // value needs its own exception or the range test would reject it.
    for (uint32_t i = 0; i < h.m_HandlesCount; ++i)
        if (h.m_Handles[i].m_ParentHumanIndex != 0xFFFFFFFFu && h.m_Handles[i].m_ParentHumanIndex >= uint32_t(kHumanBoneCount))
            return (reason = "a handle hangs from a bone that is not a human bone"), false;
    for (const OffsetPtr<Hand>* hand : {&h.m_LeftHand, &h.m_RightHand})
        if (!hand->IsNull() && !IndicesIn((*hand)->m_HandBoneIndex, kHandBoneCount, humanCount))
            return (reason = "a finger bone lies outside the human skeleton"), false;
    const float tuning[] = {h.m_Scale, h.m_ArmTwist, h.m_ForeArmTwist, h.m_UpperLegTwist, h.m_LegTwist, h.m_ArmStretch,
        h.m_LegStretch, h.m_FeetSpacing};
    for (float value : tuning)
        if (!std::isfinite(value))
            return (reason = "a human tuning value is not finite"), false;
    // Zero is rejected as well as negative values. Infinity would pass this comparison, which is
    // why the finite test runs first.
    if (!(h.m_Scale > 0.0f))
        return (reason = "the human scale is not positive"), false;
    if (!Finite(h.m_RootX.t) || !Finite(h.m_RootX.q) || !Finite(h.m_RootX.s))
        return (reason = "the human root transform is not finite"), false;
    return true;
}

// False means that nothing changed, not necessarily that something failed: the avatar may not be
// human, the map may already fit, or the allocation may have failed.
bool BuildHumanSkeletonIndexArray(AvatarConstant& constant, memory::Allocator& allocator)
{
    if (!IsHumanAvatar(&constant))
        return false;
    const Skeleton& human = *constant.m_Human->m_Skeleton;
    if (constant.m_HumanSkeletonIndexCount == human.m_Count && !constant.m_HumanSkeletonIndexArray.IsNull())
        return false;
    // Allocated before the constant is touched, so a failure leaves the old map and count in
    // place.
    int32_t* indices = memory::AllocateArray<int32_t>(allocator, human.m_Count, 4);
    if (indices == nullptr)
        return false;
    // Without an avatar skeleton no human node has a counterpart. The map still gets its full
    // length, so a later call finds a matching size and does not build it again.
    if (constant.m_AvatarSkeleton.IsNull())
        for (uint32_t i = 0; i < human.m_Count; ++i)
            indices[i] = -1;
    else
        BuildSkeletonIndexArray(indices, human, *constant.m_AvatarSkeleton);
    constant.m_HumanSkeletonIndexArray.Set(indices);
    constant.m_HumanSkeletonIndexCount = human.m_Count;
    return true;
}
} // namespace kinetra
