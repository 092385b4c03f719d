// Internal calls of the audio classes. Script code that runs on the mixer
// thread (OnAudioFilterRead) must not reach engine objects: such calls are
// refused with an error and change nothing.
#include "ScriptApi/Audio/AudioBindings.h"

#include <cstdint>
#include <cstring>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

namespace
{
template<class T>
T& Self(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<T>(self);
}

bool OnMainThread()
{
    if (CurrentThreadIsMainThread())
        return true;
    ErrorString("Audio objects can only be used from the main thread; the call is ignored.");
    return false;
}

void WarnFor(ScriptingObjectPtr self, const char* text)
{
    AudioSource* source = ScriptingObjectToObjectOrNull<AudioSource>(self);
    LogMessage(text, 0, "", __LINE__, kLogModeScriptingWarning, source != nullptr ? source->GetInstanceID() : 0, 0);
}
} // namespace

float AudioClip_Get_Custom_PropLength(ScriptingObjectPtr self)
{
    if (!OnMainThread())
        return 0.0f;
    return Self<AudioClip>(self).GetLength();
}

float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self)
{
    if (!OnMainThread())
        return 0.0f;
    return Self<AudioSource>(self).GetVolume();
}

void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float value)
{
    if (OnMainThread())
        Self<AudioSource>(self).SetVolume(value);
}

float AudioSource_Get_Custom_PropPitch(ScriptingObjectPtr self)
{
    if (!OnMainThread())
        return 0.0f;
    return Self<AudioSource>(self).GetPitch();
}

void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float value)
{
    // All exponent bits set: infinite with a zero fraction, else NaN.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    if ((bits & 0x7F800000u) == 0x7F800000u)
    {
        WarnFor(self, (bits & 0x007FFFFFu) == 0 ? "Attempt to set pitch to infinite value from script ignored!"
                                                : "Attempt to set pitch to NaN value from script ignored!");
        return;
    }
    if (OnMainThread())
        Self<AudioSource>(self).SetPitch(value);
}

ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptingObjectPtr self)
{
    if (!OnMainThread())
        return nullptr;
    AudioClip* clip = Self<AudioSource>(self).GetClip();
    return ObjectToScriptingObject(clip);
}

void AudioSource_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    if (!OnMainThread())
        return;
    AudioSource& source = Self<AudioSource>(self);
    source.SetClip(ScriptingObjectToObjectOrNull<AudioClip>(value));
}

void AudioSource_Set_Custom_PropPlayOnAwake(ScriptingObjectPtr self, bool value)
{
    if (OnMainThread())
        Self<AudioSource>(self).SetPlayOnAwake(value);
}

void AudioSource_Set_Custom_PropMute(ScriptingObjectPtr self, bool value)
{
    if (OnMainThread())
        Self<AudioSource>(self).SetMute(value);
}

void AudioSource_CUSTOM_Play(ScriptingObjectPtr self, uint64_t delay)
{
    if (!OnMainThread())
        return;
    AudioSource& source = Self<AudioSource>(self);
    if (delay != 0)
        WarnFor(self, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    source.Play(double(delay) * -0.000022675736961451248);
}

void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self)
{
    if (OnMainThread())
        Self<AudioSource>(self).Stop(true);
}

void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioClip* native = ScriptingObjectToObjectOrNull<AudioClip>(clip);
    if (native == nullptr || !OnMainThread())
        return;
    Self<AudioSource>(self).PlayOneShot(*native, volumeScale);
}

namespace
{
#define AUDIO_CALL(name, function) BindInternalCall("TevloEngine." name, &function)
const InternalCallEntry kEntries[] = {
    AUDIO_CALL("AudioClip::get_length", AudioClip_Get_Custom_PropLength),
    AUDIO_CALL("AudioSource::get_volume", AudioSource_Get_Custom_PropVolume),
    AUDIO_CALL("AudioSource::set_volume", AudioSource_Set_Custom_PropVolume),
    AUDIO_CALL("AudioSource::get_pitch", AudioSource_Get_Custom_PropPitch),
    AUDIO_CALL("AudioSource::set_pitch", AudioSource_Set_Custom_PropPitch),
    AUDIO_CALL("AudioSource::get_clip", AudioSource_Get_Custom_PropClip),
    AUDIO_CALL("AudioSource::set_clip", AudioSource_Set_Custom_PropClip),
    AUDIO_CALL("AudioSource::set_playOnAwake", AudioSource_Set_Custom_PropPlayOnAwake),
    AUDIO_CALL("AudioSource::set_mute", AudioSource_Set_Custom_PropMute),
    AUDIO_CALL("AudioSource::Play", AudioSource_CUSTOM_Play),
    AUDIO_CALL("AudioSource::Stop", AudioSource_CUSTOM_Stop),
    AUDIO_CALL("AudioSource::PlayOneShot", AudioSource_CUSTOM_PlayOneShot),
};
#undef AUDIO_CALL
} // namespace

InternalCallGroup GetAudioBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
