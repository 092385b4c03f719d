// The native side of the internal calls of TevloEngine.WWW, which are
// declared in the class's member list and expanded here.
#include "ScriptApi/Core/WWWApi.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptHashtable.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Network/WWW.h"
#include "ScriptApi/Core/WWWForm.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace
{
// Connects a script's WWW object to a native download whose reference is kept in the object's
// pointer field. Init creates the download, the state and data calls reach it through
// HeldDownload, and destroying the object clears the field and releases the reference. The
// script-side members build on those calls: reading text first parses the response headers to
// choose an encoding, then decodes the bytes. Request headers travel as a flat array of
// alternating names and values, which is paired into a map before the download is created.
constexpr const char* kDisposed = "WWW class has already been disposed.";
// Logged rather than raised; the calls that use it then return null.
constexpr const char* kCachedData = "WWWCached data can only be accessed using the assetBundle property!";

::WWW& HeldDownload(ScriptingObjectPtr self)
{
    // A null object and an emptied field are reported alike, as disposed. The raise does not
    // return, so the dereference below never meets null.
    void* download = self != nullptr ? GetScriptingPointerField(self) : nullptr;
    if (download == nullptr)
        RaiseNullExceptionFormatted("%s", kDisposed);
    return *static_cast<::WWW*>(download);
}

ScriptingArrayPtr NewByteArray(const uint8_t* bytes, uint64_t size)
{
    ScriptingArrayPtr array = ScriptingArrayNew(ScriptGetCorlib().byteClass, 1, int(size));
    if (array == nullptr)
        RaiseTevloException("WWW.bytes: no array of %llu bytes could be made", static_cast<unsigned long long>(size));
    // An empty array has no first element whose address could be taken, so the copy is skipped.
    if (size > 0 && bytes != nullptr)
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, 1), bytes, size_t(size));
    return array;
}
} // namespace

WWWHeaders PairScriptHeaders(ScriptArray* headers)
{
    WWWHeaders map;
    // Construct passes null headers, so this relies on a null array having length 0. The loop
    // tests i + 1 < count because count - 1 would wrap around for an unsigned 0.
    const uintptr_t count = ScriptArrayLength(headers);
    auto* names = static_cast<ScriptArrayOf<ScriptString*>*>(headers);
    // Name at an even index, its value after it; a later pair replaces an
    // earlier one, and a last name without a value is left out.
    for (uintptr_t i = 0; i + 1 < count; i += 2)
        map[ScriptingStringArgToCpp(names->Data()[i])] = ScriptingStringArgToCpp(names->Data()[i + 1]);
    return map;
}

void NativeWWWInit(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptArray* postData, ScriptArray* headers)
{
    ScriptingNullCheck(self);
    // Headers and URL are converted before the field is touched, so an exception raised here
    // leaves an earlier download in place.
    const WWWHeaders map = PairScriptHeaders(headers);
    const std::string text = ScriptingStringArgToCpp(url);
    const char* body = nullptr;
    // A length of -1 with a null body means no post data at all, as distinct from an empty array,
    // whose length is 0.
    int length = -1;
    if (postData != nullptr)
    {
        length = int(ScriptArrayLength(postData));
        // Points into the script array's own storage; no copy is made on this side.
        body = reinterpret_cast<const char*>(static_cast<ScriptArrayOf<uint8_t>*>(postData)->Data());
    }
    // A second InitWWW lets the first download go rather than losing it.
    if (auto* previous = static_cast<::WWW*>(GetScriptingPointerField(self)))
        previous->Release();
    // The field takes over the reference that Create returns. NativeWWWDestroy or the next init
    // gives it back with Release.
    SetScriptingPointerField(self, ::WWW::Create(text.c_str(), body, length, map));
}

void NativeWWWDestroy(ScriptingObjectPtr self, bool cancel)
{
    if (self == nullptr)
        return;
    auto* download = static_cast<::WWW*>(GetScriptingPointerField(self));
    // Cleared before the download is let go, so a second call finds null and returns, and later
    // accessors report the object as disposed.
    SetScriptingPointerField(self, nullptr);
    if (download == nullptr)
        return;
    // Dispose asks for the cancel and the finalizer does not; the reference is released either
    // way.
    if (cancel)
        download->Cancel();
    download->Release();
}

bool NativeWWWIsDone(ScriptingObjectPtr self) { return HeldDownload(self).IsDone(); }

ScriptingStringPtr NativeWWWError(ScriptingObjectPtr self)
{
    const char* error = HeldDownload(self).GetError();
    // No error gives a null string, which scripts can tell from an empty message.
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

ScriptingStringPtr NativeWWWResponseHeaders(ScriptingObjectPtr self) { return ScriptingStringNew(HeldDownload(self).GetResponseHeaders().c_str()); }

ScriptingArrayPtr NativeWWWBytes(ScriptingObjectPtr self)
{
    ::WWW& download = HeldDownload(self);
    if (download.GetType() == 2)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    // Checked before completeness, so a download without the needed policy raises even while it is
    // running instead of returning an empty array.
    if (download.GetSecurityPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    // An unfinished download gives an array of length 0, not null.
    if (!download.IsDataComplete())
        return NewByteArray(nullptr, 0);
    // Done: the bytes no longer move.
    return NewByteArray(download.GetData(), download.GetData() != nullptr ? download.GetSize() : 0);
}

ScriptingObjectPtr NativeWWWAudioClip(ScriptingObjectPtr self, bool threeD, bool stream, bool compressed, int32_t audioType)
{
    ::WWW& download = HeldDownload(self);
    // Without an audio interface the result is null and nothing is logged.
    IAudio* audio = GetAudioInterface();
    if (audio == nullptr)
        return nullptr;
    if (download.GetType() == 2)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    // Unlike the bytes call, this does not ask whether the data is complete; the download itself
    // is handed to the audio side.
    return ObjectToScriptingObject(static_cast<Object*>(audio->CreateAudioClip(&download, threeD, stream, compressed, audioType)));
}

namespace
{
using TevloEngine::WWWHeaderDictionary;

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
// Changes ASCII letters only ('a' is 97 and becomes 65, 'A'), so the result does not depend on a
// locale.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

ScriptString* Units(const char16_t* begin, const char16_t* end)
{
    // An empty range is allowed and asks for an empty string. Callers use the result untested
    // because a failed allocation raises below.
    ScriptString* s = ScriptStringNewUtf16(begin, size_t(end - begin));
    if (s == nullptr)
        RaiseTevloException("WWW: no string of %d characters could be made", int(end - begin));
    return s;
}

WWWHeaderDictionary* NewHeaderDictionary()
{
    ScriptClass* string = ScriptGetCorlib().stringClass;
    auto* d = static_cast<WWWHeaderDictionary*>(ScriptCollectionNew(ScriptGetGenericDictionaryClass(string, string)));
    if (d == nullptr)
        RaiseTevloException("WWW: no header dictionary could be made");
    return d;
}

// Object.ToString as script code calls it: virtual, whatever it raises
// goes on to the caller.
ScriptString* TextOf(ScriptObject* o)
{
    ScriptNullCheck(o);
    // A string is returned as it is, without a call into the runtime. Comparing the exact class is
    // enough because String is sealed.
    if (o->klass == ScriptGetCorlib().stringClass)
        return static_cast<ScriptString*>(o);
    // Looks up Object's ToString and then the override that the object's own class supplies.
    ScriptMethod* method = ScriptObjectGetVirtualMethod(o, ScriptClassFindMethod(ScriptGetCorlib().objectClass, "ToString", 0, kScriptFindInstance));
    ScriptObject* exception = nullptr;
    ScriptObject* text = ScriptRuntimeInvoke(method, o, nullptr, &exception);
    if (exception != nullptr)
        ScriptRaise(exception);
    // A ToString that returns null passes through as null.
    return static_cast<ScriptString*>(text);
}

// String.Trim's white space.
bool IsWhiteSpace(char16_t c) { return ScriptCharIsWhiteSpace(c); }
bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }

// Moves the caller's pointers inward and copies nothing. The bounds are tested before each read,
// so a range made up wholly of matching characters shrinks to empty.
template<class Test>
void TrimWith(const char16_t*& begin, const char16_t*& end, Test test)
{
    while (begin < end && test(begin[0]))
        ++begin;
    while (end > begin && test(end[-1]))
        --end;
}
} // namespace

namespace TevloEngine
{
void WWW::Construct(ScriptString* url) { InitWWW(url, nullptr, nullptr); }

void WWW::ConstructWithForm(ScriptString* url, WWWForm* form)
{
    // A null form raises here, before any download is created.
    ScriptNullCheck(form);
    ScriptArrayOf<ScriptString*>* iHeaders = FlattenedHeadersFrom(form->get_headers());
    InitWWW(url, form->get_data(), iHeaders);
}

void WWW::Dispose() { DestroyWWW(true); }

// The base finalizer does nothing, so nothing is left to run after the call.
void WWW::Finalize() { DestroyWWW(false); }

WWWHeaderDictionary* WWW::get_responseHeaders()
{
    if (!get_isDone())
        RaiseTevloException("%s", "WWW is not finished downloading yet");
    // Parsed anew on every read, so a script that edits the returned dictionary does not affect
    // the next one.
    return ParseHTTPHeaderString(get_responseHeadersString());
}

ScriptString* WWW::get_text()
{
    if (!get_isDone())
        RaiseTevloException("%s", "WWW is not ready downloading yet");
    // Chosen before the bytes are fetched; this parses the response headers again.
    ScriptEncoding* encoding = GetTextEncoder();
    ScriptArrayOf<uint8_t>* data = get_bytes();
    // get_bytes can return null, as it does for cached data, so Data() is not called on it
    // unchecked.
    ScriptString* text = ScriptEncodingGetString(encoding, data != nullptr ? data->Data() : nullptr, ScriptArrayLength(data));
    if (text == nullptr)
        RaiseTevloException("WWW.text: the %llu bytes do not fit into a string", static_cast<unsigned long long>(ScriptArrayLength(data)));
    return text;
}

// Not what get_text falls back to: GetTextEncoder uses UTF-8 when the headers name no usable
// charset.
ScriptEncoding* WWW::get_DefaultEncoding() { return ScriptEncodingAscii(); }

// The shorter forms fill in the rest: 3D here, then no streaming and an UNKNOWN type. Compressed
// is false in all of them.
AudioClip* WWW::get_audioClip() { return GetAudioClip(true); }
AudioClip* WWW::GetAudioClip(bool threeD) { return GetAudioClipInternal(threeD, false, false, AudioType::UNKNOWN); }
AudioClip* WWW::GetAudioClip(bool threeD, bool stream) { return GetAudioClipInternal(threeD, stream, false, AudioType::UNKNOWN); }
AudioClip* WWW::GetAudioClip(bool threeD, bool stream, AudioType audioType) { return GetAudioClipInternal(threeD, stream, false, audioType); }

ScriptArrayOf<ScriptString*>* WWW::FlattenedHeadersFrom(ScriptHashtable* headers)
{
    if (headers == nullptr)
        return nullptr;
    const int32_t count = ScriptHashtableCount(headers);
    // Two slots per header, so three headers need six elements. The count is widened before
    // doubling, so on a 64-bit build the product cannot overflow 32 bits.
    auto* flat = static_cast<ScriptArrayOf<ScriptString*>*>(ScriptArrayNew(ScriptGetCorlib().stringClass, intptr_t(count) * 2));
    if (flat == nullptr)
        RaiseTevloException("WWW: no array of %d headers could be made", int(count));
    uintptr_t i = 0;
    // TextOf can run a script's ToString, which might change the table during the walk; the test
    // on i keeps the writes inside the array sized beforehand. A negative entry marks the end.
    for (int32_t e = ScriptHashtableNextEntry(headers, 0); e >= 0 && i + 1 < ScriptArrayLength(flat); e = ScriptHashtableNextEntry(headers, e + 1))
    {
        // Name first, then value, the order PairScriptHeaders expects. A null on either side
        // raises in TextOf.
        ScriptArraySetReference(flat, i++, TextOf(ScriptHashtableKeyAt(headers, e)));
        ScriptArraySetReference(flat, i++, TextOf(ScriptHashtableValueAt(headers, e)));
    }
    return flat;
}

WWWHeaderDictionary* WWW::ParseHTTPHeaderString(ScriptString* input)
{
    if (input == nullptr)
        ScriptRaiseCorlib("System", "ArgumentException", "input was null to ParseHTTPHeaderString");
    WWWHeaderDictionary* headers = NewHeaderDictionary();
    const char16_t* p = ScriptStringChars(input);
    const char16_t* const end = p + input->length;
    bool first = true;
    while (p < end)
    {
        const char16_t* lineEnd = p;
        while (lineEnd < end && !IsLineBreak(*lineEnd))
            ++lineEnd;
        const char16_t* next = lineEnd;
        // A carriage return followed by a line feed counts as one break, and either alone also
        // ends a line. In "A: 1\r\nB: 2" the line ends at 4 and the next starts at 6.
        if (next < end)
            next += *next == u'\r' && next + 1 < end && next[1] == u'\n' ? 2 : 1;
        // Only the very first line can be the status line. The length test comes before the four
        // characters are read, and the whole line, such as "HTTP/1.1 200 OK", becomes the value.
        const bool status = first && lineEnd - p >= 4 && p[0] == u'H' && p[1] == u'T' && p[2] == u'T' && p[3] == u'P';
        first = false;
        if (status)
        {
            ScriptString* key = ScriptStringNew("STATUS");
            ScriptString* value = Units(p, lineEnd);
            ScriptHashedAdd(headers, &key, &value, true);
        }
        else
        {
            const char16_t* colon = p;
            // Stops at the first colon followed by a space, so "Host: a:b" splits into "Host" and
            // "a:b". The bound keeps colon[1] within the line.
            while (colon + 1 < lineEnd && !(colon[0] == u':' && colon[1] == u' '))
                ++colon;
            // False when no separator was found, so blank lines and lines like "a:b" are skipped.
            // A separator at the very end gives an empty value.
            if (colon + 1 < lineEnd)
            {
                ScriptString* key = Units(p, colon);
                // Upper-cased in place, in the string just made above. GetTextEncoder depends on
                // this when it looks up CONTENT-TYPE.
                for (int32_t k = 0; k < key->length; ++k)
                    ScriptStringChars(key)[k] = Upper(ScriptStringChars(key)[k]);
                ScriptString* value = Units(colon + 2, lineEnd);
                ScriptHashedAdd(headers, &key, &value, true);
            }
        }
        p = next;
    }
    return headers;
}

ScriptEncoding* WWW::GetTextEncoder()
{
    WWWHeaderDictionary* headers = get_responseHeaders();
    // Has to be upper case to match the keys ParseHTTPHeaderString stores.
    ScriptString* key = ScriptStringNew("CONTENT-TYPE");
    const int32_t entry = ScriptHashedFind(headers, &key);
    if (entry < 0)
        return ScriptEncodingUtf8();
    ScriptString* type = *static_cast<ScriptString**>(ScriptHashedValueAt(headers, entry));
    const char16_t* text = ScriptStringChars(type);
    const int32_t length = type->length;
    static const char16_t kCharset[] = u"CHARSET";
    int32_t at = -1;
    // Finds the first "charset" in any letter case. In "text/html; charset=utf-8" it is at 11, the
    // equals sign at 18 and the value starts at 19.
    for (int32_t i = 0; at < 0 && i + 7 <= length; ++i)
    {
        int32_t k = 0;
        while (k < 7 && Upper(text[i + k]) == kCharset[k])
            ++k;
        if (k == 7)
            at = i;
    }
    if (at < 0)
        return ScriptEncodingUtf8();
    const char16_t* begin = text + at;
    const char16_t* end = text + length;
    // Goes on to the equals sign wherever it comes, so blanks before it do no harm; without one
    // the result is UTF-8.
    while (begin < end && *begin != u'=')
        ++begin;
    if (begin == end)
        return ScriptEncodingUtf8();
    ++begin;
    // The value ends at the next parameter, and then loses its blanks and
    // quotes: a quoted charset followed by other parameters keeps its name.
    const char16_t* cut = begin;
    while (cut < end && *cut != u';')
        ++cut;
    end = cut;
    // Three passes, since blanks may stand outside the quotes and inside them: a value of ' "
    // utf-8 " ' comes down to utf-8.
    TrimWith(begin, end, IsWhiteSpace);
    TrimWith(begin, end, IsQuote);
    TrimWith(begin, end, IsWhiteSpace);
    if (ScriptEncoding* encoding = ScriptEncodingForName(begin, size_t(end - begin)))
        return encoding;
    // Only a charset that was named but is unknown gets logged; a missing one falls back to UTF-8
    // silently.
    const RtString name = ScriptStringToUtf8(Units(begin, end));
    const RtString line = "Unsupported encoding: '" + name + "'";
    Debug::Log(ScriptStringNewWithLength(line.data(), line.size()));
    return ScriptEncodingUtf8();
}

// Definitions and binding group expand the same member list, so an entry added there reaches both.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_WWW_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetWWWBindings, TEVLO_WWW_MEMBERS)
} // namespace TevloEngine
