/*
 * Pins down how StatePacker writes values to a bit stream and reads them back, with and without a
 * delta against a previous state. In delta mode a test hands the packer a reference of raw bytes
 * and receives a new record, which serves as the reference for the next message; both ends need
 * equal records, or later deltas would be read against the wrong values. The first tests take one
 * rule at a time, such as thresholds, string bounds or input that is cut short. The later ones
 * check exact wire bits from a table and compare floats packed in a row with floats packed singly.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
// One float written as a delta against `previous`; the bits it cost.
size_t DeltaFloatBits(float value, float previous, float threshold, PackedState& newState, bool& changed)
{
    // The reference is the float's four raw bytes, the same layout FloatAt reads from the new
    // record.
    PackedState old(4);
    std::memcpy(old.data(), &previous, 4);
    NetKit::BitStream stream;
    StatePacker packer(stream, &newState, old.data(), int(old.size()), false);
    packer.Serialize(value, threshold);
    changed = packer.HasChanged();
    return stream.GetNumberOfBitsUsed();
}

// Copies the bytes because offset need not be aligned for a float. The caller makes sure that
// offset + 4 lies within the state.
float FloatAt(const PackedState& state, size_t offset)
{
    float value;
    std::memcpy(&value, state.data() + offset, 4);
    return value;
}
} // namespace

// A changed float costs its flag bit and 32 bits of value, 33 in all; an unchanged one costs the
// flag alone. For 1.25 against 1.0 with a threshold of 0.5 the difference is 0.25, so one bit is
// written and the record stays at 1.0.
TEST(StatePacker, FloatDeltasCostOneBitUnlessTheyReachTheThreshold)
{
    const struct
    {
        float value, previous, threshold;
        size_t bits;
        bool changed;
        float recorded;
    } rows[] = {
        {1.0f, 1.0f, 0.00001f, 1, false, 1.0f},
        {1.0f, 0.99f, 0.00001f, 33, true, 1.0f},
        // Exactly the threshold counts as changed.
        {1.5f, 1.0f, 0.5f, 33, true, 1.5f},
        // Under it the reference keeps the previous value.
        {1.25f, 1.0f, 0.5f, 1, false, 1.0f},
    };
    for (const auto& row : rows)
    {
        PackedState newState;
        bool changed = false;
        EXPECT_EQ(DeltaFloatBits(row.value, row.previous, row.threshold, newState, changed), row.bits) << row.value;
        EXPECT_EQ(changed, row.changed) << row.value;
        // Stops the test here if the record is too short, since FloatAt would read four bytes from
        // it regardless.
        ASSERT_EQ(newState.size(), 4u);
        EXPECT_EQ(FloatAt(newState, 0), row.recorded) << row.value;
    }
}

// Shows why the record must keep the old value while a change is under the threshold. Against a
// reference of 0 the value reads 0.000004, then 0.000008, then 0.000012, and the third reaches
// 0.00001 and is sent. If the reference followed each unsent step, the difference would stay at
// 0.000004 and the drift would never go out.
TEST(StatePacker, ACreepingFloatIsSentOnceItAddsUpToTheThreshold)
{
    PackedState reference(4, 0);
    float value = 0;
    int sends = 0, firstSend = -1;
    for (int message = 1; message <= 20; ++message)
    {
        value += 0.000004f; // under the threshold each time
        NetKit::BitStream stream;
        PackedState next;
        StatePacker packer(stream, &next, reference.data(), int(reference.size()), false);
        float v = value;
        packer.Serialize(v, 0.00001f);
        if (packer.HasChanged())
        {
            ++sends;
            if (firstSend < 0)
                firstSend = message;
        }
        // This message's record becomes the next one's reference, whether or not the value was
        // sent.
        reference.swap(next);
    }
    EXPECT_EQ(firstSend, 3) << "sent once 3 × 0.000004 passed 0.00001";
    // After a send the drift is measured from the value just sent, so about every third message
    // sends. The bounds leave room for rounding in the float sums.
    EXPECT_GE(sends, 2);
    EXPECT_LT(sends, 20);
}

TEST(StatePacker, EveryTypeRoundTripsWithAndWithoutDelta)
{
    struct State
    {
        float f = 0;
        bool b = false;
        int32_t i = 0;
        uint8_t u = 0;
        Vector3f v{0, 0, 0};
        Quaternionf q{0, 0, 0, 0};
        NetworkViewID id;
        char text[16] = {};
        int textLength = 0;
    };
    // One function serves both directions, because Serialize writes or reads depending on the
    // packer. The order of the calls is the format: reading in another order would assign bits to
    // the wrong values.
    auto pack = [](StatePacker& packer, State& s) {
        packer.Serialize(s.f);
        packer.Serialize(s.b);
        packer.Serialize(s.i);
        packer.Serialize(s.u);
        packer.Serialize(s.v);
        packer.Serialize(s.q);
        packer.Serialize(s.id);
        packer.Serialize(s.text, s.textLength);
    };
    State sent;
    sent.f = 2.5f;
    sent.b = true;
    sent.i = -77;
    sent.u = 200;
    sent.v = Vector3f(1, 2, 3);
    sent.q = Quaternionf{0, 0, 0.5f, 1};
    sent.id = NetworkViewID{3, 900, 1};
    std::strcpy(sent.text, "door");
    sent.textLength = 4;

    // Without delta.
    {
        NetKit::BitStream stream;
        StatePacker writer(stream, false);
        State copy = sent;
        pack(writer, copy);
        // With no reference to compare against, a packed state counts as changed.
        EXPECT_TRUE(writer.HasChanged());
        NetKit::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        StatePacker reader(in, true);
        State got;
        got.textLength = 4;
        pack(reader, got);
        EXPECT_TRUE(reader.IsOk());
        EXPECT_EQ(got.f, 2.5f);
        EXPECT_TRUE(got.b);
        EXPECT_EQ(got.i, -77);
        EXPECT_EQ(got.u, 200);
        EXPECT_EQ(got.v.z, 3.0f);
        EXPECT_EQ(got.q.z, 0.5f);
        EXPECT_EQ(got.id, sent.id);
        EXPECT_EQ(std::string(got.text, 4), "door");
    }

    // With delta: against an empty state, then against what was sent, the
    // receiver rebuilding the same reference on its side.
    PackedState senderRef, receiverRef;
    // Message 0 meets empty references, so the values are sent. Message 1 packs the same values
    // against the record of message 0, so nothing counts as changed.
    for (int message = 0; message < 2; ++message)
    {
        NetKit::BitStream stream;
        PackedState senderNext;
        StatePacker writer(stream, &senderNext, senderRef.data(), int(senderRef.size()), false);
        State copy = sent;
        pack(writer, copy);
        EXPECT_EQ(writer.HasChanged(), message == 0) << message;
        NetKit::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        PackedState receiverNext;
        StatePacker reader(in, &receiverNext, receiverRef.data(), int(receiverRef.size()), true);
        // A byte string travels without its length: the receiver asks for
        // the bytes it expects.
        State got;
        got.textLength = 4;
        pack(reader, got);
        EXPECT_TRUE(reader.IsOk()) << message;
        EXPECT_EQ(got.f, 2.5f) << message;
        EXPECT_TRUE(got.b) << message;
        EXPECT_EQ(got.i, -77) << message;
        EXPECT_EQ(got.u, 200) << message;
        EXPECT_EQ(got.v.y, 2.0f) << message;
        EXPECT_EQ(got.q.w, 1.0f) << message;
        EXPECT_EQ(got.id, sent.id) << message;
        EXPECT_EQ(got.textLength, 4) << message;
        EXPECT_EQ(std::string(got.text, size_t(got.textLength)), "door") << message;
        // The receiver never sees the sender's record; it has to build the same bytes from the
        // stream for message 1 to decode.
        EXPECT_EQ(receiverNext, senderNext) << message;
        // The 13 bits are one each for f, b, i, u, id and the text, three for the vector and four
        // for the quaternion.
        if (message == 1)
        {
            // Unchanged: one bit per value, the bool its own bit.
            EXPECT_EQ(stream.GetNumberOfBitsUsed(), 13u);
        }
        senderRef.swap(senderNext);
        receiverRef.swap(receiverNext);
    }
}

// A missing previous state counts as zeros, so zero values are unchanged: one bit for the float,
// one for the integer and three for the vector. The record is still complete at 4 + 4 + 12 = 20
// bytes, ready to be the next reference.
TEST(StatePacker, AllZeroAgainstAnEmptyStateSendsOnlyZeroBits)
{
    NetKit::BitStream stream;
    PackedState next;
    StatePacker writer(stream, &next, nullptr, 0, false);
    float f = 0;
    int32_t i = 0;
    Vector3f v(0, 0, 0);
    writer.Serialize(f);
    writer.Serialize(i);
    writer.Serialize(v);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 5u);
    EXPECT_FALSE(writer.HasChanged());
    EXPECT_EQ(stream.GetData()[0], 0);
    EXPECT_EQ(next.size(), 20u);
}

TEST(StatePacker, ADeltaStringNeverOverrunsTheCallersBuffer)
{
    // The reference holds a 12-byte string; the receiver's buffer holds 4.
    PackedState reference;
    {
        NetKit::BitStream stream;
        StatePacker writer(stream, &reference, nullptr, 0, false);
        char text[] = "twelve bytes";
        int length = 12;
        writer.Serialize(text, length);
    }
    // The record keeps a string as a 4-byte length followed by its characters, here 4 + 12.
    ASSERT_EQ(reference.size(), 16u);
    NetKit::BitStream unchanged;
    // A single 0 bit says that the string is unchanged, so the reader has to take it from the
    // reference, where it is longer than the buffer.
    unchanged.Write0();
    NetKit::BitStream in(unchanged.GetData(), unchanged.GetNumberOfBytesUsed());
    PackedState next;
    StatePacker reader(in, &next, reference.data(), int(reference.size()), true);
    // The first four bytes are the receiver's buffer, as length says; the other four are guards
    // that would show a write past it.
    char buffer[8] = {'x', 'x', 'x', 'x', 'G', 'U', 'A', 'R'};
    int length = 4;
    reader.Serialize(buffer, length);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(buffer, 8), "twelGUAR") << "only the buffer's 4 bytes are written";
}

TEST(StatePacker, AReadThatRunsOutClearsOkAndKeepsThePreviousValue)
{
    PackedState reference(4);
    const float previous = 7.0f;
    std::memcpy(reference.data(), &previous, 4);
    // Bit 1 (sent) but no float after it.
    NetKit::BitStream cut;
    cut.Write1();
    // One byte holds the 1 bit and seven bits of padding, too few for a 32-bit float.
    NetKit::BitStream in(cut.GetData(), 1);
    PackedState next;
    StatePacker reader(in, &next, reference.data(), int(reference.size()), true);
    float value = 0;
    reader.Serialize(value);
    EXPECT_FALSE(reader.IsOk());
    // The variable started at 0, so 7 shows that the reader filled it from the reference after the
    // failed read.
    EXPECT_EQ(value, 7.0f);
    // A short corrupt previous state reads as zeros, never past its end.
    PackedState bogus(2, 0xFF);
    NetKit::BitStream zero;
    zero.Write0();
    NetKit::BitStream zin(zero.GetData(), 1);
    PackedState next2;
    StatePacker reader2(zin, &next2, bogus.data(), int(bogus.size()), true);
    // Starting at 5 shows that the reader really assigns the 0. The integer needs four bytes and
    // the reference has two, and neither 0xFF byte shows in the result.
    int32_t i = 5;
    reader2.Serialize(i);
    EXPECT_EQ(i, 0);
}

namespace
{
// The values of one packed state: a transform's ten floats and one value of
// each other type.
struct Values
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    Vector3f scale{1, 1, 1};
    bool flag = false;
    int32_t count = 0;
    uint8_t byte = 0;
    NetworkViewID id;
    // Holds up to eight bytes with no terminator needed; textLength says how many of them count.
    char text[8] = {};
    int textLength = 0;
    // The reader must be given the right size beforehand, since the pack functions go by the size
    // of this vector.
    std::vector<float> many;
};

void PackTransform(StatePacker& packer, Values& v)
{
    packer.Serialize(v.position, 0.00001f);
    packer.Serialize(v.rotation, 0.0001f);
    packer.Serialize(v.scale, 0.00001f);
}

// The same ten floats in one row.
void PackTransformInARow(StatePacker& packer, Values& v)
{
    // The thresholds follow the order of PackTransform: three for the position, four for the
    // rotation, three for the scale. The table expects the same bits from both functions, so the
    // two orders must stay in step.
    static const float thresholds[10] = {0.00001f, 0.00001f, 0.00001f, 0.0001f, 0.0001f,
                                         0.0001f,  0.0001f,  0.00001f, 0.00001f, 0.00001f};
    float values[10] = {v.position.x, v.position.y, v.position.z, v.rotation.x, v.rotation.y,
                        v.rotation.z, v.rotation.w, v.scale.x,    v.scale.y,    v.scale.z};
    packer.Serialize(values, thresholds, 10);
    // Copied back so that a reading packer's results end up in v.
    v.position = Vector3f(values[0], values[1], values[2]);
    v.rotation = Quaternionf(values[3], values[4], values[5], values[6]);
    v.scale = Vector3f(values[7], values[8], values[9]);
}

void PackEveryType(StatePacker& packer, Values& v)
{
    packer.Serialize(v.flag);
    // With a threshold of 0.01, the step from 1.25 to 1.255 in the door rows goes unsent and the
    // record keeps 1.25.
    packer.Serialize(v.position.x, 0.01f);
    packer.Serialize(v.count);
    packer.Serialize(v.byte);
    packer.Serialize(v.id);
    packer.Serialize(v.text, v.textLength);
    packer.Serialize(v.rotation);
}

void PackMany(StatePacker& packer, Values& v)
{
    for (float& f : v.many)
        packer.Serialize(f);
}

// The same floats in one row, longer than a run of the packer's.
void PackManyInARow(StatePacker& packer, Values& v)
{
    // The row form takes a threshold for each float, so the one value is repeated to match the
    // length.
    const std::vector<float> thresholds(v.many.size(), 0.00001f);
    packer.Serialize(v.many.data(), thresholds.data(), int(v.many.size()));
}

Values Pose(Vector3f position, Quaternionf rotation, Vector3f scale)
{
    Values v;
    v.position = position;
    v.rotation = rotation;
    v.scale = scale;
    return v;
}

// The text may be at most eight bytes, the size of Values::text. Its terminator is not copied.
Values EveryType(bool flag, float x, int32_t count, uint8_t byte, NetworkViewID id, const char* text)
{
    Values v;
    v.flag = flag;
    v.position.x = x;
    v.count = count;
    v.byte = byte;
    v.id = id;
    v.textLength = int(std::strlen(text));
    std::memcpy(v.text, text, size_t(v.textLength));
    return v;
}

// Each float is a quarter of its index, and the shift goes to even indices only: Many(3, 0.5f)
// gives 0.5, 0.25 and 1.0. Two states that differ in shift alone therefore differ in every other
// float.
Values Many(int count, float shift)
{
    Values v;
    for (int i = 0; i < count; ++i)
        v.many.push_back(float(i) * 0.25f + (i % 2 == 0 ? shift : 0.0f));
    return v;
}

// Writes two digits for each byte, high half first, so the text follows the order of the bits in
// the stream: 0xa0 becomes "a0".
std::string Hex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The 64-bit FNV-1a hash: each character is mixed in before the multiplication, which wraps modulo
// 2^64. The cast to uint8_t keeps the result the same whether char is signed or not.
uint64_t Fingerprint(const std::string& text)
{
    uint64_t h = 14695981039346656037ull;
    for (char c : text)
        h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

// Long texts are compared by their fingerprint.
std::string Spelled(const std::string& hex)
{
    // Up to 100 bytes, which is 200 digits, are spelled out so that a failure shows the bytes
    // themselves. Longer texts become '#' and 16 digits; '#' is not a hex digit, so the two forms
    // cannot be confused.
    if (hex.size() <= 200)
        return hex;
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "#%016llx", static_cast<unsigned long long>(Fingerprint(hex)));
    return buffer;
}
} // namespace

// The bits a packed state puts on the wire and the record it keeps are what
// peers and stored captures read: for each row they stay exactly these, at
// every bit offset the state starts from, and a receiver holding the same
// reference reads the values back and keeps the same record.
TEST(StatePacker, TheWireBitsAndTheRecordOfEachStateStayTheSame)
{
    using Pack = void (*)(StatePacker&, Values&);
    // Against no reference, seven of these ten floats are nonzero and three are zero: 7 × 33 + 3 =
    // 234 bits.
    const Values moved = Pose({3, 0.5f, 6}, {0, 0, 0, 1}, {1, 1, 1});
    // Beyond, under and exactly at the thresholds of `moved`.
    const Values nudged = Pose({3.5f, 0.500001f, 6}, {0, 0.00005f, 0.0001f, 1}, {1, 2, 1.00001f});
    // Between the two door states the count stays equal and x moves by less than its threshold,
    // while the flag, byte, view ID and text change.
    const Values doorOpen = EveryType(true, 1.25f, -77, 200, NetworkViewID{3, 900, 1}, "door");
    const Values doorShut = EveryType(false, 1.255f, -77, 201, NetworkViewID{0, 20, 0}, "gate");
    // Many(300, 0.5f) differs from this in its 150 even floats. After five lead bits that makes 5
    // + 150 × 33 + 150 = 5105 bits, and 5 + 300 × 33 = 9905 with no reference.
    const Values longBefore = Many(300, 0.0f);
    const struct Row
    {
        const char* what;
        Pack pack;
        Values sent;
        const Values* previous; // none: no reference
        bool delta;
        // These bits are part of both bits and stream below. A lead that is not a multiple of 8
        // makes the state start in the middle of a byte.
        int lead; // bits written before the state
        size_t bits;
        const char* stream;
        // Empty in the rows without delta, where the packer is given no record to fill.
        const char* record;
        bool changed;
    } rows[] = {
        {"a transform against no reference", PackTransform, moved, nullptr, true, 0,
         234, "a02000004fc0000028180000027f0000013f8000009fc000004fe0000000",
         "000040400000003f0000c0400000000000000000000000000000803f0000803f0000803f0000803f", true},
        {"a transform in a row against no reference", PackTransformInARow, moved, nullptr, true, 0,
         234, "a02000004fc0000028180000027f0000013f8000009fc000004fe0000000",
         "000040400000003f0000c0400000000000000000000000000000803f0000803f0000803f0000803f", true},
        {"a transform unchanged", PackTransform, moved, &moved, true, 0,
         10, "0000",
         "000040400000003f0000c0400000000000000000000000000000803f0000803f0000803f0000803f", false},
        {"a transform in a row unchanged", PackTransformInARow, moved, &moved, true, 0,
         10, "0000",
         "000040400000003f0000c0400000000000000000000000000000803f0000803f0000803f0000803f", false},
        {"a transform partly moved", PackTransform, nudged, &moved, true, 0,
         138, "a030000004e346dc5ca00000004fe0001500",
         "000060400000003f0000c040000000000000000017b7d1380000803f0000803f000000405400803f", true},
        {"a transform partly moved after a header", PackTransform, nudged, &moved, true, 96,
         234, "b6db6db6db6db6db6db6db6da030000004e346dc5ca00000004fe0001500",
         "000060400000003f0000c040000000000000000017b7d1380000803f0000803f000000405400803f", true},
        {"a transform partly moved after 3 bits", PackTransform, nudged, &moved, true, 3,
         141, "b4060000009c68db8b9400000009fc0002a0",
         "000060400000003f0000c040000000000000000017b7d1380000803f0000803f000000405400803f", true},
        {"a transform partly moved after 7 bits", PackTransform, nudged, &moved, true, 7,
         145, "b74060000009c68db8b9400000009fc0002a00",
         "000060400000003f0000c040000000000000000017b7d1380000803f0000803f000000405400803f", true},
        {"a transform in a row partly moved after 7 bits", PackTransformInARow, nudged, &moved, true, 7,
         145, "b74060000009c68db8b9400000009fc0002a00",
         "000060400000003f0000c040000000000000000017b7d1380000803f0000803f000000405400803f", true},
        {"a transform without delta after 5 bits", PackTransform, nudged, nullptr, false, 5,
         325, "b203000001f800008a0600000000000001c28db8b9c68db8b9fc000001fc00000200000001fc0002a0",
         "", true},
        {"a transform in a row without delta after 5 bits", PackTransformInARow, nudged, nullptr, false, 5,
         325, "b203000001f800008a0600000000000001c28db8b9c68db8b9fc000001fc00000200000001fc0002a0",
         "", true},
        {"every type against no reference", PackEveryType, doorOpen, nullptr, true, 1,
         163, "e7f400001ffffffb3e443e12c8dedee427f0000000",
         "010000a03fb3ffffffc803000000840300000100000004000000646f6f720000000000000000000000000000803f", true},
        {"every type unchanged", PackEveryType, doorOpen, &doorOpen, true, 6,
         16, "b600",
         "010000a03fb3ffffffc803000000840300000100000004000000646f6f720000000000000000000000000000803f", false},
        {"every type changed", PackEveryType, doorShut, &doorOpen, true, 2,
         68, "872680296761746500",
         "000000a03fb3ffffffc900000000140000000000000004000000676174650000000000000000000000000000803f", true},
        {"every type without delta", PackEveryType, doorShut, nullptr, false, 4,
         253, "b1fd051ebffffffd9e4a00a33b0ba328000000000000000000000001fc000000",
         "", true},
        {"a long state across the stream's growth", PackMany, Many(300, 0.5f), nullptr, true, 5,
         9905, "#8e341e4b697d9f46",
         "#eaaea95b18b34627", true},
        {"a long state in a row", PackManyInARow, Many(300, 0.5f), nullptr, true, 5,
         9905, "#8e341e4b697d9f46",
         "#eaaea95b18b34627", true},
        {"a long state half changed", PackMany, Many(300, 0.5f), &longBefore, true, 5,
         5105, "#8e5a79cbb78c1a75",
         "#eaaea95b18b34627", true},
        {"a long state in a row half changed", PackManyInARow, Many(300, 0.5f), &longBefore, true, 5,
         5105, "#8e5a79cbb78c1a75",
         "#eaaea95b18b34627", true},
    };
    for (const Row& row : rows)
    {
        const Values* previousValues = row.previous;
        // The reference: the previous values as a sender records them.
        PackedState reference;
        if (previousValues != nullptr)
        {
            NetKit::BitStream scratch;
            // Packing against no reference with a throwaway stream leaves only the record, in the
            // layout a sender would have kept.
            StatePacker recorder(scratch, &reference, nullptr, 0, false);
            Values copy = *previousValues;
            row.pack(recorder, copy);
        }
        const uint8_t* previous = previousValues != nullptr ? reference.data() : nullptr;

        NetKit::BitStream stream;
        // Repeats the pattern 1, 0, 1, so a lead of 3 writes 101. With both bit values in front, a
        // state that disturbed the bits before it would change the expected text.
        for (int i = 0; i < row.lead; ++i)
            stream.WriteBit(i % 3 != 1);
        PackedState record;
        StatePacker writer = row.delta ? StatePacker(stream, &record, previous, int(reference.size()), false)
                                       : StatePacker(stream, false);
        Values sent = row.sent;
        row.pack(writer, sent);
        const std::string streamHex = Hex(stream.GetData(), stream.GetNumberOfBytesUsed());
        const std::string recordHex = Hex(record.data(), record.size());
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), row.bits) << row.what;
        EXPECT_EQ(Spelled(streamHex), row.stream) << row.what;
        EXPECT_EQ(Spelled(recordHex), row.record) << row.what;
        EXPECT_EQ(writer.HasChanged(), row.changed) << row.what;

        NetKit::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        // Puts the reader at the first bit of the state. The test stops if this fails, as later
        // reads would start at the wrong place.
        ASSERT_TRUE(in.IgnoreBits(size_t(row.lead)));
        PackedState received;
        StatePacker reader = row.delta ? StatePacker(in, &received, previous, int(reference.size()), true)
                                       : StatePacker(in, true);
        Values got;
        // Neither the number of floats nor the text length travels on the wire, so the reader is
        // told both before it packs.
        got.many.resize(row.sent.many.size());
        got.textLength = row.sent.textLength;
        row.pack(reader, got);
        EXPECT_TRUE(reader.IsOk()) << row.what;
        // What is left over can only be the padding of the last byte; eight bits or more would
        // mean that the reader consumed less than was written.
        EXPECT_LT(in.GetNumberOfUnreadBits(), 8u) << row.what;
        // The records are compared, not the sent values, because a change under its threshold
        // never arrives: the rotation's y of 0.00005 reads back as the reference's 0.
        if (row.delta)
            EXPECT_EQ(received, record) << row.what;
        else
        {
            // Without delta every value arrives as it was.
            NetKit::BitStream again;
            StatePacker repacker(again, false);
            // Values has no comparison of its own, so what was received and what was sent are both
            // packed without delta and their bits compared.
            row.pack(repacker, got);
            NetKit::BitStream original;
            StatePacker packer(original, false);
            Values copy = row.sent;
            row.pack(packer, copy);
            EXPECT_EQ(Hex(again.GetData(), again.GetNumberOfBytesUsed()),
                      Hex(original.GetData(), original.GetNumberOfBytesUsed()))
                << row.what;
        }
    }
}

// Floats in a row read the previous state as single floats do, wherever it
// ends: cut at every length (whole floats, and a float broken off), with the
// row starting after a byte so its floats straddle the state's words, and a
// row longer than one run of the packer's.
TEST(StatePacker, FloatsInARowMeetAShortPreviousStateAsSingleFloatsDo)
{
    for (int count : {10, 70})
    {
        const size_t n = static_cast<size_t>(count);
        std::vector<float> values(n), thresholds(n, 0.001f), before(n);
        for (int i = 0; i < count; ++i)
        {
            before[size_t(i)] = float(i);
            // Every third moved past its threshold.
            values[size_t(i)] = float(i) + (i % 3 == 0 ? 0.5f : 0.0001f);
        }
        // The byte in front puts the floats at offsets 1, 5, 9 and so on, which no 4-byte boundary
        // matches.
        PackedState full(1 + sizeof(float) * n);
        full[0] = 7;
        std::memcpy(full.data() + 1, before.data(), sizeof(float) * n);
        // For ten floats the length runs from 0 to 41. At 3, for example, the previous state holds
        // the leading byte and half of the first float.
        for (size_t length = 0; length <= full.size(); ++length)
        {
            PackedState rowRecord, singleRecord;
            NetKit::BitStream rowStream, singleStream;
            StatePacker row(rowStream, &rowRecord, full.data(), int(length), false);
            StatePacker single(singleStream, &singleRecord, full.data(), int(length), false);
            uint8_t lead = 9;
            row.Serialize(lead);
            single.Serialize(lead);
            // Serialize takes its values by reference, so each packer works on its own copy and
            // cannot affect the other's input.
            std::vector<float> rowValues = values, singleValues = values;
            row.Serialize(rowValues.data(), thresholds.data(), count);
            for (int i = 0; i < count; ++i)
                single.Serialize(singleValues[size_t(i)], thresholds[size_t(i)]);
            // This byte lies past the end of the previous state at every length. Packing it after
            // the floats shows that both ways leave the packer at the same position.
            uint8_t trail = 3;
            row.Serialize(trail);
            single.Serialize(trail);
            // A differing bit count ends the test at once, and the message gives the float count
            // and the length of the previous state.
            ASSERT_EQ(rowStream.GetNumberOfBitsUsed(), singleStream.GetNumberOfBitsUsed()) << count << " " << length;
            EXPECT_EQ(Hex(rowStream.GetData(), rowStream.GetNumberOfBytesUsed()),
                      Hex(singleStream.GetData(), singleStream.GetNumberOfBytesUsed()))
                << count << " " << length;
            EXPECT_EQ(rowRecord, singleRecord) << count << " " << length;
            EXPECT_EQ(row.HasChanged(), single.HasChanged()) << count << " " << length;
        }
    }
}
