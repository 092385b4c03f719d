/*
 * Builds the world the audio tests run in. A global environment installs the audio module and
 * starts the script bridge once with two test script classes; each test then gets a fresh manager,
 * a listener and helpers for clips and sources. What the helpers make is recorded in the fixture's
 * lists, and TearDown destroys it before the manager. The filter script and the tests share one
 * set of atomic controls, through which a test steers the callback and sees what it received.
 */
#include "Runtime/Audio/Tests/AudioTestFixture.h"
#include <cmath>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

// About 0.501 as an amplitude. It is computed by a call at start-up, so static initialisers in
// other files must not rely on it.
const double kMinus6dB = std::pow(10.0, -6.0 / 20.0);

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Both class pointers are null until RegisterAudioScripts has run during the environment's set-up.
ScriptingClassPtr g_FilterScript = nullptr;
ScriptingClassPtr g_PlainScript = nullptr;

struct GainFilterScript : TevloEngine::MonoBehaviour
{
    void OnAudioFilterRead(ScriptArrayOf<float>* data, int32_t channels)
    {
        // The controls are read once per block into locals, so a change made by the test in the
        // meantime applies from the next block and does not split this one.
        AudioScriptControls& c = ScriptControls();
        c.calls.fetch_add(1);
        c.lastLength.store(int(data->length));
        c.lastChannels.store(channels);
        float* samples = data->Data();
        const bool generate = c.generate.load();
        const float gain = c.gain.load();
        const float level = c.level.load();
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] = generate ? level : samples[i] * gain;
        // Raised last on purpose of order: by now the call is counted and the samples are
        // rewritten, so a test can tell whether the changed block was kept.
        if (c.throws.load())
            RaiseArgumentException("filter failed");
    }
};

// Has a Start method but no OnAudioFilterRead, which makes it the counterexample for scripts that
// must not get a filter unit.
struct PlainScript : TevloEngine::MonoBehaviour
{
    void Start() {}
};

void RegisterAudioScripts(ScriptImage* image)
{
    ScriptClass* mb = ScriptClassSlot<TevloEngine::MonoBehaviour>::klass;
    g_FilterScript = ScriptClassBuilder<GainFilterScript>(image, "AudioTests", "GainFilter", mb)
                         .Method<&GainFilterScript::OnAudioFilterRead>("OnAudioFilterRead");
    g_PlainScript = ScriptClassBuilder<PlainScript>(image, "AudioTests", "Plain", mb).Method<&PlainScript::Start>("Start");
}

struct AudioEnvironment : testing::Environment
{
    void SetUp() override
    {
        AudioKitSetDefaultOutput(kAudioKitOutputCapture);
        InstallAudioModule();
        const TestScriptAssembly assemblies[] = {{"AudioTests.dll", &RegisterAudioScripts}};
        std::string error;
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 1, error), nullptr) << error;
    }
};
// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new AudioEnvironment);
} // namespace

AudioScriptControls& ScriptControls()
{
    static AudioScriptControls controls;
    return controls;
}

ScriptingClassPtr GetFilterScriptClass() { return g_FilterScript; }
ScriptingClassPtr GetPlainScriptClass() { return g_PlainScript; }

void AudioTest::SetUp()
{
    // The controls outlive a test, so they are put back before a manager exists whose mixer could
    // read them. The last length and channel count are not reset and mean something only after a
    // block has run.
    AudioScriptControls& c = ScriptControls();
    c.gain = 0.5f;
    c.throws = false;
    c.generate = false;
    c.level = 0.25f;
    c.calls = 0;
    RestartManager(kAudioKitOutputCapture);
}

void AudioTest::RestartManager(AudioKitOutputType output)
{
    if (manager != nullptr)
    {
        // The slot is emptied before the object dies, so the table does not point to a destroyed
        // manager.
        GetManagerTable().SetManager(kAudioManagerSlot, nullptr);
        Object::DestroyImmediate(manager);
    }
    const AudioKitOutputType previous = AudioKitGetDefaultOutput();
    // The default output is a global setting. It is switched while the manager is created and
    // woken, then restored, so the choice stays with this manager.
    AudioKitSetDefaultOutput(output);
    manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(manager, nullptr);
    manager->Reset();
    GetManagerTable().SetManager(kAudioManagerSlot, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    AudioKitSetDefaultOutput(previous);
    ASSERT_NE(manager->GetGroup(AudioManager::kGroupFXUseVolume), nullptr);
    // The first call creates the listener. On a later restart within the same test it is still
    // alive, so it is handed to the new manager instead.
    if (ears == nullptr)
    {
        ears = &Make("Ears");
        listener = &Add<AudioListener>(*ears);
    }
    else
        manager->AddListener(*listener);
}

void AudioTest::TearDown()
{
    // Newest first, and all objects before the clips their sources use; the manager goes last. The
    // listener's object is in this list too.
    for (size_t i = objects.size(); i-- > 0;)
        if (Object::FindObjectByInstanceID(objects[i]->GetInstanceID()) == objects[i])
            DestroyGameObjectHierarchy(*objects[i]);
    objects.clear();
    // A test that destroys a clip itself has to take it out of the list, or it would be destroyed
    // twice.
    for (AudioClip* clip : clips)
        Object::DestroyImmediate(clip);
    clips.clear();
    GetManagerTable().SetManager(kAudioManagerSlot, nullptr);
    Object::DestroyImmediate(manager);
    manager = nullptr;
}

GameObject& AudioTest::Make(const char* name, const Vector3f& position)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.QueryTransform()->SetPosition(position);
    objects.push_back(&go);
    return go;
}

Component* AudioTest::AddComponent(GameObject& go, int classID)
{
    std::string error;
    Component* c = AddComponentToGameObject(go, classID, nullptr, nullptr, &error);
    // A non-fatal check, because GoogleTest's ASSERT macros work only in functions returning void.
    EXPECT_NE(c, nullptr) << error;
    return c;
}

MonoBehaviour& AudioTest::AddScript(GameObject& go, ScriptingClassPtr klass)
{
    std::string error;
    Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, klass, &error);
    EXPECT_NE(c, nullptr) << error;
    return *static_cast<::MonoBehaviour*>(c);
}

AudioClip& AudioTest::MakeClip(const std::vector<float>& samples, int channels, int rate, GeneratedClipFormat format, int loadType, bool threeD)
{
    ByteVector bytes;
    EXPECT_TRUE(EncodeClip(samples, channels, rate, format, bytes));
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    // Data, type, load type and 3D flag are all set before AwakeFromLoad, after which the clip is
    // expected to have its sound.
    clip->SetAudioData(bytes.data(), bytes.size());
    // Any format other than kWav16 is labelled Ogg Vorbis, so a new generated format needs its own
    // case here.
    clip->SetType(format == GeneratedClipFormat::kWav16 ? kAudioTypeWAV : kAudioTypeOGGVorbis);
    clip->SetLoadType(loadType);
    clip->Set3DFlag(threeD);
    clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_NE(clip->GetSound(), nullptr);
    clips.push_back(clip);
    return *clip;
}

AudioClip& AudioTest::Tone(int frames, bool threeD, int rate)
{
    // The default lengths hold whole cycles, 1000 in 44100 frames at 44100 Hz, so a loop joins
    // without a click. Other lengths should keep frames * 1000 / rate whole.
    return MakeClip(GenerateTone(1000.0, kMinus6dB, frames, rate), 1, rate, GeneratedClipFormat::kWav16, 0, threeD);
}

AudioSource& AudioTest::MakeSource(const char* name, AudioClip* clip, const Vector3f& position)
{
    GameObject& go = Make(name, position);
    AudioSource& source = Add<AudioSource>(go);
    source.SetPlayOnAwake(false);
    source.SetClip(clip);
    return source;
}

std::vector<float> AudioTest::Capture(uint32_t frames)
{
    // Two interleaved channels: frame f is at 2f on the left and 2f + 1 on the right.
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_EQ(manager->GetKitSystem()->CaptureRender(out.data(), frames), kAudioKitOK);
    return out;
}

double LargestStep(const std::vector<float>& stereo, size_t first, size_t count)
{
    // Compares neighbouring frames of the left channel only. For left samples 0, 0.5, 0.25 and a
    // count of 3 the steps are 0.5 and 0.25, and the result is 0.5. A count of 0 or 1 gives 0; the
    // vector must reach frame first + count - 1.
    double largest = 0.0;
    for (size_t i = first + 1; i < first + count; ++i)
        largest = std::fmax(largest, std::fabs(double(stereo[2 * i]) - double(stereo[2 * (i - 1)])));
    return largest;
}
