// The internal calls of TevloEngine.Time over the time manager, expanded from
// the class's member list.
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TIME_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetTimeBindings, TEVLO_TIME_MEMBERS)
} // namespace TevloEngine
