#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;

// The audio classes of "TevloEngine.dll": the clip with its two sample
// callbacks, the source, and the audio components scripts find on game
// objects (the listener, the reverb zone and the filters).
namespace TevloEngine
{
struct PCMReaderCallback : ScriptMulticastDelegate
{
    void Invoke(ScriptArrayOf<float>* data);
};

struct PCMSetPositionCallback : ScriptMulticastDelegate
{
    void Invoke(int32_t position);
};

// The members of the clip and the source, once (ScriptApi/Core/ScriptCalls.h);
// the bodies are expanded in AudioBindings.cpp. Script code that runs on the
// mixer thread (OnAudioFilterRead) must not reach engine objects: such calls
// are refused with an error and change nothing. A pitch that is not finite is
// refused with a warning, never an exception; a play delay is in samples at
// 44100 per second; a null or destroyed one-shot clip does nothing, before
// `self` is looked at.
#define TEVLO_AUDIO_CLIP_MEMBERS(X) \
    X(AudioClip, Call, Public, float, get_length, (), (), { \
        if (!OnMainThread()) \
            return 0.0f; \
        return Self<::AudioClip>(self).GetLength(); \
    }) \
    X(AudioClip, Row, Private, void, InvokePCMReaderCallback_Internal, (ScriptArrayOf<float>* data), (data)) \
    X(AudioClip, Row, Private, void, InvokePCMSetPositionCallback_Internal, (int32_t position), (position))

struct AudioClip : Object
{
    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;

    TEVLO_AUDIO_CLIP_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void InvokePCMReaderCallback_Internal(ScriptArrayOf<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);
};

struct AudioBehaviour : Behaviour
{
};

#define TEVLO_AUDIO_SOURCE_MEMBERS(X) \
    X(AudioSource, Call, Public, float, get_volume, (), (), { \
        if (!OnMainThread()) \
            return 0.0f; \
        return Self<::AudioSource>(self).GetVolume(); \
    }) \
    X(AudioSource, Call, Public, void, set_volume, (float value), (value), { \
        if (OnMainThread()) \
            Self<::AudioSource>(self).SetVolume(value); \
    }) \
    X(AudioSource, Call, Public, float, get_pitch, (), (), { \
        if (!OnMainThread()) \
            return 0.0f; \
        return Self<::AudioSource>(self).GetPitch(); \
    }) \
    X(AudioSource, Call, Public, void, set_pitch, (float value), (value), { \
        if (RefuseNonFinitePitch(self, value)) \
            return; \
        if (OnMainThread()) \
            Self<::AudioSource>(self).SetPitch(value); \
    }) \
    X(AudioSource, Call, Public, AudioClip*, get_clip, (), (), { \
        if (!OnMainThread()) \
            return nullptr; \
        return static_cast<AudioClip*>(ObjectToScriptingObject(Self<::AudioSource>(self).GetClip())); \
    }) \
    X(AudioSource, Call, Public, void, set_clip, (AudioClip* value), (value), { \
        if (OnMainThread()) \
            Self<::AudioSource>(self).SetClip(ScriptingObjectToObjectOrNull<::AudioClip>(value)); \
    }) \
    X(AudioSource, Call, Public, void, Play, (uint64_t delay), (delay), { \
        if (!OnMainThread()) \
            return; \
        ::AudioSource& source = Self<::AudioSource>(self); \
        if (delay != 0) \
            WarnFor(self, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"); \
        source.Play(double(delay) * -0.000022675736961451248); \
    }) \
    X(AudioSource, Record, , , , , , DefaultValueRecord("0"), 0) \
    X(AudioSource, Row, Public, void, Play, (), ()) \
    X(AudioSource, Record, , , , , , ExcludeFromDocsRecord()) \
    X(AudioSource, Call, Public, void, Stop, (), (), { \
        if (OnMainThread()) \
            Self<::AudioSource>(self).Stop(true); \
    }) \
    X(AudioSource, Call, Public, void, PlayOneShot, (AudioClip* clip, float volumeScale), (clip, volumeScale), { \
        ::AudioClip* native = ScriptingObjectToObjectOrNull<::AudioClip>(clip); \
        if (native == nullptr || !OnMainThread()) \
            return; \
        Self<::AudioSource>(self).PlayOneShot(*native, volumeScale); \
    }) \
    X(AudioSource, Record, , , , , , DefaultValueRecord("1.0F"), 1) \
    X(AudioSource, Row, Public, void, PlayOneShot, (AudioClip* clip), (clip)) \
    X(AudioSource, Record, , , , , , ExcludeFromDocsRecord()) \
    X(AudioSource, Call, Public, void, set_playOnAwake, (bool value), (value), { \
        if (OnMainThread()) \
            Self<::AudioSource>(self).SetPlayOnAwake(value); \
    }) \
    X(AudioSource, Call, Public, void, set_mute, (bool value), (value), { \
        if (OnMainThread()) \
            Self<::AudioSource>(self).SetMute(value); \
    })

struct AudioSource : AudioBehaviour
{
    TEVLO_AUDIO_SOURCE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void Play() { Play(0); }
    void PlayOneShot(AudioClip* clip) { PlayOneShot(clip, 1.0f); }
};

TEVLO_AUDIO_CLIP_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
TEVLO_AUDIO_SOURCE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct AudioListener : AudioBehaviour
{
};

struct AudioReverbZone : Behaviour
{
};

struct AudioLowPassFilter : Behaviour
{
};

struct AudioHighPassFilter : Behaviour
{
};

struct AudioEchoFilter : Behaviour
{
};

struct AudioDistortionFilter : Behaviour
{
};

struct AudioChorusFilter : Behaviour
{
};

struct AudioReverbFilter : Behaviour
{
};

void RegisterAudioScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* behaviour);
// The audio classes' internal calls, derived from their member lists.
InternalCallGroup GetAudioBindings();
} // namespace TevloEngine
