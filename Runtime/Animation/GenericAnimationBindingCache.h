#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationClipRecords.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"
#include "Runtime/Objects/AnimationBinding.h"

class MonoBehaviour;
class Object;
class Transform;
struct ScriptClass;

// Where one animated property lives once bound; all zero when unbound.
struct CurveTarget
{
    enum Kind : uint32_t
    {
        kUnbound = 0,
        kFloatField = 5,
        kBoolField = 6,
        kGameObjectActive = 7,
        kReferenceField = 9,
        // Fields of a script instance: the offset is kept, not the address,
        // and every read and write finds the component's current instance.
        kScriptFloatField = 10,
        kScriptBoolField = 11,
        kScriptReferenceField = 13,
        kFirstCustomType = 20,
        kLastCustomType = 24,
    };

    void* targetAddress = nullptr;
    uint32_t targetKind = kUnbound;
    const IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    // The attribute a custom binding reads and writes through; for script
    // fields, the field's offset in the instance.
    uint32_t boundAttribute = 0;
    // For script fields, the class the instance must still have.
    ScriptClass* scriptClass = nullptr;
    // For script object-reference fields, the engine class a stored
    // object must derive from.
    int32_t referenceClassID = 0;
};

// Value type codes the bind operations answer.
constexpr int kBoundBoolValue = 100001;
constexpr int kBoundFloatValue = 100002;
constexpr int kBindFailed = -1;

// Finds the target of every animated property that is not a transform
// channel: custom bindings registered by the modules that own the
// components, reflected float and bool fields of native components and
// scripts and the engine-object reference fields of scripts (from their type
// trees, one table per native class or script class), and a game object's
// active flag.
class GenericAnimationBindingCache
{
public:
    static constexpr int kCustomTypeCount = 25;
    static constexpr int kNativeClassCount = 236;

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // A later registration of the same custom type replaces the earlier.
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);
    // The answer is a value type code, or kBindFailed with the target zeroed.
    int BindFloatCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target);
    int BindReferenceCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target);

private:
    struct FieldEntry
    {
        uint32_t attribute;
        int32_t offset;
        uint32_t kind;
        // The referenced engine class of a reference field; -1 otherwise.
        int32_t classID;
    };
    using FieldTable = std::vector<FieldEntry, StlAllocatorWithRuntimeLabel<FieldEntry>>;
    struct ScriptTable
    {
        ScriptClass* scriptClass;
        FieldTable* fields;
    };

    int BindCustomProperty(const GenericBinding& binding, Transform& transform, CurveTarget& target);
    int BindComponentField(const GenericBinding& binding, Transform& transform, CurveTarget& target);
    int BindScriptField(const GenericBinding& binding, Transform& transform, CurveTarget& target, bool referenceCurve);
    const FieldTable& GetFieldTable(Object& component, int classID);
    const FieldTable& GetScriptFieldTable(MonoBehaviour& behaviour);

    const IAnimationBinding* m_CustomBindings[kCustomTypeCount] = {};
    FieldTable* m_NativeTables[kNativeClassCount] = {};
    std::vector<ScriptTable, StlAllocatorWithRuntimeLabel<ScriptTable>> m_ScriptTables;
    uint32_t m_IsActiveHash;
};

// The storage of a script field bound at `offset` in instances of `klass`:
// null when the component holds no instance now, or one of another class.
// Bindings keep the offset, not an address: the collector's heap holds the
// instance, which a component may replace at any time.
void* ScriptFieldStorage(const MonoBehaviour& behaviour, ScriptClass* klass, int32_t offset);

// Null before the animation module starts and after it stops.
GenericAnimationBindingCache* GetGenericAnimationBindingCache();
void CreateGenericAnimationBindingCache();
void DestroyGenericAnimationBindingCache();

float ReadCurveTargetFloat(const CurveTarget& target);
// True when a reflected field's stored value changed; the active flag and
// custom bindings report no change.
bool WriteCurveTargetFloat(const CurveTarget& target, float value);
int ReadCurveTargetReference(const CurveTarget& target);
bool WriteCurveTargetReference(const CurveTarget& target, int instanceID);

// The path hash of a transform below an animator's root is the CRC-32 of
// the names from the root down, joined by "/", the root's own name left
// out (the root's hash is 0): the child's hash from its parent's.
uint32_t AppendPathHash(uint32_t parentHash, const char* name);
