#pragma once
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClipRecords.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"

class AnimationClip;
class DataFolderBuilder;

// A humanoid clip keyed by whole poses: at each key time the body root,
// the four goals (relative to the root) and every body and finger muscle.
// Between keys each curve runs straight from one key to the next.
struct HumanoidClipKey
{
    float time = 0.0f;
    kinetra::HumanPose pose;
};

struct HumanoidClipDescription
{
    std::string name;
    float sampleRate = 30.0f;
    bool loopTime = false;
    bool loopBlend = false;
    bool mirror = false;
    std::vector<HumanoidClipKey> keys;
    std::vector<AnimationEvent> events;
};

// Fills the clip (type 3) with one dense curve per root, goal and muscle
// slot, the constant's slots pointing at them, its start transforms (the
// first key's root and feet) and the delta pose from the last key back to
// the first. False without keys or when the constant does not validate.
bool BuildHumanoidAnimationClip(AnimationClip& clip, const HumanoidClipDescription& description);
AnimationClip* AddHumanoidAnimationClip(DataFolderBuilder& builder, const std::string& fileName, const HumanoidClipDescription& description);

// The description's pose at a time (clamped to the keys), as the clip's
// curves hold it.
// The index in a pose's muscle array of a body muscle named as the
// avatar names it ("Spine Front-Back"); -1 for none.
int HumanBodyMuscleIndex(const std::string& name);
kinetra::HumanPose HumanoidClipPoseAt(const HumanoidClipDescription& description, float time);
