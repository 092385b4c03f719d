#pragma once
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// A class of the script API whose members are declared in a member list
// (ScriptApi/Core/ScriptCalls.h) gets a new internal call by one row in that
// list; everything below is generated from it. The groups of those lists are
// added by ScriptApi/InternalCallGroups.cpp.
//
// In a binding file still written out by hand, adding an internal call:
//  1. declare it in the file's header `XBindings.h` (the only place its type
//     is written): `bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self);`
//  2. define it in `XBindings.cpp`, which includes that header, with external
//     linkage (not in an anonymous namespace; helpers there are `static`), so
//     a definition that drifts from its declaration fails to compile;
//  3. list it in the file's entries:
//     `BindInternalCall("TevloEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled),`
//  4. managed callers include the header and call through
//     `ScriptInternalCallSlotT<decltype(Behaviour_Get_Custom_PropEnabled)>`
//     (ScriptRuntime.h); tests through `InternalCall<&Behaviour_Get_Custom_PropEnabled>(name)`.
// A new binding file also adds its group function below and to the list in
// RegisterAllInternalCalls.cpp.

// One internal call: its registered name (managed class, "::", method, no
// parameter list) and its native function in the table's erased form.
struct InternalCallEntry
{
    const char* name;
    ScriptNativeFunction function;
};

template<class Fn>
inline InternalCallEntry BindInternalCall(const char* name, Fn* function)
{
    return {name, ScriptEraseFunction(function)};
}

// The internal calls of one binding file. A group generated from member
// declarations (ScriptApi/Core/ScriptCalls.h) also gives the slots derived
// from the same declarations, in the same order, and whether the managed
// class shows a method row for each, for the tests that walk them.
struct InternalCallGroup
{
    const InternalCallEntry* entries;
    int count;
    ScriptInternalCallSlot* const* slots = nullptr;
    int slotCount = 0;
    const bool* rows = nullptr;
};

// Registers every internal call of the script API, group by group; runs once
// at start-up before the root domain exists.
void RegisterAllInternalCalls();
// Records every engine class of the build (the object model's list).
void CallRegisterAllClasses();

// Binding files of libraries above the bridge (the player's input and time)
// add their groups here before the script runtime starts; adding one twice
// keeps one.
using InternalCallGroupFunction = InternalCallGroup (*)();
void AddInternalCallGroup(InternalCallGroupFunction group);

// The groups in registration order (tests walk them).
const InternalCallGroup* GetInternalCallGroups(int& count);

// The groups of the binding files (each binding file defines its own).
InternalCallGroup GetEngineObjectBindings();
InternalCallGroup GetMonoBehaviourBindings();
InternalCallGroup GetObjectBindings();
