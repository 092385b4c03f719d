#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include <algorithm>
#include <cstring>
#include <zlib.h>
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/MemoryManager.h"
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

uint32_t AppendHash(uint32_t parent, const char* separator, const char* name)
{
    uLong crc = parent;
    if (parent != 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(separator), 1);
    return uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

bool IsTrue(float value) { return value > 0.001f || value < -0.001f; }
} // namespace

uint32_t AppendPathHash(uint32_t parentHash, const char* name) { return AppendHash(parentHash, "/", name); }

GenericAnimationBindingCache::GenericAnimationBindingCache() : m_IsActiveHash(kinetra::NameToID("m_IsActive")) {}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    for (FieldTable*& table : m_NativeTables)
    {
        if (table != nullptr)
        {
            table->~FieldTable();
            TEVLO_FREE(kMemAnimation, table);
        }
        table = nullptr;
    }
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int, int customType, IAnimationBinding* binding)
{
    if (customType >= 0 && customType < kCustomTypeCount)
        m_CustomBindings[customType] = binding;
}

int GenericAnimationBindingCache::BindFloatCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    target = CurveTarget();
    if (binding.customType != 0)
        return BindCustomProperty(binding, transform, target);
    if (binding.classID == kMonoBehaviourClassID)
        return kBindFailed; // script fields are reached through custom types only
    if (binding.classID == kAnimatorClassID)
        return kBoundFloatValue;
    if (binding.classID == kGameObjectClassID)
    {
        // The animator's own game object cannot be switched off by its clips.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return kBindFailed;
        target.targetKind = CurveTarget::kGameObjectActive;
        target.targetObject = transform.GetGameObjectPtr();
        return target.targetObject != nullptr ? kBoundBoolValue : (target = CurveTarget(), kBindFailed);
    }
    return BindComponentField(binding, transform, target);
}

int GenericAnimationBindingCache::BindReferenceCurve(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    target = CurveTarget();
    if (binding.customType != 0)
        return BindCustomProperty(binding, transform, target);
    return kBindFailed;
}

int GenericAnimationBindingCache::BindCustomProperty(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (binding.customType >= kCustomTypeCount || gameObject == nullptr)
        return kBindFailed;
    const IAnimationBinding* custom = m_CustomBindings[binding.customType];
    Component* component = gameObject->QueryComponent(binding.classID);
    if (custom == nullptr || component == nullptr)
        return kBindFailed;
    uint32_t bound = 0;
    const int code = custom->BindAttribute(*component, binding.attribute, binding.isPPtrCurve != 0, bound);
    if (code == kBindFailed)
        return kBindFailed;
    target.targetKind = binding.customType;
    target.customBinding = custom;
    target.targetObject = component;
    target.boundAttribute = bound;
    return code;
}

const GenericAnimationBindingCache::FieldTable& GenericAnimationBindingCache::GetFieldTable(Object& component, int classID)
{
    FieldTable*& table = m_NativeTables[classID];
    if (table != nullptr)
        return *table;
    void* memory = TEVLO_MALLOC_ALIGNED(kMemAnimation, sizeof(FieldTable), alignof(FieldTable));
    table = new (memory) FieldTable(StlAllocatorWithRuntimeLabel<FieldEntry>(kMemAnimation));
    TypeTree tree;
    GenerateObjectTypeTree(component, tree, 0);
    // Depth first with the running attribute hash; parents before children.
    struct Pending
    {
        const TypeTree* node;
        uint32_t hash;
    };
    std::vector<Pending, StlAllocatorWithRuntimeLabel<Pending>> stack{StlAllocatorWithRuntimeLabel<Pending>(kMemTempAlloc)};
    for (auto it = tree.m_Children.rbegin(); it != tree.m_Children.rend(); ++it)
        stack.push_back(Pending{&*it, AppendHash(0, ".", it->m_Name.c_str())});
    while (!stack.empty())
    {
        const Pending pending = stack.back();
        stack.pop_back();
        const TypeTree& node = *pending.node;
        if ((node.m_MetaFlag & kNotAnimatableFlag) == 0 && node.m_ByteOffset >= 0)
        {
            uint32_t kind = CurveTarget::kUnbound;
            if (node.m_Type == "float")
                kind = CurveTarget::kFloatField;
            else if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kAnimatableByteFlag) != 0))
                kind = CurveTarget::kBoolField;
            if (kind != CurveTarget::kUnbound)
                table->push_back(FieldEntry{pending.hash, node.m_ByteOffset, kind});
        }
        for (auto it = node.m_Children.rbegin(); it != node.m_Children.rend(); ++it)
            stack.push_back(Pending{&*it, AppendHash(pending.hash, ".", it->m_Name.c_str())});
    }
    std::sort(table->begin(), table->end(), [](const FieldEntry& a, const FieldEntry& b) { return a.attribute < b.attribute; });
    return *table;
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
    target.targetAddress = reinterpret_cast<uint8_t*>(component) + found->offset;
    target.targetKind = found->kind;
    return found->kind == CurveTarget::kBoolField ? kBoundBoolValue : kBoundFloatValue;
}

GenericAnimationBindingCache* GetGenericAnimationBindingCache() { return g_Cache; }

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
    default:
        return target.customBinding != nullptr ? target.customBinding->GetFloatValue(AnimationBoundCurve{target.boundAttribute, target.targetObject}) : 0.0f;
    }
}

bool WriteCurveTargetFloat(const CurveTarget& target, float value)
{
    switch (target.targetKind)
    {
    case CurveTarget::kUnbound:
        return false;
    case CurveTarget::kGameObjectActive:
        static_cast<GameObject*>(target.targetObject)->SetActive(IsTrue(value));
        return false;
    case CurveTarget::kBoolField:
    {
        uint8_t& stored = *static_cast<uint8_t*>(target.targetAddress);
        const uint8_t next = IsTrue(value) ? 1 : 0;
        const bool changed = stored != next;
        stored = next;
        return changed;
    }
    case CurveTarget::kFloatField:
    {
        float& stored = *static_cast<float*>(target.targetAddress);
        const bool changed = std::memcmp(&stored, &value, sizeof(float)) != 0;
        stored = value;
        return changed;
    }
    default:
        if (target.customBinding != nullptr)
            target.customBinding->SetFloatValue(AnimationBoundCurve{target.boundAttribute, target.targetObject}, value);
        return false;
    }
}

int ReadCurveTargetReference(const CurveTarget& target)
{
    if (target.targetKind >= CurveTarget::kFirstCustomType && target.customBinding != nullptr)
        return target.customBinding->GetObjectReferenceValue(AnimationBoundCurve{target.boundAttribute, target.targetObject});
    return 0;
}

bool WriteCurveTargetReference(const CurveTarget& target, int instanceID)
{
    if (target.targetKind >= CurveTarget::kFirstCustomType && target.customBinding != nullptr)
        target.customBinding->SetObjectReferenceValue(AnimationBoundCurve{target.boundAttribute, target.targetObject}, instanceID);
    return false;
}
