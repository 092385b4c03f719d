#pragma once
#include <cstdint>
#include <type_traits>
#include <vector>
#include "Runtime/Transfer/CachedReader.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TransferFlags.h"

class SerializedReferenceResolver;

// Fills an object's fields from a byte stream. Every count read from the
// stream is checked against the bytes left before anything is resized, so
// a corrupt count ends in the reader's out-of-bounds state, not in a huge
// allocation.
class BinaryReadTransfer
{
public:
    explicit BinaryReadTransfer(uint32_t flags = 0, int32_t userData = 0);

    CachedReader& GetCachedReader() { return m_Cache; }
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetUserData() const { return m_UserData; }
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsRemapping() const { return false; }
    bool IsDescribing() const { return false; }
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
    void TransferBasicData(T& data) { m_Cache.Read(data); }
    // Any non-zero byte is true: a bool never holds another value.
    void TransferBasicData(bool& data) { m_Cache.ReadBool(data); }

    template<class StringType>
    void TransferString(StringType& data)
    {
        int32_t count = 0;
        m_Cache.Read(count);
        if (!CheckCount(count, 1))
        {
            data.clear();
            return;
        }
        data.resize(size_t(count));
        m_Cache.ReadDirect(data.data(), size_t(count));
        m_Cache.Align();
    }

    template<class VectorType>
    void TransferVector(VectorType& data)
    {
        using Element = typename VectorType::value_type;
        static_assert(!std::is_same_v<Element, bool>, "vector<bool> cannot be transferred");
        int32_t count = 0;
        m_Cache.Read(count);
        if (!CheckCount(count, MinimumSerializedElementSize<Element>()))
        {
            data.clear();
            return;
        }
        if constexpr (SerializeTraits<Element>::kIsBasicType)
        {
            data.resize(size_t(count));
            m_Cache.ReadDirect(data.data(), size_t(count) * sizeof(Element));
        }
        else
        {
            // A structure's fewest bytes in the stream are not known, so a
            // count that fits the bytes left could still promise far more
            // memory than they hold: elements are added as they are read,
            // and reading stops once the data has run out.
            data.clear();
            for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
            {
                data.emplace_back();
                Transfer(data.back(), "data");
            }
        }
    }

    // A byte array: its int32 count and the bytes, without alignment of its
    // own. In resource-image mode the stream holds the count and an offset
    // into the image instead; the array then borrows those bytes and the mode
    // ends. False (with an error, the array empty) when the count or range is
    // invalid.
    template<class ByteArrayType>
    bool TransferByteArray(ByteArrayType& data)
    {
        int32_t count = 0;
        m_Cache.Read(count);
        if (m_Cache.IsInResourceImageMode())
        {
            int32_t offset = 0;
            m_Cache.Read(offset);
            const uint8_t* bytes = ResourceImageBytes(count, offset);
            data.clear();
            if (bytes == nullptr)
                return count == 0 && offset >= 0;
            data.AssignExternal(bytes, size_t(count));
            return true;
        }
        if (!CheckCount(count, 1))
        {
            data.clear();
            return false;
        }
        data.resize(size_t(count));
        if (count > 0)
            m_Cache.ReadDirect(data.GetWritableData(), size_t(count));
        return !m_Cache.IsOutOfBounds();
    }

    void Align() { m_Cache.Align(); }
    void ReadDirect(void* destination, size_t size) { m_Cache.ReadDirect(destination, size); }
    // A byte blob: its int32 count, then the bytes (skipped when destination
    // is null), then alignment. A negative count or one beyond the bytes left
    // gives 0 and the out-of-bounds state.
    void TransferTypelessSize(int32_t& count);
    void TransferTypelessData(int32_t count, void* destination);

    // An object reference: two int32.
    void TransferPPtrID(int32_t& instanceID)
    {
        int32_t first = 0;
        int32_t second = 0;
        m_Cache.Read(first);
        m_Cache.Read(second);
        if (!NeedsInstanceIDRemapping())
            instanceID = first;
        else
            instanceID = ResolveFileID(first, second);
    }

    // True when `count` elements of at least `elementSize` bytes fit in the
    // bytes left; otherwise reports through the reader.
    bool CheckCount(int32_t count, size_t elementSize)
    {
        if (count >= 0 && m_Cache.FitsInHeldBlock(size_t(count) * (elementSize == 0 ? 1 : elementSize)))
            return true;
        return CheckCountAgainstRange(count, elementSize);
    }

private:
    bool CheckCountAgainstRange(int32_t count, size_t elementSize);
    int32_t ResolveFileID(int32_t fileID, int32_t pathID) const;
    // The image bytes of a (count, offset) pair, ending resource-image mode;
    // null for an empty, negative or out-of-range pair (the last two reported).
    const uint8_t* ResourceImageBytes(int32_t count, int32_t offset);

    uint32_t m_Flags;
    int32_t m_UserData;
    SerializedReferenceResolver* m_Resolver;
    CachedReader m_Cache;
};
