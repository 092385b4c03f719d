/*
 * Checks rotations, matrices and vector helpers against each other and against values worked out
 * by hand. Many tests reach one result by two routes, such as a quaternion and its matrix, or a
 * combined transform and its single steps, so a change of convention in one route shows up. The
 * conventions are column vectors with the right-hand factor applied first, column-by-column
 * storage, and angles in radians except for the perspective field of view. Degenerate input has
 * tests of its own, which fix both the return value and what is left in the output.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"

namespace
{
const float kPi = 3.14159265358979323846f;

void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. Callers must settle the sign first.
void ExpectNear(const Quaternionf& a, const Quaternionf& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

// Fills the storage in order, which runs down the columns: the second value lands in row 1, column
// 0. At most 16 values may be given.
Matrix4x4f MakeMatrix(std::initializer_list<float> values)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : values)
        m.m_Data[i++] = v;
    return m;
}
}

TEST(Quaternion, EulerRoundTrip)
{
    Quaternionf q = EulerAnglesToQuaternion(Vector3f(0.3f, 0.7f, -1.1f));
    ExpectNear(q, Quaternionf(-0.05754f, 0.36242f, -0.52917f, 0.76506f));
    // Angles come back in the range from 0 to 2 pi, so -1.1 returns as about 5.18. The tolerance
    // is wider because errors of both conversions add up.
    ExpectNear(QuaternionToEulerAngles(q), Vector3f(0.3f, 0.7f, 2.0f * kPi - 1.1f), 1e-4f);
}

TEST(Quaternion, EulerMeansRyRxRz)
{
    Vector3f e(0.4f, -0.9f, 1.3f);
    Matrix3x3f rx, ry, rz;
    rx.SetAxisAngle(Vector3f::xAxis, e.x);
    ry.SetAxisAngle(Vector3f::yAxis, e.y);
    rz.SetAxisAngle(Vector3f::zAxis, e.z);
    // The rightmost factor acts first, so a vector is turned about z, then x, then y.
    Matrix3x3f expected = ry * rx * rz;
    Matrix3x3f actual;
    QuaternionToMatrix(EulerAnglesToQuaternion(e), actual);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
}

TEST(Quaternion, GimbalCaseSetsZToZero)
{
    Matrix3x3f m;
    QuaternionToMatrix(EulerAnglesToQuaternion(Vector3f(kPi / 2, 0.4f, 0.0f)), m);
    Vector3f e;
    // With x at 90 degrees, y and z turn about the same axis and cannot be told apart. The
    // function reports this with false, yet still fills in usable angles with z set to 0.
    EXPECT_FALSE(MatrixToEuler(m, e));
    ExpectNear(e, Vector3f(kPi / 2, 0.4f, 0.0f), 1e-4f);
}

TEST(Quaternion, ProductAppliesRightOperandFirstAndMatchesMatrix)
{
    Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.8f);
    Quaternionf b = AxisAngleToQuaternion(Vector3f::xAxis, -0.3f);
    Vector3f v(0.2f, 1.5f, -0.7f);
    ExpectNear(RotateVectorByQuat(a * b, v), RotateVectorByQuat(a, RotateVectorByQuat(b, v)));
    Matrix4x4f m;
    QuaternionToMatrix(a * b, m);
    ExpectNear(m.MultiplyPoint3(v), RotateVectorByQuat(a * b, v));
}

TEST(Quaternion, MatrixToQuaternionAllBranches)
{
    // Rotations with positive trace and with each diagonal element largest.
    const Quaternionf cases[] = {
        Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)),
        Normalize(Quaternionf(0.9f, 0.2f, 0.1f, 0.05f)),
        Normalize(Quaternionf(0.1f, 0.9f, 0.2f, 0.05f)),
        Normalize(Quaternionf(0.2f, 0.1f, 0.9f, 0.05f)),
    };
    for (const Quaternionf& q : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back = Matrix3x3ToQuaternion(m);
        // The matrix cannot tell q from -q, so the result may have either sign; a negative dot
        // product means it is the other one.
        if (Dot(back, q) < 0.0f)
            back = -back;
        ExpectNear(back, q);
    }
}

TEST(Quaternion, Slerp)
{
    Quaternionf q = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.7f));
    // q and -q are the same rotation, so the short way between them has length zero and the result
    // stays q for every t.
    for (float t : { 0.0f, 0.25f, 0.5f, 1.0f })
        ExpectNear(SlerpQuaternion(q, -q, t), q);

    Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.0f);
    Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 10.0f * kPi / 180.0f);
    // At the midpoint, the normalised straight blend and the arc give the same rotation.
    ExpectNear(SlerpQuaternion(a, b, 0.5f), Normalize(a + (b - a) * 0.5f));

    Quaternionf c = AxisAngleToQuaternion(Vector3f::yAxis, 2.0f);
    ExpectNear(SlerpQuaternion(a, c, 0.5f), AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));
    // The distance is the angle of rotation, 2 radians, not the half angle stored in the
    // quaternion.
    EXPECT_NEAR(AngularDistance(a, c), 2.0f, 1e-5f);
}

TEST(Quaternion, LookRotation)
{
    Matrix3x3f m;
    // Zeroed first, so that the ones on the diagonal below must have been written by the failing
    // call.
    m.SetZero();
    // Forward and up are parallel and leave the third axis undefined: the call fails but sets the
    // matrix to identity.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 1, 0), Vector3f(0, 2, 0), &m));
    EXPECT_EQ(m.Get(0, 0), 1.0f);
    EXPECT_EQ(m.Get(1, 1), 1.0f);
    EXPECT_EQ(m.Get(0, 1), 0.0f);
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &m));

    Quaternionf q(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0), &q));
    // Unlike the matrix version, the quaternion version leaves its output untouched on failure.
    EXPECT_EQ(q, Quaternionf(0.1f, 0.2f, 0.3f, 0.4f));

    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
    // A look rotation takes the z axis to the forward direction and the y axis to up.
    ExpectNear(RotateVectorByQuat(q, Vector3f::zAxis), Vector3f(1, 0, 0));
    ExpectNear(RotateVectorByQuat(q, Vector3f::yAxis), Vector3f(0, 1, 0));
}

TEST(Quaternion, FromToRotation)
{
    // The inputs need not have unit length. Opposite vectors are the hard rows: their cross
    // product vanishes, so some perpendicular axis has to be picked.
    struct Case { Vector3f from, to; } cases[] = {
        { Vector3f(1, 0, 0), Vector3f(0, 1, 0) },
        { Vector3f(0.3f, -2, 1), Vector3f(4, 1, -1) },
        { Vector3f(0, 0, 1), Vector3f(0, 0, 1) },
        { Vector3f(0, 1, 0), Vector3f(0, -1, 0) },
        { Vector3f(1, 0, 0), Vector3f(-1, 0, 0) },   // axis switches to (0, 1, 0)
        { Vector3f(0, 0, 1), Vector3f(0.0000001f, 0, -1) },
    };
    for (const Case& c : cases)
    {
        Quaternionf q;
        FromToRotationQuaternion(c.from, c.to, &q);
        ExpectNear(RotateVectorByQuat(q, Normalize(c.from)), Normalize(c.to), 1e-4f);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
    }
    Quaternionf q;
    // A vector this short has no dependable direction, so the result is the identity.
    FromToRotationQuaternion(Vector3f(0.000001f, 0, 0), Vector3f(0, 1, 0), &q);
    EXPECT_EQ(q, Quaternionf::identity());
}

TEST(Matrix4x4, Projections)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // This is 1 / tan(30 degrees), from half the field of view; with an aspect of 1 the x entry is
    // the same.
    EXPECT_NEAR(m.Get(1, 1), 1.7320508f, 1e-6f);
    EXPECT_NEAR(m.Get(0, 0), 1.7320508f, 1e-6f);
    // The -1 makes w equal to -z, so visible points lie along negative z.
    EXPECT_EQ(m.Get(3, 2), -1.0f);
    EXPECT_EQ(m.Get(3, 3), 0.0f);
    EXPECT_NEAR(m.Get(2, 2), (0.3f + 1000.0f) / (0.3f - 1000.0f), 1e-6f);
    EXPECT_NEAR(m.Get(2, 3), 2.0f * 0.3f * 1000.0f / (0.3f - 1000.0f), 1e-5f);

    Matrix4x4f frustum, perspective;
    frustum.SetFrustum(-0.5f, 0.5f, 0.25f, -0.25f, 1, 50);
    // A half height of 0.25 at near distance 1 gives an angle of 2 atan(0.25), and a width of 1
    // over a height of 0.5 gives the aspect 2.
    perspective.SetPerspective(2 * std::atan(0.25f) * 180 / kPi, 2, 1, 50);
    EXPECT_TRUE(CompareApproximately(frustum, perspective, 1e-5f));

    m.SetOrtho(-2, 2, -1, 1, 0.1f, 10);
    Vector3f p;
    // Near and far are passed as positive distances but lie along negative z: -10 maps to depth 1
    // and -0.1 to depth -1.
    m.PerspectiveMultiplyPoint3(Vector3f(2, 1, -10), p);
    ExpectNear(p, Vector3f(1, 1, 1));
    m.PerspectiveMultiplyPoint3(Vector3f(-2, -1, -0.1f), p);
    ExpectNear(p, Vector3f(-1, -1, -1));
}

TEST(Matrix4x4, ComposedTransforms)
{
    Vector3f pos(1, 2, 3), scale(2, 3, 4);
    Quaternionf rot = Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.8f));
    Matrix4x4f trs;
    trs.SetTranslateRotateScale(pos, rot, scale);
    Vector3f v(0.5f, -1.0f, 2.0f);
    // Scale acts first, then the rotation, then the translation.
    ExpectNear(trs.MultiplyPoint3(v), RotateVectorByQuat(rot, Scale(v, scale)) + pos);

    Matrix4x4f tr, inv, product;
    tr.SetTranslateRotate(pos, rot);
    inv.SetTranslateRotateInverse(pos, rot);
    product = inv * tr;
    EXPECT_TRUE(product.IsIdentity(1e-5f));

    Matrix4x4f t, s;
    t.SetTranslate(pos);
    s.SetScale(scale);
    Matrix4x4f viaScale = t;
    viaScale.Scale(scale);
    // Scale and Translate multiply on the right, so the new step acts before what the matrix
    // already did.
    EXPECT_TRUE(CompareApproximately(viaScale, t * s));
    Matrix4x4f viaTranslate = s;
    viaTranslate.Translate(pos);
    EXPECT_TRUE(CompareApproximately(viaTranslate, s * t));
}

TEST(Matrix4x4, Inverses)
{
    Matrix4x4f m;
    m.SetTranslateRotateScale(Vector3f(4, -2, 7), Normalize(Quaternionf(0.5f, 0.1f, 0.3f, 0.6f)), Vector3f(2, 0.5f, 3));
    Matrix4x4f full, affine;
    ASSERT_TRUE(InvertMatrix4x4Full(m, full));
    ASSERT_TRUE(InvertAffineMatrix4x4(m, affine));
    EXPECT_TRUE(CompareApproximately(full, affine, 1e-5f));
    EXPECT_TRUE((m * full).IsIdentity(1e-5f));

    // A projection has a bottom row other than 0, 0, 0, 1, so it goes through the full inverse
    // only.
    Matrix4x4f projective;
    projective.SetPerspective(50, 1.5f, 0.1f, 100);
    ASSERT_TRUE(InvertMatrix4x4Full(projective, full));
    EXPECT_TRUE((projective * full).IsIdentity(1e-4f));

    Matrix4x4f zeroColumn = m;
    // A zero column makes the matrix singular. Failure must also clear the output, which still
    // holds the inverse from the step before.
    zeroColumn.Get(0, 1) = zeroColumn.Get(1, 1) = zeroColumn.Get(2, 1) = zeroColumn.Get(3, 1) = 0;
    EXPECT_FALSE(InvertMatrix4x4Full(zeroColumn, full));
    for (float f : full.m_Data)
        EXPECT_EQ(f, 0.0f);

    Matrix4x4f tiny;
    // An exact inverse exists, but the determinant is about 1e-27, which the affine version treats
    // as singular.
    tiny.SetScale(Vector3f(1e-9f, 1e-9f, 1e-9f));
    EXPECT_FALSE(InvertAffineMatrix4x4(tiny, affine));
    for (float f : affine.m_Data)
        EXPECT_EQ(f, 0.0f);

    Matrix3x3f m3(Vector3f(2, 0, 1), Vector3f(0, 3, 0), Vector3f(1, 0, 1));
    // Invert works in place, so the original is kept for the product. Its determinant is 2 * 3 - 3
    // = 3.
    Matrix3x3f i3 = m3;
    ASSERT_TRUE(i3.Invert());
    Matrix3x3f id = m3 * i3;
    // In a 3x3 matrix stored as nine values, the diagonal has indices 0, 4 and 8, the multiples of
    // 4.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(id[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-6f);
}

TEST(Matrix4x4, DeterminantAndScaleClass)
{
    Matrix4x4f m = MakeMatrix({ 2, 0, 0, 0, 1, 3, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1 });
    // The matrix is triangular, so the determinant is the product of the diagonal: 2 * 3 * 6 * 1.
    EXPECT_DOUBLE_EQ(m.GetDeterminant(), 36.0);
    Matrix4x4f rot;
    QuaternionToMatrix(Normalize(Quaternionf(0.3f, 0.1f, 0.2f, 0.9f)), rot);
    float scale = 0;
    EXPECT_EQ(ClassifyMatrixScale(rot, scale), kNoScaleTransform);
    EXPECT_EQ(scale, 1.0f);
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 2, 2));
    EXPECT_EQ(ClassifyMatrixScale(s, scale), kUniformScaleTransform);
    EXPECT_EQ(scale, 2.0f);
    s.SetScale(Vector3f(1, 2, 1));
    EXPECT_EQ(ClassifyMatrixScale(s, scale), kNonUniformScaleTransform);
}

TEST(Matrix4x4, RowsAndColumnsConstructors)
{
    Matrix4x4f rows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(rows.Get(0, 1), 2.0f);
    EXPECT_EQ(rows.Get(2, 0), 7.0f);
    EXPECT_EQ(rows.Get(3, 3), 1.0f);
    // Takes the position first and then the three axes, which become columns; the three-vector
    // constructor above fills rows instead.
    Matrix4x4f axes(Vector3f(10, 11, 12), Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(axes.m_Data[1], 2.0f);
    EXPECT_EQ(axes.GetPosition(), Vector3f(10, 11, 12));
    EXPECT_EQ(axes.m_Data[15], 1.0f);

    // Both matrices have the bottom row 0, 0, 0, 1, the form in which the 3x4 product agrees with
    // the full one.
    Matrix4x4f a = MakeMatrix({ 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1, 1 });
    Matrix4x4f b = MakeMatrix({ 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 2, 1, 1 });
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(CompareApproximately(out, a * b));
}

TEST(VectorHelpers, OrthoNormalize)
{
    Vector3f a(0, 0, 0), b(0, 1, 0);
    OrthoNormalizeVectors(a, b);
    // A zero first vector has no direction and is replaced by the x axis.
    EXPECT_EQ(a, Vector3f(1, 0, 0));
    ExpectNear(b, Vector3f(0, 1, 0));

    a = Vector3f(0, 0, 3);
    b = Vector3f(0, 0, 5);
    OrthoNormalizeVectors(a, b);
    EXPECT_NEAR(Dot(a, b), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(b), 1.0f, 1e-6f);
    // The second vector is parallel to the first, so nothing remains after removing the shared
    // part and a perpendicular is put in its place.
    ExpectNear(b, Vector3f(0, -1, 0));
}

TEST(VectorHelpers, MoveAndRotateTowards)
{
    ExpectNear(MoveTowards(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 3), Vector3f(3, 0, 0));
    // The distance of 1 is less than the step of 3, so the move stops at the target instead of
    // overshooting.
    ExpectNear(MoveTowards(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 3), Vector3f(1, 0, 0));

    // Direction and length have separate limits: 90 degrees is cut to 45, and the growth from 2 to
    // 4 is cut to 1, giving length 3.
    Vector3f r = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 4, 0), kPi / 4, 1);
    ExpectNear(r, Vector3f(3 * std::sqrt(0.5f), 3 * std::sqrt(0.5f), 0));
    Vector3f opposite = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), kPi / 2, 0);
    // Between opposite vectors the plane of rotation is open, so only the quarter turn and the
    // length are checked.
    EXPECT_NEAR(Dot(opposite, Vector3f(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-5f);

    // The direction follows the arc while the length is blended on its own: halfway between 1 and
    // 3 is 2.
    ExpectNear(SlerpVector3(Vector3f(1, 0, 0), Vector3f(0, 3, 0), 0.5f), Vector3f(std::sqrt(0.5f), std::sqrt(0.5f), 0) * 2.0f);
    // A zero vector has no direction to turn from, so the result is the straight blend, a quarter
    // of 4.
    ExpectNear(SlerpVector3(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f), Vector3f(0, 1, 0));
}

TEST(VectorHelpers, NormalizeRobust)
{
    float scale, major, invLength;
    // Squaring 3e30 exceeds the float range, so the vector has to be scaled down before its length
    // is taken.
    Vector3f n = NormalizeRobust(Vector3f(-3e30f, 4e30f, 0), scale, major);
    ExpectNear(n, Vector3f(-0.6f, 0.8f, 0));
    n = NormalizeRobust(Vector3f(-6, 0, 8), invLength);
    ExpectNear(n, Vector3f(-0.6f, 0, 0.8f));
    EXPECT_NEAR(invLength, 0.1f, 1e-7f);
    n = NormalizeRobust(Vector3f(0, 0, 0), scale, major);
    // Zero input yields a fixed unit vector, and the scale of 0 is what tells the caller about it.
    EXPECT_EQ(n, Vector3f(0, 1, 0));
    EXPECT_EQ(scale, 0.0f);
    EXPECT_EQ(major, 1.0f);
}
