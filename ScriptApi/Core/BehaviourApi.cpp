// MonoBehaviour's print, which scripts call as a member of their behaviours.
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
void MonoBehaviour::print(ScriptObject* message)
{
    // The log text of a message: "Null", a string as it is, anything else
    // through its own ToString.
    std::string text = "Null";
    if (message != nullptr)
    {
        ScriptObject* shown = message;
        if (message->klass != ScriptGetCorlib().stringClass)
            shown = ScriptTypeInvokeMember(message->klass, "ToString",
                kScriptBindingInvokeMethod | kScriptBindingPublic | kScriptBindingInstance, message, nullptr);
        text = ScriptStringToUtf8(static_cast<ScriptString*>(shown)).c_str();
    }
    LogString(text);
}
} // namespace TevloEngine
