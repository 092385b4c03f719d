#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/EngineObjectBindings.h"
#include "Runtime/Mono/Bindings/MonoBehaviourBindings.h"
#include "Runtime/Mono/Bindings/ObjectBindings.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"

namespace TevloEngine
{
namespace
{
// One slot per internal call, named with its full parameter list; the
// engine registers the names without the list and the lookup falls back.
// Each slot's type is that of the call's declaration in its binding header.
ScriptInternalCallSlotT<decltype(::Object_Get_Custom_PropName)> s_Object_get_name{"TevloEngine.Object::get_name()"};
ScriptInternalCallSlotT<decltype(::Object_Set_Custom_PropName)> s_Object_set_name{"TevloEngine.Object::set_name(System.String)"};
ScriptInternalCallSlotT<decltype(::Object_Set_Custom_PropHideFlags)> s_Object_set_hideFlags{"TevloEngine.Object::set_hideFlags(TevloEngine.HideFlags)"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_ToString)> s_Object_ToString{"TevloEngine.Object::ToString()"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_CompareBaseObjectsInternal)> s_Object_CompareBaseObjectsInternal{
    "TevloEngine.Object::CompareBaseObjectsInternal(TevloEngine.Object,TevloEngine.Object)"};
ScriptInternalCallSlotT<decltype(::Component_CUSTOM_InternalGetTransform)> s_Component_InternalGetTransform{"TevloEngine.Component::InternalGetTransform()"};
ScriptInternalCallSlotT<decltype(::Component_CUSTOM_InternalGetGameObject)> s_Component_InternalGetGameObject{"TevloEngine.Component::InternalGetGameObject()"};
ScriptInternalCallSlotT<decltype(::GameObject_CUSTOM_Internal_CreateGameObject)> s_GameObject_Internal_CreateGameObject{
    "TevloEngine.GameObject::Internal_CreateGameObject(TevloEngine.GameObject,System.String)"};
ScriptInternalCallSlotT<decltype(::GameObject_Get_Custom_PropTransform)> s_GameObject_get_transform{"TevloEngine.GameObject::get_transform()"};
ScriptInternalCallSlotT<decltype(::MonoBehaviour_CUSTOM_ctor)> s_MonoBehaviour_ctor{"TevloEngine.MonoBehaviour::.ctor()"};
ScriptInternalCallSlotT<decltype(::ScriptableObject_CUSTOM_Internal_CreateScriptableObject)> s_ScriptableObject_Internal_CreateScriptableObject{
    "TevloEngine.ScriptableObject::Internal_CreateScriptableObject(TevloEngine.ScriptableObject)"};
ScriptInternalCallSlotT<decltype(::ScriptableObject_CUSTOM_CreateInstance)> s_ScriptableObject_CreateInstance{"TevloEngine.ScriptableObject::CreateInstance(System.String)"};
ScriptInternalCallSlotT<decltype(::ScriptableObject_CUSTOM_CreateInstanceFromType)> s_ScriptableObject_CreateInstanceFromType{"TevloEngine.ScriptableObject::CreateInstanceFromType(System.Type)"};
ScriptInternalCallSlotT<decltype(::TextAsset_Get_Custom_PropText)> s_TextAsset_get_text{"TevloEngine.TextAsset::get_text()"};
ScriptInternalCallSlotT<decltype(::TextAsset_Get_Custom_PropBytes)> s_TextAsset_get_bytes{"TevloEngine.TextAsset::get_bytes()"};
ScriptInternalCallSlotT<decltype(::Coroutine_CUSTOM_ReleaseCoroutine)> s_Coroutine_ReleaseCoroutine{"TevloEngine.Coroutine::ReleaseCoroutine()"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_Destroy)> s_Object_Destroy{"TevloEngine.Object::Destroy(TevloEngine.Object,System.Single)"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_DestroyImmediate)> s_Object_DestroyImmediate{
    "TevloEngine.Object::DestroyImmediate(TevloEngine.Object,System.Boolean)"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_Destroy)> s_Object_DestroyObject{"TevloEngine.Object::DestroyObject(TevloEngine.Object,System.Single)"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_Internal_CloneSingle)> s_Object_Internal_CloneSingle{
    "TevloEngine.Object::Internal_CloneSingle(TevloEngine.Object)"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle)> s_Object_InstantiateSingle{
    "TevloEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(TevloEngine.Object,TevloEngine.Vector3&,TevloEngine.Quaternion&)"};
ScriptInternalCallSlotT<decltype(::Object_CUSTOM_FindObjectsOfType)> s_Object_FindObjectsOfType{
    "TevloEngine.Object::FindObjectsOfType(System.Type)"};

ScriptInternalCallSlot* const kSlots[] = {
    &s_Object_get_name,
    &s_Object_set_name,
    &s_Object_set_hideFlags,
    &s_Object_ToString,
    &s_Object_CompareBaseObjectsInternal,
    &s_Component_InternalGetTransform,
    &s_Component_InternalGetGameObject,
    &s_GameObject_Internal_CreateGameObject,
    &s_GameObject_get_transform,
    &s_MonoBehaviour_ctor,
    &s_ScriptableObject_Internal_CreateScriptableObject,
    &s_ScriptableObject_CreateInstance,
    &s_ScriptableObject_CreateInstanceFromType,
    &s_TextAsset_get_text,
    &s_TextAsset_get_bytes,
    &s_Coroutine_ReleaseCoroutine,
    &s_Object_Destroy,
    &s_Object_DestroyImmediate,
    &s_Object_DestroyObject,
    &s_Object_Internal_CloneSingle,
    &s_Object_InstantiateSingle,
    &s_Object_FindObjectsOfType,
};
} // namespace

ScriptString* Object::get_name()
{
    return s_Object_get_name(this);
}

void Object::set_name(ScriptString* value)
{
    s_Object_set_name(this, value);
}

void Object::set_hideFlags(HideFlags value)
{
    s_Object_set_hideFlags(this, int(value));
}

ScriptString* Object::ToString()
{
    return s_Object_ToString(this);
}

bool Object::Equals(ScriptObject* other)
{
    return CompareBaseObjects(this, static_cast<Object*>(ScriptCastOrNull(other, ScriptClassSlot<Object>::klass)));
}

bool Object::CompareBaseObjects(Object* lhs, Object* rhs) { return CompareBaseObjectsInternal(lhs, rhs); }

bool Object::CompareBaseObjectsInternal(Object* lhs, Object* rhs)
{
    return s_Object_CompareBaseObjectsInternal(lhs, rhs);
}

void Object::CheckNullArgument(ScriptObject* argument, ScriptString* message)
{
    if (argument == nullptr)
    {
        RtString text = ScriptStringToUtf8(message);
        ScriptRaiseCorlib("System", "ArgumentException", text.c_str());
    }
}

void Object::Destroy(Object* obj, float t) { s_Object_Destroy(obj, t); }

void Object::DestroyImmediate(Object* obj, bool allowDestroyingAssets) { s_Object_DestroyImmediate(obj, allowDestroyingAssets); }

void Object::DestroyObject(Object* obj, float t) { s_Object_DestroyObject(obj, t); }

namespace
{
void CheckNull(Object* original, const char* message)
{
    if (original == nullptr)
        Object::CheckNullArgument(original, ScriptStringNew(message));
}
} // namespace

Object* Object::Instantiate(Object* original)
{
    CheckNull(original, "The thing you want to instantiate is null.");
    return Internal_CloneSingle(original);
}

Object* Object::InstantiateAt(Object* original, Vector3 position, Quaternion rotation)
{
    CheckNull(original, "The prefab you want to instantiate is null.");
    return Internal_InstantiateSingle(original, position, rotation);
}

Object* Object::Internal_CloneSingle(Object* data) { return static_cast<Object*>(s_Object_Internal_CloneSingle(data)); }

Object* Object::INTERNAL_CALL_Internal_InstantiateSingle(Object* data, Vector3* pos, Quaternion* rot)
{
    return static_cast<Object*>(
        s_Object_InstantiateSingle(data, reinterpret_cast<const Vector3f*>(pos), reinterpret_cast<const Quaternionf*>(rot)));
}

ScriptArrayOf<Object*>* Object::FindObjectsOfType(ScriptTypeObject* type)
{
    return static_cast<ScriptArrayOf<Object*>*>(s_Object_FindObjectsOfType(type));
}

Object* Object::FindObjectOfType(ScriptTypeObject* type)
{
    ScriptArrayOf<Object*>* found = ScriptNullCheck(FindObjectsOfType(type));
    return ScriptArrayLength(found) > 0 ? found->Data()[0] : nullptr;
}


Transform* Component::InternalGetTransform()
{
    return static_cast<Transform*>(s_Component_InternalGetTransform(this));
}

GameObject* Component::InternalGetGameObject()
{
    return static_cast<GameObject*>(s_Component_InternalGetGameObject(this));
}

void MonoBehaviour::Construct()
{
    s_MonoBehaviour_ctor(this);
}

void ScriptableObject::Internal_CreateScriptableObject(ScriptableObject* self)
{
    s_ScriptableObject_Internal_CreateScriptableObject(self);
}

ScriptableObject* ScriptableObject::CreateInstance(ScriptString* className)
{
    return static_cast<ScriptableObject*>(s_ScriptableObject_CreateInstance(className));
}

ScriptableObject* ScriptableObject::CreateInstanceFromType(ScriptTypeObject* type)
{
    return static_cast<ScriptableObject*>(s_ScriptableObject_CreateInstanceFromType(type));
}

void GameObject::Construct() { Internal_CreateGameObject(this, nullptr); }
void GameObject::ConstructWithName(ScriptString* name) { Internal_CreateGameObject(this, name); }

Transform* GameObject::get_transform()
{
    return static_cast<Transform*>(s_GameObject_get_transform(this));
}

void GameObject::Internal_CreateGameObject(GameObject* mono, ScriptString* name)
{
    s_GameObject_Internal_CreateGameObject(mono, name);
}

ScriptString* TextAsset::get_text()
{
    return s_TextAsset_get_text(this);
}

ScriptArrayOf<uint8_t>* TextAsset::get_bytes()
{
    return static_cast<ScriptArrayOf<uint8_t>*>(s_TextAsset_get_bytes(this));
}

void Coroutine::ReleaseCoroutine()
{
    s_Coroutine_ReleaseCoroutine(this);
}

bool TrackedReference::op_Equality(TrackedReference* x, TrackedReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    return (x ? x->m_Ptr : nullptr) == (y ? y->m_Ptr : nullptr);
}

bool TrackedReference::Equals(ScriptObject* other)
{
    return op_Equality(this, static_cast<TrackedReference*>(ScriptCastOrNull(other, ScriptClassSlot<TrackedReference>::klass)));
}

namespace
{
constexpr uint32_t kInvokeInstanceMethod = kScriptBindingInvokeMethod | kScriptBindingNonPublic | kScriptBindingPublic | kScriptBindingInstance;
constexpr uint32_t kInvokeStaticMethod = kScriptBindingInvokeMethod | kScriptBindingNonPublic | kScriptBindingPublic | kScriptBindingStatic;

// One object element holding the variable, or no array without one.
ScriptArray* ArgumentsOf(ScriptObject* variable)
{
    if (variable == nullptr)
        return nullptr;
    ScriptArray* arguments = ScriptArrayNew(ScriptGetCorlib().objectClass, 1);
    ScriptArraySetReference(arguments, 0, variable);
    return arguments;
}
} // namespace

ScriptObject* SetupCoroutine::InvokeMember(ScriptObject* behaviour, ScriptString* name, ScriptObject* variable)
{
    ScriptClass* type = ScriptObjectGetClass(ScriptNullCheck(behaviour));
    ScriptArray* arguments = ArgumentsOf(variable);
    RtString method = ScriptStringToUtf8(ScriptNullCheck(name));
    return ScriptTypeInvokeMember(type, method.c_str(), kInvokeInstanceMethod, behaviour, arguments);
}

ScriptObject* SetupCoroutine::InvokeStatic(ScriptTypeObject* klass, ScriptString* name, ScriptObject* variable)
{
    ScriptClass* type = ScriptTypeObjectGetClass(ScriptNullCheck(klass));
    ScriptArray* arguments = ArgumentsOf(variable);
    RtString method = ScriptStringToUtf8(ScriptNullCheck(name));
    return ScriptTypeInvokeMember(type, method.c_str(), kInvokeStaticMethod, nullptr, arguments);
}

void TevloException::Construct()
{
    _message = ScriptStringNew("A Tevlo Runtime error occurred!");
    _HResult = Result;
}

void TevloException::ConstructWithMessage(ScriptString* message)
{
    _message = message;
    _HResult = Result;
}

void TevloException::ConstructWithInner(ScriptString* message, ScriptExceptionObject* innerException)
{
    _message = message;
    _innerException = innerException;
    _HResult = Result;
}

void TevloException::ConstructSerialized(ScriptSerializationInfoObject* info, ScriptStreamingContext)
{
    // The base constructor's check; nothing here writes serialized exceptions
    // to read back.
    if (info == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: info");
}
} // namespace TevloEngine

ScriptInternalCallSlot* const* GetTevloEngineInternalCallSlots(size_t& count)
{
    count = sizeof(TevloEngine::kSlots) / sizeof(TevloEngine::kSlots[0]);
    return TevloEngine::kSlots;
}
