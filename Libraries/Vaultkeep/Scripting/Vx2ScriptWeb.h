#pragma once
#include <cstdint>
#include <string>
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Vx2Reader.h"
#include "Libraries/Vaultkeep/Vx2Writer.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Core/WWWForm.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptImage;

// `Vx2Web`: save data moved between the device and the save server's script
// through the engine's web requests. Each transfer is a coroutine of two
// steps (start the form post and yield it; then read the outcome), and one
// object carries one transfer: afterwards it holds the done flag, the error
// text and code, and the downloaded bytes, which the reads below take.
//
// The server answers a failure with one of the codes "01" to "05" as its
// whole body; any other body is data.
struct Vx2ScriptWeb : ScriptObject
{
    enum HashType : int32_t
    {
        MD5 = 0,
        None = 1,
    };

    bool isDone;
    bool isError;
    ScriptString* error;
    ScriptString* errorCode;
    HashType hashType;
    Vx2ScriptSettings* settings;
    TevloEngine::WWW* www;

    // new Vx2Web(identifier), new Vx2Web(identifier, settings) (on a copy).
    static Vx2ScriptWeb* New(ScriptString* identifier);
    static Vx2ScriptWeb* New(ScriptString* identifier, Vx2ScriptSettings* settings);
    void Construct(ScriptString* identifier);
    void ConstructWithSettings(ScriptString* identifier, Vx2ScriptSettings* settings);

    // The response of the last request; null-reference error before any.
    ScriptArrayOf<uint8_t>* get_data();
    ScriptString* get_text();

    // Transfer coroutines for the engine's coroutine runner.
    TevloEngine::IEnumeratorObject* UploadRaw(ScriptArrayOf<uint8_t>* bytes);
    TevloEngine::IEnumeratorObject* UploadRawText(ScriptString* text);
    // The texture's PNG bytes, encoded when the coroutine first runs.
    TevloEngine::IEnumeratorObject* UploadImage(TevloEngine::Texture2D* texture);
    TevloEngine::IEnumeratorObject* Download();
    TevloEngine::IEnumeratorObject* Delete();
    TevloEngine::IEnumeratorObject* DownloadFilenames();
    // A typed upload: the value written as one tagged entry under the
    // settings' tag, sent to the identifier without its parameters. V is a
    // value the library stores, or an array, a two-dimensional array, a
    // list, a hash set, a queue, a stack or a dictionary of them.
    template<class V>
    TevloEngine::IEnumeratorObject* Upload(V value);

    // After a download.
    ScriptArrayOf<uint8_t>* LoadRaw(ScriptString* tag);
    TevloEngine::Texture2D* LoadImage();
    // The response text split at each line feed, empty names dropped.
    ScriptArrayOf<ScriptString*>* GetFilenames();
    void SaveToFile(ScriptString* identifier);
    void SaveToFile(ScriptString* identifier, Vx2ScriptSettings* settings);
    // The typed reads of a tag in the downloaded bytes, through a reader on
    // this object's settings; a null tag is the null-reference error.
    template<class E> E Load(ScriptString* tag);
    template<class E> ScriptArrayOf<E>* LoadArray(ScriptString* tag);
    template<class E> ScriptArray2DOf<E>* Load2DArray(ScriptString* tag);
    template<class E> ScriptListOf<E>* LoadList(ScriptString* tag);
    template<class E> ScriptHashSetOf<E>* LoadHashSet(ScriptString* tag);
    template<class E> ScriptQueueOf<E>* LoadQueue(ScriptString* tag);
    template<class E> ScriptStackOf<E>* LoadStack(ScriptString* tag);
    template<class K, class V> ScriptDictionaryOf<K, V>* LoadDictionary(ScriptString* tag);

    // The steps inside.
    void CheckWWWUsage();
    void CheckDownloadUsage();
    // Whether the last request failed, filling the error fields.
    bool getError();
    TevloEngine::WWWForm* CreateForm();
    TevloEngine::WWWForm* CreateUploadForm(ScriptArrayOf<uint8_t>* bytes);
    TevloEngine::WWWForm* CreateDownloadForm();
    TevloEngine::WWWForm* CreateDeleteForm();
    TevloEngine::WWWForm* CreateGetFilesForm();
    // 32 lower-case hexadecimal digits of the MD5 of the text's UTF-8 bytes.
    static ScriptString* StringToMD5(ScriptString* text);

    // The native settings of this object (its identifier parsed in).
    Vx2Settings NativeSettings() const;
};

// Writes a typed upload's value (boxed when it is a plain value) as one
// tagged entry.
using Vx2WebValueWriter = void (*)(Vx2Writer& writer, const std::string& tag, ScriptObject* value);

// The enumerator of one transfer.
struct Vx2ScriptWebRoutine : ScriptObject
{
    enum Kind : int32_t
    {
        kRaw = 0,
        kImage = 1,
        kTyped = 2,
        kDownload = 3,
        kDelete = 4,
        kFilenames = 5,
    };
    Vx2ScriptWeb* owner;
    ScriptObject* current;
    // The raw bytes, the texture or the typed value.
    ScriptObject* value;
    // Typed uploads: the value's writer function and the writer, which
    // lives until the routine ends or is disposed.
    void* writeValue;
    void* writer;
    int32_t kind;
    int32_t step;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    // One-shot: System.NotSupportedException.
    void Reset();
    void Dispose();
    void Finalize();

    static Vx2ScriptWebRoutine* New(Vx2ScriptWeb* owner, Kind kind, ScriptObject* value, Vx2WebValueWriter writeValue = nullptr);
};

void RegisterVx2WebClasses(ScriptImage* image);

// ---- The typed uploads and reads.
namespace Vx2ScriptDetail
{
template<class E>
void WriteTagged(Vx2Writer& w, const std::string& tag, E value)
{
    Vx2Tagged::WriteValue(w, tag, Vx2ScriptElement<E>::ToNative(value));
}
template<class E>
void WriteTagged(Vx2Writer& w, const std::string& tag, ScriptArrayOf<E>* value)
{
    Vx2Tagged::WriteArray(w, tag, FromArray<E>(ScriptNullCheck(value)));
}
template<class E>
void WriteTagged(Vx2Writer& w, const std::string& tag, ScriptArray2DOf<E>* value)
{
    ScriptNullCheck(value);
    Vx2Array2D<NativeOf<E>> native;
    native.length0 = int32_t(ScriptArrayGetDimensionLength(value, 0));
    native.length1 = int32_t(ScriptArrayGetDimensionLength(value, 1));
    native.elements = FromArray<E>(value);
    Vx2Tagged::Write2DArray(w, tag, native);
}
template<class E>
void WriteTagged(Vx2Writer& w, const std::string& tag, ScriptListOf<E>* value)
{
    ScriptNullCheck(value);
    std::vector<NativeOf<E>> native;
    for (int32_t i = 0; i < value->_size; ++i)
        native.push_back(Vx2ScriptElement<E>::ToNative(value->Items()->Data()[i]));
    Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_List, native);
}
template<class E>
void WriteTagged(Vx2Writer& w, const std::string& tag, ScriptHashSetOf<E>* value)
{
    ScriptNullCheck(value);
    std::vector<NativeOf<E>> native;
    for (int32_t e = ScriptHashedNextEntry(value, 0); e >= 0; e = ScriptHashedNextEntry(value, e + 1))
        native.push_back(Vx2ScriptElement<E>::ToNative(ElementAt<E>(ScriptHashedKeyAt(value, e))));
    Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_HashSet, native);
}
template<class E>
void WriteTagged(Vx2Writer& w, const std::string& tag, ScriptQueueOf<E>* value)
{
    ScriptNullCheck(value);
    std::deque<NativeOf<E>> native;
    for (int32_t i = 0; i < value->_size; ++i)
        native.push_back(Vx2ScriptElement<E>::ToNative(ElementAt<E>(ScriptQueueAt(value, i))));
    Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_Queue, native);
}
template<class E>
void WriteTagged(Vx2Writer& w, const std::string& tag, ScriptStackOf<E>* value)
{
    ScriptNullCheck(value);
    std::vector<NativeOf<E>> native;
    for (int32_t i = 0; i < value->_size; ++i)
        native.push_back(Vx2ScriptElement<E>::ToNative(ElementAt<E>(ScriptStackAt(value, i))));
    Vx2Tagged::WriteSequence(w, tag, Vx2Keys::_Stack, native);
}
template<class K, class V>
void WriteTagged(Vx2Writer& w, const std::string& tag, ScriptDictionaryOf<K, V>* value)
{
    ScriptNullCheck(value);
    OrderedPairs<NativeOf<K>, NativeOf<V>> native;
    for (int32_t e = ScriptHashedNextEntry(value, 0); e >= 0; e = ScriptHashedNextEntry(value, e + 1))
        native.items.emplace_back(Vx2ScriptElement<K>::ToNative(ElementAt<K>(ScriptHashedKeyAt(value, e))),
            Vx2ScriptElement<V>::ToNative(ElementAt<V>(ScriptHashedValueAt(value, e))));
    Vx2Tagged::WriteDictionary(w, tag, native);
}

// Managed references travel as themselves, plain values boxed.
template<class V>
constexpr bool kVx2WebByReference = std::is_pointer_v<V>;

template<class V>
void WriteHeld(Vx2Writer& w, const std::string& tag, ScriptObject* held)
{
    if constexpr (kVx2WebByReference<V>)
        WriteTagged(w, tag, reinterpret_cast<V>(held));
    else
        WriteTagged(w, tag, ElementAt<V>(ScriptObjectUnbox(ScriptNullCheck(held))));
}

// A reader over the downloaded bytes with the object's settings; `read`
// fills a native value from the tag's entry.
template<class Read>
void ReadDownloaded(Vx2ScriptWeb& web, ScriptString* tag, Read&& read)
{
    const std::string wanted = Vx2ScriptIdentifier(tag);
    web.CheckWWWUsage();
    web.CheckDownloadUsage();
    ScriptArrayOf<uint8_t>* bytes = web.get_data();
    const Vx2Settings settings = web.NativeSettings();
    Vx2Reader reader(bytes->Data(), size_t(ScriptArrayLength(bytes)), settings);
    Vx2Check(reader.Status());
    Vx2Check(read(reader, wanted));
}
} // namespace Vx2ScriptDetail

template<class V>
TevloEngine::IEnumeratorObject* Vx2ScriptWeb::Upload(V value)
{
    ScriptObject* held;
    if constexpr (Vx2ScriptDetail::kVx2WebByReference<V>)
        held = reinterpret_cast<ScriptObject*>(value);
    else
        held = ScriptValueBox(Vx2ScriptElement<V>::Class(), &value);
    return reinterpret_cast<TevloEngine::IEnumeratorObject*>(
        Vx2ScriptWebRoutine::New(this, Vx2ScriptWebRoutine::kTyped, held, &Vx2ScriptDetail::WriteHeld<V>));
}

template<class E>
E Vx2ScriptWeb::Load(ScriptString* tag)
{
    Vx2ScriptDetail::NativeOf<E> native{};
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) { return Vx2Tagged::ReadValue(r, at, native); });
    return Vx2ScriptElement<E>::FromNative(native);
}
template<class E>
ScriptArrayOf<E>* Vx2ScriptWeb::LoadArray(ScriptString* tag)
{
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) { return Vx2Tagged::ReadArray(r, at, native); });
    return Vx2ScriptDetail::ArrayFromNative<E>(native);
}
template<class E>
ScriptArray2DOf<E>* Vx2ScriptWeb::Load2DArray(ScriptString* tag)
{
    Vx2Array2D<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) { return Vx2Tagged::Read2DArray(r, at, native); });
    return Vx2ScriptDetail::Array2DFromNative<E>(native);
}
template<class E>
ScriptListOf<E>* Vx2ScriptWeb::LoadList(ScriptString* tag)
{
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) {
        return Vx2Tagged::ReadSequence(r, at, Vx2Keys::_List, native, [](auto& c, auto&& e) { c.push_back(std::move(e)); return true; });
    });
    return Vx2ScriptDetail::ListFromNative<E>(native);
}
template<class E>
ScriptHashSetOf<E>* Vx2ScriptWeb::LoadHashSet(ScriptString* tag)
{
    Vx2ScriptDetail::OrderedValues<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) {
        return Vx2Tagged::ReadSequence(r, at, Vx2Keys::_HashSet, native, [](auto& c, auto&& e) { c.insert(std::move(e)); return true; });
    });
    return Vx2ScriptDetail::HashSetFromNative<E>(native);
}
template<class E>
ScriptQueueOf<E>* Vx2ScriptWeb::LoadQueue(ScriptString* tag)
{
    std::deque<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) {
        return Vx2Tagged::ReadSequence(r, at, Vx2Keys::_Queue, native, [](auto& c, auto&& e) { c.push_back(std::move(e)); return true; });
    });
    return Vx2ScriptDetail::QueueFromNative<E>(native);
}
template<class E>
ScriptStackOf<E>* Vx2ScriptWeb::LoadStack(ScriptString* tag)
{
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) {
        return Vx2Tagged::ReadSequence(r, at, Vx2Keys::_Stack, native, [](auto& c, auto&& e) { c.push_back(std::move(e)); return true; });
    });
    return Vx2ScriptDetail::StackFromNative<E>(native);
}
template<class K, class V>
ScriptDictionaryOf<K, V>* Vx2ScriptWeb::LoadDictionary(ScriptString* tag)
{
    Vx2ScriptDetail::OrderedPairs<Vx2ScriptDetail::NativeOf<K>, Vx2ScriptDetail::NativeOf<V>> native;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) { return Vx2Tagged::ReadDictionary(r, at, native); });
    return Vx2ScriptDetail::DictionaryFromNative<K, V>(native);
}
