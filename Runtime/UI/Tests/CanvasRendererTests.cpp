/*
 * Checks canvas renderers, canvas groups, the rectangle hit test and pixel snapping on small
 * scenes built for each test. The fixture installs a null graphics device over the base scene and
 * puts the old capabilities back at the end. Most renderer tests follow one path: a setter marks
 * the renderer dirty, PrepareForRendering carries the change to the canvas's elements and batches,
 * and the test then reads dirty bits, elements or mesh ids. A prepare before the change under test
 * clears what the setup marked.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestScene.h"
#include "Tools/DataBuilder/UIDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

class CanvasRendererTest : public UISceneTest
{
protected:
    // The UI shaders carry fixed-function state, which a device must accept.
    void SetUp() override
    {
        UISceneTest::SetUp();
        // Saved before the flag below is changed, so that TearDown gives back the capabilities the
        // test found.
        m_SavedCaps = gGraphicsCaps;
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        gGraphicsCaps.hasFixedFunction = true;
    }
    void TearDown() override
    {
        UISceneTest::TearDown();
        // Looked up by id rather than held by pointer, so an asset that is already gone is
        // skipped. The device is removed only after the assets are destroyed.
        for (int id : m_Assets)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    Material& MakeUIMaterial()
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(GetUIDefaultShaderText());
        m_Assets.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        // Materials go to the front and shaders to the back, so TearDown destroys each material
        // before its shader. Two calls leave material 2, material 1, shader 1, shader 2.
        m_Assets.insert(m_Assets.begin(), material->GetInstanceID());
        return *material;
    }
    static float Property(int32_t materialID, const char* name)
    {
        Material* m = dynamic_cast<Material*>(Object::FindObjectByInstanceID(materialID));
        EXPECT_NE(m, nullptr) << name;
        // A missing material fails the check above and yields -1, which matches no expected value
        // in these tests, so the test goes on without reading through null.
        return m != nullptr ? m->GetFloat(FastPropertyName(name).index) : -1.0f;
    }

    std::vector<int> m_Assets;
    GraphicsCaps m_SavedCaps;
};

// With v as the material's stencil value held to 0..255, the mask copy reads v, writes the next
// value v + 1 and refers to both bits together: v = 1 gives 1, 2 and 3. At v = 255 the write mask
// 256 is cut to 0. A value of 1000 must act as 255, not as its low 8 bits, which would be 232;
// negative values and NaN act as 0.
TEST_F(CanvasRendererTest, AMaskMakesItsStencilCopiesFromItsMaterial)
{
    Material& material = MakeUIMaterial();
    // The table is driven through this property, so without it no row would mean anything.
    ASSERT_TRUE(material.HasProperty(FastPropertyName("_Stencil").index));
    struct Case
    {
        float stencil;
        float maskRead, maskWrite, ref, unmaskRead;
    };
    // The eighth nested mask (v = 127) still writes; past 255 the masks are cut to 8 bits.
    const Case cases[] = {
        {1.0f, 1.0f, 2.0f, 3.0f, 3.0f},
        {0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {127.0f, 127.0f, 128.0f, 255.0f, 255.0f},
        {255.0f, 255.0f, 0.0f, 255.0f, 255.0f},
        {1000.0f, 255.0f, 0.0f, 255.0f, 255.0f},
        {-5.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 1.0f, 1.0f},
    };
    GameObject& go = MakeUIObject("mask");
    CanvasRenderer& renderer = AddRenderer(go);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stencil);
        material.SetFloat(FastPropertyName("_Stencil").index, c.stencil);
        // The same material returns each round with another stencil value; going through null
        // makes the next call a real change of material.
        renderer.SetMaterial(nullptr, nullptr);
        renderer.SetMaterial(&material, nullptr);
        renderer.SetIsMask(true);
        ASSERT_NE(renderer.GetMaskMaterialID(), 0);
        ASSERT_NE(renderer.GetUnmaskMaterialID(), 0);
        EXPECT_FLOAT_EQ(Property(renderer.GetMaskMaterialID(), "_StencilReadMask"), c.maskRead);
        EXPECT_FLOAT_EQ(Property(renderer.GetMaskMaterialID(), "_StencilWriteMask"), c.maskWrite);
        EXPECT_FLOAT_EQ(Property(renderer.GetMaskMaterialID(), "_Stencil"), c.ref);
        EXPECT_FLOAT_EQ(Property(renderer.GetMaskMaterialID(), "_StencilOp"), 2.0f);
        EXPECT_FLOAT_EQ(Property(renderer.GetMaskMaterialID(), "_ColorMask"), 15.0f);
        // The unmask copy shares the write mask and reference with the mask copy, but its read
        // mask already includes the mask's own bit: 3 instead of 1 for v = 1.
        EXPECT_FLOAT_EQ(Property(renderer.GetUnmaskMaterialID(), "_StencilReadMask"), c.unmaskRead);
        EXPECT_FLOAT_EQ(Property(renderer.GetUnmaskMaterialID(), "_StencilWriteMask"), c.maskWrite);
        EXPECT_FLOAT_EQ(Property(renderer.GetUnmaskMaterialID(), "_Stencil"), c.ref);
        EXPECT_FLOAT_EQ(Property(renderer.GetUnmaskMaterialID(), "_StencilOp"), 1.0f);
        EXPECT_FLOAT_EQ(Property(renderer.GetUnmaskMaterialID(), "_ColorMask"), 0.0f);
        // Ends the round without copies, so the next one must make its own.
        renderer.SetIsMask(false);
        EXPECT_EQ(renderer.GetMaskMaterialID(), 0);
    }
}

TEST_F(CanvasRendererTest, AMaskWithoutAMaterialMakesItsCopiesWhenItGetsOne)
{
    GameObject& go = MakeUIObject("mask");
    CanvasRenderer& renderer = AddRenderer(go);
    // The mask flag comes first here: it is remembered while there is nothing to copy, and the
    // later SetMaterial makes the copies.
    renderer.SetIsMask(true);
    EXPECT_EQ(renderer.GetMaskMaterialID(), 0);
    Material& material = MakeUIMaterial();
    renderer.SetMaterial(&material, nullptr);
    EXPECT_NE(renderer.GetMaskMaterialID(), 0);
    // Kept before Clear, because the getter returns 0 afterwards and the id is needed to show that
    // the copy itself was destroyed.
    const int mask = renderer.GetMaskMaterialID();
    renderer.Clear();
    EXPECT_EQ(renderer.GetMaskMaterialID(), 0);
    EXPECT_EQ(Object::FindObjectByInstanceID(mask), nullptr);
}

TEST_F(CanvasRendererTest, ChangesMarkTheRendererDirtyWithItsCanvas)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    GameObject& go = MakeUIObject("image", canvas.GetGameObject().QueryTransform());
    CanvasRenderer& renderer = AddRenderer(go);
    // Uses up the marks left by creating the renderer, so the bits read below come from SetColor
    // alone.
    canvas.PrepareForRendering();
    ASSERT_EQ(renderer.GetDirtyBits(), 0);
    // The same colour twice still marks it.
    renderer.SetColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(UI::GetCanvasManager().HasDirtyEntry(canvas.GetInstanceID()));
    // Exactly two bits: 0x400, which the batch test at the end ties to a rebuild, and 0x040.
    EXPECT_EQ(renderer.GetDirtyBits(), 0x440);
    canvas.PrepareForRendering();
    EXPECT_EQ(renderer.GetDirtyBits(), 0);
    // A colour that is not finite is refused.
    LogCapture log;
    renderer.SetColor(ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1));
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(1, 1, 1, 1));
    // A refused colour must leave no mark either, and it logs once.
    EXPECT_EQ(renderer.GetDirtyBits(), 0);
    EXPECT_EQ(log.Messages().size(), 1u);
    // A negative count gives no vertices.
    renderer.SetVertices(nullptr, -3);
    EXPECT_EQ(renderer.GetVertexCount(), 0);
}

// An inactive renderer normally keeps its changes until later; Clear is the exception, and the
// next prepare must empty its element.
TEST_F(CanvasRendererTest, ClearAppliesWhileTheObjectIsInactive)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    GameObject& go = MakeUIObject("image", canvas.GetGameObject().QueryTransform());
    CanvasRenderer& renderer = AddRenderer(go);
    const std::vector<UI::UIVertex> quad = QuadVertices(Rectf(0, 0, 10, 10));
    renderer.SetVertices(quad.data(), 4);
    canvas.PrepareForRendering();
    go.Deactivate(0);
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    canvas.PrepareForRendering();
    // Waits while inactive.
    EXPECT_NE(renderer.GetDirtyBits(), 0);
    renderer.Clear();
    canvas.PrepareForRendering();
    EXPECT_EQ(renderer.GetDirtyBits(), 0);
    // The slot still resolves after Clear: the element stays in the canvas data with no vertices
    // rather than being removed.
    const UI::CanvasElement* e = canvas.GetCanvasData().ElementOf(renderer.GetSlot(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->vertexCount, 0);
}

TEST_F(CanvasRendererTest, GroupAlphaMultipliesUpTheHierarchy)
{
    GameObject& outer = MakeUIObject("outer");
    GameObject& inner = MakeUIObject("inner", outer.QueryTransform());
    GameObject& leaf = MakeUIObject("leaf", inner.QueryTransform());
    CanvasGroup& outerGroup = AddGroup(outer);
    CanvasGroup& innerGroup = AddGroup(inner);
    outerGroup.SetAlpha(0.5f);
    innerGroup.SetAlpha(0.5f);
    Transform* t = leaf.QueryTransform();
    EXPECT_FLOAT_EQ(UI::ComputeGroupAlpha(t, nullptr, 1.0f), 0.25f);
    // The last argument is a factor the product starts from: 0.5 × 0.5 × 0.5 = 0.125.
    EXPECT_FLOAT_EQ(UI::ComputeGroupAlpha(t, nullptr, 0.5f), 0.125f);
    innerGroup.SetIgnoreParentGroups(true);
    // Ignoring the parents drops the starting factor as well as the outer group: the result is the
    // inner alpha 0.5 alone, where keeping the factor would give 0.25.
    EXPECT_FLOAT_EQ(UI::ComputeGroupAlpha(t, nullptr, 0.5f), 0.5f);
    innerGroup.SetIgnoreParentGroups(false);
    innerGroup.SetEnabled(false);
    // A disabled group counts as absent, which leaves the outer 0.5.
    EXPECT_FLOAT_EQ(UI::ComputeGroupAlpha(t, nullptr, 1.0f), 0.5f);
    // Only the first group of an object counts (a file may hold two; adding
    // a second one is refused).
    auto* second = static_cast<CanvasGroup*>(Object::Produce(CanvasGroup::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Track(*second);
    second->Reset();
    second->SetAlpha(0.1f);
    outer.AttachComponent(*second);
    // Makes sure the second group really sits on the object; otherwise the next check would hold
    // without testing anything.
    ASSERT_EQ(second->GetGameObjectPtr(), &outer);
    // Counting the second group too would give 0.5 × 0.1 = 0.05.
    EXPECT_FLOAT_EQ(UI::ComputeGroupAlpha(t, nullptr, 1.0f), 0.5f);
    // The stop transform is left out.
    EXPECT_FLOAT_EQ(UI::ComputeGroupAlpha(t, outer.QueryTransform(), 1.0f), 1.0f);
}

TEST_F(CanvasRendererTest, LoadedGroupAlphaIsClampedAndANaNIsOne)
{
    GameObject& go = MakeUIObject("group");
    CanvasGroup& group = AddGroup(go);
    struct Case
    {
        float stored, loaded;
    };
    const Case cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Four bytes of alpha, three flags and one byte of padding end the data, so the alpha
        // starts 8 bytes before the end.
        ByteVector bytes = WriteObjectBytes(group);
        // The alpha follows the behaviour's enabled byte (padded to 4) and
        // precedes the three flags and their padding.
        std::memcpy(bytes.data() + bytes.size() - 8, &c.stored, sizeof(float));
        ReadObjectBytes(group, bytes);
        group.CheckConsistency();
        EXPECT_FLOAT_EQ(group.GetAlpha(), c.loaded);
    }
    LogCapture log;
    // The setter treats NaN differently from loading: it refuses the value with one log and keeps
    // the 1 left by the last row.
    group.SetAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(group.GetAlpha(), 1.0f);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(CanvasRendererTest, GroupChangesReachTheHierarchyOnlyWhileActive)
{
    GameObject& parent = MakeUIObject("parent");
    MakeUIObject("child", parent.QueryTransform());
    CanvasGroup& group = AddGroup(parent);
    // Drops whatever the setup sent, so only the messages of the next change are compared.
    UIProbeMessages().clear();
    group.SetEnabled(false);
    // The order matters too: the group's own object is told before its child.
    EXPECT_EQ(UIProbeMessages(), (std::vector<std::string>{"parent:OnCanvasGroupChanged", "child:OnCanvasGroupChanged"}));
    parent.Deactivate(0);
    // Cleared after the deactivation, so that only what SetEnabled sends to an inactive hierarchy
    // is seen.
    UIProbeMessages().clear();
    group.SetEnabled(true);
    EXPECT_TRUE(UIProbeMessages().empty());
}

TEST_F(CanvasRendererTest, TheRectHitTestCountsTheBorderAsInside)
{
    GameObject& go = MakeUIObject("rect");
    // A pivot at the corner makes the rectangle run from (0, 0) to (100, 50), and without a camera
    // these are screen pixels.
    Rect(go).SetPivot(Vector2f(0.0f, 0.0f));
    Rect(go).SetSizeDelta(Vector2f(100.0f, 50.0f));
    UI::RectTransform* rect = &Rect(go);
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // Points exactly on the right side, the top side and a corner are inside; 0.01 beyond a side
    // is already outside.
    const Case cases[] = {{{100.0f, 25.0f}, true}, {{100.5f, 25.0f}, false}, {{0.0f, 0.0f}, true}, {{50.0f, 50.0f}, true},
        {{50.0f, 50.01f}, false}, {{-0.01f, 10.0f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(UI::RectangleContainsScreenPoint(c.point, rect, nullptr), c.inside) << c.point.x << ", " << c.point.y;
    EXPECT_TRUE(UI::RectangleContainsScreenPoint(Vector2f(-1000.0f, 0.0f), nullptr, nullptr));
}

TEST_F(CanvasRendererTest, SnappingRoundsToTheCanvasPixels)
{
    Canvas& canvas = MakeCanvas("overlay", Canvas::kScreenSpaceOverlay);
    // What the frame's first UI step does.
    UI::CanvasManager::UpdateCanvasRects();
    // The snapping grid starts at this corner, so the canvas rect must be up to date before any
    // point is snapped.
    ASSERT_FLOAT_EQ(canvas.GetRectTransform()->GetRect().x, -320.0f);
    GameObject& element = MakeUIObject("element", canvas.GetGameObject().QueryTransform());
    Transform* t = element.QueryTransform();
    struct Case
    {
        float x, snapped;
    };
    // Halves go up and negative values follow the same floor: -0.49 gives floor(320.01) = 320 and
    // so 0, -0.51 gives floor(319.99) = 319 and so -1.
    const Case cases[] = {{10.4f, 10.0f}, {10.5f, 11.0f}, {-0.49f, 0.0f}, {-0.51f, -1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(UI::PixelAdjustPoint(Vector2f(c.x, 0.0f), t, &canvas).x, c.snapped) << c.x;

    // A parent at 0.3 shifts its child by -0.3 before snapping.
    GameObject& parent = MakeUIObject("parent", canvas.GetGameObject().QueryTransform());
    Rect(parent).SetAnchoredPosition(Vector2f(0.3f, 0.0f));
    GameObject& child = MakeUIObject("child", parent.QueryTransform());
    const Vector3f offset = UI::PixelAdjustOffset(*child.QueryTransform(), *canvas.GetRectTransform(), 1.0f);
    EXPECT_NEAR(offset.x, -0.3f, 1e-5f);
    // The offset stays in the result: 0 becomes -0.3 in the child, which is canvas x 0 and already
    // on a pixel, and going back gives -0.3 again.
    EXPECT_NEAR(UI::PixelAdjustPoint(Vector2f(0.0f, 0.0f), child.QueryTransform(), &canvas).x, -0.3f, 1e-4f);

    // World space and a singular element matrix leave the point as it is.
    Rect(element).SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(10.4f, 3.3f), t, &canvas), Vector2f(10.4f, 3.3f));
    canvas.SetRenderMode(Canvas::kWorldSpace);
    // The child is used because the element's zero scale would already stop the snapping. Its
    // matrix can be inverted, so here the render mode alone keeps 10.4 from moving.
    EXPECT_EQ(UI::PixelAdjustPoint(Vector2f(10.4f, 0.0f), child.QueryTransform(), &canvas), Vector2f(10.4f, 0.0f));
    EXPECT_EQ(UI::PixelAdjustRect(nullptr, &canvas), Rectf());
}

namespace
{
// A null device that says it is ES 2.0.
class ES2NullDevice : public NullGfxDevice
{
public:
    // Changes just the renderer id; all other behaviour is the null device's.
    ES2NullDevice() { m_Renderer = kGfxRendererOpenGLES20; }
};
} // namespace

TEST_F(CanvasRendererTest, WithoutStencilBitsAMaskDrawsPlainAndDoesNotClip)
{
    Material& material = MakeUIMaterial();
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    GameObject& go = MakeUIObject("mask", canvas.GetGameObject().QueryTransform());
    CanvasRenderer& mask = AddRenderer(go);
    mask.SetMaterial(&material, nullptr);
    // The mask is set up while the first device is in place, so the outcome below depends on the
    // check made when the canvas is prepared.
    mask.SetIsMask(true);
    SetGfxDevice(TEVLO_NEW(ES2NullDevice, kMemGfxDevice)());
    gGraphicsCaps.hasFixedFunction = true;
    gGraphicsCaps.hasPackedDepthStencil = false;
    EXPECT_FALSE(UI::SurfaceHasStencil());
    canvas.PrepareForRendering();
    // Slot 0 holds the renderer's own element and slot 1 the one that undoes the mask.
    const UI::CanvasElement* own = canvas.GetCanvasData().ElementOf(mask.GetSlot(0));
    const UI::CanvasElement* unmask = canvas.GetCanvasData().ElementOf(mask.GetSlot(1));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(unmask, nullptr);
    EXPECT_EQ(own->material, material.GetInstanceID());
    // Material 0 keeps the unmask element out of the batches, while the mask's own element uses
    // the plain material instead of its stencil copy.
    EXPECT_EQ(unmask->material, 0);
    gGraphicsCaps.hasPackedDepthStencil = true;
    EXPECT_TRUE(UI::SurfaceHasStencil());
    // Taking the material off and putting it back gives the next prepare a change to apply under
    // the new capability.
    mask.SetMaterial(nullptr, nullptr);
    mask.SetMaterial(&material, nullptr);
    canvas.PrepareForRendering();
    EXPECT_EQ(canvas.GetCanvasData().ElementOf(mask.GetSlot(0))->material, mask.GetMaskMaterialID());
}

TEST_F(CanvasRendererTest, AMissingUIShaderLogsOnceAndGivesNoMaterial)
{
    // The test engine has no script mapper and so no shader of that name.
    LogCapture log;
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), nullptr);
    EXPECT_EQ(UI::GetDefaultCanvasMaterial(), nullptr);
    EXPECT_EQ(UI::GetDefaultCanvasTextMaterial(), nullptr);
    // Three calls but two messages: one for each shader name, with the repeated call staying
    // silent.
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_TRUE(log.Contains("\"UI/Default\""));
    EXPECT_TRUE(log.Contains("\"UI/Default Font\""));
}

TEST_F(CanvasRendererTest, MovingTheCanvasKeepsTheBatchesAndMovingAnElementRebuildsThem)
{
    Material& material = MakeUIMaterial();
    Canvas& canvas = MakeCanvas("world", Canvas::kWorldSpace);
    GameObject& go = MakeUIObject("image", canvas.GetGameObject().QueryTransform());
    CanvasRenderer& renderer = AddRenderer(go);
    const std::vector<UI::UIVertex> quad = QuadVertices(Rectf(0, 0, 10, 10));
    renderer.SetVertices(quad.data(), 4);
    renderer.SetMaterial(&material, nullptr);
    ASSERT_TRUE(canvas.PrepareForRendering());
    // Fetches the mesh anew on each call, since a rebuild destroys the old mesh and makes another;
    // a changed id is therefore the sign of a rebuild.
    auto meshID = [&] { return canvas.GetBatches().at(0).mesh->GetInstanceID(); };
    const int first = meshID();

    canvas.GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // Only the matrix and the rect, without the bit that rebuilds the batches.
    EXPECT_EQ(renderer.GetDirtyBits(), 0x003);
    canvas.PrepareForRendering();
    // The same mesh is still in use, so moving the whole canvas costs no rebuild.
    EXPECT_EQ(meshID(), first);

    Rect(go).SetAnchoredPosition(Vector2f(3.0f, 0.0f));
    // Other bits may be set as well, so only these three are tested; 0x400 is the one the canvas
    // move left out.
    EXPECT_EQ(renderer.GetDirtyBits() & 0x403, 0x403);
    canvas.PrepareForRendering();
    EXPECT_NE(meshID(), first);
}
