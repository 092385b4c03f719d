#pragma once

// A run that must not make a sound (a scripted playthrough, a machine
// without speakers that still wants to know what would have played): the
// output is forced to "nosound" whatever the project's settings and the
// drivers say, and each start and stop of a clip is told to a listener, in
// the order the game asked for them.

// Takes effect when the audio system is next initialised.
void SetAudioOutputForcedSilent(bool silent);
bool IsAudioOutputForcedSilent();
// The length of a frame in a run whose frames are all of one length (0 when
// they follow the clock): the silent output then counts that much sound per
// frame, so clips end on the same frames run to run. Takes effect when the
// audio system is next initialised.
void SetAudioSilentFrameStep(double seconds);
double GetAudioSilentFrameStep();

// One line per event: "audio: play <clip> on <object>", "audio: play one
// shot <clip> on <object>", "audio: stop <clip> on <object>". Null stops it.
using AudioPlayListener = void (*)(const char* line);
void SetAudioPlayListener(AudioPlayListener listener);

enum class AudioPlayEvent
{
    kPlay,
    kPlayOneShot,
    kStop,
};
void ReportAudioPlayEvent(AudioPlayEvent event, const char* clipName, const char* objectName);
