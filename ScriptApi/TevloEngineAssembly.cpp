// The registration function of "TevloEngine.dll": its classes, fields and
// methods in declaration order.
#include "ScriptApi/TevloEngineAssembly.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/MathAssembly.h"
#include "ScriptApi/Physics2DScriptClasses.h"
#include "ScriptApi/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;
const char* const kNs = "TevloEngine";
// For methods that override a virtual of the base class, such as ToString, Equals and GetHashCode.
// Methods registered without flags get the builder's default.
constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;

// Runs as the callback of ScriptRegisterAssembly. A builder takes its parent as a ScriptClass
// pointer, so a base class has to be registered before the classes derived from it; the pointers
// kept in locals are those needed again as parents.
void RegisterClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptRegisterEnum<HideFlags>(image, kNs, "HideFlags");
    // Precedes Object, whose m_TevloRuntimeReferenceData field has this type. It is registered
    // without a parent class.
    ScriptClassBuilder<ScriptReferenceData>(image, kNs, "ReferenceData", nullptr)
        .Field("instanceID", &ScriptReferenceData::instanceID)
        .Field("cachedPtr", &ScriptReferenceData::cachedPtr);

    // Root of the wrappers for engine objects. Both instance and static members go through the
    // same Method call; the static ones, such as op_Equality, take their operands as plain
    // parameters.
    ScriptClass* object = ScriptClassBuilder<Object>(image, kNs, "Object", corlib.objectClass)
        .Field("m_TevloRuntimeReferenceData", &ScriptEngineObject::m_TevloRuntimeReferenceData, kScriptFieldPrivate)
        .Method<&Object::get_name>("get_name")
        .Method<&Object::set_name>("set_name")
        .Method<&Object::set_hideFlags>("set_hideFlags")
        .Method<&Object::ToString>("ToString", kVirtual)
        .Method<&Object::GetInstanceID>("GetInstanceID")
        .Method<&Object::GetHashCode>("GetHashCode", kVirtual)
        .Method<&Object::Equals>("Equals", kVirtual)
        .Method<&Object::CompareBaseObjects>("CompareBaseObjects")
        .Method<&Object::op_Equality>("op_Equality")
        .Method<&Object::op_Inequality>("op_Inequality")
        .Method<&Object::op_Implicit>("op_Implicit")
        .Method<&Object::CompareBaseObjectsInternal>("CompareBaseObjectsInternal")
        .Method<&Object::CheckNullArgument>("CheckNullArgument");
    ScriptClass* component = ScriptClassBuilder<Component>(image, kNs, "Component", object)
        .Method<&Component::get_transform>("get_transform")
        .Method<&Component::get_gameObject>("get_gameObject")
        .Method<&Component::InternalGetTransform>("InternalGetTransform")
        .Method<&Component::InternalGetGameObject>("InternalGetGameObject");
    // Adds no members of its own, but the pointer is needed as a parent for MonoBehaviour and for
    // the 2D physics classes.
    ScriptClass* behaviour = ScriptClassBuilder<Behaviour>(image, kNs, "Behaviour", component);
    ScriptClassBuilder<MonoBehaviour>(image, kNs, "MonoBehaviour", behaviour).Method<&MonoBehaviour::Construct>(".ctor");
    ScriptClassBuilder<Transform>(image, kNs, "Transform", component);
    // The two constructors share the name ".ctor" and differ in their parameters: none, or the
    // name string. Passing class flags replaces the default, so Public is spelled out beside
    // Sealed.
    ScriptClassBuilder<GameObject>(image, kNs, "GameObject", object, kScriptClassPublic | kScriptClassSealed)
        .Method<&GameObject::Construct>(".ctor")
        .Method<&GameObject::ConstructWithName>(".ctor")
        .Method<&GameObject::get_transform>("get_transform")
        .Method<&GameObject::Internal_CreateGameObject>("Internal_CreateGameObject");
    // CreateInstance is registered twice as well, once taking a class name string and once a type
    // object. The second forwards to the private CreateInstanceFromType.
    ScriptClassBuilder<ScriptableObject>(image, kNs, "ScriptableObject", object)
        .Method<&ScriptableObject::Construct>(".ctor")
        .Method<&ScriptableObject::Internal_CreateScriptableObject>("Internal_CreateScriptableObject", kScriptMethodPrivate)
        .Method<&ScriptableObject::CreateInstance>("CreateInstance")
        .Method<&ScriptableObject::CreateInstanceOfType>("CreateInstance")
        .Method<&ScriptableObject::CreateInstanceFromType>("CreateInstanceFromType", kScriptMethodPrivate);
    ScriptClassBuilder<TextAsset>(image, kNs, "TextAsset", object)
        .Method<&TextAsset::get_text>("get_text")
        .Method<&TextAsset::get_bytes>("get_bytes");
    // Derives from the core library's object class, not from the engine Object, so it has no
    // reference data. Equality and hash code rest on m_Ptr alone.
    ScriptClassBuilder<TrackedReference>(image, kNs, "TrackedReference", corlib.objectClass)
        .Field("m_Ptr", &TrackedReference::m_Ptr, kScriptFieldPrivate)
        .Method<&TrackedReference::op_Equality>("op_Equality")
        .Method<&TrackedReference::op_Inequality>("op_Inequality")
        .Method<&TrackedReference::Equals>("Equals", kVirtual)
        .Method<&TrackedReference::GetHashCode>("GetHashCode", kVirtual);
    ScriptClassBuilder<WWW>(image, kNs, "WWW", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        .Field("m_Ptr", &WWW::m_Ptr, kScriptFieldPrivate);
    // Parent of the five classes up to Coroutine.
    ScriptClass* yield = ScriptClassBuilder<YieldInstruction>(image, kNs, "YieldInstruction", corlib.objectClass);
    ScriptClassBuilder<WaitForSeconds>(image, kNs, "WaitForSeconds", yield, kScriptClassPublic | kScriptClassSealed)
        .Field("m_Seconds", &WaitForSeconds::m_Seconds, kScriptFieldPrivate)
        .Method<&WaitForSeconds::Construct>(".ctor");
    ScriptClassBuilder<WaitForFixedUpdate>(image, kNs, "WaitForFixedUpdate", yield, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<WaitForEndOfFrame>(image, kNs, "WaitForEndOfFrame", yield, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<AsyncOperation>(image, kNs, "AsyncOperation", yield).Field("m_Ptr", &AsyncOperation::m_Ptr, kScriptFieldPrivate);
    // Finalize is a protected virtual in the core library, hence the Family flag here in place of
    // kVirtual, which is public.
    ScriptClassBuilder<Coroutine>(image, kNs, "Coroutine", yield, kScriptClassPublic | kScriptClassSealed)
        .Method<&Coroutine::ReleaseCoroutine>("ReleaseCoroutine", kScriptMethodPrivate)
        .Method<&Coroutine::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual)
        .Field("m_Ptr", &Coroutine::m_Ptr, kScriptFieldPrivate);
    ScriptClassBuilder<SetupCoroutine>(image, kNs, "SetupCoroutine", corlib.objectClass)
        .Method<&SetupCoroutine::Construct>(".ctor")
        .Method<&SetupCoroutine::InvokeMember>("InvokeMember")
        .Method<&SetupCoroutine::InvokeStatic>("InvokeStatic");
    // Deriving from the core exception class lets scripts catch it as a System.Exception.
    ScriptClassBuilder<TevloException>(image, kNs, "TevloException", corlib.exceptionClass)
        .Field("tevloStackTrace", &TevloException::tevloStackTrace, kScriptFieldPrivate)
        .Method<&TevloException::Construct>(".ctor");
    // Has to follow Component and Behaviour, which it receives as parent classes.
    RegisterPhysics2DScriptClasses(image, component, behaviour);
    RegisterMathClasses(image);
}

// Null until a registration has succeeded; from then on it is the result of each further call.
ScriptImage* g_Image = nullptr;
} // namespace

// Can be called repeatedly: after a success the same image comes back and nothing is registered
// again. After a failure the image stays null, so the next call tries once more.
ScriptImage* RegisterTevloEngineAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly("TevloEngine.dll", &RegisterClasses, &error);
    // The failure is logged, not thrown, and the caller receives null.
    if (g_Image == nullptr)
        ErrorString(std::string("TevloEngine.dll could not be registered: ") + error.c_str());
    return g_Image;
}
