/*
 * Checks that objects survive the trip through serialized files and memory buffers, and how reads
 * behave when the data is too short, too long or of an unknown class. The file tests build their
 * input with DataFolderBuilder or BuildSerializedFileBytes and open it with SerializedFile; the
 * others work on objects made in memory by Object::Produce. A LogCapture is created shortly before
 * the step under test, so that it holds only that step's messages. Tests destroy what Produce or
 * ReadObject gave them, but not the objects made by the builder.
 */
#include <gtest/gtest.h>
#include <set>
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Serialize/Tests/SerializeTestObjects.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// SetUp runs before every test, so the class setup is requested many times in one process and each
// test can also run alone.
class ObjectSerialization : public testing::Test
{
protected:
    void SetUp() override { EnsureSerializeTestClasses(); }
};

// Sets only the plain fields. References and the layout switches stay as they were, so tests that
// need them set them separately.
void Fill(SerializeTestAsset& asset, const char* text, float speed)
{
    asset.m_Text = text;
    asset.m_Speed = speed;
    asset.m_Flag = true;
    asset.m_Values = {3, 1, 4, 1, 5, 9, 2, 6};
}

// Compares just what Fill sets; references are checked apart, because a file read turns them into
// whatever the resolver returns. Exact float comparison is fine here, since the values are stored
// and loaded, not computed.
void ExpectSameFields(const SerializeTestAsset& a, const SerializeTestAsset& b)
{
    EXPECT_EQ(a.m_Text, b.m_Text);
    EXPECT_EQ(a.m_Speed, b.m_Speed);
    EXPECT_EQ(a.m_Flag, b.m_Flag);
    EXPECT_EQ(a.m_Values, b.m_Values);
}

// Read side of the references for files the tests open: the pair itself,
// encoded, so that the test sees which (file ID, path ID) was stored.
struct PairResolver : SerializedReferenceResolver
{
    // The pair (1, 1) becomes 1001 and (0, 2) becomes 2. The encoding stays unambiguous while path
    // IDs are below 1000, and the null pair (0, 0) gives 0.
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override { return fileID * 1000 + pathID; }
    void InstanceIDToFileID(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
};

// Fill bytes first, then call Open. Members are destroyed in reverse order, so bytes, declared
// first, outlives the file whose reader was built on it.
struct OpenedBytes
{
    ByteVector bytes;
    SerializedFile file;
    bool Open()
    {
        return file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0);
    }
};
}

TEST_F(ObjectSerialization, DataBuilderFilesReadBackEqual)
{
    DataFolderBuilder builder;
    SerializeTestAsset* first = builder.Create<SerializeTestAsset>("sharedassets0.assets");
    SerializeTestAsset* second = builder.Create<SerializeTestAsset>("sharedassets0.assets");
    SerializeTestAsset* elsewhere = builder.Create<SerializeTestAsset>("mainData");
    ASSERT_NE(first, nullptr);
    Fill(*first, "first", 1.5f);
    Fill(*second, "second object with a longer text", -2);
    // Gives the round trip an empty array next to the eight elements of first.
    second->m_Values.clear();
    Fill(*elsewhere, "", 0);
    first->m_Other.instanceID = second->GetInstanceID();
    first->m_Strong.instanceID = elsewhere->GetInstanceID();
    second->m_Other.instanceID = 123456;  // in no file: a null reference

    std::string folder = TestTempFolder() + "/data-roundtrip";
    ASSERT_TRUE(builder.WriteFolder(folder));

    PairResolver resolver;
    // Installed only after the folder is written, so that it affects reading alone.
    SerializedReferenceResolver* previous = SetSerializedReferenceResolver(&resolver);
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(folder + "/sharedassets0.assets", ResourceImageGroup(), kSerializedFileBlockSize,
        kSerializedFileBlockCount, 0));
    // Only first.m_Strong leads out of this file, so there is one external. File ID 0 means the
    // file itself, hence entry 0 of this list is file ID 1.
    ASSERT_EQ(file.GetExternalRefs().size(), 1u);
    EXPECT_EQ(file.GetExternalRefs()[0].pathName, "mainData");
    std::vector<int32_t> ids;
    file.GetAllFileIDs(ids);
    // Path IDs follow the order of creation from 1, so first is object 1 and second is object 2.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    for (const SerializedObjectInfo& info : file.GetObjects())
        EXPECT_EQ((info.byteStart) % 4, 0);

    LogCapture log;
    Object* read1 = nullptr;
    Object* read2 = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, read1);
    file.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, read2);
    // The resolver is a local of this test, so the earlier one is put back as soon as both reads
    // are done.
    SetSerializedReferenceResolver(previous);
    EXPECT_EQ(log.Count(), 0u);
    ASSERT_NE(read1, nullptr);
    // Checked ahead of the static_cast below, which would not notice a wrong class.
    ASSERT_EQ(read1->GetClassID(), SerializeTestAsset::kClassID);
    EXPECT_TRUE(read1->IsPersistent());
    SerializeTestAsset& copy1 = static_cast<SerializeTestAsset&>(*read1);
    SerializeTestAsset& copy2 = static_cast<SerializeTestAsset&>(*read2);
    ExpectSameFields(copy1, *first);
    ExpectSameFields(copy2, *second);
    EXPECT_EQ(copy1.m_Other.instanceID, 2);       // (0, 2): same file
    EXPECT_EQ(copy1.m_Strong.instanceID, 1001);   // (1, 1): first external
    // The unresolvable 123456 was written as the pair (0, 0), which PairResolver turns into 0.
    EXPECT_EQ(copy2.m_Other.instanceID, 0);
    Object::DestroyImmediate(read1);
    Object::DestroyImmediate(read2);
}

// Opening is the whole check; no object is read. The name is streamed into the message because
// both files share one expectation.
TEST_F(ObjectSerialization, DefaultDataFolderOpens)
{
    std::string folder = TestTempFolder() + "/default-data";
    ASSERT_TRUE(BuildDefaultDataFolder(folder));
    for (const char* name : {"mainData", "sharedassets0.assets"})
    {
        SerializedFile file;
        EXPECT_TRUE(file.InitializeRead(folder + "/" + name, ResourceImageGroup(), kSerializedFileBlockSize, 2, 0)) << name;
    }
}

// m_WithExtra steers an object's own transfer, so writer and reader can be made to disagree. The
// first half reads an entry that is 4 bytes longer than the reader takes, the second half one that
// is shorter.
TEST_F(ObjectSerialization, ShortAndLongObjectReadsAreReportedAndKept)
{
    DataFolderBuilder builder;
    SerializeTestAsset* asset = builder.Create<SerializeTestAsset>("level0");
    Fill(*asset, "abc", 2);
    asset->m_WithExtra = true;  // written with 4 bytes more than a plain read takes
    OpenedBytes opened;
    ASSERT_TRUE(builder.BuildFile("level0", opened.bytes));
    ASSERT_TRUE(opened.Open());
    LogCapture log;
    Object* object = nullptr;
    opened.file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, object);
    ASSERT_NE(object, nullptr);
    // The entry's size is the expected count. An entry of 60 bytes, for example, would be reported
    // as 56 read and 60 expected.
    int32_t size = opened.file.FindObject(1)->byteSize;
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'SerializeTestAsset'. (Read " +
        std::to_string(size - 4) + " bytes but expected " + std::to_string(size) + " bytes)"));
    // The mismatch is only reported: the object is kept, with its fields filled.
    ExpectSameFields(static_cast<SerializeTestAsset&>(*object), *asset);

    // Reading more than the entry holds: the overrun reads zeros.
    log.Clear();
    // The object from the first read is passed in again, so its switch, now on, meets an entry
    // written with the switch off.
    static_cast<SerializeTestAsset*>(object)->m_WithExtra = true;
    asset->m_WithExtra = false;
    OpenedBytes shorter;
    ASSERT_TRUE(builder.BuildFile("level0", shorter.bytes));
    ASSERT_TRUE(shorter.Open());
    // A nonzero start value shows that the 0 found afterwards came from the read and was not
    // simply left over.
    static_cast<SerializeTestAsset*>(object)->m_Extra = 99;
    shorter.file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, object);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->m_Extra, 0);
    EXPECT_TRUE(log.Contains("is corrupted!"));
    Object::DestroyImmediate(object);
}

// The entries are built by hand with local IDs 4 and 6, since their classes could not be written
// from live objects. ID 5 is left free for the missing entry.
TEST_F(ObjectSerialization, UnknownClassesAndMissingEntries)
{
    SerializedFileWriterObject unknown;
    unknown.localIdentifier = 4;
    unknown.classID = 10;  // no class of that ID
    unknown.data.resize(8);
    SerializedFileWriterObject noFactory;
    noFactory.localIdentifier = 6;
    noFactory.classID = 9;  // GameManager: abstract
    OpenedBytes opened;
    BuildSerializedFileBytes({unknown, noFactory}, {}, SerializedFileWriterLayout(), opened.bytes);
    ASSERT_TRUE(opened.Open());
    std::vector<int32_t> ids;
    opened.file.GetAllFileIDs(ids);
    // Both entries are in the file, yet neither is listed, as no object can be produced from them.
    EXPECT_TRUE(ids.empty());
    LogCapture log;
    Object* object = nullptr;
    opened.file.ReadObject(4, 0, kCreateObjectDefault, true, nullptr, object);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(log.Contains("Could not produce class with ID 10"));
    log.Clear();
    // An ID without an entry gives null silently, unlike the unknown class above, which is logged.
    opened.file.ReadObject(5, 0, kCreateObjectDefault, true, nullptr, object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ObjectSerialization, BuiltinResourceObjectsGetAllHideFlags)
{
    DataFolderBuilder builder;
    Fill(*builder.Create<SerializeTestAsset>("library/tevlo default resources"), "builtin", 1);
    OpenedBytes opened;
    ASSERT_TRUE(builder.BuildFile("library/tevlo default resources", opened.bytes));
    // OpenedBytes::Open passes 0 as options, so the file is opened directly here to hand over the
    // builtin flag.
    ASSERT_TRUE(opened.file.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(opened.bytes), kIsBuiltinResourcesFile));
    Object* object = nullptr;
    opened.file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, object);
    ASSERT_NE(object, nullptr);
    // The mask covers bits 15 to 18. Comparing with the full mask demands all four; a test for
    // nonzero would pass with one.
    EXPECT_EQ(object->GetPackedWord() & 0x78000u, 0x78000u);
    Object::DestroyImmediate(object);
}

TEST_F(ObjectSerialization, CopySerializedCopiesFieldsAndAwakes)
{
    SerializeTestAsset* source = static_cast<SerializeTestAsset*>(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault));
    SerializeTestAsset* destination = static_cast<SerializeTestAsset*>(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault));
    Fill(*source, "copied", 4);
    // No object needs to have this ID: the copy carries the number over as it is.
    source->m_Other.instanceID = 2468;
    CopySerialized(*source, *destination);
    ExpectSameFields(*destination, *source);
    // References in memory stay instance IDs.
    EXPECT_EQ(destination->m_Other.instanceID, 2468);
    EXPECT_EQ(destination->m_LastAwakeMode, kInstantiateOrCreateFromCodeAwakeFromLoad);

    // Per-instance layouts are compared first.
    SerializeTestAsset* other = static_cast<SerializeTestAsset*>(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault));
    // With a layout per instance, the extra field makes source differ from other although both
    // have the same class.
    source->m_InstanceLayout = true;
    source->m_WithExtra = true;
    LogCapture log;
    CopySerialized(*source, *other);
    EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
    // The empty text and the untouched awake mode show that the copy stopped before moving data or
    // awaking the destination.
    EXPECT_TRUE(other->m_Text.empty());
    EXPECT_EQ(other->m_LastAwakeMode, -1);

    // Both failures give the same message, so the earlier one must be removed or it would satisfy
    // the next check.
    log.Clear();
    Object* transform = Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    CopySerialized(*source, *transform);
    EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
    Object::DestroyImmediate(transform);
    Object::DestroyImmediate(other);
    Object::DestroyImmediate(source);
    Object::DestroyImmediate(destination);
}

TEST_F(ObjectSerialization, TypeTreeAndBufferOperations)
{
    SerializeTestAsset* asset = static_cast<SerializeTestAsset*>(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault));
    TypeTree tree;
    GenerateObjectTypeTree(*asset, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "SerializeTestAsset");
    const TypeTree* speed = FindTypeTreeNodeByPath(tree, "m_Speed");
    ASSERT_NE(speed, nullptr);
    // The offset counts from the start of the object, so it must equal the distance between the
    // two addresses in bytes.
    EXPECT_EQ(speed->m_ByteOffset, int32_t(reinterpret_cast<char*>(&asset->m_Speed) - reinterpret_cast<char*>(asset)));
    // Paths start below the root node, and a dot steps into a nested type.
    EXPECT_NE(FindTypeTreeNodeByPath(tree, "m_Other.m_PathID"), nullptr);

    Fill(*asset, "buffer", 8);
    ByteVector buffer;
    WriteObjectToBuffer(*asset, buffer, 0);
    // The finished buffer carries no spare capacity.
    EXPECT_EQ(buffer.size(), buffer.capacity());
    // A buffer shorter than the data: the reader reports, the rest reads as zeros.
    buffer.resize(buffer.size() - 12);
    SerializeTestAsset* copy = static_cast<SerializeTestAsset*>(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault));
    // Preset so that a 0 afterwards proves the field was overwritten, not skipped.
    copy->m_Strong.instanceID = 5;
    LogCapture log;
    ReadObjectFromBuffer(*copy, buffer, 0);
    EXPECT_TRUE(log.Contains("The file 'MemoryStream' is corrupted!"));
    EXPECT_EQ(copy->m_Text, "buffer");
    EXPECT_EQ(copy->m_Strong.instanceID, 0);
    Object::DestroyImmediate(copy);
    Object::DestroyImmediate(asset);
}

// Covers a cycle, a reference that is not strong and one that resolves to nothing. The starting
// object is part of the result.
TEST_F(ObjectSerialization, StrongReferencesAreCollectedOnce)
{
    auto make = [] { return static_cast<SerializeTestAsset*>(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault)); };
    SerializeTestAsset* a = make();
    SerializeTestAsset* b = make();
    SerializeTestAsset* weak = make();
    a->m_Strong.instanceID = b->GetInstanceID();
    b->m_Strong.instanceID = a->GetInstanceID();  // a cycle
    // Only m_Strong is followed, so weak must not appear in the set collected from a.
    a->m_Other.instanceID = weak->GetInstanceID();
    b->m_Other.instanceID = 0;
    weak->m_Strong.instanceID = 424242;  // resolves to nothing
    std::set<int32_t> collected;
    CollectStrongReferences(*a, collected);
    EXPECT_EQ(collected, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));
    collected.clear();
    CollectStrongReferences(*weak, collected);
    // The dangling 424242 is not added; just the start remains.
    EXPECT_EQ(collected, (std::set<int32_t>{weak->GetInstanceID()}));
    Object::DestroyImmediate(a);
    Object::DestroyImmediate(b);
    Object::DestroyImmediate(weak);
}

TEST_F(ObjectSerialization, StrongReferenceChainsDeeperThanTheStackAreCollected)
{
    // A hierarchy from a file can nest far deeper than a walk that recurses
    // per object could follow.
    constexpr int kDepth = 200000;
    std::vector<SerializeTestAsset*> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
        chain.push_back(static_cast<SerializeTestAsset*>(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault)));
    // Links each object to the next and stops one short, so the last one ends the chain.
    for (int i = 0; i + 1 < kDepth; ++i)
        chain[size_t(i)]->m_Strong.instanceID = chain[size_t(i) + 1]->GetInstanceID();
    std::set<int32_t> collected;
    CollectStrongReferences(*chain.front(), collected);
    EXPECT_EQ(collected.size(), size_t(kDepth));
    // Finding the last object shows the walk went the whole way down.
    EXPECT_EQ(collected.count(chain.back()->GetInstanceID()), 1u);
    for (SerializeTestAsset* asset : chain)
        Object::DestroyImmediate(asset);
}
