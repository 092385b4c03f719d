#pragma once
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// Every internal call is declared in its script class's member list
// (ScriptApi/Core/ScriptCalls.h): a new call is one row in that list, and
// everything below is generated from it. The groups of those lists are added
// by ScriptApi/InternalCallGroups.cpp and, for the shell's classes, by the
// shell.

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

// The libraries above the bridge add their groups here before the script
// runtime starts; adding one twice keeps one.
using InternalCallGroupFunction = InternalCallGroup (*)();
void AddInternalCallGroup(InternalCallGroupFunction group);

// The groups in registration order (tests walk them).
const InternalCallGroup* GetInternalCallGroups(int& count);

