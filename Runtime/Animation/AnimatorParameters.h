#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Animation/Kinetra/AnimationSet.h"
#include "Runtime/Animation/Kinetra/ControllerMemory.h"

// What scripts steer on one animator: its controller, its memory (null
// while it is not bound), the controller's animation set and one goto
// request per layer.
struct AnimatorControlView
{
    const kinetra::ControllerConstant* constant = nullptr;
    kinetra::ControllerMemory* memory = nullptr;
    const kinetra::AnimationSet* set = nullptr;
    kinetra::GotoStateRequest* requests = nullptr;
    // Playing back a recording: parameters are not the script's to set.
    bool playingBack = false;
};

enum ParameterResult
{
    kParameterDone = 0,
    kParameterTypeMismatch = 1,
    kParameterMissing = 2,
    kParameterNotBound = 3,
    kParameterControlledByCurve = 4,
    kParameterPlayingBack = 5,
};

struct AnimatorStateInfo
{
    uint32_t nameID = 0;
    uint32_t pathID = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    uint32_t tagID = 0;
    bool loop = false;
};

// Bools and triggers alike (SetBool, SetTrigger, ResetTrigger).
ParameterResult SetParameterBool(AnimatorControlView& view, uint32_t id, bool value);
ParameterResult SetParameterFloat(AnimatorControlView& view, uint32_t id, float value);
ParameterResult SetParameterInteger(AnimatorControlView& view, uint32_t id, int32_t value);
ParameterResult GetParameterBool(const AnimatorControlView& view, uint32_t id, bool& value);
ParameterResult GetParameterFloat(const AnimatorControlView& view, uint32_t id, float& value);
// Logs the failures a script should hear of (codes 1, 2 and 4) as
// warnings naming the parameter.
void ReportParameterError(ParameterResult result, const char* name, int instanceID);

// Asks the layer's state machine to go to the state in its next update.
// Layer -1 finds the layer that has the state. A normalized time of -inf
// means "unless already there"; NaN and +inf are logged and play from 0.
void GotoState(AnimatorControlView& view, int layer, uint32_t stateID, float normalizedTime, float transitionDuration,
    float transitionTime, int instanceID);
bool ValidateLayer(const AnimatorControlView& view, int layer, int instanceID);
bool FindStateLayer(const AnimatorControlView& view, uint32_t stateID, int& layer, int& stateIndex);
bool GetAnimatorStateInfo(const AnimatorControlView& view, int layer, bool next, AnimatorStateInfo& info, int instanceID);
bool IsInTransition(const AnimatorControlView& view, int layer);
