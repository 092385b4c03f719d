/*
 * Turns whole-body poses keyed by time into a muscle clip, and evaluates the same keys directly at
 * a given time. Both paths first flatten each pose into one float array indexed by curve slot,
 * sort the keys and align their rotations, so the clip and the direct evaluation start from the
 * same numbers. The clip path then writes one curve per slot and, in a callback, fills in what
 * curves cannot carry: slot indexes, start transforms, loop delta and flags.
 */
#include "Tools/DataBuilder/HumanoidClipBuilder.h"
#include <algorithm>
#include <map>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

using namespace kinetra;

namespace
{
constexpr int kHumanoidCurveClassID = 95;
constexpr int kFirstPoseSlot = kRootSlotBase;

using Slots = std::vector<float>;

// Seven lanes: translation x, y, z and then the quaternion x, y, z, w. GetXform reads the same
// order; scale is not stored.
void PutXform(Slots& slots, int first, const xform& x)
{
    const float lanes[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    std::copy(lanes, lanes + 7, slots.begin() + first);
}

xform GetXform(const Slots& slots, int first)
{
    xform x;
    x.t = float4(slots[size_t(first)], slots[size_t(first) + 1], slots[size_t(first) + 2], 0.0f);
    // Straight interpolation shortens a quaternion: halfway between no turn and 90 degrees about z
    // its length is about 0.924. Normalising makes it a rotation again.
    x.q = QuatNormalize(float4(slots[size_t(first) + 3], slots[size_t(first) + 4], slots[size_t(first) + 5], slots[size_t(first) + 6]));
    return x;
}

Slots PoseSlots(const HumanPose& pose)
{
    // Slots that no part of the pose writes stay 0.
    Slots slots(kMuscleCurveSlotCount, 0.0f);
    PutXform(slots, kRootSlotBase, pose.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        PutXform(slots, kGoalSlotBase + 7 * g, pose.m_GoalArray[g].m_X);
    std::copy(pose.m_DoFArray, pose.m_DoFArray + kHumanMuscleCount, slots.begin() + kMuscleSlotBase);
    std::copy(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + kHandMuscleCount, slots.begin() + kLeftHandSlotBase);
    std::copy(pose.m_RightHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray + kHandMuscleCount, slots.begin() + kRightHandSlotBase);
    return slots;
}

HumanPose SlotsPose(const Slots& slots)
{
    HumanPose pose;
    pose.m_RootX = GetXform(slots, kRootSlotBase);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const xform x = GetXform(slots, kGoalSlotBase + 7 * g);
        pose.m_GoalArray[g].m_X.t = x.t;
        pose.m_GoalArray[g].m_X.q = x.q;
    }
    std::copy(slots.begin() + kMuscleSlotBase, slots.begin() + kMuscleSlotBase + kHumanMuscleCount, pose.m_DoFArray);
    std::copy(slots.begin() + kLeftHandSlotBase, slots.begin() + kLeftHandSlotBase + kHandMuscleCount, pose.m_LeftHandPose.m_DoFArray);
    std::copy(slots.begin() + kRightHandSlotBase, slots.begin() + kRightHandSlotBase + kHandMuscleCount, pose.m_RightHandPose.m_DoFArray);
    return pose;
}

// The keys' slot values in time order, each rotation on the side of the
// one before it so that the lanes run the short way.
std::vector<std::pair<float, Slots>> KeySlots(const HumanoidClipDescription& d)
{
    std::vector<std::pair<float, Slots>> keys;
    for (const HumanoidClipKey& key : d.keys)
        keys.emplace_back(key.time, PoseSlots(key.pose));
    // A stable sort keeps keys with equal times in the description's order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Ascending order matters: key k is compared with key k - 1 after that one may itself have
    // been flipped. The inner loop steps over the root and then the goals, seven slots each, which
    // needs them to lie back to back up to the first muscle.
    for (size_t k = 1; k < keys.size(); ++k)
        for (int first = kRootSlotBase; first < kMuscleSlotBase; first += 7)
        {
            const Slots& before = keys[k - 1].second;
            Slots& slots = keys[k].second;
            float dot = 0.0f;
            for (int lane = 3; lane < 7; ++lane)
                dot += before[size_t(first + lane)] * slots[size_t(first + lane)];
            // A quaternion and its negative are the same rotation, so flipping all four lanes
            // changes the path between keys and not the pose.
            if (dot < 0.0f)
                for (int lane = 3; lane < 7; ++lane)
                    slots[size_t(first + lane)] = -slots[size_t(first + lane)];
        }
    return keys;
}

// Needs at least one key. Times outside the keys take the nearest end key. With keys at 0 and 2,
// time 0.5 gives f = 0.25, and a slot going from 10 to 20 reads 12.5.
Slots SlotsAt(const std::vector<std::pair<float, Slots>>& keys, float time)
{
    if (time <= keys.front().first)
        return keys.front().second;
    // The first key at or after the time ends the segment, so at a time shared by two keys the
    // earlier one answers, and later times start from the last of them.
    for (size_t k = 1; k < keys.size(); ++k)
        if (time <= keys[k].first)
        {
            const float span = keys[k].first - keys[k - 1].first;
            const float f = span > 0.0f ? (time - keys[k - 1].first) / span : 1.0f;
            Slots slots(kMuscleCurveSlotCount);
            for (size_t i = 0; i < slots.size(); ++i)
                slots[i] = keys[k - 1].second[i] + (keys[k].second[i] - keys[k - 1].second[i]) * f;
            return slots;
        }
    return keys.back().second;
}
} // namespace

// No keys give a default pose. The keys are flattened and sorted anew on each call.
HumanPose HumanoidClipPoseAt(const HumanoidClipDescription& description, float time)
{
    if (description.keys.empty())
        return HumanPose();
    return SlotsPose(SlotsAt(KeySlots(description), time));
}

bool BuildHumanoidAnimationClip(AnimationClip& clip, const HumanoidClipDescription& d)
{
    if (d.keys.empty())
        return false;
    const auto keys = KeySlots(d);
    AnimationClipDescription curves;
    curves.name = d.name;
    curves.sampleRate = d.sampleRate;
    curves.loopTime = d.loopTime;
    curves.events = d.events;
    // Curves are found again by the hash of their name, so nothing here depends on the order in
    // which the clip's values are laid out.
    std::map<uint32_t, int> slotOfID;
    for (int slot = kFirstPoseSlot; slot < kMuscleCurveSlotCount; ++slot)
    {
        ClipFloatCurve curve;
        curve.attribute = MuscleCurveSlotName(slot);
        curve.classID = kHumanoidCurveClassID;
        curve.storage = ClipCurveStorage::kDense;
        for (size_t k = 0; k < keys.size(); ++k)
        {
            Keyframe key(keys[k].first, keys[k].second[size_t(slot)]);
            // The slope of the straight line between two neighbouring keys. With the same slope at
            // both ends the cubic between them is that line: from 1 at time 0 to 3 at time 0.5 it
            // is 4. Keys at one time give 0 instead of a division by zero.
            auto slope = [&](size_t a, size_t b) {
                const float span = keys[b].first - keys[a].first;
                return span > 0.0f ? (keys[b].second[size_t(slot)] - keys[a].second[size_t(slot)]) / span : 0.0f;
            };
            key.inSlope = k > 0 ? slope(k - 1, k) : 0.0f;
            key.outSlope = k + 1 < keys.size() ? slope(k, k + 1) : 0.0f;
            curve.curve.AddKey(key);
        }
        slotOfID[ClipBindingHash(curve.attribute)] = slot;
        curves.floats.push_back(curve);
    }

    // Taken from the sorted keys, so they are the earliest and latest poses whatever order the
    // description lists.
    const HumanPose start = SlotsPose(keys.front().second);
    const HumanPose stop = SlotsPose(keys.back().second);
    const bool built = BuildAnimationClip(clip, curves, [&](ClipMuscleConstant& c) {
        const Clip* curveClip = c.m_Clip.Get();
        const ValueArrayConstant* binding = curveClip != nullptr ? curveClip->m_Binding.Get() : nullptr;
        // Position i in the binding is what the slot has to store. Values whose hash is not one of
        // the slots' are passed over.
        for (uint32_t i = 0; binding != nullptr && i < binding->m_Count; ++i)
        {
            const auto found = slotOfID.find(binding->m_ValueArray[i].m_ID);
            if (found != slotOfID.end())
                c.m_IndexArray[found->second] = int32_t(i);
        }
        c.m_StartX = start.m_RootX;
        c.m_LeftFootStartX = start.m_GoalArray[kLeftFootGoal].m_X;
        c.m_RightFootStartX = start.m_GoalArray[kRightFootGoal].m_X;
        // From the last pose back to the first: muscles start - stop, the
        // transforms inv(stop) ⊗ start.
        SubtractHumanPose(c.m_DeltaPose, start, stop);
        c.m_LoopTime = d.loopTime;
        c.m_LoopBlend = d.loopBlend;
        c.m_Mirror = d.mirror;
    });
    if (!built)
        return false;
    // The type is set only once the build has succeeded.
    clip.SetAnimationType(AnimationClip::kHumanoidClip);
    return true;
}

AnimationClip* AddHumanoidAnimationClip(DataFolderBuilder& builder, const std::string& fileName, const HumanoidClipDescription& description)
{
    auto* clip = dynamic_cast<AnimationClip*>(builder.CreateObject(fileName, AnimationClip::kClassID));
    if (clip == nullptr || !BuildHumanoidAnimationClip(*clip, description))
        return nullptr;
    return clip;
}

int HumanBodyMuscleIndex(const std::string& name)
{
    const int slot = kinetra::FindMuscleCurveSlot(name);
    // Root and goal slots lie below the muscles and come out negative; slots past the body muscles
    // fail the upper bound. Both give -1, as does an unknown name.
    const int muscle = slot - kinetra::kMuscleSlotBase;
    return slot >= 0 && muscle >= 0 && muscle < kinetra::kHumanBodyMuscleCount ? muscle : -1;
}
