/*
 * Packs and unpacks network state, whole or as differences from an earlier state. In delta mode
 * two offsets move together: one through the previous record, one through the new record that will
 * serve as the next reference. Entries carry no tags, so both sides must serialize the same types
 * in the same order. Whatever the outcome of a value, its entry is still read and appended, which
 * keeps the later entries in place. Failed reads do not stop the packer; they clear a flag that
 * the caller checks.
 */
#include "Runtime/Network/StatePacker.h"
#include <cmath>
#include <cstring>
#include "Platform/NetworkKit/BitStream.h"

// A new state switches delta mode on. With a new state but no previous one, values are compared
// with zero, so a first message costs one bit for an int of 0. Both buffers are borrowed and must
// outlive the packer.
StatePacker::StatePacker(NetKit::BitStream& stream, PackedState* newState, const uint8_t* previousState,
                         int previousLength, bool reading)
    : m_Stream(stream), m_PreviousState(previousState), m_PreviousLength(previousState != nullptr ? previousLength : 0),
      m_NewState(newState), m_Reading(reading)
{
    if (m_PreviousLength < 0)
        m_PreviousLength = 0;
}

StatePacker::StatePacker(NetKit::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading) {}

// Gives a zero value when the previous state ends too early, yet still moves the offset. With 6
// bytes left from offset 0, a first int reads normally; a second would need bytes 4 to 7, so it
// reads as 0 and the offset becomes 8. The bytes are copied because an entry after a 1-byte bool
// may be unaligned.
template<class T>
T StatePacker::ReadPrevious()
{
    T value{};
    if (m_PreviousState != nullptr && m_PreviousOffset >= 0 && int64_t(m_PreviousOffset) + int64_t(sizeof(T)) <= m_PreviousLength)
        std::memcpy(&value, m_PreviousState + m_PreviousOffset, sizeof(T));
    m_PreviousOffset += int(sizeof(T));
    return value;
}

// Writes at the record's offset, growing the record only if it is too short; bytes already there
// are overwritten.
void StatePacker::AppendBytes(const void* data, size_t length)
{
    if (m_NewState == nullptr)
        return;
    const size_t at = size_t(m_NewOffset);
    if (m_NewState->size() < at + length)
        m_NewState->resize(at + length);
    // An empty source may have a null pointer, which must not reach memcpy.
    if (length != 0)
        std::memcpy(m_NewState->data() + at, data, length);
    m_NewOffset += int(length);
}

template<class T>
void StatePacker::Append(const T& value)
{
    if (m_NewState == nullptr)
        return;
    PackedState& state = *m_NewState;
    const size_t at = size_t(m_NewOffset);
    // Appending, the usual case, grows the record by just the value.
    if (state.size() == at)
        state.resize(state.size() + sizeof(T));
    else if (state.size() < at + sizeof(T))
        state.resize(at + sizeof(T));
    std::memcpy(state.data() + at, &value, sizeof(T));
    m_NewOffset += int(sizeof(T));
}

template<class T, class Same>
void StatePacker::WriteDelta(const T& value, Same same)
{
    // Without a reference there is nothing to compare with, so the value is sent and counts as
    // changed.
    if (!Delta())
    {
        m_Stream.Write(value);
        m_Changed = true;
        return;
    }
    const T previous = ReadPrevious<T>();
    if (same(value, previous))
    {
        m_Stream.Write0();
        // Records the previous value, not the current one, because that is what the reader will
        // hold. It also stops slow drift from being lost: with threshold 0.1 and reference 1.0,
        // 1.06 is not sent and 1.0 stays recorded, so 1.12 is later seen as a move of 0.12 and
        // sent.
        Append(previous);
        return;
    }
    m_Stream.Write1();
    m_Stream.Write(value);
    Append(value);
    m_Changed = true;
}

template<class T, class Same>
void StatePacker::SerializeDelta(T& value, Same same)
{
    if (!m_Reading)
    {
        WriteDelta(value, same);
        return;
    }
    if (!Delta())
    {
        if (!m_Stream.Read(value))
            m_Ok = false;
        return;
    }
    // Read before the changed bit, so the offset moves on even if the stream has run out.
    const T previous = ReadPrevious<T>();
    bool sent = false;
    if (!m_Stream.ReadBit(sent))
    {
        m_Ok = false;
        value = previous;
    }
    else if (sent)
    {
        if (!m_Stream.Read(value))
        {
            m_Ok = false;
            value = previous;
        }
    }
    else
        value = previous;
    // Appended after a failure too, with the previous value, so the record keeps its layout.
    Append(value);
}

namespace
{
// A float counts as unchanged while it moved less than the threshold.
struct WithinThreshold
{
    float threshold;
    // The comparison is strict: with a threshold of 0 even an equal float is sent. A NaN fails the
    // comparison as well and is sent.
    bool operator()(float now, float previous) const { return threshold > std::fabs(now - previous); }
};
} // namespace

void StatePacker::Serialize(float& value, float threshold)
{
    SerializeDelta(value, WithinThreshold{threshold});
}

template<class T>
void StatePacker::SerializeExact(T& value)
{
    SerializeDelta(value, [](const T& now, const T& previous) { return now == previous; });
}

void StatePacker::Serialize(int32_t& value)
{
    SerializeExact(value);
}

void StatePacker::Serialize(uint8_t& value)
{
    SerializeExact(value);
}

// The value itself takes one bit, so no changed bit goes in front of it. The previous entry serves
// just to set the changed flag and, on a failed read, as the fallback.
void StatePacker::Serialize(bool& value)
{
    if (!m_Reading)
    {
        m_Stream.WriteBit(value);
        if (!Delta())
        {
            m_Changed = true;
            return;
        }
        const uint8_t previous = ReadPrevious<uint8_t>();
        const uint8_t now = value ? 1 : 0;
        Append(now);
        if (now != (previous != 0 ? 1 : 0))
            m_Changed = true;
        return;
    }
    uint8_t previous = 0;
    if (Delta())
        previous = ReadPrevious<uint8_t>();
    bool bit = false;
    if (m_Stream.ReadBit(bit))
        value = bit;
    else
    {
        m_Ok = false;
        value = previous != 0;
    }
    if (Delta())
        Append(uint8_t(value ? 1 : 0));
}

void StatePacker::WriteFloats(const float* values, const float* thresholds, int count)
{
    if (count <= 0)
        return;
    if (!Delta())
    {
        for (int i = 0; i < count; ++i)
            m_Stream.Write(values[i]);
        m_Changed = true;
        return;
    }
    // Each float as WriteDelta writes it, read against the previous state
    // as ReadPrevious reads it: the floats [first, end) lie wholly inside
    // the previous state, the others count as 0.
    const int offset = m_PreviousOffset;
    // Floats in [first, end) have a full entry in the previous state. With 10 bytes, offset 0 and
    // count 3, `to` is 10 / 4 = 2: floats 0 and 1 are compared with their entries, and float 2,
    // which would need bytes 8 to 11, with 0.
    int first = 0;
    int end = 0;
    if (m_PreviousState != nullptr)
    {
        const int64_t from = offset >= 0 ? 0 : (-int64_t(offset) + 3) / 4;
        const int64_t to = int64_t(m_PreviousLength) - int64_t(offset) >= 0
                               ? (int64_t(m_PreviousLength) - int64_t(offset)) / 4
                               : 0;
        first = int(from < count ? from : count);
        end = int(to < count ? to : count);
        if (end < first)
            end = first;
    }
    const uint8_t* previousBytes = m_PreviousState;
    // Both offsets move past the whole row here; the loop below works from the saved `offset` and
    // `at`.
    m_PreviousOffset += int(sizeof(float)) * count;
    PackedState& record = *m_NewState;
    const size_t at = size_t(m_NewOffset);
    m_NewOffset += int(sizeof(float) * size_t(count));

    // The record grows once and each float's entry goes straight in; the
    // bits gather in a word set aside 32 bits at a time, and each run's
    // words go into the stream together.
    const size_t bytes = sizeof(float) * size_t(count);
    if (record.size() < at + bytes)
        record.resize(at + bytes);
    uint8_t* entries = record.data() + at;
    NetKit::BitStream& stream = m_Stream;
    uint64_t pending = 0;
    int pendingBits = 0;
    bool changed = false;
    constexpr int kRun = 32;
    // A run's bits, at most 33 for each float, with those carried in.
    uint32_t words[(kRun * 33 + 31) / 32 + 1];
    for (int start = 0; start < count; start += kRun)
    {
        const int stop = count - start < kRun ? count : start + kRun;
        // A full run adds at most 32 * 33 = 1056 bits to at most 31 carried in. Those 1087 bits
        // make 33 whole words, which fit the 34 in the array.
        int wordCount = 0;
        for (int i = start; i < stop; ++i)
        {
            const float value = values[i];
            float previous = 0.0f;
            if (i >= first && i < end)
                std::memcpy(&previous, previousBytes + (int64_t(offset) + 4 * int64_t(i)), sizeof(float));
            // A 0 bit and the previous value as the entry, or a 1 bit (sent),
            // the value and the value as the entry.
            if (WithinThreshold{thresholds[i]}(value, previous))
            {
                pending <<= 1;
                pendingBits += 1;
                std::memcpy(entries + sizeof(float) * size_t(i), &previous, sizeof(float));
            }
            else
            {
                uint32_t raw;
                std::memcpy(&raw, &value, 4);
                // Fewer than 32 bits wait before a put of 33: the word holds both.
                pending = (pending << 33) | (uint64_t(1) << 32) | raw;
                pendingBits += 33;
                std::memcpy(entries + sizeof(float) * size_t(i), &raw, sizeof(float));
                changed = true;
            }
            while (pendingBits >= 32)
            {
                pendingBits -= 32;
                // The cast drops bits above these 32, which went out in earlier words. With 31
                // bits waiting and 33 added, two words leave and nothing remains.
                words[wordCount++] = uint32_t(pending >> pendingBits);
            }
        }
        for (int k = 0; k < wordCount; ++k)
            stream.WriteBits(words[k], 32);
    }
    if (changed)
        m_Changed = true;
    // Fewer than 32 bits are left over from the last run.
    stream.WriteBits(uint32_t(pending), pendingBits);
}

void StatePacker::Serialize(float* values, const float* thresholds, int count)
{
    if (!m_Reading)
    {
        WriteFloats(values, thresholds, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        Serialize(values[i], thresholds[i]);
}

// Each component has its own changed bit: under delta an unmoved vector costs 3 bits, and one
// where just x moved 33 + 1 + 1 = 35.
void StatePacker::Serialize(Vector3f& value, float threshold)
{
    float values[] = {value.x, value.y, value.z};
    const float thresholds[] = {threshold, threshold, threshold};
    Serialize(values, thresholds, 3);
    value = Vector3f(values[0], values[1], values[2]);
}

void StatePacker::Serialize(Quaternionf& value, float threshold)
{
    float values[] = {value.x, value.y, value.z, value.w};
    const float thresholds[] = {threshold, threshold, threshold, threshold};
    Serialize(values, thresholds, 4);
    value = Quaternionf(values[0], values[1], values[2], values[3]);
}

// Follows SerializeDelta's steps separately, because a view ID has its own encoding in the stream
// while the record holds the struct's bytes.
void StatePacker::Serialize(NetworkViewID& value)
{
    if (!m_Reading)
    {
        if (!Delta())
        {
            WriteNetworkViewID(value, m_Stream);
            m_Changed = true;
            return;
        }
        const NetworkViewID previous = ReadPrevious<NetworkViewID>();
        if (value == previous)
        {
            m_Stream.Write0();
            Append(previous);
            return;
        }
        m_Stream.Write1();
        WriteNetworkViewID(value, m_Stream);
        Append(value);
        m_Changed = true;
        return;
    }
    if (!Delta())
    {
        if (!ReadNetworkViewID(value, m_Stream))
            m_Ok = false;
        return;
    }
    const NetworkViewID previous = ReadPrevious<NetworkViewID>();
    bool sent = false;
    if (!m_Stream.ReadBit(sent))
    {
        m_Ok = false;
        value = previous;
    }
    else if (sent)
    {
        if (!ReadNetworkViewID(value, m_Stream))
        {
            m_Ok = false;
            value = previous;
        }
    }
    else
        value = previous;
    Append(value);
}

void StatePacker::ReadPreviousString(std::vector<char>& out)
{
    out.clear();
    const int32_t length = ReadPrevious<int32_t>();
    // A length the previous state cannot hold reads as an empty string
    // that takes the rest of the state.
    const int64_t left = int64_t(m_PreviousLength) - int64_t(m_PreviousOffset);
    if (length <= 0 || left <= 0 || int64_t(length) > left)
    {
        // Moves to the end but not backwards, as the offset may already lie past it. In a 10-byte
        // state whose first entry claims 20 bytes, 6 are left after the length, so the offset goes
        // from 4 to 10. A length of 0 or less skips just the length field.
        if (length > 0)
            m_PreviousOffset = m_PreviousLength > m_PreviousOffset ? m_PreviousLength : m_PreviousOffset;
        return;
    }
    out.assign(m_PreviousState + m_PreviousOffset, m_PreviousState + m_PreviousOffset + length);
    m_PreviousOffset += length;
}

namespace
{
// Equal as zero-terminated texts: compared up to the first zero byte.
bool SameText(const char* a, size_t aLength, const char* b, size_t bLength)
{
    // An empty buffer may have no storage at all.
    const size_t aText = a != nullptr ? strnlen(a, aLength) : 0;
    const size_t bText = b != nullptr ? strnlen(b, bLength) : 0;
    // Bytes behind the first zero do not count: "ab\0x" and "ab\0y" are the same text and cause no
    // send.
    return aText == bText && (aText == 0 || std::memcmp(a, b, aText) == 0);
}
} // namespace

void StatePacker::Serialize(char* buffer, int& length)
{
    // A negative length would become a huge size in the casts below.
    if (length < 0)
        length = 0;
    if (!m_Reading)
    {
        if (!Delta())
        {
            m_Stream.WriteBytes(buffer, size_t(length));
            m_Changed = true;
            return;
        }
        std::vector<char> previous;
        ReadPreviousString(previous);
        const int32_t newLength = length;
        if (SameText(buffer, size_t(length), previous.data(), previous.size()))
        {
            m_Stream.Write0();
            const int32_t previousLength = int32_t(previous.size());
            // The previous text is recorded in full, length first, as ReadPreviousString expects
            // it, even when bytes behind a zero differ.
            Append(previousLength);
            AppendBytes(previous.data(), previous.size());
            return;
        }
        m_Stream.Write1();
        m_Stream.WriteBytes(buffer, size_t(length));
        Append(newLength);
        AppendBytes(buffer, size_t(length));
        m_Changed = true;
        return;
    }
    if (!Delta())
    {
        if (!m_Stream.ReadBytes(buffer, size_t(length)))
            m_Ok = false;
        return;
    }
    std::vector<char> previous;
    ReadPreviousString(previous);
    bool sent = false;
    bool fromPrevious = false;
    if (!m_Stream.ReadBit(sent))
    {
        m_Ok = false;
        fromPrevious = true;
    }
    else if (sent)
    {
        if (!m_Stream.ReadBytes(buffer, size_t(length)))
        {
            m_Ok = false;
            fromPrevious = true;
        }
    }
    else
        fromPrevious = true;
    if (fromPrevious)
    {
        // Never more than the caller's buffer holds.
        const int copied = int(previous.size()) < length ? int(previous.size()) : length;
        if (copied > 0)
            std::memcpy(buffer, previous.data(), size_t(copied));
        length = copied;
    }
    const int32_t resultLength = length;
    Append(resultLength);
    AppendBytes(buffer, size_t(length));
}
