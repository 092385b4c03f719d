// The generic writes and reads of `Vx2Writer` and `Vx2Reader` beside their
// tagged ones (Vx2ScriptGenericForms.h): the type argument picks the element
// table, the definition's parameter types the kind.
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGenericForms.h"
#include <cstring>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGeneric.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Libraries/Vaultkeep/Vx2Collections.h"

namespace
{
namespace Vx2GenericFormsDetail
{
using namespace Vx2ScriptGeneric;

Vx2Writer& WriterOf(void* self) { return Vx2ScriptWriterNative(static_cast<Vx2ScriptWriter*>(self)); }
Vx2Reader& ReaderOf(void* self) { return Vx2ScriptReaderNative(static_cast<Vx2ScriptReader*>(self)); }

void CheckWriter(Vx2Writer& w) { Vx2Check(w.Status()); }

std::string TagAt(void** args, size_t index) { return Vx2ScriptIdentifier(static_cast<ScriptString*>(args[index])); }

// A type the registry has a serializer for (an enumeration counts) that no
// element table here holds: refused as the tagged forms refuse it, since
// writing nothing for it would leave a body that reads back wrong.
bool StoredElsewhere(const ScriptClass* klass)
{
    return klass->enumType || Vx2TypeManager::GetVx2Type(klass->fullName.c_str()) != nullptr;
}

// The value or collection of the kind over the method's type arguments.
Vx2ScriptForm FormOf(const ScriptMethod* m, Vx2ScriptKind kind)
{
    if (kind == Vx2ScriptKind::kValue)
        return Vx2ScriptForm{kind, &ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues), nullptr};
    return kind == Vx2ScriptKind::kDictionary ? DictionaryForm(m) : CollectionForm(m, kind);
}

// The argument at `index` as the form writes it: a single value's slot, or
// the collection (null is the null-reference error).
Vx2ScriptWritten Gathered(const Vx2ScriptForm& form, void** args, size_t index)
{
    const void* value = form.kind == Vx2ScriptKind::kValue ? ArgumentSlot(*form.element, &args[index]) : args[index];
    return Vx2ScriptGather(form, value);
}

// The binary writer refuses a null string: before any byte is written here,
// so a refused value leaves no part of a body behind.
void RefuseNullStrings(const Vx2ScriptWritten& written)
{
    const auto refuse = [](const Vx2ScriptElementType* element, const std::vector<const void*>& slots) {
        if (element == nullptr || element->klass() != ScriptGetCorlib().stringClass)
            return;
        for (const void* slot : slots)
            if (*static_cast<void* const*>(slot) == nullptr)
                ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: value");
    };
    refuse(written.of.element, written.slots);
    refuse(written.of.key, written.keySlots);
}

[[noreturn]] void RaiseInvalidCast() { ScriptRaiseCorlib("System", "InvalidCastException", "Specified cast is not valid."); }

// A serializer given to a form: null is the null-reference error; one of
// another type than the element's cannot take the element.
const Vx2Type* GivenSerializer(void* argument, const Vx2ScriptElementType& element)
{
    const Vx2Type* given = Vx2ScriptTypeNative(ScriptNullCheck(static_cast<Vx2ScriptType*>(argument)));
    const Vx2Type* own = element.serializer();
    if (given == nullptr || own == nullptr || std::strcmp(given->typeName, own->typeName) != 0)
        RaiseInvalidCast();
    return given;
}

// The serializers given at `at` (a dictionary's key serializer first, then
// its value serializer), checked against the form's element types.
struct Given
{
    const Vx2Type* value;
    const Vx2Type* key;
};
Given GivenSerializers(const Vx2ScriptForm& form, void** args, size_t at)
{
    if (form.kind == Vx2ScriptKind::kDictionary)
    {
        const Vx2Type* key = GivenSerializer(args[at], *form.key);
        return Given{GivenSerializer(args[at + 1], *form.element), key};
    }
    return Given{GivenSerializer(args[at], *form.element), nullptr};
}

// ---- Writes

enum class Body
{
    kAsSettingsSay,
    kEncrypted,
};

void WriteBody(Vx2Writer& w, const Vx2ScriptWritten& written, Body body)
{
    const auto plain = [&](Vx2Writer& b) { Vx2ScriptWritePlainBody(b, written); };
    if (body == Body::kEncrypted)
        Vx2Body::WriteEncrypted(w, plain);
    else
        Vx2Body::Write(w, plain);
    CheckWriter(w);
}

// Write<T>(value): the body, with the serializer of T looked up. A single
// value of a type without any serializer is named in the log and nothing is
// written.
template<Vx2ScriptKind kind>
ScriptObject* WriteLookedUp(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Writer& w = WriterOf(self);
    if constexpr (kind == Vx2ScriptKind::kValue)
    {
        ScriptClass* t = m->genericArguments[0];
        // Without a value there is no type to look up.
        if (!t->valueType)
            ScriptNullCheck(args[0]);
        if (Vx2ScriptElementTypeFor(t, Vx2ScriptElements::kValues) == nullptr && !StoredElsewhere(t))
        {
            ErrorString(std::string("Vaultkeep does not support saving of type ") + t->fullName.c_str() + ".");
            return nullptr;
        }
    }
    const Vx2ScriptWritten written = Gathered(FormOf(m, kind), args, 0);
    RefuseNullStrings(written);
    WriteBody(w, written, Body::kAsSettingsSay);
    return nullptr;
}

// Write<T>(value, serializer(s)) and WriteEncrypted<T>(value, serializer(s)).
template<Vx2ScriptKind kind, Body body>
ScriptObject* WriteWith(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Writer& w = WriterOf(self);
    const Vx2ScriptForm form = FormOf(m, kind);
    GivenSerializers(form, args, 1);
    const Vx2ScriptWritten written = Gathered(form, args, 0);
    RefuseNullStrings(written);
    WriteBody(w, written, body);
    return nullptr;
}

// Write<T>(value, tag, serializer(s)): one whole entry whose header names the
// serializers given.
template<Vx2ScriptKind kind>
ScriptObject* WriteTaggedWith(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Writer& w = WriterOf(self);
    const std::string tag = TagAt(args, 1);
    const Vx2ScriptForm form = FormOf(m, kind);
    const Given given = GivenSerializers(form, args, 2);
    const Vx2ScriptWritten written = Gathered(form, args, 0);
    RefuseNullStrings(written);
    Vx2ScriptWriteTagged(w, tag, written, given.value, given.key);
    CheckWriter(w);
    return nullptr;
}

// ---- Reads

// The body at the reader's position: decrypted when asked, when the reader's
// settings encrypt, or when the header just read carried a marker.
template<class F>
Vx2Error ReadBody(Vx2Reader& r, Body body, F&& plain)
{
    if (body == Body::kEncrypted || r.settings.encrypt || r.EntryEncrypted())
        return Vx2Body::ReadEncrypted(r, plain);
    plain(r);
    return r.Status();
}

// What a load of a type without any serializer gives: null, or a value
// type's zero.
ScriptObject* NothingOf(ScriptClass* t)
{
    if (!t->valueType)
        return nullptr;
    std::vector<unsigned char> zero(size_t(t->valueSize > 0 ? t->valueSize : 1), 0);
    return ScriptValueBox(t, zero.data());
}

template<Vx2ScriptKind kind>
ScriptObject* ReadKind(const ScriptMethod* m, Vx2Reader& r, Body body)
{
    const Vx2ScriptForm form = FormOf(m, kind);
    if constexpr (kind == Vx2ScriptKind::kValue)
    {
        Vx2ScriptSlot slot;
        Vx2Check(ReadBody(r, body, [&](Vx2Reader& b) { form.element->read(b, slot.bytes); }));
        return Vx2ScriptBoxSlot(*form.element, slot.bytes);
    }
    else
    {
        Vx2ScriptLoaded loaded;
        const Vx2Error error = ReadBody(r, body, [&](Vx2Reader& b) { Vx2ScriptReadPlainBody(b, form, loaded); });
        return loaded.Take(error);
    }
}

// Read<T>() and its siblings: serializer of T looked up. A single value of a
// type without any serializer is named in the log; nothing is read.
template<Vx2ScriptKind kind>
ScriptObject* ReadLookedUp(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = ReaderOf(self);
    if constexpr (kind == Vx2ScriptKind::kValue)
    {
        ScriptClass* t = m->genericArguments[0];
        if (Vx2ScriptElementTypeFor(t, Vx2ScriptElements::kValues) == nullptr && !StoredElsewhere(t))
        {
            ErrorString(std::string("Vaultkeep does not support loading of type ") + t->fullName.c_str() +
                ", or if you are trying to load a collection such as a Dictionary or Array, use the collection methods (for example, "
                "LoadDictionary<>() or LoadArray<>()).");
            return NothingOf(t);
        }
    }
    return ReadKind<kind>(m, r, Body::kAsSettingsSay);
}

// Read<T>(serializer(s)) and ReadEncrypted<T>(serializer(s)).
template<Vx2ScriptKind kind, Body body>
ScriptObject* ReadWith(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = ReaderOf(self);
    GivenSerializers(FormOf(m, kind), args, 0);
    return ReadKind<kind>(m, r, body);
}

// ---- Component fills

// The serializer that fills components of T: the one given (null is the
// null-reference error), or the one looked up for T (null, after the
// library's message, when there is none). T must be a component class.
const Vx2Type* FillingSerializer(const ScriptMethod* m, void** args, bool given)
{
    ScriptClass* t = m->genericArguments[0];
    if (!given)
        return ComponentSupported(t) ? Vx2TypeManager::GetVx2Type(t->fullName.c_str()) : nullptr;
    if (!ScriptClassIsSubclassOf(t, ScriptClassSlot<TevloEngine::Component>::klass))
        RaiseUnsupported(t);
    return Vx2ScriptTypeNative(ScriptNullCheck(static_cast<Vx2ScriptType*>(args[0])));
}

// A component the serializer's record cannot go into.
void CheckTarget(const Vx2::Vx2BodyFill& fill, const ::Object& target)
{
    if (target.GetClassID() != fill.classID)
        RaiseInvalidCast();
}

// Read<T>(c), Read<T>(serializer, c), ReadEncrypted<T>(serializer, c): the
// record at the reader's position into the component.
template<bool given, Body body>
ScriptObject* ReadInto(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = ReaderOf(self);
    const Vx2Type* serializer = FillingSerializer(m, args, given);
    if (serializer == nullptr)
        return nullptr;
    ::Object& target = ComponentTarget(args[given ? 1 : 0]);
    const Vx2::Vx2BodyFill fill = Vx2::BodyFillFor(serializer->typeName);
    if (fill.read == nullptr)
        return nullptr;
    CheckTarget(fill, target);
    Vx2Check(ReadBody(r, body, [&](Vx2Reader& b) { fill.read(b, target); }));
    return nullptr;
}

// ReadArray<T>(components) and its serializer forms: a count, then that many
// records into the components in order. The components there are are
// filled; a stored count beyond them is the index error.
template<bool given, Body body>
ScriptObject* ReadArrayInto(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = ReaderOf(self);
    const Vx2Type* serializer = FillingSerializer(m, args, given);
    auto* components = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptNullCheck(args[given ? 1 : 0]));
    if (serializer == nullptr)
        return nullptr;
    const std::vector<::Object*> targets = ComponentTargets(components);
    const Vx2::Vx2BodyFill fill = Vx2::BodyFillFor(serializer->typeName);
    if (fill.read == nullptr)
        return nullptr;
    for (const ::Object* target : targets)
        CheckTarget(fill, *target);
    int32_t stored = 0;
    Vx2Check(ReadBody(r, body, [&](Vx2Reader& b) {
        if (!b.Read(stored) || !b.CheckCount(stored, 1))
            return;
        Vx2Body::Vx2ElementScope scope(b);
        for (int32_t i = 0; i < stored && size_t(i) < targets.size(); ++i)
            if (!fill.read(b, *targets[size_t(i)]))
                return;
    }));
    CheckFilledAll(size_t(std::max(stored, 0)), targets.size());
    return nullptr;
}

// Read<T>(tag, c) and ReadArray<T>(tag, components): the tag's entry, its
// header checked, into the components.
ScriptObject* ReadTaggedInto(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = ReaderOf(self);
    const std::string tag = TagAt(args, 0);
    if (!ComponentSupported(m->genericArguments[0]))
        return nullptr;
    CheckFill(Vx2::LoadInto(r, tag, ComponentTarget(args[1])));
    return nullptr;
}

ScriptObject* ReadTaggedArrayInto(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    Vx2Reader& r = ReaderOf(self);
    ScriptClass* t = m->genericArguments[0];
    const std::string tag = TagAt(args, 0);
    auto* components = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptNullCheck(args[1]));
    if (!ComponentSupported(t))
        return nullptr;
    const std::vector<::Object*> targets = ComponentTargets(components);
    size_t stored = 0;
    CheckFill(Vx2::LoadArrayInto(r, tag, t->fullName.c_str(), targets.data(), targets.size(), stored));
    CheckFilledAll(stored, targets.size());
    return nullptr;
}

// ---- Registration

struct KindRow
{
    Vx2ScriptKind kind;
    const char* read;
    const char* readEncrypted;
};
constexpr KindRow kKinds[] = {
    {Vx2ScriptKind::kValue, "Read", "ReadEncrypted"},
    {Vx2ScriptKind::kArray, "ReadArray", "ReadEncryptedArray"},
    {Vx2ScriptKind::kArray2D, "Read2DArray", "ReadEncrypted2DArray"},
    {Vx2ScriptKind::kList, "ReadList", "ReadEncryptedList"},
    {Vx2ScriptKind::kHashSet, "ReadHashSet", "ReadEncryptedHashSet"},
    {Vx2ScriptKind::kQueue, "ReadQueue", "ReadEncryptedQueue"},
    {Vx2ScriptKind::kStack, "ReadStack", "ReadEncryptedStack"},
    {Vx2ScriptKind::kDictionary, "ReadDictionary", "ReadEncryptedDictionary"},
};

ScriptType ValueTypeOf(Vx2ScriptKind kind)
{
    switch (kind)
    {
    case Vx2ScriptKind::kValue: return T0();
    case Vx2ScriptKind::kArray: return ArrayOfT0();
    case Vx2ScriptKind::kArray2D: return ArrayOfT0(2);
    case Vx2ScriptKind::kList: return ListOfT0();
    case Vx2ScriptKind::kHashSet: return HashSetOfT0();
    case Vx2ScriptKind::kQueue: return QueueOfT0();
    case Vx2ScriptKind::kStack: return StackOfT0();
    case Vx2ScriptKind::kDictionary: return DictionaryOfT0T1();
    }
    return T0();
}

// The thunks of one kind.
struct KindThunks
{
    ScriptInvokeThunk writeLookedUp, writeWith, writeEncrypted, writeTaggedWith, readLookedUp, readWith, readEncrypted;
};
template<Vx2ScriptKind kind>
constexpr KindThunks ThunksOf()
{
    return KindThunks{&WriteLookedUp<kind>, &WriteWith<kind, Body::kAsSettingsSay>, &WriteWith<kind, Body::kEncrypted>,
        &WriteTaggedWith<kind>, &ReadLookedUp<kind>, &ReadWith<kind, Body::kAsSettingsSay>, &ReadWith<kind, Body::kEncrypted>};
}
KindThunks ThunksFor(Vx2ScriptKind kind)
{
    switch (kind)
    {
    case Vx2ScriptKind::kValue: return ThunksOf<Vx2ScriptKind::kValue>();
    case Vx2ScriptKind::kArray: return ThunksOf<Vx2ScriptKind::kArray>();
    case Vx2ScriptKind::kArray2D: return ThunksOf<Vx2ScriptKind::kArray2D>();
    case Vx2ScriptKind::kList: return ThunksOf<Vx2ScriptKind::kList>();
    case Vx2ScriptKind::kHashSet: return ThunksOf<Vx2ScriptKind::kHashSet>();
    case Vx2ScriptKind::kQueue: return ThunksOf<Vx2ScriptKind::kQueue>();
    case Vx2ScriptKind::kStack: return ThunksOf<Vx2ScriptKind::kStack>();
    case Vx2ScriptKind::kDictionary: return ThunksOf<Vx2ScriptKind::kDictionary>();
    }
    return ThunksOf<Vx2ScriptKind::kValue>();
}
} // namespace Vx2GenericFormsDetail
} // namespace

void RegisterVx2GenericForms(ScriptImage*)
{
    using namespace Vx2GenericFormsDetail;
    constexpr uint32_t kPublic = kScriptMethodPublic;
    const ScriptType tag = ScriptMakeType<ScriptString*>();
    const ScriptType serializer = ScriptMakeType<Vx2ScriptType*>();
    const ScriptType none = ScriptMakeType<void>();
    ScriptClassBuilder<Vx2ScriptWriter> writer(ScriptClassSlot<Vx2ScriptWriter>::klass);
    ScriptClassBuilder<Vx2ScriptReader> reader(ScriptClassSlot<Vx2ScriptReader>::klass);
    for (const KindRow& row : kKinds)
    {
        const bool dictionary = row.kind == Vx2ScriptKind::kDictionary;
        const int arguments = dictionary ? 2 : 1;
        const ScriptType value = ValueTypeOf(row.kind);
        const KindThunks thunks = ThunksFor(row.kind);
        if (dictionary)
        {
            writer.GenericMethod("Write", kPublic, arguments, {value}, none, thunks.writeLookedUp)
                .GenericMethod("Write", kPublic, arguments, {value, tag, serializer, serializer}, none, thunks.writeTaggedWith)
                .GenericMethod("Write", kPublic, arguments, {value, serializer, serializer}, none, thunks.writeWith)
                .GenericMethod("WriteEncrypted", kPublic, arguments, {value, serializer, serializer}, none, thunks.writeEncrypted);
            reader.GenericMethod(row.read, kPublic, arguments, {}, value, thunks.readLookedUp)
                .GenericMethod(row.read, kPublic, arguments, {serializer, serializer}, value, thunks.readWith)
                .GenericMethod(row.readEncrypted, kPublic, arguments, {serializer, serializer}, value, thunks.readEncrypted);
            continue;
        }
        writer.GenericMethod("Write", kPublic, arguments, {value}, none, thunks.writeLookedUp)
            .GenericMethod("Write", kPublic, arguments, {value, tag, serializer}, none, thunks.writeTaggedWith)
            .GenericMethod("Write", kPublic, arguments, {value, serializer}, none, thunks.writeWith)
            .GenericMethod("WriteEncrypted", kPublic, arguments, {value, serializer}, none, thunks.writeEncrypted);
        reader.GenericMethod(row.read, kPublic, arguments, {}, value, thunks.readLookedUp)
            .GenericMethod(row.read, kPublic, arguments, {serializer}, value, thunks.readWith)
            .GenericMethod(row.readEncrypted, kPublic, arguments, {serializer}, value, thunks.readEncrypted);
    }
    // The fills of live components.
    const ScriptType component = T0();
    const ScriptType components = ArrayOfT0();
    reader.GenericMethod("Read", kPublic, 1, {tag, component}, none, &ReadTaggedInto)
        .GenericMethod("Read", kPublic, 1, {component}, none, &ReadInto<false, Body::kAsSettingsSay>)
        .GenericMethod("Read", kPublic, 1, {serializer, component}, none, &ReadInto<true, Body::kAsSettingsSay>)
        .GenericMethod("ReadEncrypted", kPublic, 1, {serializer, component}, none, &ReadInto<true, Body::kEncrypted>)
        .GenericMethod("ReadArray", kPublic, 1, {tag, components}, none, &ReadTaggedArrayInto)
        .GenericMethod("ReadArray", kPublic, 1, {components}, none, &ReadArrayInto<false, Body::kAsSettingsSay>)
        .GenericMethod("ReadArray", kPublic, 1, {serializer, components}, none, &ReadArrayInto<true, Body::kAsSettingsSay>)
        .GenericMethod("ReadEncryptedArray", kPublic, 1, {serializer, components}, none, &ReadArrayInto<true, Body::kEncrypted>);
}
