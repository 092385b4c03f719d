/*
 * Tests value constants, the arrays and masks sized from them, the copy operations between arrays,
 * the name hashes and the constant validator. The fixture turns a list of types into a constant,
 * then creates arrays and masks from it on its own heap. It records each object it makes, and
 * TearDown releases them, so a test never frees anything itself.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Animation/Kinetra/ValueArray.h"

using namespace kinetra;

namespace
{
// Bitwise CRC-32 (reflected 0xEDB88320), written out so the table-driven
// one is checked against an independent form.
uint32_t BitwiseCrc32(const char* text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits of the CRC.
        crc ^= uint8_t(*p);
        // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is
        // applied only when the bit shifted out is set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// A constant with the given types, in order; every value in a separate
// heap allocation, as an animator's records are.
class Values : public testing::Test
{
protected:
    // Numbers the entries separately per slot, as the arrays are laid out. The types float, bool,
    // trigger, quaternion get indices 0, 0, 1, 0, because bool and trigger draw from one counter.
    // IDs run from 100 in entry order.
    ValueArrayConstant* MakeConstant(std::vector<uint32_t> types)
    {
        ValueArrayConstant* c = CreateValueArrayConstant(kNoneType, uint32_t(types.size()), heap);
        uint32_t next[kValueSlotCount] = {};
        for (size_t i = 0; i < types.size(); ++i)
        {
            ValueConstant& entry = c->m_ValueArray[i];
            entry.m_ID = uint32_t(100 + i);
            entry.m_Type = types[i];
            const ValueSlot slot = GetValueSlot(types[i]);
            // A type without a slot must not reach the counter array, so it takes index 0.
            entry.m_Index = slot == kNoValueSlot ? 0 : next[slot]++;
        }
        constants.push_back(c);
        return c;
    }
    ValueArray* MakeValues(const ValueArrayConstant& c)
    {
        values.push_back(CreateValueArray(c, heap));
        return values.back();
    }
    ValueArrayMask* MakeMask(const ValueArrayConstant& c)
    {
        masks.push_back(CreateValueArrayMask(c, heap));
        return masks.back();
    }
    // Runs while the heap member still exists. The three loops could run in any order, since
    // arrays and masks keep no pointer to the constant that sized them.
    void TearDown() override
    {
        for (ValueArrayMask* m : masks)
            DestroyValueArrayMask(m, heap);
        for (ValueArray* v : values)
            DestroyValueArray(v, heap);
        for (ValueArrayConstant* c : constants)
            DestroyValueArrayConstant(c, heap);
    }

    memory::KinetraAllocator heap{kMemAnimation};
    std::vector<ValueArrayConstant*> constants;
    std::vector<ValueArray*> values;
    std::vector<ValueArrayMask*> masks;
};
} // namespace

TEST_F(Values, ArraysAndMasksAreSizedByTypeWithInitialValues)
{
    // The last two types, 2 and 0, have no slot and must add to no count. Bool and trigger
    // together give the bool count of 2 expected below.
    const ValueArrayConstant* c = MakeConstant({kFloatType, kBoolType, kTriggerType, kQuaternionType, 2, 0});
    const ValueArray* v = MakeValues(*c);
    EXPECT_EQ(v->m_BoolCount, 2u);
    EXPECT_EQ(v->m_FloatCount, 1u);
    EXPECT_EQ(v->m_QuaternionCount, 1u);
    EXPECT_EQ(v->m_IntCount + v->m_PositionCount + v->m_ScaleCount, 0u);
    EXPECT_TRUE(v->m_IntValues.IsNull());
    EXPECT_EQ(v->m_QuaternionValues[0], float4(0, 0, 0, 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v->m_QuaternionValues.Get()) % 16, 0u);
    const ValueArrayMask* m = MakeMask(*c);
    // Masks carry no bool bytes, although the constant has two values in that slot.
    EXPECT_EQ(m->m_BoolCount, 0u);
    EXPECT_EQ(m->m_FloatCount, 1u);
    EXPECT_EQ(m->m_QuaternionCount, 1u);
    EXPECT_EQ(m->m_FloatValues[0], 0);

    const ValueArrayConstant* scales = MakeConstant({kScaleType, kPositionType, kIntType});
    const ValueArray* s = MakeValues(*scales);
    EXPECT_EQ(s->m_ScaleValues[0], float4(1.0f));
    EXPECT_EQ(s->m_PositionValues[0], float4());
    EXPECT_EQ(s->m_IntValues[0], 0);
}

TEST_F(Values, CopiesStopAtTheSmallerCount)
{
    ValueArray* three = MakeValues(*MakeConstant({kFloatType, kFloatType, kFloatType}));
    ValueArray* five = MakeValues(*MakeConstant({kFloatType, kFloatType, kFloatType, kFloatType, kFloatType}));
    for (int i = 0; i < 5; ++i)
        five->m_FloatValues[i] = float(i + 1);
    // Copying five into three fills all of the smaller array with 1, 2, 3. The copy back then
    // overwrites three of the five, and the fourth keeps its 4.
    ValueArrayCopy(*five, *three);
    EXPECT_EQ(three->m_FloatValues[2], 3.0f);
    for (int i = 0; i < 3; ++i)
        three->m_FloatValues[i] = -1.0f;
    ValueArrayCopy(*three, *five);
    EXPECT_EQ(five->m_FloatValues[2], -1.0f);
    EXPECT_EQ(five->m_FloatValues[3], 4.0f);
}

TEST_F(Values, GatherAndScatterCopyOnlyBetweenEntriesOfOneType)
{
    // The source trigger has index 1 in the bool array, behind the bool, while the destination
    // trigger has index 0. Copying by entry position or by equal index would therefore fail here.
    const ValueArrayConstant* source = MakeConstant({kFloatType, kIntType, kBoolType, kTriggerType});
    const ValueArrayConstant* destination = MakeConstant({kIntType, kFloatType, kFloatType, kTriggerType});
    ValueArray* s = MakeValues(*source);
    ValueArray* d = MakeValues(*destination);
    s->m_FloatValues[0] = 2.5f;
    s->m_IntValues[0] = 9;
    s->m_BoolValues[0] = 1;
    s->m_BoolValues[1] = 1;
    // dst 0 (int) <- src 1 (int); dst 1 (float) <- src 1 (int): no;
    // dst 2 (float) <- src 0 (float); dst 3 (trigger) <- src 2 (bool): no.
    const int32_t gather[] = {1, 1, 0, 2};
    ValueArrayGather(*source, *s, *destination, *d, gather);
    EXPECT_EQ(d->m_IntValues[0], 9);
    EXPECT_EQ(d->m_FloatValues[0], 0.0f);
    EXPECT_EQ(d->m_FloatValues[1], 2.5f);
    // Still 0 although the source bool is 1: sharing an array does not make bool and trigger the
    // same type.
    EXPECT_EQ(d->m_BoolValues[0], 0);
    // A scatter map has one element per source entry. Here the 7 lies past the four destination
    // entries, and only the trigger is sent on.
    const int32_t toTrigger[] = {-1, 7, -1, 3};
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // throughout the call.
    ValueArrayGather(*source, *s, *destination, *d, std::vector<int32_t>{-1, -1, -1, 3}.data());
    EXPECT_EQ(d->m_BoolValues[0], 1);

    // Scatter: src 3 (trigger) -> dst 3; an entry beyond the destination is skipped.
    d->m_BoolValues[0] = 0;
    ValueArrayScatter(*source, *s, *destination, *d, toTrigger);
    EXPECT_EQ(d->m_BoolValues[0], 1);
}

TEST_F(Values, MaskedCopyFollowsTheMaskAndCopiesNoBoolThroughAConstantMask)
{
    const ValueArrayConstant* c = MakeConstant({kFloatType, kFloatType, kBoolType, kPositionType});
    ValueArray* s = MakeValues(*c);
    ValueArray* d = MakeValues(*c);
    s->m_FloatValues[0] = 1.0f;
    s->m_FloatValues[1] = 2.0f;
    s->m_BoolValues[0] = 1;
    s->m_PositionValues[0] = float4(1, 2, 3, 0);
    ValueArrayMask* m = MakeMask(*c);
    // Only the second float and the position are selected. The first float and the bool must keep
    // their initial zero.
    m->m_FloatValues[1] = 1;
    m->m_PositionValues[0] = 1;
    ValueArrayMaskedCopy(*s, *d, *m);
    EXPECT_EQ(d->m_FloatValues[0], 0.0f);
    EXPECT_EQ(d->m_FloatValues[1], 2.0f);
    EXPECT_EQ(d->m_PositionValues[0], float4(1, 2, 3, 0));
    EXPECT_EQ(d->m_BoolValues[0], 0);
}

TEST_F(Values, MaskLogic)
{
    const ValueArrayConstant* c = MakeConstant({kFloatType, kFloatType, kIntType});
    ValueArrayMask* a = MakeMask(*c);
    ValueArrayMask* b = MakeMask(*c);
    a->m_FloatValues[0] = 1;
    b->m_FloatValues[1] = 1;
    b->m_IntValues[0] = 1;
    ValueArrayMask* r = MakeMask(*c);
    // Traced as float 0, float 1, int: the copy gives 1 0 0, the OR 1 1 1, the AND 1 0 0, and the
    // inversion 0 1 1.
    CopyValueArrayMask(*r, *a);
    OrValueArrayMask(*r, *b);
    EXPECT_EQ(r->m_FloatValues[0] + r->m_FloatValues[1] + r->m_IntValues[0], 3);
    AndValueArrayMask(*r, *a);
    EXPECT_EQ(r->m_FloatValues[0], 1);
    EXPECT_EQ(r->m_FloatValues[1] + r->m_IntValues[0], 0);
    InvertValueArrayMask(*r);
    EXPECT_EQ(r->m_FloatValues[0], 0);
    EXPECT_EQ(r->m_FloatValues[1] + r->m_IntValues[0], 2);
    SetValueArrayMask(*r, 0);
    EXPECT_EQ(r->m_FloatValues[0] + r->m_FloatValues[1] + r->m_IntValues[0], 0);
}

TEST_F(Values, FindByIDAndTheNameTable)
{
    ValueArrayConstant* c = MakeConstant({kFloatType, kFloatType});
    // With a duplicated ID the search must report the first entry.
    c->m_ValueArray[1].m_ID = c->m_ValueArray[0].m_ID;
    EXPECT_EQ(FindValueIndex(c, c->m_ValueArray[0].m_ID), 0);
    EXPECT_EQ(FindValueIndex(c, 12345), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 1), -1);
    EXPECT_STREQ(ValueName(43), "GravityWeight");
    EXPECT_EQ(ValueNameID(43), BitwiseCrc32("GravityWeight"));
    EXPECT_EQ(ValueNameID(0), BitwiseCrc32("T"));
    // The last name guards the length of the table: with an entry missing, this element would be a
    // null pointer and its ID 0.
    EXPECT_EQ(ValueNameID(kValueNameCount - 1), BitwiseCrc32("DynamicCurve"));
    EXPECT_EQ(NameToID("m_IsActive"), BitwiseCrc32("m_IsActive"));
}

TEST_F(Values, ValidationRefusesAnIndexBeyondItsArray)
{
    ValueArrayConstant* c = MakeConstant({kFloatType, kIntType, 10});
    std::string error;
    EXPECT_TRUE(ValidateValueArrayConstant(*c, error)) << error;
    // The constant has a single int, so its only valid index is 0 and 1 is the first one outside.
    c->m_ValueArray[1].m_Index = 1;
    EXPECT_FALSE(ValidateValueArrayConstant(*c, error));
    EXPECT_NE(error.find("index 1"), std::string::npos) << error;
    // An entry of a type without an array has no slot to overrun.
    c->m_ValueArray[1].m_Index = 0;
    c->m_ValueArray[2].m_Index = 99;
    EXPECT_TRUE(ValidateValueArrayConstant(*c, error)) << error;
}
