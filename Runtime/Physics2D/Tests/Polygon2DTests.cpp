/*
 * Checks the path list of Polygon2D without creating a collider or a fixture: the default square,
 * the index rules of SetPath, and outlines traced from a sprite's opaque pixels. The cases inspect
 * m_Paths directly after each call. Several of them first give the polygon paths that the call
 * under test must throw away, so leftovers are noticed.
 */
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Tests/BlockSprite.h"
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/TestMain/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
const char* const kOutOfBounds = "Failed setting path. Index is out of bounds.";

TEST(Polygon2DPaths, StartsAndResetsToTheOneSquarePath)
{
    const std::vector<b2Vec2> square = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // An ASSERT inside the lambda leaves only the lambda, but it does keep the loop from reading
    // past a path that is too short.
    auto same = [&](const Polygon2D& polygon) {
        ASSERT_EQ(polygon.m_Paths.size(), 1u);
        ASSERT_EQ(polygon.m_Paths[0].size(), square.size());
        for (size_t i = 0; i < square.size(); ++i)
        {
            EXPECT_EQ(polygon.m_Paths[0][i].x, square[i].x) << i;
            EXPECT_EQ(polygon.m_Paths[0][i].y, square[i].y) << i;
        }
    };
    Polygon2D polygon;
    same(polygon);
    // Three paths, the last with points of its own, so Reset must both drop the extra paths and
    // restore the first.
    polygon.SetPathCount(3);
    polygon.SetPath(2, {{0, 0}, {1, 0}, {0, 1}});
    polygon.Reset();
    same(polygon);
}

TEST(Polygon2DPaths, SetPathAddsTheFirstPathAndRefusesIndicesOutside)
{
    struct Case
    {
        size_t paths;
        int index;
        bool set;
    };
    const Case cases[] = {
        {0, 0, true},   // the first path of an empty list
        {1, 0, true},
        {1, 1, false},  // one past the end
        {0, 1, false},
        {2, -1, false},
        {3, 2, true},
    };
    const std::vector<b2Vec2> points = {{0, 0}, {1, 0}, {0, 1}};
    for (const Case& c : cases)
    {
        Polygon2D polygon;
        polygon.SetPathCount(0); // drop the default square: only empty paths
        polygon.SetPathCount(int(c.paths));
        // A new capture for each case, so a message from an earlier row cannot satisfy this one.
        LogCapture log;
        polygon.SetPath(c.index, points);
        EXPECT_EQ(log.Contains(kOutOfBounds), !c.set) << c.paths << " " << c.index;
        // A refused call leaves the count alone, and an accepted one adds a path only when the
        // list was empty: row {0, 0} ends with 1 path, {0, 1} with 0 and {3, 2} with 3.
        EXPECT_EQ(polygon.m_Paths.size(), std::max<size_t>(c.paths, c.set ? 1 : 0)) << c.paths << " " << c.index;
        if (c.set)
            EXPECT_EQ(polygon.m_Paths[size_t(c.index)].size(), 3u);
        else
            for (const auto& path : polygon.m_Paths)
                EXPECT_TRUE(path.empty());
    }
}

// An RGBA texture of 64 x 64 pixels whose middle 32 x 32 square is opaque,
// with pixels kept in memory, and a 100-pixels-per-unit sprite over it.
struct SpriteFixture : BlockSprite
{
    SpriteFixture() : BlockSprite(64, 64, 16, 16, 48, 48) {}
};

// Bounds over the points of all paths. They start inside out, so the first point sets all four; a
// polygon without points leaves min above max.
void Extent(const Polygon2D& polygon, float& minX, float& maxX, float& minY, float& maxY)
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

// The outline replaces every earlier path, traced with the tracer's one-pixel
// push outwards, and the offset moves every point.
TEST(Polygon2DPaths, GenerateFromSpriteTracesTheOpaquePixelsAndAddsTheOffset)
{
    SpriteFixture fixture;
    struct Case
    {
        Vector2f offset;
    };
    const Case cases[] = {{{0, 0}}, {{0.5f, -1.0f}}};
    for (const Case& c : cases)
    {
        Polygon2D polygon;
        // Three paths beforehand, so the count of 1 below shows they were replaced and not added
        // to.
        polygon.SetPathCount(3);
        ASSERT_TRUE(polygon.GenerateFromSprite(*fixture.sprite, c.offset, 0.25f, 0, true));
        ASSERT_EQ(polygon.m_Paths.size(), 1u);
        EXPECT_GE(polygon.m_Paths[0].size(), 4u);
        float minX, maxX, minY, maxY;
        Extent(polygon, minX, maxX, minY, maxY);
        // Taking the offset away lets both rows share one expected box. With offset 0.5 the raw x
        // range is 0.32 to 0.68, which comes back to -0.18 to 0.18.
        EXPECT_NEAR(minX - c.offset.x, -0.18f, 1e-5f);
        EXPECT_NEAR(maxX - c.offset.x, 0.18f, 1e-5f);
        EXPECT_NEAR(minY - c.offset.y, -0.18f, 1e-5f);
        EXPECT_NEAR(maxY - c.offset.y, 0.18f, 1e-5f);
    }
}

// A sprite without a texture has no outline: the old paths are gone too.
TEST(Polygon2DPaths, GenerateFromSpriteWithoutATextureLeavesNoPaths)
{
    EnsurePhysics2DEngine();
    // The sprite is an engine object, made by Produce and released by DestroyImmediate, unlike the
    // polygon, which is a plain local.
    auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    // The polygon starts with its default square, so an empty list afterwards shows that a failed
    // call clears the paths too.
    Polygon2D polygon;
    EXPECT_FALSE(polygon.GenerateFromSprite(*sprite, Vector2f(0, 0), 0.25f, 0, true));
    EXPECT_TRUE(polygon.m_Paths.empty());
    Object::DestroyImmediate(sprite);
}
} // namespace
