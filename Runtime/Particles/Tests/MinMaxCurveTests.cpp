/*
 * Checks the particle curve, random number and colour gradient code against values worked out by
 * hand. Curve tests build a key list, hand it to a MinMaxCurve or straight to a polynomial form,
 * then compare evaluation, integrals and ranges with the exact result. The cubic solver runs over
 * a table of coefficients, and gradients are checked down to the byte, since they use integer
 * arithmetic. Tests share nothing but the Keys helper, so they can run in any order.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
// Takes pairs of time and value. No slopes are passed, so a test that depends on tangents sets
// them afterwards through GetKeys().
AnimationCurve Keys(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve c;
    for (const auto& k : keys)
        c.AddKey(Keyframe(k.first, k.second));
    return c;
}
} // namespace

TEST(XorshiftRandomTest, SeedAndFirstValuesFollowTheGenerator)
{
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32, so seed 0 gives 0,
    // 1, 1812433254 and so on.
    XorshiftRandom r(0u);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 1812433254u);
    EXPECT_EQ(r.w, 0x714ACB3Fu);
    // A float is the low 23 bits of the new word over 0x7FFFFF: here 0x4AC516 / 0x7FFFFF =
    // 0.58414. Changing the seeding or the shifts changes every later value.
    EXPECT_FLOAT_EQ(r.NextFloat01(), 0.5841396f);
    EXPECT_FLOAT_EQ(r.NextFloat01(), 0.5840824f);
    EXPECT_FLOAT_EQ(r.NextFloat01(), 0.6736069f);
    // The divisor is the mask itself, so the upper end 1 can be reached.
    EXPECT_EQ(XorshiftRandom::ToFloat01(0x7FFFFFu), 1.0f);
}

TEST(MinMaxCurveTest, EvaluationByState)
{
    MinMaxCurve c;
    for (float t : {0.0f, 0.3f, 1.0f})
        for (float r : {0.0f, 0.7f, 1.0f})
            EXPECT_EQ(c.Evaluate(t, r), 1.0f);
    c.SetTwoConstants(2.0f, 4.0f);
    // The random value blends the constants: 2 + (4 - 2) * 0.5 = 3.
    EXPECT_FLOAT_EQ(c.Evaluate(0.2f, 0.5f), 3.0f);
    // Curves without keys count as 0 in the two-constant state.
    c.minCurve = AnimationCurve();
    c.maxCurve = AnimationCurve();
    EXPECT_EQ(c.Evaluate(0.0f, 0.5f), 0.0f);
    EXPECT_EQ(c.GetRange(), std::make_pair(0.0f, 0.0f));

    MinMaxCurve ramp;
    ramp.maxCurve = Keys({{0.0f, 0.0f}, {1.0f, 2.0f}});
    // Both slopes equal the rise of 2 over a time of 1, which makes the segment a straight line
    // with value 2t.
    ramp.maxCurve.GetKeys()[0].outSlope = 2.0f;
    ramp.maxCurve.GetKeys()[1].inSlope = 2.0f;
    ramp.scalar = 3.0f;
    ramp.SetState(kMinMaxCurve);
    EXPECT_TRUE(ramp.isOptimized);
    // The line gives 1 at 0.5 and the scalar makes it 3. The random value must not matter in this
    // state, hence the second check with 1.
    EXPECT_NEAR(ramp.Evaluate(0.5f, 0.0f), 3.0f, 1e-5f);
    EXPECT_NEAR(ramp.Evaluate(0.5f, 1.0f), 3.0f, 1e-5f);
    const auto range = ramp.GetRange();
    EXPECT_NEAR(range.first, 0.0f, 1e-5f);
    EXPECT_NEAR(range.second, 6.0f, 1e-5f);
}

TEST(MinMaxCurveTest, PolynomialFormsAndTheirLimits)
{
    AnimationCurve three = Keys({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    OptimizedPolynomialCurve p;
    EXPECT_TRUE(p.BuildFromCurve(three, 1.0f));
    // The middle key is where the first polynomial hands over to the second.
    EXPECT_EQ(p.timeValue, 0.5f);
    EXPECT_NEAR(p.Evaluate(0.5f), 1.0f, 1e-5f);
    AnimationCurve four = Keys({{0.0f, 0.0f}, {0.3f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}});
    EXPECT_FALSE(OptimizedPolynomialCurve::IsCurveSupported(four));
    // A first key later than 0 is accepted; the lead-in case below shows how that gap is filled.
    EXPECT_TRUE(PolynomialCurve::IsCurveSupported(Keys({{0.2f, 1.0f}, {1.0f, 1.0f}})));
    // Nine keys from 0 to 1 make eight segments; a tenth key is one too many.
    AnimationCurve keys;
    for (int i = 0; i < 9; ++i)
        keys.AddKey(Keyframe(float(i) / 8.0f, float(i)));
    EXPECT_TRUE(PolynomialCurve::IsCurveSupported(keys));
    // This time lies between the first two keys, so the curve still spans 0 to 1 and only the key
    // count can cause the refusal.
    keys.AddKey(Keyframe(0.0625f, 0.0f));
    EXPECT_FALSE(PolynomialCurve::IsCurveSupported(keys));

    // The double-integrated range of constants ±1.
    MinMaxCurve one;
    // Integrating the constant 1 twice gives t*t/2, which runs from 0 to 0.5 over the lifetime;
    // with -1 the range is mirrored and its ends trade places.
    EXPECT_NEAR(one.GetDoubleIntegratedRange().first, 0.0f, 1e-5f);
    EXPECT_NEAR(one.GetDoubleIntegratedRange().second, 0.5f, 1e-5f);
    one.maxCurve = Keys({{0.0f, -1.0f}, {1.0f, -1.0f}});
    one.SetState(kMinMaxCurve);
    EXPECT_NEAR(one.GetDoubleIntegratedRange().first, -0.5f, 1e-5f);
    EXPECT_NEAR(one.GetDoubleIntegratedRange().second, 0.0f, 1e-5f);
    EXPECT_NEAR(one.GetIntegratedRange().first, -1.0f, 1e-5f);

    // The eight-segment form with a lead-in integrates the constant parts.
    PolynomialCurve lead;
    lead.BuildFromCurve(Keys({{0.5f, 2.0f}, {1.0f, 2.0f}}), 1.0f);
    // One segment between the two keys plus a constant one from 0 to 0.5.
    EXPECT_EQ(lead.segmentCount, 2);
    lead.Integrate();
    // The lead-in holds the first key's value, so the integral is 2 * 0.25 = 0.5.
    EXPECT_NEAR(lead.EvaluateIntegrated(0.25f), 0.5f, 1e-5f);
    EXPECT_NEAR(lead.EvaluateIntegrated(1.0f), 2.0f, 1e-5f);
    EXPECT_EQ(lead.EvaluateIntegrated(2.0f), 1.0f);
}

TEST(MinMaxCurveTest, SolveCubicFindsTheRealRoots)
{
    struct Case
    {
        float a, b, c, d;
        std::vector<float> roots;
    };
    // Leading zeros lower the degree: the rows go from cubic through quadratic and linear to a
    // bare constant, and the last two have no real root.
    const Case cases[] = {
        {1.0f, -6.0f, 11.0f, -6.0f, {1.0f, 2.0f, 3.0f}}, // three roots: the trigonometric form
        {1.0f, 0.0f, 0.0f, -8.0f, {2.0f}},
        {0.0f, 1.0f, 0.0f, -4.0f, {-2.0f, 2.0f}},
        {0.0f, 0.0f, 2.0f, -1.0f, {0.5f}},
        {0.0f, 0.0f, 0.0f, 1.0f, {}},
        {0.0f, 1.0f, 0.0f, 1.0f, {}},
    };
    for (const Case& c : cases)
    {
        float roots[3];
        const int n = SolveCubic(c.a, c.b, c.c, c.d, roots);
        std::vector<float> found(roots, roots + n);
        // The solver's order is not part of the check, so the results are sorted to match the
        // ascending lists above.
        std::sort(found.begin(), found.end());
        // Must be an ASSERT, because the loop indexes both lists with the same i.
        ASSERT_EQ(found.size(), c.roots.size()) << c.a << " " << c.b;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], c.roots[i], 1e-3f);
    }
}

TEST(MinMaxGradientTest, FixedPointEvaluationAndBlends)
{
    MinMaxGradient g;
    // Mode 0 on an output colour.
    g.maxColor = ColorRGBA32(255, 128, 0, 255);
    // 200 * 128 / 255 is 100.4, which is cut to 100.
    EXPECT_EQ(MultiplyColors(ColorRGBA32(200, 200, 200, 100), g.Evaluate(0.5f, 0)), ColorRGBA32(200, 100, 0, 100));
    // Mode 1 black to white at age 0.5 through the table.
    Gradient ramp;
    ramp.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    ramp.m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    OptimizedGradient table;
    ramp.BuildOptimized(table);
    EXPECT_EQ(ParticleTimeTo16(0.5f), 32768u);
    EXPECT_EQ(table.reciprocals[1], 257u);
    // Half of 255 is 127.5 and is cut to 127; the table and the direct evaluation have to agree on
    // that.
    EXPECT_EQ(EvaluateGradientTable(table, 32768u), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(EvaluateGradientFixed(ramp, 32768u), ColorRGBA32(127, 127, 127, 255));
    // Ages outside 0..1 and NaN take the ends.
    EXPECT_EQ(ParticleTimeTo16(-1.0f), 0u);
    // NaN goes to the lower end.
    EXPECT_EQ(ParticleTimeTo16(std::nanf("")), 0u);
    EXPECT_EQ(ParticleTimeTo16(3.0f), 65535u);
    // Two colours blended by the random byte.
    EXPECT_EQ(BlendColors(ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 255, 255, 255), 128), ColorRGBA32(127, 127, 127, 127));
    // A one-entry table leaves colours white.
    OptimizedGradient single{};
    single.keyCount = 1;
    EXPECT_EQ(EvaluateGradientTable(single, 100u), ColorRGBA32(255, 255, 255, 255));
}
