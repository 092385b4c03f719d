#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Tests/BlockSprite.h"
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// An 80 x 40 texture whose opaque pixels are the block x 10..69, y 5..34,
// and a sprite over all of it at 100 pixels per unit, pivot in the middle:
// the renderer's bounds are 0.8 x 0.4 units, the outline a tighter
// 0.6 x 0.3 block, which the tracer pushes out by two pixels a side.
struct TightSprite : BlockSprite
{
    TightSprite() : BlockSprite(80, 40, 10, 5, 70, 35) {}
};

class Collider2DFitTest : public Physics2DSceneTest
{
protected:
    // A game object showing the sprite (or, with null, a renderer without one).
    GameObject& MakeSpriteObject(const char* name, Sprite* sprite, const Vector3f& position)
    {
        GameObject& go = Make(name, position);
        SpriteRenderer& renderer = Add<SpriteRenderer>(go, "SpriteRenderer");
        renderer.SetSprite(PPtr<Sprite>(sprite));
        return go;
    }
};

bool FittedShapeContains(const Collider2D& collider, float x, float y)
{
    for (const b2Fixture* f : collider.GetFixtures())
        if (f->TestPoint(b2Vec2(x, y)))
            return true;
    return false;
}

void PathExtent(const Polygon2D& polygon, float& minX, float& maxX, float& minY, float& maxY)
{
    minX = minY = 1e9f;
    maxX = maxY = -1e9f;
    for (const auto& path : polygon.m_Paths)
        for (const b2Vec2& p : path)
        {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
}
} // namespace

// Added from code, every concrete class fits the bounds of the sprite it is
// added to, and the fixtures built right after hold the fitted shape.
TEST_F(Collider2DFitTest, AddedCollidersFitTheSpriteBoundsAndBuildThatShape)
{
    TightSprite fixture;
    const Vector3f at(3, 2, 0);

    BoxCollider2D& box = Add<BoxCollider2D>(MakeSpriteObject("box", fixture.sprite, at), "BoxCollider2D");
    EXPECT_NEAR(box.m_Size.x, 0.8f, 1e-5f);
    EXPECT_NEAR(box.m_Size.y, 0.4f, 1e-5f);
    EXPECT_NEAR(box.m_Center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(box.m_Center.y, 0.0f, 1e-5f);
    EXPECT_TRUE(FittedShapeContains(box, 3.39f, 2.19f));
    EXPECT_FALSE(FittedShapeContains(box, 3.0f, 2.3f)); // inside the default unit box

    CircleCollider2D& circle = Add<CircleCollider2D>(MakeSpriteObject("circle", fixture.sprite, at), "CircleCollider2D");
    EXPECT_NEAR(circle.m_Radius, 0.4f, 1e-5f);
    EXPECT_TRUE(FittedShapeContains(circle, 3.0f, 2.39f));

    EdgeCollider2D& edge = Add<EdgeCollider2D>(MakeSpriteObject("edge", fixture.sprite, at), "EdgeCollider2D");
    ASSERT_EQ(edge.m_Points.size(), 2u);
    EXPECT_NEAR(edge.m_Points[0].x, -0.4f, 1e-5f);
    EXPECT_NEAR(edge.m_Points[1].x, 0.4f, 1e-5f);
    EXPECT_NEAR(edge.m_Points[0].y, 0.0f, 1e-5f);
    EXPECT_EQ(edge.GetFixtures().size(), 1u);

    // The polygon takes the traced outline, not a pentagon: the point just
    // above the opaque block is solid in any pentagon over these bounds.
    PolygonCollider2D& poly = Add<PolygonCollider2D>(MakeSpriteObject("poly", fixture.sprite, at), "PolygonCollider2D");
    ASSERT_FALSE(poly.m_Poly.m_Paths.empty());
    float minX, maxX, minY, maxY;
    PathExtent(poly.m_Poly, minX, maxX, minY, maxY);
    EXPECT_NEAR(minX, -0.32f, 1e-5f);
    EXPECT_NEAR(maxX, 0.32f, 1e-5f);
    EXPECT_NEAR(minY, -0.17f, 1e-5f);
    EXPECT_NEAR(maxY, 0.17f, 1e-5f);
    EXPECT_TRUE(FittedShapeContains(poly, 3.31f, 2.16f));
    EXPECT_FALSE(FittedShapeContains(poly, 3.0f, 2.25f));
}

// Without bounds the defaults stay; a renderer without a sprite has bounds
// of no size, which the circle clamps and the polygon replaces by radius 1;
// a polygon on bounds without a sprite is a pentagon over them.
TEST_F(Collider2DFitTest, WithoutASpriteOrBoundsTheFallbacksApply)
{
    const struct
    {
        const char* what;
        bool renderer;
    } cases[] = {{"no renderer", false}, {"renderer without a sprite", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto make = [&](const char* name) -> GameObject& {
            return c.renderer ? MakeSpriteObject(name, nullptr, Vector3f(0, 0, 0)) : Make(name, Vector3f(0, 0, 0));
        };
        BoxCollider2D& box = Add<BoxCollider2D>(make("box"), "BoxCollider2D");
        EXPECT_FLOAT_EQ(box.m_Size.x, c.renderer ? 0.0f : 1.0f);
        CircleCollider2D& circle = Add<CircleCollider2D>(make("circle"), "CircleCollider2D");
        EXPECT_FLOAT_EQ(circle.m_Radius, c.renderer ? 0.0001f : 0.5f);
        EdgeCollider2D& edge = Add<EdgeCollider2D>(make("edge"), "EdgeCollider2D");
        ASSERT_EQ(edge.m_Points.size(), 2u);
        EXPECT_FLOAT_EQ(edge.m_Points[0].x, -0.5f);
        EXPECT_FLOAT_EQ(edge.m_Points[1].x, 0.5f);
        PolygonCollider2D& poly = Add<PolygonCollider2D>(make("poly"), "PolygonCollider2D");
        ASSERT_EQ(poly.m_Poly.m_Paths.size(), 1u);
        ASSERT_EQ(poly.m_Poly.m_Paths[0].size(), 5u);
        EXPECT_FLOAT_EQ(poly.m_Poly.m_Paths[0][0].y, 1.0f);
    }
}

// A sprite with no opaque pixel has no outline to take: the polygon becomes
// a pentagon over the sprite's bounds, as large as their larger half side
// and around their centre.
TEST_F(Collider2DFitTest, ASpriteWithoutAnOutlineGivesAPentagonOverItsBounds)
{
    TightSprite fixture;
    std::vector<ColorRGBAf> clear(80 * 40, ColorRGBAf(1, 1, 1, 0));
    fixture.texture->SetPixels(0, 0, 80, 40, int64_t(clear.size()), clear.data(), 0, 0);
    Polygon2D outline;
    outline.GenerateFromSprite(*fixture.sprite, Vector2f(0, 0), 0.25f, 200, true);
    ASSERT_TRUE(outline.m_Paths.empty());
    PolygonCollider2D& poly = Add<PolygonCollider2D>(MakeSpriteObject("clear", fixture.sprite, Vector3f(0, 0, 0)), "PolygonCollider2D");
    ASSERT_EQ(poly.m_Poly.m_Paths.size(), 1u);
    ASSERT_EQ(poly.m_Poly.m_Paths[0].size(), 5u);
    for (const b2Vec2& p : poly.m_Poly.m_Paths[0])
        EXPECT_NEAR(std::hypot(p.x, p.y), 0.4f, 1e-5f);
    EXPECT_NEAR(poly.m_Poly.m_Paths[0][0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(poly.m_Poly.m_Paths[0][0].y, 0.4f, 1e-5f);
}
