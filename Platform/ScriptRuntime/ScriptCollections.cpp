/*
 * Gives scripts the generic dictionary, set, queue, stack and sequence interfaces, and native code
 * the same collections plus two-dimensional arrays. ScriptRegisterCollectionDefinitions has to run
 * first, because creating an instance class and testing an object's kind both go by the
 * definitions it stores. A Populate function then gives an instance class its members. A script
 * call enters through a thunk that turns its arguments into element pointers, calls the native
 * function and raises exceptions on failure, while native callers get false, -1 or null. Both work
 * on the same managed arrays, with `_version` counting the changes.
 */
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include <cmath>
#include <cstring>
#include <limits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

namespace
{
// The definitions stay null until ScriptRegisterCollectionDefinitions fills them; before that,
// IsInstanceOf matches nothing.
ScriptClass* g_DictionaryDefinition = nullptr;
ScriptClass* g_HashSetDefinition = nullptr;
ScriptClass* g_QueueDefinition = nullptr;
ScriptClass* g_StackDefinition = nullptr;
ScriptClass* g_EnumerableDefinition = nullptr;
ScriptClass* g_EnumeratorDefinition = nullptr;

// The flags of an interface method: a virtual slot without a body, which is why a null thunk goes
// with them.
constexpr uint32_t kAbstractSlot = kScriptMethodPublic | kScriptMethodVirtual | kScriptMethodAbstract;

void PopulateEnumerator(ScriptClass* instance)
{
    // Just the typed getter is added here; the non-generic enumerator and disposable interfaces
    // are attached to the definition at registration.
    ScriptClassAddMethod(instance, "get_Current", kAbstractSlot, nullptr, 0, instance->genericArguments[0]->byValType, nullptr);
}

void PopulateEnumerable(ScriptClass* instance)
{
    // The enumerator is taken for the same element class, so an IEnumerable of int returns an
    // IEnumerator of int.
    ScriptClass* enumerator = ScriptGetGenericEnumeratorClass(instance->genericArguments[0]);
    ScriptClassAddMethod(instance, "GetEnumerator", kAbstractSlot, nullptr, 0, enumerator->byValType, nullptr);
}

// ---- Elements

// As ScriptClassGetArrayElementSize, without the call: every element copy,
// slot and comparison asks.
size_t ElementSize(const ScriptClass* e) { return e == nullptr ? 0 : e->valueType ? size_t(e->valueSize) : sizeof(void*); }

// The element class of a collection's array member.
ScriptClass* ArrayElement(const ScriptArray* a) { return a != nullptr ? a->klass->elementClass : nullptr; }

// Both pointers address a slot, so for a class they point to the reference and not to the object.
// A null `from` stores the default, zero bytes or a null reference; the removing functions use
// that to empty a slot.
void CopyElement(const ScriptClass* e, void* to, const void* from)
{
    if (e != nullptr && !e->valueType)
    {
        // A reference: one word, stored whole.
        *static_cast<void**>(to) = from != nullptr ? *static_cast<void* const*>(from) : nullptr;
        return;
    }
    // A null class also gets here, with an element size of 0, so nothing is written for it.
    if (from == nullptr)
        std::memset(to, 0, ElementSize(e));
    else
        std::memcpy(to, from, ElementSize(e));
}

uint32_t Fnv(const void* bytes, size_t n, uint32_t h = 2166136261u)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The byte goes in before the multiplication, which wraps in 32 bits. With no bytes the start
    // value comes back unchanged, so HashElement gives 18652613 for an empty string once the top
    // bit is cleared.
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

bool IsString(const ScriptClass* e) { return e == ScriptGetCorlib().stringClass; }

// Floating-point keys compare as numbers: 0 and -0 are one key, NaN equals
// itself.
template<class F>
F CanonicalFloat(F v)
{
    // Keys are hashed and compared by their bytes after this step. NaN has many bit patterns and
    // -0 differs from 0 in its sign bit, so without one form for each, equal keys would get
    // different hashes.
    if (std::isnan(v))
        return std::numeric_limits<F>::quiet_NaN();
    return v == F(0) ? F(0) : v;
}

// Has to agree with ElementsEqual: two keys that compare equal must hash the same, or a lookup
// searches the wrong chain. `value` points to the element as stored. ScriptHashedFind and
// ScriptHashedAdd turn null keys away before they call this.
int32_t HashElement(const ScriptClass* e, const void* value)
{
    uint32_t h;
    if (!e->valueType)
    {
        const ScriptObject* o = *static_cast<ScriptObject* const*>(value);
        // The second test finds strings kept under a wider key class such as object. ElementsEqual
        // compares those by their text as well, so they may not be hashed by address.
        if (IsString(e) || (o != nullptr && IsString(o->klass)))
        {
            const auto* s = static_cast<const ScriptString*>(o);
            h = Fnv(ScriptStringChars(s), size_t(ScriptStringLength(s)) * sizeof(char16_t));
        }
        else
        {
            // An object key hashes by its address, which never moves: one
            // multiply mixes its bits (a byte-wise hash of the 8 bytes costs
            // eight dependent multiplies on every lookup).
            uint64_t p = uint64_t(reinterpret_cast<uintptr_t>(o));
            // The multiplication carries bits upward only, so the high half is folded into the low
            // half before the result is cut to 32 bits.
            p = (p ^ (p >> 29)) * 0xbf58476d1ce4e5b9ull;
            h = uint32_t(p ^ (p >> 32));
        }
    }
    else if (e == ScriptGetCorlib().singleClass)
    {
        float f = CanonicalFloat(*static_cast<const float*>(value));
        h = Fnv(&f, sizeof(f));
    }
    else if (e == ScriptGetCorlib().doubleClass)
    {
        double d = CanonicalFloat(*static_cast<const double*>(value));
        h = Fnv(&d, sizeof(d));
    }
    else
    {
        // Other values, structs included, hash by their raw bytes, and ElementsEqual compares them
        // the same way. An Equals or GetHashCode written in script is not called.
        h = Fnv(value, ElementSize(e));
    }
    // A hash must not be negative, since -1 in `_hashes` marks a free entry. 0xFFFFFFFF, for
    // example, is stored as 0x7FFFFFFF.
    return int32_t(h & 0x7fffffffu);
}

bool ElementsEqual(const ScriptClass* e, const void* a, const void* b)
{
    if (!e->valueType)
    {
        const ScriptObject* x = *static_cast<ScriptObject* const*>(a);
        const ScriptObject* y = *static_cast<ScriptObject* const*>(b);
        // The same object on both sides, or null on both, is equal without looking further.
        if (x == y)
            return true;
        // Two different objects can be equal only when both are strings; for anything else
        // identity decides.
        if (x == nullptr || y == nullptr || !IsString(x->klass) || !IsString(y->klass))
            return false;
        const auto* s = static_cast<const ScriptString*>(x);
        const auto* t = static_cast<const ScriptString*>(y);
        // The lengths are compared first, so memcmp reads no further than both strings reach.
        return s->length == t->length &&
            std::memcmp(ScriptStringChars(s), ScriptStringChars(t), size_t(s->length) * sizeof(char16_t)) == 0;
    }
    if (e == ScriptGetCorlib().singleClass)
    {
        float x = CanonicalFloat(*static_cast<const float*>(a)), y = CanonicalFloat(*static_cast<const float*>(b));
        // Compares bytes because the == operator would say that NaN differs from itself, and a NaN
        // key could then never be found again.
        return std::memcmp(&x, &y, sizeof(x)) == 0;
    }
    if (e == ScriptGetCorlib().doubleClass)
    {
        double x = CanonicalFloat(*static_cast<const double*>(a)), y = CanonicalFloat(*static_cast<const double*>(b));
        return std::memcmp(&x, &y, sizeof(x)) == 0;
    }
    return std::memcmp(a, b, ElementSize(e)) == 0;
}

int32_t* Ints(ScriptArray* a) { return reinterpret_cast<int32_t*>(ScriptArrayData(a)); }
// Does no range check, so the caller must keep `index` within the array. The pointer belongs to
// the array passed in: once a collection has grown, a pointer taken earlier still addresses the
// old array.
char* Slot(ScriptArray* a, intptr_t index) { return ScriptArrayData(a) + size_t(index) * ElementSize(ArrayElement(a)); }

// A copy of `from` with `capacity` elements (capacity >= its length).
ScriptArray* Grown(ScriptArray* from, ScriptClass* e, intptr_t capacity)
{
    ScriptArray* a = ScriptArrayNew(e, capacity);
    // `from` is left untouched, so the caller can keep using it when the allocation fails.
    if (a != nullptr && from != nullptr)
        std::memcpy(ScriptArrayData(a), ScriptArrayData(from), size_t(ScriptArrayLength(from)) * ElementSize(e));
    return a;
}

// Capacities run 0, 4, 8, 16 and so on. The upper limit is left to the callers, which test the
// result before allocating.
intptr_t NextCapacity(uintptr_t capacity) { return capacity < 4 ? 4 : intptr_t(capacity) * 2; }

// ---- Hashed collections

bool IsSet(const ScriptHashedCollection* c) { return c->_values == nullptr && ScriptClassIsGenericHashSet(c->klass); }

ScriptClass* KeyClass(const ScriptHashedCollection* c) { return c->klass->genericArguments[0]; }
// Null for a set, whose class has a single generic argument; the callers use this to tell whether
// there are values to handle.
ScriptClass* ValueClass(const ScriptHashedCollection* c)
{
    return c->klass->genericArguments.size() > 1 ? c->klass->genericArguments[1] : nullptr;
}

bool InitHashed(ScriptHashedCollection* c)
{
    ScriptClass* intClass = ScriptGetCorlib().int32Class;
    // The arrays are empty but not null: a non-null `_keys` is the mark of an initialised
    // collection, and the first add grows from 0 to 4.
    c->_buckets = ScriptArrayNew(intClass, 0);
    c->_hashes = ScriptArrayNew(intClass, 0);
    c->_next = ScriptArrayNew(intClass, 0);
    c->_keys = ScriptArrayNew(KeyClass(c), 0);
    c->_values = ValueClass(c) != nullptr ? ScriptArrayNew(ValueClass(c), 0) : nullptr;
    c->_count = 0;
    // The free entries form a list through `_next`, as the chains do, and -1 ends it.
    c->_freeList = -1;
    c->_freeCount = 0;
    return c->_buckets && c->_hashes && c->_next && c->_keys && (ValueClass(c) == nullptr || c->_values);
}

// Room for one more entry: the entry arrays and the buckets double together
// and every chain is rebuilt.
bool GrowHashed(ScriptHashedCollection* c)
{
    const intptr_t capacity = NextCapacity(ScriptArrayLength(c->_keys));
    // Keeps entry numbers and lengths well within int32_t, as the buckets store an index plus one.
    // Doubling from 4, the largest capacity let through is 536870912; the next, 1073741824, is
    // just above the limit.
    if (capacity > INT32_MAX / 2)
        return false;
    ScriptClass* intClass = ScriptGetCorlib().int32Class;
    // The new arrays are all made before a field changes, so a failed allocation leaves the
    // collection as it was.
    ScriptArray* hashes = Grown(c->_hashes, intClass, capacity);
    ScriptArray* next = Grown(c->_next, intClass, capacity);
    ScriptArray* keys = Grown(c->_keys, KeyClass(c), capacity);
    ScriptArray* values = ValueClass(c) != nullptr ? Grown(c->_values, ValueClass(c), capacity) : nullptr;
    ScriptArray* buckets = ScriptArrayNew(intClass, capacity);
    if (!hashes || !next || !keys || !buckets || (ValueClass(c) != nullptr && !values))
        return false;
    // Entries not yet used get the mark of a free one. Growing from 4 to 8 with four entries in
    // use marks 4 to 7.
    for (intptr_t i = c->_count; i < capacity; ++i)
        Ints(hashes)[i] = -1;
    for (int32_t i = 0; i < c->_count; ++i)
    {
        const int32_t h = Ints(hashes)[i];
        if (h < 0)
            continue;
        // The bucket depends on the capacity, so the old chains cannot be kept: hash 13 lies in
        // bucket 1 of 4 but in bucket 5 of 8.
        const intptr_t b = h % capacity;
        // Puts the entry at the head of its chain. Buckets hold an index plus one, so an empty
        // bucket, 0, gives a link of -1, the end of the chain. This needs the new bucket array to
        // start out as zeros.
        Ints(next)[i] = Ints(buckets)[b] - 1;
        Ints(buckets)[b] = i + 1;
    }
    c->_hashes = hashes;
    c->_next = next;
    c->_keys = keys;
    c->_values = values;
    c->_buckets = buckets;
    return true;
}

bool KeyRefused(const ScriptClass* k, const void* key)
{
    // True for a missing pointer and for a reference slot that holds null. A value key is not
    // refused for its content, so an integer key of 0 is fine.
    return key == nullptr || (!k->valueType && *static_cast<ScriptObject* const*>(key) == nullptr);
}

// ---- Thunks of the instance classes. References arrive as themselves and
// values through a pointer; this turns either into a pointer to the element
// as stored.
const void* ArgElement(const ScriptClass* e, void*& arg) { return e->valueType ? ScriptNullCheck(arg) : &arg; }

// A value goes back to the script in a box, a reference as itself.
ScriptObject* ReturnElement(ScriptClass* e, const void* slot)
{
    return e->valueType ? ScriptValueBox(e, slot) : *static_cast<ScriptObject* const*>(slot);
}

ScriptObject* BoxInt(int32_t v) { return ScriptValueBox(ScriptGetCorlib().int32Class, &v); }
ScriptObject* BoxBool(bool v) { return ScriptValueBox(ScriptGetCorlib().booleanClass, &v); }

void StoreOut(const ScriptClass* e, void* address, const void* slot)
{
    // A script may pass no address, and then nothing is written. With an address but no slot the
    // target is zeroed, which is how TryGetValue leaves the default after a miss.
    if (address == nullptr)
        return;
    if (slot != nullptr)
        std::memcpy(address, slot, ElementSize(e));
    else
        std::memset(address, 0, ElementSize(e));
}

// Gives a new collection its empty arrays (once; a constructor run twice
// keeps what the first made).
bool InitCollection(ScriptObject* o)
{
    ScriptClass* k = o->klass;
    if (ScriptClassIsGenericList(k))
    {
        auto* list = static_cast<ScriptList*>(o);
        if (list->_items == nullptr)
            list->_items = ScriptArrayNew(k->genericArguments[0], 0);
        return list->_items != nullptr;
    }
    if (ScriptClassIsGenericDictionary(k) || ScriptClassIsGenericHashSet(k))
    {
        auto* c = static_cast<ScriptHashedCollection*>(o);
        // `_keys` stands for the whole set of arrays, so a collection that has it is not
        // initialised a second time and keeps its entries.
        return c->_keys != nullptr || InitHashed(c);
    }
    // Whatever is not a queue is taken for a stack at this point, so an object of another class
    // must not get here. ScriptCollectionNew checks the class before it calls this.
    ScriptArray*& array = ScriptClassIsGenericQueue(k) ? static_cast<ScriptQueue*>(o)->_array : static_cast<ScriptStack*>(o)->_array;
    if (array == nullptr)
        array = ScriptArrayNew(k->genericArguments[0], 0);
    return array != nullptr;
}

// Serves as constructor of the dictionary, set, queue and stack alike, since InitCollection
// chooses by the object's class.
ScriptObject* CollectionCtor(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    if (!InitCollection(static_cast<ScriptObject*>(self)))
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the collection could not be made");
    return nullptr;
}

ScriptObject* CollectionGetCount(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    return BoxInt(ScriptCollectionCount(static_cast<ScriptObject*>(self)));
}

ScriptObject* HashedClear(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    ScriptHashedClear(static_cast<ScriptHashedCollection*>(self));
    return nullptr;
}

// Shared by Add and the indexer's setter, which differ in `overwrite`. The code relies on a raise
// not returning, as the thunks here do throughout.
void AddOrRaise(ScriptHashedCollection* c, const void* key, const void* value, bool overwrite)
{
    if (KeyRefused(KeyClass(c), key))
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
    if (!ScriptHashedAdd(c, key, value, overwrite))
    {
        // ScriptHashedAdd answers false both for a duplicate and for failed growth. With
        // `overwrite` a duplicate is no failure, so room is what was lacking; otherwise a second
        // lookup decides, and a key that is found was a duplicate.
        if (overwrite || ScriptHashedFind(c, key) < 0)
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the collection cannot grow any further");
        ScriptRaiseCorlib("System", "ArgumentException", "An item with the same key has already been added.");
    }
}

// Separates the two ways a key can fail: a null key raises, a key that is merely absent gives -1
// and leaves the answer to the caller.
int32_t FindOrRaiseNull(ScriptHashedCollection* c, const void* key)
{
    if (KeyRefused(KeyClass(c), key))
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
    return ScriptHashedFind(c, key);
}

ScriptObject* DictionaryAdd(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* c = static_cast<ScriptHashedCollection*>(self);
    AddOrRaise(c, ArgElement(KeyClass(c), args[0]), ArgElement(ValueClass(c), args[1]), false);
    return nullptr;
}

ScriptObject* DictionarySetItem(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* c = static_cast<ScriptHashedCollection*>(self);
    AddOrRaise(c, ArgElement(KeyClass(c), args[0]), ArgElement(ValueClass(c), args[1]), true);
    return nullptr;
}

ScriptObject* DictionaryGetItem(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* c = static_cast<ScriptHashedCollection*>(self);
    const int32_t entry = FindOrRaiseNull(c, ArgElement(KeyClass(c), args[0]));
    if (entry < 0)
        ScriptRaiseCorlib("System.Collections.Generic", "KeyNotFoundException", "The given key was not present in the dictionary.");
    // The entry is known to be live here, because a missing key has already raised. That makes
    // this the strict counterpart of TryGetValue.
    return ReturnElement(ValueClass(c), ScriptHashedValueAt(c, entry));
}

ScriptObject* DictionaryTryGetValue(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* c = static_cast<ScriptHashedCollection*>(self);
    const int32_t entry = FindOrRaiseNull(c, ArgElement(KeyClass(c), args[0]));
    // args[1] is the address of the caller's out variable, so it goes to StoreOut as it is and not
    // through ArgElement.
    StoreOut(ValueClass(c), args[1], entry >= 0 ? ScriptHashedValueAt(c, entry) : nullptr);
    return BoxBool(entry >= 0);
}

ScriptObject* HashedContains(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* c = static_cast<ScriptHashedCollection*>(self);
    const void* key = ArgElement(KeyClass(c), args[0]);
    // A set may be asked about null; a dictionary's key may not be null.
    if (IsSet(c) && KeyRefused(KeyClass(c), key))
        return BoxBool(false);
    return BoxBool(FindOrRaiseNull(c, key) >= 0);
}

ScriptObject* HashedRemove(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* c = static_cast<ScriptHashedCollection*>(self);
    const void* key = ArgElement(KeyClass(c), args[0]);
    // As in HashedContains, a set answers false for null where a dictionary raises.
    if (IsSet(c) && KeyRefused(KeyClass(c), key))
        return BoxBool(false);
    // Called for its exception on a null key; the entry is not used, since ScriptHashedRemove
    // looks the key up again.
    FindOrRaiseNull(c, key);
    return BoxBool(ScriptHashedRemove(c, key));
}

ScriptObject* HashSetAdd(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* c = static_cast<ScriptHashedCollection*>(self);
    const void* key = ArgElement(KeyClass(c), args[0]);
    // Adding null to a set raises, although asking for null or removing it just answers false.
    if (KeyRefused(KeyClass(c), key))
        ScriptRaiseCorlib("System", "ArgumentNullException", "Value cannot be null.\nParameter name: item");
    // A duplicate is sorted out beforehand, so that false from ScriptHashedAdd can be reported as
    // a lack of room.
    if (ScriptHashedFind(c, key) >= 0)
        return BoxBool(false);
    if (!ScriptHashedAdd(c, key, nullptr, false))
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the collection cannot grow any further");
    return BoxBool(true);
}

ScriptObject* QueueEnqueue(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* q = static_cast<ScriptQueue*>(self);
    if (!ScriptQueueEnqueue(q, ArgElement(q->klass->genericArguments[0], args[0])))
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the queue cannot grow any further");
    return nullptr;
}

// Dequeue and Peek are one operation apart from the removal, so they share the check for an empty
// queue and its message.
ScriptObject* QueueTake(const ScriptMethod* m, void* self, bool remove)
{
    ScriptStackFrame frame(m);
    auto* q = static_cast<ScriptQueue*>(self);
    ScriptClass* e = q->klass->genericArguments[0];
    if (q->_size == 0)
        ScriptRaiseCorlib("System", "InvalidOperationException", "Queue empty.");
    // The result has to be taken before the removal, because ScriptQueueDequeue clears the slot it
    // is read from.
    ScriptObject* result = ReturnElement(e, ScriptQueueAt(q, 0));
    if (remove)
        ScriptQueueDequeue(q, nullptr);
    return result;
}
ScriptObject* QueueDequeue(const ScriptMethod* m, void* self, void**) { return QueueTake(m, self, true); }
ScriptObject* QueuePeek(const ScriptMethod* m, void* self, void**) { return QueueTake(m, self, false); }

ScriptObject* QueueClear(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    auto* q = static_cast<ScriptQueue*>(self);
    // Taking the elements out one at a time empties each slot, so the array, which keeps its
    // capacity, holds on to no objects. `_version` rises once per element and stays the same for
    // an empty queue.
    while (ScriptQueueDequeue(q, nullptr))
    {
    }
    // Head and tail have met somewhere in the ring by now; the next element starts again at slot
    // 0.
    q->_head = q->_tail = 0;
    return nullptr;
}

ScriptObject* StackPush(const ScriptMethod* m, void* self, void** args)
{
    ScriptStackFrame frame(m);
    auto* s = static_cast<ScriptStack*>(self);
    if (!ScriptStackPush(s, ArgElement(s->klass->genericArguments[0], args[0])))
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the stack cannot grow any further");
    return nullptr;
}

ScriptObject* StackTake(const ScriptMethod* m, void* self, bool remove)
{
    ScriptStackFrame frame(m);
    auto* s = static_cast<ScriptStack*>(self);
    if (s->_size == 0)
        ScriptRaiseCorlib("System", "InvalidOperationException", "Stack empty.");
    // The top is the last element, at `_size` - 1. As with the queue, it is read before the pop
    // clears its slot.
    ScriptObject* result = ReturnElement(s->klass->genericArguments[0], ScriptStackAt(s, s->_size - 1));
    if (remove)
        ScriptStackPop(s, nullptr);
    return result;
}
ScriptObject* StackPop(const ScriptMethod* m, void* self, void**) { return StackTake(m, self, true); }
ScriptObject* StackPeek(const ScriptMethod* m, void* self, void**) { return StackTake(m, self, false); }

ScriptObject* StackClear(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    auto* s = static_cast<ScriptStack*>(self);
    // Pops until empty so that each slot is cleared; the array and its capacity stay.
    while (ScriptStackPop(s, nullptr))
    {
    }
    return nullptr;
}

// ---- Instance classes

ScriptType TypeOf(ScriptClass* klass)
{
    ScriptType t = klass->byValType;
    // Fills in the class where the stored type has none, so that a signature built from the type
    // still names its class.
    if (t.klass == nullptr)
        t.klass = klass;
    return t;
}

template<class F>
void AddField(ScriptClass* k, const char* name, ScriptClass* type, F member)
{
    ScriptType t;
    // The fields added here are either one-dimensional arrays or int32 counters. An array class
    // has rank 1 and takes a pointer's size and alignment; the counters take 4 and 4.
    if (type->rank == 1)
    {
        t.code = kScriptTypeSzArray;
        t.klass = type;
    }
    else
    {
        t = TypeOf(type);
    }
    // The offset is that of the C++ member, so script code and native code read and write the same
    // memory.
    ScriptClassAddField(k, name, kScriptFieldPrivate, t, ScriptMemberOffset(member), type->rank == 1 ? int32_t(sizeof(void*)) : 4,
        type->rank == 1 ? int32_t(alignof(void*)) : 4, nullptr);
}

void AddMethod(ScriptClass* k, const char* name, std::initializer_list<ScriptType> parameters, const ScriptType& result,
    ScriptInvokeThunk thunk)
{
    // Neither static nor virtual, so the thunk receives the collection as `self`. An empty list is
    // passed as a null pointer with a count of 0.
    ScriptClassAddMethod(k, name, kScriptMethodPublic, parameters.size() ? parameters.begin() : nullptr, int(parameters.size()),
        result, thunk);
}

// The types are read from the core library when an object of this struct is made, so its void,
// int32 and boolean classes must exist by then.
struct CommonTypes
{
    ScriptType none = TypeOf(ScriptGetCorlib().voidClass);
    ScriptType integer = TypeOf(ScriptGetCorlib().int32Class);
    ScriptType boolean = TypeOf(ScriptGetCorlib().booleanClass);
};

void PopulateHashed(ScriptClass* k)
{
    ScriptClass* intClass = ScriptGetCorlib().int32Class;
    ScriptClass* intArray = ScriptClassGetArrayClass(intClass, 1);
    // The same function fills dictionaries and sets; two generic arguments mean a dictionary.
    const bool dictionary = k->genericArguments.size() == 2;
    AddField(k, "_buckets", intArray, &ScriptHashedCollection::_buckets);
    AddField(k, "_hashes", intArray, &ScriptHashedCollection::_hashes);
    AddField(k, "_next", intArray, &ScriptHashedCollection::_next);
    AddField(k, "_keys", ScriptClassGetArrayClass(k->genericArguments[0], 1), &ScriptHashedCollection::_keys);
    // In a set `_values` stays null, but the field is declared all the same, as both kinds share
    // one native struct. It borrows the element's array class for its type.
    AddField(k, "_values", ScriptClassGetArrayClass(k->genericArguments[dictionary ? 1 : 0], 1), &ScriptHashedCollection::_values);
    AddField(k, "_count", intClass, &ScriptHashedCollection::_count);
    AddField(k, "_freeList", intClass, &ScriptHashedCollection::_freeList);
    AddField(k, "_freeCount", intClass, &ScriptHashedCollection::_freeCount);
    AddField(k, "_version", intClass, &ScriptHashedCollection::_version);

    CommonTypes t;
    const ScriptType key = TypeOf(k->genericArguments[0]);
    AddMethod(k, ".ctor", {}, t.none, CollectionCtor);
    AddMethod(k, "get_Count", {}, t.integer, CollectionGetCount);
    AddMethod(k, "Clear", {}, t.none, HashedClear);
    AddMethod(k, "Remove", {key}, t.boolean, HashedRemove);
    if (dictionary)
    {
        const ScriptType value = TypeOf(k->genericArguments[1]);
        ScriptType valueOut = value;
        // Set on a copy, so that the plain value type can still be used for Add and the indexer.
        valueOut.byRef = true;
        AddMethod(k, "Add", {key, value}, t.none, DictionaryAdd);
        AddMethod(k, "get_Item", {key}, value, DictionaryGetItem);
        AddMethod(k, "set_Item", {key, value}, t.none, DictionarySetItem);
        AddMethod(k, "ContainsKey", {key}, t.boolean, HashedContains);
        AddMethod(k, "TryGetValue", {key, valueOut}, t.boolean, DictionaryTryGetValue);
    }
    else
    {
        AddMethod(k, "Add", {key}, t.boolean, HashSetAdd);
        AddMethod(k, "Contains", {key}, t.boolean, HashedContains);
    }
}

void PopulateQueue(ScriptClass* k)
{
    ScriptClass* intClass = ScriptGetCorlib().int32Class;
    AddField(k, "_array", ScriptClassGetArrayClass(k->genericArguments[0], 1), &ScriptQueue::_array);
    AddField(k, "_head", intClass, &ScriptQueue::_head);
    AddField(k, "_tail", intClass, &ScriptQueue::_tail);
    AddField(k, "_size", intClass, &ScriptQueue::_size);
    AddField(k, "_version", intClass, &ScriptQueue::_version);
    CommonTypes t;
    const ScriptType element = TypeOf(k->genericArguments[0]);
    AddMethod(k, ".ctor", {}, t.none, CollectionCtor);
    AddMethod(k, "get_Count", {}, t.integer, CollectionGetCount);
    AddMethod(k, "Enqueue", {element}, t.none, QueueEnqueue);
    AddMethod(k, "Dequeue", {}, element, QueueDequeue);
    AddMethod(k, "Peek", {}, element, QueuePeek);
    AddMethod(k, "Clear", {}, t.none, QueueClear);
}

void PopulateStack(ScriptClass* k)
{
    ScriptClass* intClass = ScriptGetCorlib().int32Class;
    AddField(k, "_array", ScriptClassGetArrayClass(k->genericArguments[0], 1), &ScriptStack::_array);
    AddField(k, "_size", intClass, &ScriptStack::_size);
    AddField(k, "_version", intClass, &ScriptStack::_version);
    CommonTypes t;
    const ScriptType element = TypeOf(k->genericArguments[0]);
    AddMethod(k, ".ctor", {}, t.none, CollectionCtor);
    AddMethod(k, "get_Count", {}, t.integer, CollectionGetCount);
    AddMethod(k, "Push", {element}, t.none, StackPush);
    AddMethod(k, "Pop", {}, element, StackPop);
    AddMethod(k, "Peek", {}, element, StackPeek);
    AddMethod(k, "Clear", {}, t.none, StackClear);
}

bool IsInstanceOf(const ScriptClass* klass, const ScriptClass* definition)
{
    // The test for a null definition matters before registration: without it, a class that has no
    // generic definition would match a definition that is not there yet.
    return klass != nullptr && definition != nullptr && klass->genericDefinitionClass == definition;
}

// Two-dimensional arrays keep their two lengths behind the elements;
// `bounds` points there.
struct Bounds2D
{
    // Rows first, then columns.
    intptr_t lengths[2];
};
constexpr size_t kBoundsAlign = alignof(Bounds2D);
} // namespace

// Gives other code the comparison used for keys: strings by text, other objects by identity,
// floats with NaN equal to itself.
bool ScriptElementsEqual(const ScriptClass* elementClass, const void* a, const void* b)
{
    return ElementsEqual(elementClass, a, b);
}

// ---- Instance classes

ScriptClass* ScriptGetGenericDictionaryClass(ScriptClass* keyClass, ScriptClass* valueClass)
{
    // The order is fixed: KeyClass reads argument 0 and ValueClass argument 1.
    ScriptClass* arguments[2] = {keyClass, valueClass};
    return ScriptGetGenericInstanceClass(g_DictionaryDefinition, arguments, 2, PopulateHashed);
}
ScriptClass* ScriptGetGenericHashSetClass(ScriptClass* elementClass)
{
    return ScriptGetGenericInstanceClass(g_HashSetDefinition, &elementClass, 1, PopulateHashed);
}
ScriptClass* ScriptGetGenericQueueClass(ScriptClass* elementClass)
{
    return ScriptGetGenericInstanceClass(g_QueueDefinition, &elementClass, 1, PopulateQueue);
}
ScriptClass* ScriptGetGenericStackClass(ScriptClass* elementClass)
{
    return ScriptGetGenericInstanceClass(g_StackDefinition, &elementClass, 1, PopulateStack);
}
ScriptClass* ScriptGetGenericEnumerableClass(ScriptClass* elementClass)
{
    return ScriptGetGenericInstanceClass(g_EnumerableDefinition, &elementClass, 1, PopulateEnumerable);
}
ScriptClass* ScriptGetGenericEnumeratorClass(ScriptClass* elementClass)
{
    return ScriptGetGenericInstanceClass(g_EnumeratorDefinition, &elementClass, 1, PopulateEnumerator);
}
bool ScriptClassIsGenericDictionary(const ScriptClass* klass) { return IsInstanceOf(klass, g_DictionaryDefinition); }
bool ScriptClassIsGenericHashSet(const ScriptClass* klass) { return IsInstanceOf(klass, g_HashSetDefinition); }
bool ScriptClassIsGenericQueue(const ScriptClass* klass) { return IsInstanceOf(klass, g_QueueDefinition); }
bool ScriptClassIsGenericStack(const ScriptClass* klass) { return IsInstanceOf(klass, g_StackDefinition); }

void ScriptRegisterCollectionDefinitions(ScriptClass* objectClass)
{
    ScriptImage* corlib = ScriptGetCorlibImage();
    const uint32_t pub = kScriptClassPublic | kScriptClassSerializable;
    auto definition = [&](const char* name, size_t size) {
        // The size is that of the native struct the functions here cast the object to, so a field
        // added to the struct is covered without a change here.
        ScriptClass* k = ScriptClassCreate(corlib, "System.Collections.Generic", name, objectClass, pub, kScriptTypeClass,
            int32_t(size), false, 0, int32_t(alignof(void*)));
        k->genericDefinition = true;
        return k;
    };
    g_DictionaryDefinition = definition("Dictionary`2", sizeof(ScriptHashedCollection));
    g_HashSetDefinition = definition("HashSet`1", sizeof(ScriptHashedCollection));
    g_QueueDefinition = definition("Queue`1", sizeof(ScriptQueue));
    g_StackDefinition = definition("Stack`1", sizeof(ScriptStack));
    // These have to match the functions passed by the ScriptGetGeneric functions above, so that an
    // instance class has the same members whichever of the two is used.
    g_DictionaryDefinition->genericPopulate = PopulateHashed;
    g_HashSetDefinition->genericPopulate = PopulateHashed;
    g_QueueDefinition->genericPopulate = PopulateQueue;
    g_StackDefinition->genericPopulate = PopulateStack;
    constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
    auto sequence = [&](const char* name) {
        // An interface has no parent and no fields, so its size is just the object header.
        ScriptClass* k = ScriptClassCreate(corlib, "System.Collections.Generic", name, nullptr, kInterface, kScriptTypeClass,
            int32_t(kObjectHeaderSize), false, 0, int32_t(alignof(void*)));
        k->genericDefinition = true;
        return k;
    };
    g_EnumerableDefinition = sequence("IEnumerable`1");
    g_EnumeratorDefinition = sequence("IEnumerator`1");
    // The two core interfaces must be set before this runs, since their pointers are stored here.
    g_EnumeratorDefinition->interfaces.push_back(ScriptGetCorlib().enumeratorInterface);
    g_EnumeratorDefinition->interfaces.push_back(ScriptGetCorlib().disposableInterface);
    g_EnumerableDefinition->genericPopulate = PopulateEnumerable;
    g_EnumeratorDefinition->genericPopulate = PopulateEnumerator;
}

ScriptObject* ScriptCollectionNew(ScriptClass* instanceClass)
{
    const bool known = ScriptClassIsGenericDictionary(instanceClass) || ScriptClassIsGenericHashSet(instanceClass) ||
        ScriptClassIsGenericQueue(instanceClass) || ScriptClassIsGenericStack(instanceClass) ||
        ScriptClassIsGenericList(instanceClass);
    if (!known)
        return nullptr;
    // No script constructor is called: InitCollection does the same work. A collection whose
    // arrays cannot be made is given up and null returned.
    ScriptObject* o = ScriptObjectNew(instanceClass);
    return o != nullptr && InitCollection(o) ? o : nullptr;
}

int32_t ScriptCollectionCount(const ScriptObject* o)
{
    if (o == nullptr)
        return 0;
    if (ScriptClassIsGenericList(o->klass))
        return static_cast<const ScriptList*>(o)->_size;
    if (ScriptClassIsGenericDictionary(o->klass) || ScriptClassIsGenericHashSet(o->klass))
    {
        const auto* c = static_cast<const ScriptHashedCollection*>(o);
        // `_count` is the number of entries ever taken since the last clear, free ones included.
        // Five adds and two removals leave it at 5 with a `_freeCount` of 2, so the answer is 3.
        return c->_count - c->_freeCount;
    }
    if (ScriptClassIsGenericQueue(o->klass))
        return static_cast<const ScriptQueue*>(o)->_size;
    if (ScriptClassIsGenericStack(o->klass))
        return static_cast<const ScriptStack*>(o)->_size;
    return 0;
}

// ---- Dictionaries and sets

namespace
{
// The entry of `key`, whose hash is `hash`, or -1.
int32_t FindHashed(const ScriptHashedCollection* c, const void* key, int32_t hash)
{
    const uintptr_t bucketCount = ScriptArrayLength(c->_buckets);
    // A new or cleared collection has no buckets, and the modulo below would divide by zero.
    if (bucketCount == 0)
        return -1;
    ScriptClass* k = KeyClass(c);
    auto* keys = const_cast<ScriptArray*>(c->_keys);
    // Bucket 0 means empty and becomes -1, which ends the loop at once. The stored hash is
    // compared before the key, so the costlier comparison runs only for entries with the same
    // hash.
    for (int32_t i = Ints(c->_buckets)[uintptr_t(hash) % bucketCount] - 1; i >= 0; i = Ints(c->_next)[i])
        if (Ints(c->_hashes)[i] == hash && ElementsEqual(k, Slot(keys, i), key))
            return i;
    return -1;
}
} // namespace

int32_t ScriptHashedFind(const ScriptHashedCollection* c, const void* key)
{
    // A null key gives the same -1 as an absent one; the thunks that must raise for it check
    // beforehand.
    if (c == nullptr || c->_keys == nullptr || KeyRefused(KeyClass(c), key))
        return -1;
    return FindHashed(c, key, HashElement(KeyClass(c), key));
}

bool ScriptHashedAdd(ScriptHashedCollection* c, const void* key, const void* value, bool overwrite)
{
    if (c == nullptr || c->_keys == nullptr || KeyRefused(KeyClass(c), key))
        return false;
    const int32_t hash = HashElement(KeyClass(c), key);
    const int32_t existing = FindHashed(c, key, hash);
    if (existing >= 0)
    {
        if (!overwrite)
            return false;
        // A set has no values, so overwriting an existing element there changes nothing but
        // `_version`.
        if (c->_values != nullptr)
            CopyElement(ValueClass(c), Slot(c->_values, existing), value);
        ++c->_version;
        return true;
    }
    int32_t entry;
    if (c->_freeCount > 0)
    {
        // Freed entries are used again before the arrays grow, the last one freed first. After
        // entries 2 and then 5 were removed, the next add takes 5 and the one after it takes 2.
        entry = c->_freeList;
        c->_freeList = Ints(c->_next)[entry];
        --c->_freeCount;
    }
    else
    {
        // Without free entries, `_count` is the next unused one, and the arrays are full once it
        // reaches their length.
        if (uintptr_t(c->_count) >= ScriptArrayLength(c->_keys) && !GrowHashed(c))
            return false;
        entry = c->_count++;
    }
    // Computed only now, because GrowHashed may have replaced the buckets and changed their
    // number.
    const uintptr_t bucket = uintptr_t(hash) % ScriptArrayLength(c->_buckets);
    Ints(c->_hashes)[entry] = hash;
    // The old head has to be read before the bucket is overwritten, or the entry would link to
    // itself. With bucket value 3, new entry 5 gets the link 2 and the bucket becomes 6.
    Ints(c->_next)[entry] = Ints(c->_buckets)[bucket] - 1;
    Ints(c->_buckets)[bucket] = entry + 1;
    CopyElement(KeyClass(c), Slot(c->_keys, entry), key);
    if (c->_values != nullptr)
        CopyElement(ValueClass(c), Slot(c->_values, entry), value);
    ++c->_version;
    return true;
}

bool ScriptHashedRemove(ScriptHashedCollection* c, const void* key)
{
    const int32_t entry = ScriptHashedFind(c, key);
    if (entry < 0)
        return false;
    // Uses the hash kept with the entry, so the key is not hashed again.
    const uintptr_t bucket = uintptr_t(Ints(c->_hashes)[entry]) % ScriptArrayLength(c->_buckets);
    int32_t* link = &Ints(c->_buckets)[bucket];
    // The bucket holds index + 1, the chain links hold plain indices.
    if (*link - 1 == entry)
    {
        *link = Ints(c->_next)[entry] + 1;
    }
    else
    {
        // Walks to the entry before the one removed. The loop has no test for the chain's end: it
        // relies on the lookup above having found the entry in this very chain.
        int32_t i = *link - 1;
        while (Ints(c->_next)[i] != entry)
            i = Ints(c->_next)[i];
        Ints(c->_next)[i] = Ints(c->_next)[entry];
    }
    // From here on the entry counts as free for ScriptHashedNextEntry and ScriptHashedKeyAt.
    Ints(c->_hashes)[entry] = -1;
    // Clearing the key and the value keeps the free entry from holding on to the objects they
    // refer to.
    CopyElement(KeyClass(c), Slot(c->_keys, entry), nullptr);
    if (c->_values != nullptr)
        CopyElement(ValueClass(c), Slot(c->_values, entry), nullptr);
    // `_next` now serves the free list, so this must come after the entry has left its chain; done
    // earlier, it would lose the rest of that chain.
    Ints(c->_next)[entry] = c->_freeList;
    c->_freeList = entry;
    ++c->_freeCount;
    ++c->_version;
    return true;
}

void ScriptHashedClear(ScriptHashedCollection* c)
{
    if (c == nullptr || c->_keys == nullptr)
        return;
    const int32_t version = c->_version;
    // Makes new empty arrays and does not wipe the old ones, so the capacity falls back to 0 and
    // the next add grows again from there.
    InitHashed(c);
    // One above the old value, so whoever noted the version before can see that the contents
    // changed.
    c->_version = version + 1;
}

int32_t ScriptHashedNextEntry(const ScriptHashedCollection* c, int32_t entry)
{
    if (c == nullptr || c->_hashes == nullptr)
        return -1;
    // A live `entry` is itself returned, so a loop must pass the last result plus one to move on;
    // 0 or a negative number starts it. The order is by entry, so an element added after a removal
    // may appear in the middle.
    for (int32_t i = entry < 0 ? 0 : entry; i < c->_count; ++i)
        if (Ints(c->_hashes)[i] >= 0)
            return i;
    return -1;
}

void* ScriptHashedKeyAt(ScriptHashedCollection* c, int32_t entry)
{
    if (c == nullptr || entry < 0 || entry >= c->_count || Ints(c->_hashes)[entry] < 0)
        return nullptr;
    // The key must not be altered through this pointer: its chain follows from the hash stored
    // when it was added, and a changed key would no longer be found.
    return Slot(c->_keys, entry);
}

void* ScriptHashedValueAt(ScriptHashedCollection* c, int32_t entry)
{
    // Null for a set as well as for an entry that is free or out of range, which ScriptHashedKeyAt
    // tests.
    if (c == nullptr || c->_values == nullptr || ScriptHashedKeyAt(c, entry) == nullptr)
        return nullptr;
    return Slot(c->_values, entry);
}

// ---- Queues

bool ScriptQueueEnqueue(ScriptQueue* q, const void* value)
{
    if (q == nullptr || q->_array == nullptr)
        return false;
    ScriptClass* e = ArrayElement(q->_array);
    const uintptr_t capacity = ScriptArrayLength(q->_array);
    if (uintptr_t(q->_size) >= capacity)
    {
        const intptr_t grown = NextCapacity(capacity);
        // Doubling from 4, the largest ring has 1073741824 slots; the next step, 2147483648, no
        // longer fits the int32_t indices.
        if (grown > INT32_MAX)
            return false;
        // Grown would copy the slots in their stored order, which is wrong for a ring that has
        // wrapped.
        ScriptArray* array = ScriptArrayNew(e, grown);
        if (array == nullptr)
            return false;
        // Unrolled from the front, so the new ring starts at 0.
        for (int32_t i = 0; i < q->_size; ++i)
            CopyElement(e, Slot(array, i), ScriptQueueAt(q, i));
        // Replaced only after the copy, since ScriptQueueAt reads through the old array and head.
        // In a full ring of 4 with head 2, slots 2, 3, 0, 1 have become 0, 1, 2, 3, and the tail
        // moves to 4.
        q->_array = array;
        q->_head = 0;
        q->_tail = q->_size;
    }
    CopyElement(e, Slot(q->_array, q->_tail), value);
    // The tail is the slot for the next element and wraps at the end: in a ring of 8 it goes from
    // 7 to 0. When the ring is full it equals the head, so `_size` and not the two positions tells
    // full from empty.
    q->_tail = int32_t((uintptr_t(q->_tail) + 1) % ScriptArrayLength(q->_array));
    ++q->_size;
    ++q->_version;
    return true;
}

void* ScriptQueueAt(ScriptQueue* q, int32_t index)
{
    if (q == nullptr || index < 0 || index >= q->_size)
        return nullptr;
    // Index 0 is the front. With head 6 in a ring of 8, index 3 is slot 1. The range check has
    // already ruled out an empty queue, so the length is not 0 here.
    return Slot(q->_array, intptr_t((uintptr_t(q->_head) + uintptr_t(index)) % ScriptArrayLength(q->_array)));
}

bool ScriptQueuePeek(const ScriptQueue* q, void* out)
{
    void* front = ScriptQueueAt(const_cast<ScriptQueue*>(q), 0);
    if (front == nullptr)
        return false;
    // `out` needs room for one element as stored: the bytes of a value, or one pointer for a
    // reference. It may be null when the caller does not want the element.
    if (out != nullptr)
        std::memcpy(out, front, ElementSize(ArrayElement(q->_array)));
    return true;
}

bool ScriptQueueDequeue(ScriptQueue* q, void* out)
{
    if (!ScriptQueuePeek(q, out))
        return false;
    // Has to come before the head moves and the size drops, as ScriptQueueAt finds the front
    // through both.
    CopyElement(ArrayElement(q->_array), ScriptQueueAt(q, 0), nullptr);
    q->_head = int32_t((uintptr_t(q->_head) + 1) % ScriptArrayLength(q->_array));
    --q->_size;
    ++q->_version;
    return true;
}

// ---- Stacks

bool ScriptStackPush(ScriptStack* s, const void* value)
{
    if (s == nullptr || s->_array == nullptr)
        return false;
    ScriptClass* e = ArrayElement(s->_array);
    const uintptr_t capacity = ScriptArrayLength(s->_array);
    if (uintptr_t(s->_size) >= capacity)
    {
        const intptr_t grown = NextCapacity(capacity);
        // A stack lies in order from slot 0, so a plain copy of the array is enough here, unlike
        // in the queue. If it fails, the old array and its elements remain.
        ScriptArray* array = grown <= INT32_MAX ? Grown(s->_array, e, grown) : nullptr;
        if (array == nullptr)
            return false;
        s->_array = array;
    }
    CopyElement(e, Slot(s->_array, s->_size), value);
    ++s->_size;
    ++s->_version;
    return true;
}

void* ScriptStackAt(ScriptStack* s, int32_t index)
{
    // Index 0 is the bottom, the element pushed first.
    if (s == nullptr || index < 0 || index >= s->_size)
        return nullptr;
    return Slot(s->_array, index);
}

bool ScriptStackPeek(const ScriptStack* s, void* out)
{
    // On an empty stack the index is -1, which ScriptStackAt refuses, so no separate test is
    // needed.
    void* top = s != nullptr ? ScriptStackAt(const_cast<ScriptStack*>(s), s->_size - 1) : nullptr;
    if (top == nullptr)
        return false;
    if (out != nullptr)
        std::memcpy(out, top, ElementSize(ArrayElement(s->_array)));
    return true;
}

bool ScriptStackPop(ScriptStack* s, void* out)
{
    if (!ScriptStackPeek(s, out))
        return false;
    // Lowered first, so that `_size` is the index of the old top: from 3 it drops to 2, and slot 2
    // is cleared.
    --s->_size;
    CopyElement(ArrayElement(s->_array), Slot(s->_array, s->_size), nullptr);
    ++s->_version;
    return true;
}

// ---- Two-dimensional arrays

ScriptArray* ScriptArrayNew2D(ScriptClass* elementClass, intptr_t rows, intptr_t columns)
{
    ScriptClass* arrayClass = ScriptClassGetArrayClass(elementClass, 2);
    if (arrayClass == nullptr || rows < 0 || columns < 0)
        return nullptr;
    const uint64_t elementSize = uint64_t(arrayClass->elementSize);
    // Sets aside the header, the bounds and the padding before them, so that the whole allocation
    // stays below INT32_MAX bytes.
    const uint64_t limit = uint64_t(INT32_MAX) - kArrayDataOffset - sizeof(Bounds2D) - kBoundsAlign;
    // Divides, because multiplying first could overflow. Zero columns skip the test, as they would
    // divide by zero and the count is 0 anyway.
    if (columns != 0 && uint64_t(rows) > limit / uint64_t(columns))
        return nullptr;
    const uint64_t count = uint64_t(rows) * uint64_t(columns);
    if (elementSize != 0 && count > limit / elementSize)
        return nullptr;
    uint64_t boundsOffset = uint64_t(kArrayDataOffset) + count * elementSize;
    // Rounds up to the alignment of the bounds: with 8, an offset of 44 becomes 51 / 8 * 8 = 48.
    // An offset that is already a multiple stays.
    boundsOffset = (boundsOffset + kBoundsAlign - 1) / kBoundsAlign * kBoundsAlign;
    auto* a = static_cast<ScriptArray*>(ScriptAllocateManaged(size_t(boundsOffset + sizeof(Bounds2D)), arrayClass->hasReferences));
    if (a == nullptr)
        return nullptr;
    a->klass = arrayClass;
    // The length is the number of elements in all, so a 3 by 4 array has length 12; the two
    // separate lengths are found in the bounds alone.
    a->length = uintptr_t(count);
    auto* bounds = reinterpret_cast<Bounds2D*>(reinterpret_cast<char*>(a) + boundsOffset);
    bounds->lengths[0] = rows;
    bounds->lengths[1] = columns;
    // Points into the array's own allocation, so the bounds live and go with the array.
    a->bounds = bounds;
    return a;
}

int ScriptArrayGetRank(const ScriptArray* array) { return array != nullptr ? array->klass->rank : 0; }

intptr_t ScriptArrayGetDimensionLength(const ScriptArray* array, int dimension)
{
    if (array == nullptr)
        return -1;
    // A one-dimensional array has one length, kept in the array itself, so the bounds are not
    // consulted for it.
    if (array->klass->rank == 1)
        return dimension == 0 ? intptr_t(array->length) : -1;
    if (array->klass->rank != 2 || array->bounds == nullptr || dimension < 0 || dimension > 1)
        return -1;
    return static_cast<const Bounds2D*>(array->bounds)->lengths[dimension];
}

void* ScriptArray2DAt(ScriptArray* array, intptr_t i, intptr_t j)
{
    // For a null array both lengths come back as -1, and the check below returns before anything
    // is read through the pointer.
    const intptr_t rows = ScriptArrayGetDimensionLength(array, 0);
    const intptr_t columns = ScriptArrayGetDimensionLength(array, 1);
    if (array == nullptr || array->klass->rank != 2 || i < 0 || j < 0 || i >= rows || j >= columns)
        return nullptr;
    // Elements lie row by row: with 3 columns, [2, 1] is element 2 * 3 + 1 = 7.
    return ScriptArrayData(array) + (size_t(i) * size_t(columns) + size_t(j)) * size_t(array->klass->elementSize);
}
