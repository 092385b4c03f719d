// The registration function of "TevloEngine.dll": its classes, fields and
// methods in declaration order.
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "Platform/ScriptRuntime/ScriptCompilerAttributes.h"
#include "Platform/ScriptRuntime/ScriptImageRecords.h"
#include "ScriptApi/Player/DisplayScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Player/UserAuthorizationDialog.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/Rendering/SkinnedLineScriptClasses.h"
#include "ScriptApi/Physics/ClothScriptClasses.h"
#include "ScriptApi/Services/PlatformServicesApi.h"
#include "ScriptApi/Player/SendMouseEvents.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "ScriptApi/Core/NetworkScriptClasses.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Core/WWWForm.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Maths/MathAssembly.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Terrain/TerrainScriptClasses.h"
#include "ScriptApi/UI/UIScriptClasses.h"
#include "ScriptApi/Rendering/ProceduralScriptClasses.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Physics/NavigationScriptClasses.h"
#include "ScriptApi/Services/SocialScriptClasses.h"
#include "ScriptApi/Services/SocialLeaderboardScriptClasses.h"
#include "ScriptApi/Services/SocialRecordScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

namespace
{
using namespace TevloEngine;
const char* const kNs = "TevloEngine";
constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
// The value is copied out of the constexpr member because the literal field row below registers
// the address of a variable. As a signed 32-bit number, 0x80004003 reads -2147467261.
int32_t s_TevloExceptionResult = TevloException::Result;

// The constructor of classes whose objects hold nothing until the engine
// fills them: the base's only.
void ConstructNothing(ScriptObject*) {}

// ---- The generic members' one body each: T comes from the method's
// instance, as the templates take it from their argument.
ScriptClass* T0(const ScriptMethod* m) { return m->genericArguments[0]; }
// The engine calls search by type object, while the conversions of their results take the class,
// so the bodies below use both forms of T.
ScriptTypeObject* TypeOfT0(const ScriptMethod* m) { return TypeObjectOfClass(T0(m)); }
// The receiver of a generic body, checked for null before any member is reached. C is the caller's
// choice and is not tested here, so each body must name the class it is registered on.
template<class C>
C* Self(void* self)
{
    // The pointer goes back to ScriptObject before it is narrowed to C, because the casts down the
    // object layout start from that base.
    return ScriptNullCheck(static_cast<C*>(static_cast<ScriptObject*>(self)));
}
// A bool argument arrives as a pointer to its value, whereas a reference argument is the object
// pointer itself. That is why the bodies below cast list arguments directly but read flags through
// here.
bool BoolArgument(void* arg)
{
    // One byte is copied and compared with zero instead of being read as a C++ bool, which may
    // only hold 0 or 1. A byte of 2 therefore still gives true.
    unsigned char byte = 0;
    std::memcpy(&byte, ScriptNullCheck(arg), 1);
    return byte != 0;
}

// One body serves every T: the method instance passed as m carries the type argument. For
// GetComponent<Camera>, T0 is Camera, the engine searches by Camera's type object, and the result
// comes back as a Camera or as null.
ScriptObject* GameObjectGetComponentT(const ScriptMethod* m, void* self, void**)
{
    // The frame is constructed before the receiver is checked, so it spans both the null check and
    // the engine call. The other generic bodies keep the same order.
    ScriptStackFrame frame(m);
    return AsClassOrNull(Self<GameObject>(self)->GetComponent(TypeOfT0(m)), T0(m));
}
// Goes through the overload that takes a type object, not the one that takes a class name. A
// result that is not a T comes back as null instead of raising.
ScriptObject* GameObjectAddComponentT(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    return AsClassOrNull(Self<GameObject>(self)->AddComponent(TypeOfT0(m)), T0(m));
}
ScriptObject* GameObjectGetComponentsT(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    // The flags read: typed array yes, recursive no, include inactive yes, reverse no. The result
    // is checked against T[], the same class that ReturnsArrayOfT0 declares as the return type, so
    // the signature and the object agree.
    return AsClassChecked(Self<GameObject>(self)->GetComponentsInternal(TypeOfT0(m), true, false, true, false), ArrayClassOf(T0(m)));
}
// Fills the caller's list instead of making an array. The script method returns void, so the body
// hands back null.
ScriptObject* GameObjectGetComponentsListT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // T is passed twice, as the type to search for and as the list's element type, because the
    // parameter is declared as List<T>. Recursion is off and inactive components are included.
    Self<GameObject>(self)->GetComponentsForListInternal(TypeOfT0(m), TypeOfT0(m), false, true, false, static_cast<ScriptObject*>(args[0]));
    return nullptr;
}
// The argument order follows the registered signature {boolean, T}: args[0] points to the flag and
// args[1] is the list. Changing one side without the other would read a list as a bool.
ScriptObject* GameObjectGetComponentsInChildrenT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // Recursive is on and reverse is off, which selects the walk down the children. Whether
    // inactive objects count is left to the caller.
    Self<GameObject>(self)->GetComponentsForListInternal(TypeOfT0(m), TypeOfT0(m), true, BoolArgument(args[0]), false,
        static_cast<ScriptObject*>(args[1]));
    return nullptr;
}
ScriptObject* GameObjectGetComponentsInParentT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // This differs from the children's form in the last flag alone: reverse is true, which turns
    // the recursive search towards the parents.
    Self<GameObject>(self)->GetComponentsForListInternal(TypeOfT0(m), TypeOfT0(m), true, BoolArgument(args[0]), true,
        static_cast<ScriptObject*>(args[1]));
    return nullptr;
}
// Asks the component itself, whose internal call then searches the game object it sits on. A
// component without a game object raises there rather than answering null.
ScriptObject* ComponentGetComponentT(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    return AsClassOrNull(Self<Component>(self)->GetComponent(TypeOfT0(m)), T0(m));
}
ScriptObject* ComponentGetComponentsT(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    // No flags are passed here because the component's internal call fixes them itself, to the
    // same four values that the GameObject form spells out.
    return AsClassChecked(Self<Component>(self)->GetComponentsWithCorrectReturnType(TypeOfT0(m)), ArrayClassOf(T0(m)));
}
ScriptObject* ComponentGetComponentsListT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // The component's version of this call has no reverse parameter, so there is one flag fewer
    // than in the GameObject bodies. Its binding supplies false for it.
    Self<Component>(self)->GetComponentsForListInternal(TypeOfT0(m), TypeOfT0(m), false, true, static_cast<ScriptObject*>(args[0]));
    return nullptr;
}
// Shared by the two overloads below. The search is handed to the component's game object, so there
// are two null checks: one for the component and one for the game object, since get_gameObject can
// answer null.
void ComponentsInChildren(const ScriptMethod* m, void* self, bool includeInactive, void* list)
{
    ScriptNullCheckObject(Self<Component>(self)->get_gameObject())
        ->GetComponentsForListInternal(TypeOfT0(m), TypeOfT0(m), true, includeInactive, false, static_cast<ScriptObject*>(list));
}
ScriptObject* ComponentGetComponentsInChildrenListT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // This overload has no flag, so args[0] is already the list and inactive objects are left out.
    ComponentsInChildren(m, self, false, args[0]);
    return nullptr;
}
ScriptObject* ComponentGetComponentsInChildrenT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // Here the flag comes first, which moves the list to args[1].
    ComponentsInChildren(m, self, BoolArgument(args[0]), args[1]);
    return nullptr;
}
// The method is static, so the receiver is ignored and only m matters.
ScriptObject* ScriptableObjectCreateInstanceT(const ScriptMethod* m, void*, void**)
{
    ScriptStackFrame frame(m);
    // Unlike the component lookups, this uses the checked conversion: an instance of another class
    // raises instead of quietly becoming null.
    return AsClassChecked(ScriptableObject::CreateInstanceFromType(TypeOfT0(m)), T0(m));
}

// Types of the instances built from T: T[] results and List<T> parameters.
void ReturnsArrayOfT0(ScriptMethod* instance) { instance->returnType = ArrayClassOf(instance->genericArguments[0])->byValType; }
// Runs on an instance once its type arguments are known. The rows below put a bare T where the
// list belongs, and this replaces it with List<T>.
void LastParameterListOfT0(ScriptMethod* instance)
{
    // Only the last parameter changes, so {boolean, T} with T = Camera becomes (bool,
    // List<Camera>) and {T} becomes (List<Camera>). The row must declare at least one parameter,
    // with the list at the end.
    instance->parameters.back() = ScriptGetGenericListClass(instance->genericArguments[0])->byValType;
}

// Builds the classes of the image in an order that matters: a base class must exist before a class
// that names it, and a class found by name must be registered above the lookup. Pointers to the
// common bases are kept in locals and passed to the modules' own registration functions.
void RegisterClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    // The flags record marks the values as combinable bits. HideAndDontSave is 13 = 1 + 4 + 8,
    // that is HideInHierarchy, DontSave and NotEditable, with HideInInspector (2) not set.
    AddClassRecord(ScriptRegisterEnum<HideFlags>(image, kNs, "HideFlags",
        {{"None", HideFlags::None}, {"HideInHierarchy", HideFlags::HideInHierarchy}, {"HideInInspector", HideFlags::HideInInspector},
            {"DontSave", HideFlags::DontSave}, {"NotEditable", HideFlags::NotEditable}, {"HideAndDontSave", HideFlags::HideAndDontSave}}),
        FlagsRecord());
    // Registered ahead of Object, which embeds this structure as its wrapper field. The instance
    // ID and the cached pointer are what Object reads to answer without an engine call.
    ScriptClassBuilder<ScriptReferenceData>(image, kNs, "ReferenceData", nullptr)
        .Field("instanceID", &ScriptReferenceData::instanceID)
        .Field("cachedPtr", &ScriptReferenceData::cachedPtr);

    // Attribute classes first: every class below may carry records.
    RegisterAttributeClasses(image);
    // Objects thrown that are not exceptions reach catch blocks wrapped.
    ScriptImageAddRecord(image, ScriptRuntimeCompatibilityRecord(true));
    // The interface belongs to the core library and gets no builder here, so its slot is filled by
    // hand. This comes before the MonoBehaviour and Transform rows, whose signatures use
    // IEnumeratorObject.
    ScriptClassSlot<IEnumeratorObject>::klass = corlib.enumeratorInterface;
    using Rule = TevloEngineInternal::TypeInferenceRules;
    // The type parameter of the generic members, and their other types.
    const ScriptType T = ScriptMakeGenericParameterType(0);
    // Generic rows spell out their parameter and return types, so void and bool are needed as
    // script types.
    const ScriptType none = ScriptMakeType<void>();
    const ScriptType boolean = ScriptMakeType<bool>();

    // The member list expands to method rows here and to declarations in the header, so a member
    // is added or moved in the list alone. Its records name their rules through the Rule alias,
    // which must stay in scope above. The level-loading rows come second to keep the declaration
    // order.
    ScriptClass* object = ScriptClassBuilder<Object>(image, kNs, "Object", corlib.objectClass)
        .Field("m_TevloRuntimeReferenceData", &ScriptEngineObject::m_TevloRuntimeReferenceData, kScriptFieldPrivate)
        TEVLO_OBJECT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        TEVLO_OBJECT_LEVEL_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // A generic row gives the name, the flags, the number of type parameters, the parameter types,
    // the return type and the body. Rows whose signature contains T[] or List<T> add a function
    // that corrects each instance; the plain GetComponent needs none because it returns T itself.
    ScriptClass* component = ScriptClassBuilder<Component>(image, kNs, "Component", object)
        TEVLO_COMPONENT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .GenericMethod("GetComponent", kScriptMethodPublic, 1, {}, T, &ComponentGetComponentT)
        .GenericMethod("GetComponents", kScriptMethodPublic, 1, {}, T, &ComponentGetComponentsT, &ReturnsArrayOfT0)
        .GenericMethod("GetComponents", kScriptMethodPublic, 1, {T}, none, &ComponentGetComponentsListT, &LastParameterListOfT0)
        .GenericMethod("GetComponentsInChildren", kScriptMethodPublic, 1, {T}, none, &ComponentGetComponentsInChildrenListT,
            &LastParameterListOfT0)
        .GenericMethod("GetComponentsInChildren", kScriptMethodPublic, 1, {boolean, T}, none, &ComponentGetComponentsInChildrenT,
            &LastParameterListOfT0);
    // Kept in a local because MonoBehaviour and many of the modules registered further down derive
    // from it.
    ScriptClass* behaviour = ScriptClassBuilder<Behaviour>(image, kNs, "Behaviour", component)
        TEVLO_BEHAVIOUR_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<MonoBehaviour>(image, kNs, "MonoBehaviour", behaviour)
        TEVLO_MONO_BEHAVIOUR_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Transform brings its own enumerator class, so its module registers both. It needs only
    // Component as the base.
    RegisterTransformClass(image, component);
    // GameObject derives from Object, not from Component, so it repeats the generic accessors with
    // bodies of its own. Both GetComponentsInChildren and GetComponentsInParent take the flag
    // first and the list last.
    ScriptClassBuilder<GameObject>(image, kNs, "GameObject", object, kScriptClassPublic | kScriptClassSealed)
        TEVLO_GAME_OBJECT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .GenericMethod("GetComponent", kScriptMethodPublic, 1, {}, T, &GameObjectGetComponentT)
        .GenericMethod("AddComponent", kScriptMethodPublic, 1, {}, T, &GameObjectAddComponentT)
        .GenericMethod("GetComponents", kScriptMethodPublic, 1, {}, T, &GameObjectGetComponentsT, &ReturnsArrayOfT0)
        .GenericMethod("GetComponents", kScriptMethodPublic, 1, {T}, none, &GameObjectGetComponentsListT, &LastParameterListOfT0)
        .GenericMethod("GetComponentsInChildren", kScriptMethodPublic, 1, {boolean, T}, none, &GameObjectGetComponentsInChildrenT,
            &LastParameterListOfT0)
        .GenericMethod("GetComponentsInParent", kScriptMethodPublic, 1, {boolean, T}, none, &GameObjectGetComponentsInParentT,
            &LastParameterListOfT0);
    // CreateInstance<T> carries the static flag, matching a body that ignores its receiver.
    ScriptClassBuilder<ScriptableObject>(image, kNs, "ScriptableObject", object)
        TEVLO_SCRIPTABLE_OBJECT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .GenericMethod("CreateInstance", kScriptMethodPublic | kScriptMethodStatic, 1, {}, T, &ScriptableObjectCreateInstanceT);
    ScriptClassBuilder<TextAsset>(image, kNs, "TextAsset", object)
        TEVLO_TEXT_ASSET_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<AssetBundle>(image, kNs, "AssetBundle", object, kScriptClassPublic | kScriptClassSealed)
        TEVLO_ASSET_BUNDLE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Resources>(image, kNs, "Resources", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        TEVLO_RESOURCES_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Derives from the core object class, since it has a pointer to an engine record rather than
    // Object's wrapper field. The field record applies to m_Ptr, the field added just before it.
    ScriptClassBuilder<TrackedReference>(image, kNs, "TrackedReference", corlib.objectClass)
        .Field("m_Ptr", &TrackedReference::m_Ptr, kScriptFieldPrivate)
        .FieldRecord(NotRenamedRecord())
        .Method<&TrackedReference::op_Equality>("op_Equality")
        .Method<&TrackedReference::op_Inequality>("op_Inequality")
        .Method<&TrackedReference::Equals>("Equals", kVirtual)
        .Method<&TrackedReference::GetHashCode>("GetHashCode", kVirtual);
    ScriptClassBuilder<CacheIndex>(image, kNs, "CacheIndex", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        .Record(ObsoleteRecord("this API is not for public use."));
    ScriptRegisterEnum<AudioType>(image, kNs, "AudioType", {{"UNKNOWN", AudioType::UNKNOWN}});
    ScriptClassBuilder<WWW>(image, kNs, "WWW", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        .Interface(corlib.disposableInterface)
        .Field("m_Ptr", &WWW::m_Ptr, kScriptFieldPrivate)
        TEVLO_WWW_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    RegisterWWWFormClasses(image);
    RegisterNetworkScriptClasses(image);
    // The common base of the waits, of AsyncOperation and of Coroutine. Each of them registers its
    // own constructor, so none relies on finding this one.
    ScriptClass* yield = ScriptClassBuilder<YieldInstruction>(image, kNs, "YieldInstruction", corlib.objectClass)
        .SelfMethod<&ConstructNothing>(".ctor");
    // The one wait with state: new WaitForSeconds(2) stores 2 in m_Seconds. The other two are told
    // apart by their class alone.
    ScriptClassBuilder<WaitForSeconds>(image, kNs, "WaitForSeconds", yield, kScriptClassPublic | kScriptClassSealed)
        .Field("m_Seconds", &WaitForSeconds::m_Seconds, kScriptFieldPrivate)
        .Method<&WaitForSeconds::Construct>(".ctor");
    ScriptClassBuilder<WaitForFixedUpdate>(image, kNs, "WaitForFixedUpdate", yield, kScriptClassPublic | kScriptClassSealed)
        .SelfMethod<&ConstructNothing>(".ctor");
    ScriptClassBuilder<WaitForEndOfFrame>(image, kNs, "WaitForEndOfFrame", yield, kScriptClassPublic | kScriptClassSealed)
        .SelfMethod<&ConstructNothing>(".ctor");
    // The finalizer is registered as virtual and visible to the family only. The class pointer is
    // kept as the base of the three request classes below.
    ScriptClass* operation = ScriptClassBuilder<AsyncOperation>(image, kNs, "AsyncOperation", yield)
        .Field("m_Ptr", &AsyncOperation::m_Ptr, kScriptFieldPrivate)
        .FieldRecord(NotRenamedRecord())
        .SelfMethod<&ConstructNothing>(".ctor")
        TEVLO_ASYNC_OPERATION_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Method<&AsyncOperation::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual);
    ScriptClassBuilder<ResourceRequest>(image, kNs, "ResourceRequest", operation, kScriptClassPublic | kScriptClassSealed)
        .Field("m_Path", &ResourceRequest::m_Path, kScriptFieldFamily)
        .Field("m_Type", &ResourceRequest::m_Type, kScriptFieldFamily)
        .SelfMethod<&ConstructNothing>(".ctor")
        .Method<&ResourceRequest::get_asset>("get_asset");
    ScriptClassBuilder<AssetBundleCreateRequest>(image, kNs, "AssetBundleCreateRequest", operation, kScriptClassPublic | kScriptClassSealed)
        .SelfMethod<&ConstructNothing>(".ctor")
        TEVLO_ASSET_BUNDLE_CREATE_REQUEST_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Holds the bundle in addition to the path and type that ResourceRequest also has, so that
    // get_asset has all three at hand.
    ScriptClassBuilder<AssetBundleRequest>(image, kNs, "AssetBundleRequest", operation, kScriptClassPublic | kScriptClassSealed)
        .Field("m_AssetBundle", &AssetBundleRequest::m_AssetBundle, kScriptFieldFamily)
        .Field("m_Path", &AssetBundleRequest::m_Path, kScriptFieldFamily)
        .Field("m_Type", &AssetBundleRequest::m_Type, kScriptFieldFamily)
        .SelfMethod<&ConstructNothing>(".ctor")
        .Method<&AssetBundleRequest::get_asset>("get_asset");
    // The object's m_Ptr holds the engine's coroutine record. The finalizer among these rows
    // releases that record and skips the call when the pointer is already null.
    ScriptClassBuilder<Coroutine>(image, kNs, "Coroutine", yield, kScriptClassPublic | kScriptClassSealed)
        .SelfMethod<&ConstructNothing>(".ctor")
        TEVLO_COROUTINE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW)
        .Field("m_Ptr", &Coroutine::m_Ptr, kScriptFieldPrivate);
    ScriptClassBuilder<SetupCoroutine>(image, kNs, "SetupCoroutine", corlib.objectClass)
        .Method<&SetupCoroutine::Construct>(".ctor")
        .Method<&SetupCoroutine::InvokeMember>("InvokeMember")
        .Method<&SetupCoroutine::InvokeStatic>("InvokeStatic");
    // Four C++ functions share the script name .ctor and are told apart by their parameters. The
    // one for serialization is visible to the family only.
    ScriptClassBuilder<TevloException>(image, kNs, "TevloException", corlib.exceptionClass)
        .StaticField("Result", &s_TevloExceptionResult, kScriptFieldPrivate | kScriptFieldLiteral)
        .Field("tevloStackTrace", &TevloException::tevloStackTrace, kScriptFieldPrivate)
        .Method<&TevloException::Construct>(".ctor")
        .Method<&TevloException::ConstructWithMessage>(".ctor")
        .Method<&TevloException::ConstructWithInner>(".ctor")
        .Method<&TevloException::ConstructSerialized>(".ctor", kScriptMethodFamily);
    RegisterTextureScriptClasses(image, object, behaviour);
    RegisterMeshScriptClasses(image, object, component);
    RegisterMaterialScriptClasses(image, object);
    // Material and Texture are looked up by name because their modules' results are not kept here.
    // Both calls must therefore stay below the texture and material registrations.
    RegisterProceduralScriptClasses(image, object, ScriptClassFromName(image, "TevloEngine", "Material"),
                                    ScriptClassFromName(image, "TevloEngine", "Texture"));
    RegisterRendererScriptClasses(image, object, component);
    // Needs the renderer module to have run just before, as Renderer is found by name. The cloth
    // and particle calls further down depend on it in the same way.
    RegisterSkinnedLineScriptClasses(image, ScriptClassFromName(image, "TevloEngine", "Renderer"));
    RegisterClothScriptClasses(image, behaviour, ScriptClassFromName(image, "TevloEngine", "Renderer"));
    RegisterCameraScriptClasses(image, behaviour);
    RegisterDisplayScriptClasses(image);
    RegisterTextScriptClasses(image, object, component);
    // ScriptableObject was registered above without keeping its pointer, so it is looked up.
    // MonoBehaviour is fetched the same way for the calls that need it.
    RegisterIMGUIScriptClasses(image, object, ScriptClassFromName(image, "TevloEngine", "ScriptableObject"));
    RegisterUserAuthorizationDialogClass(image, ScriptClassFromName(image, "TevloEngine", "MonoBehaviour"));
    RegisterPhysics2DScriptClasses(image, component, behaviour);
    RegisterInputTimePrefsClasses(image);
    RegisterPhysicsScriptClasses(image, object, component);
    RegisterNavigationScriptClasses(image, behaviour);
    RegisterAudioScriptClasses(image, object, behaviour);
    RegisterParticleScriptClasses(image, component, ScriptClassFromName(image, "TevloEngine", "Renderer"));
    RegisterTerrainScriptClasses(image, object, ScriptClassFromName(image, "TevloEngine", "MonoBehaviour"));
    RegisterUIScriptClasses(image, behaviour, component);
    RegisterAnimatorScriptClasses(image, object, behaviour);
    RegisterMathClasses(image);
    RegisterApplicationScriptClasses(image);
    RegisterSendMouseEventsClasses(image);
    RegisterPlatformServicesClasses(image);
    SocialPlatforms::GameCenter::RegisterSocialScriptClasses(image);
    SocialPlatforms::GameCenter::RegisterSocialRecordScriptClasses(image);
    SocialPlatforms::GameCenter::RegisterSocialLeaderboardScriptClasses(image);
    Events::RegisterEventScriptClasses(image);
}

// Set by the first successful registration and returned from then on. It stays null after a
// failure.
ScriptImage* g_Image = nullptr;
} // namespace

// Hands RegisterClasses to the runtime, which gives it the image to fill, and remembers the
// result.
ScriptImage* RegisterTevloEngineAssembly()
{
    // A second call returns the same image, so the classes are not registered twice. After a
    // failure the pointer is still null, and the next call tries again.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly("TevloEngine.dll", &RegisterClasses, &error);
    // A failure is logged with the runtime's reason and null is returned, so the caller has to
    // test the result.
    if (g_Image == nullptr)
        ErrorString(std::string("TevloEngine.dll could not be registered: ") + error.c_str());
    return g_Image;
}
