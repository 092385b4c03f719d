#include "Runtime/Audio/AudioPlayLog.h"
#include <atomic>
#include <cstdio>

namespace
{
// Set by the shell before the engine starts, read by the main thread and the
// manager's set-up; atomic so a listener swapped mid-run is never torn.
std::atomic<bool> g_ForcedSilent{false};
std::atomic<AudioPlayListener> g_Listener{nullptr};
std::atomic<double> g_SilentFrameStep{0.0};
}

void SetAudioOutputForcedSilent(bool silent) { g_ForcedSilent.store(silent); }
bool IsAudioOutputForcedSilent() { return g_ForcedSilent.load(); }
void SetAudioSilentFrameStep(double seconds) { g_SilentFrameStep.store(seconds); }
double GetAudioSilentFrameStep() { return g_SilentFrameStep.load(); }
void SetAudioPlayListener(AudioPlayListener listener) { g_Listener.store(listener); }

void ReportAudioPlayEvent(AudioPlayEvent event, const char* clipName, const char* objectName)
{
    const AudioPlayListener listener = g_Listener.load();
    if (listener == nullptr)
        return;
    const char* verb = event == AudioPlayEvent::kPlay ? "play" : event == AudioPlayEvent::kPlayOneShot ? "play one shot" : "stop";
    char line[512];
    std::snprintf(line, sizeof(line), "audio: %s %s on %s", verb, clipName != nullptr ? clipName : "(no clip)",
        objectName != nullptr ? objectName : "");
    listener(line);
}
