/*
 * Checks the reference-counted string and the names built on it. Text equal to a common name
 * points into a shared table and is not counted; other text lives in a heap block whose count
 * rises with each copy and falls with each release. Pointer equality of c_str() shows whether two
 * strings share storage, and GetRefCount shows whether references were taken and returned
 * correctly.
 */
#include "Runtime/Core/BaseAllocator.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/RefCountedString.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

TEST(RefCountedStringTest, CommonNamesShareTheTable)
{
    RefCountedString empty;
    EXPECT_TRUE(empty.IsShared());
    EXPECT_STREQ(empty.c_str(), "");
    RefCountedString a, b;
    a.Assign("TextMesh", kMemBaseObject);
    b.Assign("TextMesh", kMemTexture);
    EXPECT_TRUE(a.IsShared());
    EXPECT_EQ(a.c_str(), b.c_str());
    // Table entries are not owned by any string, so the count reads 0 and the differing memory
    // labels have no effect on the pointer.
    EXPECT_EQ(a.GetRefCount(), 0);
}

TEST(RefCountedStringTest, TheTableIsAGrowableArrayOfTheTwoCommonNames)
{
    int count = 0, capacity = 0;
    const char* const* entries = GetCommonNameEntries(count, capacity);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(entries[0], "");
    EXPECT_STREQ(entries[1], "TextMesh");
    // Doubling from 1 leaves room for exactly the two names.
    EXPECT_EQ(capacity, 2);
    BaseAllocator* arrays = GetMemoryManager().GetAllocator(kMemDynamicArray);
    // Checked first, because the block size may only be asked of the allocator that owns the
    // block.
    ASSERT_TRUE(arrays->Owns(entries));
    EXPECT_EQ(arrays->GetBlockSize(entries), 2 * sizeof(char*));
}

TEST(RefCountedStringTest, HeapNamesAreCountedAndFreedOnce)
{
    RefCountedString a;
    a.Assign("Player", kMemBaseObject);
    EXPECT_FALSE(a.IsShared());
    EXPECT_STREQ(a.c_str(), "Player");
    EXPECT_EQ(a.GetRefCount(), 1);
    {
        RefCountedString b(a);
        EXPECT_EQ(b.c_str(), a.c_str());
        EXPECT_EQ(a.GetRefCount(), 2);
        RefCountedString c;
        // Both b and c end with this scope, so the count goes 1, 2, 3 and then back to 1.
        c = b;
        EXPECT_EQ(a.GetRefCount(), 3);
    }
    EXPECT_EQ(a.GetRefCount(), 1);
    // Assigning a string to itself keeps it alive.
    const auto& same = a;
    // Releasing the old block before taking the new reference would drop the count from 1 to 0 and
    // free the text being assigned.
    a = same;
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_STREQ(a.c_str(), "Player");
}

TEST(RefCountedStringTest, AssigningOwnTextReadsNoFreedMemory)
{
    RefCountedString a;
    a.Assign("A rather long name that lives on the heap", kMemBaseObject);
    // The source text lies in the block this call is about to give up, so it must be copied or
    // recognised before that block is released.
    a.Assign(a.c_str(), kMemBaseObject);
    EXPECT_STREQ(a.c_str(), "A rather long name that lives on the heap");
    EXPECT_EQ(a.GetRefCount(), 1);

    // The same through a game object's name.
    EnsureObjectModelInitialized();
    // Created without components, so a plain DestroyImmediate is enough at the end.
    GameObject& go = CreateGameObjectWithComponentList("Some Heap Name", false, 0, nullptr);
    go.SetName(go.GetName());
    EXPECT_STREQ(go.GetName(), "Some Heap Name");
    Object::DestroyImmediate(&go);
}

TEST(RefCountedStringTest, CountSaturationMakesAPrivateCopy)
{
    RefCountedString original;
    original.Assign("Crowd", kMemBaseObject);
    // Held through pointers, so growth of the vector moves pointers and leaves the counts alone.
    // The loop adds kMaxRefCount - 1 copies, which with the original makes exactly the maximum.
    std::vector<std::unique_ptr<RefCountedString>> copies;
    for (int i = 1; i < RefCountedString::kMaxRefCount; ++i)
        copies.push_back(std::make_unique<RefCountedString>(original));
    EXPECT_EQ(original.GetRefCount(), RefCountedString::kMaxRefCount);

    // One more reference would wrap the 16-bit count: it gets its own block.
    RefCountedString extra(original);
    EXPECT_NE(extra.c_str(), original.c_str());
    EXPECT_STREQ(extra.c_str(), "Crowd");
    EXPECT_EQ(extra.GetRefCount(), 1);
    EXPECT_EQ(original.GetRefCount(), RefCountedString::kMaxRefCount);

    // Gives back kMaxRefCount - 1 references. The private copy has its own block and does not
    // affect the result.
    copies.clear();
    EXPECT_EQ(original.GetRefCount(), 1);
    EXPECT_STREQ(original.c_str(), "Crowd");
}

TEST(RefCountedStringTest, CopiesMayBeDroppedOnOtherThreads)
{
    RefCountedString shared;
    shared.Assign("Threaded", kMemBaseObject);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i)
            {
                // Each pass takes and drops one reference, so the count stays between 1 and 5. A
                // lost update in either direction would leave a final value other than 1 or free
                // the text early.
                RefCountedString copy(shared);
                ASSERT_STREQ(copy.c_str(), "Threaded");
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared.GetRefCount(), 1);
}

TEST(RefCountedStringTest, NamedObjectAssignsOnlyChangedText)
{
    EnsureObjectModelInitialized();
    // NamedObject is abstract; a concrete asset class comes with its subsystem.
    struct TestAsset : NamedObject
    {
        TestAsset() : NamedObject(kMemBaseObject, kCreateObjectDefault) {}
        const char* Raw() const { return m_Name.c_str(); }
    } asset;
    asset.SetName("Asset");
    const char* before = asset.Raw();
    // Equal text must leave the block in place, which the unchanged pointer shows; here the
    // argument is also the object's own buffer.
    asset.SetName(asset.GetName());
    EXPECT_EQ(asset.Raw(), before);
    asset.SetName("Other");
    EXPECT_STREQ(asset.GetName(), "Other");
}
