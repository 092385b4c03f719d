/*
 * Turns a fixed list of group functions into registrations with the script runtime.
 * GetInternalCallGroups calls each function and keeps the results in a static array, which
 * RegisterAllInternalCalls then walks in list order, registering the entries by name.
 */
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Objects/RegisterAllClasses.h"

namespace
{
// Binding files join this list with their subsystems.
using GroupFunction = InternalCallGroup (*)();
const GroupFunction kGroups[] = {
    &GetEngineObjectBindings,
};
constexpr int kGroupCount = int(sizeof(kGroups) / sizeof(kGroups[0]));
InternalCallGroup g_Groups[kGroupCount];
} // namespace

// Refills g_Groups on each call and returns that same array, so the pointer stays valid, but
// callers on several threads would write to shared memory.
const InternalCallGroup* GetInternalCallGroups(int& count)
{
    for (int i = 0; i < kGroupCount; ++i)
        g_Groups[i] = kGroups[i]();
    count = kGroupCount;
    return g_Groups;
}

void RegisterAllInternalCalls()
{
    int count = 0;
    const InternalCallGroup* groups = GetInternalCallGroups(count);
    for (int g = 0; g < count; ++g)
        for (int i = 0; i < groups[g].count; ++i)
            RegisterInternalCall(groups[g].entries[i].name, groups[g].entries[i].function);
}

void CallRegisterAllClasses() { RegisterAllClasses(); }
