/*
 * Checks the curve values a clip gives at ordinary, boundary and non-finite times. Clips are built
 * from plain curve lists, sampled through TestClip and compared with hand-worked values or a cubic
 * evaluated here. Streamed curves rely on a cache in the clip memory that moves along with the
 * sampled time, so several tests sample one clip repeatedly and the order of those calls matters.
 * The last test goes round TestClip and hands cut streams directly to SampleStreamedClip.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/Tests/ClipTestSupport.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Two streamed curves: curve 0 keyed at 0 (t + 1) and at 1 (2t² + 3), curve
// 1 keyed at 0 (constant 5) and at 0.5 (-t).
TestClipCurves TwoStreamedCurves()
{
    TestClipCurves curves;
    AppendFrame(curves.streamed, 0.0f, {{0, 0, 0, 1, 1}, {1, 0, 0, 0, 5}});
    AppendFrame(curves.streamed, 0.5f, {{1, 0, 0, -1, 0}});
    AppendFrame(curves.streamed, 1.0f, {{0, 0, 2, 0, 3}});
    AppendSentinel(curves.streamed);
    curves.streamedCurves = 2;
    return curves;
}

// Horner form, with d as the time since the key rather than the clip time: 0, 2, 0, 3 keyed at 1
// gives 2 * 0.25 + 3 = 3.5 at time 1.5.
float Cubic(float c0, float c1, float c2, float c3, float d) { return ((c0 * d + c1) * d + c2) * d + c3; }
} // namespace

TEST(ClipSampling, DenseFramesInterpolateAndClampAtBothEnds)
{
    TestClipCurves curves;
    curves.denseFrames = 2;
    curves.denseCurves = 1;
    curves.sampleRate = 10.0f;
    curves.beginTime = 1.0f;
    curves.denseSamples = {0.0f, 10.0f};
    TestClip clip(curves);
    // The frame position is (time - 1) * 10, so 1.05 lies halfway between the samples. 0.95 is
    // half a frame early and continues the same line down to -5, while 0.5 is five frames early
    // and gives the first sample.
    const struct
    {
        float time;
        float expected;
    } cases[] = {{1.05f, 5.0f}, {0.5f, 0.0f}, {0.95f, -5.0f}, {9.0f, 10.0f}, {1.0f, 0.0f}, {1.1f, 10.0f},
        // Times no integer can hold never reach the frame index.
        {kInf, 10.0f}, {-kInf, 0.0f}, {1e30f, 10.0f}, {-1e30f, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(clip.Sample(c.time)[0], c.expected, 1e-4f) << c.time;
        EXPECT_NEAR(SampleClipCurve(clip.GetClip(), clip.Memory(), c.time, 0), c.expected, 1e-4f) << c.time;
    }
    // NaN is frame 0, not an undefined conversion.
    EXPECT_EQ(clip.Sample(kNaN)[0], 0.0f);
}

TEST(ClipSampling, StreamedKeysHoldUntilTheNextKeyOfTheirCurve)
{
    TestClip clip(TwoStreamedCurves());
    // The times rise, so one cache walks forward through them all. 0.5 and 1.0 fall exactly on
    // keys and must already use the new key: curve 0 goes from 1.999 at 0.999 to 3 at 1.0.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 0.999f, 1.0f, 1.5f, 3.0f})
    {
        const std::vector<float> v = clip.Sample(t);
        const float curve0 = t < 1.0f ? Cubic(0, 0, 1, 1, t) : Cubic(0, 2, 0, 3, t - 1.0f);
        const float curve1 = t < 0.5f ? 5.0f : Cubic(0, 0, -1, 0, t - 0.5f);
        EXPECT_FLOAT_EQ(v[0], curve0) << t;
        EXPECT_FLOAT_EQ(v[1], curve1) << t;
    }
}

TEST(ClipSampling, SamplingBackwardsRestartsTheWalk)
{
    TestClip later(TwoStreamedCurves());
    later.Sample(1.5f);
    const std::vector<float> back = later.Sample(0.25f);
    TestClip fresh(TwoStreamedCurves());
    // By 1.5 both curves have passed their second key, so keys left over from that walk would show
    // up here as a difference from a clip that was never ahead.
    EXPECT_EQ(back, fresh.Sample(0.25f));

    // The same time twice walks nothing.
    const uint64_t position = later.Memory().m_StreamedClipCache.m_Position;
    later.Sample(0.25f);
    EXPECT_EQ(later.Memory().m_StreamedClipCache.m_Position, position);

    // A NaN seek stores no NaN: an earlier time afterwards still restarts.
    later.Sample(1.5f);
    // Ordered comparisons with NaN are false, so a NaN kept in m_Time could not show that the next
    // time lies before it.
    later.Sample(kNaN);
    EXPECT_FALSE(std::isnan(later.Memory().m_StreamedClipCache.m_Time));
    later.Sample(-1.0f);
    EXPECT_EQ(later.Sample(0.25f), fresh.Sample(0.25f));
}

TEST(ClipSampling, AllThreePartsLandInCurveOrder)
{
    TestClipCurves curves = TwoStreamedCurves();
    curves.denseFrames = 1;
    curves.denseCurves = 1;
    curves.sampleRate = 30.0f;
    curves.denseSamples = {42.0f};
    curves.constants = {7.0f, 8.0f, 9.0f};
    TestClip clip(curves);
    const std::vector<float> v = clip.Sample(0.25f);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0], 1.25f);
    EXPECT_FLOAT_EQ(v[1], 5.0f);
    EXPECT_FLOAT_EQ(v[2], 42.0f);
    EXPECT_EQ(std::vector<float>(v.begin() + 3, v.end()), (std::vector<float>{7.0f, 8.0f, 9.0f}));
    EXPECT_FLOAT_EQ(SampleClipCurve(clip.GetClip(), clip.Memory(), 0.25f, 2), 42.0f);
    EXPECT_FLOAT_EQ(SampleClipCurve(clip.GetClip(), clip.Memory(), 0.25f, 5), 9.0f);
    // Curves 0 and 1 are streamed, 2 is dense and 3 to 5 are constant; 6 is one past the last and
    // reads as 0.
    EXPECT_EQ(SampleClipCurve(clip.GetClip(), clip.Memory(), 0.25f, 6), 0.0f);
}

// The walk itself never leaves the stream, even over data that validation
// would refuse: a frame cut short, a key count beyond the words, a curve
// number beyond the cache, no closing frame.
TEST(ClipSampling, TheWalkStopsAtTheEndOfAnyStream)
{
    std::vector<uint32_t> words;
    AppendFrame(words, 0.0f, {{0, 0, 0, 0, 1}, {9, 0, 0, 0, 2}});
    AppendFrame(words, 0.5f, {{1, 0, 0, 0, 3}});
    // The frames take 2 + 2 * 5 = 12 and 2 + 5 = 7 words, so this cut at 17 of 19 drops the last
    // two coefficients of the final key. Size 1 leaves a time without a key count.
    const size_t cut = words.size() - 2;
    for (size_t size : {words.size(), cut, size_t(1), size_t(0)})
    {
        std::vector<uint32_t> stream(words.begin(), words.begin() + std::ptrdiff_t(size));
        StreamedClip clip;
        clip.data.Set(stream.empty() ? nullptr : stream.data());
        clip.dataSize = uint32_t(stream.size());
        clip.curveCount = 2;
        StreamedClipKey keys[2];
        StreamedClipCache cache;
        cache.m_Keys.Set(keys);
        cache.m_KeyCount = 2;
        float out[2];
        SampleStreamedClip(clip, cache, 100.0f, out);
        EXPECT_LE(cache.m_Position, uint64_t(stream.size()) * 4);
        // No frame time exceeds infinity, so only the stream's length can end this walk.
        SampleStreamedClip(clip, cache, kInf, out);
        EXPECT_LE(cache.m_Position, uint64_t(stream.size()) * 4);
        if (size == words.size())
        {
            EXPECT_EQ(out[0], 1.0f);
            EXPECT_EQ(out[1], 3.0f);
        }
    }
}
