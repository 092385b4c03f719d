#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationCurveTransfer.h"
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PPtrTransfer.h"

class Object;
class AnimationState;

using AnimationString = std::basic_string<char, std::char_traits<char>, StlAllocatorWithLabel<char, kMemAnimation>>;
template<class T>
using AnimationVector = std::vector<T, StlAllocatorWithLabel<T, kMemAnimation>>;
template<class T>
using DynamicArray = std::vector<T, StlAllocatorWithLabel<T, kMemDynamicArray>>;

// A reference to a script asset, stored like any object reference.
struct ScriptReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int32_t id = instanceID;
        transfer.TransferPPtrID(id);
        if (TransferStoresReference(transfer))
            instanceID = id;
    }
};

// The rotation curve of the transform at a path.
struct QuaternionCurve
{
    AnimationCurveQuat curve;
    AnimationString path;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

// A position or scale curve of the transform at a path.
struct Vector3Curve
{
    AnimationCurveVec3 curve;
    AnimationString path;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

// A float property (attribute) of a component (class, script) at a path.
struct FloatCurve
{
    AnimationCurve curve;
    AnimationString attribute;
    AnimationString path;
    int32_t classID = 0;
    ScriptReference script;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

// An object-reference property whose value steps from key to key.
struct PPtrCurve
{
    DynamicArray<PPtrKeyframe> curve;
    AnimationString attribute;
    AnimationString path;
    int32_t classID = 0;
    ScriptReference script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

// What one curve (or the channels of one transform curve) of the clip
// constant animates: path and attribute hashes, the target's class and
// script, the custom binding type, and whether the values are object
// references (indices into the clip's reference table).
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};
static_assert(sizeof(GenericBinding) == 16, "a binding is four words in memory");

struct AnimationClipBindingConstant
{
    DynamicArray<GenericBinding> genericBindings;
    DynamicArray<PPtr<Object>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// A named script call stored in a clip, fired when playback passes its time.
struct AnimationEvent
{
    float time = 0.0f;
    AnimationString functionName;
    AnimationString data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // The legacy state whose playback fires the event, during the call only.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
