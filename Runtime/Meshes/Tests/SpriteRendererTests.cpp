/*
 * Tests SpriteRenderer through real game objects built by the fixture. A test makes a renderer,
 * changes its colour, sprite, transform or visibility, and then reads back what the renderer
 * derives from them: packed colour, transform type, bounds and geometry sizes. The colour space is
 * global state, which the colour test switches through a function pointer and puts back at its
 * end.
 */
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Meshes/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"

#include <gtest/gtest.h>

namespace
{
int LinearSpace()
{
    return 1;
}

class SpriteRendererTest : public RendererTest
{
protected:
    SpriteRenderer& MakeSpriteRenderer()
    {
        return AddTo<SpriteRenderer>(MakeObject("S"), "SpriteRenderer");
    }
};
}

TEST_F(SpriteRendererTest, DefaultsAndActiveColorInBothColorSpaces)
{
    SpriteRenderer& r = MakeSpriteRenderer();
    EXPECT_EQ(r.GetRendererType(), kRendererSprite);
    EXPECT_FALSE(r.m_CastShadows);
    EXPECT_FALSE(r.m_ReceiveShadows);
    EXPECT_EQ(r.GetMaterialCount(), 1);

    struct Case
    {
        bool linear;
        ColorRGBAf color;
        ColorRGBA32 expected;
    };
    // Without a colour space function 0.5 just scales: 127.5 rounds to 128. In linear space it is
    // decoded from sRGB first, to about 0.214 or 55, while alpha stays 128. The small blues sit on
    // either side of rounding: 0.02 / 12.92 x 255 is about 0.4 and gives 0, 0.04 gives about 0.8
    // and so 1. Values outside 0 to 1 clamp.
    const Case cases[] = {
        {false, {0.5f, 0.5f, 0.5f, 0.5f}, {128, 128, 128, 128}},
        {true, {0.5f, 0.5f, 0.5f, 0.5f}, {55, 55, 55, 128}},
        {true, {1.0f, 0.0f, 0.02f, 1.0f}, {255, 0, 0, 255}},
        {true, {2.0f, -1.0f, 0.04f, 1.0f}, {255, 0, 1, 255}},
    };
    for (const Case& c : cases)
    {
        SetActiveColorSpaceFunction(c.linear ? &LinearSpace : nullptr);
        r.SetColor(c.color);
        const ColorRGBA32 got = r.GetActiveColor();
        EXPECT_EQ(int(got.r), int(c.expected.r)) << c.linear << " " << c.color.r;
        EXPECT_EQ(int(got.g), int(c.expected.g)) << c.linear << " " << c.color.g;
        EXPECT_EQ(int(got.b), int(c.expected.b)) << c.linear << " " << c.color.b;
        EXPECT_EQ(int(got.a), int(c.expected.a)) << c.linear << " " << c.color.a;
    }
    // The last case leaves the linear function installed, and later tests in the same process
    // would see it.
    SetActiveColorSpaceFunction(nullptr);
}

TEST_F(SpriteRendererTest, ScaleStaysInTheMatrixAndBoundsComeFromTheSprite)
{
    Sprite& sprite = MakeSprite(64, 32);
    struct Case
    {
        Vector3f scale;
        int type;
        Vector3f extent;
    };
    // Even scale 1 is expected as non-uniform, and a single negative axis adds the odd-negative
    // flag. Extents grow with the scale but stay positive when mirrored: 0.32 doubles to 0.64, and
    // -1 leaves 0.32.
    const Case cases[] = {
        {{1, 1, 1}, kNonUniformScaleTransform, {0.32f, 0.16f, 0.1f}},
        {{2, 2, 2}, kNonUniformScaleTransform, {0.64f, 0.32f, 0.2f}},
        {{-1, 1, 1}, kNonUniformScaleTransform | kOddNegativeScaleTransform, {0.32f, 0.16f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        SpriteRenderer& r = MakeSpriteRenderer();
        r.SetSprite(&sprite);
        Transform& t = *r.GetGameObject().QueryTransform();
        t.SetLocalScale(c.scale);
        t.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
        const AABB& world = r.GetWorldAABB();
        SCOPED_TRACE(testing::Message() << c.scale.x << "," << c.scale.y);
        EXPECT_EQ(r.GetTransformType(), c.type);
        // Stays 1 at scale 2 as well, since the matrix already carries the scale.
        EXPECT_FLOAT_EQ(r.GetInverseScale(), 1.0f);
        EXPECT_NEAR(world.m_Center.x, 1.0f, 1e-6f);
        EXPECT_NEAR(world.m_Extent.x, c.extent.x, 1e-6f);
        EXPECT_NEAR(world.m_Extent.y, c.extent.y, 1e-6f);
        EXPECT_NEAR(world.m_Extent.z, c.extent.z, 1e-6f);
        uint32_t indices = 0, vertices = 0;
        r.GetGeometrySizes(indices, vertices);
        EXPECT_EQ(indices, 6u);
        EXPECT_EQ(vertices, 4u);
    }
    SpriteRenderer& empty = MakeSpriteRenderer();
    // Starting from 1 shows that a renderer without a sprite writes zeros and does not leave the
    // arguments alone.
    uint32_t indices = 1, vertices = 1;
    empty.GetGeometrySizes(indices, vertices);
    EXPECT_EQ(indices + vertices, 0u);
}

// A game object is measured by its renderer, or by its sprite when the
// renderer is hidden; with nothing to measure the box is empty.
TEST_F(SpriteRendererTest, WorldBoundsOfAGameObjectComeFromItsSpriteRenderer)
{
    Sprite& sprite = MakeSprite(64, 32);
    SpriteRenderer& r = MakeSpriteRenderer();
    r.SetSprite(&sprite);
    r.GetGameObject().QueryTransform()->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    // The renderer is not enabled again, so the second step measures one that is both disabled and
    // hidden.
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step == 0 ? "disabled" : "hidden");
        if (step == 0)
            r.SetEnabled(false);
        else
            r.SetVisible(false);
        AABB box;
        ASSERT_TRUE(CalculateWorldAABB(r.GetGameObject(), box));
        EXPECT_NEAR(box.m_Center.x, 2.0f, 1e-6f);
        EXPECT_NEAR(box.m_Extent.x, 0.32f, 1e-6f);
        EXPECT_NEAR(box.m_Extent.y, 0.16f, 1e-6f);
    }
    // Starts as a non-empty box, so the zeros below prove that the failing call cleared it.
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateWorldAABB(MakeObject("Empty"), box));
    EXPECT_EQ(box.m_Extent.x, 0.0f);
    EXPECT_EQ(box.m_Center.x, 0.0f);
}
