#pragma once
#include "Runtime/Core/Vector3.h"

class Matrix4x4f;

// Column-major 3x3 matrix: element (row r, column c) is m_Data[c * 3 + r].
// Default construction leaves the elements unset (arrays stay cheap).
struct Matrix3x3f
{
    float m_Data[9];

    Matrix3x3f() = default;
    // a, b and c become the rows.
    Matrix3x3f(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Diagonal scale matrix.
    explicit Matrix3x3f(const Vector3f& scale);
    explicit Matrix3x3f(const Matrix4x4f& m) { SetFromMatrix4x4(m); }

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetFromMatrix4x4(const Matrix4x4f& m);
    // Rotation about a unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation taking unit vector `from` onto unit vector `to`.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    // False when singular.
    bool Invert();
    bool InvertTranspose();
    Matrix3x3f& Transpose();
    // this = this · b
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& b);
    float GetDeterminant() const;

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    Vector3f GetColumn(int c) const { return Vector3f(m_Data[c * 3], m_Data[c * 3 + 1], m_Data[c * 3 + 2]); }

    static Matrix3x3f identity();
};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);
