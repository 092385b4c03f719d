// One second of audio from 100 playing 3D sources: sixty frames of the
// audio manager's update (listener, sources, 3D gains through the rolloff
// callback) and the kit's mixing of 735 output frames each, beside a plain
// loop that resamples and pans the same 100 voices with gains from the
// distance. The counter "core_per_32_sources" is the share of one core that
// 32 such sources take (goal: under 0.02).
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/EngineBench.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AudioClipBuilder.h"

namespace
{
// PlayingScene sets up the manager, the listener and the looping sources once, and the engine
// benchmark then alternates a manager update with a captured render. The baseline takes its voice
// positions from the same SourcePosition function and steps its table at the same rates as the
// sources' pitches. Both produce 60 stereo blocks per iteration, so the iteration times compare
// directly. The capture output is chosen in main before the audio module is installed.
constexpr int kSources = 100;
constexpr int kRate = 44100;
constexpr int kFrames = 60;
// 44100 / 60 is exactly 735, so 60 blocks make one second with no remainder.
constexpr int kFramesPerUpdate = kRate / kFrames;

Vector3f SourcePosition(int i)
{
    // Sources lie in the horizontal plane at distances from 2 to 11. The distance is never zero,
    // which the baseline relies on when it divides by it.
    const float angle = float(i) * 0.37f;
    const float distance = 2.0f + float(i % 10);
    return Vector3f(std::cos(angle) * distance, 0.0f, std::sin(angle) * distance);
}


struct Scene
{
    AudioManager* manager = nullptr;
    std::vector<AudioSource*> sources;
};

// Built once: the benchmark function runs several times.
Scene& PlayingScene()
{
    static Scene scene;
    // A non-null manager marks the scene as built, so later calls return the sources that are
    // already playing.
    if (scene.manager != nullptr)
        return scene;
    scene.manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    scene.manager->Reset();
    GetManagerTable().SetManager(kAudioManagerSlot, scene.manager);
    scene.manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    GameObject& ears = CreateGameObject("Ears", "Transform", nullptr);
    AddComponentFromName(ears, "AudioListener", nullptr);
    ByteVector bytes;
    EncodeClip(GenerateTone(440.0, 0.1, kRate), 1, kRate, GeneratedClipFormat::kWav16, bytes);
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    // Data, type and 3D flag are set before AwakeFromLoad, and the clip is complete before a
    // source refers to it.
    clip->SetAudioData(bytes.data(), bytes.size());
    clip->SetType(kAudioTypeWAV);
    clip->Set3DFlag(true);
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    for (int i = 0; i < kSources; ++i)
    {
        GameObject& go = CreateGameObject("Source", "Transform", nullptr);
        go.QueryTransform()->SetPosition(SourcePosition(i));
        auto* source = static_cast<AudioSource*>(AddComponentFromName(go, "AudioSource", nullptr));
        source->SetPlayOnAwake(false);
        source->SetClip(clip);
        source->SetLoop(true);
        // Pitches run from 0.8 for source 0 to 1.196 for source 99, so nearly all voices need
        // resampling. The baseline's step uses the same formula; change both together.
        source->SetPitch(0.8f + 0.004f * float(i));
        source->Play();
        scene.sources.push_back(source);
    }
    scene.manager->Update();
    return scene;
}

void BM_AudioMix100Sources3D(benchmark::State& state)
{
    Scene& scene = PlayingScene();
    AudioKitSystem* system = scene.manager->GetKitSystem();
    // Interleaved stereo: 735 frames take 1470 floats, while CaptureRender below is given the
    // count in frames.
    std::vector<float> out(size_t(kFramesPerUpdate) * 2);
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            scene.manager->Update();
            system->CaptureRender(out.data(), kFramesPerUpdate);
            sum += out[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    int playing = 0;
    system->GetChannelsPlaying(&playing);
    // Reported so that a reader can check how many voices were still playing when the run ended.
    state.counters["voices"] = playing;
    // One iteration is one second of audio for 100 sources.
    state.counters["core_per_32_sources"] =
        benchmark::Counter(double(kSources) / 32.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    NameBaseline(state, "BM_BaselineMix100Voices", 4.0);
}
BENCHMARK(BM_AudioMix100Sources3D)->Unit(benchmark::kMillisecond);

// The same voices without an engine: a table read with linear
// interpolation, two gains from the inverse distance and a pan, summed.
void BM_BaselineMix100Voices(benchmark::State& state)
{
    // The table holds one second, which is 440 whole cycles, so wrapping from its end to its start
    // leaves no jump in the tone.
    std::vector<float> table(kRate);
    for (int i = 0; i < kRate; ++i)
        table[size_t(i)] = float(0.1 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / kRate));
    // Read positions carry over from block to block and between iterations, so a voice continues
    // where it stopped.
    std::vector<double> positions(kSources, 0.0);
    std::vector<float> out(size_t(kFramesPerUpdate) * 2);
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Voices are added into the buffer, so it must start each block at zero.
            std::fill(out.begin(), out.end(), 0.0f);
            for (int v = 0; v < kSources; ++v)
            {
                const Vector3f p = SourcePosition(v);
                const float distance = std::sqrt(p.x * p.x + p.z * p.z);
                const float gain = 1.0f / std::max(1.0f, distance);
                // Maps x / distance from [-1, 1] to an angle in [0, pi/2], so the squares of the
                // cosine and sine gains sum to one. A source straight ahead gets pi/4 and about
                // 0.707 of the gain on both sides.
                const float pan = (p.x / distance + 1.0f) * 0.25f * 3.14159265f;
                const float left = gain * std::cos(pan);
                const float right = gain * std::sin(pan);
                const double step = 0.8 + 0.004 * v;
                double position = positions[size_t(v)];
                for (int i = 0; i < kFramesPerUpdate; ++i)
                {
                    const int index = int(position);
                    const float frac = float(position - index);
                    const float a = table[size_t(index)];
                    // The last entry, 44099, interpolates towards entry 0 instead of reading past
                    // the table.
                    const float b = table[size_t(index + 1 < kRate ? index + 1 : 0)];
                    const float s = a + (b - a) * frac;
                    out[2 * size_t(i)] += s * left;
                    out[2 * size_t(i) + 1] += s * right;
                    position += step;
                    // One subtraction is enough because a step is below 2. It keeps the position
                    // under kRate and the index inside the table.
                    if (position >= kRate)
                        position -= kRate;
                }
                positions[size_t(v)] = position;
            }
            sum += out[0];
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BaselineMix100Voices)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv, [] {
        AudioKitSetDefaultOutput(kAudioKitOutputCapture);
        InstallAudioModule();
    });
}
