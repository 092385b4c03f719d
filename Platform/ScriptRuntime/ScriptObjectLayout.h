#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Layout of managed objects on the collected heap. Code outside this layer
// reaches object memory only through these types and accessors; every size
// and offset follows from the real pointer width.

struct ScriptClass;

// Every managed object starts with this header; fields follow it, and field
// offsets count from the object start.
struct ScriptObject
{
    ScriptClass* klass;
    uintptr_t monitor;
};
constexpr size_t kObjectHeaderSize = sizeof(ScriptObject);

// A string: header, length in UTF-16 units, the units, a terminating zero.
struct ScriptString : ScriptObject
{
    int32_t length;
};
constexpr size_t kStringCharsOffset = kObjectHeaderSize + sizeof(int32_t);

inline int32_t ScriptStringLength(const ScriptString* s) { return s ? s->length : 0; }
inline char16_t* ScriptStringChars(ScriptString* s)
{
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(s) + kStringCharsOffset);
}
inline const char16_t* ScriptStringChars(const ScriptString* s)
{
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(s) + kStringCharsOffset);
}
// The string's units as a native string; a null string gives an empty one.
inline std::u16string ScriptStringToUtf16(const ScriptString* s)
{
    return s != nullptr ? std::u16string(ScriptStringChars(s), size_t(s->length)) : std::u16string();
}

// A one-dimensional array: header, bounds (always null here), length, then
// the elements packed from kArrayDataOffset.
struct ScriptArray : ScriptObject
{
    void* bounds;
    uintptr_t length;
};
constexpr size_t kArrayDataOffset = sizeof(ScriptArray);

inline uintptr_t ScriptArrayLength(const ScriptArray* a) { return a ? a->length : 0; }
inline char* ScriptArrayData(ScriptArray* a) { return reinterpret_cast<char*>(a) + kArrayDataOffset; }

// Typed views for script code: E is the element as stored (a value type, or a
// pointer for reference elements).
template<class E>
struct ScriptArrayOf : ScriptArray
{
    E* Data() { return reinterpret_cast<E*>(ScriptArrayData(this)); }
};

// A boxed value: the header, then the value.
inline void* ScriptObjectUnbox(ScriptObject* o) { return reinterpret_cast<char*>(o) + kObjectHeaderSize; }

// System.Collections.Generic.List`1: the items array, the count and the
// version counter, in this order after the header.
struct ScriptList : ScriptObject
{
    ScriptArray* _items;
    int32_t _size;
    int32_t _version;
};
template<class E>
struct ScriptListOf : ScriptList
{
    ScriptArrayOf<E>* Items() { return static_cast<ScriptArrayOf<E>*>(_items); }
};

// The identity of a script-visible engine object inside its wrapper: the
// engine writes both when it binds the wrapper and clears the pointer when
// the native object is destroyed.
struct ScriptReferenceData
{
    int32_t instanceID;
    void* cachedPtr;
};

// Base layout of the wrapper class of engine objects.
struct ScriptEngineObject : ScriptObject
{
    ScriptReferenceData m_TevloRuntimeReferenceData;
};

// System.Exception.
struct ScriptExceptionObject : ScriptObject
{
    ScriptString* _message;
    ScriptExceptionObject* _innerException;
    ScriptString* _stackTraceString;
    int32_t _HResult;
};

// System.Type: the reflection object of one class.
struct ScriptTypeObject : ScriptObject
{
    void* _impl;
};

// System.Delegate and System.MulticastDelegate. `_method` is the target's
// method record; `_prev` chains the earlier delegates of a combination.
struct ScriptDelegate : ScriptObject
{
    ScriptObject* _target;
    void* _method;
};
struct ScriptMulticastDelegate : ScriptDelegate
{
    ScriptMulticastDelegate* _prev;
};
