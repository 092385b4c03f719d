#include "ScriptApi/UI/UIEventQueries.h"
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"

namespace TevloEngine
{
namespace
{
// The answers of the class test, in a small table indexed by a hash of the
// pair; a slot taken by another pair is simply overwritten.
struct ClassTestSlot
{
    const ScriptClass* klass;
    const ScriptClass* base;
    bool result;
};
constexpr size_t kClassTestSlots = 512;
ClassTestSlot g_ClassTests[kClassTestSlots];

::GameObject* LiveGameObject(ScriptObject* go) { return ScriptingObjectToObjectOrNull<::GameObject>(go); }

// Enabled behaviours and plain components of the class, as the dispatcher
// sends to them.
ScriptObject* HandlerAt(::GameObject& go, int index, const ScriptClass* handlerClass)
{
    Component* c = go.GetComponentPtrAtIndex(index);
    if (c == nullptr)
        return nullptr;
    ScriptObject* wrapper = ObjectToScriptingObject(c);
    if (wrapper == nullptr || !IsClassOrImplements(wrapper->klass, handlerClass))
        return nullptr;
    if (IsDerivedFrom(go.GetComponentClassIDAtIndex(index), Behaviour::kClassID))
    {
        const auto* behaviour = static_cast<const Behaviour*>(c);
        if (!behaviour->GetEnabled() || !behaviour->IsAddedToManager())
            return nullptr;
    }
    return wrapper;
}
} // namespace

bool IsClassOrImplements(const ScriptClass* klass, const ScriptClass* base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    const uintptr_t key = reinterpret_cast<uintptr_t>(klass) ^ (reinterpret_cast<uintptr_t>(base) * 31u);
    ClassTestSlot& slot = g_ClassTests[(key >> 4) % kClassTestSlots];
    if (slot.klass == klass && slot.base == base)
        return slot.result;
    const bool result = ScriptClassIsSubclassOf(klass, base);
    slot = ClassTestSlot{klass, base, result};
    return result;
}

int AppendEventHandlers(ScriptObject* goWrapper, ScriptClass* handlerClass, ScriptList* results)
{
    ::GameObject* go = LiveGameObject(goWrapper);
    if (go == nullptr || !go->IsActive())
        return 0;
    int appended = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (ScriptObject* handler = HandlerAt(*go, i, handlerClass))
        {
            ScriptListAdd(results, handler);
            ++appended;
        }
    return appended;
}

namespace
{
bool HasHandler(::GameObject* go, const ScriptClass* handlerClass)
{
    if (go == nullptr || !go->IsActive())
        return false;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (HandlerAt(*go, i, handlerClass) != nullptr)
            return true;
    return false;
}
} // namespace

bool HasEventHandler(ScriptObject* goWrapper, ScriptClass* handlerClass) { return HasHandler(LiveGameObject(goWrapper), handlerClass); }

bool TransformHasEventHandler(ScriptObject* transform, ScriptClass* handlerClass)
{
    ::Transform* t = ScriptingObjectToObjectOrNull<::Transform>(transform);
    return t != nullptr && HasHandler(t->GetGameObjectPtr(), handlerClass);
}

void AppendComponentsOfClass(ScriptObject* transform, ScriptClass* klass, ScriptList* results)
{
    ::Transform* t = ScriptingObjectToObjectOrNull<::Transform>(transform);
    ::GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (Component* c = go->GetComponentPtrAtIndex(i))
            if (ScriptObject* wrapper = ObjectToScriptingObject(c); wrapper != nullptr && IsClassOrImplements(wrapper->klass, klass))
                ScriptListAdd(results, wrapper);
}

int AppendTransformChain(ScriptObject* goWrapper, ScriptList* results, ScriptClass* handlerClass)
{
    ::GameObject* go = LiveGameObject(goWrapper);
    if (go == nullptr)
        return -1;
    int first = -1;
    for (::Transform* t = go->QueryTransform(); t != nullptr; t = t->GetParent())
        if (ScriptObject* wrapper = ObjectToScriptingObject(t))
        {
            if (first < 0 && handlerClass != nullptr && HasHandler(t->GetGameObjectPtr(), handlerClass))
                first = results->_size;
            ScriptListAdd(results, wrapper);
        }
    return first;
}
bool ScreenBoundsWithoutCamera(ScriptObject* rect, float bounds[4])
{
    // Without the UI module the class is a stand-in whose objects are no rect
    // transforms.
    auto* native = dynamic_cast<::UI::RectTransform*>(ScriptingWrapperToObject(rect, ::UI::RectTransform::kClassID));
    return native != nullptr && ::UI::ScreenBoundsWithoutCamera(native, bounds);
}

uint32_t TransformChangeSerial() { return ::Transform::GetChangeSerial(); }
} // namespace TevloEngine
