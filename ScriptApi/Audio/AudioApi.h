#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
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

struct AudioClip : Object
{
    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;

    float get_length();
    void InvokePCMReaderCallback_Internal(ScriptArrayOf<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);
};

struct AudioBehaviour : Behaviour
{
};

struct AudioSource : AudioBehaviour
{
    float get_volume();
    void set_volume(float value);
    float get_pitch();
    void set_pitch(float value);
    AudioClip* get_clip();
    void set_clip(AudioClip* value);
    void PlayWithDelay(uint64_t delay);
    void Play() { PlayWithDelay(0); }
    void Stop();
    void PlayOneShotScaled(AudioClip* clip, float volumeScale);
    void PlayOneShot(AudioClip* clip) { PlayOneShotScaled(clip, 1.0f); }
    void set_playOnAwake(bool value);
    void set_mute(bool value);
};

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
} // namespace TevloEngine
