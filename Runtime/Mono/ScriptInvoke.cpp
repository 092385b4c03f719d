#include "Runtime/Mono/ScriptInvoke.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
void FreeMethodName(void* name)
{
    std::free(name);
}
} // namespace

ScriptingMethodPtr FindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name, int flags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return ScriptingClassFindMethod(klass, name, -1, flags);
}

void ScheduleInvokeByName(MonoBehaviour* behaviour, const char* methodName, float delay, float repeatRate)
{
    const float kMinimumRate = 0.00001f;
    if (!(repeatRate == 0.0f || repeatRate > kMinimumRate))
        RaiseTevloException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    const size_t length = methodName != nullptr ? std::strlen(methodName) : 0;
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return;
    if (length != 0)
        std::memcpy(copy, methodName, length);
    copy[length] = 0;
    // A zero delay is already due, but still waits for the next pass.
    const float due = delay == 0.0f ? -1.0f : delay;
    manager->Schedule(&TimedInvokeCallback, behaviour != nullptr ? behaviour->GetInstanceID() : 0, due, copy, repeatRate,
        &FreeMethodName, kRunFixedFrameRate | kRunDynamicFrameRate);
}

void ScheduleInvoke(MonoBehaviour* behaviour, ScriptingStringPtr methodName, float delay, float repeatRate)
{
    std::string name = ScriptingStringFieldToCpp(methodName);
    ScheduleInvokeByName(behaviour, name.c_str(), delay, repeatRate);
}

void TimedInvokeCallback(Object* object, void* methodName)
{
    if (object == nullptr || object->GetCachedClassID() != MonoBehaviour::kClassID)
        return;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (!behaviour->IsInstanceAlive())
        return;
    behaviour->CallMethodByName(static_cast<const char*>(methodName));
}

bool SendMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive() || methodName == nullptr)
        return false;
    const int goID = gameObject.GetInstanceID();
    bool received = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        ScriptingMethodPtr method = behaviour->FindMethod(methodName);
        if (method == nullptr)
            continue;
        CallMethod(*behaviour, method, value);
        received = true;
        if (Object::FindObjectByInstanceID(goID) != &gameObject)
            return true;
    }
    return received;
}

bool BroadcastMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    const int goID = gameObject.GetInstanceID();
    bool received = SendMessageToScriptComponents(gameObject, methodName, value);
    if (Object::FindObjectByInstanceID(goID) != &gameObject)
        return received;
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return received;
    std::vector<int, StlAllocatorWithLabel<int, kMemTempAlloc>> children;
    children.reserve(size_t(transform->GetChildrenCount()));
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        children.push_back(transform->GetChild(i).GetGameObjectInstanceID());
    for (int id : children)
        if (GameObject* child = InstanceIDToObjectOfClass<GameObject>(id))
            received |= BroadcastMessageToScriptComponents(*child, methodName, value);
    return received;
}
