/*
 * Writes byte blobs and object references in the layout that BinaryReadTransfer reads back.
 */
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"

BinaryWriteTransfer::BinaryWriteTransfer(uint32_t flags, int32_t targetPlatform, int32_t userData)
    : m_Flags(flags), m_TargetPlatform(targetPlatform), m_UserData(userData), m_Resolver(GetSerializedReferenceResolver())
{
}

void BinaryWriteTransfer::TransferTypelessData(int32_t count, const void* source)
{
    if (count > 0)
        m_Cache.Write(source, size_t(count));
    // Runs for an empty blob too, keeping the stream in step with the reader.
    m_Cache.Align();
}

void BinaryWriteTransfer::TransferPPtrID(int32_t& instanceID)
{
    int32_t first = instanceID;
    int32_t second = 0;
    if (NeedsInstanceIDRemapping())
    {
        // A null reference or a missing resolver writes two zeros, which the reader resolves to
        // instance ID 0.
        first = 0;
        if (instanceID != 0 && m_Resolver != nullptr)
            m_Resolver->InstanceIDToFileID(instanceID, first, second);
    }
    m_Cache.Write(first);
    m_Cache.Write(second);
}
