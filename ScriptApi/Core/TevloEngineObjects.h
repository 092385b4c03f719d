#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptReflectionObjects.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// The managed base classes of engine objects in "TevloEngine.dll". Each is a
// plain struct over the runtime's object layout; TevloEngine.Object holds the
// wrapper field m_TevloRuntimeReferenceData that ties it to its engine object.
namespace TevloEngine
{
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSave = 4,
    NotEditable = 8,
    HideAndDontSave = 13,
};

struct Transform;
struct GameObject;
struct Rigidbody;
struct Rigidbody2D;
struct Camera;
struct Light;
struct Renderer;
struct AudioSource;
struct GUIText;
struct GUITexture;
struct ParticleSystem;
// A component shortcut's result as its class: the engine answers with the
// component of that class (or one derived from it), whose wrapper is an
// object of that script class; the classes are plain structs over the
// object layout, declared by their own modules.
template<class T>
T* AsShortcut(ScriptObject* o)
{
    return static_cast<T*>(static_cast<void*>(o));
}

// Object's member that reaches level loading, the last of its method rows;
// the body of its internal call is expanded in
// ScriptApi/Player/LevelBindings.cpp over the player's level loading.
#define TEVLO_OBJECT_LEVEL_MEMBERS(X) \
    X(Object, StaticCall, Public, void, DontDestroyOnLoad, (Object* target), (target), { NativeObjectDontDestroyOnLoad(target); })

// Object's members in the order of its method rows, up to the level-loading
// one above; the bodies of its internal calls are expanded in
// ObjectBindings.cpp over the engine's objects. The name reads "null"
// without a live object; Destroy and DestroyObject take the instance ID from
// the wrapper without a cast, so null and destroyed objects reach the
// destruction checks, which ignore them.
#define TEVLO_OBJECT_MEMBERS(X) \
    X(Object, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(Object, Call, Public, ScriptString*, get_name, (), (), { return ScriptingStringNew(SelfObject(self).GetName()); }) \
    X(Object, Call, Public, void, set_name, (ScriptString* value), (value), { SelfObject(self).SetName(ScriptingStringArgToCpp(value).c_str()); }) \
    X(Object, Call, Public, void, set_hideFlags, (HideFlags value), (value), { SelfObject(self).SetHideFlags(int(value)); }) \
    X(Object, Call, PublicVirtual, ScriptString*, ToString, (), (), { std::string text = ObjectToString(ScriptingObjectToObjectOrNull<::Object>(self)); return ScriptingStringNewWithLength(text.data(), int(text.size())); }) \
    X(Object, Row, Public, int32_t, GetInstanceID, (), ()) \
    X(Object, Record, , , , , , NotRenamedRecord()) \
    X(Object, Row, PublicVirtual, int32_t, GetHashCode, (), ()) \
    X(Object, Row, PublicVirtual, bool, Equals, (ScriptObject* other), (other)) \
    X(Object, StaticRow, Public, bool, CompareBaseObjects, (Object* lhs, Object* rhs), (lhs, rhs)) \
    X(Object, StaticRow, Public, bool, op_Equality, (Object* x, Object* y), (x, y)) \
    X(Object, StaticRow, Public, bool, op_Inequality, (Object* x, Object* y), (x, y)) \
    X(Object, StaticRow, Public, bool, op_Implicit, (Object* exists), (exists)) \
    X(Object, StaticCall, Public, bool, CompareBaseObjectsInternal, (Object* lhs, Object* rhs), (lhs, rhs), { return ::CompareBaseObjects(lhs, rhs); }) \
    X(Object, Record, , , , , , WritableRecord(), 0) \
    X(Object, Record, , , , , , WritableRecord(), 1) \
    X(Object, StaticRow, Public, void, CheckNullArgument, (ScriptObject* argument, ScriptString* message), (argument, message)) \
    X(Object, StaticCall, Public, void, Destroy, (Object* obj, float t), (obj, t), { DestroyFromScript(obj, t); }) \
    X(Object, Record, , , , , , DefaultValueRecord("0.0F"), 1) \
    X(Object, StaticNamedRow, Public, void, DestroyNow, (Object* obj), (obj), Destroy) \
    X(Object, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Object, StaticCall, Public, void, DestroyImmediate, (Object* obj, bool allowDestroyingAssets), (obj, allowDestroyingAssets), { DestroyObjectImmediateFromScript(ScriptingObjectToObjectOrNull<::Object>(obj), allowDestroyingAssets); }) \
    X(Object, Record, , , , , , DefaultValueRecord("false"), 1) \
    X(Object, StaticNamedRow, Public, void, DestroyImmediateNow, (Object* obj), (obj), DestroyImmediate) \
    X(Object, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Object, StaticCall, Public, void, DestroyObject, (Object* obj, float t), (obj, t), { DestroyFromScript(obj, t); }) \
    X(Object, Record, , , , , , DefaultValueRecord("0.0F"), 1) \
    X(Object, StaticNamedRow, Public, void, DestroyObjectNow, (Object* obj), (obj), DestroyObject) \
    X(Object, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Object, StaticRow, Public, Object*, Instantiate, (Object* original), (original)) \
    X(Object, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeOfFirstArgument)) \
    X(Object, StaticNamedRow, Public, Object*, InstantiateAt, (Object* original, Vector3 position, Quaternion rotation), (original, position, rotation), Instantiate) \
    X(Object, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeOfFirstArgument)) \
    X(Object, StaticCall, Private, Object*, Internal_CloneSingle, (Object* data), (data), { return AsObject(ObjectToScriptingObject(InstantiateObject(SelfObject(data)))); }) \
    X(Object, StaticRow, Private, Object*, Internal_InstantiateSingle, (Object* data, Vector3 pos, Quaternion rot), (data, pos, rot)) \
    X(Object, StaticCall, Private, Object*, INTERNAL_CALL_Internal_InstantiateSingle, (Object* data, Vector3* pos, Quaternion* rot), (data, pos, rot), { ::Object& source = SelfObject(data); return AsObject(ObjectToScriptingObject(InstantiateAtPositionAndRotation(source, ScriptValueAs<Vector3f>(pos), ScriptValueAs<Quaternionf>(rot)))); }) \
    X(Object, StaticCall, Public, ScriptArrayOf<Object*>*, FindObjectsOfType, (ScriptTypeObject* type), (type), { return static_cast<ScriptArrayOf<Object*>*>(FindObjectsOfTypeFromScript(type, 1)); }) \
    X(Object, Record, , , , , , TypeInferenceRuleRecord(Rule::ArrayOfTypeReferencedByFirstArgument)) \
    X(Object, StaticRow, Public, Object*, FindObjectOfType, (ScriptTypeObject* type), (type)) \
    X(Object, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeReferencedByFirstArgument))

struct Object : ScriptEngineObject
{
    // The wrapper stays unbound until an engine call binds it.
    void Construct() {}
    TEVLO_OBJECT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // The instance ID without an engine call, also after destruction.
    int32_t GetInstanceID() { return m_TevloRuntimeReferenceData.instanceID; }
    int32_t GetHashCode() { return m_TevloRuntimeReferenceData.instanceID; }
    bool Equals(ScriptObject* other);

    static bool CompareBaseObjects(Object* lhs, Object* rhs);
    static bool op_Equality(Object* x, Object* y) { return CompareBaseObjects(x, y); }
    static bool op_Inequality(Object* x, Object* y) { return !CompareBaseObjects(x, y); }
    // `if (obj)`: true while the engine object lives. A wrapper bound to a
    // live object holds its pointer, which destruction clears: that answers
    // without the engine call (the call looks at the same pointer first).
    static bool op_Implicit(Object* exists)
    {
        if (exists != nullptr && exists->m_TevloRuntimeReferenceData.cachedPtr != nullptr)
            return true;
        return !CompareBaseObjects(exists, nullptr);
    }
    // System.ArgumentException with the message for a null reference; a
    // destroyed but non-null object passes.
    static void CheckNullArgument(ScriptObject* argument, ScriptString* message);
    // Destruction at the end of the frame (or after `t` seconds), and at once.
    static void DestroyNow(Object* obj) { Destroy(obj, 0.0f); }
    static void DestroyImmediateNow(Object* obj) { DestroyImmediate(obj, false); }
    static void DestroyObjectNow(Object* obj) { DestroyObject(obj, 0.0f); }

    // A copy of the object (of a game object: its whole hierarchy); a null
    // original raises System.ArgumentException before any engine call.
    static Object* Instantiate(Object* original);
    static Object* InstantiateAt(Object* original, Vector3 position, Quaternion rotation);
    static Object* Internal_InstantiateSingle(Object* data, Vector3 pos, Quaternion rot)
    {
        return INTERNAL_CALL_Internal_InstantiateSingle(data, &pos, &rot);
    }
    // The first loaded object of the type, or null.
    static Object* FindObjectOfType(ScriptTypeObject* type);
    // The object survives the next level load.
    TEVLO_OBJECT_LEVEL_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_OBJECT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_OBJECT_LEVEL_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The level-loading internal call of Object, derived from its member list.
InternalCallGroup GetLevelBindings();

enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

struct Component;
struct Coroutine;

// The type object of a registered script class (templates of the generic
// accessors; the class slot comes from the registration).
ScriptTypeObject* TypeObjectOfClass(ScriptClass* klass);
template<class T>
ScriptTypeObject* TypeOf();
// Non-throwing and type-testing conversions of the generic accessors.
ScriptObject* AsClassOrNull(ScriptObject* o, ScriptClass* klass);
ScriptObject* AsClassChecked(ScriptObject* o, ScriptClass* klass);
ScriptClass* ClassOfTypeObject(ScriptTypeObject* type);
ScriptClass* ArrayClassOf(ScriptClass* elementClass);
// The script null check (System.NullReferenceException) for templates.
GameObject* ScriptNullCheckObject(GameObject* go);

// Component's members in the order of its method rows; the bodies of its
// internal calls are expanded in ObjectBindings.cpp over the component's game
// object, which must exist (else TevloEngine.TevloException "The component is
// not attached to any game object!"), except InternalGetGameObject, which
// answers null for a component without one. The rigid body getters answer
// with the body's wrapper; anything else reads as none.
#define TEVLO_COMPONENT_MEMBERS(X) \
    X(Component, Row, Public, Transform*, get_transform, (), ()) \
    X(Component, Row, Public, GameObject*, get_gameObject, (), ()) \
    X(Component, Call, Public, Transform*, InternalGetTransform, (), (), { return AsTransform(ObjectToScriptingObject(ComponentGameObject(self).QueryTransform())); }) \
    X(Component, Call, Public, GameObject*, InternalGetGameObject, (), (), { return AsGameObject(ObjectToScriptingObject(ScriptingObjectToObject<::Component>(self).GetGameObjectPtr())); }) \
    X(Component, Call, Public, Rigidbody*, get_rigidbody, (), (), { return AsBody(ComponentShortcut<54, false>(self)); }) \
    X(Component, Call, Public, Rigidbody2D*, get_rigidbody2D, (), (), { return AsBody2D(ComponentShortcut<50, true>(self)); }) \
    X(Component, Call, Public, Camera*, get_camera, (), (), { return AsShortcut<Camera>(ComponentShortcut<20, true>(self)); }) \
    X(Component, Call, Public, Light*, get_light, (), (), { return AsShortcut<Light>(ComponentShortcut<108, true>(self)); }) \
    X(Component, Call, Public, Renderer*, get_renderer, (), (), { return AsShortcut<Renderer>(ComponentShortcut<25, false>(self)); }) \
    X(Component, Call, Public, AudioSource*, get_audio, (), (), { return AsShortcut<AudioSource>(ComponentShortcut<82, false>(self)); }) \
    X(Component, Call, Public, GUIText*, get_guiText, (), (), { return AsShortcut<GUIText>(ComponentShortcut<132, false>(self)); }) \
    X(Component, Call, Public, GUITexture*, get_guiTexture, (), (), { return AsShortcut<GUITexture>(ComponentShortcut<131, false>(self)); }) \
    X(Component, Call, Public, ParticleSystem*, get_particleSystem, (), (), { return AsShortcut<ParticleSystem>(ComponentShortcut<198, false>(self)); }) \
    X(Component, Call, Public, Component*, GetComponent, (ScriptTypeObject* type), (type), { return AsComponent(GetComponentOfScriptingType(ComponentGameObject(self), type)); }) \
    X(Component, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeReferencedByFirstArgument)) \
    X(Component, Call, Private, ScriptArray*, GetComponentsWithCorrectReturnType, (ScriptTypeObject* type), (type), { return GetComponentsInternal(ComponentGameObject(self), type, true, false, true, false); }) \
    X(Component, Call, Private, void, GetComponentsForListInternal, (ScriptTypeObject* searchType, ScriptTypeObject* listElementType, bool recursive, bool includeInactive, ScriptObject* resultList), (searchType, listElementType, recursive, includeInactive, resultList), { CheckScriptingResultsList(resultList); GetComponentsForListInternal(ComponentGameObject(self), searchType, listElementType, recursive, includeInactive, false, resultList); }) \
    X(Component, Row, Public, void, GetComponents, (ScriptTypeObject* type, ScriptListOf<Component*>* results), (type, results)) \
    X(Component, Call, Public, ScriptString*, get_tag, (), (), { return GetGameObjectTagForScripts(ComponentGameObject(self)); }) \
    X(Component, Call, Public, void, set_tag, (ScriptString* value), (value), { SetGameObjectTagFromScripts(ComponentGameObject(self), value); }) \
    X(Component, Call, Public, void, SendMessage, (ScriptString* methodName, ScriptObject* value, SendMessageOptions options), (methodName, value, options), { SendScriptMessage(ComponentGameObject(self), methodName, value, int(options)); }) \
    X(Component, Record, , , , , , DefaultValueRecord("null"), 1) \
    X(Component, Record, , , , , , DefaultValueRecord("SendMessageOptions.RequireReceiver"), 2) \
    X(Component, NamedRow, Public, void, SendMessageValue, (ScriptString* methodName, ScriptObject* value), (methodName, value), SendMessage) \
    X(Component, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Component, NamedRow, Public, void, SendMessageName, (ScriptString* methodName), (methodName), SendMessage) \
    X(Component, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Component, NamedRow, Public, void, SendMessageOptionsOnly, (ScriptString* methodName, SendMessageOptions options), (methodName, options), SendMessage) \
    X(Component, Record, , , , , , ExcludeFromDocsRecord())

struct Component : Object
{
    Transform* get_transform() { return InternalGetTransform(); }
    GameObject* get_gameObject() { return InternalGetGameObject(); }
    TEVLO_COMPONENT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void GetComponents(ScriptTypeObject* type, ScriptListOf<Component*>* results);
    void SendMessageValue(ScriptString* methodName, ScriptObject* value) { SendMessage(methodName, value, SendMessageOptions::RequireReceiver); }
    void SendMessageName(ScriptString* methodName) { SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    void SendMessageOptionsOnly(ScriptString* methodName, SendMessageOptions options) { SendMessage(methodName, nullptr, options); }

    // Generic forms (one body each; T is a registered component class).
    template<class T>
    T* GetComponent();
    template<class T>
    ScriptArrayOf<T*>* GetComponents();
    template<class T>
    void GetComponents(ScriptListOf<T*>* results);
    template<class T>
    void GetComponentsInChildren(ScriptListOf<T*>* results) { GetComponentsInChildren<T>(false, results); }
    template<class T>
    void GetComponentsInChildren(bool includeInactive, ScriptListOf<T*>* result);
};
TEVLO_COMPONENT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Behaviour's members in the order of its method rows; the bodies are
// expanded in ObjectBindings.cpp.
#define TEVLO_BEHAVIOUR_MEMBERS(X) \
    X(Behaviour, Call, Public, bool, get_enabled, (), (), { return SelfBehaviour(self).GetEnabled(); }) \
    X(Behaviour, Call, Public, void, set_enabled, (bool value), (value), { SelfBehaviour(self).SetEnabled(value); }) \
    X(Behaviour, Call, Public, bool, get_isActiveAndEnabled, (), (), { return SelfBehaviour(self).IsAddedToManager(); })

struct Behaviour : Component
{
    TEVLO_BEHAVIOUR_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_BEHAVIOUR_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The enumerator interface of the core library, as script methods return it.
struct IEnumeratorObject : ScriptObject
{
    static constexpr char kManagedName[] = "System.Collections.IEnumerator";
};

// MonoBehaviour's members in the order of its method rows; the bodies of its
// internal calls, expanded in MonoBehaviourBindings.cpp, reach the script
// component's timed invokes and coroutines. The constructor does nothing: the
// managed instance of a script component is bound by the component. The
// coroutine calls check their argument, then cast `self`, then require a live
// script component (System.ArgumentException "Coroutines can only be started
// from a MonoBehaviour" or "... stopped on a MonoBehaviour").
#define TEVLO_MONO_BEHAVIOUR_MEMBERS(X) \
    X(MonoBehaviour, NamedCall, Public, void, Construct, (), (), .ctor, {}) \
    X(MonoBehaviour, Call, Public, void, Invoke, (ScriptString* methodName, float time), (methodName, time), { ScheduleInvoke(&SelfMonoBehaviour(self), methodName, time, 0.0f); }) \
    X(MonoBehaviour, Call, Public, void, InvokeRepeating, (ScriptString* methodName, float time, float repeatRate), (methodName, time, repeatRate), { ScheduleInvoke(&SelfMonoBehaviour(self), methodName, time, repeatRate); }) \
    X(MonoBehaviour, Row, Public, Coroutine*, StartCoroutine, (IEnumeratorObject* routine), (routine)) \
    X(MonoBehaviour, Call, Public, Coroutine*, StartCoroutine_Auto, (IEnumeratorObject* routine), (routine), { ScriptingNullCheck(routine); return AsCoroutine(CheckedForCoroutines(self, true).StartCoroutineFromEnumerator(routine)); }) \
    X(MonoBehaviour, NamedCall, Public, Coroutine*, StartCoroutineByName, (ScriptString* methodName, ScriptObject* value), (methodName, value), StartCoroutine, { ScriptingNullCheck(methodName); ::MonoBehaviour& behaviour = CheckedForCoroutines(self, true); std::string name = ScriptingStringArgToCpp(methodName); return AsCoroutine(behaviour.StartCoroutineByNameManaged(name.c_str(), value)); }) \
    X(MonoBehaviour, Record, , , , , , DefaultValueRecord("null"), 1) \
    X(MonoBehaviour, NamedRow, Public, Coroutine*, StartCoroutineByNameOnly, (ScriptString* methodName), (methodName), StartCoroutine) \
    X(MonoBehaviour, Record, , , , , , ExcludeFromDocsRecord()) \
    X(MonoBehaviour, Call, Public, void, StopCoroutine, (ScriptString* methodName), (methodName), { ::MonoBehaviour& behaviour = SelfMonoBehaviour(self); std::string name = ScriptingStringArgToCpp(methodName); behaviour.StopCoroutine(name.c_str()); }) \
    X(MonoBehaviour, NamedRow, Public, void, StopCoroutineEnumerator, (IEnumeratorObject* routine), (routine), StopCoroutine) \
    X(MonoBehaviour, Call, Public, void, StopCoroutineViaEnumerator_Auto, (IEnumeratorObject* routine), (routine), { ScriptingNullCheck(routine); CheckedForCoroutines(self, false).StopCoroutineViaEnumerator(routine); }) \
    X(MonoBehaviour, NamedRow, Public, void, StopCoroutineRecord, (Coroutine* routine), (routine), StopCoroutine) \
    X(MonoBehaviour, Call, Public, void, StopCoroutine_Auto, (Coroutine* routine), (routine), { ScriptingNullCheck(routine); auto* record = static_cast<ScriptCoroutine*>(ScriptingNullCheck(GetScriptingPointerField(routine))); CheckedForCoroutines(self, false).StopCoroutineByRecord(record); }) \
    X(MonoBehaviour, StaticRow, Public, void, print, (ScriptObject* message), (message))

struct MonoBehaviour : Behaviour
{
    TEVLO_MONO_BEHAVIOUR_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    Coroutine* StartCoroutine(IEnumeratorObject* routine) { return StartCoroutine_Auto(routine); }
    Coroutine* StartCoroutineByNameOnly(ScriptString* methodName) { return StartCoroutineByName(methodName, nullptr); }
    void StopCoroutineEnumerator(IEnumeratorObject* routine) { StopCoroutineViaEnumerator_Auto(routine); }
    void StopCoroutineRecord(Coroutine* routine) { StopCoroutine_Auto(routine); }
    // Logs the message as Debug.Log does ("Null" for null).
    static void print(ScriptObject* message);
};
TEVLO_MONO_BEHAVIOUR_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Spaces of Transform.Translate and Transform.Rotate.
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

// Members in TransformApi.cpp. The members that are not plain forwards
// (Euler angles, directions, Translate, Rotate, RotateAround, LookAt, the
// parent setter, the child walk) are computed here in script code, in the
// order the expressions are written, over the engine's transform.
// Transform's members in the order of its method rows; the bodies of its
// internal calls are expanded in TransformBindings.cpp, the script-side
// members are written in TransformApi.cpp.
#define TEVLO_TRANSFORM_MEMBERS(X) \
    X(Transform, Row, Public, Vector3, get_position, (), ()) \
    X(Transform, Row, Public, void, set_position, (Vector3 value), (value)) \
    X(Transform, Call, Private, void, INTERNAL_get_position, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = SelfTransform(self).GetPosition(); }) \
    X(Transform, Call, Private, void, INTERNAL_set_position, (Vector3* value), (value), { SelfTransform(self).SetPosition(ScriptValueAs<Vector3f>(value)); }) \
    X(Transform, Row, Public, Vector3, get_localPosition, (), ()) \
    X(Transform, Row, Public, void, set_localPosition, (Vector3 value), (value)) \
    X(Transform, Call, Private, void, INTERNAL_get_localPosition, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = SelfTransform(self).GetLocalPosition(); }) \
    X(Transform, Call, Private, void, INTERNAL_set_localPosition, (Vector3* value), (value), { SelfTransform(self).SetLocalPosition(ScriptValueAs<Vector3f>(value)); }) \
    X(Transform, Row, Public, Vector3, get_eulerAngles, (), ()) \
    X(Transform, Row, Public, void, set_eulerAngles, (Vector3 value), (value)) \
    X(Transform, Row, Public, Vector3, get_localEulerAngles, (), ()) \
    X(Transform, Row, Public, void, set_localEulerAngles, (Vector3 value), (value)) \
    X(Transform, Call, Private, void, INTERNAL_get_localEulerAngles, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = SelfTransform(self).GetLocalEulerAngles(); }) \
    X(Transform, Call, Private, void, INTERNAL_set_localEulerAngles, (Vector3* value), (value), { SelfTransform(self).SetLocalEulerAngles(ScriptValueAs<Vector3f>(value)); }) \
    X(Transform, Row, Public, Vector3, get_right, (), ()) \
    X(Transform, Row, Public, Vector3, get_up, (), ()) \
    X(Transform, Row, Public, Vector3, get_forward, (), ()) \
    X(Transform, Row, Public, void, set_forward, (Vector3 value), (value)) \
    X(Transform, Row, Public, Quaternion, get_rotation, (), ()) \
    X(Transform, Row, Public, void, set_rotation, (Quaternion value), (value)) \
    X(Transform, Call, Private, void, INTERNAL_get_rotation, (Quaternion* value), (value), { ScriptValueAs<Quaternionf>(value) = SelfTransform(self).GetRotation(); }) \
    X(Transform, Call, Private, void, INTERNAL_set_rotation, (Quaternion* value), (value), { SelfTransform(self).SetRotation(ScriptValueAs<Quaternionf>(value)); }) \
    X(Transform, Row, Public, Quaternion, get_localRotation, (), ()) \
    X(Transform, Row, Public, void, set_localRotation, (Quaternion value), (value)) \
    X(Transform, Call, Private, void, INTERNAL_get_localRotation, (Quaternion* value), (value), { ScriptValueAs<Quaternionf>(value) = SelfTransform(self).GetLocalRotation(); }) \
    X(Transform, Call, Private, void, INTERNAL_set_localRotation, (Quaternion* value), (value), { SelfTransform(self).SetLocalRotation(ScriptValueAs<Quaternionf>(value)); }) \
    X(Transform, Row, Public, Vector3, get_localScale, (), ()) \
    X(Transform, Row, Public, void, set_localScale, (Vector3 value), (value)) \
    X(Transform, Call, Private, void, INTERNAL_get_localScale, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = SelfTransform(self).GetLocalScale(); }) \
    X(Transform, Call, Private, void, INTERNAL_set_localScale, (Vector3* value), (value), { SelfTransform(self).SetLocalScale(ScriptValueAs<Vector3f>(value)); }) \
    X(Transform, Row, Public, Transform*, get_parent, (), ()) \
    X(Transform, Row, Public, void, set_parent, (Transform* value), (value)) \
    X(Transform, Call, Assembly, Transform*, get_parentInternal, (), (), { return static_cast<Transform*>(ObjectToScriptingObject(SelfTransform(self).GetParent())); }) \
    X(Transform, Call, Assembly, void, set_parentInternal, (Transform* value), (value), { SelfTransform(self).SetParent(ScriptingObjectToObjectOrNull<::Transform>(value), kWorldPositionStays); }) \
    X(Transform, Row, Public, void, SetParent, (Transform* parent), (parent)) \
    X(Transform, Call, Public, void, SetParent, (Transform* parent, bool worldPositionStays), (parent, worldPositionStays), { SelfTransform(self).SetParent(ScriptingObjectToObjectOrNull<::Transform>(parent), worldPositionStays ? kWorldPositionStays : kLocalPositionStays); }) \
    X(Transform, Row, Public, Matrix4x4, get_worldToLocalMatrix, (), ()) \
    X(Transform, Call, Private, void, INTERNAL_get_worldToLocalMatrix, (Matrix4x4* value), (value), { ScriptValueAs<Matrix4x4f>(value) = SelfTransform(self).GetWorldToLocalMatrix(); }) \
    X(Transform, Row, Public, Matrix4x4, get_localToWorldMatrix, (), ()) \
    X(Transform, Call, Private, void, INTERNAL_get_localToWorldMatrix, (Matrix4x4* value), (value), { ScriptValueAs<Matrix4x4f>(value) = SelfTransform(self).GetLocalToWorldMatrix(); }) \
    X(Transform, Row, Public, void, Translate, (Vector3 translation, Space relativeTo), (translation, relativeTo)) \
    X(Transform, Record, , , , , , DefaultValueRecord("Space.Self"), 1) \
    X(Transform, Row, Public, void, Rotate, (Vector3 eulerAngles), (eulerAngles)) \
    X(Transform, Row, Public, void, Rotate, (Vector3 eulerAngles, Space relativeTo), (eulerAngles, relativeTo)) \
    X(Transform, Record, , , , , , DefaultValueRecord("Space.Self"), 1) \
    X(Transform, Row, Public, void, Rotate, (float xAngle, float yAngle, float zAngle), (xAngle, yAngle, zAngle)) \
    X(Transform, Row, Public, void, Rotate, (float xAngle, float yAngle, float zAngle, Space relativeTo), (xAngle, yAngle, zAngle, relativeTo)) \
    X(Transform, Record, , , , , , DefaultValueRecord("Space.Self"), 3) \
    X(Transform, Row, Public, void, RotateAround, (Vector3 point, Vector3 axis, float angle), (point, axis, angle)) \
    X(Transform, Row, Assembly, void, RotateAroundInternal, (Vector3 axis, float angle), (axis, angle)) \
    X(Transform, StaticCall, Private, void, INTERNAL_CALL_RotateAroundInternal, (Transform* self, Vector3* axis, float angle), (self, axis, angle), { SelfTransform(self).RotateAround(ScriptValueAs<Vector3f>(axis), angle); }) \
    X(Transform, Row, Public, void, LookAt, (Transform* target), (target)) \
    X(Transform, Row, Public, void, LookAt, (Transform* target, Vector3 worldUp), (target, worldUp)) \
    X(Transform, Record, , , , , , DefaultValueRecord("Vector3.up"), 1) \
    X(Transform, Row, Public, void, LookAt, (Vector3 worldPosition, Vector3 worldUp), (worldPosition, worldUp)) \
    X(Transform, Record, , , , , , DefaultValueRecord("Vector3.up"), 1) \
    X(Transform, StaticCall, Private, void, INTERNAL_CALL_LookAt, (Transform* self, Vector3* worldPosition, Vector3* worldUp), (self, worldPosition, worldUp), { TransformLookAt(SelfTransform(self), ScriptValueAs<Vector3f>(worldPosition), ScriptValueAs<Vector3f>(worldUp)); }) \
    X(Transform, Row, Public, Vector3, TransformDirection, (Vector3 direction), (direction)) \
    X(Transform, Row, Public, Vector3, TransformDirection, (float x, float y, float z), (x, y, z)) \
    X(Transform, StaticCall, Private, Vector3, INTERNAL_CALL_TransformDirection, (Transform* self, Vector3* direction), (self, direction), { return std::bit_cast<Vector3>(SelfTransform(self).TransformDirection(ScriptValueAs<Vector3f>(direction))); }) \
    X(Transform, Row, Public, Vector3, InverseTransformDirection, (Vector3 direction), (direction)) \
    X(Transform, StaticCall, Private, Vector3, INTERNAL_CALL_InverseTransformDirection, (Transform* self, Vector3* direction), (self, direction), { return std::bit_cast<Vector3>(SelfTransform(self).InverseTransformDirection(ScriptValueAs<Vector3f>(direction))); }) \
    X(Transform, Row, Public, Vector3, TransformPoint, (Vector3 position), (position)) \
    X(Transform, StaticCall, Private, Vector3, INTERNAL_CALL_TransformPoint, (Transform* self, Vector3* position), (self, position), { return std::bit_cast<Vector3>(SelfTransform(self).TransformPoint(ScriptValueAs<Vector3f>(position))); }) \
    X(Transform, Row, Public, Vector3, InverseTransformPoint, (Vector3 position), (position)) \
    X(Transform, StaticCall, Private, Vector3, INTERNAL_CALL_InverseTransformPoint, (Transform* self, Vector3* position), (self, position), { return std::bit_cast<Vector3>(SelfTransform(self).InverseTransformPoint(ScriptValueAs<Vector3f>(position))); }) \
    X(Transform, Call, Public, int32_t, get_childCount, (), (), { return SelfTransform(self).GetChildrenCount(); }) \
    X(Transform, Call, Public, void, DetachChildren, (), (), { SelfTransform(self).DetachChildren(); }) \
    X(Transform, Call, Public, void, SetAsFirstSibling, (), (), { SelfTransform(self).SetAsFirstSibling(); }) \
    X(Transform, Row, Public, Vector3, get_lossyScale, (), ()) \
    X(Transform, Call, Private, void, INTERNAL_get_lossyScale, (Vector3* value), (value), { ScriptValueAs<Vector3f>(value) = SelfTransform(self).GetWorldScaleLossy(); }) \
    X(Transform, Call, Public, bool, get_hasChanged, (), (), { return SelfTransform(self).GetHasChanged(); }) \
    X(Transform, Call, Public, void, set_hasChanged, (bool value), (value), { SelfTransform(self).SetHasChanged(value); }) \
    X(Transform, Row, PublicVirtual, IEnumeratorObject*, GetEnumerator, (), ()) \
    X(Transform, Call, Public, Transform*, GetChild, (int32_t index), (index), { return static_cast<Transform*>(ObjectToScriptingObject(TransformChild(SelfTransform(self), index))); })

struct Transform : Component
{
    // The walk over the children: childCount is read again on every step,
    // so a child removed during the walk shortens it.
    struct Enumerator : ScriptObject
    {
        Transform* outer;
        int32_t currentIndex;

        bool MoveNext();
        ScriptObject* get_Current();
        void Reset() { currentIndex = -1; }
    };

    TEVLO_TRANSFORM_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Vector3 get_right();
    Vector3 get_up();
    Vector3 get_forward();
    void set_forward(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();

    Transform* get_parent() { return get_parentInternal(); }
    void set_parent(Transform* value);
    void SetParent(Transform* parent) { SetParent(parent, true); }
    IEnumeratorObject* GetEnumerator();

    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, Space::Self); }
    void Rotate(float xAngle, float yAngle, float zAngle) { Rotate(Vector3{xAngle, yAngle, zAngle}, Space::Self); }
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo) { Rotate(Vector3{xAngle, yAngle, zAngle}, relativeTo); }
    void Rotate(Vector3 eulerAngles, Space relativeTo);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void RotateAroundInternal(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundInternal(this, &axis, angle); }
    void LookAt(Transform* target) { LookAt(target, Vector3::get_up()); }
    void LookAt(Transform* target, Vector3 worldUp);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::get_up()) { INTERNAL_CALL_LookAt(this, &worldPosition, &worldUp); }

    Vector3 TransformDirection(Vector3 direction) { return INTERNAL_CALL_TransformDirection(this, &direction); }
    Vector3 TransformDirection(float x, float y, float z) { return TransformDirection(Vector3{x, y, z}); }
    Vector3 InverseTransformDirection(Vector3 direction) { return INTERNAL_CALL_InverseTransformDirection(this, &direction); }
    Vector3 TransformPoint(Vector3 position) { return INTERNAL_CALL_TransformPoint(this, &position); }
    Vector3 InverseTransformPoint(Vector3 position) { return INTERNAL_CALL_InverseTransformPoint(this, &position); }
};

TEVLO_TRANSFORM_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// Transform's internal calls, derived from its member list.
InternalCallGroup GetTransformBindings();

// Registers Transform and its enumerator (TransformApi.cpp); `component` is the base.
ScriptClass* RegisterTransformClass(ScriptImage* image, ScriptClass* component);

// GameObject's members in the order of its method rows; the bodies of its
// internal calls are expanded in GameObjectApi.cpp over the engine's game
// objects (Runtime/Mono/Bindings/GameObjectBindings.h).
#define TEVLO_GAME_OBJECT_MEMBERS(X) \
    X(GameObject, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(GameObject, NamedRow, Public, void, ConstructWithName, (ScriptString* name), (name), .ctor) \
    X(GameObject, NamedRow, Public, void, ConstructWithComponents, (ScriptString* name, ScriptArrayOf<ScriptTypeObject*>* components), (name, components), .ctor) \
    X(GameObject, Record, , , , , , ParamArrayRecord(), 1) \
    X(GameObject, Call, Public, Transform*, get_transform, (), (), { return static_cast<Transform*>(ObjectToScriptingObject(ScriptingObjectToObject<::GameObject>(self).QueryTransform())); }) \
    X(GameObject, StaticCall, Public, void, Internal_CreateGameObject, (GameObject* mono, ScriptString* name), (mono, name), { std::string text = name != nullptr ? ScriptingStringArgToCpp(name) : std::string("New Game Object"); ::GameObject& go = CreateGameObject(text.c_str(), "Transform", nullptr); ConnectScriptingWrapper(mono, go); }) \
    X(GameObject, Record, , , , , , WritableRecord(), 0) \
    X(GameObject, Row, Public, Component*, AddComponent, (ScriptTypeObject* componentType), (componentType)) \
    X(GameObject, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeReferencedByFirstArgument)) \
    X(GameObject, Call, Private, Component*, Internal_AddComponentWithType, (ScriptTypeObject* componentType), (componentType), { return AsComponent(NativeGameObjectAddComponentWithType(self, componentType)); }) \
    X(GameObject, Call, Public, Component*, AddComponent, (ScriptString* className), (className), { return AsComponent(NativeGameObjectAddComponent(self, className)); }) \
    X(GameObject, Call, Public, Component*, GetComponent, (ScriptTypeObject* type), (type), { return AsComponent(NativeGameObjectGetComponent(self, type)); }) \
    X(GameObject, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeReferencedByFirstArgument)) \
    X(GameObject, Call, Private, ScriptArray*, GetComponentsInternal, (ScriptTypeObject* type, bool isGenericTypeArray, bool recursive, bool includeInactive, bool reverse), (type, isGenericTypeArray, recursive, includeInactive, reverse), { return NativeGameObjectGetComponentsInternal(self, type, isGenericTypeArray, recursive, includeInactive, reverse); }) \
    X(GameObject, Call, Private, void, GetComponentsForListInternal, (ScriptTypeObject* searchType, ScriptTypeObject* listElementType, bool recursive, bool includeInactive, bool reverse, ScriptObject* resultList), (searchType, listElementType, recursive, includeInactive, reverse, resultList), { NativeGameObjectGetComponentsForListInternal(self, searchType, listElementType, recursive, includeInactive, reverse, resultList); }) \
    X(GameObject, Call, Public, Rigidbody*, get_rigidbody, (), (), { return AsBody(NativeGameObjectGetRigidbody(self)); }) \
    X(GameObject, Call, Public, Rigidbody2D*, get_rigidbody2D, (), (), { return AsBody2D(NativeGameObjectGetRigidbody2D(self)); }) \
    X(GameObject, Call, Public, Light*, get_light, (), (), { return AsShortcut<Light>(NativeGameObjectGetLight(self)); }) \
    X(GameObject, Call, Public, Renderer*, get_renderer, (), (), { return AsShortcut<Renderer>(NativeGameObjectGetRenderer(self)); }) \
    X(GameObject, Call, Public, AudioSource*, get_audio, (), (), { return AsShortcut<AudioSource>(NativeGameObjectGetAudio(self)); }) \
    X(GameObject, Call, Public, GUIText*, get_guiText, (), (), { return AsShortcut<GUIText>(NativeGameObjectGetGuiText(self)); }) \
    X(GameObject, Call, Public, GUITexture*, get_guiTexture, (), (), { return AsShortcut<GUITexture>(NativeGameObjectGetGuiTexture(self)); }) \
    X(GameObject, Call, Public, int32_t, get_layer, (), (), { return NativeGameObjectGetLayer(self); }) \
    X(GameObject, Call, Public, void, set_layer, (int32_t value), (value), { NativeGameObjectSetLayer(self, value); }) \
    X(GameObject, Call, Public, void, set_isStatic, (bool value), (value), { NativeGameObjectSetIsStatic(self, value); }) \
    X(GameObject, Call, Public, void, SetActive, (bool value), (value), { NativeGameObjectSetActive(self, value); }) \
    X(GameObject, Call, Public, bool, get_activeInHierarchy, (), (), { return NativeGameObjectGetActiveInHierarchy(self); }) \
    X(GameObject, Call, Public, ScriptString*, get_tag, (), (), { return NativeGameObjectGetTag(self); }) \
    X(GameObject, Call, Public, void, set_tag, (ScriptString* value), (value), { NativeGameObjectSetTag(self, value); }) \
    X(GameObject, StaticCall, Public, GameObject*, FindGameObjectWithTag, (ScriptString* tag), (tag), { return static_cast<GameObject*>(NativeGameObjectFindGameObjectWithTag(tag)); }) \
    X(GameObject, StaticCall, Public, ScriptArrayOf<GameObject*>*, FindGameObjectsWithTag, (ScriptString* tag), (tag), { return static_cast<ScriptArrayOf<GameObject*>*>(NativeGameObjectFindGameObjectsWithTag(tag)); }) \
    X(GameObject, StaticCall, Public, GameObject*, Find, (ScriptString* name), (name), { return static_cast<GameObject*>(NativeGameObjectFind(name)); }) \
    X(GameObject, Call, Public, void, SendMessage, (ScriptString* methodName, ScriptObject* value, SendMessageOptions options), (methodName, value, options), { NativeGameObjectSendMessage(self, methodName, value, int(options)); }) \
    X(GameObject, Record, , , , , , DefaultValueRecord("null"), 1) \
    X(GameObject, Record, , , , , , DefaultValueRecord("SendMessageOptions.RequireReceiver"), 2) \
    X(GameObject, Call, Public, void, BroadcastMessage, (ScriptString* methodName, ScriptObject* parameter, SendMessageOptions options), (methodName, parameter, options), { NativeGameObjectBroadcastMessage(self, methodName, parameter, int(options)); }) \
    X(GameObject, Record, , , , , , DefaultValueRecord("null"), 1) \
    X(GameObject, Record, , , , , , DefaultValueRecord("SendMessageOptions.RequireReceiver"), 2) \
    X(GameObject, NamedRow, Public, void, BroadcastMessageName, (ScriptString* methodName), (methodName), BroadcastMessage) \
    X(GameObject, Record, , , , , , ExcludeFromDocsRecord()) \
    X(GameObject, Row, Public, GameObject*, get_gameObject, (), ())

struct GameObject : Object
{
    void Construct();
    void ConstructWithName(ScriptString* name);
    // The types are added in array order once the object exists; a null
    // array raises after that.
    void ConstructWithComponents(ScriptString* name, ScriptArrayOf<ScriptTypeObject*>* components);
    Component* AddComponent(ScriptTypeObject* componentType) { return Internal_AddComponentWithType(componentType); }
    TEVLO_GAME_OBJECT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void BroadcastMessageName(ScriptString* methodName) { BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    GameObject* get_gameObject() { return this; }

    template<class T>
    T* GetComponent();
    template<class T>
    T* AddComponent();
    template<class T>
    ScriptArrayOf<T*>* GetComponents();
    template<class T>
    void GetComponents(ScriptListOf<T*>* results);
    template<class T>
    void GetComponentsInChildren(bool includeInactive, ScriptListOf<T*>* results);
    template<class T>
    void GetComponentsInParent(bool includeInactive, ScriptListOf<T*>* results);
};
TEVLO_GAME_OBJECT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// GameObject's internal calls, derived from its member list.
InternalCallGroup GetGameObjectBindings();

// ScriptableObject's and TextAsset's members in the order of their method
// rows; the bodies of their internal calls are expanded in ObjectBindings.cpp.
// A text asset's text ends at its first zero byte; its bytes are all of them.
#define TEVLO_SCRIPTABLE_OBJECT_MEMBERS(X) \
    X(ScriptableObject, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(ScriptableObject, StaticCall, Private, void, Internal_CreateScriptableObject, (ScriptableObject* self), (self), { CreateScriptableObjectForConstructor(self); }) \
    X(ScriptableObject, Record, , , , , , WritableRecord(), 0) \
    X(ScriptableObject, StaticCall, Public, ScriptableObject*, CreateInstance, (ScriptString* className), (className), { return AsScriptableObject(CreateScriptableObjectByName(ScriptingStringArgToCpp(className).c_str())); }) \
    X(ScriptableObject, StaticNamedRow, Public, ScriptableObject*, CreateInstanceOfType, (ScriptTypeObject* type), (type), CreateInstance) \
    X(ScriptableObject, StaticCall, Private, ScriptableObject*, CreateInstanceFromType, (ScriptTypeObject* type), (type), { return AsScriptableObject(CreateScriptableObjectFromType(ScriptingNullCheck(type))); })
#define TEVLO_TEXT_ASSET_MEMBERS(X) \
    X(TextAsset, Call, Public, ScriptString*, get_text, (), (), { return ScriptingStringNew(ScriptingObjectToObject<::TextAsset>(self).GetScript().c_str()); }) \
    X(TextAsset, Row, PublicVirtual, ScriptString*, ToString, (), ()) \
    X(TextAsset, Call, Public, ScriptArrayOf<uint8_t>*, get_bytes, (), (), { return static_cast<ScriptArrayOf<uint8_t>*>(TextAssetBytes(ScriptingObjectToObject<::TextAsset>(self))); })

struct ScriptableObject : Object
{
    // `new` on a scriptable-object class still gets its engine object.
    void Construct() { Internal_CreateScriptableObject(this); }
    TEVLO_SCRIPTABLE_OBJECT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static ScriptableObject* CreateInstanceOfType(ScriptTypeObject* type) { return CreateInstanceFromType(type); }
    // A T, or null when T has no script class; another class raises.
    template<class T>
    static T* CreateInstance();
};
TEVLO_SCRIPTABLE_OBJECT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The web cache's record of an entry. The start-up's table of common
// classes asks for it; it carries no members.
struct CacheIndex : ScriptObject
{
};

struct TextAsset : Object
{
    TEVLO_TEXT_ASSET_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    ScriptString* ToString() { return get_text(); }
};
TEVLO_TEXT_ASSET_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The internal calls of Object, Component, Behaviour, ScriptableObject and
// TextAsset, derived from their member lists.
InternalCallGroup GetObjectBindings();

// Managed objects the engine makes for native records it owns; one record
// always yields the same managed object.
struct TrackedReference : ScriptObject
{
    void* m_Ptr;

    // Both null, or the same record (a null side stands for a zero record).
    static bool op_Equality(TrackedReference* x, TrackedReference* y);
    static bool op_Inequality(TrackedReference* x, TrackedReference* y) { return !op_Equality(x, y); }
    bool Equals(ScriptObject* other);
    int32_t GetHashCode() { return int32_t(reinterpret_cast<intptr_t>(m_Ptr)); }
};

// What coroutines yield to wait for something.
struct YieldInstruction : ScriptObject
{
};
struct WaitForSeconds : YieldInstruction
{
    float m_Seconds;
    void Construct(float seconds) { m_Seconds = seconds; }
};
struct WaitForFixedUpdate : YieldInstruction
{
};
struct WaitForEndOfFrame : YieldInstruction
{
};
// The asynchronous operations' and asset bundles' members in the order of
// their method rows; the bodies of their internal calls, expanded in
// AssetBindings.cpp, reach the player's operations and bundles.
#define TEVLO_ASYNC_OPERATION_MEMBERS(X) \
    X(AsyncOperation, Call, Private, void, InternalDestroy, (), (), { NativeAsyncOperationInternalDestroy(self); })
#define TEVLO_ASSET_BUNDLE_CREATE_REQUEST_MEMBERS(X) \
    X(AssetBundleCreateRequest, Call, Public, AssetBundle*, get_assetBundle, (), (), { return static_cast<AssetBundle*>(NativeAssetBundleCreateRequestGetAssetBundle(self)); }) \
    X(AssetBundleCreateRequest, Call, Public, void, DisableCompatibilityChecks, (), (), { NativeAssetBundleCreateRequestDisableCompatibilityChecks(self); })
#define TEVLO_ASSET_BUNDLE_MEMBERS(X) \
    X(AssetBundle, Call, Public, Object*, Load, (ScriptString* name, ScriptTypeObject* type), (name, type), { return static_cast<Object*>(NativeAssetBundleLoad(self, name, type)); }) \
    X(AssetBundle, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeReferencedBySecondArgument))

// Work that finishes later; the engine's operation in m_Ptr.
struct AsyncOperation : YieldInstruction
{
    void* m_Ptr;
    TEVLO_ASYNC_OPERATION_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void Finalize();
};
TEVLO_ASYNC_OPERATION_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
struct AssetBundle;
// Loading by resources path (ResourcesApi.cpp).
struct ResourceRequest : AsyncOperation
{
    ScriptString* m_Path;
    ScriptTypeObject* m_Type;
    Object* get_asset();
};
struct AssetBundleCreateRequest : AsyncOperation
{
    TEVLO_ASSET_BUNDLE_CREATE_REQUEST_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_ASSET_BUNDLE_CREATE_REQUEST_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
struct AssetBundleRequest : AsyncOperation
{
    AssetBundle* m_AssetBundle;
    ScriptString* m_Path;
    ScriptTypeObject* m_Type;
    Object* get_asset();
};
struct AssetBundle : Object
{
    TEVLO_ASSET_BUNDLE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_ASSET_BUNDLE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The asynchronous operations' and asset bundles' internal calls, derived
// from their member lists.
InternalCallGroup GetAssetBindings();
// Resources' members in the order of its method rows; the bodies of its
// internal calls, expanded in ResourcesApi.cpp, look up the engine's resource
// table and built-in resources (Runtime/Mono/Bindings/ResourcesBindings.h).
#define TEVLO_RESOURCES_MEMBERS(X) \
    X(Resources, StaticCall, Public, Object*, Load, (ScriptString* path, ScriptTypeObject* systemTypeInstance), (path, systemTypeInstance), { return static_cast<Object*>(NativeResourcesLoad(path, systemTypeInstance)); }) \
    X(Resources, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeReferencedBySecondArgument)) \
    X(Resources, StaticNamedRow, Public, Object*, LoadPath, (ScriptString* path), (path), Load) \
    X(Resources, StaticCall, Public, Object*, GetBuiltinResource, (ScriptTypeObject* type, ScriptString* path), (type, path), { return static_cast<Object*>(NativeResourcesGetBuiltinResource(type, path)); }) \
    X(Resources, Record, , , , , , TypeInferenceRuleRecord(Rule::TypeReferencedByFirstArgument))

struct Resources : ScriptObject
{
    TEVLO_RESOURCES_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static Object* LoadPath(ScriptString* path);
};
TEVLO_RESOURCES_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// Resources' internal calls, derived from its member list.
InternalCallGroup GetResourcesBindings();
// A started coroutine as scripts hold it: the engine's record in m_Ptr,
// which stays allocated for this object until the collector finalizes it.
// Its members in the order of their method rows; the finalizer's internal
// call, expanded in MonoBehaviourBindings.cpp, frees the record and clears
// the field, so a freed record is never reachable through the object again.
#define TEVLO_COROUTINE_MEMBERS(X) \
    X(Coroutine, Call, Private, void, ReleaseCoroutine, (), (), { ScriptCoroutine::CleanupCoroutineGC(static_cast<ScriptCoroutine*>(GetScriptingPointerField(self))); SetScriptingPointerField(self, nullptr); }) \
    X(Coroutine, Row, FamilyVirtual, void, Finalize, (), ())

struct Coroutine : YieldInstruction
{
    void* m_Ptr;
    void Finalize()
    {
        if (m_Ptr != nullptr)
            ReleaseCoroutine();
    }
    TEVLO_COROUTINE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_COROUTINE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The internal calls of MonoBehaviour and Coroutine, derived from their
// member lists.
InternalCallGroup GetMonoBehaviourBindings();

// The reflective entry points through which the engine calls a script
// method by name when it cannot prepare the argument itself.
struct SetupCoroutine : ScriptObject
{
    void Construct() {}
    // `name` on the runtime type of `behaviour`, public or not, instance.
    static ScriptObject* InvokeMember(ScriptObject* behaviour, ScriptString* name, ScriptObject* variable);
    // `name` on the class of `klass`, public or not, static.
    static ScriptObject* InvokeStatic(ScriptTypeObject* klass, ScriptString* name, ScriptObject* variable);
};

struct TevloException : ScriptExceptionObject
{
    // The HResult every engine-raised TevloException carries.
    static constexpr int32_t Result = int32_t(0x80004003u);
    ScriptString* tevloStackTrace;
    void Construct();
    void ConstructWithMessage(ScriptString* message);
    void ConstructWithInner(ScriptString* message, ScriptExceptionObject* innerException);
    void ConstructSerialized(ScriptSerializationInfoObject* info, ScriptStreamingContext context);
};
} // namespace TevloEngine

template<class T>
struct ScriptClassSlot;

namespace TevloEngine
{
template<class T>
ScriptTypeObject* TypeOf()
{
    return TypeObjectOfClass(::ScriptClassSlot<T>::klass);
}

template<class T>
T* Component::GetComponent()
{
    return static_cast<T*>(AsClassOrNull(GetComponent(TypeOf<T>()), ::ScriptClassSlot<T>::klass));
}
template<class T>
ScriptArrayOf<T*>* Component::GetComponents()
{
    return static_cast<ScriptArrayOf<T*>*>(
        AsClassChecked(GetComponentsWithCorrectReturnType(TypeOf<T>()), ArrayClassOf(::ScriptClassSlot<T>::klass)));
}
template<class T>
void Component::GetComponents(ScriptListOf<T*>* results)
{
    GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), false, true, results);
}
template<class T>
T* GameObject::GetComponent()
{
    return static_cast<T*>(AsClassOrNull(GetComponent(TypeOf<T>()), ::ScriptClassSlot<T>::klass));
}
template<class T>
T* GameObject::AddComponent()
{
    return static_cast<T*>(AsClassOrNull(AddComponent(TypeOf<T>()), ::ScriptClassSlot<T>::klass));
}
template<class T>
ScriptArrayOf<T*>* GameObject::GetComponents()
{
    return static_cast<ScriptArrayOf<T*>*>(
        AsClassChecked(GetComponentsInternal(TypeOf<T>(), true, false, true, false), ArrayClassOf(::ScriptClassSlot<T>::klass)));
}
template<class T>
void GameObject::GetComponents(ScriptListOf<T*>* results)
{
    GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), false, true, false, results);
}
template<class T>
void GameObject::GetComponentsInChildren(bool includeInactive, ScriptListOf<T*>* results)
{
    GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), true, includeInactive, false, results);
}
template<class T>
void GameObject::GetComponentsInParent(bool includeInactive, ScriptListOf<T*>* results)
{
    GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), true, includeInactive, true, results);
}
template<class T>
void Component::GetComponentsInChildren(bool includeInactive, ScriptListOf<T*>* result)
{
    ScriptNullCheckObject(get_gameObject())->template GetComponentsInChildren<T>(includeInactive, result);
}
template<class T>
T* ScriptableObject::CreateInstance()
{
    return static_cast<T*>(AsClassChecked(CreateInstanceFromType(TypeOf<T>()), ::ScriptClassSlot<T>::klass));
}
} // namespace TevloEngine
