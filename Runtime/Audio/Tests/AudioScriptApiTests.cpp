/*
 * Drives audio objects through the script API and checks the effect on the native side, and the
 * other way round. Managed turns a native source or clip into its script wrapper; what is set on
 * the wrapper is then read back from the native object, the log or the captured sound. The tests
 * run on the shared audio fixture, and its manager is updated between a Play and any look at sound
 * or delay. One test destroys the native source and goes on using the wrapper, which then has to
 * raise a null-reference exception.
 */
#include <cmath>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using AudioScriptApiTest = AudioTest;
namespace TE = TevloEngine;

TE::AudioSource* Managed(AudioSource& source) { return reinterpret_cast<TE::AudioSource*>(ObjectToScriptingObject(&source)); }
TE::AudioClip* Managed(AudioClip& clip) { return reinterpret_cast<TE::AudioClip*>(ObjectToScriptingObject(&clip)); }

// True when the call raised the script runtime's null-reference exception.
template<class F>
bool RaisesNullReference(F&& call)
{
    // A script exception of another class gives false, just as no exception does; a C++ exception
    // that is not a ScriptException is not caught here and reaches the test.
    try
    {
        call();
    }
    catch (const ScriptException& e)
    {
        return std::string(e.Get()->klass->fullName.c_str()) == "System.NullReferenceException";
    }
    return false;
}

TEST_F(AudioScriptApiTest, ScriptsPlayAndShapeSources)
{
    AudioClip& clip = Tone(22050);
    AudioSource& source = MakeSource("Speaker", nullptr);
    TE::AudioSource* script = Managed(source);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->get_clip(), nullptr);
    script->set_clip(Managed(clip));
    EXPECT_EQ(source.GetClip().Get(), &clip);
    EXPECT_EQ(script->get_clip(), Managed(clip));
    EXPECT_FLOAT_EQ(script->get_clip()->get_length(), 0.5f);
    script->set_volume(2.0f);
    // Volume is clamped on the way in: 2 is stored as 1.
    EXPECT_EQ(script->get_volume(), 1.0f);
    script->set_volume(0.5f);
    script->set_pitch(2.0f);
    EXPECT_EQ(script->get_pitch(), 2.0f);
    script->set_pitch(1.0f);
    script->set_mute(true);
    EXPECT_TRUE(source.GetMute());
    script->set_mute(false);
    script->set_playOnAwake(false);
    EXPECT_FALSE(source.GetPlayOnAwake());

    LogCapture log;
    script->Play();
    EXPECT_EQ(log.Count(), 0u);
    manager->Update();
    // The sine's peak of about 0.501 is halved by the volume and divided by the square root of 2
    // for its RMS, which gives about 0.177.
    EXPECT_NEAR(ChannelRms(Capture(4410), 0, 0, 4410), 0.5 * kMinus6dB / std::sqrt(2.0), 0.005);
    script->Stop();
    EXPECT_FALSE(source.IsPlaying());

    // A delay in samples warns, then starts that many samples later.
    script->Play(44100);
    EXPECT_TRUE(log.Contains("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    manager->Update();
    // Nothing is captured between Play and this read, so the clock still has the value the delay
    // was counted from. The channel holds an absolute clock time, not a distance: at clock 1000 it
    // would be 45100.
    const uint64_t requested = Clock();
    uint64_t delay = 0;
    source.GetMainChannel().GetDelay(&delay);
    EXPECT_EQ(delay, requested + 44100);
    script->Stop();

    script->PlayOneShot(Managed(clip), 0.5f);
    ASSERT_EQ(source.GetOneShots().size(), 1u);
    float volume = 0.0f;
    source.GetOneShots()[0]->channel.GetVolume(&volume);
    // The scale passed to PlayOneShot multiplies the source's own volume: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(volume, 0.25f);
    log.Clear();
    script->PlayOneShot(nullptr);
    EXPECT_EQ(source.GetOneShots().size(), 1u);
    EXPECT_EQ(log.Count(), 0u);
    script->set_clip(nullptr);
    EXPECT_TRUE(source.GetClip().IsNull());
}

TEST_F(AudioScriptApiTest, NonFinitePitchWarnsAndKeepsThePitch)
{
    AudioSource& source = MakeSource("Speaker", nullptr);
    TE::AudioSource* script = Managed(source);
    script->set_pitch(1.25f);
    LogCapture log;
    script->set_pitch(INFINITY);
    script->set_pitch(-INFINITY);
    script->set_pitch(std::nanf(""));
    EXPECT_EQ(script->get_pitch(), 1.25f);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Attempt to set pitch to infinite value from script ignored!",
                              "Attempt to set pitch to infinite value from script ignored!", "Attempt to set pitch to NaN value from script ignored!"}));
    // Even on a destroyed source the warning is all that happens.
    DestroyObjectChecked(&source, true);
    // The value is tested before the source is looked up, so NaN still ends in the warning; the
    // finite 1.0 below passes that test and meets the missing source.
    script->set_pitch(std::nanf(""));
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Attempt to set pitch to NaN value from script ignored!"});
    EXPECT_TRUE(RaisesNullReference([&] { script->set_pitch(1.0f); }));
    EXPECT_TRUE(RaisesNullReference([&] { script->get_volume(); }));
    EXPECT_TRUE(RaisesNullReference([&] { script->Play(); }));
    // The clip is looked at before the source: a null clip returns quietly.
    script->PlayOneShot(nullptr);
}

TEST_F(AudioScriptApiTest, ComponentsOfEveryAudioClassHaveTheirScriptClass)
{
    GameObject& go = Make("Holder");
    // The two arrays run in parallel: a class ID and its expected name must stand at the same
    // index, and an entry added to one needs its partner in the other.
    const int classes[] = {AudioSource::kClassID, 164, 165, 166, 167, 168, 169, 170};
    const char* const names[] = {"AudioSource", "AudioReverbFilter", "AudioHighPassFilter", "AudioChorusFilter", "AudioReverbZone",
        "AudioEchoFilter", "AudioLowPassFilter", "AudioDistortionFilter"};
    for (size_t i = 0; i < sizeof(classes) / sizeof(classes[0]); ++i)
    {
        Component* c = AddComponent(go, classes[i]);
        ASSERT_NE(c, nullptr);
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(c);
        ASSERT_NE(wrapper, nullptr) << names[i];
        EXPECT_STREQ(wrapper->klass->name.c_str(), names[i]);
    }
    // The listener is not in the table because the fixture has already put one on its own object.
    ScriptingObjectPtr ears = ObjectToScriptingObject(listener);
    ASSERT_NE(ears, nullptr);
    EXPECT_STREQ(ears->klass->name.c_str(), "AudioListener");
    EXPECT_STREQ(ears->klass->parent->name.c_str(), "AudioBehaviour");
}
} // namespace
