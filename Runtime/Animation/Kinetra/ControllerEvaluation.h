#pragma once
#include <cstddef>
#include "Runtime/Animation/Kinetra/LayerEvaluation.h"

namespace kinetra
{
// One animator's update in a frame: its state machines advance by the delta
// time, then its layers are laid over the output (EvaluateStateMachines,
// then EvaluateLayers with the avatar context when there is one).
// `records` and `recordsSize` name the block that holds most of the records
// the update reads and writes (may be empty): a run of updates reads it
// ahead into the cache.
struct ControllerEvaluation
{
    const ControllerConstant* constant = nullptr;
    const AnimationSet* set = nullptr;
    const ValueArray* defaults = nullptr;
    float deltaTime = 0.0f;
    GotoStateRequest* requests = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* workspace = nullptr;
    LayerWorkspace* layers = nullptr;
    ValueArray* output = nullptr;
    const LayerAvatarContext* avatar = nullptr;
    const void* records = nullptr;
    size_t recordsSize = 0;
};

void EvaluateController(const ControllerEvaluation& evaluation);

// Each update in order, with the results of EvaluateController called on
// each in turn: while one animator is evaluated the records of the one two
// places further are fetched into the cache, so a crowd too large for the
// cache does not wait on memory record by record. The updates must not
// share records.
void EvaluateControllers(const ControllerEvaluation* evaluations, size_t count);
} // namespace kinetra
