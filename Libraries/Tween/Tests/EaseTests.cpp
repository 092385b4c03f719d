#include <gtest/gtest.h>
#include <cmath>
#include "Libraries/Tween/Ease.h"

using TweenKit::Ease;
using TweenKit::EaseFromName;
using TweenKit::EaseValue;

// Each named ease at chosen times, against values worked out by hand from
// the curve's definition.
TEST(Ease, NamedEasesAtChosenTimes)
{
    struct Case
    {
        const char* name;
        float t;
        float expected;
    };
    const Case cases[] = {
        {"linear", 0.3f, 0.3f},
        {"easeInCubic", 0.5f, 0.125f},
        {"easeInCubic", 0.2f, 0.008f},
        {"easeInOutCubic", 0.25f, 0.0625f},
        {"easeInOutCubic", 0.75f, 0.9375f},
        {"easeInOutSine", 0.5f, 0.5f},
        {"easeInOutSine", 0.25f, 0.1464466f},
        {"easeInCirc", 0.6f, 0.2f},
        {"easeInCirc", 0.8f, 0.4f},
        // The back eases pull back (in) and overshoot (out) by the same amount.
        {"easeInBack", 0.5f, -0.0876975f},
        {"easeOutBack", 0.5f, 1.0876975f},
        // The bounce lands at 1/2.75 and bounces back up twice more.
        {"easeOutBounce", 1.0f / 2.75f, 1.0f},
        {"easeOutBounce", 0.5f, 0.765625f},
        {"easeOutBounce", 2.5f / 2.75f, 1.0f},
        // The default: a cubic ease out.
        {"", 0.5f, 0.875f},
        {"noSuchEase", 0.5f, 0.875f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(EaseFromName(c.name), c.t), c.expected, 1e-5f) << c.name << " at " << c.t;
}

// Every ease starts at 0 and lands exactly at 1, also for times outside the
// tween (and a NaN time gives the start, not NaN).
TEST(Ease, EveryEaseStartsAtZeroAndLandsAtOne)
{
    const Ease eases[] = {Ease::Default, Ease::Linear, Ease::InBack, Ease::InCirc, Ease::InCubic,
        Ease::InOutCubic, Ease::InOutSine, Ease::OutBack, Ease::OutBounce};
    for (Ease ease : eases)
    {
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << int(ease);
        EXPECT_EQ(EaseValue(ease, -1.0f), 0.0f) << int(ease);
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f) << int(ease);
        EXPECT_EQ(EaseValue(ease, 7.0f), 1.0f) << int(ease);
        EXPECT_EQ(EaseValue(ease, std::nanf("")), 0.0f) << int(ease);
    }
}
