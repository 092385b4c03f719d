// Tracker module clips as a game gets them: written into the data by the
// data builder, read back and played through a source into the capture
// buffer.
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/AudioKit/Tests/AudioKitTestModules.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/ResourceImage.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
std::string TrackerDataFolder(const char* name)
{
    // The root comes from the environment, or is /tmp. mkdir may fail because the root already
    // exists, which does no harm. The process ID keeps test runs side by side apart: process 1234
    // and "tracker" give /tmp/audio-1234-tracker.
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    return folder + "/audio-" + std::to_string(::getpid()) + "-" + name;
}

class AudioTrackerClipTest : public AudioTest
{
};
} // namespace

TEST_F(AudioTrackerClipTest, ModuleClipsFromTheDataPlayTheirSongOnce)
{
    // Adding 0.5 before the cast rounds to the nearest frame instead of cutting off.
    const uint32_t songFrames = uint32_t(kTestModuleSeconds * 44100.0 + 0.5);
    // Every format in every load type, with its type code; and with type 0
    // the kit names the type at load.
    struct Row
    {
        TestModuleFormat format;
        int loadType;
        int type;
    };
    std::vector<Row> rows;
    for (TestModuleFormat format : kTestModuleFormats)
    {
        // Each format gives four rows: three load types with the type code, and one with code 0.
        // Their order matters, since the clips read back are matched to the rows by position.
        for (int loadType : {kAudioClipDecompressOnLoad, kAudioClipCompressedInMemory, kAudioClipStream})
            rows.push_back({format, loadType, TestModuleSoundType(format)});
        rows.push_back({format, kAudioClipCompressedInMemory, 0});
    }
    const std::string folder = TrackerDataFolder("tracker");
    {
        DataFolderBuilder builder;
        for (const Row& row : rows)
        {
            const std::vector<uint8_t> module = BuildTestModule(row.format);
            const std::string name = std::string(TestModuleExtension(row.format)) + " " + std::to_string(row.loadType) + " " + std::to_string(row.type);
            ASSERT_NE(AddEncodedClip(builder, "sharedassets0.assets", name, ByteVector(module.begin(), module.end()), row.type, row.loadType, false), nullptr);
        }
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    SerializedFile assets;
    ASSERT_TRUE(assets.InitializeRead(folder + "/sharedassets0.assets", ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0));
    size_t index = 0;
    for (const SerializedObjectInfo& info : assets.GetObjects())
    {
        // Other objects in the file are passed over without advancing the index, so it counts
        // clips alone.
        if (assets.GetClassIDOfObject(info.localIdentifier) != AudioClip::kClassID)
            continue;
        ASSERT_LT(index, rows.size());
        const Row& row = rows[index++];
        Object* object = nullptr;
        assets.ReadObject(info.localIdentifier, 0, kCreateObjectDefault, false, nullptr, object);
        ASSERT_NE(object, nullptr);
        auto* clip = static_cast<AudioClip*>(object);
        // Listed at once, so TearDown destroys the clip even if a later ASSERT ends the test.
        clips.push_back(clip);
        clip->AwakeFromLoad(kDidLoadFromDisk);
        SCOPED_TRACE(clip->GetName());
        ASSERT_NE(clip->GetSound(), nullptr);
        // What the kit decoded, read back into the clip.
        EXPECT_EQ(clip->GetType(), TestModuleSoundType(row.format));
        EXPECT_EQ(clip->GetChannels(), 2);
        EXPECT_EQ(clip->GetFrequency(), 44100);
        EXPECT_NEAR(clip->GetLength(), kTestModuleSeconds, 0.001);

        AudioSource& source = MakeSource("Speaker", clip);
        source.Play();
        manager->Update();
        const std::vector<float> out = Capture(songFrames + 4410);
        // The measured window runs from frame 441 to songFrames - 3969, clear of both the start
        // and the end of the song. The 4410 extra frames captured show that it falls silent, with
        // 441 frames, or 10 ms, of tolerance.
        const size_t body = songFrames - 4410;
        EXPECT_GT(ChannelRms(out, 0, 441, body), 0.02);
        EXPECT_GT(ChannelRms(out, 1, 441, body), 0.02);
        EXPECT_NEAR(double(LastNonZeroFrame(out)), double(songFrames), 441.0);
        manager->Update();
        EXPECT_FALSE(source.IsPlaying()) << "played once";

        // Played again from the start, as a second play of the same clip.
        source.Play();
        manager->Update();
        EXPECT_GT(ChannelRms(Capture(8820), 0, 441, 8000), 0.02);
        source.Stop(true);
    }
    // The loop would simply end early if clips were missing from the file; this check catches
    // that.
    EXPECT_EQ(index, rows.size());
}
