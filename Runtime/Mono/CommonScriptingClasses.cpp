/*
 * Fills a table of managed class and method handles from one constant list of rows, so that engine
 * code reaches a managed type through a field instead of a name. Each row holds its target slot as
 * a pointer to member and the kind of lookup, and InitializeCommonScriptingClasses runs the rows
 * in order. A failed lookup leaves its slot null, with or without an error, and the remaining rows
 * still run. Readers go through GetCommonScriptingClasses, which falls back to an empty table
 * without a manager, so a slot needs a null test before use.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"
#include <cstdio>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"

namespace
{
using Table = CommonScriptingClasses;
using ClassSlot = ScriptingClassPtr Table::*;
using MethodSlot = ScriptingMethodPtr Table::*;

// Selects both how a row is looked up and which slot it fills: the first three kinds write
// classSlot, the last two methodSlot.
enum Lookup
{
    kChecked,       // engine type, error when missing
    kQuiet,         // silently none
    kEngineClass,   // through the engine-class lookup with its own message
    kMethod,        // engine method, error when missing
    // Used for methods whose class is itself looked up quietly, such as ADBannerView, so that a
    // missing class does not bring an error for each of its methods.
    kMethodQuiet,
};

constexpr const char* kEngine = "TevloEngine.dll";
constexpr const char* kCorlib = "mscorlib.dll";
// The namespace given to every row built by C, Q or M; types in nested namespaces need CN.
constexpr const char* kNs = "TevloEngine";

// One row of the list. Exactly one of the two slots is set, and it must suit the lookup kind,
// because the loader writes through that slot without testing it. The helpers below keep this
// pairing, so rows are built with them and not by hand.
struct Entry
{
    Lookup lookup;
    const char* assembly;
    const char* nameSpace;
    const char* className;
    // Null in class rows.
    const char* methodName;
    // A pointer to member names a field without naming a table, so the constant list can fill
    // whichever table the caller passes.
    ClassSlot classSlot;
    MethodSlot methodSlot;
};

// The lookup argument may only be one of the class kinds here, since methodSlot is left null.
constexpr Entry C(ClassSlot slot, const char* name, Lookup lookup = kChecked)
{
    return {lookup, kEngine, kNs, name, nullptr, slot, nullptr};
}
// For types that may be absent: the slot stays null and nothing is logged, so code using it has to
// expect null.
constexpr Entry Q(ClassSlot slot, const char* name) { return C(slot, name, kQuiet); }
constexpr Entry CN(ClassSlot slot, const char* nameSpace, const char* name, Lookup lookup = kChecked)
{
    return {lookup, kEngine, nameSpace, name, nullptr, slot, nullptr};
}
// Core library types are always looked up as checked; there is no quiet form.
constexpr Entry Corlib(ClassSlot slot, const char* nameSpace, const char* name)
{
    return {kChecked, kCorlib, nameSpace, name, nullptr, slot, nullptr};
}
// Takes only kMethod or kMethodQuiet, since classSlot is left null. The class is found by name
// again, so a method row does not depend on the row of its class.
constexpr Entry M(MethodSlot slot, const char* className, const char* method, Lookup lookup = kMethod)
{
    return {lookup, kEngine, kNs, className, method, nullptr, slot};
}
constexpr Entry CorlibMethod(MethodSlot slot, const char* nameSpace, const char* className, const char* method)
{
    return {kMethod, kCorlib, nameSpace, className, method, nullptr, slot};
}

// Rows run from top to bottom. Most do not depend on each other, but System.Single has to stay
// above System.Enum, because the step tied to the Enum row builds the float array class from the
// systemSingle slot. Removing the Enum row would also leave floatSingleArray unset.
const Entry kEntries[] = {
    C(&Table::monoBehaviour, "MonoBehaviour"), C(&Table::component, "Component"),
    C(&Table::scriptableObject, "ScriptableObject"), C(&Table::vector2, "Vector2"), C(&Table::vector3, "Vector3"),
    C(&Table::vector4, "Vector4"), C(&Table::rect, "Rect"), C(&Table::rectOffset, "RectOffset"),
    C(&Table::quaternion, "Quaternion"), C(&Table::matrix4x4, "Matrix4x4"), C(&Table::bounds, "Bounds"),
    C(&Table::resolution, "Resolution"), C(&Table::particle, "Particle"), C(&Table::color, "Color"),
    C(&Table::color32, "Color32"), Q(&Table::raycastHit, "RaycastHit"), Q(&Table::raycastHit2D, "RaycastHit2D"),
    Q(&Table::animationState, "AnimationState"), Q(&Table::collider, "Collider"), C(&Table::camera, "Camera"),
    C(&Table::renderTexture, "RenderTexture"), C(&Table::layerMask, "LayerMask"),
    C(&Table::waitForSeconds, "WaitForSeconds"), C(&Table::waitForFixedUpdate, "WaitForFixedUpdate"),
    C(&Table::waitForEndOfFrame, "WaitForEndOfFrame"), C(&Table::characterInfo, "CharacterInfo"),

    M(&Table::fontInvokeTextureRebuilt, "Font", "InvokeTextureRebuilt_Internal"),

    Q(&Table::www, "WWW"), Q(&Table::mesh, "Mesh"), C(&Table::coroutine, "Coroutine"), Q(&Table::collision, "Collision"),
    Q(&Table::contactPoint, "ContactPoint"), Q(&Table::controllerColliderHit, "ControllerColliderHit"),
    Q(&Table::collision2D, "Collision2D"), Q(&Table::contactPoint2D, "ContactPoint2D"), C(&Table::engineObject, "Object"),
    C(&Table::event, "Event"), C(&Table::serializeField, "SerializeField"),
    C(&Table::serializePrivateVariables, "SerializePrivateVariables", kEngineClass),
    C(&Table::hideInInspector, "HideInInspector", kEngineClass),
    CN(&Table::formerlySerializedAsAttribute, "TevloEngine.Serialization", "FormerlySerializedAsAttribute", kQuiet),
    C(&Table::iSerializationCallbackReceiver, "ISerializationCallbackReceiver"),

    M(&Table::onBeforeSerialize, "ISerializationCallbackReceiver", "OnBeforeSerialize"),
    M(&Table::onAfterDeserialize, "ISerializationCallbackReceiver", "OnAfterDeserialize"),

    Q(&Table::rpc, "RPC"), Q(&Table::hostData, "HostData"), Q(&Table::bitStream, "BitStream"),
    Q(&Table::networkPlayer, "NetworkPlayer"), Q(&Table::networkViewID, "NetworkViewID"),
    Q(&Table::networkMessageInfo, "NetworkMessageInfo"), C(&Table::guiStyle, "GUIStyle"),
    C(&Table::textGenerator, "TextGenerator"), C(&Table::animationCurve, "AnimationCurve"),
    C(&Table::boneWeight, "BoneWeight"), Q(&Table::terrain, "Terrain"), Q(&Table::detailPrototype, "DetailPrototype"),
    Q(&Table::treePrototype, "TreePrototype"), Q(&Table::treeInstance, "TreeInstance"),
    Q(&Table::splatPrototype, "SplatPrototype"), C(&Table::animationEvent, "AnimationEvent"),
    C(&Table::assetBundleRequest, "AssetBundleRequest"), Q(&Table::resourceRequest, "ResourceRequest"),
    C(&Table::asyncOperation, "AsyncOperation"), C(&Table::assetBundleCreateRequest, "AssetBundleCreateRequest"),
    C(&Table::cacheIndex, "CacheIndex"), Q(&Table::cachedFile, "CachedFile"), C(&Table::keyframe, "Keyframe"),
    C(&Table::event, "Event"), Q(&Table::imageEffectOpaque, "ImageEffectOpaque"),
    Q(&Table::imageEffectTransformsToLDR, "ImageEffectTransformsToLDR"),

    Corlib(&Table::iEnumerator, "System.Collections", "IEnumerator"), Corlib(&Table::systemObject, "System", "Object"),
    Corlib(&Table::systemString, "System", "String"), Corlib(&Table::systemInt32, "System", "Int32"),
    Corlib(&Table::systemInt64, "System", "Int64"), Corlib(&Table::systemSingle, "System", "Single"),
    Corlib(&Table::systemDouble, "System", "Double"), Corlib(&Table::systemByte, "System", "Byte"),
    Corlib(&Table::systemIntPtr, "System", "IntPtr"), Corlib(&Table::systemUInt16, "System", "UInt16"),
    Corlib(&Table::systemUInt32, "System", "UInt32"), Corlib(&Table::systemInt16, "System", "Int16"),
    Corlib(&Table::systemBoolean, "System", "Boolean"), Corlib(&Table::multicastDelegate, "System", "MulticastDelegate"),

    M(&Table::extractRequiredComponents, "AttributeHelperEngine", "GetRequiredComponents"),
    M(&Table::getParentTypeDisallowingMultipleInclusion, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"),
    M(&Table::setupCoroutineInvokeMember, "SetupCoroutine", "InvokeMember"),
    M(&Table::setupCoroutineInvokeStatic, "SetupCoroutine", "InvokeStatic"),
    M(&Table::checkIsEditorScript, "AttributeHelperEngine", "CheckIsEditorScript"),
    M(&Table::extractStackTrace, "StackTraceUtility", "ExtractStackTrace"),
    M(&Table::extractStringFromExceptionInternal, "StackTraceUtility", "ExtractStringFromExceptionInternal"),
    M(&Table::postprocessStacktrace, "StackTraceUtility", "PostprocessStacktrace"),
    CorlibMethod(&Table::iEnumeratorMoveNext, "System.Collections", "IEnumerator", "MoveNext"),
    M(&Table::callLogCallback, "Application", "CallLogCallback"),
    CorlibMethod(&Table::iEnumeratorGetCurrent, "System.Collections", "IEnumerator", "get_Current"),
    CorlibMethod(&Table::iDisposableDispose, "System", "IDisposable", "Dispose"),
    M(&Table::beginGUI, "GUIUtility", "BeginGUI"), M(&Table::endGUI, "GUIUtility", "EndGUI"),
    M(&Table::callWindowDelegate, "GUI", "CallWindowDelegate"),
    M(&Table::makeMasterEventCurrent, "Event", "Internal_MakeMasterEventCurrent"),
    M(&Table::doSendMouseEvents, "SendMouseEvents", "DoSendMouseEvents"),
    M(&Table::setProjectFolder, "StackTraceUtility", "SetProjectFolder"),

    Corlib(&Table::systemEnum, "System", "Enum"),

    C(&Table::gradient, "Gradient"), C(&Table::gradientColorKey, "GradientColorKey"),
    C(&Table::gradientAlphaKey, "GradientAlphaKey"), Q(&Table::proceduralPropertyDescription, "ProceduralPropertyDescription"),
    C(&Table::animatorStateInfo, "AnimatorStateInfo"), C(&Table::animatorTransitionInfo, "AnimatorTransitionInfo"),
    Q(&Table::animationInfo, "AnimationInfo"), C(&Table::skeletonBone, "SkeletonBone"), C(&Table::humanBone, "HumanBone"),
    C(&Table::uiVertex, "UIVertex"), C(&Table::uiCharInfo, "UICharInfo"), C(&Table::uiLineInfo, "UILineInfo"),
    CN(&Table::gameCenterPlatform, "TevloEngine.SocialPlatforms.GameCenter", "GameCenterPlatform"),
    CN(&Table::gcAchievementData, "TevloEngine.SocialPlatforms.GameCenter", "GcAchievementData"),
    CN(&Table::gcAchievementDescriptionData, "TevloEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData"),
    CN(&Table::gcScoreData, "TevloEngine.SocialPlatforms.GameCenter", "GcScoreData"),
    CN(&Table::gcUserProfileData, "TevloEngine.SocialPlatforms.GameCenter", "GcUserProfileData"),
    Q(&Table::webCamDevice, "WebCamDevice"), C(&Table::display, "Display"),

    M(&Table::recreateDisplayList, "Display", "RecreateDisplayList"),
    M(&Table::fireDisplaysUpdated, "Display", "FireDisplaysUpdated"),

    Q(&Table::adBannerView, "ADBannerView"), Q(&Table::adInterstitialAd, "ADInterstitialAd"),
    M(&Table::fireBannerWasClicked, "ADBannerView", "FireBannerWasClicked", kMethodQuiet),
    M(&Table::fireBannerWasLoaded, "ADBannerView", "FireBannerWasLoaded", kMethodQuiet),
    M(&Table::fireInterstitialWasLoaded, "ADInterstitialAd", "FireInterstitialWasLoaded", kMethodQuiet),
    Q(&Table::localNotification, "LocalNotification"), Q(&Table::remoteNotification, "RemoteNotification"),
};

// Logs a missing type and still returns null, so one absent class does not stop the rest of the
// table from loading.
ScriptingClassPtr GetEngineTypeChecked(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, name);
    if (klass == nullptr)
    {
        char text[512];
        // A missing Camera gives "Unable to find type [TevloEngine.dll]TevloEngine.Camera". Text
        // beyond 511 characters is cut off, and the result is still terminated.
        std::snprintf(text, sizeof(text), "Unable to find type [%s]%s.%s", assembly, nameSpace, name);
        ErrorString(text);
    }
    return klass;
}

// The method counterpart of GetEngineTypeChecked. The quiet flag suppresses only the message; the
// null result is the same.
ScriptingMethodPtr GetEngineMethodChecked(const char* assembly, const char* nameSpace, const char* className,
    const char* methodName, bool quiet)
{
    // The lookup goes by name, so a renamed managed method shows up here at run time and not when
    // the engine is built.
    ScriptingMethodPtr method = FindScriptingMethodByName(assembly, nameSpace, className, methodName, 0);
    if (method == nullptr && !quiet)
    {
        char text[512];
        // A missing BeginGUI gives "Unable to find method BeginGUI in
        // [TevloEngine.dll]TevloEngine.GUIUtility".
        std::snprintf(text, sizeof(text), "Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
        ErrorString(text);
    }
    return method;
}

// Stands in when there is no scripting manager, so GetCommonScriptingClasses can always return a
// reference.
const CommonScriptingClasses g_EmptyTable{};
} // namespace

// Can be run again on a table already filled: every slot is cleared first and then looked up
// afresh.
void InitializeCommonScriptingClasses(CommonScriptingClasses& table)
{
    // Without this reset, a field that no row fills would keep a handle from an earlier run.
    table = CommonScriptingClasses{};
    for (const Entry& e : kEntries)
    {
        // There is no default case, so a new Lookup value needs its own case or its rows leave
        // their slots empty.
        switch (e.lookup)
        {
        case kChecked:
            table.*e.classSlot = GetEngineTypeChecked(e.assembly, e.nameSpace, e.className);
            break;
        case kQuiet:
            table.*e.classSlot = FindScriptingClass(e.assembly, e.nameSpace, e.className);
            break;
        case kEngineClass:
            // Only the class name is used on this path; the row's assembly and namespace play no
            // part.
            table.*e.classSlot = GetEngineScriptingClass(e.className, false);
            break;
        case kMethod:
        case kMethodQuiet:
            // Both method kinds share this call and differ only in the last argument, which is
            // true for kMethodQuiet.
            table.*e.methodSlot = GetEngineMethodChecked(e.assembly, e.nameSpace, e.className, e.methodName, e.lookup == kMethodQuiet);
            break;
        }
        // The array class of System.Single follows System.Enum.
        if (e.classSlot == &Table::systemEnum)
            table.floatSingleArray = table.systemSingle ? ScriptingClassGetArrayClass(table.systemSingle, 1) : nullptr;
    }
}

// The reference is to the manager's own table or to the static empty one. It should be fetched
// again when needed, not kept beyond the manager's life.
const CommonScriptingClasses& GetCommonScriptingClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses() : g_EmptyTable;
}

// Asks the managed AttributeHelperEngine.GetRequiredComponents which components a script class
// requires. Null comes back when the class is null or the method was not found, so callers must
// handle null as well as an array.
ScriptingArrayPtr GetRequiredComponentsOfScriptClass(ScriptingClassPtr klass)
{
    // The slot is null without a manager as well, so the one test below covers both a missing
    // runtime and a missing method.
    ScriptingMethodPtr method = GetCommonScriptingClasses().extractRequiredComponents;
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    // The managed method takes a System.Type, so the class handle is converted to its type object
    // first.
    invocation.Arguments().AddObject(ScriptingClassToSystemType(klass));
    invocation.logContext = 0;
    // The cast is not checked at run time; it relies on the managed method returning an array.
    return static_cast<ScriptingArrayPtr>(invocation.InvokeIgnoringException());
}
