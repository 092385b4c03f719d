#include "Runtime/Mono/ScriptInvoke.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
void FreeMethodName(void* name)
{
    std::free(name);
}

void DestroyDelayedCallback(Object* object, void*)
{
    DestroyObjectChecked(object, false);
}

void DisableBehaviours(GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Component* c = go.GetComponentPtrAtIndex(i))
            if (c->IsDerivedFromClassID(Behaviour::kClassID))
                static_cast<Behaviour*>(c)->SetEnabled(false);
}

bool IncludedByFind(Object& object, int mode)
{
    if ((object.GetHideFlags() & kDontSave) != 0 && mode != 2)
        return false;
    if (mode != 1)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFromClassID(GameObject::kClassID))
        return static_cast<GameObject&>(object).IsActive();
    if (object.IsDerivedFromClassID(Component::kClassID))
    {
        GameObject* go = static_cast<Component&>(object).GetGameObjectPtr();
        if (go == nullptr && object.GetCachedClassID() == MonoBehaviour::kClassID)
            return static_cast<MonoBehaviour&>(object).GetScriptType() == kScriptStatusScriptableObject;
        return go != nullptr && go->IsActive();
    }
    return true;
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

void DestroyObjectFromScript(int instanceID, float delay)
{
    Object* object = Object::FindObjectByInstanceID(instanceID);
    if (object == nullptr)
        return;
    if (!(delay > 0.0f))
    {
        if (object->IsDerivedFromClassID(Behaviour::kClassID))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFromClassID(GameObject::kClassID))
        {
            GameObject& go = static_cast<GameObject&>(*object);
            DisableBehaviours(go);
            if (Transform* transform = go.QueryTransform())
            {
                std::vector<int, StlAllocatorWithLabel<int, kMemTempAlloc>> children;
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    children.push_back(transform->GetChild(i).GetGameObjectInstanceID());
                for (int id : children)
                    if (GameObject* child = InstanceIDToObjectOfClass<GameObject>(id))
                        DisableBehaviours(*child);
            }
        }
        // Disabling ran scripts; they may have destroyed it already.
        if (Object::FindObjectByInstanceID(instanceID) != object)
            return;
    }
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    const float due = !(delay > 0.0f) ? -1.0f : delay;
    manager->Schedule(&DestroyDelayedCallback, instanceID, due, nullptr, 0.0f, nullptr, kRunFixedFrameRate | kRunDynamicFrameRate);
}

ScriptingArrayPtr FindObjectsOfTypeFromScript(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingSystemTypeGetClass(systemType) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = GetClassIDForScriptingClass(klass);
    if (classID < 0)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from TevloEngine.Object. Type is ") +
                    ScriptingClassGetName(klass) + ".");
        return nullptr;
    }
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(classID, &ids, true);
    // Each wrapper is kept alive by its engine object's handle.
    std::vector<ScriptingObjectPtr, StlAllocatorWithLabel<ScriptingObjectPtr, kMemTempAlloc>> found;
    found.reserve(ids.size());
    for (int id : ids)
    {
        Object* object = Object::FindObjectByInstanceID(id);
        if (object == nullptr || !IncludedByFind(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            found.push_back(wrapper);
    }
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(ScriptingObjectPtr)), int(found.size()));
    for (size_t i = 0; i < found.size() && array != nullptr; ++i)
        ScriptingArraySetPointerElement(array, int(i), found[i]);
    return array;
}
