// The engine's object, game object, component, behaviour, coroutine,
// resource, asset request and attribute classes ("TevloEngine.dll"), with the
// internal calls their members reach.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace ObjectsBehavioursAssetsInventory
{
// The trailing dot is part of the prefix. The compiler joins adjacent string literals, so TE
// "Vector3" becomes the single name "TevloEngine.Vector3" with no run-time work. These short
// macros must stay below the includes: defined earlier, names such as T would replace template
// parameters inside the gtest headers. Macros are not expanded inside quotes, which is why the
// InternalCall signatures spell out their type names in full.
#define TE "TevloEngine."
// Stands in the return column. Constructor rows use it too, since .NET metadata gives ".ctor" a
// void return; a constructor is told apart by its name and its parameter list, not by what it
// returns.
#define V "System.Void"
// Repeated flags are written out one by one. T "," B "," B "," B "," B gives the five types found
// in the internal call row of GetComponentsInternal. GetComponentsForListInternal differs by
// owner: three flags on GameObject, two on Component, so the rows cannot be copied from one to the
// other. It is also the result of op_Implicit, the metadata name of the conversion that lets an
// object be tested as a condition.
#define B "System.Boolean"
// Used for integer members such as instanceID and GetInstanceID. Enumeration values do not use it:
// EnumValue rows give their number as text, for example "4".
#define I "System.Int32"
// In Destroy and DestroyObject this is the second parameter of the longer overload. The internal
// call row carries that longer form, "Destroy(TevloEngine.Object,System.Single)", while the
// one-argument overload has a managed row alone. DestroyImmediate follows the same pattern with a
// Boolean.
#define F "System.Single"
// Several GameObject and MonoBehaviour members have one overload taking a name and another taking
// a typed value. AddComponent with a string has an internal call under its own name, whereas for
// the Type overload the table lists the separate Internal_AddComponentWithType.
#define S "System.String"
// The root of all .NET types, not the engine's own Object, which is OBJ. Equals must take this one
// because it overrides System.Object.Equals, while CompareBaseObjects takes two OBJ. Mixing up the
// two macros still compiles and yields a row for a different signature.
#define O "System.Object"
// Its position matters. Resources.Load takes the string first and the type second, but
// GetBuiltinResource takes the type first, so the two parameter strings are
// "System.String,System.Type" and "System.Type,System.String".
#define T "System.Type"
// A pointer-sized integer for native handles. Coroutine and AsyncOperation each hold one in m_Ptr
// and pair it with a Finalize row and a release call, ReleaseCoroutine or InternalDestroy.
// TrackedReference holds one as well, but has no release row here.
#define P "System.IntPtr"
// Managed rows pass this struct by value, while the matching INTERNAL_CALL_ signature takes
// "TevloEngine.Vector3&", a reference. The two rows of one operation therefore differ in parameter
// types as well as in name.
#define V3 TE "Vector3"
// Ends the longer Instantiate overload, whose parameters join to
// "TevloEngine.Object,TevloEngine.Vector3,TevloEngine.Quaternion". The commas have no space after
// them, as in the other parameter lists.
#define Q TE "Quaternion"
// Root of most of the class tree below. A suffix literal turns it into an array type: OBJ "[]" is
// "TevloEngine.Object[]", the result of FindObjectsOfType, while FindObjectOfType returns the
// plain OBJ.
#define OBJ TE "Object"
// Internal_CreateGameObject is static, returns void and takes a GameObject as its first parameter,
// so the managed object already exists when the call is made. The three constructor rows differ in
// their parameters: a name, nothing, or a name with an array of types.
#define GO TE "GameObject"
// The transform and gameObject getters have no internal call row of their own. The rows with one
// are InternalGetTransform and InternalGetGameObject, which return the same types.
#define CO TE "Component"
// Sits between Component and the classes that have an enabled state. The split is not uniform:
// Renderer and Collider derive straight from Component, but Collider2D, Camera and Light derive
// from Behaviour, so a base cannot be inferred from a similar class.
#define BE TE "Behaviour"
// StartCoroutine and StopCoroutine are overloaded by the way a coroutine is named: by method name,
// by enumerator or, for stopping, by Coroutine object. For the enumerator form of StartCoroutine,
// the internal call row is on StartCoroutine_Auto. For the string forms, it is on the overload
// taking a string and an object.
#define MB TE "MonoBehaviour"
// Component has two SendMessage overloads with two parameters, "System.String,System.Object" and
// "System.String,TevloEngine.SendMessageOptions". Their parameter count is equal, so the types are
// needed to tell them apart.
#define SMO TE "SendMessageOptions"
// The values are bits that combine. HideAndDontSave is 13, which is 1 + 4 + 8: HideInHierarchy,
// DontSave and NotEditable. Bit 2, HideInInspector, is not part of it, so 13 must not be changed
// to 15 on the strength of the name.
#define HF TE "HideFlags"
// Common base of the wait classes, of Coroutine and of AsyncOperation. Chains can run deeper:
// AssetBundleRequest derives from AsyncOperation, which derives from this class.
#define YI TE "YieldInstruction"
// The native handle and its release are listed here, on the base. The rows of ResourceRequest and
// AssetBundleRequest therefore name their own path and type fields and no m_Ptr.
#define AO TE "AsyncOperation"
// Result type of the StartCoroutine overloads and parameter of one StopCoroutine overload. It
// belongs to the YieldInstruction branch and is not an engine Object.
#define COR TE "Coroutine"
// Its members are Static rows, so no receiver is involved; AssetBundle has a Load with the same
// parameters and result, but as an instance Method row.
#define RES TE "Resources"
// Used both as an owner and as a type: the m_AssetBundle field and the get_assetBundle result
// refer to it.
#define AB TE "AssetBundle"
// Both CreateInstance overloads, by string and by Type, are managed rows. The internal call row
// belongs to CreateInstanceFromType, which has the same parameter and result as the Type overload.
#define SO TE "ScriptableObject"
// Offers its content in two forms, a string from get_text and a "System.Byte[]" from get_bytes.
#define TA TE "TextAsset"
// Means TrackedReference here, yet Transform in PhysicsMembers.cpp. Redefining a macro with
// different text is an error within one translation unit, so the #undef list at the end is what
// lets these short names be used again. The class stands outside the Object tree and so lists its
// own equality members.
#define TR TE "TrackedReference"
// Static helpers that take a Type. They differ in result: an array of types, a single type, or a
// Boolean.
#define AHE TE "AttributeHelperEngine"
// The non-generic enumerator interface. It lies in a System namespace, so the TE prefix must not
// be put before it.
#define IE "System.Collections.IEnumerator"

// Each overload needs its own row, because the name alone does not identify it. An operation that
// reaches native code usually has two rows, the managed member and the InternalCall with its full
// signature; adding or renaming one often means touching the other. Watch the two similar
// namespaces in the attribute rows: TE "Internal.DefaultValueAttribute" gives
// "TevloEngine.Internal.DefaultValueAttribute", while the "TevloEngineInternal." names are written
// in full because TE ends in a dot and cannot form them. "List`1[...]" is the reflection spelling
// of a generic type with one argument.
const InventoryRow kRows[] = {
    // ---- The binding frame
    ReferenceType(OBJ),
    Field(OBJ, "m_TevloRuntimeReferenceData", TE "ReferenceData"),
    ValueType(TE "ReferenceData"),
    Field(TE "ReferenceData", "instanceID", I),
    Field(TE "ReferenceData", "cachedPtr", P),
    Method(OBJ, ".ctor", "", V),
    Method(OBJ, "get_name", "", S),
    Method(OBJ, "set_name", S, V),
    Method(OBJ, "set_hideFlags", HF, V),
    Method(OBJ, "ToString", "", S),
    Method(OBJ, "GetInstanceID", "", I),
    Method(OBJ, "GetHashCode", "", I),
    Method(OBJ, "Equals", O, B),
    Static(OBJ, "CompareBaseObjects", OBJ "," OBJ, B),
    Static(OBJ, "CompareBaseObjectsInternal", OBJ "," OBJ, B),
    InternalCall(OBJ, "CompareBaseObjectsInternal(TevloEngine.Object,TevloEngine.Object)"),
    Static(OBJ, "op_Equality", OBJ "," OBJ, B),
    Static(OBJ, "op_Inequality", OBJ "," OBJ, B),
    Static(OBJ, "op_Implicit", OBJ, B),
    Static(OBJ, "Instantiate", OBJ, OBJ),
    Static(OBJ, "Instantiate", OBJ "," V3 "," Q, OBJ),
    Static(OBJ, "Internal_CloneSingle", OBJ, OBJ),
    Static(OBJ, "Internal_InstantiateSingle", OBJ "," V3 "," Q, OBJ),
    InternalCall(OBJ, "INTERNAL_CALL_Internal_InstantiateSingle(TevloEngine.Object,TevloEngine.Vector3&,TevloEngine.Quaternion&)"),
    Static(OBJ, "CheckNullArgument", O "," S, V),
    Static(OBJ, "Destroy", OBJ "," F, V),
    Static(OBJ, "Destroy", OBJ, V),
    Static(OBJ, "DestroyObject", OBJ "," F, V),
    Static(OBJ, "DestroyObject", OBJ, V),
    Static(OBJ, "DestroyImmediate", OBJ "," B, V),
    Static(OBJ, "DestroyImmediate", OBJ, V),
    Static(OBJ, "FindObjectsOfType", T, OBJ "[]"),
    Static(OBJ, "FindObjectOfType", T, OBJ),
    Static(OBJ, "DontDestroyOnLoad", OBJ, V),
    InternalCall(OBJ, "get_name()"),
    InternalCall(OBJ, "set_name(System.String)"),
    InternalCall(OBJ, "set_hideFlags(TevloEngine.HideFlags)"),
    InternalCall(OBJ, "ToString()"),
    InternalCall(OBJ, "Internal_CloneSingle(TevloEngine.Object)"),
    InternalCall(OBJ, "Destroy(TevloEngine.Object,System.Single)"),
    InternalCall(OBJ, "DestroyObject(TevloEngine.Object,System.Single)"),
    InternalCall(OBJ, "DestroyImmediate(TevloEngine.Object,System.Boolean)"),
    InternalCall(OBJ, "FindObjectsOfType(System.Type)"),
    InternalCall(OBJ, "DontDestroyOnLoad(TevloEngine.Object)"),
    Enum(HF),
    EnumValue(HF, "None", "0"),
    EnumValue(HF, "HideInHierarchy", "1"),
    EnumValue(HF, "HideInInspector", "2"),
    EnumValue(HF, "DontSave", "4"),
    EnumValue(HF, "NotEditable", "8"),
    EnumValue(HF, "HideAndDontSave", "13"),
    Base(TE "TevloException", "System.Exception"),
    StaticField(TE "TevloException", "Result", I),
    Field(TE "TevloException", "tevloStackTrace", S),
    Method(TE "TevloException", ".ctor", "", V),
    Method(TE "TevloException", ".ctor", S, V),
    Method(TE "TevloException", ".ctor", S ",System.Exception", V),
    Field(TR, "m_Ptr", P),
    Static(TR, "op_Equality", TR "," TR, B),
    Method(TR, "Equals", O, B),
    Method(TR, "GetHashCode", "", I),
    Base(TE "AnimationState", TR),

    // ---- Class tree
    Base(GO, OBJ),
    Base(CO, OBJ),
    Base(SO, OBJ),
    Base(TA, OBJ),
    Base(AB, OBJ),
    Base(TE "AudioClip", OBJ),
    Base(TE "Font", OBJ),
    Base(TE "Material", OBJ),
    Base(TE "Mesh", OBJ),
    Base(TE "Motion", OBJ),
    Base(TE "RuntimeAnimatorController", OBJ),
    Base(TE "Shader", OBJ),
    Base(TE "Sprite", OBJ),
    Base(TE "TerrainData", OBJ),
    Base(TE "Texture", OBJ),
    Base(TE "QualitySettings", OBJ),
    Base(TE "GUISkin", SO),
    Base(BE, CO),
    Base(TE "Transform", CO),
    Base(TE "Renderer", CO),
    Base(TE "Collider", CO),
    Base(TE "Joint", CO),
    Base(TE "MeshFilter", CO),
    Base(TE "ParticleSystem", CO),
    Base(TE "Rigidbody", CO),
    Base(TE "Rigidbody2D", CO),
    Base(TE "TextMesh", CO),
    Base(TE "CanvasGroup", CO),
    Base(TE "CanvasRenderer", CO),
    Base(MB, BE),
    Base(TE "Animation", BE),
    Base(TE "Animator", BE),
    Base(TE "AudioBehaviour", BE),
    Base(TE "AudioSource", TE "AudioBehaviour"),
    Base(TE "Camera", BE),
    Base(TE "Canvas", BE),
    Base(TE "Collider2D", BE),
    Base(TE "GUIElement", BE),
    Base(TE "GUILayer", BE),
    Base(TE "Light", BE),
    Base(TE "NavMeshAgent", BE),
    Base(TE "WaitForSeconds", YI),
    Base(TE "WaitForFixedUpdate", YI),
    Base(TE "WaitForEndOfFrame", YI),
    Base(COR, YI),
    Base(AO, YI),
    Base(TE "ResourceRequest", AO),
    Base(TE "AssetBundleRequest", AO),
    Base(TE "AssetBundleCreateRequest", AO),

    // ---- Game objects and components
    Enum(SMO),
    EnumValue(SMO, "RequireReceiver", "0"),
    EnumValue(SMO, "DontRequireReceiver", "1"),
    Method(GO, ".ctor", S, V),
    Method(GO, ".ctor", "", V),
    Method(GO, ".ctor", S "," T "[]", V),
    Static(GO, "Internal_CreateGameObject", GO "," S, V),
    InternalCall(GO, "Internal_CreateGameObject(TevloEngine.GameObject,System.String)"),
    Method(GO, "AddComponent", T, CO),
    Method(GO, "Internal_AddComponentWithType", T, CO),
    InternalCall(GO, "Internal_AddComponentWithType(System.Type)"),
    Method(GO, "AddComponent", S, CO),
    InternalCall(GO, "AddComponent(System.String)"),
    Method(GO, "GetComponent", T, CO),
    InternalCall(GO, "GetComponent(System.Type)"),
    Method(GO, "GetComponentsInternal", T "," B "," B "," B "," B, "System.Array"),
    InternalCall(GO, "GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean)"),
    Method(GO, "GetComponentsForListInternal", T "," T "," B "," B "," B "," O, V),
    InternalCall(GO, "GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean,System.Boolean,System.Object)"),
    Get(GO, "get_transform", TE "Transform"),
    Get(GO, "get_rigidbody", TE "Rigidbody"),
    Get(GO, "get_rigidbody2D", TE "Rigidbody2D"),
    Get(GO, "get_light", TE "Light"),
    Get(GO, "get_renderer", TE "Renderer"),
    Get(GO, "get_audio", TE "AudioSource"),
    Get(GO, "get_guiText", TE "GUIText"),
    Get(GO, "get_guiTexture", TE "GUITexture"),
    Get(GO, "get_layer", I),
    Method(GO, "set_layer", I, V),
    Method(GO, "set_isStatic", B, V),
    Method(GO, "SetActive", B, V),
    InternalCall(GO, "SetActive(System.Boolean)"),
    Get(GO, "get_activeInHierarchy", B),
    Get(GO, "get_tag", S),
    Method(GO, "set_tag", S, V),
    Static(GO, "FindGameObjectWithTag", S, GO),
    Static(GO, "FindGameObjectsWithTag", S, GO "[]"),
    Static(GO, "Find", S, GO),
    InternalCall(GO, "Find(System.String)"),
    Method(GO, "SendMessage", S "," O "," SMO, V),
    InternalCall(GO, "SendMessage(System.String,System.Object,TevloEngine.SendMessageOptions)"),
    Method(GO, "BroadcastMessage", S "," O "," SMO, V),
    Method(GO, "BroadcastMessage", S, V),
    Get(GO, "get_gameObject", GO),
    Get(CO, "get_transform", TE "Transform"),
    Method(CO, "InternalGetTransform", "", TE "Transform"),
    InternalCall(CO, "InternalGetTransform()"),
    Get(CO, "get_gameObject", GO),
    Method(CO, "InternalGetGameObject", "", GO),
    InternalCall(CO, "InternalGetGameObject()"),
    Get(CO, "get_rigidbody", TE "Rigidbody"),
    Get(CO, "get_rigidbody2D", TE "Rigidbody2D"),
    Get(CO, "get_camera", TE "Camera"),
    Get(CO, "get_light", TE "Light"),
    Get(CO, "get_renderer", TE "Renderer"),
    Get(CO, "get_audio", TE "AudioSource"),
    Get(CO, "get_guiText", TE "GUIText"),
    Get(CO, "get_guiTexture", TE "GUITexture"),
    Get(CO, "get_particleSystem", TE "ParticleSystem"),
    Method(CO, "GetComponent", T, CO),
    Method(CO, "GetComponentsWithCorrectReturnType", T, "System.Array"),
    Method(CO, "GetComponentsForListInternal", T "," T "," B "," B "," O, V),
    InternalCall(CO, "GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean,System.Object)"),
    Method(CO, "GetComponents", T ",System.Collections.Generic.List`1[TevloEngine.Component]", V),
    Get(CO, "get_tag", S),
    Method(CO, "set_tag", S, V),
    Method(CO, "SendMessage", S "," O "," SMO, V),
    Method(CO, "SendMessage", S "," O, V),
    Method(CO, "SendMessage", S, V),
    Method(CO, "SendMessage", S "," SMO, V),

    // ---- Behaviours, coroutines and timed calls
    Get(BE, "get_enabled", B),
    Method(BE, "set_enabled", B, V),
    Get(BE, "get_isActiveAndEnabled", B),
    InternalCall(BE, "set_enabled(System.Boolean)"),
    Method(MB, ".ctor", "", V),
    Method(MB, "Invoke", S "," F, V),
    Method(MB, "InvokeRepeating", S "," F "," F, V),
    InternalCall(MB, "InvokeRepeating(System.String,System.Single,System.Single)"),
    Method(MB, "StartCoroutine", IE, COR),
    Method(MB, "StartCoroutine_Auto", IE, COR),
    InternalCall(MB, "StartCoroutine_Auto(System.Collections.IEnumerator)"),
    Method(MB, "StartCoroutine", S "," O, COR),
    Method(MB, "StartCoroutine", S, COR),
    InternalCall(MB, "StartCoroutine(System.String,System.Object)"),
    Method(MB, "StopCoroutine", S, V),
    Method(MB, "StopCoroutine", IE, V),
    Method(MB, "StopCoroutineViaEnumerator_Auto", IE, V),
    Method(MB, "StopCoroutine", COR, V),
    Method(MB, "StopCoroutine_Auto", COR, V),
    InternalCall(MB, "StopCoroutine_Auto(TevloEngine.Coroutine)"),
    Static(MB, "print", O, V),
    Method(YI, ".ctor", "", V),
    Field(TE "WaitForSeconds", "m_Seconds", F),
    Method(TE "WaitForSeconds", ".ctor", F, V),
    Method(TE "WaitForFixedUpdate", ".ctor", "", V),
    Method(TE "WaitForEndOfFrame", ".ctor", "", V),
    Field(COR, "m_Ptr", P),
    Method(COR, "ReleaseCoroutine", "", V),
    InternalCall(COR, "ReleaseCoroutine()"),
    Method(COR, "Finalize", "", V),
    Method(TE "SetupCoroutine", ".ctor", "", V),
    Static(TE "SetupCoroutine", "InvokeMember", O "," S "," O, O),
    Static(TE "SetupCoroutine", "InvokeStatic", T "," S "," O, O),

    // ---- Resources, requests, scriptable objects and text assets
    Static(RES, "Load", S "," T, OBJ),
    Static(RES, "Load", S, OBJ),
    InternalCall(RES, "Load(System.String,System.Type)"),
    Static(RES, "GetBuiltinResource", T "," S, OBJ),
    InternalCall(RES, "GetBuiltinResource(System.Type,System.String)"),
    Field(AO, "m_Ptr", P),
    Method(AO, ".ctor", "", V),
    Method(AO, "InternalDestroy", "", V),
    InternalCall(AO, "InternalDestroy()"),
    Method(AO, "Finalize", "", V),
    Field(TE "ResourceRequest", "m_Path", S),
    Field(TE "ResourceRequest", "m_Type", T),
    Method(TE "ResourceRequest", ".ctor", "", V),
    Get(TE "ResourceRequest", "get_asset", OBJ),
    Method(TE "AssetBundleCreateRequest", ".ctor", "", V),
    Get(TE "AssetBundleCreateRequest", "get_assetBundle", AB),
    Method(TE "AssetBundleCreateRequest", "DisableCompatibilityChecks", "", V),
    Field(TE "AssetBundleRequest", "m_AssetBundle", AB),
    Field(TE "AssetBundleRequest", "m_Path", S),
    Field(TE "AssetBundleRequest", "m_Type", T),
    Method(TE "AssetBundleRequest", ".ctor", "", V),
    Get(TE "AssetBundleRequest", "get_asset", OBJ),
    Method(AB, "Load", S "," T, OBJ),
    InternalCall(AB, "Load(System.String,System.Type)"),
    Method(SO, ".ctor", "", V),
    Static(SO, "Internal_CreateScriptableObject", SO, V),
    InternalCall(SO, "Internal_CreateScriptableObject(TevloEngine.ScriptableObject)"),
    Static(SO, "CreateInstance", S, SO),
    Static(SO, "CreateInstance", T, SO),
    Static(SO, "CreateInstanceFromType", T, SO),
    InternalCall(SO, "CreateInstanceFromType(System.Type)"),
    Get(TA, "get_text", S),
    Method(TA, "ToString", "", S),
    Get(TA, "get_bytes", "System.Byte[]"),

    // ---- Attribute records
    Base(TE "PropertyAttribute", "System.Attribute"),
    Base(TE "TooltipAttribute", TE "PropertyAttribute"),
    Field(TE "TooltipAttribute", "tooltip", S),
    Method(TE "TooltipAttribute", ".ctor", S, V),
    Base(TE "SpaceAttribute", TE "PropertyAttribute"),
    Field(TE "SpaceAttribute", "height", F),
    Method(TE "SpaceAttribute", ".ctor", F, V),
    Base(TE "RangeAttribute", TE "PropertyAttribute"),
    Field(TE "RangeAttribute", "min", F),
    Field(TE "RangeAttribute", "max", F),
    Method(TE "RangeAttribute", ".ctor", F "," F, V),
    Base(TE "TextAreaAttribute", TE "PropertyAttribute"),
    Field(TE "TextAreaAttribute", "minLines", I),
    Field(TE "TextAreaAttribute", "maxLines", I),
    Method(TE "TextAreaAttribute", ".ctor", I "," I, V),
    Base(TE "SelectionBaseAttribute", "System.Attribute"),
    Base(TE "RequireComponent", "System.Attribute"),
    Field(TE "RequireComponent", "m_Type0", T),
    Field(TE "RequireComponent", "m_Type1", T),
    Field(TE "RequireComponent", "m_Type2", T),
    Method(TE "RequireComponent", ".ctor", T, V),
    Base(TE "DisallowMultipleComponent", "System.Attribute"),
    Base(TE "AddComponentMenu", "System.Attribute"),
    Field(TE "AddComponentMenu", "m_AddComponentMenu", S),
    Field(TE "AddComponentMenu", "m_Ordering", I),
    Method(TE "AddComponentMenu", ".ctor", S, V),
    Method(TE "AddComponentMenu", ".ctor", S "," I, V),
    Base(TE "ExecuteInEditMode", "System.Attribute"),
    Base(TE "HideInInspector", "System.Attribute"),
    Base(TE "SerializeField", "System.Attribute"),
    Base(TE "SerializePrivateVariables", "System.Attribute"),
    Base(TE "Serialization.FormerlySerializedAsAttribute", "System.Attribute"),
    Field(TE "Serialization.FormerlySerializedAsAttribute", "m_oldName", S),
    Method(TE "Serialization.FormerlySerializedAsAttribute", ".ctor", S, V),
    Base(TE "Internal.DefaultValueAttribute", "System.Attribute"),
    Field(TE "Internal.DefaultValueAttribute", "DefaultValue", O),
    Method(TE "Internal.DefaultValueAttribute", ".ctor", S, V),
    Get(TE "Internal.DefaultValueAttribute", "get_Value", O),
    Method(TE "Internal.DefaultValueAttribute", "Equals", O, B),
    Method(TE "Internal.DefaultValueAttribute", "GetHashCode", "", I),
    Base(TE "Internal.ExcludeFromDocsAttribute", "System.Attribute"),
    Base("TevloEngineInternal.TypeInferenceRuleAttribute", "System.Attribute"),
    Field("TevloEngineInternal.TypeInferenceRuleAttribute", "_rule", S),
    Method("TevloEngineInternal.TypeInferenceRuleAttribute", ".ctor", "TevloEngineInternal.TypeInferenceRules", V),
    Method("TevloEngineInternal.TypeInferenceRuleAttribute", ".ctor", S, V),
    Method("TevloEngineInternal.TypeInferenceRuleAttribute", "ToString", "", S),
    Enum("TevloEngineInternal.TypeInferenceRules"),
    EnumValue("TevloEngineInternal.TypeInferenceRules", "TypeReferencedByFirstArgument", "0"),
    EnumValue("TevloEngineInternal.TypeInferenceRules", "TypeReferencedBySecondArgument", "1"),
    EnumValue("TevloEngineInternal.TypeInferenceRules", "ArrayOfTypeReferencedByFirstArgument", "2"),
    EnumValue("TevloEngineInternal.TypeInferenceRules", "TypeOfFirstArgument", "3"),
    Base(TE "WrapperlessIcall", "System.Attribute"),
    Base(TE "WritableAttribute", "System.Attribute"),
    Base(TE "NotConvertedAttribute", "System.Attribute"),
    Base(TE "NotRenamedAttribute", "System.Attribute"),
    Base(TE "AssemblyIsEditorAssembly", "System.Attribute"),
    Static(AHE, "GetRequiredComponents", T, T "[]"),
    Static(AHE, "GetParentTypeDisallowingMultipleInclusion", T, T),
    Static(AHE, "CheckIsEditorScript", T, B),
};
} // namespace ObjectsBehavioursAssetsInventory

// The table name is qualified because this line stands outside the namespace. That namespace also
// keeps this kRows apart from the tables of the same name in PersistentEventMembers.cpp and
// PhysicsMembers.cpp. The assembly is given without its ".dll" ending. The short macros are still
// defined here, so a bare T or S in the text this line expands to would be replaced as well. The
// table itself was expanded where it was defined, so the #undef lines below cannot alter it.
TEVLO_INVENTORY_MEMBERS(ObjectsBehavioursAndAssets, "TevloEngine", ObjectsBehavioursAssetsInventory::kRows)

#undef TE
#undef V
#undef B
#undef I
#undef F
#undef S
#undef O
#undef T
#undef P
#undef V3
#undef Q
#undef OBJ
#undef GO
#undef CO
#undef BE
#undef MB
#undef SMO
#undef HF
#undef YI
#undef AO
#undef COR
#undef RES
#undef AB
#undef SO
#undef TA
#undef TR
#undef AHE
#undef IE
