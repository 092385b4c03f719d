// Every class and member of the script library's engine, behaviour,
// resources, attribute, event, logging and application classes, and the
// declarations behind the transform's, box's and display's internal calls,
// looked up the way a game script finds it: the class by its full name, the
// member by name and parameter types, through the runtime's metadata. The
// transform, input, time, preference, maths, camera, display, light,
// material and texture classes are in the script inventory's tables
// (Tools/ScriptInventory/Tests), which check their static members, bases and
// internal calls as well.
#include <gtest/gtest.h>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
// `member` is a method name, "field NAME" for a field, "value NAME" for a
// named value of an enumeration (the number in `parameters`), "parent" for
// the class's base (its full name in `type`), or "NAME<T,...>" for a generic
// method's instance for those type arguments. `parameters` lists the full
// type names, comma-separated; `type`, when given, is the method's result or
// the field's type. A class name "Def`n[A,B]" is the generic instance.
struct Member
{
    // Namespace and class name joined by dots, with a nested class after a slash, as in
    // `TevloEngine.Application/LogCallback`. FindClass takes this text apart, so its spelling
    // decides which namespace is searched. All four members are plain pointers: a row is cheap to
    // copy but owns nothing, and its texts must outlive it. Literals do; texts built at run time
    // need a holder, such as the `names` deque that GenericEventMembers fills.
    const char* klass;
    // Check tells the forms apart in a fixed order: exactly "parent", then a leading "value ",
    // then a leading "field ", and whatever remains is taken as a method. The space belongs to the
    // prefix. Constructors and property accessors go by their metadata names, such as `.ctor`,
    // `.cctor` and `get_name`.
    const char* member;
    // For a method this is compared as one whole string with the text that Signature builds. So
    // there is no space after a comma, an empty string means no parameters, and array or
    // by-reference types carry their `[]` or `&`. Check does not read it for a field or a parent
    // row, but it still goes into the key that names a field row in the failure text.
    const char* parameters;
    // Null switches the comparison off; it does not state that there is no result. A method row
    // with null passes whatever the method returns, as with `get_light`. A parent row must give a
    // type, because Check compares it without testing for null. A value row's type is not compared
    // at all.
    const char* type;
};

// These macros rely on the compiler joining adjacent string literals: `TE "Object," V3 "&"`
// becomes `TevloEngine.Object,TevloEngine.Vector3&`. The commas between parameters must therefore
// stand inside a literal. A comma outside the quotes would end the initializer and push the rest
// of the text into the row's next field.
#define TE "TevloEngine."
#define EV "TevloEngine.Events."
#define V2 "TevloEngine.Vector2"
#define V3 "TevloEngine.Vector3"
#define V4 "TevloEngine.Vector4"
#define Q "TevloEngine.Quaternion"
#define M4 "TevloEngine.Matrix4x4"
// The one-letter macros stay defined to the end of the file, so none of these capitals can serve
// as an identifier or template parameter below. They come after the includes, which keeps them
// from rewriting names inside the headers.
#define F "System.Single"
#define I "System.Int32"
#define B "System.Boolean"
#define S "System.String"
#define O "System.Object"
#define T "System.Type"
#define MI "System.Reflection.MethodInfo"

// Rows are independent, and their order affects only the order of the failure text; a repeated
// row, such as some of `WWW`, is just checked twice. Each overload needs its own row: `Destroy`
// has one for `TevloEngine.Object,System.Single` and one for `TevloEngine.Object`. A member must
// stand under the class whose own lists should hold it, because Check does not go on to the base
// class. That is why `ToString` has a row for `TextAsset` as well as for `Object`. Members without
// a row are not reported.
const Member kMembers[] = {
    // ---- Binding frame
    {TE "ReferenceData", "field instanceID", "", I},
    {TE "ReferenceData", "field cachedPtr", "", "System.IntPtr"},
    {TE "Object", "field m_TevloRuntimeReferenceData", "", TE "ReferenceData"},
    {TE "Object", ".ctor", "", nullptr},
    {TE "Object", "get_name", "", S},
    {TE "Object", "set_name", S, nullptr},
    {TE "Object", "set_hideFlags", TE "HideFlags", nullptr},
    {TE "Object", "ToString", "", S},
    {TE "Object", "GetInstanceID", "", I},
    {TE "Object", "GetHashCode", "", I},
    {TE "Object", "Equals", O, B},
    {TE "Object", "CompareBaseObjects", TE "Object," TE "Object", B},
    {TE "Object", "op_Equality", TE "Object," TE "Object", B},
    {TE "Object", "op_Inequality", TE "Object," TE "Object", B},
    {TE "Object", "op_Implicit", TE "Object", B},
    {TE "Object", "CompareBaseObjectsInternal", TE "Object," TE "Object", B},
    {TE "Object", "Instantiate", TE "Object", TE "Object"},
    {TE "Object", "Instantiate", TE "Object," V3 "," Q, TE "Object"},
    {TE "Object", "Internal_InstantiateSingle", TE "Object," V3 "," Q, TE "Object"},
    {TE "Object", "INTERNAL_CALL_Internal_InstantiateSingle", TE "Object," V3 "&," Q "&", TE "Object"},
    {TE "Object", "Internal_CloneSingle", TE "Object", TE "Object"},
    {TE "Object", "CheckNullArgument", O "," S, nullptr},
    {TE "Object", "Destroy", TE "Object," F, nullptr},
    {TE "Object", "Destroy", TE "Object", nullptr},
    {TE "Object", "DestroyObject", TE "Object," F, nullptr},
    {TE "Object", "DestroyObject", TE "Object", nullptr},
    {TE "Object", "DestroyImmediate", TE "Object," B, nullptr},
    {TE "Object", "DestroyImmediate", TE "Object", nullptr},
    {TE "Object", "FindObjectsOfType", T, TE "Object[]"},
    {TE "Object", "FindObjectOfType", T, TE "Object"},
    {TE "Object", "DontDestroyOnLoad", TE "Object", nullptr},
    {TE "TrackedReference", "field m_Ptr", "", "System.IntPtr"},
    {TE "TrackedReference", "op_Equality", TE "TrackedReference," TE "TrackedReference", B},
    {TE "TrackedReference", "Equals", O, B},
    {TE "TrackedReference", "GetHashCode", "", I},
    {TE "TevloException", "parent", "", "System.Exception"},
    {TE "TevloException", "field Result", "", I},
    {TE "TevloException", "field tevloStackTrace", "", S},
    {TE "TevloException", ".ctor", "", nullptr},
    {TE "TevloException", ".ctor", S, nullptr},
    {TE "TevloException", ".ctor", S ",System.Exception", nullptr},
    {TE "TevloException", ".ctor", "System.Runtime.Serialization.SerializationInfo,System.Runtime.Serialization.StreamingContext", nullptr},
    {TE "HideFlags", "parent", "", "System.Enum"},
    // The class tree of the classes these members live on.
    {TE "GameObject", "parent", "", TE "Object"},
    {TE "Component", "parent", "", TE "Object"},
    {TE "ScriptableObject", "parent", "", TE "Object"},
    {TE "TextAsset", "parent", "", TE "Object"},
    {TE "AssetBundle", "parent", "", TE "Object"},
    {TE "Behaviour", "parent", "", TE "Component"},
    {TE "Rigidbody", "parent", "", TE "Component"},
    {TE "Rigidbody2D", "parent", "", TE "Component"},
    {TE "MonoBehaviour", "parent", "", TE "Behaviour"},
    {TE "YieldInstruction", "parent", "", O},
    {TE "WaitForSeconds", "parent", "", TE "YieldInstruction"},
    {TE "WaitForFixedUpdate", "parent", "", TE "YieldInstruction"},
    {TE "WaitForEndOfFrame", "parent", "", TE "YieldInstruction"},
    {TE "Coroutine", "parent", "", TE "YieldInstruction"},
    {TE "AsyncOperation", "parent", "", TE "YieldInstruction"},
    {TE "ResourceRequest", "parent", "", TE "AsyncOperation"},
    {TE "AssetBundleRequest", "parent", "", TE "AsyncOperation"},
    {TE "AssetBundleCreateRequest", "parent", "", TE "AsyncOperation"},

    // ---- Game objects and components
    {TE "SendMessageOptions", "parent", "", "System.Enum"},
    {TE "GameObject", ".ctor", S, nullptr},
    {TE "GameObject", ".ctor", "", nullptr},
    {TE "GameObject", ".ctor", S "," T "[]", nullptr},
    {TE "GameObject", "Internal_CreateGameObject", TE "GameObject," S, nullptr},
    {TE "GameObject", "AddComponent", T, TE "Component"},
    {TE "GameObject", "Internal_AddComponentWithType", T, TE "Component"},
    {TE "GameObject", "AddComponent", S, TE "Component"},
    {TE "GameObject", "GetComponent", T, TE "Component"},
    {TE "GameObject", "GetComponentsInternal", T "," B "," B "," B "," B, nullptr},
    {TE "GameObject", "GetComponentsForListInternal", T "," T "," B "," B "," B "," O, nullptr},
    {TE "GameObject", "get_transform", "", TE "Transform"},
    {TE "GameObject", "get_rigidbody", "", TE "Rigidbody"},
    {TE "GameObject", "get_rigidbody2D", "", TE "Rigidbody2D"},
    {TE "GameObject", "get_light", "", nullptr},
    {TE "GameObject", "get_renderer", "", nullptr},
    {TE "GameObject", "get_audio", "", nullptr},
    {TE "GameObject", "get_guiText", "", nullptr},
    {TE "GameObject", "get_guiTexture", "", nullptr},
    {TE "GameObject", "get_layer", "", I},
    {TE "GameObject", "set_layer", I, nullptr},
    {TE "GameObject", "set_isStatic", B, nullptr},
    {TE "GameObject", "SetActive", B, nullptr},
    {TE "GameObject", "get_activeInHierarchy", "", B},
    {TE "GameObject", "get_tag", "", S},
    {TE "GameObject", "set_tag", S, nullptr},
    {TE "GameObject", "FindGameObjectWithTag", S, TE "GameObject"},
    {TE "GameObject", "FindGameObjectsWithTag", S, TE "GameObject[]"},
    {TE "GameObject", "Find", S, TE "GameObject"},
    {TE "GameObject", "SendMessage", S "," O "," TE "SendMessageOptions", nullptr},
    {TE "GameObject", "BroadcastMessage", S "," O "," TE "SendMessageOptions", nullptr},
    {TE "GameObject", "BroadcastMessage", S, nullptr},
    {TE "GameObject", "get_gameObject", "", TE "GameObject"},
    {TE "GameObject", "GetComponent<" TE "Transform>", "", TE "Transform"},
    {TE "GameObject", "AddComponent<" TE "Rigidbody>", "", TE "Rigidbody"},
    {TE "GameObject", "GetComponents<" TE "Transform>", "", TE "Transform[]"},
    {TE "GameObject", "GetComponents<" TE "Transform>", "System.Collections.Generic.List`1[" TE "Transform]", nullptr},
    {TE "GameObject", "GetComponentsInChildren<" TE "Transform>", B ",System.Collections.Generic.List`1[" TE "Transform]", nullptr},
    {TE "GameObject", "GetComponentsInParent<" TE "Transform>", B ",System.Collections.Generic.List`1[" TE "Transform]", nullptr},
    {TE "Component", "get_transform", "", TE "Transform"},
    {TE "Component", "InternalGetTransform", "", TE "Transform"},
    {TE "Component", "get_gameObject", "", TE "GameObject"},
    {TE "Component", "InternalGetGameObject", "", TE "GameObject"},
    {TE "Component", "get_rigidbody", "", TE "Rigidbody"},
    {TE "Component", "get_rigidbody2D", "", TE "Rigidbody2D"},
    {TE "Component", "get_camera", "", nullptr},
    {TE "Component", "get_light", "", nullptr},
    {TE "Component", "get_renderer", "", nullptr},
    {TE "Component", "get_audio", "", nullptr},
    {TE "Component", "get_guiText", "", nullptr},
    {TE "Component", "get_guiTexture", "", nullptr},
    {TE "Component", "get_particleSystem", "", nullptr},
    {TE "Component", "GetComponent", T, TE "Component"},
    {TE "Component", "GetComponentsWithCorrectReturnType", T, nullptr},
    {TE "Component", "GetComponentsForListInternal", T "," T "," B "," B "," O, nullptr},
    {TE "Component", "GetComponents", T ",System.Collections.Generic.List`1[" TE "Component]", nullptr},
    {TE "Component", "get_tag", "", S},
    {TE "Component", "set_tag", S, nullptr},
    {TE "Component", "SendMessage", S "," O "," TE "SendMessageOptions", nullptr},
    {TE "Component", "SendMessage", S "," O, nullptr},
    {TE "Component", "SendMessage", S, nullptr},
    {TE "Component", "SendMessage", S "," TE "SendMessageOptions", nullptr},
    {TE "Component", "GetComponent<" TE "Transform>", "", TE "Transform"},
    {TE "Component", "GetComponents<" TE "Transform>", "", TE "Transform[]"},
    {TE "Component", "GetComponents<" TE "Transform>", "System.Collections.Generic.List`1[" TE "Transform]", nullptr},
    {TE "Component", "GetComponentsInChildren<" TE "Transform>", "System.Collections.Generic.List`1[" TE "Transform]", nullptr},
    {TE "Component", "GetComponentsInChildren<" TE "Transform>", B ",System.Collections.Generic.List`1[" TE "Transform]", nullptr},

    // ---- Behaviours, coroutines and timed calls
    {TE "Behaviour", "get_enabled", "", B},
    {TE "Behaviour", "set_enabled", B, nullptr},
    {TE "Behaviour", "get_isActiveAndEnabled", "", B},
    {TE "MonoBehaviour", ".ctor", "", nullptr},
    {TE "MonoBehaviour", "Invoke", S "," F, nullptr},
    {TE "MonoBehaviour", "InvokeRepeating", S "," F "," F, nullptr},
    {TE "MonoBehaviour", "StartCoroutine", "System.Collections.IEnumerator", TE "Coroutine"},
    {TE "MonoBehaviour", "StartCoroutine_Auto", "System.Collections.IEnumerator", TE "Coroutine"},
    {TE "MonoBehaviour", "StartCoroutine", S "," O, TE "Coroutine"},
    {TE "MonoBehaviour", "StartCoroutine", S, TE "Coroutine"},
    {TE "MonoBehaviour", "StopCoroutine", S, nullptr},
    {TE "MonoBehaviour", "StopCoroutine", "System.Collections.IEnumerator", nullptr},
    {TE "MonoBehaviour", "StopCoroutineViaEnumerator_Auto", "System.Collections.IEnumerator", nullptr},
    {TE "MonoBehaviour", "StopCoroutine", TE "Coroutine", nullptr},
    {TE "MonoBehaviour", "StopCoroutine_Auto", TE "Coroutine", nullptr},
    {TE "MonoBehaviour", "print", O, nullptr},
    {TE "YieldInstruction", ".ctor", "", nullptr},
    {TE "WaitForSeconds", "field m_Seconds", "", F},
    {TE "WaitForSeconds", ".ctor", F, nullptr},
    {TE "WaitForFixedUpdate", ".ctor", "", nullptr},
    {TE "WaitForEndOfFrame", ".ctor", "", nullptr},
    {TE "Coroutine", "field m_Ptr", "", "System.IntPtr"},
    {TE "Coroutine", ".ctor", "", nullptr},
    {TE "Coroutine", "ReleaseCoroutine", "", nullptr},
    {TE "Coroutine", "Finalize", "", nullptr},
    {TE "SetupCoroutine", ".ctor", "", nullptr},
    {TE "SetupCoroutine", "InvokeMember", O "," S "," O, O},
    {TE "SetupCoroutine", "InvokeStatic", T "," S "," O, O},

    // ---- Resources, requests, scriptable objects, text assets
    {TE "Resources", "Load", S "," T, TE "Object"},
    {TE "Resources", "Load", S, TE "Object"},
    {TE "Resources", "GetBuiltinResource", T "," S, TE "Object"},
    {TE "WWW", "field m_Ptr", "", "System.IntPtr"},
    {TE "WWW", "InitWWW", S ",System.Byte[]," S "[]", nullptr},
    {TE "WWW", "DestroyWWW", B, nullptr},
    {TE "WWW", "get_isDone", "", B},
    {TE "WWW", "get_error", "", S},
    {TE "WWW", "get_responseHeadersString", "", S},
    {TE "WWW", "get_bytes", "", "System.Byte[]"},
    {TE "WWW", "GetAudioClipInternal", B "," B "," B "," TE "AudioType", TE "AudioClip"},
    {TE "AsyncOperation", "field m_Ptr", "", "System.IntPtr"},
    {TE "AsyncOperation", ".ctor", "", nullptr},
    {TE "AsyncOperation", "InternalDestroy", "", nullptr},
    {TE "AsyncOperation", "Finalize", "", nullptr},
    {TE "ResourceRequest", "field m_Path", "", S},
    {TE "ResourceRequest", "field m_Type", "", T},
    {TE "ResourceRequest", ".ctor", "", nullptr},
    {TE "ResourceRequest", "get_asset", "", TE "Object"},
    {TE "AssetBundleCreateRequest", ".ctor", "", nullptr},
    {TE "AssetBundleCreateRequest", "get_assetBundle", "", TE "AssetBundle"},
    {TE "AssetBundleCreateRequest", "DisableCompatibilityChecks", "", nullptr},
    {TE "AssetBundleRequest", "field m_AssetBundle", "", TE "AssetBundle"},
    {TE "AssetBundleRequest", "field m_Path", "", S},
    {TE "AssetBundleRequest", "field m_Type", "", T},
    {TE "AssetBundleRequest", ".ctor", "", nullptr},
    {TE "AssetBundleRequest", "get_asset", "", TE "Object"},
    {TE "AssetBundle", "Load", S "," T, TE "Object"},
    {TE "ScriptableObject", ".ctor", "", nullptr},
    {TE "ScriptableObject", "Internal_CreateScriptableObject", TE "ScriptableObject", nullptr},
    {TE "ScriptableObject", "CreateInstance", S, TE "ScriptableObject"},
    {TE "ScriptableObject", "CreateInstance", T, TE "ScriptableObject"},
    {TE "ScriptableObject", "CreateInstanceFromType", T, TE "ScriptableObject"},
    {TE "ScriptableObject", "CreateInstance<" TE "ScriptableObject>", "", TE "ScriptableObject"},
    {TE "TextAsset", "get_text", "", S},
    {TE "TextAsset", "ToString", "", S},
    {TE "TextAsset", "get_bytes", "", "System.Byte[]"},

    // ---- Attribute records
    {TE "PropertyAttribute", "parent", "", "System.Attribute"},
    {TE "PropertyAttribute", ".ctor", "", nullptr},
    {TE "TooltipAttribute", "parent", "", TE "PropertyAttribute"},
    {TE "TooltipAttribute", "field tooltip", "", S},
    {TE "TooltipAttribute", ".ctor", S, nullptr},
    {TE "SpaceAttribute", "parent", "", TE "PropertyAttribute"},
    {TE "SpaceAttribute", "field height", "", F},
    {TE "SpaceAttribute", ".ctor", F, nullptr},
    {TE "RangeAttribute", "parent", "", TE "PropertyAttribute"},
    {TE "RangeAttribute", "field min", "", F},
    {TE "RangeAttribute", "field max", "", F},
    {TE "RangeAttribute", ".ctor", F "," F, nullptr},
    {TE "TextAreaAttribute", "parent", "", TE "PropertyAttribute"},
    {TE "TextAreaAttribute", "field minLines", "", I},
    {TE "TextAreaAttribute", "field maxLines", "", I},
    {TE "TextAreaAttribute", ".ctor", I "," I, nullptr},
    {TE "SelectionBaseAttribute", "parent", "", "System.Attribute"},
    {TE "SelectionBaseAttribute", ".ctor", "", nullptr},
    {TE "RequireComponent", "field m_Type0", "", T},
    {TE "RequireComponent", "field m_Type1", "", T},
    {TE "RequireComponent", "field m_Type2", "", T},
    {TE "RequireComponent", ".ctor", T, nullptr},
    {TE "DisallowMultipleComponent", ".ctor", "", nullptr},
    {TE "AddComponentMenu", "field m_AddComponentMenu", "", S},
    {TE "AddComponentMenu", "field m_Ordering", "", I},
    {TE "AddComponentMenu", ".ctor", S, nullptr},
    {TE "AddComponentMenu", ".ctor", S "," I, nullptr},
    {TE "ExecuteInEditMode", ".ctor", "", nullptr},
    {TE "HideInInspector", ".ctor", "", nullptr},
    {TE "SerializeField", ".ctor", "", nullptr},
    {TE "SerializePrivateVariables", ".ctor", "", nullptr},
    {TE "Serialization.FormerlySerializedAsAttribute", "field m_oldName", "", S},
    {TE "Serialization.FormerlySerializedAsAttribute", ".ctor", S, nullptr},
    {TE "Internal.DefaultValueAttribute", "field DefaultValue", "", O},
    {TE "Internal.DefaultValueAttribute", ".ctor", S, nullptr},
    {TE "Internal.DefaultValueAttribute", "get_Value", "", O},
    {TE "Internal.DefaultValueAttribute", "Equals", O, B},
    {TE "Internal.DefaultValueAttribute", "GetHashCode", "", I},
    {TE "Internal.ExcludeFromDocsAttribute", ".ctor", "", nullptr},
    {"TevloEngineInternal.TypeInferenceRuleAttribute", "field _rule", "", S},
    {"TevloEngineInternal.TypeInferenceRuleAttribute", ".ctor", "TevloEngineInternal.TypeInferenceRules", nullptr},
    {"TevloEngineInternal.TypeInferenceRuleAttribute", ".ctor", S, nullptr},
    {"TevloEngineInternal.TypeInferenceRuleAttribute", "ToString", "", S},
    {"TevloEngineInternal.TypeInferenceRules", "parent", "", "System.Enum"},
    {TE "WrapperlessIcall", ".ctor", "", nullptr},
    {TE "WritableAttribute", ".ctor", "", nullptr},
    {TE "NotConvertedAttribute", ".ctor", "", nullptr},
    {TE "NotRenamedAttribute", ".ctor", "", nullptr},
    {TE "AssemblyIsEditorAssembly", ".ctor", "", nullptr},
    {TE "AttributeHelperEngine", "GetRequiredComponents", T, T "[]"},
    {TE "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", T, T},
    {TE "AttributeHelperEngine", "CheckIsEditorScript", T, B},

    // ---- Transform
    {TE "Space", "parent", "", "System.Enum"},
    {TE "Transform", "INTERNAL_CALL_TransformDirection", TE "Transform," V3 "&", V3},
    {TE "Transform", "INTERNAL_CALL_InverseTransformDirection", TE "Transform," V3 "&", V3},
    {TE "Transform", "INTERNAL_CALL_TransformPoint", TE "Transform," V3 "&", V3},
    {TE "Transform", "INTERNAL_CALL_InverseTransformPoint", TE "Transform," V3 "&", V3},
    {TE "Transform", "INTERNAL_CALL_RotateAroundInternal", TE "Transform," V3 "&," F, nullptr},
    {TE "Transform", "INTERNAL_CALL_LookAt", TE "Transform," V3 "&," V3 "&", nullptr},

    // ---- Input, touch, time and preferences
    {TE "KeyCode", "parent", "", "System.Enum"},
    {TE "IMECompositionMode", "parent", "", "System.Enum"},
    {TE "TouchPhase", "parent", "", "System.Enum"},
    {TE "Input", ".cctor", "", nullptr},

    // ---- Vectors
    {V2, "field x", "", F},
    {V2, "field y", "", F},
    {V2, "field kEpsilon", "", F},
    {V2, ".ctor", F "," F, nullptr},
    {V2, "get_Item", I, F},
    {V2, "set_Item", I "," F, nullptr},
    {V2, "get_zero", "", V2},
    {V2, "get_one", "", V2},
    {V2, "get_up", "", V2},
    {V2, "op_Addition", V2 "," V2, V2},
    {V2, "op_Subtraction", V2 "," V2, V2},
    {V2, "op_UnaryNegation", V2, V2},
    {V2, "op_Multiply", V2 "," F, V2},
    {V2, "op_Division", V2 "," F, V2},
    {V2, "op_Equality", V2 "," V2, B},
    {V2, "op_Inequality", V2 "," V2, B},
    {V2, "op_Implicit", V3, V2},
    {V2, "op_Implicit", V2, V3},
    {V2, "Dot", V2 "," V2, F},
    {V2, "get_sqrMagnitude", "", F},
    {V2, "SqrMagnitude", V2, F},
    {V2, "get_magnitude", "", F},
    {V2, "Distance", V2 "," V2, F},
    {V2, "Scale", V2 "," V2, V2},
    {V2, "Equals", O, B},
    {V2, "GetHashCode", "", I},
    {V2, "ToString", "", S},
    {V3, "field x", "", F},
    {V3, "field y", "", F},
    {V3, "field z", "", F},
    {V3, "field kEpsilon", "", F},
    {V3, ".ctor", F "," F "," F, nullptr},
    {V3, ".ctor", F "," F, nullptr},
    {V3, "get_Item", I, F},
    {V3, "set_Item", I "," F, nullptr},
    {V3, "get_zero", "", V3},
    {V3, "get_forward", "", V3},
    {V3, "get_back", "", V3},
    {V3, "get_up", "", V3},
    {V3, "get_down", "", V3},
    {V3, "get_left", "", V3},
    {V3, "get_right", "", V3},
    {V3, "op_Addition", V3 "," V3, V3},
    {V3, "op_Subtraction", V3 "," V3, V3},
    {V3, "op_UnaryNegation", V3, V3},
    {V3, "op_Multiply", V3 "," F, V3},
    {V3, "op_Multiply", F "," V3, V3},
    {V3, "op_Division", V3 "," F, V3},
    {V3, "op_Equality", V3 "," V3, B},
    {V3, "op_Inequality", V3 "," V3, B},
    {V3, "Dot", V3 "," V3, F},
    {V3, "get_sqrMagnitude", "", F},
    {V3, "SqrMagnitude", V3, F},
    {V3, "get_magnitude", "", F},
    {V3, "Magnitude", V3, F},
    {V3, "Distance", V3 "," V3, F},
    {V3, "Scale", V3 "," V3, V3},
    {V3, "Cross", V3 "," V3, V3},
    {V3, "Min", V3 "," V3, V3},
    {V3, "Max", V3 "," V3, V3},
    {V3, "Normalize", V3, V3},
    {V3, "Normalize", "", nullptr},
    {V3, "get_normalized", "", V3},
    {V3, "ClampMagnitude", V3 "," F, V3},
    {V3, "Project", V3 "," V3, V3},
    {V3, "Angle", V3 "," V3, F},
    {V3, "Lerp", V3 "," V3 "," F, V3},
    {V3, "Slerp", V3 "," V3 "," F, V3},
    {V3, "INTERNAL_CALL_Slerp", V3 "&," V3 "&," F, V3},
    {V3, "RotateTowards", V3 "," V3 "," F "," F, V3},
    {V3, "INTERNAL_CALL_RotateTowards", V3 "&," V3 "&," F "," F, V3},
    {V3, "SmoothDamp", V3 "," V3 "," V3 "&," F "," F "," F, V3},
    {V3, "SmoothDamp", V3 "," V3 "," V3 "&," F, V3},
    {V3, "Equals", O, B},
    {V3, "GetHashCode", "", I},
    {V3, "ToString", "", S},
    {V3, "ToString", S, S},
    {V4, "field x", "", F},
    {V4, "field y", "", F},
    {V4, "field z", "", F},
    {V4, "field w", "", F},
    {V4, "field kEpsilon", "", F},
    {V4, ".ctor", F "," F "," F "," F, nullptr},
    {V4, "get_Item", I, F},
    {V4, "set_Item", I "," F, nullptr},
    {V4, "get_zero", "", V4},
    {V4, "op_Subtraction", V4 "," V4, V4},
    {V4, "op_Multiply", V4 "," F, V4},
    {V4, "op_Division", V4 "," F, V4},
    {V4, "op_Equality", V4 "," V4, B},
    {V4, "op_Implicit", V3, V4},
    {V4, "Dot", V4 "," V4, F},
    {V4, "get_sqrMagnitude", "", F},
    {V4, "SqrMagnitude", V4, F},
    {V4, "Equals", O, B},
    {V4, "GetHashCode", "", I},
    {V4, "ToString", "", S},

    // ---- Quaternions and matrices
    {Q, "field x", "", F},
    {Q, "field y", "", F},
    {Q, "field z", "", F},
    {Q, "field w", "", F},
    {Q, "field kEpsilon", "", F},
    {Q, ".ctor", F "," F "," F "," F, nullptr},
    {Q, "get_identity", "", Q},
    {Q, "Dot", Q "," Q, F},
    {Q, "Angle", Q "," Q, F},
    {Q, "get_eulerAngles", "", V3},
    {Q, "Euler", F "," F "," F, Q},
    {Q, "Euler", V3, Q},
    {Q, "op_Multiply", Q "," Q, Q},
    {Q, "op_Multiply", Q "," V3, V3},
    {Q, "op_Inequality", Q "," Q, B},
    {Q, "Equals", O, B},
    {Q, "GetHashCode", "", I},
    {Q, "ToString", "", S},
    {Q, "AngleAxis", F "," V3, Q},
    {Q, "INTERNAL_CALL_AngleAxis", F "," V3 "&", Q},
    {Q, "FromToRotation", V3 "," V3, Q},
    {Q, "INTERNAL_CALL_FromToRotation", V3 "&," V3 "&", Q},
    {Q, "LookRotation", V3 "," V3, Q},
    {Q, "LookRotation", V3, Q},
    {Q, "INTERNAL_CALL_LookRotation", V3 "&," V3 "&", Q},
    {Q, "Slerp", Q "," Q "," F, Q},
    {Q, "INTERNAL_CALL_Slerp", Q "&," Q "&," F, Q},
    {Q, "Lerp", Q "," Q "," F, Q},
    {Q, "INTERNAL_CALL_Lerp", Q "&," Q "&," F, Q},
    {Q, "Inverse", Q, Q},
    {Q, "INTERNAL_CALL_Inverse", Q "&", Q},
    {Q, "Internal_ToEulerRad", Q, V3},
    {Q, "INTERNAL_CALL_Internal_ToEulerRad", Q "&", V3},
    {Q, "Internal_FromEulerRad", V3, Q},
    {Q, "INTERNAL_CALL_Internal_FromEulerRad", V3 "&", Q},
    {M4, "field m00", "", F},
    {M4, "field m10", "", F},
    {M4, "field m20", "", F},
    {M4, "field m30", "", F},
    {M4, "field m01", "", F},
    {M4, "field m11", "", F},
    {M4, "field m21", "", F},
    {M4, "field m31", "", F},
    {M4, "field m02", "", F},
    {M4, "field m12", "", F},
    {M4, "field m22", "", F},
    {M4, "field m32", "", F},
    {M4, "field m03", "", F},
    {M4, "field m13", "", F},
    {M4, "field m23", "", F},
    {M4, "field m33", "", F},
    {M4, "get_Item", I, F},
    {M4, "set_Item", I "," F, nullptr},
    {M4, "get_Item", I "," I, F},
    {M4, "set_Item", I "," I "," F, nullptr},
    {M4, "GetColumn", I, V4},
    {M4, "GetRow", I, V4},
    {M4, "SetColumn", I "," V4, nullptr},
    {M4, "SetRow", I "," V4, nullptr},
    {M4, "get_zero", "", M4},
    {M4, "get_identity", "", M4},
    {M4, "op_Multiply", M4 "," M4, M4},
    {M4, "op_Multiply", M4 "," V4, V4},
    {M4, "MultiplyPoint", V3, V3},
    {M4, "MultiplyPoint3x4", V3, V3},
    {M4, "MultiplyVector", V3, V3},
    {M4, "Scale", V3, M4},
    {M4, "SetTRS", V3 "," Q "," V3, nullptr},
    {M4, "get_inverse", "", M4},
    {M4, "get_transpose", "", M4},
    {M4, "op_Equality", M4 "," M4, B},
    {M4, "op_Inequality", M4 "," M4, B},
    {M4, "Equals", O, B},
    {M4, "GetHashCode", "", I},
    {M4, "ToString", "", S},
    {M4, "ToString", S, S},
    {M4, "Inverse", M4, M4},
    {M4, "INTERNAL_CALL_Inverse", M4 "&", M4},
    {M4, "Transpose", M4, M4},
    {M4, "INTERNAL_CALL_Transpose", M4 "&", M4},
    {M4, "Invert", M4 "," M4 "&", B},
    {M4, "INTERNAL_CALL_Invert", M4 "&," M4 "&", B},
    {M4, "get_isIdentity", "", B},
    {M4, "TRS", V3 "," Q "," V3, M4},
    {M4, "INTERNAL_CALL_TRS", V3 "&," Q "&," V3 "&", M4},
    {M4, "Ortho", F "," F "," F "," F "," F "," F, M4},
    {M4, "Perspective", F "," F "," F "," F, M4},

    // ---- Bounds, rectangles, rays and planes
    {TE "Bounds", "INTERNAL_CALL_Internal_Contains", TE "Bounds&," V3 "&", B},
    {TE "Bounds", "INTERNAL_CALL_Internal_SqrDistance", TE "Bounds&," V3 "&", F},
    {TE "Bounds", "INTERNAL_CALL_Internal_IntersectRay", TE "Ray&," TE "Bounds&," F "&", B},

    // ---- Colours, Mathf, Random, layer masks and gradients

    // ---- Persistent events: the records, the event base, its callables and
    // their generic instances are in the script inventory's tables; the
    // listener calls of the events of two to four arguments follow in
    // GenericEventMembers.

    // ---- Logging and stack traces
    {TE "LogType", "parent", "", "System.Enum"},
    {TE "RuntimePlatform", "parent", "", "System.Enum"},
    {TE "NetworkReachability", "parent", "", "System.Enum"},
    {TE "UserAuthorization", "parent", "", "System.Enum"},
    {TE "StackTraceUtility", "field projectFolder", "", S},
    {TE "StackTraceUtility", "SetProjectFolder", S, nullptr},
    {TE "StackTraceUtility", "ExtractStackTrace", "", S},
    {TE "StackTraceUtility", "ExtractFormattedStackTrace", "System.Diagnostics.StackTrace", S},
    {TE "StackTraceUtility", "IsSystemStacktraceType", O, B},
    {TE "StackTraceUtility", "ExtractStringFromException", O, S},
    {TE "StackTraceUtility", "ExtractStringFromExceptionInternal", O "," S "&," S "&", nullptr},
    {TE "StackTraceUtility", "PostprocessStacktrace", S "," B, S},
    {TE "Application", "field s_LogCallback", "", TE "Application/LogCallback"},
    {TE "Application", "get_platform", "", TE "RuntimePlatform"},
    {TE "Application", "get_loadedLevelName", "", S},
    {TE "Application", "LoadLevel", S, nullptr},
    {TE "Application", "LoadLevelAsync", S "," I "," B "," B, TE "AsyncOperation"},
    {TE "Application", "get_isPlaying", "", B},
    {TE "Application", "get_isEditor", "", B},
    {TE "Application", "get_isWebPlayer", "", B},
    {TE "Application", "get_persistentDataPath", "", S},
    {TE "Application", "get_tevloVersion", "", S},
    {TE "Application", "set_targetFrameRate", I, nullptr},
    {TE "Application", "get_internetReachability", "", TE "NetworkReachability"},
    {TE "Application", "RegisterLogCallback", TE "Application/LogCallback", nullptr},
    {TE "Application", "SetLogCallbackDefined", B "," B, nullptr},
    {TE "Application", "CallLogCallback", S "," S "," TE "LogType", nullptr},
    {TE "Application", "ReplyToUserAuthorizationRequest", B "," B, nullptr},
    {TE "Application", "ReplyToUserAuthorizationRequest", B, nullptr},
    {TE "Application", "GetUserAuthorizationRequestMode", "", TE "UserAuthorization"},
    {TE "Application", "GetUserAuthorizationRequestMode_Internal", "", I},
    {TE "Application/LogCallback", "parent", "", "System.MulticastDelegate"},
    {TE "Application/LogCallback", "Invoke", S "," S "," TE "LogType", nullptr},
    {TE "Application/LogCallback", "BeginInvoke", S "," S "," TE "LogType,System.AsyncCallback," O, "System.IAsyncResult"},
    {TE "Application/LogCallback", "EndInvoke", "System.IAsyncResult", nullptr},
    {TE "Debug", "Internal_Log", I "," S "," TE "Object", nullptr},
    {TE "Debug", "Internal_LogException", "System.Exception," TE "Object", nullptr},
    {TE "Debug", "Log", O, nullptr},
    {TE "Debug", "LogWarning", O, nullptr},
    {TE "Debug", "LogWarning", O "," TE "Object", nullptr},
    {TE "Debug", "LogError", O, nullptr},
    {TE "Debug", "LogError", O "," TE "Object", nullptr},
    {TE "Debug", "LogException", "System.Exception", nullptr},
    {TE "Debug", "LogException", "System.Exception," TE "Object", nullptr},
    {TE "Debug", "DrawLine", V3 "," V3 "," TE "Color," F, nullptr},
    {TE "Debug", "DrawLine", V3 "," V3, nullptr},
    {TE "Debug", "INTERNAL_CALL_DrawLine", V3 "&," V3 "&," TE "Color&," F "," B, nullptr},
    {TE "Debug", "get_isDebugBuild", "", B},

    // ---- Shaders and materials
    // ---- Named values of the enumerations
    {TE "HideFlags", "value None", "0", nullptr},
    {TE "HideFlags", "value HideInHierarchy", "1", nullptr},
    {TE "HideFlags", "value HideInInspector", "2", nullptr},
    {TE "HideFlags", "value DontSave", "4", nullptr},
    {TE "HideFlags", "value NotEditable", "8", nullptr},
    {TE "HideFlags", "value HideAndDontSave", "13", nullptr},
    {TE "SendMessageOptions", "value RequireReceiver", "0", nullptr},
    {TE "SendMessageOptions", "value DontRequireReceiver", "1", nullptr},
    {"TevloEngineInternal.TypeInferenceRules", "value TypeReferencedByFirstArgument", "0", nullptr},
    {"TevloEngineInternal.TypeInferenceRules", "value TypeReferencedBySecondArgument", "1", nullptr},
    {"TevloEngineInternal.TypeInferenceRules", "value ArrayOfTypeReferencedByFirstArgument", "2", nullptr},
    {"TevloEngineInternal.TypeInferenceRules", "value TypeOfFirstArgument", "3", nullptr},
    {EV "PersistentListenerMode", "value EventDefined", "0", nullptr},
    {EV "PersistentListenerMode", "value Void", "1", nullptr},
    {EV "PersistentListenerMode", "value Object", "2", nullptr},
    {EV "PersistentListenerMode", "value Int", "3", nullptr},
    {EV "PersistentListenerMode", "value Float", "4", nullptr},
    {EV "PersistentListenerMode", "value String", "5", nullptr},
    {EV "PersistentListenerMode", "value Bool", "6", nullptr},
    {EV "TevloEventCallState", "value Off", "0", nullptr},
    {EV "TevloEventCallState", "value EditorAndRuntime", "1", nullptr},
    {EV "TevloEventCallState", "value RuntimeOnly", "2", nullptr},
    {TE "LogType", "value Error", "0", nullptr},
    {TE "LogType", "value Assert", "1", nullptr},
    {TE "LogType", "value Warning", "2", nullptr},
    {TE "LogType", "value Log", "3", nullptr},
    {TE "LogType", "value Exception", "4", nullptr},
    {TE "RuntimePlatform", "value OSXEditor", "0", nullptr},
    {TE "RuntimePlatform", "value OSXPlayer", "1", nullptr},
    {TE "RuntimePlatform", "value WindowsPlayer", "2", nullptr},
    {TE "RuntimePlatform", "value OSXWebPlayer", "3", nullptr},
    {TE "RuntimePlatform", "value OSXDashboardPlayer", "4", nullptr},
    {TE "RuntimePlatform", "value WindowsWebPlayer", "5", nullptr},
    {TE "RuntimePlatform", "value WindowsEditor", "7", nullptr},
    {TE "RuntimePlatform", "value IPhonePlayer", "8", nullptr},
    {TE "RuntimePlatform", "value PS3", "9", nullptr},
    {TE "RuntimePlatform", "value XBOX360", "10", nullptr},
    {TE "RuntimePlatform", "value Android", "11", nullptr},
    {TE "RuntimePlatform", "value NaCl", "12", nullptr},
    {TE "RuntimePlatform", "value LinuxPlayer", "13", nullptr},
    {TE "RuntimePlatform", "value FlashPlayer", "15", nullptr},
    {TE "RuntimePlatform", "value MetroPlayerX86", "18", nullptr},
    {TE "RuntimePlatform", "value MetroPlayerX64", "19", nullptr},
    {TE "RuntimePlatform", "value MetroPlayerARM", "20", nullptr},
    {TE "RuntimePlatform", "value WP8Player", "21", nullptr},
    {TE "RuntimePlatform", "value BB10Player", "22", nullptr},
    {TE "RuntimePlatform", "value BlackBerryPlayer", "22", nullptr},
    {TE "RuntimePlatform", "value TizenPlayer", "23", nullptr},
    {TE "RuntimePlatform", "value PSP2", "24", nullptr},
    {TE "RuntimePlatform", "value PS4", "25", nullptr},
    {TE "RuntimePlatform", "value PSMPlayer", "26", nullptr},
    {TE "RuntimePlatform", "value XboxOne", "27", nullptr},
    {TE "RuntimePlatform", "value SamsungTVPlayer", "28", nullptr},
    {TE "NetworkReachability", "value NotReachable", "0", nullptr},
    {TE "NetworkReachability", "value ReachableViaCarrierDataNetwork", "1", nullptr},
    {TE "NetworkReachability", "value ReachableViaLocalAreaNetwork", "2", nullptr},
    {TE "UserAuthorization", "value WebCam", "1", nullptr},
    {TE "UserAuthorization", "value Microphone", "2", nullptr},
    // ---- Animator
    {TE "AnimationClip", "parent", "", TE "Object"},
    {TE "RuntimeAnimatorController", "parent", "", TE "Object"},
    {TE "AnimationInfo", "field m_ClipInstanceID", "", I},
    {TE "AnimationInfo", "field m_Weight", "", F},
    {TE "AnimationInfo", "ClipInstanceToScriptingObject", I, TE "AnimationClip"},
    {TE "AnimationInfo", "get_clip", "", TE "AnimationClip"},
    {TE "AnimationInfo", "get_weight", "", F},
    {TE "AnimatorStateInfo", "field m_Name", "", I},
    {TE "AnimatorStateInfo", "field m_Path", "", I},
    {TE "AnimatorStateInfo", "field m_NormalizedTime", "", F},
    {TE "AnimatorStateInfo", "field m_Length", "", F},
    {TE "AnimatorStateInfo", "field m_Tag", "", I},
    {TE "AnimatorStateInfo", "field m_Loop", "", I},
    {TE "AnimatorStateInfo", "IsName", S, B},
    {TE "AnimatorStateInfo", "IsTag", S, B},
    {TE "AnimatorStateInfo", "get_nameHash", "", I},
    {TE "AnimatorStateInfo", "get_normalizedTime", "", F},
    {TE "AnimatorStateInfo", "get_length", "", F},
    {TE "AnimatorStateInfo", "get_tagHash", "", I},
    {TE "AnimatorStateInfo", "get_loop", "", B},
    {TE "WebCamDevice", "field m_Name", "", S},
    {TE "WebCamDevice", "field m_Flags", "", I},
    {TE "WebCamDevice", "get_name", "", S},
    {TE "WebCamDevice", "get_isFrontFacing", "", B},
    {TE "AnimatorTransitionInfo", "field m_Name", "", I},
    {TE "AnimatorTransitionInfo", "field m_UserName", "", I},
    {TE "AnimatorTransitionInfo", "field m_NormalizedTime", "", F},
    {TE "AnimatorTransitionInfo", "IsName", S, B},
    {TE "AnimatorTransitionInfo", "IsUserName", S, B},
    {TE "AnimatorTransitionInfo", "get_nameHash", "", I},
    {TE "AnimatorTransitionInfo", "get_userNameHash", "", I},
    {TE "AnimatorTransitionInfo", "get_normalizedTime", "", F},
    {TE "Animator", "parent", "", TE "Behaviour"},
    {TE "Animator", "StringToHash", S, I},
    {TE "Animator", "SetBoolString", S "," B, nullptr},
    {TE "Animator", "SetTriggerString", S, nullptr},
    {TE "Animator", "ResetTriggerString", S, nullptr},
    {TE "Animator", "SetBool", S "," B, nullptr},
    {TE "Animator", "SetTrigger", S, nullptr},
    {TE "Animator", "ResetTrigger", S, nullptr},
    {TE "Animator", "Play", S, nullptr},
    {TE "Animator", "Play", S "," I "," F, nullptr},
    {TE "Animator", "Play", I "," I "," F, nullptr},
    {TE "Animator", "get_runtimeAnimatorController", "", TE "RuntimeAnimatorController"},
    // ---- Camera and screen
    {TE "CameraClearFlags", "parent", "", "System.Enum"},
    // ---- Displays
    {TE "Display", "parent", "", O},
    {TE "Display/DisplaysUpdatedDelegate", "BeginInvoke", "System.AsyncCallback," O, "System.IAsyncResult"},
    {TE "Display/DisplaysUpdatedDelegate", "EndInvoke", "System.IAsyncResult", nullptr},
    {TE "RenderBuffer", "parent", "", "System.ValueType"},
    {TE "Resolution", "parent", "", "System.ValueType"},
    // ---- Humanoid descriptions
    {TE "HumanBone", "field m_BoneName", "", S},
    {TE "HumanBone", "field m_HumanName", "", S},
    {TE "HumanBone", "field limit", "", TE "HumanLimit"},
    {TE "HumanBone", "get_boneName", "", S},
    {TE "HumanBone", "set_humanName", S, nullptr},
    {TE "HumanLimit", "field m_Min", "", V3},
    {TE "HumanLimit", "field m_Max", "", V3},
    {TE "HumanLimit", "field m_Center", "", V3},
    {TE "HumanLimit", "field m_AxisLength", "", F},
    {TE "HumanLimit", "field m_UseDefaultValues", "", I},
    {TE "HumanLimit", "get_useDefaultValues", "", B},
    {TE "SkeletonBone", "field name", "", S},
    {TE "SkeletonBone", "field position", "", V3},
    {TE "SkeletonBone", "field rotation", "", Q},
    {TE "SkeletonBone", "field scale", "", V3},
    // ---- Social records the back end fills
    {TE "SocialPlatforms.GameCenter.GcUserProfileData", "field userName", "", S},
    {TE "SocialPlatforms.GameCenter.GcUserProfileData", "field userID", "", S},
    {TE "SocialPlatforms.GameCenter.GcUserProfileData", "field isFriend", "", I},
    {TE "SocialPlatforms.GameCenter.GcUserProfileData", "field image", "", TE "Texture2D"},
    {TE "SocialPlatforms.GameCenter.GcUserProfileData", "ToUserProfile", "", TE "SocialPlatforms.Impl.UserProfile"},
    {TE "SocialPlatforms.GameCenter.GcUserProfileData", "AddToArray", TE "SocialPlatforms.Impl.UserProfile[]&," I, nullptr},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "field m_Identifier", "", S},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "field m_Title", "", S},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "field m_Image", "", TE "Texture2D"},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "field m_AchievedDescription", "", S},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "field m_UnachievedDescription", "", S},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "field m_Hidden", "", I},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "field m_Points", "", I},
    {TE "SocialPlatforms.GameCenter.GcAchievementDescriptionData", "ToAchievementDescription", "",
        TE "SocialPlatforms.Impl.AchievementDescription"},
    {TE "SocialPlatforms.Impl.AchievementDescription", ".ctor", S "," S "," TE "Texture2D," S "," S "," B "," I, nullptr},
    {TE "SocialPlatforms.Impl.AchievementDescription", "get_points", "", I},
    {TE "SocialPlatforms.Impl.AchievementDescription", "SetImage", TE "Texture2D", nullptr},
    {TE "SocialPlatforms.Impl.AchievementDescription", "ToString", "", S},
    // ---- Web requests and the class library beneath them.
    {TE "WWW", "field m_Ptr", "", "System.IntPtr"},
    {TE "WWW", ".ctor", S, nullptr},
    {TE "WWW", ".ctor", S "," TE "WWWForm", nullptr},
    {TE "WWW", "Dispose", "", nullptr},
    {TE "WWW", "Finalize", "", nullptr},
    {TE "WWW", "InitWWW", S ",System.Byte[],System.String[]", nullptr},
    {TE "WWW", "DestroyWWW", B, nullptr},
    {TE "WWW", "get_isDone", "", B},
    {TE "WWW", "get_error", "", S},
    {TE "WWW", "get_responseHeadersString", "", S},
    {TE "WWW", "get_responseHeaders", "", "System.Collections.Generic.Dictionary`2[System.String,System.String]"},
    {TE "WWW", "get_bytes", "", "System.Byte[]"},
    {TE "WWW", "get_text", "", S},
    {TE "WWW", "get_DefaultEncoding", "", "System.Text.Encoding"},
    {TE "WWW", "get_audioClip", "", TE "AudioClip"},
    {TE "WWW", "GetAudioClip", B, TE "AudioClip"},
    {TE "WWW", "GetAudioClip", B "," B, TE "AudioClip"},
    {TE "WWW", "GetAudioClip", B "," B "," TE "AudioType", TE "AudioClip"},
    {TE "WWW", "GetAudioClipInternal", B "," B "," B "," TE "AudioType", TE "AudioClip"},
    {TE "WWW", "FlattenedHeadersFrom", "System.Collections.Hashtable", "System.String[]"},
    {TE "WWW", "ParseHTTPHeaderString", S, "System.Collections.Generic.Dictionary`2[System.String,System.String]"},
    {TE "WWW", "GetTextEncoder", "", "System.Text.Encoding"},
    {TE "AudioType", "value UNKNOWN", "0", nullptr},
    {TE "WWWForm", "field formData", "", "System.Collections.Generic.List`1[System.Byte[]]"},
    {TE "WWWForm", "field fieldNames", "", "System.Collections.Generic.List`1[System.String]"},
    {TE "WWWForm", "field fileNames", "", "System.Collections.Generic.List`1[System.String]"},
    {TE "WWWForm", "field types", "", "System.Collections.Generic.List`1[System.String]"},
    {TE "WWWForm", "field boundary", "", "System.Byte[]"},
    {TE "WWWForm", "field containsFiles", "", B},
    {TE "WWWForm", ".ctor", "", nullptr},
    {TE "WWWForm", "AddField", S "," S, nullptr},
    {TE "WWWForm", "AddField", S "," S ",System.Text.Encoding", nullptr},
    {TE "WWWForm", "AddBinaryData", S ",System.Byte[]", nullptr},
    {TE "WWWForm", "AddBinaryData", S ",System.Byte[]," S "," S, nullptr},
    {TE "WWWForm", "get_headers", "", "System.Collections.Hashtable"},
    {TE "WWWForm", "get_data", "", "System.Byte[]"},
    {TE "WWWTranscoder", "field ucHexChars", "", "System.Byte[]"},
    {TE "WWWTranscoder", "field urlForbidden", "", "System.Byte[]"},
    {TE "WWWTranscoder", "field qpSpace", "", "System.Byte"},
    {TE "WWWTranscoder", ".cctor", "", nullptr},
    {TE "WWWTranscoder", "URLEncode", "System.Byte[]", "System.Byte[]"},
    {TE "WWWTranscoder", "QPEncode", S ",System.Text.Encoding", S},
    {TE "WWWTranscoder", "Encode", "System.Byte[],System.Byte,System.Byte,System.Byte[]," B, "System.Byte[]"},
    {TE "WWWTranscoder", "Byte2Hex", "System.Byte,System.Byte[]", "System.Byte[]"},
    {TE "WWWTranscoder", "ByteArrayContains", "System.Byte[],System.Byte", B},
    {TE "WWWTranscoder", "SevenBitClean", S ",System.Text.Encoding", B},
    {TE "WWWTranscoder", "SevenBitClean", "System.Byte[]", B},
    {"System.Text.Encoding", "get_UTF8", "", "System.Text.Encoding"},
    {"System.Text.Encoding", "get_ASCII", "", "System.Text.Encoding"},
    {"System.Text.Encoding", "GetEncoding", S, "System.Text.Encoding"},
    {"System.Text.Encoding", "get_WebName", "", S},
    {"System.Text.Encoding", "get_HeaderName", "", S},
    {"System.Text.Encoding", "GetBytes", S, "System.Byte[]"},
    {"System.Text.Encoding", "GetString", "System.Byte[]", S},
    {"System.Collections.Hashtable", ".ctor", "", nullptr},
    {"System.Collections.Hashtable", "Add", O "," O, nullptr},
    {"System.Collections.Hashtable", "get_Item", O, O},
    {"System.Collections.Hashtable", "set_Item", O "," O, nullptr},
    {"System.Collections.Hashtable", "get_Count", "", I},
    // The class library's delegate operations that the event accessors use.
    {"System.Delegate", "Combine", "System.Delegate,System.Delegate", "System.Delegate"},
    {"System.Delegate", "Remove", "System.Delegate,System.Delegate", "System.Delegate"},
};

// Members the library leaves out, each with its reason; the test also fails
// when one of them turns up, so this list stays true.
const std::map<std::string, const char*> kAbsent = {};

// The listener calls that the events of two to four arguments also have;
// everything else of the generic instances is in the script inventory's
// table of the persistent events.
std::vector<Member> GenericEventMembers(std::deque<std::string>& names)
{
    // One argument list for each event arity: two, three and four arguments, all `System.Object`.
    // The length of a list also supplies the number after the backtick in the class name. With
    // four rows for each list, the function returns twelve rows.
    const std::vector<std::vector<std::string>> more = {{O, O}, {O, O, O}, {O, O, O, O}};
    // The rows point into `names`, not into this vector, so returning the vector or copying its
    // rows leaves the pointers valid for as long as the caller keeps the deque.
    std::vector<Member> out;
    // The texts live in `names`, whose strings never move.
    auto keep = [&](std::string s) -> const char* {
        // A deque leaves references to its elements valid when it grows at the end, so the pointer
        // returned below survives later calls. A vector would move its strings on growth, and the
        // characters of a short string, which are commonly stored inside the string object, would
        // move with them.
        names.push_back(std::move(s));
        // The pointer is good until this string is changed or the deque is destroyed. Nothing here
        // may edit or remove an entry once a row refers to it.
        return names.back().c_str();
    };
    // Builds the spelling used both for a parameter list and for the inside of a generic argument
    // list: `{O, O}` gives `System.Object,System.Object`. An empty list gives an empty string,
    // which is how the table writes a method without parameters.
    auto join = [](const std::vector<std::string>& parts) {
        std::string s;
        // The comma goes before each part except the first, so there is neither a leading nor a
        // trailing one. Either would make the later whole-string comparison fail.
        for (size_t i = 0; i < parts.size(); ++i)
            s += (i ? "," : "") + parts[i];
        return s;
    };
    // Makes the full name of a generic instance in the form that FindClass parses. For
    // "TevloEvent" and two objects the result is
    // "TevloEngine.Events.TevloEvent`2[System.Object,System.Object]". The same text serves as a
    // parameter type, so it also has to agree with the name the runtime gives that type.
    auto generic = [&](const char* name, const std::vector<std::string>& arguments) {
        return std::string(EV) + name + "`" + std::to_string(arguments.size()) + "[" + join(arguments) + "]";
    };
    // Turns texts built on the fly into a row. The class and parameter strings are usually
    // temporaries of the calling line, so they are copied into `names` first. `member` is stored
    // as it comes and has to be a literal or something else that outlives the rows.
    auto add = [&](const std::string& klass, const char* member, const std::string& parameters, const char* type) {
        // A null type has to stay null, since it means that the result is not compared; it also
        // cannot be handed to `keep`, which constructs a string from its argument.
        out.push_back({keep(klass), member, keep(parameters), type ? keep(type) : nullptr});
    };
    // Each pass adds the four listener calls for one arity. The event and its action are built
    // from the same argument list, so the two always agree in number and types.
    for (const auto& a : more)
    {
        const std::string e = generic("TevloEvent", a);
        // The delegate type that the event's listener methods take. For three arguments it is
        // "TevloEngine.Events.TevloAction`3[System.Object,System.Object,System.Object]".
        const std::string action = generic("TevloAction", a);
        // This is a single parameter, although its name contains commas. That causes no confusion,
        // because Check compares the whole parameter text and does not split it.
        add(e, "AddListener", action, nullptr);
        add(e, "RemoveListener", action, nullptr);
        // The only one of the four rows that also checks the result type. The other three pass
        // null and are matched by name and parameters alone.
        add(e, "GetDelegate", action, EV "BaseInvokableCall");
        // Here the arguments are separate parameters, so the joined list is used directly: the
        // event of two arguments expects `System.Object,System.Object`.
        add(e, "Invoke", join(a), nullptr);
    }
    return out;
}

// Cuts a list at its top-level separators and keeps the brackets in the parts, so a nested generic
// name comes out whole and can go back to FindClass. For example, "A,B`2[C,D]" gives "A" and
// "B`2[C,D]". Both the arguments of a generic class and those of a generic method pass through
// here.
std::vector<std::string> Split(const std::string& text, char separator)
{
    // Commas inside brackets belong to a generic argument list.
    std::vector<std::string> parts;
    std::string current;
    // Counts the brackets open at the current character. Zero means top level, the only place
    // where a separator divides. Array brackets pass through the same count and return it to zero
    // at once, so "System.Byte[],System.Byte" still splits into two.
    int depth = 0;
    for (char c : text)
    {
        // The depth is updated before the separator test, and a bracket is then appended like any
        // other character. With a separator other than a bracket, the order of the two tests does
        // not change the parts.
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        // In "B`2[C,D]" the comma is met at depth one, fails this test and is appended to the
        // current part.
        if (c == separator && depth == 0)
        {
            // The separator itself is dropped. Two separators in a row therefore yield an empty
            // part between them.
            parts.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    // The last part has no separator after it and must be added here. Empty text gives no parts at
    // all, while "A," gives "A" and an empty string, because a separator has already been seen and
    // something is expected after it.
    if (!current.empty() || !parts.empty())
        parts.push_back(current);
    return parts;
}

// Resolves a full name to the runtime's class, or null when it is not found. A generic instance is
// handled by resolving its definition and its arguments through this same function and then
// combining them, so arguments may themselves be generic. Every other name is split into namespace
// and class and looked up in the two images.
ScriptClass* FindClass(const std::string& fullName)
{
    // The first bracket is the outermost one. For "List`1[System.Byte[]]" it opens the argument
    // list, and the later pair belongs to the argument.
    const size_t open = fullName.find('[');
    // All three conditions are needed to recognise a generic instance. A plain array such as
    // `System.String[]` also ends in a bracket but has no backtick; `find` then returns `npos`,
    // which is not less than `open`, and the name takes the ordinary path. Testing `open` first
    // also means that `back()` is not called on an empty string.
    if (open != std::string::npos && fullName.back() == ']' && fullName.find('`') < open)
    {
        // The definition's name keeps its backtick and number, since these are part of the
        // metadata name: "TevloEngine.Events.TevloEvent`2". With the bracket cut off, the
        // recursive call goes straight to the plain lookup.
        ScriptClass* definition = FindClass(fullName.substr(0, open));
        std::vector<ScriptClass*> arguments;
        // The length leaves out everything up to the opening bracket and the closing one. In
        // "A`1[B]" the bracket is at 3 and the size is 6, so the text starts at 4 and is 6 - 3 - 2
        // = 1 character long, which is "B".
        for (const std::string& a : Split(fullName.substr(open + 1, fullName.size() - open - 2), ','))
            arguments.push_back(FindClass(a));
        // One unresolved argument makes the whole instance unresolved. Returning null here lets
        // Check report "class missing" and keeps a null entry out of the array given to the
        // runtime.
        for (ScriptClass* a : arguments)
            if (a == nullptr)
                return nullptr;
        // The arguments are passed as a pointer and a count, in the order in which they are
        // written in the name.
        return ScriptClassMakeGenericInstance(definition, arguments.data(), int(arguments.size()));
    }
    // A nested class is written after its outer class and a slash. Only the part before the slash
    // is searched for the last dot, so the namespace always ends where the outer class begins.
    const size_t slash = fullName.find('/');
    const std::string outer = slash == std::string::npos ? fullName : fullName.substr(0, slash);
    // The last dot is the right one because namespaces contain dots themselves:
    // `TevloEngine.SocialPlatforms.Impl.UserProfile` has the namespace
    // `TevloEngine.SocialPlatforms.Impl`.
    const size_t dot = outer.rfind('.');
    // `outer` is a prefix of the full name, so a position found in one is valid in the other. A
    // name without a dot gets the empty namespace.
    const std::string nameSpace = dot == std::string::npos ? "" : fullName.substr(0, dot);
    // Taken from the full name and not from `outer`, so the nested part stays attached.
    // `TevloEngine.Application/LogCallback` is looked up as `Application/LogCallback` in the
    // namespace `TevloEngine`.
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    // The table does not say which image a class belongs to, so both are tried and the first match
    // wins. A name present in both would resolve to the class in `mscorlib`. Classes of any
    // further image would need its name added here.
    for (const char* image : {"mscorlib", "TevloEngine"})
        if (ScriptClass* k = ScriptClassFromName(ScriptImageFind(image), nameSpace.c_str(), name.c_str()))
            return k;
    return nullptr;
}

// The one spelling of a type that parameters, fields and results are compared by. The text is
// copied into a `std::string` within the same expression, so callers hold their own copy and can
// join and compare it freely.
std::string TypeName(const ScriptType& type) { return ScriptTypeGetName(type).c_str(); }

// Writes a method's parameter types the way the table does: the runtime's full names joined by
// bare commas, and an empty string for no parameters. Parameter names and the result are not part
// of it. For a generic method it must be given the instance, whose parameter types have the type
// arguments filled in.
std::string Signature(const ScriptMethod* m)
{
    std::string s;
    for (size_t i = 0; i < m->parameters.size(); ++i)
        s += (i ? "," : "") + TypeName(m->parameters[i]);
    return s;
}

// What is wrong with the member, or "" when it is there as the table says.
std::string Check(const Member& entry)
{
    // The class comes first because every later step reads its lists. The search is repeated for
    // each row; nothing is remembered between rows.
    ScriptClass* klass = FindClass(entry.klass);
    // The test below compares against this exact text to tell a missing class from a missing
    // member, so the wording has to change in both places or in neither.
    if (klass == nullptr)
        return "class missing";
    // Copied into a string so that the comparisons below work on the characters. Comparing the
    // row's pointer with a literal would compare addresses.
    const std::string member = entry.member;
    // Has to be an exact match and come before the method search, otherwise "parent" would be
    // looked up as a method name.
    if (member == "parent")
    {
        // A class without a base yields an empty name, so the failure reads "parent is " with
        // nothing after it and no null pointer is followed.
        const std::string parent = klass->parent ? ScriptTypeGetName(klass->parent->byValType).c_str() : "";
        // Only the direct base counts. `MonoBehaviour` must name `Behaviour` here; `Component`,
        // one step further up, would be reported as wrong.
        return parent == entry.type ? "" : "parent is " + parent;
    }
    // With a start position of 0, `rfind` can match only at the beginning, which makes this a
    // prefix test. The prefix is six characters long, hence the `substr(6)` below: "value
    // DontSave" leaves "DontSave".
    if (member.rfind("value ", 0) == 0)
    {
        // The named values of an enumeration are found among the class's fields. The name alone
        // selects the field, so two names may share a number, as `BB10Player` and
        // `BlackBerryPlayer` do with 22, and gaps in the numbering do not matter.
        for (const ScriptField* f : klass->fields)
            if (f->name == member.substr(6).c_str())
            {
                // Having a field of that name is not enough: the class must be an enumeration, and
                // the field a literal of the enumeration's own type with storage behind it. The
                // address and the size are checked before the read below, which needs a non-null
                // pointer and a value exactly as wide as `int32_t`. An enumeration of another
                // width is therefore reported here and not read.
                if (!klass->enumType || (f->flags & kScriptFieldLiteral) == 0 || f->staticAddress == nullptr || f->type.klass != klass ||
                    klass->valueSize != int32_t(sizeof(int32_t)))
                    return "not a named value of the enumeration";
                // Reads the number from the field's static storage, so what is compared is the
                // value the runtime holds for the name.
                const int32_t value = *static_cast<const int32_t*>(f->staticAddress);
                // The comparison is made on decimal text. For `HideAndDontSave` the number 13
                // becomes "13" and matches; a row written as "0xD" or "013" would not.
                return std::to_string(value) == entry.parameters ? "" : "value is " + std::to_string(value);
            }
        // Reached only when no field bears the name. A field that has the name but fails a check
        // has already returned its own message.
        return "missing";
    }
    // The prefix is again six characters long, space included, so "field m_Ptr" leaves "m_Ptr".
    // Static and instance fields are treated alike, and the flags are not looked at.
    if (member.rfind("field ", 0) == 0)
    {
        // The first field of that name settles the row. The condition groups as (no type given, or
        // the types agree), and only if that is false is the actual type reported.
        for (const ScriptField* f : klass->fields)
            if (f->name == member.substr(6).c_str())
                return entry.type == nullptr || TypeName(f->type) == entry.type ? "" : "field type is " + TypeName(f->type);
        // This does not look in the base class: a field that only the base declares has to be
        // listed under the base, as `m_Ptr` is under `AsyncOperation` and not under
        // `ResourceRequest`.
        return "missing";
    }
    // Everything else is a method. Its name stays as written unless type arguments follow it.
    std::string name = member;
    std::vector<ScriptClass*> typeArguments;
    // An angle bracket marks a generic method with its type arguments:
    // `GetComponent<TevloEngine.Transform>` becomes the name `GetComponent` and one class. The
    // metadata name carries no arguments, so they have to be cut off before the comparison.
    if (const size_t open = member.find('<'); open != std::string::npos)
    {
        // The part in front of the bracket is the name. The arguments below are cut out with the
        // same length rule as in FindClass, dropping the opening and the closing bracket.
        name = member.substr(0, open);
        for (const std::string& a : Split(member.substr(open + 1, member.size() - open - 2), ','))
            typeArguments.push_back(FindClass(a));
    }
    // Collects the parameter lists of same-named methods that did not fit, so that a failure shows
    // which overloads do exist.
    std::string found;
    // Walks all methods because overloads share a name. The candidates are narrowed by name, then
    // by being generic or not, then by parameters; the result type is looked at last.
    for (ScriptMethod* m : klass->methods)
    {
        // A generic definition is considered only when the row gives type arguments, and an
        // ordinary method only when it gives none. This separates `GetComponent(System.Type)` from
        // `GetComponent<T>()`. Methods skipped here are not added to `found`.
        if (m->name != name.c_str() || m->genericDefinition != !typeArguments.empty())
            continue;
        // Starts as the method itself and is replaced by the instance for a generic row, so the
        // comparisons below are the same for both.
        const ScriptMethod* method = m;
        if (!typeArguments.empty())
        {
            // Overloads may differ in their number of type parameters, so the count has to agree
            // before an instance is requested.
            if (m->genericParameterCount != int(typeArguments.size()))
                continue;
            // The signature can be compared only on an instance, because the definition's types
            // still mention its type parameter. For `GetComponents<TevloEngine.Transform>` the
            // parameter then reads "System.Collections.Generic.List`1[TevloEngine.Transform]", as
            // in the table.
            method = ScriptMethodMakeGeneric(m, typeArguments.data(), int(typeArguments.size()));
            // When no instance comes back there is nothing to compare, and the search goes on with
            // the next method.
            if (method == nullptr)
                continue;
        }
        // The types must agree exactly, in order and in spelling. A `TevloEngine.Vector3`
        // parameter does not match `TevloEngine.Vector3&`, which is what keeps the wrappers and
        // their `INTERNAL_CALL_` counterparts apart in the table.
        if (Signature(method) != entry.parameters)
        {
            // Each list starts with a space, so several of them read as one line in the final
            // message.
            found += " (" + Signature(method) + ")";
            continue;
        }
        // The first method with the right parameters decides the row; the result type is checked
        // on it but does not select among overloads. The two `op_Implicit` rows of `Vector2`
        // remain distinct because their parameters differ: one takes a `Vector3`, the other a
        // `Vector2`.
        if (entry.type != nullptr && TypeName(method->returnType) != entry.type)
            return "returns " + TypeName(method->returnType);
        return "";
    }
    // If only `Destroy(System.Object)` existed and the row asked for no parameters, this would
    // read "missing; there are (System.Object)". Without any candidate of that name it is just
    // "missing".
    return "missing" + (found.empty() ? "" : "; there are" + found);
}
} // namespace

// Runs every row through Check and gathers the problems, so a single run shows all of them. The
// rows written out above and the generated ones get the same treatment, and the list of absent
// members is checked in both directions.
TEST(MemberTable, EveryClassAndMemberIsFoundByNameAndParameterTypes)
{
    // Called for its effect alone, before the first lookup; the result is not used. The second
    // test makes the same call, so neither depends on the other having run.
    GetTestMonoManager();
    // Owns the texts of the generated rows and must live as long as those rows are read, which is
    // why it is declared in the test and passed in by reference.
    std::deque<std::string> names;
    // The fixed table is copied so that the generated rows can be appended. Only pointers are
    // copied; the texts stay where they are.
    std::vector<Member> members(std::begin(kMembers), std::end(kMembers));
    const std::vector<Member> generic = GenericEventMembers(names);
    members.insert(members.end(), generic.begin(), generic.end());

    // Problems are written here and not asserted one by one, which leaves one failure with the
    // complete list in table order.
    std::ostringstream missing;
    // Remembers which entries of `kAbsent` some row has used, for the check at the end.
    std::set<std::string> absentSeen;
    for (const Member& entry : members)
    {
        // The key names a row in messages and in `kAbsent`. Examples are
        // `TevloEngine.Object::GetInstanceID()`, `TevloEngine.WWW::field m_Ptr()` and
        // `TevloEngine.HideFlags::value DontSave(4)`. A parent row uses the class name alone, the
        // same text that lists a whole class as absent. The result type is not part of the key.
        const std::string key = std::string(entry.klass) + (std::string(entry.member) == "parent"
                                                                   ? ""
                                                                   : "::" + std::string(entry.member) + "(" + entry.parameters + ")");
        // Empty means that the row holds. The exact text matters only for "class missing", which
        // is tested on the next line.
        const std::string problem = Check(entry);
        // A row is excused if its own key is listed, or if its class is listed and really is
        // missing. When the class exists, listing it does not excuse its member rows, so a class
        // that has been added gets its members checked at once. With `kAbsent` empty, no row is
        // excused.
        const bool absent = kAbsent.count(key) != 0 || (problem == "class missing" && kAbsent.count(entry.klass) != 0);
        if (absent)
        {
            // Records the entry that did the excusing: the row's own key if that is listed,
            // otherwise the class name.
            absentSeen.insert(kAbsent.count(key) ? key : std::string(entry.klass));
            // An excused row has to have a problem. When the member is found after all, its entry
            // is out of date and the test fails until the entry is removed.
            EXPECT_FALSE(problem.empty()) << key << " is there: take it off the list of absent members";
            // Excused rows must not reach the list of problems, which would fail the test for an
            // absence that is already recorded.
            continue;
        }
        // A line has the form `  TevloEngine.Object::GetInstanceID() : System.Int32: missing`. The
        // expected type appears only when the row gives one, since streaming a null pointer as
        // text is not allowed.
        if (!problem.empty())
            missing << "  " << key << (entry.type ? std::string(" : ") + entry.type : "") << ": " << problem << "\n";
    }
    // An empty list means that every row holds or is excused. The list is streamed once more after
    // the comparison so that it prints with real line breaks.
    EXPECT_EQ(missing.str(), "") << "members not found through the runtime:\n" << missing.str();
    // The other direction: an entry that excused no row is misspelled or names something no longer
    // in the table, and it fails here. While `kAbsent` is empty the loop has nothing to do.
    for (const auto& [key, reason] : kAbsent)
        EXPECT_EQ(absentSeen.count(key), 1u) << key << " is on the list of absent members but in no row of the table";
}

// A second registration under a taken name would shadow the first for every
// lookup by name while the class slot points at the other.
TEST(MemberTable, NoTwoClassesShareAFullName)
{
    // The classes are counted through the runtime, so it is set up before the image is asked for.
    GetTestMonoManager();
    // Only this image is examined. A full name that occurs here and in `mscorlib` as well is not
    // counted as shared.
    ScriptImage* image = ScriptImageFind("TevloEngine");
    // An assertion that ends the test, unlike the EXPECT checks, because the loop below uses the
    // image.
    ASSERT_NE(image, nullptr);
    // Counts classes by full name, which includes the namespace, so equal short names in different
    // namespaces are separate entries. The text is copied into the key.
    std::map<std::string, int> seen;
    // Goes through the classes by index and not by name: a lookup by name returns a single class
    // and could not show a second one with the same name. A new key starts at zero, so its first
    // class brings the count to one.
    for (int c = 0; c < ScriptImageGetClassCount(image); ++c)
        ++seen[ScriptImageGetClass(image, c)->fullName.c_str()];
    // Each shared name fails separately, with the name in the message and the number of classes as
    // the actual value. The map is ordered, so the failures come in the order of the names.
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name;
}
