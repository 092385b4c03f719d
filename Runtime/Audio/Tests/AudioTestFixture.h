#pragma once
#include <atomic>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSignals.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/DataBuilder/AudioClipBuilder.h"

class MonoBehaviour;

// What the test filter script does in OnAudioFilterRead (read on the mixer
// thread, so atomic).
struct AudioScriptControls
{
    std::atomic<float> gain{0.5f};
    std::atomic<bool> throws{false};
    // When set, the script writes this value into every sample (a source
    // without a clip plays what the script generates).
    std::atomic<bool> generate{false};
    std::atomic<float> level{0.25f};
    std::atomic<int> calls{0};
    std::atomic<int> lastLength{0};
    std::atomic<int> lastChannels{0};
};
AudioScriptControls& ScriptControls();
ScriptingClassPtr GetFilterScriptClass();
ScriptingClassPtr GetPlainScriptClass();

// −6 dBFS.
extern const double kMinus6dB;

// The engine with the audio module and the scripting bridge, started once;
// per test an audio manager on the capture output (or another one), a
// listener at the origin looking along +z, and helpers to make clips and
// sources.
class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the manager by one whose kit uses `output`.
    void RestartManager(AudioKitOutputType output);

    GameObject& Make(const char* name, const Vector3f& position = Vector3f());
    template<class T>
    T& Add(GameObject& go)
    {
        return *static_cast<T*>(AddComponent(go, T::kClassID));
    }
    Component* AddComponent(GameObject& go, int classID);
    MonoBehaviour& AddScript(GameObject& go, ScriptingClassPtr klass);
    AudioClip& MakeClip(const std::vector<float>& samples, int channels = 1, int rate = 44100,
        GeneratedClipFormat format = GeneratedClipFormat::kWav16, int loadType = 0, bool threeD = false);
    // A 1 kHz sine at −6 dBFS, looping when played by a looping source.
    AudioClip& Tone(int frames = 44100, bool threeD = false, int rate = 44100);
    AudioSource& MakeSource(const char* name, AudioClip* clip, const Vector3f& position = Vector3f());
    std::vector<float> Capture(uint32_t frames);
    uint64_t Clock() const { return manager->GetDSPClock(); }

    AudioManager* manager = nullptr;
    GameObject* ears = nullptr;
    AudioListener* listener = nullptr;
    std::vector<GameObject*> objects;
    std::vector<AudioClip*> clips;
};

// Levels, frequencies and first and last sounding frames are measured as the
// kit's own tests measure them (AudioKitTestSignals.h).
double LargestStep(const std::vector<float>& stereo, size_t first, size_t count);
