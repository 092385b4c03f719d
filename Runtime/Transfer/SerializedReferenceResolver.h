#pragma once
#include <cstdint>

// Maps object references between instance IDs and the (m_FileID, m_PathID)
// pairs of the file being read or written. The persistent manager installs
// one; without it every stored reference reads as null and writes as (0, 0).
class SerializedReferenceResolver
{
public:
    virtual ~SerializedReferenceResolver() = default;
    // Read side: (file ID, path ID) of the file being read -> instance ID; 0
    // for a null or unknown reference.
    virtual int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) = 0;
    // Write side: instance ID -> (file ID, path ID) relative to the file
    // being written.
    virtual void InstanceIDToFileID(int32_t instanceID, int32_t& fileID, int32_t& pathID) = 0;
};

SerializedReferenceResolver* GetSerializedReferenceResolver();
// Returns the previous resolver.
SerializedReferenceResolver* SetSerializedReferenceResolver(SerializedReferenceResolver* resolver);
