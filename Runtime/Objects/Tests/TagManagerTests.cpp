#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>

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
        TagManager::RegisterDefaultTagsAndLayerMasks();
    }
    void Read(const std::vector<std::string>& tags, const std::vector<std::string>& layers, const std::vector<SortingLayerEntry>& sorting)
    {
        m_Manager->ReadTagsLayersAndSortingLayers(tags, layers, sorting);
    }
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
    EXPECT_FALSE(log.Contains("Layer index out of bounds"));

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
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromName(""), 0);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromName("Unknown"), 0);

    // Without a layer of user ID 0, "Default" goes in front and index 0 means it.
    Read({""}, Layers(), {Entry("Back", 7, 70)});
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 2u);
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(0), "Default");
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(1), "Back");
    EXPECT_EQ(TagManager::GetSortingLayerNameFromIndex(-1), "");
}
