/*
 * Turns an object's fields into a byte stream through one CachedWriter. Transfer hands each field
 * and this object to SerializeTraits, and the other transfer methods append the bytes. Field names
 * are ignored and never reach the stream, so the reading side must visit the same fields in the
 * same order.
 */
#pragma once
#include <cstdint>
#include <type_traits>
#include "Runtime/Transfer/CachedWriter.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferFlags.h"

class SerializedReferenceResolver;

// Writes an object's fields as they lie in memory (little-endian).
class BinaryWriteTransfer
{
public:
    BinaryWriteTransfer(uint32_t flags = 0, int32_t targetPlatform = kRunningTargetPlatform, int32_t userData = 0);

    CachedWriter& GetCachedWriter() { return m_Cache; }
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    int32_t GetUserData() const { return m_UserData; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    bool IsRemapping() const { return false; }
    bool IsDescribing() const { return false; }
    // The reader tests the same flag: a stream written with it must be read with it, or file IDs
    // would be taken for instance IDs.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    void SetReferenceResolver(SerializedReferenceResolver* resolver) { m_Resolver = resolver; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferRoot(T& object, const char* className) { object.Transfer(*this); }

    template<class T>
    void TransferBasicData(T& data) { m_Cache.Write(data); }
    // Writes exactly one byte, 0 or 1, whatever a bool occupies in memory.
    void TransferBasicData(bool& data) { m_Cache.Write(uint8_t(data ? 1 : 0)); }

    template<class StringType>
    void TransferString(StringType& data)
    {
        int32_t count = int32_t(data.size());
        m_Cache.Write(count);
        // No terminator is written: "abc" takes 4 bytes of count and 3 of text, then the padding.
        m_Cache.Write(data.data(), data.size());
        m_Cache.Align();
    }

    template<class VectorType>
    void TransferVector(VectorType& data)
    {
        using Element = typename VectorType::value_type;
        static_assert(!std::is_same_v<Element, bool>, "vector<bool> cannot be transferred");
        int32_t count = int32_t(data.size());
        m_Cache.Write(count);
        // Three basic elements of 4 bytes take 4 + 12 bytes, copied in one piece. No padding is
        // added here, and the reader expects none.
        if constexpr (SerializeTraits<Element>::kIsBasicType)
            m_Cache.Write(data.data(), data.size() * sizeof(Element));
        else
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    // A byte array: its int32 count, then the bytes; the caller aligns.
    template<class ByteArrayType>
    void TransferByteArray(ByteArrayType& data)
    {
        int32_t count = int32_t(data.size());
        // Borrowed bytes are written inline as well, never as an offset into a resource image.
        m_Cache.Write(count);
        if (count > 0)
            m_Cache.Write(data.data(), data.size());
    }

    void Align() { m_Cache.Align(); }
    // Must be followed by TransferTypelessData with the same count, which adds the bytes and
    // padding.
    void TransferTypelessSize(int32_t& count) { m_Cache.Write(count); }
    void TransferTypelessData(int32_t count, const void* source);

    // An object reference: (file ID, path ID) with kReadWriteFromSerializedFile,
    // else the instance ID and a zero.
    void TransferPPtrID(int32_t& instanceID);

private:
    uint32_t m_Flags;
    int32_t m_TargetPlatform;
    int32_t m_UserData;
    // Not deleted here; when null, remapped references are written as zeros.
    SerializedReferenceResolver* m_Resolver;
    CachedWriter m_Cache;
};
