#pragma once
#include <string>
#include <type_traits>
#include <vector>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Component.h"

// What the library's generic script methods share: the element types a type
// argument may name, the dispatch from the argument's class to the C++
// element, and the types their definitions are declared with. Registration
// files only.
namespace Vx2ScriptGeneric
{
template<class... E>
struct ElementList
{
};
using SingleValueElements = ElementList<bool, uint8_t, int8_t, char16_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
    uint64_t, float, double, ScriptString*, TevloEngine::Vector2, TevloEngine::Vector3, TevloEngine::Vector4,
    TevloEngine::Quaternion, TevloEngine::Color, TevloEngine::Color32, TevloEngine::Rect, TevloEngine::Bounds,
    TevloEngine::Matrix4x4>;

// The collections hold the same elements but bool (a native bool sequence
// is no sequence of bools).
using CollectionElements = ElementList<uint8_t, int8_t, char16_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
    uint64_t, float, double, ScriptString*, TevloEngine::Vector2, TevloEngine::Vector3, TevloEngine::Vector4,
    TevloEngine::Quaternion, TevloEngine::Color, TevloEngine::Color32, TevloEngine::Rect, TevloEngine::Bounds,
    TevloEngine::Matrix4x4>;

// Dictionary keys: the numbers, characters and strings. Every key type
// multiplies the code made for each value type, and records make poor keys.
using DictionaryKeyElements =
    ElementList<uint8_t, int8_t, char16_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double, ScriptString*>;

// Runs `f` with the element whose class is `klass`; false when none is.
template<class F, class... E>
bool WithElement(ScriptClass* klass, F&& f, ElementList<E...>)
{
    return ((klass == Vx2ScriptElement<E>::Class() ? (f(std::type_identity<E>{}), true) : false) || ...);
}

// Runs `f` with the key and the value element of a dictionary's classes.
template<class F>
bool WithPair(ScriptClass* key, ScriptClass* value, F&& f)
{
    bool done = false;
    WithElement(key, [&](auto k) {
        done = WithElement(value, [&](auto v) { f(k, v); }, CollectionElements{});
    }, DictionaryKeyElements{});
    return done;
}

[[noreturn]] inline void RaiseUnsupported(ScriptClass* klass)
{
    const std::string message =
        std::string("This type is not supported by Vaultkeep: ") + (klass != nullptr ? klass->fullName.c_str() : "null") + ".";
    ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
}

// The settings argument at `index` when the form takes one, else the
// defaults; a null one given is the runtime's null-reference error.
inline Vx2SettingsArg SettingsAt(const ScriptMethod* m, void** args, size_t index)
{
    return m->parameters.size() > index ? Vx2SettingsArg(static_cast<Vx2ScriptSettings*>(args[index])) : Vx2SettingsArg();
}

// A managed reference travels as itself, a value by its address.
template<class E>
E ArgumentAs(void* arg)
{
    if constexpr (std::is_pointer_v<E>)
        return static_cast<E>(arg);
    else
        return *static_cast<const E*>(ScriptNullCheck(arg));
}

// A result as the runtime returns it: a reference as itself, a value boxed.
template<class E>
ScriptObject* ResultOf(const E& value)
{
    if constexpr (std::is_pointer_v<E>)
        return reinterpret_cast<ScriptObject*>(value);
    else
        return ScriptValueBox(Vx2ScriptElement<E>::Class(), &value);
}

// ---- The component fills (a T, or T[], of components filled in place).

// False, after the library's message, when T has no serializer at all. A
// type argument that is no component class is refused as the argument
// error: its arguments are no component wrappers to fill.
inline bool ComponentSupported(ScriptClass* t)
{
    if (!ScriptClassIsSubclassOf(t, ScriptClassSlot<TevloEngine::Component>::klass))
        RaiseUnsupported(t);
    if (Vx2TypeManager::GetVx2Type(t->fullName.c_str()) != nullptr)
        return true;
    ErrorString(std::string("Component of type ") + t->fullName.c_str() +
        "is not supported by Vaultkeep. Please ask for support of this component through the library's issue list.");
    return false;
}

// A class without a self-assigning load has said so in the log; the call
// then goes on with the component unchanged.
inline void CheckFill(Vx2Error error)
{
    if (error != kVx2UnsupportedType)
        Vx2Check(error);
}

// The engine component behind a wrapper; null, destroyed or not a
// component is the runtime's null-reference error.
inline ::Object& ComponentTarget(void* wrapper)
{
    return ScriptingWrapperToObjectChecked(static_cast<ScriptObject*>(wrapper), ::Component::kClassID);
}

inline std::vector<::Object*> ComponentTargets(ScriptArrayOf<ScriptObject*>* components)
{
    std::vector<::Object*> targets;
    for (uintptr_t i = 0; i < ScriptArrayLength(ScriptNullCheck(components)); ++i)
        targets.push_back(&ComponentTarget(components->Data()[i]));
    return targets;
}

// The components there are were filled; a stored array with more is the
// index error.
inline void CheckFilledAll(size_t stored, size_t filled)
{
    if (stored > filled)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

// The definitions' types built from their type parameters.
inline ScriptType T0() { return ScriptMakeGenericParameterType(0); }
inline ScriptType ArrayOfT0(int rank = 1) { return ScriptMakeGenericParameterArrayType(0, rank); }
inline ScriptClass* CollectionDefinition(const char* name)
{
    return ScriptClassFromName(ScriptGetCorlibImage(), "System.Collections.Generic", name);
}
inline ScriptType ListOfT0() { return ScriptMakeGenericParameterInstanceType(ScriptGetCorlib().listDefinitionClass, {0}); }
inline ScriptType HashSetOfT0() { return ScriptMakeGenericParameterInstanceType(CollectionDefinition("HashSet`1"), {0}); }
inline ScriptType QueueOfT0() { return ScriptMakeGenericParameterInstanceType(CollectionDefinition("Queue`1"), {0}); }
inline ScriptType StackOfT0() { return ScriptMakeGenericParameterInstanceType(CollectionDefinition("Stack`1"), {0}); }
inline ScriptType DictionaryOfT0T1() { return ScriptMakeGenericParameterInstanceType(CollectionDefinition("Dictionary`2"), {0, 1}); }
} // namespace Vx2ScriptGeneric
