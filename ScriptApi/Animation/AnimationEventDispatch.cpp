/*
 * Delivers an animation event to the script components of a game object by looking up the method
 * the event names. The entry function gathers the instance IDs of the script components, then
 * finds each one again and passes it to CallOne, which builds the argument, invokes the method and
 * starts a coroutine if one is returned. The same event object goes to each component in turn, so
 * changes made by a handler that takes the event itself are seen by those after it. Clips reach
 * this code once InstallAnimationEventDispatch has run.
 */
#include "ScriptApi/Animation/AnimationEventDispatch.h"
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;

// Chooses the argument from the type of the method's single parameter. A component without a
// class, a live instance or a method of that name is passed over without a log entry, since the
// event is offered to every script component and many may not handle it.
void CallOne(AnimationEvent& event, MonoBehaviour& behaviour)
{
    ScriptingClassPtr klass = behaviour.GetClass();
    if (klass == nullptr || !behaviour.IsInstanceAlive())
        return;
    ScriptingMethodPtr method = behaviour.FindMethod(event.functionName.c_str());
    if (method == nullptr)
        return;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.logContext = behaviour.GetInstanceID();
    ScriptingObjectPtr wrapper = nullptr;
    AnimationEventRecord record;
    const int count = ScriptingMethodGetParameterCount(method);
    // A method with no parameters is called as it is. One with two or more leaves this false and
    // ends in the error below.
    bool supported = count == 0;
    if (count == 1)
    {
        ScriptingClassPtr parameter = ScriptingTypeGetClass(ScriptingMethodGetParameterType(method, 0));
        supported = true;
        if (parameter == common.systemSingle)
            invocation.Arguments().AddFloat(event.floatParameter);
        else if (parameter == common.systemInt32)
            invocation.Arguments().AddInt(event.intParameter);
        else if (parameter == common.systemString)
            invocation.Arguments().AddString(event.data.c_str());
        else if (parameter != nullptr && parameter == common.animationEvent)
        {
            // A wrapper over a record of the script layer's own that lives
            // for the call only; what the handler writes into it is the
            // event's after the call.
            record.time = event.time;
            record.functionName = event.functionName;
            record.data = event.data;
            // The object reference crosses as an instance ID, both here and on the way back.
            record.objectReferenceParameter = event.objectReferenceParameter.GetInstanceID();
            record.floatParameter = event.floatParameter;
            record.intParameter = event.intParameter;
            record.messageOptions = event.messageOptions;
            record.animationState = event.stateSender;
            wrapper = ScriptingObjectNew(common.animationEvent);
            // The script object only points at the local record, so the two must be parted again
            // before this function returns.
            SetScriptingPointerField(wrapper, &record);
            invocation.Arguments().AddObject(wrapper);
        }
        else if (parameter != nullptr && common.engineObject != nullptr &&
            (parameter == common.engineObject || ScriptingClassIsSubclassOf(parameter, common.engineObject)))
            invocation.Arguments().AddObject(ObjectToScriptingObject(event.objectReferenceParameter.Get()));
        else if (parameter != nullptr && ScriptingClassIsEnum(parameter))
            invocation.Arguments().AddInt(event.intParameter);
        else
            supported = false;
    }
    // The method exists but its signature cannot be served, which is logged against this
    // behaviour. The other components still get their turn.
    if (!supported)
    {
        const std::string text = "Failed to call AnimationEvent " + std::string(event.functionName.c_str()) + " of class " +
            ScriptingClassGetName(klass) +
            ".\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.";
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, behaviour.GetInstanceID(), 0);
        return;
    }
    // Immediate destruction is barred while the handler runs. The earlier setting is saved and put
    // back instead of being cleared, so a call nested inside another barred section does not lift
    // the outer bar.
    const bool forbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr returned = invocation.Invoke(&exception);
    SetImmediateDestroyForbidden(forbidden);
    if (wrapper != nullptr)
    {
        // A script may have kept the wrapper, and the record dies with this call, so the pointer
        // is cleared to keep the wrapper from reaching dead stack memory.
        SetScriptingPointerField(wrapper, nullptr);
        // The fields are copied back even when the handler threw. The animation state is the one
        // field that travels only towards the script.
        event.time = record.time;
        event.functionName = record.functionName;
        event.data = record.data;
        event.objectReferenceParameter.SetInstanceID(record.objectReferenceParameter);
        event.floatParameter = record.floatParameter;
        event.intParameter = record.intParameter;
        event.messageOptions = record.messageOptions;
    }
    // A handler that threw, or lost its instance, leaves no coroutine to run.
    if (returned != nullptr && exception == nullptr && behaviour.IsInstanceAlive())
        behaviour.TryCreateAndRunCoroutine(returned, method);
}
} // namespace

// The result tells whether the game object could receive events, not whether a handler ran: true
// also comes back when no component has the method. A missing or inactive game object gives false.
bool FireAnimationEventToScripts(AnimationEvent& event, Component& target)
{
    GameObject* gameObject = target.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // Handlers may add or remove components: the list is taken first and
    // each component looked up again before its call.
    std::vector<int, StlAllocatorWithRuntimeLabel<int>> components{StlAllocatorWithRuntimeLabel<int>(kMemTempAlloc)};
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Component* component = gameObject->GetComponentPtrAtIndex(i); component != nullptr &&
            component->IsDerivedFromClassID(kMonoBehaviourClassID))
            components.push_back(component->GetInstanceID());
    // Suppose the handler on the first of three components destroys the second: its ID then finds
    // nothing, the cast gives null and the third is still called. Components added by a handler
    // wait for the next event.
    for (int id : components)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(Object::FindObjectByInstanceID(id)))
            CallOne(event, *behaviour);
    return true;
}

// Replaces whatever event function was set before, so the last caller of SetAnimationEventFunction
// decides where events go.
void InstallAnimationEventDispatch() { SetAnimationEventFunction(&FireAnimationEventToScripts); }
