/*
 * Checks the mixer by rendering known tones and measuring the result: level, pitch, and the exact
 * frames where sound begins and ends. Most tests start a voice paused or playing, set it up, and
 * capture frames; capturing is what moves the clock, the voices and the streams forward. 3D gains
 * and Doppler also need an Update before they take effect. Handles are part of the contract: once
 * a voice has ended or been displaced, its handle must answer with an error. The last tests use
 * the output without sound, where time moves only by explicit steps.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"

namespace
{
// As an amplitude this is about 0.501, the peak of the test tones. It leaves headroom, so a single
// tone at full volume does not clip.
const double kMinus6dB = std::pow(10.0, -6.0 / 20.0);

class AudioKitMixTest : public ::testing::Test
{
protected:
    void SetUp() override { system = CreateCaptureSystem(); }
    // Several tests leave sounds, groups or voices behind, and releasing the system must still
    // succeed.
    void TearDown() override { EXPECT_EQ(system->Release(), kAudioKitOK); }

    AudioKitSound* Tone(double frequency, int frames, uint32_t mode = kAudioKitModeCreateSample, int rate = 44100)
    {
        // The encoded data is kept in the fixture, which outlives TearDown, so it is still there
        // while the system is released. When the outer vector grows it moves the inner ones, and
        // their buffers keep their addresses, so pointers handed out earlier remain valid.
        bytes.push_back(EncodeWav16(SineWave(frequency, kMinus6dB, frames, rate), 1, rate));
        return CreateMemorySound(system, bytes.back(), mode);
    }

    AudioKitSystem* system = nullptr;
    std::vector<std::vector<uint8_t>> bytes;
};

TEST_F(AudioKitMixTest, LevelsFollowChannelAndGroupVolumes)
{
    struct Case
    {
        float channelVolume;
        float groupVolume;
        float pan;
        bool mute;
        // Factors applied to the tone's own RMS. Volumes multiply, as in 0.8 × 0.5 = 0.4. Pan
        // lowers only the far side: 0.5 halves the left and leaves the right at 1.0, and -1
        // silences the right.
        double left;
        double right;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, false, 1.0, 1.0},
        {0.5f, 1.0f, 0.0f, false, 0.5, 0.5},
        {1.0f, 0.25f, 0.0f, false, 0.25, 0.25},
        {0.8f, 0.5f, 0.0f, false, 0.4, 0.4},
        {1.0f, 1.0f, 0.5f, false, 0.5, 1.0},
        {1.0f, 1.0f, -1.0f, false, 1.0, 0.0},
        {1.0f, 1.0f, 0.0f, true, 0.0, 0.0},
    };
    AudioKitSound* sound = Tone(1000.0, 44100);
    AudioKitGroup* group = nullptr;
    ASSERT_EQ(system->CreateChannelGroup("g", &group), kAudioKitOK);
    // About 0.354, the RMS of an unattenuated tone.
    const double sineRms = kMinus6dB / std::sqrt(2.0);
    for (const Case& c : cases)
    {
        AudioKitChannel channel;
        // Starting paused lets every setting be in place before the first frame is mixed;
        // otherwise the capture could begin at the wrong level.
        ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOK);
        EXPECT_EQ(channel.SetChannelGroup(group), kAudioKitOK);
        EXPECT_EQ(group->SetVolume(c.groupVolume), kAudioKitOK);
        EXPECT_EQ(channel.SetVolume(c.channelVolume), kAudioKitOK);
        EXPECT_EQ(channel.SetPan(c.pan), kAudioKitOK);
        EXPECT_EQ(channel.SetMute(c.mute), kAudioKitOK);
        EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
        // 4410 frames are 100 whole periods of 1 kHz, so the RMS does not depend on where the
        // capture stops.
        const std::vector<float> out = Capture(system, 4410);
        for (int side = 0; side < 2; ++side)
        {
            const double expected = (side == 0 ? c.left : c.right) * sineRms;
            const double rms = ChannelRms(out, side, 0, 4410);
            // Zero has no finite level in decibels, so a silent side is compared directly and must
            // be exactly 0. Elsewhere 0.1 dB allows an error of about 1.2 % in amplitude.
            if (expected == 0.0)
                EXPECT_EQ(rms, 0.0) << "volume " << c.channelVolume << " mute " << c.mute;
            else
                EXPECT_NEAR(ToDecibels(rms), ToDecibels(expected), 0.1) << "volume " << c.channelVolume << " pan " << c.pan;
        }
        // The clip lasts a second and only a tenth was captured, so the voice would otherwise
        // sound on into the next case.
        EXPECT_EQ(channel.Stop(), kAudioKitOK);
    }
}

TEST_F(AudioKitMixTest, FrequencyFollowsTheChannelRate)
{
    struct Case
    {
        double toneFrequency;
        int clipRate;
        double rateFactor;
        double expected;
    };
    const Case cases[] = {
        {1000.0, 44100, 0.5, 500.0},
        {1000.0, 44100, 1.0, 1000.0},
        {1000.0, 44100, 2.0, 2000.0},
        // A clip sampled at half the output rate plays at its own pitch.
        {1000.0, 22050, 1.0, 1000.0},
        // Backwards is the same tone.
        {1000.0, 44100, -1.0, 1000.0},
    };
    for (const Case& c : cases)
    {
        // Two seconds hold a whole number of periods, so the loop adds no click that would blur
        // the spectrum. Looping also keeps the voice going at double speed, which uses up the clip
        // within the capture, and when it runs backwards from the start.
        AudioKitSound* sound = Tone(c.toneFrequency, c.clipRate * 2, kAudioKitModeCreateSample | kAudioKitModeLoopNormal, c.clipRate);
        float defaultFrequency = 0.0f;
        EXPECT_EQ(sound->GetDefaults(&defaultFrequency, nullptr), kAudioKitOK);
        EXPECT_EQ(defaultFrequency, float(c.clipRate));
        AudioKitChannel channel;
        ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOK);
        // The channel takes a sample rate, not a factor: 44100 × 0.5 = 22050 plays the tone an
        // octave lower, and a negative rate plays it backwards.
        EXPECT_EQ(channel.SetFrequency(float(c.clipRate * c.rateFactor)), kAudioKitOK);
        EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
        const std::vector<float> out = Capture(system, 44100);
        // Searches within 5 % of the expected pitch in steps of 0.1 %. For 500 Hz that is 475 to
        // 525 Hz in steps of 0.5, and the result must lie within 2.5 Hz.
        const double peak = PeakFrequency(out, 0, 0, 44100, c.expected * 0.95, c.expected * 1.05, c.expected * 0.001);
        EXPECT_NEAR(peak, c.expected, c.expected * 0.005) << "factor " << c.rateFactor << " rate " << c.clipRate;
        EXPECT_EQ(sound->Release(), kAudioKitOK);
        // Releasing the sound has ended its voice, yet the missing output pointer is reported
        // first; only with a valid pointer does the stale handle show.
        EXPECT_EQ(channel.IsPlaying(nullptr), kAudioKitErrInvalidParam);
        bool playing = true;
        EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
    }
}

TEST_F(AudioKitMixTest, RefusesFrequenciesBeyondEightTimesTheOutputRate)
{
    AudioKitSound* sound = Tone(1000.0, 4410);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOK);
    EXPECT_EQ(channel.SetFrequency(8.0f * 44100.0f), kAudioKitOK);
    // The limit of 352800 Hz is itself allowed, and 352900 is not.
    EXPECT_EQ(channel.SetFrequency(8.0f * 44100.0f + 100.0f), kAudioKitErrInvalidParam);
    // NaN makes every ordered comparison false, so a plain test against the upper limit would let
    // it through; it has to be caught separately.
    EXPECT_EQ(channel.SetFrequency(std::nanf("")), kAudioKitErrInvalidParam);
    EXPECT_EQ(channel.SetVolume(std::nanf("")), kAudioKitErrInvalidParam);
    EXPECT_EQ(channel.SetPan(INFINITY), kAudioKitErrInvalidParam);
    float frequency = 0.0f;
    EXPECT_EQ(channel.GetFrequency(&frequency), kAudioKitOK);
    // The refused calls must leave the last accepted rate in place.
    EXPECT_EQ(frequency, 8.0f * 44100.0f);
}

TEST_F(AudioKitMixTest, DelayedStartLandsOnTheClockSample)
{
    AudioKitSound* sound = Tone(1000.0, 4410);
    // Let the clock run a while first so the start is not block aligned.
    Capture(system, 1500);
    uint64_t clock = 0;
    ASSERT_EQ(system->GetDSPClock(&clock), kAudioKitOK);
    // The clock counts rendered output frames, so it stands at exactly the number captured so far.
    EXPECT_EQ(clock, 1500u);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOK);
    // An absolute clock value, here 1500 + 2345 = 3845. In the next capture, which begins at 1500,
    // the clip therefore starts at index 2345 and its last frame is 2345 + 4410 - 1 = 6754.
    const uint64_t start = clock + 2345;
    // The delay is set while the voice is still paused, so no frame can be mixed before it
    // applies.
    EXPECT_EQ(channel.SetDelay(start), kAudioKitOK);
    EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
    const std::vector<float> out = Capture(system, 8000);
    // The tone starts with sin(0) = 0, so the first non-zero frame is its second.
    EXPECT_EQ(FirstNonZeroFrame(out), long(start - clock) + 1);
    // 4410 frames from the start, then nothing.
    EXPECT_EQ(LastNonZeroFrame(out), long(start - clock) + 4410 - 1);
    bool playing = true;
    EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
    // The query writes false even when it returns an error; playing starts as true so that this
    // shows.
    EXPECT_FALSE(playing);
}

TEST_F(AudioKitMixTest, ClipEndsOnItsLastSampleAndTheHandleGoesStale)
{
    // A constant level makes the first and last frames non-zero, so both ends can be checked
    // exactly, where a sine would start at 0. 11025 frames at 44100 Hz are 250 ms.
    std::vector<float> ones(11025, 0.25f);
    bytes.push_back(EncodeWav16(ones, 1, 44100));
    AudioKitSound* sound = CreateMemorySound(system, bytes.back(), kAudioKitModeCreateSample);
    uint32_t ms = 0;
    EXPECT_EQ(sound->GetLength(&ms, kAudioKitTimeUnitMS), kAudioKitOK);
    EXPECT_EQ(ms, 250u);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
    const std::vector<float> out = Capture(system, 12000);
    EXPECT_EQ(FirstNonZeroFrame(out), 0);
    EXPECT_EQ(LastNonZeroFrame(out), 11024);
    EXPECT_EQ(system->Update(), kAudioKitOK);
    bool playing = true;
    EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
    // The slot serves the next sound under a new generation.
    AudioKitChannel next;
    ASSERT_EQ(system->PlaySound(sound, false, &next), kAudioKitOK);
    EXPECT_NE(next.GetHandle(), channel.GetHandle());
    // The old handle must fail even though a new voice is playing. If it were accepted, a late
    // call meant for the ended clip would change the volume of the next one.
    EXPECT_EQ(channel.SetVolume(0.5f), kAudioKitErrInvalidHandle);
}

// The largest step between neighbouring output samples of a sine: a seam or
// a gap shows up as a jump far above it.
double LargestStep(const std::vector<float>& out, size_t first, size_t count)
{
    double largest = 0.0;
    // Compares only the left samples of the interleaved stereo output. Starting at first + 1 keeps
    // the earlier sample inside the window, and a window of fewer than two frames gives 0.
    for (size_t i = first + 1; i < first + count; ++i)
        largest = std::fmax(largest, std::fabs(double(out[2 * i]) - double(out[2 * (i - 1)])));
    return largest;
}

TEST_F(AudioKitMixTest, LoopSeamIsContinuous)
{
    // 441 frames are exactly ten periods of 1 kHz.
    AudioKitSound* sound = Tone(1000.0, 441, kAudioKitModeCreateSample | kAudioKitModeLoopNormal);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
    const std::vector<float> out = Capture(system, 4410);
    // A sine of amplitude A changes by at most 2πfA / rate from one sample to the next, here
    // 0.0714. One frame dropped near a zero crossing would about double that, far beyond the 5 %
    // of slack.
    const double maxStep = 2.0 * 3.14159265 * 1000.0 / 44100.0 * kMinus6dB;
    EXPECT_LT(LargestStep(out, 0, 4410), maxStep * 1.05);
    EXPECT_NEAR(ChannelRms(out, 0, 0, 4410), kMinus6dB / std::sqrt(2.0), 0.002);
    uint32_t position = 0;
    EXPECT_EQ(channel.GetPosition(&position, kAudioKitTimeUnitPCM), kAudioKitOK);
    // 4410 frames are exactly ten passes over 441, so the position has wrapped to 0 and does not
    // stand at the clip's length.
    EXPECT_EQ(position, 0u);
}

TEST_F(AudioKitMixTest, StreamPlaysGaplessAcrossItsBuffers)
{
    // Two seconds of a tone: many stream buffers, each boundary a chance for
    // a gap. At a non-integer rate the interpolation reads across them too.
    const std::vector<float> tone = SineWave(440.0, kMinus6dB, 88200);
    // Index 0 is the Ogg data and index 1 the WAV; the loop below relies on this order and on the
    // list being empty at the start of the test.
    bytes.push_back(EncodeOggVorbis(tone, 1, 44100));
    bytes.push_back(EncodeWav16(tone, 1, 44100));
    for (size_t which : {size_t(0), size_t(1)})
    {
        for (float rate : {44100.0f, 44100.0f * 1.37f})
        {
            AudioKitSound* stream = CreateMemorySound(system, bytes[which], kAudioKitModeCreateStream);
            AudioKitChannel channel;
            ASSERT_EQ(system->PlaySound(stream, true, &channel), kAudioKitOK);
            EXPECT_EQ(channel.SetFrequency(rate), kAudioKitOK);
            EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
            // At the faster rate these use 60000 × 1.37 = 82200 of the 88200 source frames, so the
            // end of the clip, which would count as a jump, is not reached.
            const uint32_t frames = 60000;
            const std::vector<float> out = Capture(system, frames);
            // The limit grows with the playback rate, because 440 Hz played 1.37 times as fast is
            // a tone of about 603 Hz with steeper steps.
            const double maxStep = 2.0 * 3.14159265 * 440.0 * (rate / 44100.0) / 44100.0 * kMinus6dB;
            // Vorbis adds a little noise of its own.
            EXPECT_LT(LargestStep(out, 0, frames), maxStep * (which == 0 ? 1.3 : 1.05)) << "source " << which << " rate " << rate;
            EXPECT_NEAR(ChannelRms(out, 0, 1000, frames - 2000), kMinus6dB / std::sqrt(2.0), 0.01);
            EXPECT_EQ(stream->Release(), kAudioKitOK);
        }
    }
}

TEST_F(AudioKitMixTest, StreamLoopsSeamlessly)
{
    // 3087 frames hold 70 whole periods, so the seam itself is smooth. The capture crosses it 14
    // times, and the odd length keeps moving the seam to other offsets in the output.
    bytes.push_back(EncodeWav16(SineWave(1000.0, kMinus6dB, 441 * 7), 1, 44100));
    AudioKitSound* stream = CreateMemorySound(system, bytes.back(), kAudioKitModeCreateStream | kAudioKitModeLoopNormal);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(stream, false, &channel), kAudioKitOK);
    const std::vector<float> out = Capture(system, 44100);
    const double maxStep = 2.0 * 3.14159265 * 1000.0 / 44100.0 * kMinus6dB;
    EXPECT_LT(LargestStep(out, 0, 44100), maxStep * 1.05);
    EXPECT_NEAR(ChannelRms(out, 0, 0, 44100), kMinus6dB / std::sqrt(2.0), 0.002);
}

TEST_F(AudioKitMixTest, LeastImportantVoiceGivesWay)
{
    // The voices loop so that none ends on its own and frees a slot; a voice can only give way to
    // a more important one.
    AudioKitSound* sound = Tone(1000.0, 4410, kAudioKitModeCreateSample | kAudioKitModeLoopNormal);
    std::vector<AudioKitChannel> voices(100);
    for (size_t i = 0; i < voices.size(); ++i)
    {
        ASSERT_EQ(system->PlaySound(sound, false, &voices[i]), kAudioKitOK);
        // A larger number means less important, so voice 40 alone is the candidate to be
        // displaced.
        EXPECT_EQ(voices[i].SetPriority(i == 40 ? 200 : 10), kAudioKitOK);
    }
    AudioKitChannel extra;
    ASSERT_EQ(system->PlaySound(sound, false, &extra), kAudioKitOK);
    bool playing = false;
    EXPECT_EQ(voices[40].IsPlaying(&playing), kAudioKitErrInvalidHandle);
    EXPECT_EQ(voices[41].IsPlaying(&playing), kAudioKitOK);
    // The new voice has the default priority 128; every other one matters more.
    EXPECT_EQ(extra.SetPriority(5), kAudioKitOK);
    AudioKitChannel refused;
    // All 100 voices now have priority 10 or 5, and a new one comes in at 128. It would be the
    // least important itself, so it is refused and its handle stays null.
    EXPECT_EQ(system->PlaySound(sound, false, &refused), kAudioKitErrChannelAlloc);
    EXPECT_TRUE(refused.IsNull());
    int count = 0;
    EXPECT_EQ(system->GetChannelsPlaying(&count), kAudioKitOK);
    // Displacing a voice swaps one for another and a refusal adds none, so the count stays at 100.
    EXPECT_EQ(count, 100);
}

TEST_F(AudioKitMixTest, ThreeDimensionalGainsComeFromTheRolloffCallback)
{
    // The callback has no captures, so it can only report through a static. The static outlives
    // the test, so it is reset in case the test is repeated in the same process.
    static float s_LastDistance = 0.0f;
    s_LastDistance = 0.0f;
    EXPECT_EQ(system->Set3DRolloffCallback([](AudioKitChannel, float distance) {
        s_LastDistance = distance;
        return 0.25f;
    }),
        kAudioKitOK);
    AudioKitSound* sound = Tone(1000.0, 44100, kAudioKitModeCreateSample | kAudioKitMode3D | kAudioKitMode3DCustomRolloff);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOK);
    const Vector3f ahead(0.0f, 0.0f, 4.0f);
    EXPECT_EQ(channel.Set3DAttributes(&ahead, nullptr), kAudioKitOK);
    EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
    // Before the first update a 3D voice is silent rather than too loud.
    float left = 1.0f, right = 1.0f;
    EXPECT_EQ(channel.GetMixGains(&left, &right), kAudioKitOK);
    // The roll-off has not been worked out yet, because the callback's distance arrives with
    // Update.
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(system->Update(), kAudioKitOK);
    EXPECT_FLOAT_EQ(s_LastDistance, 4.0f);
    EXPECT_EQ(channel.GetMixGains(&left, &right), kAudioKitOK);
    // Straight ahead: constant-power centre.
    EXPECT_NEAR(left, 0.25f * std::sqrt(0.5f), 1e-5f);
    // 0.25 × 0.7071 = 0.177 on each side; the squares add up to 0.25², so the total power matches
    // a source placed fully on one side.
    EXPECT_NEAR(right, 0.25f * std::sqrt(0.5f), 1e-5f);
    // To the right of the listener: all on the right.
    const Vector3f toRight(3.0f, 0.0f, 0.0f);
    EXPECT_EQ(channel.Set3DAttributes(&toRight, nullptr), kAudioKitOK);
    EXPECT_EQ(system->Update(), kAudioKitOK);
    EXPECT_EQ(channel.GetMixGains(&left, &right), kAudioKitOK);
    EXPECT_NEAR(left, 0.0f, 1e-5f);
    EXPECT_NEAR(right, 0.25f, 1e-5f);
    // Pan level 0 is the 2D pan alone.
    EXPECT_EQ(channel.Set3DPanLevel(0.0f), kAudioKitOK);
    // No Update in between: the pan level takes effect on the gains at once. The roll-off of 0.25
    // remains, and only the placement between the sides is dropped.
    EXPECT_EQ(channel.GetMixGains(&left, &right), kAudioKitOK);
    EXPECT_NEAR(left, 0.25f, 1e-5f);
    EXPECT_NEAR(right, 0.25f, 1e-5f);
}

TEST_F(AudioKitMixTest, DopplerRaisesTheToneOfAnApproachingSource)
{
    AudioKitSound* sound = Tone(1000.0, 44100, kAudioKitModeCreateSample | kAudioKitMode3D | kAudioKitModeLoopNormal);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOK);
    const Vector3f position(0.0f, 0.0f, 10.0f);
    // 34 m/s towards the listener: 340 / (340 − 34) = 1.111.
    const Vector3f velocity(0.0f, 0.0f, -34.0f);
    EXPECT_EQ(channel.Set3DAttributes(&position, &velocity), kAudioKitOK);
    EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
    // The Doppler shift is worked out from position and velocity here, so the update has to come
    // before the capture.
    EXPECT_EQ(system->Update(), kAudioKitOK);
    const std::vector<float> out = Capture(system, 22050);
    const double expected = 1000.0 * 340.0 / 306.0;
    // The shifted tone should be at 1111.1 Hz. The search starts at 1050, so an unshifted 1000 Hz
    // peak cannot be taken for it.
    EXPECT_NEAR(PeakFrequency(out, 0, 0, 22050, 1050.0, 1150.0, 1.0), expected, expected * 0.005);
    // A source faster than sound is held below it: no infinite or negative rate.
    const Vector3f supersonic(0.0f, 0.0f, -1000.0f);
    // Unclamped, 340 - 1000 would make the divisor negative and turn the playback rate round.
    EXPECT_EQ(channel.Set3DAttributes(&position, &supersonic), kAudioKitOK);
    EXPECT_EQ(system->Update(), kAudioKitOK);
    const std::vector<float> fast = Capture(system, 4096);
    for (float v : fast)
        ASSERT_TRUE(std::isfinite(v));
}

TEST_F(AudioKitMixTest, GroupTreeAndRelease)
{
    AudioKitSound* sound = Tone(1000.0, 44100);
    AudioKitGroup* master = nullptr;
    AudioKitGroup* a = nullptr;
    AudioKitGroup* b = nullptr;
    ASSERT_EQ(system->GetMasterChannelGroup(&master), kAudioKitOK);
    ASSERT_EQ(system->CreateChannelGroup("a", &a), kAudioKitOK);
    ASSERT_EQ(system->CreateChannelGroup("b", &b), kAudioKitOK);
    // Puts b inside a, so a voice in b is scaled by both volumes. The opposite link would make the
    // walk up to the master group endless.
    EXPECT_EQ(a->AddGroup(b), kAudioKitOK);
    // No cycles.
    EXPECT_EQ(b->AddGroup(a), kAudioKitErrInvalidParam);
    EXPECT_EQ(a->SetVolume(0.5f), kAudioKitOK);
    EXPECT_EQ(b->SetVolume(0.5f), kAudioKitOK);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOK);
    EXPECT_EQ(channel.SetChannelGroup(b), kAudioKitOK);
    EXPECT_EQ(channel.SetPaused(false), kAudioKitOK);
    const double sineRms = kMinus6dB / std::sqrt(2.0);
    std::vector<float> out = Capture(system, 4410);
    // 0.5 × 0.5 = 0.25, about 12 dB below the plain tone.
    EXPECT_NEAR(ToDecibels(ChannelRms(out, 0, 0, 4410)), ToDecibels(0.25 * sineRms), 0.1);
    // Releasing the inner group moves its channel to the master group.
    EXPECT_EQ(b->Release(), kAudioKitOK);
    AudioKitGroup* now = nullptr;
    EXPECT_EQ(channel.GetChannelGroup(&now), kAudioKitOK);
    EXPECT_EQ(now, master);
    out = Capture(system, 4410);
    // Moved to the master group, the voice is no longer scaled by b or by a, so it is back at its
    // full level. It also went on playing through the release.
    EXPECT_NEAR(ToDecibels(ChannelRms(out, 0, 0, 4410)), ToDecibels(sineRms), 0.1);
}

TEST_F(AudioKitMixTest, CallsInTheWrongStateAreRefused)
{
    // The fixture's system is already initialised, and its buffer size, speaker mode and voice
    // count are fixed from then on.
    EXPECT_EQ(system->SetDSPBufferSize(1024, 4), kAudioKitErrInitialized);
    EXPECT_EQ(system->SetSpeakerMode(kAudioKitSpeakerModeStereo), kAudioKitErrInitialized);
    EXPECT_EQ(system->Init(100, 0, nullptr), kAudioKitErrInitialized);
    // This system renders to a capture, so advancing it without sound is refused: its clock moves
    // only with the frames read.
    EXPECT_EQ(system->AdvanceNoSound(10), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->CaptureRead(nullptr, 0), kAudioKitErrInvalidParam);

    // A second system that is never initialised: settings are accepted or refused by value, while
    // creating a group already needs Init.
    AudioKitSystem* fresh = nullptr;
    ASSERT_EQ(AudioKitSystem::Create(&fresh), kAudioKitOK);
    EXPECT_EQ(fresh->SetDSPBufferSize(128, 4), kAudioKitErrInvalidParam);
    EXPECT_EQ(fresh->SetDSPBufferSize(8192, 4), kAudioKitErrInvalidParam);
    EXPECT_EQ(fresh->SetDSPBufferSize(512, 4), kAudioKitOK);
    EXPECT_EQ(fresh->SetSpeakerMode(kAudioKitSpeakerModePrologic), kAudioKitErrInvalidParam);
    EXPECT_EQ(fresh->SetSpeakerMode(kAudioKitSpeakerModeStereo), kAudioKitOK);
    AudioKitGroup* group = nullptr;
    EXPECT_EQ(fresh->CreateChannelGroup("x", &group), kAudioKitErrUninitialized);
    // Starts at 1 so that the zero written by the call can be seen.
    uint64_t clock = 1;
    EXPECT_EQ(fresh->GetDSPClock(&clock), kAudioKitOK);
    EXPECT_EQ(clock, 0u);
    EXPECT_EQ(fresh->Release(), kAudioKitOK);
}

TEST(AudioKitResults, TextsAndUnknownCodes)
{
    EXPECT_STREQ(AudioKitErrorString(0), "No errors.");
    // The comparison is exact, so the space at the end of this text and the next is part of what
    // callers get.
    EXPECT_STREQ(AudioKitErrorString(25), "Unsupported file or audio format. ");
    EXPECT_STREQ(AudioKitErrorString(36), "An invalid object handle was used. ");
    EXPECT_STREQ(AudioKitErrorString(96), "Unknown error.");
    EXPECT_STREQ(AudioKitErrorString(-1), "Unknown error.");
    // Walks every code below the count, so a result added without a text is noticed.
    for (int code = 0; code < kAudioKitResultCount; ++code)
        EXPECT_GT(std::strlen(AudioKitErrorString(code)), 0u);
}

// With a step per frame, a clip ends on the same Update however long the
// frames took: 1000 frames of sound at 100 a step end on the tenth.
TEST(AudioKitNoSound, AStepPerUpdateEndsAClipOnAFixedUpdate)
{
    // The fixture opens a capturing system, so this test creates its own and must release it at
    // the end.
    AudioKitSystem* system = CreateCaptureSystem(kAudioKitOutputNoSound);
    EXPECT_EQ(system->SetNoSoundStep(-1.0), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->SetNoSoundStep(std::nan("")), kAudioKitErrInvalidParam);
    // The step is given in seconds; 100 / 44100 s makes each Update worth 100 frames.
    ASSERT_EQ(system->SetNoSoundStep(100.0 / 44100.0), kAudioKitOK);
    std::vector<uint8_t> bytes = EncodeWav16(std::vector<float>(1000, 0.5f), 1, 44100);
    AudioKitSound* sound = CreateMemorySound(system, bytes, kAudioKitModeCreateSample);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
    bool playing = false;
    for (int update = 1; update <= 9; ++update)
    {
        ASSERT_EQ(system->Update(), kAudioKitOK);
        // After nine updates 900 of the 1000 frames have passed, so the voice must still be alive
        // each time.
        ASSERT_EQ(channel.IsPlaying(&playing), kAudioKitOK) << "ended after update " << update;
    }
    ASSERT_EQ(system->Update(), kAudioKitOK);
    EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
    uint64_t clock = 0;
    EXPECT_EQ(system->GetDSPClock(&clock), kAudioKitOK);
    // Ten steps give exactly 1000 frames: the step is not a round number in binary, and no frame
    // may be lost or gained by rounding it.
    EXPECT_EQ(clock, 1000u);
    EXPECT_EQ(sound->Release(), kAudioKitOK);
    EXPECT_EQ(system->Release(), kAudioKitOK);
}

TEST(AudioKitNoSound, TheVirtualClockAdvancesWithoutOutput)
{
    AudioKitSystem* system = CreateCaptureSystem(kAudioKitOutputNoSound);
    std::vector<uint8_t> bytes = EncodeWav16(std::vector<float>(1000, 0.5f), 1, 44100);
    AudioKitSound* sound = CreateMemorySound(system, bytes, kAudioKitModeCreateSample);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOK);
    // One frame short of the end, so the voice still plays; the single frame after it must end it.
    // The end is thus exact to the frame without any audio being rendered.
    EXPECT_EQ(system->AdvanceNoSound(999), kAudioKitOK);
    bool playing = false;
    EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitOK);
    EXPECT_EQ(system->AdvanceNoSound(1), kAudioKitOK);
    EXPECT_EQ(channel.IsPlaying(&playing), kAudioKitErrInvalidHandle);
    uint64_t clock = 0;
    EXPECT_EQ(system->GetDSPClock(&clock), kAudioKitOK);
    EXPECT_EQ(clock, 1000u);
    // There is nothing to capture on this output, so rendering is refused, the counterpart of
    // AdvanceNoSound on a capturing system.
    EXPECT_EQ(system->CaptureRender(nullptr, 0), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->Release(), kAudioKitOK);
}
} // namespace
