#pragma once

// One internal call: its registered name (managed class, "::", method, no
// parameter list) and its native function.
struct InternalCallEntry
{
    const char* name;
    const void* function;
};

// The internal calls of one binding file.
struct InternalCallGroup
{
    const InternalCallEntry* entries;
    int count;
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
InternalCallGroup GetGameObjectBindings();
InternalCallGroup GetMathBindings();
InternalCallGroup GetMonoBehaviourBindings();
InternalCallGroup GetObjectBindings();
InternalCallGroup GetPlayerPrefsBindings();
InternalCallGroup GetRandomBindings();
InternalCallGroup GetTransformBindings();
