// GUI elements: the element set and its pending changes, the layer's hit
// test (edges, layers, depth), and GUIText's screen rectangle and defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PointerRays.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Tools/TestMain/LogCapture.h"

using namespace texttest;

namespace
{
class GUIElements : public ::testing::Test
{
protected:
    void SetUp() override { GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320)); }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        TextMeshGenerator::Flush();
    }
    GameObject& MakeObject(const char* name, Vector3f position)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        return go;
    }
    GUILayer& MakeCamera()
    {
        GameObject& go = MakeObject("camera", Vector3f(0, 0, -10));
        std::string error;
        EXPECT_NE(AddComponentFromName(go, "Camera", &error), nullptr) << error;
        auto* layer = dynamic_cast<GUILayer*>(AddComponentFromName(go, "GUILayer", &error));
        EXPECT_NE(layer, nullptr) << error;
        return *layer;
    }
    // A text of two static letters: 20 × 12 pixels above its position.
    GUIText& MakeText(const char* name, Vector3f position, int layer = 0)
    {
        GameObject& go = MakeObject(name, position);
        go.SetLayer(layer);
        std::string error;
        auto* text = dynamic_cast<GUIText*>(AddComponentFromName(go, "GUIText", &error));
        EXPECT_NE(text, nullptr) << error;
        text->SetText("aa");
        text->SetFont(PPtr<Font>(m_Font));
        text->SetMaterial(PPtr<Material>(m_Material));
        return *text;
    }
    TextFonts m_Fonts;
    Font* m_Font = m_Fonts.MakeStatic();
    Material* m_Material = m_Fonts.Make<Material>(Material::kClassID);
    std::vector<int> m_Objects;
};
}

TEST_F(GUIElements, HitTestEdgesLayersAndDepth)
{
    GUILayer& layer = MakeCamera();
    GUIText& text = MakeText("text", Vector3f(0.5f, 0.5f, 1.0f));
    const Rectf rect = text.GetScreenRect(Rectf(0, 0, 480, 320));
    EXPECT_EQ(rect.x, 240.0f);
    EXPECT_EQ(rect.y, 148.0f);
    EXPECT_EQ(rect.width, 20.0f);
    EXPECT_EQ(rect.height, 12.0f);
    // Until a layer renders, the element is not in the set.
    EXPECT_EQ(layer.HitTest(Vector2f(245, 150)), nullptr);
    layer.Render();
    EXPECT_EQ(layer.HitTest(Vector2f(245, 150)), &text);
    // Left and bottom edges are inside, right and top edges outside.
    EXPECT_EQ(layer.HitTest(Vector2f(240, 148)), &text);
    EXPECT_EQ(layer.HitTest(Vector2f(260, 150)), nullptr);
    EXPECT_EQ(layer.HitTest(Vector2f(245, 160)), nullptr);
    // Outside the camera's view nothing is hit.
    EXPECT_EQ(layer.HitTest(Vector2f(-1, 150)), nullptr);

    // The element with the larger local z wins.
    GUIText& front = MakeText("front", Vector3f(0.5f, 0.5f, 2.0f));
    layer.Render();
    EXPECT_EQ(layer.HitTest(Vector2f(245, 150)), &front);
    // An element on layer 2 is never hit.
    GUIText& ignored = MakeText("ignored", Vector3f(0.5f, 0.5f, 5.0f), 2);
    layer.Render();
    EXPECT_EQ(layer.HitTest(Vector2f(245, 150)), &front);
    (void)ignored;
    // The camera seam reports the layer and the element's game object.
    Object* hit = nullptr;
    Camera& camera = *static_cast<Camera*>(layer.GetGameObject().QueryComponent(Camera::kClassID));
    EXPECT_TRUE(HitTestCameraGUILayer(camera, Vector3f(245, 150, 0), hit));
    EXPECT_EQ(hit, front.GetGameObjectPtr());
    // The script mouse events see it through the camera's pointer records.
    PointerCameraRay records[4];
    const PointerRayProvider provider = GetPointerRayProvider();
    ASSERT_NE(provider, nullptr);
    const int count = provider(Vector3f(245, 150, 0), records, 4);
    ASSERT_GE(count, 1);
    bool seen = false;
    for (int i = 0; i < count && i < 4; ++i)
        if (records[i].camera == &camera)
        {
            seen = true;
            EXPECT_TRUE(records[i].hasGUILayer);
            EXPECT_EQ(records[i].guiHit, front.GetGameObjectPtr());
        }
    EXPECT_TRUE(seen);
    layer.SetEnabled(false);
    EXPECT_FALSE(HitTestCameraGUILayer(camera, Vector3f(245, 150, 0), hit));
}

TEST_F(GUIElements, PendingChangesCollapseAndDestroyedElementsAreSkipped)
{
    GUILayer& layer = MakeCamera();
    layer.Render();
    const size_t before = GetGUIElementCount();
    // Enabled and disabled between two renders: never in the set.
    GUIText& text = MakeText("blink", Vector3f(0.5f, 0.5f, 0.0f));
    text.SetEnabled(false);
    text.SetEnabled(true);
    text.SetEnabled(false);
    EXPECT_EQ(GetPendingGUIElementChangeCount(), 1u);
    layer.Render();
    EXPECT_EQ(GetGUIElementCount(), before);
    // A destroyed element is skipped by the render and the hit test.
    GUIText& gone = MakeText("gone", Vector3f(0.5f, 0.5f, 0.0f));
    layer.Render();
    EXPECT_EQ(GetGUIElementCount(), before + 1);
    DestroyObjectChecked(&gone, true);
    EXPECT_EQ(layer.HitTest(Vector2f(245, 150)), nullptr);
    layer.Render();
    EXPECT_EQ(GetGUIElementCount(), before);
}

TEST_F(GUIElements, GUITextScreenRectAndDefaults)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1024, 768));
    GUIText& text = MakeText("text", Vector3f(0.5f, 0.5f, 0.0f));
    // Pixel correct at (0.5, 0.5) in 1024 × 768: anchored at (512, 384).
    Rectf rect = text.GetScreenRect(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(rect.x, 512.0f);
    EXPECT_EQ(rect.y + rect.height, 384.0f);
    // The pixel offset moves it; the lower-right anchor puts the text's
    // bottom right at the position.
    text.SetPixelOffset(Vector2f(3, -4));
    text.SetAnchor(8);
    rect = text.GetScreenRect(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(rect.x + rect.width, 515.0f);
    EXPECT_EQ(rect.y, 380.0f);
    // A font without any material still measures, silently.
    {
        text.SetMaterial(PPtr<Material>());
        LogCapture quiet;
        const Rectf measured = text.GetScreenRect(Rectf(0, 0, 1024, 768));
        EXPECT_EQ(measured, rect);
        EXPECT_EQ(quiet.Count(), 0u);
        text.SetMaterial(PPtr<Material>(m_Material));
    }
    // An empty text has an empty rectangle.
    text.SetText("");
    rect = text.GetScreenRect(Rectf(0, 0, 1024, 768));
    EXPECT_EQ(rect.width, 0.0f);
    // Without font and material and no built-in font: a message each time.
    text.SetText("x");
    text.SetFont(PPtr<Font>());
    text.SetMaterial(PPtr<Material>());
    LogCapture log;
    text.RenderGUIElement(Rectf(0, 0, 1024, 768));
    EXPECT_TRUE(log.Contains("Couldn't load default font!"));
    // A new text: pixel correct, white, rich text.
    GUIText& fresh = MakeText("fresh", Vector3f(0, 0, 0));
    EXPECT_TRUE(fresh.GetPixelCorrect());
    EXPECT_TRUE(fresh.GetRichText());
    EXPECT_EQ(fresh.GetTabSize(), 4.0f);
}

TEST_F(GUIElements, GUITextureScreenRectangles)
{
    GameObject& go = MakeObject("image", Vector3f(0.5f, 0.5f, 0.0f));
    std::string error;
    auto* image = dynamic_cast<GUITexture*>(AddComponentFromName(go, "GUITexture", &error));
    ASSERT_NE(image, nullptr) << error;
    const Rectf camera(0, 0, 480, 320);
    // Scale 1 at the centre with no inset covers the camera.
    Rectf r = image->GetScreenRect(camera);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.width, 480.0f);
    EXPECT_EQ(r.height, 320.0f);
    // Scale 0 with an inset of (-32, -32, 64, 64): 64 × 64 around the centre.
    go.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
    image->SetPixelInset(Rectf(-32, -32, 64, 64));
    r = image->GetScreenRect(camera);
    EXPECT_EQ(r.x, 208.0f);
    EXPECT_EQ(r.y, 128.0f);
    EXPECT_EQ(r.width, 64.0f);
    EXPECT_EQ(r.height, 64.0f);
    // The reset tint is half grey, half transparent.
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.5f);
}
