#include <cmath>
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/DestroyObject.h"

namespace
{
using AudioThreadTest = AudioTest;

// The mixer thread mixes and runs the script filter while this thread
// enables, disables and destroys it, reloads the clips and finally shuts
// the kit down. Each round takes mixed blocks from the threaded capture, so
// the mixer always has work and nothing waits on a clock.
TEST_F(AudioThreadTest, MixerThreadAgainstScriptFiltersClipReloadsAndShutdown)
{
    RestartManager(kAudioKitOutputCaptureThreaded);
    AudioClip& tone = Tone(44100);
    AudioClip& stream = MakeClip(GenerateTone(330.0, 0.5, 22050), 1, 44100, GeneratedClipFormat::kOggVorbis, kAudioClipStream);
    AudioSource& source = MakeSource("Speaker", &tone);
    source.SetLoop(true);
    AudioSource& streaming = MakeSource("Streaming", &stream);
    streaming.SetLoop(true);
    AudioKitSystem* system = manager->GetKitSystem();
    std::vector<float> block(4096);
    MonoBehaviour* script = &AddScript(source.GetGameObject(), GetFilterScriptClass());
    source.Play();
    streaming.Play();
    for (int round = 0; round < 200; ++round)
    {
        manager->Update();
        ASSERT_EQ(system->CaptureRead(block.data(), 1024), kAudioKitOK);
        script->SetEnabled(round % 2 == 0);
        ASSERT_EQ(system->CaptureRead(block.data(), 512), kAudioKitOK);
        if (round % 5 == 4)
        {
            // Destroyed while the mixer may be inside its callback, then a new one.
            DestroyObjectChecked(script, true);
            script = &AddScript(source.GetGameObject(), GetFilterScriptClass());
            source.Play();
        }
        if (round % 7 == 3)
        {
            tone.Reload();
            stream.Reload();
            source.Play();
            streaming.Play();
        }
        for (float v : block)
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_GT(ScriptControls().calls.load(), 0);
    // The manager goes with the mixer running: its thread ends before
    // anything it reads is freed.
    GetManagerTable().SetManager(kAudioManagerSlot, nullptr);
    Object::DestroyImmediate(manager);
    manager = nullptr;
    RestartManager(kAudioKitOutputCapture);
}
} // namespace
