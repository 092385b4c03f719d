/*
 * Holds the fixed tables of the humanoid body and turns bone and muscle indices into names. Rows
 * of the bone tables follow the order of HumanBone, and all names sit in one array cut into parts
 * by running start offsets, so tables, enums and names must change together. The name functions
 * range-check an index, split it into side, finger and phalanx or muscle where needed, and join
 * the pieces from that array.
 */
#include "Runtime/Animation/Kinetra/HumanBody.h"

namespace kinetra
{
// Each body muscle from 0 to 51 appears exactly once, so no two bones share one, and the hips have
// none. Row 3, the left lower leg, reads {21, -1, 22}: muscle 21 stretches through slot 0, 22
// twists through slot 2, and slot 1 is empty.
const int32_t kHumanBoneMuscle[kHumanBoneCount][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1},
    {31, 32, -1}, {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1},
    {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40}, {48, -1, 49}, {41, 42, -1},
    {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1},
};

// The sum is a separate constant, so a changed entry needs kHumanBoneDefaultMassSum changed with
// it. Eyes and jaw weigh nothing.
const float kHumanBoneDefaultMass[kHumanBoneCount] = {
    12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 24.0f, 1.0f, 4.0f, 0.5f,
    0.5f,  2.0f,  2.0f,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f,  0.0f, 0.0f, 0.0f,
};

// The proximal phalanx takes both the first stretch and the spread; the outer two only stretch.
const int32_t kPhalanxMuscle[kPhalanxCount][3] = {{0, 1, -1}, {2, -1, -1}, {3, -1, -1}};

// Fields run end, top, middle, not along the limb. Rows are indexed by goal.
const HumanGoalLimb kHumanGoalLimb[kHumanGoalLimbCount] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm},
    {kRightHand, kRightUpperArm, kRightLowerArm},
};

namespace
{
// Each part starts where the one before it ends: 0, 5, 8, 12 and 36, with 88 names in total.
constexpr int kFingerNameStart = 0;
constexpr int kPhalanxNameStart = kFingerNameStart + kFingerCount;
constexpr int kFingerMuscleNameStart = kPhalanxNameStart + kPhalanxCount;
constexpr int kBoneNameStart = kFingerMuscleNameStart + kFingerMuscleCount;
constexpr int kMuscleNameStart = kBoneNameStart + kHumanBoneCount;
constexpr int kNameCount = kMuscleNameStart + kHumanBodyMuscleCount;

// One string too few would still compile and leave a null pointer at the end, so the entries have
// to match kNameCount.
const char* const kNames[kNameCount] = {
    "Thumb", "Index", "Middle", "Ring", "Little",
    "Proximal", "Intermediate", "Distal",
    "1 Stretched", "Spread", "2 Stretched", "3 Stretched",
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot",
    "Spine", "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye",
    "RightEye", "Jaw",
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back",
    "Chest Left-Right", "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right",
    "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right",
    "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close",
    "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out",
    "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up",
    "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
    "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back",
    "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out",
    "Right Hand Down-Up", "Right Hand In-Out",
};

const char* Name(int start, int count, int index)
{
    // Tested against the part's own count, since the array goes on after it: finger 5 gives an
    // empty string rather than Proximal.
    return index >= 0 && index < count ? kNames[start + index] : "";
}

std::string SidePrefix(bool right) { return right ? "Right " : "Left "; }
} // namespace

const char* FingerName(int finger) { return Name(kFingerNameStart, kFingerCount, finger); }
const char* PhalanxName(int phalanx) { return Name(kPhalanxNameStart, kPhalanxCount, phalanx); }
const char* FingerMuscleName(int muscle) { return Name(kFingerMuscleNameStart, kFingerMuscleCount, muscle); }
const char* BoneName(int bone) { return Name(kBoneNameStart, kHumanBoneCount, bone); }
const char* MuscleName(int muscle) { return Name(kMuscleNameStart, kHumanBodyMuscleCount, muscle); }

std::string HandBoneName(bool right, int handBone)
{
    std::string name = SidePrefix(right);
    if (handBone < 0 || handBone >= kHandBoneCount)
        return name;
    // Hand bone 7 on the left splits into 7 / 3 = 2 and 7 % 3 = 1, hence Left Middle Intermediate.
    return name + FingerName(handBone / kPhalanxCount) + " " + PhalanxName(handBone % kPhalanxCount);
}

std::string HandMuscleName(bool right, int handMuscle)
{
    std::string name = SidePrefix(right);
    if (handMuscle < 0 || handMuscle >= kHandBodyMuscleCount)
        return name;
    // Hand muscle 9 on the left splits into 9 / 4 = 2 and 9 % 4 = 1, hence Left Middle Spread.
    return name + FingerName(handMuscle / kFingerMuscleCount) + " " + FingerMuscleName(handMuscle % kFingerMuscleCount);
}

std::string HumanFullBoneName(int index)
{
    if (index < 0 || index >= kHumanFullBoneCount)
        return std::string();
    if (index < kHumanBoneCount)
        return BoneName(index);
    index -= kHumanBoneCount;
    // Index 40 is 16 after the body bones are taken off; that is at least 15, so it is the right
    // hand, and 16 % 15 = 1 gives Right Thumb Intermediate.
    return HandBoneName(index >= kHandBoneCount, index % kHandBoneCount);
}

std::string HumanFullMuscleName(int index)
{
    if (index < 0 || index >= kHumanFullMuscleCount)
        return std::string();
    if (index < kHumanBodyMuscleCount)
        return MuscleName(index);
    index -= kHumanBodyMuscleCount;
    // Index 75 leaves 23, at least 20 and so the right hand; 23 % 20 = 3 gives Right Thumb 3
    // Stretched.
    return HandMuscleName(index >= kHandBodyMuscleCount, index % kHandBodyMuscleCount);
}
} // namespace kinetra
