#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptClass;

// The generic collections of the core library besides List`1:
// Dictionary`2, HashSet`1, Queue`1 and Stack`1, and two-dimensional arrays.
// Their contents live in managed arrays, so the collector sees every element;
// native code works on them through the functions below, script code through
// the methods each instance class carries (Add, Remove, Contains, Count, ...).
//
// Element values travel as everywhere in this layer: `value` points to the
// element as an array stores it (the value's bytes for value types, the
// object pointer for references).

// Stack`1: the elements from the bottom up.
struct ScriptStack : ScriptObject
{
    ScriptArray* _array;
    int32_t _size;
    int32_t _version;
};

// Queue`1: a ring of `_array`, `_size` elements from `_head` (the next to
// leave) on.
struct ScriptQueue : ScriptObject
{
    ScriptArray* _array;
    int32_t _head;
    int32_t _tail;
    int32_t _size;
    int32_t _version;
};

// Dictionary`2 and HashSet`1 (which has no values): chained hashing over
// parallel arrays. Entry i is in use when `_hashes[i]` >= 0; enumeration
// walks the entries in index order, which is insertion order until an entry
// is removed and its slot reused.
struct ScriptHashedCollection : ScriptObject
{
    ScriptArray* _buckets; // int[]: entry index + 1 of each chain's head, 0 for none
    ScriptArray* _hashes;  // int[]: the entry's hash (31 bits), -1 when free
    ScriptArray* _next;    // int[]: the next entry of the chain, -1 at its end
    ScriptArray* _keys;    // TKey[] (the set's elements)
    ScriptArray* _values;  // TValue[], none for a set
    int32_t _count;        // entries ever used (free ones included)
    int32_t _freeList;     // first free entry, -1 for none
    int32_t _freeCount;
    int32_t _version;
};

// Instance classes (made on first use, then cached).
ScriptClass* ScriptGetGenericDictionaryClass(ScriptClass* keyClass, ScriptClass* valueClass);
ScriptClass* ScriptGetGenericHashSetClass(ScriptClass* elementClass);
ScriptClass* ScriptGetGenericQueueClass(ScriptClass* elementClass);
ScriptClass* ScriptGetGenericStackClass(ScriptClass* elementClass);
bool ScriptClassIsGenericDictionary(const ScriptClass* klass);
bool ScriptClassIsGenericHashSet(const ScriptClass* klass);
bool ScriptClassIsGenericQueue(const ScriptClass* klass);
bool ScriptClassIsGenericStack(const ScriptClass* klass);
// The sequence interfaces: IEnumerable`1 (GetEnumerator) and IEnumerator`1
// (get_Current, with IEnumerator's MoveNext and Reset and IDisposable's
// Dispose), for classes whose elements are produced as they are walked.
ScriptClass* ScriptGetGenericEnumerableClass(ScriptClass* elementClass);
ScriptClass* ScriptGetGenericEnumeratorClass(ScriptClass* elementClass);

// An empty collection of one of the four instance classes (or a List`1);
// null for any other class or when the heap is exhausted.
ScriptObject* ScriptCollectionNew(ScriptClass* instanceClass);
// Elements (pairs for a dictionary) held by any of the four or a List`1.
int32_t ScriptCollectionCount(const ScriptObject* collection);

// Dictionaries and sets. Add refuses a key already present (false) unless
// `overwrite`; `value` is ignored for sets. Keys compare as the element class
// says: strings by content, other references by identity, values by their
// bytes (floating-point values by number, so 0 and -0 are one key and NaN is
// equal to itself). A null string or object key is refused.
bool ScriptHashedAdd(ScriptHashedCollection* c, const void* key, const void* value, bool overwrite);
// The entry holding `key`, or -1.
int32_t ScriptHashedFind(const ScriptHashedCollection* c, const void* key);
bool ScriptHashedRemove(ScriptHashedCollection* c, const void* key);
void ScriptHashedClear(ScriptHashedCollection* c);
// Enumeration: the first entry in use at or after `entry`, or -1.
int32_t ScriptHashedNextEntry(const ScriptHashedCollection* c, int32_t entry);
void* ScriptHashedKeyAt(ScriptHashedCollection* c, int32_t entry);
void* ScriptHashedValueAt(ScriptHashedCollection* c, int32_t entry); // null for sets

// Whether two elements of a class are one key in the sense above (the
// equality List`1's IndexOf, Remove and Contains use too).
bool ScriptElementsEqual(const ScriptClass* elementClass, const void* a, const void* b);

// Queues: Dequeue and Peek copy the front element to `out` (which may be null
// for Dequeue) and return false when the queue is empty. QueueAt(0) is the
// front.
bool ScriptQueueEnqueue(ScriptQueue* q, const void* value);
bool ScriptQueueDequeue(ScriptQueue* q, void* out);
bool ScriptQueuePeek(const ScriptQueue* q, void* out);
void* ScriptQueueAt(ScriptQueue* q, int32_t index);

// Stacks: StackAt(0) is the bottom, StackAt(size - 1) the top.
bool ScriptStackPush(ScriptStack* s, const void* value);
bool ScriptStackPop(ScriptStack* s, void* out);
bool ScriptStackPeek(const ScriptStack* s, void* out);
void* ScriptStackAt(ScriptStack* s, int32_t index);

// Two-dimensional arrays ([,]): zeroed, stored row by row ([i, j] at
// i * columns + j); `length` is rows * columns. Null for negative or
// unrepresentable sizes.
ScriptArray* ScriptArrayNew2D(ScriptClass* elementClass, intptr_t rows, intptr_t columns);
// The length of dimension 0 or 1 (a one-dimensional array has one
// dimension); -1 for any other dimension.
intptr_t ScriptArrayGetDimensionLength(const ScriptArray* array, int dimension);
int ScriptArrayGetRank(const ScriptArray* array);
// The element [i, j], or null outside the bounds.
void* ScriptArray2DAt(ScriptArray* array, intptr_t i, intptr_t j);

// Part of the core library's registration: the four definition classes.
void ScriptRegisterCollectionDefinitions(ScriptClass* objectClass);

// Typed views for script classes registered from C++ (fields and method
// signatures name these; the registration resolves their instance classes).
template<class K, class V>
struct ScriptDictionaryOf : ScriptHashedCollection
{
};
template<class E>
struct ScriptHashSetOf : ScriptHashedCollection
{
};
template<class E>
struct ScriptQueueOf : ScriptQueue
{
};
template<class E>
struct ScriptStackOf : ScriptStack
{
};
template<class E>
struct ScriptEnumerableOf : ScriptObject
{
};
template<class E>
struct ScriptEnumeratorOf : ScriptObject
{
};
template<class E>
struct ScriptArray2DOf : ScriptArray
{
};
