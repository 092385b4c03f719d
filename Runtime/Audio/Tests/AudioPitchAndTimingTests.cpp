/*
 * Checks the pitch, start time, end and stream handling of audio sources by looking at single
 * frames of the captured output. Time moves on as frames are captured, at 44100 a second, so a
 * test can state the exact index at which a sound starts or stops. Play takes effect on the
 * source, the manager's update then brings the source and its channels into step, and Capture runs
 * the mixer. The expected indexes therefore depend on where the clock stood when a capture began.
 */
#include <cmath>
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using AudioPitchTest = AudioTest;
using AudioTimingTest = AudioTest;

TEST_F(AudioPitchTest, PitchAndClipRateSetTheFrequency)
{
    // The expected frequency is 1000 Hz times the pitch. The clip's own rate must cancel out: a
    // 22050 Hz clip at pitch 2 gives 2000 Hz, just as a 44100 Hz clip does.
    struct Case
    {
        float pitch;
        int clipRate;
        double expected;
    };
    const Case cases[] = {{0.5f, 44100, 500.0}, {1.0f, 44100, 1000.0}, {2.0f, 44100, 2000.0}, {1.0f, 22050, 1000.0}, {2.0f, 22050, 2000.0}};
    for (const Case& c : cases)
    {
        // As many frames as the rate make a clip of one second. At pitch 2 it lasts half a second,
        // so the loop is needed to fill the capture.
        AudioClip& clip = Tone(c.clipRate, false, c.clipRate);
        EXPECT_EQ(clip.GetFrequency(), c.clipRate);
        AudioSource& source = MakeSource("Speaker", &clip);
        source.SetLoop(true);
        source.SetPitch(c.pitch);
        source.Play();
        manager->Update();
        const std::vector<float> out = Capture(44100);
        // For 1000 Hz the search covers 970 to 1030 Hz in steps of 0.5 Hz, and the result may be 5
        // Hz off.
        const double peak = PeakFrequency(out, 0, 0, 44100, c.expected * 0.97, c.expected * 1.03, c.expected * 0.0005);
        EXPECT_NEAR(peak, c.expected, c.expected * 0.005) << "pitch " << c.pitch << " clip rate " << c.clipRate;
        source.Stop(true);
    }
}

// A movie's sound plays with a pitch of 0..3 only; another clip takes any.
TEST_F(AudioPitchTest, AMovieClipsPitchIsHeldToZeroToThree)
{
    auto* movie = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    movie->InitStream(nullptr, true, true, false, 0);
    ASSERT_TRUE(movie->IsMovieClip());
    AudioSource& source = MakeSource("Projector", movie);
    AudioClip& tone = Tone();
    AudioSource& other = MakeSource("Speaker", &tone);
    // Each row holds the pitch that is set, the pitch the movie's source keeps and the pitch the
    // other source keeps.
    const float cases[][3] = {{5.0f, 3.0f, 5.0f}, {-1.0f, 0.0f, -1.0f}, {2.5f, 2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        source.SetPitch(c[0]);
        other.SetPitch(c[0]);
        EXPECT_EQ(source.GetPitch(), c[1]) << c[0];
        EXPECT_EQ(other.GetPitch(), c[2]) << c[0];
    }
    // The source lets go of the clip before it is destroyed, so it isn't left pointing at a dead
    // object. The test produced the movie clip itself and so destroys it itself.
    source.SetClip(nullptr);
    Object::DestroyImmediate(movie);
}

TEST_F(AudioPitchTest, NonFinitePitchIsRefused)
{
    AudioClip& clip = Tone();
    AudioSource& source = MakeSource("Speaker", &clip);
    // A value other than 1, so that a refused call can be told from one that resets the pitch.
    source.SetPitch(1.5f);
    LogCapture log;
    source.SetPitch(INFINITY);
    source.SetPitch(-INFINITY);
    source.SetPitch(std::nanf(""));
    EXPECT_EQ(source.GetPitch(), 1.5f);
    // Take also empties the log, which the last check of this test relies on.
    const std::vector<std::string> messages = log.Take();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
    EXPECT_EQ(messages[2], "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
    // The other setters refuse NaN without a word and keep their values.
    source.SetVolume(0.25f);
    source.SetVolume(std::nanf(""));
    source.SetPan(std::nanf(""));
    source.SetMinDistance(std::nanf(""));
    source.SetMaxDistance(INFINITY);
    source.SetDopplerLevel(std::nanf(""));
    source.SetConeOutsideVolume(std::nanf(""));
    // The volume keeps the 0.25 set above; the others keep what the source had from the start,
    // since no valid value was set here.
    EXPECT_EQ(source.GetVolume(), 0.25f);
    EXPECT_EQ(source.GetPan(), 0.0f);
    EXPECT_EQ(source.GetMinDistance(), 1.0f);
    EXPECT_EQ(source.GetMaxDistance(), 500.0f);
    EXPECT_EQ(source.GetDopplerLevel(), 1.0f);
    EXPECT_EQ(source.GetConeOutsideVolume(), 1.0f);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(AudioTimingTest, DelayedStartWhilePausedLandsOnTheClockShiftedByThePause)
{
    AudioClip& clip = Tone(4410);
    AudioSource& source = MakeSource("Speaker", &clip);
    // Moves the clock off its starting point, so a delay counted from the request differs from one
    // counted from zero.
    Capture(777);
    manager->SetPause(true);
    // A negative time is a delay from now: half a second, or 22050 frames.
    source.Play(-0.5);
    manager->Update();
    const uint64_t requested = Clock();
    EXPECT_TRUE(source.HasScheduledStart());
    uint64_t delay = 0;
    source.GetMainChannel().GetDelay(&delay);
    EXPECT_EQ(delay, requested + 22050);
    // Paused: nothing at all, however long.
    const std::vector<float> paused = Capture(30000);
    EXPECT_EQ(FirstNonZeroFrame(paused), -1);
    const uint64_t resumedAt = Clock();
    manager->SetPause(false);
    manager->Update();
    // Only the frames captured during the pause count, not the 777 before it.
    EXPECT_EQ(manager->GetPausedDSPTime(), 30000u);
    const std::vector<float> out = Capture(30000);
    // 22050 frames after the request, 30000 frames of pause later; the
    // tone's first sample is sin(0).
    const long expected = long(requested + 22050 + 30000 - resumedAt) + 1;
    EXPECT_EQ(FirstNonZeroFrame(out), expected);
    // The clip starts one frame before expected, so its last frame is expected - 1 + 4409.
    EXPECT_EQ(LastNonZeroFrame(out), expected + 4410 - 2);
}

TEST_F(AudioTimingTest, AbsoluteStartTimeExcludesPauses)
{
    AudioClip& clip = Tone(4410);
    AudioSource& source = MakeSource("Speaker", &clip);
    manager->SetPause(true);
    Capture(1000);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPausedDSPTime(), 1000u);
    // A positive time is a point on the clock, not a delay.
    source.Play(0.5);
    manager->Update();
    // Half a second on the clock without pauses: 22050 + 1000.
    const uint64_t now = Clock();
    const std::vector<float> out = Capture(30000);
    // Indexes in the capture count from now, so it is subtracted. With the clock at 1000 the tone
    // starts at 22050 and is first heard at 22051.
    EXPECT_EQ(FirstNonZeroFrame(out), long(22050 + 1000 - now) + 1);
}

TEST_F(AudioTimingTest, ScheduledStartsThatAreNotFiniteStartAtOnce)
{
    AudioClip& clip = Tone(4410);
    for (double time : {double(NAN), double(INFINITY), -double(INFINITY), -1e300, 1e300})
    {
        AudioSource& source = MakeSource("Speaker", &clip);
        LogCapture log;
        source.Play(time);
        manager->Update();
        const std::vector<float> out = Capture(2000);
        // The huge finite times are taken as real schedules, so nothing sounds within 2000 frames.
        // The others start on frame 0, where the sine is still zero, and are heard from frame 1.
        if (std::isfinite(time))
            EXPECT_EQ(FirstNonZeroFrame(out), -1) << time;
        else
        {
            EXPECT_EQ(FirstNonZeroFrame(out), 1) << time;
            EXPECT_TRUE(log.Contains("not a finite number")) << time;
        }
        // Also drops a start that is still pending, so it can't reach into the next round.
        source.Stop(true);
    }
}

TEST_F(AudioTimingTest, ShortClipEndsOnItsLastSampleAndTheSourceNotices)
{
    // A constant level makes the first and last samples non-zero, so both ends show exactly: 11025
    // frames fill indexes 0 to 11024.
    AudioClip& clip = MakeClip(std::vector<float>(11025, 0.25f));
    EXPECT_FLOAT_EQ(clip.GetLength(), 0.25f);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.Play();
    manager->Update();
    EXPECT_TRUE(source.IsPlaying());
    const std::vector<float> out = Capture(12000);
    EXPECT_EQ(FirstNonZeroFrame(out), 0);
    EXPECT_EQ(LastNonZeroFrame(out), 11024);
    bool playing = true;
    // The mixer has already ended the channel, but the source holds the stale handle until the
    // next update clears it.
    EXPECT_EQ(source.GetMainChannel().IsPlaying(&playing), kAudioKitErrInvalidHandle);
    manager->Update();
    EXPECT_TRUE(source.GetMainChannel().IsNull());
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioTimingTest, PlayTwiceRestartsTheMainChannelAndKeepsOneShots)
{
    AudioClip& clip = Tone(44100);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(clip, 0.5f);
    manager->Update();
    const AudioKitChannel first = source.GetMainChannel();
    source.Play();
    manager->Update();
    // A restart gets a new channel, so the handle saved earlier no longer matches.
    EXPECT_NE(source.GetMainChannel(), first);
    ASSERT_EQ(source.GetOneShots().size(), 1u);
    // A one-shot follows later volume changes with its own scale.
    source.SetVolume(0.8f);
    float volume = 0.0f;
    source.GetOneShots()[0]->channel.GetVolume(&volume);
    // 0.8 * 0.5 = 0.4, and it reaches the playing channel without an update in between.
    EXPECT_FLOAT_EQ(volume, 0.4f);
    source.SetVolume(1.0f);
    source.GetOneShots()[0]->channel.GetVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    // False ends the main channel only; true ends the one-shots as well.
    source.Stop(false);
    EXPECT_EQ(source.GetOneShots().size(), 1u);
    source.Stop(true);
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_EQ(FirstNonZeroFrame(Capture(2048)), -1);
}

TEST_F(AudioTimingTest, StreamedClipPlaysGaplessAcrossItsBuffers)
{
    // Two seconds streamed from Ogg Vorbis data in memory: the stream
    // buffer is refilled many times while it plays.
    const std::vector<float> tone = GenerateTone(440.0, kMinus6dB, 88200);
    AudioClip& clip = MakeClip(tone, 1, 44100, GeneratedClipFormat::kOggVorbis, kAudioClipStream);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 1u);
    EXPECT_FALSE(clip.GetAudioData().empty());
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetPitch(1.25f);
    source.Play();
    manager->Update();
    const std::vector<float> out = Capture(66000);
    // The steepest step of a sine is 2 * pi * frequency / rate * peak. At pitch 1.25 the tone is
    // 550 Hz, which gives about 0.039 per frame. A gap or a repeated buffer could jump far more
    // than the 30 % margin allows.
    const double maxStep = 2.0 * 3.14159265 * 440.0 * 1.25 / 44100.0 * kMinus6dB;
    EXPECT_LT(LargestStep(out, 0, 66000), maxStep * 1.3);
    EXPECT_NEAR(ChannelRms(out, 0, 1000, 64000), kMinus6dB / std::sqrt(2.0), 0.01);
    // 88200 frames at 1.25 take 70560 output frames.
    const std::vector<float> rest = Capture(10000);
    // The second capture carries on at frame 66000, so the end should lie near index 4560.
    EXPECT_NEAR(double(LastNonZeroFrame(rest)), 70560.0 - 66000.0, 3.0);
}

TEST_F(AudioTimingTest, StreamInstancesAreReusedOnceFree)
{
    AudioClip& clip = MakeClip(GenerateTone(440.0, 0.5, 4410), 1, 44100, GeneratedClipFormat::kOggVorbis, kAudioClipStream);
    AudioSource& a = MakeSource("A", &clip);
    AudioSource& b = MakeSource("B", &clip);
    a.Play();
    b.Play();
    manager->Update();
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2u);
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
    // Both end; the next play takes the first instance and tells A.
    Capture(8820);
    a.Play();
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2u);
    AudioSource& c = MakeSource("C", &clip);
    c.Play();
    manager->Update();
    // A and C now play at once with the count still at 2, so both took instances left by the
    // sounds that ended.
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2u);
    EXPECT_TRUE(b.GetMainChannel().IsNull());
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(c.IsPlaying());
}

TEST_F(AudioTimingTest, CompressedAndDecodedClipsDropTheirData)
{
    AudioClip& decoded = MakeClip(GenerateTone(440.0, 0.5, 4410), 1, 44100, GeneratedClipFormat::kOggVorbis, kAudioClipDecompressOnLoad);
    EXPECT_TRUE(decoded.GetAudioData().empty());
    EXPECT_EQ(decoded.GetType(), kAudioTypeOGGVorbis);
    // WAV data "compressed in memory" is a compressed sample; Vorbis data
    // the same way is a stream from memory that keeps its bytes.
    AudioClip& compressed = MakeClip(GenerateTone(440.0, 0.5, 4410), 1, 44100, GeneratedClipFormat::kWav16, kAudioClipCompressedInMemory);
    EXPECT_TRUE(compressed.GetAudioData().empty());
    EXPECT_EQ(compressed.GetStreamInstanceCount(), 0u);
    AudioClip& stream = MakeClip(GenerateTone(440.0, 0.5, 4410), 1, 44100, GeneratedClipFormat::kOggVorbis, kAudioClipCompressedInMemory);
    EXPECT_FALSE(stream.GetAudioData().empty());
    EXPECT_EQ(stream.GetStreamInstanceCount(), 1u);
    // With or without its bytes, each clip must still be playable. A peak of 0.5 has an RMS of
    // about 0.35, well above the limit of 0.2.
    for (AudioClip* clip : {&decoded, &compressed, &stream})
    {
        AudioSource& source = MakeSource("Speaker", clip);
        source.Play();
        manager->Update();
        EXPECT_GT(ChannelRms(Capture(2048), 0, 0, 2048), 0.2);
        source.Stop(true);
    }
}
} // namespace
