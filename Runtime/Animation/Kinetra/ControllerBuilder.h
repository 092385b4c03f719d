#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Animation/Kinetra/ControllerConstant.h"

namespace kinetra
{
// A controller described by plain values, for tools and tests that make
// controllers by code. Building copies it into the constant's records; the
// result is not validated.

struct ConditionDescription
{
    uint32_t mode = kConditionIf;
    uint32_t eventID = 0;
    float threshold = 0.0f;
    float exitTime = 0.0f;
};

struct TransitionDescription
{
    std::vector<ConditionDescription> conditions;
    uint32_t destination = 0;
    uint32_t id = 0;
    uint32_t userID = 0;
    float duration = 0.0f;
    float offset = 0.0f;
    bool atomic = true;
    bool canTransitionToSelf = false;
};

struct BlendNodeDescription
{
    uint32_t blendType = kBlend1d;
    uint32_t eventID = kNoIndex;
    uint32_t eventYID = kNoIndex;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;
    std::vector<float2> positions;
    std::vector<float> magnitudes;
    std::vector<float2> pairVectors;
    std::vector<float> pairAvgMagInv;
    std::vector<std::vector<uint32_t>> neighbors;
    uint32_t clipID = kNoIndex;
    uint32_t clipIndex = kNoIndex;
    float duration = 1.0f;
    float cycleOffset = 0.0f;
    bool mirror = false;
};

struct BlendTreeDescription
{
    std::vector<BlendNodeDescription> nodes;
};

// What a state plays in one motion set: a tree of the state (-1 none) and
// the leaf clips it reaches, as IDs and the first clip's index.
struct MotionSetDescription
{
    int32_t blendTree = -1;
    std::vector<uint32_t> leafIDs;
    uint32_t indexOffset = 0;
};

struct StateDescription
{
    std::vector<TransitionDescription> transitions;
    std::vector<MotionSetDescription> motionSets;
    std::vector<BlendTreeDescription> blendTrees;
    uint32_t nameID = 0;
    uint32_t pathID = 0;
    uint32_t tagID = 0;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    bool ikOnFeet = true;
    bool loop = false;
    bool mirror = false;
};

struct StateMachineDescription
{
    std::vector<StateDescription> states;
    std::vector<TransitionDescription> anyStateTransitions;
    uint32_t defaultState = 0;
    uint32_t motionSetCount = 1;
};

struct LayerDescription
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0;
    HumanPoseMask bodyMask;
    std::vector<SkeletonMaskElement> skeletonMask;
    bool hasSkeletonMask = false;
    uint32_t binding = 0;
    int32_t blendingMode = 0;
    float defaultWeight = 1.0f;
    bool ikPass = true;
    bool syncedLayerAffectsTiming = false;
};

// A parameter: its name's ID, its value type (float, int, bool or trigger)
// and its default. Value indices are given in declaration order per type.
struct ParameterDescription
{
    uint32_t id = 0;
    uint32_t type = kFloatType;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    bool boolValue = false;
};

struct ControllerDescription
{
    std::vector<LayerDescription> layers;
    std::vector<StateMachineDescription> stateMachines;
    std::vector<ParameterDescription> parameters;
};

// A state that plays one clip in motion set 0 through a one-leaf tree.
StateDescription MakeClipState(uint32_t nameID, uint32_t clipID, uint32_t clipIndex, bool loop, float speed = 1.0f);

// Null when the allocator runs out (what was placed stays in it).
ControllerConstant* BuildControllerConstant(const ControllerDescription& description, memory::Allocator& allocator);
} // namespace kinetra
