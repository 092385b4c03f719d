// Lightmap settings and light-probe groups: appending under the limit,
// bounded texture-id lookups, and a scene written by the data builder.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/LightProbeGroup.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

using namespace texturetest;

namespace
{
// Makes `count` entries that share one texture, or hold none, with the other fields at their
// defaults.
std::vector<LightmapData> Lightmaps(size_t count, Texture2D* texture = nullptr)
{
    std::vector<LightmapData> data(count);
    for (LightmapData& d : data)
        d.m_Lightmap = PPtr<Texture2D>(texture);
    return data;
}
} // namespace

TEST(LightmapSettings, AppendingStopsAtTheLimitWithItsMessage)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    struct Case
    {
        size_t existing, extra, expected;
        const char* message;
    };
    // With 250 entries there is room for 254 - 250 = 4 of the 10. A list of 260 is already over
    // the limit: it is not cut back, and its room counts as 0 rather than -6.
    const Case cases[] = {
        {3, 2, 5, nullptr},
        {250, 10, 254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps."},
        {254, 1, 254, "Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps."},
        {260, 3, 260, "Appending only 0 lightmaps."},
    };
    for (const Case& c : cases)
    {
        LightmapSettings* settings = objects.Make<LightmapSettings>();
        // Setting a list applies no limit, which is how the last case gets its 260 entries.
        settings->SetLightmaps(Lightmaps(c.existing));
        LogCapture log;
        settings->AppendLightmaps(Lightmaps(c.extra));
        EXPECT_EQ(settings->GetLightmaps().size(), c.expected) << c.existing;
        EXPECT_EQ(settings->GetLightmapCount(), int(c.expected));
        if (c.message == nullptr)
            EXPECT_EQ(log.Count(), 0u);
        else
            EXPECT_TRUE(log.Contains(c.message)) << c.existing;
    }
}

TEST(LightmapSettings, TextureIDsAreBoundedByTheCountAndUnresolvedOnesAreZero)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    // Both entries can use the same texture because the lookups differ in which field holds it.
    Texture2D* lightmap = objects.Make2D(4, 4, kTexFormatRGBA32);
    LightmapSettings* settings = objects.Make<LightmapSettings>();
    std::vector<LightmapData> data = Lightmaps(2, lightmap);
    data[1].m_Lightmap.SetInstanceID(987654); // never loaded
    data[1].m_IndirectLightmap = PPtr<Texture2D>(lightmap);
    settings->SetLightmaps(data);
    // The first argument is the entry; the second takes 0 for the lightmap and 1 for the indirect
    // one. Entry 0 has no indirect texture and entry 1 has an ID that resolves to nothing, and
    // both give 0.
    EXPECT_EQ(settings->GetLightmapTextureID(0, 0), lightmap->GetTextureID());
    EXPECT_EQ(settings->GetLightmapTextureID(0, 1), 0);
    EXPECT_EQ(settings->GetLightmapTextureID(1, 0), 0);
    EXPECT_EQ(settings->GetLightmapTextureID(1, 1), lightmap->GetTextureID());
    // Indices from renderers' files beyond the list, or negative.
    for (int index : {2, 253, 254, -1})
        EXPECT_EQ(settings->GetLightmapTextureID(index, 0), 0) << index;
    // The second argument is bounded as well: entry 0 exists, but 3 selects none of its textures.
    EXPECT_EQ(settings->GetLightmapTextureID(0, 3), 0);
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
    // An ID that names no loaded object reads back as null, the same as no ID.
    settings->SetLightProbesInstanceID(123456);
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
}

TEST(LightmapSettings, AResourceImageReadPassesOverTheListAndKeepsIt)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    // The source keeps an empty list, so its stream holds a count of 0 and no entries, which makes
    // the count easy to find from the end.
    LightmapSettings* source = objects.Make<LightmapSettings>();
    source->SetLightmapsMode(1);
    source->SetBakedColorSpace(1);
    source->SetUseDualLightmapsInForward(true);
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    source->Transfer(write);
    // The writer has to be completed before the size of the bytes is used.
    write.GetCachedWriter().CompleteWriting();
    // The empty list's count is followed by the mode, the colour space and
    // the flag with its alignment; in image mode an offset follows the count.
    ASSERT_GE(bytes.size(), 16u);
    // The tail is 4 bytes of mode, 4 of colour space and 4 of flag with padding, 12 in all, so the
    // count is the 4 bytes before it. In a stream of 16 bytes the count would be at 0 and the tail
    // at 4.
    const size_t afterCount = bytes.size() - 12;
    const int32_t count = 3, offset = 64;
    // The count now claims three entries and the offset is put right behind it, with no entry data
    // in the stream. A reader that took the array as inline data would eat the mode and run past
    // the end.
    std::memcpy(&bytes[afterCount - 4], &count, 4);
    bytes.insert(bytes.begin() + std::ptrdiff_t(afterCount), reinterpret_cast<const UInt8*>(&offset),
                 reinterpret_cast<const UInt8*>(&offset) + 4);

    LightmapSettings* settings = objects.Make<LightmapSettings>();
    // These two entries are what the read must leave alone; neither the 0 written nor the 3
    // claimed could be mistaken for them.
    settings->SetLightmaps(Lightmaps(2));
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    // The length is taken after the insertion, so it includes the four added bytes.
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    read.GetCachedReader().SetActiveResourceImage(kResourceImageResource);
    settings->Transfer(read);
    // Image mode is switched off in the course of the transfer, so the fields behind the list are
    // read normally.
    EXPECT_FALSE(read.GetCachedReader().IsInResourceImageMode());
    // Ending exactly at the size shows that the offset was consumed and that no entries were
    // looked for.
    EXPECT_EQ(read.GetCachedReader().EndRead(), bytes.size());
    EXPECT_EQ(settings->GetLightmaps().size(), 2u);
    EXPECT_EQ(settings->GetLightmapsMode(), 1);
    EXPECT_EQ(settings->GetBakedColorSpace(), 1);
    EXPECT_TRUE(settings->GetUseDualLightmapsInForwardFlag());
}

// The flag is kept through mode changes, and the getter combines it with the mode: it is false in
// mode 0, true again in mode 1 without being set anew, and false in mode 2.
TEST(LightmapSettings, DualLightmapsInForwardOnlyInDualMode)
{
    TextureObjects objects;
    LightmapSettings* settings = objects.Make<LightmapSettings>();
    EXPECT_EQ(settings->GetLightmapsMode(), 1);
    settings->SetUseDualLightmapsInForward(true);
    for (int mode : {0, 1, 2})
    {
        settings->SetLightmapsMode(mode);
        EXPECT_EQ(settings->UseDualLightmapsInForward(), mode == 1) << mode;
    }
}

// AddToManager is called while the group is disabled, and the group still does not count as added.
TEST(LightProbeGroup, EnablingChangesOnlyTheFlag)
{
    TextureObjects objects;
    LightProbeGroup* group = objects.Make<LightProbeGroup>();
    EXPECT_TRUE(group->GetEnabled());
    group->SetEnabledFlag(false);
    EXPECT_FALSE(group->GetEnabled());
    group->AddToManager();
    EXPECT_FALSE(group->IsAddedToManager());
}

// A scene's settings reach the loaded lightmaps through the persistent
// manager, and its light-probe group loads enabled.
TEST(LightmapSettings, TheDataBuildersSceneLoadsWithItsLightmaps)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    // The process ID keeps parallel runs apart, and deleting first clears what an earlier run with
    // the same ID may have left.
    const std::string folder = "/tmp/lightmap-data-" + std::to_string(::getpid());
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    // The paths below, such as level0, are relative, so they resolve inside this folder.
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    // These local file IDs are what the loading half needs from the builder's block; with a file
    // name they find the objects again.
    int32_t settingsLocal = 0, groupLocal = 0, checkerLocal = 0;
    {
        DataFolderBuilder builder;
        AddDefaultTextureData(builder);
        Texture2D* checker = nullptr;
        std::vector<int> ids;
        // The checker texture is found by class and then by name among the loaded objects.
        Object::FindAllDerivedObjectIDs(Texture2D::kClassID, &ids, false);
        for (int id : ids)
            if (auto* t = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id)))
                if (std::string(t->GetName()) == "Checker")
                    checker = t;
        ASSERT_NE(checker, nullptr);
        // One lightmap is a real texture and one is null, so that both kinds of reference go
        // through the file. Mode 2 differs from the default of 1, so reading it back proves that
        // it was stored.
        LightmapSettings* settings = AddLightmapSettings(builder, "level0", {checker, nullptr}, 2);
        ASSERT_NE(settings, nullptr);
        Transform* owner = AddSceneGameObject(builder, "level0", "Probes", nullptr);
        ASSERT_NE(owner, nullptr);
        LightProbeGroup* group = AddLightProbeGroup(builder, *owner);
        ASSERT_NE(group, nullptr);
        std::string file;
        // The file name is overwritten by each lookup and not used; the loads below name their
        // files themselves.
        ASSERT_TRUE(builder.GetLocation(settings->GetInstanceID(), file, settingsLocal));
        ASSERT_TRUE(builder.GetLocation(group->GetInstanceID(), file, groupLocal));
        ASSERT_TRUE(builder.GetLocation(checker->GetInstanceID(), file, checkerLocal));
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    // Capturing starts after the build, so the final count covers loading alone.
    LogCapture log;
    auto* settings = InstanceIDToObjectOfClass<LightmapSettings>(manager->GetInstanceIDFromPathAndFileID("level0", settingsLocal));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetLightmapsMode(), 2);
    ASSERT_EQ(settings->GetLightmapCount(), 2);
    auto* checker = InstanceIDToObjectOfClass<Texture2D>(manager->GetInstanceIDFromPathAndFileID(kDefaultTextureFileName, checkerLocal));
    ASSERT_NE(checker, nullptr);
    // The settings are in level0 and the texture in the default texture file, so equal IDs show
    // that the reference across files reached the same object.
    EXPECT_EQ(settings->GetLightmapTextureID(0, 0), checker->GetTextureID());
    EXPECT_EQ(settings->GetLightmapTextureID(1, 0), 0);
    auto* group = InstanceIDToObjectOfClass<LightProbeGroup>(manager->GetInstanceIDFromPathAndFileID("level0", groupLocal));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetEnabled());
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    // The manager goes before the folder it loads from is deleted.
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
    DeleteFileOrDirectory(folder);
}
