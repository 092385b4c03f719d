#pragma once
#include <utility>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"

class Object;
class Component;

// (source instance ID, clone instance ID), ascending by source ID.
using TempRemapTable = std::vector<std::pair<int, int>, StlAllocatorWithLabel<std::pair<int, int>, kMemTempAlloc>>;

// Keeps the table sorted; a source already present is not added again.
void InsertRemapPair(TempRemapTable& table, int sourceInstanceID, int cloneInstanceID);
void SortRemapTable(TempRemapTable& table);
// The clone's ID of a source, 0 when the source was not copied.
int FindCloneInstanceID(const TempRemapTable& table, int sourceInstanceID);

// References to copied sources become references to their clones; any other
// reference (assets, objects elsewhere in the scene) is kept.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// Keeps written bytes in 256-byte blocks that are reused for every object
// written into it.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }
    // The blocks are not one memory area: reports and answers null.
    uint8_t* GetAddressOfMemory();

    uint8_t** GetBlocks() { return m_Blocks.data(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    MemoryLabel m_Label;
    std::vector<uint8_t*, StlAllocatorWithLabel<uint8_t*, kMemFile>> m_Blocks;
    size_t m_Size = 0;
    int m_LockCount = 0;
};

// Copies an object. A game object or any of its components is copied with the
// game object's whole subtree; any other object is copied alone. Answers the
// clone of `source`; the clones are not awake yet.
Object* CloneObject(Object& source, TempRemapTable& table);
// Produces every clone empty, links the clone hierarchy and fills the table.
void ProduceClonesOfHierarchy(Object& source, TempRemapTable& table);
void AwakeClonedObjects(TempRemapTable& table);

// The clone, named "<source name>(Clone)" and awake.
Object* InstantiateObject(Object& source);
// The same, placed at a world position and rotation before anything wakes.
Object* InstantiateAtPositionAndRotation(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table);

Component* DynamicCastToComponent(Object* object);

// Destroys the object through the destroy rules in the first fixed-step or
// frame pass of the delayed-call manager after `delay` seconds.
void DestroyObjectDelayed(Object* object, float delay);

// Before data is copied, the clone of a script component takes the source's
// script asset (or its script class) so that both have the same layout. The
// scripting bridge installs it.
using CloneScriptComponentFunction = void (*)(Component& source, Component& clone);
void SetCloneScriptComponentFunction(CloneScriptComponentFunction function);
