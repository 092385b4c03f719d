/*
 * Wraps the script runtime's allocation and hashed-collection calls in typed templates. The New
 * functions find the class from the template argument and raise when the runtime gives back null,
 * so callers can use the result unchecked. The list functions work straight on the managed list's
 * own fields, while the dictionary ones hand the runtime the address of a local key.
 */
#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// Small helpers the text library's script code shares: making objects,
// lists and dictionaries of its own classes, raising on exhaustion as the
// runtime's `new` does.
namespace Glyx
{
template<class T>
T* NewObject()
{
    // No Construct is called here, so a caller whose type needs one runs it on the result.
    auto* o = static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
    if (o == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the object could not be made");
    return o;
}

template<class E>
ScriptArrayOf<E>* NewArray(int64_t length)
{
    // The length is 64-bit so that a computed count reaches this check before it is narrowed to
    // the array's range.
    if (length < 0 || length > INT32_MAX)
        ScriptRaiseCorlib("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    auto* a = static_cast<ScriptArrayOf<E>*>(ScriptArrayNew(ScriptTypeOf<E>::Resolve(), intptr_t(length)));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the array could not be made");
    return a;
}

// Reference elements only.
template<class T>
ScriptListOf<T*>* NewList()
{
    auto* list = static_cast<ScriptListOf<T*>*>(ScriptCollectionNew(ScriptTypeOf<ScriptListOf<T*>*>::Resolve()));
    if (list == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the list could not be made");
    return list;
}

template<class T>
void ListAdd(ScriptListOf<T*>* list, T* item)
{
    ScriptNullCheck(list);
    uintptr_t capacity = ScriptArrayLength(list->_items);
    if (uintptr_t(list->_size) >= capacity)
    {
        // Half of INT32_MAX is the limit because the next step doubles the capacity; growth from
        // empty runs 4, 8, 16.
        if (capacity >= uintptr_t(INT32_MAX / 2))
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the list cannot grow any further");
        auto* grown = NewArray<T*>(int64_t(capacity < 4 ? 4 : capacity * 2));
        for (int32_t i = 0; i < list->_size; ++i)
            grown->Data()[i] = list->Items()->Data()[i];
        // The new array goes in only once it is filled, so a raise while allocating leaves the
        // list as it was.
        list->_items = grown;
    }
    list->Items()->Data()[list->_size] = item;
    ++list->_size;
    // The managed list's enumerators compare this number to notice a change during a loop.
    ++list->_version;
}

template<class T>
T* ListAt(ScriptListOf<T*>* list, int32_t index)
{
    ScriptNullCheck(list);
    if (index < 0 || index >= list->_size)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException",
            "Index was out of range. Must be non-negative and less than the size of the collection.");
    return list->Items()->Data()[index];
}

template<class V>
ScriptDictionaryOf<int32_t, V*>* NewIntDictionary()
{
    auto* d = static_cast<ScriptDictionaryOf<int32_t, V*>*>(
        ScriptCollectionNew(ScriptTypeOf<ScriptDictionaryOf<int32_t, V*>*>::Resolve()));
    if (d == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the dictionary could not be made");
    return d;
}

template<class V>
V* IntDictionaryFind(ScriptDictionaryOf<int32_t, V*>* d, int32_t key)
{
    // A null dictionary counts as an empty one here, whereas IntDictionaryContains and
    // IntDictionaryTryAdd null-check theirs.
    if (d == nullptr)
        return nullptr;
    int32_t entry = ScriptHashedFind(d, &key);
    // Null means an absent key or a stored null; IntDictionaryContains tells the two apart.
    return entry >= 0 ? *static_cast<V**>(ScriptHashedValueAt(d, entry)) : nullptr;
}

template<class V>
bool IntDictionaryContains(ScriptDictionaryOf<int32_t, V*>* d, int32_t key)
{
    return ScriptHashedFind(ScriptNullCheck(d), &key) >= 0;
}

// Adds when the key is absent; false (and nothing changed) when present.
template<class V>
bool IntDictionaryTryAdd(ScriptDictionaryOf<int32_t, V*>* d, int32_t key, V* value)
{
    return ScriptHashedAdd(ScriptNullCheck(d), &key, &value, false);
}
} // namespace Glyx
