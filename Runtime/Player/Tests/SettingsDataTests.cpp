// The three settings managers as the data builder writes them into
// "mainData" and the serialized-file reader reads them back.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/Host/FilePreferenceStore.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Gives each process and each name its own path. Only the root is created here, not the returned
// folder.
std::string DataFolder(const char* name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    return folder + "/settings-" + std::to_string(::getpid()) + "-" + name;
}

// Reads every object of the class from the file, awake as loaded.
template<class T>
T* ReadManager(SerializedFile& file)
{
    // The first object with the class id decides the result; later ones are not looked at. The
    // caller has to destroy the returned manager. Null means that the file holds no such object or
    // that it did not come back as a T.
    for (const SerializedObjectInfo& info : file.GetObjects())
    {
        if (file.GetClassIDOfObject(info.localIdentifier) != T::kClassID)
            continue;
        Object* object = nullptr;
        file.ReadObject(info.localIdentifier, 0, kCreateObjectDefault, false, nullptr, object);
        // object starts as null, so a read that produces nothing gives a null manager here, as
        // does an object of another type.
        T* manager = dynamic_cast<T*>(object);
        if (manager != nullptr)
        {
            // Values are checked before the manager wakes, so AwakeFromLoad already works on
            // corrected ones.
            manager->CheckConsistency();
            manager->AwakeFromLoad(kDidLoadFromDisk);
        }
        return manager;
    }
    return nullptr;
}

// Puts its own preference store in place for the length of a test and then gives back the previous
// one. Store and file are members, so a quality level saved by one test does not reach the next.
class SettingsData : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        m_Previous = SetPreferenceStore(&m_Preferences);
    }
    // Runs before the members are destroyed, so the global store pointer does not outlive
    // m_Preferences.
    void TearDown() override { SetPreferenceStore(m_Previous); }

    bool Open(const std::string& folder)
    {
        return m_File.InitializeRead(folder + "/mainData", ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0);
    }

    FilePreferenceStore m_Preferences{std::string()};
    PreferenceStore* m_Previous = nullptr;
    SerializedFile m_File;
};
}

TEST_F(SettingsData, DefaultMainDataHoldsWhatThePlayerNeeds)
{
    std::string folder = DataFolder("default");
    ASSERT_TRUE(BuildDefaultDataFolder(folder));
    ASSERT_TRUE(Open(folder));

    // Started after the file is open, so it counts only messages from reading and waking the three
    // managers. A count of zero means that the default data loads without complaint.
    LogCapture log;
    PlayerSettings* player = ReadManager<PlayerSettings>(m_File);
    BuildSettings* build = ReadManager<BuildSettings>(m_File);
    QualitySettings* quality = ReadManager<QualitySettings>(m_File);
    EXPECT_EQ(log.Count(), 0u);
    // The log count above does not stop the test, but a missing manager must, since each pointer
    // is used below.
    ASSERT_NE(player, nullptr);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(quality, nullptr);

    EXPECT_EQ(player->defaultScreenOrientation, 4);
    EXPECT_EQ(player->targetIOSGraphics, -1);
    EXPECT_EQ(player->accelerometerFrequency, 60);
    EXPECT_TRUE(player->enableHWStatistics);
    EXPECT_TRUE(player->GetAutoRotationAllowed(3));
    EXPECT_EQ(player->iPhoneBundleIdentifier, "com.Company.ProductName");

    EXPECT_EQ(build->GetLevelPathName(0), "mainData");
    EXPECT_EQ(build->GetLevelCount(), 1);
    EXPECT_EQ(build->GetVersion(), kSerializedFileEngineVersion);
    EXPECT_TRUE(build->usesOnMouseEvents);

    ASSERT_EQ(quality->GetLevels().size(), 6u);
    EXPECT_EQ(quality->GetCurrentIndex(), 3);
    // The level at the current index 3, checked by name so that a changed order of levels is
    // noticed.
    EXPECT_EQ(quality->GetLevels()[3].name, "Good");
    EXPECT_EQ(quality->GetCurrentShadowDistance(), 40.0f);

    Object::DestroyImmediate(player);
    Object::DestroyImmediate(build);
    Object::DestroyImmediate(quality);
}

TEST_F(SettingsData, ChangedSettingsSurviveTheRoundTrip)
{
    DataFolderBuilder builder;
    auto* player = builder.Create<PlayerSettings>("mainData");
    auto* build = builder.Create<BuildSettings>("mainData");
    auto* quality = builder.Create<QualitySettings>("mainData");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(quality, nullptr);
    player->companyName = "Dice Works";
    player->productName = "Dungeon Dice";
    // 9000 lies outside the accepted values, as do the 5 for the rendering path and the 5 for
    // antiAliasing below. They are expected back as 4, 2 and 4, because ReadManager has the values
    // checked after reading.
    player->targetIOSGraphics = 9000;
    player->m_RenderingPath = 5;
    player->allowedAutorotateToPortrait = false;
    build->levels = {"Assets/Scenes/Base.scene", "Assets/Scenes/Map.scene", "Assets/Scenes/Battle.scene"};
    build->isDebugBuild = false;
    build->runtimeClassHashes.pairs = {{129, 0x12345678u}};
    build->SetVersion("4.6.6f2");
    quality->Reset();
    // Cutting the list to two leaves 0 and 1 as the only valid quality indices.
    quality->GetLevels().resize(2);
    quality->GetLevels()[1].antiAliasing = 5;
    quality->GetLevels()[1].name = "Phone";
    // Saved before the managers are read, because reading the quality settings takes the current
    // level from the preferences. The 7 has to come down to 1, the last of the two levels.
    m_Preferences.SetInt(QualitySettings::kPreferenceKey, 7);

    std::string folder = DataFolder("changed");
    ASSERT_TRUE(builder.WriteFolder(folder));
    ASSERT_TRUE(Open(folder));
    PlayerSettings* readPlayer = ReadManager<PlayerSettings>(m_File);
    BuildSettings* readBuild = ReadManager<BuildSettings>(m_File);
    QualitySettings* readQuality = ReadManager<QualitySettings>(m_File);
    ASSERT_NE(readPlayer, nullptr);
    ASSERT_NE(readBuild, nullptr);
    ASSERT_NE(readQuality, nullptr);

    EXPECT_EQ(readPlayer->companyName, "Dice Works");
    EXPECT_EQ(readPlayer->productName, "Dungeon Dice");
    EXPECT_EQ(readPlayer->targetIOSGraphics, 4);
    EXPECT_EQ(readPlayer->m_RenderingPath, 2);
    // Index 0 is the portrait switch that was turned off above.
    EXPECT_FALSE(readPlayer->GetAutoRotationAllowed(0));

    EXPECT_EQ(readBuild->GetLevelCount(), 3);
    // Level 0 is stored in mainData itself, so the numbers in the file names run one behind the
    // index: level 2 is level1.
    EXPECT_EQ(readBuild->GetLevelPathName(2), "level1");
    // The lookup ignores case, folder and extension: battle finds Assets/Scenes/Battle.scene.
    EXPECT_EQ(readBuild->GetLevelIndexByName("battle"), 2);
    EXPECT_EQ(readBuild->GetLevelName(1), "Map");
    EXPECT_FALSE(readBuild->isDebugBuild);
    ASSERT_EQ(readBuild->runtimeClassHashes.pairs.size(), 1u);
    EXPECT_EQ(readBuild->runtimeClassHashes.pairs[0].second, 0x12345678u);
    EXPECT_EQ(readBuild->GetIntVersion(), 0x04668002u);

    ASSERT_EQ(readQuality->GetLevels().size(), 2u);
    EXPECT_EQ(readQuality->GetLevels()[1].name, "Phone");
    EXPECT_EQ(readQuality->GetLevels()[1].antiAliasing, 4);
    EXPECT_EQ(readQuality->GetCurrentIndex(), 1);  // the saved 7 is beyond the last level

    // ReadManager leaves the objects to its caller, so they are destroyed here.
    Object::DestroyImmediate(readPlayer);
    Object::DestroyImmediate(readBuild);
    Object::DestroyImmediate(readQuality);
}

TEST_F(SettingsData, AccessorsAnswerNullForStandInsAndEmptySlots)
{
    // One row for each manager: its slot in the table, a function that makes an object bearing its
    // class id, and a check whether the accessor finds a manager. The accessors differ in return
    // type, so the lambdas reduce them to a bool.
    struct Slot
    {
        int slot;
        Object* (*produceStandIn)(MemoryLabel, ObjectCreationMode);
        bool (*found)();
    };
    const Slot slots[] = {
        {kPlayerSettingsSlot, &ProduceStandInGlobalManager<PlayerSettings::kClassID>, [] { return GetPlayerSettingsPtr() != nullptr; }},
        {kBuildSettingsSlot, &ProduceStandInGlobalManager<BuildSettings::kClassID>, [] { return GetBuildSettingsPtr() != nullptr; }},
        {kQualitySettingsSlot, &ProduceStandInGlobalManager<QualitySettings::kClassID>, [] { return GetQualitySettingsPtr() != nullptr; }},
    };
    for (const Slot& s : slots)
    {
        // Remembered and put back at the end of the round, so tests that run later find the table
        // as it was.
        Object* previous = GetManagerTable().GetManagerIfExists(s.slot);
        Object* standIn = s.produceStandIn(kMemBaseObject, kCreateObjectDefault);
        GetManagerTable().SetManager(s.slot, standIn);
        // The slot is not empty now, but its object is not the real settings class. The accessor
        // must answer null here, since using the object through the settings type would read
        // members it does not have.
        EXPECT_FALSE(s.found()) << s.slot;
        GetManagerTable().SetManager(s.slot, nullptr);
        EXPECT_FALSE(s.found()) << s.slot;
        // Deleted only after the slot was emptied, so the table never points at freed memory.
        TEVLO_DELETE(standIn, kMemBaseObject);
        GetManagerTable().SetManager(s.slot, previous);
    }
}
