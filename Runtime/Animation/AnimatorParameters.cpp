/*
 * Gives callers access to a running animator's parameters and states through an
 * AnimatorControlView, which pairs the read-only constant with the memory that changes during
 * play. Parameter calls pass through FindParameter, which finds the entry by ID or returns the
 * reason it cannot be used, and the setters and getters then check the type and touch the value
 * array. State calls check the layer and use LayerMachine to get the matching machine and memory.
 * GotoState does not switch states itself: it records a request for the layer and raises a flag in
 * the machine's memory.
 */
#include "Runtime/Animation/AnimatorParameters.h"
#include <cmath>
#include <limits>
#include "Runtime/Core/LogAssert.h"

using namespace kinetra;

namespace
{
bool IsBound(const AnimatorControlView& view) { return view.constant != nullptr && view.memory != nullptr; }

void LogError(const char* text, int instanceID) { LogMessage(text, 0, "", __LINE__, kLogModeError, instanceID, 0); }

// The parameter entry of the ID, or the reason there is none to set.
ParameterResult FindParameter(const AnimatorControlView& view, uint32_t id, bool setting, const ValueConstant*& parameter)
{
    parameter = nullptr;
    // Only setting is refused during playback, and this comes first, so a setter reports playback
    // even when nothing is bound.
    if (setting && view.playingBack)
        return kParameterPlayingBack;
    if (!IsBound(view) || view.memory->m_Values.IsNull())
        return kParameterNotBound;
    const int32_t index = FindValueIndex(view.constant->m_Values.Get(), id);
    if (index < 0)
        return kParameterMissing;
    // A binding other than -1 means a curve drives the parameter, so a value set by code is
    // refused, while reading stays possible. With bindings of -1, 4 and -1, parameter 1 is refused
    // and parameters 0 and 2 can be set. Without a binding set no parameter counts as driven.
    if (setting && view.set != nullptr && view.set->m_ParameterBindings != nullptr && uint32_t(index) < view.set->m_ParameterCount &&
        view.set->m_ParameterBindings[index] != -1)
        return kParameterControlledByCurve;
    parameter = &view.constant->m_Values->m_ValueArray[uint32_t(index)];
    return kParameterDone;
}

// The view must be bound and the layer in range before this is called, as neither is checked here.
// Callers must test both the returned machine and the memory for null.
const StateMachineConstant* LayerMachine(const AnimatorControlView& view, int layer, StateMachineMemory*& memory)
{
    const LayerConstant& constant = *view.constant->m_LayerArray[uint32_t(layer)];
    memory = nullptr;
    // The index is tested against both counts because it addresses an array in the constant and
    // another in the memory.
    if (constant.m_StateMachineIndex >= view.constant->m_StateMachineCount || constant.m_StateMachineIndex >= view.memory->m_StateMachineCount)
        return nullptr;
    memory = view.memory->m_StateMachineMemory[constant.m_StateMachineIndex].Get();
    return view.constant->m_StateMachineArray[constant.m_StateMachineIndex].Get();
}
} // namespace

ParameterResult SetParameterBool(AnimatorControlView& view, uint32_t id, bool value)
{
    const ValueConstant* parameter;
    const ParameterResult result = FindParameter(view, id, true, parameter);
    if (result != kParameterDone)
        return result;
    // Triggers share the bool array, so they can be set and cleared here as well.
    if (parameter->m_Type != kBoolType && parameter->m_Type != kTriggerType)
        return kParameterTypeMismatch;
    ValueArray& values = *view.memory->m_Values;
    // m_Index counts within the array of the parameter's own type, not within the parameter list:
    // a bool that is fourth in the list can have m_Index 0. An index beyond the array writes
    // nothing.
    if (parameter->m_Index < values.m_BoolCount)
        values.m_BoolValues[parameter->m_Index] = value ? 1 : 0;
    return kParameterDone;
}

ParameterResult SetParameterFloat(AnimatorControlView& view, uint32_t id, float value)
{
    const ValueConstant* parameter;
    const ParameterResult result = FindParameter(view, id, true, parameter);
    if (result != kParameterDone)
        return result;
    // Types are not converted, so an integer parameter is a mismatch here even for a whole number.
    if (parameter->m_Type != kFloatType)
        return kParameterTypeMismatch;
    ValueArray& values = *view.memory->m_Values;
    if (parameter->m_Index < values.m_FloatCount)
        values.m_FloatValues[parameter->m_Index] = value;
    return kParameterDone;
}

ParameterResult SetParameterInteger(AnimatorControlView& view, uint32_t id, int32_t value)
{
    const ValueConstant* parameter;
    const ParameterResult result = FindParameter(view, id, true, parameter);
    if (result != kParameterDone)
        return result;
    if (parameter->m_Type != kIntType)
        return kParameterTypeMismatch;
    ValueArray& values = *view.memory->m_Values;
    if (parameter->m_Index < values.m_IntCount)
        values.m_IntValues[parameter->m_Index] = value;
    return kParameterDone;
}

// The output is written only when the result is kParameterDone; on any other result the caller's
// variable keeps what it held.
ParameterResult GetParameterBool(const AnimatorControlView& view, uint32_t id, bool& value)
{
    const ValueConstant* parameter;
    const ParameterResult result = FindParameter(view, id, false, parameter);
    if (result != kParameterDone)
        return result;
    if (parameter->m_Type != kBoolType && parameter->m_Type != kTriggerType)
        return kParameterTypeMismatch;
    const ValueArray& values = *view.memory->m_Values;
    // The range test runs before the access, so an index beyond the array reads as false.
    value = parameter->m_Index < values.m_BoolCount && values.m_BoolValues[parameter->m_Index] != 0;
    return kParameterDone;
}

ParameterResult GetParameterFloat(const AnimatorControlView& view, uint32_t id, float& value)
{
    const ValueConstant* parameter;
    const ParameterResult result = FindParameter(view, id, false, parameter);
    if (result != kParameterDone)
        return result;
    if (parameter->m_Type != kFloatType)
        return kParameterTypeMismatch;
    const ValueArray& values = *view.memory->m_Values;
    // An index beyond the array reads as 0.
    value = parameter->m_Index < values.m_FloatCount ? values.m_FloatValues[parameter->m_Index] : 0.0f;
    return kParameterDone;
}

void ReportParameterError(ParameterResult result, const char* name, int instanceID)
{
    const char* format = nullptr;
    switch (result)
    {
    case kParameterTypeMismatch: format = "Parameter type '%s' does not match."; break;
    case kParameterMissing: format = "Parameter '%s' does not exist."; break;
    case kParameterControlledByCurve: format = "Parameter '%s' is controlled by a curve."; break;
    // An unbound animator and one that is playing back fall in here too, so those results are
    // silent.
    default: return;
    }
    std::string text(format);
    // Each format above must contain "%s", since replace throws when find returns npos. The name
    // is inserted as plain text: "Speed" gives "Parameter 'Speed' does not exist."
    text.replace(text.find("%s"), 2, name != nullptr ? name : "");
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeScriptingWarning, instanceID, 0);
}

// An unbound view fails silently, while a bad layer is logged. Passing does not prove that the
// layer has a usable machine, because only kNoIndex is refused; other indices are tested by the
// callers.
bool ValidateLayer(const AnimatorControlView& view, int layer, int instanceID)
{
    if (!IsBound(view))
        return false;
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    if (layer < 0 || uint32_t(layer) >= view.constant->m_LayerCount)
    {
        LogError("Invalid Layer Index", instanceID);
        return false;
    }
    if (view.constant->m_LayerArray[uint32_t(layer)]->m_StateMachineIndex == kNoIndex)
    {
        LogError("Animator: synchronized layers are not supported here; address the layer that owns the state machine", instanceID);
        return false;
    }
    return true;
}

// Layers are searched from 0 upwards, so a state present in several is found in the lowest. The
// outputs are left alone when nothing is found.
bool FindStateLayer(const AnimatorControlView& view, uint32_t stateID, int& layer, int& stateIndex)
{
    if (!IsBound(view))
        return false;
    for (uint32_t l = 0; l < view.constant->m_LayerCount; ++l)
    {
        const LayerConstant& constant = *view.constant->m_LayerArray[l];
        // Layers with a motion set other than 0 are passed over because GotoState refuses them as
        // synchronized.
        if (constant.m_StateMachineMotionSetIndex != 0 || constant.m_StateMachineIndex >= view.constant->m_StateMachineCount)
            continue;
        const int32_t found = FindStateIndex(*view.constant->m_StateMachineArray[constant.m_StateMachineIndex], stateID);
        if (found >= 0)
        {
            layer = int(l);
            stateIndex = found;
            return true;
        }
    }
    return false;
}

// IDs and the loop flag come from the constant, time and length from the memory. On false, info is
// unchanged.
bool GetAnimatorStateInfo(const AnimatorControlView& view, int layer, bool next, AnimatorStateInfo& info, int instanceID)
{
    if (!ValidateLayer(view, layer, instanceID))
        return false;
    StateMachineMemory* memory;
    const StateMachineConstant* machine = LayerMachine(view, layer, memory);
    if (machine == nullptr || memory == nullptr)
        return false;
    // Outside a transition there is no next state to report, whatever index the memory holds.
    if (next && !memory->m_InTransition)
        return false;
    const uint32_t index = next ? memory->m_NextStateIndex : memory->m_CurrentStateIndex;
    if (index >= machine->m_StateConstantCount)
        return false;
    const StateConstant& state = *machine->m_StateConstantArray[index];
    info.nameID = state.m_NameID;
    info.pathID = state.m_PathID;
    info.tagID = state.m_TagID;
    info.loop = state.m_Loop;
    info.normalizedTime = next ? memory->m_NextStatePreviousTime : memory->m_CurrentStatePreviousTime;
    info.length = next ? memory->m_NextStateDuration : memory->m_CurrentStateDuration;
    return true;
}

bool IsInTransition(const AnimatorControlView& view, int layer)
{
    // The range is tested here rather than through ValidateLayer, so that a bad layer answers
    // false without logging.
    if (!IsBound(view) || layer < 0 || uint32_t(layer) >= view.constant->m_LayerCount)
        return false;
    StateMachineMemory* memory;
    return LayerMachine(view, layer, memory) != nullptr && memory != nullptr && memory->m_InTransition;
}

void GotoState(AnimatorControlView& view, int layer, uint32_t stateID, float normalizedTime, float transitionDuration, float transitionTime,
    int instanceID)
{
    if (!IsBound(view))
        return;
    // Layer -1 asks for a search by state ID, and state ID 0 with it means layer 0. When the
    // search fails the layer is still -1, so ValidateLayer below ends the call.
    if (layer == -1)
    {
        int stateIndex = -1;
        if (stateID == 0)
            layer = 0;
        else if (!FindStateLayer(view, stateID, layer, stateIndex))
            LogError("Animator.GotoState: State could not be found", instanceID);
    }
    if (!ValidateLayer(view, layer, instanceID))
        return;
    const LayerConstant& constant = *view.constant->m_LayerArray[uint32_t(layer)];
    if (constant.m_StateMachineIndex >= view.constant->m_StateMachineCount)
    {
        LogError("Animator.GotoState: Cannot find statemachine", instanceID);
        return;
    }
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        LogError("Calling Animator.GotoState on Synchronize layer", instanceID);
        return;
    }
    const float minusInfinity = -std::numeric_limits<float>::infinity();
    // Minus infinity means "start only if not already there". If state 7 is current, asking for 7
    // this way returns without a request, whereas a time of 0 records one. For any other state it
    // becomes 0. NaN compares unequal and so falls to the next branch.
    if (normalizedTime == minusInfinity)
    {
        AnimatorStateInfo info;
        if (GetAnimatorStateInfo(view, layer, false, info, instanceID) && (info.nameID == stateID || info.pathID == stateID))
            return;
        normalizedTime = 0.0f;
    }
    else if (!std::isfinite(normalizedTime))
    {
        // Only -inf has a meaning; anything else not finite would stick in
        // the state's time.
        LogError("Animator.GotoState: the normalized time is not a number; the state plays from its start", instanceID);
        normalizedTime = 0.0f;
    }
    if (!std::isfinite(transitionDuration))
        transitionDuration = 0.0f;
    if (!std::isfinite(transitionTime))
        transitionTime = 0.0f;
    StateMachineMemory* memory;
    // All checks come before the first write, so a refused call leaves neither a flag nor a
    // half-filled request.
    if (LayerMachine(view, layer, memory) == nullptr || memory == nullptr || view.requests == nullptr)
        return;
    memory->m_ActiveGotoState = true;
    // Requests are indexed by layer, not by state machine, so the array needs an entry for each
    // layer. A second call for the same layer overwrites the first.
    GotoStateRequest& request = view.requests[layer];
    request.m_StateID = stateID;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}
