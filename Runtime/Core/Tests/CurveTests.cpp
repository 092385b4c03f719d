/*
 * Checks keyframe curves and colour gradients by building small ones whose results can be worked
 * out by hand. Curves are read through Evaluate, which applies the wrap modes, and EvaluateClamp,
 * which ignores them; the two keep separate segment caches that are inspected directly. Gradients
 * are checked by evaluation, through the merged table that BuildOptimized fills, and after
 * ValidateKeyCounts has repaired bad key counts.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/Gradient.h"

namespace
{
// Infinity has three uses here: as a slope it makes a segment hold its left value, as a cache
// start time it marks the cache invalid, and it forms the bounds of an empty curve's time range.
const float kInf = std::numeric_limits<float>::infinity();

// Slopes left out are 0, so two such keys give a segment that is flat at both ends.
Keyframe Key(float t, float v, float inSlope = 0, float outSlope = 0)
{
    Keyframe k(t, v);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// The keys are handed to Assign as listed, and the callers list them in ascending time.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kInternalWrapModeClamp, int post = kInternalWrapModeClamp)
{
    AnimationCurve c;
    c.Assign(keys.begin(), keys.end());
    c.SetPreInfinity(pre);
    c.SetPostInfinity(post);
    return c;
}
}

TEST(AnimationCurve, EmptyAndSingleKey)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(3), 0.0f);
    // With no keys the range is inverted, its start above its end, which no curve with keys can
    // produce.
    EXPECT_EQ(empty.GetTimeRange().first, kInf);
    EXPECT_EQ(empty.GetTimeRange().second, -kInf);

    // One key spans no time, so repeat and ping-pong have a period of zero; the result must still
    // be the key's value.
    AnimationCurve single = MakeCurve({ Key(1, 7) }, kInternalWrapModeRepeat, kInternalWrapModePingPong);
    for (float t : { -100.0f, 0.0f, 1.0f, 5.0f })
    {
        EXPECT_EQ(single.Evaluate(t), 7.0f);
        EXPECT_EQ(single.EvaluateClamp(t), 7.0f);
    }
}

TEST(AnimationCurve, HermiteSegmentsAndSteps)
{
    // Both slopes equal the rise over the run, so the cubic becomes a straight line.
    AnimationCurve linear = MakeCurve({ Key(0, 0, 1, 1), Key(1, 1, 1, 1) });
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(linear.EvaluateClamp(0.25f), 0.25f);

    // With zero slopes the value is 4 * (3u^2 - 2u^3), where u is the time divided by the segment
    // length 2. Time 0.5 gives u = 0.25 and 4 * (0.1875 - 0.03125) = 0.625.
    AnimationCurve eased = MakeCurve({ Key(0, 0), Key(2, 4) });
    EXPECT_FLOAT_EQ(eased.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(eased.Evaluate(0.5f), 4.0f * (3 * 0.0625f - 2 * 0.015625f));

    // The left value holds right up to the next key's time, where the new value applies at once.
    AnimationCurve step = MakeCurve({ Key(0, 0, 0, kInf), Key(1, 1) });
    for (float t : { 0.0f, 0.3f, 0.99f })
        EXPECT_EQ(step.Evaluate(t), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 1.0f);

    // Keys at the same time: the segment length used is 0.0001.
    AnimationCurve same = MakeCurve({ Key(0, 0), Key(1, 5), Key(1, 9), Key(2, 9) });
    // Only a finite result is demanded where two keys share a time; which of their values wins is
    // left open.
    EXPECT_TRUE(std::isfinite(same.Evaluate(1.0f)));
    EXPECT_FLOAT_EQ(same.Evaluate(1.5f), 9.0f);
}

TEST(AnimationCurve, WrapModes)
{
    // Linear ramp 0 -> 2 over [0, 2].
    auto keys = { Key(0, 0, 1, 1), Key(2, 2, 1, 1) };
    // Repeat takes the time modulo the length 2, so 5 becomes 1 and -0.5 becomes 1.5. Ping-pong
    // has a period of 4 and mirrors its second half: 3 becomes 4 - 3 = 1, 4.5 becomes 0.5, and
    // -2.5 becomes 1.5 by way of its positive counterpart 2.5.
    struct Case { int pre, post; float t, expected; } cases[] = {
        { kInternalWrapModeClamp, kInternalWrapModeRepeat, 5.0f, 1.0f },
        { kInternalWrapModeClamp, kInternalWrapModeRepeat, 2.5f, 0.5f },
        { kInternalWrapModeRepeat, kInternalWrapModeClamp, -0.5f, 1.5f },
        { kInternalWrapModeClamp, kInternalWrapModeClamp, -10.0f, 0.0f },
        { kInternalWrapModeClamp, kInternalWrapModeClamp, -3000.0f, 0.0f },
        { kInternalWrapModeClamp, kInternalWrapModeClamp, 10.0f, 2.0f },
        { kInternalWrapModeClamp, kInternalWrapModePingPong, 3.0f, 1.0f },
        { kInternalWrapModeClamp, kInternalWrapModePingPong, 5.0f, 1.0f },
        { kInternalWrapModeClamp, kInternalWrapModePingPong, 4.5f, 0.5f },
        { kInternalWrapModePingPong, kInternalWrapModeClamp, -0.5f, 0.5f },
        { kInternalWrapModePingPong, kInternalWrapModeClamp, -3.5f, 0.5f },
        { kInternalWrapModePingPong, kInternalWrapModeClamp, -2.5f, 1.5f },
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve(keys, c.pre, c.post);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.pre << " " << c.post << " t=" << c.t;
        // The clamp evaluation ignores the modes.
        float clamped = c.t < 0 ? 0.0f : (c.t > 2 ? 2.0f : c.t);
        EXPECT_NEAR(curve.EvaluateClamp(c.t), clamped, 1e-5f);
    }
}

TEST(AnimationCurve, PingPongStepsOnAnInfiniteSlopeOfEitherSign)
{
    // An infinite slope on either side of the segment is enough to step it. A smooth curve with
    // flat ends would give 5 halfway between 3 and 7, so the expected 3 tells the two apart.
    struct Case { float outSlope, inSlope; } cases[] = {
        { kInf, 0 }, { -kInf, 0 }, { 0, kInf }, { 0, -kInf }, { -kInf, -kInf },
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({ Key(0, 3, 0, c.outSlope), Key(2, 7, c.inSlope, 0) },
                                         kInternalWrapModeClamp, kInternalWrapModePingPong);
        // t = 3 bounces back to 1, inside the stepped segment.
        EXPECT_EQ(curve.Evaluate(3.0f), 3.0f) << c.outSlope << " " << c.inSlope;
    }
}

TEST(AnimationCurve, CacheFollowsSegmentsAndRepetitions)
{
    // The keys span 0 to 5, so repeat has a period of 5.
    AnimationCurve curve = MakeCurve({ Key(0, 0, 1, 1), Key(1, 1, 1, -1), Key(2, 0, -1, -1), Key(3, 5), Key(4, 5), Key(5, 0) },
                                     kInternalWrapModeClamp, kInternalWrapModeRepeat);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(curve.GetGeneralCache().index, 0);
    // The general cache holds the start and end time of the segment last sampled, with the index
    // of its left key.
    EXPECT_EQ(curve.GetGeneralCache().time, 0.0f);
    EXPECT_EQ(curve.GetGeneralCache().timeEnd, 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 0.5f);
    EXPECT_EQ(curve.GetGeneralCache().index, 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(4.5f), 2.5f);
    EXPECT_EQ(curve.GetGeneralCache().index, 4);
    // Going back beyond the hint window falls back to the binary search.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.25f);
    EXPECT_EQ(curve.GetGeneralCache().index, 0);

    // Repeat caches the segment of the current repetition.
    EXPECT_FLOAT_EQ(curve.Evaluate(10.5f), 0.5f);
    // Time 10.5 is two periods of 5 plus 0.5. The cached bounds are shifted by those 10, so they
    // can be compared with the unwrapped time, and 10.75 falls inside them.
    EXPECT_EQ(curve.GetGeneralCache().time, 10.0f);
    EXPECT_EQ(curve.GetGeneralCache().timeEnd, 11.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(10.75f), 0.75f);

    // The clamp cache is separate.
    EXPECT_FLOAT_EQ(curve.EvaluateClamp(10.5f), 0.0f);
    // Past the last key the clamp cache covers everything from time 5 onwards, so its end is
    // infinite.
    EXPECT_EQ(curve.GetClampCache().time, 5.0f);
    EXPECT_EQ(curve.GetClampCache().timeEnd, kInf);
    EXPECT_EQ(curve.GetGeneralCache().time, 10.0f);

    // Key changes invalidate both caches.
    curve.AddKey(Key(0.5f, 3));
    // No finite time lies in a range that starts at infinity, so the next sample has to search
    // again and sees the new key.
    EXPECT_EQ(curve.GetGeneralCache().time, kInf);
    EXPECT_EQ(curve.GetClampCache().time, kInf);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.0f);

    int lhs = -1, rhs = -1;
    // The inserted key moves later ones up by one. The times are now 0, 0.5, 1, 2, 3, 4 and 5,
    // which puts 3.5 between indices 4 and 5.
    curve.FindIndexForSampling(curve.GetGeneralCache(), 3.5f, lhs, rhs);
    EXPECT_EQ(lhs, 4);
    EXPECT_EQ(rhs, 5);
}

TEST(AnimationCurve, AddKeyAndScaleTime)
{
    AnimationCurve curve = MakeCurve({ Key(0, 0), Key(2, 1, 0.5f, 0.5f) });
    // The result is the index of the key in time order, so a key at -1 goes in at 0 and shifts the
    // others. A time that is already taken gives -1 and leaves the existing key as it was.
    EXPECT_EQ(curve.AddKey(Key(1, 5)), 1);
    EXPECT_EQ(curve.AddKey(Key(-1, 5)), 0);
    EXPECT_EQ(curve.AddKey(Key(3, 5)), 4);
    EXPECT_EQ(curve.AddKey(Key(1, 99)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 5);
    EXPECT_EQ(curve.GetKey(2).value, 5.0f);

    // Stretching time by 2 must divide slopes by 2 to keep the shape: the key at time 2 moves to 4
    // and its slope drops from 0.5 to 0.25.
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(3).time, 4.0f);
    EXPECT_EQ(curve.GetKey(3).inSlope, 0.25f);
    EXPECT_EQ(curve.GetTimeRange().first, -2.0f);
    EXPECT_EQ(curve.GetTimeRange().second, 6.0f);
}

TEST(AnimationCurve, VectorAndQuaternionCurves)
{
    AnimationCurveVec3 vec;
    KeyframeTpl<Vector3f> a(0, Vector3f(0, 0, 0)), b(1, Vector3f(2, 4, 6));
    // Only y gets an infinite slope, so x and z must still interpolate to half of 2 and 6.
    a.outSlope = Vector3f(2, kInf, 6);
    b.inSlope = Vector3f(2, 4, 6);
    vec.AddKey(a);
    vec.AddKey(b);
    Vector3f v = vec.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 0.0f);   // only the stepping component holds
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    EXPECT_EQ(vec.Evaluate(7.0f), Vector3f(2, 4, 6));
    EXPECT_EQ(vec.Evaluate(-7.0f), Vector3f(0, 0, 0));

    AnimationCurveQuat quat;
    KeyframeTpl<Quaternionf> qa(0, Quaternionf(0, 0, 0, 1)), qb(1, Quaternionf(0, 1, 0, 0));
    // Default slopes are zero in all four components, unlike the identity rotation, whose w is 1.
    EXPECT_EQ(qa.inSlope, Quaternionf(0, 0, 0, 0));
    qb.inSlope.w = kInf;
    quat.AddKey(qa);
    quat.AddKey(qb);
    EXPECT_EQ(quat.Evaluate(0.5f), Quaternionf(0, 0, 0, 1));   // any infinite slope steps all four
    EXPECT_EQ(quat.Evaluate(2.0f), Quaternionf(0, 1, 0, 0));
}

TEST(Gradient, DefaultsAndEvaluation)
{
    // Times are 16-bit fractions, with 65535 standing for 1.0. A fresh gradient is opaque white
    // throughout.
    Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.m_Keys[2], ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.Evaluate(0.3f), ColorRGBA32(255, 255, 255, 255));

    // Red to blue, alpha 0 -> 255 -> 0 with the middle alpha key at the centre.
    g.m_Keys[0] = ColorRGBA32(255, 0, 0, 0);
    // One key array serves both tracks: the colour of entry 1 belongs to colour time 65535, while
    // its alpha belongs to alpha time 32768.
    g.m_Keys[1] = ColorRGBA32(0, 0, 255, 255);
    g.m_Keys[2] = ColorRGBA32(0, 0, 0, 0);
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 32768;
    g.m_AlphaTimes[2] = 65535;
    g.m_NumAlphaKeys = 3;
    EXPECT_EQ(g.Evaluate(0.0f), ColorRGBA32(255, 0, 0, 0));
    EXPECT_EQ(g.Evaluate(1.0f), ColorRGBA32(0, 0, 255, 0));
    EXPECT_EQ(g.Evaluate(2.0f), ColorRGBA32(0, 0, 255, 0));
    // At 32768 of 65535 red has fallen to about half and blue has risen to about half, within one
    // step of rounding. Alpha sits exactly on its middle key.
    ColorRGBA32 mid = g.Evaluate16(32768);
    EXPECT_NEAR(mid.r, 128, 1);
    EXPECT_NEAR(mid.b, 127, 1);
    EXPECT_EQ(mid.a, 255);

    OptimizedGradient opt;
    g.BuildOptimized(opt);
    // Colour times 0 and 65535 and alpha times 0, 32768 and 65535 merge into three distinct times,
    // each with a full colour.
    ASSERT_EQ(opt.keyCount, 3);
    EXPECT_EQ(opt.times[0], 0u);
    EXPECT_EQ(opt.times[1], 32768u);
    EXPECT_EQ(opt.times[2], 65535u);
    EXPECT_EQ(opt.colors[0], ColorRGBA32(255, 0, 0, 0).GetPacked());
    EXPECT_EQ(opt.colors[1], mid.GetPacked());
    // Entry i is a 24-bit fixed-point reciprocal of the segment ending at key i, plus one. Lengths
    // 32768 and 32767 both give 513.
    EXPECT_EQ(opt.reciprocals[1], (1u << 24) / 32768u + 1);
    EXPECT_EQ(opt.reciprocals[2], (1u << 24) / 32767u + 1);
}

TEST(Gradient, KeyCountFixUp)
{
    Gradient g;
    g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    g.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    g.m_ColorTimes[0] = 500;
    // A lone colour key is copied to entry 1 and the two are spread over the whole range. Entry 1
    // keeps its own alpha of 4, because alpha is counted separately.
    g.m_NumColorKeys = 1;
    g.ValidateKeyCounts();
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(10, 20, 30, 4));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.Evaluate(0.7f).r, 10);

    // Even a count of zero is repaired from entry 0, whose alpha 40 is copied.
    g.m_NumAlphaKeys = 0;
    g.ValidateKeyCounts();
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1].a, 40);

    // Counts above the limit are cut to 8.
    g.m_NumColorKeys = 200;
    g.m_NumAlphaKeys = 9;
    g.ValidateKeyCounts();
    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);
}
