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
    // The same for a value of the form at `value` (a single value's slot,
    // else the collection).
    TevloEngine::IEnumeratorObject* UploadAs(const Vx2ScriptForm& form, const void* value);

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
    // A single value into `slot`; a new collection of the form.
    void LoadValueAs(const Vx2ScriptElementType& element, ScriptString* tag, void* slot);
    ScriptObject* LoadAs(const Vx2ScriptForm& form, ScriptString* tag);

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
    // The raw bytes, the texture or the typed value (boxed when it is a
    // plain value).
    ScriptObject* value;
    // Typed uploads: the value's element tables (static), and the writer,
    // which lives until the routine ends or is disposed.
    void* valueElement;
    void* keyElement;
    void* writer;
    int32_t kind;
    // Typed uploads: the Vx2ScriptKind of the value.
    int32_t valueKind;
    int32_t step;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    // One-shot: System.NotSupportedException.
    void Reset();
    void Dispose();
    void Finalize();

    static Vx2ScriptWebRoutine* New(Vx2ScriptWeb* owner, Kind kind, ScriptObject* value, const Vx2ScriptForm& form = {});
    Vx2ScriptForm Form() const;
};

void RegisterVx2WebClasses(ScriptImage* image);

// ---- The typed uploads and reads.
namespace Vx2ScriptDetail
{
// A reader over the downloaded bytes with the object's settings; `read`
// fills a value from the tag's entry.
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
    if constexpr (Vx2ScriptShape<V>::kind == Vx2ScriptKind::kValue)
        return UploadAs(Vx2ScriptDetail::FormOf<V>(), &value);
    else
        return UploadAs(Vx2ScriptDetail::FormOf<V>(), value);
}

template<class E>
E Vx2ScriptWeb::Load(ScriptString* tag)
{
    E e{};
    LoadValueAs(Vx2ScriptElementTypeOf<E>(), tag, &e);
    return e;
}
template<class E>
ScriptArrayOf<E>* Vx2ScriptWeb::LoadArray(ScriptString* tag)
{
    return static_cast<ScriptArrayOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptArrayOf<E>*>(), tag));
}
template<class E>
ScriptArray2DOf<E>* Vx2ScriptWeb::Load2DArray(ScriptString* tag)
{
    return static_cast<ScriptArray2DOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptArray2DOf<E>*>(), tag));
}
template<class E>
ScriptListOf<E>* Vx2ScriptWeb::LoadList(ScriptString* tag)
{
    return static_cast<ScriptListOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptListOf<E>*>(), tag));
}
template<class E>
ScriptHashSetOf<E>* Vx2ScriptWeb::LoadHashSet(ScriptString* tag)
{
    return static_cast<ScriptHashSetOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptHashSetOf<E>*>(), tag));
}
template<class E>
ScriptQueueOf<E>* Vx2ScriptWeb::LoadQueue(ScriptString* tag)
{
    return static_cast<ScriptQueueOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptQueueOf<E>*>(), tag));
}
template<class E>
ScriptStackOf<E>* Vx2ScriptWeb::LoadStack(ScriptString* tag)
{
    return static_cast<ScriptStackOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptStackOf<E>*>(), tag));
}
template<class K, class V>
ScriptDictionaryOf<K, V>* Vx2ScriptWeb::LoadDictionary(ScriptString* tag)
{
    return static_cast<ScriptDictionaryOf<K, V>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptDictionaryOf<K, V>*>(), tag));
}
