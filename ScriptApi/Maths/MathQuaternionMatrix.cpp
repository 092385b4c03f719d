// Quaternion and Matrix4x4 as scripts compute with them; rotations from
// angles and directions, interpolation, inversion and projections are
// the engine's, through internal calls.
#include <cmath>
#include <string>
#include "ScriptApi/Maths/MathInternalCalls.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Core/TevloString.h"

namespace TevloEngine
{
// ---- Quaternion

void Quaternion::Construct(float inX, float inY, float inZ, float inW)
{
    x = inX;
    y = inY;
    z = inZ;
    w = inW;
}

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling: 0.7071 gives 45 and so 90 degrees. The absolute value treats q and -q as the same
// rotation and keeps the result within 0 to 180. The cap at 1 is needed because rounding can push
// the dot product slightly above 1, where acos returns NaN.
float Quaternion::Angle(Quaternion a, Quaternion b)
{
    float f = Dot(a, b);
    float m = std::fabs(f) < 1.0f ? std::fabs(f) : 1.0f;
    return std::acos(m) * 2.0f * kRad2Deg;
}

Vector3 Quaternion::get_eulerAngles()
{
    Vector3 r = Internal_ToEulerRad(*this);
    return {r.x * kRad2Deg, r.y * kRad2Deg, r.z * kRad2Deg};
}

Quaternion Quaternion::Euler(float inX, float inY, float inZ)
{
    // Scripts give degrees and the engine call takes radians, so 90 goes in as about 1.5708.
    // get_eulerAngles makes the opposite conversion.
    return Internal_FromEulerRad({inX * kDeg2Rad, inY * kDeg2Rad, inZ * kDeg2Rad});
}

Quaternion Quaternion::EulerVector(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }

// The product applies rhs first and lhs second, so the order of the arguments matters. Nothing is
// renormalised here, so rounding can drift the length away from 1 over a long chain of products.
Quaternion Quaternion::op_Multiply(Quaternion lhs, Quaternion rhs)
{
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
        lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
        lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
        lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

// Expands q into the rows of a 3x3 rotation matrix, which holds only for a unit quaternion. A 90
// degree turn about y, (0, 0.7071, 0, 0.7071), has yy = 1 and wy = 1, so the point (0, 0, 1) comes
// out as (1, 0, 0).
Vector3 Quaternion::op_MultiplyPoint(Quaternion q, Vector3 p)
{
    float tx = q.x * 2.0f, ty = q.y * 2.0f, tz = q.z * 2.0f;
    float xx = q.x * tx, yy = q.y * ty, zz = q.z * tz;
    float xy = q.x * ty, xz = q.x * tz, yz = q.y * tz;
    float wx = q.w * tx, wy = q.w * ty, wz = q.w * tz;
    return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
        (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
        (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
}

bool Quaternion::op_Inequality(Quaternion lhs, Quaternion rhs)
{
    // 1 - kEpsilon of the quaternion (1e-06) in single precision.
    const float kLimit = 1.0f - 1e-06f;
    // Compares the raw dot product without an absolute value: q and -q give -1 and count as
    // different although they rotate alike. An all-zero quaternion differs even from itself, since
    // 0 is below the limit, while a NaN dot product fails the comparison and returns false.
    return Dot(lhs, rhs) <= kLimit;
}

bool Quaternion::Equals(ScriptObject* other)
{
    const Quaternion* o = UnboxAs<Quaternion>(other);
    return o != nullptr && FloatEquals(x, o->x) && FloatEquals(y, o->y) && FloatEquals(z, o->z) && FloatEquals(w, o->w);
}

int32_t Quaternion::GetHashCode()
{
    // Different shifts keep equal values in different components apart: 1.0 has the bits
    // 0x3F800000 and contributes 0xFE000000 as y but 0x1FC00000 as w. The right shifts are on
    // signed values, so a negative z or w keeps its sign bits.
    return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

ScriptString* Quaternion::ToString()
{
    const FormatArg args[] = {FormatArg::Single(x), FormatArg::Single(y), FormatArg::Single(z), FormatArg::Single(w)};
    return FormatToScriptString("({0:F1}, {1:F1}, {2:F1}, {3:F1})", args, 4);
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) { return INTERNAL_CALL_AngleAxis(angle, &axis); }
Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    return INTERNAL_CALL_FromToRotation(&fromDirection, &toDirection);
}
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) { return INTERNAL_CALL_LookRotation(&forward, &upwards); }
Quaternion Quaternion::LookRotationForward(Vector3 forward)
{
    // The internal call takes addresses, so the default up vector needs a local to point at.
    Vector3 upwards = Vector3::get_up();
    return INTERNAL_CALL_LookRotation(&forward, &upwards);
}
Quaternion Quaternion::Slerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Slerp(&from, &to, t); }
Quaternion Quaternion::Lerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Lerp(&from, &to, t); }
Quaternion Quaternion::Inverse(Quaternion rotation) { return INTERNAL_CALL_Inverse(&rotation); }
Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation) { return INTERNAL_CALL_Internal_ToEulerRad(&rotation); }
Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler) { return INTERNAL_CALL_Internal_FromEulerRad(&euler); }

// ---- Matrix4x4

namespace
{
// Treats the sixteen fields as one array, which depends on their declaration order. The
// static_asserts in MathInternalCalls.cpp pin m12 to element 9 and m33 to element 15.
float* Elements(Matrix4x4& m) { return &m.m00; }

// Index sums and products are script ints: they wrap in 32 bits, and only
// the resulting element index is checked.
int32_t IndexSum(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
// Multiplies as unsigned because signed overflow is undefined in C++. Column 0x40000000 wraps to
// element 0 and therefore passes the later check as column 0.
int32_t IndexTimesFour(int32_t a) { return int32_t(uint32_t(a) * 4u); }

int32_t CheckedIndex(int32_t index)
{
    if (index < 0 || index > 15)
        RaiseIndexOutOfRange("Invalid matrix index!");
    return index;
}

// Only the combined index is checked: row 4, column 0 is element 4.
int32_t CheckedRowColumn(int32_t row, int32_t column) { return CheckedIndex(IndexSum(row, IndexTimesFour(column))); }

// Does no index check, so callers must keep row and column within 0 to 3, as the loops here do.
float At(const Matrix4x4& m, int row, int column) { return (&m.m00)[row + column * 4]; }

// Row-order arguments m00, m01, m02, m03, m10, ...
std::string FormatRows(const Matrix4x4& m, const char* format, const std::string* texts)
{
    FormatArg args[16];
    // Storage runs down the columns but text runs along the rows, so the two indices differ: m01
    // is storage element 4 and argument 1. The texts array, when given, is already in row order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            args[r * 4 + c] = texts != nullptr ? FormatArg::Text(texts[r * 4 + c]) : FormatArg::Single(At(m, r, c));
    std::string out;
    FormatComposite(format, args, 16, out);
    return out;
}
} // namespace

// The index follows storage order, so 1 is m10 and not m01.
float Matrix4x4::get_Item(int32_t index) { return Elements(*this)[CheckedIndex(index)]; }
void Matrix4x4::set_Item(int32_t index, float value) { Elements(*this)[CheckedIndex(index)] = value; }
float Matrix4x4::get_ItemRowColumn(int32_t row, int32_t column) { return Elements(*this)[CheckedRowColumn(row, column)]; }
void Matrix4x4::set_ItemRowColumn(int32_t row, int32_t column, float value)
{
    Elements(*this)[CheckedRowColumn(row, column)] = value;
}

Vector4 Matrix4x4::GetColumn(int32_t i)
{
    float* e = Elements(*this);
    const int32_t base = IndexTimesFour(i);
    Vector4 v;
    v.x = e[CheckedIndex(base)];
    v.y = e[CheckedIndex(IndexSum(base, 1))];
    v.z = e[CheckedIndex(IndexSum(base, 2))];
    v.w = e[CheckedIndex(IndexSum(base, 3))];
    return v;
}

Vector4 Matrix4x4::GetRow(int32_t i)
{
    float* e = Elements(*this);
    Vector4 v;
    v.x = e[CheckedIndex(i)];
    v.y = e[CheckedIndex(IndexSum(i, 4))];
    v.z = e[CheckedIndex(IndexSum(i, 8))];
    v.w = e[CheckedIndex(IndexSum(i, 12))];
    return v;
}

// The wrapped base is a multiple of four, so the first check decides for the whole column: 12
// leads to 13, 14 and 15, while 16 raises before anything is written.
void Matrix4x4::SetColumn(int32_t i, Vector4 v)
{
    float* e = Elements(*this);
    const int32_t base = IndexTimesFour(i);
    e[CheckedIndex(base)] = v.x;
    e[CheckedIndex(IndexSum(base, 1))] = v.y;
    e[CheckedIndex(IndexSum(base, 2))] = v.z;
    e[CheckedIndex(IndexSum(base, 3))] = v.w;
}

// Each element is checked just before its own store. Row 4 passes for elements 4, 8 and 12 and
// raises only at 16, by which time three values have been written.
void Matrix4x4::SetRow(int32_t i, Vector4 v)
{
    float* e = Elements(*this);
    e[CheckedIndex(i)] = v.x;
    e[CheckedIndex(IndexSum(i, 4))] = v.y;
    e[CheckedIndex(IndexSum(i, 8))] = v.z;
    e[CheckedIndex(IndexSum(i, 12))] = v.w;
}

// Each result element is a row of lhs times a column of rhs, so a vector multiplied by the product
// meets rhs first and lhs second. The element at row 1, column 2 lands in storage index 9.
Matrix4x4 Matrix4x4::op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs)
{
    Matrix4x4 result;
    float* out = Elements(result);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[r + c * 4] = At(lhs, r, 0) * At(rhs, 0, c) + At(lhs, r, 1) * At(rhs, 1, c) + At(lhs, r, 2) * At(rhs, 2, c) +
                             At(lhs, r, 3) * At(rhs, 3, c);
    return result;
}

Vector4 Matrix4x4::op_MultiplyVector(Matrix4x4 m, Vector4 v)
{
    Vector4 r;
    r.x = m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w;
    r.y = m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w;
    r.z = m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w;
    r.w = m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w;
    return r;
}

// Treats v as having w = 1 and divides by the resulting w, as a projection needs: a w of 2 halves
// x, y and z. Scaling by the reciprocal can round differently from three divisions, so keep this
// form where the bits matter.
Vector3 Matrix4x4::MultiplyPoint(Vector3 v)
{
    Vector3 r;
    r.x = m00 * v.x + m01 * v.y + m02 * v.z + m03;
    r.y = m10 * v.x + m11 * v.y + m12 * v.z + m13;
    r.z = m20 * v.x + m21 * v.y + m22 * v.z + m23;
    float w = m30 * v.x + m31 * v.y + m32 * v.z + m33;
    float s = 1.0f / w;
    r.x *= s;
    r.y *= s;
    r.z *= s;
    return r;
}

// Ignores the bottom row and skips the divide. It matches MultiplyPoint when that row is (0, 0, 0,
// 1), since w is then 1.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 v)
{
    return {m00 * v.x + m01 * v.y + m02 * v.z + m03, m10 * v.x + m11 * v.y + m12 * v.z + m13,
        m20 * v.x + m21 * v.y + m22 * v.z + m23};
}

// Leaves out m03, m13 and m23, so translation does not affect the vector.
Vector3 Matrix4x4::MultiplyVector(Vector3 v)
{
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

Matrix4x4 Matrix4x4::get_zero() { return Matrix4x4{}; }

Matrix4x4 Matrix4x4::get_identity()
{
    Matrix4x4 m{};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v)
{
    Matrix4x4 m{};
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    // Keeps w at 1 for points, so the divide in MultiplyPoint changes nothing.
    m.m33 = 1.0f;
    return m;
}

void Matrix4x4::SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }
Matrix4x4 Matrix4x4::get_inverse() { return Inverse(*this); }
Matrix4x4 Matrix4x4::get_transpose() { return Transpose(*this); }

bool Matrix4x4::op_Equality(Matrix4x4 lhs, Matrix4x4 rhs)
{
    for (int k = 0; k < 4; ++k)
        if (!Vector4::op_Equality(lhs.GetColumn(k), rhs.GetColumn(k)))
            return false;
    return true;
}

bool Matrix4x4::Equals(ScriptObject* other)
{
    const Matrix4x4* o = UnboxAs<Matrix4x4>(other);
    if (o == nullptr)
        return false;
    const float* a = &m00;
    const float* b = &o->m00;
    for (int i = 0; i < 16; ++i)
        if (!FloatEquals(a[i], b[i]))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode()
{
    // Without the shifts, swapping two columns would leave the hash unchanged, and equal columns
    // would cancel in pairs.
    return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
           (GetColumn(3).GetHashCode() >> 1);
}

ScriptString* Matrix4x4::ToString()
{
    std::string text = FormatRows(*this,
        "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n"
        "{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
        nullptr);
    return ScriptStringNewWithLength(text.data(), text.size());
}

ScriptString* Matrix4x4::ToStringFormat(ScriptString* format)
{
    // The script's format is applied to each element first, so the pattern below only places
    // finished text. The array outlives the FormatRows call that reads it.
    std::string texts[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            texts[r * 4 + c] = FormatSingleChecked(At(*this, r, c), format);
    std::string text = FormatRows(*this,
        "{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n", texts);
    return ScriptStringNewWithLength(text.data(), text.size());
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m) { return INTERNAL_CALL_Inverse(&m); }
Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m) { return INTERNAL_CALL_Transpose(&m); }
// inMatrix is a copy, so dest may point to the very matrix the caller passed in.
bool Matrix4x4::Invert(Matrix4x4 inMatrix, Matrix4x4* dest) { return INTERNAL_CALL_Invert(&inMatrix, dest); }
Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s) { return INTERNAL_CALL_TRS(&pos, &q, &s); }
} // namespace TevloEngine
