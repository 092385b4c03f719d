/*
 * Maps muscle-curve slots to curve names and back, counts a clip's curves and tells whether it has
 * motion curves. The slots run in fixed blocks, and m_IndexArray holds each slot's curve number,
 * with -1 for no curve. The search by name is built on the slot naming, so a change to the names
 * carries over to both directions.
 */
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include <algorithm>
#include "Runtime/Animation/Kinetra/HumanBody.h"

namespace kinetra
{
ClipMuscleConstant::ClipMuscleConstant()
{
    // Zero is a valid curve number, so a slot left at 0 would read curve 0 instead of nothing.
    std::fill(std::begin(m_IndexArray), std::end(m_IndexArray), -1);
}

bool ClipHasMotionCurves(const ClipMuscleConstant& constant)
{
    for (int slot = kMotionSlotBase; slot < kMotionSlotBase + 7; ++slot)
        if (constant.m_IndexArray[slot] != -1)
            return true;
    return false;
}

uint64_t GetClipCurveCount(const Clip& clip)
{
    return uint64_t(clip.m_StreamedClip.curveCount) + uint64_t(clip.m_DenseClip.m_CurveCount) + uint64_t(clip.m_ConstantClip.dataSize);
}

uint64_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    return clip != nullptr ? GetClipCurveCount(*clip) : 0;
}
std::string MuscleCurveSlotName(int slot)
{
    static const char* const kLanes[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
    static const int kGoalBones[kHumanGoalCount] = {kLeftFoot, kRightFoot, kLeftHand, kRightHand};
    if (slot < 0 || slot >= kMuscleCurveSlotCount)
        return std::string();
    if (slot < kRootSlotBase)
        return std::string("Motion") + kLanes[slot - kMotionSlotBase];
    if (slot < kGoalSlotBase)
        return std::string("Root") + kLanes[slot - kRootSlotBase];
    // Each goal takes seven slots: slot 29 is offset 15, so goal 15 / 7 = 2 (left hand) and lane
    // 15 % 7 = 1, giving "LeftHandT.y".
    if (slot < kMuscleSlotBase)
        return std::string(BoneName(kGoalBones[(slot - kGoalSlotBase) / 7])) + kLanes[(slot - kGoalSlotBase) % 7];
    if (slot < kLeftHandSlotBase)
        return MuscleName(slot - kMuscleSlotBase);
    const bool right = slot >= kRightHandSlotBase;
    const int muscle = slot - (right ? kRightHandSlotBase : kLeftHandSlotBase);
    return std::string(right ? "RightHand." : "LeftHand.") + FingerName(muscle / kFingerMuscleCount) + "." +
           FingerMuscleName(muscle % kFingerMuscleCount);
}

int FindMuscleCurveSlot(const std::string& name)
{
    // Builds a name for each slot it tries, up to 134 strings in one call.
    for (int slot = 0; slot < kMuscleCurveSlotCount; ++slot)
        if (MuscleCurveSlotName(slot) == name)
            return slot;
    return -1;
}
} // namespace kinetra
