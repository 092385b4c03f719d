/*
 * Turns an ease name into an enum value and a progress of 0 to 1 into an eased progress. EaseValue
 * handles both ends before it chooses a curve, so the formulas only see times strictly between 0
 * and 1.
 */
#include "Libraries/Tween/Ease.h"
#include <cmath>

namespace TweenKit
{
namespace
{
constexpr float kBackOvershoot = 1.70158f;
constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness. Since 7.5625 is 2.75 squared, the first reaches 1 at t =
// 1/2.75. The others shift t to the middle of their arc and add its lowest value: t = 0.5 becomes
// about -0.04545, which gives 0.015625 + 0.75 = 0.765625.
float OutBounce(float t)
{
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d)
    {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d)
    {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
} // namespace

// The comparison is exact and case-sensitive.
Ease EaseFromName(const std::string& name)
{
    struct Named
    {
        const char* name;
        Ease ease;
    };
    static const Named kNames[] = {
        {"linear", Ease::Linear},
        {"easeInBack", Ease::InBack},
        {"easeInCirc", Ease::InCirc},
        {"easeInCubic", Ease::InCubic},
        {"easeInOutCubic", Ease::InOutCubic},
        {"easeInOutSine", Ease::InOutSine},
        {"easeOutBack", Ease::OutBack},
        {"easeOutBounce", Ease::OutBounce},
    };
    for (const Named& entry : kNames)
        if (name == entry.name)
            return entry.ease;
    return Ease::Default;
}

float EaseValue(Ease ease, float t)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    switch (ease)
    {
        case Ease::Linear:
            return t;
        case Ease::InBack:
            return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::InOutCubic:
        {
            if (t < 0.5f)
                return 4.0f * t * t * t;
            // u falls from 1 at half time to 0 at the end: t = 0.75 gives u = 0.5 and 1 - 0.125 *
            // 0.5 = 0.9375.
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::OutBack:
        {
            const float u = t - 1.0f;
            return 1.0f + u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot);
        }
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::Default:
            break;
    }
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}
} // namespace TweenKit
