/*
 * Builds, combines, inverts and applies 4x4 transforms held as 16 floats. The Set methods replace
 * the contents, while Scale, Translate and MultiplyInPlace multiply onto the right, so the
 * transform added last reaches a point first. The perspective and frustum setters look down
 * negative z and place -z in w, the value that PerspectiveMultiplyPoint3 later divides by. The
 * inverters and MultiplyMatrices3x4 finish reading their inputs before they write out, so out may
 * be one of those inputs. Full products and bulk point transforms are handed to separate kernels.
 */
#include "Runtime/Core/Matrix4x4.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/VectorKernels.h"

static const float kPI = 3.14159265358979323846f;

Matrix4x4f::Matrix4x4f(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetIdentity();
    for (int col = 0; col < 3; ++col)
    {
        Get(0, col) = a[col];
        Get(1, col) = b[col];
        Get(2, col) = c[col];
    }
}

Matrix4x4f::Matrix4x4f(const Vector3f& origin, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis)
{
    const Vector3f* cols[4] = { &xAxis, &yAxis, &zAxis, &origin };
    for (int c = 0; c < 4; ++c)
    {
        m_Data[c * 4 + 0] = cols[c]->x;
        m_Data[c * 4 + 1] = cols[c]->y;
        m_Data[c * 4 + 2] = cols[c]->z;
        // The bottom row becomes (0, 0, 0, 1): axes are directions with w 0, the origin is a point
        // with w 1.
        m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

Matrix4x4f Matrix4x4f::identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    // Row and column are equal at indices c * 4 + c, that is 0, 5, 10 and 15.
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

// data is in column-major order. The parameter is really a pointer, so the caller must supply 16
// readable floats; the size copied comes from m_Data.
Matrix4x4f& Matrix4x4f::SetFromArray(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    // Fills the fourth row and column, which the 3x3 copy below does not reach.
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& b)
{
    // The kernel reads each operand completely before writing an aliased output.
    MultiplyMatrices4x4(this, &b, this);
    return *this;
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

// Multiplying by a scale on the right scales columns 0 to 2 and leaves the translation alone. Row
// 3 is included, so the product also holds for projective matrices.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[0 + r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

// The offset is given in the matrix's own space: with a scale of 2 on x, Translate((1, 0, 0))
// moves the translation by 2. Only column 3 changes, and the sum doesn't read it apart from the +=
// itself, so working in place is sound.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[0 + r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at r + 1 visits each off-diagonal pair once; a full loop would swap every pair
    // back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslateRotate(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    SetPosition(p);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslateRotateScale(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    // Scaling the columns after the rotation is written gives R·S. The position is set afterwards
    // and so stays unscaled.
    for (int r = 0; r < 3; ++r)
    {
        m_Data[0 + r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    SetPosition(p);
    return *this;
}

// Uses (T·R)⁻¹ = R⁻¹·T⁻¹: the inverse rotation first, then a translation by -p on its right. The
// conjugate equals the inverse rotation only for a unit quaternion.
Matrix4x4f& Matrix4x4f::SetTranslateRotateInverse(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    Translate(-p);
    return *this;
}

// Maps z = -zNear to depth -1 and z = -zFar to 1 after the divide by w. With near 1 and far 3,
// (2,2) is -2 and (2,3) is -3: z = -1 gives -1 / 1, z = -3 gives 3 / 3. zNear and zFar must
// differ, and aspect and the field of view must not be 0.
Matrix4x4f& Matrix4x4f::SetPerspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    float halfFov = fovDegrees * (kPI / 180.0f) * 0.5f;
    // Cotangent of the half angle: 90 degrees gives 1, and a narrower field gives a larger factor.
    float f = std::cos(halfFov) / std::sin(halfFov);
    SetZero();
    Get(0, 0) = f / aspect;
    Get(1, 1) = f;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

// Takes the cotangent ready-made and uses it for x and y alike, so the view is square; depth is
// mapped as in SetPerspective.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotanHalfFov, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = cotanHalfFov;
    Get(1, 1) = cotanHalfFov;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

// Maps the box to -1..1 on each axis, with z = -zNear going to -1. For left 0 and right 4 the x
// scale is 0.5 and the offset -1, so 0 goes to -1 and 4 to 1. Opposite edges must differ. The
// identity's bottom row stays, so w remains 1.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetIdentity();
    float dx = right - left, dy = top - bottom, dz = zFar - zNear;
    Get(0, 0) = 2.0f / dx;
    Get(0, 3) = -(left + right) / dx;
    Get(1, 1) = 2.0f / dy;
    Get(1, 3) = -(bottom + top) / dy;
    Get(2, 2) = -2.0f / dz;
    Get(2, 3) = -(zNear + zFar) / dz;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    float dx = right - left, dy = top - bottom, dz = zFar - zNear;
    Get(0, 0) = 2.0f * zNear / dx;
    // The two terms in column 2 shift an off-centre window to the middle; they are 0 when the
    // edges are symmetric.
    Get(0, 2) = (left + right) / dx;
    Get(1, 1) = 2.0f * zNear / dy;
    Get(1, 2) = (top + bottom) / dy;
    Get(2, 2) = -(zNear + zFar) / dz;
    Get(2, 3) = -2.0f * zFar * zNear / dz;
    Get(3, 2) = -1.0f;
    return *this;
}

// Determinant of the rows (a, b, c), (d, e, f), (g, h, i), expanded along the first.
static double Det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

double Matrix4x4f::GetDeterminant() const
{
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    double det = 0.0;
    for (int c = 0; c < 4; ++c)
    {
        // k lists the three columns other than c, in order. For c = 1 it is {0, 2, 3}, and the
        // term enters with a minus sign.
        int k[3], n = 0;
        for (int j = 0; j < 4; ++j)
            if (j != c)
                k[n++] = j;
        double minor = Det3(m[1][k[0]], m[1][k[1]], m[1][k[2]],
                            m[2][k[0]], m[2][k[1]], m[2][k[2]],
                            m[3][k[0]], m[3][k[1]], m[3][k[2]]);
        det += ((c & 1) ? -1.0 : 1.0) * m[0][c] * minor;
    }
    return det;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int i = 0; i < 16; ++i)
    {
        // In a 4x4 array the diagonal indices are the multiples of 5.
        float expected = (i % 5 == 0) ? 1.0f : 0.0f;
        // The negated comparison also rejects NaN. Because the test is strict, an epsilon of 0
        // fails even for an exact identity.
        if (!(std::fabs(m_Data[i] - expected) < epsilon))
            return false;
    }
    return true;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    // The product is complete before out is written, so out may refer to p.
    Vector4f v = MultiplyVector4(Vector4f(p, 1.0f));
    // Tests the magnitude, so a negative w is accepted and divided by as well. A NaN w takes the
    // failure path.
    if (std::fabs(v.w) > 1.0e-7f)
    {
        float inv = 1.0f / v.w;
        out = Vector3f(v.x * inv, v.y * inv, v.z * inv);
        return true;
    }
    out = Vector3f::zero;
    return false;
}

Vector4f Matrix4x4f::MultiplyVector4(const Vector4f& v) const
{
    Vector4f out;
    for (int r = 0; r < 4; ++r)
        out[r] = m_Data[r] * v.x + m_Data[4 + r] * v.y + m_Data[8 + r] * v.z + m_Data[12 + r] * v.w;
    return out;
}

// Takes the bottom rows of a and b as (0, 0, 0, 1) without reading them. That is why a's
// translation is added in column 3 alone, where b's w would be 1.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            result.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3)
                result.Get(r, c) += a.Get(r, 3);
        }
        result.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    out = result;
}

bool InvertMatrix4x4Full(const Matrix4x4f& m, Matrix4x4f& out)
{
    // Gauss-Jordan on the augmented rows [M | I] with partial pivoting.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            rows[r][c] = m.Get(r, c);
            rows[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int col = 0; col < 4; ++col)
    {
        // Picks the row at or below col with the largest magnitude in this column, which keeps the
        // divisor large and rounding errors small.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col]))
                pivot = r;
        // Only a pivot of exactly 0 counts as singular here, unlike the threshold in
        // InvertAffineMatrix4x4.
        if (rows[pivot][col] == 0.0f)
        {
            out.SetZero();
            return false;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(rows[pivot][c], rows[col][c]);
        float inv = 1.0f / rows[col][col];
        for (int c = 0; c < 8; ++c)
            rows[col][c] *= inv;
        // Clears the column above and below the pivot, so after four rounds the left half is the
        // identity and the right half the inverse.
        for (int r = 0; r < 4; ++r)
        {
            if (r == col)
                continue;
            // Saved first, because the subtraction below overwrites rows[r][col] partway through
            // the row.
            float factor = rows[r][col];
            if (factor == 0.0f)
                continue;
            for (int c = 0; c < 8; ++c)
                rows[r][c] -= factor * rows[col][c];
        }
    }
    Matrix4x4f result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = rows[r][c + 4];
    out = result;
    return true;
}

// Inverts the upper-left 3x3 by cofactors and derives the translation from it. The bottom row of m
// is not read; it is taken as (0, 0, 0, 1).
bool InvertAffineMatrix4x4(const Matrix4x4f& m, Matrix4x4f& out)
{
    float m00 = m.Get(0, 0), m01 = m.Get(0, 1), m02 = m.Get(0, 2);
    float m10 = m.Get(1, 0), m11 = m.Get(1, 1), m12 = m.Get(1, 2);
    float m20 = m.Get(2, 0), m21 = m.Get(2, 1), m22 = m.Get(2, 2);

    // Positive and negative terms are summed apart to lose less precision.
    float pos = 0.0f, neg = 0.0f, t;
    t = m00 * m11 * m22; if (t >= 0.0f) pos += t; else neg += t;
    t = m10 * m21 * m02; if (t >= 0.0f) pos += t; else neg += t;
    t = m20 * m01 * m12; if (t >= 0.0f) pos += t; else neg += t;
    t = -m20 * m11 * m02; if (t >= 0.0f) pos += t; else neg += t;
    t = -m10 * m01 * m22; if (t >= 0.0f) pos += t; else neg += t;
    t = -m00 * m21 * m12; if (t >= 0.0f) pos += t; else neg += t;
    float det = pos + neg;

    // Rejects |det| below about 3.2e-13. A uniform scale of 1e-4 has determinant 1e-12 and passes;
    // 1e-5 gives 1e-15 and fails.
    if (double(det) * double(det) < 1e-25)
    {
        out.SetZero();
        return false;
    }
    float inv = 1.0f / det;
    Matrix4x4f r;
    // Each element is the cofactor of the mirrored position divided by the determinant, hence the
    // swapped indices.
    r.Get(0, 0) = (m11 * m22 - m21 * m12) * inv;
    r.Get(0, 1) = -(m01 * m22 - m21 * m02) * inv;
    r.Get(0, 2) = (m01 * m12 - m11 * m02) * inv;
    r.Get(1, 0) = -(m10 * m22 - m20 * m12) * inv;
    r.Get(1, 1) = (m00 * m22 - m20 * m02) * inv;
    r.Get(1, 2) = -(m00 * m12 - m10 * m02) * inv;
    r.Get(2, 0) = (m10 * m21 - m20 * m11) * inv;
    r.Get(2, 1) = -(m00 * m21 - m20 * m01) * inv;
    r.Get(2, 2) = (m00 * m11 - m10 * m01) * inv;
    Vector3f t3 = m.GetPosition();
    // The inverse translation is -(A⁻¹·t), so the inverted 3x3 must be ready first. A scale of 2
    // with translation 4 on x inverts to scale 0.5 and translation -2.
    for (int row = 0; row < 3; ++row)
        r.Get(row, 3) = -(r.Get(row, 0) * t3.x + r.Get(row, 1) * t3.y + r.Get(row, 2) * t3.z);
    r.Get(3, 0) = r.Get(3, 1) = r.Get(3, 2) = 0.0f;
    r.Get(3, 3) = 1.0f;
    out = r;
    return true;
}

// The tolerance is absolute and applies per element, whatever the element's size. NaN on either
// side makes the matrices differ.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

// Measures the lengths of the three axis columns. Rotation doesn't change them, and a mirrored
// axis of length 1 counts as unscaled because signs are lost. outScale stays 1 in the non-uniform
// case too.
int ClassifyMatrixScale(const Matrix4x4f& m, float& outScale, float epsilon)
{
    float lengths[3];
    for (int c = 0; c < 3; ++c)
        lengths[c] = Magnitude(Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)));
    float smallest = std::fmin(lengths[0], std::fmin(lengths[1], lengths[2]));
    float largest = std::fmax(lengths[0], std::fmax(lengths[1], lengths[2]));
    outScale = 1.0f;
    if (double(smallest) >= 1.0 - double(epsilon) && double(largest) <= 1.0 + double(epsilon))
        return kNoScaleTransform;
    // The zero check guards the division, so a matrix with a collapsed axis is reported as
    // non-uniform. Lengths 2, 2, 2 give uniform scale 2; lengths 1, 1, 2 have ratio 2 and are
    // non-uniform.
    if (smallest != 0.0f && double(largest / smallest) < 1.0 + double(epsilon))
    {
        outScale = smallest;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    // Strides are in bytes; sizeof(Vector3f) describes a tightly packed array.
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x4(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    // A negative count would become a huge size_t in the cast, so it is dropped together with 0.
    if (count > 0)
        TransformPoints3x3Strided(m, in, inStride, out, outStride, size_t(count));
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    if (count > 0)
        TransformPoints3x4Strided(m, in, inStride, out, outStride, size_t(count));
}
