#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

namespace NetKit
{
class BitStream;
}

// The bytes of a packed state: every value in the order it was packed, in
// its in-memory form (bool and byte 1 byte, int and float 4, a view ID 12,
// a byte string its int32 length and its bytes).
using PackedState = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemNetwork>>;

// Reads or writes one value at a time into a kit bit stream. With a
// previous state it packs deltas: a value that did not change (beyond a
// float's threshold) costs one bit, and every value handled is recorded in
// the new state, the reference of the next message. A read that runs out
// of bits clears ok and leaves the value at its previous (or zero) value.
class StatePacker
{
public:
    StatePacker(NetKit::BitStream& stream, PackedState* newState, const uint8_t* previousState, int previousLength,
                bool reading);
    StatePacker(NetKit::BitStream& stream, bool reading);

    void Serialize(float& value, float threshold = 0.00001f);
    void Serialize(bool& value);
    void Serialize(int32_t& value);
    void Serialize(uint8_t& value);
    void Serialize(Vector3f& value, float threshold = 0.00001f);
    void Serialize(Quaternionf& value, float threshold = 0.00001f);
    // `count` floats in a row, each with its threshold: the same bits and
    // record as serializing them one by one.
    void Serialize(float* values, const float* thresholds, int count);
    void Serialize(NetworkViewID& value);
    // Writing: `length` bytes of `buffer`. Reading: up to `length` bytes
    // into `buffer`, whose capacity `length` is on the way in; on the way
    // out the bytes received.
    void Serialize(char* buffer, int& length);

    bool IsReading() const { return m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }

private:
    bool Delta() const { return m_NewState != nullptr; }
    template<class T> T ReadPrevious();
    template<class T> void Append(const T& value);
    void AppendBytes(const void* data, size_t length);
    // The previous state's string at the read offset (empty past its end).
    void ReadPreviousString(std::vector<char>& out);
    // Writes the value, or under delta compression a 0 bit when it counts as
    // the same as the previous state's (`same`), else a 1 bit and the value;
    // reading mirrors it. Either way the value joins this state's record.
    template<class T, class Same> void SerializeDelta(T& value, Same same);
    template<class T, class Same> void WriteDelta(const T& value, Same same);
    // Writing: floats in a row, each as Serialize(float&, threshold) writes it.
    void WriteFloats(const float* values, const float* thresholds, int count);
    template<class T> void SerializeExact(T& value);

    NetKit::BitStream& m_Stream;
    int m_PreviousOffset = 0;
    const uint8_t* m_PreviousState = nullptr;
    int m_PreviousLength = 0;
    PackedState* m_NewState = nullptr;
    int m_NewOffset = 0;
    bool m_Changed = false;
    bool m_Reading;
    bool m_Ok = true;
};
