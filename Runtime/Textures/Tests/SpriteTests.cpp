/*
 * Builds sprites over small textures in memory and checks the geometry, UVs, outlines and stored
 * form that come out. Expected coordinates can be worked out by hand from pixel positions, the
 * pivot and the pixels-to-units scale. CreateSprite fills a sprite, in some tests followed by
 * AwakeFromLoad, and the getters are then read; the serialization tests walk its type tree or send
 * it through a binary writer and reader. Outline tracing, mesh writing and parameter clamping are
 * also called as free functions, to reach inputs the sprite route does not give. The tests share
 * no sprite or texture, since the objects are made locally.
 */
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace texturetest;

namespace
{
// An RGBA texture whose pixels inside [x0, x1) x [y0, y1) are opaque.
Texture2D* MakeAlphaTexture(TextureObjects& objects, int width, int height, int x0, int y0, int x1, int y1)
{
    Texture2D* texture = objects.Make2D(width, height, kTexFormatRGBA32);
    // The transparent pixels are white as well, so alpha is the one channel that tells inside from
    // outside.
    std::vector<ColorRGBAf> colors(size_t(width) * size_t(height), ColorRGBAf(1, 1, 1, 0));
    // Both upper bounds are exclusive: 16 to 48 marks 48 - 16 = 32 columns. The index y * width +
    // x is not checked, so the rectangle must lie inside the texture.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            colors[size_t(y) * size_t(width) + size_t(x)].a = 1.0f;
    texture->SetPixels(0, 0, width, height, int64_t(colors.size()), colors.data(), 0, 0);
    return texture;
}

// Border components run left, bottom, right, top, in pixels; with all of them zero the inner
// rectangle equals the outer one.
const Vector4f kNoBorder(0, 0, 0, 0);
}

TEST(Sprite, FullRectMeshOfTheExampleRectangles)
{
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(64, 32, kTexFormatRGBA32);
    struct Case
    {
        Vector2f pivot;
        Vector2f offset;
        float minX, minY, maxX, maxY;
    };
    // The offset is (pivot - 0.5) times the size in pixels, so pivot 0 on 64 x 32 gives (-32,
    // -16). Corners are measured from the pivot and divided by 100: the centred case reaches 32 /
    // 100 = 0.32 to either side, the other runs from 0 to 0.64.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0, 0}, -0.32f, -0.16f, 0.32f, 0.16f},
        {{0.0f, 0.0f}, {-32, -16}, 0.0f, 0.0f, 0.64f, 0.32f},
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = objects.Make<Sprite>();
        ASSERT_TRUE(sprite->CreateSprite(texture, Rectf(0, 0, 64, 32), c.pivot, 100.0f, 0, kSpriteMeshFullRect, kNoBorder));
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_FLOAT_EQ(sprite->GetOffset().x, c.offset.x);
        EXPECT_FLOAT_EQ(sprite->GetOffset().y, c.offset.y);
        ASSERT_EQ(rd.vertices.size(), 4u);
        // The vertices go top left, top right, bottom left, bottom right. The two triangles share
        // the diagonal 1-2, so changing the vertex order without the index list would fold the
        // quad.
        EXPECT_EQ(rd.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        const Vector3f expected[4] = {{c.minX, c.maxY, 0}, {c.maxX, c.maxY, 0}, {c.minX, c.minY, 0}, {c.maxX, c.minY, 0}};
        const Vector2f uvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(rd.vertices[size_t(i)].position.x, expected[i].x, 1e-6f) << i;
            EXPECT_NEAR(rd.vertices[size_t(i)].position.y, expected[i].y, 1e-6f) << i;
            EXPECT_NEAR(rd.vertices[size_t(i)].uv.x, uvs[i].x, 1e-6f) << i;
            EXPECT_NEAR(rd.vertices[size_t(i)].uv.y, uvs[i].y, 1e-6f) << i;
        }
        EXPECT_FALSE(sprite->AreUVsDirty());
        // The flags are tested as single bits, so other settings packed into the same integer can
        // change without touching this test.
        EXPECT_EQ(rd.settingsRaw & SpriteRenderData::kTightBit, 0u);
        EXPECT_NE(rd.settingsRaw & SpriteRenderData::kUVFromTransformBit, 0u);
    }
    Sprite* centred = objects.Make<Sprite>();
    centred->CreateSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect, kNoBorder);
    // The transform takes local units back to texels as x * scale + pivot: -0.32 * 100 + 32 = 0
    // and 0.32 * 100 + 32 = 64. AwakeFromLoad is not called on this sprite, so CreateSprite itself
    // must have filled in the transform and the bounds.
    const Vector4f& t = centred->GetRenderData().uvTransform;
    EXPECT_EQ(std::vector<float>({t.x, t.y, t.z, t.w}), std::vector<float>({100, 32, 100, 16}));
    const AABB bounds = centred->GetBounds();
    EXPECT_NEAR(bounds.m_Center.x, 0.0f, 1e-6f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.32f, 1e-6f);
    EXPECT_NEAR(bounds.m_Extent.y, 0.16f, 1e-6f);
    // The quad is flat at z = 0, yet its bounds keep a half depth of 0.1.
    EXPECT_NEAR(bounds.m_Extent.z, 0.1f, 1e-6f);
}

// Rectangles with negative corners or sizes, and negative scales, still
// make the quad; a tight request on such a rectangle traces only the part
// inside the texture.
TEST(Sprite, AcceptsAnyFiniteRectangleAndNonZeroScale)
{
    TextureObjects objects;
    Texture2D* texture = MakeAlphaTexture(objects, 64, 64, 0, 0, 64, 64);
    struct Case
    {
        Rectf rect;
        float pixelsToUnits;
        int meshType;
        // Half sizes in local units. A negative value means that the extents are not compared and
        // the tight flag is checked instead.
        float halfWidth, halfHeight;
    };
    // Signs drop out of the extents: height -2 gives 2 / 2 / 100 = 0.01 and scale -5 gives 8 / 2 /
    // 5 = 0.8. The zero width stays a quad of no area. In the tight case the rectangle runs from
    // -16 to 32, so 32 x 32 pixels lie inside the texture, just enough to be traced rather than
    // replaced by the full rectangle.
    const Case cases[] = {
        {{-4, 0, 16, 16}, 100, kSpriteMeshFullRect, 0.08f, 0.08f},
        {{0, -4, 8, 8}, 100, kSpriteMeshFullRect, 0.04f, 0.04f},
        {{0, 0, 0, 8}, 100, kSpriteMeshFullRect, 0.0f, 0.04f},
        {{0, 0, 8, -2}, 100, kSpriteMeshFullRect, 0.04f, 0.01f},
        {{0, 0, 8, 8}, -5, kSpriteMeshFullRect, 0.8f, 0.8f},
        {{-16, -16, 48, 48}, 100, kSpriteMeshTight, -1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        // All cases run through one loop body, so the trace puts the rectangle and scale into each
        // failure message.
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height << " @"
                                        << c.pixelsToUnits);
        LogCapture log;
        Sprite* sprite = objects.Make<Sprite>();
        ASSERT_TRUE(sprite->CreateSprite(texture, c.rect, Vector2f(0.5f, 0.5f), c.pixelsToUnits, 0, c.meshType, kNoBorder));
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ(rd.indices.size() % 3, 0u);
        ASSERT_GE(rd.vertices.size(), 3u);
        for (uint16_t index : rd.indices)
            EXPECT_LT(index, rd.vertices.size());
        // The rectangle is kept as it was passed in, even where it reaches outside the texture.
        EXPECT_EQ(sprite->GetRect().x, c.rect.x);
        if (c.halfWidth >= 0.0f)
        {
            const AABB bounds = sprite->GetBounds();
            EXPECT_NEAR(bounds.m_Extent.x, c.halfWidth, 1e-6f);
            EXPECT_NEAR(bounds.m_Extent.y, c.halfHeight, 1e-6f);
        }
        else
            EXPECT_NE(rd.settingsRaw & SpriteRenderData::kTightBit, 0u);
        EXPECT_FALSE(log.Contains("Could not create sprite"));
    }
}

// Only values that would put infinities or NaNs into the vertices are
// refused.
TEST(Sprite, RefusesValuesThatCannotMakeFiniteGeometry)
{
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(64, 32, kTexFormatRGBA32);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Rectf rect;
        float pixelsToUnits;
    };
    // Each case spoils one value of a valid 8 x 8 rectangle at scale 100, so a refusal has a
    // single cause. A scale of 0 would divide by zero, and a NaN would spread through the corner
    // arithmetic.
    const Case cases[] = {
        {{nan, 0, 8, 8}, 100}, {{0, 0, inf, 8}, 100}, {{0, 0, 8, 8}, 0}, {{0, 0, 8, 8}, nan}, {{0, 0, 8, 8}, inf},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Sprite* sprite = objects.Make<Sprite>();
        EXPECT_FALSE(sprite->CreateSprite(texture, c.rect, Vector2f(0.5f, 0.5f), c.pixelsToUnits, 0, kSpriteMeshFullRect, kNoBorder))
            << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height << " @" << c.pixelsToUnits;
        // A refused call must leave nothing to draw, so neither list may keep data.
        EXPECT_TRUE(sprite->GetRenderData().vertices.empty());
        EXPECT_TRUE(sprite->GetRenderData().indices.empty());
        EXPECT_TRUE(log.Contains("Could not create sprite")) << c.rect.x;
    }
}

namespace
{
// Looks at direct children only and returns the first match, or null when there is none. The
// pointer leads into the node passed in, so it lasts only as long as that tree is left unchanged.
const TypeTree* FindChild(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}
} // namespace

// The description a data file carries: rectangles and vertex records at
// version 2 and the vector nodes flagged as compact values.
TEST(Sprite, DescribesVertexRecordsAndVectorNodesAsStored)
{
    TextureObjects objects;
    Sprite* sprite = objects.Make<Sprite>();
    TypeTree tree;
    GenerateObjectTypeTree(*sprite, tree, 0);
    const TypeTree* rd = FindChild(tree, "m_RD");
    ASSERT_NE(rd, nullptr);
    struct Vec
    {
        const TypeTree* parent;
        const char* name;
        const char* type;
    };
    // Two of the nodes hang directly under the sprite and two under the nested m_RD node, so the
    // flag is checked at both levels.
    for (const Vec& v : {Vec{&tree, "m_Offset", "Vector2f"}, Vec{&tree, "m_Border", "Vector4f"},
                         Vec{rd, "textureRectOffset", "Vector2f"}, Vec{rd, "uvTransform", "Vector4f"}})
    {
        const TypeTree* node = FindChild(*v.parent, v.name);
        ASSERT_NE(node, nullptr) << v.name;
        EXPECT_EQ(node->m_Type, v.type) << v.name;
        EXPECT_EQ(node->m_MetaFlag & 0x200000u, 0x200000u) << v.name;
    }
    // The bit stays clear on a plain float, and on the Rectf nodes below, which shows that it
    // marks the vector nodes rather than the whole tree.
    EXPECT_EQ(FindChild(tree, "m_PixelsToUnits")->m_MetaFlag & 0x200000u, 0u);
    for (const TypeTree* rect : {FindChild(tree, "m_Rect"), FindChild(*rd, "textureRect")})
    {
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->m_Type, "Rectf");
        EXPECT_EQ(rect->m_Version, 2);
        EXPECT_EQ(rect->m_MetaFlag & 0x200000u, 0u);
    }
    const TypeTree* vertices = FindChild(*rd, "vertices");
    ASSERT_NE(vertices, nullptr);
    // The element description sits two levels down: the first child of the vector node, then the
    // last child of that. The type check below confirms that the path ended at the vertex record.
    const TypeTree& element = vertices->m_Children.front().m_Children.back();
    EXPECT_EQ(element.m_Type, "SpriteVertex");
    EXPECT_EQ(element.m_Version, 2);
    const TypeTree* pos = FindChild(element, "pos");
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->m_Type, "Vector3f");
    // A vector inside the vertex record carries the flag too, not only those that are direct
    // fields.
    EXPECT_EQ(pos->m_MetaFlag & 0x200000u, 0x200000u);
}

// Follows a tight request both ways: a traceable area gives a trimmed mesh with the tight flag
// set, and an area too narrow to trace gives the plain quad with the flag clear.
TEST(Sprite, TightMeshCoversTheOpaquePixelsOrFallsBackToTheRectangle)
{
    TextureObjects objects;
    // Opaque 16..48 x 16..48 inside a 64x64 texture.
    Texture2D* texture = MakeAlphaTexture(objects, 64, 64, 16, 16, 48, 48);
    Sprite* tight = objects.Make<Sprite>();
    ASSERT_TRUE(tight->CreateSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTight, kNoBorder));
    const SpriteRenderData& rd = tight->GetRenderData();
    EXPECT_NE(rd.settingsRaw & SpriteRenderData::kTightBit, 0u);
    ASSERT_GE(rd.vertices.size(), 3u);
    EXPECT_EQ(rd.indices.size() % 3, 0u);
    for (uint16_t index : rd.indices)
        EXPECT_LT(index, rd.vertices.size());
    // The mesh covers the opaque square (±0.16) and stays near it: extruded
    // by a pixel and pushed out by one more, |x|, |y| <= 0.18.
    float reach = 0.0f;
    for (const SpriteVertex& v : rd.vertices)
    {
        EXPECT_LE(std::fabs(v.position.x), 0.18f + 1e-6f);
        EXPECT_LE(std::fabs(v.position.y), 0.18f + 1e-6f);
        reach = std::max(reach, std::fabs(v.position.x));
    }
    // The opaque edge is 16 pixels from the pivot, which is 0.16. A reach beyond that proves the
    // mesh was really grown outwards and does not cut through the edge pixels.
    EXPECT_GT(reach, 0.16f);
    // The stored texture rectangle is trimmed to the traced part, and what was cut off comes back
    // as padding. Transparent columns lie on both sides of the square, so the left (x) and right
    // (z) padding are both positive.
    EXPECT_LT(rd.textureRect.width, 64.0f);
    const Vector4f padding = tight->GetPadding();
    EXPECT_GT(padding.x, 0.0f);
    EXPECT_GT(padding.z, 0.0f);

    // Narrower than 32 pixels, or without pixels in memory: the full rectangle.
    Sprite* narrow = objects.Make<Sprite>();
    // Columns 16 to 30 of this rectangle are opaque, so there is something to trace; the width of
    // 31 alone causes the fallback.
    narrow->CreateSprite(texture, Rectf(0, 0, 31, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTight, kNoBorder);
    EXPECT_EQ(narrow->GetRenderData().vertices.size(), 4u);
    EXPECT_EQ(narrow->GetRenderData().settingsRaw & SpriteRenderData::kTightBit, 0u);
}

// The same outline as paths, for 2D polygon colliders: closed paths around
// the opaque square in local units; unreadable pixels give the message and
// leave the paths alone.
TEST(Sprite, OutlinePathsSurroundTheOpaquePixels)
{
    // Declared before the objects so that it is destroyed after them, as C++ destroys locals in
    // reverse order.
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = MakeAlphaTexture(objects, 64, 64, 16, 16, 48, 48);
    Sprite* sprite = objects.Make<Sprite>();
    // The sprite itself uses the full rectangle mesh, so the paths below come from tracing the
    // pixels and not from its render mesh.
    ASSERT_TRUE(sprite->CreateSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect, kNoBorder));
    std::vector<std::vector<Vector2f>> paths;
    ASSERT_TRUE(sprite->GenerateOutline(0.25f, 0, true, paths, -1));
    // One square without holes or separate islands gives exactly one path.
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_GE(paths[0].size(), 4u);
    float minX = 1, maxX = -1;
    for (const Vector2f& p : paths[0])
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        EXPECT_LE(std::fabs(p.y), 0.18f + 1e-6f);
    }
    // The edges at pixels 16 and 48 are 16 away from the pivot at 32. Two pixels of growth make
    // that 18, and 18 / 100 = 0.18. The start values 1 and -1 lie outside this range, so the first
    // point replaces both.
    EXPECT_NEAR(minX, -0.18f, 1e-6f);
    EXPECT_NEAR(maxX, 0.18f, 1e-6f);

    // A rectangle reaching past the texture (from a file) is clamped to it.
    SpriteOutlineOutputs out;
    // The traced rectangle is written through this pointer, so the variable has to outlive both
    // calls below.
    Rectf bounds;
    out.rect = &bounds;
    // The size 1e30 is finite but far beyond what an integer can hold, so it has to be clamped
    // before any conversion to pixel counts.
    EXPECT_TRUE(GenerateSpriteOutline(texture, 100.0f, Rectf(-8, -8, 1e30f, 1e30f), Vector2f(0, 0), -1.0f, 0, true, 0, out));
    EXPECT_LE(bounds.x + bounds.width, 64.0f);
    // A NaN has no clamped value to fall back on, so the call reports failure instead.
    EXPECT_FALSE(GenerateSpriteOutline(texture, 100.0f, Rectf(std::nanf(""), 0, 8, 8), Vector2f(0, 0), -1.0f, 0, true, 0, out));

    // The second argument drops the pixels from memory after the upload; the assertion makes sure
    // the next call really meets an unreadable texture.
    texture->Apply(false, true);
    ASSERT_FALSE(texture->HasPixelData());
    LogCapture log;
    // Two empty paths serve as a marker: a failing call that cleared or refilled the list would
    // change the count.
    paths.assign(2, {});
    EXPECT_FALSE(sprite->GenerateOutline(0.25f, 0, true, paths, -1));
    EXPECT_TRUE(log.Contains("Sprite outline generation failed - could not read texture pixel data."));
    EXPECT_EQ(paths.size(), 2u);
}

// Calls the mesh writer directly, because a traced outline would hardly reach the limits of 16-bit
// indices. Refused input has to leave the render data empty.
TEST(Sprite, TightMeshPastSixteenBitIndicesIsRefused)
{
    struct Case
    {
        size_t points;
        std::vector<int32_t> indices;
        bool written;
    };
    // 65535 points are the most accepted. One more is refused although its index 65535 would still
    // fit into 16 bits. The other refusals are index 3 with only three points, a count that is no
    // multiple of three, and an empty mesh.
    const Case cases[] = {
        {3, {0, 1, 2}, true},
        {65535, {0, 1, 65534}, true},
        {65536, {0, 1, 65535}, false},
        {3, {0, 1, 3}, false},
        {3, {0, 1}, false},
        {0, {}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<Vector2f> points(c.points, Vector2f(50.0f, 25.0f));
        SpriteRenderData rd;
        // The arguments 50, 0 and 100 are the pivot and the scale, so each point (50, 25) becomes
        // (50 - 50) / 100 = 0 and (25 - 0) / 100 = 0.25.
        EXPECT_EQ(WriteTightSpriteMesh(points.data(), points.size(), c.indices.data(), c.indices.size(), 50.0f, 0.0f, 100.0f, rd),
                  c.written)
            << c.points;
        if (c.written)
        {
            EXPECT_EQ(rd.vertices.size(), c.points);
            // The last index comes out first, because the writer turns the winding of the
            // triangles around: 0, 1, 2 starts with 2 afterwards.
            EXPECT_EQ(rd.indices.front(), uint16_t(c.indices.back()));
            EXPECT_FLOAT_EQ(rd.vertices[0].position.y, 0.25f);
        }
        else
            EXPECT_TRUE(rd.vertices.empty());
    }
}

// The detail is clamped to 0..1 and then inverted, so 0.25 becomes 0.75, 3 becomes 0 and -1
// becomes 1. The extrusion is held to 1..32 pixels, which means that a request for 0 still grows
// the outline by one.
TEST(Sprite, OutlineParametersAreClampedForTheTracer)
{
    EXPECT_FLOAT_EQ(SpriteOutlineDetail(0.25f), 0.75f);
    EXPECT_FLOAT_EQ(SpriteOutlineDetail(3.0f), 0.0f);
    EXPECT_FLOAT_EQ(SpriteOutlineDetail(-1.0f), 1.0f);
    EXPECT_EQ(SpriteOutlineExtrude(40), 32);
    EXPECT_EQ(SpriteOutlineExtrude(0), 1);
    EXPECT_EQ(SpriteOutlineExtrude(5), 5);
}

TEST(Sprite, UVsWithoutATextureAndInnerUVOfABorder)
{
    TextureObjects objects;
    Sprite* bare = objects.Make<Sprite>();
    // A sprite that was never given a texture has no size to divide by and answers with the whole
    // 0..1 range.
    const Vector4f outer = bare->GetOuterUV();
    EXPECT_EQ(std::vector<float>({outer.x, outer.y, outer.z, outer.w}), std::vector<float>({0, 0, 1, 1}));

    Texture2D* texture = objects.Make2D(64, 32, kTexFormatRGBA32);
    Sprite* sliced = objects.Make<Sprite>();
    sliced->CreateSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect, Vector4f(8, 4, 16, 8));
    const Vector4f inner = sliced->GetInnerUV();
    EXPECT_FLOAT_EQ(inner.x, 8.0f / 64);
    EXPECT_FLOAT_EQ(inner.y, 4.0f / 32);
    // The right and top borders count inwards from the far edges: (64 - 16) / 64 and (32 - 8) /
    // 32.
    EXPECT_FLOAT_EQ(inner.z, 48.0f / 64);
    EXPECT_FLOAT_EQ(inner.w, 24.0f / 32);
}

// The UVs are kept between queries: each change that moves them is seen by
// the next one, and the one-call slicing query answers as the single ones.
TEST(Sprite, KeptUVsFollowTheTextureSizeTheTextureAndTheSprite)
{
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(64, 32, kTexFormatRGBA32);
    Sprite* sprite = objects.Make<Sprite>();
    ASSERT_TRUE(sprite->CreateSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 50.0f, 0, kSpriteMeshFullRect,
        Vector4f(8, 4, 16, 8)));
    // Vectors of floats compare exactly and print their values on failure. Exact comparison works
    // here because the texture sizes are powers of two, so the quotients have no rounding error.
    auto uvs = [](const Vector4f& v) { return std::vector<float>({v.x, v.y, v.z, v.w}); };
    // Captures the sprite by reference, so the same check can be repeated after every change and
    // always sees the current state.
    auto expectSlicingAsSingleQueries = [&] {
        Sprite::SlicingData data;
        sprite->GetSlicingData(data);
        EXPECT_EQ(uvs(data.outerUV), uvs(sprite->GetOuterUV()));
        EXPECT_EQ(uvs(data.innerUV), uvs(sprite->GetInnerUV()));
        EXPECT_EQ(uvs(data.padding), uvs(sprite->GetPadding()));
        EXPECT_EQ(uvs(data.border), uvs(sprite->GetBorder()));
        EXPECT_EQ(data.rect, sprite->GetRect());
        EXPECT_EQ(data.pixelsToUnits, sprite->GetPixelsToUnits());
    };
    EXPECT_EQ(uvs(sprite->GetInnerUV()), (std::vector<float>{8.0f / 64, 4.0f / 32, 48.0f / 64, 24.0f / 32}));
    expectSlicingAsSingleQueries();

    // The texture grows under the sprite: the same pixels are a smaller part.
    ASSERT_TRUE(texture->Resize(128, 64));
    // No call is made on the sprite between the resize and this query, so it has to notice the new
    // size by itself: 64 / 128 = 0.5 and 32 / 64 = 0.5.
    EXPECT_EQ(uvs(sprite->GetOuterUV()), (std::vector<float>{0, 0, 0.5f, 0.5f}));
    EXPECT_EQ(uvs(sprite->GetInnerUV()), (std::vector<float>{8.0f / 128, 4.0f / 64, 48.0f / 128, 24.0f / 64}));
    expectSlicingAsSingleQueries();

    // The sprite is made again over another rectangle and border.
    ASSERT_TRUE(sprite->CreateSprite(texture, Rectf(64, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect,
        Vector4f(16, 16, 16, 16)));
    EXPECT_EQ(uvs(sprite->GetOuterUV()), (std::vector<float>{0.5f, 0, 1, 1}));
    // The border is taken from the sprite's own rectangle, which starts at pixel 64: (64 + 16) /
    // 128 on the left and (128 - 16) / 128 on the right.
    EXPECT_EQ(uvs(sprite->GetInnerUV()), (std::vector<float>{80.0f / 128, 0.25f, 112.0f / 128, 0.75f}));
    expectSlicingAsSingleQueries();

    // Over another texture of the same size, then with its texture gone.
    Texture2D* other = objects.Make2D(128, 64, kTexFormatRGBA32);
    ASSERT_TRUE(sprite->CreateSprite(other, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect, kNoBorder));
    EXPECT_EQ(uvs(sprite->GetOuterUV()), (std::vector<float>{0, 0, 0.25f, 0.5f}));
    // The sprite is not told about the destruction. The next query must find the texture gone and
    // return the full range, not the 0.25 x 0.5 kept from before.
    Object::DestroyImmediate(other);
    EXPECT_EQ(uvs(sprite->GetOuterUV()), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(uvs(sprite->GetInnerUV()), (std::vector<float>{0, 0, 1, 1}));
    expectSlicingAsSingleQueries();
}

// Writes a sprite to bytes, reads it into a second one, then repeats the read after damaging a
// single index.
TEST(Sprite, ReadBackFromBytesAndRefusingIndicesOutsideTheVertices)
{
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(64, 32, kTexFormatRGBA32);
    Sprite* source = objects.Make<Sprite>();
    source->CreateSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect, kNoBorder);
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    source->Transfer(write);
    // Completes the writing before the bytes are searched, edited or read back.
    write.GetCachedWriter().CompleteWriting();

    // Every call fills a fresh sprite. The lambda returns a value, so it can use only the
    // non-fatal EXPECT checks.
    auto readInto = [&](const ByteVector& data) {
        Sprite* sprite = objects.Make<Sprite>();
        MemoryCacheReader reader(data);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(reader, 0, data.size());
        sprite->Transfer(read);
        // The reader must stop exactly at the end. A field that is written but not read, or the
        // reverse, would shift this position.
        EXPECT_EQ(read.GetCachedReader().EndRead(), data.size());
        sprite->AwakeFromLoad(kDidLoadFromDisk);
        return sprite;
    };
    Sprite* copy = readInto(bytes);
    ASSERT_EQ(copy->GetRenderData().vertices.size(), 4u);
    EXPECT_EQ(copy->GetRenderData().indices, source->GetRenderData().indices);
    // Vertex 1 is the top right corner, with u = 1 and x = 32 / 100.
    EXPECT_NEAR(copy->GetRenderData().vertices[1].uv.x, 1.0f, 1e-6f);
    EXPECT_NEAR(copy->GetRenderData().vertices[1].position.x, 0.32f, 1e-6f);

    // The index list 0,1,2,2,1,3 as stored; one index is pointed past the vertices.
    const uint16_t stored[6] = {0, 1, 2, 2, 1, 3};
    // Finds the list by its byte pattern, so the test does not depend on the offsets of the fields
    // stored before it.
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(stored),
                          reinterpret_cast<const uint8_t*>(stored) + sizeof(stored));
    ASSERT_NE(at, bytes.end());
    const uint16_t bad = 9;
    // Byte 10 is the start of the sixth 16-bit index, which changes from 3 to 9 while only four
    // vertices exist. The copy goes through memcpy because the position in the byte buffer need
    // not be aligned.
    std::memcpy(&*(at + 10), &bad, sizeof(bad));
    LogCapture log;
    Sprite* corrupt = readInto(bytes);
    // One bad index discards the whole mesh, so no partly valid triangle list is left to draw.
    EXPECT_TRUE(corrupt->GetRenderData().vertices.empty());
    EXPECT_TRUE(corrupt->GetRenderData().indices.empty());
    EXPECT_TRUE(log.Contains("Sprite render data is corrupt"));
}
