/*
 * Checks the script-side Quaternion and Matrix4x4 against the engine's own Quaternionf and
 * Matrix4x4f, and against hand-worked values where the exact script behaviour matters. Rotations
 * are mostly compared by what they do to points, since q and -q are the same rotation. Matrix
 * tests start from a matrix whose elements equal their own index, so a wrong row, column or stride
 * shows up as a wrong number. Index errors are caught through RaisedBy, which gives an empty
 * string when nothing is raised.
 */
#include <gtest/gtest.h>
#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <cmath>
#include <limits>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "ScriptApi/Maths/Tests/MathTestHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

using namespace TevloEngine;
using namespace MathTest;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Compared as a whole string, so both the exception type and its message are part of the
// expectation.
const char* const kBadIndex = "System.IndexOutOfRangeException: Invalid matrix index!";

// Copies by component and so does not depend on the two quaternion types sharing a memory layout,
// unlike the memcpy used for matrices below.
Quaternionf Native(const Quaternion& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
Vector3 Script(const Vector3f& v) { return {v.x, v.y, v.z}; }

::testing::AssertionResult SameRotationOfPoints(const Quaternion& a, const Quaternion& b, float eps)
{
    // The three axes pin down a linear map completely; the fourth point adds mixed signs and
    // sizes.
    const Vector3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2, 5}};
    for (const Vector3& p : points)
    {
        ::testing::AssertionResult r = NearVector(Quaternion::op_MultiplyPoint(a, p), Quaternion::op_MultiplyPoint(b, p), eps);
        if (!r)
            return r;
    }
    return ::testing::AssertionSuccess();
}

Matrix4x4 Counting()
{
    // Storage is column by column and the loop relies on the sixteen floats being contiguous from
    // m00. Element mRC therefore holds R + 4 * C: m10 is 1, m01 is 4 and m12 is 9.
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i)
        (&m.m00)[i] = float(i);
    return m;
}
} // namespace

TEST(QuaternionType, ProductsAndPointRotationMatchTheEngine)
{
    Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::AngleAxis(33, {1, 2, 3});
    const Quaternionf product = Native(a) * Native(b);
    Quaternion scriptProduct = Quaternion::op_Multiply(a, b);
    // Bit equality is required here, so a change in the order of the float operations can fail the
    // test even if the result is just as accurate.
    EXPECT_TRUE(SameBits(scriptProduct.x, product.x));
    EXPECT_TRUE(SameBits(scriptProduct.y, product.y));
    EXPECT_TRUE(SameBits(scriptProduct.z, product.z));
    EXPECT_TRUE(SameBits(scriptProduct.w, product.w));

    const Vector3 p{1.5f, -2, 7};
    EXPECT_TRUE(SameVector(Quaternion::op_MultiplyPoint(a, p), Script(RotateVectorByQuat(Native(a), Vector3f(p.x, p.y, p.z)))));
    // The identity leaves every point exactly where it is.
    const Vector3 odd{1e-30f, -3.3333333f, 12345.678f};
    EXPECT_TRUE(SameVector(Quaternion::op_MultiplyPoint(Quaternion::get_identity(), odd), odd));
}

TEST(QuaternionType, InequalityAngleEqualsAndHash)
{
    Quaternion id = Quaternion::get_identity();
    // Opposite signs describe one rotation but compare unequal.
    EXPECT_TRUE(Quaternion::op_Inequality(id, {0, 0, 0, -1}));
    EXPECT_FALSE(Quaternion::op_Inequality(id, id));
    // A NaN component gives false, so a false result does not prove that the operands are equal.
    EXPECT_FALSE(Quaternion::op_Inequality(id, {kNaN, 0, 0, 1}));
    // The dot product with the identity is just w, here 1, so an x of 0.0014 leaves it unchanged
    // and the two do not count as different.
    EXPECT_FALSE(Quaternion::op_Inequality(id, {0.0014f, 0, 0, 1}));

    EXPECT_EQ(Quaternion::Angle(id, id), 0.0f);
    EXPECT_EQ(Quaternion::Angle(id, {kNaN, 0, 0, 0}), 0.0f);
    EXPECT_NEAR(Quaternion::Angle(id, Quaternion::AngleAxis(90, {0, 1, 0})), 90.0f, 1e-4f);
    // The dot product of this unit quaternion with itself rounds below 1.
    Quaternion half{0, 0.70710677f, 0, 0.70710677f};
    // The dot product comes to 1 - 2^-24. Twice its arc cosine is about 0.04 degrees, so the
    // result need not be 0 and the bound sits just above it.
    EXPECT_LT(Quaternion::Angle(half, half), 0.05f);

    Quaternion nan{kNaN, 0, 0, 1};
    // Equals matches a NaN with itself, so a boxed copy compares equal.
    EXPECT_TRUE(nan.Equals(Box(nan)));
    EXPECT_FALSE(id.Equals(Box(Quaternion{0, 0, 0, -1})));
    EXPECT_FALSE(id.Equals(Box(Vector4{0, 0, 0, 1})));
    // The zero components add nothing, which leaves the bit pattern of w = 1 shifted right by one.
    EXPECT_EQ(uint32_t(id.GetHashCode()), 0x3F800000u >> 1);
    EXPECT_EQ(Str(Quaternion{0.25f, 0, -1, 0.5f}.ToString()), "(0.3, 0.0, -1.0, 0.5)");
}

TEST(QuaternionType, EulerAnglesIncludingGimbalLock)
{
    // Degrees become radians by one single-precision product each.
    Quaternion q = Quaternion::Euler(90, 0, 0);
    const Quaternionf expected = EulerAnglesToQuaternion(Vector3f(1.5707964f, 0, 0));
    EXPECT_TRUE(SameBits(q.x, expected.x));
    EXPECT_TRUE(SameBits(q.w, expected.w));
    EXPECT_TRUE(SameBits(Quaternion::EulerVector({90, 0, 0}).x, q.x));

    struct Case
    {
        Vector3 euler;
    };
    // The last three cases put x at 90, -90 and 270, where gimbal lock occurs. 350 and 180
    // exercise large angles without it.
    const Case cases[] = {{{30, 45, 60}}, {{0, 0, 0}}, {{350, 10, 180}}, {{90, 30, 0}}, {{-90, 45, 10}}, {{270, 0, 15}}};
    for (const Case& c : cases)
    {
        Quaternion original = Quaternion::EulerVector(c.euler);
        Vector3 angles = original.get_eulerAngles();
        // Gimbal lock folds two axes into one; the rotation survives.
        EXPECT_TRUE(SameRotationOfPoints(Quaternion::EulerVector(angles), original, 2e-4f))
            << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        // The range is half open: an input of -90 must come back as an equivalent angle from 0 up,
        // and a full turn must not be reported as 360.
        for (float a : {angles.x, angles.y, angles.z})
        {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
    // Away from gimbal lock, and with angles already in range, the original angles themselves come
    // back and not just an equivalent rotation.
    const Vector3 plain = Quaternion::Euler(30, 45, 60).get_eulerAngles();
    EXPECT_TRUE(NearVector(plain, {30, 45, 60}, 1e-3f));
}

TEST(QuaternionType, DirectionsAndInterpolation)
{
    Quaternion id = Quaternion::get_identity();
    // Parallel directions need no rotation; opposite ones turn half way round.
    EXPECT_TRUE(SameRotationOfPoints(Quaternion::FromToRotation({1, 0, 0}, {2, 0, 0}), id, 1e-6f));
    // Opposite directions have a zero cross product, so they do not fix an axis. Only the image of
    // the x axis is checked, which leaves the choice of axis open.
    Quaternion flip = Quaternion::FromToRotation({1, 0, 0}, {-1, 0, 0});
    EXPECT_TRUE(NearVector(Quaternion::op_MultiplyPoint(flip, {1, 0, 0}), {-1, 0, 0}, 1e-6f));
    EXPECT_TRUE(NearVector(Quaternion::op_MultiplyPoint(Quaternion::FromToRotation({0, 0, 1}, {0, 1, 0}), {0, 0, 1}), {0, 1, 0}, 1e-6f));

    // Looking along x with y up; forward parallel to up still looks along it.
    EXPECT_TRUE(NearVector(Quaternion::op_MultiplyPoint(Quaternion::LookRotationForward({5, 0, 0}), {0, 0, 1}), {1, 0, 0}, 1e-6f));
    EXPECT_TRUE(NearVector(Quaternion::op_MultiplyPoint(Quaternion::LookRotation({0, 1, 0}, {0, 1, 0}), {0, 0, 1}), {0, 1, 0}, 1e-5f));
    EXPECT_TRUE(NearVector(Quaternion::op_MultiplyPoint(Quaternion::LookRotation({0, 0, -1}, {0, 1, 0}), {0, 0, 1}), {0, 0, -1}, 1e-6f));
    {
        // The capture must exist before the call that logs; the block ends its lifetime before the
        // interpolation cases.
        LogCapture log;
        Quaternion none = Quaternion::LookRotationForward({0, 0, 0});
        EXPECT_EQ(none.w, 1.0f);
        EXPECT_TRUE(log.Contains("Look rotation viewing vector is zero"));
    }

    Quaternion a = Quaternion::AngleAxis(40, {0, 1, 0}), b = Quaternion::AngleAxis(100, {0, 1, 0});
    EXPECT_TRUE(SameRotationOfPoints(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(70, {0, 1, 0}), 1e-5f));
    // The factor is clamped to 0..1. The result for 2 is compared with the result for 1 rather
    // than with b, so rounding at the far end does not matter.
    Quaternion s2 = Quaternion::Slerp(a, b, 2), s1 = Quaternion::Slerp(a, b, 1);
    EXPECT_TRUE(a.Equals(Box(Quaternion::Slerp(a, b, -1))));
    EXPECT_TRUE(s2.Equals(Box(s1)));
    // Nearly equal ends: no division by a vanishing sine.
    Quaternion near = Quaternion::AngleAxis(40.0001f, {0, 1, 0});
    Quaternion mid = Quaternion::Slerp(a, near, 0.5f);
    EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.w));
    EXPECT_TRUE(SameRotationOfPoints(mid, a, 1e-5f));
    // Opposite signs of one rotation: the interpolation stays on it.
    Quaternion minusA{-a.x, -a.y, -a.z, -a.w};
    EXPECT_TRUE(SameRotationOfPoints(Quaternion::Slerp(a, minusA, 0.5f), a, 1e-5f));
    // Without a sign flip the halfway point of a and -a would be the zero quaternion, which is no
    // rotation at all.
    EXPECT_TRUE(SameRotationOfPoints(Quaternion::Lerp(a, minusA, 0.5f), a, 1e-6f));
    // At 0.5 a normalised straight-line blend meets the arc exactly by symmetry, so 70 degrees is
    // right for Lerp too. At other factors the two may differ.
    EXPECT_TRUE(SameRotationOfPoints(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(70, {0, 1, 0}), 1e-5f));

    // The input has squared length 30, yet the expected values are not divided by it: x is only
    // negated and w is kept. The result is a true inverse only for unit quaternions.
    Quaternion inverse = Quaternion::Inverse({1, 2, 3, 4});
    EXPECT_EQ(inverse.x, -1.0f);
    EXPECT_EQ(inverse.w, 4.0f);
    // A zero axis gives the identity whatever the angle.
    EXPECT_TRUE(Quaternion::AngleAxis(90, {0, 0, 0}).Equals(Box(id)));
}

TEST(Matrix4x4Type, ElementAccessRaisesOutsideTheSixteenElements)
{
    Matrix4x4 m = Counting();
    // Row 1, column 2 is index 1 + 4 * 2 = 9, the same element the next line reads by its flat
    // index.
    EXPECT_EQ(m.get_ItemRowColumn(1, 2), m.m12);
    EXPECT_EQ(m.get_Item(9), m.m12);
    const Vector4 row = m.GetRow(1);
    EXPECT_EQ(row.x, m.m10);
    EXPECT_EQ(row.y, m.m11);
    EXPECT_EQ(row.z, m.m12);
    EXPECT_EQ(row.w, m.m13);
    EXPECT_EQ(m.GetColumn(3).x, m.m03);

    struct Case
    {
        const char* what;
        std::function<void()> access;
        const char* raised;
    };
    // The lambdas share m by reference. The setters among them all fail on their first index, so m
    // still holds its counting values for the checks after the loop. GetRow(4) visits 4, 8, 12 and
    // 16 and fails only on the last. For the huge row, 4 * INT_MAX wraps to -4 and the sum is
    // INT_MAX - 4, still out of range.
    const Case cases[] = {
        {"index 15", [&] { m.get_Item(15); }, ""},
        {"index 16", [&] { m.get_Item(16); }, kBadIndex},
        {"index -1", [&] { m.set_Item(-1, 0); }, kBadIndex},
        // Only the combined index row + 4 x column is checked.
        {"row 4 column 0", [&] { m.get_ItemRowColumn(4, 0); }, ""},
        {"row -1 column 4", [&] { m.get_ItemRowColumn(-1, 4); }, ""},
        {"row 0 column -1", [&] { m.set_ItemRowColumn(0, -1, 0); }, kBadIndex},
        {"row 3 column 3", [&] { m.get_ItemRowColumn(3, 3); }, ""},
        {"row 16 column 0", [&] { m.get_ItemRowColumn(16, 0); }, kBadIndex},
        {"huge row", [&] { m.get_ItemRowColumn(INT_MAX, INT_MAX); }, kBadIndex},
        {"row 4", [&] { m.GetRow(4); }, kBadIndex},
        {"column 4", [&] { m.GetColumn(4); }, kBadIndex},
        // Index arithmetic is in script ints: 4 x 2^30 wraps to column 0.
        {"column 2^30", [&] { m.GetColumn(1 << 30); }, ""},
        {"row 2^31 - 1", [&] { m.GetRow(INT_MAX); }, kBadIndex},
        {"column -1", [&] { m.SetColumn(-1, {0, 0, 0, 0}); }, kBadIndex},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy(c.access), c.raised) << c.what;
    // Out-of-range rows alias other elements: 4 + 4 * 0 = 4 is m01, and -1 + 4 * 4 = 15 is m33.
    EXPECT_EQ(m.get_ItemRowColumn(4, 0), m.m01);
    EXPECT_EQ(m.get_ItemRowColumn(-1, 4), m.m33);
    EXPECT_EQ(m.GetColumn(1 << 30).y, m.m10);

    // The elements before the bad one are written.
    Matrix4x4 w = Counting();
    // The writes go to indices 4, 8, 12 and then 16, so three values land in m01, m02 and m03
    // before the exception, and there is no rollback.
    EXPECT_EQ(RaisedBy([&] { w.SetRow(4, {100, 200, 300, 400}); }), kBadIndex);
    EXPECT_EQ(w.m01, 100.0f);
    EXPECT_EQ(w.m02, 200.0f);
    EXPECT_EQ(w.m03, 300.0f);
    EXPECT_EQ(w.m33, 15.0f);
}

TEST(Matrix4x4Type, ProductsAndPointTransforms)
{
    Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    Matrix4x4 b = Matrix4x4::TRS({-4, 0.5f, 9}, Quaternion::Euler(-40, 5, 70), {1, 3, 0.5f});
    Matrix4x4f na, nb;
    // The raw copy needs both matrix types to have the same size and element order.
    std::memcpy(&na, &a, sizeof(na));
    std::memcpy(&nb, &b, sizeof(nb));
    Matrix4x4 ab = Matrix4x4::op_Multiply(a, b);
    const Matrix4x4f nab = na * nb;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(WithinUlp((&ab.m00)[i], nab.m_Data[i])) << i;

    Matrix4x4 m = Counting();
    const Vector4 v = Matrix4x4::op_MultiplyVector(m, {1, 2, 3, 4});
    // The vector is a column, so x uses row 0 (0, 4, 8, 12) and comes to 80, while w uses row 3
    // (3, 7, 11, 15) and comes to 110.
    EXPECT_EQ(v.x, 0 * 1 + 4 * 2 + 8 * 3 + 12 * 4.0f);
    EXPECT_EQ(v.w, 3 * 1 + 7 * 2 + 11 * 3 + 15 * 4.0f);

    // Projective: the bottom row makes w = z.
    Matrix4x4 projective = Matrix4x4::get_identity();
    projective.m32 = 1;
    projective.m33 = 0;
    // Here w = z = 2, so MultiplyPoint divides (2, 4, 2) by 2. MultiplyPoint3x4 ignores the bottom
    // row and returns the point undivided.
    EXPECT_TRUE(SameVector(projective.MultiplyPoint({2, 4, 2}), {1, 2, 1}));
    EXPECT_TRUE(SameVector(projective.MultiplyPoint3x4({2, 4, 2}), {2, 4, 2}));
    Matrix4x4 translate = Matrix4x4::get_identity();
    translate.m03 = 5;
    EXPECT_TRUE(SameVector(translate.MultiplyPoint3x4({1, 1, 1}), {6, 1, 1}));
    // MultiplyVector leaves out the translation column, as fits a direction.
    EXPECT_TRUE(SameVector(translate.MultiplyVector({1, 1, 1}), {1, 1, 1}));
    EXPECT_TRUE(SameVector(Matrix4x4::Scale({2, 3, 4}).MultiplyPoint({1, 1, 1}), {2, 3, 4}));
    // w = 0 follows IEEE rules.
    EXPECT_TRUE(std::isinf(projective.MultiplyPoint({1, 1, 0}).x));

    Matrix4x4 trs;
    trs.SetTRS({1, 2, 3}, Quaternion::get_identity(), {1, 1, 1});
    EXPECT_TRUE(SameVector(trs.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3}));
}

TEST(Matrix4x4Type, InversionAndIdentity)
{
    Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    Matrix4x4 product = Matrix4x4::op_Multiply(a, a.get_inverse());
    Matrix4x4 identity = Matrix4x4::get_identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&product.m00)[i], (&identity.m00)[i], 1e-5f) << i;

    // Singular: the zero matrix and a false success flag.
    Matrix4x4 zero = Matrix4x4::get_zero();
    EXPECT_TRUE(Matrix4x4::op_Equality(Matrix4x4::Inverse(zero), zero));
    // Filled with other values first, so the check proves that a failed Invert still overwrites
    // its destination.
    Matrix4x4 dest = Counting();
    EXPECT_FALSE(Matrix4x4::Invert(zero, &dest));
    EXPECT_TRUE(Matrix4x4::op_Equality(dest, zero));
    EXPECT_TRUE(Matrix4x4::Invert(a, &dest));

    Matrix4x4 t = Counting().get_transpose();
    EXPECT_EQ(t.m01, 1.0f);
    EXPECT_EQ(t.m10, 4.0f);

    Matrix4x4 id = Matrix4x4::get_identity();
    EXPECT_TRUE(id.get_isIdentity());
    // The tolerance is strict: 0.000009 off the diagonal still passes and 0.00001 no longer does.
    id.m12 = 0.000009f;
    EXPECT_TRUE(id.get_isIdentity());
    id.m12 = 0.00001f;
    EXPECT_FALSE(id.get_isIdentity());

    Matrix4x4 ortho = Matrix4x4::Ortho(-1, 1, -1, 1, 0, 2);
    // With near 0 and far 2, m22 is -2 / (2 - 0) = -1 and m23 is -(2 + 0) / (2 - 0) = -1.
    EXPECT_EQ(ortho.m22, -1.0f);
    EXPECT_EQ(ortho.m23, -1.0f);
    Matrix4x4 perspective = Matrix4x4::Perspective(90, 1, 1, 10);
    EXPECT_EQ(perspective.m32, -1.0f);
    // A 90 degree field of view gives 1 / tan(45 degrees) = 1, with a margin for the rounding of
    // the tangent.
    EXPECT_NEAR(perspective.m11, 1.0f, 1e-6f);
}

TEST(Matrix4x4Type, EqualityHashAndText)
{
    Matrix4x4 a = Matrix4x4::get_identity(), b = a;
    b.m21 = 0.00001f;
    EXPECT_FALSE(Matrix4x4::op_Equality(a, b));
    EXPECT_TRUE(Matrix4x4::op_Inequality(a, b));
    b.m21 = 0.000009f;
    EXPECT_TRUE(Matrix4x4::op_Equality(a, b));
    // With a NaN element != is true, in contrast to the quaternion operator, while Equals still
    // matches the matrix with its own copy.
    b.m21 = kNaN;
    EXPECT_FALSE(Matrix4x4::op_Equality(a, b));
    EXPECT_TRUE(Matrix4x4::op_Inequality(a, b));
    EXPECT_TRUE(b.Equals(Box(b)));
    EXPECT_FALSE(a.Equals(Box(b)));
    EXPECT_FALSE(a.Equals(nullptr));

    Matrix4x4 m = Counting();
    Matrix4x4 copy = m;
    // Hashes are taken per column and combined as signed ints, so the right shifts copy the sign
    // bit. Unsigned arithmetic would give other values for negative column hashes.
    const int32_t expected = copy.GetColumn(0).GetHashCode() ^ (copy.GetColumn(1).GetHashCode() << 2) ^
                             (copy.GetColumn(2).GetHashCode() >> 2) ^ (copy.GetColumn(3).GetHashCode() >> 1);
    EXPECT_EQ(copy.GetHashCode(), expected);

    Matrix4x4 id = Matrix4x4::get_identity();
    // Default text has five decimals, tabs between columns and a newline after each row, the last
    // one included.
    EXPECT_EQ(Str(id.ToString()),
        "1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
        "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
    // Row order: the first line is m00 m01 m02 m03.
    EXPECT_EQ(Str(copy.ToStringFormat(ScriptStringNew("F0"))), "0\t4\t8\t12\n1\t5\t9\t13\n2\t6\t10\t14\n3\t7\t11\t15\n");
}
