#pragma once
#include "Runtime/Objects/BaseObject.h"

// A persistent reference by instance ID: resolved on every use through the
// instance-ID map (loading the object when needed), never cached. For
// references that are rarely followed; hot links use ImmediatePtr.
template<class T>
class PPtr
{
public:
    PPtr() = default;
    PPtr(T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Get() const { return InstanceIDToObjectOfClass<T>(m_InstanceID); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

private:
    int m_InstanceID = 0;
};
