#pragma once
#include <cstddef>
#include "Runtime/Core/TransformType.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"

struct Matrix3x3f;
struct Quaternionf;

// Column-major 4x4 matrix: element (row r, column c) is m_Data[c * 4 + r];
// vectors are columns (M·v), the translation is in elements 12, 13, 14 and
// A·B applies B first. Default construction leaves the elements unset.
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    explicit Matrix4x4f(const float data[16]) { SetFromArray(data); }
    explicit Matrix4x4f(const Matrix3x3f& m) { SetFromMatrix3x3(m); }
    // a, b and c become the first three rows of the upper-left 3x3; no translation.
    Matrix4x4f(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Axes become columns 0..2, the origin column 3.
    Matrix4x4f(const Vector3f& origin, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetFromArray(const float data[16]);
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    // this = this · b
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& b);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // this · S and this · T.
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();
    Matrix4x4f& SetTranslateRotate(const Vector3f& p, const Quaternionf& q);
    // T·R·S
    Matrix4x4f& SetTranslateRotateScale(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    // The inverse of T·R.
    Matrix4x4f& SetTranslateRotateInverse(const Vector3f& p, const Quaternionf& q);
    // Field of view in degrees.
    Matrix4x4f& SetPerspective(float fovDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotanHalfFov, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // The third parameter is the top edge and the fourth the bottom edge:
    // (1,1) = 2·near / (top − bottom).
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);

    // Full cofactor expansion in double precision.
    double GetDeterminant() const;
    bool IsIdentity(float epsilon = 0.00001f) const;

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }
    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector4f GetColumn(int c) const { return Vector4f(m_Data[c * 4], m_Data[c * 4 + 1], m_Data[c * 4 + 2], m_Data[c * 4 + 3]); }
    Vector4f GetRow(int r) const { return Vector4f(m_Data[r], m_Data[r + 4], m_Data[r + 8], m_Data[r + 12]); }

    // M·(p, 1), xyz; the bottom row is ignored.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // Upper-left 3x3 times v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // M·(p, 1) divided by w; false (and the origin) when |w| ≤ 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;
    Vector4f MultiplyVector4(const Vector4f& v) const;

    static Matrix4x4f identity();
};

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);

// Upper 3x4 of a·b with bottom row (0, 0, 0, 1); for affine matrices.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// False and a zero matrix when singular.
bool InvertMatrix4x4Full(const Matrix4x4f& m, Matrix4x4f& out);
bool InvertAffineMatrix4x4(const Matrix4x4f& m, Matrix4x4f& out);
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 0.00001f);

// 0 no scale, 1 uniform (outScale = that scale), 2 non-uniform.
int ClassifyMatrixScale(const Matrix4x4f& m, float& outScale, float epsilon = 0.0001f);

// Directions by the upper-left 3x3, points by the upper 3x4.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
