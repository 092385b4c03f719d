#pragma once
#include <cstdint>
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

#include <map>
#include <string>
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The request headers of a flat script array of names and values.
std::map<std::string, std::string> PairScriptHeaders(ScriptArray* headers);
// The native side of the download class's internal calls.
void NativeWWWInit(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptArray* postData, ScriptArray* headers);
void NativeWWWDestroy(ScriptingObjectPtr self, bool cancel);
bool NativeWWWIsDone(ScriptingObjectPtr self);
ScriptingStringPtr NativeWWWError(ScriptingObjectPtr self);
ScriptingStringPtr NativeWWWResponseHeaders(ScriptingObjectPtr self);
ScriptingArrayPtr NativeWWWBytes(ScriptingObjectPtr self);
ScriptingObjectPtr NativeWWWAudioClip(ScriptingObjectPtr self, bool threeD, bool stream, bool compressed, int32_t audioType);

namespace TevloEngine
{
// The kind of sound in a download's bytes, as the audio module reads it.
enum class AudioType : int32_t
{
};

// A download: the engine's request in m_Ptr, one reference held from InitWWW
// to DestroyWWW. Its internal calls, expanded in WWWApi.cpp.
#define TEVLO_WWW_MEMBERS(X) \
    X(WWW, Call, Private, void, InitWWW, (ScriptString* url, ScriptArrayOf<uint8_t>* postData, ScriptArrayOf<ScriptString*>* iHeaders), (url, postData, iHeaders), { NativeWWWInit(self, url, postData, iHeaders); }) \
    X(WWW, Call, Private, void, DestroyWWW, (bool cancel), (cancel), { NativeWWWDestroy(self, cancel); }) \
    X(WWW, Call, Public, bool, get_isDone, (), (), { return NativeWWWIsDone(self); }) \
    X(WWW, Call, Public, ScriptString*, get_error, (), (), { return static_cast<ScriptString*>(NativeWWWError(self)); }) \
    X(WWW, Call, Private, ScriptString*, get_responseHeadersString, (), (), { return static_cast<ScriptString*>(NativeWWWResponseHeaders(self)); }) \
    X(WWW, Call, Public, ScriptArrayOf<uint8_t>*, get_bytes, (), (), { return static_cast<ScriptArrayOf<uint8_t>*>(NativeWWWBytes(self)); }) \
    X(WWW, Call, Private, AudioClip*, GetAudioClipInternal, (bool threeD, bool stream, bool compressed, AudioType audioType), (threeD, stream, compressed, audioType), { return static_cast<AudioClip*>(NativeWWWAudioClip(self, threeD, stream, compressed, int32_t(audioType))); })

struct WWW : ScriptObject
{
    void* m_Ptr;
    TEVLO_WWW_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_WWW_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The download class's internal calls, derived from its member list.
InternalCallGroup GetWWWBindings();
} // namespace TevloEngine
