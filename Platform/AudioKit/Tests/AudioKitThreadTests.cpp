#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"

namespace
{
std::atomic<int> g_Started{0};
std::atomic<int> g_Stopped{0};

struct Counter
{
    std::atomic<int> calls{0};
};

int CountingRead(void* userData, const float* in, float* out, unsigned frames, int channels)
{
    static_cast<Counter*>(userData)->calls.fetch_add(1);
    for (unsigned i = 0; i < frames * unsigned(channels); ++i)
        out[i] = in[i] * 0.5f;
    return kAudioKitOK;
}

// The mixer thread mixes while this thread changes what it mixes: units
// made, bypassed, moved and released, sounds made and released, channels
// started and stopped, and finally the system closed under it. The thread
// takes blocks as it goes, so the mixer always has work; nothing waits on a
// clock.
TEST(AudioKitThreads, MixerThreadRunsWhileTheCallerChangesTheGraph)
{
    g_Started = 0;
    g_Stopped = 0;
    AudioKitSystem* system = nullptr;
    ASSERT_EQ(AudioKitSystem::Create(&system), kAudioKitOK);
    ASSERT_EQ(system->SetOutput(kAudioKitOutputCaptureThreaded), kAudioKitOK);
    AudioKitThreadHooks hooks;
    hooks.threadStarted = [] { g_Started.fetch_add(1); };
    hooks.threadStopping = [] { g_Stopped.fetch_add(1); };
    ASSERT_EQ(system->SetThreadHooks(hooks), kAudioKitOK);
    ASSERT_EQ(system->Init(100, 0, nullptr), kAudioKitOK);
    AudioKitGroup* group = nullptr;
    ASSERT_EQ(system->CreateChannelGroup("wet", &group), kAudioKitOK);
    const std::vector<uint8_t> tone = EncodeWav16(SineWave(440.0, 0.5, 4410), 1, 44100);
    const std::vector<uint8_t> streamed = EncodeOggVorbis(SineWave(330.0, 0.5, 8820), 1, 44100);
    std::vector<float> block(2048);
    Counter counter;
    for (int round = 0; round < 200; ++round)
    {
        AudioKitDSPDescription description;
        description.read = &CountingRead;
        description.userData = &counter;
        AudioKitDSP* unit = nullptr;
        ASSERT_EQ(system->CreateDSP(description, &unit), kAudioKitOK);
        ASSERT_EQ(group->AddDSP(unit), kAudioKitOK);
        AudioKitSound* sound = CreateMemorySound(system, tone, kAudioKitModeCreateSample | kAudioKitModeLoopNormal);
        AudioKitSound* stream = CreateMemorySound(system, streamed, kAudioKitModeCreateStream);
        AudioKitChannel a, b;
        ASSERT_EQ(system->PlaySound(sound, false, &a), kAudioKitOK);
        ASSERT_EQ(system->PlaySound(stream, false, &b), kAudioKitOK);
        EXPECT_EQ(a.SetChannelGroup(group), kAudioKitOK);
        ASSERT_EQ(system->CaptureRead(block.data(), 1024), kAudioKitOK);
        if (round == 0)
        {
            // The ring holds four blocks mixed before the unit came and the
            // mixer may be inside a fifth: the sixth block read is one it
            // mixed with the unit in place, however the threads were
            // scheduled.
            for (int i = 1; i < 6; ++i)
                ASSERT_EQ(system->CaptureRead(block.data(), 1024), kAudioKitOK);
        }
        EXPECT_EQ(unit->SetBypass(true), kAudioKitOK);
        EXPECT_EQ(a.SetVolume(0.5f), kAudioKitOK);
        ASSERT_EQ(system->CaptureRead(block.data(), 512), kAudioKitOK);
        EXPECT_EQ(unit->SetBypass(false), kAudioKitOK);
        EXPECT_EQ(system->Update(), kAudioKitOK);
        ASSERT_EQ(system->CaptureRead(block.data(), 1024), kAudioKitOK);
        // Released while the mixer may be inside its callback.
        EXPECT_EQ(unit->Release(), kAudioKitOK);
        if (round % 2 == 0)
        {
            EXPECT_EQ(sound->Release(), kAudioKitOK);
        }
        EXPECT_EQ(stream->Release(), kAudioKitOK);
        if (round % 2 == 1)
        {
            EXPECT_EQ(sound->Release(), kAudioKitOK);
        }
        for (float v : block)
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_GT(counter.calls.load(), 0);
    // Closed with the mixer running; the thread ends before the buffers go.
    EXPECT_EQ(system->Release(), kAudioKitOK);
    EXPECT_EQ(g_Started.load(), 1);
    EXPECT_EQ(g_Stopped.load(), 1);
}
} // namespace
