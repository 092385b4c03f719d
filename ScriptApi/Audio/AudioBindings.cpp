// Internal calls of the audio classes, expanded from the classes' member
// lists.
#include "ScriptApi/Audio/AudioApi.h"

#include <cstdint>
#include <cstring>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

namespace TevloEngine
{
namespace
{
template<class T>
T& Self(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<T>(self);
}

bool OnMainThread()
{
    // A refused call logs an error here, and the getters in the member lists then return 0 or null
    // without touching the engine object.
    if (CurrentThreadIsMainThread())
        return true;
    ErrorString("Audio objects can only be used from the main thread; the call is ignored.");
    return false;
}

void WarnFor(ScriptingObjectPtr self, const char* text)
{
    ::AudioSource* source = ScriptingObjectToObjectOrNull<::AudioSource>(self);
    // The message is logged even when no source is found; it then carries instance ID 0 instead of
    // naming an object.
    LogMessage(text, 0, "", __LINE__, kLogModeScriptingWarning, source != nullptr ? source->GetInstanceID() : 0, 0);
}
// All exponent bits set: infinite with a zero fraction, else NaN.
bool RefuseNonFinitePitch(ScriptingObjectPtr self, float value)
{
    // Copying the bits avoids an aliasing violation. The mask drops the sign, so 0x7F800000 and
    // 0xFF800000 are both infinite, 0x7FC00000 is NaN, and 1.0 (0x3F800000) passes.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    if ((bits & 0x7F800000u) != 0x7F800000u)
        return false;
    WarnFor(self, (bits & 0x007FFFFFu) == 0 ? "Attempt to set pitch to infinite value from script ignored!"
                                            : "Attempt to set pitch to NaN value from script ignored!");
    return true;
}
} // namespace

// The bodies in the lists call Self, OnMainThread and the warning helpers by plain name, so those
// must be declared above this expansion.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_AUDIO_CLIP_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_AUDIO_SOURCE_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetAudioBindings, TEVLO_AUDIO_CLIP_MEMBERS, TEVLO_AUDIO_SOURCE_MEMBERS)
} // namespace TevloEngine
