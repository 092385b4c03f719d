/*
 * Implements the longer vector operations: building perpendicular vectors, stepping or
 * interpolating between two vectors, and careful normalisation. The rotating functions split a
 * vector into direction and length, turn the direction with an axis-angle matrix and treat the
 * length separately, falling back to straight-line movement where no usable direction or angle
 * exists.
 */
#include "Runtime/Core/Vector3.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/Matrix3x3.h"

static const float kPI = 3.14159265358979323846f;

Vector3f OrthoNormalVector(const Vector3f& n)
{
    // Divides by the length of a projection that cannot vanish for a unit n: either z is large, or
    // x² + y² is at least about 0.5. (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalizeVectors(Vector3f& a, Vector3f& b)
{
    float aLength = Magnitude(a);
    if (aLength > 0.00001f)
        a /= aLength;
    else
        a = Vector3f(1.0f, 0.0f, 0.0f);

    // Dot(a, b) is the length of b along a only because a already has unit length.
    b -= a * Dot(a, b);
    float bLength = Magnitude(b);
    if (bLength < 0.00001f)
        b = OrthoNormalVector(a);
    else
        b /= bLength;
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    Vector3f delta = target - current;
    float distance = Magnitude(delta);
    // Returning the target itself prevents overshoot and lets repeated calls arrive exactly.
    if (distance <= maxDistance)
        return target;
    if (distance <= 0.00001f)
        return current;
    return current + delta / distance * maxDistance;
}

// Moves a length either way without passing `to`: from 5 to 2 with a step of 1 gives 4.
static float ClampedMove(float from, float to, float maxDelta)
{
    float delta = to - from;
    if (delta > 0.0f)
        return from + std::min(delta, maxDelta);
    return from - std::min(-delta, maxDelta);
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude)
{
    float currentLength = Magnitude(current);
    float targetLength = Magnitude(target);
    if (currentLength <= 0.00001f || targetLength <= 0.00001f)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f a = current / currentLength;
    Vector3f b = target / targetLength;
    float d = Dot(a, b);
    if (d > 0.99999f)
        return MoveTowards(current, target, maxMagnitude);

    Matrix3x3f m;
    // Opposite vectors have a cross product near zero, which gives no reliable axis, so any
    // perpendicular one serves.
    if (d < -0.99999f)
        m.SetAxisAngle(OrthoNormalVector(a), maxRadians);
    else
        m.SetAxisAngle(Normalize(Cross(a, b)), std::min(std::acos(d), maxRadians));
    return m.MultiplyVector3(a) * ClampedMove(currentLength, targetLength, maxMagnitude);
}

Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t)
{
    float aLength = Magnitude(a);
    float bLength = Magnitude(b);
    if (aLength < 0.00001f || bLength < 0.00001f)
        return Lerp(a, b, t);

    float d = Dot(a, b) / (aLength * bLength);
    if (d > 0.99999f)
        return Lerp(a, b, t);

    // Length blends linearly while the direction turns: (2, 0, 0) to (0, 4, 0) at t = 0.5 has
    // length 3 at 45 degrees.
    float length = (1.0f - t) * aLength + t * bLength;
    Vector3f aUnit = a / aLength;
    Matrix3x3f m;
    if (d < -0.99999f)
        m.SetAxisAngle(OrthoNormalVector(aUnit), t * kPI);
    else
        m.SetAxisAngle(Normalize(Cross(a, b)), t * std::acos(d));
    return m.MultiplyVector3(aUnit) * length;
}

Vector3f NormalizeRobust(const Vector3f& input, float& outScale, float& outMajor)
{
    Vector3f v = input;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(v[i]) < 0.00001f)
            v[i] = 0.0f;

    int major = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v[i]) > std::fabs(v[major]))
            major = i;

    float m = v[major];
    if (m == 0.0f)
    {
        // A major of 1 makes scale / major 0 in the overload below, instead of 0 / 0.
        outScale = 0.0f;
        outMajor = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the major component first keeps the squares within range.
    int i1 = (major + 1) % 3, i2 = (major + 2) % 3;
    // For (3, 4, 0) the major is 4 and the ratios are 0 and 0.75, so g is 0.8, the result (0.6,
    // 0.8, 0) and g / m = 0.2.
    float a = v[i1] / m, b = v[i2] / m;
    double g = 1.0 / std::sqrt(double(a) * a + double(b) * b + 1.0);
    // g carries the sign of the major component, so that g / m is 1 / |v|.
    float gf = float(m < 0.0f ? -g : g);
    Vector3f result;
    result[i1] = a * gf;
    result[i2] = b * gf;
    result[major] = m < 0.0f ? -std::fabs(gf) : std::fabs(gf);
    outScale = gf;
    outMajor = m;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& input, float& outInvLength)
{
    float scale, major;
    Vector3f result = NormalizeRobust(input, scale, major);
    outInvLength = scale / major;
    return result;
}
