#include "ScriptApi/Audio/AudioApi.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Audio/AudioBindings.h"

namespace TevloEngine
{
namespace
{
#define AUDIO_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
AUDIO_SLOT(s_GetLength, AudioClip_Get_Custom_PropLength, "AudioClip::get_length()");
AUDIO_SLOT(s_GetVolume, AudioSource_Get_Custom_PropVolume, "AudioSource::get_volume()");
AUDIO_SLOT(s_SetVolume, AudioSource_Set_Custom_PropVolume, "AudioSource::set_volume(System.Single)");
AUDIO_SLOT(s_GetPitch, AudioSource_Get_Custom_PropPitch, "AudioSource::get_pitch()");
AUDIO_SLOT(s_SetPitch, AudioSource_Set_Custom_PropPitch, "AudioSource::set_pitch(System.Single)");
AUDIO_SLOT(s_GetClip, AudioSource_Get_Custom_PropClip, "AudioSource::get_clip()");
AUDIO_SLOT(s_SetClip, AudioSource_Set_Custom_PropClip, "AudioSource::set_clip(TevloEngine.AudioClip)");
AUDIO_SLOT(s_Play, AudioSource_CUSTOM_Play, "AudioSource::Play(System.UInt64)");
AUDIO_SLOT(s_Stop, AudioSource_CUSTOM_Stop, "AudioSource::Stop()");
AUDIO_SLOT(s_PlayOneShot, AudioSource_CUSTOM_PlayOneShot, "AudioSource::PlayOneShot(TevloEngine.AudioClip,System.Single)");
AUDIO_SLOT(s_SetPlayOnAwake, AudioSource_Set_Custom_PropPlayOnAwake, "AudioSource::set_playOnAwake(System.Boolean)");
AUDIO_SLOT(s_SetMute, AudioSource_Set_Custom_PropMute, "AudioSource::set_mute(System.Boolean)");
#undef AUDIO_SLOT
} // namespace

void PCMReaderCallback::Invoke(ScriptArrayOf<float>* data)
{
    void* args[] = {data};
    ScriptDelegateInvoke(this, args);
}

void PCMSetPositionCallback::Invoke(int32_t position)
{
    void* args[] = {&position};
    ScriptDelegateInvoke(this, args);
}

float AudioClip::get_length() { return s_GetLength(this); }

void AudioClip::InvokePCMReaderCallback_Internal(ScriptArrayOf<float>* data)
{
    if (m_PCMReaderCallback != nullptr)
        m_PCMReaderCallback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback != nullptr)
        m_PCMSetPositionCallback->Invoke(position);
}

float AudioSource::get_volume() { return s_GetVolume(this); }
void AudioSource::set_volume(float value) { s_SetVolume(this, value); }
float AudioSource::get_pitch() { return s_GetPitch(this); }
void AudioSource::set_pitch(float value) { s_SetPitch(this, value); }
AudioClip* AudioSource::get_clip() { return static_cast<AudioClip*>(s_GetClip(this)); }
void AudioSource::set_clip(AudioClip* value) { s_SetClip(this, value); }
void AudioSource::PlayWithDelay(uint64_t delay) { s_Play(this, delay); }
void AudioSource::Stop() { s_Stop(this); }
void AudioSource::PlayOneShotScaled(AudioClip* clip, float volumeScale) { s_PlayOneShot(this, clip, volumeScale); }
void AudioSource::set_playOnAwake(bool value) { s_SetPlayOnAwake(this, value); }
void AudioSource::set_mute(bool value) { s_SetMute(this, value); }

void RegisterAudioScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClassBuilder<PCMReaderCallback>(image, ns, "AudioClip/PCMReaderCallback", corlib.multicastDelegateClass, kSealed)
        .Method<&PCMReaderCallback::Invoke>("Invoke", kVirtual);
    ScriptClassBuilder<PCMSetPositionCallback>(image, ns, "AudioClip/PCMSetPositionCallback", corlib.multicastDelegateClass, kSealed)
        .Method<&PCMSetPositionCallback::Invoke>("Invoke", kVirtual);
    ScriptClassBuilder<AudioClip>(image, ns, "AudioClip", object, kSealed)
        .Field("m_PCMReaderCallback", &AudioClip::m_PCMReaderCallback, kScriptFieldPrivate)
        .Field("m_PCMSetPositionCallback", &AudioClip::m_PCMSetPositionCallback, kScriptFieldPrivate)
        .Method<&AudioClip::get_length>("get_length")
        .Method<&AudioClip::InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal", kScriptMethodPrivate)
        .Method<&AudioClip::InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal", kScriptMethodPrivate);
    ScriptClass* audioBehaviour = ScriptClassBuilder<AudioBehaviour>(image, ns, "AudioBehaviour", behaviour);
    ScriptClassBuilder<AudioSource>(image, ns, "AudioSource", audioBehaviour, kSealed)
        .Method<&AudioSource::get_volume>("get_volume")
        .Method<&AudioSource::set_volume>("set_volume")
        .Method<&AudioSource::get_pitch>("get_pitch")
        .Method<&AudioSource::set_pitch>("set_pitch")
        .Method<&AudioSource::get_clip>("get_clip")
        .Method<&AudioSource::set_clip>("set_clip")
        .Method<&AudioSource::PlayWithDelay>("Play")
        .MethodRecord(DefaultValueRecord("0"), 0)
        .Method<&AudioSource::Play>("Play")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&AudioSource::Stop>("Stop")
        .Method<&AudioSource::PlayOneShotScaled>("PlayOneShot")
        .MethodRecord(DefaultValueRecord("1.0F"), 1)
        .Method<&AudioSource::PlayOneShot>("PlayOneShot")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&AudioSource::set_playOnAwake>("set_playOnAwake")
        .Method<&AudioSource::set_mute>("set_mute");
    ScriptClassBuilder<AudioListener>(image, ns, "AudioListener", audioBehaviour, kSealed);
    ScriptClassBuilder<AudioReverbZone>(image, ns, "AudioReverbZone", behaviour, kSealed);
    ScriptClassBuilder<AudioLowPassFilter>(image, ns, "AudioLowPassFilter", behaviour, kSealed);
    ScriptClassBuilder<AudioHighPassFilter>(image, ns, "AudioHighPassFilter", behaviour, kSealed);
    ScriptClassBuilder<AudioEchoFilter>(image, ns, "AudioEchoFilter", behaviour, kSealed);
    ScriptClassBuilder<AudioDistortionFilter>(image, ns, "AudioDistortionFilter", behaviour, kSealed);
    ScriptClassBuilder<AudioChorusFilter>(image, ns, "AudioChorusFilter", behaviour, kSealed);
    ScriptClassBuilder<AudioReverbFilter>(image, ns, "AudioReverbFilter", behaviour, kSealed);
}
} // namespace TevloEngine
