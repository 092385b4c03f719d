#pragma once
#include <cstring>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptElements.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptSettings.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// The save-data library as script code calls it: the same entry points as
// the native `Vx2` functions, over managed values (strings, arrays, lists,
// sets, queues, stacks, dictionaries and two-dimensional arrays of the
// element types the library stores). Each also takes a managed `Vx2Settings`
// as its last argument: the call then works on a copy of it with the
// identifier parsed into it (Vx2ScriptSettings.h). A failure becomes the
// runtime exception of its kind, raised into the calling script:
//   invalid data        Vx2InvalidDataException (fixed message)
//   missing data        System.IO.FileNotFoundException, after the library's
//                       "does not exist" line in the log
//   truncated data      System.IO.EndOfStreamException
//   other type stored   System.InvalidCastException
//   no serializer, bad  System.ArgumentException
//   argument
//   too long            System.OverflowException
//   file system         System.IO.IOException

// "Vaultkeep.dll": the library's own script classes (its exception). The
// registration also installs the library's start in the engine: a copy of
// the resource "Vx2/Vx2Init" (see Vx2MakeRegistrationObject).
ScriptImage* RegisterVaultkeepAssembly();

// The library's start in the engine: loads the prefab at
// kVx2RegistrationResource and makes a copy of it, whose components wake
// during the copy (the game's registration fills the type registry there)
// and remove the copy again when they start. Script code only: a missing
// prefab raises the engine's argument error of Instantiate.
TevloEngine::Object* Vx2MakeRegistrationObject();

// Raises the exception of `error` (which is not kVx2Ok).
[[noreturn]] void Vx2RaiseError(Vx2Error error);
inline void Vx2Check(Vx2Error error)
{
    if (error != kVx2Ok)
        Vx2RaiseError(error);
}

// An identifier from script code: null raises the runtime's null-reference
// error.
std::string Vx2ScriptIdentifier(const ScriptString* identifier);

namespace Vx2ScriptDetail
{
template<class E>
std::vector<NativeOf<E>> FromArray(ScriptArray* a)
{
    std::vector<NativeOf<E>> out;
    out.reserve(size_t(ScriptArrayLength(ScriptNullCheck(a))));
    const E* data = reinterpret_cast<const E*>(ScriptArrayData(a));
    for (uintptr_t i = 0; i < ScriptArrayLength(a); ++i)
        out.push_back(Vx2ScriptElement<E>::ToNative(data[i]));
    return out;
}

template<class E, class Container>
ScriptArray* ToArray(const Container& values)
{
    ScriptArray* a = ScriptArrayNew(Vx2ScriptElement<E>::Class(), intptr_t(values.size()));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded values do not fit into an array");
    E* data = reinterpret_cast<E*>(ScriptArrayData(a));
    size_t i = 0;
    for (const auto& v : values)
        data[i++] = Vx2ScriptElement<E>::FromNative(v);
    return a;
}

// Native collections that keep the stored order and take repeated keys
// (for comparing with the library's own saves).
template<class T>
struct OrderedValues
{
    using value_type = T;
    std::vector<T> items;
    void clear() { items.clear(); }
    void insert(T&& v) { items.push_back(std::move(v)); }
};
template<class K, class V>
struct OrderedPairs
{
    using key_type = K;
    using mapped_type = V;
    std::vector<std::pair<K, V>> items;
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    size_t size() const { return items.size(); }
    struct Inserted
    {
        bool second;
    };
    void clear() { items.clear(); }
    Inserted emplace(K&& k, V&& v)
    {
        items.emplace_back(std::move(k), std::move(v));
        return Inserted{true};
    }
};

template<class C>
C* NewCollection(ScriptClass* klass)
{
    ScriptObject* o = ScriptCollectionNew(klass);
    if (o == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded collection could not be made");
    return static_cast<C*>(o);
}

// The form of a C++ value or collection type.
template<class V>
Vx2ScriptForm FormOf()
{
    using S = Vx2ScriptShape<V>;
    return Vx2ScriptForm{S::kind, &Vx2ScriptElementTypeOf<typename S::Element>(), S::Key()};
}
} // namespace Vx2ScriptDetail

struct Vx2ScriptData;

namespace Vx2
{
// ---- Saving (each replaces the value under the identifier's tag and keeps
// every other tag of the target).

// A value of the form at `value` (a single value's slot, else the
// collection); a null collection is the runtime's null-reference error.
void SaveAs(const Vx2ScriptForm& form, const void* value, ScriptString* identifier, const Vx2SettingsArg& settings);

template<class E>
void Save(E value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<E>(), &value, identifier, settings);
}
template<class E>
void Save(ScriptArrayOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<ScriptArrayOf<E>*>(), value, identifier, settings);
}
template<class E>
void Save2DArray(ScriptArray2DOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<ScriptArray2DOf<E>*>(), value, identifier, settings);
}
template<class E>
void Save(ScriptArray2DOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    Save2DArray(value, identifier, settings);
}
template<class E>
void Save(ScriptListOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<ScriptListOf<E>*>(), value, identifier, settings);
}
// In the set's enumeration order.
template<class E>
void Save(ScriptHashSetOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<ScriptHashSetOf<E>*>(), value, identifier, settings);
}
template<class E>
void Save(ScriptQueueOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<ScriptQueueOf<E>*>(), value, identifier, settings);
}
template<class E>
void Save(ScriptStackOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<ScriptStackOf<E>*>(), value, identifier, settings);
}
template<class K, class V>
void Save(ScriptDictionaryOf<K, V>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    SaveAs(Vx2ScriptDetail::FormOf<ScriptDictionaryOf<K, V>*>(), value, identifier, settings);
}

// ---- Loading (the value stored under the identifier's tag).

// A single value into `slot`.
void LoadValueAs(const Vx2ScriptElementType& element, ScriptString* identifier, const Vx2SettingsArg& settings, void* slot);
// A new collection of the form.
ScriptObject* LoadAs(const Vx2ScriptForm& form, ScriptString* identifier, const Vx2SettingsArg& settings);

template<class E>
E Load(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    E e{};
    LoadValueAs(Vx2ScriptElementTypeOf<E>(), identifier, settings, &e);
    return e;
}
template<class E>
ScriptArrayOf<E>* LoadArray(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    return static_cast<ScriptArrayOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptArrayOf<E>*>(), identifier, settings));
}
template<class E>
ScriptArray2DOf<E>* Load2DArray(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    return static_cast<ScriptArray2DOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptArray2DOf<E>*>(), identifier, settings));
}
template<class E>
ScriptListOf<E>* LoadList(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    return static_cast<ScriptListOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptListOf<E>*>(), identifier, settings));
}
template<class E>
ScriptHashSetOf<E>* LoadHashSet(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    return static_cast<ScriptHashSetOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptHashSetOf<E>*>(), identifier, settings));
}
template<class E>
ScriptQueueOf<E>* LoadQueue(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    return static_cast<ScriptQueueOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptQueueOf<E>*>(), identifier, settings));
}
template<class E>
ScriptStackOf<E>* LoadStack(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    return static_cast<ScriptStackOf<E>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptStackOf<E>*>(), identifier, settings));
}
template<class K, class V>
ScriptDictionaryOf<K, V>* LoadDictionary(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    return static_cast<ScriptDictionaryOf<K, V>*>(LoadAs(Vx2ScriptDetail::FormOf<ScriptDictionaryOf<K, V>*>(), identifier, settings));
}

// ---- Untyped operations. The forms with settings work on a copy of them
// with the identifier parsed into it.
bool Exists(ScriptString* identifier, Vx2SettingsArg settings = {});
void Delete(ScriptString* identifier, Vx2SettingsArg settings = {});
// DeleteDefaultFolder() takes no arguments, so script code calls the
// native one: Vx2Check(Vx2::DeleteDefaultFolder()).
void Rename(ScriptString* identifier, ScriptString* newIdentifier, Vx2SettingsArg settings = {});
void SaveRaw(ScriptArrayOf<uint8_t>* bytes, ScriptString* identifier, Vx2SettingsArg settings = {});
void SaveRaw(ScriptString* text, ScriptString* identifier, Vx2SettingsArg settings = {});
void SaveRaw(TevloEngine::TextAsset* asset, ScriptString* identifier, Vx2SettingsArg settings = {});
void AppendRaw(ScriptArrayOf<uint8_t>* bytes, ScriptString* identifier, Vx2SettingsArg settings = {});
void AppendRaw(ScriptString* text, ScriptString* identifier, Vx2SettingsArg settings = {});
void AppendRaw(TevloEngine::TextAsset* asset, ScriptString* identifier, Vx2SettingsArg settings = {});
ScriptArrayOf<uint8_t>* LoadRaw(ScriptString* identifier, Vx2SettingsArg settings = {});
// Every tag of the target with its value (Vx2Data.loadedData).
Vx2ScriptData* LoadAll(ScriptString* identifier, Vx2SettingsArg settings = {});
// Records where each tag of the file starts, so that later loads jump there.
void CacheFile(ScriptString* identifier);
ScriptArrayOf<ScriptString*>* GetTags(ScriptString* identifier, Vx2SettingsArg settings = {});
ScriptArrayOf<ScriptString*>* GetFiles(ScriptString* identifier, Vx2SettingsArg settings = {});
// The files of the folder that match the pattern ('*' any run, '?' one
// character).
ScriptArrayOf<ScriptString*>* GetFiles(ScriptString* identifier, ScriptString* extension);
ScriptArrayOf<ScriptString*>* GetFolders(ScriptString* identifier, Vx2SettingsArg settings = {});
} // namespace Vx2

#include "Libraries/Vaultkeep/Scripting/Vx2ScriptData.h"
