/*
 * Checks the audio engine's effect units by rendering sound into memory and measuring the samples
 * that come out. A fixture gives each test its own capture system and master group. The tests put
 * a unit on a group, or play it as a channel, then pull a fixed number of frames through Capture
 * and compare single samples or RMS levels with values worked out by hand. Captured audio is
 * interleaved stereo at 44100 frames per second, so left sample n sits at index 2 * n. Sounds and
 * units that a test doesn't release are left to the system's own release in TearDown.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"

namespace
{
class AudioKitDSPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        system = CreateCaptureSystem();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use master
        // without checking it.
        ASSERT_EQ(system->GetMasterChannelGroup(&master), kAudioKitOK);
    }
    void TearDown() override { EXPECT_EQ(system->Release(), kAudioKitOK); }

    // Plays a looping tone through `dsp` on the master group and returns
    // the RMS of the left channel after the filter has settled.
    double ToneThrough(AudioKitDSP* dsp, double frequency, double amplitude = 0.5)
    {
        // The tone is one second long, so a whole-number frequency ends on a full cycle and loops
        // without a click. A click would spread energy over other frequencies and spoil the
        // stop-band readings.
        bytes.push_back(EncodeWav16(SineWave(frequency, amplitude, 44100), 1, 44100));
        AudioKitSound* sound = CreateMemorySound(system, bytes.back(), kAudioKitModeCreateSample | kAudioKitModeLoopNormal);
        if (dsp != nullptr)
        {
            // EXPECT rather than ASSERT, because GoogleTest's fatal assertions only compile in
            // functions returning void.
            EXPECT_EQ(master->AddDSP(dsp), kAudioKitOK);
        }
        AudioKitChannel channel;
        EXPECT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
        const std::vector<float> out = Capture(system, 22050);
        if (dsp != nullptr)
        {
            // The unit is taken off the group but not released, so the caller can change its
            // settings and pass it in again, and the next tone doesn't run through two units.
            EXPECT_EQ(dsp->Remove(), kAudioKitOK);
        }
        EXPECT_EQ(sound->Release(), kAudioKitOK);
        // Skips the first 4410 frames (0.1 s) and measures the remaining 17640, which end exactly
        // at the 22050 captured.
        return ChannelRms(out, 0, 4410, 17640);
    }

    AudioKitSystem* system = nullptr;
    AudioKitGroup* master = nullptr;
    // Holds the encoded WAV data of the sounds. As a fixture member it is destroyed only after
    // TearDown has released the system, so the buffers outlive every sound made from them.
    std::vector<std::vector<uint8_t>> bytes;
};

TEST_F(AudioKitDSPTest, FiltersPassAndStopTheirBands)
{
    // The RMS of a sine is its amplitude divided by the square root of 2, here about 0.354 or -9
    // dB.
    const double reference = 0.5 / std::sqrt(2.0);
    AudioKitDSP* lowPass = nullptr;
    AudioKitDSP* highPass = nullptr;
    ASSERT_EQ(system->CreateDSPByType(kAudioKitDSPTypeLowPass, &lowPass), kAudioKitOK);
    ASSERT_EQ(system->CreateDSPByType(kAudioKitDSPTypeHighPass, &highPass), kAudioKitOK);
    EXPECT_EQ(lowPass->SetParameter(0, 1000.0f), kAudioKitOK);
    EXPECT_EQ(highPass->SetParameter(0, 1000.0f), kAudioKitOK);
    EXPECT_NEAR(ToDecibels(ToneThrough(lowPass, 100.0)), ToDecibels(reference), 0.5);
    // 8000 Hz lies three octaves above the cutoff. Being 24 dB down means less than about a
    // sixteenth of the reference, roughly 0.022.
    EXPECT_LT(ToDecibels(ToneThrough(lowPass, 8000.0)), ToDecibels(reference) - 24.0);
    EXPECT_NEAR(ToDecibels(ToneThrough(highPass, 8000.0)), ToDecibels(reference), 0.5);
    EXPECT_LT(ToDecibels(ToneThrough(highPass, 100.0)), ToDecibels(reference) - 24.0);
    // At the cutoff a Q of 1 gives the cookbook's 0 dB; a low Q cuts 3 dB.
    EXPECT_NEAR(ToDecibels(ToneThrough(lowPass, 1000.0)), ToDecibels(reference), 0.3);
    // A bypassed unit leaves the signal as it is.
    EXPECT_EQ(lowPass->SetBypass(true), kAudioKitOK);
    EXPECT_NEAR(ToDecibels(ToneThrough(lowPass, 8000.0)), ToDecibels(reference), 0.05);
    // Bypass is cleared before the unit is made inactive, so the next reading shows the effect of
    // SetActive alone.
    EXPECT_EQ(lowPass->SetBypass(false), kAudioKitOK);
    EXPECT_EQ(lowPass->SetActive(false), kAudioKitOK);
    EXPECT_NEAR(ToDecibels(ToneThrough(lowPass, 8000.0)), ToDecibels(reference), 0.05);
    EXPECT_EQ(lowPass->Release(), kAudioKitOK);
    EXPECT_EQ(highPass->Release(), kAudioKitOK);
}

TEST_F(AudioKitDSPTest, ParametersStayInTheirRanges)
{
    // One out-of-range setting: the value handed to parameter `index` and the limit it should be
    // pulled to.
    struct Case
    {
        AudioKitDSPType type;
        int index;
        float given;
        float kept;
    };
    const Case cases[] = {
        {kAudioKitDSPTypeLowPass, 0, 5.0f, 10.0f},
        {kAudioKitDSPTypeLowPass, 1, 20.0f, 10.0f},
        {kAudioKitDSPTypeEcho, 0, 3.0f, 10.0f},
        {kAudioKitDSPTypeEcho, 0, 6000.0f, 5000.0f},
        {kAudioKitDSPTypeChorus, 4, 0.05f, 0.1f},
        {kAudioKitDSPTypeDistortion, 0, 2.0f, 1.0f},
        {kAudioKitDSPTypeSFXReverb, 6, 0.5f, 0.3f},
        {kAudioKitDSPTypeSFXReverb, 13, 5.0f, 20.0f},
    };
    for (const Case& c : cases)
    {
        AudioKitDSP* dsp = nullptr;
        ASSERT_EQ(system->CreateDSPByType(c.type, &dsp), kAudioKitOK);
        // An out-of-range number is accepted and clamped, not refused: a low-pass cutoff of 5
        // returns OK and reads back as 10.
        EXPECT_EQ(dsp->SetParameter(c.index, c.given), kAudioKitOK);
        float value = 0.0f;
        EXPECT_EQ(dsp->GetParameter(c.index, &value), kAudioKitOK);
        EXPECT_EQ(value, c.kept) << c.type << ":" << c.index;
        // NaN compares false with both limits, so there is no nearest value to clamp to; it must
        // be refused, as must an index outside the unit's parameters.
        EXPECT_EQ(dsp->SetParameter(c.index, std::nanf("")), kAudioKitErrInvalidParam);
        EXPECT_EQ(dsp->SetParameter(40, 1.0f), kAudioKitErrInvalidParam);
        EXPECT_EQ(dsp->SetParameter(-1, 1.0f), kAudioKitErrInvalidParam);
        EXPECT_EQ(dsp->Release(), kAudioKitOK);
    }
    AudioKitDSP* none = nullptr;
    // A custom unit can't be made from its type alone, since it needs the read callback that
    // CreateDSP takes in a description.
    EXPECT_EQ(system->CreateDSPByType(kAudioKitDSPTypeCustom, &none), kAudioKitErrInvalidParam);
}

TEST_F(AudioKitDSPTest, EchoRepeatsTheSignalAfterItsDelay)
{
    AudioKitDSP* echo = nullptr;
    ASSERT_EQ(system->CreateDSPByType(kAudioKitDSPTypeEcho, &echo), kAudioKitOK);
    // 100 ms at 44100 Hz is 4410 frames, which sets the positions checked below.
    EXPECT_EQ(echo->SetParameter(0, 100.0f), kAudioKitOK);
    EXPECT_EQ(echo->SetParameter(1, 0.5f), kAudioKitOK);
    EXPECT_EQ(echo->SetParameter(3, 1.0f), kAudioKitOK);
    EXPECT_EQ(echo->SetParameter(4, 1.0f), kAudioKitOK);
    EXPECT_EQ(master->AddDSP(echo), kAudioKitOK);
    // A click of 10 frames is far shorter than the delay, so the repeats can't overlap.
    bytes.push_back(EncodeWav16(std::vector<float>(10, 0.8f), 1, 44100));
    AudioKitSound* click = CreateMemorySound(system, bytes.back(), kAudioKitModeCreateSample);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(click, false, &channel), kAudioKitOK);
    const std::vector<float> out = Capture(system, 20000);
    EXPECT_NEAR(out[0], 0.8f, 1e-3f);
    // The first repeat comes back at full level; each later one is halved by the 0.5 set in
    // parameter 1: 0.8, 0.4, 0.2 at frames 4410, 8820 and 13230.
    EXPECT_NEAR(out[2 * 4410], 0.8f, 1e-3f);
    EXPECT_NEAR(out[2 * 8820], 0.4f, 1e-3f);
    EXPECT_NEAR(out[2 * 13230], 0.2f, 1e-3f);
    // Frame 2000 lies between the click and its first repeat, where the output must be exactly
    // zero.
    EXPECT_EQ(out[2 * 2000], 0.0f);
}

TEST_F(AudioKitDSPTest, DistortionChorusAndReverbShapeTheSignal)
{
    // The quiet 0.1 tone leaves room for the fourfold rise expected below, from 0.071 to over
    // 0.283. With amplitude 0.5 that limit would be 1.41, more than even a full-scale square wave
    // reaches.
    const double reference = 0.1 / std::sqrt(2.0);
    AudioKitDSP* distortion = nullptr;
    ASSERT_EQ(system->CreateDSPByType(kAudioKitDSPTypeDistortion, &distortion), kAudioKitOK);
    EXPECT_EQ(distortion->SetParameter(0, 0.0f), kAudioKitOK);
    EXPECT_NEAR(ToneThrough(distortion, 500.0, 0.1), reference, 1e-3);
    EXPECT_EQ(distortion->SetParameter(0, 0.9f), kAudioKitOK);
    EXPECT_GT(ToneThrough(distortion, 500.0, 0.1), 4.0 * reference);

    AudioKitDSP* chorus = nullptr;
    ASSERT_EQ(system->CreateDSPByType(kAudioKitDSPTypeChorus, &chorus), kAudioKitOK);
    // With parameters 1 to 3 at zero and parameter 0 at one, the chorus must hand back its input
    // unchanged.
    for (int wet : {1, 2, 3})
        EXPECT_EQ(chorus->SetParameter(wet, 0.0f), kAudioKitOK);
    EXPECT_EQ(chorus->SetParameter(0, 1.0f), kAudioKitOK);
    EXPECT_NEAR(ToneThrough(chorus, 500.0, 0.1), reference, 1e-4);

    // A reverb keeps sounding after its input has stopped.
    AudioKitDSP* reverb = nullptr;
    ASSERT_EQ(system->CreateDSPByType(kAudioKitDSPTypeSFXReverb, &reverb), kAudioKitOK);
    EXPECT_EQ(reverb->SetParameter(1, 0.0f), kAudioKitOK);
    EXPECT_EQ(reverb->SetParameter(3, 2.0f), kAudioKitOK);
    EXPECT_EQ(master->AddDSP(reverb), kAudioKitOK);
    bytes.push_back(EncodeWav16(SineWave(500.0, 0.5, 4410), 1, 44100));
    AudioKitSound* burst = CreateMemorySound(system, bytes.back(), kAudioKitModeCreateSample);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(burst, false, &channel), kAudioKitOK);
    const std::vector<float> out = Capture(system, 44100);
    // The burst ends at frame 4410, so frames 8820 to 13230 hold only reverberation. The later
    // window, from 40000 to 44000, must be quieter, which shows that the tail decays instead of
    // feeding itself.
    const double tail = ChannelRms(out, 0, 8820, 4410);
    EXPECT_GT(tail, 1e-3);
    EXPECT_LT(ChannelRms(out, 0, 40000, 4000), tail);
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
}

// Shared between a test and ProbeRead through userData: the test sets gain, result and self, and
// the callback records what it was called with.
struct CustomProbe
{
    float gain = 0.5f;
    int result = kAudioKitOK;
    int calls = 0;
    int channels = 0;
    unsigned frames = 0;
    AudioKitDSP* self = nullptr;
    // -1 means that no release has been tried yet.
    int releaseFromInside = -1;
};

// Writes the scaled block even when it is about to return an error, so a test can tell whether the
// engine drops the output of a failed call.
int ProbeRead(void* userData, const float* in, float* out, unsigned frames, int channels)
{
    CustomProbe& probe = *static_cast<CustomProbe*>(userData);
    ++probe.calls;
    // Keeps the largest block seen, so a shorter one can't hide the full size.
    probe.frames = frames > probe.frames ? frames : probe.frames;
    probe.channels = channels;
    // Tried once, on the first block after the test sets self. The callback then carries on and
    // fills its output as usual.
    if (probe.self != nullptr && probe.releaseFromInside < 0)
        probe.releaseFromInside = probe.self->Release();
    for (unsigned i = 0; i < frames * unsigned(channels); ++i)
        out[i] = in[i] * probe.gain;
    return probe.result;
}

TEST_F(AudioKitDSPTest, CustomUnitsRewriteOrPassTheBlock)
{
    CustomProbe probe;
    AudioKitDSPDescription description;
    description.read = &ProbeRead;
    description.userData = &probe;
    AudioKitDSP* custom = nullptr;
    ASSERT_EQ(system->CreateDSP(description, &custom), kAudioKitOK);
    const double reference = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(ToneThrough(custom, 500.0), 0.5 * reference, 1e-3);
    EXPECT_EQ(probe.channels, 2);
    EXPECT_EQ(probe.frames, 1024u);
    // A failing callback (a script that threw) passes the input through.
    probe.result = kAudioKitErrInvalidParam;
    // The callback still wrote half-level samples, so the full reference level proves that they
    // were discarded in favour of the input.
    EXPECT_NEAR(ToneThrough(custom, 500.0), reference, 1e-3);
    probe.result = kAudioKitOK;
    const int before = probe.calls;
    EXPECT_EQ(custom->SetBypass(true), kAudioKitOK);
    EXPECT_NEAR(ToneThrough(custom, 500.0), reference, 1e-3);
    // An unchanged count shows that bypass skips the callback altogether, rather than calling it
    // and ignoring the result.
    EXPECT_EQ(probe.calls, before);
    EXPECT_EQ(custom->SetBypass(false), kAudioKitOK);
    // Released from inside its own callback: refused, and the unit stays.
    probe.self = custom;
    EXPECT_NEAR(ToneThrough(custom, 500.0), 0.5 * reference, 1e-3);
    EXPECT_EQ(probe.releaseFromInside, kAudioKitErrInvalidParam);
    EXPECT_EQ(custom->Release(), kAudioKitOK);
    AudioKitDSPDescription empty;
    // A description without a read callback is refused.
    EXPECT_EQ(system->CreateDSP(empty, &custom), kAudioKitErrInvalidParam);
}

// A unit that makes sound out of silence, on a group no channel plays
// into, two groups below the master: its signal still reaches the output,
// scaled by both groups' volumes.
int ConstantRead(void*, const float*, float* out, unsigned frames, int channels)
{
    // The input is ignored, so the level heard doesn't depend on anything playing into the group.
    for (unsigned i = 0; i < frames * unsigned(channels); ++i)
        out[i] = 0.25f;
    return kAudioKitOK;
}

TEST_F(AudioKitDSPTest, AUnitOnAnEmptyGroupIsHeard)
{
    AudioKitGroup* outer = nullptr;
    AudioKitGroup* inner = nullptr;
    ASSERT_EQ(system->CreateChannelGroup("outer", &outer), kAudioKitOK);
    ASSERT_EQ(system->CreateChannelGroup("inner", &inner), kAudioKitOK);
    // Only inner is attached by hand; outer is expected to reach the master without an AddGroup
    // call.
    ASSERT_EQ(outer->AddGroup(inner), kAudioKitOK);
    ASSERT_EQ(outer->SetVolume(0.5f), kAudioKitOK);
    AudioKitDSPDescription description;
    description.read = &ConstantRead;
    AudioKitDSP* source = nullptr;
    ASSERT_EQ(system->CreateDSP(description, &source), kAudioKitOK);
    ASSERT_EQ(inner->AddDSP(source), kAudioKitOK);
    std::vector<float> out = Capture(system, 4410);
    // A constant signal's RMS is its own level: 0.25 times outer's 0.5 gives 0.125. There is
    // nothing to settle, so measuring starts at frame 0.
    EXPECT_NEAR(ChannelRms(out, 0, 0, 4410), 0.125, 1e-6);
    EXPECT_NEAR(ChannelRms(out, 1, 0, 4410), 0.125, 1e-6);
    // Bypassed, the group is silent again, and so is the output.
    ASSERT_EQ(source->SetBypass(true), kAudioKitOK);
    out = Capture(system, 4410);
    EXPECT_EQ(ChannelRms(out, 0, 0, 4410), 0.0);
    EXPECT_EQ(source->Release(), kAudioKitOK);
}

TEST_F(AudioKitDSPTest, UnitPlayedAsAChannel)
{
    struct Generator
    {
        static int Read(void* userData, const float*, float* out, unsigned frames, int channels)
        {
            for (unsigned i = 0; i < frames * unsigned(channels); ++i)
                out[i] = *static_cast<float*>(userData);
            return kAudioKitOK;
        }
    };
    float level = 0.25f;
    AudioKitDSPDescription description;
    description.read = &Generator::Read;
    // The unit reads level through this pointer on each sample, so the variable has to live as
    // long as the unit can still be played.
    description.userData = &level;
    AudioKitDSP* unit = nullptr;
    ASSERT_EQ(system->CreateDSP(description, &unit), kAudioKitOK);
    ASSERT_EQ(master->AddDSP(unit), kAudioKitOK);
    AudioKitChannel channel;
    // Started paused so that the volume is in place before the first sample is rendered.
    ASSERT_EQ(system->PlayDSP(unit, true, &channel), kAudioKitOK);
    // Playing it took it out of the chain.
    int count = -1;
    EXPECT_EQ(master->GetNumDSPs(&count), kAudioKitOK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(channel.SetVolume(0.5f), kAudioKitOK);
    EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
    std::vector<float> out = Capture(system, 100);
    EXPECT_FLOAT_EQ(out[10], 0.125f);
    // Released, it stops its channel.
    EXPECT_EQ(unit->Release(), kAudioKitOK);
    bool playing = true;
    // The handle itself becomes invalid, so the call reports an error instead of answering that
    // nothing is playing.
    EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
    out = Capture(system, 100);
    EXPECT_EQ(out[10], 0.0f);
}

TEST_F(AudioKitDSPTest, ReverbBusFollowsTheListenerInsideAZone)
{
    bytes.push_back(EncodeWav16(SineWave(500.0, 0.5, 4410), 1, 44100));
    AudioKitSound* burst = CreateMemorySound(system, bytes.back(), kAudioKitModeCreateSample);
    AudioKitReverb* zone = nullptr;
    ASSERT_EQ(system->CreateReverb(&zone), kAudioKitOK);
    const Vector3f centre(100.0f, 0.0f, 0.0f);
    EXPECT_EQ(zone->Set3DAttributes(&centre, 10.0f, 15.0f), kAudioKitOK);
    AudioKitReverbProperties hall;
    hall.room = -1000;
    hall.reverb = 0;
    hall.decayTime = 2.0f;
    EXPECT_EQ(zone->SetProperties(hall), kAudioKitOK);
    // An outer radius below the inner one is refused. The zone must keep 10 and 15, because the
    // half-way case below relies on them.
    EXPECT_EQ(zone->Set3DAttributes(&centre, 10.0f, 5.0f), kAudioKitErrInvalidParam);

    // Plays the burst for a listener position and send level, and returns the RMS from 0.2 to 0.3
    // s. The dry burst lasts only 0.1 s, so what remains there comes from the reverb bus.
    auto tailWith = [&](const Vector3f& listener, int room) {
        EXPECT_EQ(system->Set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr), kAudioKitOK);
        AudioKitChannel channel;
        EXPECT_EQ(system->PlaySound(burst, false, &channel), kAudioKitOK);
        AudioKitChannelReverbProperties send;
        send.room = room;
        EXPECT_EQ(channel.SetReverbProperties(send), kAudioKitOK);
        const std::vector<float> out = Capture(system, 44100);
        return ChannelRms(out, 0, 8820, 4410);
    };
    // Outside the zone, without a send, with the zone off: no tail (the
    // bus keeps its state, so the audible case comes last).
    EXPECT_LT(tailWith(Vector3f(0.0f, 0.0f, 0.0f), 0), 1e-5);
    // From here the listener stands at the centre, so first the send and then the zone's active
    // state is the only thing keeping the tail away.
    EXPECT_LT(tailWith(centre, -10000), 1e-5);
    EXPECT_EQ(zone->SetActive(false), kAudioKitOK);
    EXPECT_LT(tailWith(centre, 0), 1e-5);
    EXPECT_EQ(zone->SetActive(true), kAudioKitOK);
    // Half-way between the inner and the outer radius: a weaker tail.
    const double between = tailWith(Vector3f(112.5f, 0.0f, 0.0f), 0);
    const double inside = tailWith(centre, 0);
    EXPECT_GT(between, 1e-4);
    EXPECT_GT(inside, between);
    EXPECT_EQ(zone->Release(), kAudioKitOK);
}
} // namespace
