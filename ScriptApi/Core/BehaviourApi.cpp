// Members of TevloEngine.Behaviour and TevloEngine.MonoBehaviour: enabling,
// timed calls, coroutines and print.
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Bindings/MonoBehaviourBindings.h"
#include "Runtime/Mono/Bindings/ObjectBindings.h"
#include "ScriptApi/Core/CoreApiSlots.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
#define BE_SLOT(var, fn, name) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.Behaviour::" name}
#define MB_SLOT(var, fn, name) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.MonoBehaviour::" name}
BE_SLOT(s_get_enabled, Behaviour_Get_Custom_PropEnabled, "get_enabled()");
BE_SLOT(s_set_enabled, Behaviour_Set_Custom_PropEnabled, "set_enabled(System.Boolean)");
BE_SLOT(s_get_isActiveAndEnabled, Behaviour_Get_Custom_PropIsActiveAndEnabled, "get_isActiveAndEnabled()");
MB_SLOT(s_Invoke, MonoBehaviour_CUSTOM_Invoke, "Invoke(System.String,System.Single)");
MB_SLOT(s_InvokeRepeating, MonoBehaviour_CUSTOM_InvokeRepeating, "InvokeRepeating(System.String,System.Single,System.Single)");
MB_SLOT(s_StartCoroutine_Auto, MonoBehaviour_CUSTOM_StartCoroutine_Auto, "StartCoroutine_Auto(System.Collections.IEnumerator)");
MB_SLOT(s_StartCoroutine, MonoBehaviour_CUSTOM_StartCoroutine, "StartCoroutine(System.String,System.Object)");
MB_SLOT(s_StopCoroutine, MonoBehaviour_CUSTOM_StopCoroutine, "StopCoroutine(System.String)");
MB_SLOT(s_StopCoroutineViaEnumerator_Auto, MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto,
    "StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)");
MB_SLOT(s_StopCoroutine_Auto, MonoBehaviour_CUSTOM_StopCoroutine_Auto, "StopCoroutine_Auto(TevloEngine.Coroutine)");
#undef BE_SLOT
#undef MB_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_get_enabled, &s_set_enabled, &s_get_isActiveAndEnabled, &s_Invoke, &s_InvokeRepeating, &s_StartCoroutine_Auto,
    &s_StartCoroutine, &s_StopCoroutine, &s_StopCoroutineViaEnumerator_Auto, &s_StopCoroutine_Auto,
};

Coroutine* AsCoroutine(ScriptObject* o) { return static_cast<Coroutine*>(o); }
} // namespace

bool Behaviour::get_enabled() { return s_get_enabled(this); }
void Behaviour::set_enabled(bool value) { s_set_enabled(this, value); }
bool Behaviour::get_isActiveAndEnabled() { return s_get_isActiveAndEnabled(this); }

void MonoBehaviour::Invoke(ScriptString* methodName, float time) { s_Invoke(this, methodName, time); }
void MonoBehaviour::InvokeRepeating(ScriptString* methodName, float time, float repeatRate)
{
    s_InvokeRepeating(this, methodName, time, repeatRate);
}
Coroutine* MonoBehaviour::StartCoroutine_Auto(IEnumeratorObject* routine) { return AsCoroutine(s_StartCoroutine_Auto(this, routine)); }
Coroutine* MonoBehaviour::StartCoroutineByName(ScriptString* methodName, ScriptObject* value)
{
    return AsCoroutine(s_StartCoroutine(this, methodName, value));
}
void MonoBehaviour::StopCoroutine(ScriptString* methodName) { s_StopCoroutine(this, methodName); }
void MonoBehaviour::StopCoroutineViaEnumerator_Auto(IEnumeratorObject* routine) { s_StopCoroutineViaEnumerator_Auto(this, routine); }
void MonoBehaviour::StopCoroutine_Auto(Coroutine* routine) { s_StopCoroutine_Auto(this, routine); }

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

ScriptInternalCallSlot* const* GetBehaviourApiInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
