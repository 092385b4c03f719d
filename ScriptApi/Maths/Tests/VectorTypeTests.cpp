#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "ScriptApi/Maths/Tests/MathTestHelpers.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

using namespace TevloEngine;
using namespace MathTest;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(Vector3Type, EqualityIsAStrictToleranceTestAndEqualsIsExact)
{
    struct Case
    {
        Vector3 a, b;
        bool equal, unequal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0.000009f, 0, 0}, true, false},
        // 0.00001 squared is the tolerance itself, and the test is strict.
        {{0, 0, 0}, {0.00001f, 0, 0}, false, true},
        {{1, 2, 3}, {1, 2, 3}, true, false},
        {{kNaN, 0, 0}, {kNaN, 0, 0}, false, false},
        {{kNaN, 0, 0}, {0, 0, 0}, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Vector3::op_Equality(c.a, c.b), c.equal) << c.a.x << " " << c.b.x;
        EXPECT_EQ(Vector3::op_Inequality(c.a, c.b), c.unequal) << c.a.x << " " << c.b.x;
    }
    EXPECT_TRUE(Vector2::op_Equality({0, 0}, {0.000009f, 0}));
    EXPECT_FALSE(Vector2::op_Equality({0, 0}, {0.00001f, 0}));
    EXPECT_FALSE(Vector4::op_Equality({0, 0, 0, 0}, {0, 0, 0, 0.00001f}));

    Vector3 nan{kNaN, 1, 2};
    EXPECT_TRUE(nan.Equals(Box(nan)));
    Vector3 zero{0, 0, 0};
    EXPECT_TRUE(zero.Equals(Box(Vector3{-0.0f, 0, 0})));
    EXPECT_FALSE(zero.Equals(Box(Vector3{0.000009f, 0, 0})));
    EXPECT_FALSE(zero.Equals(nullptr));
    EXPECT_FALSE(zero.Equals(Box(Vector4{0, 0, 0, 0})));
    Vector2 v2{1, 2};
    EXPECT_FALSE(v2.Equals(Box(Vector3{1, 2, 0})));
    Vector4 v4{kNaN, 0, 0, kNaN};
    EXPECT_TRUE(v4.Equals(Box(v4)));
}

TEST(Vector3Type, HashesCombineTheBitPatternsWithArithmeticShifts)
{
    // H(1) = 0x3F800000, H(2) << 2 wraps to 0, H(3) >> 2 = 0x10100000.
    EXPECT_EQ(uint32_t(Vector3{1, 2, 3}.GetHashCode()), 0x2F900000u);
    // Negative patterns shift in ones: H(-2) >> 2 = 0xF0000000.
    EXPECT_EQ(uint32_t(Vector3{-1, 0, -2}.GetHashCode()), 0xBF800000u ^ 0xF0000000u);
    EXPECT_EQ(uint32_t(Vector2{1, 1}.GetHashCode()), 0x3F800000u ^ 0xFE000000u);
    EXPECT_EQ(uint32_t(Vector4{0, 0, 0, -1}.GetHashCode()), 0xDFC00000u);
    // +0 and -0 are Equals but hash differently, as the bit patterns do.
    EXPECT_NE((Vector3{0, 0, 0}.GetHashCode()), (Vector3{-0.0f, 0, 0}.GetHashCode()));
}

TEST(Vector3Type, ProductsAddLeftToRight)
{
    // (1 + 1e8) - 1e8 is 0 in single precision; any other order gives 1.
    EXPECT_EQ(Vector3::Dot({1, 1e8f, -1e8f}, {1, 1, 1}), 0.0f);
    EXPECT_EQ(Vector4::Dot({1, 1e8f, -1e8f, 0}, {1, 1, 1, 1}), 0.0f);
    EXPECT_EQ(Vector3::SqrMagnitude({1, 1e4f, 0}), 1e8f);
    EXPECT_TRUE(SameVector(Vector3::Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}));
    EXPECT_TRUE(SameVector(Vector3::Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}));
    EXPECT_EQ((Vector2{3, 4}.get_magnitude()), 5.0f);
    EXPECT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
    // Negation flips the sign bit, zero included.
    EXPECT_TRUE(std::signbit(Vector3::op_UnaryNegation({0, 1, 2}).x));
    EXPECT_TRUE(std::signbit(Vector2::op_UnaryNegation({0, 1}).x));
    EXPECT_TRUE(SameVector(Vector3::op_MultiplyScalarFirst(2, {1, 2, 3}), {2, 4, 6}));
}

TEST(Vector3Type, DirectionsAndInterpolation)
{
    struct NormalizeCase
    {
        Vector3 in, out;
    };
    const NormalizeCase normalizeCases[] = {
        {{0, 0, 0.000009f}, {0, 0, 0}},
        {{0, 0, 0.00002f}, {0, 0, 1}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{kNaN, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const NormalizeCase& c : normalizeCases)
    {
        EXPECT_TRUE(SameVector(Vector3::Normalize(c.in), c.out)) << c.in.z;
        Vector3 self = c.in;
        self.NormalizeSelf();
        EXPECT_TRUE(SameVector(self, c.out));
    }

    // A zero vector normalises to zero, and the arc cosine of 0 is 90 degrees.
    EXPECT_FLOAT_EQ(Vector3::Angle({0, 0, 0}, {1, 2, 3}), 90.0f);
    EXPECT_EQ(Vector3::Angle({1, 0, 0}, {2, 0, 0}), 0.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {-3, 0, 0}), 180.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {0, 0, 5}), 90.0f);

    EXPECT_TRUE(SameVector(Vector3::Project({1, 2, 3}, {0, 0, 0}), {0, 0, 0}));
    EXPECT_TRUE(SameVector(Vector3::Project({1, 2, 3}, {0, 2, 0}), {0, 2, 0}));
    // Only the square of the limit is tested, so a negative limit flips.
    EXPECT_TRUE(SameVector(Vector3::ClampMagnitude({3, 4, 0}, -1), {-0.6f, -0.8f, -0.0f}));
    EXPECT_TRUE(SameVector(Vector3::ClampMagnitude({3, 4, 0}, 10), {3, 4, 0}));
    EXPECT_TRUE(SameVector(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));

    const Vector3 a{1, 2, 3}, b{-4, 8, 0.5f};
    EXPECT_TRUE(SameVector(Vector3::Lerp(a, b, 2), b));
    EXPECT_TRUE(SameVector(Vector3::Lerp(a, b, -1), a));
    EXPECT_TRUE(SameVector(Vector3::Lerp(a, b, 0.5f), {-1.5f, 5, 1.75f}));

    // Min takes the right side unless the left is smaller; NaN on the left loses.
    EXPECT_EQ(Vector3::Min({kNaN, 1, 1}, {0, 0, 0}).x, 0.0f);
    EXPECT_TRUE(std::isnan(Vector3::Min({0, 0, 0}, {kNaN, 1, 1}).x));
    EXPECT_EQ(Vector3::Max({kNaN, 1, 1}, {0, 0, 0}).x, 0.0f);
    EXPECT_TRUE(std::isnan(Vector3::Max({0, 0, 0}, {kNaN, 1, 1}).x));
}

TEST(Vector3Type, SmoothDampStopsAtTheGoalAndSurvivesAPausedFrame)
{
    const float inf = std::numeric_limits<float>::infinity();
    // A paused frame leaves position and velocity where they were.
    Vector3 velocity{1, 0, 0};
    Vector3 out = Vector3::SmoothDamp({0, 0, 0}, {10, 0, 0}, &velocity, 0.3f, inf, 0.0f);
    EXPECT_TRUE(SameVector(out, {0, 0, 0}));
    EXPECT_TRUE(SameVector(velocity, {1, 0, 0}));

    // Approaching never passes the goal.
    velocity = {0, 0, 0};
    Vector3 position{0, 0, 0};
    for (int frame = 0; frame < 200; ++frame)
    {
        position = Vector3::SmoothDamp(position, {10, 0, 0}, &velocity, 0.3f, inf, 0.05f);
        EXPECT_LE(position.x, 10.0f);
    }
    EXPECT_GT(position.x, 9.99f);
    // The step that would pass lands on it exactly with zero velocity.
    velocity = {100, 0, 0};
    out = Vector3::SmoothDamp({9, 0, 0}, {10, 0, 0}, &velocity, 0.3f, inf, 0.1f);
    EXPECT_TRUE(SameVector(out, {10, 0, 0}));
    EXPECT_TRUE(SameVector(velocity, {0, 0, 0}));
    // The landing velocity is the remaining distance over the step, so a
    // step backwards in time leaves negative zeros.
    velocity = {5, 0, 0};
    out = Vector3::SmoothDamp({0, 0, 0}, {1, 0, 0}, &velocity, 1.0f, inf, -1.0f);
    EXPECT_TRUE(SameVector(out, {1, 0, 0}));
    EXPECT_TRUE(std::signbit(velocity.x) && std::signbit(velocity.y) && std::signbit(velocity.z));
    EXPECT_EQ(velocity.x, 0.0f);

    // A huge step overshoots at once, also with a paused frame after it.
    velocity = {1000, 0, 0};
    out = Vector3::SmoothDamp({9.99f, 0, 0}, {10, 0, 0}, &velocity, 0.3f, inf, 0.0f);
    EXPECT_TRUE(std::isfinite(velocity.x));
    EXPECT_TRUE(std::isfinite(out.x));

    // maxSpeed limits the change that one step may act on.
    velocity = {0, 0, 0};
    Vector3 limited = Vector3::SmoothDamp({0, 0, 0}, {100, 0, 0}, &velocity, 1.0f, 1.0f, 0.1f);
    Vector3 free = Vector3{0, 0, 0};
    Vector3 freeVelocity{0, 0, 0};
    free = Vector3::SmoothDamp(free, {100, 0, 0}, &freeVelocity, 1.0f, inf, 0.1f);
    EXPECT_LT(limited.x, free.x);
    EXPECT_GT(limited.x, 0.0f);
}

TEST(Vector3Type, IndexersRaiseOutsideTheComponents)
{
    struct Case
    {
        int index;
        const char* raised;
    };
    Vector3 v{1, 2, 3};
    const Case cases[] = {
        {0, ""}, {2, ""}, {3, "System.IndexOutOfRangeException: Invalid Vector3 index!"},
        {-1, "System.IndexOutOfRangeException: Invalid Vector3 index!"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(RaisedBy([&] { v.get_Item(c.index); }), c.raised) << c.index;
        EXPECT_EQ(RaisedBy([&] { v.set_Item(c.index, 7); }), c.raised) << c.index;
    }
    // A failed set changes nothing; the good ones wrote 7.
    EXPECT_TRUE(SameVector(v, {7, 2, 7}));

    Vector2 v2{1, 2};
    EXPECT_EQ(RaisedBy([&] { v2.get_Item(2); }), "System.IndexOutOfRangeException: Invalid Vector2 index!");
    EXPECT_EQ(v2.get_Item(1), 2.0f);
    Vector4 v4{1, 2, 3, 4};
    EXPECT_EQ(v4.get_Item(3), 4.0f);
    EXPECT_EQ(RaisedBy([&] { v4.set_Item(4, 0); }), "System.IndexOutOfRangeException: Invalid Vector4 index!");
}

TEST(Vector3Type, TextWithOneDecimalOrTheGivenFormat)
{
    EXPECT_EQ(Str(Vector3{1, 2, 3}.ToString()), "(1.0, 2.0, 3.0)");
    EXPECT_EQ(Str(Vector3{-0.04f, 0.05f, 1234.56f}.ToString()), "(0.0, 0.1, 1234.6)");
    EXPECT_EQ(Str(Vector2{0.5f, -2.25f}.ToString()), "(0.5, -2.3)");
    EXPECT_EQ(Str(Vector4{1, 2, 3, kNaN}.ToString()), "(1.0, 2.0, 3.0, NaN)");
    EXPECT_EQ(Str(Vector3{1, 2, 3}.ToStringFormat(ScriptStringNew("F3"))), "(1.000, 2.000, 3.000)");
    EXPECT_EQ(Str(Vector3{0.5f, 1e-5f, 100}.ToStringFormat(ScriptStringNew("G"))), "(0.5, 1E-05, 100)");
    EXPECT_NE(RaisedBy([] { Vector3{1, 2, 3}.ToStringFormat(ScriptStringNew("Q")); }).find("Format specifier was invalid."),
        std::string::npos);
}

TEST(Vector3Type, ConversionsAndConstants)
{
    EXPECT_TRUE(SameVector(Vector2::ToVector3({1, 2}), {1, 2, 0}));
    Vector2 dropped = Vector2::FromVector3({1, 2, 3});
    EXPECT_EQ(dropped.x, 1.0f);
    EXPECT_EQ(dropped.y, 2.0f);
    Vector4 widened = Vector4::FromVector3({1, 2, 3});
    EXPECT_EQ(widened.w, 0.0f);
    Vector3 two;
    two.Construct2(4, 5);
    EXPECT_TRUE(SameVector(two, {4, 5, 0}));
    EXPECT_TRUE(SameVector(Vector3::get_back(), {0, 0, -1}));
    EXPECT_TRUE(SameVector(Vector3::get_left(), {-1, 0, 0}));
    EXPECT_EQ(Vector2::get_up().y, 1.0f);
}
