/*
 * Checks the maths internal calls against the engine's native maths, either by making the same
 * native call beside them or with hand-worked numbers. EngineCall takes a binding function and its
 * script-side name and yields a callable whose results the Engine overloads turn back into engine
 * types, so both sides can be compared directly. The quaternion and matrix tests work on local
 * values. The random test drives the shared script generator, so its steps depend on each other:
 * it seeds before each sequence it compares and puts the earlier state back at the end.
 */
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Ray.h"
#include "Runtime/Mono/Bindings/MathBindings.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "ScriptApi/Core/Tests/InternalCallHelpers.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using V = Vector3f;
using Q = Quaternionf;
using M = Matrix4x4f;

// Compares component by component, so q and -q do not count as near even though they describe the
// same rotation.
void ExpectNear(const Q& a, const Q& b, float eps = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}
// The bindings agree exactly with the native maths they forward to.
void ExpectSame(const M& a, const M& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.m_Data[i], b.m_Data[i]) << i;
}
// The script types share their layout with the engine's records: a call
// takes the engine's values and answers in them.
inline V Engine(TevloEngine::Vector3 v) { return std::bit_cast<V>(v); }
// bit_cast compiles only when both types have the same size and are trivially copyable, but it
// does not check the order of the members.
inline Q Engine(TevloEngine::Quaternion v) { return std::bit_cast<Q>(v); }
inline M Engine(TevloEngine::Matrix4x4 v) { return std::bit_cast<M>(v); }
// Passes bool, float and int results through unchanged. For the script types the plain overloads
// above win, because a non-template function is preferred on an equal match.
template<class T>
T Engine(T v)
{
    return v;
}
template<auto F>
auto EngineCall(const char* name)
{
    auto call = ForwardAsScriptSide(InternalCall<F>(name));
    // The callable is captured by value because the lambda outlives this function. Pointer
    // arguments pass straight through, so outputs such as a hit distance land in the caller's
    // variable.
    return [call](auto... args) { return Engine(call(args...)); };
}
} // namespace

TEST(MathBindings, QuaternionCalls)
{
    auto angleAxis = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis>("TevloEngine.Quaternion::INTERNAL_CALL_AngleAxis");
    auto lookRotation = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_LookRotation>("TevloEngine.Quaternion::INTERNAL_CALL_LookRotation");
    auto lerp = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_Lerp>("TevloEngine.Quaternion::INTERNAL_CALL_Lerp");
    auto slerp = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_Slerp>("TevloEngine.Quaternion::INTERNAL_CALL_Slerp");
    auto inverse = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_Inverse>("TevloEngine.Quaternion::INTERNAL_CALL_Inverse");
    auto fromTo = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation>("TevloEngine.Quaternion::INTERNAL_CALL_FromToRotation");
    auto toEuler = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad>("TevloEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad");
    auto fromEuler = EngineCall<&TevloEngine::Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad>("TevloEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad");

    V zero(0, 0, 0), up(0, 1, 0), up2(0, 2, 0);
    // An axis of zero length has no direction to normalise, so the result is the identity. The
    // axis of length 2 below acts like a unit one: half of 90 degrees gives sin and cos of
    // 0.70710677.
    EXPECT_EQ(angleAxis(90, &zero), Q::identity());
    ExpectNear(angleAxis(90, &up2), Q(0, 0.70710677f, 0, 0.70710677f));
    ExpectNear(angleAxis(90, &up), angleAxis(90, &up2));
    {
        LogCapture log;
        EXPECT_EQ(lookRotation(&zero, &up), Q::identity());
        EXPECT_TRUE(log.Contains("Look rotation viewing vector is zero"));
    }
    V x(1, 0, 0);
    ExpectNear(lookRotation(&x, &up), angleAxis(90, &up), 1e-5f);
    // Forward along up: still turns z onto forward.
    Q along = lookRotation(&up, &up);
    // Only y is checked: with forward parallel to up, nothing fixes the roll about that direction.
    V z = RotateVectorByQuat(along, V(0, 0, 1));
    EXPECT_NEAR(z.y, 1.0f, 1e-5f);

    // q and -q are the same rotation. Blending them halfway without flipping one sign would sum to
    // zero, so getting q back shows that lerp takes the shorter way.
    Q q = angleAxis(40, &x), minusQ = -q;
    ExpectNear(lerp(&q, &minusQ, 0.5f), q);
    Q r = angleAxis(80, &up);
    // Factors outside 0 to 1 are clamped, so 2 acts as 1 and -1 acts as 0.
    ExpectNear(slerp(&q, &r, 2.0f), slerp(&q, &r, 1.0f));
    ExpectNear(slerp(&q, &r, -1.0f), slerp(&q, &r, 0.0f));
    ExpectNear(slerp(&q, &r, 0.3f), SlerpQuaternion(q, r, 0.3f));
    Q nonUnit(1, 2, 3, 4);
    // The inverse is the conjugate with no division by the squared length, here 1 + 4 + 9 + 16 =
    // 30. It is a true inverse for unit quaternions only.
    EXPECT_EQ(inverse(&nonUnit), Q(-1, -2, -3, 4));
    Q withZero(0, 0, 0, 1);
    // Negating 0 gives -0, which compares equal to 0, so the sign bit has to be read directly.
    EXPECT_TRUE(std::signbit(inverse(&withZero).x));
    Q native;
    FromToRotationQuaternion(x, up, &native);
    EXPECT_EQ(fromTo(&x, &up), native);

    V euler(0.3f, 1.1f, -0.4f);
    Q e = fromEuler(&euler);
    EXPECT_EQ(e, EulerAnglesToQuaternion(euler));
    // toEuler normalises its input, so three times the quaternion gives the same angles up to
    // rounding. A zero quaternion cannot be normalised and is read as the identity below.
    Q scaled = e * 3.0f;
    V back = toEuler(&scaled);
    V expected = QuaternionToEulerAngles(e);
    EXPECT_NEAR(back.x, expected.x, 1e-5f);
    EXPECT_NEAR(back.y, expected.y, 1e-5f);
    EXPECT_NEAR(back.z, expected.z, 1e-5f);
    Q tiny(0, 0, 0, 0);
    EXPECT_EQ(toEuler(&tiny), QuaternionToEulerAngles(Q::identity()));
}

TEST(MathBindings, VectorMatrixBoundsAndPowersOfTwo)
{
    auto vslerp = EngineCall<&TevloEngine::Vector3_CUSTOM_INTERNAL_CALL_Slerp>("TevloEngine.Vector3::INTERNAL_CALL_Slerp");
    auto rotateTowards =
        EngineCall<&TevloEngine::Vector3_CUSTOM_INTERNAL_CALL_RotateTowards>("TevloEngine.Vector3::INTERNAL_CALL_RotateTowards");
    auto mInverse = EngineCall<&TevloEngine::Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse>("TevloEngine.Matrix4x4::INTERNAL_CALL_Inverse");
    auto mInvert = EngineCall<&TevloEngine::Matrix4x4_CUSTOM_INTERNAL_CALL_Invert>("TevloEngine.Matrix4x4::INTERNAL_CALL_Invert");
    auto transpose = EngineCall<&TevloEngine::Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose>("TevloEngine.Matrix4x4::INTERNAL_CALL_Transpose");
    auto isIdentity = EngineCall<&TevloEngine::Matrix4x4_CUSTOM_get_isIdentity>("TevloEngine.Matrix4x4::get_isIdentity");
    auto trs = EngineCall<&TevloEngine::Matrix4x4_CUSTOM_INTERNAL_CALL_TRS>("TevloEngine.Matrix4x4::INTERNAL_CALL_TRS");
    auto ortho = EngineCall<&TevloEngine::Matrix4x4_CUSTOM_Ortho>("TevloEngine.Matrix4x4::Ortho");
    auto perspective = EngineCall<&TevloEngine::Matrix4x4_CUSTOM_Perspective>("TevloEngine.Matrix4x4::Perspective");
    auto contains = EngineCall<&TevloEngine::Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains>("TevloEngine.Bounds::INTERNAL_CALL_Internal_Contains");
    auto sqrDistance = EngineCall<&TevloEngine::Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance>("TevloEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance");
    auto intersect =
        EngineCall<&TevloEngine::Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay>("TevloEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay");
    auto nextPow2 = EngineCall<&TevloEngine::Mathf_CUSTOM_NextPowerOfTwo>("TevloEngine.Mathf::NextPowerOfTwo");

    V a(1, 0, 0), b(0, 2, 0);
    EXPECT_EQ(vslerp(&a, &b, 2.0f), vslerp(&a, &b, 1.0f));
    EXPECT_EQ(vslerp(&a, &b, -1.0f), vslerp(&a, &b, 0.0f));
    EXPECT_EQ(rotateTowards(&a, &b, 0.1f, 0.5f), RotateTowards(a, b, 0.1f, 0.5f));

    M zero;
    zero.SetZero();
    M out;
    // Starts as the identity so that the zeros checked below prove that a failed inversion
    // overwrites the output.
    out.SetIdentity();
    EXPECT_FALSE(mInvert(&zero, &out));
    for (float v : out.m_Data)
        EXPECT_EQ(v, 0.0f);
    M inv = mInverse(&zero);
    for (float v : inv.m_Data)
        EXPECT_EQ(v, 0.0f);
    V pos(1, 2, 3), scale(2, 3, 4);
    Q rot = AxisAngleToQuaternion(Normalize(V(1, 1, 0)), 0.7f);
    M t = trs(&pos, &rot, &scale);
    M expectedTRS;
    expectedTRS.SetTranslateRotateScale(pos, rot, scale);
    ExpectSame(t, expectedTRS);
    // A failed inversion stops the test here, since the product below would mean nothing without a
    // real inverse.
    ASSERT_TRUE(mInvert(&t, &out));
    EXPECT_TRUE((t * out).IsIdentity(1e-4f));
    M tt = transpose(&t);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(tt.Get(r, c), t.Get(c, r));

    M id;
    id.SetIdentity();
    // The tolerance on each element lies between these two values: an off-diagonal 0.000009 still
    // counts as identity, 0.00001 no longer does.
    id.Get(1, 2) = 0.000009f;
    EXPECT_TRUE(isIdentity(&id));
    id.Get(1, 2) = 0.00001f;
    EXPECT_FALSE(isIdentity(&id));

    // The arguments are left, right, bottom, top, near and far. The scales are 2 / (2 - -2) = 0.5,
    // 2 / (1 - -1) = 1 and -2 / (10 - 0.5), and the depth offset is -(10 + 0.5) / (10 - 0.5).
    // Symmetric sides leave the x and y offsets at 0.
    M o = ortho(-2, 2, -1, 1, 0.5f, 10);
    M expectedOrtho;
    expectedOrtho.SetZero();
    expectedOrtho.Get(0, 0) = 0.5f;
    expectedOrtho.Get(1, 1) = 1.0f;
    expectedOrtho.Get(2, 2) = -2.0f / 9.5f;
    expectedOrtho.Get(2, 3) = -10.5f / 9.5f;
    expectedOrtho.Get(3, 3) = 1.0f;
    EXPECT_TRUE(CompareApproximately(o, expectedOrtho, 1e-6f));
    M p = perspective(60, 1.5f, 0.3f, 100);
    M expectedPerspective;
    expectedPerspective.SetPerspective(60, 1.5f, 0.3f, 100);
    ExpectSame(p, expectedPerspective);

    // The second argument is the half-size, so the faces lie at -1 and 1. The outside point at x =
    // 3 is then 2 away, which squares to 4.
    AABB box(V(0, 0, 0), V(1, 1, 1));
    V onFace(1, 0.5f, 0), outside(3, 0, 0);
    EXPECT_TRUE(contains(&box, &onFace));
    EXPECT_FALSE(contains(&box, &outside));
    EXPECT_EQ(sqrDistance(&box, &onFace), 0.0f);
    EXPECT_FLOAT_EQ(sqrDistance(&box, &outside), 4.0f);
    Ray ray(V(-5, 0, 0), V(1, 0, 0));
    float dist = -1;
    EXPECT_TRUE(intersect(&ray, &box, &dist));
    EXPECT_FLOAT_EQ(dist, 4.0f);
    Ray miss(V(-5, 3, 0), V(1, 0, 0));
    EXPECT_FALSE(intersect(&miss, &box, &dist));

    // The input is treated as unsigned 32-bit. Exact powers stay as they are; -5 lies above 2^31,
    // so its next power, 2^32, wraps to 0. (1 << 30) + 1 rounds up to 2^31, which reads as the
    // lowest int.
    const struct
    {
        int in, out;
    } powers[] = {{0, 0}, {1, 1}, {5, 8}, {64, 64}, {1025, 2048}, {-5, 0}, {(1 << 30) + 1, int(0x80000000u)},
        {int(0x80000000u), int(0x80000000u)}};
    for (const auto& c : powers)
        EXPECT_EQ(nextPow2(c.in), c.out) << c.in;
}

TEST(RandomBindings, GeneratorStepsAndRanges)
{
    auto rangeFloat = DeclaredCall<&TevloEngine::Random_CUSTOM_Range>("TevloEngine.Random::Range");
    auto rangeInt = DeclaredCall<&TevloEngine::Random_CUSTOM_RandomRangeInt>("TevloEngine.Random::RandomRangeInt");
    // The generator state is shared by the whole process, so it is kept here for the last line to
    // restore.
    ScriptRandomState saved = GetScriptRandomState();

    // A step mixes x into w: 1 ^ (1 << 11) = 2049, then 2049 ^ (2049 >> 8) = 2057, and 2057 ^ 4 =
    // 2061. The other words move down one place and the result becomes the new w.
    SetScriptRandomState({1, 2, 3, 4});
    EXPECT_EQ(ScriptRandomNext(), 2061u);
    ScriptRandomState s = GetScriptRandomState();
    EXPECT_EQ(s.x, 2u);
    EXPECT_EQ(s.y, 3u);
    EXPECT_EQ(s.z, 4u);
    EXPECT_EQ(s.w, 2061u);

    // An empty integer range leaves the generator where it was.
    SeedScriptRandomGenerator(1234);
    float expected = rangeFloat(0, 1);
    SeedScriptRandomGenerator(1234);
    // Drawing the same first float afterwards shows that no step was taken.
    EXPECT_EQ(rangeInt(5, 5), 5);
    EXPECT_EQ(rangeFloat(0, 1), expected);
    // Range(1, 1) still advances it.
    SeedScriptRandomGenerator(1234);
    EXPECT_EQ(rangeFloat(1, 1), 1.0f);
    EXPECT_NE(rangeFloat(0, 1), expected);

    SeedScriptRandomGenerator(99);
    // The second bound is excluded in both directions: (0, 6) gives 0 to 5 and (6, 0) gives 6 down
    // to 1, so seenDown[0] stays unused. The fixed seed makes the 600 rounds repeatable.
    bool seenUp[6] = {}, seenDown[7] = {};
    for (int i = 0; i < 600; ++i)
    {
        int up = rangeInt(0, 6);
        ASSERT_GE(up, 0);
        ASSERT_LE(up, 5);
        seenUp[up] = true;
        int down = rangeInt(6, 0);
        ASSERT_GE(down, 1);
        ASSERT_LE(down, 6);
        seenDown[down] = true;
        float f = rangeFloat(-2, 3);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
    }
    for (int v = 0; v < 6; ++v)
        EXPECT_TRUE(seenUp[v]) << v;
    for (int v = 1; v < 7; ++v)
        EXPECT_TRUE(seenDown[v]) << v;

    // The float formula's ends: a zero draw gives max, the largest gives min.
    SetScriptRandomState({0, 0, 0, 0});
    // Shifts and XORs of four zero words yield 0 and leave the state at zero, so the generator
    // must be seeded again before it can vary.
    EXPECT_EQ(rangeFloat(2, 7), 7.0f);
    // Extreme integer bounds do the difference in unsigned arithmetic.
    SeedScriptRandomGenerator(5);
    // The span is 2^32 - 1, which overflows int32_t but fits uint32_t. The upper bound stays
    // excluded.
    int wide = rangeInt(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
    SetScriptRandomState(saved);
}
