// Text over the engine's text generator and real fonts: the settings
// record's load clamps, pixels per unit, the aligned corner's snapping, and
// every text of a dynamic font following a growth of its glyph texture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/Text.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace TevloEngine::UI
{
// A text that counts its geometry updates, and can destroy another
// object the first time its geometry is updated.
struct CountingText : Text
{
    int32_t updates;
    int32_t doomedID;
    void UpdateGeometry()
    {
        ++updates;
        if (doomedID != 0)
        {
            const int32_t id = doomedID;
            doomedID = 0;
            if (::Object* o = ::Object::FindObjectByInstanceID(id))
                DestroyObjectChecked(o, true);
        }
        Text::UpdateGeometry();
    }
};
} // namespace TevloEngine::UI

void RegisterTextTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<CountingText>(image, "UITests", "CountingText", ScriptClassSlot<Text>::klass)
        .Field("updates", &CountingText::updates)
        .Field("doomedID", &CountingText::doomedID)
        .Method<&CountingText::UpdateGeometry>("UpdateGeometry", kScriptMethodFamily | kScriptMethodVirtual);
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::CountingText;
using TE::UI::Text;

class TextTest : public UILibraryTest
{
protected:
    void SetUp() override
    {
        m_Canvas = &MakeUI("canvas");
        AddNative(*m_Canvas, "Canvas");
    }
    CountingText* MakeText(const char* name, ::Font* font, const char* text, float w = 300, float h = 100)
    {
        GameObject& go = MakeUI(name, m_Canvas);
        Size(go, w, h);
        auto* t = Add<CountingText>(go);
        t->set_font(Managed<TE::Font>(font));
        t->set_text(ScriptStringNew(text));
        return t;
    }
    static std::vector<::UI::UIVertex> Vertices(Text* t)
    {
        auto* go = ScriptingObjectToObjectOrNull<GameObject>(t->get_gameObject());
        const ::UI::CanvasRenderer& r = *go->QueryComponentOfType<::UI::CanvasRenderer>();
        return std::vector<::UI::UIVertex>(r.GetVertices(), r.GetVertices() + r.GetVertexCount());
    }
    static void Update() { TE::Canvas::SendWillRenderCanvases(); }

    texttest::TextFonts m_Fonts;
    GameObject* m_Canvas = nullptr;
};
} // namespace

TEST_F(TextTest, LoadedSizesClampAndAFixedFontScalesByItsOwnSize)
{
    TE::UI::FontData d = TE::UI::FontData::get_defaultFontData();
    EXPECT_EQ(d.m_FontSize, 14);
    d.m_FontSize = 500;
    d.m_MinSize = -3;
    d.m_MaxSize = 300;
    d.OnAfterDeserialize();
    EXPECT_EQ(d.m_FontSize, 300);
    EXPECT_EQ(d.m_MinSize, 0);
    EXPECT_EQ(d.m_MaxSize, 300);

    // A fixed font of size 10 asked for 5: two pixels per unit, positions halved.
    ::Font* fixed = m_Fonts.MakeStatic();
    CountingText* t = MakeText("fixed", fixed, "ab");
    t->set_fontSize(5);
    EXPECT_FLOAT_EQ(t->get_pixelsPerUnit(), 2.0f);
    Update();
    std::vector<::UI::UIVertex> v = Vertices(t);
    // Every vertex the generator made, scaled back to rect units.
    ASSERT_EQ(v.size(), size_t(t->get_cachedTextGenerator()->get_verts()->_size));
    ASSERT_GE(v.size(), 8u);
    const float width = v[2].position.x - v[0].position.x;
    EXPECT_FLOAT_EQ(width, texttest::kLetter / 2);
    // An anchor outside the enumeration pivots at (0, 0).
    EXPECT_EQ(Text::GetTextAnchorPivot(TE::TextAnchor(42)).x, 0.0f);
    EXPECT_EQ(Text::GetTextAnchorPivot(TE::TextAnchor(8)).x, 1.0f);
    // Setting none stores the empty string; the same text marks nothing.
    t->set_text(nullptr);
    EXPECT_EQ(ScriptStringLength(t->get_text()), 0);
    EXPECT_NE(t->get_text(), nullptr);
}

// Only loading clamps the sizes: a script's sizes above the load range reach
// the generator and the fixed font's scale as set.
TEST_F(TextTest, ScriptSetSizesAboveTheLoadRangeAreUsedAsSet)
{
    CountingText* fixed = MakeText("fixed", m_Fonts.MakeStatic(), "ab");
    fixed->set_fontSize(500);
    EXPECT_FLOAT_EQ(fixed->get_pixelsPerUnit(), 10.0f / 500.0f);
    CountingText* dynamic = MakeText("dynamic", m_Fonts.MakeDynamic(16, 1, 2), "ab");
    dynamic->set_fontSize(400);
    dynamic->set_resizeTextMinSize(320);
    dynamic->set_resizeTextMaxSize(350);
    const TE::TextGenerationSettings s = dynamic->GetGenerationSettings(TE::Vector2{100, 100});
    EXPECT_EQ(s.fontSize, 400);
    EXPECT_EQ(s.resizeTextMinSize, 320);
    EXPECT_EQ(s.resizeTextMaxSize, 350);
}

// A destroyed font counts as none: setting none over it changes nothing.
TEST_F(TextTest, SettingNoneOverADestroyedFontMarksNothing)
{
    ::Font* font = m_Fonts.MakeStatic();
    CountingText* t = MakeText("text", font, "ab");
    Update();
    m_Fonts.made.erase(std::find(m_Fonts.made.begin(), m_Fonts.made.end(), font));
    DestroyObjectChecked(font, true);
    Update();
    const int32_t updates = t->updates;
    t->set_font(nullptr);
    Update();
    EXPECT_EQ(t->updates, updates);
}

TEST_F(TextTest, EveryTextOfADynamicFontFollowsItsGrownTexture)
{
    ::Font* font = m_Fonts.MakeDynamic(16);
    CountingText* a = MakeText("a", font, "ab");
    CountingText* b = MakeText("b", font, "cd");
    CountingText* c = MakeText("c", font, "ef");
    Update();
    const size_t bCount = Vertices(b).size();
    ASSERT_GE(bCount, 8u);
    const int aBefore = a->updates, bBefore = b->updates;
    // Told from the font's callback, `b` destroys `c`, which the same walk
    // over the font's texts then meets destroyed.
    b->doomedID = ScriptingObjectToObjectOrNull<GameObject>(c->get_gameObject())->GetInstanceID();
    // Many new characters at a large size make the glyph texture grow and rebuild.
    a->set_fontSize(150);
    std::string many;
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        many += ch;
    for (char ch = '0'; ch <= '9'; ++ch)
        many += ch;
    a->set_text(ScriptStringNew((many + many + "!?#%&").c_str()));
    Update();
    EXPECT_GT(a->updates, aBefore);
    // `b` regenerated once, and its UVs lie inside the new texture.
    EXPECT_EQ(b->updates, bBefore + 1);
    for (const ::UI::UIVertex& v : Vertices(b))
    {
        EXPECT_GE(v.uv0.x, 0.0f);
        EXPECT_LE(v.uv0.x, 1.0f);
        EXPECT_GE(v.uv0.y, 0.0f);
        EXPECT_LE(v.uv0.y, 1.0f);
    }
    EXPECT_EQ(Vertices(b).size(), bCount);
    EXPECT_EQ(b->doomedID, 0); // it did destroy `c`
}
