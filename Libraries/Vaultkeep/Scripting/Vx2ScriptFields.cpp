// The public fields of `Vx2Writer` and `Vx2Reader`, and `Vx2Tag`: the native
// writer and reader keep the same state, so the two are made one around
// every member call (Vx2ScriptFields.h).
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptFields.h"
#include <string>
#include <unordered_map>
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
namespace Vx2FieldsDetail
{
using Tags = ScriptListOf<ScriptString*>;

ScriptString* Managed(const std::string& text) { return ScriptStringNewWithLength(text.data(), text.size()); }

Tags* NewTagList()
{
    ScriptObject* list = ScriptCollectionNew(ScriptGetGenericListClass(ScriptGetCorlib().stringClass));
    if (list == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the list of tags could not be made");
    return static_cast<Tags*>(list);
}

// The settings as the call left them, into the script's object when they
// are not what went in (a mesh collider's record turns the writer's tangents
// off for the meshes after it): only then, since writing them back costs
// the script object's texts anew.
void PullSettings(const Vx2Settings& native, const Vx2Settings* pushed, Vx2ScriptSettings* managed)
{
    if (pushed != nullptr && managed != nullptr && native != *pushed)
        Vx2SettingsToScript(native, managed);
}

// ---- Writer

// The script's settings and, when the script changed it, its list of tags
// into the native writer. A null settings object is the runtime's
// null-reference error, as any use of it would be.
void Push(Vx2ScriptWriter& w, Vx2Settings& pushed)
{
    auto* native = static_cast<Vx2Writer*>(w.native);
    Vx2ScriptWriterFields& f = w.fields;
    pushed = Vx2SettingsFromScript(f.settings);
    native->settings = pushed;
    if (f.tagsToDelete == f.syncedTags && (f.tagsToDelete == nullptr || f.tagsToDelete->_version == f.syncedVersion))
        return;
    native->tagsToDelete.clear();
    if (f.tagsToDelete != nullptr)
    {
        for (int32_t i = 0; i < f.tagsToDelete->_size; ++i)
        {
            // A null tag names no entry.
            if (ScriptString* tag = f.tagsToDelete->Items()->Data()[i])
                native->tagsToDelete.push_back(ScriptStringToUtf8(tag).c_str());
        }
    }
    f.syncedTags = f.tagsToDelete;
    f.syncedVersion = f.tagsToDelete != nullptr ? f.tagsToDelete->_version : 0;
    f.syncedNativeCount = int32_t(native->tagsToDelete.size());
}

// What the call changed: the open entry's length field, the tags it added,
// its settings.
void Pull(Vx2ScriptWriter& w, const Vx2Settings* pushed)
{
    auto* native = static_cast<Vx2Writer*>(w.native);
    Vx2ScriptWriterFields& f = w.fields;
    PullSettings(native->settings, pushed, f.settings);
    f.lengthPosition = native->LengthPosition();
    const size_t have = size_t(f.syncedNativeCount);
    if (f.tagsToDelete != nullptr && f.tagsToDelete == f.syncedTags && native->tagsToDelete.size() > have)
    {
        for (size_t i = have; i < native->tagsToDelete.size(); ++i)
        {
            // A reference element goes in as itself.
            ScriptListAdd(f.tagsToDelete, Managed(native->tagsToDelete[i]));
        }
        f.syncedVersion = f.tagsToDelete->_version;
    }
    f.syncedNativeCount = int32_t(native->tagsToDelete.size());
}

// ---- Reader

void Push(Vx2ScriptReader& r, Vx2Settings& pushed)
{
    pushed = Vx2SettingsFromScript(r.fields.settings);
    static_cast<Vx2Reader*>(r.native)->settings = pushed;
}

void Pull(Vx2ScriptReader& r, const Vx2Settings* pushed)
{
    auto* native = static_cast<Vx2Reader*>(r.native);
    PullSettings(native->settings, pushed, r.fields.settings);
    r.fields.currentTag = Vx2ScriptTagFromNative(native->CurrentTag());
}

// ---- The binding of the members

// A writer or reader whose native object is there (not disposed).
template<class Step>
void ForEither(ScriptObject* o, Step&& step)
{
    if (o == nullptr)
        return;
    if (ScriptClassIsSubclassOf(o->klass, ScriptClassSlot<Vx2ScriptWriter>::klass))
    {
        auto* w = static_cast<Vx2ScriptWriter*>(o);
        if (w->native != nullptr)
            step(*w);
    }
    else if (ScriptClassIsSubclassOf(o->klass, ScriptClassSlot<Vx2ScriptReader>::klass))
    {
        auto* r = static_cast<Vx2ScriptReader*>(o);
        if (r->native != nullptr)
            step(*r);
    }
}

// The members' own thunks, by method (a generic member's by its definition).
// Filled once at registration, read-only afterwards.
std::unordered_map<const ScriptMethod*, ScriptInvokeThunk>& Originals()
{
    static std::unordered_map<const ScriptMethod*, ScriptInvokeThunk> originals;
    return originals;
}

// Every member call: the script's fields in, the call, the native state back
// out (also when the call raised, so the two never part). A writer or reader
// the call returns (Create, GetEncryptedReader) starts with its native
// object's state.
ScriptObject* Bound(const ScriptMethod* m, void* self, void** args)
{
    const ScriptMethod* definition = m->genericMethodDefinition != nullptr ? m->genericMethodDefinition : m;
    const auto found = Originals().find(definition);
    if (found == Originals().end())
        ScriptRaiseCorlib("System", "InvalidOperationException", "the member has no body");
    const ScriptInvokeThunk original = found->second;
    ScriptObject* object = (m->flags & kScriptMethodStatic) == 0 ? static_cast<ScriptObject*>(self) : nullptr;
    // The settings as handed in (none when the object had no native one yet:
    // a constructor's fields start from its native object).
    Vx2Settings pushed;
    bool handedIn = false;
    const auto push = [&](auto& o) {
        Push(o, pushed);
        handedIn = true;
    };
    const auto pull = [&](auto& o) { Pull(o, handedIn ? &pushed : nullptr); };
    const auto start = [](auto& o) { Pull(o, nullptr); };
    ForEither(object, push);
    ScriptObject* result = nullptr;
    try
    {
        result = original(m, self, args);
    }
    catch (...)
    {
        ForEither(object, pull);
        throw;
    }
    ForEither(object, pull);
    if (result != object)
        ForEither(result, start);
    return result;
}

void Bind(ScriptClass* klass)
{
    for (ScriptMethod* m : klass->methods)
    {
        // The finalizer runs after the script let go, and Dispose lets the
        // native object go whatever the fields hold (a null settings field
        // would refuse every other call): neither reads the fields.
        if (m->thunk == nullptr || m->thunk == &Bound || m == klass->finalizer || m->name == "Finalize" || m->name == "Dispose")
            continue;
        Originals()[m] = m->thunk;
        m->thunk = &Bound;
    }
}
} // namespace Vx2FieldsDetail
} // namespace

Vx2ScriptTag Vx2ScriptTagFromNative(const Vx2Tag& tag)
{
    return Vx2ScriptTag{Vx2FieldsDetail::Managed(tag.tag), tag.position, tag.settingsPosition, tag.nextTagPosition, tag.isNull};
}

void Vx2ScriptStartFields(Vx2ScriptWriter* writer, Vx2ScriptSettings* given)
{
    auto* native = static_cast<Vx2Writer*>(writer->native);
    Vx2ScriptWriterFields& f = writer->fields;
    f.settings = given != nullptr ? given : Vx2SettingsNewFromNative(native->settings);
    f.tagsToDelete = Vx2FieldsDetail::NewTagList();
    f.syncedTags = f.tagsToDelete;
    f.syncedVersion = f.tagsToDelete->_version;
    // A new writer has written nothing: its native list is empty too.
    native->tagsToDelete.clear();
    f.syncedNativeCount = 0;
    f.lengthPosition = native->LengthPosition();
}

void Vx2ScriptStartFields(Vx2ScriptReader* reader, Vx2ScriptSettings* given)
{
    auto* native = static_cast<Vx2Reader*>(reader->native);
    reader->fields.settings = given != nullptr ? given : Vx2SettingsNewFromNative(native->settings);
    reader->fields.currentTag = Vx2ScriptTagFromNative(native->CurrentTag());
}

void RegisterVx2WriterReaderFields(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClassBuilder<Vx2ScriptTag>(image, "", "Vx2Tag", corlib.valueTypeClass)
        .Field("tag", &Vx2ScriptTag::tag)
        .Field("position", &Vx2ScriptTag::position)
        .Field("settingsPosition", &Vx2ScriptTag::settingsPosition)
        .Field("nextTagPosition", &Vx2ScriptTag::nextTagPosition)
        .Field("isNull", &Vx2ScriptTag::isNull);
    // The binary writer and reader, the stream under them and the reader's
    // file cache are the native object's own: scripts reach what they do
    // through the members.
    ScriptClassBuilder<Vx2ScriptWriter>(ScriptClassSlot<Vx2ScriptWriter>::klass)
        .Field("settings", &Vx2ScriptWriter::fields, &Vx2ScriptWriterFields::settings)
        .Field("tagsToDelete", &Vx2ScriptWriter::fields, &Vx2ScriptWriterFields::tagsToDelete)
        .Field("lengthPosition", &Vx2ScriptWriter::fields, &Vx2ScriptWriterFields::lengthPosition)
        .Field("syncedTags", &Vx2ScriptWriter::fields, &Vx2ScriptWriterFields::syncedTags, kScriptFieldPrivate)
        .Field("syncedVersion", &Vx2ScriptWriter::fields, &Vx2ScriptWriterFields::syncedVersion, kScriptFieldPrivate)
        .Field("syncedNativeCount", &Vx2ScriptWriter::fields, &Vx2ScriptWriterFields::syncedNativeCount, kScriptFieldPrivate);
    ScriptClassBuilder<Vx2ScriptReader>(ScriptClassSlot<Vx2ScriptReader>::klass)
        .Field("settings", &Vx2ScriptReader::fields, &Vx2ScriptReaderFields::settings)
        .Field("currentTag", &Vx2ScriptReader::fields, &Vx2ScriptReaderFields::currentTag);
}

void BindVx2WriterReaderFields(ScriptImage*)
{
    Vx2FieldsDetail::Bind(ScriptClassSlot<Vx2ScriptWriter>::klass);
    Vx2FieldsDetail::Bind(ScriptClassSlot<Vx2ScriptReader>::klass);
}
