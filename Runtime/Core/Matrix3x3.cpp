/*
 * Builds, combines and inverts 3x3 matrices for rotation and scale, written for column vectors.
 * The setters overwrite the matrix and return it, so calls can be chained. Inversion borrows the
 * 4x4 routine and copies the upper-left part back, and the inverse transpose builds on that.
 */
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Matrix4x4.h"
#include <utility>

// The vectors become the rows, not the columns: `a` fills row 0.
Matrix3x3f::Matrix3x3f(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    for (int col = 0; col < 3; ++col)
    {
        Get(0, col) = a[col];
        Get(1, col) = b[col];
        Get(2, col) = c[col];
    }
}

Matrix3x3f::Matrix3x3f(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
}

Matrix3x3f Matrix3x3f::identity()
{
    Matrix3x3f m;
    m.SetIdentity();
    return m;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

// `axis` must have unit length, or the result is not a pure rotation; `angle` is in radians. A
// quarter turn about (0, 0, 1) sends x onto y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    float s = std::sin(angle);
    float c = std::cos(angle);
    float t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = c + t * x * x;
    Get(0, 1) = t * x * y - s * z;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 0) = t * x * y + s * z;
    Get(1, 1) = c + t * y * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 0) = t * x * z - s * y;
    Get(2, 1) = t * y * z + s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

// Both vectors must have unit length, since their dot product `e` is taken as the cosine of the
// angle.
Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float e = Dot(from, to);
    if (double(e) > 0.999999)
        return SetIdentity();

    if (double(e) < -0.999999)
    {
        // Nearly opposite: a half turn about an axis perpendicular to `from`,
        // which sends `from` onto −from exactly.
        Vector3f side = (from.y * from.y + from.z * from.z < 0.000001f) ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(1.0f, 0.0f, 0.0f);
        // The crossed `side` is the axis that `from` does not lie along, so the product cannot
        // vanish. For `from` (1, 0, 0), `u` is (0, -1, 0) and the matrix is diagonal -1, 1, -1.
        Vector3f u = Cross(from, Normalize(Cross(from, side)));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = 2.0f * u[r] * u[c] - (r == c ? 1.0f : 0.0f);
        return *this;
    }

    Vector3f v = Cross(from, to);
    // The tests above keep Dot(v, v) away from zero. From x to y, `e` is 0, `v` is (0, 0, 1) and
    // `h` is 1, so column 0 becomes (0, 1, 0).
    float h = (1.0f - e) / Dot(v, v);
    float hvx = h * v.x, hvz = h * v.z, hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    Get(0, 0) = e + hvx * v.x;
    Get(0, 1) = hvxy - v.z;
    Get(0, 2) = hvxz + v.y;
    Get(1, 0) = hvxy + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = hvyz - v.x;
    Get(2, 0) = hvxz - v.y;
    Get(2, 1) = hvyz + v.x;
    Get(2, 2) = e + hvz * v.z;
    return *this;
}

// The matrix is overwritten even when the result is false; a caller that needs the old values must
// keep a copy.
bool Matrix3x3f::Invert()
{
    Matrix4x4f padded(*this);
    Matrix4x4f inverse;
    bool ok = InvertMatrix4x4Full(padded, inverse);
    SetFromMatrix4x4(inverse);
    return ok;
}

// Keeps normals perpendicular to their surfaces under uneven scale: diagonal 2, 1, 1 becomes 0.5,
// 1, 1.
bool Matrix3x3f::InvertTranspose()
{
    bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(m_Data[1], m_Data[3]);
    std::swap(m_Data[2], m_Data[6]);
    std::swap(m_Data[5], m_Data[7]);
    return *this;
}

// On a column vector, `b` acts first and the old matrix second.
Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& b)
{
    *this = *this * b;
    return *this;
}

// Expands along the first row; zero means the matrix has no inverse.
float Matrix3x3f::GetDeterminant() const
{
    const Matrix3x3f& m = *this;
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1))
         - m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0))
         + m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // A separate result lets `a` and `b` be the same matrix, or the one being assigned to.
    Matrix3x3f out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}
