// Color, Color32, Mathf, Random and LayerMask as scripts use them.
#include <cmath>
#include <limits>
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "ScriptApi/Maths/MathInternalCalls.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Core/TevloString.h"

namespace TevloEngine
{
// ---- Color, Color32

void Color::Construct(float inR, float inG, float inB, float inA)
{
    // Channels are stored as given, without clamping, so values below 0 or above 1 survive until a
    // conversion to Color32 limits them.
    r = inR;
    g = inG;
    b = inB;
    a = inA;
}

void Color::Construct3(float inR, float inG, float inB) { Construct(inR, inG, inB, 1.0f); }

Color Color::Lerp(Color x, Color y, float t)
{
    // Clamping first keeps the result between the two colours: t = 2 gives y. Alpha is blended
    // like the other channels, so 0.2 to 0.6 at t = 0.5 gives 0.4.
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

bool Color::Equals(ScriptObject* other)
{
    // A null result means there is no Color to compare with, and it has to be tested before any
    // channel is read.
    const Color* o = UnboxAs<Color>(other);
    return o != nullptr && FloatEquals(r, o->r) && FloatEquals(g, o->g) && FloatEquals(b, o->b) && FloatEquals(a, o->a);
}

int32_t Color::GetHashCode()
{
    // Borrows the Vector4 hash, so a colour hashes like the vector with the same four components.
    Vector4 v = ToVector4(*this);
    return v.GetHashCode();
}

ScriptString* Color::ToString()
{
    // The array order matches the placeholders {0} to {3}, and the count is passed separately. F3
    // prints 0.5 as 0.500.
    const FormatArg args[] = {FormatArg::Single(r), FormatArg::Single(g), FormatArg::Single(b), FormatArg::Single(a)};
    return FormatToScriptString("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", args, 4);
}

void Color32::Construct(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
{
    r = inR;
    g = inG;
    b = inB;
    a = inA;
}

namespace
{
// Truncation, so only 1.0 itself reaches 255; NaN (which fails both
// comparisons) gives 0 instead of an undefined conversion.
uint8_t ChannelToByte(float c)
{
    if (c < 0.0f || c != c)
        return 0;
    if (c > 1.0f)
        return 255;
    // The tests above leave c between 0 and 1, so the product fits a byte. 0.5 gives 127.5, stored
    // as 127.
    return uint8_t(c * 255.0f);
}
} // namespace

Color32 Color32::FromColor(Color c) { return {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)}; }

// Dividing by 255 maps 255 to exactly 1. The round trip can lose precision: 0.5 becomes 127 and
// comes back as about 0.498.
Color Color32::ToColor(Color32 c) { return {float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f}; }

ScriptString* Color32::ToString()
{
    const FormatArg args[] = {FormatArg::UInt(r), FormatArg::UInt(g), FormatArg::UInt(b), FormatArg::UInt(a)};
    return FormatToScriptString("RGBA({0}, {1}, {2}, {3})", args, 4);
}

// ---- Mathf

float Mathf::Sin(float f) { return float(std::sin(double(f))); }
// Like its neighbours, works in double and narrows once at the end. Angles are in radians.
float Mathf::Cos(float f) { return float(std::cos(double(f))); }
float Mathf::Asin(float f) { return float(std::asin(double(f))); }
float Mathf::Acos(float f) { return float(std::acos(double(f))); }
float Mathf::Atan2(float y, float x) { return float(std::atan2(double(y), double(x))); }
float Mathf::Pow(float f, float p) { return float(std::pow(double(f), double(p))); }

float Mathf::Log(float f, float p)
{
    // Change of base: f = 8 with p = 2 gives 3. For f = 1 and a base below 1 the quotient is
    // negative zero, which the next line turns into plain zero.
    double q = std::log(double(f)) / std::log(double(p));
    return float(q == 0.0 ? 0.0 : q);
}

float Mathf::Sqrt(float f) { return std::sqrt(f); }
float Mathf::Abs(float f) { return std::fabs(f); }

float Mathf::Clamp(float value, float min, float max)
{
    // The lower bound is tested first, so it wins if min exceeds max. NaN fails both tests and is
    // returned unchanged.
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

int32_t Mathf::ClampInt(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

float Mathf::Clamp01(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

float Mathf::Ceil(float f) { return std::ceil(f); }
float Mathf::Floor(float f) { return std::floor(f); }
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
float Mathf::Round(float f) { return std::round(f); }

int32_t Mathf::SaturatingToInt(float f)
{
    // NaN is the only value unequal to itself. Casting it, or a float outside the int range, would
    // be undefined.
    if (f != f)
        return 0;
    // 2^31 is exact in single precision; everything below it that passes
    // the lower test converts without overflow.
    if (f >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    // Strictly less, because -2^31 itself is a valid int32_t, unlike +2^31 above.
    if (f < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(f);
}

int32_t Mathf::CeilToInt(float f) { return SaturatingToInt(std::ceil(f)); }
// Rounding must come before the cast, which truncates towards zero: -1.5 has to give -2, not -1.
int32_t Mathf::FloorToInt(float f) { return SaturatingToInt(std::floor(f)); }
int32_t Mathf::RoundToInt(float f) { return SaturatingToInt(std::round(f)); }

float Mathf::Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

float Mathf::LerpAngle(float a, float b, float t)
{
    // Takes the shorter way round. From 350 to 10 the difference -340 wraps to 20, so t = 0.5
    // gives 360; the result is not wrapped back.
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return a + d * Clamp01(t);
}

// Floor, unlike truncation, also brings negative input into range: -30 with length 360 gives -30 +
// 360 = 330. The length must not be zero.
float Mathf::Repeat(float t, float length) { return t - std::floor(t / length) * length; }

float Mathf::PingPong(float t, float length)
{
    // One full cycle is up and back, hence twice the length. With length 3, t = 5 gives 3 - |5 -
    // 3| = 1.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target)
{
    float d = Repeat(target - current, 360.0f);
    // Differences above 180 become negative, so 10 to 350 gives -20. Exactly 180 stays positive.
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

float Mathf::InverseLerp(float from, float to, float value)
{
    if (from < to)
    {
        if (value < from)
            return 0.0f;
        if (value > to)
            return 1.0f;
        return (value - from) / (to - from);
    }
    // Equal bounds, and a NaN bound (which fails every comparison), give 0;
    // only a strictly reversed range interpolates backwards.
    if (!(from > to))
        return 0.0f;
    if (value < to)
        return 1.0f;
    if (value > from)
        return 0.0f;
    // Reversed range: from 10 to 0, the value 3 gives 1 - 3/10 = 0.7.
    return 1.0f - (value - to) / (from - to);
}

bool Mathf::Approximately(float a, float b)
{
    // Eight times the smallest normal float.
    const float kFloor = std::numeric_limits<float>::min() * 8.0f;
    // The tolerance grows with the larger magnitude, about 0.001 at 1000. The floor takes over
    // near zero, where a relative tolerance would vanish.
    return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), kFloor);
}

// Advances a damped spring by one step. The velocity is both input and output, so the caller must
// keep it between calls and use a separate variable for each smoothed value.
float Mathf::SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    float& velocity = *ScriptNullCheck(currentVelocity);
    // The minimum keeps the division on the next line finite when smoothTime is zero or negative.
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float goal = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits the distance the spring sees, which limits its speed. The target is then shifted to
    // match, while goal keeps the real one for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    // Must use the incoming velocity, so it comes before the update on the next line.
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the output has passed the goal in the direction of travel. From 0 to 10, an output
    // of 10.5 stops at 10 and 9 carries on; from 10 to 0, an output of -1 stops.
    if ((goal - current > 0.0f) == (output > goal))
    {
        // Reached or passed the goal: the spring stops there. Zero is
        // written directly, since a paused frame (delta time 0) lands here
        // whenever current equals the goal and 0 / 0 would poison later steps.
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampShort(float current, float target, float* currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(), FrameDeltaTime());
}

float Mathf::SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed,
    float deltaTime)
{
    // Moves the target to the equivalent angle nearest to current: 350 towards 10 becomes 350
    // towards 370, so the plain version turns the short way.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::SmoothDampAngleMaxSpeed(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, maxSpeed, FrameDeltaTime());
}

float Mathf::SmoothDampAngleShort(float current, float target, float* currentVelocity, float smoothTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
        FrameDeltaTime());
}


// ---- Random

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RANDOM_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetRandomBindings, TEVLO_RANDOM_MEMBERS)

// ---- LayerMask


int32_t LayerMask::GetMask(ScriptArrayOf<ScriptString*>* layerNames)
{
    ScriptNullCheck(layerNames);
    // Unsigned, so that setting bit 31 is a well-defined shift.
    uint32_t mask = 0;
    for (uintptr_t i = 0; i < ScriptArrayLength(layerNames); ++i)
    {
        int32_t layer = NameToLayer(layerNames->Data()[i]);
        // The engine answers 0 to 31 for a layer; anything else adds nothing
        // rather than shifting by an out-of-range count.
        if (layer != -1 && layer >= 0 && layer < 32)
            mask |= 1u << layer;
    }
    // Layers 0 and 3 give 1 | 8 = 9, repeated names change nothing, and an empty array gives 0.
    // With layer 31 set the returned value is negative.
    return int32_t(mask);
}
} // namespace TevloEngine
