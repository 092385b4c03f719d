/*
 * Registers the audio script classes and carries the two sample callbacks of a clip from native
 * code to script delegates. A clip's internal methods check the delegate field and hand the value
 * to the delegate's Invoke, which packs it for the script runtime. Registration takes the clip's
 * and source's methods from the member lists that AudioBindings.cpp expands into native bodies, so
 * both sides follow one list.
 */
#include "ScriptApi/Audio/AudioApi.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
void PCMReaderCallback::Invoke(ScriptArrayOf<float>* data)
{
    // An array is a reference, so the argument slot holds the object pointer itself, unlike the
    // integer in the next delegate.
    void* args[] = {data};
    ScriptDelegateInvoke(this, args);
}

void PCMSetPositionCallback::Invoke(int32_t position)
{
    // A value type is passed by address. The address is that of the parameter, so it is good only
    // until this Invoke returns.
    void* args[] = {&position};
    ScriptDelegateInvoke(this, args);
}

void AudioClip::InvokePCMReaderCallback_Internal(ScriptArrayOf<float>* data)
{
    // A clip without a reader leaves the buffer as it was.
    if (m_PCMReaderCallback != nullptr)
        m_PCMReaderCallback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback != nullptr)
        m_PCMSetPositionCallback->Invoke(position);
}

// Both parents must already be registered by the caller. The member lists also use attribute
// records, whose functions return null until RegisterAttributeClasses has run.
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
        TEVLO_AUDIO_CLIP_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Left unsealed and kept in a local because the source and the listener derive from it. The
    // reverb zone and the filters hang directly below Behaviour instead.
    ScriptClass* audioBehaviour = ScriptClassBuilder<AudioBehaviour>(image, ns, "AudioBehaviour", behaviour);
    ScriptClassBuilder<AudioSource>(image, ns, "AudioSource", audioBehaviour, kSealed)
        TEVLO_AUDIO_SOURCE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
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
