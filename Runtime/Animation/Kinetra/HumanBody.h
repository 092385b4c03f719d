#pragma once
#include <cstdint>
#include <string>

namespace kinetra
{
// The fixed humanoid body model: 24 bones, 52 body muscles, and per hand 5
// fingers of 3 phalanges driven by 4 muscles each.
constexpr int kHumanBoneCount = 24;
constexpr int kHumanBodyMuscleCount = 52;
constexpr int kFingerCount = 5;
constexpr int kPhalanxCount = 3;
constexpr int kFingerMuscleCount = 4;
constexpr int kHandBoneCount = kFingerCount * kPhalanxCount;        // 15
constexpr int kHandBodyMuscleCount = kFingerCount * kFingerMuscleCount; // 20
constexpr int kHumanGoalLimbCount = 4;
// Bones and muscles of the whole body with both hands.
constexpr int kHumanFullBoneCount = kHumanBoneCount + 2 * kHandBoneCount;                // 54
constexpr int kHumanFullMuscleCount = kHumanBodyMuscleCount + 2 * kHandBodyMuscleCount;  // 92

enum HumanBone : int
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

enum Finger : int { kThumb = 0, kIndex, kMiddle, kRing, kLittle };
enum Phalanx : int { kProximal = 0, kIntermediate, kDistal };
enum FingerMuscle : int { kFingerStretched1 = 0, kFingerSpread, kFingerStretched2, kFingerStretched3 };

// The body muscle each of a bone's three slots drives (-1: no such freedom).
// A bone's muscle vector takes slot 2 as x, slot 1 as y and slot 0 as z.
extern const int32_t kHumanBoneMuscle[kHumanBoneCount][3];
// The relative masses the human's bone masses are derived from (sum 82.5).
extern const float kHumanBoneDefaultMass[kHumanBoneCount];
constexpr float kHumanBoneDefaultMassSum = 82.5f;
// The finger muscle of each phalanx slot (same meaning as the bone slots).
extern const int32_t kPhalanxMuscle[kPhalanxCount][3];

// The limb of each IK goal (left foot, right foot, left hand, right hand).
struct HumanGoalLimb
{
    int32_t m_EndBone;
    int32_t m_TopBone;
    int32_t m_MiddleBone;
};
extern const HumanGoalLimb kHumanGoalLimb[kHumanGoalLimbCount];

// Hand bone finger * 3 + phalanx; hand muscle finger * 4 + finger muscle.
constexpr int HandBoneIndex(int finger, int phalanx) { return finger * kPhalanxCount + phalanx; }
constexpr int HandMuscleIndex(int finger, int muscle) { return finger * kFingerMuscleCount + muscle; }

// One constant table holds, in this order, the finger, phalanx and
// finger-muscle names, the bone names and the body-muscle names; each
// accessor indexes into its part and gives "" for an index out of range.
const char* FingerName(int finger);
const char* PhalanxName(int phalanx);
const char* FingerMuscleName(int muscle);
const char* BoneName(int bone);
const char* MuscleName(int muscle);

// "Left " or "Right ", the finger, a blank and the phalanx (finger-muscle)
// name; an index out of range gives the bare prefix.
std::string HandBoneName(bool right, int handBone);
std::string HandMuscleName(bool right, int handMuscle);
// The full naming: bones 0-23, then left and right hand bones (54); muscles
// 0-51, then left and right hand muscles (92). "" out of range.
std::string HumanFullBoneName(int index);
std::string HumanFullMuscleName(int index);
} // namespace kinetra
