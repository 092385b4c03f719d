#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
constexpr int kMonoBehaviourClassID = 114;
constexpr int kRectTransformClassID = 224;
constexpr int kReservedRemapPairs = 64;

CloneScriptComponentFunction g_CloneScriptComponent = nullptr;

bool LessBySource(const std::pair<int, int>& pair, int sourceInstanceID) { return pair.first < sourceInstanceID; }

Object* ProduceCloneOfObject(Object& source)
{
    Object* clone = Object::Produce(source.GetCachedClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    if (clone != nullptr && clone->IsDerivedFromClassID(kMonoBehaviourClassID) && g_CloneScriptComponent != nullptr)
        g_CloneScriptComponent(static_cast<Component&>(source), static_cast<Component&>(*clone));
    return clone;
}

Transform* ProduceCloneOfGameObject(GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    GameObject* clone = static_cast<GameObject*>(Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Appended here and put in order once the hierarchy is produced (nothing
    // reads the table before): a sorted insertion per object would move the
    // whole table each time, since run-time IDs come in descending order.
    table.emplace_back(gameObject.GetInstanceID(), clone->GetInstanceID());

    Transform* cloneTransform = nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        Object* produced = ProduceCloneOfObject(*component);
        if (produced == nullptr)
            continue;
        Component& cloneComponent = static_cast<Component&>(*produced);
        clone->AppendComponentNoNotify(cloneComponent);
        table.emplace_back(component->GetInstanceID(), cloneComponent.GetInstanceID());
        if (component == transform)
            cloneTransform = static_cast<Transform*>(&cloneComponent);
    }
    if (transform == nullptr || cloneTransform == nullptr)
        return nullptr;

    Transform::TransformList& children = cloneTransform->GetChildrenInternal();
    children.reserve(size_t(transform->GetChildrenCount()));
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform& child = transform->GetChild(i);
        GameObject* childObject = child.GetGameObjectPtr();
        if (childObject == nullptr)
            continue;
        Transform* childClone = ProduceCloneOfGameObject(*childObject, &child, table);
        if (childClone == nullptr)
            continue;
        childClone->GetParentRef() = cloneTransform;
        children.push_back(ImmediatePtr<Transform>(childClone));
    }
    return cloneTransform;
}

void CopyClonedData(TempRemapTable& table)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    ReferenceRemapTransfer remap(kOmitHierarchyLinks, true);
    remap.SetGenerateIDFunctor(&functor);

    for (const std::pair<int, int>& pair : table)
    {
        Object* source = Object::FindObjectByInstanceID(pair.first);
        Object* clone = Object::FindObjectByInstanceID(pair.second);
        if (source == nullptr || clone == nullptr)
            continue;

        size_t size = 0;
        {
            BinaryWriteTransfer write(kOmitHierarchyLinks);
            CachedWriter& writer = write.GetCachedWriter();
            writer.InitWrite(blocks);
            source->Transfer(write);
            size = writer.GetPosition();
            writer.CompleteWriting();
        }
        {
            MemoryCacherReadBlocks reader(blocks.GetBlocks(), size, BlockMemoryCacheWriter::kBlockSize);
            BinaryReadTransfer read(kOmitHierarchyLinks);
            read.GetCachedReader().InitRead(reader, 0, size);
            clone->Transfer(read);
            read.GetCachedReader().EndRead();
        }
        clone->Transfer(remap);
    }
}
}

// ---------------------------------------------------------------------------
// Remap table

void InsertRemapPair(TempRemapTable& table, int sourceInstanceID, int cloneInstanceID)
{
    auto it = std::lower_bound(table.begin(), table.end(), sourceInstanceID, LessBySource);
    if (it != table.end() && it->first == sourceInstanceID)
        return;
    table.insert(it, std::make_pair(sourceInstanceID, cloneInstanceID));
}

void SortRemapTable(TempRemapTable& table)
{
    // Ascending source ID; of pairs with the same source the one added first
    // stays, as a sorted insertion would have kept it. Keys are the source ID
    // (flipped to sort as unsigned) above the pair's position.
    std::vector<uint64_t, StlAllocatorWithLabel<uint64_t, kMemTempAlloc>> keys;
    keys.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        keys.push_back((uint64_t(uint32_t(table[i].first) ^ 0x80000000u) << 32) | uint64_t(i));
    std::sort(keys.begin(), keys.end());
    TempRemapTable sorted;
    sorted.reserve(table.size());
    for (uint64_t key : keys)
    {
        const std::pair<int, int>& pair = table[size_t(key & 0xFFFFFFFFu)];
        if (sorted.empty() || sorted.back().first != pair.first)
            sorted.push_back(pair);
    }
    table.swap(sorted);
}

int FindCloneInstanceID(const TempRemapTable& table, int sourceInstanceID)
{
    auto it = std::lower_bound(table.begin(), table.end(), sourceInstanceID, LessBySource);
    return (it != table.end() && it->first == sourceInstanceID) ? it->second : 0;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    int clone = FindCloneInstanceID(m_Table, instanceID);
    return clone != 0 ? clone : instanceID;
}

// ---------------------------------------------------------------------------
// Block writer

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_Label(label)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateWithLabel(kBlockSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    if (m_Blocks.size() < block + 1)
        ResizeBlocks(block + 1);
    *begin = m_Blocks[block];
    *end = m_Blocks[block] + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(size_t)
{
    --m_LockCount;
}

uint8_t* BlockMemoryCacheWriter::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

// ---------------------------------------------------------------------------
// Cloning

Component* DynamicCastToComponent(Object* object)
{
    return (object != nullptr && object->IsDerivedFromClassID(Component::kClassID)) ? static_cast<Component*>(object) : nullptr;
}

void SetCloneScriptComponentFunction(CloneScriptComponentFunction function) { g_CloneScriptComponent = function; }

void ProduceClonesOfHierarchy(Object& source, TempRemapTable& table)
{
    table.reserve(kReservedRemapPairs);
    GameObject* gameObject = nullptr;
    if (source.IsDerivedFromClassID(GameObject::kClassID))
        gameObject = static_cast<GameObject*>(&source);
    else if (Component* component = DynamicCastToComponent(&source))
        gameObject = component->GetGameObjectPtr();

    if (gameObject != nullptr)
        ProduceCloneOfGameObject(*gameObject, gameObject->QueryTransform(), table);
    else if (Object* clone = ProduceCloneOfObject(source))
        InsertRemapPair(table, source.GetInstanceID(), clone->GetInstanceID());
    SortRemapTable(table);
}

Object* CloneObject(Object& source, TempRemapTable& table)
{
    ProduceClonesOfHierarchy(source, table);
    CopyClonedData(table);
    int cloneID = FindCloneInstanceID(table, source.GetInstanceID());
    return cloneID != 0 ? Object::FindObjectByInstanceID(cloneID) : nullptr;
}

void AwakeClonedObjects(TempRemapTable& table)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(int(table.size()));
    for (const std::pair<int, int>& pair : table)
    {
        Object* clone = Object::FindObjectByInstanceID(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.AwakeAllInExecutionOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
    queue.Clear();
}

namespace
{
void NameClone(Object& clone)
{
    std::string name = clone.GetName();
    name += "(Clone)";
    clone.SetName(name.c_str());
}
}

Object* InstantiateObject(Object& source)
{
    TempRemapTable table;
    Object* clone = CloneObject(source, table);
    if (clone != nullptr)
        NameClone(*clone);
    AwakeClonedObjects(table);
    return clone;
}

Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table)
{
    Object* clone = CloneObject(source, table);
    if (clone == nullptr)
        return nullptr;
    Transform* transform = nullptr;
    if (clone->IsDerivedFromClassID(GameObject::kClassID))
        transform = static_cast<GameObject*>(clone)->QueryTransform();
    else if (Component* component = DynamicCastToComponent(clone))
        transform = component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->QueryTransform() : nullptr;
    NameClone(*clone);
    if (transform != nullptr)
    {
        if (transform->GetCachedClassID() == kRectTransformClassID)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return clone;
}

Object* InstantiateAtPositionAndRotation(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateObjectAt(source, position, rotation, table);
    AwakeClonedObjects(table);
    return clone;
}

// ---------------------------------------------------------------------------
// Delayed destroy

namespace
{
void DestroyDelayedCallback(Object* object, void*)
{
    DestroyObjectChecked(object, false);
}
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    manager->Schedule(&DestroyDelayedCallback, object != nullptr ? object->GetInstanceID() : 0, delay, nullptr, 0.0f, nullptr, 3);
}
