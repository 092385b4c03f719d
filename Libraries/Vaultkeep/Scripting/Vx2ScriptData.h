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
    // A single value into `slot` (zero, or null, for a missing tag).
    void LoadValueAs(const Vx2ScriptElementType& element, ScriptString* tag, void* slot);
    // A new collection of the form; null for a missing tag.
    ScriptObject* LoadAs(const Vx2ScriptForm& form, ScriptString* tag);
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
} // namespace Vx2ScriptDetail

template<class E>
E Vx2ScriptData::Load(ScriptString* tag)
{
    E e{};
    LoadValueAs(Vx2ScriptElementTypeOf<E>(), tag, &e);
    return e;
}
template<class E>
ScriptArrayOf<E>* Vx2ScriptData::LoadArray(ScriptString* tag)
{
    return static_cast<ScriptArrayOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptArrayOf<E>*>(), tag));
}
template<class E>
ScriptArray2DOf<E>* Vx2ScriptData::Load2DArray(ScriptString* tag)
{
    return static_cast<ScriptArray2DOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptArray2DOf<E>*>(), tag));
}
template<class E>
ScriptListOf<E>* Vx2ScriptData::LoadList(ScriptString* tag)
{
    return static_cast<ScriptListOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptListOf<E>*>(), tag));
}
template<class E>
ScriptHashSetOf<E>* Vx2ScriptData::LoadHashSet(ScriptString* tag)
{
    return static_cast<ScriptHashSetOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptHashSetOf<E>*>(), tag));
}
template<class E>
ScriptQueueOf<E>* Vx2ScriptData::LoadQueue(ScriptString* tag)
{
    return static_cast<ScriptQueueOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptQueueOf<E>*>(), tag));
}
template<class E>
ScriptStackOf<E>* Vx2ScriptData::LoadStack(ScriptString* tag)
{
    return static_cast<ScriptStackOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptStackOf<E>*>(), tag));
}
template<class K, class V>
ScriptDictionaryOf<K, V>* Vx2ScriptData::LoadDictionary(ScriptString* tag)
{
    return static_cast<ScriptDictionaryOf<K, V>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptDictionaryOf<K, V>*>(), tag));
}
