// Every class and member of the script library's engine, behaviour,
// resources, attribute, transform, input, maths, event, logging, material,
// camera, light and display classes, looked up the way a game script finds it: the class by
// its full name, the member by name and parameter types, through the
// runtime's metadata.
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
    const char* klass;
    const char* member;
    const char* parameters;
    const char* type;
};

#define TE "TevloEngine."
#define EV "TevloEngine.Events."
#define V2 "TevloEngine.Vector2"
#define V3 "TevloEngine.Vector3"
#define V4 "TevloEngine.Vector4"
#define Q "TevloEngine.Quaternion"
#define M4 "TevloEngine.Matrix4x4"
#define F "System.Single"
#define I "System.Int32"
#define B "System.Boolean"
#define S "System.String"
#define O "System.Object"
#define T "System.Type"
#define MI "System.Reflection.MethodInfo"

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
    {TE "Material", "parent", "", TE "Object"},
    {TE "Shader", "parent", "", TE "Object"},
    {TE "Behaviour", "parent", "", TE "Component"},
    {TE "Transform", "parent", "", TE "Component"},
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
    {TE "Transform", "get_position", "", V3},
    {TE "Transform", "set_position", V3, nullptr},
    {TE "Transform", "INTERNAL_get_position", V3 "&", nullptr},
    {TE "Transform", "INTERNAL_set_position", V3 "&", nullptr},
    {TE "Transform", "get_localPosition", "", V3},
    {TE "Transform", "set_localPosition", V3, nullptr},
    {TE "Transform", "INTERNAL_get_localPosition", V3 "&", nullptr},
    {TE "Transform", "INTERNAL_set_localPosition", V3 "&", nullptr},
    {TE "Transform", "get_rotation", "", Q},
    {TE "Transform", "set_rotation", Q, nullptr},
    {TE "Transform", "INTERNAL_get_rotation", Q "&", nullptr},
    {TE "Transform", "INTERNAL_set_rotation", Q "&", nullptr},
    {TE "Transform", "get_localRotation", "", Q},
    {TE "Transform", "set_localRotation", Q, nullptr},
    {TE "Transform", "INTERNAL_get_localRotation", Q "&", nullptr},
    {TE "Transform", "INTERNAL_set_localRotation", Q "&", nullptr},
    {TE "Transform", "get_localEulerAngles", "", V3},
    {TE "Transform", "set_localEulerAngles", V3, nullptr},
    {TE "Transform", "INTERNAL_get_localEulerAngles", V3 "&", nullptr},
    {TE "Transform", "INTERNAL_set_localEulerAngles", V3 "&", nullptr},
    {TE "Transform", "get_localScale", "", V3},
    {TE "Transform", "set_localScale", V3, nullptr},
    {TE "Transform", "INTERNAL_get_localScale", V3 "&", nullptr},
    {TE "Transform", "INTERNAL_set_localScale", V3 "&", nullptr},
    {TE "Transform", "get_lossyScale", "", V3},
    {TE "Transform", "INTERNAL_get_lossyScale", V3 "&", nullptr},
    {TE "Transform", "get_worldToLocalMatrix", "", M4},
    {TE "Transform", "INTERNAL_get_worldToLocalMatrix", M4 "&", nullptr},
    {TE "Transform", "get_localToWorldMatrix", "", M4},
    {TE "Transform", "INTERNAL_get_localToWorldMatrix", M4 "&", nullptr},
    {TE "Transform", "get_parent", "", TE "Transform"},
    {TE "Transform", "set_parent", TE "Transform", nullptr},
    {TE "Transform", "get_parentInternal", "", TE "Transform"},
    {TE "Transform", "set_parentInternal", TE "Transform", nullptr},
    {TE "Transform", "SetParent", TE "Transform," B, nullptr},
    {TE "Transform", "SetParent", TE "Transform", nullptr},
    {TE "Transform", "get_childCount", "", I},
    {TE "Transform", "GetChild", I, TE "Transform"},
    {TE "Transform", "DetachChildren", "", nullptr},
    {TE "Transform", "SetAsFirstSibling", "", nullptr},
    {TE "Transform", "get_hasChanged", "", B},
    {TE "Transform", "set_hasChanged", B, nullptr},
    {TE "Transform", "TransformDirection", V3, V3},
    {TE "Transform", "TransformDirection", F "," F "," F, V3},
    {TE "Transform", "INTERNAL_CALL_TransformDirection", TE "Transform," V3 "&", V3},
    {TE "Transform", "InverseTransformDirection", V3, V3},
    {TE "Transform", "INTERNAL_CALL_InverseTransformDirection", TE "Transform," V3 "&", V3},
    {TE "Transform", "TransformPoint", V3, V3},
    {TE "Transform", "INTERNAL_CALL_TransformPoint", TE "Transform," V3 "&", V3},
    {TE "Transform", "InverseTransformPoint", V3, V3},
    {TE "Transform", "INTERNAL_CALL_InverseTransformPoint", TE "Transform," V3 "&", V3},
    {TE "Transform", "RotateAroundInternal", V3 "," F, nullptr},
    {TE "Transform", "INTERNAL_CALL_RotateAroundInternal", TE "Transform," V3 "&," F, nullptr},
    {TE "Transform", "LookAt", V3 "," V3, nullptr},
    {TE "Transform", "INTERNAL_CALL_LookAt", TE "Transform," V3 "&," V3 "&", nullptr},
    {TE "Transform", "get_eulerAngles", "", V3},
    {TE "Transform", "set_eulerAngles", V3, nullptr},
    {TE "Transform", "get_right", "", V3},
    {TE "Transform", "get_up", "", V3},
    {TE "Transform", "get_forward", "", V3},
    {TE "Transform", "set_forward", V3, nullptr},
    {TE "Transform", "Translate", V3 "," TE "Space", nullptr},
    {TE "Transform", "Rotate", V3, nullptr},
    {TE "Transform", "Rotate", F "," F "," F, nullptr},
    {TE "Transform", "Rotate", F "," F "," F "," TE "Space", nullptr},
    {TE "Transform", "Rotate", V3 "," TE "Space", nullptr},
    {TE "Transform", "RotateAround", V3 "," V3 "," F, nullptr},
    {TE "Transform", "LookAt", TE "Transform", nullptr},
    {TE "Transform", "LookAt", TE "Transform," V3, nullptr},
    {TE "Transform", "GetEnumerator", "", "System.Collections.IEnumerator"},
    {TE "Transform/Enumerator", "field outer", "", TE "Transform"},
    {TE "Transform/Enumerator", "field currentIndex", "", I},
    {TE "Transform/Enumerator", "MoveNext", "", B},
    {TE "Transform/Enumerator", "get_Current", "", O},

    // ---- Input, touch, time and preferences
    {TE "KeyCode", "parent", "", "System.Enum"},
    {TE "IMECompositionMode", "parent", "", "System.Enum"},
    {TE "TouchPhase", "parent", "", "System.Enum"},
    {TE "Input", "GetKey", TE "KeyCode", B},
    {TE "Input", "GetKeyInt", I, B},
    {TE "Input", "GetKeyDown", TE "KeyCode", B},
    {TE "Input", "GetKeyDownInt", I, B},
    {TE "Input", "GetKeyDown", S, B},
    {TE "Input", "GetKeyDownString", S, B},
    {TE "Input", "GetAxis", S, F},
    {TE "Input", "GetAxisRaw", S, F},
    {TE "Input", "GetButton", S, B},
    {TE "Input", "GetButtonDown", S, B},
    {TE "Input", "GetMouseButton", I, B},
    {TE "Input", "GetMouseButtonDown", I, B},
    {TE "Input", "GetMouseButtonUp", I, B},
    {TE "Input", "ResetInputAxes", "", nullptr},
    {TE "Input", "get_mousePosition", "", V3},
    {TE "Input", "get_mouseScrollDelta", "", V2},
    {TE "Input", "set_simulateMouseWithTouches", B, nullptr},
    {TE "Input", "get_acceleration", "", V3},
    {TE "Input", "get_touchCount", "", I},
    {TE "Input", "GetTouch", I, TE "Touch"},
    {TE "Input", "set_imeCompositionMode", TE "IMECompositionMode", nullptr},
    {TE "Input", "get_compositionString", "", S},
    {TE "Input", "set_compositionCursorPos", V2, nullptr},
    {TE "Input", "INTERNAL_set_compositionCursorPos", V2 "&", nullptr},
    {TE "Input", "get_mousePresent", "", B},
    {TE "Input", "get_touchSupported", "", B},
    {TE "Input", "get_touches", "", TE "Touch[]"},
    {TE "Input", ".cctor", "", nullptr},
    {TE "Touch", "field m_FingerId", "", I},
    {TE "Touch", "field m_Position", "", V2},
    {TE "Touch", "field m_RawPosition", "", V2},
    {TE "Touch", "field m_PositionDelta", "", V2},
    {TE "Touch", "field m_TimeDelta", "", F},
    {TE "Touch", "field m_TapCount", "", I},
    {TE "Touch", "field m_Phase", "", TE "TouchPhase"},
    {TE "Touch", "get_fingerId", "", I},
    {TE "Touch", "get_position", "", V2},
    {TE "Touch", "get_deltaPosition", "", V2},
    {TE "Touch", "get_tapCount", "", I},
    {TE "Touch", "get_phase", "", TE "TouchPhase"},
    {TE "PlayerPrefsException", "parent", "", "System.Exception"},
    {TE "PlayerPrefsException", ".ctor", S, nullptr},
    {TE "Time", "get_time", "", F},
    {TE "Time", "get_deltaTime", "", F},
    {TE "Time", "get_unscaledTime", "", F},
    {TE "Time", "get_unscaledDeltaTime", "", F},
    {TE "Time", "get_fixedDeltaTime", "", F},
    {TE "Time", "set_timeScale", F, nullptr},
    {TE "Time", "get_frameCount", "", I},
    {TE "Time", "get_realtimeSinceStartup", "", F},
    {TE "PlayerPrefs", "TrySetInt", S "," I, B},
    {TE "PlayerPrefs", "TrySetFloat", S "," F, B},
    {TE "PlayerPrefs", "TrySetSetString", S "," S, B},
    {TE "PlayerPrefs", "SetInt", S "," I, nullptr},
    {TE "PlayerPrefs", "SetFloat", S "," F, nullptr},
    {TE "PlayerPrefs", "SetString", S "," S, nullptr},
    {TE "PlayerPrefs", "GetInt", S "," I, I},
    {TE "PlayerPrefs", "GetInt", S, I},
    {TE "PlayerPrefs", "GetFloat", S "," F, F},
    {TE "PlayerPrefs", "GetFloat", S, F},
    {TE "PlayerPrefs", "GetString", S "," S, S},
    {TE "PlayerPrefs", "GetString", S, S},
    {TE "PlayerPrefs", "HasKey", S, B},
    {TE "PlayerPrefs", "DeleteKey", S, nullptr},
    {TE "PlayerPrefs", "DeleteAll", "", nullptr},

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
    {TE "Bounds", "field m_Center", "", V3},
    {TE "Bounds", "field m_Extents", "", V3},
    {TE "Bounds", ".ctor", V3 "," V3, nullptr},
    {TE "Bounds", "get_center", "", V3},
    {TE "Bounds", "set_center", V3, nullptr},
    {TE "Bounds", "get_extents", "", V3},
    {TE "Bounds", "set_extents", V3, nullptr},
    {TE "Bounds", "get_size", "", V3},
    {TE "Bounds", "set_size", V3, nullptr},
    {TE "Bounds", "get_min", "", V3},
    {TE "Bounds", "set_min", V3, nullptr},
    {TE "Bounds", "get_max", "", V3},
    {TE "Bounds", "set_max", V3, nullptr},
    {TE "Bounds", "SetMinMax", V3 "," V3, nullptr},
    {TE "Bounds", "Encapsulate", V3, nullptr},
    {TE "Bounds", "Encapsulate", TE "Bounds", nullptr},
    {TE "Bounds", "Expand", F, nullptr},
    {TE "Bounds", "Expand", V3, nullptr},
    {TE "Bounds", "Intersects", TE "Bounds", B},
    {TE "Bounds", "Contains", V3, B},
    {TE "Bounds", "SqrDistance", V3, F},
    {TE "Bounds", "IntersectRay", TE "Ray", B},
    {TE "Bounds", "IntersectRay", TE "Ray," F "&", B},
    {TE "Bounds", "op_Equality", TE "Bounds," TE "Bounds", B},
    {TE "Bounds", "op_Inequality", TE "Bounds," TE "Bounds", B},
    {TE "Bounds", "Equals", O, B},
    {TE "Bounds", "GetHashCode", "", I},
    {TE "Bounds", "ToString", "", S},
    {TE "Bounds", "ToString", S, S},
    {TE "Bounds", "Internal_Contains", TE "Bounds," V3, B},
    {TE "Bounds", "INTERNAL_CALL_Internal_Contains", TE "Bounds&," V3 "&", B},
    {TE "Bounds", "Internal_SqrDistance", TE "Bounds," V3, F},
    {TE "Bounds", "INTERNAL_CALL_Internal_SqrDistance", TE "Bounds&," V3 "&", F},
    {TE "Bounds", "INTERNAL_CALL_Internal_IntersectRay", TE "Ray&," TE "Bounds&," F "&", B},
    {TE "Rect", "field m_XMin", "", F},
    {TE "Rect", "field m_YMin", "", F},
    {TE "Rect", "field m_Width", "", F},
    {TE "Rect", "field m_Height", "", F},
    {TE "Rect", ".ctor", F "," F "," F "," F, nullptr},
    {TE "Rect", "get_x", "", F},
    {TE "Rect", "set_x", F, nullptr},
    {TE "Rect", "get_y", "", F},
    {TE "Rect", "set_y", F, nullptr},
    {TE "Rect", "get_width", "", F},
    {TE "Rect", "set_width", F, nullptr},
    {TE "Rect", "get_height", "", F},
    {TE "Rect", "set_height", F, nullptr},
    {TE "Rect", "get_xMin", "", F},
    {TE "Rect", "get_yMin", "", F},
    {TE "Rect", "get_xMax", "", F},
    {TE "Rect", "get_yMax", "", F},
    {TE "Rect", "get_position", "", V2},
    {TE "Rect", "get_size", "", V2},
    {TE "Rect", "get_center", "", V2},
    {TE "Rect", "Contains", V2, B},
    {TE "Rect", "Contains", V3, B},
    {TE "Rect", "op_Equality", TE "Rect," TE "Rect", B},
    {TE "Rect", "Equals", O, B},
    {TE "Rect", "GetHashCode", "", I},
    {TE "Rect", "ToString", "", S},
    {TE "Ray", "field m_Origin", "", V3},
    {TE "Ray", "field m_Direction", "", V3},
    {TE "Ray", ".ctor", V3 "," V3, nullptr},
    {TE "Ray", "get_origin", "", V3},
    {TE "Ray", "get_direction", "", V3},
    {TE "Ray", "GetPoint", F, V3},
    {TE "Ray", "ToString", "", S},
    {TE "Plane", "field m_Normal", "", V3},
    {TE "Plane", "field m_Distance", "", F},
    {TE "Plane", ".ctor", V3 "," V3, nullptr},
    {TE "Plane", "get_normal", "", V3},
    {TE "Plane", "get_distance", "", F},
    {TE "Plane", "Raycast", TE "Ray," F "&", B},

    // ---- Colours, Mathf, Random, layer masks and gradients
    {TE "Color", "field r", "", F},
    {TE "Color", "field g", "", F},
    {TE "Color", "field b", "", F},
    {TE "Color", "field a", "", F},
    {TE "Color", ".ctor", F "," F "," F "," F, nullptr},
    {TE "Color", ".ctor", F "," F "," F, nullptr},
    {TE "Color", "get_white", "", TE "Color"},
    {TE "Color", "get_black", "", TE "Color"},
    {TE "Color", "get_red", "", TE "Color"},
    {TE "Color", "get_green", "", TE "Color"},
    {TE "Color", "get_blue", "", TE "Color"},
    {TE "Color", "get_yellow", "", TE "Color"},
    {TE "Color", "Lerp", TE "Color," TE "Color," F, TE "Color"},
    {TE "Color", "op_Multiply", TE "Color," F, TE "Color"},
    {TE "Color", "op_Implicit", TE "Color", V4},
    {TE "Color", "Equals", O, B},
    {TE "Color", "GetHashCode", "", I},
    {TE "Color", "ToString", "", S},
    {TE "Color32", "field r", "", "System.Byte"},
    {TE "Color32", "field g", "", "System.Byte"},
    {TE "Color32", "field b", "", "System.Byte"},
    {TE "Color32", "field a", "", "System.Byte"},
    {TE "Color32", ".ctor", "System.Byte,System.Byte,System.Byte,System.Byte", nullptr},
    {TE "Color32", "op_Implicit", TE "Color", TE "Color32"},
    {TE "Color32", "op_Implicit", TE "Color32", TE "Color"},
    {TE "Color32", "ToString", "", S},
    {TE "Mathf", "Sin", F, F},
    {TE "Mathf", "Cos", F, F},
    {TE "Mathf", "Asin", F, F},
    {TE "Mathf", "Acos", F, F},
    {TE "Mathf", "Atan2", F "," F, F},
    {TE "Mathf", "Pow", F "," F, F},
    {TE "Mathf", "Log", F "," F, F},
    {TE "Mathf", "Sqrt", F, F},
    {TE "Mathf", "Abs", F, F},
    {TE "Mathf", "Min", F "," F, F},
    {TE "Mathf", "Min", I "," I, I},
    {TE "Mathf", "Max", F "," F, F},
    {TE "Mathf", "Max", I "," I, I},
    {TE "Mathf", "Clamp", F "," F "," F, F},
    {TE "Mathf", "Clamp", I "," I "," I, I},
    {TE "Mathf", "Clamp01", F, F},
    {TE "Mathf", "Ceil", F, F},
    {TE "Mathf", "Floor", F, F},
    {TE "Mathf", "Round", F, F},
    {TE "Mathf", "CeilToInt", F, I},
    {TE "Mathf", "FloorToInt", F, I},
    {TE "Mathf", "RoundToInt", F, I},
    {TE "Mathf", "Sign", F, F},
    {TE "Mathf", "Lerp", F "," F "," F, F},
    {TE "Mathf", "LerpAngle", F "," F "," F, F},
    {TE "Mathf", "Repeat", F "," F, F},
    {TE "Mathf", "PingPong", F "," F, F},
    {TE "Mathf", "DeltaAngle", F "," F, F},
    {TE "Mathf", "InverseLerp", F "," F "," F, F},
    {TE "Mathf", "Approximately", F "," F, B},
    {TE "Mathf", "SmoothDamp", F "," F "," F "&," F "," F "," F, F},
    {TE "Mathf", "SmoothDamp", F "," F "," F "&," F, F},
    {TE "Mathf", "SmoothDampAngle", F "," F "," F "&," F "," F "," F, F},
    {TE "Mathf", "SmoothDampAngle", F "," F "," F "&," F "," F, F},
    {TE "Mathf", "SmoothDampAngle", F "," F "," F "&," F, F},
    {TE "Mathf", "NextPowerOfTwo", I, I},
    {TE "Random", "Range", I "," I, I},
    {TE "Random", "RandomRangeInt", I "," I, I},
    {TE "Random", "Range", F "," F, F},
    {TE "LayerMask", "field m_Mask", "", I},
    {TE "LayerMask", "get_value", "", I},
    {TE "LayerMask", "set_value", I, nullptr},
    {TE "LayerMask", "op_Implicit", TE "LayerMask", I},
    {TE "LayerMask", "op_Implicit", I, TE "LayerMask"},
    {TE "LayerMask", "LayerToName", I, S},
    {TE "LayerMask", "NameToLayer", S, I},
    {TE "LayerMask", "GetMask", S "[]", I},
    {TE "Gradient", "field m_Ptr", "", "System.IntPtr"},
    {TE "Gradient", ".ctor", "", nullptr},
    {TE "Gradient", "Init", "", nullptr},
    {TE "Gradient", "Cleanup", "", nullptr},
    {TE "Gradient", "Finalize", "", nullptr},
    {TE "GradientColorKey", "field color", "", TE "Color"},
    {TE "GradientColorKey", "field time", "", F},
    {TE "GradientColorKey", ".ctor", TE "Color," F, nullptr},
    {TE "GradientAlphaKey", "field alpha", "", F},
    {TE "GradientAlphaKey", "field time", "", F},
    {TE "GradientAlphaKey", ".ctor", F "," F, nullptr},

    // ---- Persistent events (the generic instances follow in GenericEventMembers)
    {EV "PersistentListenerMode", "parent", "", "System.Enum"},
    {EV "TevloEventCallState", "parent", "", "System.Enum"},
    {EV "ArgumentCache", "field m_ObjectArgument", "", TE "Object"},
    {EV "ArgumentCache", "field m_ObjectArgumentAssemblyTypeName", "", S},
    {EV "ArgumentCache", "field m_IntArgument", "", I},
    {EV "ArgumentCache", "field m_FloatArgument", "", F},
    {EV "ArgumentCache", "field m_StringArgument", "", S},
    {EV "ArgumentCache", "field m_BoolArgument", "", B},
    {EV "ArgumentCache", "get_tevloObjectArgument", "", TE "Object"},
    {EV "ArgumentCache", "get_tevloObjectArgumentAssemblyTypeName", "", S},
    {EV "ArgumentCache", "get_intArgument", "", I},
    {EV "ArgumentCache", "get_floatArgument", "", F},
    {EV "ArgumentCache", "get_stringArgument", "", S},
    {EV "ArgumentCache", "get_boolArgument", "", B},
    {EV "PersistentCall", "field m_Target", "", TE "Object"},
    {EV "PersistentCall", "field m_MethodName", "", S},
    {EV "PersistentCall", "field m_Mode", "", EV "PersistentListenerMode"},
    {EV "PersistentCall", "field m_Arguments", "", EV "ArgumentCache"},
    {EV "PersistentCall", "field m_CallState", "", EV "TevloEventCallState"},
    {EV "PersistentCall", ".ctor", "", nullptr},
    {EV "PersistentCall", "get_target", "", TE "Object"},
    {EV "PersistentCall", "get_methodName", "", S},
    {EV "PersistentCall", "get_mode", "", EV "PersistentListenerMode"},
    {EV "PersistentCall", "get_arguments", "", EV "ArgumentCache"},
    {EV "PersistentCall", "IsValid", "", B},
    {EV "PersistentCall", "GetRuntimeCall", EV "TevloEventBase", EV "BaseInvokableCall"},
    {EV "PersistentCall", "GetObjectCall", TE "Object," MI "," EV "ArgumentCache", EV "BaseInvokableCall"},
    {EV "PersistentCallGroup", "field m_Calls", "", "System.Collections.Generic.List`1[" EV "PersistentCall]"},
    {EV "PersistentCallGroup", ".ctor", "", nullptr},
    {EV "PersistentCallGroup", "Initialize", EV "InvokableCallList," EV "TevloEventBase", nullptr},
    {EV "TevloEventBase", "field m_Calls", "", EV "InvokableCallList"},
    {EV "TevloEventBase", "field m_PersistentCalls", "", EV "PersistentCallGroup"},
    {EV "TevloEventBase", "field m_TypeName", "", S},
    {EV "TevloEventBase", "field m_CallsDirty", "", B},
    {EV "TevloEventBase", ".ctor", "", nullptr},
    {EV "TevloEventBase", "ToString", "", S},
    {EV "TevloEventBase", "OnBeforeSerialize", "", nullptr},
    {EV "TevloEventBase", "OnAfterDeserialize", "", nullptr},
    {EV "TevloEventBase", "FindMethod_Impl", S "," O, MI},
    {EV "TevloEventBase", "GetDelegate", O "," MI, EV "BaseInvokableCall"},
    {EV "TevloEventBase", "DirtyPersistentCalls", "", nullptr},
    {EV "TevloEventBase", "RebuildPersistentCallsIfNeeded", "", nullptr},
    {EV "TevloEventBase", "AddCall", EV "BaseInvokableCall", nullptr},
    {EV "TevloEventBase", "RemoveListener", O "," MI, nullptr},
    {EV "TevloEventBase", "Invoke", O "[]", nullptr},
    {EV "TevloEventBase", "FindMethod", EV "PersistentCall", MI},
    {EV "TevloEventBase", "FindMethod", S "," O "," EV "PersistentListenerMode," T, MI},
    {EV "TevloEventBase", "GetValidMethodInfo", O "," S "," T "[]", MI},
    {EV "TevloEvent", "parent", "", EV "TevloEventBase"},
    {EV "TevloEvent", "field m_InvokeArray", "", O "[]"},
    {EV "TevloEvent", ".ctor", "", nullptr},
    {EV "TevloEvent", "FindMethod_Impl", S "," O, MI},
    {EV "TevloEvent", "GetDelegate", O "," MI, EV "BaseInvokableCall"},
    {EV "TevloEvent", "Invoke", "", nullptr},
    {EV "TevloAction", "parent", "", "System.MulticastDelegate"},
    {EV "TevloAction", "Invoke", "", nullptr},
    {EV "TevloAction", "BeginInvoke", "System.AsyncCallback," O, "System.IAsyncResult"},
    {EV "TevloAction", "EndInvoke", "System.IAsyncResult", nullptr},
    {EV "BaseInvokableCall", ".ctor", "", nullptr},
    {EV "BaseInvokableCall", ".ctor", O "," MI, nullptr},
    {EV "BaseInvokableCall", "Invoke", O "[]", nullptr},
    {EV "BaseInvokableCall", "Find", O "," MI, B},
    {EV "BaseInvokableCall", "AllowInvoke", "System.Delegate", B},
    {EV "InvokableCall", "parent", "", EV "BaseInvokableCall"},
    {EV "InvokableCall", "field Delegate", "", EV "TevloAction"},
    {EV "InvokableCall", ".ctor", O "," MI, nullptr},
    {EV "InvokableCall", "Invoke", O "[]", nullptr},
    {EV "InvokableCall", "Find", O "," MI, B},
    {EV "InvokableCallList", "field m_PersistentCalls", "", "System.Collections.Generic.List`1[" EV "BaseInvokableCall]"},
    {EV "InvokableCallList", "field m_RuntimeCalls", "", "System.Collections.Generic.List`1[" EV "BaseInvokableCall]"},
    {EV "InvokableCallList", "field m_ExecutingCalls", "", "System.Collections.Generic.List`1[" EV "BaseInvokableCall]"},
    {EV "InvokableCallList", ".ctor", "", nullptr},
    {EV "InvokableCallList", "AddPersistentInvokableCall", EV "BaseInvokableCall", nullptr},
    {EV "InvokableCallList", "AddListener", EV "BaseInvokableCall", nullptr},
    {EV "InvokableCallList", "RemoveListener", O "," MI, nullptr},
    {EV "InvokableCallList", "ClearPersistent", "", nullptr},
    {EV "InvokableCallList", "Invoke", O "[]", nullptr},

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
    {TE "Shader", "Find", S, TE "Shader"},
    {TE "Shader", "PropertyToID", S, I},
    {TE "Material", ".ctor", TE "Shader", nullptr},
    {TE "Material", ".ctor", TE "Material", nullptr},
    {TE "Material", "Internal_CreateWithShader", TE "Material," TE "Shader", nullptr},
    {TE "Material", "Internal_CreateWithMaterial", TE "Material," TE "Material", nullptr},
    {TE "Material", "get_shader", "", TE "Shader"},
    {TE "Material", "GetColor", I, TE "Color"},
    {TE "Material", "GetColor", S, TE "Color"},
    {TE "Material", "SetColor", I "," TE "Color", nullptr},
    {TE "Material", "SetColor", S "," TE "Color", nullptr},
    {TE "Material", "INTERNAL_CALL_SetColor", TE "Material," I "," TE "Color&", nullptr},
    {TE "Material", "GetTexture", I, TE "Texture"},
    {TE "Material", "GetTexture", S, TE "Texture"},
    {TE "Material", "SetTexture", I "," TE "Texture", nullptr},
    {TE "Material", "SetTexture", S "," TE "Texture", nullptr},
    {TE "Material", "SetTextureOffset", S "," V2, nullptr},
    {TE "Material", "INTERNAL_CALL_SetTextureOffset", TE "Material," S "," V2 "&", nullptr},
    {TE "Material", "SetTextureScale", S "," V2, nullptr},
    {TE "Material", "INTERNAL_CALL_SetTextureScale", TE "Material," S "," V2 "&", nullptr},
    {TE "Material", "Internal_GetTextureOffset", TE "Material," S "," V2 "&", nullptr},
    {TE "Material", "GetTextureOffset", S, V2},
    {TE "Material", "Internal_GetTextureScale", TE "Material," S "," V2 "&", nullptr},
    {TE "Material", "GetTextureScale", S, V2},
    {TE "Material", "SetFloat", I "," F, nullptr},
    {TE "Material", "SetFloat", S "," F, nullptr},
    {TE "Material", "GetFloat", I, F},
    {TE "Material", "HasProperty", I, B},
    {TE "Material", "HasProperty", S, B},
    {TE "Material", "SetInt", S "," I, nullptr},
    {TE "Material", "get_passCount", "", I},
    {TE "Material", "set_renderQueue", I, nullptr},
    {TE "Material", "EnableKeyword", S, nullptr},
    {TE "Material", "get_shaderKeywords", "", S "[]"},
    {TE "Material", "get_color", "", TE "Color"},
    {TE "Material", "set_color", TE "Color", nullptr},
    {TE "Material", "get_mainTexture", "", TE "Texture"},
    {TE "Material", "set_mainTextureOffset", V2, nullptr},
    // ---- Named values of the enumerations
    {TE "HideFlags", "value None", "0", nullptr},
    {TE "HideFlags", "value HideInHierarchy", "1", nullptr},
    {TE "HideFlags", "value HideInInspector", "2", nullptr},
    {TE "HideFlags", "value DontSave", "4", nullptr},
    {TE "HideFlags", "value NotEditable", "8", nullptr},
    {TE "HideFlags", "value HideAndDontSave", "13", nullptr},
    {TE "SendMessageOptions", "value RequireReceiver", "0", nullptr},
    {TE "SendMessageOptions", "value DontRequireReceiver", "1", nullptr},
    {TE "Space", "value World", "0", nullptr},
    {TE "Space", "value Self", "1", nullptr},
    {TE "KeyCode", "value None", "0", nullptr},
    {TE "KeyCode", "value Mouse0", "323", nullptr},
    {TE "KeyCode", "value Mouse1", "324", nullptr},
    {TE "KeyCode", "value Mouse2", "325", nullptr},
    {TE "KeyCode", "value Mouse3", "326", nullptr},
    {TE "KeyCode", "value Mouse4", "327", nullptr},
    {TE "KeyCode", "value Mouse5", "328", nullptr},
    {TE "KeyCode", "value Mouse6", "329", nullptr},
    {TE "TouchPhase", "value Began", "0", nullptr},
    {TE "TouchPhase", "value Moved", "1", nullptr},
    {TE "TouchPhase", "value Stationary", "2", nullptr},
    {TE "TouchPhase", "value Ended", "3", nullptr},
    {TE "TouchPhase", "value Canceled", "4", nullptr},
    {TE "IMECompositionMode", "value Auto", "0", nullptr},
    {TE "IMECompositionMode", "value On", "1", nullptr},
    {TE "IMECompositionMode", "value Off", "2", nullptr},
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
    {TE "Camera", "parent", "", TE "Behaviour"},
    {TE "Camera", "get_nearClipPlane", "", F},
    {TE "Camera", "get_farClipPlane", "", F},
    {TE "Camera", "set_orthographicSize", F, nullptr},
    {TE "Camera", "get_depth", "", F},
    {TE "Camera", "get_aspect", "", F},
    {TE "Camera", "get_cullingMask", "", I},
    {TE "Camera", "get_eventMask", "", I},
    {TE "Camera", "get_backgroundColor", "", TE "Color"},
    {TE "Camera", "set_backgroundColor", TE "Color", nullptr},
    {TE "Camera", "INTERNAL_get_backgroundColor", TE "Color&", nullptr},
    {TE "Camera", "INTERNAL_set_backgroundColor", TE "Color&", nullptr},
    {TE "Camera", "get_pixelRect", "", TE "Rect"},
    {TE "Camera", "INTERNAL_get_pixelRect", TE "Rect&", nullptr},
    {TE "Camera", "get_targetTexture", "", TE "RenderTexture"},
    {TE "Camera", "get_worldToCameraMatrix", "", M4},
    {TE "Camera", "INTERNAL_get_worldToCameraMatrix", M4 "&", nullptr},
    {TE "Camera", "get_projectionMatrix", "", M4},
    {TE "Camera", "set_projectionMatrix", M4, nullptr},
    {TE "Camera", "INTERNAL_get_projectionMatrix", M4 "&", nullptr},
    {TE "Camera", "INTERNAL_set_projectionMatrix", M4 "&", nullptr},
    {TE "Camera", "get_clearFlags", "", TE "CameraClearFlags"},
    {TE "Camera", "ViewportToWorldPoint", V3, V3},
    {TE "Camera", "ScreenToWorldPoint", V3, V3},
    {TE "Camera", "ScreenToViewportPoint", V3, V3},
    {TE "Camera", "ViewportPointToRay", V3, TE "Ray"},
    {TE "Camera", "ScreenPointToRay", V3, TE "Ray"},
    {TE "Camera", "INTERNAL_CALL_ViewportToWorldPoint", TE "Camera," V3 "&", V3},
    {TE "Camera", "INTERNAL_CALL_ScreenToWorldPoint", TE "Camera," V3 "&", V3},
    {TE "Camera", "INTERNAL_CALL_ScreenToViewportPoint", TE "Camera," V3 "&", V3},
    {TE "Camera", "INTERNAL_CALL_ViewportPointToRay", TE "Camera," V3 "&", TE "Ray"},
    {TE "Camera", "INTERNAL_CALL_ScreenPointToRay", TE "Camera," V3 "&", TE "Ray"},
    {TE "Camera", "get_main", "", TE "Camera"},
    {TE "Camera", "get_allCamerasCount", "", I},
    {TE "Camera", "GetAllCameras", TE "Camera[]", I},
    {TE "Light", "parent", "", TE "Behaviour"},
    {TE "Light", "get_color", "", TE "Color"},
    {TE "Light", "set_color", TE "Color", nullptr},
    {TE "Light", "INTERNAL_get_color", TE "Color&", nullptr},
    {TE "Light", "INTERNAL_set_color", TE "Color&", nullptr},
    {TE "Light", "set_intensity", F, nullptr},
    {TE "CameraClearFlags", "parent", "", "System.Enum"},
    {TE "CameraClearFlags", "value Skybox", "1", nullptr},
    {TE "CameraClearFlags", "value Color", "2", nullptr},
    {TE "CameraClearFlags", "value SolidColor", "2", nullptr},
    {TE "CameraClearFlags", "value Depth", "3", nullptr},
    {TE "CameraClearFlags", "value Nothing", "4", nullptr},
    {TE "Screen", "get_width", "", I},
    {TE "Screen", "get_height", "", I},
    {TE "Screen", "get_dpi", "", F},
    // ---- Displays
    {TE "Display", "parent", "", O},
    {TE "Display", "field nativeDisplay", "", "System.IntPtr"},
    {TE "Display", "field displays", "", TE "Display[]"},
    {TE "Display", "field _mainDisplay", "", TE "Display"},
    {TE "Display", "field onDisplaysUpdated", "", TE "Display/DisplaysUpdatedDelegate"},
    {TE "Display", ".ctor", "", nullptr},
    {TE "Display", ".ctor", "System.IntPtr", nullptr},
    {TE "Display", ".cctor", "", nullptr},
    {TE "Display", "get_main", "", TE "Display"},
    {TE "Display", "get_renderingWidth", "", I},
    {TE "Display", "get_renderingHeight", "", I},
    {TE "Display", "get_systemWidth", "", I},
    {TE "Display", "get_systemHeight", "", I},
    {TE "Display", "get_colorBuffer", "", TE "RenderBuffer"},
    {TE "Display", "get_depthBuffer", "", TE "RenderBuffer"},
    {TE "Display", "Activate", "", nullptr},
    {TE "Display", "SetRenderingResolution", I "," I, nullptr},
    {TE "Display", "add_onDisplaysUpdated", TE "Display/DisplaysUpdatedDelegate", nullptr},
    {TE "Display", "remove_onDisplaysUpdated", TE "Display/DisplaysUpdatedDelegate", nullptr},
    {TE "Display", "RecreateDisplayList", "System.IntPtr[]", nullptr},
    {TE "Display", "FireDisplaysUpdated", "", nullptr},
    {TE "Display", "GetSystemExtImpl", "System.IntPtr," I "&," I "&", nullptr},
    {TE "Display", "GetRenderingExtImpl", "System.IntPtr," I "&," I "&", nullptr},
    {TE "Display", "GetRenderingBuffersImpl", "System.IntPtr," TE "RenderBuffer&," TE "RenderBuffer&", nullptr},
    {TE "Display", "SetRenderingResolutionImpl", "System.IntPtr," I "," I, nullptr},
    {TE "Display", "ActivateDisplayImpl", "System.IntPtr", nullptr},
    {TE "Display/DisplaysUpdatedDelegate", "parent", "", "System.MulticastDelegate"},
    {TE "Display/DisplaysUpdatedDelegate", "Invoke", "", nullptr},
    {TE "Display/DisplaysUpdatedDelegate", "BeginInvoke", "System.AsyncCallback," O, "System.IAsyncResult"},
    {TE "Display/DisplaysUpdatedDelegate", "EndInvoke", "System.IAsyncResult", nullptr},
    {TE "RenderBuffer", "parent", "", "System.ValueType"},
    {TE "RenderBuffer", "field m_RenderTextureInstanceID", "", I},
    {TE "RenderBuffer", "field m_BufferPtr", "", "System.IntPtr"},
    {TE "Resolution", "parent", "", "System.ValueType"},
    {TE "Resolution", "field m_Width", "", I},
    {TE "Resolution", "field m_Height", "", I},
    {TE "Resolution", "field m_RefreshRate", "", I},
    {TE "Resolution", "get_width", "", I},
    {TE "Resolution", "set_height", I, nullptr},
    {TE "Resolution", "get_refreshRate", "", I},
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

// The generic instances of the events that the library's users have, each
// with every member of its generic form.
std::vector<Member> GenericEventMembers(std::deque<std::string>& names)
{
    const std::vector<std::vector<std::string>> events = {
        {O}, {TE "Color"}, {F}, {V2}, {B}, {O, O}, {O, O, O}, {O, O, O, O}};
    const std::vector<std::vector<std::string>> oneArgument = {{O}, {TE "Color"}, {F}, {V2}, {B}, {I}};
    const std::vector<std::vector<std::string>> more = {{O, O}, {O, O, O}, {O, O, O, O}};
    std::vector<Member> out;
    // The texts live in `names`, whose strings never move.
    auto keep = [&](std::string s) -> const char* {
        names.push_back(std::move(s));
        return names.back().c_str();
    };
    auto join = [](const std::vector<std::string>& parts) {
        std::string s;
        for (size_t i = 0; i < parts.size(); ++i)
            s += (i ? "," : "") + parts[i];
        return s;
    };
    auto generic = [&](const char* name, const std::vector<std::string>& arguments) {
        return std::string(EV) + name + "`" + std::to_string(arguments.size()) + "[" + join(arguments) + "]";
    };
    auto add = [&](const std::string& klass, const char* member, const std::string& parameters, const char* type) {
        out.push_back({keep(klass), member, keep(parameters), type ? keep(type) : nullptr});
    };
    for (const auto& a : events)
    {
        const std::string e = generic("TevloEvent", a);
        const std::string action = generic("TevloAction", a);
        add(e, "parent", "", EV "TevloEventBase");
        add(e, "field m_InvokeArray", "", O "[]");
        add(e, ".ctor", "", nullptr);
        add(e, "AddListener", action, nullptr);
        add(e, "RemoveListener", action, nullptr);
        add(e, "FindMethod_Impl", S "," O, MI);
        add(e, "GetDelegate", O "," MI, EV "BaseInvokableCall");
        add(e, "GetDelegate", action, EV "BaseInvokableCall");
        add(e, "Invoke", join(a), nullptr);
    }
    std::vector<std::vector<std::string>> actions = oneArgument;
    actions.insert(actions.end(), more.begin(), more.end());
    for (const auto& a : actions)
    {
        const std::string action = generic("TevloAction", a);
        const std::string call = generic("InvokableCall", a);
        add(action, "parent", "", "System.MulticastDelegate");
        add(action, "Invoke", join(a), nullptr);
        add(action, "BeginInvoke", join(a) + ",System.AsyncCallback," O, "System.IAsyncResult");
        add(action, "EndInvoke", "System.IAsyncResult", nullptr);
        add(call, "parent", "", EV "BaseInvokableCall");
        add(call, "field Delegate", "", action.c_str());
        add(call, ".ctor", O "," MI, nullptr);
        add(call, "Invoke", O "[]", nullptr);
        add(call, "Find", O "," MI, B);
    }
    for (const auto& a : oneArgument)
        add(generic("InvokableCall", a), ".ctor", generic("TevloAction", a), nullptr);
    for (const std::string& t : {std::string(O), std::string(F), std::string(I), std::string(B), std::string(S)})
    {
        const std::string cached = generic("CachedInvokableCall", {t});
        add(cached, "parent", "", generic("InvokableCall", {t}).c_str());
        add(cached, "field m_Arg1", "", O "[]");
        add(cached, ".ctor", TE "Object," MI "," + t, nullptr);
        add(cached, "Invoke", O "[]", nullptr);
    }
    for (const auto& a : oneArgument)
        add(EV "BaseInvokableCall", keep("ThrowOnInvalidArg<" + a[0] + ">"), O, nullptr);
    return out;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    // Commas inside brackets belong to a generic argument list.
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (char c : text)
    {
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        if (c == separator && depth == 0)
        {
            parts.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    if (!current.empty() || !parts.empty())
        parts.push_back(current);
    return parts;
}

ScriptClass* FindClass(const std::string& fullName)
{
    const size_t open = fullName.find('[');
    if (open != std::string::npos && fullName.back() == ']' && fullName.find('`') < open)
    {
        ScriptClass* definition = FindClass(fullName.substr(0, open));
        std::vector<ScriptClass*> arguments;
        for (const std::string& a : Split(fullName.substr(open + 1, fullName.size() - open - 2), ','))
            arguments.push_back(FindClass(a));
        for (ScriptClass* a : arguments)
            if (a == nullptr)
                return nullptr;
        return ScriptClassMakeGenericInstance(definition, arguments.data(), int(arguments.size()));
    }
    const size_t slash = fullName.find('/');
    const std::string outer = slash == std::string::npos ? fullName : fullName.substr(0, slash);
    const size_t dot = outer.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? "" : fullName.substr(0, dot);
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    for (const char* image : {"mscorlib", "TevloEngine"})
        if (ScriptClass* k = ScriptClassFromName(ScriptImageFind(image), nameSpace.c_str(), name.c_str()))
            return k;
    return nullptr;
}

std::string TypeName(const ScriptType& type) { return ScriptTypeGetName(type).c_str(); }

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
    ScriptClass* klass = FindClass(entry.klass);
    if (klass == nullptr)
        return "class missing";
    const std::string member = entry.member;
    if (member == "parent")
    {
        const std::string parent = klass->parent ? ScriptTypeGetName(klass->parent->byValType).c_str() : "";
        return parent == entry.type ? "" : "parent is " + parent;
    }
    if (member.rfind("value ", 0) == 0)
    {
        for (const ScriptField* f : klass->fields)
            if (f->name == member.substr(6).c_str())
            {
                if (!klass->enumType || (f->flags & kScriptFieldLiteral) == 0 || f->staticAddress == nullptr || f->type.klass != klass ||
                    klass->valueSize != int32_t(sizeof(int32_t)))
                    return "not a named value of the enumeration";
                const int32_t value = *static_cast<const int32_t*>(f->staticAddress);
                return std::to_string(value) == entry.parameters ? "" : "value is " + std::to_string(value);
            }
        return "missing";
    }
    if (member.rfind("field ", 0) == 0)
    {
        for (const ScriptField* f : klass->fields)
            if (f->name == member.substr(6).c_str())
                return entry.type == nullptr || TypeName(f->type) == entry.type ? "" : "field type is " + TypeName(f->type);
        return "missing";
    }
    std::string name = member;
    std::vector<ScriptClass*> typeArguments;
    if (const size_t open = member.find('<'); open != std::string::npos)
    {
        name = member.substr(0, open);
        for (const std::string& a : Split(member.substr(open + 1, member.size() - open - 2), ','))
            typeArguments.push_back(FindClass(a));
    }
    std::string found;
    for (ScriptMethod* m : klass->methods)
    {
        if (m->name != name.c_str() || m->genericDefinition != !typeArguments.empty())
            continue;
        const ScriptMethod* method = m;
        if (!typeArguments.empty())
        {
            if (m->genericParameterCount != int(typeArguments.size()))
                continue;
            method = ScriptMethodMakeGeneric(m, typeArguments.data(), int(typeArguments.size()));
            if (method == nullptr)
                continue;
        }
        if (Signature(method) != entry.parameters)
        {
            found += " (" + Signature(method) + ")";
            continue;
        }
        if (entry.type != nullptr && TypeName(method->returnType) != entry.type)
            return "returns " + TypeName(method->returnType);
        return "";
    }
    return "missing" + (found.empty() ? "" : "; there are" + found);
}
} // namespace

TEST(MemberTable, EveryClassAndMemberIsFoundByNameAndParameterTypes)
{
    GetTestMonoManager();
    std::deque<std::string> names;
    std::vector<Member> members(std::begin(kMembers), std::end(kMembers));
    const std::vector<Member> generic = GenericEventMembers(names);
    members.insert(members.end(), generic.begin(), generic.end());

    std::ostringstream missing;
    std::set<std::string> absentSeen;
    for (const Member& entry : members)
    {
        const std::string key = std::string(entry.klass) + (std::string(entry.member) == "parent"
                                                                   ? ""
                                                                   : "::" + std::string(entry.member) + "(" + entry.parameters + ")");
        const std::string problem = Check(entry);
        const bool absent = kAbsent.count(key) != 0 || (problem == "class missing" && kAbsent.count(entry.klass) != 0);
        if (absent)
        {
            absentSeen.insert(kAbsent.count(key) ? key : std::string(entry.klass));
            EXPECT_FALSE(problem.empty()) << key << " is there: take it off the list of absent members";
            continue;
        }
        if (!problem.empty())
            missing << "  " << key << (entry.type ? std::string(" : ") + entry.type : "") << ": " << problem << "\n";
    }
    EXPECT_EQ(missing.str(), "") << "members not found through the runtime:\n" << missing.str();
    for (const auto& [key, reason] : kAbsent)
        EXPECT_EQ(absentSeen.count(key), 1u) << key << " is on the list of absent members but in no row of the table";
}

// A second registration under a taken name would shadow the first for every
// lookup by name while the class slot points at the other.
TEST(MemberTable, NoTwoClassesShareAFullName)
{
    GetTestMonoManager();
    ScriptImage* image = ScriptImageFind("TevloEngine");
    ASSERT_NE(image, nullptr);
    std::map<std::string, int> seen;
    for (int c = 0; c < ScriptImageGetClassCount(image); ++c)
        ++seen[ScriptImageGetClass(image, c)->fullName.c_str()];
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name;
}
