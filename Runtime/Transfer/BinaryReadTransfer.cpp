/*
 * Holds the reader's checks and lookups that stay out of line: the slow path of the count check,
 * resource-image ranges, byte blobs and object references. A count or range that fails its check
 * yields false, zero or null, so callers end up with empty data.
 */
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"

BinaryReadTransfer::BinaryReadTransfer(uint32_t flags, int32_t userData)
    : m_Flags(flags), m_UserData(userData), m_Resolver(GetSerializedReferenceResolver())
{
}

bool BinaryReadTransfer::CheckCountAgainstRange(int32_t count, size_t elementSize)
{
    if (count < 0)
    {
        // Reported as a read reaching past the end of the range.
        m_Cache.CheckBytesLeft(SIZE_MAX / 2);
        return false;
    }
    // A zero element size counts as one byte, so 1000 such elements still need 1000 bytes left.
    size_t bytes = size_t(count) * (elementSize == 0 ? 1 : elementSize);
    return m_Cache.CheckBytesLeft(bytes);
}

const uint8_t* BinaryReadTransfer::ResourceImageBytes(int32_t count, int32_t offset)
{
    if (count < 0 || offset < 0)
    {
        m_Cache.ClearActiveResourceImage();
        ErrorString("Resource data of a byte array has a negative size or offset");
        return nullptr;
    }
    const uint8_t* bytes = count == 0 ? nullptr : m_Cache.GetResourceImageData(size_t(offset), size_t(count));
    // The mode covers a single array. Left on, it would make the next array read an offset where
    // its bytes begin.
    m_Cache.ClearActiveResourceImage();
    return bytes;
}

void BinaryReadTransfer::TransferTypelessSize(int32_t& count)
{
    m_Cache.Read(count);
    // A zero count makes the following TransferTypelessData read nothing.
    if (!CheckCount(count, 1))
        count = 0;
}

void BinaryReadTransfer::TransferTypelessData(int32_t count, void* destination)
{
    if (count > 0)
    {
        if (destination != nullptr)
            m_Cache.ReadDirect(destination, size_t(count));
        else
            m_Cache.Skip(size_t(count));
    }
    // Padding is consumed after an empty blob too, as the writer emits it there.
    m_Cache.Align();
}

int32_t BinaryReadTransfer::ResolveFileID(int32_t fileID, int32_t pathID) const
{
    if (pathID == 0 || m_Resolver == nullptr)
        return 0;
    return m_Resolver->FileIDToInstanceID(fileID, pathID);
}
