/*
 * Plays a generated tone through audio sources and compares the captured output with the level
 * that volumes, mute, rolloff, position and pause should leave. The tests set up a source, call
 * Play, let the manager update and then capture frames. That order matters, because the 3D gains
 * are computed in the update and the mixer uses them afterwards. The sources in a test share one
 * manager and one output, so a looping source that isn't stopped would add to the next
 * measurement.
 */
#include <cmath>
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
using AudioLevelTest = AudioTest;

// A 1 kHz sine at −6 dBFS through the whole road (clip, source, groups,
// manager volume, 3D gains computed in the update, the mixer) measured in
// the captured output.
TEST_F(AudioLevelTest, LevelsFollowVolumesRoutingAndRolloff)
{
    struct Case
    {
        const char* name;
        float volume;
        float managerVolume;
        float oneShotScale; // 0: Play, else PlayOneShot with this scale
        bool mute;
        bool threeD;
        int rolloff;
        float distance;
        bool bypassListenerEffects;
        bool ignoreListenerVolume;
        // The product of the factors in play: "log one-shot at 2" has a scale of 0.5 and a rolloff
        // of 1/2, which makes 0.25.
        double gain; // expected, before the pan
    };
    // The distances assume a rolloff range of 1 to 500. Logarithmic gain is 1 / distance but stays
    // at 1 inside the minimum, so a distance of 0.5 doesn't give 2. Linear at 250.5 gives (500 -
    // 250.5) / 499 = 0.5. Bypassing the listener effects leaves the manager volume in force;
    // ignoring the listener volume takes it out.
    const Case cases[] = {
        {"2D full", 1.0f, 1.0f, 0.0f, false, false, kRolloffLogarithmic, 0.0f, false, false, 1.0},
        {"source volume", 0.5f, 1.0f, 0.0f, false, false, kRolloffLogarithmic, 0.0f, false, false, 0.5},
        {"manager volume", 1.0f, 0.25f, 0.0f, false, false, kRolloffLogarithmic, 0.0f, false, false, 0.25},
        {"both volumes", 0.8f, 0.5f, 0.0f, false, false, kRolloffLogarithmic, 0.0f, false, false, 0.4},
        {"one-shot scale", 0.8f, 1.0f, 0.5f, false, false, kRolloffLogarithmic, 0.0f, false, false, 0.4},
        {"bypassing listener effects", 1.0f, 0.5f, 0.0f, false, false, kRolloffLogarithmic, 0.0f, true, false, 0.5},
        {"ignoring the manager volume", 1.0f, 0.5f, 0.0f, false, false, kRolloffLogarithmic, 0.0f, false, true, 1.0},
        {"log inside min", 1.0f, 1.0f, 0.0f, false, true, kRolloffLogarithmic, 0.5f, false, false, 1.0},
        {"log at 1", 1.0f, 1.0f, 0.0f, false, true, kRolloffLogarithmic, 1.0f, false, false, 1.0},
        {"log at 4", 1.0f, 1.0f, 0.0f, false, true, kRolloffLogarithmic, 4.0f, false, false, 0.25},
        {"log one-shot at 2", 1.0f, 1.0f, 0.5f, false, true, kRolloffLogarithmic, 2.0f, false, false, 0.25},
        {"linear half way", 1.0f, 1.0f, 0.0f, false, true, kRolloffLinear, 250.5f, false, false, 0.5},
        {"custom half way", 1.0f, 1.0f, 0.0f, false, true, kRolloffCustom, 250.0f, false, false, 0.5},
        {"mute", 1.0f, 1.0f, 0.0f, true, false, kRolloffLogarithmic, 0.0f, false, false, 0.0},
        {"mute 3D one-shot", 1.0f, 1.0f, 0.5f, true, true, kRolloffLogarithmic, 2.0f, false, false, 0.0},
    };
    // The RMS of a sine is its peak divided by the square root of 2.
    const double sineRms = kMinus6dB / std::sqrt(2.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->SetVolume(c.managerVolume);
        AudioClip& clip = Tone(44100, c.threeD);
        AudioSource& source = MakeSource(c.name, &clip, Vector3f(0.0f, 0.0f, c.distance));
        source.SetLoop(true);
        source.SetVolume(c.volume);
        source.SetMute(c.mute);
        source.SetRolloffMode(c.rolloff);
        source.SetBypassListenerEffects(c.bypassListenerEffects);
        source.SetIgnoreListenerVolume(c.ignoreListenerVolume);
        if (c.oneShotScale > 0.0f)
            source.PlayOneShot(clip, c.oneShotScale);
        else
            source.Play();
        manager->Update();
        // 4410 frames at 44100 Hz hold 100 whole periods of 1 kHz, so no partial period skews the
        // RMS.
        const std::vector<float> out = Capture(4410);
        // Straight ahead of the listener a 3D voice is centred at equal power.
        const double pan = c.threeD ? std::sqrt(0.5) : 1.0;
        for (int side = 0; side < 2; ++side)
        {
            const double rms = ChannelRms(out, side, 0, 4410);
            // Silence has no finite decibel level, so it is matched as exact zero. Elsewhere 0.1
            // dB allows about 1.2 % in amplitude.
            if (c.gain == 0.0)
                EXPECT_EQ(rms, 0.0);
            else
                EXPECT_NEAR(ToDecibels(rms), ToDecibels(sineRms * c.gain * pan), 0.1);
        }
        // The source loops, so it must end, one-shots included, before the next case is captured.
        // The pop_back relies on this source's object being the latest entry in objects.
        source.Stop(true);
        DestroyGameObjectHierarchy(source.GetGameObject());
        objects.pop_back();
        manager->SetVolume(1.0f);
    }
}

TEST_F(AudioLevelTest, LogarithmicRolloffFromOneToFourIsTwelveDecibels)
{
    AudioClip& clip = Tone(44100, true);
    double levels[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i)
    {
        AudioSource& source = MakeSource("Speaker", &clip, Vector3f(0.0f, 0.0f, i == 0 ? 1.0f : 4.0f));
        source.SetLoop(true);
        source.Play();
        manager->Update();
        levels[i] = ToDecibels(ChannelRms(Capture(4410), 0, 0, 4410));
        // Without this the first speaker would still sound while the second is measured.
        source.Stop(true);
    }
    // 20 * log10(1/4) = -12.04. Taking the difference cancels the tone's own level and the centre
    // pan, which are the same at both distances.
    EXPECT_NEAR(levels[1] - levels[0], -12.04, 0.1);
}

TEST_F(AudioLevelTest, SourceMovesThroughItsRolloffEveryUpdate)
{
    AudioClip& clip = Tone(44100, true);
    AudioSource& source = MakeSource("Speaker", &clip, Vector3f(0.0f, 0.0f, 2.0f));
    source.SetLoop(true);
    source.Play();
    manager->Update();
    const double near = ChannelRms(Capture(4410), 0, 0, 4410);
    source.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 8.0f));
    manager->Update();
    // The gain ramps over the first frames of the next block.
    const std::vector<float> out = Capture(8820);
    // Only the second half of the capture is measured, past the ramp. Going from 2 to 8 lowers the
    // gain from 1/2 to 1/8, again a factor of 4.
    EXPECT_NEAR(ToDecibels(ChannelRms(out, 0, 4410, 4410)) - ToDecibels(near), -12.04, 0.1);
    // To the listener's right the voice leaves the left side.
    source.GetGameObject().QueryTransform()->SetPosition(Vector3f(8.0f, 0.0f, 0.0f));
    manager->Update();
    const std::vector<float> right = Capture(8820);
    EXPECT_LT(ChannelRms(right, 0, 4410, 4410), 1e-4);
    // The distance is still 8, so the rolloff is unchanged. The right side goes from the centre
    // gain of sqrt(0.5) to 1, which adds 3.01 dB and gives -9.03 dB against the first reading.
    EXPECT_NEAR(ToDecibels(ChannelRms(right, 1, 4410, 4410)) - ToDecibels(near), -12.04 + 3.01, 0.1);
}

TEST_F(AudioLevelTest, ManagerPauseSilencesAndResumes)
{
    AudioClip& clip = Tone(44100);
    AudioSource& source = MakeSource("Speaker", &clip);
    source.SetLoop(true);
    source.Play();
    manager->Update();
    EXPECT_GT(ChannelRms(Capture(1024), 0, 0, 1024), 0.1);
    manager->SetPause(true);
    // Pausing twice must not nest: the single SetPause(false) below has to be enough to resume.
    manager->SetPause(true);
    EXPECT_EQ(ChannelRms(Capture(2048), 0, 0, 2048), 0.0);
    EXPECT_TRUE(source.IsPaused());
    // A source that ignores the pause plays on.
    AudioSource& other = MakeSource("Ignoring", &clip);
    other.SetIgnoreListenerPause(true);
    other.SetLoop(true);
    other.Play();
    manager->Update();
    EXPECT_GT(ChannelRms(Capture(1024), 0, 0, 1024), 0.1);
    // The level check below expects one tone at its full level, so the second looping source has
    // to be gone by then.
    other.Stop(true);
    manager->SetPause(false);
    manager->Update();
    EXPECT_NEAR(ChannelRms(Capture(4410), 0, 0, 4410), kMinus6dB / std::sqrt(2.0), 0.01);
    EXPECT_TRUE(source.IsPlaying());
}
} // namespace
