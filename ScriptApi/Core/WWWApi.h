#pragma once
#include <cstdint>
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

#include <map>
#include <string>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptHashtable.h"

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
    UNKNOWN = 0,
};

struct WWWForm;
using WWWHeaderDictionary = ScriptDictionaryOf<ScriptString*, ScriptString*>;

// A download: the engine's request in m_Ptr, one reference held from InitWWW
// to DestroyWWW. Its members in the order of their method rows; the bodies
// of its internal calls are expanded in WWWApi.cpp, the script side (the
// header text work and the text decoding) is written there too.
#define TEVLO_WWW_MEMBERS(X) \
    X(WWW, NamedRow, Public, void, Construct, (ScriptString* url), (url), .ctor) \
    X(WWW, NamedRow, Public, void, ConstructWithForm, (ScriptString* url, WWWForm* form), (url, form), .ctor) \
    X(WWW, Row, PublicVirtual, void, Dispose, (), ()) \
    X(WWW, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(WWW, Call, Private, void, InitWWW, (ScriptString* url, ScriptArrayOf<uint8_t>* postData, ScriptArrayOf<ScriptString*>* iHeaders), (url, postData, iHeaders), { NativeWWWInit(self, url, postData, iHeaders); }) \
    X(WWW, Call, Private, void, DestroyWWW, (bool cancel), (cancel), { NativeWWWDestroy(self, cancel); }) \
    X(WWW, Call, Public, bool, get_isDone, (), (), { return NativeWWWIsDone(self); }) \
    X(WWW, Call, Public, ScriptString*, get_error, (), (), { return static_cast<ScriptString*>(NativeWWWError(self)); }) \
    X(WWW, Call, Private, ScriptString*, get_responseHeadersString, (), (), { return static_cast<ScriptString*>(NativeWWWResponseHeaders(self)); }) \
    X(WWW, Call, Public, ScriptArrayOf<uint8_t>*, get_bytes, (), (), { return static_cast<ScriptArrayOf<uint8_t>*>(NativeWWWBytes(self)); }) \
    X(WWW, Row, Public, WWWHeaderDictionary*, get_responseHeaders, (), ()) \
    X(WWW, Row, Public, ScriptString*, get_text, (), ()) \
    X(WWW, StaticRow, Public, ScriptEncoding*, get_DefaultEncoding, (), ()) \
    X(WWW, Row, Public, AudioClip*, get_audioClip, (), ()) \
    X(WWW, Row, Public, AudioClip*, GetAudioClip, (bool threeD), (threeD)) \
    X(WWW, Row, Public, AudioClip*, GetAudioClip, (bool threeD, bool stream), (threeD, stream)) \
    X(WWW, Row, Public, AudioClip*, GetAudioClip, (bool threeD, bool stream, AudioType audioType), (threeD, stream, audioType)) \
    X(WWW, Call, Private, AudioClip*, GetAudioClipInternal, (bool threeD, bool stream, bool compressed, AudioType audioType), (threeD, stream, compressed, audioType), { return static_cast<AudioClip*>(NativeWWWAudioClip(self, threeD, stream, compressed, int32_t(audioType))); }) \
    X(WWW, StaticRow, Public, ScriptArrayOf<ScriptString*>*, FlattenedHeadersFrom, (ScriptHashtable* headers), (headers)) \
    X(WWW, StaticRow, Public, WWWHeaderDictionary*, ParseHTTPHeaderString, (ScriptString* input), (input)) \
    X(WWW, Row, Private, ScriptEncoding*, GetTextEncoder, (), ())

struct WWW : ScriptObject
{
    void* m_Ptr;
    TEVLO_WWW_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // new WWW(url): a GET.
    void Construct(ScriptString* url);
    // new WWW(url, form): a POST of the form's data with its headers; a null
    // form raises System.NullReferenceException.
    void ConstructWithForm(ScriptString* url, WWWForm* form);
    // Cancels a running download and lets it go.
    void Dispose();
    // Lets the download go without cancelling it.
    void Finalize();
    // The response's header lines by upper-cased name, the status line under
    // "STATUS"; TevloException "WWW is not finished downloading yet" before
    // the download is done.
    WWWHeaderDictionary* get_responseHeaders();
    // The bytes decoded in the response's charset (UTF-8 when it names none
    // or one the runtime lacks, which is logged); TevloException "WWW is not
    // ready downloading yet" before the download is done.
    ScriptString* get_text();
    static ScriptEncoding* get_DefaultEncoding();
    AudioClip* get_audioClip();
    AudioClip* GetAudioClip(bool threeD);
    AudioClip* GetAudioClip(bool threeD, bool stream);
    AudioClip* GetAudioClip(bool threeD, bool stream, AudioType audioType);
    // Name, value, name, value... in the table's order; null for null.
    static ScriptArrayOf<ScriptString*>* FlattenedHeadersFrom(ScriptHashtable* headers);
    // A raw header block by upper-cased name; a later line replaces an
    // earlier one, lines without ": " are skipped.
    static WWWHeaderDictionary* ParseHTTPHeaderString(ScriptString* input);
    ScriptEncoding* GetTextEncoder();
};
TEVLO_WWW_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The download class's internal calls, derived from its member list.
InternalCallGroup GetWWWBindings();
} // namespace TevloEngine
