/*
 * Collects the functions that yield internal-call groups, then asks each for its table and
 * registers the rows in the order the groups were added. A group added after
 * RegisterAllInternalCalls has run stays unregistered until that function runs again.
 */
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Objects/RegisterAllClasses.h"

namespace
{
constexpr int kMaxAddedGroups = 64;
InternalCallGroupFunction g_AddedGroups[kMaxAddedGroups];
int g_AddedGroupCount = 0;
InternalCallGroup g_Groups[kMaxAddedGroups];
} // namespace

void AddInternalCallGroup(InternalCallGroupFunction group)
{
    if (group == nullptr)
        return;
    for (int i = 0; i < g_AddedGroupCount; ++i)
        if (g_AddedGroups[i] == group)
            return;
    if (g_AddedGroupCount == kMaxAddedGroups)
    {
        ErrorString("Too many internal-call groups were added; raise kMaxAddedGroups");
        return;
    }
    g_AddedGroups[g_AddedGroupCount++] = group;
}

const InternalCallGroup* GetInternalCallGroups(int& count)
{
    // The group functions run here, not when they are added, and each call refills the shared
    // array that the returned pointer refers to.
    for (int i = 0; i < g_AddedGroupCount; ++i)
        g_Groups[i] = g_AddedGroups[i]();
    count = g_AddedGroupCount;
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
