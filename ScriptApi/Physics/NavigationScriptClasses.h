#pragma once
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;
class NavMeshAgent;

// The navigation agent as scripts see it: the distance left on its path.
namespace TevloEngine
{
#define TEVLO_NAVMESH_AGENT_MEMBERS(X) \
    X(NavMeshAgent, Call, Public, float, get_remainingDistance, (), (), { return ScriptingObjectToObject<::NavMeshAgent>(self).GetRemainingDistance(); })

struct NavMeshAgent : Behaviour
{
    TEVLO_NAVMESH_AGENT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_NAVMESH_AGENT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The internal calls of the class above, derived from its member list.
InternalCallGroup GetNavigationBindings();

// Registers the class; `behaviour` is its base.
void RegisterNavigationScriptClasses(ScriptImage* image, ScriptClass* behaviour);
} // namespace TevloEngine
