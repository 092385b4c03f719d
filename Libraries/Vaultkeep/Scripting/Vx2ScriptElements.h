#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Collections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Maths/MathTypes.h"

// The element types of the library's script collections, and the collection
// kinds over them, reached at run time without their C++ types: one table
// of functions per element type, one body per kind. The generic script
// methods pick the table from the type argument's class, so no kind is
// compiled once per element (or per key and value) type.

// Element conversion between what a managed array holds and the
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
    std::memcpy(static_cast<void*>(&e), slot, sizeof(E));
    return e;
}
template<class E>
void StoreElement(void* slot, const E& e)
{
    std::memcpy(static_cast<void*>(slot), &e, sizeof(E));
}
} // namespace Vx2ScriptDetail

// The stored record of an engine object, taken from it before anything of a
// body is written, and how it is written.
struct Vx2ScriptCaptured
{
    std::shared_ptr<const void> record;
    void (*write)(Vx2Writer& writer, const void* record) = nullptr;
};

// One element type: its managed slot and the library's native value behind
// it. A slot is where an array or collection keeps the element: the value
// itself, or the reference for a string.
struct Vx2ScriptElementType
{
    ScriptClass* (*klass)();
    uint32_t size;
    // A managed reference, which travels as itself; a value travels by its
    // address, and boxed where an object is asked for.
    bool reference;
    // The registered serializer of the native value (looked up on each use,
    // as the registry may be filled again).
    const Vx2Type* (*serializer)();
    uint32_t minSize;
    // The element at `slot` written as its native value.
    void (*write)(Vx2Writer& writer, const void* slot);
    // One native value read and stored at `slot` as the element; false when
    // the read failed (the slot is then unchanged).
    bool (*read)(Vx2Reader& reader, void* slot);
    // The element as a method's parameter or result type.
    ScriptType (*scriptType)();
    // Engine assets and components only (null for the others): the record of
    // the object at `slot`, taken whole so that a null or destroyed object,
    // or one whose record cannot be taken, raises before any byte is written.
    Vx2ScriptCaptured (*capture)(const void* slot);
};

// The largest slot of any element type (a matrix).
constexpr size_t kVx2ScriptSlotSize = 64;

// Room for one element outside any collection, seen by the collector while
// it is on the stack.
struct Vx2ScriptSlot
{
    alignas(16) unsigned char bytes[kVx2ScriptSlotSize] = {};
};

namespace Vx2ScriptDetail
{
template<class E>
void WriteSlot(Vx2Writer& w, const void* slot)
{
    Vx2Serializer<NativeOf<E>>::Write(w, Vx2ScriptElement<E>::ToNative(ElementAt<E>(slot)));
}
template<class E>
bool ReadSlot(Vx2Reader& r, void* slot)
{
    NativeOf<E> native{};
    if (!Vx2Serializer<NativeOf<E>>::Read(r, native))
        return false;
    StoreElement(slot, Vx2ScriptElement<E>::FromNative(native));
    return true;
}
} // namespace Vx2ScriptDetail

template<class E>
const Vx2ScriptElementType& Vx2ScriptElementTypeOf()
{
    using N = Vx2ScriptDetail::NativeOf<E>;
    static_assert(sizeof(E) <= kVx2ScriptSlotSize, "an element larger than a slot");
    static constexpr Vx2ScriptElementType type = {&Vx2ScriptElement<E>::Class, uint32_t(sizeof(E)), std::is_pointer_v<E>,
        &Vx2TypeOf<N>, Vx2Serializer<N>::kMinSize, &Vx2ScriptDetail::WriteSlot<E>, &Vx2ScriptDetail::ReadSlot<E>, &ScriptMakeType<E>,
        nullptr};
    return type;
}

// Which element types a type argument may name: a single value may be any
// of them; the collections hold the same but bool (a native bool sequence
// is no sequence of bools); a dictionary's keys are the numbers, characters
// and strings (records make poor keys).
enum class Vx2ScriptElements
{
    kValues,
    kCollectionElements,
    kDictionaryKeys,
};
// The table of the element whose class is `klass`; null when none of the
// set is.
const Vx2ScriptElementType* Vx2ScriptElementTypeFor(const ScriptClass* klass, Vx2ScriptElements set);

// Every element type with the short name its basic read carries ("int" for
// Read_int, "Vector3" for Read_Vector3), in the order of the table above.
// Engine assets and components are not among them: their writes and reads
// by name take and fill objects (Vx2ScriptRecords.h).
struct Vx2ScriptNamedElement
{
    const Vx2ScriptElementType* type;
    const char* name;
};
const Vx2ScriptNamedElement* Vx2ScriptNamedElements(size_t& count);

// How the elements are held, and so how they are stored.
enum class Vx2ScriptKind
{
    kValue,
    kArray,
    kArray2D,
    kList,
    kHashSet,
    kQueue,
    kStack,
    kDictionary,
};

// The managed form of each kind, from its C++ type (for the library's own
// C++ callers, which name the type).
template<class V>
struct Vx2ScriptShape
{
    static constexpr Vx2ScriptKind kind = Vx2ScriptKind::kValue;
    using Element = V;
    static const Vx2ScriptElementType* Key() { return nullptr; }
};
template<Vx2ScriptKind K, class E>
struct Vx2ScriptShapeOf
{
    static constexpr Vx2ScriptKind kind = K;
    using Element = E;
    static const Vx2ScriptElementType* Key() { return nullptr; }
};
template<class E> struct Vx2ScriptShape<ScriptArrayOf<E>*> : Vx2ScriptShapeOf<Vx2ScriptKind::kArray, E> {};
template<class E> struct Vx2ScriptShape<ScriptArray2DOf<E>*> : Vx2ScriptShapeOf<Vx2ScriptKind::kArray2D, E> {};
template<class E> struct Vx2ScriptShape<ScriptListOf<E>*> : Vx2ScriptShapeOf<Vx2ScriptKind::kList, E> {};
template<class E> struct Vx2ScriptShape<ScriptHashSetOf<E>*> : Vx2ScriptShapeOf<Vx2ScriptKind::kHashSet, E> {};
template<class E> struct Vx2ScriptShape<ScriptQueueOf<E>*> : Vx2ScriptShapeOf<Vx2ScriptKind::kQueue, E> {};
template<class E> struct Vx2ScriptShape<ScriptStackOf<E>*> : Vx2ScriptShapeOf<Vx2ScriptKind::kStack, E> {};
template<class K, class V>
struct Vx2ScriptShape<ScriptDictionaryOf<K, V>*>
{
    static constexpr Vx2ScriptKind kind = Vx2ScriptKind::kDictionary;
    using Element = V;
    static const Vx2ScriptElementType* Key() { return &Vx2ScriptElementTypeOf<K>(); }
};

// What a save or upload writes: the value's element type (a dictionary's
// value type), the key type of a dictionary, and where the elements are.
struct Vx2ScriptForm
{
    Vx2ScriptKind kind = Vx2ScriptKind::kValue;
    const Vx2ScriptElementType* element = nullptr;
    const Vx2ScriptElementType* key = nullptr;
};

// A managed value or collection ready to be written: its slots in the order
// they are stored (a dictionary's keys beside its values).
struct Vx2ScriptWritten
{
    Vx2ScriptForm of;
    std::vector<const void*> slots;
    std::vector<const void*> keySlots;
    // Beside `slots`, when the element is an engine object: what is written
    // in its place.
    std::vector<Vx2ScriptCaptured> captured;
    int32_t length0 = 0;
    int32_t length1 = 0;
};
// A value's slot (kValue) or a collection (null is the runtime's
// null-reference error) as it will be written; an engine object's record is
// taken here, so every error of taking it comes before the first byte.
Vx2ScriptWritten Vx2ScriptGather(const Vx2ScriptForm& of, const void* value);
// One tagged entry of it, framed as the library frames its own: its header
// names the serializers of its element types, or those given.
void Vx2ScriptWriteTagged(Vx2Writer& writer, const std::string& tag, const Vx2ScriptWritten& written);
void Vx2ScriptWriteTagged(Vx2Writer& writer, const std::string& tag, const Vx2ScriptWritten& written, const Vx2Type* valueType,
    const Vx2Type* keyType);
// Its body alone, as the bytes between an entry's header and terminator
// hold it unencrypted.
void Vx2ScriptWritePlainBody(Vx2Writer& writer, const Vx2ScriptWritten& written);
// The collection key a header of the kind carries.
Vx2Keys::Key Vx2ScriptCollectionKey(Vx2ScriptKind kind);

// What a load made of the stored elements. Nothing is raised while the
// library reads: a collection that could not be made or grown is noted, the
// read goes on, and Take raises the library's error first, then the note.
struct Vx2ScriptLoaded
{
    enum Problem
    {
        kNone,
        kArrayMemory,
        kCollectionMemory,
        kQueueMemory,
        kStackMemory,
        kBadShape,
        kRepeatedKey,
    };
    ScriptObject* collection = nullptr;
    Problem problem = kNone;

    void Note(Problem p)
    {
        if (problem == kNone)
            problem = p;
    }
    ScriptObject* Take(Vx2Error error) const;
};
// The tagged entry of a collection kind read into a new managed collection.
Vx2Error Vx2ScriptReadTagged(Vx2Reader& reader, const std::string& tag, const Vx2ScriptForm& of, Vx2ScriptLoaded& loaded);
// A single value's entry read into `slot`.
Vx2Error Vx2ScriptReadValue(Vx2Reader& reader, const std::string& tag, const Vx2ScriptElementType& element, void* slot);
// The unencrypted body of a collection kind at the reader's position read
// into a new managed collection (the reader's status says how it went).
void Vx2ScriptReadPlainBody(Vx2Reader& reader, const Vx2ScriptForm& of, Vx2ScriptLoaded& loaded);

// A slot's element as the runtime returns an object: a reference as
// itself, a value boxed.
ScriptObject* Vx2ScriptBoxSlot(const Vx2ScriptElementType& element, const void* slot);
