/*
 * Converts rotations between quaternions, matrices, axis-angle and Euler angles, and interpolates,
 * measures and builds them from directions. Matrices serve as the middle step: Euler extraction
 * goes quaternion to matrix to angles, while the look and from-to rotations build a matrix first
 * and convert it back. Inputs are taken as unit quaternions and are not normalised here, so the
 * length of a result depends on the caller except where Normalize is applied.
 */
#include "Runtime/Core/Quaternion.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Matrix4x4.h"

static const float kPI = 3.14159265358979323846f;
static const float kTwoPI = 2.0f * kPI;

// Expands the rotation matrix in place with shared doubled products. For 90 degrees about z, q is
// about (0, 0, 0.707, 0.707), so zz and wz are 1 and (1, 0, 0) becomes (0, 1, 0).
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float half = angle * 0.5f;
    float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

// Writes only the upper-left 3x3 block, addressed as Get(row, column), so one body serves both
// matrix types.
template<class M>
static void FillRotation(const Quaternionf& q, M& m)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    FillRotation(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    // FillRotation leaves the fourth row and column alone, so they must be set beforehand.
    m.SetIdentity();
    FillRotation(q, m);
}

Quaternionf Matrix3x3ToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation matrix trace + 1 is 4w², so s is 2|w|; a positive trace keeps s above 1
        // and the division well conditioned.
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        float r = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * r;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * r;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * r;
    }
    else
    {
        static const int kNext[3] = { 1, 2, 0 };
        // With w small, the largest diagonal element picks the largest of x, y and z to divide by.
        // A half turn about x has diagonal (1, -1, -1): i is 0, s is 2, x becomes 1 and w 0.
        int i = m.Get(0, 0) < m.Get(1, 1) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        // Indexing from x relies on x, y and z being declared next to each other in that order.
        float* xyz = &q.x;
        xyz[i] = s * 0.5f;
        float r = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * r;
        xyz[j] = (m.Get(j, i) + m.Get(i, j)) * r;
        xyz[k] = (m.Get(k, i) + m.Get(i, k)) * r;
    }
    return Normalize(q);
}

Quaternionf EulerAnglesToQuaternion(const Vector3f& euler)
{
    Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, euler.x);
    Quaternionf qy = AxisAngleToQuaternion(Vector3f::yAxis, euler.y);
    Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, euler.z);
    // The rightmost factor acts first: z, then x, then y. MatrixToEuler assumes this same order,
    // so the two must change together.
    return qy * qx * qz;
}

static float WrapAngle(float a)
{
    // The small tolerance keeps rounding noise around zero from jumping to almost a full turn:
    // -0.00005 stays as it is, while -π/2 becomes 3π/2. Only one turn is added or removed.
    if (a < -0.0001f)
        return a + kTwoPI;
    if (a > kTwoPI - 0.0001f)
        return a - kTwoPI;
    return a;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& v)
{
    // In this rotation order the element equals -sin(x). Near ±1 the y and z axes line up and only
    // their combined angle can be recovered, so the branches below put it all in y.
    float m12 = m.Get(1, 2);
    if (m12 < 0.999f && m12 > -0.999f)
    {
        v.x = WrapAngle(std::asin(-m12));
        v.y = WrapAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        v.z = WrapAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    if (m12 <= -0.999f)
    {
        v.x = kPI * 0.5f;
        v.y = WrapAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        v.z = 0.0f;
        return false;
    }
    v.x = kPI * 1.5f;
    v.y = WrapAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    v.z = 0.0f;
    return false;
}

Vector3f QuaternionToEulerAngles(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler(0.0f, 0.0f, 0.0f);
    MatrixToEuler(m, euler);
    return euler;
}

Quaternionf SlerpQuaternion(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    // b and -b are the same rotation; flipping the sign on a negative dot product takes the
    // shorter way round.
    Quaternionf target = d < 0.0f ? -b : b;
    float absDot = std::fabs(d);
    // Closer than about 18 degrees between the quaternions, sin(theta) gets small as a divisor, so
    // a normalised linear blend replaces the spherical one.
    if (absDot < 0.95f)
    {
        float theta = std::acos(absDot);
        float s = std::sin(theta);
        return (a * std::sin((1.0f - t) * theta) + target * std::sin(t * theta)) / s;
    }
    return Normalize(a + (target - a) * t);
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value makes q and -q count as equal, and the cap stops rounding above 1 from
    // turning acos into NaN. The result is in radians, from 0 to π.
    float d = std::fabs(Dot(a, b));
    return 2.0f * std::acos(std::min(d, 1.0f));
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* out)
{
    float forwardLength = Magnitude(forward);
    if (forwardLength < 0.00001f)
    {
        out->SetIdentity();
        return false;
    }
    Vector3f f = forward / forwardLength;
    // The cross product vanishes when up is zero or parallel to forward, which leaves no sideways
    // direction to choose.
    Vector3f right = Cross(up, f);
    float rightLength = Magnitude(right);
    if (rightLength < 0.00001f)
    {
        out->SetIdentity();
        return false;
    }
    Vector3f r = right / rightLength;
    Vector3f u = Cross(f, r);
    // The comparison is negated so that a NaN length is rejected too.
    if (!(std::fabs(SqrMagnitude(u) - 1.0f) < 0.000001f))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        // The columns are right, up and forward; forward (0, 0, 1) with up (0, 1, 0) gives the
        // identity.
        out->Get(i, 0) = r[i];
        out->Get(i, 1) = u[i];
        out->Get(i, 2) = f[i];
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, &m))
        return false;
    *out = Matrix3x3ToQuaternion(m);
    return true;
}

void FromToRotationQuaternion(const Vector3f& from, const Vector3f& to, Quaternionf* out)
{
    float fromLength = Magnitude(from);
    float toLength = Magnitude(to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
    {
        *out = Quaternionf::identity();
        return;
    }
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    *out = Matrix3x3ToQuaternion(m);
}
