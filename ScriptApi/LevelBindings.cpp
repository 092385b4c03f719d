// The internal call of TevloEngine.Object that reaches level loading.
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/LoadSceneOperation.h"

namespace
{
// A null or destroyed target is ignored.
void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (Object* object = ScriptingObjectToObjectOrNull<Object>(target))
        DontDestroyOnLoad(*object);
}

const InternalCallEntry kEntries[] = {
    {"TevloEngine.Object::DontDestroyOnLoad", reinterpret_cast<const void*>(&Object_CUSTOM_DontDestroyOnLoad)},
};
} // namespace

InternalCallGroup GetLevelBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
