/*
 * Turns script values and collections into tagged entries and back, going through an element
 * type's function table rather than its C++ type. A save first gathers the addresses of the
 * elements, and any records that stand in for them, then writes the header and the body from that
 * list. A load checks the header, makes the managed collection once the count or shape is known,
 * and fills it while reading. Trouble on the managed side is noted in the Vx2ScriptLoaded passed
 * along and raised by Take after the read has ended. The layouts written and read for a kind must
 * change together.
 */
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptElements.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptRecords.h"
#include <algorithm>
#include <iterator>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace
{
// In the order a class is matched against them; bool first, as only single
// values may be bools, and the keys' types lead the others. The engine
// objects come last, without a short name.
struct Row
{
    const Vx2ScriptElementType* type;
    // These two flags narrow the lookup in Vx2ScriptElementTypeFor; a single value ignores both.
    bool collectionElement;
    bool dictionaryKey;
    // Null for engine objects, which is how Vx2ScriptNamedElements leaves them out.
    const char* name;
};

// The table is a static of its template, so the stored pointer stays valid for the whole run and
// is the same for each use of one E.
template<class E>
Row RowOf(bool collectionElement, bool dictionaryKey, const char* name)
{
    return Row{&Vx2ScriptElementTypeOf<E>(), collectionElement, dictionaryKey, name};
}

// The rows are built on the first call and not changed afterwards, so callers may keep pointers
// into them. The engine's element list is read at that same moment.
const Row* Rows(size_t& count)
{
    namespace TE = TevloEngine;
    static const Row basic[] = {
        RowOf<bool>(false, false, "bool"),
        RowOf<uint8_t>(true, true, "byte"),
        RowOf<int8_t>(true, true, "sbyte"),
        RowOf<char16_t>(true, true, "char"),
        RowOf<int16_t>(true, true, "short"),
        RowOf<uint16_t>(true, true, "ushort"),
        RowOf<int32_t>(true, true, "int"),
        RowOf<uint32_t>(true, true, "uint"),
        RowOf<int64_t>(true, true, "long"),
        RowOf<uint64_t>(true, true, "ulong"),
        RowOf<float>(true, true, "float"),
        RowOf<double>(true, true, "double"),
        RowOf<ScriptDecimal>(true, true, "decimal"),
        RowOf<ScriptString*>(true, true, "string"),
        RowOf<TE::Vector2>(true, false, "Vector2"),
        RowOf<TE::Vector3>(true, false, "Vector3"),
        RowOf<TE::Vector4>(true, false, "Vector4"),
        RowOf<TE::Quaternion>(true, false, "Quaternion"),
        RowOf<TE::Color>(true, false, "Color"),
        RowOf<TE::Color32>(true, false, "Color32"),
        RowOf<TE::Rect>(true, false, "Rect"),
        RowOf<TE::Bounds>(true, false, "Bounds"),
        RowOf<TE::Matrix4x4>(true, false, "Matrix4x4"),
        RowOf<TE::BoneWeight>(true, false, "BoneWeight"),
    };
    static const std::vector<Row> rows = [] {
        std::vector<Row> all(std::begin(basic), std::end(basic));
        size_t engineCount = 0;
        const Vx2ScriptElementType* const* engine = Vx2ScriptEngineElements(engineCount);
        // Engine objects may be collection elements but not dictionary keys.
        for (size_t i = 0; i < engineCount; ++i)
            all.push_back(Row{engine[i], true, false, nullptr});
        return all;
    }();
    count = rows.size();
    return rows.data();
}

} // namespace

// One- and two-dimensional arrays share a key, so the key alone does not tell them apart; their
// bodies do differ, as a 2D body begins with its shape instead of a single count.
Vx2Keys::Key Vx2ScriptCollectionKey(Vx2ScriptKind kind)
{
    switch (kind)
    {
    case Vx2ScriptKind::kValue: return Vx2Keys::_Null;
    case Vx2ScriptKind::kArray:
    case Vx2ScriptKind::kArray2D: return Vx2Keys::_NativeArray;
    case Vx2ScriptKind::kList: return Vx2Keys::_List;
    case Vx2ScriptKind::kHashSet: return Vx2Keys::_HashSet;
    case Vx2ScriptKind::kQueue: return Vx2Keys::_Queue;
    case Vx2ScriptKind::kStack: return Vx2Keys::_Stack;
    case Vx2ScriptKind::kDictionary: return Vx2Keys::_Dictionary;
    }
    return Vx2Keys::_Null;
}

namespace
{
// One slot as the library's element bodies write an element.
struct SlotOf
{
    const Vx2ScriptElementType* type;
    // Borrowed from the gathered list, not owned.
    const void* at;
    // The record taken in the element's place, if any.
    const Vx2ScriptCaptured* captured = nullptr;
};
} // namespace

// Lets the Vx2Body templates treat a slot like a native type: they call this Write, which picks
// the real writer at run time through the slot's table.
template<>
struct Vx2Serializer<SlotOf>
{
    static void Write(Vx2Writer& w, const SlotOf& s)
    {
        // A captured record wins over the slot, so the object itself is not looked at again during
        // writing.
        if (s.captured != nullptr)
            s.captured->write(w, s.captured->record.get());
        else
            s.type->write(w, s.at);
    }
};

// Walks the rows in order and returns the first whose class is identical. For example, the class
// of bool is found under kValues but gives null under kCollectionElements, and Vector3 gives null
// under kDictionaryKeys.
const Vx2ScriptElementType* Vx2ScriptElementTypeFor(const ScriptClass* klass, Vx2ScriptElements set)
{
    size_t count = 0;
    const Row* rows = Rows(count);
    for (size_t i = 0; i < count; ++i)
    {
        const Row& row = rows[i];
        if ((set == Vx2ScriptElements::kCollectionElements && !row.collectionElement) ||
            (set == Vx2ScriptElements::kDictionaryKeys && !row.dictionaryKey))
            continue;
        // A class the runtime has not registered matches no row.
        const ScriptClass* rowClass = row.type->klass();
        // The null test also keeps a null `klass` from matching a row whose class is not
        // registered.
        if (rowClass != nullptr && klass == rowClass)
            return row.type;
    }
    return nullptr;
}

// Filters the full table once into a static array, so the result outlives the call and its order
// follows the rows.
const Vx2ScriptNamedElement* Vx2ScriptNamedElements(size_t& count)
{
    struct Named
    {
        Vx2ScriptNamedElement rows[32];
        size_t count = 0;
    };
    static const Named named = [] {
        Named n;
        size_t rowCount = 0;
        const Row* rows = Rows(rowCount);
        // The bound keeps the fixed array from overflowing: 24 basic rows carry a name now, and
        // names past the 32nd would be left out, so enlarge the array before adding that many.
        for (size_t i = 0; i < rowCount && n.count < sizeof(n.rows) / sizeof(n.rows[0]); ++i)
            if (rows[i].name != nullptr)
                n.rows[n.count++] = Vx2ScriptNamedElement{rows[i].type, rows[i].name};
        return n;
    }();
    count = named.count;
    return named.rows;
}

ScriptObject* Vx2ScriptBoxSlot(const Vx2ScriptElementType& element, const void* slot)
{
    // A reference slot holds the object pointer itself, so it is copied out; boxing it would wrap
    // the pointer as if it were a value.
    if (element.reference)
        return Vx2ScriptDetail::ElementAt<ScriptObject*>(slot);
    return ScriptValueBox(element.klass(), slot);
}

// ---- Writing.

namespace
{
// The records of the engine objects among the gathered elements.
void CaptureRecords(Vx2ScriptWritten& w)
{
    const Vx2ScriptElementType& element = *w.of.element;
    // `captured` stays empty for plain elements, which Vx2ScriptWritePlainBody takes as the sign
    // to write the slots themselves.
    if (element.capture == nullptr)
        return;
    w.captured.reserve(w.slots.size());
    // One record per slot in the same order, since the two lists are matched by index. Dictionary
    // keys are not captured, only values.
    for (const void* slot : w.slots)
        w.captured.push_back(element.capture(slot));
}

Vx2ScriptWritten GatherSlots(const Vx2ScriptForm& of, const void* value);
} // namespace

// The slots are addresses, not copies: the value or collection must stay alive and unchanged until
// the body has been written.
Vx2ScriptWritten Vx2ScriptGather(const Vx2ScriptForm& of, const void* value)
{
    Vx2ScriptWritten w = GatherSlots(of, value);
    CaptureRecords(w);
    return w;
}

namespace
{
Vx2ScriptWritten GatherSlots(const Vx2ScriptForm& of, const void* value)
{
    Vx2ScriptWritten w;
    w.of = of;
    // Here `value` is the address of a slot, not an object, so this must return before the cast
    // and the null check below. A null string inside the slot is therefore no error.
    if (of.kind == Vx2ScriptKind::kValue)
    {
        w.slots.push_back(value);
        return w;
    }
    auto* collection = static_cast<ScriptObject*>(const_cast<void*>(value));
    ScriptNullCheck(collection);
    const uint32_t size = of.element->size;
    switch (of.kind)
    {
    case Vx2ScriptKind::kValue: break;
    case Vx2ScriptKind::kArray:
    case Vx2ScriptKind::kArray2D:
    {
        auto* a = static_cast<ScriptArray*>(collection);
        if (of.kind == Vx2ScriptKind::kArray2D)
        {
            // The slots alone cannot tell the shape: a 2 by 3 array and a 3 by 2 array both gather
            // six, so the lengths are kept beside them.
            w.length0 = int32_t(ScriptArrayGetDimensionLength(a, 0));
            w.length1 = int32_t(ScriptArrayGetDimensionLength(a, 1));
        }
        w.slots.reserve(size_t(ScriptArrayLength(a)));
        for (uintptr_t i = 0; i < ScriptArrayLength(a); ++i)
            w.slots.push_back(ScriptArrayElementAddress(a, i, size));
        break;
    }
    case Vx2ScriptKind::kList:
    {
        auto* list = static_cast<ScriptList*>(collection);
        // `_size` counts the elements in use, while `_items` may be longer: with room for 8 and a
        // size of 5, five slots are gathered. The max keeps a negative size from becoming a huge
        // reserve.
        w.slots.reserve(size_t(std::max(list->_size, 0)));
        for (int32_t i = 0; i < list->_size; ++i)
            w.slots.push_back(ScriptArrayElementAddress(list->_items, uintptr_t(i), size));
        break;
    }
    case Vx2ScriptKind::kHashSet:
    case Vx2ScriptKind::kDictionary:
    {
        // In the collection's enumeration order.
        auto* hashed = static_cast<ScriptHashedCollection*>(collection);
        // A negative entry ends the walk, and going on from e + 1 moves past the entry just taken.
        for (int32_t e = ScriptHashedNextEntry(hashed, 0); e >= 0; e = ScriptHashedNextEntry(hashed, e + 1))
        {
            if (of.kind == Vx2ScriptKind::kDictionary)
            {
                // Both lists grow together, so index i names one pair when the body is written.
                w.keySlots.push_back(ScriptHashedKeyAt(hashed, e));
                w.slots.push_back(ScriptHashedValueAt(hashed, e));
            }
            else
                w.slots.push_back(ScriptHashedKeyAt(hashed, e));
        }
        break;
    }
    case Vx2ScriptKind::kQueue:
    {
        auto* q = static_cast<ScriptQueue*>(collection);
        for (int32_t i = 0; i < q->_size; ++i)
            w.slots.push_back(ScriptQueueAt(q, i));
        break;
    }
    case Vx2ScriptKind::kStack:
    {
        // Bottom first.
        auto* s = static_cast<ScriptStack*>(collection);
        // Loading pushes in stored order, so this order puts the same element back on top: 1, 2, 3
        // with 3 on top is stored as 1, 2, 3 and loads with 3 on top.
        for (int32_t i = 0; i < s->_size; ++i)
            w.slots.push_back(ScriptStackAt(s, i));
        break;
    }
    }
    return w;
}
} // namespace

void Vx2ScriptWritePlainBody(Vx2Writer& writer, const Vx2ScriptWritten& written)
{
    const Vx2ScriptElementType& element = *written.of.element;
    std::vector<SlotOf> slots;
    slots.reserve(written.slots.size());
    // Pairs each slot with its record by index; when nothing was captured the size is 0 and each
    // record pointer is null. The pointers lead into `written`, which is not touched while they
    // are in use.
    for (size_t i = 0; i < written.slots.size(); ++i)
        slots.push_back(SlotOf{&element, written.slots[i], i < written.captured.size() ? &written.captured[i] : nullptr});
    switch (written.of.kind)
    {
    // GatherSlots puts exactly one slot in the list for a value.
    case Vx2ScriptKind::kValue: Vx2Body::WriteElement(writer, slots[0]); return;
    // The flag goes with the spare bytes in Vx2ScriptReadPlainBody: false for an array, which
    // reads none, and true for the kinds that read one.
    case Vx2ScriptKind::kArray: Vx2Body::WriteCounted(writer, slots, false); return;
    case Vx2ScriptKind::kArray2D:
    {
        Vx2Array2D<SlotOf> grid;
        grid.length0 = written.length0;
        grid.length1 = written.length1;
        grid.elements = std::move(slots);
        Vx2Body::Write2D(writer, grid);
        return;
    }
    case Vx2ScriptKind::kList:
    case Vx2ScriptKind::kHashSet:
    case Vx2ScriptKind::kQueue:
    case Vx2ScriptKind::kStack: Vx2Body::WriteCounted(writer, slots, true); return;
    case Vx2ScriptKind::kDictionary:
    {
        const Vx2ScriptElementType& keyType = *written.of.key;
        std::vector<std::pair<SlotOf, SlotOf>> pairs;
        pairs.reserve(slots.size());
        // Key first, then value, the order in which ReadCounted takes them back.
        for (size_t i = 0; i < slots.size(); ++i)
            pairs.emplace_back(SlotOf{&keyType, written.keySlots[i]}, slots[i]);
        Vx2Body::WriteDictionary(writer, pairs);
        return;
    }
    }
}

void Vx2ScriptWriteTagged(Vx2Writer& writer, const std::string& tag, const Vx2ScriptWritten& written)
{
    // The key type is looked at for dictionaries only, as other forms may leave it null.
    const Vx2ScriptElementType* key = written.of.kind == Vx2ScriptKind::kDictionary ? written.of.key : nullptr;
    Vx2ScriptWriteTagged(writer, tag, written, written.of.element->serializer(), key != nullptr ? key->serializer() : nullptr);
}

// The given types change only what the header names; the body is still written through the form's
// own element table.
void Vx2ScriptWriteTagged(Vx2Writer& writer, const std::string& tag, const Vx2ScriptWritten& written, const Vx2Type* valueType,
    const Vx2Type* keyType)
{
    Vx2Body::WriteTagged(writer, tag, Vx2ScriptCollectionKey(written.of.kind), valueType, keyType,
        [&](Vx2Writer& b) { Vx2ScriptWritePlainBody(b, written); });
}

// ---- Reading.

namespace
{
// Makes the kind's managed collection once the count is known, and takes
// each element read into a slot.
struct Sink
{
    // Held by reference, so a Sink must not outlive the form and the result it was made from.
    const Vx2ScriptForm& of;
    Vx2ScriptLoaded& loaded;
    // Set only for kinds whose elements are read straight into an array; the others leave it null,
    // and At then gives the scratch slot.
    ScriptArray* items = nullptr;

    // The slot the next element is read into: its place in the array, or
    // `scratch` for a collection it is added to (or none was made).
    void* At(int32_t i, Vx2ScriptSlot& scratch) const
    {
        // After a noted problem the elements still have to be read, so they land in scratch and
        // are dropped. Otherwise the offset is index times size: element 3 of an int array starts
        // 12 bytes in.
        if (items != nullptr && loaded.problem == Vx2ScriptLoaded::kNone)
            return ScriptArrayData(items) + size_t(i) * of.element->size;
        return scratch.bytes;
    }

    // Runs once, before the first element. A failure is noted rather than raised, so the rest of
    // the body is still read.
    void Begin(int32_t count)
    {
        const size_t length = size_t(std::max(count, 0));
        ScriptClass* klass = of.element->klass();
        switch (of.kind)
        {
        case Vx2ScriptKind::kArray:
            items = ScriptArrayNew(klass, intptr_t(length));
            loaded.collection = items;
            if (items == nullptr)
                loaded.Note(Vx2ScriptLoaded::kArrayMemory);
            return;
        case Vx2ScriptKind::kList:
        {
            auto* list = static_cast<ScriptList*>(ScriptCollectionNew(ScriptGetGenericListClass(klass)));
            loaded.collection = list;
            if (list == nullptr)
            {
                loaded.Note(Vx2ScriptLoaded::kCollectionMemory);
                return;
            }
            items = ScriptArrayNew(klass, intptr_t(length));
            if (items == nullptr)
            {
                loaded.Note(Vx2ScriptLoaded::kArrayMemory);
                return;
            }
            // The list gets its full size before any element is read, so elements go straight to
            // their places without being added. If the read breaks off, Take raises the error it
            // is given before the half-filled list could be returned.
            list->_items = items;
            list->_size = int32_t(length);
            return;
        }
        case Vx2ScriptKind::kHashSet: Made(ScriptGetGenericHashSetClass(klass)); return;
        case Vx2ScriptKind::kQueue: Made(ScriptGetGenericQueueClass(klass)); return;
        case Vx2ScriptKind::kStack: Made(ScriptGetGenericStackClass(klass)); return;
        case Vx2ScriptKind::kDictionary: Made(ScriptGetGenericDictionaryClass(of.key->klass(), klass)); return;
        // A 2D array does not come this way; Read2D makes its own from two lengths.
        default: return;
        }
    }

    void Made(ScriptClass* instance)
    {
        loaded.collection = ScriptCollectionNew(instance);
        if (loaded.collection == nullptr)
            loaded.Note(Vx2ScriptLoaded::kCollectionMemory);
    }

    // The element just read into a scratch slot (and its key's).
    void Add(const void* slot, const void* keySlot)
    {
        // Must come before the casts below: when the collection could not be made, the pointer is
        // null.
        if (loaded.problem != Vx2ScriptLoaded::kNone)
            return;
        switch (of.kind)
        {
        case Vx2ScriptKind::kHashSet:
            // The result is not looked at, so a repeated element in a stored set leaves no note,
            // unlike a repeated dictionary key.
            ScriptHashedAdd(static_cast<ScriptHashedCollection*>(loaded.collection), slot, nullptr, true);
            return;
        case Vx2ScriptKind::kQueue:
            if (!ScriptQueueEnqueue(static_cast<ScriptQueue*>(loaded.collection), slot))
                loaded.Note(Vx2ScriptLoaded::kQueueMemory);
            return;
        case Vx2ScriptKind::kStack:
            if (!ScriptStackPush(static_cast<ScriptStack*>(loaded.collection), slot))
                loaded.Note(Vx2ScriptLoaded::kStackMemory);
            return;
        case Vx2ScriptKind::kDictionary:
            // A stored dictionary that repeats a key fails as the dictionary's add does.
            if (!ScriptHashedAdd(static_cast<ScriptHashedCollection*>(loaded.collection), keySlot, slot, false))
                loaded.Note(Vx2ScriptLoaded::kRepeatedKey);
            return;
        default: return;
        }
    }
};

// The kinds backed by an array of known length; elements of the rest pass through a scratch slot
// and Sink::Add.
bool HoldsInPlace(Vx2ScriptKind kind) { return kind == Vx2ScriptKind::kArray || kind == Vx2ScriptKind::kArray2D || kind == Vx2ScriptKind::kList; }

// A count (after the spare bytes the kind stores before it), bounded by the
// bytes left, then each element.
void ReadCounted(Vx2Reader& r, int spareBytes, uint32_t minSize, Sink& sink)
{
    const Vx2ScriptForm& of = sink.of;
    uint8_t skipped;
    int32_t count;
    for (int i = 0; i < spareBytes; ++i)
        if (!r.Read(skipped))
            return;
    // The count is checked before Begin, as Begin allocates from it; a damaged count must not ask
    // for a huge array. Returning here leaves the collection null with no problem noted, so the
    // failure shows only in the reader.
    if (!r.Read(count) || !r.CheckCount(count, minSize))
        return;
    sink.Begin(count);
    Vx2Body::Vx2ElementScope scope(r);
    for (int32_t i = 0; i < count; ++i)
    {
        // A fresh, zeroed slot each time round, so nothing of the previous element is carried
        // over.
        Vx2ScriptSlot scratch;
        if (of.kind == Vx2ScriptKind::kDictionary)
        {
            Vx2ScriptSlot key;
            // The value is not read after a failed key, and a half-read pair is not added.
            if (!of.key->read(r, key.bytes) || !of.element->read(r, scratch.bytes))
                return;
            sink.Add(scratch.bytes, key.bytes);
            continue;
        }
        void* at = HoldsInPlace(of.kind) ? sink.At(i, scratch) : scratch.bytes;
        if (!of.element->read(r, at))
            return;
        if (!HoldsInPlace(of.kind))
            sink.Add(at, nullptr);
    }
}

void Read2D(Vx2Reader& r, Sink& sink)
{
    const Vx2ScriptForm& of = sink.of;
    int32_t length0, length1;
    if (!Vx2Body::Read2DShape(r, of.element->minSize, length0, length1))
        return;
    // Widened before multiplying: 50000 by 50000 is 2500000000, more than an int32_t holds.
    const size_t count = size_t(length0) * size_t(length1);
    sink.items = ScriptArrayNew2D(of.element->klass(), length0, length1);
    sink.loaded.collection = sink.items;
    // An array whose length differs from the shape is noted as well, which sends At to scratch so
    // that nothing is stored past its end.
    if (sink.items == nullptr || ScriptArrayLength(sink.items) != count)
        sink.loaded.Note(Vx2ScriptLoaded::kBadShape);
    Vx2Body::Vx2ElementScope scope(r);
    for (size_t i = 0; i < count; ++i)
    {
        Vx2ScriptSlot scratch;
        if (!of.element->read(r, sink.At(int32_t(i), scratch)))
            return;
    }
}
} // namespace

void Vx2ScriptReadPlainBody(Vx2Reader& reader, const Vx2ScriptForm& of, Vx2ScriptLoaded& loaded)
{
    Sink sink{of, loaded};
    switch (of.kind)
    {
    // Nothing is made for a single value; Vx2ScriptReadValue reads those into the caller's slot.
    case Vx2ScriptKind::kValue: return;
    case Vx2ScriptKind::kArray: ReadCounted(reader, 0, of.element->minSize, sink); return;
    case Vx2ScriptKind::kArray2D: Read2D(reader, sink); return;
    // Two spare bytes precede a dictionary's count, and each entry takes at least the smallest key
    // plus the smallest value.
    case Vx2ScriptKind::kDictionary: ReadCounted(reader, 2, of.key->minSize + of.element->minSize, sink); return;
    default: ReadCounted(reader, 1, of.element->minSize, sink); return;
    }
}

// Returns only the reader's error; a problem on the managed side stays in `loaded`. Callers must
// hand the returned error to Take to learn of both.
Vx2Error Vx2ScriptReadTagged(Vx2Reader& reader, const std::string& tag, const Vx2ScriptForm& of, Vx2ScriptLoaded& loaded)
{
    const Vx2ScriptElementType& element = *of.element;
    const Vx2Keys::Key key = Vx2ScriptCollectionKey(of.kind);
    // A header that does not fit ends the load before any collection is made.
    if (Vx2Error e = of.kind == Vx2ScriptKind::kDictionary ? reader.ProcessHeader(key, element.serializer(), of.key->serializer(), tag)
                                                  : reader.ProcessHeader(key, element.serializer(), nullptr, tag))
        return e;
    return Vx2Body::Read(reader, [&](Vx2Reader& b) { Vx2ScriptReadPlainBody(b, of, loaded); });
}

Vx2Error Vx2ScriptReadValue(Vx2Reader& reader, const std::string& tag, const Vx2ScriptElementType& element, void* slot)
{
    // The same collection key that Vx2ScriptCollectionKey gives for kValue.
    if (Vx2Error e = reader.ProcessHeader(Vx2Keys::_Null, element.serializer(), nullptr, tag))
        return e;
    return Vx2Body::Read(reader, [&](Vx2Reader& b) { element.read(b, slot); });
}

ScriptObject* Vx2ScriptLoaded::Take(Vx2Error error) const
{
    // Raised ahead of the note: if a body repeats a key and then breaks off, the caller sees the
    // read error, not the key error.
    Vx2Check(error);
    switch (problem)
    {
    case kNone: break;
    // The raising cases have no break, so they rely on the raise not returning.
    case kArrayMemory: ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded values do not fit into an array");
    case kCollectionMemory: ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded collection could not be made");
    case kQueueMemory: ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded queue could not grow");
    case kStackMemory: ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded stack could not grow");
    // Reported as the library's own invalid-data error, not as a runtime exception like the
    // others.
    case kBadShape: Vx2RaiseError(kVx2InvalidData);
    case kRepeatedKey: ScriptRaiseCorlib("System", "ArgumentException", "An item with the same key has already been added.");
    }
    return collection;
}
