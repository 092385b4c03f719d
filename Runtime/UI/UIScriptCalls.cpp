/*
 * Carries two UI events into static script methods. Each sender fetches its method through a
 * CachedMethod and returns quietly when there is no scripting manager or no such method; otherwise
 * it builds an invocation and runs it.
 */
#include "Runtime/UI/UIScriptCalls.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
// The method is looked up once per script manager: a manager made again
// (another engine start in the same process) has classes of its own.
struct CachedMethod
{
    const char* className;
    const char* methodName;
    ScriptingManager* manager = nullptr;
    ScriptingMethodPtr method = nullptr;

    ScriptingMethodPtr Get()
    {
        ScriptingManager* current = GetScriptingManagerPtr();
        if (current == nullptr)
            return nullptr;
        // The manager is noted even if the lookup finds nothing, so a missing method is not
        // searched for again until the manager changes.
        if (current != manager)
        {
            manager = current;
            method = FindScriptingMethodByName("TevloEngine.dll", "TevloEngine", className, methodName, 0);
        }
        return method;
    }
};

CachedMethod g_WillRenderCanvases{"Canvas", "SendWillRenderCanvases"};
CachedMethod g_ReapplyDrivenProperties{"RectTransform", "SendReapplyDrivenProperties"};
} // namespace

void SendWillRenderCanvasesToScripts()
{
    ScriptingMethodPtr method = g_WillRenderCanvases.Get();
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    ScriptingObjectPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void SendReapplyDrivenPropertiesToScripts(RectTransform& rectTransform)
{
    ScriptingMethodPtr method = g_ReapplyDrivenProperties.Get();
    if (method == nullptr)
        return;
    // Without a script object for the rect transform there is nothing to pass, so the call is left
    // out.
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(&rectTransform);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(wrapper);
    // Links what the invocation logs to this rect transform; it has to be set before Invoke.
    invocation.logContext = rectTransform.GetInstanceID();
    ScriptingObjectPtr exception = nullptr;
    invocation.Invoke(&exception);
}
} // namespace UI
