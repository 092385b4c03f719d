/*
 * Resolves animation curve bindings to concrete storage and moves sampled values in and out of it.
 * A bind call resets the caller's CurveTarget, picks a route from the custom type and class ID,
 * and fills the target only when an object and a matching attribute are found. Field routes search
 * tables built from type trees on first use, kept per native class or script class and sorted by
 * attribute hash. The read and write functions then need only the target: native fields go through
 * an absolute address, script fields through an offset applied to the component's current
 * instance, and custom types through their registered binding.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include <algorithm>
#include <cmath>
#include <zlib.h>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"

namespace
{
GenericAnimationBindingCache* g_Cache = nullptr;

constexpr int kGameObjectClassID = 1;
constexpr int kAnimatorClassID = 95;
constexpr int kMonoBehaviourClassID = 114;
constexpr uint32_t kNotAnimatableFlag = 0x800000u;
constexpr uint32_t kAnimatableByteFlag = 0x100u;

// Continues a CRC-32 instead of joining strings, since zlib's crc32 can resume from an earlier
// result. A parent of 0 means there is no parent, so no separator is hashed. Appending "x" with
// "." to the hash of "m_Offset" gives the same number as hashing "m_Offset.x" in one go. Just one
// byte of the separator is read.
uint32_t AppendHash(uint32_t parent, const char* separator, const char* name)
{
    uLong crc = parent;
    if (parent != 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(separator), 1);
    return uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

// Decides how a float curve drives a bool. Anything beyond 0.001 either side of zero counts as
// true, so a curve blending from 0 to 1 is already true at 0.5, while 0.0005 is still false.
bool IsTrue(float value) { return value > 0.001f || value < -0.001f; }

// The kind a type-tree node animates as: floats, bools and the bytes
// flagged as bools; nothing else, ints included.
uint32_t AnimatableKind(const TypeTree& node, bool script)
{
    // The flag rules out this node alone. ForEachFieldNode still walks the node's children, and
    // each is judged by its own flags.
    if ((node.m_MetaFlag & kNotAnimatableFlag) != 0)
        return CurveTarget::kUnbound;
    // The size is checked along with the type name because StoreFloat later writes a whole float
    // at the field's address.
    if (node.m_Type == "float" && node.m_ByteSize == 4)
        return script ? CurveTarget::kScriptFloatField : CurveTarget::kFloatField;
    // One byte is required because StoreBool writes exactly one.
    if ((node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kAnimatableByteFlag) != 0)) && node.m_ByteSize == 1)
        return script ? CurveTarget::kScriptBoolField : CurveTarget::kBoolField;
    return CurveTarget::kUnbound;
}

// Every node below the root, depth first, parents before children, with
// the running attribute hash of its path and whether the root is its parent.
template<class Visit>
void ForEachFieldNode(const TypeTree& tree, Visit visit)
{
    // A node still to be visited, with the hash of its full path already computed. The pointer
    // refers into the caller's tree, which must stay unchanged during the walk.
    struct Pending
    {
        const TypeTree* node;
        uint32_t hash;
        bool topLevel;
    };
    std::vector<Pending, StlAllocatorWithRuntimeLabel<Pending>> stack{StlAllocatorWithRuntimeLabel<Pending>(kMemTempAlloc)};
    // Children are pushed last to first, so that popping from the back visits them in their
    // declared order.
    for (auto it = tree.m_Children.rbegin(); it != tree.m_Children.rend(); ++it)
        stack.push_back(Pending{&*it, AppendHash(0, ".", it->m_Name.c_str()), true});
    while (!stack.empty())
    {
        const Pending pending = stack.back();
        stack.pop_back();
        visit(*pending.node, pending.hash, pending.topLevel);
        for (auto it = pending.node->m_Children.rbegin(); it != pending.node->m_Children.rend(); ++it)
            stack.push_back(Pending{&*it, AppendHash(pending.hash, ".", it->m_Name.c_str()), false});
    }
}

template<class Table>
Table* NewTable()
{
    // The memory is allocated raw and the table constructed in place, so both the block and the
    // table's elements are charged to the animation label. DeleteTable must undo this in two
    // steps, destructor first and then the free.
    void* memory = TEVLO_MALLOC_ALIGNED(kMemAnimation, sizeof(Table), alignof(Table));
    return new (memory) Table(StlAllocatorWithRuntimeLabel<typename Table::value_type>(kMemAnimation));
}

template<class Table>
void DeleteTable(Table*& table)
{
    if (table != nullptr)
    {
        table->~Table();
        TEVLO_FREE(kMemAnimation, table);
    }
    table = nullptr;
}
} // namespace

// Hashes transform paths one name at a time, starting from 0. Appending "Hips" and then "Spine"
// gives the hash of "Hips/Spine". The empty path keeps the hash 0, which is how BindFloatCurve
// recognises the animator's own object.
uint32_t AppendPathHash(uint32_t parentHash, const char* name) { return AppendHash(parentHash, "/", name); }

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_ScriptTables(StlAllocatorWithRuntimeLabel<ScriptTable>(kMemAnimation)), m_IsActiveHash(kinetra::NameToID("m_IsActive"))
{
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    // Slots of classes that were never bound are still null, which DeleteTable accepts.
    for (FieldTable*& table : m_NativeTables)
        DeleteTable(table);
    for (ScriptTable& table : m_ScriptTables)
        DeleteTable(table.fields);
}

// The slot depends on the custom type alone, and a later registration for the same type replaces
// the earlier one. Types outside the array are ignored. The cache doesn't own the binding and its
// destructor leaves it alone, so the binding must outlive the cache's use of it and that of the
// targets that copied its pointer.
void GenericAnimationBindingCache::RegisterIAnimationBinding(int, int customType, IAnimationBinding* binding)
{
    if (customType >= 0 && customType < kCustomTypeCount)
        m_CustomBindings[customType] = binding;
}

// Returns kBindFailed or a code for the kind of value the curve drives; for custom types that code
// comes from the registered binding. The custom type is tested before the class ID, so a custom
// binding on a script or game object never reaches the field routes.
int GenericAnimationBindingCache::BindFloatCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    target = CurveTarget();
    if (binding.customType != 0)
        return BindCustomProperty(binding, transform, target);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(binding, transform, target, false);
    // Reports a float value but leaves the target in its reset state, so the caller gets a success
    // code without any object or address to store into.
    if (binding.classID == kAnimatorClassID)
        return kBoundFloatValue;
    if (binding.classID == kGameObjectClassID)
    {
        // The animator's own game object cannot be switched off by its clips.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return kBindFailed;
        target.targetKind = CurveTarget::kGameObjectActive;
        target.targetObject = transform.GetGameObjectPtr();
        // Without a game object the kind set above is cleared again, because reading or writing an
        // active-state target dereferences its object unchecked.
        return target.targetObject != nullptr ? kBoundBoolValue : (target = CurveTarget(), kBindFailed);
    }
    return BindComponentField(binding, transform, target);
}

// Object references bind only through custom types and script fields. Native component fields are
// refused because their tables hold just floats and bools.
int GenericAnimationBindingCache::BindReferenceCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    target = CurveTarget();
    if (binding.customType != 0)
        return BindCustomProperty(binding, transform, target);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(binding, transform, target, true);
    return kBindFailed;
}

int GenericAnimationBindingCache::BindCustomProperty(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    // The type is checked here, before it is used as an index into the binding array below.
    if (binding.customType >= kCustomTypeCount || gameObject == nullptr)
        return kBindFailed;
    const IAnimationBinding* custom = m_CustomBindings[binding.customType];
    // A game object may carry several scripts: the binding's script says
    // which one, as for a script field.
    Component* component = nullptr;
    if (binding.classID == kMonoBehaviourClassID)
    {
        // If the script doesn't resolve, the component stays null and the bind fails below, rather
        // than falling back to some other script on the object.
        if (auto* script = dynamic_cast<MonoScript*>(binding.script.Get()))
            component = QueryComponentByClassOrScript(*gameObject, kMonoBehaviourClassID, script);
    }
    else
        component = gameObject->QueryComponent(binding.classID);
    if (custom == nullptr || component == nullptr)
        return kBindFailed;
    uint32_t bound = 0;
    // The binding itself interprets the attribute hash and may translate it into a value of its
    // own in `bound`. That value is handed back to it on each read and write.
    const int code = custom->BindAttribute(*component, binding.attribute, binding.isPPtrCurve != 0, bound);
    if (code == kBindFailed)
        return kBindFailed;
    // The custom type number itself becomes the target's kind, and the read and write switches
    // reach it through their default case. Custom type numbers must therefore stay clear of the
    // built-in kinds.
    target.targetKind = binding.customType;
    target.customBinding = custom;
    target.targetObject = component;
    target.boundAttribute = bound;
    return code;
}

// Builds the table from the first component of the class that is bound and reuses it for the
// others, as the offsets are relative to the object's start. The class ID indexes the array
// directly, so the caller must have checked its range.
const GenericAnimationBindingCache::FieldTable& GenericAnimationBindingCache::GetFieldTable(Object& component, int classID)
{
    // A reference to the slot, so the assignment below stores the new table in the cache. A class
    // with nothing animatable keeps an empty table and is not examined again.
    FieldTable*& table = m_NativeTables[classID];
    if (table != nullptr)
        return *table;
    table = NewTable<FieldTable>();
    TypeTree tree;
    GenerateObjectTypeTree(component, tree, 0);
    ForEachFieldNode(tree, [&](const TypeTree& node, uint32_t hash, bool) {
        const uint32_t kind = AnimatableKind(node, false);
        if (kind != CurveTarget::kUnbound && node.m_ByteOffset >= 0)
            table->push_back(FieldEntry{hash, node.m_ByteOffset, kind, -1});
    });
    // BindComponentField finds attributes by binary search, which depends on this order.
    std::sort(table->begin(), table->end(), [](const FieldEntry& a, const FieldEntry& b) { return a.attribute < b.attribute; });
    return *table;
}

// A script class's fields are laid out once for all its instances: the
// table keeps offsets from the start of the instance the tree was taken
// from, and only fields stored inside the instance itself (members of
// nested objects live elsewhere). Engine-object references are found by
// name among the class's own top-level fields.
const GenericAnimationBindingCache::FieldTable& GenericAnimationBindingCache::GetScriptFieldTable(MonoBehaviour& behaviour)
{
    ScriptClass* klass = behaviour.GetClass();
    for (const ScriptTable& table : m_ScriptTables)
        if (table.scriptClass == klass)
            return *table.fields;
    FieldTable* table = NewTable<FieldTable>();
    // The list holds pointers to separately allocated tables, so references returned earlier stay
    // valid when the list grows.
    m_ScriptTables.push_back(ScriptTable{klass, table});
    // The instance must exist, which BindScriptField checks before calling. This address serves
    // only to turn field pointers into offsets and is not kept.
    const char* instance = reinterpret_cast<const char*>(behaviour.GetInstance());
    const int64_t size = ScriptingClassGetInstanceSize(klass);
    TypeTree tree;
    GenerateObjectTypeTree(behaviour, tree, 0);
    ForEachFieldNode(tree, [&](const TypeTree& node, uint32_t hash, bool topLevel) {
        const uint32_t kind = AnimatableKind(node, true);
        if (kind != CurveTarget::kUnbound)
        {
            if (node.m_DirectPtr == nullptr)
                return;
            // For an instance of 64 bytes at 0x1000, a float at 0x1018 gives offset 24 and is
            // kept, since 24 + 4 fits in 64. A float belonging to a nested object at 0x2000 gives
            // 4096 and is dropped.
            const int64_t offset = static_cast<const char*>(node.m_DirectPtr) - instance;
            if (offset >= 0 && offset + node.m_ByteSize <= size)
                table->push_back(FieldEntry{hash, int32_t(offset), kind, -1});
            return;
        }
        // The lookup below goes by bare name in the script's own class, so a nested node could
        // wrongly match a field of the same name at the top.
        if (!topLevel)
            return;
        ScriptingFieldPtr field = ScriptingClassGetFieldFromName(klass, node.m_Name.c_str());
        ScriptingTypePtr type = field != nullptr ? ScriptingFieldGetType(field) : nullptr;
        if (type == nullptr || ScriptingTypeGetTypeCode(type) != kScriptTypeClass)
            return;
        const int classID = GetClassIDForScriptingClass(ScriptingTypeGetClass(type));
        const int64_t offset = ScriptingFieldGetOffset(field);
        // Fields whose class has no usable engine class ID are left out, and so are those that map
        // to the MonoBehaviour class ID.
        if (classID == 0 || classID == -1 || classID == kMonoBehaviourClassID)
            return;
        // The class ID is stored with the entry so that writes can reject objects of another
        // class.
        if (offset >= 0 && offset + int64_t(sizeof(ScriptingObjectPtr)) <= size)
            table->push_back(FieldEntry{hash, int32_t(offset), CurveTarget::kScriptReferenceField, classID});
    });
    std::sort(table->begin(), table->end(), [](const FieldEntry& a, const FieldEntry& b) { return a.attribute < b.attribute; });
    return *table;
}

int GenericAnimationBindingCache::BindScriptField(const GenericBinding& binding, Transform& transform, CurveTarget& target, bool referenceCurve)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    auto* script = dynamic_cast<MonoScript*>(binding.script.Get());
    if (gameObject == nullptr || script == nullptr)
        return kBindFailed;
    auto* behaviour = dynamic_cast<MonoBehaviour*>(QueryComponentByClassOrScript(*gameObject, kMonoBehaviourClassID, script));
    // A component without an instance has no field addresses to measure, so it can't bind, and no
    // table is built or cached from it.
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr || behaviour->GetClass() == nullptr)
        return kBindFailed;
    const FieldTable& table = GetScriptFieldTable(*behaviour);
    // lower_bound gives the first entry not below the hash, which may belong to a different
    // attribute, hence the equality test that follows.
    auto found = std::lower_bound(table.begin(), table.end(), binding.attribute,
        [](const FieldEntry& entry, uint32_t attribute) { return entry.attribute < attribute; });
    if (found == table.end() || found->attribute != binding.attribute)
        return kBindFailed;
    // A float curve drives floats and bools, a reference curve references.
    if ((found->kind == CurveTarget::kScriptReferenceField) != referenceCurve)
        return kBindFailed;
    target.targetObject = behaviour;
    target.targetKind = found->kind;
    // For script fields this holds the byte offset into the instance, not an attribute hash.
    // ScriptFieldStorage gets it back as a signed offset.
    target.boundAttribute = uint32_t(found->offset);
    // The offset only makes sense for this class's layout, so the class is kept to be compared at
    // each access.
    target.scriptClass = behaviour->GetClass();
    if (referenceCurve)
    {
        target.referenceClassID = found->classID;
        // A bound reference returns the class ID its field accepts in place of a value-kind code.
        return found->classID;
    }
    return found->kind == CurveTarget::kScriptBoolField ? kBoundBoolValue : kBoundFloatValue;
}

int GenericAnimationBindingCache::BindComponentField(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    // Class IDs come from data: one outside the table binds nothing.
    if (gameObject == nullptr || binding.classID >= kNativeClassCount)
        return kBindFailed;
    Component* component = gameObject->QueryComponent(binding.classID);
    if (component == nullptr)
        return kBindFailed;
    const FieldTable& table = GetFieldTable(*component, binding.classID);
    auto found = std::lower_bound(table.begin(), table.end(), binding.attribute,
        [](const FieldEntry& entry, uint32_t attribute) { return entry.attribute < attribute; });
    if (found == table.end() || found->attribute != binding.attribute)
        return kBindFailed;
    target.targetObject = component;
    // Unlike script fields, the absolute address is stored here. The target is valid only while
    // this component lives and must be bound again if the component is replaced.
    target.targetAddress = reinterpret_cast<uint8_t*>(component) + found->offset;
    target.targetKind = found->kind;
    return found->kind == CurveTarget::kBoolField ? kBoundBoolValue : kBoundFloatValue;
}

GenericAnimationBindingCache* GetGenericAnimationBindingCache() { return g_Cache; }

// Calling this again while a cache exists keeps that cache with its tables and registrations.
void CreateGenericAnimationBindingCache()
{
    if (g_Cache == nullptr)
        g_Cache = TEVLO_NEW(GenericAnimationBindingCache, kMemAnimation)();
}

void DestroyGenericAnimationBindingCache()
{
    TEVLO_DELETE(g_Cache, kMemAnimation);
    g_Cache = nullptr;
}

namespace
{
// Returns whether the stored byte changed. Bytes are normalised to 0 or 1, so a stored 2 driven by
// a true value becomes 1 and counts as a change.
bool StoreBool(void* address, float value)
{
    uint8_t& stored = *static_cast<uint8_t*>(address);
    const uint8_t next = IsTrue(value) ? 1 : 0;
    const bool changed = stored != next;
    stored = next;
    return changed;
}

// The comparison is exact, with no tolerance. A NaN compares unequal even to itself, so writing
// one reports a change each time.
bool StoreFloat(void* address, float value)
{
    float& stored = *static_cast<float*>(address);
    const bool changed = stored != value;
    stored = value;
    return changed;
}
} // namespace

// Finds a script field's address at the moment of access. It returns null if the instance is gone
// or the component's class differs from the one bound, since the offset would then point into an
// unrelated layout. Callers use the address at once and don't store it.
void* ScriptFieldStorage(const MonoBehaviour& behaviour, ScriptClass* klass, int32_t offset)
{
    const ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr || klass == nullptr || behaviour.GetClass() != klass)
        return nullptr;
    return reinterpret_cast<char*>(instance) + offset;
}

// Reads the current value as a float, with bools and the active state given as 1 or 0. Unbound
// targets, reference fields and script fields whose storage is gone read as 0.
float ReadCurveTargetFloat(const CurveTarget& target)
{
    switch (target.targetKind)
    {
    case CurveTarget::kUnbound:
        return 0.0f;
    case CurveTarget::kGameObjectActive:
        return static_cast<GameObject*>(target.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    case CurveTarget::kBoolField:
        return *static_cast<const uint8_t*>(target.targetAddress) != 0 ? 1.0f : 0.0f;
    case CurveTarget::kFloatField:
        return *static_cast<const float*>(target.targetAddress);
    case CurveTarget::kScriptFloatField:
    case CurveTarget::kScriptBoolField:
    {
        const void* stored = ScriptFieldStorage(*static_cast<MonoBehaviour*>(target.targetObject), target.scriptClass, int32_t(target.boundAttribute));
        if (stored == nullptr)
            return 0.0f;
        if (target.targetKind == CurveTarget::kScriptFloatField)
            return *static_cast<const float*>(stored);
        return *static_cast<const uint8_t*>(stored) != 0 ? 1.0f : 0.0f;
    }
    case CurveTarget::kScriptReferenceField:
        return 0.0f;
    // Kinds not listed above are custom types, answered by the binding saved in the target.
    default:
        return target.customBinding != nullptr ? target.customBinding->GetFloatValue(AnimationBoundCurve{target.boundAttribute, target.targetObject}) : 0.0f;
    }
}

// Returns true only when a native or script field was stored directly and its value changed.
bool WriteCurveTargetFloat(const CurveTarget& target, float value)
{
    switch (target.targetKind)
    {
    case CurveTarget::kUnbound:
        return false;
    case CurveTarget::kGameObjectActive:
        // The result below says only that no field was stored directly; the active state may well
        // have changed. The same holds for custom bindings in the default case.
        static_cast<GameObject*>(target.targetObject)->SetActive(IsTrue(value));
        return false;
    case CurveTarget::kBoolField:
        return StoreBool(target.targetAddress, value);
    case CurveTarget::kFloatField:
        return StoreFloat(target.targetAddress, value);
    case CurveTarget::kScriptFloatField:
    case CurveTarget::kScriptBoolField:
    {
        // The component may have been given a new instance, or lost it,
        // since binding: write wherever its instance is now, or nowhere.
        void* stored = ScriptFieldStorage(*static_cast<MonoBehaviour*>(target.targetObject), target.scriptClass, int32_t(target.boundAttribute));
        if (stored == nullptr)
            return false;
        if (target.targetKind == CurveTarget::kScriptFloatField)
            return StoreFloat(stored, value);
        return StoreBool(stored, value);
    }
    case CurveTarget::kScriptReferenceField:
        return false;
    default:
        if (target.customBinding != nullptr)
            target.customBinding->SetFloatValue(AnimationBoundCurve{target.boundAttribute, target.targetObject}, value);
        return false;
    }
}

// Gives the instance ID of the referenced object, or 0 when the target holds no reference or its
// storage is gone.
int ReadCurveTargetReference(const CurveTarget& target)
{
    if (target.targetKind == CurveTarget::kScriptReferenceField)
    {
        const void* stored = ScriptFieldStorage(*static_cast<MonoBehaviour*>(target.targetObject), target.scriptClass, int32_t(target.boundAttribute));
        return stored != nullptr ? GetInstanceIDFromScriptingObject(*static_cast<const ScriptingObjectPtr*>(stored)) : 0;
    }
    // The test on the kind keeps float, bool and unbound targets away from the custom binding, so
    // they fall through to 0.
    if (target.targetKind >= CurveTarget::kFirstCustomType && target.customBinding != nullptr)
        return target.customBinding->GetObjectReferenceValue(AnimationBoundCurve{target.boundAttribute, target.targetObject});
    return 0;
}

// Returns true only when a script field now holds a different reference. Writes through a custom
// binding return false whatever they did.
bool WriteCurveTargetReference(const CurveTarget& target, int instanceID)
{
    if (target.targetKind == CurveTarget::kScriptReferenceField)
    {
        void* stored = ScriptFieldStorage(*static_cast<MonoBehaviour*>(target.targetObject), target.scriptClass, int32_t(target.boundAttribute));
        if (stored == nullptr)
            return false;
        // The field holds only objects of its class: a key naming another
        // kind of object, like one that does not resolve, clears it, so the
        // script never sees a wrapper of the wrong type.
        PPtr<Object> reference;
        // The ID is resolved through a PPtr on each write, so the object is looked up when the key
        // is applied and not when the curve was bound.
        reference.SetInstanceID(instanceID);
        Object* object = reference;
        if (object != nullptr && !object->IsDerivedFromClassID(target.referenceClassID))
            object = nullptr;
        const ScriptingObjectPtr next = ObjectToScriptingObject(object);
        ScriptingObjectPtr& field = *static_cast<ScriptingObjectPtr*>(stored);
        // The script-side references are compared, not the instance IDs, so writing the reference
        // the field already holds reports no change.
        const bool changed = field != next;
        field = next;
        return changed;
    }
    if (target.targetKind >= CurveTarget::kFirstCustomType && target.customBinding != nullptr)
        target.customBinding->SetObjectReferenceValue(AnimationBoundCurve{target.boundAttribute, target.targetObject}, instanceID);
    return false;
}
