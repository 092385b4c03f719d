#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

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

struct Object : ScriptEngineObject
{
    ScriptString* get_name();
    void set_name(ScriptString* value);
    void set_hideFlags(HideFlags value);
    ScriptString* ToString();
    // The instance ID without an engine call, also after destruction.
    int32_t GetInstanceID() { return m_TevloRuntimeReferenceData.instanceID; }
    int32_t GetHashCode() { return m_TevloRuntimeReferenceData.instanceID; }
    bool Equals(ScriptObject* other);

    static bool CompareBaseObjects(Object* lhs, Object* rhs);
    static bool op_Equality(Object* x, Object* y) { return CompareBaseObjects(x, y); }
    static bool op_Inequality(Object* x, Object* y) { return !CompareBaseObjects(x, y); }
    // `if (obj)`: true while the engine object lives.
    static bool op_Implicit(Object* exists) { return !CompareBaseObjects(exists, nullptr); }
    static bool CompareBaseObjectsInternal(Object* lhs, Object* rhs);
    // System.ArgumentException with the message for a null reference; a
    // destroyed but non-null object passes.
    static void CheckNullArgument(ScriptObject* argument, ScriptString* message);
};

struct Component : Object
{
    Transform* get_transform() { return InternalGetTransform(); }
    GameObject* get_gameObject() { return InternalGetGameObject(); }
    Transform* InternalGetTransform();
    GameObject* InternalGetGameObject();
};

struct Behaviour : Component
{
};

struct MonoBehaviour : Behaviour
{
    void Construct();
};

struct Transform : Component
{
};

struct GameObject : Object
{
    void Construct();
    void ConstructWithName(ScriptString* name);
    Transform* get_transform();
    static void Internal_CreateGameObject(GameObject* mono, ScriptString* name);
};

struct ScriptableObject : Object
{
    // `new` on a scriptable-object class still gets its engine object.
    void Construct() { Internal_CreateScriptableObject(this); }
    static void Internal_CreateScriptableObject(ScriptableObject* self);
    static ScriptableObject* CreateInstance(ScriptString* className);
    static ScriptableObject* CreateInstanceOfType(ScriptTypeObject* type) { return CreateInstanceFromType(type); }
    static ScriptableObject* CreateInstanceFromType(ScriptTypeObject* type);
};

struct TextAsset : Object
{
    ScriptString* get_text();
    ScriptArrayOf<uint8_t>* get_bytes();
};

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
// Work that finishes later; the engine's operation in m_Ptr.
struct AsyncOperation : YieldInstruction
{
    void* m_Ptr;
};
// A started coroutine as scripts hold it: the engine's record in m_Ptr,
// which stays allocated for this object until the collector finalizes it.
struct Coroutine : YieldInstruction
{
    void* m_Ptr;
    void Finalize()
    {
        if (m_Ptr != nullptr)
            ReleaseCoroutine();
    }
    void ReleaseCoroutine();
};
// A download; the engine's request in m_Ptr.
struct WWW : ScriptObject
{
    void* m_Ptr;
};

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
    ScriptString* tevloStackTrace;
    void Construct();
};
} // namespace TevloEngine
