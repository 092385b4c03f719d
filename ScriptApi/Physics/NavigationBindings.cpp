// Internal calls of the navigation agent.
#include "ScriptApi/Physics/NavigationScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Navigation/NavMeshAgent.h"

namespace TevloEngine
{
// The same member list yields the entry bodies and the call group, so a new row reaches both.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_NAVMESH_AGENT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetNavigationBindings, TEVLO_NAVMESH_AGENT_MEMBERS)

void RegisterNavigationScriptClasses(ScriptImage* image, ScriptClass* behaviour)
{
    // The method rows come from that list too, which keeps the class in step with its calls.
    ScriptClassBuilder<NavMeshAgent>(image, "TevloEngine", "NavMeshAgent", behaviour, kScriptClassPublic | kScriptClassSealed)
        TEVLO_NAVMESH_AGENT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace TevloEngine
