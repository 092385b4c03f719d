#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/Kinetra/ValueArrayBlend.h"

using namespace kinetra;

namespace
{
// One float, one int, one bool and one quaternion; value arrays and masks
// over it, the masks selecting everything.
class Blend : public testing::Test
{
protected:
    void SetUp() override
    {
        constant = CreateValueArrayConstant(kNoneType, 4, heap);
        const uint32_t types[] = {kFloatType, kIntType, kBoolType, kQuaternionType};
        for (uint32_t i = 0; i < 4; ++i)
            constant->m_ValueArray[i].m_Type = types[i];
        for (uint32_t i = 0; i < 4; ++i)
            constant->m_ValueArray[i].m_Index = 0;
        mask = CreateValueArrayMask(*constant, heap);
        SetValueArrayMask(*mask, 1);
    }
    void TearDown() override
    {
        for (ValueArray* v : arrays)
            DestroyValueArray(v, heap);
        for (ValueArrayMask* m : extraMasks)
            DestroyValueArrayMask(m, heap);
        DestroyValueArrayMask(mask, heap);
        DestroyValueArrayConstant(constant, heap);
    }
    ValueArray* Make(float f, int32_t i, uint8_t b, float4 q = QuatIdentity())
    {
        ValueArray* v = CreateValueArray(*constant, heap);
        v->m_FloatValues[0] = f;
        v->m_IntValues[0] = i;
        v->m_BoolValues[0] = b;
        v->m_QuaternionValues[0] = q;
        arrays.push_back(v);
        return v;
    }
    ValueArrayMask* Pending()
    {
        ValueArrayMask* m = CreateValueArrayMask(*constant, heap);
        SetValueArrayMask(*m, 1);
        extraMasks.push_back(m);
        return m;
    }

    memory::KinetraAllocator heap{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    ValueArrayMask* mask = nullptr;
    std::vector<ValueArray*> arrays;
    std::vector<ValueArrayMask*> extraMasks;
};

void ExpectQuat(const float4& actual, const float4& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}
} // namespace

TEST_F(Blend, WeightedMixOfLeaves)
{
    const float4 q = QuatNormalize(float4(0.2f, 0.3f, 0.1f, 0.9f));
    const ValueArray* inputs[] = {Make(0, 1, 0, q), Make(4, 2, 0, -q)};
    const ValueArray* defaults = Make(10, 0, 0);
    ValueArray* out = Make(0, 0, 1);

    const float quarter[] = {0.25f, 0.25f};
    ValueArrayBlend(defaults, *out, inputs, quarter, 2, *mask);
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 6.0f);
    ValueArrayBlend(nullptr, *out, inputs, quarter, 2, *mask);
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 1.0f);

    // q and -q are the same rotation: the second is subtracted, not summed to zero.
    const float half[] = {0.5f, 0.5f};
    ValueArrayBlend(nullptr, *out, inputs, half, 2, *mask);
    ExpectQuat(out->m_QuaternionValues[0], q);
    EXPECT_EQ(out->m_BoolValues[0], 1);

    // Ints take the heaviest input; a tie keeps the earlier one.
    const ValueArray* three[] = {Make(0, 7, 0), Make(0, 8, 0), Make(0, 9, 0)};
    const float weights[] = {0.3f, 0.5f, 0.5f};
    ValueArrayBlend(nullptr, *out, three, weights, 3, *mask);
    EXPECT_EQ(out->m_IntValues[0], 8);

    // All weights 0 would normalise a zero rotation: the identity instead.
    const float zero[] = {0.0f, 0.0f};
    ValueArrayBlend(nullptr, *out, inputs, zero, 2, *mask);
    ExpectQuat(out->m_QuaternionValues[0], QuatIdentity());
    EXPECT_FALSE(std::isnan(out->m_FloatValues[0]));
}

TEST_F(Blend, UnselectedEntriesKeepTheirValue)
{
    const ValueArray* inputs[] = {Make(3, 3, 0)};
    ValueArray* out = Make(-1, -1, 0);
    const float one[] = {1.0f};
    mask->m_FloatValues[0] = 0;
    ValueArrayBlend(nullptr, *out, inputs, one, 1, *mask);
    EXPECT_EQ(out->m_FloatValues[0], -1.0f);
    EXPECT_EQ(out->m_IntValues[0], 3);
}

TEST_F(Blend, LayersOverrideOrAddOverThePreviousValue)
{
    const float4 q = QuatNormalize(float4(0.0f, 0.6f, 0.0f, 0.8f));
    const ValueArray* defaults = Make(10, 5, 0);
    const ValueArray* source = Make(2, 9, 1, q);
    struct Case
    {
        const char* name;
        float weight;
        bool additive;
        bool pending;
        float previous;
        float expected;
    };
    const Case cases[] = {
        {"override at 1 copies", 1.0f, false, false, 4.0f, 2.0f},
        {"override at 0.5 is the midpoint", 0.5f, false, false, 4.0f, 3.0f},
        {"a pending entry starts from its default", 0.25f, false, true, 4.0f, 10.0f + 0.25f * (2.0f - 10.0f)},
        {"additive adds the weighted source", 0.5f, true, false, 4.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ValueArray* out = Make(c.previous, 1, 0);
        ValueArrayMask* pending = Pending();
        if (!c.pending)
            SetValueArrayMask(*pending, 0);
        ValueArrayLayerBlend(*defaults, *source, *mask, c.weight, c.additive, *out, *pending);
        EXPECT_FLOAT_EQ(out->m_FloatValues[0], c.expected);
        EXPECT_EQ(pending->m_FloatValues[0], 0);
        EXPECT_EQ(out->m_BoolValues[0], 0);
    }
    // Ints switch only above half weight.
    ValueArray* out = Make(0, 1, 0);
    ValueArrayMask* none = Pending();
    SetValueArrayMask(*none, 0);
    ValueArrayLayerBlend(*defaults, *source, *mask, 0.5f, false, *out, *none);
    EXPECT_EQ(out->m_IntValues[0], 1);
    ValueArrayLayerBlend(*defaults, *source, *mask, 0.51f, true, *out, *none);
    EXPECT_EQ(out->m_IntValues[0], 9);
    // A rotation layer at 1 is the source; additive composes the weighted one.
    ValueArray* rotation = Make(0, 0, 0, QuatIdentity());
    ValueArrayLayerBlend(*defaults, *source, *mask, 1.0f, false, *rotation, *none);
    ExpectQuat(rotation->m_QuaternionValues[0], q);
    ValueArrayLayerBlend(*defaults, *source, *mask, 1.0f, true, *rotation, *none);
    ExpectQuat(rotation->m_QuaternionValues[0], QuatMul(q, q));
}

TEST_F(Blend, DifferencesAgainstAReference)
{
    const float4 a = QuatNormalize(float4(0.1f, 0.2f, 0.3f, 0.9f));
    const float4 b = QuatNormalize(float4(-0.2f, 0.1f, 0.0f, 0.95f));
    ValueArray* values = Make(5, 3, 1, a);
    const ValueArray* reference = Make(2, 1, 0, b);
    ValueArraySubtract(*reference, *values, *mask);
    EXPECT_FLOAT_EQ(values->m_FloatValues[0], 3.0f);
    EXPECT_EQ(values->m_IntValues[0], 3);
    EXPECT_EQ(values->m_BoolValues[0], 1);
    ExpectQuat(QuatMul(b, values->m_QuaternionValues[0]), a);

    // Adding a difference of a value with itself changes nothing.
    const float4 q = QuatNormalize(float4(0.3f, -0.1f, 0.2f, 0.9f));
    ValueArray* out = Make(7, 2, 0, q);
    const ValueArray* same = Make(1, 1, 0, a);
    ValueArrayAddWeightedDifference(*same, *same, *out, 0.7f, *mask);
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 7.0f);
    ExpectQuat(out->m_QuaternionValues[0], q);
    const ValueArray* bigger = Make(3, 1, 0, a);
    ValueArrayAddWeightedDifference(*bigger, *same, *out, 0.5f, *mask);
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 8.0f);
}
