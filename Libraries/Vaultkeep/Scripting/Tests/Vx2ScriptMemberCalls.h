// Calls into the save library's script classes the way a script makes them:
// each member is found by class name, member name and the type names of its
// parameters, then run through the runtime's invoke, so a test sees what a
// script sees (the result, or the exception it raised).
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"

namespace vx2scriptcalls
{
// Parameter type names as the runtime spells them.
constexpr const char* kText = "System.String";
constexpr const char* kKey = "Vx2Keys/Key";
constexpr const char* kSerializer = "Vx2Type";
constexpr const char* kSettings = "Vx2Settings";
constexpr const char* kBytes = "System.Byte[]";

inline ScriptString* Str(const char* text) { return ScriptStringNew(text); }

// The class of that name in "Vaultkeep.dll", or null.
inline ScriptClass* VaultClass(const char* name) { return ScriptClassFromName(RegisterVaultkeepAssembly(), "", name); }

// What a call gave back: its result, or the class name and message of the
// exception it raised ("no member ..." when there was nothing to call).
struct Outcome
{
    ScriptObject* result = nullptr;
    std::string raised;
    std::string message;
};

inline Outcome Invoke(const ScriptMethod* m, void* self, std::vector<void*> args)
{
    Outcome o;
    if (m == nullptr)
    {
        o.raised = "no member";
        return o;
    }
    ScriptObject* exception = nullptr;
    o.result = ScriptRuntimeInvoke(m, self, args.data(), &exception);
    if (exception != nullptr)
    {
        o.raised = exception->klass->name.c_str();
        o.message = ScriptExceptionGetMessage(exception).c_str();
    }
    return o;
}

inline bool SameParameters(const ScriptMethod* m, const std::vector<std::string>& parameters)
{
    if (m->parameters.size() != parameters.size())
        return false;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (ScriptTypeGetName(m->parameters[i]).c_str() != parameters[i])
            return false;
    return true;
}

// The plain (not generic) member of that name whose parameters have these
// type names, or null.
inline const ScriptMethod* Member(const char* className, const char* name, const std::vector<std::string>& parameters)
{
    const ScriptClass* klass = VaultClass(className);
    if (klass == nullptr)
        return nullptr;
    for (const ScriptMethod* m : klass->methods)
        if (m->name == name && !m->genericDefinition && SameParameters(m, parameters))
            return m;
    return nullptr;
}

// A generic member closed over its type arguments, found by its open
// parameter types ("!!0", "!!0[]", "System.Collections.Generic.List`1[!!0]"),
// or null.
inline const ScriptMethod* GenericMember(const char* className, const char* name, const std::vector<std::string>& parameters,
    std::vector<ScriptClass*> arguments)
{
    const ScriptClass* klass = VaultClass(className);
    if (klass == nullptr)
        return nullptr;
    for (const ScriptMethod* d : klass->methods)
        if (d->genericDefinition && d->name == name && d->genericParameterCount == int(arguments.size()) &&
            SameParameters(d, parameters))
            return ScriptMethodMakeGeneric(d, arguments.data(), int(arguments.size()));
    return nullptr;
}

// Finds the plain member and calls it; a missing member is named with its
// first parameter type, which tells the overloads apart.
inline Outcome Call(const char* className, const char* name, const std::vector<std::string>& parameters, void* self,
    std::vector<void*> args = {})
{
    const ScriptMethod* m = Member(className, name, parameters);
    Outcome o = Invoke(m, self, std::move(args));
    if (m == nullptr)
        o.raised = std::string("no member ") + className + "." + name + "(" + (parameters.empty() ? "" : parameters[0]) + ")";
    return o;
}

// A managed byte[] holding these bytes.
inline ScriptArrayOf<uint8_t>* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    ScriptArray* a = ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(ScriptArrayData(a), bytes.data(), bytes.size());
    return static_cast<ScriptArrayOf<uint8_t>*>(a);
}

// The field of that name in a script object, read and written in place.
template<class T>
T& FieldOf(ScriptObject* o, const char* name)
{
    const ScriptField* f = ScriptClassGetFieldFromName(o->klass, name);
    EXPECT_NE(f, nullptr) << name;
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(o) + (f != nullptr ? f->offset : 0));
}

// The steps a script takes, each through its member; each expects the call
// to succeed.

// A writer over the file of that name.
inline ScriptObject* Writer(const char* identifier)
{
    Outcome o = Call("Vx2Writer", "Create", {kText}, nullptr, {Str(identifier)});
    EXPECT_EQ(o.raised, "") << o.message;
    return o.result;
}

// A reader over these bytes.
inline ScriptObject* BytesReader(const std::vector<uint8_t>& bytes, Vx2ScriptSettings* settings)
{
    Outcome o = Call("Vx2Reader", "Create", {kBytes, kSettings}, nullptr, {ManagedBytes(bytes), settings});
    EXPECT_EQ(o.raised, "") << o.message;
    return o.result;
}

// The serializer a script gets for that class.
inline ScriptObject* Serializer(ScriptClass* klass)
{
    Outcome o = Call("Vx2TypeManager", "GetVx2Type", {"System.Type"}, nullptr, {TevloEngine::TypeObjectOfClass(klass)});
    EXPECT_EQ(o.raised, "") << o.message;
    return o.result;
}

inline void Dispose(const char* className, ScriptObject* o) { EXPECT_EQ(Call(className, "Dispose", {}, o).raised, ""); }

// Stores what the writer holds as the whole file (without merging), and
// lets the writer go.
inline void SaveAndDispose(ScriptObject* writer)
{
    bool no = false;
    EXPECT_EQ(Call("Vx2Writer", "Save", {"System.Boolean"}, writer, {&no}).raised, "");
    Dispose("Vx2Writer", writer);
}
} // namespace vx2scriptcalls
