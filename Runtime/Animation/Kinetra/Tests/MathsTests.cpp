/*
 * Checks the transform and quaternion helpers on hand-made values, with most results compared lane
 * by lane. Later tests cover the inputs that have no usable length, then the fast reciprocal
 * square root estimate and the normalisation built on it, which must agree with QuatNormalize.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Animation/Kinetra/Maths.h"

using namespace kinetra;

namespace
{
// Compares lanes with their sign, so q and -q count as different here.
void ExpectNear(const float4& a, const float4& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
    EXPECT_NEAR(a.w, b.w, 1e-5f);
}
} // namespace

TEST(KinetraMaths, TransformWeightingAndBlending)
{
    xform x;
    x.t = float4(1, 2, 3, 0);
    x.q = QuatNormalize(float4(0.3f, 0.1f, -0.2f, 0.9f));
    x.s = float4(2, 2, 2, 2);

    const xform none = WeightXform(x, 0.0f);
    ExpectNear(none.t, float4());
    ExpectNear(none.q, QuatIdentity());
    ExpectNear(none.s, float4(1.0f));
    const xform full = WeightXform(x, 1.0f);
    ExpectNear(full.t, x.t);
    ExpectNear(full.q, x.q);
    // The scale of 2 is dropped even at full weight: weighting returns a scale of one.
    ExpectNear(full.s, float4(1.0f));

    const xform self = BlendXform(x, x, 0.3f);
    ExpectNear(self.t, x.t);
    ExpectNear(self.q, x.q);
    ExpectNear(self.s, x.s);
    xform flipped = x;
    flipped.q = -x.q;
    // Without a change of sign the halves would cancel. The result follows the hemisphere of the
    // first argument.
    ExpectNear(BlendXform(x, flipped, 0.5f).q, x.q);

    const float4 a(1, 2, 3, 4);
    const float4 b(5, 6, 7, 8);
    EXPECT_EQ(Float4AddScaledDifference(a, b, b, float4(3.0f)), a);
    EXPECT_EQ(Float4Lerp(a, b, float4(0.5f)), float4(3, 4, 5, 6));
    // The first argument is the addend: 1 + 5 * 2 = 11. The order of std::fma would give 1 * 5 + 2
    // = 7.
    EXPECT_EQ(Float4MulAdd(a, b, float4(2.0f)), float4(11, 14, 17, 20));
}

TEST(KinetraMaths, NormalisingAQuaternionWithoutDirectionGivesTheIdentity)
{
    ExpectNear(QuatNormalize(float4()), QuatIdentity());
    // The square of 1e-30 underflows to zero in a float, so this counts as having no length.
    ExpectNear(QuatNormalize(float4(1e-30f, 0, 0, 0)), QuatIdentity());
    ExpectNear(QuatNormalize(float4(std::nanf(""), 0, 0, 1)), QuatIdentity());
    ExpectNear(QuatNormalize(float4(0, 0, 3, 4)), float4(0, 0, 0.6f, 0.8f));
    // Composition and rotation agree with each other.
    xform a;
    a.q = QuatNormalize(float4(0, 0.7071f, 0, 0.7071f));
    a.t = float4(1, 0, 0, 0);
    xform b;
    b.t = float4(0, 0, 1, 0);
    const xform ab = XformMul(a, b);
    // b is applied first: a turns (0, 0, 1) to (1, 0, 0) and then adds its own translation of 1.
    // The other order would give (1, 0, 1).
    ExpectNear(ab.t, float4(2, 0, 0, 0));
}

// The estimate is coarse but bounded over every exponent, both parities and
// the whole mantissa; two Newton steps from it land on the unit length to
// float precision, and the guards of QuatNormalize hold.
TEST(KinetraMaths, RootMotionNormalisesByARefinedReciprocalSquareRootEstimate)
{
    float worst = 0.0f;
    for (float x : {1.0f, 2.0f, 3.999f, 0.3f, 7.0f, 1e-30f, 1e30f, 1.17549435e-38f, 3.4e38f})
        for (int i = 0; i < 4096; ++i)
        {
            // Sweeps from x up to 2x, one full range of the mantissa. Starting from 3.4e38 it soon
            // overflows to infinity, which the next check skips.
            const float v = x * (1.0f + float(i) / 4096.0f);
            if (!std::isfinite(v))
                continue;
            const double exact = 1.0 / std::sqrt(double(v));
            worst = std::max(worst, float(std::fabs(RsqrtEstimate(v) / exact - 1.0)));
        }
    // A Newton step turns a relative error e into about 1.5 * e * e, so 1/256 shrinks to 2.3e-5
    // and then to about 8e-10, below float precision.
    EXPECT_LT(worst, 1.0f / 256.0f);
    EXPECT_GT(worst, 1e-4f) << "an estimate, not the exact reciprocal";

    const float4 cases[] = {float4(0.3f, 0.1f, -0.2f, 0.9f), float4(0, 0, 3, 4), float4(1e-3f, 2e-3f, 0, 1e-3f),
        float4(700, -300, 20, 900), float4(0, 0, 0, 1), float4(1e-18f, 0, 0, 1e-18f)};
    for (const float4& q : cases)
    {
        const float4 n = QuatNormalizeEstimated(q);
        // Measured in double, so the check adds no float rounding of its own.
        const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z + double(n.w) * n.w);
        EXPECT_NEAR(length, 1.0, 4e-7) << q.x << " " << q.y << " " << q.z << " " << q.w;
        ExpectNear(n, QuatNormalize(q));
    }
    ExpectNear(QuatNormalizeEstimated(float4()), QuatIdentity());
    ExpectNear(QuatNormalizeEstimated(float4(1e-30f, 0, 0, 0)), QuatIdentity());
    ExpectNear(QuatNormalizeEstimated(float4(std::nanf(""), 0, 0, 1)), QuatIdentity());
    // An infinite length cannot be scaled back to one, so this too falls back to the identity.
    ExpectNear(QuatNormalizeEstimated(float4(INFINITY, 0, 0, 1)), QuatIdentity());
}
