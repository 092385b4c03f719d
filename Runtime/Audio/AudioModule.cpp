#include "Runtime/Audio/AudioModule.h"
#include <type_traits>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/VideoTextureHooks.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
AudioModule* g_Module = nullptr;

// ---- The script components' filter units

AudioCustomFilter* AsFilter(AudioFilterUnit* unit) { return reinterpret_cast<AudioCustomFilter*>(unit); }

AudioFilterUnit* CreateFilterUnit(MonoBehaviour& behaviour)
{
    IAudio* audio = GetAudioInterface();
    if (audio == nullptr || GetAudioManagerPtr() == nullptr)
        return nullptr;
    return reinterpret_cast<AudioFilterUnit*>(audio->CreateAudioCustomFilter(behaviour));
}

void ReleaseFilterUnit(AudioFilterUnit* unit)
{
    AudioCustomFilter* filter = AsFilter(unit);
    filter->ReleaseUnit();
    // A filter whose callback never returned stays allocated.
    if (!filter->IsAbandoned())
        DeleteObjectWithLabel(filter, kMemAudio);
}

void SetFilterBypass(AudioFilterUnit* unit, bool bypass)
{
    AudioCustomFilter* filter = AsFilter(unit);
    filter->GetOrCreateUnit();
    filter->SetEnabled(!bypass);
}

void* GetCustomFilter(AudioFilterUnit* unit) { return AsFilter(unit); }

// ---- Player hooks: the player reaches audio through the interface only.

void FixedUpdateStep()
{
    if (IAudio* audio = GetAudioInterface())
        audio->FixedUpdate();
}

void UpdateStep()
{
    if (IAudio* audio = GetAudioInterface())
        audio->Update();
}

void UpdateVideoTexturesStep()
{
    if (IAudio* audio = GetAudioInterface())
        audio->UpdateVideoTextures();
}

void PauseHook(bool paused)
{
    if (IAudio* audio = GetAudioInterface())
        audio->SetPause(paused);
}

void QuitHook()
{
    if (IAudio* audio = GetAudioInterface())
        audio->StopVideoTextures();
}

void LevelLoadHook()
{
    if (IAudio* audio = GetAudioInterface())
        audio->PauseVideoTextures();
}

void InstallModule(void*)
{
    if (g_Module == nullptr)
        g_Module = new (AllocateWithLabel(sizeof(AudioModule), 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__)) AudioModule();
    SetAudioInterface(g_Module);
}
} // namespace

void AudioModule::SetPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
}

// No video textures exist in this build.
// The video textures live with the textures; their module hands the calls in.
void AudioModule::StopVideoTextures()
{
    if (GetVideoTextureHooks().stop != nullptr)
        GetVideoTextureHooks().stop();
}

void AudioModule::UpdateVideoTextures()
{
    if (GetVideoTextureHooks().update != nullptr)
        GetVideoTextureHooks().update();
}

void AudioModule::PauseVideoTextures()
{
    if (GetVideoTextureHooks().pause != nullptr)
        GetVideoTextureHooks().pause();
}

AudioClip* AudioModule::CreateAudioClip(WWW* download, bool threeD, bool stream, bool compressed, int audioType)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->Set3D(threeD);
    if (!clip->InitStream(download, false, stream, compressed, audioType))
    {
        Object::DestroyImmediate(clip);
        return nullptr;
    }
    return clip;
}

AudioClip* AudioModule::CreateAudioClipFromMemory(const std::string& path, const uint8_t* data, size_t size)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->SetName(GetFileNameFromPath(path).c_str());
    if (!clip->CreateFromMemory(data, size, false, false, kAudioClipCompressedInMemory, false, kAudioTypeOGGVorbis, 2))
    {
        Object::DestroyImmediate(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsFormatSupportedForStreaming(const std::string& url)
{
    const int type = AudioTypeFromExtension(GetPathExtension(url));
    return type != kAudioTypeUnknown && type != kAudioTypeOGGVorbis;
}

AudioKitDSP* AudioModule::GetOrCreateDSP(AudioCustomFilter& filter) { return filter.GetOrCreateUnit(); }

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(MonoBehaviour& behaviour)
{
    return new (AllocateWithLabel(sizeof(AudioCustomFilter), 16, kMemAudio, kAllocateOptionNone, __FILE__, __LINE__)) AudioCustomFilter(behaviour);
}

AudioKitDSP* AudioModule::GetDSP(AudioCustomFilter& filter) { return filter.GetUnit(); }

void AudioModule::SetBypass(AudioKitDSP* unit, bool bypass)
{
    if (unit != nullptr)
        unit->SetBypass(bypass);
}

void AudioModule::AwakeAudioManager(int mode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeFromLoad(mode);
}

void RegisterModuleClasses_Audio(void*)
{
    RecordModuleClasses(kAudioModule);
}

void RegisterModule_Audio()
{
    EngineModule module;
    module.registerClasses = &RegisterModuleClasses_Audio;
    RegisterModule(module);
    InstallModule(nullptr);
}

void InstallAudioModule()
{
    RegisterEngineClasses({
        EngineClass<AudioManager>(),
        EngineClass<AudioListener>({.initialize = &AudioListener::InitializeClass}),
        EngineClass<AudioSource>({.initialize = &AudioSource::InitializeClass}),
        EngineClass<AudioClip>(),
        EngineClass<AudioReverbFilter>(),
        EngineClass<AudioHighPassFilter>(),
        EngineClass<AudioChorusFilter>(),
        EngineClass<AudioReverbZone>(),
        EngineClass<AudioEchoFilter>(),
        EngineClass<AudioLowPassFilter>(),
        EngineClass<AudioDistortionFilter>(),
    });
    SetStaticModuleRegistration(kAudioModule, &RegisterModule_Audio);

    MonoBehaviourAudioHooks filters;
    filters.createFilterUnit = &CreateFilterUnit;
    filters.releaseFilterUnit = &ReleaseFilterUnit;
    filters.setBypass = &SetFilterBypass;
    filters.getCustomFilter = &GetCustomFilter;
    SetMonoBehaviourAudioHooks(filters);

    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.audioFixedUpdate = &FixedUpdateStep;
    steps.audioUpdate = &UpdateStep;
    steps.audioUpdateVideoTextures = &UpdateVideoTexturesStep;
    PlayerEngineHooks& hooks = GetPlayerEngineHooks();
    hooks.audioPause = &PauseHook;
    hooks.audioQuit = &QuitHook;
    LevelIntegrationHooks level = GetLevelIntegrationHooks();
    level.audioLevelLoad = &LevelLoadHook;
    SetLevelIntegrationHooks(level);
}
