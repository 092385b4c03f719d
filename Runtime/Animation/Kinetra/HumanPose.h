#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/Maths.h"

namespace kinetra
{
constexpr int kHumanGoalCount = 4;
constexpr int kHumanMuscleCount = 52;
constexpr int kHandMuscleCount = 20;

enum HumanGoalIndex : int
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
};

// One IK goal: position in t, rotation in q, and how strongly each applies.
struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
};

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandMuscleCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;
};

// A humanoid pose in muscle space; the member initialisers are its defaults.
struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanMuscleCount] = {};
};

// Which parts of a human pose an operation touches: bit 0 the root, bits 1
// to 52 the muscles, 53 to 56 the goals, 57 and 58 the finger muscles of the
// left and right hand.
struct HumanPoseMask
{
    uint32_t word0 = 0xFFFFFFFFu;
    uint32_t word1 = 0x07FFFFFFu;

    bool Test(int bit) const { return ((bit < 32 ? word0 >> bit : word1 >> (bit - 32)) & 1u) != 0; }
};

constexpr int kHumanPoseMaskRootBit = 0;

// True when every muscle bit of both legs (19 to 34) is set.
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask);

// Whole-pose operations. None touches the look-at, the goal weights or a
// hand pose's grab transform and grab values.
// Root and goal transforms to identity, muscles and finger muscles to 0.
void ClearHumanPose(HumanPose& pose);
// Root and goal transforms (unless musclesOnly), muscles and finger muscles.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
void CopyHandMuscles(const HandPose& source, HandPose& destination);
// The parts the mask selects; the rest identity or 0.
void MaskedCopyHumanPose(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void AddHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b);
void SubtractHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b);
void WeightHumanPose(HumanPose& out, const HumanPose& pose, float w);
// Left and right exchanged, in place.
void MirrorHumanPose(HumanPose& pose);
// Weighted sum of `count` poses; missing weight pulls rotations to identity.
void BlendHumanPoses(HumanPose& out, const HumanPose* poses, const float* weights, uint32_t count);
void LayerBlendHumanPose(HumanPose& destination, const HumanPose& source, float w, const HumanPoseMask& mask);
void AddHumanPoseLayer(HumanPose& destination, const HumanPose& source, float w, const HumanPoseMask& mask);
// The fixed axis each goal's rotation is combined with in target matching.
float4 HumanGoalAxis(int goal);
} // namespace kinetra
