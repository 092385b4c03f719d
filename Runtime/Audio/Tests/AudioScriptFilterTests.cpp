/*
 * Checks script audio filters by loudness: a level is measured without the script, then again with
 * it, and the two are compared in decibels. The script's behaviour is steered through the shared
 * ScriptControls, which the fixture resets for each test to a gain of 0.5, so a working filter
 * halves the level. Further tests cover a script on the listener, a script that is itself the
 * sound of a source without a clip, and what remains after the audio system is closed.
 */
#include <cmath>
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class AudioScriptFilterTest : public AudioTest
{
protected:
    // Measures the left channel over the second half of the capture, leaving out whatever happens
    // as playback starts: with 8192 frames, frames 4096 to 8191 count. The source is stopped
    // again, so calls can follow one another; the clip must loop or be long enough to fill the
    // capture.
    double Level(AudioSource& source, uint32_t frames = 8192)
    {
        source.Play();
        manager->Update();
        const std::vector<float> out = Capture(frames);
        source.Stop(true);
        return ChannelRms(out, 0, frames / 2, frames / 2);
    }
};

TEST_F(AudioScriptFilterTest, ScriptRewritesTheSourcesBlocks)
{
    AudioClip& clip = Tone(44100);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetLoop(true);
    const double open = Level(source);
    MonoBehaviour& script = AddScript(source.GetGameObject(), GetFilterScriptClass());
    AudioCustomFilter* filter = AudioCustomFilter::FindForOwner(script);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->GetUnit(), nullptr);
    // Halving the amplitude is a drop of about 6.02 dB, far outside the tolerance of 0.05.
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open * 0.5), 0.05);
    // A stereo output in blocks of 1024 frames hands the script 2048 samples.
    EXPECT_EQ(ScriptControls().lastLength.load(), 2048);
    EXPECT_EQ(ScriptControls().lastChannels.load(), 2);

    // Disabled, the unit is bypassed; enabled again, it filters again.
    script.SetEnabled(false);
    // Taken after the script is disabled. An unchanged count shows that the callback was not run
    // at all, which the level alone could not tell from a callback with gain 1.
    const int calls = ScriptControls().calls.load();
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open), 0.05);
    EXPECT_EQ(ScriptControls().calls.load(), calls);
    script.SetEnabled(true);
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open * 0.5), 0.05);

    // A script that throws passes the block through, and the exception is logged.
    ScriptControls().throws = true;
    LogCapture log;
    // The script raises its exception after it has already scaled the samples, so the full level
    // here means the changed block was thrown away and the input used.
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open), 0.05);
    EXPECT_TRUE(log.Contains("filter failed"));
}

TEST_F(AudioScriptFilterTest, ScriptsWithoutTheCallbackGiveNoUnit)
{
    AudioClip& clip = Tone(44100);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetLoop(true);
    MonoBehaviour& plain = AddScript(source.GetGameObject(), GetPlainScriptClass());
    EXPECT_EQ(plain.GetOrCreateDSP(), nullptr);
    EXPECT_EQ(AudioCustomFilter::FindForOwner(plain), nullptr);
    EXPECT_NEAR(Level(source), kMinus6dB / std::sqrt(2.0), 0.01);
}

TEST_F(AudioScriptFilterTest, ListenerScriptFiltersEverySourceNotBypassingIt)
{
    AudioClip& clip = Tone(44100);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetLoop(true);
    const double open = Level(source);
    AddScript(*ears, GetFilterScriptClass());
    listener->ApplyFilters();
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open * 0.5), 0.05);
    // The script stays enabled on the listener; the source's own flag is enough to bring back the
    // open level.
    source.SetBypassListenerEffects(true);
    EXPECT_NEAR(ToDecibels(Level(source)), ToDecibels(open), 0.05);
}

TEST_F(AudioScriptFilterTest, SourceWithoutAClipPlaysItsScriptFilter)
{
    ScriptControls().generate = true;
    ScriptControls().level = 0.25f;
    GameObject& go = Make("Generator");
    MonoBehaviour& script = AddScript(go, GetFilterScriptClass());
    AudioSource& source = Add<AudioSource>(go);
    source.SetPlayOnAwake(false);
    source.Play();
    manager->Update();
    // The unit is the channel's signal, in 3D: ahead of the listener, at
    // distance 0, centred at equal power.
    std::vector<float> out = Capture(2048);
    // The capture is interleaved, so index 2000 is the left sample of frame 1000. Expected is 0.25
    // * 0.7071, about 0.177.
    EXPECT_NEAR(out[2000], 0.25f * std::sqrt(0.5f), 1e-4f);
    EXPECT_TRUE(source.IsPlaying());
    AudioCustomFilter* filter = AudioCustomFilter::FindForOwner(script);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetPlayingSource(), &source);
    // Destroying the script stops the source that plays it.
    DestroyObjectChecked(&script, true);
    EXPECT_FALSE(source.IsPlaying());
    out = Capture(2048);
    EXPECT_EQ(FirstNonZeroFrame(out), -1);
}

TEST_F(AudioScriptFilterTest, OnlyCustomFiltersCanBePlayed)
{
    GameObject& go = Make("Filtered");
    AudioSource& source = Add<AudioSource>(go);
    source.SetPlayOnAwake(false);
    // The object does have a filter, but a built-in one, so Play logs the message with the
    // object's name and starts no channel.
    Add<AudioEchoFilter>(go);
    LogCapture log;
    source.Play();
    EXPECT_TRUE(log.Contains("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Filtered)."));
    EXPECT_TRUE(source.GetMainChannel().IsNull());
}

TEST_F(AudioScriptFilterTest, ShutdownReleasesEveryUnit)
{
    AudioClip& clip = Tone(44100);
    AudioSource& source = MakeSource("Speaker", &clip);
    MonoBehaviour& script = AddScript(source.GetGameObject(), GetFilterScriptClass());
    AudioCustomFilter* filter = AudioCustomFilter::FindForOwner(script);
    ASSERT_NE(filter, nullptr);
    GameObject& loose = Make("Loose");
    AudioEchoFilter& echo = Add<AudioEchoFilter>(loose);
    // This echo sits on an object without a source, so its unit is covered separately from those
    // in a source's chain.
    ASSERT_NE(echo.GetUnit(), nullptr);
    // The components and the clip outlive the kit here. They have to drop their kit pointers now,
    // because TearDown destroys them afterwards.
    manager->CloseAudioSystem();
    EXPECT_EQ(filter->GetUnit(), nullptr);
    EXPECT_EQ(echo.GetUnit(), nullptr);
    EXPECT_EQ(clip.GetSound(), nullptr);
    EXPECT_EQ(source.GetDryGroup(), nullptr);
}
} // namespace
