// Masks and their stencil copies, the raw image's quad and the vertex
// effects, through real components and materials of the "UI/Default"
// shader the data builder writes.
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Libraries/UI/Masking.h"
#include "Libraries/UI/RawImage.h"
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/VertexEffects.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/DataBuilder/UIDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace TevloEngine::UI
{
// The graphics of these tests: an image of the library's maskable base.
struct PlainMaskable : MaskableGraphic
{
};
} // namespace TevloEngine::UI

// Has to run before a test adds a PlainMaskable, and after MaskableGraphic is registered, because
// the base class slot is read at the moment of this call.
void RegisterMaskingTestClasses(ScriptImage* image)
{
    using namespace TevloEngine::UI;
    ScriptClassBuilder<PlainMaskable>(image, "UITests", "PlainMaskable", ScriptClassSlot<MaskableGraphic>::klass);
}

namespace
{
namespace TE = TevloEngine;
using TE::UI::Mask;
using TE::UI::PlainMaskable;
using TE::UI::StencilMaterial;

// Runs the tests on a null device with fixed function switched on, and keeps the instance ids of
// the native assets they create so that TearDown can destroy them.
class MaskingTest : public UILibraryTest
{
protected:
    // The UI shaders carry fixed-function state, which a device must accept.
    void SetUp() override
    {
        // The caps are copied before the device and the flag change, so TearDown can put back the
        // values found here.
        m_SavedCaps = gGraphicsCaps;
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        gGraphicsCaps.hasFixedFunction = true;
    }
    void TearDown() override
    {
        // The order matters: the base class cleans up while the materials and shaders still exist,
        // then the assets go, and the device they were created under goes last.
        UILibraryTest::TearDown();
        // Ids are stored instead of pointers, so an asset that is already gone looks up as null
        // and is skipped.
        for (int id : m_Assets)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    TE::Material* MakeUIMaterial()
    {
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(GetUIDefaultShaderText());
        m_Assets.push_back(shader->GetInstanceID());
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        // Materials go to the front and shaders to the back, so each material is destroyed before
        // the shader it uses. Two calls leave material 2, material 1, shader 1, shader 2.
        m_Assets.insert(m_Assets.begin(), material->GetInstanceID());
        return Managed<TE::Material>(material);
    }
    template<class T>
    T* AddGraphic(GameObject& go, TE::Material* material)
    {
        T* g = Add<T>(go);
        g->set_material(material);
        return g;
    }
    // Returns -1 when there is no native material. No test expects -1, so a missing material shows
    // up as a failed comparison and not as a crash.
    static float Property(TE::Material* m, const char* name)
    {
        auto* native = ScriptingObjectToObjectOrNull<::Material>(m);
        return native != nullptr ? native->GetFloat(FastPropertyName(name).index) : -1.0f;
    }
    static ::UI::CanvasRenderer& Renderer(GameObject& go) { return *go.QueryComponentOfType<::UI::CanvasRenderer>(); }
    // Returns a copy, so a vector taken earlier stays valid when a later update rebuilds the
    // renderer's vertices.
    static std::vector<::UI::UIVertex> Vertices(GameObject& go)
    {
        const ::UI::CanvasRenderer& r = Renderer(go);
        return std::vector<::UI::UIVertex>(r.GetVertices(), r.GetVertices() + r.GetVertexCount());
    }
    // Vertices are rebuilt inside this call, so a test that changes a graphic must call it before
    // reading them. The material getters are read without it.
    static void Update() { TE::Canvas::SendWillRenderCanvases(); }

    std::vector<int> m_Assets;
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(MaskingTest, NestedMasksSetTheStencilReferenceOfTheirChildren)
{
    TE::Material* material = MakeUIMaterial();
    GameObject& canvas = MakeUI("canvas");
    AddNative(canvas, "Canvas");
    // Nine nested masks, each with its graphic; a maskable graphic under each.
    GameObject* parent = &canvas;
    std::vector<PlainMaskable*> children;
    // Each mask object becomes the parent of the next, so the child made at depth n sits under
    // exactly n masks, beside mask n + 1.
    for (int depth = 1; depth <= 9; ++depth)
    {
        GameObject& maskObject = MakeUI(("mask " + std::to_string(depth)).c_str(), parent);
        AddGraphic<PlainMaskable>(maskObject, material);
        Add<Mask>(maskObject);
        GameObject& child = MakeUI(("child " + std::to_string(depth)).c_str(), &maskObject);
        children.push_back(AddGraphic<PlainMaskable>(child, material));
        parent = &maskObject;
    }
    // Under n masks the reference has the lowest n bits set, (1 << n) - 1: depth 3 gives 7 and
    // depth 8 gives 255. Eight bits are then full, so depth 9 stays at 255.
    const float refs[] = {1, 3, 7, 15, 31, 63, 127, 255, 255};
    for (size_t i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE(i + 1);
        TE::Material* m = children[i]->get_material();
        // The child must receive a copy; writing the stencil values into the shared material would
        // change every graphic that uses it.
        ASSERT_NE(m, material);
        EXPECT_EQ(Property(m, "_Stencil"), refs[i]);
        EXPECT_EQ(Property(m, "_StencilComp"), 3.0f); // equal
    }
    // The eighth and the ninth share one copy.
    EXPECT_EQ(children[7]->get_material(), children[8]->get_material());
    // Nine depths give eight different references over one base material. The count is static and
    // covers the whole cache, so entries left behind by another test would make this fail.
    EXPECT_EQ(StencilMaterial::EntryCount(), 8);
}

// Add hands out one copy per material and reference and counts its users, so two Adds need two
// Removes before the copy goes away.
TEST_F(MaskingTest, StencilCopiesAreSharedAndDestroyedAtTheLastRemove)
{
    TE::Material* material = MakeUIMaterial();
    TE::Material* a = StencilMaterial::Add(material, 1);
    TE::Material* b = StencilMaterial::Add(material, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ScriptStringToUtf8(a->get_name()), RtString("Stencil 1 (") + ScriptStringToUtf8(material->get_name()) + ")");
    // A reference of 0 or a null material gives null, so there is nothing to hand back with
    // Remove.
    EXPECT_EQ(StencilMaterial::Add(material, 0), nullptr);
    EXPECT_EQ(StencilMaterial::Add(nullptr, 1), nullptr);
    // Taken after the rejected Adds, so the checks below measure only what Remove changes.
    const int before = StencilMaterial::EntryCount();
    StencilMaterial::Remove(a);
    // One user is left after the first Remove, so the native copy must still be alive.
    EXPECT_TRUE(TE::Object::op_Implicit(a));
    StencilMaterial::Remove(b);
    EXPECT_EQ(StencilMaterial::EntryCount(), before - 1);
    ScriptingObjectToObjectOrNull<::Material>(material); // still alive
    StencilMaterial::Remove(b); // not cached any more: nothing
    EXPECT_EQ(StencilMaterial::EntryCount(), before - 1);
}

// The mask's effect on its own graphic is read from the rendering material, and its effect on the
// child from get_material. Both are fetched again after each change, because a change can switch
// to a different material object.
TEST_F(MaskingTest, AMaskMarksItsRendererAndShowMaskGraphicSetsTheColourMask)
{
    TE::Material* material = MakeUIMaterial();
    GameObject& canvas = MakeUI("canvas");
    AddNative(canvas, "Canvas");
    GameObject& maskObject = MakeUI("mask", &canvas);
    PlainMaskable* maskGraphic = AddGraphic<PlainMaskable>(maskObject, material);
    Mask* mask = Add<Mask>(maskObject);
    GameObject& child = MakeUI("child", &maskObject);
    PlainMaskable* clipped = AddGraphic<PlainMaskable>(child, material);
    EXPECT_TRUE(Renderer(maskObject).GetIsMask());
    EXPECT_TRUE(mask->MaskEnabled());
    TE::Material* shown = maskGraphic->get_materialForRendering();
    // 15 sets all four channel bits, so the mask's graphic is visible; with 0, further down, it
    // writes no colour.
    EXPECT_EQ(Property(shown, "_ColorMask"), 15.0f);
    mask->set_showMaskGraphic(false);
    EXPECT_EQ(Property(maskGraphic->get_materialForRendering(), "_ColorMask"), 0.0f);
    EXPECT_EQ(Property(clipped->get_material(), "_Stencil"), 1.0f);

    // A disabled mask still includes the child, adds no depth: plain material.
    mask->set_enabled(false);
    EXPECT_FALSE(Renderer(maskObject).GetIsMask());
    EXPECT_EQ(clipped->get_material(), material);
    EXPECT_TRUE(clipped->m_IncludeForMasking);
    mask->set_enabled(true);
    EXPECT_NE(clipped->get_material(), material);
    // A child that is not maskable ignores every mask.
    clipped->set_maskable(false);
    EXPECT_EQ(clipped->get_material(), material);
}

// The quad covers the share of the rect that the shown texels take of their size rounded up to
// even numbers. The rect is 204 by 64 around the origin, so its near corner is at (-102, -32).
TEST_F(MaskingTest, RawImageSpansItsTextureAndNeverDividesZeroByZero)
{
    GameObject& canvas = MakeUI("canvas");
    AddNative(canvas, "Canvas");
    GameObject& go = MakeUI("raw", &canvas);
    Size(go, 204, 64);
    TE::UI::RawImage* raw = Add<TE::UI::RawImage>(go);
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->InitTexture(101, 64, kTexFormatRGBA32);
    m_Assets.push_back(texture->GetInstanceID());
    raw->set_texture(Managed<TE::Texture>(texture));
    // First case: 101 texels round up to 102, so the quad is 204 × 101 / 102 = 202 wide and ends
    // at -102 + 202 = 100. The height of 64 is already even and fills the rect. In the second case
    // the same ratio would be 0 / 0, which is why it needs its own rule.
    struct Case
    {
        TE::Rect uv;
        float right, top; // the quad's far corner, the rect's centre at 0
    } cases[] = {
        {{0, 0, 1, 1}, -102 + 204 * 101.0f / 102.0f, 32},  // odd width: 101/102 of it
        {{0, 0, 0, 1}, 102, 32},                          // a native width of 0 spans the whole rect
        {{0, 0, 2, 0.5f}, 102, 32},                       // 202 by 32: both even
    };
    for (const Case& c : cases)
    {
        raw->set_uvRect(c.uv);
        Update();
        const std::vector<::UI::UIVertex> v = Vertices(go);
        // Stops here on a wrong count, since the checks below index into the quad. Vertex 0 is the
        // near corner, vertex 2 the far one, and vertex 1 carries the top texture coordinate.
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].position.x, -102);
        EXPECT_FLOAT_EQ(v[0].position.y, -32);
        EXPECT_NEAR(v[2].position.x, c.right, 1e-3);
        EXPECT_FLOAT_EQ(v[2].position.y, c.top);
        EXPECT_FLOAT_EQ(v[2].uv0.x, c.uv.m_XMin + c.uv.m_Width);
        EXPECT_FLOAT_EQ(v[1].uv0.y, c.uv.m_YMin + c.uv.m_Height);
        for (const ::UI::UIVertex& p : v)
            EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
    }
    // The native size follows the uv rect, and the last case left it at 2 by 0.5, which stands for
    // 202 by 32 texels. The full rect brings back 101 by 64, this time without rounding to even.
    raw->set_uvRect({0, 0, 1, 1});
    raw->SetNativeSize();
    EXPECT_EQ(Rect(go).GetSizeDelta(), Vector2f(101, 64));
    // The size delta equals the real size only while both anchors coincide.
    EXPECT_EQ(Rect(go).GetAnchorMax(), Rect(go).GetAnchorMin());
}

// Effect copies come before the original quad in the vertex list, so the original is drawn over
// them. The 10 by 10 rect puts the corners at -5 and 5.
TEST_F(MaskingTest, ShadowAndOutlineCopyTheQuadBehindIt)
{
    GameObject& canvas = MakeUI("canvas");
    AddNative(canvas, "Canvas");
    GameObject& go = MakeUI("shadowed", &canvas);
    Size(go, 10, 10);
    PlainMaskable* g = Add<PlainMaskable>(go);
    g->set_color({1, 1, 1, 100.0f / 255.0f});
    TE::UI::Shadow* shadow = Add<TE::UI::Shadow>(go);
    shadow->set_effectColor({0, 0, 0, 128.0f / 255.0f});
    // Each axis is clamped on its own to the range -600 to 600, keeping its sign.
    shadow->set_effectDistance({1000, -2000});
    EXPECT_FLOAT_EQ(shadow->get_effectDistance().x, 600);
    EXPECT_FLOAT_EQ(shadow->get_effectDistance().y, -600);
    shadow->set_effectDistance({std::numeric_limits<float>::quiet_NaN(), 1});
    EXPECT_FLOAT_EQ(shadow->get_effectDistance().x, 600); // refused
    shadow->set_effectDistance({2, -3});
    Update();
    std::vector<::UI::UIVertex> v = Vertices(go);
    // Two quads: the shadow in vertices 0 to 3, the untouched original in 4 to 7.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[0].position.x, -5 + 2);
    EXPECT_FLOAT_EQ(v[0].position.y, -5 - 3);
    EXPECT_EQ(v[0].color.a, 50); // 128 × 100 / 255, truncated
    EXPECT_FLOAT_EQ(v[4].position.x, -5);
    EXPECT_EQ(v[4].color.a, 100);
    // A distance loaded as NaN draws with the default.
    shadow->m_EffectDistance = {std::numeric_limits<float>::quiet_NaN(), 0};
    // The field was written directly, past the setter that refuses NaN, so the graphic must be
    // marked dirty by hand or the update would keep the old vertices.
    g->SetVerticesDirty();
    Update();
    EXPECT_FLOAT_EQ(Vertices(go)[0].position.x, -5 + 1);

    // With the shadow off only the plain quad is left, so the outline's copies can be counted from
    // four vertices.
    shadow->set_enabled(false);
    Update();
    EXPECT_EQ(Vertices(go).size(), 4u);
    TE::UI::Outline* outline = Add<TE::UI::Outline>(go);
    outline->set_effectDistance({1, 2});
    Update();
    v = Vertices(go);
    // Four offset copies and the original make five quads of four vertices.
    ASSERT_EQ(v.size(), 20u);
    const float offsets[4][2] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}};
    // Vertex pass * 4 is the near corner of each copy: pass 2 reads vertex 8 and expects (-5 - 1,
    // -5 + 2) = (-6, -3).
    for (int pass = 0; pass < 4; ++pass)
    {
        EXPECT_FLOAT_EQ(v[size_t(pass * 4)].position.x, -5 + offsets[pass][0]) << pass;
        EXPECT_FLOAT_EQ(v[size_t(pass * 4)].position.y, -5 + offsets[pass][1]) << pass;
    }
    // The original fills vertices 16 to 19 and keeps its place and its alpha of 100.
    EXPECT_FLOAT_EQ(v[16].position.x, -5);
    EXPECT_FLOAT_EQ(v[18].position.y, 5);
    EXPECT_EQ(v[16].color.a, 100);

    // Works on the outline's output, copies included: vertex 0 must carry its shifted y of -3 in
    // uv1, not the -5 of the quad it was copied from.
    Add<TE::UI::PositionAsUV1>(go);
    Update();
    v = Vertices(go);
    EXPECT_FLOAT_EQ(v[18].uv1.x, v[18].position.x);
    EXPECT_FLOAT_EQ(v[0].uv1.y, v[0].position.y);
}

// A mask over a material whose shader has no colour mask warns, naming the
// material by its text form (name and class), on its material's object.
TEST_F(MaskingTest, AMaskOverAMaterialWithoutAColourMaskNamesItsTextForm)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    // The shader declares _Stencil but no _ColorMask, so the colour mask is the property the mask
    // finds missing. The assert stops the test if this text does not parse.
    ASSERT_TRUE(shader->SetScriptText("Shader \"Plain\" { Properties { _Stencil (\"Stencil\", Float) = 0 } SubShader { Pass { } } }"));
    m_Assets.push_back(shader->GetInstanceID());
    ::Material* native = ::Material::CreateMaterial(shader, 0);
    native->SetName("plain");
    m_Assets.insert(m_Assets.begin(), native->GetInstanceID());
    TE::Material* material = Managed<TE::Material>(native);
    GameObject& canvas = MakeUI("canvas");
    AddNative(canvas, "Canvas");
    GameObject& maskObject = MakeUI("mask", &canvas);
    PlainMaskable* maskGraphic = AddGraphic<PlainMaskable>(maskObject, material);
    Add<Mask>(maskObject);
    // Capturing starts after the setup, so the message has to come from the getter call below.
    LogCapture log;
    maskGraphic->get_materialForRendering();
    std::string all;
    // The joined text serves only to show what was logged when the check fails.
    for (const std::string& m : log.Messages())
        all += m + "\n";
    EXPECT_TRUE(log.Contains("Material plain (TevloEngine.Material) doesn't have color mask")) << all;
}
