/*
 * Turns a save read by the native side into a managed object that holds each tag's value
 * dynamically typed, and converts those values back to exact types on request. On the way in,
 * Vx2DataNewFromNative boxes each entry through EntryToObject. On the way out, the script-facing
 * generic loaders meet in LoadValueAs for one value and LoadAs for collections; both look the tag
 * up with Find and convert elements with FromObjectInto. The file functions convert script
 * arguments to native ones and pass the native result to Vx2Check. RegisterVx2DataClasses must run
 * before New, which needs the class it sets.
 */
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptData.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGeneric.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptRecords.h"
#include <cstring>
#include <optional>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
ScriptClass* g_DataClass = nullptr;

// The static class Vx2File: methods only.
struct Vx2ScriptFileClass : ScriptObject
{
};

ScriptClass* ObjectClass() { return ScriptGetCorlib().objectClass; }

ScriptArrayOf<ScriptString*>* StringsToArray(const std::vector<std::string>& strings)
{
    return static_cast<ScriptArrayOf<ScriptString*>*>(Vx2ScriptDetail::ToArray<ScriptString*>(strings));
}

// The managed engine value type of each native record.
template<class N>
struct ManagedOf;
// A specialisation here is what makes Box accept a native type. The managed type it names also
// needs a Vx2ScriptElement with FromNative and Class, because Box calls both.
template<> struct ManagedOf<Vector2f> { using Type = TevloEngine::Vector2; };
template<> struct ManagedOf<Vector3f> { using Type = TevloEngine::Vector3; };
template<> struct ManagedOf<Vector4f> { using Type = TevloEngine::Vector4; };
template<> struct ManagedOf<Quaternionf> { using Type = TevloEngine::Quaternion; };
template<> struct ManagedOf<ColorRGBAf> { using Type = TevloEngine::Color; };
template<> struct ManagedOf<ColorRGBA32> { using Type = TevloEngine::Color32; };
template<> struct ManagedOf<Rectf> { using Type = TevloEngine::Rect; };
template<> struct ManagedOf<AABB> { using Type = TevloEngine::Bounds; };
template<> struct ManagedOf<Matrix4x4f> { using Type = TevloEngine::Matrix4x4; };
template<> struct ManagedOf<Vx2Decimal> { using Type = ScriptDecimal; };
template<> struct ManagedOf<Vx2BoneWeight> { using Type = TevloEngine::BoneWeight; };

// Detects whether ManagedOf has a specialisation: the primary template is declared but never
// defined, so naming its Type fails quietly and this false default is chosen.
template<class N, class = void>
struct HasManaged : std::false_type {};
template<class N>
struct HasManaged<N, std::void_t<typename ManagedOf<N>::Type>> : std::true_type {};

// A stored value as an object; nothing when the value has no managed type
// here.
std::optional<ScriptObject*> Box(const Vx2Value& value)
{
    // The branch is picked at compile time for each type the value can hold, so a type that no
    // branch handles still compiles and gives nothing at run time. An enum is boxed as a plain
    // int32, and FromObjectInto later compares it as an int32.
    return std::visit(
        [](const auto& v) -> std::optional<ScriptObject*>
        {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return ScriptStringNewWithLength(v.data(), v.size());
            else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, char16_t>)
                return ScriptValueBox(Vx2ScriptElement<T>::Class(), &v);
            else if constexpr (std::is_same_v<T, Vx2Enum>)
                return ScriptValueBox(ScriptGetCorlib().int32Class, &v.value);
            else if constexpr (HasManaged<T>::value)
            {
                using M = typename ManagedOf<T>::Type;
                // Boxing copies raw bytes, so the value is first converted to the managed layout
                // and the box is made from that copy.
                const M m = Vx2ScriptElement<M>::FromNative(v);
                return ScriptValueBox(Vx2ScriptElement<M>::Class(), &m);
            }
            else
                return std::nullopt;
        },
        value);
}

[[noreturn]] void OutOfMemory() { ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded data could not be made"); }

// Boxes every value into a new object[]; null when one of them has no
// managed type. The boxes go straight into managed storage, which the
// collector sees (a native buffer of them it would not).
ScriptArrayOf<ScriptObject*>* BoxAll(const std::vector<Vx2Value>& values)
{
    // An empty vector gives an array of length 0, not null, so callers can tell an empty
    // collection from one that could not be boxed.
    auto* a = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(ObjectClass(), intptr_t(values.size())));
    if (a == nullptr)
        OutOfMemory();
    for (size_t i = 0; i < values.size(); ++i)
    {
        std::optional<ScriptObject*> boxed = Box(values[i]);
        // One value without a managed type gives up the whole array, so no entry is ever loaded
        // with holes in it.
        if (!boxed)
            return nullptr;
        ScriptArraySetReference(a, i, *boxed);
    }
    return a;
}

// The entry's values as the dynamically typed collection of its kind;
// nothing when one of them has no managed type.
std::optional<ScriptObject*> EntryToObject(const Vx2DataEntry& entry)
{
    // The boxed array serves every kind below: it becomes the result itself, the backing store of
    // a list, or the source that the other collections are filled from.
    ScriptArrayOf<ScriptObject*>* values = BoxAll(entry.values);
    if (values == nullptr)
        return std::nullopt;
    const int32_t count = int32_t(ScriptArrayLength(values));
    ScriptClass* object = ObjectClass();
    switch (entry.kind)
    {
    case Vx2Keys::_Null:
        // A single value sits in slot 0. With no values the result holds a null pointer, which
        // differs from an empty optional: the tag is still added, with null as its value.
        return count == 0 ? nullptr : values->Data()[0];
    case Vx2Keys::_NativeArray:
        return values;
    case Vx2Keys::_List:
    {
        auto* list = Vx2ScriptDetail::NewCollection<ScriptListOf<ScriptObject*>>(ScriptGetGenericListClass(object));
        // The list takes over the array without copying, so capacity and size both equal count.
        // Nothing else may keep using the array after this.
        list->_items = values;
        list->_size = count;
        return list;
    }
    case Vx2Keys::_HashSet:
    {
        auto* set = Vx2ScriptDetail::NewCollection<ScriptHashSetOf<ScriptObject*>>(ScriptGetGenericHashSetClass(object));
        // Null elements are skipped, so the set can end up smaller than the stored entry.
        for (int32_t i = 0; i < count; ++i)
            if (values->Data()[i] != nullptr)
                ScriptHashedAdd(set, &values->Data()[i], nullptr, true);
        return set;
    }
    case Vx2Keys::_Queue:
    {
        auto* q = Vx2ScriptDetail::NewCollection<ScriptQueueOf<ScriptObject*>>(ScriptGetGenericQueueClass(object));
        for (int32_t i = 0; i < count; ++i)
            if (!ScriptQueueEnqueue(q, &values->Data()[i]))
                OutOfMemory();
        return q;
    }
    case Vx2Keys::_Stack:
    {
        // Stored bottom first.
        auto* s = Vx2ScriptDetail::NewCollection<ScriptStackOf<ScriptObject*>>(ScriptGetGenericStackClass(object));
        // Pushing in stored order leaves the last value on top: stored 1, 2, 3 pops as 3, 2, 1.
        for (int32_t i = 0; i < count; ++i)
            if (!ScriptStackPush(s, &values->Data()[i]))
                OutOfMemory();
        return s;
    }
    case Vx2Keys::_Dictionary:
    {
        // Keys are boxed separately, and a key without a managed type drops the entry just as a
        // value does. The loop below stops at the shorter of the two arrays, so 3 values with 2
        // keys give 2 pairs, and a null key loses its pair.
        ScriptArrayOf<ScriptObject*>* keys = BoxAll(entry.keys);
        if (keys == nullptr)
            return std::nullopt;
        auto* d = Vx2ScriptDetail::NewCollection<ScriptDictionaryOf<ScriptObject*, ScriptObject*>>(
            ScriptGetGenericDictionaryClass(object, object));
        // Boxed keys compare by identity, so every stored pair is added.
        for (int32_t i = 0; i < count && uintptr_t(i) < ScriptArrayLength(keys); ++i)
            if (keys->Data()[i] != nullptr)
                ScriptHashedAdd(d, &keys->Data()[i], &values->Data()[i], false);
        return d;
    }
    default:
        // A kind with no case above counts as not convertible, and the caller then leaves the tag
        // out.
        return std::nullopt;
    }
}

// ---- The typed loaders as scripts reach them: generic instance methods
// over the tag, the type argument picking the element.
using namespace Vx2ScriptGeneric;

// The runtime passes the receiver as an untyped pointer to a ScriptObject, so it is cast back to
// that type before the downcast. A null receiver is caught by the check.
Vx2ScriptData& DataSelf(void* self) { return *static_cast<Vx2ScriptData*>(static_cast<ScriptObject*>(ScriptNullCheck(self))); }

// (string tag) -> T, a value type's boxed (zero for a missing tag).
ScriptObject* DataLoadT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    // The type argument is known only at run time, so the element descriptor is looked up from the
    // method's generic arguments. It supplies the class and size that the conversion works with.
    const Vx2ScriptElementType& element = ElementOf(m->genericArguments[0], Vx2ScriptElements::kValues);
    Vx2ScriptSlot slot;
    // LoadValueAs writes nothing when the tag is missing, so the slot's starting contents are what
    // gets boxed in that case.
    DataSelf(self).LoadValueAs(element, static_cast<ScriptString*>(args[0]), slot.bytes);
    return Vx2ScriptBoxSlot(element, slot.bytes);
}

// One handler serves all collections with a single type argument: the kind is fixed at
// registration, and the element type is read from the method on each call.
template<Vx2ScriptKind kind>
ScriptObject* DataLoadCollectionT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptForm form = CollectionForm(m, kind);
    return DataSelf(self).LoadAs(form, static_cast<ScriptString*>(args[0]));
}

// Kept apart from the handler above because a dictionary has two type arguments, and its form
// carries a key type besides the element type.
ScriptObject* DataLoadDictionaryT(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    const Vx2ScriptForm form = DictionaryForm(m);
    return DataSelf(self).LoadAs(form, static_cast<ScriptString*>(args[0]));
}

// A dynamically typed element stored at `slot` as the element type: a
// string as it is, a value unboxed from a box of its own class.
void FromObjectInto(ScriptObject* o, const Vx2ScriptElementType& element, void* slot)
{
    // References go through a checked cast and are stored as references; the exact class
    // comparison further down applies to value types only.
    if (element.reference)
    {
        Vx2ScriptDetail::StoreElement(slot, ScriptCastChecked(o, element.klass()));
        return;
    }
    // A value type has no null form, so a null stored under the tag or inside a collection raises
    // here instead of becoming zero.
    if (o == nullptr)
        Vx2ScriptDetail::RaiseNullReference();
    ScriptClass* klass = element.klass();
    // The class must match exactly, with no numeric conversion: a boxed int 5 asked for as a float
    // raises the invalid-cast error and does not become 5.0.
    if (o->klass != klass)
        Vx2ScriptDetail::RaiseInvalidCast(o, klass);
    // Copies the box's contents, so the slot must have room for element.size bytes. It may be a
    // local slot or an address inside a managed array.
    std::memcpy(slot, ScriptObjectUnbox(o), element.size);
}

// The stored value when it is of the class asked for; any other kind raises
// the null-reference error.
template<class C>
C* StoredAs(ScriptObject* stored, ScriptClass* klass)
{
    // The comparison is exact here too: asking for an array when a List<object> is stored raises,
    // even if the elements would fit.
    if (stored == nullptr || stored->klass != klass)
        Vx2ScriptDetail::RaiseNullReference();
    return static_cast<C*>(stored);
}

[[noreturn]] void NoRoomForValues() { ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded values do not fit into an array"); }
} // namespace

namespace Vx2ScriptDetail
{
void RaiseNullReference()
{
    ScriptRaiseCorlib("System", "NullReferenceException", "Object reference not set to an instance of an object.");
}

void RaiseInvalidCast(const ScriptObject* value, ScriptClass* target)
{
    // The value's class is read without a test, so callers must pass a non-null object. Only the
    // target may be null, and it is then printed as <null>.
    RtString message = "Unable to cast object of type '" + value->klass->fullName + "' to type '" +
        (target ? target->fullName : RtString("<null>")) + "'.";
    ScriptRaiseCorlib("System", "InvalidCastException", message.c_str());
}

ScriptClass* ObjectArrayClass(int rank) { return ScriptClassGetArrayClass(ObjectClass(), rank); }
} // namespace Vx2ScriptDetail

Vx2ScriptData* Vx2ScriptData::New()
{
    auto* d = static_cast<Vx2ScriptData*>(ScriptObjectNew(ScriptNullCheck(g_DataClass)));
    if (d == nullptr)
        OutOfMemory();
    // Allocation does not run the constructor. Without this call loadedData would have no
    // dictionary, and the null checks in the other methods would raise.
    d->Construct();
    return d;
}

void Vx2ScriptData::Construct()
{
    loadedData = Vx2ScriptDetail::NewCollection<ScriptDictionaryOf<ScriptString*, ScriptObject*>>(
        ScriptGetGenericDictionaryClass(ScriptGetCorlib().stringClass, ObjectClass()));
}

void Vx2ScriptData::Add(ScriptString* tag, ScriptObject* value)
{
    ScriptNullCheck(tag);
    // The hash functions take the addresses of key and value, not the pointers themselves. The
    // result is not looked at, so unlike the typed dictionary loader this method raises no
    // duplicate-key error.
    ScriptHashedAdd(ScriptNullCheck(loadedData), &tag, &value, true);
}

bool Vx2ScriptData::TagExists(ScriptString* tag)
{
    ScriptNullCheck(tag);
    // The lookup gives an entry index, and 0 is a valid one; only a negative result means the tag
    // is absent.
    return ScriptHashedFind(ScriptNullCheck(loadedData), &tag) >= 0;
}

ScriptArrayOf<ScriptString*>* Vx2ScriptData::GetTags()
{
    ScriptNullCheck(loadedData);
    ScriptArray* a = ScriptArrayNew(ScriptGetCorlib().stringClass, intptr_t(ScriptCollectionCount(loadedData)));
    if (a == nullptr)
        OutOfMemory();
    uintptr_t i = 0;
    // Entry indexes need not be consecutive, so the walk asks for the next used entry from e + 1
    // on, while i counts array positions separately. The array was sized from the collection's
    // count, so the dictionary must not change during the walk.
    for (int32_t e = ScriptHashedNextEntry(loadedData, 0); e >= 0; e = ScriptHashedNextEntry(loadedData, e + 1))
        ScriptArraySetReference(a, i++, Vx2ScriptDetail::ElementAt<ScriptString*>(ScriptHashedKeyAt(loadedData, e)));
    return static_cast<ScriptArrayOf<ScriptString*>*>(a);
}

bool Vx2ScriptData::Find(ScriptString* tag, ScriptObject*& value)
{
    ScriptNullCheck(tag);
    const int32_t e = ScriptHashedFind(ScriptNullCheck(loadedData), &tag);
    if (e < 0)
    {
        // A missing tag is logged, not raised, and value stays as the caller set it. Callers must
        // therefore test the result or start from a usable default.
        ErrorString("This tag does not exist in this data. Please use Vx2Data.Exists beforehand if you are uncertain that a tag exists.");
        return false;
    }
    value = Vx2ScriptDetail::ElementAt<ScriptObject*>(ScriptHashedValueAt(loadedData, e));
    return true;
}

void Vx2ScriptData::LoadValueAs(const Vx2ScriptElementType& element, ScriptString* tag, void* slot)
{
    // When the tag is missing the slot is left untouched, so the caller has to clear it first, as
    // Load does with its value-initialised local.
    ScriptObject* stored = nullptr;
    if (Find(tag, stored))
        FromObjectInto(stored, element, slot);
}

ScriptObject* Vx2ScriptData::LoadAs(const Vx2ScriptForm& form, ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    // A missing tag gives null, whereas a stored null passes Find and raises in StoredAs for each
    // collection kind.
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    const Vx2ScriptElementType& element = *form.element;
    ScriptClass* objectClass = ObjectClass();
    // One buffer is reused for each element of the hashed, queue and stack kinds, so each add has
    // to take the bytes before the next pass overwrites them.
    Vx2ScriptSlot slot;
    switch (form.kind)
    {
    // Single values go through LoadValueAs; asked for here, they fall out of the switch and give
    // null.
    case Vx2ScriptKind::kValue: break;
    case Vx2ScriptKind::kArray:
    {
        auto* from = StoredAs<ScriptArrayOf<ScriptObject*>>(stored, ObjectArrayClass(1));
        ScriptArray* a = ScriptArrayNew(element.klass(), intptr_t(ScriptArrayLength(from)));
        if (a == nullptr)
            NoRoomForValues();
        // Each element is converted straight into its place in the new array. If one has the wrong
        // type the error leaves the method, and the half-filled array is never returned.
        for (uintptr_t i = 0; i < ScriptArrayLength(from); ++i)
            FromObjectInto(from->Data()[i], element, ScriptArrayElementAddress(a, i, element.size));
        return a;
    }
    case Vx2ScriptKind::kArray2D:
    {
        // EntryToObject has no two-dimensional case, so an object[,] found here was put into the
        // data by a caller, for instance through Add.
        auto* from = StoredAs<ScriptArray>(stored, ObjectArrayClass(2));
        const int32_t length0 = int32_t(ScriptArrayGetDimensionLength(from, 0));
        const int32_t length1 = int32_t(ScriptArrayGetDimensionLength(from, 1));
        // Both lengths are kept, so a 2 by 3 source gives a 2 by 3 result through six conversions.
        ScriptArray* a = ScriptArrayNew2D(element.klass(), length0, length1);
        if (a == nullptr)
            NoRoomForValues();
        for (int32_t i = 0; i < length0; ++i)
            for (int32_t j = 0; j < length1; ++j)
                FromObjectInto(ElementAt<ScriptObject*>(ScriptArray2DAt(from, i, j)), element, ScriptArray2DAt(a, i, j));
        return a;
    }
    case Vx2ScriptKind::kList:
    {
        auto* from = StoredAs<ScriptListOf<ScriptObject*>>(stored, ScriptGetGenericListClass(objectClass));
        // Straight into a managed array: the collector sees no native buffer.
        ScriptArray* a = ScriptArrayNew(element.klass(), intptr_t(from->_size));
        if (a == nullptr)
            NoRoomForValues();
        // Bounded by the list's size, not by its backing array, which may be longer: 3 items in an
        // array of 4 give 3 conversions.
        for (int32_t i = 0; i < from->_size; ++i)
            FromObjectInto(from->Items()->Data()[i], element, ScriptArrayElementAddress(a, uintptr_t(i), element.size));
        auto* list = NewCollection<ScriptList>(ScriptGetGenericListClass(element.klass()));
        // As in EntryToObject, the list adopts the array, which was made exactly as long as the
        // source's size.
        list->_items = a;
        list->_size = from->_size;
        return list;
    }
    case Vx2ScriptKind::kHashSet:
    {
        auto* from = StoredAs<ScriptHashedCollection>(stored, ScriptGetGenericHashSetClass(objectClass));
        auto* set = NewCollection<ScriptHashedCollection>(ScriptGetGenericHashSetClass(element.klass()));
        for (int32_t e = ScriptHashedNextEntry(from, 0); e >= 0; e = ScriptHashedNextEntry(from, e + 1))
        {
            FromObjectInto(ElementAt<ScriptObject*>(ScriptHashedKeyAt(from, e)), element, slot.bytes);
            // Boxes that were distinct objects may be equal once unboxed, such as two boxes of 5.
            // Unlike the dictionary case, that raises no error here.
            ScriptHashedAdd(set, slot.bytes, nullptr, true);
        }
        return set;
    }
    case Vx2ScriptKind::kQueue:
    {
        auto* from = StoredAs<ScriptQueue>(stored, ScriptGetGenericQueueClass(objectClass));
        auto* q = NewCollection<ScriptQueue>(ScriptGetGenericQueueClass(element.klass()));
        // Elements are read by position and enqueued in the same order, so the order in which they
        // come out is kept.
        for (int32_t i = 0; i < from->_size; ++i)
        {
            FromObjectInto(ElementAt<ScriptObject*>(ScriptQueueAt(from, i)), element, slot.bytes);
            if (!ScriptQueueEnqueue(q, slot.bytes))
                ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded queue could not grow");
        }
        return q;
    }
    case Vx2ScriptKind::kStack:
    {
        auto* from = StoredAs<ScriptStack>(stored, ScriptGetGenericStackClass(objectClass));
        auto* s = NewCollection<ScriptStack>(ScriptGetGenericStackClass(element.klass()));
        // Bottom first, so the top stays on top.
        for (int32_t i = 0; i < from->_size; ++i)
        {
            FromObjectInto(ElementAt<ScriptObject*>(ScriptStackAt(from, i)), element, slot.bytes);
            if (!ScriptStackPush(s, slot.bytes))
                ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded stack could not grow");
        }
        return s;
    }
    case Vx2ScriptKind::kDictionary:
    {
        // The key type is set only for dictionary forms, so it must not be read before this case
        // is chosen.
        const Vx2ScriptElementType& keyType = *form.key;
        auto* from = StoredAs<ScriptHashedCollection>(stored, ScriptGetGenericDictionaryClass(objectClass, objectClass));
        auto* d = NewCollection<ScriptHashedCollection>(ScriptGetGenericDictionaryClass(keyType.klass(), element.klass()));
        // Key and value must both be held until the pair is added, so the key needs a buffer of
        // its own.
        Vx2ScriptSlot key;
        for (int32_t e = ScriptHashedNextEntry(from, 0); e >= 0; e = ScriptHashedNextEntry(from, e + 1))
        {
            FromObjectInto(ElementAt<ScriptObject*>(ScriptHashedKeyAt(from, e)), keyType, key.bytes);
            FromObjectInto(ElementAt<ScriptObject*>(ScriptHashedValueAt(from, e)), element, slot.bytes);
            // Boxed keys are told apart by identity but typed keys by value, so two boxes of 7 can
            // sit side by side in the source and collide here. The second one raises instead of
            // silently replacing the first.
            if (!ScriptHashedAdd(d, key.bytes, slot.bytes, false))
                ScriptRaiseCorlib("System", "ArgumentException", "An item with the same key has already been added.");
        }
        return d;
    }
    }
    return nullptr;
}

Vx2ScriptData* Vx2DataNewFromNative(const Vx2Data& native)
{
    // An entry that EntryToObject cannot convert is left out without a message, so TagExists is
    // false for it afterwards. The lookup with at needs every tag listed by GetTags to be present
    // in the native loadedData.
    Vx2ScriptData* data = Vx2ScriptData::New();
    // In the native data's order, which is the file's.
    for (const std::string& tag : native.GetTags())
        if (std::optional<ScriptObject*> value = EntryToObject(native.loadedData.at(tag)))
            data->Add(ScriptStringNewWithLength(tag.data(), tag.size()), *value);
    return data;
}

namespace Vx2ScriptFile
{
bool Exists(Vx2ScriptSettings* settings)
{
    bool exists = false;
    // The status is checked before the answer is used, so a failed query is not reported as a
    // plain false.
    Vx2Check(Vx2File::Exists(Vx2SettingsFromScript(settings), exists));
    return exists;
}

void Delete(Vx2ScriptSettings* settings) { Vx2Check(Vx2File::Delete(Vx2SettingsFromScript(settings))); }
// This overload takes the path as a string and lets Vx2ScriptIdentifier turn it into the native
// identifier, where the one above starts from ready settings.
void Delete(ScriptString* identifier) { Vx2Check(Vx2File::Delete(Vx2ScriptIdentifier(identifier))); }

void Rename(Vx2ScriptSettings* settings, Vx2ScriptSettings* newSettings)
{
    // Converted in a statement of its own so that the old settings are handled before the new
    // ones; inside one call the order of the two conversions would be unspecified.
    const Vx2Settings from = Vx2SettingsFromScript(settings);
    Vx2Check(Vx2File::Rename(from, Vx2SettingsFromScript(newSettings)));
}

ScriptArrayOf<ScriptString*>* GetFiles(Vx2ScriptSettings* settings)
{
    std::vector<std::string> files;
    // The wildcard goes where the other overload passes the caller's extension.
    Vx2Check(Vx2File::GetFiles(Vx2SettingsFromScript(settings), "*", files));
    return StringsToArray(files);
}

ScriptArrayOf<ScriptString*>* GetFiles(Vx2ScriptSettings* settings, ScriptString* extension)
{
    // The settings are converted before the extension is checked, which fixes which error comes
    // first when both arguments are bad.
    const Vx2Settings s = Vx2SettingsFromScript(settings);
    std::vector<std::string> files;
    // The UTF-8 text is copied into a std::string that lives until the call ends. Going through
    // c_str means an extension is cut at an embedded zero character.
    Vx2Check(Vx2File::GetFiles(s, std::string(ScriptStringToUtf8(ScriptNullCheck(extension)).c_str()), files));
    return StringsToArray(files);
}

ScriptArrayOf<ScriptString*>* GetFolders(Vx2ScriptSettings* settings)
{
    std::vector<std::string> folders;
    Vx2Check(Vx2File::GetFolders(Vx2SettingsFromScript(settings), folders));
    return StringsToArray(folders);
}

ScriptArrayOf<ScriptString*>* GetTags(Vx2ScriptSettings* settings)
{
    std::vector<std::string> tags;
    Vx2Check(Vx2File::GetTags(Vx2SettingsFromScript(settings), tags));
    return StringsToArray(tags);
}

void DeleteFile(Vx2ScriptSettings* settings) { Vx2Check(Vx2File::DeleteFile(Vx2SettingsFromScript(settings))); }

void CreateFolder(ScriptString* path) { Vx2Check(Vx2File::CreateFolder(Vx2ScriptIdentifier(path))); }

void MoveFile(Vx2ScriptSettings* settings, Vx2ScriptSettings* newSettings)
{
    const Vx2Settings from = Vx2SettingsFromScript(settings);
    Vx2Check(Vx2File::MoveFile(from, Vx2SettingsFromScript(newSettings)));
}

bool CheckForTagInBytes(ScriptString* tag, ScriptArrayOf<uint8_t>* bytes)
{
    // The tag is converted before the bytes are checked, so a problem with the tag is the one
    // reported when both are wrong.
    const std::string t = Vx2ScriptIdentifier(tag);
    ScriptNullCheck(bytes);
    // Searches the managed array in place, without a copy. Its length is passed along, so an empty
    // array is a search over zero bytes.
    return Vx2File::CheckForTagInBytes(t, bytes->Data(), size_t(ScriptArrayLength(bytes)));
}
} // namespace Vx2ScriptFile

void RegisterVx2DataClasses(ScriptImage* image)
{
    using namespace Vx2ScriptGeneric;
    // The parameter type shared by all the generic loaders: each takes just the tag.
    const ScriptType text = ScriptMakeType<ScriptString*>();
    // The names given here are what scripts bind to, so they must stay as they are even if the C++
    // functions are renamed. The generic loaders are registered with handlers instead of member
    // pointers because their type arguments come from the script at run time.
    g_DataClass = ScriptClassBuilder<Vx2ScriptData>(image, "", "Vx2Data", ObjectClass())
                      .Field("loadedData", &Vx2ScriptData::loadedData)
                      .Method<&Vx2ScriptData::Construct>(".ctor")
                      .Method<&Vx2ScriptData::Add>("Add")
                      .Method<&Vx2ScriptData::TagExists>("TagExists")
                      .Method<&Vx2ScriptData::GetTags>("GetTags")
                      .GenericMethod("Load", kScriptMethodPublic, 1, {text}, T0(), &DataLoadT)
                      .GenericMethod("LoadArray", kScriptMethodPublic, 1, {text}, ArrayOfT0(), &DataLoadCollectionT<Vx2ScriptKind::kArray>)
                      .GenericMethod("Load2DArray", kScriptMethodPublic, 1, {text}, ArrayOfT0(2), &DataLoadCollectionT<Vx2ScriptKind::kArray2D>)
                      .GenericMethod("LoadDictionary", kScriptMethodPublic, 2, {text}, DictionaryOfT0T1(), &DataLoadDictionaryT)
                      .GenericMethod("LoadList", kScriptMethodPublic, 1, {text}, ListOfT0(), &DataLoadCollectionT<Vx2ScriptKind::kList>)
                      .GenericMethod("LoadHashSet", kScriptMethodPublic, 1, {text}, HashSetOfT0(), &DataLoadCollectionT<Vx2ScriptKind::kHashSet>)
                      .GenericMethod("LoadQueue", kScriptMethodPublic, 1, {text}, QueueOfT0(), &DataLoadCollectionT<Vx2ScriptKind::kQueue>)
                      .GenericMethod("LoadStack", kScriptMethodPublic, 1, {text}, StackOfT0(), &DataLoadCollectionT<Vx2ScriptKind::kStack>);

    using namespace Vx2ScriptFile;
    // Delete and GetFiles are overloaded, so their addresses are cast to exact signatures to pick
    // one; the overloads then share one script name and differ by parameters.
    ScriptClassBuilder<Vx2ScriptFileClass>(image, "", "Vx2File", ObjectClass(), kScriptClassPublic | kScriptClassSealed)
        .Method<static_cast<bool (*)(Vx2ScriptSettings*)>(&Exists)>("Exists")
        .Method<static_cast<void (*)(Vx2ScriptSettings*)>(&Delete)>("Delete")
        .Method<static_cast<void (*)(ScriptString*)>(&Delete)>("Delete")
        .Method<&Rename>("Rename")
        .Method<static_cast<ScriptArrayOf<ScriptString*>* (*)(Vx2ScriptSettings*)>(&GetFiles)>("GetFiles")
        .Method<static_cast<ScriptArrayOf<ScriptString*>* (*)(Vx2ScriptSettings*, ScriptString*)>(&GetFiles)>("GetFiles")
        .Method<&GetFolders>("GetFolders")
        .Method<&GetTags>("GetTags")
        .Method<&DeleteFile>("DeleteFile")
        .Method<&CreateFolder>("CreateFolder")
        .Method<&MoveFile>("MoveFile")
        .Method<&CheckForTagInBytes>("CheckForTagInBytes");
}
