#pragma once
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Component.h"

// What the library's generic script methods share: the element tables a
// type argument picks, the argument errors, and the types their
// definitions are declared with. Registration files only.
namespace Vx2ScriptGeneric
{
[[noreturn]] inline void RaiseUnsupported(ScriptClass* klass)
{
    const std::string message =
        std::string("This type is not supported by Vaultkeep: ") + (klass != nullptr ? klass->fullName.c_str() : "null") + ".";
    ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
}

// The element the type argument names; any other is the argument error.
inline const Vx2ScriptElementType& ElementOf(ScriptClass* klass, Vx2ScriptElements set)
{
    const Vx2ScriptElementType* element = Vx2ScriptElementTypeFor(klass, set);
    if (element == nullptr)
        RaiseUnsupported(klass);
    return *element;
}

// A collection of the kind over the method's type argument.
inline Vx2ScriptForm CollectionForm(const ScriptMethod* m, Vx2ScriptKind kind)
{
    return Vx2ScriptForm{kind, &ElementOf(m->genericArguments[0], Vx2ScriptElements::kCollectionElements), nullptr};
}

// A dictionary over the method's two type arguments; either unsupported
// names the key type in the argument error.
inline Vx2ScriptForm DictionaryForm(const ScriptMethod* m)
{
    const Vx2ScriptElementType* key = Vx2ScriptElementTypeFor(m->genericArguments[0], Vx2ScriptElements::kDictionaryKeys);
    const Vx2ScriptElementType* value =
        key != nullptr ? Vx2ScriptElementTypeFor(m->genericArguments[1], Vx2ScriptElements::kCollectionElements) : nullptr;
    if (value == nullptr)
        RaiseUnsupported(m->genericArguments[0]);
    return Vx2ScriptForm{Vx2ScriptKind::kDictionary, value, key};
}

// The settings argument at `index` when the form takes one, else the
// defaults; a null one given is the runtime's null-reference error.
inline Vx2SettingsArg SettingsAt(const ScriptMethod* m, void** args, size_t index)
{
    return m->parameters.size() > index ? Vx2SettingsArg(static_cast<Vx2ScriptSettings*>(args[index])) : Vx2SettingsArg();
}

// The slot of a single value argument: a managed reference travels as
// itself (the argument is the slot), a value by its address (null is the
// runtime's null-reference error).
inline const void* ArgumentSlot(const Vx2ScriptElementType& element, void* const* arg)
{
    if (element.reference)
        return arg;
    return ScriptNullCheck(*arg);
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
