// Clips made from downloads through the audio module, as a script's
// WWW.audioClip and GetAudioClip reach it. The download here is the test's
// own: its bytes arrive when the test says, through the same access table
// the web requests fill, so a clip can be asked for while half of them have
// come.
#include <sndfile.h>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/AudioKit/Tests/AudioKitTestModules.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Player/WebDownloadAccess.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// A download as the clip sees it: a URL, the bytes so far, a declared
// length and whether the transfer has ended.
struct FakeDownload
{
    std::string url;
    std::vector<uint8_t> bytes;
    uint64_t declared = 0;
    bool done = false;
    int references = 1;
    std::mutex lock;

    // The next `count` bytes of `whole` arrive; the last ones end it.
    void Arrive(const std::vector<uint8_t>& whole, size_t count)
    {
        std::lock_guard<std::mutex> guard(lock);
        const size_t end = std::min(whole.size(), bytes.size() + count);
        bytes.assign(whole.begin(), whole.begin() + ptrdiff_t(end));
        declared = whole.size();
        done = end == whole.size();
    }
};

FakeDownload* Fake(WWW* download) { return reinterpret_cast<FakeDownload*>(download); }
WWW* AsWWW(FakeDownload& fake) { return reinterpret_cast<WWW*>(&fake); }

WebDownloadAccess FakeAccess()
{
    WebDownloadAccess access;
    access.retain = [](WWW* d) { ++Fake(d)->references; };
    access.release = [](WWW* d) { --Fake(d)->references; };
    access.lockData = [](WWW* d) { Fake(d)->lock.lock(); };
    access.unlockData = [](WWW* d) { Fake(d)->lock.unlock(); };
    access.data = [](WWW* d) { return Fake(d)->bytes.empty() ? static_cast<const uint8_t*>(nullptr) : Fake(d)->bytes.data(); };
    access.size = [](WWW* d) { return uint64_t(Fake(d)->bytes.size()); };
    access.expectedSize = [](WWW* d) { return Fake(d)->declared; };
    access.isDownloadingDone = [](WWW* d) { return Fake(d)->done; };
    access.url = [](WWW* d) { return Fake(d)->url.c_str(); };
    return access;
}

class AudioWebClipTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        m_Saved = GetWebDownloadAccess();
        SetWebDownloadAccess(FakeAccess());
    }
    void TearDown() override
    {
        AudioTest::TearDown();
        SetWebDownloadAccess(m_Saved);
    }
    // The module's clip of `download`, kept for the fixture to destroy.
    AudioClip* ClipOf(FakeDownload& download, bool stream, int type = 0, bool compressed = false)
    {
        AudioClip* clip = GetAudioInterface()->CreateAudioClip(AsWWW(download), false, stream, compressed, type);
        if (clip != nullptr)
            clips.push_back(clip);
        return clip;
    }
    // Plays `clip` from the start and gives the left side's RMS over the
    // settled part of `frames` frames.
    double PlayedLevel(AudioClip& clip, uint32_t frames = 8820)
    {
        AudioSource& source = MakeSource("web", &clip);
        source.Play();
        manager->Update();
        const std::vector<float> out = Capture(frames);
        source.Stop(true);
        return ChannelRms(out, 0, frames / 2, frames / 2);
    }

private:
    WebDownloadAccess m_Saved;
};

std::vector<uint8_t> Mp3(const std::vector<float>& samples) { return EncodeWithLibrary(samples, 1, 44100, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III); }
} // namespace

TEST_F(AudioWebClipTest, AWholeDownloadPlaysInEveryFormatItMayCarry)
{
    const std::vector<float> tone = GenerateTone(1000.0, kMinus6dB, 44100);
    const double expected = kMinus6dB / std::sqrt(2.0);
    const struct
    {
        const char* url;
        std::vector<uint8_t> bytes;
        int type; // given by the caller; 0: from the URL
        int kitType;
    } cases[] = {
        {"http://127.0.0.1/sound/tone.wav", EncodeWav16(tone, 1, 44100), 0, kAudioTypeWAV},
        {"http://127.0.0.1/sound/TONE.WAV?v=2#x", EncodeWav16(tone, 1, 44100), 0, kAudioTypeWAV},
        {"http://127.0.0.1/sound/tone.mp3", Mp3(tone), 0, kAudioTypeMPEG},
        {"http://127.0.0.1/sound/tone", EncodeWav16(tone, 1, 44100), kAudioTypeWAV, kAudioTypeWAV},
    };
    // Decoded whole, kept compressed, or streamed.
    const char* kinds[] = {"whole", "compressed", "streamed"};
    for (const auto& c : cases)
        for (int kind = 0; kind < 3; ++kind)
        {
            SCOPED_TRACE(std::string(c.url) + ", " + kinds[kind]);
            FakeDownload download;
            download.url = c.url;
            download.Arrive(c.bytes, c.bytes.size());
            AudioClip* clip = ClipOf(download, kind == 2, c.type, kind == 1);
            ASSERT_NE(clip, nullptr);
            EXPECT_TRUE(clip->IsFromDownload());
            EXPECT_EQ(clip->GetType(), c.kitType);
            EXPECT_EQ(download.references, 2) << "the clip holds the download";
            EXPECT_TRUE(clip->ReadyToPlay());
            EXPECT_EQ(clip->GetFrequency(), 44100);
            EXPECT_EQ(clip->GetChannels(), 1);
            EXPECT_NEAR(ToDecibels(PlayedLevel(*clip)), ToDecibels(expected), 1.0);
            // Played twice: a streamed clip reads the download again.
            EXPECT_NEAR(ToDecibels(PlayedLevel(*clip)), ToDecibels(expected), 1.0);
            Object::DestroyImmediate(clip);
            clips.pop_back();
            EXPECT_EQ(download.references, 1) << "the clip let the download go";
        }
}

TEST_F(AudioWebClipTest, AStreamedClipStartsBeforeItsDownloadEnds)
{
    const std::vector<float> tone = GenerateTone(1000.0, kMinus6dB, 88200);
    const std::vector<uint8_t> wav = EncodeWav16(tone, 1, 44100);
    FakeDownload download;
    download.url = "http://127.0.0.1/sound/long.wav";
    // No byte yet: no sound, for either kind.
    AudioClip* whole = ClipOf(download, false);
    AudioClip* streamed = ClipOf(download, true);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(streamed, nullptr);
    EXPECT_FALSE(whole->ReadyToPlay());
    EXPECT_FALSE(streamed->ReadyToPlay());
    // A third of the bytes: the stream plays them, the whole clip waits.
    download.Arrive(wav, wav.size() / 3);
    EXPECT_FALSE(whole->ReadyToPlay());
    ASSERT_TRUE(streamed->ReadyToPlay());
    // The whole length, to the last frame, before the rest has come.
    EXPECT_EQ(streamed->GetLength(), 2.0f);
    AudioSource& source = MakeSource("stream", streamed);
    source.Play();
    manager->Update();
    const std::vector<float> early = Capture(8820);
    EXPECT_NEAR(ToDecibels(ChannelRms(early, 0, 4410, 4410)), ToDecibels(kMinus6dB / std::sqrt(2.0)), 1.0);
    // Past the bytes that have come the stream waits in silence, still
    // playing, and goes on once the rest arrives.
    const std::vector<float> starved = Capture(44100);
    EXPECT_LT(ChannelRms(starved, 0, 44100 - 4410, 4410), 1e-4);
    EXPECT_TRUE(source.IsPlaying());
    download.Arrive(wav, wav.size());
    manager->Update();
    const std::vector<float> rest = Capture(8820);
    EXPECT_NEAR(ToDecibels(ChannelRms(rest, 0, 4410, 4410)), ToDecibels(kMinus6dB / std::sqrt(2.0)), 1.0);
    source.Stop(true);
    // Now whole, the other clip plays too.
    EXPECT_TRUE(whole->ReadyToPlay());
    EXPECT_NEAR(ToDecibels(PlayedLevel(*whole)), ToDecibels(kMinus6dB / std::sqrt(2.0)), 1.0);
}

TEST_F(AudioWebClipTest, AClipThatCannotBeMadeIsRefusedWithItsError)
{
    const struct
    {
        const char* url;
        bool stream;
        int type;
        std::string error;
    } cases[] = {
        {"http://127.0.0.1/sound/tone", false, 0, "Unable to determine the audio type from the URL (http://127.0.0.1/sound/tone) . Please specify the type."},
        {"http://127.0.0.1/sound.wav/", false, 0, "Unable to determine the audio type from the URL (http://127.0.0.1/sound.wav/) . Please specify the type."},
        {"http://127.0.0.1/tune.xm", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://127.0.0.1/tune.bin", true, kAudioTypeMOD, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://127.0.0.1/music.OGG", false, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://127.0.0.1/music.ogg", true, 0, "Streaming of 'ogg' on this platform is not supported"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        FakeDownload download;
        download.url = c.url;
        LogCapture log;
        EXPECT_EQ(ClipOf(download, c.stream, c.type), nullptr);
        EXPECT_TRUE(log.Contains(c.error)) << log.AllText();
        EXPECT_EQ(download.references, 1) << "nothing holds the download";
    }
    // A tracker module that is not streamed is accepted, and plays once the
    // whole of it has come; bytes that only claim to be one never play.
    for (TestModuleFormat format : kTestModuleFormats)
    {
        const std::vector<uint8_t> module = BuildTestModule(format);
        FakeDownload tune;
        tune.url = std::string("http://127.0.0.1/tune.") + TestModuleExtension(format);
        SCOPED_TRACE(tune.url);
        LogCapture log;
        AudioClip* clip = ClipOf(tune, false);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetType(), TestModuleSoundType(format));
        EXPECT_FALSE(log.Contains("Tracker files")) << log.AllText();
        tune.Arrive(module, module.size() / 2);
        EXPECT_FALSE(clip->ReadyToPlay());
        tune.Arrive(module, module.size());
        ASSERT_TRUE(clip->ReadyToPlay());
        EXPECT_EQ(clip->GetChannels(), 2);
        EXPECT_NEAR(clip->GetLength(), kTestModuleSeconds, 0.001);
        EXPECT_GT(PlayedLevel(*clip), 0.02);
    }
    {
        FakeDownload tune;
        tune.url = "http://127.0.0.1/tune.xm";
        tune.Arrive(std::vector<uint8_t>(5000, 0x5A), 5000);
        AudioClip* clip = ClipOf(tune, false);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetType(), kAudioTypeXM);
        EXPECT_FALSE(clip->ReadyToPlay());
    }
    // Bytes that are no sound: a clip, but never a sound to play.
    FakeDownload noise;
    noise.url = "http://127.0.0.1/sound/noise.wav";
    noise.Arrive(std::vector<uint8_t>(5000, 0x5A), 5000);
    AudioClip* clip = ClipOf(noise, false);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->ReadyToPlay());
    EXPECT_EQ(clip->GetLength(), 0.0f);
}
