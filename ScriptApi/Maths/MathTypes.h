/*
 * Declares the vectors, rotations, matrices, shapes, colours and number helpers that scripts
 * compute with, along with the member lists that tie some of their methods to the engine. Short
 * arithmetic is inline, while longer methods are only declared. Where a public static has an
 * INTERNAL_CALL_ partner, it takes its arguments by value and passes their addresses on; the
 * partner's body, held in the list, converts them, calls a Native function and converts the answer
 * back. Each list is expanded once inside its struct and once after it, so an edited row affects
 * both places. Shapes store Vector3 by value, so definition order matters.
 */
#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"

// The maths value types of "TevloEngine.dll". Each is a plain struct whose
// fields lie exactly like the engine's own maths record (Vector3f,
// Quaternionf, Matrix4x4f, AABB, Rectf, ...), so internal calls take them by
// address. Arithmetic is single precision and evaluated left to right as
// written: scripts compare the results bit for bit with stored data, so no
// expression here may be reordered or fused.
//
// Constructors are the instance methods Construct*; operators, static
// properties and static methods are static member functions registered
// under their script names (op_Addition, get_zero, ...).
namespace TevloEngine
{
// Vector2 names Vector3 by value in its two conversions before Vector3 is defined. A declaration
// may use an incomplete type but a body may not, so those conversions cannot be defined inline
// there.
struct Vector3;
struct Vector4;
struct Quaternion;
struct Matrix4x4;
struct Bounds;
struct Ray;

// A pair of floats with no padding or hidden state, so it can be copied bit for bit into Vector2f;
// MathInternalCalls.cpp checks its size and the offset of y. An added field or virtual method
// would break that.
struct Vector2
{
    float x, y;

    void Construct(float inX, float inY);
    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);
    float get_sqrMagnitude();
    float get_magnitude();
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();

    static Vector2 get_zero() { return {0.0f, 0.0f}; }
    static Vector2 get_one() { return {1.0f, 1.0f}; }
    static Vector2 get_up() { return {0.0f, 1.0f}; }
    static Vector2 op_Addition(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    static Vector2 op_UnaryNegation(Vector2 a);
    static Vector2 op_Multiply(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    // Divides each component instead of multiplying by 1 / d, which could round differently. A
    // zero d is not caught: it gives infinities, or NaN for a zero component.
    static Vector2 op_Division(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    static bool op_Equality(Vector2 lhs, Vector2 rhs);
    static bool op_Inequality(Vector2 lhs, Vector2 rhs);
    static Vector2 FromVector3(Vector3 v);
    static Vector3 ToVector3(Vector2 v);
    static float Dot(Vector2 lhs, Vector2 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y; }
    // Spares the square root when only comparing lengths, but the limit must then be squared too:
    // (3, 4) gives 25, to be compared with 5 * 5.
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
    static float Distance(Vector2 a, Vector2 b);
    // Multiplies component by component and returns a vector, unlike Dot, which sums the products:
    // (2, 3) and (4, 5) give (8, 15) here and 23 there.
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

// The maths types' members that reach internal calls. Each list holds the
// class's method rows from its first internal call or forwarder to the last,
// in their order; the rows around it stay in the class registration. The
// call bodies, expanded in MathInternalCalls.cpp, copy the script values
// into the engine's records of the same layout (Vector3f, Quaternionf,
// Matrix4x4f, AABB, Ray) and back, around the engine's maths in
// Runtime/Mono/Bindings/MathBindings.h.
#define TEVLO_VECTOR3_MEMBERS(X) \
    X(Vector3, StaticRow, Public, Vector3, Slerp, (Vector3 from, Vector3 to, float t), (from, to, t)) \
    X(Vector3, StaticCall, Private, Vector3, INTERNAL_CALL_Slerp, (Vector3* from, Vector3* to, float t), (from, to, t), \
        { return MathValue<Vector3>(NativeVector3Slerp(MathValue<Vector3f>(*from), MathValue<Vector3f>(*to), t)); }) \
    X(Vector3, StaticRow, Public, Vector3, RotateTowards, (Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta), \
        (current, target, maxRadiansDelta, maxMagnitudeDelta)) \
    X(Vector3, StaticCall, Private, Vector3, INTERNAL_CALL_RotateTowards, \
        (Vector3* current, Vector3* target, float maxRadiansDelta, float maxMagnitudeDelta), (current, target, maxRadiansDelta, maxMagnitudeDelta), \
        { \
            return MathValue<Vector3>( \
                NativeVector3RotateTowards(MathValue<Vector3f>(*current), MathValue<Vector3f>(*target), maxRadiansDelta, maxMagnitudeDelta)); \
        })

// Rows come in pairs: a StaticRow names the forwarder defined in MathQuaternionMatrix.cpp, and a
// StaticCall carries the body that reaches the engine. A Record belongs to the row before it, so a
// new row must not be put between them; Vector3.up with index 1 is the default of LookRotation's
// second parameter, upwards. LookRotationForward is the C++ name of the one-argument form, which
// scripts see as LookRotation.
#define TEVLO_QUATERNION_MEMBERS(X) \
    X(Quaternion, StaticRow, Public, Quaternion, AngleAxis, (float angle, Vector3 axis), (angle, axis)) \
    X(Quaternion, StaticCall, Private, Quaternion, INTERNAL_CALL_AngleAxis, (float angle, Vector3* axis), (angle, axis), \
        { return MathValue<Quaternion>(NativeQuaternionAngleAxis(angle, MathValue<Vector3f>(*axis))); }) \
    X(Quaternion, StaticRow, Public, Quaternion, FromToRotation, (Vector3 fromDirection, Vector3 toDirection), (fromDirection, toDirection)) \
    X(Quaternion, StaticCall, Private, Quaternion, INTERNAL_CALL_FromToRotation, (Vector3* fromDirection, Vector3* toDirection), \
        (fromDirection, toDirection), \
        { return MathValue<Quaternion>(NativeQuaternionFromToRotation(MathValue<Vector3f>(*fromDirection), MathValue<Vector3f>(*toDirection))); }) \
    X(Quaternion, StaticRow, Public, Quaternion, LookRotation, (Vector3 forward, Vector3 upwards), (forward, upwards)) \
    X(Quaternion, Record, , , , , , DefaultValueRecord("Vector3.up"), 1) \
    X(Quaternion, StaticNamedRow, Public, Quaternion, LookRotationForward, (Vector3 forward), (forward), LookRotation) \
    X(Quaternion, Record, , , , , , ExcludeFromDocsRecord()) \
    X(Quaternion, StaticCall, Private, Quaternion, INTERNAL_CALL_LookRotation, (Vector3* forward, Vector3* upwards), (forward, upwards), \
        { return MathValue<Quaternion>(NativeQuaternionLookRotation(MathValue<Vector3f>(*forward), MathValue<Vector3f>(*upwards))); }) \
    X(Quaternion, StaticRow, Public, Quaternion, Slerp, (Quaternion from, Quaternion to, float t), (from, to, t)) \
    X(Quaternion, StaticCall, Private, Quaternion, INTERNAL_CALL_Slerp, (Quaternion* from, Quaternion* to, float t), (from, to, t), \
        { return MathValue<Quaternion>(NativeQuaternionSlerp(MathValue<Quaternionf>(*from), MathValue<Quaternionf>(*to), t)); }) \
    X(Quaternion, StaticRow, Public, Quaternion, Lerp, (Quaternion from, Quaternion to, float t), (from, to, t)) \
    X(Quaternion, StaticCall, Private, Quaternion, INTERNAL_CALL_Lerp, (Quaternion* from, Quaternion* to, float t), (from, to, t), \
        { return MathValue<Quaternion>(NativeQuaternionLerp(MathValue<Quaternionf>(*from), MathValue<Quaternionf>(*to), t)); }) \
    X(Quaternion, StaticRow, Public, Quaternion, Inverse, (Quaternion rotation), (rotation)) \
    X(Quaternion, StaticCall, Private, Quaternion, INTERNAL_CALL_Inverse, (Quaternion* rotation), (rotation), \
        { return MathValue<Quaternion>(NativeQuaternionInverse(MathValue<Quaternionf>(*rotation))); }) \
    X(Quaternion, StaticRow, Private, Vector3, Internal_ToEulerRad, (Quaternion rotation), (rotation)) \
    X(Quaternion, StaticCall, Private, Vector3, INTERNAL_CALL_Internal_ToEulerRad, (Quaternion* rotation), (rotation), \
        { return MathValue<Vector3>(NativeQuaternionToEulerRad(MathValue<Quaternionf>(*rotation))); }) \
    X(Quaternion, StaticRow, Private, Quaternion, Internal_FromEulerRad, (Vector3 euler), (euler)) \
    X(Quaternion, StaticCall, Private, Quaternion, INTERNAL_CALL_Internal_FromEulerRad, (Vector3* euler), (euler), \
        { return MathValue<Quaternion>(NativeQuaternionFromEulerRad(MathValue<Vector3f>(*euler))); })

// Invert writes its destination whole after the engine's inversion, which
// leaves it zero for a matrix without an inverse; a missing destination
// raises System.NullReferenceException first.
#define TEVLO_MATRIX4X4_MEMBERS(X) \
    X(Matrix4x4, Call, Public, bool, get_isIdentity, (), (), { return NativeMatrix4x4IsIdentity(MathValue<Matrix4x4f>(*self)); }) \
    X(Matrix4x4, StaticRow, Public, bool, op_Equality, (Matrix4x4 lhs, Matrix4x4 rhs), (lhs, rhs)) \
    X(Matrix4x4, StaticRow, Public, bool, op_Inequality, (Matrix4x4 lhs, Matrix4x4 rhs), (lhs, rhs)) \
    X(Matrix4x4, Row, PublicVirtual, bool, Equals, (ScriptObject * other), (other)) \
    X(Matrix4x4, Row, PublicVirtual, int32_t, GetHashCode, (), ()) \
    X(Matrix4x4, Row, PublicVirtual, ScriptString*, ToString, (), ()) \
    X(Matrix4x4, NamedRow, Public, ScriptString*, ToStringFormat, (ScriptString * format), (format), ToString) \
    X(Matrix4x4, StaticRow, Public, Matrix4x4, Inverse, (Matrix4x4 m), (m)) \
    X(Matrix4x4, StaticCall, Private, Matrix4x4, INTERNAL_CALL_Inverse, (Matrix4x4* m), (m), \
        { return MathValue<Matrix4x4>(NativeMatrix4x4Inverse(MathValue<Matrix4x4f>(*m))); }) \
    X(Matrix4x4, StaticRow, Public, Matrix4x4, Transpose, (Matrix4x4 m), (m)) \
    X(Matrix4x4, StaticCall, Private, Matrix4x4, INTERNAL_CALL_Transpose, (Matrix4x4* m), (m), \
        { return MathValue<Matrix4x4>(NativeMatrix4x4Transpose(MathValue<Matrix4x4f>(*m))); }) \
    X(Matrix4x4, StaticRow, Public, bool, Invert, (Matrix4x4 inMatrix, Matrix4x4* dest), (inMatrix, dest)) \
    X(Matrix4x4, StaticCall, Private, bool, INTERNAL_CALL_Invert, (Matrix4x4* inMatrix, Matrix4x4* dest), (inMatrix, dest), \
        { \
            Matrix4x4& to = *ScriptNullCheck(dest); \
            Matrix4x4f out; \
            const bool inverted = NativeMatrix4x4Invert(MathValue<Matrix4x4f>(*inMatrix), out); \
            to = MathValue<Matrix4x4>(out); \
            return inverted; \
        }) \
    X(Matrix4x4, StaticRow, Public, Matrix4x4, TRS, (Vector3 pos, Quaternion q, Vector3 s), (pos, q, s)) \
    X(Matrix4x4, StaticCall, Private, Matrix4x4, INTERNAL_CALL_TRS, (Vector3* pos, Quaternion* q, Vector3* s), (pos, q, s), \
        { \
            return MathValue<Matrix4x4>( \
                NativeMatrix4x4TRS(MathValue<Vector3f>(*pos), MathValue<Quaternionf>(*q), MathValue<Vector3f>(*s))); \
        }) \
    X(Matrix4x4, StaticCall, Public, Matrix4x4, Ortho, (float left, float right, float bottom, float top, float zNear, float zFar), \
        (left, right, bottom, top, zNear, zFar), { return MathValue<Matrix4x4>(NativeMatrix4x4Ortho(left, right, bottom, top, zNear, zFar)); }) \
    X(Matrix4x4, StaticCall, Public, Matrix4x4, Perspective, (float fov, float aspect, float zNear, float zFar), (fov, aspect, zNear, zFar), \
        { return MathValue<Matrix4x4>(NativeMatrix4x4Perspective(fov, aspect, zNear, zFar)); })

// A missing distance raises System.NullReferenceException before the engine
// reads the ray.
#define TEVLO_BOUNDS_MEMBERS(X) \
    X(Bounds, StaticRow, Private, bool, Internal_Contains, (Bounds m, Vector3 point), (m, point)) \
    X(Bounds, StaticCall, Private, bool, INTERNAL_CALL_Internal_Contains, (Bounds* m, Vector3* point), (m, point), \
        { return NativeBoundsContains(MathValue<AABB>(*m), MathValue<Vector3f>(*point)); }) \
    X(Bounds, StaticRow, Private, float, Internal_SqrDistance, (Bounds m, Vector3 point), (m, point)) \
    X(Bounds, StaticCall, Private, float, INTERNAL_CALL_Internal_SqrDistance, (Bounds* m, Vector3* point), (m, point), \
        { return NativeBoundsSqrDistance(MathValue<AABB>(*m), MathValue<Vector3f>(*point)); }) \
    X(Bounds, StaticRow, Private, bool, Internal_IntersectRay, (Ray ray, Bounds bounds, float* distance), (ray, bounds, distance)) \
    X(Bounds, StaticCall, Private, bool, INTERNAL_CALL_Internal_IntersectRay, (Ray* ray, Bounds* bounds, float* distance), \
        (ray, bounds, distance), \
        { \
            float& to = *ScriptNullCheck(distance); \
            return NativeBoundsIntersectRay(MathValue<::Ray>(*ray), MathValue<AABB>(*bounds), to); \
        })

// This one needs no forwarder or conversion, since an int crosses as it is; the public method is
// itself the internal call.
#define TEVLO_MATHF_MEMBERS(X) \
    X(Mathf, StaticCall, Public, int32_t, NextPowerOfTwo, (int32_t value), (value), { return NativeMathfNextPowerOfTwo(value); })

// The type the shapes are built from: Bounds and Ray hold two of them and Plane holds one. Its
// size and field order are therefore part of their layouts as well, and must stay those of
// Vector3f.
struct Vector3
{
    // The order is relied on beyond the engine's layout: Bounds::Intersects starts at the address
    // of x and reads y and z as elements 1 and 2.
    float x, y, z;

    void Construct(float inX, float inY, float inZ);
    void Construct2(float inX, float inY);
    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);
    float get_sqrMagnitude();
    float get_magnitude();
    Vector3 get_normalized();
    void NormalizeSelf();
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();
    ScriptString* ToStringFormat(ScriptString* format);

    static Vector3 get_zero() { return {0.0f, 0.0f, 0.0f}; }
    // A rotation of +90 degrees about get_up turns this vector into get_right, as
    // Quaternion::op_MultiplyPoint computes it.
    static Vector3 get_forward() { return {0.0f, 0.0f, 1.0f}; }
    static Vector3 get_back() { return {0.0f, 0.0f, -1.0f}; }
    static Vector3 get_up() { return {0.0f, 1.0f, 0.0f}; }
    static Vector3 get_down() { return {0.0f, -1.0f, 0.0f}; }
    static Vector3 get_left() { return {-1.0f, 0.0f, 0.0f}; }
    static Vector3 get_right() { return {1.0f, 0.0f, 0.0f}; }
    static Vector3 op_Addition(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3 op_UnaryNegation(Vector3 a);
    static Vector3 op_Multiply(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    // Exists because scripts may write the scalar on either side. It multiplies in the same
    // operand order as op_Multiply, so both give the same result.
    static Vector3 op_MultiplyScalarFirst(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    // Has no guard for d = 0, so a caller that divides by a length has to rule out a zero vector
    // first or accept infinities and NaN.
    static Vector3 op_Division(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    static bool op_Equality(Vector3 lhs, Vector3 rhs);
    static bool op_Inequality(Vector3 lhs, Vector3 rhs);
    // With one unit vector this is the length of the other along it; Plane relies on that for its
    // distance and for the slope of a ray. The sum runs x, y, z, and another order could change
    // the last bits.
    static float Dot(Vector3 lhs, Vector3 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z; }
    static float SqrMagnitude(Vector3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
    static float Magnitude(Vector3 a);
    static float Distance(Vector3 a, Vector3 b);
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Cross(Vector3 lhs, Vector3 rhs);
    // Bounds::Encapsulate depends on Min and Max choosing each component separately: the corner
    // (-1, -1, -1) and the point (-3, 4, 0) must give (-3, -1, -1).
    static Vector3 Min(Vector3 lhs, Vector3 rhs);
    static Vector3 Max(Vector3 lhs, Vector3 rhs);
    // Ray::Construct and Plane::Construct call this to establish the unit length that GetPoint and
    // Raycast count on, so its handling of very short vectors decides what those shapes store.
    static Vector3 Normalize(Vector3 value);
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength);
    static Vector3 Project(Vector3 vector, Vector3 onNormal);
    static float Angle(Vector3 from, Vector3 to);
    static Vector3 Lerp(Vector3 from, Vector3 to, float t);
    static Vector3 Slerp(Vector3 from, Vector3 to, float t);
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime, float maxSpeed,
        float deltaTime);
    // Has no speed limit or time step among its parameters; the short forms read the frame's delta
    // time through FrameDeltaTime.
    static Vector3 SmoothDampShort(Vector3 current, Vector3 target, Vector3* currentVelocity, float smoothTime);
    // Declares the INTERNAL_CALL_ statics, which appear nowhere else in the struct. The forwarders
    // Slerp and RotateTowards are already declared by hand above.
    TEVLO_VECTOR3_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_VECTOR3_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct Vector4
{
    // Matrix4x4::GetColumn and GetRow fill these in element order, so w receives row 3 of a column
    // or column 3 of a row.
    float x, y, z, w;

    void Construct(float inX, float inY, float inZ, float inW);
    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);
    float get_sqrMagnitude();
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();

    static Vector4 get_zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Vector4 op_Subtraction(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static Vector4 op_Multiply(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    static Vector4 op_Division(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    // Matrix4x4::op_Equality calls this once for each column, so any change of tolerance here also
    // changes when two matrices count as equal.
    static bool op_Equality(Vector4 lhs, Vector4 rhs);
    // With w = 0 the result acts as a direction: in Matrix4x4::op_MultiplyVector the m03, m13 and
    // m23 terms vanish. A point needs w set to 1 afterwards.
    static Vector4 FromVector3(Vector3 v) { return {v.x, v.y, v.z, 0.0f}; }
    static float Dot(Vector4 lhs, Vector4 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z + lhs.w * rhs.w; }
    static float SqrMagnitude(Vector4 a) { return a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w; }
};

// A rotation held as four floats: for a unit quaternion, x, y and z are the axis scaled by the
// sine of half the angle, and w is the cosine of that half. The methods that rotate or measure
// angles assume unit length, but Construct stores what it is given without normalising.
struct Quaternion
{
    float x, y, z, w;

    void Construct(float inX, float inY, float inZ, float inW);
    Vector3 get_eulerAngles();
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();

    // A zero-filled Quaternion is not a substitute for this: op_Multiply with the identity returns
    // the other operand, while with four zeros it returns four zeros.
    static Quaternion get_identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    // For unit quaternions this ranges from -1 to 1 and is the cosine of half the angle between
    // them. Angle and op_Inequality are both built on it but read its sign differently: -1 is an
    // angle of 0, yet counts as unequal.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion Euler(float inX, float inY, float inZ);
    static Quaternion EulerVector(Vector3 euler);
    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs);
    // The rotation goes on the left and the point on the right. To apply two rotations, a and then
    // b, multiply by op_Multiply(b, a).
    static Vector3 op_MultiplyPoint(Quaternion rotation, Vector3 point);
    static bool op_Inequality(Quaternion lhs, Quaternion rhs);

    // The angle is handed to the engine as given; unlike Euler, this method does no degree
    // conversion of its own.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion LookRotationForward(Vector3 forward);
    static Quaternion Slerp(Quaternion from, Quaternion to, float t);
    static Quaternion Lerp(Quaternion from, Quaternion to, float t);
    static Quaternion Inverse(Quaternion rotation);
    // Works in radians, as does Internal_FromEulerRad. Use get_eulerAngles and Euler for degrees,
    // since mixing the two pairs is wrong by a factor of about 57.3.
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    TEVLO_QUATERNION_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_QUATERNION_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Column-major: the field m<row><column> sits at storage index row + column * 4.
struct Matrix4x4
{
    // Each source line below is one column, so reading the block as printed shows the transpose.
    // m12 is on the third line at storage index 1 + 2 * 4 = 9, and a translation sits in m03, m13
    // and m23 at 12 to 14.
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    // Element access raises System.IndexOutOfRangeException "Invalid matrix
    // index!" for anything outside the sixteen elements.
    float get_Item(int32_t index);
    void set_Item(int32_t index, float value);
    // Only the combined index is checked, so a bad row can still reach an element of another
    // column: row -1 with column 1 gives -1 + 4 = 3, which is m30. Callers who need strict bounds
    // must check row and column themselves.
    float get_ItemRowColumn(int32_t row, int32_t column);
    void set_ItemRowColumn(int32_t row, int32_t column, float value);
    Vector4 GetColumn(int32_t i);
    Vector4 GetRow(int32_t i);
    void SetColumn(int32_t i, Vector4 v);
    void SetRow(int32_t i, Vector4 v);
    // The three multiply methods differ in what they leave out. MultiplyPoint uses the whole
    // matrix and divides by w, which projections need; MultiplyPoint3x4 suits a matrix whose
    // bottom row is (0, 0, 0, 1); MultiplyVector also drops the translation, for directions.
    Vector3 MultiplyPoint(Vector3 v);
    Vector3 MultiplyPoint3x4(Vector3 v);
    Vector3 MultiplyVector(Vector3 v);
    // Replaces all sixteen elements, so nothing of the earlier matrix survives.
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s);
    // Computes a new matrix on every call and leaves this one unchanged, so keep the result when
    // it is needed repeatedly. To learn whether an inverse exists, use Invert, which returns a
    // bool.
    Matrix4x4 get_inverse();
    Matrix4x4 get_transpose();
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();
    ScriptString* ToStringFormat(ScriptString* format);

    static Matrix4x4 get_zero();
    static Matrix4x4 get_identity();
    static Matrix4x4 op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs);
    // Returns all four components without dividing by w, so a caller projecting a point has to
    // divide afterwards.
    static Vector4 op_MultiplyVector(Matrix4x4 lhs, Vector4 v);
    static bool op_Equality(Matrix4x4 lhs, Matrix4x4 rhs);
    static bool op_Inequality(Matrix4x4 lhs, Matrix4x4 rhs) { return !op_Equality(lhs, rhs); }
    static Matrix4x4 Scale(Vector3 v);
    static Matrix4x4 Inverse(Matrix4x4 m);
    static Matrix4x4 Transpose(Matrix4x4 m);
    static bool Invert(Matrix4x4 inMatrix, Matrix4x4* dest);
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    TEVLO_MATRIX4X4_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_MATRIX4X4_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct Ray
{
    Vector3 m_Origin;
    // Unit length after Construct, which makes the distances of GetPoint and Plane::Raycast true
    // lengths. Code that writes the field directly takes over that duty: with length 2, a distance
    // of 3 would reach 6 units away.
    Vector3 m_Direction;

    void Construct(Vector3 origin, Vector3 direction);
    Vector3 get_origin() { return m_Origin; }
    Vector3 get_direction() { return m_Direction; }
    Vector3 GetPoint(float distance);
    ScriptString* ToString();
};

// An axis-aligned box kept as its middle point and half its size. The corners and full size are
// worked out on request, so edits made through corners go through SetMinMax, which turns them back
// into centre and extents.
struct Bounds
{
    Vector3 m_Center;
    // Half the size along each axis. Negative values are not rejected; they put the min corner
    // above the max, which the overlap test does not correct.
    Vector3 m_Extents;

    void Construct(Vector3 center, Vector3 size);
    Vector3 get_center() { return m_Center; }
    // Moves the box without resizing it, because the extents are stored apart from the centre.
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    // The exact inverse of set_size for ordinary values, since doubling and halving a float only
    // change its exponent. Size 6 is stored as extents 3 and read back as 6.
    Vector3 get_size() { return Vector3::op_Addition(m_Extents, m_Extents); }
    void set_size(Vector3 value) { m_Extents = Vector3::op_Multiply(value, 0.5f); }
    // Recomputed from the centre and extents on each call. After SetMinMax it can differ from the
    // corner passed in by a rounding step, so do not expect that value back bit for bit.
    Vector3 get_min() { return Vector3::op_Subtraction(m_Center, m_Extents); }
    // Holds the opposite corner still, so both centre and extents change. With a box from -1 to 1,
    // setting min to -3 gives extents 2 and centre -1, and max stays 1. The old max is computed as
    // an argument, before SetMinMax writes anything.
    void set_min(Vector3 value) { SetMinMax(value, get_max()); }
    Vector3 get_max() { return Vector3::op_Addition(m_Center, m_Extents); }
    void set_max(Vector3 value) { SetMinMax(get_min(), value); }
    void SetMinMax(Vector3 min, Vector3 max);
    void Encapsulate(Vector3 point);
    void EncapsulateBounds(Bounds bounds);
    void Expand(float amount);
    void ExpandVector(Vector3 amount);
    // Boxes that only touch count as intersecting.
    bool Intersects(Bounds bounds);
    bool Contains(Vector3 point);
    float SqrDistance(Vector3 point);
    // Answers only whether the ray hits. Use IntersectRayDistance to learn where, and give it a
    // valid pointer.
    bool IntersectRay(Ray ray);
    bool IntersectRayDistance(Ray ray, float* distance);
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();
    ScriptString* ToStringFormat(ScriptString* format);

    // Goes through Vector3's operator for both parts, while Equals compares each float exactly, so
    // two nearly identical boxes can be equal here and unequal there.
    static bool op_Equality(Bounds lhs, Bounds rhs);
    static bool op_Inequality(Bounds lhs, Bounds rhs) { return !op_Equality(lhs, rhs); }
    static bool Internal_Contains(Bounds m, Vector3 point);
    static float Internal_SqrDistance(Bounds m, Vector3 point);
    static bool Internal_IntersectRay(Ray ray, Bounds bounds, float* distance);
    TEVLO_BOUNDS_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_BOUNDS_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct Rect
{
    // A corner plus a size, not two corners. The right and lower or upper edges are derived, so
    // changing the corner moves the whole rect and changing the size shifts only the far edge.
    float m_XMin, m_YMin, m_Width, m_Height;

    void Construct(float left, float top, float width, float height);
    float get_x() { return m_XMin; }
    // Keeps the width, so the far edge moves too: x 0 and width 10 set to x 5 now spans 5 to 15.
    void set_x(float value) { m_XMin = value; }
    float get_y() { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_width() { return m_Width; }
    // Keeps m_XMin in place and moves xMax. A negative width is stored as it is; xMax then lies
    // below xMin and Contains finds no point inside.
    void set_width(float value) { m_Width = value; }
    float get_height() { return m_Height; }
    void set_height(float value) { m_Height = value; }
    float get_xMin() { return m_XMin; }
    float get_yMin() { return m_YMin; }
    // The edge itself is outside the rect for Contains, which tests x < xMax.
    float get_xMax() { return m_XMin + m_Width; }
    float get_yMax() { return m_YMin + m_Height; }
    Vector2 get_position() { return {m_XMin, m_YMin}; }
    Vector2 get_size() { return {m_Width, m_Height}; }
    // Halves the size before adding it to the corner: x 10 with width 4 gives 12.
    Vector2 get_center() { return {m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f}; }
    bool Contains(Vector2 point);
    // Tests only x and y; z is ignored, so a point with any depth can pass.
    bool Contains3(Vector3 point);
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();

    static bool op_Equality(Rect lhs, Rect rhs);
};

// The set of points p with Dot(m_Normal, p) + m_Distance = 0. The same sum for another point is
// its signed distance, positive on the side the normal points to.
struct Plane
{
    Vector3 m_Normal;
    // The negative of the plane's offset along its normal, so the plane y = 5 with an upward
    // normal holds -5. Code that expects the offset itself must flip the sign.
    float m_Distance;

    void Construct(Vector3 inNormal, Vector3 inPoint);
    Vector3 get_normal() { return m_Normal; }
    float get_distance() { return m_Distance; }
    // On false, enter tells the two misses apart: 0 for a parallel ray and a negative distance for
    // a plane behind the origin. An origin lying on the plane also returns false, because the
    // distance must be above 0.
    bool Raycast(Ray ray, float* enter);
};

struct Color32;

struct Color
{
    // Stored without clamping, so values above 1 or below 0 pass through op_Multiply and ToVector4
    // unchanged in meaning.
    float r, g, b, a;

    void Construct(float inR, float inG, float inB, float inA);
    void Construct3(float inR, float inG, float inB);
    bool Equals(ScriptObject* other);
    int32_t GetHashCode();
    ScriptString* ToString();

    static Color get_white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color get_black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Color get_red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color get_green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static Color get_blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // Not pure red plus green: the channels are 235 and 4 out of 255, about 0.922 and 0.016.
    // Comparing with (1, 1, 0, 1) therefore fails.
    static Color get_yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
    static Color Lerp(Color a, Color b, float t);
    // Scales alpha together with the colour, so halving an opaque colour also makes its alpha 0.5.
    // Restore a afterwards to change brightness alone.
    static Color op_Multiply(Color a, float b) { return {a.r * b, a.g * b, a.b * b, a.a * b}; }
    static Vector4 ToVector4(Color c) { return {c.r, c.g, c.b, c.a}; }
};

struct Color32
{
    // One byte per channel in the order r, g, b, a. MathInternalCalls.cpp checks the size and the
    // offset of a against ColorRGBA32, so the order cannot be changed on this side alone.
    uint8_t r, g, b, a;

    void Construct(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA);
    ScriptString* ToString();

    static Color32 FromColor(Color c);
    static Color ToColor(Color32 c);
};

// A holder for static functions with no fields of its own. It derives from ScriptObject, unlike
// the plain value structs above, so it must not be treated as a record to copy by bits.
struct Mathf : ScriptObject
{
    static float Sin(float f);
    static float Cos(float f);
    static float Asin(float f);
    static float Acos(float f);
    static float Atan2(float y, float x);
    static float Pow(float f, float p);
    static float Log(float f, float p);
    static float Sqrt(float f);
    static float Abs(float f);
    // Any failed comparison selects b, so the order matters with NaN: Min(NaN, 1) is 1 but Min(1,
    // NaN) is NaN.
    static float Min(float a, float b) { return a < b ? a : b; }
    static int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
    // Follows the same rule as Min: NaN as a yields b, and NaN as b is returned.
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
    static float Clamp(float value, float min, float max);
    static int32_t ClampInt(int32_t value, int32_t min, int32_t max);
    static float Clamp01(float value);
    static float Ceil(float f);
    static float Floor(float f);
    static float Round(float f);
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    // Zero counts as positive, including -0, so the result is never 0 and can serve as a factor.
    // NaN fails the comparison and gives -1.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Lerp(float from, float to, float t);
    static float LerpAngle(float a, float b, float t);
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float DeltaAngle(float current, float target);
    static float InverseLerp(float from, float to, float value);
    static bool Approximately(float a, float b);
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed,
        float deltaTime);
    static float SmoothDampShort(float current, float target, float* currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed,
        float deltaTime);
    // Lets the caller limit the speed without supplying a time step, between the full form and the
    // short one.
    static float SmoothDampAngleMaxSpeed(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed);
    static float SmoothDampAngleShort(float current, float target, float* currentVelocity, float smoothTime);
    // Adds NextPowerOfTwo, whose only declaration comes from the list.
    TEVLO_MATHF_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)

    // The truncating conversion of a float to int that scripts see: values
    // beyond the int range give its limits and NaN gives 0.
    static int32_t SaturatingToInt(float f);
};
TEVLO_MATHF_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Random's members in the order of its method rows; the bodies of its
// internal calls, expanded in MathColorsMathf.cpp, step the process's one
// generator (Runtime/Mono/Bindings/ScriptRandomGenerator.h).
#define TEVLO_RANDOM_MEMBERS(X) \
    X(Random, StaticRow, Public, int32_t, Range, (int32_t min, int32_t max), (min, max)) \
    X(Random, StaticCall, Private, int32_t, RandomRangeInt, (int32_t min, int32_t max), (min, max), { return ScriptRandomRangeInt(min, max); }) \
    X(Random, StaticCall, Public, float, Range, (float min, float max), (min, max), { return ScriptRandomRangeFloat(min, max); })

struct Random : ScriptObject
{
    // Forwards to the private RandomRangeInt, since the int form is a StaticRow without a body in
    // the list. The float form is a StaticCall of the same name, so the argument types choose the
    // overload: two ints come here and two floats go to the engine call.
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    TEVLO_RANDOM_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    // The float overload under a name of its own, for the C++ scripts.
    static float RangeFloat(float min, float max) { return Range(min, max); }
};
TEVLO_RANDOM_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// Random's internal calls, derived from its member list.
InternalCallGroup GetRandomBindings();
// The internal calls of Vector3, Quaternion, Matrix4x4, Bounds and Mathf,
// derived from their member lists.
InternalCallGroup GetMathBindings();

// LayerMask's members in the order of its method rows; the bodies of its
// internal calls are expanded with the value wrappers' in
// ScriptApi/Core/NativeValueWrappers.cpp over the tag manager's layer names.
#define TEVLO_LAYER_MASK_MEMBERS(X) \
    X(LayerMask, Row, Public, int32_t, get_value, (), ()) \
    X(LayerMask, Row, Public, void, set_value, (int32_t value), (value)) \
    X(LayerMask, StaticNamedRow, Public, int32_t, ToInt, (LayerMask mask), (mask), op_Implicit) \
    X(LayerMask, StaticNamedRow, Public, LayerMask, FromInt, (int32_t value), (value), op_Implicit) \
    X(LayerMask, StaticCall, Public, ScriptString*, LayerToName, (int32_t layer), (layer), { return NativeLayerMaskLayerToName(layer); }) \
    X(LayerMask, StaticCall, Public, int32_t, NameToLayer, (ScriptString* layerName), (layerName), { return NativeLayerMaskNameToLayer(layerName); }) \
    X(LayerMask, StaticRow, Public, int32_t, GetMask, (ScriptArrayOf<ScriptString*>* layerNames), (layerNames)) \
    X(LayerMask, Record, , , , , , ParamArrayRecord(), 0)

struct LayerMask
{
    // One bit per layer, stored without checking. The value 5, binary 101, selects layers 0 and 2;
    // it is not layer number 5, which would be 1 << 5 = 32.
    int32_t m_Mask;

    int32_t get_value() { return m_Mask; }
    void set_value(int32_t value) { m_Mask = value; }

    static int32_t ToInt(LayerMask mask) { return mask.m_Mask; }
    // Takes the integer as a finished mask and does not shift it, so a layer number, such as
    // NameToLayer's answer, must first be turned into a bit.
    static LayerMask FromInt(int32_t value) { return {value}; }
    // Brings in LayerToName and NameToLayer, which are declared only through the list; the
    // accessors and conversions above it are written by hand.
    TEVLO_LAYER_MASK_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    static int32_t GetMask(ScriptArrayOf<ScriptString*>* layerNames);
};
TEVLO_LAYER_MASK_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// Reads the frame's delta time as the short SmoothDamp forms do.
float FrameDeltaTime();
} // namespace TevloEngine
