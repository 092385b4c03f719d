#pragma once
#include <cstring>
#include <type_traits>
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"

// `Vx2Data`: every tag of a content read at once (Vx2.LoadAll), each value
// held dynamically typed: a boxed value or string for one value, object[]
// for an array, List<object>, HashSet<object>, Queue<object>, Stack<object>,
// or Dictionary<object, object>. The typed loaders convert a stored value
// back; a missing tag is logged and gives null (zero for a value), a stored
// value of another kind raises the null-reference error and an element of
// another type the invalid-cast error.
struct Vx2ScriptData : ScriptObject
{
    ScriptDictionaryOf<ScriptString*, ScriptObject*>* loadedData;

    static Vx2ScriptData* New();
    void Construct();
    void Add(ScriptString* tag, ScriptObject* value);
    bool TagExists(ScriptString* tag);
    ScriptArrayOf<ScriptString*>* GetTags();

    template<class E>
    E Load(ScriptString* tag);
    template<class E>
    ScriptArrayOf<E>* LoadArray(ScriptString* tag);
    template<class E>
    ScriptArray2DOf<E>* Load2DArray(ScriptString* tag);
    template<class E>
    ScriptListOf<E>* LoadList(ScriptString* tag);
    template<class E>
    ScriptHashSetOf<E>* LoadHashSet(ScriptString* tag);
    template<class E>
    ScriptQueueOf<E>* LoadQueue(ScriptString* tag);
    template<class E>
    ScriptStackOf<E>* LoadStack(ScriptString* tag);
    template<class K, class V>
    ScriptDictionaryOf<K, V>* LoadDictionary(ScriptString* tag);

    // The value stored under `tag`; false (logged) when there is none.
    bool Find(ScriptString* tag, ScriptObject*& value);
};

// The managed form of what the native whole-file read found.
Vx2ScriptData* Vx2DataNewFromNative(const Vx2Data& native);
void RegisterVx2DataClasses(ScriptImage* image);

// `Vx2File`: existence, deletion, renaming and listing for each save
// location, over settings whose identifier is already parsed.
namespace Vx2ScriptFile
{
bool Exists(Vx2ScriptSettings* settings);
void Delete(Vx2ScriptSettings* settings);
void Delete(ScriptString* identifier);
void Rename(Vx2ScriptSettings* settings, Vx2ScriptSettings* newSettings);
ScriptArrayOf<ScriptString*>* GetFiles(Vx2ScriptSettings* settings);
ScriptArrayOf<ScriptString*>* GetFiles(Vx2ScriptSettings* settings, ScriptString* extension);
ScriptArrayOf<ScriptString*>* GetFolders(Vx2ScriptSettings* settings);
ScriptArrayOf<ScriptString*>* GetTags(Vx2ScriptSettings* settings);
void DeleteFile(Vx2ScriptSettings* settings);
void CreateFolder(ScriptString* path);
void MoveFile(Vx2ScriptSettings* settings, Vx2ScriptSettings* newSettings);
bool CheckForTagInBytes(ScriptString* tag, ScriptArrayOf<uint8_t>* bytes);
} // namespace Vx2ScriptFile

namespace Vx2ScriptDetail
{
[[noreturn]] void RaiseNullReference();
[[noreturn]] void RaiseInvalidCast(const ScriptObject* value, ScriptClass* target);
ScriptClass* ObjectArrayClass(int rank);

// A dynamically typed element as a `E`.
template<class E>
E FromObject(ScriptObject* o)
{
    if constexpr (std::is_same_v<E, ScriptString*>)
        return static_cast<ScriptString*>(ScriptCastChecked(o, ScriptGetCorlib().stringClass));
    else
    {
        if (o == nullptr)
            RaiseNullReference();
        ScriptClass* klass = Vx2ScriptElement<E>::Class();
        if (o->klass != klass)
            RaiseInvalidCast(o, klass);
        E e;
        std::memcpy(static_cast<void*>(&e), ScriptObjectUnbox(o), sizeof(E));
        return e;
    }
}

// The stored value when it is of the class asked for; any other kind raises
// the null-reference error.
template<class C>
C* StoredAs(ScriptObject* stored, ScriptClass* klass)
{
    if (stored == nullptr || stored->klass != klass)
        RaiseNullReference();
    return static_cast<C*>(stored);
}
} // namespace Vx2ScriptDetail

template<class E>
E Vx2ScriptData::Load(ScriptString* tag)
{
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return E{};
    return Vx2ScriptDetail::FromObject<E>(stored);
}

template<class E>
ScriptArrayOf<E>* Vx2ScriptData::LoadArray(ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    auto* from = StoredAs<ScriptArrayOf<ScriptObject*>>(stored, ObjectArrayClass(1));
    ScriptArray* a = ScriptArrayNew(Vx2ScriptElement<E>::Class(), intptr_t(ScriptArrayLength(from)));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded values do not fit into an array");
    for (uintptr_t i = 0; i < ScriptArrayLength(from); ++i)
        StoreElement(ScriptArrayElementAddress(a, i, sizeof(E)), FromObject<E>(from->Data()[i]));
    return static_cast<ScriptArrayOf<E>*>(a);
}

template<class E>
ScriptArray2DOf<E>* Vx2ScriptData::Load2DArray(ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    auto* from = StoredAs<ScriptArray>(stored, ObjectArrayClass(2));
    const int32_t length0 = int32_t(ScriptArrayGetDimensionLength(from, 0));
    const int32_t length1 = int32_t(ScriptArrayGetDimensionLength(from, 1));
    ScriptArray* a = ScriptArrayNew2D(Vx2ScriptElement<E>::Class(), length0, length1);
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded values do not fit into an array");
    for (int32_t i = 0; i < length0; ++i)
        for (int32_t j = 0; j < length1; ++j)
            StoreElement(ScriptArray2DAt(a, i, j), FromObject<E>(ElementAt<ScriptObject*>(ScriptArray2DAt(from, i, j))));
    return static_cast<ScriptArray2DOf<E>*>(a);
}

template<class E>
ScriptListOf<E>* Vx2ScriptData::LoadList(ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    auto* from = StoredAs<ScriptListOf<ScriptObject*>>(stored, ScriptGetGenericListClass(ScriptGetCorlib().objectClass));
    // Straight into a managed array: the collector sees no native buffer.
    ScriptArray* a = ScriptArrayNew(Vx2ScriptElement<E>::Class(), intptr_t(from->_size));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded values do not fit into an array");
    for (int32_t i = 0; i < from->_size; ++i)
        StoreElement(ScriptArrayElementAddress(a, uintptr_t(i), sizeof(E)), FromObject<E>(from->Items()->Data()[i]));
    auto* list = NewCollection<ScriptListOf<E>>(ScriptGetGenericListClass(Vx2ScriptElement<E>::Class()));
    list->_items = a;
    list->_size = from->_size;
    return list;
}

template<class E>
ScriptHashSetOf<E>* Vx2ScriptData::LoadHashSet(ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    auto* from = StoredAs<ScriptHashSetOf<ScriptObject*>>(stored, ScriptGetGenericHashSetClass(ScriptGetCorlib().objectClass));
    auto* set = NewCollection<ScriptHashSetOf<E>>(ScriptGetGenericHashSetClass(Vx2ScriptElement<E>::Class()));
    for (int32_t e = ScriptHashedNextEntry(from, 0); e >= 0; e = ScriptHashedNextEntry(from, e + 1))
    {
        E item = FromObject<E>(ElementAt<ScriptObject*>(ScriptHashedKeyAt(from, e)));
        ScriptHashedAdd(set, &item, nullptr, true);
    }
    return set;
}

template<class E>
ScriptQueueOf<E>* Vx2ScriptData::LoadQueue(ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    auto* from = StoredAs<ScriptQueueOf<ScriptObject*>>(stored, ScriptGetGenericQueueClass(ScriptGetCorlib().objectClass));
    auto* q = NewCollection<ScriptQueueOf<E>>(ScriptGetGenericQueueClass(Vx2ScriptElement<E>::Class()));
    for (int32_t i = 0; i < from->_size; ++i)
    {
        E item = FromObject<E>(ElementAt<ScriptObject*>(ScriptQueueAt(from, i)));
        if (!ScriptQueueEnqueue(q, &item))
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded queue could not grow");
    }
    return q;
}

template<class E>
ScriptStackOf<E>* Vx2ScriptData::LoadStack(ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    auto* from = StoredAs<ScriptStackOf<ScriptObject*>>(stored, ScriptGetGenericStackClass(ScriptGetCorlib().objectClass));
    auto* s = NewCollection<ScriptStackOf<E>>(ScriptGetGenericStackClass(Vx2ScriptElement<E>::Class()));
    // Bottom first, so the top stays on top.
    for (int32_t i = 0; i < from->_size; ++i)
    {
        E item = FromObject<E>(ElementAt<ScriptObject*>(ScriptStackAt(from, i)));
        if (!ScriptStackPush(s, &item))
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded stack could not grow");
    }
    return s;
}

template<class K, class V>
ScriptDictionaryOf<K, V>* Vx2ScriptData::LoadDictionary(ScriptString* tag)
{
    using namespace Vx2ScriptDetail;
    ScriptObject* stored = nullptr;
    if (!Find(tag, stored))
        return nullptr;
    ScriptClass* objectClass = ScriptGetCorlib().objectClass;
    auto* from = StoredAs<ScriptDictionaryOf<ScriptObject*, ScriptObject*>>(stored, ScriptGetGenericDictionaryClass(objectClass, objectClass));
    auto* d = NewCollection<ScriptDictionaryOf<K, V>>(ScriptGetGenericDictionaryClass(Vx2ScriptElement<K>::Class(), Vx2ScriptElement<V>::Class()));
    for (int32_t e = ScriptHashedNextEntry(from, 0); e >= 0; e = ScriptHashedNextEntry(from, e + 1))
    {
        K k = FromObject<K>(ElementAt<ScriptObject*>(ScriptHashedKeyAt(from, e)));
        V v = FromObject<V>(ElementAt<ScriptObject*>(ScriptHashedValueAt(from, e)));
        if (!ScriptHashedAdd(d, &k, &v, false))
            ScriptRaiseCorlib("System", "ArgumentException", "An item with the same key has already been added.");
    }
    return d;
}
