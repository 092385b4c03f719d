#pragma once
#include <string>
#include <vector>
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"

class AnimationClip;
class AnimatorController;
class DataFolderBuilder;

// An animator controller described by code: the constant (layers, state
// machines, states with their trees, transitions, parameters), the clips
// its leaves index in order, and the names behind the hashed IDs.
struct AnimatorControllerDescription
{
    std::string name;
    kinetra::ControllerDescription controller;
    std::vector<AnimationClip*> clips;
    std::vector<std::string> names;
};

// Fills the controller; false (with the error logged) when the constant
// does not validate against the clip list.
bool BuildAnimatorController(AnimatorController& controller, const AnimatorControllerDescription& description);
// The same for a controller made in the builder's file.
AnimatorController* AddAnimatorController(DataFolderBuilder& builder, const std::string& fileName,
    const AnimatorControllerDescription& description);
// A controller of one layer whose only state, `state`, plays `clip` once.
AnimatorController* AddSingleClipController(DataFolderBuilder& builder, const std::string& fileName, const char* name, AnimationClip* clip,
    const char* state);
