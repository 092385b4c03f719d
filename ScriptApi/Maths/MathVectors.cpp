// Vector2, Vector3 and Vector4 as scripts compute with them.
#include <cmath>
#include <cstring>
#include <limits>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Maths/MathInternalCalls.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Core/TevloString.h"

namespace TevloEngine
{
// ---- Vector2

void Vector2::Construct(float inX, float inY)
{
    x = inX;
    y = inY;
}

float Vector2::get_Item(int32_t index)
{
    // Nothing is returned after the switch, so the default case depends on RaiseIndexOutOfRange
    // not coming back.
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    default: RaiseIndexOutOfRange("Invalid Vector2 index!");
    }
}

void Vector2::set_Item(int32_t index, float value)
{
    // A bad index raises before anything is stored, so the vector keeps its old components.
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    default: RaiseIndexOutOfRange("Invalid Vector2 index!");
    }
}

float Vector2::get_sqrMagnitude() { return SqrMagnitude(*this); }
float Vector2::get_magnitude() { return std::sqrt(SqrMagnitude(*this)); }
Vector2 Vector2::op_UnaryNegation(Vector2 a) { return {FlipSign(a.x), FlipSign(a.y)}; }
// Equality means a squared distance under kEqualityTolerance, not identical components. A NaN
// component, or the same infinity on both sides, makes the difference NaN and the result false.
bool Vector2::op_Equality(Vector2 lhs, Vector2 rhs) { return SqrMagnitude(op_Subtraction(lhs, rhs)) < kEqualityTolerance; }
// Compares separately instead of negating op_Equality. With a NaN difference both operators answer
// false, so code must not treat one as the opposite of the other.
bool Vector2::op_Inequality(Vector2 lhs, Vector2 rhs) { return SqrMagnitude(op_Subtraction(lhs, rhs)) >= kEqualityTolerance; }
// Drops z, and ToVector3 fills it with 0, so (1, 2, 3) comes back from the round trip as (1, 2,
// 0).
Vector2 Vector2::FromVector3(Vector3 v) { return {v.x, v.y}; }
Vector3 Vector2::ToVector3(Vector2 v) { return {v.x, v.y, 0.0f}; }
float Vector2::Distance(Vector2 a, Vector2 b) { return std::sqrt(SqrMagnitude(op_Subtraction(a, b))); }

bool Vector2::Equals(ScriptObject* other)
{
    // A null result from UnboxAs counts as unequal and is tested before any component is read.
    // Components are compared one by one with FloatEquals, so the answer need not agree with
    // op_Equality, which measures distance.
    const Vector2* o = UnboxAs<Vector2>(other);
    return o != nullptr && FloatEquals(x, o->x) && FloatEquals(y, o->y);
}

// The shift keeps the components apart: a plain XOR would give (1, 2) and (2, 1) the same hash,
// and 0 for every vector with x equal to y.
int32_t Vector2::GetHashCode() { return FloatHash(x) ^ (FloatHash(y) << 2); }

ScriptString* Vector2::ToString()
{
    const FormatArg args[] = {FormatArg::Single(x), FormatArg::Single(y)};
    return FormatToScriptString("({0:F1}, {1:F1})", args, 2);
}

// ---- Vector3

void Vector3::Construct(float inX, float inY, float inZ)
{
    x = inX;
    y = inY;
    z = inZ;
}

void Vector3::Construct2(float inX, float inY)
{
    x = inX;
    y = inY;
    z = 0.0f;
}

float Vector3::get_Item(int32_t index)
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: RaiseIndexOutOfRange("Invalid Vector3 index!");
    }
}

void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: RaiseIndexOutOfRange("Invalid Vector3 index!");
    }
}

float Vector3::get_sqrMagnitude() { return SqrMagnitude(*this); }
float Vector3::get_magnitude() { return Magnitude(*this); }
Vector3 Vector3::get_normalized() { return Normalize(*this); }
void Vector3::NormalizeSelf() { *this = Normalize(*this); }
Vector3 Vector3::op_UnaryNegation(Vector3 a) { return {FlipSign(a.x), FlipSign(a.y), FlipSign(a.z)}; }
bool Vector3::op_Equality(Vector3 lhs, Vector3 rhs) { return SqrMagnitude(op_Subtraction(lhs, rhs)) < kEqualityTolerance; }
bool Vector3::op_Inequality(Vector3 lhs, Vector3 rhs) { return SqrMagnitude(op_Subtraction(lhs, rhs)) >= kEqualityTolerance; }
float Vector3::Magnitude(Vector3 a) { return std::sqrt(SqrMagnitude(a)); }
float Vector3::Distance(Vector3 a, Vector3 b) { return std::sqrt(SqrMagnitude(op_Subtraction(a, b))); }

Vector3 Vector3::Cross(Vector3 lhs, Vector3 rhs)
{
    // Argument order sets the direction: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping
    // them gives (0, 0, -1).
    return {lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
}

Vector3 Vector3::Min(Vector3 lhs, Vector3 rhs)
{
    // Works per component, so the result may equal neither input: (1, 5, 2) and (3, 4, 2) give (1,
    // 4, 2). If either component is NaN the comparison fails and the one from rhs is taken; Max
    // behaves the same way.
    return {lhs.x < rhs.x ? lhs.x : rhs.x, lhs.y < rhs.y ? lhs.y : rhs.y, lhs.z < rhs.z ? lhs.z : rhs.z};
}

Vector3 Vector3::Max(Vector3 lhs, Vector3 rhs)
{
    return {lhs.x > rhs.x ? lhs.x : rhs.x, lhs.y > rhs.y ? lhs.y : rhs.y, lhs.z > rhs.z ? lhs.z : rhs.z};
}

Vector3 Vector3::Normalize(Vector3 value)
{
    float m = Magnitude(value);
    // Vectors too short to have a usable direction become zero instead of being divided by a tiny
    // length. A NaN magnitude fails this test too and also gives zero.
    if (m > kEpsilon)
        return op_Division(value, m);
    return get_zero();
}

Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength)
{
    // Comparing squares avoids a square root for vectors already within the limit. For (3, 4, 0)
    // and a limit of 2, 25 > 4, so the result is (0.6, 0.8, 0) * 2 = (1.2, 1.6, 0).
    if (vector.get_sqrMagnitude() > maxLength * maxLength)
        return op_Multiply(Normalize(vector), maxLength);
    return vector;
}

Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal)
{
    // Dividing by the squared length means onNormal need not be a unit vector. Projecting (2, 3,
    // 0) on (0, 2, 0) gives s = 4 and d = 6, so y = 2 * 6 / 4 = 3.
    float s = Dot(onNormal, onNormal);
    // Below the smallest normal float the division would lose its precision or divide by zero, so
    // such an onNormal projects to zero.
    if (s < std::numeric_limits<float>::min())
        return get_zero();
    float d = Dot(vector, onNormal);
    return {onNormal.x * d / s, onNormal.y * d / s, onNormal.z * d / s};
}

float Vector3::Angle(Vector3 from, Vector3 to)
{
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos returns
    // NaN; hence the clamp below. A zero-length input normalizes to zero, so d is 0 and the angle
    // comes out as 90 degrees.
    float d = Dot(Normalize(from), Normalize(to));
    if (d < -1.0f)
        d = -1.0f;
    else if (d > 1.0f)
        d = 1.0f;
    return std::acos(d) * kRad2Deg;
}

Vector3 Vector3::Lerp(Vector3 from, Vector3 to, float t)
{
    // Clamping keeps the result between the end points: t = 3 gives the same as t = 1.
    t = Mathf::Clamp01(t);
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}

// The parameters are copies, so the addresses passed on refer to locals and not to the caller's
// vectors.
Vector3 Vector3::Slerp(Vector3 from, Vector3 to, float t) { return INTERNAL_CALL_Slerp(&from, &to, t); }

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    return INTERNAL_CALL_RotateTowards(&current, &target, maxRadiansDelta, maxMagnitudeDelta);
}


// Moves current towards target as a critically damped spring, returning the new position and
// updating *currentVelocity. The caller must keep that velocity between frames and pass it back,
// since it is the only state the motion has.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime, float maxSpeed,
    float deltaTime)
{
    Vector3& velocity = *ScriptNullCheck(currentVelocity);
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A cheap approximation of e^-x. With smoothTime 0.5 and deltaTime 0.1, omega is 4, x is 0.4
    // and the result is about 0.6703, as is e^-0.4. At deltaTime 0 it is exactly 1.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = op_Subtraction(current, target);
    // The real goal is saved because target is about to be replaced by a nearer point whenever the
    // speed limit applies.
    Vector3 goal = target;
    // Limits speed by shortening the distance the spring sees: maxSpeed 2 with smoothTime 0.5
    // allows 1 unit. An infinite maxSpeed leaves change as it is.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = op_Subtraction(current, change);
    // Must be computed before velocity is overwritten on the next line, as it needs the velocity
    // from the start of the frame.
    Vector3 temp = op_Multiply(op_Addition(velocity, op_Multiply(change, omega)), deltaTime);
    velocity = op_Multiply(op_Subtraction(velocity, op_Multiply(temp, omega)), exp);
    Vector3 output = op_Addition(target, op_Multiply(op_Addition(change, temp), exp));
    // A positive product means output lies beyond goal as seen from current. It is measured
    // against goal because target may have been moved.
    if (Dot(op_Subtraction(goal, current), op_Subtraction(output, goal)) > 0.0f)
    {
        // Landing on the goal stops the spring. A paused frame (delta time 0)
        // never gets here: its output is the current position, which does
        // not pass the goal.
        output = goal;
        // output already equals goal, so this yields zero; computed before that assignment, it
        // would keep the overshoot as velocity.
        velocity = op_Division(op_Subtraction(output, goal), deltaTime);
    }
    return output;
}

Vector3 Vector3::SmoothDampShort(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime)
{
    // Infinity switches the speed limit off, and the step is the engine's current frame time.
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(), FrameDeltaTime());
}

bool Vector3::Equals(ScriptObject* other)
{
    const Vector3* o = UnboxAs<Vector3>(other);
    return o != nullptr && FloatEquals(x, o->x) && FloatEquals(y, o->y) && FloatEquals(z, o->z);
}

int32_t Vector3::GetHashCode() { return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2); }

ScriptString* Vector3::ToString()
{
    const FormatArg args[] = {FormatArg::Single(x), FormatArg::Single(y), FormatArg::Single(z)};
    return FormatToScriptString("({0:F1}, {1:F1}, {2:F1})", args, 3);
}

ScriptString* Vector3::ToStringFormat(ScriptString* format)
{
    // Each component is formatted first with the caller's format and then inserted as finished
    // text. The strings are named locals, so they outlive the call that reads args.
    const std::string a = FormatSingleChecked(x, format), b = FormatSingleChecked(y, format), c = FormatSingleChecked(z, format);
    const FormatArg args[] = {FormatArg::Text(a), FormatArg::Text(b), FormatArg::Text(c)};
    return FormatToScriptString("({0}, {1}, {2})", args, 3);
}

// ---- Vector4

void Vector4::Construct(float inX, float inY, float inZ, float inW)
{
    x = inX;
    y = inY;
    z = inZ;
    w = inW;
}

float Vector4::get_Item(int32_t index)
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: RaiseIndexOutOfRange("Invalid Vector4 index!");
    }
}

void Vector4::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    case 3: w = value; break;
    default: RaiseIndexOutOfRange("Invalid Vector4 index!");
    }
}

float Vector4::get_sqrMagnitude() { return SqrMagnitude(*this); }
bool Vector4::op_Equality(Vector4 lhs, Vector4 rhs) { return SqrMagnitude(op_Subtraction(lhs, rhs)) < kEqualityTolerance; }

bool Vector4::Equals(ScriptObject* other)
{
    const Vector4* o = UnboxAs<Vector4>(other);
    return o != nullptr && FloatEquals(x, o->x) && FloatEquals(y, o->y) && FloatEquals(z, o->z) && FloatEquals(w, o->w);
}

int32_t Vector4::GetHashCode()
{
    // Each component is shifted differently so that its position matters. The colour tests expect
    // a Color to hash like the Vector4 made from it, so changing the mix here means changing it
    // there.
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

ScriptString* Vector4::ToString()
{
    const FormatArg args[] = {FormatArg::Single(x), FormatArg::Single(y), FormatArg::Single(z), FormatArg::Single(w)};
    return FormatToScriptString("({0:F1}, {1:F1}, {2:F1}, {3:F1})", args, 4);
}

float FrameDeltaTime() { return MathCalls::TimeDeltaTime(); }
} // namespace TevloEngine
