/*
 * Checks how BuildSettings numbers and names scenes, how its version number follows its version
 * string, and what its serialized bytes and type tree look like. The scene tests fill the public
 * list, call AwakeFromLoad and then query by index or name. The byte tests go through a buffer
 * instead: one object is written, another reads the bytes, and AwakeFromLoad follows before the
 * lookups. Scene 0 stays "mainData" whether or not scenes are listed, and even when the data is
 * cut short.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Player/Tests/SettingsTestUtilities.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class BuildSettingsTest : public testing::Test
{
protected:
    void SetUp() override { EnsurePlayerTestClasses(); }
};
}

TEST_F(BuildSettingsTest, WithoutScenesSceneZeroIsTheMainData)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings.GetLevelCount(), 1);
    EXPECT_EQ(settings.GetLevelPathName(0), "mainData");
    EXPECT_EQ(settings.GetLevelName(0), "");
    EXPECT_EQ(settings.GetLevelPathName(1), "");
    EXPECT_EQ(settings.GetLevelPathName(-1), "");
    // With no scenes listed, scene 0 has the empty name, so an empty request finds it. Once scenes
    // are listed the same request gives -1, as the table in the next test shows.
    EXPECT_EQ(settings.GetLevelIndexByName(""), 0);
    EXPECT_EQ(settings.GetLevelIndexByName("mainData"), -1);
}

TEST_F(BuildSettingsTest, ScenesByNameAndIndex)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectDefault);
    // Indices 1 and 4 have the same file name in different folders, so a lookup of "Game" shows
    // that the lowest index wins. The fourth file name begins with a two-byte UTF-8 letter.
    settings.levels = {"Assets/Menu.scene", "Assets/Level/Game.scene", "Assets/Two.Dots.scene", "Assets/\xc3\x84rger.scene",
        "Assets/Game.scene"};
    settings.AwakeFromLoad(kDidLoadFromDisk);

    // Index 0 has a fixed path, and a higher index i gives "level" with i - 1, so index 4 is
    // "level3". With five scenes, 5 is the first index out of range.
    const char* const paths[] = {"mainData", "level0", "level1", "level2", "level3"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(settings.GetLevelPathName(i), paths[i]);
    EXPECT_EQ(settings.GetLevelPathName(5), "");
    EXPECT_EQ(settings.GetLevelName(1), "Game");
    // Only the last extension is removed: "Two.Dots.scene" becomes "Two.Dots".
    EXPECT_EQ(settings.GetLevelName(2), "Two.Dots");
    EXPECT_EQ(settings.GetLevelName(5), "");
    EXPECT_EQ(settings.GetLevelName(-1), "");

    struct Case
    {
        const char* name;
        int index;
    };
    // A request is compared with the bare scene name. "Level/Game" fails because the folder is not
    // part of that name.
    const Case cases[] = {
        {"game", 1},        // the first of two scenes with that name
        {"GAME", 1},
        {"GAME.scene", -1}, // the extension is not stripped from the request
        {"Menu", 0},
        {"Level/Game", -1},
        {"two.dots", 2},
        {"\xc3\xa4rger", -1},  // only A to Z fold
        {"\xc3\x84RGER", 3},
        {"", -1},
        {"unknown", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings.GetLevelIndexByName(c.name), c.index) << c.name;
}

TEST_F(BuildSettingsTest, VersionNumberFollowsTheStoredVersion)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(settings.GetVersion(), "1.6.0");
    EXPECT_EQ(settings.GetIntVersion(), VersionStringToNumber("1.6.0"));

    BuildSettings source(kMemBaseObject, kCreateObjectDefault);
    source.SetVersion("4.6.6f2");
    // The new version arrives as bytes and not through SetVersion, so a number kept from the
    // earlier "1.6.0" would be stale here.
    CopyThroughBytes(source, settings);
    settings.AwakeFromLoad(kDidLoadFromDisk);
    // The leading digits 0466 carry 4.6.6, and 8002 comes from the f2 suffix. The major version is
    // in the highest digits, so a plain integer comparison puts versions in order.
    EXPECT_EQ(settings.GetIntVersion(), 0x04668002u);
    EXPECT_GT(settings.GetIntVersion(), VersionStringToNumber("2.6.1f3"));
}

TEST_F(BuildSettingsTest, BytesInFieldOrder)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.levels = {"a"};
    // isDebugBuild and usesOnMouseEvents are not set here. Both start out true, which gives the
    // flag bytes 0, 1, 1, 1.
    settings.enableDynamicBatching = false;
    settings.hasOculusPlugin = true;
    settings.SetVersion("4.6.6f2");
    settings.runtimeClassHashes.pairs = {{1, 0xdeadbeefu}, {141, 7u}};
    ByteVector bytes;
    WriteObjectToBuffer(settings, bytes, 0);
    // Counts and lengths are 4 bytes, lowest byte first, and strings are padded to a multiple of
    // four. The parts take 12 bytes for levels, 4 for the flags, 12 for the version and 20 for the
    // two pairs, 48 in all.
    const uint8_t expected[] = {
        1, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0,                      // levels
        0, 1, 1, 1,                                               // the four flags, aligned
        7, 0, 0, 0, '4', '.', '6', '.', '6', 'f', '2', 0,          // m_Version, aligned
        2, 0, 0, 0, 1, 0, 0, 0, 0xef, 0xbe, 0xad, 0xde, 141, 0, 0, 0, 7, 0, 0, 0,  // runtimeClassHashes
    };
    // The sizes have to agree first, because memcmp reads sizeof(expected) bytes from the buffer.
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    BuildSettings read(kMemBaseObject, kCreateObjectDefault);
    ReadObjectFromBuffer(read, bytes, 0);
    read.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.levels, settings.levels);
    EXPECT_FALSE(read.enableDynamicBatching);
    EXPECT_TRUE(read.isDebugBuild);
    EXPECT_TRUE(read.usesOnMouseEvents);
    EXPECT_TRUE(read.hasOculusPlugin);
    EXPECT_EQ(read.GetVersion(), "4.6.6f2");
    ASSERT_EQ(read.runtimeClassHashes.pairs.size(), 2u);
    EXPECT_EQ(read.runtimeClassHashes.pairs[0].second, 0xdeadbeefu);
    EXPECT_EQ(read.runtimeClassHashes.pairs[1].first, 141);
}

TEST_F(BuildSettingsTest, TypeTreeNamesAMapOfPairs)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectDefault);
    TypeTree tree;
    GenerateObjectTypeTree(settings, tree, 0);
    EXPECT_EQ(tree.m_Version, 2);
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"levels", "enableDynamicBatching", "isDebugBuild", "usesOnMouseEvents",
                                    "hasOculusPlugin", "m_Version", "runtimeClassHashes"}));
    EXPECT_STREQ(FindChild(tree, "levels")->m_Type.c_str(), "vector");
    EXPECT_STREQ(FindChild(tree, "m_Version")->m_Type.c_str(), "string");
    const TypeTree* hashes = FindChild(tree, "runtimeClassHashes");
    ASSERT_NE(hashes, nullptr);
    EXPECT_STREQ(hashes->m_Type.c_str(), "map");
    // The map is described as an array whose element node, "data", is the pair itself, with the
    // key and value types below it.
    const TypeTree* pair = FindChild(*FindChild(*hashes, "Array"), "data");
    ASSERT_NE(pair, nullptr);
    EXPECT_STREQ(pair->m_Type.c_str(), "pair");
    EXPECT_STREQ(FindChild(*pair, "first")->m_Type.c_str(), "int");
    EXPECT_STREQ(FindChild(*pair, "second")->m_Type.c_str(), "unsigned int");
}

TEST_F(BuildSettingsTest, TruncatedDataStillHasSceneZero)
{
    BuildSettings source(kMemBaseObject, kCreateObjectDefault);
    source.levels = {"Assets/Menu.scene", "Assets/Game.scene"};
    source.runtimeClassHashes.pairs = {{1, 2u}};
    ByteVector full;
    WriteObjectToBuffer(source, full, 0);
    // Tries each proper prefix, from no bytes up to one byte short of the full size, so the cut
    // passes through the counts, strings and pair in turn.
    for (size_t length = 0; length < full.size(); ++length)
    {
        ByteVector bytes(full.begin(), full.begin() + std::ptrdiff_t(length));
        // A new capture for each length, made before the read, ties the message count below to
        // this one prefix.
        LogCapture log;
        BuildSettings read(kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(read, bytes, 0);
        read.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_GE(read.GetLevelCount(), 1) << length;
        EXPECT_EQ(read.GetLevelPathName(0), "mainData") << length;
        EXPECT_NE(log.Count(), 0u) << length;
    }
}
