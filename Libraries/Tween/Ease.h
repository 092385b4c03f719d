#pragma once
#include <cstdint>
#include <string>

namespace TweenKit
{
// The ease curves, by the names the game's code gives them.
enum class Ease : int32_t
{
    Default = 0, // a gentle ease out (cubic), for calls that name no ease
    Linear,
    InBack,
    InCirc,
    InCubic,
    InOutCubic,
    InOutSine,
    OutBack,
    OutBounce,
};

// "easeInBack", "easeInCirc", "easeInCubic", "easeInOutCubic",
// "easeInOutSine", "easeOutBack", "easeOutBounce" and "linear"; an empty or
// unknown name gives the default ease.
Ease EaseFromName(const std::string& name);

// The eased progress at progress t: 0 at t <= 0 and 1 at t >= 1 for every
// ease; the back eases overshoot in between.
float EaseValue(Ease ease, float t);
} // namespace TweenKit
