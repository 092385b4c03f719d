#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
// One float written as a delta against `previous`; the bits it cost.
size_t DeltaFloatBits(float value, float previous, float threshold, PackedState& newState, bool& changed)
{
    PackedState old(4);
    std::memcpy(old.data(), &previous, 4);
    NetKit::BitStream stream;
    StatePacker packer(stream, &newState, old.data(), int(old.size()), false);
    packer.Serialize(value, threshold);
    changed = packer.HasChanged();
    return stream.GetNumberOfBitsUsed();
}

float FloatAt(const PackedState& state, size_t offset)
{
    float value;
    std::memcpy(&value, state.data() + offset, 4);
    return value;
}
} // namespace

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
        ASSERT_EQ(newState.size(), 4u);
        EXPECT_EQ(FloatAt(newState, 0), row.recorded) << row.value;
    }
}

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
        reference.swap(next);
    }
    EXPECT_EQ(firstSend, 3) << "sent once 3 × 0.000004 passed 0.00001";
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
        EXPECT_EQ(receiverNext, senderNext) << message;
        if (message == 1)
        {
            // Unchanged: one bit per value, the bool its own bit.
            EXPECT_EQ(stream.GetNumberOfBitsUsed(), 13u);
        }
        senderRef.swap(senderNext);
        receiverRef.swap(receiverNext);
    }
}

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
    ASSERT_EQ(reference.size(), 16u);
    NetKit::BitStream unchanged;
    unchanged.Write0();
    NetKit::BitStream in(unchanged.GetData(), unchanged.GetNumberOfBytesUsed());
    PackedState next;
    StatePacker reader(in, &next, reference.data(), int(reference.size()), true);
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
    NetKit::BitStream in(cut.GetData(), 1);
    PackedState next;
    StatePacker reader(in, &next, reference.data(), int(reference.size()), true);
    float value = 0;
    reader.Serialize(value);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(value, 7.0f);
    // A short corrupt previous state reads as zeros, never past its end.
    PackedState bogus(2, 0xFF);
    NetKit::BitStream zero;
    zero.Write0();
    NetKit::BitStream zin(zero.GetData(), 1);
    PackedState next2;
    StatePacker reader2(zin, &next2, bogus.data(), int(bogus.size()), true);
    int32_t i = 5;
    reader2.Serialize(i);
    EXPECT_EQ(i, 0);
}
