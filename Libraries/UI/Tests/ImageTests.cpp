// Images over real sprites of a real texture: the four kinds of vertices,
// their layout sizes, the repairs of loaded fields and the alpha hit test.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Libraries/UI/Image.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
// An image whose class overrides the fill: every vertex the image makes is
// lifted to z 1.
struct LiftedImage : Image
{
    void OnFillVBO(UIVertexList* vbo)
    {
        Image::OnFillVBO(vbo);
        for (int32_t i = 0; i < vbo->_size; ++i)
            vbo->Items()->Data()[i].position.z = 1.0f;
    }
};

// A vertex modifier that counts what it is given and changes nothing.
struct CountingModifier : EventSystems::UIBehaviour
{
    int32_t seen;
    void ModifyVertices(UIVertexList* verts) { seen = verts->_size; }
};
} // namespace TevloEngine::UI

void RegisterImageTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<LiftedImage>(image, "UITests", "LiftedImage", ScriptClassSlot<Image>::klass)
        .Method<&LiftedImage::OnFillVBO>("OnFillVBO", kScriptMethodFamily | kScriptMethodVirtual);
    ScriptClassBuilder<CountingModifier>(image, "UITests", "CountingModifier", ScriptClassSlot<TevloEngine::EventSystems::UIBehaviour>::klass)
        .Interface(ScriptClassSlot<IVertexModifier>::klass)
        .Field("seen", &CountingModifier::seen)
        .Method<&CountingModifier::ModifyVertices>("ModifyVertices");
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::Image;

class ImageTest : public UILibraryTest
{
protected:
    void TearDown() override
    {
        UILibraryTest::TearDown();
        for (int id : m_Assets)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
    }
    // A 64 x 64 texture and a sprite over all of it at 100 pixels per unit,
    // so one sprite pixel is one canvas unit.
    TE::Sprite* MakeSprite(const Vector4f& border, bool readable = true, float pixelsPerUnit = 100.0f)
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->InitTexture(64, 64, kTexFormatRGBA32);
        texture->SetIsReadable(readable);
        m_Assets.push_back(texture->GetInstanceID());
        auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemTexture, kCreateObjectDefault));
        m_Assets.insert(m_Assets.begin(), sprite->GetInstanceID());
        EXPECT_TRUE(sprite->CreateSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), pixelsPerUnit, 0, 0, border));
        return Managed<TE::Sprite>(sprite);
    }
    Image* MakeImage(float width, float height, TE::Sprite* sprite)
    {
        if (m_Canvas == nullptr)
        {
            m_Canvas = &MakeUI("canvas");
            AddNative(*m_Canvas, "Canvas");
        }
        m_Go = &MakeUI("image", m_Canvas);
        Size(*m_Go, width, height);
        Image* image = Add<Image>(*m_Go);
        image->set_sprite(sprite);
        return image;
    }
    std::vector<::UI::UIVertex> Vertices()
    {
        TE::Canvas::SendWillRenderCanvases();
        const ::UI::CanvasRenderer& r = *m_Go->QueryComponentOfType<::UI::CanvasRenderer>();
        return std::vector<::UI::UIVertex>(r.GetVertices(), r.GetVertices() + r.GetVertexCount());
    }

    std::vector<int> m_Assets;
    GameObject* m_Canvas = nullptr;
    GameObject* m_Go = nullptr;
};
} // namespace

TEST_F(ImageTest, SimpleAndSlicedImagesFollowTheSpriteAndItsBorder)
{
    TE::Sprite* bordered = MakeSprite(Vector4f(16, 16, 16, 16));
    Image* image = MakeImage(200, 100, bordered);
    std::vector<::UI::UIVertex> v = Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].position.x, -100);
    EXPECT_FLOAT_EQ(v[2].position.y, 50);
    EXPECT_FLOAT_EQ(v[2].uv0.x, 1);
    // Preserving the square sprite's aspect in a wide rect: 100 x 100 in the middle.
    image->set_preserveAspect(true);
    v = Vertices();
    EXPECT_FLOAT_EQ(v[0].position.x, -50);
    EXPECT_FLOAT_EQ(v[2].position.x, 50);

    image->set_type(Image::Sliced);
    v = Vertices();
    ASSERT_EQ(v.size(), 36u); // nine cells, column by column from the left, bottom to top
    EXPECT_FLOAT_EQ(v[0].position.x, -100);
    EXPECT_FLOAT_EQ(v[2].position.x, -84); // the left border: 16 pixels at one pixel per unit
    EXPECT_FLOAT_EQ(v[2].position.y, -34);
    EXPECT_FLOAT_EQ(v[2].uv0.x, 0.25f); // the inner UV of a 16-pixel border on 64
    EXPECT_FLOAT_EQ(v[16 + 2].position.x, 84); // the centre cell reaches the right border
    image->set_fillCenter(false);
    EXPECT_EQ(Vertices().size(), 32u);

    // A rect smaller than both borders scales them to fit.
    Size(*m_Go, 10, 100);
    v = Vertices();
    EXPECT_FLOAT_EQ(v[2].position.x, 0); // 5 + 5 over a width of 10
    EXPECT_FLOAT_EQ(v[12 + 2].position.x, 0);

    // Layout sizes: the border for sliced, the whole sprite for simple.
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 32);
    image->set_type(Image::Simple);
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 64);
    EXPECT_FLOAT_EQ(image->get_flexibleWidth(), -1);
    image->SetNativeSize();
    EXPECT_EQ(Rect(*m_Go).GetSizeDelta(), Vector2f(64, 64));
}

// Every byte of every vertex of a sliced image, against the nine cells
// worked out here from the sprite's own numbers: the scale of the image's
// own sprite over the canvas's reference, the border, UVs and padding of the
// sprite shown, the colour and the template vertex. Each row changes one
// thing between two fills, and the second fill must see it.
TEST_F(ImageTest, SlicedImagesWriteEveryVertexFromTheSpriteShownAndTheTemplate)
{
    TE::Sprite* own = MakeSprite(Vector4f(16, 16, 16, 16));
    TE::Sprite* other = MakeSprite(Vector4f(4, 8, 12, 20), true, 50.0f);
    Image* image = MakeImage(200, 100, own);
    image->set_type(Image::Sliced);
    ::UI::Canvas& canvas = *m_Canvas->QueryComponentOfType<::UI::Canvas>();
    const TE::UIVertex savedTemplate = TE::UIVertex::simpleVert;

    auto expected = [&]() {
        TE::Sprite* shown = image->get_overrideSprite();
        const ::Sprite& s = *ScriptingObjectToObjectOrNull<::Sprite>(shown);
        const float ppu = ScriptingObjectToObjectOrNull<::Sprite>(own)->GetPixelsToUnits() / canvas.GetReferencePixelsPerUnit();
        const TE::Rect r = image->GetPixelAdjustedRect();
        const Vector4f b = s.GetBorder(), p = s.GetPadding(), outer = s.GetOuterUV(), inner = s.GetInnerUV();
        const TE::Vector4 border = TE::UI::GetAdjustedBorders({b.x / ppu, b.y / ppu, b.z / ppu, b.w / ppu}, r);
        const float xs[4] = {p.x / ppu + r.m_XMin, border.x + r.m_XMin, r.m_Width - border.z + r.m_XMin, r.m_Width - p.z / ppu + r.m_XMin};
        const float ys[4] = {p.y / ppu + r.m_YMin, border.y + r.m_YMin, r.m_Height - border.w + r.m_YMin, r.m_Height - p.w / ppu + r.m_YMin};
        const float us[4] = {outer.x, inner.x, inner.z, outer.z}, vs[4] = {outer.y, inner.y, inner.w, outer.w};
        TE::UIVertex stamp = TE::UIVertex::simpleVert;
        stamp.color = TE::Color32::FromColor(image->get_color());
        std::vector<TE::UIVertex> out;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
            {
                if (x == 1 && y == 1 && !image->get_fillCenter())
                    continue;
                const int corners[4][2] = {{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}};
                for (const auto& c : corners)
                {
                    TE::UIVertex v = stamp;
                    v.position = {xs[c[0]], ys[c[1]], 0.0f};
                    v.uv0 = {us[c[0]], vs[c[1]]};
                    out.push_back(v);
                }
            }
        return out;
    };
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::vector<::UI::UIVertex> got = Vertices();
        const std::vector<TE::UIVertex> want = expected();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE(i);
            const ::UI::UIVertex& g = got[i];
            const TE::UIVertex& w = want[i];
            EXPECT_FLOAT_EQ(g.position.x, w.position.x);
            EXPECT_FLOAT_EQ(g.position.y, w.position.y);
            EXPECT_EQ(g.position.z, 0.0f);
            EXPECT_EQ(g.normal, Vector3f(w.normal.x, w.normal.y, w.normal.z));
            EXPECT_EQ(std::vector<int>({g.color.r, g.color.g, g.color.b, g.color.a}), std::vector<int>({w.color.r, w.color.g, w.color.b, w.color.a}));
            EXPECT_FLOAT_EQ(g.uv0.x, w.uv0.x);
            EXPECT_FLOAT_EQ(g.uv0.y, w.uv0.y);
            EXPECT_EQ(g.uv1, Vector2f(w.uv1.x, w.uv1.y));
            EXPECT_EQ(std::vector<float>({g.tangent.x, g.tangent.y, g.tangent.z, g.tangent.w}),
                std::vector<float>({w.tangent.x, w.tangent.y, w.tangent.z, w.tangent.w}));
        }
    };

    check("the image's own sprite, one canvas unit per pixel");
    EXPECT_EQ(Vertices().size(), 36u);
    EXPECT_FLOAT_EQ(Vertices()[2].position.x, -84.0f);

    canvas.SetReferencePixelsPerUnit(50.0f);
    image->SetVerticesDirty();
    check("a canvas of 50 reference pixels per unit: half a unit per sprite pixel");
    EXPECT_FLOAT_EQ(Vertices()[2].position.x, -92.0f);

    image->set_color({0.2f, 0.4f, 0.6f, 0.8f});
    image->set_fillCenter(false);
    check("a colour and no centre");
    EXPECT_EQ(Vertices().size(), 32u);

    image->set_overrideSprite(other);
    check("an override of another border and scale: the scale stays the image's own sprite's");

    ASSERT_TRUE(ScriptingObjectToObjectOrNull<::Sprite>(other)->GetTexture()->Resize(128, 32));
    image->SetVerticesDirty();
    check("the override's texture resized");
    EXPECT_FLOAT_EQ(Vertices()[2].uv0.x, 4.0f / 128);

    Object::DestroyImmediate(ScriptingObjectToObjectOrNull<::Sprite>(other));
    image->SetVerticesDirty();
    check("the override destroyed: the image's own sprite again");

    TE::UIVertex changed = savedTemplate;
    changed.normal = {0.0f, 1.0f, 0.0f};
    changed.uv1 = {0.25f, 0.75f};
    changed.tangent = {0.0f, 0.0f, 1.0f, 1.0f};
    changed.position = {5.0f, 6.0f, 7.0f};
    TE::UIVertex::simpleVert = changed;
    image->SetVerticesDirty();
    check("a changed template: its normal, uv1 and tangent, never its position");
    TE::UIVertex::simpleVert = savedTemplate;

    canvas.SetPixelPerfect(true);
    Size(*m_Go, 200.4f, 100.6f);
    check("a pixel-perfect canvas");
    canvas.SetPixelPerfect(false);
    canvas.SetReferencePixelsPerUnit(100.0f);
}

// A sliced image of the library's own class with nothing to rewrite its
// vertices writes them straight into its renderer; a vertex modifier, or a
// class of its own that overrides the fill, takes the list. Both ways give
// the renderer the same vertices.
TEST_F(ImageTest, ASlicedImageGivesItsRendererTheSameVerticesWithOrWithoutAList)
{
    TE::Sprite* bordered = MakeSprite(Vector4f(16, 16, 16, 16));
    TE::Sprite* plain = MakeSprite(Vector4f(0, 0, 0, 0));
    Image* image = MakeImage(200, 100, bordered);
    image->set_type(Image::Sliced);
    image->set_color({0.2f, 0.4f, 0.6f, 0.8f});
    const std::vector<::UI::UIVertex> direct = Vertices();
    ASSERT_EQ(direct.size(), 36u);
    auto same = [](const std::vector<::UI::UIVertex>& a, const std::vector<::UI::UIVertex>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(::UI::UIVertex)) == 0);
    };

    auto* modifier = Add<TE::UI::CountingModifier>(*m_Go);
    image->SetVerticesDirty();
    EXPECT_TRUE(same(Vertices(), direct)) << "through the list, to a modifier that changes nothing";
    EXPECT_EQ(modifier->seen, 36);
    DestroyObjectChecked(ScriptingObjectToObjectOrNull<::Component>(modifier), true);
    image->set_fillCenter(false);
    EXPECT_EQ(Vertices().size(), 32u) << "straight again, without the centre";
    image->set_fillCenter(true);
    EXPECT_TRUE(same(Vertices(), direct));

    struct Row
    {
        const char* what;
        Image::Type type;
        TE::Sprite* sprite;
        size_t count;
    };
    const Row rows[] = {
        {"simple", Image::Simple, bordered, 4},
        {"sliced again: the renderer grows back", Image::Sliced, bordered, 36},
        {"a sprite without a border: the simple quad", Image::Sliced, plain, 4},
        {"no sprite: the graphic's quad", Image::Sliced, nullptr, 4},
        {"the bordered sprite again", Image::Sliced, bordered, 36},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        image->set_type(row.type);
        image->set_sprite(row.sprite);
        image->SetVerticesDirty();
        const std::vector<::UI::UIVertex> got = Vertices();
        ASSERT_EQ(got.size(), row.count);
        if (row.count == 4)
        {
            EXPECT_FLOAT_EQ(got[2].position.x, 100.0f);
        }
    }
    EXPECT_TRUE(same(Vertices(), direct));

    GameObject& lifted = MakeUI("lifted", m_Canvas);
    Size(lifted, 200, 100);
    auto* own = Add<TE::UI::LiftedImage>(lifted);
    own->set_sprite(bordered);
    own->set_type(Image::Sliced);
    own->set_color({0.2f, 0.4f, 0.6f, 0.8f});
    TE::Canvas::SendWillRenderCanvases();
    const ::UI::CanvasRenderer& r = *lifted.QueryComponentOfType<::UI::CanvasRenderer>();
    ASSERT_EQ(r.GetVertexCount(), 36);
    for (int i = 0; i < 36; ++i)
    {
        EXPECT_EQ(r.GetVertices()[i].position.z, 1.0f) << "the class's own fill ran, vertex " << i;
        EXPECT_EQ(r.GetVertices()[i].position.x, direct[i].position.x);
    }
}

TEST_F(ImageTest, TiledImagesCutTheLastTileAndNeverDrawMoreThanAHundredPerAxis)
{
    TE::Sprite* plain = MakeSprite(Vector4f(0, 0, 0, 0));
    Image* image = MakeImage(160, 64, plain);
    image->set_type(Image::Tiled);
    std::vector<::UI::UIVertex> v = Vertices();
    ASSERT_EQ(v.size(), 12u); // 64, 64 and the last 32 of a 160-wide row
    EXPECT_FLOAT_EQ(v[8].position.x, 48);
    EXPECT_FLOAT_EQ(v[10].position.x, 80);
    EXPECT_FLOAT_EQ(v[10].uv0.x, 0.5f); // cut in the same proportion
    EXPECT_FLOAT_EQ(v[2].uv0.x, 1.0f);

    // 10,000 units wide: 157 tiles would be too many; 100 of span / 100 on
    // both axes.
    Size(*m_Go, 10000, 64);
    v = Vertices();
    ASSERT_GE(v.size(), 4u * 100 * 100);
    ASSERT_LE(v.size(), 4u * 101 * 101);
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 100.0f, 1e-3);
    EXPECT_NEAR(v[1].position.y - v[0].position.y, 0.64f, 1e-3);
}

// A sprite whose left and right borders take its whole width has tiles of
// no width: over a span left as rounding noise the loops must still end,
// and over no span at all the rows keep the sprite's own tile height.
TEST_F(ImageTest, TiledImagesWithBorderOnlySpritesEnd)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->InitTexture(80, 64, kTexFormatRGBA32);
    m_Assets.push_back(texture->GetInstanceID());
    auto* native = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemTexture, kCreateObjectDefault));
    m_Assets.insert(m_Assets.begin(), native->GetInstanceID());
    ASSERT_TRUE(native->CreateSprite(texture, Rectf(0, 0, 73, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, 0, Vector4f(40, 0, 33, 0)));
    TE::Sprite* bordersOnly = Managed<TE::Sprite>(native);

    // 3 units wide: the borders shrink to 1.6438 and 1.3562, and what is
    // left between them is one ulp, a hundredth of which moves nothing.
    // A row that never ends grows the vertex list until it cannot grow.
    Image* image = MakeImage(3, 64, bordersOnly);
    image->set_type(Image::Tiled);
    for (float width : {3.0f, 6.0f, 1.5f})
    {
        Size(*m_Go, width, 64);
        LogCapture log;
        const std::vector<::UI::UIVertex> v = Vertices();
        EXPECT_TRUE(log.Messages().empty()) << width << ": " << log.Messages().front();
        EXPECT_GE(v.size(), 4u * 4) << width; // the corners at least
        EXPECT_LE(v.size(), 4u * (101 * 2 + 101 * 2 + 4 + 101 * 101)) << width;
        for (const ::UI::UIVertex& p : v)
        {
            EXPECT_GE(p.position.x, -width / 2 - 1e-4f) << width;
            EXPECT_LE(p.position.x, width / 2 + 1e-4f) << width;
        }
    }

    // Exactly no span between the borders: the side columns are cut by
    // the sprite's tile height, 64, 64 and 32, not a hundred pieces.
    Size(*m_Go, 73, 160);
    const std::vector<::UI::UIVertex> v = Vertices();
    ASSERT_EQ(v.size(), 4u * (3 * 2 + 4));
    EXPECT_FLOAT_EQ(v[1].position.y - v[0].position.y, 64);
    EXPECT_FLOAT_EQ(v[17].position.y - v[16].position.y, 32);
}

TEST_F(ImageTest, FilledImagesCutTheirQuad)
{
    TE::Sprite* plain = MakeSprite(Vector4f(0, 0, 0, 0));
    Image* image = MakeImage(100, 100, plain);
    image->set_type(Image::Filled);
    EXPECT_EQ(image->get_fillMethod(), Image::Radial360);
    image->set_fillAmount(0.0005f);
    EXPECT_EQ(Vertices().size(), 0u);
    image->set_fillAmount(0.25f);
    std::vector<::UI::UIVertex> v = Vertices();
    // Clockwise from the bottom: exactly the quadrant from the centre to
    // the lower left.
    ASSERT_EQ(v.size(), 4u);
    float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
    for (const ::UI::UIVertex& p : v)
    {
        xMin = std::min(xMin, p.position.x);
        xMax = std::max(xMax, p.position.x);
        yMin = std::min(yMin, p.position.y);
        yMax = std::max(yMax, p.position.y);
    }
    EXPECT_FLOAT_EQ(xMin, -50);
    EXPECT_NEAR(xMax, 0, 1e-4);
    EXPECT_FLOAT_EQ(yMin, -50);
    EXPECT_NEAR(yMax, 0, 1e-4);
    image->set_fillAmount(0.6f);
    EXPECT_EQ(Vertices().size(), 12u); // three pieces
    image->set_fillAmount(7.0f);
    EXPECT_EQ(image->get_fillAmount(), 1.0f);
    image->set_fillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(image->get_fillAmount(), 1.0f);

    // Horizontal from the right keeps the right part.
    image->set_fillOrigin(3);
    image->set_fillMethod(Image::Horizontal);
    EXPECT_EQ(image->get_fillOrigin(), 0); // a new method starts at origin 0
    image->set_fillOrigin(1);
    image->set_fillAmount(0.25f);
    v = Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].position.x, 25);
    EXPECT_FLOAT_EQ(v[0].uv0.x, 0.75f);
    image->set_fillOrigin(7); // outside 0..3
    EXPECT_EQ(image->get_fillOrigin(), 0);

    // Loaded fields out of their range are repaired.
    const struct
    {
        int32_t type, method, origin;
        float amount;
        int32_t wantType, wantMethod, wantOrigin;
        float wantAmount;
    } rows[] = {
        {3, 0, 2, 0.5f, 3, 0, 0, 0.5f},
        {3, 2, 3, 2.0f, 3, 2, 3, 1.0f},
        {9, 17, -1, std::numeric_limits<float>::quiet_NaN(), 9, 17, 0, 1.0f},
        {-2, 4, 4, -1.0f, -2, 4, 0, 0.0f},
    };
    for (const auto& row : rows)
    {
        image->m_Type = Image::Type(row.type);
        image->m_FillMethod = Image::FillMethod(row.method);
        image->m_FillOrigin = row.origin;
        image->m_FillAmount = row.amount;
        image->OnAfterDeserialize();
        EXPECT_EQ(int32_t(image->m_Type), row.wantType);
        EXPECT_EQ(int32_t(image->m_FillMethod), row.wantMethod);
        EXPECT_EQ(image->m_FillOrigin, row.wantOrigin);
        EXPECT_EQ(image->m_FillAmount, row.wantAmount);
    }

    // A loaded type outside the four draws nothing; a loaded fill method
    // outside the five draws the whole quad, uncut.
    image->m_Type = Image::Type(9);
    image->SetVerticesDirty();
    EXPECT_EQ(Vertices().size(), 0u);
    image->m_Type = Image::Filled;
    image->m_FillMethod = Image::FillMethod(17);
    image->m_FillAmount = 0.3f;
    image->SetVerticesDirty();
    v = Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].position.x, -50);
    EXPECT_FLOAT_EQ(v[2].position.x, 50);
    EXPECT_FLOAT_EQ(v[2].uv0.x, 1.0f);
}

TEST_F(ImageTest, TheAlphaTestReadsTheSpriteShownAndCountsAnUnreadableTextureAsAHit)
{
    TE::Sprite* unreadable = MakeSprite(Vector4f(0, 0, 0, 0), false);
    Image* image = MakeImage(100, 100, nullptr);
    // Only an override: the test maps into it.
    image->set_overrideSprite(unreadable);
    EXPECT_TRUE(image->IsRaycastLocationValid({512, 384}, nullptr)); // threshold 1: no read at all
    image->set_eventAlphaThreshold(0.5f);
    LogCapture log;
    EXPECT_TRUE(image->IsRaycastLocationValid({512, 384}, nullptr));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].rfind("Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. ", 0), 0u);
}
