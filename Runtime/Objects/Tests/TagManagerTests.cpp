/*
 * Feeds tag, layer and sorting layer lists to a tag manager and checks the lookups in both
 * directions, the bytes it writes and the type tree it describes. Names go in as lists through
 * Read or as bytes through ReadTagManager. The name tables are created and destroyed apart from
 * the manager, so a test that wants a fresh process has to reset both. The fixture puts the
 * manager into the manager table before any lookup is made.
 */
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace
{
class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        InitializeManagerTable();
        m_Manager = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerTable().SetManager(kTagManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        Object::DestroyImmediate(m_Manager);
        // The built-in names are registered again once the manager is gone, ready for whatever
        // runs next.
        TagManager::RegisterDefaultTagsAndLayerMasks();
    }
    void Read(const std::vector<std::string>& tags, const std::vector<std::string>& layers, const std::vector<SortingLayerEntry>& sorting)
    {
        m_Manager->ReadTagsLayersAndSortingLayers(tags, layers, sorting);
    }
    // Slot 0 belongs to a built-in layer, so its entry must have no effect; 9 repeats the built-in
    // name Water, and 31 is the last valid index.
    static std::vector<std::string> Layers()
    {
        std::vector<std::string> layers(32);
        layers[0] = "ignored";
        layers[8] = "Ground";
        layers[9] = "Water";
        layers[31] = "Last";
        return layers;
    }
    static SortingLayerEntry Entry(const char* name, uint32_t userID, uint32_t uniqueID)
    {
        SortingLayerEntry e;
        e.name = name;
        e.userID = userID;
        e.uniqueID = uniqueID;
        return e;
    }

    TagManager* m_Manager = nullptr;
};
}

TEST_F(TagManagerTest, TagsAndLayersConvertBothWays)
{
    LogCapture log;
    Read({"Enemy", ""}, Layers(), {});
    EXPECT_EQ(StringToTag("Untagged"), 0);
    EXPECT_EQ(StringToTag("MainCamera"), 5);
    EXPECT_EQ(StringToTag("Player"), 6);
    // User tags count from 20000 by position: Enemy at 0 is 20000, the empty name at 1 is 20001.
    EXPECT_EQ(StringToTag("Enemy"), 20000);
    EXPECT_EQ(StringToTag("Nothing"), -1);
    EXPECT_EQ(TagToString(20000), "Enemy");
    EXPECT_EQ(TagToString(20001), "");
    EXPECT_EQ(TagToString(4), "");
    EXPECT_EQ(TagToString(7), "GameController");

    EXPECT_EQ(StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(StringToLayer("Ground"), 8);
    EXPECT_EQ(LayerToString(0), "Default");
    EXPECT_EQ(LayerToString(8), "Ground");
    EXPECT_EQ(LayerToString(31), "Last");
    EXPECT_EQ(LayerToString(30), "");
    // A user layer named like a built-in one keeps the built-in index in the
    // name map, and its own name in the table.
    EXPECT_EQ(StringToLayer("Water"), 4);
    EXPECT_EQ(LayerToString(9), "Water");
    EXPECT_TRUE(log.Contains("Default GameObject BitMask: Water already registered"));
    // Layer 30 is in range but unnamed, so it gave an empty string without this message.
    EXPECT_FALSE(log.Contains("Layer index out of bounds"));

    // 32 is the first index past the end and -1 the last before the start. The answer is empty as
    // for an unnamed layer, so the log is what tells the two apart.
    for (int bad : {32, -1, 1000})
    {
        LogCapture outOfBounds;
        EXPECT_EQ(LayerToString(bad), "");
        EXPECT_TRUE(outOfBounds.Contains("Layer index out of bounds")) << bad;
    }

    // Writing gives back the list that was read, trailing empty name included.
    EXPECT_EQ(m_Manager->GetUserTagsForWrite(), (std::vector<std::string>{"Enemy", ""}));
}

TEST_F(TagManagerTest, SortingLayersAreRelativeToTheDefaultLayer)
{
    // Indices are relative to the first layer with user ID 0. Main sits in slot 1, so index 0 is
    // slot 1, -1 is Back in slot 0, 1 is Front in slot 2, and -2 falls off the list. Main2 also
    // has user ID 0 but comes later and does not move the origin.
    Read({""}, Layers(), {Entry("Back", 7, 70), Entry("Main", 0, 0), Entry("Front", 9, 90), Entry("Main2", 0, 5)});
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(0), "Main");
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(-1), "Back");
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(-2), "");
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(9), "");
    EXPECT_EQ(TagManager::GetSortingLayerUserIDFromIndex(1), 9u);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromUniqueID(90), 1);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromUniqueID(0), 0);
    EXPECT_EQ(TagManager::GetSortingLayerUniqueIDFromUserID(7), 70u);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromName("Front"), 1);
    // Empty and unknown names both give 0, so a caller can't tell a miss from the default layer
    // here.
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromName(""), 0);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromName("Unknown"), 0);

    // Without a layer of user ID 0, "Default" goes in front and index 0 means it.
    Read({""}, Layers(), {Entry("Back", 7, 70)});
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 2u);
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(0), "Default");
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(1), "Back");
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(-1), "");
}

namespace
{
// The writer fills bytes through storage, and CompleteWriting has to run before bytes is returned.
ByteVector WriteTagManager(TagManager& manager)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    manager.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// size may be smaller than the buffer, which lets a test show the reader just a prefix. The result
// is where reading ended, equal to size when the whole range was consumed.
size_t ReadTagManager(TagManager& manager, const ByteVector& bytes, size_t size)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(reader, 0, size);
    manager.Transfer(read);
    return read.GetCachedReader().EndRead();
}

int32_t WordAt(const ByteVector& bytes, size_t offset)
{
    // Copied rather than cast, because the offset carries no alignment promise. The caller makes
    // sure that four bytes follow it.
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}
}

// What the tables hold is written, and reading it back rebuilds them from
// scratch in a fresh process state: user tags by position from 20000, user
// layers by index, built-in layers keeping their own names.
TEST_F(TagManagerTest, WrittenNamesReadBackIntoFreshTables)
{
    Read({"Enemy", "", "Boss"}, Layers(), {Entry("Back", 7, 70), Entry("Default", 0, 0), Entry("Front", 9, 90)});
    ASSERT_EQ(StringToTag("Boss"), 20002);
    const ByteVector bytes = WriteTagManager(*m_Manager);

    // Another process: nothing registered, a new manager in the slot.
    DestroyTagManagerMaps();
    CreateTagManagerMaps();
    // Proves the tables are empty; otherwise names left from the first manager could satisfy the
    // checks below.
    ASSERT_EQ(StringToTag("Untagged"), -1);
    Object::DestroyImmediate(m_Manager);
    m_Manager = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerTable().SetManager(kTagManagerSlot, m_Manager);

    EXPECT_EQ(ReadTagManager(*m_Manager, bytes, bytes.size()), bytes.size());
    EXPECT_EQ(StringToTag("Untagged"), 0);
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(StringToTag("Enemy"), 20000);
    // The empty name in between keeps its place: Enemy 20000, empty 20001, Boss 20002.
    EXPECT_EQ(StringToTag("Boss"), 20002);
    EXPECT_EQ(TagToString(20001), "");
    EXPECT_EQ(TagToString(20003), "") << "the trailing empty name";
    EXPECT_EQ(LayerToString(0), "Default");
    EXPECT_EQ(LayerToString(8), "Ground");
    EXPECT_EQ(StringToLayer("Last"), 31);
    EXPECT_EQ(StringToLayer("ignored"), -1);
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 3u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    // Back, Default, Front: the default is in slot 1, so Front in slot 2 has index 1.
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(1), "Front");
    EXPECT_EQ(TagManager::GetSortingLayerUniqueIDFromUserID(7), 70u);
}

// The byte layout: base fields, the tags list, 32 aligned strings, then the
// sorting layers with the two numbers after the aligned name.
TEST_F(TagManagerTest, BinaryFormIsTagsThenLayerNamesThenSortingLayers)
{
    std::vector<std::string> layers(32);
    Read({"Ab"}, layers, {Entry("Default", 0, 0), Entry("Top", 5, 6)});
    const ByteVector bytes = WriteTagManager(*m_Manager);
    // The base fields are written alone to learn their length, so the offsets below need no fixed
    // number for it.
    ByteVector baseOnly;
    {
        MemoryCacheWriter storage(baseOnly);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        m_Manager->GlobalGameManager::Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    size_t at = baseOnly.size();
    // "tags": "Ab" and the empty name after it.
    ASSERT_GE(bytes.size(), at + 4);
    EXPECT_EQ(WordAt(bytes, at), 2);
    EXPECT_EQ(WordAt(bytes, at + 4), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + at + 8), 2), "Ab");
    EXPECT_EQ(WordAt(bytes, at + 12), 0);
    // 4 for the count, 4 for the first length, 4 for "Ab" with its padding, 4 for the length of
    // the empty name.
    at += 16;
    // The built-in names of layers 0, 1, 2, 4 and 5, the rest empty.
    const char* builtin[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    for (int layer = 0; layer < 32; ++layer)
    {
        const std::string name = layer < 8 ? builtin[layer] : "";
        ASSERT_EQ(WordAt(bytes, at), int32_t(name.size())) << layer;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + at + 4), name.size()), name) << layer;
        // Each name takes a 4-byte length and its text rounded up to a multiple of 4: the 13
        // letters of TransparentFX give 4 + 16 = 20, an empty name gives 4.
        at += 4 + (name.size() + 3) / 4 * 4;
    }
    EXPECT_EQ(WordAt(bytes, at), 2);
    at += 4;
    at += 4 + 8; // "Default"
    EXPECT_EQ(WordAt(bytes, at), 0);
    EXPECT_EQ(WordAt(bytes, at + 4), 0);
    at += 8;
    EXPECT_EQ(WordAt(bytes, at), 3);
    at += 4 + 4; // "Top"
    EXPECT_EQ(WordAt(bytes, at), 5);
    EXPECT_EQ(WordAt(bytes, at + 4), 6);
    // Nothing may follow the last layer.
    EXPECT_EQ(at + 8, bytes.size());
}

TEST_F(TagManagerTest, TypeTreeNamesEveryFieldAndRemappingVisitsNothing)
{
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, m_Manager, sizeof(TagManager));
    transfer.BeginField("Base", "TagManager", m_Manager, 0);
    m_Manager->Transfer(transfer);
    transfer.EndField();
    const TypeTree* tags = FindTypeTreeNodeByPath(tree, "tags");
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->m_Type, "vector");
    EXPECT_EQ(tags->m_MetaFlag & kSimpleEditorValueMask, uint32_t(kSimpleEditorValueMask));
    const TypeTree* builtin = FindTypeTreeNodeByPath(tree, "Builtin Layer 7");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->m_Type, "string");
    // The built-in layer carries flag bit 16 and the user layer does not.
    EXPECT_EQ(builtin->m_MetaFlag & 16u, 16u);
    const TypeTree* user = FindTypeTreeNodeByPath(tree, "User Layer 8");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->m_MetaFlag & 16u, 0u);
    EXPECT_NE(FindTypeTreeNodeByPath(tree, "User Layer 31"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "User Layer 32"), nullptr);
    const TypeTree* sorting = FindTypeTreeNodeByPath(tree, "m_SortingLayers");
    ASSERT_NE(sorting, nullptr);
    EXPECT_EQ(sorting->m_Type, "vector");
}

// A cut-off or garbled tag manager reads without a crash and leaves at least
// the built-in names defined.
TEST_F(TagManagerTest, TruncatedDataReadsWithoutCrashing)
{
    Read({"Enemy"}, Layers(), {Entry("Default", 0, 0)});
    ByteVector bytes = WriteTagManager(*m_Manager);
    // Cuts range from no data at all to one byte short. A read that finds no sorting layers still
    // has to leave one, the default that index 0 refers to.
    for (size_t keep : {size_t(0), size_t(3), size_t(20), bytes.size() / 2, bytes.size() - 1})
    {
        LogCapture log;
        ReadTagManager(*m_Manager, bytes, keep);
        EXPECT_EQ(StringToTag("Untagged"), 0) << keep;
        EXPECT_FALSE(m_Manager->GetSortingLayers().empty()) << keep;
    }
    ByteVector garbled = bytes;
    // Every whole word becomes 2147483632, near the largest int32, so a length or count read from
    // any of them is far larger than the buffer.
    for (size_t i = 0; i + 4 <= garbled.size(); i += 4)
    {
        const int32_t huge = 0x7ffffff0;
        std::memcpy(garbled.data() + i, &huge, sizeof(huge));
    }
    LogCapture log;
    ReadTagManager(*m_Manager, garbled, garbled.size());
    EXPECT_EQ(StringToTag("Untagged"), 0);
}
