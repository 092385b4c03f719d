#pragma once
#include <cstring>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>
#include "Libraries/Vaultkeep/Vx2.h"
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

// ---- Element conversion between what a managed array holds and the
// library's native value.
template<class E, class = void>
struct Vx2ScriptElement;

template<class E>
struct Vx2ScriptElement<E, std::enable_if_t<std::is_arithmetic_v<E> || std::is_same_v<E, char16_t>>>
{
    using Native = E;
    static Native ToNative(const E& e) { return e; }
    static E FromNative(const Native& n) { return n; }
    static ScriptClass* Class() { return ScriptTypeOf<E>::Resolve(); }
};

template<>
struct Vx2ScriptElement<ScriptString*>
{
    using Native = std::string;
    static Native ToNative(ScriptString* e)
    {
        // A null string is stored as the empty one.
        return e != nullptr ? std::string(ScriptStringToUtf8(e).c_str()) : std::string();
    }
    static ScriptString* FromNative(const Native& n) { return ScriptStringNewWithLength(n.data(), n.size()); }
    static ScriptClass* Class() { return ScriptGetCorlib().stringClass; }
};

// The engine value types lie exactly like the native maths records.
template<class E, class N>
struct Vx2ScriptSameLayout
{
    static_assert(sizeof(E) == sizeof(N), "script and native records differ");
    using Native = N;
    static Native ToNative(const E& e)
    {
        Native n;
        std::memcpy(static_cast<void*>(&n), &e, sizeof(n));
        return n;
    }
    static E FromNative(const Native& n)
    {
        E e;
        std::memcpy(static_cast<void*>(&e), &n, sizeof(e));
        return e;
    }
    static ScriptClass* Class() { return ScriptTypeOf<E>::Resolve(); }
};
template<> struct Vx2ScriptElement<TevloEngine::Vector2> : Vx2ScriptSameLayout<TevloEngine::Vector2, Vector2f> {};
template<> struct Vx2ScriptElement<TevloEngine::Vector3> : Vx2ScriptSameLayout<TevloEngine::Vector3, Vector3f> {};
template<> struct Vx2ScriptElement<TevloEngine::Vector4> : Vx2ScriptSameLayout<TevloEngine::Vector4, Vector4f> {};
template<> struct Vx2ScriptElement<TevloEngine::Quaternion> : Vx2ScriptSameLayout<TevloEngine::Quaternion, Quaternionf> {};
template<> struct Vx2ScriptElement<TevloEngine::Color> : Vx2ScriptSameLayout<TevloEngine::Color, ColorRGBAf> {};
template<> struct Vx2ScriptElement<TevloEngine::Color32> : Vx2ScriptSameLayout<TevloEngine::Color32, ColorRGBA32> {};
template<> struct Vx2ScriptElement<TevloEngine::Rect> : Vx2ScriptSameLayout<TevloEngine::Rect, Rectf> {};
template<> struct Vx2ScriptElement<TevloEngine::Bounds> : Vx2ScriptSameLayout<TevloEngine::Bounds, AABB> {};
template<> struct Vx2ScriptElement<TevloEngine::Matrix4x4> : Vx2ScriptSameLayout<TevloEngine::Matrix4x4, Matrix4x4f> {};

namespace Vx2ScriptDetail
{
template<class E>
using NativeOf = typename Vx2ScriptElement<E>::Native;

// The managed element at `slot` (as an array or collection stores it).
template<class E>
E ElementAt(const void* slot)
{
    E e;
    std::memcpy(&e, slot, sizeof(E));
    return e;
}
template<class E>
void StoreElement(void* slot, const E& e)
{
    std::memcpy(slot, &e, sizeof(E));
}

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

// Loads keep the stored order; repeated keys are left for the script
// collection to refuse.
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

// The managed forms of loaded native values.
template<class E>
ScriptArrayOf<E>* ArrayFromNative(const std::vector<NativeOf<E>>& native)
{
    return static_cast<ScriptArrayOf<E>*>(ToArray<E>(native));
}

template<class E>
ScriptArray2DOf<E>* Array2DFromNative(const Vx2Array2D<NativeOf<E>>& native)
{
    ScriptArray* a = ScriptArrayNew2D(Vx2ScriptElement<E>::Class(), native.length0, native.length1);
    if (a == nullptr || ScriptArrayLength(a) != native.elements.size())
        Vx2RaiseError(kVx2InvalidData);
    E* data = reinterpret_cast<E*>(ScriptArrayData(a));
    for (size_t i = 0; i < native.elements.size(); ++i)
        data[i] = Vx2ScriptElement<E>::FromNative(native.elements[i]);
    return static_cast<ScriptArray2DOf<E>*>(a);
}

template<class E>
ScriptListOf<E>* ListFromNative(const std::vector<NativeOf<E>>& native)
{
    auto* list = NewCollection<ScriptListOf<E>>(ScriptGetGenericListClass(Vx2ScriptElement<E>::Class()));
    list->_items = ToArray<E>(native);
    list->_size = int32_t(native.size());
    return list;
}

template<class E>
ScriptHashSetOf<E>* HashSetFromNative(const OrderedValues<NativeOf<E>>& native)
{
    auto* set = NewCollection<ScriptHashSetOf<E>>(ScriptGetGenericHashSetClass(Vx2ScriptElement<E>::Class()));
    for (const auto& n : native.items)
    {
        E e = Vx2ScriptElement<E>::FromNative(n);
        ScriptHashedAdd(set, &e, nullptr, true);
    }
    return set;
}

template<class E>
ScriptQueueOf<E>* QueueFromNative(const std::deque<NativeOf<E>>& native)
{
    auto* q = NewCollection<ScriptQueueOf<E>>(ScriptGetGenericQueueClass(Vx2ScriptElement<E>::Class()));
    for (const auto& n : native)
    {
        E e = Vx2ScriptElement<E>::FromNative(n);
        if (!ScriptQueueEnqueue(q, &e))
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded queue could not grow");
    }
    return q;
}

template<class E>
ScriptStackOf<E>* StackFromNative(const std::vector<NativeOf<E>>& native)
{
    auto* s = NewCollection<ScriptStackOf<E>>(ScriptGetGenericStackClass(Vx2ScriptElement<E>::Class()));
    for (const auto& n : native)
    {
        E e = Vx2ScriptElement<E>::FromNative(n);
        if (!ScriptStackPush(s, &e))
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the loaded stack could not grow");
    }
    return s;
}

template<class K, class V>
ScriptDictionaryOf<K, V>* DictionaryFromNative(const OrderedPairs<NativeOf<K>, NativeOf<V>>& native)
{
    auto* d = NewCollection<ScriptDictionaryOf<K, V>>(
        ScriptGetGenericDictionaryClass(Vx2ScriptElement<K>::Class(), Vx2ScriptElement<V>::Class()));
    for (const auto& [nk, nv] : native.items)
    {
        K k = Vx2ScriptElement<K>::FromNative(nk);
        V v = Vx2ScriptElement<V>::FromNative(nv);
        // A stored dictionary that repeats a key fails as the dictionary's add does.
        if (!ScriptHashedAdd(d, &k, &v, false))
            ScriptRaiseCorlib("System", "ArgumentException", "An item with the same key has already been added.");
    }
    return d;
}
} // namespace Vx2ScriptDetail

struct Vx2ScriptData;

namespace Vx2
{
// ---- Saving (each replaces the value under the identifier's tag and keeps
// every other tag of the target).

template<class E>
void Save(E value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    Vx2Check(Save(Vx2ScriptElement<E>::ToNative(value), Vx2ScriptIdentifier(identifier), settings.get()));
}

template<class E>
void Save(ScriptArrayOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    Vx2Check(SaveArray(Vx2ScriptDetail::FromArray<E>(ScriptNullCheck(value)), id, settings.get()));
}

template<class E>
void Save2DArray(ScriptArray2DOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    ScriptNullCheck(value);
    Vx2Array2D<Vx2ScriptDetail::NativeOf<E>> native;
    native.length0 = int32_t(ScriptArrayGetDimensionLength(value, 0));
    native.length1 = int32_t(ScriptArrayGetDimensionLength(value, 1));
    native.elements = Vx2ScriptDetail::FromArray<E>(value);
    Vx2Check(Save2DArray(native, id, settings.get()));
}
template<class E>
void Save(ScriptArray2DOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    Save2DArray(value, identifier, settings);
}

template<class E>
void Save(ScriptListOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    ScriptNullCheck(value);
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    native.reserve(size_t(value->_size));
    for (int32_t i = 0; i < value->_size; ++i)
        native.push_back(Vx2ScriptElement<E>::ToNative(value->Items()->Data()[i]));
    Vx2Check(SaveList(native, id, settings.get()));
}

template<class E>
void Save(ScriptHashSetOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    ScriptNullCheck(value);
    // In the set's enumeration order.
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    for (int32_t e = ScriptHashedNextEntry(value, 0); e >= 0; e = ScriptHashedNextEntry(value, e + 1))
        native.push_back(Vx2ScriptElement<E>::ToNative(Vx2ScriptDetail::ElementAt<E>(ScriptHashedKeyAt(value, e))));
    Vx2Check(SaveHashSet(native, id, settings.get()));
}

template<class E>
void Save(ScriptQueueOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    ScriptNullCheck(value);
    std::deque<Vx2ScriptDetail::NativeOf<E>> native;
    for (int32_t i = 0; i < value->_size; ++i)
        native.push_back(Vx2ScriptElement<E>::ToNative(Vx2ScriptDetail::ElementAt<E>(ScriptQueueAt(value, i))));
    Vx2Check(SaveQueue(native, id, settings.get()));
}

template<class E>
void Save(ScriptStackOf<E>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    ScriptNullCheck(value);
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    for (int32_t i = 0; i < value->_size; ++i)
        native.push_back(Vx2ScriptElement<E>::ToNative(Vx2ScriptDetail::ElementAt<E>(ScriptStackAt(value, i))));
    Vx2Check(SaveStack(native, id, settings.get()));
}

template<class K, class V>
void Save(ScriptDictionaryOf<K, V>* value, ScriptString* identifier, Vx2SettingsArg settings = {})
{
    const std::string id = Vx2ScriptIdentifier(identifier);
    ScriptNullCheck(value);
    Vx2ScriptDetail::OrderedPairs<Vx2ScriptDetail::NativeOf<K>, Vx2ScriptDetail::NativeOf<V>> native;
    for (int32_t e = ScriptHashedNextEntry(value, 0); e >= 0; e = ScriptHashedNextEntry(value, e + 1))
        native.items.emplace_back(Vx2ScriptElement<K>::ToNative(Vx2ScriptDetail::ElementAt<K>(ScriptHashedKeyAt(value, e))),
            Vx2ScriptElement<V>::ToNative(Vx2ScriptDetail::ElementAt<V>(ScriptHashedValueAt(value, e))));
    Vx2Check(SaveDictionary(native, id, settings.get()));
}

// ---- Loading (the value stored under the identifier's tag).

template<class E>
E Load(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    Vx2ScriptDetail::NativeOf<E> native{};
    Vx2Check(Load(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptElement<E>::FromNative(native);
}

template<class E>
ScriptArrayOf<E>* LoadArray(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2Check(LoadArray(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptDetail::ArrayFromNative<E>(native);
}

template<class E>
ScriptArray2DOf<E>* Load2DArray(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    Vx2Array2D<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2Check(Load2DArray(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptDetail::Array2DFromNative<E>(native);
}

template<class E>
ScriptListOf<E>* LoadList(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2Check(LoadList(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptDetail::ListFromNative<E>(native);
}

template<class E>
ScriptHashSetOf<E>* LoadHashSet(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    Vx2ScriptDetail::OrderedValues<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2Check(LoadHashSet(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptDetail::HashSetFromNative<E>(native);
}

template<class E>
ScriptQueueOf<E>* LoadQueue(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    std::deque<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2Check(LoadQueue(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptDetail::QueueFromNative<E>(native);
}

template<class E>
ScriptStackOf<E>* LoadStack(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    std::vector<Vx2ScriptDetail::NativeOf<E>> native;
    Vx2Check(LoadStack(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptDetail::StackFromNative<E>(native);
}

template<class K, class V>
ScriptDictionaryOf<K, V>* LoadDictionary(ScriptString* identifier, Vx2SettingsArg settings = {})
{
    Vx2ScriptDetail::OrderedPairs<Vx2ScriptDetail::NativeOf<K>, Vx2ScriptDetail::NativeOf<V>> native;
    Vx2Check(LoadDictionary(Vx2ScriptIdentifier(identifier), native, settings.get()));
    return Vx2ScriptDetail::DictionaryFromNative<K, V>(native);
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
