// The native side of TevloEngine.Object's internal call that reaches level
// loading, declared in the script class's member list and expanded here.
#include "ScriptApi/Player/LevelBindings.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// A null or destroyed target is ignored.
void NativeObjectDontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (Object* object = ScriptingObjectToObjectOrNull<Object>(target))
        DontDestroyOnLoad(*object);
}

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_OBJECT_LEVEL_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetLevelBindings, TEVLO_OBJECT_LEVEL_MEMBERS)
} // namespace TevloEngine
