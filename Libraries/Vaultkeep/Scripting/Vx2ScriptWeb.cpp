// The save library's web storage: form posts to the save server's script
// and the reads of what it answered.
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWeb.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGeneric.h"
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MD5.h"

namespace
{
namespace TE = TevloEngine;

constexpr const char* kInUse =
    "Vaultkeep 2 Error: This Vx2Web object is already being used. Please create a new Vx2Web object to perform this upload.";
constexpr const char* kNoData =
    "Vaultkeep 2 Error: No data to load from. Please ensure that you use Download() before calling Vx2.Load methods, and that an "
    "error didn't occur while downloading";
constexpr const char* kEngineError = "Tevlo has reported an upload error: ";

// The server's answers for failures, by code "01" to "05".
constexpr const char* kServerErrors[] = {
    "Could not connect to database. Database or login details are incorrect.",
    "Username and password specified in Tevlo does not match that specified in Vx2.php file.",
    "No data was received at Vx2.php.",
    "Vx2 MySQL table could not be found on database.",
    "The data you are trying to load does not exist.",
};

// The byte count goes along with the pointer, so the length of the new string does not depend on a
// terminating zero.
ScriptString* Text(const std::string& utf8) { return ScriptStringNewWithLength(utf8.data(), utf8.size()); }

void Field(TE::WWWForm* form, const char* name, const std::string& value) { form->AddField(ScriptStringNew(name), Text(value)); }

// Type "tag" when the identifier names a tag, else "file".
void TypeField(TE::WWWForm* form, const Vx2Settings& settings)
{
    Field(form, "type", settings.filenameData.HasTag() ? "tag" : "file");
}

// Gives the native bytes to script code as a new managed array. Empty input yields an array of
// length zero, not null.
ScriptArrayOf<uint8_t>* Copy(const Vx2Bytes& bytes)
{
    auto* a = static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(bytes.size())));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the written bytes do not fit into an array");
    // An empty buffer may have a null data pointer, which memcpy must not be given even for a
    // length of zero.
    if (!bytes.empty())
        std::memcpy(a->Data(), bytes.data(), bytes.size());
    return a;
}

// Allocation and construction are separate steps in the script runtime, so the object is unusable
// until ConstructWithForm has run. The caller has to store the result; nothing here keeps it.
TE::WWW* Post(const std::string& url, TE::WWWForm* form)
{
    auto* www = static_cast<TE::WWW*>(ScriptObjectNew(ScriptClassSlot<TE::WWW>::klass));
    ScriptNullCheck(www)->ConstructWithForm(Text(url), form);
    return www;
}

// The routine holds its writer untyped, so the cast is what lets delete run the right destructor.
// Clearing the pointer makes repeated calls harmless: MoveNext, Dispose and Finalize may each come
// here for the same routine, and only the first finds something to delete.
void DropWriter(Vx2ScriptWebRoutine& routine)
{
    delete static_cast<Vx2Writer*>(routine.writer);
    routine.writer = nullptr;
}

// ---- The generic uploads and loaders as scripts reach them: the type
// argument picks the element, the parameter's type the kind.
using namespace Vx2ScriptGeneric;

// Raises the null-reference error when a generic method is called on no object. The pointer
// arrives as a plain script object, so it is cast to ScriptObject before it is cast down to
// Vx2ScriptWeb.
Vx2ScriptWeb& WebSelf(void* self) { return *static_cast<Vx2ScriptWeb*>(static_cast<ScriptObject*>(ScriptNullCheck(self))); }

ScriptObject* AsResult(TE::IEnumeratorObject* routine) { return reinterpret_cast<ScriptObject*>(routine); }

// Upload<T>(T value) -> IEnumerator.
ScriptObject* UploadT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptElementType& element = ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues);
    Vx2ScriptWeb& web = WebSelf(self);
    // UploadAs expects the address of a slot holding the value, not the value itself, which is why
    // the address of args[0] is handed to ArgumentSlot.
    return AsResult(web.UploadAs(Vx2ScriptForm{Vx2ScriptKind::kValue, &element, nullptr}, ArgumentSlot(element, &args[0])));
}

// Unlike a single value, a collection is passed as the object itself: UploadAs keeps args[0]
// unchanged for every kind but kValue.
template<Vx2ScriptKind kind>
ScriptObject* UploadCollectionT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptForm form = CollectionForm(m, kind);
    return AsResult(WebSelf(self).UploadAs(form, args[0]));
}

ScriptObject* UploadDictionaryT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptForm form = DictionaryForm(m);
    return AsResult(WebSelf(self).UploadAs(form, args[0]));
}

// Load<T>(string tag) -> T, a value type's boxed.
ScriptObject* WebLoadT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptElementType& element = ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues);
    // Native storage for one T of whatever type was asked for. LoadValueAs fills it, and boxing
    // turns it into the object that the generic call returns.
    Vx2ScriptSlot slot;
    WebSelf(self).LoadValueAs(element, static_cast<ScriptString*>(args[0]), slot.bytes);
    return Vx2ScriptBoxSlot(element, slot.bytes);
}

template<Vx2ScriptKind kind>
ScriptObject* WebLoadCollectionT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptForm form = CollectionForm(m, kind);
    return WebSelf(self).LoadAs(form, static_cast<ScriptString*>(args[0]));
}

// Load<T>(string tag, T c) and LoadArray<T>(string tag, T[] components):
// the components filled in place from the tag in the downloaded bytes.
ScriptObject* WebLoadIntoT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2ScriptWeb& web = WebSelf(self);
    auto* tag = static_cast<ScriptString*>(args[0]);
    // A component type the library does not support ends the call quietly, before the target is
    // looked at and before the download is read, so neither can raise an error in that case.
    if (!ComponentSupported(m->genericArguments[0]))
        return nullptr;
    ::Object& target = ComponentTarget(args[1]);
    Vx2ScriptDetail::ReadDownloaded(web, tag, [&](Vx2Reader& r, const std::string& at) {
        // Unsupported types found while reading are ignored in the same way; every other error
        // goes back to ReadDownloaded.
        const Vx2Error e = Vx2::LoadInto(r, at, target);
        return e == kVx2UnsupportedType ? kVx2Ok : e;
    });
    return nullptr;
}

ScriptObject* WebLoadArrayIntoT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2ScriptWeb& web = WebSelf(self);
    auto* tag = static_cast<ScriptString*>(args[0]);
    // The array is checked before the component type, so a null array raises an error even for a
    // type that would otherwise be skipped.
    auto* components = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptNullCheck(args[1]));
    ScriptClass* t = m->genericArguments[0];
    if (!ComponentSupported(t))
        return nullptr;
    const std::vector<::Object*> targets = ComponentTargets(components);
    // Passed by reference to LoadArrayInto, which counts the components it filled; the count is
    // compared with the number of targets once the read is over.
    size_t stored = 0;
    Vx2ScriptDetail::ReadDownloaded(web, tag, [&](Vx2Reader& r, const std::string& at) {
        const Vx2Error e = Vx2::LoadArrayInto(r, at, t->fullName.c_str(), targets.data(), targets.size(), stored);
        return e == kVx2UnsupportedType ? kVx2Ok : e;
    });
    CheckFilledAll(stored, targets.size());
    return nullptr;
}

ScriptObject* WebLoadDictionaryT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptForm form = DictionaryForm(m);
    return WebSelf(self).LoadAs(form, static_cast<ScriptString*>(args[0]));
}
} // namespace

// ScriptObjectNew only allocates; Construct gives the fields their starting values, so the two
// belong together.
Vx2ScriptWeb* Vx2ScriptWeb::New(ScriptString* identifier)
{
    auto* web = static_cast<Vx2ScriptWeb*>(ScriptObjectNew(ScriptClassSlot<Vx2ScriptWeb>::klass));
    ScriptNullCheck(web)->Construct(identifier);
    return web;
}

Vx2ScriptWeb* Vx2ScriptWeb::New(ScriptString* identifier, Vx2ScriptSettings* settings)
{
    auto* web = static_cast<Vx2ScriptWeb*>(ScriptObjectNew(ScriptClassSlot<Vx2ScriptWeb>::klass));
    ScriptNullCheck(web)->ConstructWithSettings(identifier, settings);
    return web;
}

// Leaves the object idle. The error texts start empty rather than null, and www stays null until a
// routine takes its first step, so reading the data or text before that raises the null-reference
// error.
void Vx2ScriptWeb::Construct(ScriptString* identifier)
{
    isDone = false;
    isError = false;
    error = ScriptStringNew("");
    errorCode = ScriptStringNew("");
    // By default the password is sent as its MD5 hash; scripts change this through the public
    // hashType field.
    hashType = MD5;
    settings = Vx2ScriptSettings::New(identifier);
    www = nullptr;
}

// The plain constructor runs first to fill every field, with an empty identifier because its
// settings are replaced at once. What stays is a clone of `from` carrying the identifier, so later
// changes to the caller's object do not reach this one through its fields.
void Vx2ScriptWeb::ConstructWithSettings(ScriptString* identifier, Vx2ScriptSettings* from)
{
    Construct(ScriptStringNew(""));
    settings = ScriptNullCheck(from)->CloneIdentifier(identifier);
}

// Converts anew on each call. A script may therefore still change `settings` after asking for an
// upload or download: the routine reads them when it takes its first step, not when it is created.
Vx2Settings Vx2ScriptWeb::NativeSettings() const { return Vx2SettingsFromScript(settings); }

// Needs a transfer that has been posted; with www still null this raises the null-reference error.
ScriptArrayOf<uint8_t>* Vx2ScriptWeb::get_data() { return ScriptNullCheck(www)->get_bytes(); }
ScriptString* Vx2ScriptWeb::get_text() { return ScriptNullCheck(www)->get_text(); }

// Nothing is sent yet. Like the other transfer methods, this only creates a routine, and the
// request is posted by its first MoveNext. The array is held by reference, so changes made to it
// before then are uploaded too.
TE::IEnumeratorObject* Vx2ScriptWeb::UploadRaw(ScriptArrayOf<uint8_t>* bytes)
{
    return reinterpret_cast<TE::IEnumeratorObject*>(Vx2ScriptWebRoutine::New(this, Vx2ScriptWebRoutine::kRaw, bytes));
}

// A null text raises at the call, not at the first step. The text is encoded as UTF-8 right here
// and then travels like any other raw bytes.
TE::IEnumeratorObject* Vx2ScriptWeb::UploadRawText(ScriptString* text)
{
    ScriptNullCheck(text);
    return UploadRaw(ScriptEncodingGetBytes(ScriptEncodingUtf8(), ScriptStringChars(text), size_t(text->length)));
}

TE::IEnumeratorObject* Vx2ScriptWeb::UploadImage(TE::Texture2D* texture)
{
    return reinterpret_cast<TE::IEnumeratorObject*>(Vx2ScriptWebRoutine::New(this, Vx2ScriptWebRoutine::kImage, texture));
}

TE::IEnumeratorObject* Vx2ScriptWeb::Download()
{
    return reinterpret_cast<TE::IEnumeratorObject*>(Vx2ScriptWebRoutine::New(this, Vx2ScriptWebRoutine::kDownload, nullptr));
}

TE::IEnumeratorObject* Vx2ScriptWeb::Delete()
{
    return reinterpret_cast<TE::IEnumeratorObject*>(Vx2ScriptWebRoutine::New(this, Vx2ScriptWebRoutine::kDelete, nullptr));
}

TE::IEnumeratorObject* Vx2ScriptWeb::DownloadFilenames()
{
    return reinterpret_cast<TE::IEnumeratorObject*>(Vx2ScriptWebRoutine::New(this, Vx2ScriptWebRoutine::kFilenames, nullptr));
}

// The tag is ignored: the whole answer comes back, whatever it holds.
ScriptArrayOf<uint8_t>* Vx2ScriptWeb::LoadRaw(ScriptString*)
{
    CheckDownloadUsage();
    return get_data();
}

TE::Texture2D* Vx2ScriptWeb::LoadImage()
{
    ScriptArrayOf<uint8_t>* bytes = LoadRaw(nullptr);
    auto* texture = static_cast<TE::Texture2D*>(ScriptObjectNew(ScriptClassSlot<TE::Texture2D>::klass));
    // The size of 1 by 1 is only a start, needed to have a constructed texture into which the
    // downloaded image can be loaded.
    ScriptNullCheck(texture)->Construct(1, 1);
    texture->LoadImage(bytes);
    return texture;
}

// Splits the server's answer at line feeds and drops empty pieces. For "a\n\nb\n" the pieces start
// at 0, 2, 3 and 5; those at 2 and 5 are empty, so the result is "a" and "b". An empty answer
// gives an empty array, since CheckDownloadUsage is not called here.
ScriptArrayOf<ScriptString*>* Vx2ScriptWeb::GetFilenames()
{
    const std::string text = ScriptStringToUtf8(get_text()).c_str();
    std::vector<std::string> names;
    // The start may equal the size, when the text is empty or ends in a line feed; the search then
    // finds nothing, the piece is empty and the loop ends after this round.
    for (size_t start = 0; start <= text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return static_cast<ScriptArrayOf<ScriptString*>*>(Vx2ScriptDetail::ToArray<ScriptString*>(names));
}

void Vx2ScriptWeb::SaveToFile(ScriptString* identifier)
{
    Vx2::Delete(identifier);
    Vx2::SaveRaw(get_data(), identifier);
}

void Vx2ScriptWeb::SaveToFile(ScriptString* identifier, Vx2ScriptSettings* with)
{
    Vx2::Delete(identifier);
    // The identifier is put into a clone, so `with` keeps its own.
    Vx2::SaveRaw(get_data(), identifier, ScriptNullCheck(with)->CloneIdentifier(identifier));
}

// Reports an error only while an earlier request is still running. A finished one does not count,
// so the same object can be used for one transfer after another.
void Vx2ScriptWeb::CheckWWWUsage()
{
    if (www != nullptr && !www->get_isDone())
        ErrorString(kInUse);
}

// Looks only at the length of the answer. An error code from the server has bytes as well and
// passes; it is getError that recognises those.
void Vx2ScriptWeb::CheckDownloadUsage()
{
    if (ScriptArrayLength(get_data()) == 0)
        ErrorString(kNoData);
}

// Settles the error fields for the finished request and returns whether it failed. An error from
// the engine takes precedence and gets the code "00"; otherwise the answer is a failure only if it
// is exactly two characters from "01" to "05". Anything else, such as "06" or a longer text,
// counts as data.
bool Vx2ScriptWeb::getError()
{
    // The result of an earlier transfer on this object must not show through when this one
    // succeeded.
    isError = false;
    error = ScriptStringNew("");
    errorCode = ScriptStringNew("");
    if (ScriptString* engineError = ScriptNullCheck(www)->get_error())
    {
        isError = true;
        error = Text(kEngineError + std::string(ScriptStringToUtf8(engineError).c_str()));
        errorCode = ScriptStringNew("00");
        return true;
    }
    ScriptString* answer = www->get_text();
    if (answer->length == 2 && ScriptStringChars(answer)[0] == u'0')
    {
        const char16_t digit = ScriptStringChars(answer)[1];
        if (digit >= u'1' && digit <= u'5')
        {
            isError = true;
            errorCode = answer;
            // The table starts at code "01", hence the subtraction: for "03" the index is 2, the
            // message that no data was received.
            error = ScriptStringNew(kServerErrors[digit - u'1']);
            return true;
        }
    }
    return false;
}

// Builds the fields that all requests share; the callers add the mode and whatever else it needs.
// Settings that are not set are sent as empty texts, except that with MD5 an empty password still
// goes out as the hash of an empty text.
TE::WWWForm* Vx2ScriptWeb::CreateForm()
{
    const Vx2Settings s = NativeSettings();
    TE::WWWForm* form = TE::WWWForm::New();
    Field(form, "filename", s.webFilename);
    Field(form, "tag", s.tag());
    Field(form, "username", s.webUsername);
    if (hashType == MD5)
        form->AddField(ScriptStringNew("password"), StringToMD5(Text(s.webPassword)));
    else
        Field(form, "password", s.webPassword);
    return form;
}

// Sends the bytes as binary data under "data". Unlike the download and delete forms, this one
// carries no "type" field.
TE::WWWForm* Vx2ScriptWeb::CreateUploadForm(ScriptArrayOf<uint8_t>* bytes)
{
    TE::WWWForm* form = CreateForm();
    Field(form, "mode", "upload");
    form->AddBinaryData(ScriptStringNew("data"), bytes);
    return form;
}

TE::WWWForm* Vx2ScriptWeb::CreateDownloadForm()
{
    TE::WWWForm* form = CreateForm();
    Field(form, "mode", "download");
    // Tells the server whether one tag or the whole file is meant, which it could otherwise only
    // infer from the "tag" field of the common part.
    TypeField(form, NativeSettings());
    return form;
}

TE::WWWForm* Vx2ScriptWeb::CreateDeleteForm()
{
    TE::WWWForm* form = CreateForm();
    Field(form, "mode", "delete");
    TypeField(form, NativeSettings());
    return form;
}

TE::WWWForm* Vx2ScriptWeb::CreateGetFilesForm()
{
    TE::WWWForm* form = CreateForm();
    Field(form, "mode", "getfilenames");
    return form;
}

// Hashes the UTF-8 bytes, not the UTF-16 characters of the script string, and returns the digest
// as hex text. The server has to hash the same encoding for the two to match.
ScriptString* Vx2ScriptWeb::StringToMD5(ScriptString* text)
{
    const RtString utf8 = ScriptStringToUtf8(ScriptNullCheck(text));
    return Text(MD5ToHex(ComputeMD5(utf8.data(), utf8.size())));
}

// Prepares a typed value for a routine that runs later. For kValue, `value` is the address of a
// slot; for the other kinds it is the collection object itself.
TE::IEnumeratorObject* Vx2ScriptWeb::UploadAs(const Vx2ScriptForm& form, const void* value)
{
    ScriptObject* held = static_cast<ScriptObject*>(const_cast<void*>(value));
    // The slot belongs to the caller and may be gone when the routine first runs. A reference is
    // therefore read out of it, and a value type is copied into a box that the routine can hold.
    if (form.kind == Vx2ScriptKind::kValue)
        held = form.element->reference ? Vx2ScriptDetail::ElementAt<ScriptObject*>(value) : ScriptValueBox(form.element->klass(), value);
    return reinterpret_cast<TE::IEnumeratorObject*>(Vx2ScriptWebRoutine::New(this, Vx2ScriptWebRoutine::kTyped, held, form));
}

// Writes into the caller's storage, which must be large enough for the element type.
void Vx2ScriptWeb::LoadValueAs(const Vx2ScriptElementType& element, ScriptString* tag, void* slot)
{
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) { return Vx2ScriptReadValue(r, at, element, slot); });
}

ScriptObject* Vx2ScriptWeb::LoadAs(const Vx2ScriptForm& form, ScriptString* tag)
{
    Vx2ScriptLoaded loaded;
    Vx2ScriptDetail::ReadDownloaded(*this, tag, [&](Vx2Reader& r, const std::string& at) { return Vx2ScriptReadTagged(r, at, form, loaded); });
    // The reader's error code has already gone to ReadDownloaded as the result of the lambda, so
    // Take is told that all went well and only hands over the object.
    return loaded.Take(kVx2Ok);
}

// Stores what the first step will need; a null owner raises here. The element descriptions are
// kept as bare pointers and not copied, so they must outlive the routine. Form() puts the parts
// together again.
Vx2ScriptWebRoutine* Vx2ScriptWebRoutine::New(Vx2ScriptWeb* owner, Kind kind, ScriptObject* value, const Vx2ScriptForm& form)
{
    ScriptNullCheck(owner);
    auto* r = static_cast<Vx2ScriptWebRoutine*>(ScriptObjectNew(ScriptClassSlot<Vx2ScriptWebRoutine>::klass));
    ScriptNullCheck(r);
    r->owner = owner;
    r->kind = kind;
    r->value = value;
    r->valueElement = const_cast<Vx2ScriptElementType*>(form.element);
    r->keyElement = const_cast<Vx2ScriptElementType*>(form.key);
    r->valueKind = int32_t(form.kind);
    r->step = 0;
    return r;
}

// Runs the transfer in two steps. At step 0 it builds the form, posts it and returns true with the
// request as `current`; at step 1 it records the outcome and returns false; at step 2 it is over
// and only returns false. It does not check that the request has finished, so whoever drives the
// routine must wait for `current` before calling again.
bool Vx2ScriptWebRoutine::MoveNext()
{
    if (step == 0)
    {
        // Marked as ended before anything can raise. If a check or the building of the form fails,
        // another MoveNext returns false instead of starting the transfer again; step 1 is set
        // only once the request is posted.
        step = 2;
        owner->CheckWWWUsage();
        const Vx2Settings settings = owner->NativeSettings();
        TE::WWWForm* form = nullptr;
        std::string url = settings.filenameData.fullString;
        switch (kind)
        {
        case kRaw: form = owner->CreateUploadForm(static_cast<ScriptArrayOf<uint8_t>*>(value)); break;
        // A null texture is noticed here, at the first step, and not when UploadImage is called.
        case kImage: form = owner->CreateUploadForm(ScriptNullCheck(static_cast<TE::Texture2D*>(value))->EncodeToPNG()); break;
        case kTyped:
        {
            auto* w = new Vx2Writer(settings);
            // Stored before the first check, so that a writer whose status, write or save raises
            // an error can still be released by Dispose or Finalize.
            writer = w;
            Vx2Check(w->Status());
            const Vx2ScriptForm typed = Form();
            // A plain value travels boxed; a string as itself.
            const void* held = value;
            // Brings the value back into the shape Vx2ScriptGather is given for kValue, the
            // address of the data. A boxed int gives a pointer to the number inside the box; a
            // string gives the address of the `value` field that refers to it. Collections stay
            // the object itself.
            if (typed.kind == Vx2ScriptKind::kValue)
                held = typed.element->reference ? static_cast<const void*>(&value) : ScriptObjectUnbox(ScriptNullCheck(value));
            Vx2ScriptWriteTagged(*w, w->settings.tag(), Vx2ScriptGather(typed, held));
            // The save has to come before the read, so that the stream's bytes are those of the
            // finished save. They are then copied into a managed array for the form.
            Vx2Check(w->Save());
            Vx2Bytes bytes;
            Vx2Check(w->Stream().ReadAllBytes(bytes));
            form = owner->CreateUploadForm(Copy(bytes));
            // Typed uploads post to the file path part of the identifier, while the other kinds
            // use its full string.
            url = settings.filenameData.filePath;
            break;
        }
        case kDownload: form = owner->CreateDownloadForm(); break;
        case kDelete: form = owner->CreateDeleteForm(); break;
        case kFilenames: form = owner->CreateGetFilesForm(); break;
        }
        // From here on get_data and get_text of the owner refer to this request, and the previous
        // one is no longer reachable through it.
        owner->www = Post(url, form);
        current = owner->www;
        step = 1;
        return true;
    }
    if (step == 1)
    {
        step = 2;
        current = nullptr;
        // The error fields are settled before isDone is set, so a script that waits for isDone
        // finds them valid.
        owner->getError();
        owner->isDone = true;
        DropWriter(*this);
    }
    return false;
}

// The reverse of what New stored: the kind is kept as a plain integer and the descriptions as
// untyped pointers, so both are cast back.
Vx2ScriptForm Vx2ScriptWebRoutine::Form() const
{
    return Vx2ScriptForm{Vx2ScriptKind(valueKind), static_cast<const Vx2ScriptElementType*>(valueElement),
        static_cast<const Vx2ScriptElementType*>(keyElement)};
}

// A routine runs once; repeating a transfer takes a new one from the owner.
void Vx2ScriptWebRoutine::Reset() { ScriptRaiseCorlib("System", "NotSupportedException", "Specified method is not supported."); }

// Ends the routine early or after its run. A request already posted is not stopped and stays in
// the owner's www, but since step 1 will not run any more, this routine no longer sets the owner's
// isDone or error fields.
void Vx2ScriptWebRoutine::Dispose()
{
    step = 2;
    current = nullptr;
    DropWriter(*this);
}

// A routine dropped while it waits still lets its writer go.
void Vx2ScriptWebRoutine::Finalize() { DropWriter(*this); }

// Makes the classes known to the script runtime under the names scripts use. The names given here,
// not the C++ ones, are what script code binds to, so changing one breaks its callers.
void RegisterVx2WebClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kPublic = kScriptMethodPublic;
    const ScriptType text = ScriptMakeType<ScriptString*>();
    const ScriptType routine = ScriptMakeType<TE::IEnumeratorObject*>();
    ScriptRegisterEnum<Vx2ScriptWeb::HashType>(image, "", "HashType", {{"MD5", Vx2ScriptWeb::MD5}, {"None", Vx2ScriptWeb::None}});
    // The methods of the enumerator and disposable interfaces are registered as virtual, as is
    // Finalize, which is kept from public use.
    ScriptClassBuilder<Vx2ScriptWebRoutine>(image, "", "Vx2Web/TransferIterator", corlib.objectClass, kScriptClassSealed)
        .Field("owner", &Vx2ScriptWebRoutine::owner, kScriptFieldPrivate)
        .Field("current", &Vx2ScriptWebRoutine::current, kScriptFieldPrivate)
        .Field("value", &Vx2ScriptWebRoutine::value, kScriptFieldPrivate)
        .Field("valueElement", &Vx2ScriptWebRoutine::valueElement, kScriptFieldPrivate)
        .Field("keyElement", &Vx2ScriptWebRoutine::keyElement, kScriptFieldPrivate)
        .Field("writer", &Vx2ScriptWebRoutine::writer, kScriptFieldPrivate)
        .Field("kind", &Vx2ScriptWebRoutine::kind, kScriptFieldPrivate)
        .Field("valueKind", &Vx2ScriptWebRoutine::valueKind, kScriptFieldPrivate)
        .Field("step", &Vx2ScriptWebRoutine::step, kScriptFieldPrivate)
        .Method<&Vx2ScriptWebRoutine::MoveNext>("MoveNext", kVirtual)
        .Method<&Vx2ScriptWebRoutine::get_Current>("get_Current", kVirtual)
        .Method<&Vx2ScriptWebRoutine::Reset>("Reset", kVirtual)
        .Method<&Vx2ScriptWebRoutine::Dispose>("Dispose", kVirtual)
        .Method<&Vx2ScriptWebRoutine::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual)
        .Interface(corlib.enumeratorInterface)
        .Interface(corlib.disposableInterface);
    // Several C++ methods share one script name and are told apart by their parameters: UploadRaw
    // and UploadRawText are both "UploadRaw", and "Load" either returns a value or fills the
    // component passed to it. The casts on SaveToFile pick one C++ overload each. The generic
    // entries share one native function per shape, which gets its type arguments at the call.
    ScriptClassBuilder<Vx2ScriptWeb>(image, "", "Vx2Web", corlib.objectClass)
        .Field("isDone", &Vx2ScriptWeb::isDone)
        .Field("isError", &Vx2ScriptWeb::isError)
        .Field("error", &Vx2ScriptWeb::error)
        .Field("errorCode", &Vx2ScriptWeb::errorCode)
        .Field("hashType", &Vx2ScriptWeb::hashType)
        .Field("settings", &Vx2ScriptWeb::settings)
        .Field("www", &Vx2ScriptWeb::www, kScriptFieldPrivate)
        .Method<&Vx2ScriptWeb::Construct>(".ctor")
        .Method<&Vx2ScriptWeb::ConstructWithSettings>(".ctor")
        .Method<&Vx2ScriptWeb::get_data>("get_data")
        .Method<&Vx2ScriptWeb::get_text>("get_text")
        .Method<&Vx2ScriptWeb::UploadRaw>("UploadRaw")
        .Method<&Vx2ScriptWeb::UploadRawText>("UploadRaw")
        .Method<&Vx2ScriptWeb::UploadImage>("UploadImage")
        .Method<&Vx2ScriptWeb::Download>("Download")
        .Method<&Vx2ScriptWeb::Delete>("Delete")
        .Method<&Vx2ScriptWeb::DownloadFilenames>("DownloadFilenames")
        .Method<&Vx2ScriptWeb::LoadRaw>("LoadRaw")
        .Method<&Vx2ScriptWeb::LoadImage>("LoadImage")
        .Method<&Vx2ScriptWeb::GetFilenames>("GetFilenames")
        .Method<static_cast<void (Vx2ScriptWeb::*)(ScriptString*)>(&Vx2ScriptWeb::SaveToFile)>("SaveToFile")
        .Method<static_cast<void (Vx2ScriptWeb::*)(ScriptString*, Vx2ScriptSettings*)>(&Vx2ScriptWeb::SaveToFile)>("SaveToFile")
        .Method<&Vx2ScriptWeb::CheckWWWUsage>("CheckWWWUsage", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::CheckDownloadUsage>("CheckDownloadUsage", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::getError>("getError", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::CreateForm>("CreateForm", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::CreateUploadForm>("CreateUploadForm", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::CreateDownloadForm>("CreateDownloadForm", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::CreateDeleteForm>("CreateDeleteForm", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::CreateGetFilesForm>("CreateGetFilesForm", kScriptMethodPrivate)
        .Method<&Vx2ScriptWeb::StringToMD5>("StringToMD5", kScriptMethodPrivate)
        .GenericMethod("Upload", kPublic, 1, {T0()}, routine, &UploadT)
        .GenericMethod("Upload", kPublic, 1, {ArrayOfT0()}, routine, &UploadCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("Upload", kPublic, 1, {ArrayOfT0(2)}, routine, &UploadCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("Upload", kPublic, 2, {DictionaryOfT0T1()}, routine, &UploadDictionaryT)
        .GenericMethod("Upload", kPublic, 1, {ListOfT0()}, routine, &UploadCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("Upload", kPublic, 1, {HashSetOfT0()}, routine, &UploadCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("Upload", kPublic, 1, {QueueOfT0()}, routine, &UploadCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("Upload", kPublic, 1, {StackOfT0()}, routine, &UploadCollectionT<Vx2ScriptKind::kStack>)
        .GenericMethod("Load", kPublic, 1, {text}, T0(), &WebLoadT)
        .GenericMethod("Load", kPublic, 1, {text, T0()}, ScriptMakeType<void>(), &WebLoadIntoT)
        .GenericMethod("LoadArray", kPublic, 1, {text}, ArrayOfT0(), &WebLoadCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("LoadArray", kPublic, 1, {text, ArrayOfT0()}, ScriptMakeType<void>(), &WebLoadArrayIntoT)
        .GenericMethod("Load2DArray", kPublic, 1, {text}, ArrayOfT0(2), &WebLoadCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("LoadDictionary", kPublic, 2, {text}, DictionaryOfT0T1(), &WebLoadDictionaryT)
        .GenericMethod("LoadList", kPublic, 1, {text}, ListOfT0(), &WebLoadCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("LoadHashSet", kPublic, 1, {text}, HashSetOfT0(), &WebLoadCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("LoadQueue", kPublic, 1, {text}, QueueOfT0(), &WebLoadCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("LoadStack", kPublic, 1, {text}, StackOfT0(), &WebLoadCollectionT<Vx2ScriptKind::kStack>);
}
