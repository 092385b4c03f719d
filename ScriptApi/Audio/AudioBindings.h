#pragma once
#include <cstdint>
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of TevloEngine.AudioClip and AudioSource over the audio
// module, declared once (see RegisterAllInternalCalls.h).

float AudioClip_Get_Custom_PropLength(ScriptingObjectPtr self);

float AudioSource_Get_Custom_PropVolume(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropVolume(ScriptingObjectPtr self, float value);
float AudioSource_Get_Custom_PropPitch(ScriptingObjectPtr self);
// A value that is not finite is refused with a warning, never an exception.
void AudioSource_Set_Custom_PropPitch(ScriptingObjectPtr self, float value);
ScriptingObjectPtr AudioSource_Get_Custom_PropClip(ScriptingObjectPtr self);
void AudioSource_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr value);
void AudioSource_Set_Custom_PropPlayOnAwake(ScriptingObjectPtr self, bool value);
void AudioSource_Set_Custom_PropMute(ScriptingObjectPtr self, bool value);
// `delay` in samples at 44100 per second.
void AudioSource_CUSTOM_Play(ScriptingObjectPtr self, uint64_t delay);
void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self);
// A null or destroyed clip does nothing, before `self` is looked at.
void AudioSource_CUSTOM_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale);

InternalCallGroup GetAudioBindings();
