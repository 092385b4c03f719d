/*
 * Checks the script-facing box, rectangle, ray and plane value types by calling them directly from
 * C++ and comparing with hand-worked numbers. Construct fills an existing object, so MakeBounds
 * and MakeRay wrap it to let boxes and rays appear inside expressions and case tables. Each test
 * builds its own values and shares no changing state with the others, so their order does not
 * matter. NaN inputs recur in the box and rectangle tests because == and the boxed Equals treat
 * them differently.
 */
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

Bounds MakeBounds(Vector3 center, Vector3 size)
{
    Bounds b;
    b.Construct(center, size);
    return b;
}

Ray MakeRay(Vector3 origin, Vector3 direction)
{
    Ray r;
    r.Construct(origin, direction);
    return r;
}
} // namespace

TEST(BoundsType, CornersSizeAndRebuilds)
{
    Bounds b = MakeBounds({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(SameVector(b.get_min(), {-1, -1, -1}));
    EXPECT_TRUE(SameVector(b.get_max(), {1, 1, 1}));
    EXPECT_TRUE(SameVector(b.get_size(), {2, 2, 2}));
    // Moving one corner keeps the opposite one: with max still at 1, a min of 0 gives centre 0.5
    // and extents 0.5. The set_max below keeps min at 0 in the same way, so x runs from 0 to 3
    // around 1.5.
    b.set_min({0, 0, 0});
    EXPECT_TRUE(SameVector(b.get_center(), {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(SameVector(b.get_extents(), {0.5f, 0.5f, 0.5f}));
    b.set_max({3, 1, 1});
    EXPECT_TRUE(SameVector(b.get_center(), {1.5f, 0.5f, 0.5f}));
    b.set_size({4, 4, 4});
    EXPECT_TRUE(SameVector(b.get_extents(), {2, 2, 2}));

    Bounds e = MakeBounds({1, 2, 3}, {2, 4, 6});
    // The amount is added to the full size, so each extent grows by half of it: 1, 2, 3 become 2,
    // 3, 4. A negative component shrinks its axis, which takes z from 4 to 3 below.
    e.Expand(2);
    EXPECT_TRUE(SameVector(e.get_extents(), {2, 3, 4}));
    e.ExpandVector({2, 0, -2});
    EXPECT_TRUE(SameVector(e.get_extents(), {3, 3, 3}));
}

TEST(BoundsType, EncapsulateGrowsAndNeverShrinks)
{
    struct Case
    {
        Bounds start;
        Vector3 point;
        Vector3 min, max;
    };
    const Case cases[] = {
        {MakeBounds({0, 0, 0}, {2, 2, 2}), {0.5f, 0, -0.5f}, {-1, -1, -1}, {1, 1, 1}},
        {MakeBounds({0, 0, 0}, {2, 2, 2}), {3, 0, 0}, {-1, -1, -1}, {3, 1, 1}},
        // An empty box at the origin grows to reach the point.
        {MakeBounds({0, 0, 0}, {0, 0, 0}), {-2, 4, 0}, {-2, 0, 0}, {0, 4, 0}},
        {MakeBounds({5, 5, 5}, {0, 0, 0}), {5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
    };
    for (const Case& c : cases)
    {
        Bounds b = c.start;
        b.Encapsulate(c.point);
        EXPECT_TRUE(SameVector(b.get_min(), c.min)) << c.point.x;
        EXPECT_TRUE(SameVector(b.get_max(), c.max)) << c.point.x;
    }
    // A NaN in the point is taken; a NaN in the box is replaced.
    Bounds nanPoint = MakeBounds({0, 0, 0}, {2, 2, 2});
    nanPoint.Encapsulate({kNaN, 0, 0});
    EXPECT_TRUE(std::isnan(nanPoint.get_center().x));
    Bounds nanBox = MakeBounds({kNaN, 0, 0}, {2, 2, 2});
    // Both NaN results fit a min and max that take the point whenever the comparison is false.
    // Here both x corners start as NaN, so the point's 3 replaces them.
    nanBox.Encapsulate({3, 0, 0});
    EXPECT_EQ(nanBox.get_min().x, 3.0f);

    Bounds outer = MakeBounds({0, 0, 0}, {2, 2, 2});
    outer.EncapsulateBounds(MakeBounds({4, 0, 0}, {2, 2, 2}));
    EXPECT_TRUE(SameVector(outer.get_min(), {-1, -1, -1}));
    EXPECT_TRUE(SameVector(outer.get_max(), {5, 1, 1}));
}

TEST(BoundsType, QueriesComparisonsAndText)
{
    Bounds a = MakeBounds({0, 0, 0}, {2, 2, 2});
    // Touching faces intersect; a gap or a NaN does not.
    EXPECT_TRUE(a.Intersects(MakeBounds({2, 0, 0}, {2, 2, 2})));
    // The other box begins at x = 2.001 - 1 = 1.001, just past the face at 1.
    EXPECT_FALSE(a.Intersects(MakeBounds({2.001f, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(a.Intersects(MakeBounds({0, 0, kNaN}, {2, 2, 2})));
    EXPECT_TRUE(a.Contains({1, 0, 0}));
    EXPECT_FALSE(a.Contains({1.001f, 0, 0}));
    EXPECT_EQ(a.SqrDistance({3, 0, 0}), 4.0f);
    EXPECT_EQ(a.SqrDistance({0.5f, 0, 0}), 0.0f);
    // Starts at a value no hit can produce, so an unwritten output would show. The ray meets the
    // face at x = -1, 4 units from its origin at -5.
    float distance = -1;
    EXPECT_TRUE(a.IntersectRayDistance(MakeRay({-5, 0, 0}, {1, 0, 0}), &distance));
    EXPECT_FLOAT_EQ(distance, 4.0f);
    EXPECT_FALSE(a.IntersectRay(MakeRay({-5, 3, 0}, {1, 0, 0})));

    // The centres differ by 0.000009 in z, which == tolerates and Equals does not. NaN reverses
    // the pair below: == rejects a box against itself while Equals accepts it.
    Bounds b = MakeBounds({0, 0, 0.000009f}, {2, 2, 2});
    EXPECT_TRUE(Bounds::op_Equality(a, b));
    EXPECT_FALSE(Bounds::op_Inequality(a, b));
    EXPECT_FALSE(a.Equals(Box(b)));
    Bounds nan = MakeBounds({kNaN, 0, 0}, {2, 2, 2});
    EXPECT_FALSE(Bounds::op_Equality(nan, nan));
    EXPECT_TRUE(nan.Equals(Box(nan)));
    EXPECT_EQ(a.GetHashCode(), a.m_Center.GetHashCode() ^ (a.m_Extents.GetHashCode() << 2));
    EXPECT_EQ(Str(a.ToString()), "Center: (0.0, 0.0, 0.0), Extents: (1.0, 1.0, 1.0)");
    EXPECT_EQ(Str(a.ToStringFormat(ScriptStringNew("F2"))), "Center: (0.00, 0.00, 0.00), Extents: (1.00, 1.00, 1.00)");
}

TEST(RectType, ContainsEdgesNegativeSizesAndText)
{
    Rect r;
    r.Construct(0, 0, 10, 10);
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    // The low edges belong to the rectangle and the high edges do not: x = 0 is inside, x = 10 is
    // outside.
    const Case cases[] = {
        {{0, 0}, true}, {{9.999f, 5}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.001f, 5}, false}, {{kNaN, 5}, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << " " << c.point.y;
        // The z value plays no part in the answer, so 99 must change nothing.
        EXPECT_EQ(r.Contains3({c.point.x, c.point.y, 99}), c.inside);
    }
    Rect negative;
    // With width -10, x would have to be at least 0 and below -10 at once. No point qualifies, not
    // even (-5, 5), which lies between the two edges.
    negative.Construct(0, 0, -10, 10);
    for (const Vector2 p : {Vector2{0, 0}, Vector2{-5, 5}, Vector2{5, 5}, Vector2{-10, 0}})
        EXPECT_FALSE(negative.Contains(p)) << p.x;

    Rect s;
    s.Construct(1, 2, 3, 4);
    EXPECT_EQ(Str(s.ToString()), "(x:1.00, y:2.00, width:3.00, height:4.00)");
    EXPECT_EQ(s.get_center().x, 2.5f);
    EXPECT_EQ(s.get_center().y, 4.0f);
    EXPECT_EQ(s.get_xMax(), 4.0f);
    EXPECT_EQ(s.get_yMax(), 6.0f);
    EXPECT_EQ(s.get_size().x, 3.0f);
    EXPECT_EQ(s.get_position().y, 2.0f);

    Rect nan;
    nan.Construct(kNaN, 0, 1, 1);
    EXPECT_FALSE(Rect::op_Equality(nan, nan));
    EXPECT_TRUE(nan.Equals(Box(nan)));
    Rect minusZero;
    minusZero.Construct(-0.0f, 0, 1, 1);
    Rect zero;
    zero.Construct(0, 0, 1, 1);
    EXPECT_TRUE(Rect::op_Equality(zero, minusZero));
    // x, width, y, height: the width sits in the second slot.
    EXPECT_EQ(uint32_t(s.GetHashCode()),
        Bits(1.0f) ^ (Bits(3.0f) << 2) ^ uint32_t(std::bit_cast<int32_t>(2.0f) >> 2) ^ uint32_t(std::bit_cast<int32_t>(4.0f) >> 1));
}

TEST(RayAndPlaneTypes, DirectionsAndRaycasts)
{
    // The direction is normalised on construction, so GetPoint(2) lies 2 units along the ray and
    // not 10. A zero direction stays zero instead of turning into NaN.
    Ray r = MakeRay({0, 0, 0}, {0, 0, 5});
    EXPECT_TRUE(SameVector(r.get_direction(), {0, 0, 1}));
    EXPECT_TRUE(SameVector(r.GetPoint(2), {0, 0, 2}));
    EXPECT_TRUE(SameVector(MakeRay({1, 1, 1}, {0, 0, 0}).get_direction(), {0, 0, 0}));
    EXPECT_EQ(Str(r.ToString()), "Origin: (0.0, 0.0, 0.0), Dir: (0.0, 0.0, 1.0)");

    Plane p;
    // The arguments are a normal and a point on the plane. The normal is scaled to length 1, and
    // the distance is minus its dot product with the point: -(1 * 3) = -3.
    p.Construct({0, 2, 0}, {0, 3, 0});
    EXPECT_TRUE(SameVector(p.get_normal(), {0, 1, 0}));
    EXPECT_EQ(p.get_distance(), -3.0f);
    struct Case
    {
        Ray ray;
        bool hit;
        float enter;
    };
    // A plane behind the ray still reports its signed distance: from y = 5 going up to a plane at
    // y = 3, enter is -2 with no hit. A parallel or zero direction gives 0.
    const Case cases[] = {
        {MakeRay({0, 0, 0}, {0, 1, 0}), true, 3},
        {MakeRay({0, 0, 0}, {1, 0, 0}), false, 0},
        {MakeRay({0, 5, 0}, {0, 1, 0}), false, -2},
        {MakeRay({0, 0, 0}, {0, 0, 0}), false, 0},
    };
    for (const Case& c : cases)
    {
        // 99 matches no expected value, so a miss that left enter unwritten would fail too.
        float enter = 99;
        EXPECT_EQ(p.Raycast(c.ray, &enter), c.hit) << c.enter;
        EXPECT_EQ(enter, c.enter);
    }
    Plane zero;
    zero.Construct({0, 0, 0}, {1, 2, 3});
    EXPECT_TRUE(SameVector(zero.get_normal(), {0, 0, 0}));
    EXPECT_EQ(zero.get_distance(), 0.0f);
}
