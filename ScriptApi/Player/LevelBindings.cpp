// The internal call of TevloEngine.Object that reaches level loading.
#include "ScriptApi/Player/LevelBindings.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/LoadSceneOperation.h"

// A null or destroyed target is ignored.
void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (Object* object = ScriptingObjectToObjectOrNull<Object>(target))
        DontDestroyOnLoad(*object);
}

const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Object::DontDestroyOnLoad", &Object_CUSTOM_DontDestroyOnLoad),
};

InternalCallGroup GetLevelBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
