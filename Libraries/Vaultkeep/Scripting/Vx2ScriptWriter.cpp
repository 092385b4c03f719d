#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGeneric.h"
#include "Libraries/Vaultkeep/Vx2Type.h"

namespace
{
using Bytes = ScriptArrayOf<uint8_t>;
using Texts = ScriptArrayOf<ScriptString*>;

struct Vx2KeysClass : ScriptObject
{
};
struct Vx2TypeManagerClass : ScriptObject
{
};

// The runtime's class library has no disposed-object exception of its own;
// its base, the invalid-operation error, carries the same message.
[[noreturn]] void RaiseDisposed(const char* name)
{
    ScriptRaiseCorlib("System", "InvalidOperationException", (std::string("Cannot access a disposed object.\nObject name: '") + name + "'.").c_str());
}

Bytes* ToBytes(const uint8_t* data, size_t size)
{
    ScriptArray* a = ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(size));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the bytes do not fit into an array");
    if (size != 0)
        std::memcpy(ScriptArrayData(a), data, size);
    return static_cast<Bytes*>(a);
}

std::string Text(ScriptString* s) { return Vx2ScriptIdentifier(s); }

// ---- Vx2Writer

Vx2ScriptWriter* AdoptWriter(Vx2ScriptWriter* self, std::unique_ptr<Vx2Writer> native, Vx2ScriptSettings* given = nullptr)
{
    ScriptNullCheck(self);
    // Owned before the check, so a writer whose stream failed to open is
    // still let go by Dispose or the finalizer.
    self->native = native.release();
    Vx2ScriptStartFields(self, given);
    Vx2Check(static_cast<Vx2Writer*>(self->native)->Status());
    return self;
}

Vx2ScriptWriter* NewWriter(std::unique_ptr<Vx2Writer> native, Vx2ScriptSettings* given = nullptr)
{
    auto* w = static_cast<Vx2ScriptWriter*>(ScriptObjectNew(ScriptClassSlot<Vx2ScriptWriter>::klass));
    return AdoptWriter(w, std::move(native), given);
}

// A failed step leaves the writer failed; the script hears of it at the
// step that failed.
Vx2Writer& Checked(Vx2Writer& w)
{
    Vx2Check(w.Status());
    return w;
}

void WriterConstruct(Vx2ScriptWriter* self, Vx2ScriptSettings* settings)
{
    AdoptWriter(self, Vx2Writer::Create(Vx2SettingsFromScript(settings)), settings);
}
Vx2ScriptWriter* WriterCreate(ScriptString* identifier) { return NewWriter(Vx2Writer::Create(Text(identifier))); }
Vx2ScriptWriter* WriterCreateWith(ScriptString* identifier, Vx2ScriptSettings* settings)
{
    return NewWriter(Vx2Writer::Create(Text(identifier), Vx2SettingsFromScript(settings)));
}
Vx2ScriptWriter* WriterCreateFrom(Vx2ScriptSettings* settings)
{
    return NewWriter(Vx2Writer::Create(Vx2SettingsFromScript(settings)), settings);
}

// The value serializer is checked before any byte is written.
void WriteHeaderTagged(Vx2ScriptWriter* self, ScriptString* tag, Vx2Keys::Key collection, Vx2ScriptType* valueType, Vx2ScriptType* keyType)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    const std::string name = Text(tag);
    ScriptNullCheck(valueType);
    w.WriteHeader(name, collection, Vx2ScriptTypeNative(valueType), Vx2ScriptTypeNative(keyType));
    Checked(w);
}
void WriteHeader(Vx2ScriptWriter* self, Vx2Keys::Key collection, Vx2ScriptType* valueType, Vx2ScriptType* keyType)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    ScriptNullCheck(valueType);
    w.WriteHeader(collection, Vx2ScriptTypeNative(valueType), Vx2ScriptTypeNative(keyType));
    Checked(w);
}
void WriteTerminator(Vx2ScriptWriter* self) { Checked(Vx2ScriptWriterNative(self)).WriteTerminator(); }
void WriteLength(Vx2ScriptWriter* self)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    w.WriteLength();
    Checked(w);
}
void WriteRaw(Vx2ScriptWriter* self, Bytes* bytes)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    if (bytes == nullptr || ScriptArrayLength(bytes) == 0)
        return;
    w.WriteRaw(bytes->Data(), size_t(ScriptArrayLength(bytes)));
    Checked(w);
}
void SaveChecked(Vx2ScriptWriter* self, bool checkForOverwrite) { Vx2Check(Vx2ScriptWriterNative(self).Save(checkForOverwrite)); }
void Save(Vx2ScriptWriter* self) { SaveChecked(self, true); }
void DeleteTag(Vx2ScriptWriter* self, ScriptString* tag) { Vx2ScriptWriterNative(self).Delete(Text(tag)); }
bool DeleteNow(Vx2ScriptWriter* self)
{
    bool dropped = false;
    Vx2Check(Vx2ScriptWriterNative(self).Delete(&dropped));
    return dropped;
}
bool RenameFrom(Vx2ScriptWriter* self, ScriptString* oldTag, ScriptString* newTag)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    bool renamed = false;
    Vx2Check(w.Rename(Text(oldTag), Text(newTag), renamed));
    return renamed;
}
bool Rename(Vx2ScriptWriter* self, ScriptString* newTag)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    bool renamed = false;
    Vx2Check(w.Rename(Text(newTag), renamed));
    return renamed;
}
Vx2ScriptWriter* CreateEncryptedWriter(Vx2ScriptWriter* self) { return NewWriter(Vx2ScriptWriterNative(self).CreateEncryptedWriter()); }
Bytes* GetEncryptedBytes(Vx2ScriptWriter* self, ScriptString* password)
{
    Vx2Writer& w = Vx2ScriptWriterNative(self);
    std::vector<uint8_t> out;
    Vx2Check(w.GetEncryptedBytes(Text(password), out));
    return ToBytes(out.data(), out.size());
}
void WriterDispose(Vx2ScriptWriter* self)
{
    ScriptNullCheck(self);
    delete static_cast<Vx2Writer*>(self->native);
    self->native = nullptr;
}

// Write(value) of each element type the library stores: one definition per
// element table, told apart by its parameter's type.
ScriptObject* WriteElement(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Writer& w = Vx2ScriptWriterNative(static_cast<Vx2ScriptWriter*>(self));
    const Vx2ScriptElementType& element = Vx2ScriptGeneric::ElementOf(m->parameters[0].klass, Vx2ScriptElements::kValues);
    const void* slot = Vx2ScriptGeneric::ArgumentSlot(element, &args[0]);
    // A null string cannot be written (the writer's argument error).
    if (element.reference && *static_cast<void* const*>(slot) == nullptr)
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: value");
    element.write(w, slot);
    Checked(w);
    return nullptr;
}

// ---- Vx2Reader

Vx2ScriptReader* AdoptReader(Vx2ScriptReader* self, std::unique_ptr<Vx2Reader> native, Vx2ScriptSettings* given = nullptr)
{
    ScriptNullCheck(self);
    self->native = native.release();
    Vx2ScriptStartFields(self, given);
    Vx2Check(static_cast<Vx2Reader*>(self->native)->Status());
    return self;
}

Vx2ScriptReader* NewReader(std::unique_ptr<Vx2Reader> native, Vx2ScriptSettings* given = nullptr)
{
    auto* r = static_cast<Vx2ScriptReader*>(ScriptObjectNew(ScriptClassSlot<Vx2ScriptReader>::klass));
    return AdoptReader(r, std::move(native), given);
}

std::unique_ptr<Vx2Reader> ReaderOfBytes(Bytes* bytes, Vx2ScriptSettings* settings)
{
    ScriptNullCheck(bytes);
    const Vx2Settings native = Vx2SettingsFromScript(settings);
    return std::make_unique<Vx2Reader>(bytes->Data(), size_t(ScriptArrayLength(bytes)), native);
}

// What a walk or a read found, after the failure it met (invalid bytes,
// the end of an entry) has been raised.
template<class R>
R Checked(Vx2Reader& r, R result)
{
    Vx2Check(r.Status());
    return result;
}

void ReaderConstruct(Vx2ScriptReader* self, Vx2ScriptSettings* settings)
{
    AdoptReader(self, Vx2Reader::Create(Vx2SettingsFromScript(settings)), settings);
}
void ReaderConstructBytes(Vx2ScriptReader* self, Bytes* bytes, Vx2ScriptSettings* settings)
{
    AdoptReader(self, ReaderOfBytes(bytes, settings), settings);
}
Vx2ScriptReader* ReaderCreate(ScriptString* identifier) { return NewReader(Vx2Reader::Create(Text(identifier))); }
Vx2ScriptReader* ReaderCreateWith(ScriptString* identifier, Vx2ScriptSettings* settings)
{
    return NewReader(Vx2Reader::Create(Text(identifier), Vx2SettingsFromScript(settings)));
}
Vx2ScriptReader* ReaderCreateFrom(Vx2ScriptSettings* settings)
{
    return NewReader(Vx2Reader::Create(Vx2SettingsFromScript(settings)), settings);
}
Vx2ScriptReader* ReaderCreateBytes(Bytes* bytes, Vx2ScriptSettings* settings) { return NewReader(ReaderOfBytes(bytes, settings), settings); }

bool Next(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    return Checked(r, r.Next());
}
bool ScanToTagNamed(Vx2ScriptReader* self, ScriptString* tag)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string name = Text(tag);
    return Checked(r, r.ScanToTag(name));
}
bool ScanToTag(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    return Checked(r, r.ScanToTag());
}
bool TagExistsNamed(Vx2ScriptReader* self, ScriptString* tag)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string name = Text(tag);
    return Checked(r, r.TagExists(name));
}
bool TagExists(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string name = r.settings.tag();
    return Checked(r, r.TagExists(name));
}
void ProcessHeaderTagged(Vx2ScriptReader* self, Vx2Keys::Key collection, Vx2ScriptType* valueType, Vx2ScriptType* keyType, ScriptString* tag)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string name = Text(tag);
    Vx2Check(r.ProcessHeader(collection, Vx2ScriptTypeNative(valueType), Vx2ScriptTypeNative(keyType), name));
}
void ProcessHeader(Vx2ScriptReader* self, Vx2Keys::Key collection, Vx2ScriptType* valueType, Vx2ScriptType* keyType)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string name = r.settings.tag();
    Vx2Check(r.ProcessHeader(collection, Vx2ScriptTypeNative(valueType), Vx2ScriptTypeNative(keyType), name));
}
Vx2ScriptHeader ReadHeader(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    Vx2Header native;
    const bool read = r.ReadHeader(native);
    Vx2Check(r.Status());
    if (!read)
        Vx2RaiseError(kVx2EndOfStream);
    Vx2Settings settings;
    settings.encrypt = native.encrypt;
    if (native.encrypt)
        settings.encryptionType = native.encryptionType;
    return Vx2ScriptHeader{native.collectionType, native.keyType, native.valueType, Vx2SettingsNewFromNative(settings)};
}
// Every entry's header under its tag; a later entry of a tag replaces the
// earlier one.
ScriptDictionaryOf<ScriptString*, Vx2ScriptHeader>* ReadAllHeaders(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::map<std::string, Vx2Header> headers = r.ReadAllHeaders();
    Vx2Check(r.Status());
    ScriptClass* klass = ScriptGetGenericDictionaryClass(ScriptGetCorlib().stringClass, ScriptClassSlot<Vx2ScriptHeader>::klass);
    ScriptObject* dictionary = klass != nullptr ? ScriptCollectionNew(klass) : nullptr;
    if (dictionary == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the headers do not fit into a dictionary");
    for (const auto& [tag, native] : headers)
    {
        ScriptString* key = Vx2ScriptElement<ScriptString*>::FromNative(tag);
        Vx2Settings settings;
        settings.encrypt = native.encrypt;
        if (native.encrypt)
            settings.encryptionType = native.encryptionType;
        const Vx2ScriptHeader value{native.collectionType, native.keyType, native.valueType, Vx2SettingsNewFromNative(settings)};
        ScriptHashedAdd(static_cast<ScriptHashedCollection*>(dictionary), &key, &value, true);
    }
    return static_cast<ScriptDictionaryOf<ScriptString*, Vx2ScriptHeader>*>(dictionary);
}
void Reset(Vx2ScriptReader* self) { Vx2ScriptReaderNative(self).Reset(); }
Texts* GetTags(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::vector<std::string> tags = r.GetTags();
    Vx2Check(r.Status());
    return static_cast<Texts*>(Vx2ScriptDetail::ToArray<ScriptString*>(tags));
}
int64_t Length(Vx2ScriptReader* self) { return Vx2ScriptReaderNative(self).Length(); }

bool DeleteTags(Vx2ScriptReader* self, ScriptListOf<ScriptString*>* tags, Vx2ScriptWriter* writer)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    ScriptNullCheck(tags);
    Vx2Writer& w = Vx2ScriptWriterNative(writer);
    std::vector<std::string> names;
    for (int32_t i = 0; i < tags->_size; ++i)
        names.push_back(Vx2ScriptElement<ScriptString*>::ToNative(tags->Items()->Data()[i]));
    bool dropped = false;
    Vx2Check(r.DeleteTags(names, w, dropped));
    return dropped;
}
bool DeleteOneTag(Vx2ScriptReader* self, ScriptString* tag, Vx2ScriptWriter* writer)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string name = Text(tag);
    Vx2Writer& w = Vx2ScriptWriterNative(writer);
    bool dropped = false;
    Vx2Check(r.DeleteTags({name}, w, dropped));
    return dropped;
}
bool RenameTag(Vx2ScriptReader* self, ScriptString* oldTag, ScriptString* newTag, Vx2ScriptWriter* writer)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string from = Text(oldTag);
    const std::string to = Text(newTag);
    Vx2Writer& w = Vx2ScriptWriterNative(writer);
    bool renamed = false;
    Vx2Check(r.RenameTag(from, to, w, renamed));
    return renamed;
}
void WriteCurrentTag(Vx2ScriptReader* self, Vx2ScriptWriter* writer)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    Vx2Check(r.WriteCurrentTag(Vx2ScriptWriterNative(writer)));
}
// The copies a rename is made of: the bytes before a tag's entry and the
// bytes after the current position; the LowMemory forms copy in pieces.
template<bool chunked>
bool WriteBytesBeforeTag(Vx2ScriptReader* self, ScriptString* tag, Vx2ScriptWriter* writer)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    const std::string name = Text(tag);
    Vx2Writer& w = Vx2ScriptWriterNative(writer);
    const bool found = r.WriteBytesBeforeTag(name, w, chunked);
    Vx2Check(r.Status());
    Checked(w);
    return found;
}
template<bool chunked>
bool WriteRemainingBytes(Vx2ScriptReader* self, Vx2ScriptWriter* writer)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    Vx2Writer& w = Vx2ScriptWriterNative(writer);
    const bool copied = r.WriteRemainingBytes(w, chunked);
    Vx2Check(r.Status());
    Checked(w);
    return copied;
}
Bytes* ReadMeshSettings(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    std::vector<uint8_t> out;
    if (!r.ReadMeshSettings(out))
        Vx2RaiseError(r.Status() != kVx2Ok ? r.Status() : kVx2EndOfStream);
    return ToBytes(out.data(), out.size());
}
Bytes* GetDecryptedBytes(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    std::vector<uint8_t> out;
    Vx2Check(r.GetDecryptedBytes(out));
    return ToBytes(out.data(), out.size());
}
Vx2ScriptReader* GetEncryptedReader(Vx2ScriptReader* self)
{
    Vx2Reader& r = Vx2ScriptReaderNative(self);
    std::unique_ptr<Vx2Reader> inner = r.GetEncryptedReader();
    Vx2Check(r.Status());
    return NewReader(std::move(inner));
}
Bytes* ReadRaw(Vx2ScriptReader* self)
{
    Vx2Bytes out;
    Vx2Check(Vx2ScriptReaderNative(self).ReadRaw(out));
    return ToBytes(out.data(), out.size());
}
void CacheFile(Vx2ScriptReader* self) { Vx2Check(Vx2ScriptReaderNative(self).CacheFile()); }
void ReaderDispose(Vx2ScriptReader* self)
{
    ScriptNullCheck(self);
    delete static_cast<Vx2Reader*>(self->native);
    self->native = nullptr;
}

// Read_int, Read_Vector3, ...: one value of the element type the result
// names, from the current position.
ScriptObject* ReadElement(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = Vx2ScriptReaderNative(static_cast<Vx2ScriptReader*>(self));
    const Vx2ScriptElementType& element = Vx2ScriptGeneric::ElementOf(m->returnType.klass, Vx2ScriptElements::kValues);
    Vx2ScriptSlot slot;
    if (!element.read(r, slot.bytes))
        Vx2RaiseError(r.Status() != kVx2Ok ? r.Status() : kVx2EndOfStream);
    return Vx2ScriptBoxSlot(element, slot.bytes);
}

// ---- The tagged generic writes and reads: one complete entry under the
// tag, framed as the library's own saves frame it; the type argument picks
// the element, the parameter's type the kind.
using namespace Vx2ScriptGeneric;

ScriptObject* WriteTaggedT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Writer& w = Vx2ScriptWriterNative(static_cast<Vx2ScriptWriter*>(self));
    const std::string tag = Text(static_cast<ScriptString*>(args[1]));
    const Vx2ScriptElementType& element = ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues);
    Vx2ScriptWriteTagged(w, tag, Vx2ScriptGather(Vx2ScriptForm{Vx2ScriptKind::kValue, &element, nullptr}, ArgumentSlot(element, &args[0])));
    Checked(w);
    return nullptr;
}

template<Vx2ScriptKind kind>
ScriptObject* WriteTaggedCollectionT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Writer& w = Vx2ScriptWriterNative(static_cast<Vx2ScriptWriter*>(self));
    const std::string tag = Text(static_cast<ScriptString*>(args[1]));
    const Vx2ScriptForm form = kind == Vx2ScriptKind::kDictionary ? DictionaryForm(m) : CollectionForm(m, kind);
    Vx2ScriptWriteTagged(w, tag, Vx2ScriptGather(form, args[0]));
    Checked(w);
    return nullptr;
}

ScriptObject* ReadTaggedT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = Vx2ScriptReaderNative(static_cast<Vx2ScriptReader*>(self));
    const std::string tag = Text(static_cast<ScriptString*>(args[0]));
    const Vx2ScriptElementType& element = ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues);
    Vx2ScriptSlot slot;
    Vx2Check(Vx2ScriptReadValue(r, tag, element, slot.bytes));
    return Vx2ScriptBoxSlot(element, slot.bytes);
}

template<Vx2ScriptKind kind>
ScriptObject* ReadTaggedCollectionT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = Vx2ScriptReaderNative(static_cast<Vx2ScriptReader*>(self));
    const std::string tag = Text(static_cast<ScriptString*>(args[0]));
    const Vx2ScriptForm form = kind == Vx2ScriptKind::kDictionary ? DictionaryForm(m) : CollectionForm(m, kind);
    Vx2ScriptLoaded loaded;
    const Vx2Error error = Vx2ScriptReadTagged(r, tag, form, loaded);
    return loaded.Take(error);
}

// ---- Vx2TypeManager's lookups: null when no serializer is registered.
Vx2ScriptType* GetVx2TypeOf(ScriptTypeObject* type)
{
    ScriptClass* klass = TevloEngine::ClassOfTypeObject(ScriptNullCheck(type));
    if (klass == nullptr)
        return nullptr;
    return Vx2ScriptType::New(Vx2TypeManager::GetVx2Type(klass->fullName.c_str()));
}
Vx2ScriptType* GetVx2TypeByHash(int32_t hash) { return Vx2ScriptType::New(Vx2TypeManager::GetVx2TypeByHash(hash)); }
Vx2ScriptType* GetVx2TypeByKey(uint8_t key) { return Vx2ScriptType::New(Vx2TypeManager::GetVx2TypeByKey(key)); }
} // namespace

Vx2ScriptType* Vx2ScriptType::New(const Vx2Type* type)
{
    if (type == nullptr)
        return nullptr;
    auto* t = static_cast<Vx2ScriptType*>(ScriptObjectNew(ScriptClassSlot<Vx2ScriptType>::klass));
    ScriptNullCheck(t)->native = const_cast<Vx2Type*>(type);
    return t;
}

const Vx2Type* Vx2ScriptTypeNative(const Vx2ScriptType* type)
{
    if (type == nullptr)
        return nullptr;
    // Invoked by name, a call may hand over any object in a serializer's place.
    if (!ScriptClassIsSubclassOf(type->klass, ScriptClassSlot<Vx2ScriptType>::klass))
        ScriptRaiseCorlib("System", "InvalidCastException", "Specified cast is not valid.");
    return static_cast<const Vx2Type*>(type->native);
}

Vx2Writer& Vx2ScriptWriterNative(Vx2ScriptWriter* writer)
{
    if (ScriptNullCheck(writer)->native == nullptr)
        RaiseDisposed("Vx2Writer");
    return *static_cast<Vx2Writer*>(writer->native);
}

Vx2Reader& Vx2ScriptReaderNative(Vx2ScriptReader* reader)
{
    if (ScriptNullCheck(reader)->native == nullptr)
        RaiseDisposed("Vx2Reader");
    return *static_cast<Vx2Reader*>(reader->native);
}

// A writer or reader the script dropped undisposed still lets go of its
// stream (nothing is stored: only Save stores).
void Vx2ScriptWriter::Finalize()
{
    delete static_cast<Vx2Writer*>(native);
    native = nullptr;
}

void Vx2ScriptReader::Finalize()
{
    delete static_cast<Vx2Reader*>(native);
    native = nullptr;
}

void RegisterVx2WriterReaderClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kPublic = kScriptMethodPublic;
    constexpr uint32_t kFinalizer = kScriptMethodFamily | kScriptMethodVirtual;
    const ScriptType tagType = ScriptMakeType<ScriptString*>();
    const ScriptType voidType = ScriptMakeType<void>();
    ScriptClassBuilder<Vx2KeysClass>(image, "", "Vx2Keys", corlib.objectClass, kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed);
    ScriptRegisterEnum<Vx2Keys::Key>(image, "", "Vx2Keys/Key",
        {{"_NativeArray", Vx2Keys::_NativeArray}, {"_Dictionary", Vx2Keys::_Dictionary}, {"_List", Vx2Keys::_List},
            {"_HashSet", Vx2Keys::_HashSet}, {"_Queue", Vx2Keys::_Queue}, {"_Stack", Vx2Keys::_Stack},
            {"_Obfuscate", Vx2Keys::_Obfuscate}, {"_Size", Vx2Keys::_Size}, {"_Terminator", Vx2Keys::_Terminator},
            {"_Null", Vx2Keys::_Null}, {"_Settings", Vx2Keys::_Settings}, {"_Tag", Vx2Keys::_Tag}, {"_Encrypt", Vx2Keys::_Encrypt}});
    ScriptClassBuilder<Vx2ScriptHeader>(image, "", "Vx2Header", corlib.valueTypeClass)
        .Field("collectionType", &Vx2ScriptHeader::collectionType)
        .Field("keyType", &Vx2ScriptHeader::keyType)
        .Field("valueType", &Vx2ScriptHeader::valueType)
        .Field("settings", &Vx2ScriptHeader::settings);
    ScriptClassBuilder<Vx2TypeManagerClass>(image, "", "Vx2TypeManager", corlib.objectClass,
        kScriptClassPublic | kScriptClassAbstract | kScriptClassSealed)
        .Method<&GetVx2TypeOf>("GetVx2Type")
        .Method<&GetVx2TypeByHash>("GetVx2Type")
        .Method<&GetVx2TypeByKey>("GetVx2Type");

    ScriptClassBuilder<Vx2ScriptWriter>(image, "", "Vx2Writer", corlib.objectClass, kScriptClassPublic)
        .Field("native", &Vx2ScriptWriter::native, kScriptFieldPrivate)
        .SelfMethod<&WriterConstruct>(".ctor")
        .Method<&WriterCreate>("Create")
        .Method<&WriterCreateWith>("Create")
        .Method<&WriterCreateFrom>("Create")
        .SelfMethod<&WriteHeaderTagged>("WriteHeader")
        .SelfMethod<&WriteHeader>("WriteHeader")
        .SelfMethod<&WriteTerminator>("WriteTerminator")
        .SelfMethod<&WriteLength>("WriteLength")
        .SelfMethod<&WriteRaw>("WriteRaw")
        .SelfMethod<&Save>("Save")
        .SelfMethod<&SaveChecked>("Save")
        .SelfMethod<&DeleteTag>("Delete")
        .SelfMethod<&DeleteNow>("Delete")
        .SelfMethod<&Rename>("Rename")
        .SelfMethod<&RenameFrom>("Rename")
        .SelfMethod<&CreateEncryptedWriter>("CreateEncryptedWriter")
        .SelfMethod<&GetEncryptedBytes>("GetEncryptedBytes")
        .SelfMethod<&WriterDispose>("Dispose")
        .Method<&Vx2ScriptWriter::Finalize>("Finalize", kFinalizer)
        .GenericMethod("Write", kPublic, 1, {T0(), tagType}, voidType, &WriteTaggedT)
        .GenericMethod("Write", kPublic, 1, {ArrayOfT0(), tagType}, voidType, &WriteTaggedCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("Write", kPublic, 1, {ArrayOfT0(2), tagType}, voidType, &WriteTaggedCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("Write", kPublic, 1, {ListOfT0(), tagType}, voidType, &WriteTaggedCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("Write", kPublic, 1, {HashSetOfT0(), tagType}, voidType, &WriteTaggedCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("Write", kPublic, 1, {QueueOfT0(), tagType}, voidType, &WriteTaggedCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("Write", kPublic, 1, {StackOfT0(), tagType}, voidType, &WriteTaggedCollectionT<Vx2ScriptKind::kStack>)
        .GenericMethod("Write", kPublic, 2, {DictionaryOfT0T1(), tagType}, voidType, &WriteTaggedCollectionT<Vx2ScriptKind::kDictionary>)
        .Interface(corlib.disposableInterface);
    const ScriptType none = ScriptMakeType<void>();
    size_t count = 0;
    const Vx2ScriptNamedElement* elements = Vx2ScriptNamedElements(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptType parameter = elements[i].type->scriptType();
        ScriptClassAddMethod(ScriptClassSlot<Vx2ScriptWriter>::klass, "Write", kPublic, &parameter, 1, none, &WriteElement);
    }

    ScriptClassBuilder<Vx2ScriptReader>(image, "", "Vx2Reader", corlib.objectClass, kScriptClassPublic)
        .Field("native", &Vx2ScriptReader::native, kScriptFieldPrivate)
        .SelfMethod<&ReaderConstruct>(".ctor")
        .SelfMethod<&ReaderConstructBytes>(".ctor")
        .Method<&ReaderCreate>("Create")
        .Method<&ReaderCreateWith>("Create")
        .Method<&ReaderCreateFrom>("Create")
        .Method<&ReaderCreateBytes>("Create")
        .SelfMethod<&Next>("Next")
        .SelfMethod<&ScanToTagNamed>("ScanToTag")
        .SelfMethod<&ScanToTag>("ScanToTag")
        .SelfMethod<&TagExistsNamed>("TagExists")
        .SelfMethod<&TagExists>("TagExists")
        .SelfMethod<&ProcessHeaderTagged>("ProcessHeader")
        .SelfMethod<&ProcessHeader>("ProcessHeader")
        .SelfMethod<&ReadHeader>("ReadHeader")
        .SelfMethod<&ReadAllHeaders>("ReadAllHeaders")
        .SelfMethod<&Reset>("Reset")
        .SelfMethod<&GetTags>("GetTags")
        .SelfMethod<&Length>("Length")
        .SelfMethod<&DeleteTags>("DeleteTags")
        .SelfMethod<&DeleteOneTag>("DeleteTag")
        .SelfMethod<&RenameTag>("RenameTag")
        .SelfMethod<&WriteCurrentTag>("WriteCurrentTag")
        .SelfMethod<&WriteBytesBeforeTag<false>>("WriteBytesBeforeTag")
        .SelfMethod<&WriteBytesBeforeTag<true>>("WriteBytesBeforeTagLowMemory")
        .SelfMethod<&WriteRemainingBytes<false>>("WriteRemainingBytes")
        .SelfMethod<&WriteRemainingBytes<true>>("WriteRemainingBytesLowMemory")
        .SelfMethod<&ReadMeshSettings>("ReadMeshSettings")
        .SelfMethod<&GetDecryptedBytes>("GetDecryptedBytes")
        .SelfMethod<&GetEncryptedReader>("GetEncryptedReader")
        .SelfMethod<&ReadRaw>("ReadRaw")
        .SelfMethod<&CacheFile>("CacheFile")
        .SelfMethod<&ReaderDispose>("Dispose")
        .Method<&Vx2ScriptReader::Finalize>("Finalize", kFinalizer)
        .GenericMethod("Read", kPublic, 1, {tagType}, T0(), &ReadTaggedT)
        .GenericMethod("ReadArray", kPublic, 1, {tagType}, ArrayOfT0(), &ReadTaggedCollectionT<Vx2ScriptKind::kArray>)
        .GenericMethod("Read2DArray", kPublic, 1, {tagType}, ArrayOfT0(2), &ReadTaggedCollectionT<Vx2ScriptKind::kArray2D>)
        .GenericMethod("ReadList", kPublic, 1, {tagType}, ListOfT0(), &ReadTaggedCollectionT<Vx2ScriptKind::kList>)
        .GenericMethod("ReadHashSet", kPublic, 1, {tagType}, HashSetOfT0(), &ReadTaggedCollectionT<Vx2ScriptKind::kHashSet>)
        .GenericMethod("ReadQueue", kPublic, 1, {tagType}, QueueOfT0(), &ReadTaggedCollectionT<Vx2ScriptKind::kQueue>)
        .GenericMethod("ReadStack", kPublic, 1, {tagType}, StackOfT0(), &ReadTaggedCollectionT<Vx2ScriptKind::kStack>)
        .GenericMethod("ReadDictionary", kPublic, 2, {tagType}, DictionaryOfT0T1(), &ReadTaggedCollectionT<Vx2ScriptKind::kDictionary>)
        .Interface(corlib.disposableInterface);
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = std::string("Read_") + elements[i].name;
        ScriptClassAddMethod(ScriptClassSlot<Vx2ScriptReader>::klass, name.c_str(), kPublic, nullptr, 0, elements[i].type->scriptType(),
            &ReadElement);
    }
}
