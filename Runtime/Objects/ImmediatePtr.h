#pragma once
#include <cstdint>
#include "Runtime/Objects/BaseObject.h"

// One word holding either the pointer to a live object or, until its first
// use, the object's instance ID with bit 0 set (instance IDs are even, object
// storage is 16-byte aligned). Reading resolves the ID through the instance-ID
// map, loading the object when needed, and caches the pointer.
template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() = default;
    ImmediatePtr(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}

    void SetInstanceID(int instanceID)
    {
        m_Word = instanceID == 0 ? 0 : (uintptr_t(intptr_t(instanceID)) | 1u);
    }
    void SetObject(T* object) { m_Word = reinterpret_cast<uintptr_t>(object); }
    ImmediatePtr& operator=(T* object)
    {
        SetObject(object);
        return *this;
    }

    bool IsResolved() const { return (m_Word & 1u) == 0; }
    bool IsNull() const { return m_Word == 0; }

    int GetInstanceID() const
    {
        if (!IsResolved())
            return int(intptr_t(m_Word & ~uintptr_t(1)));
        T* object = reinterpret_cast<T*>(m_Word);
        return object != nullptr ? object->GetInstanceID() : 0;
    }

    T* Get() const
    {
        if (!IsResolved())
        {
            Object* object = InstanceIDToObject(GetInstanceID());
            T* typed = (object != nullptr && object->IsDerivedFromClassID(T::kClassID)) ? static_cast<T*>(object) : nullptr;
            if (typed != nullptr)
                m_Word = reinterpret_cast<uintptr_t>(typed);
            return typed;
        }
        return reinterpret_cast<T*>(m_Word);
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

    // The stored word, unresolved or not (for comparisons without loading).
    uintptr_t GetRawWord() const { return m_Word; }

private:
    mutable uintptr_t m_Word = 0;
};
