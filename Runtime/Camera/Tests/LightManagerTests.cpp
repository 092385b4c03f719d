// Lights as scripts make them: their settings and derived values, the
// active lights of a camera and the per-object selection of main, per-pixel,
// per-vertex and harmonics lights.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
class LightTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureCameraTestEngine();
    }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
    }

    Light& Make(const char* name, int type, Vector3f position = Vector3f(0, 0, 0), ColorRGBAf color = ColorRGBAf(1, 1, 1, 1), float range = 10.0f)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        std::string error;
        auto* light = dynamic_cast<Light*>(AddComponentFromName(go, "Light", &error));
        EXPECT_NE(light, nullptr) << error;
        light->SetType(type);
        light->SetColor(color);
        light->SetRange(range);
        return *light;
    }

    std::vector<int> m_Objects;
};

TEST_F(LightTest, SettingsAreKeptInTheirRanges)
{
    Light& light = Make("Light", Light::kSpot);
    light.SetSpotAngle(0);
    EXPECT_EQ(light.GetSpotAngle(), 1.0f);
    light.SetSpotAngle(180);
    EXPECT_EQ(light.GetSpotAngle(), 179.0f);
    light.SetIntensity(12);
    EXPECT_EQ(light.GetIntensity(), 8.0f);
    light.SetIntensity(-1);
    EXPECT_EQ(light.GetIntensity(), 0.0f);
    light.SetIntensity(std::nanf(""));
    EXPECT_EQ(light.GetIntensity(), 0.0f);
    light.SetType(Light::kPoint);
    light.SetRange(-3);
    EXPECT_EQ(light.GetRange(), 0.0f);
    EXPECT_FALSE(light.IsValidToRender());
    light.SetRange(1e-7f);
    EXPECT_TRUE(light.IsValidToRender());
    // Reset's spot trigonometry is that of 30 degrees.
    light.Reset();
    EXPECT_NEAR(light.GetCotanHalfSpotAngle(), 3.732051f, 1e-5f);
    EXPECT_NEAR(light.GetInvCosHalfSpotAngle(), 1.035276f, 1e-5f);
}

TEST(LightAttenuation, FallsToZeroAtTheRange)
{
    struct Case
    {
        float x, value;
    };
    for (const Case& c : {Case{0, 1}, Case{0.64f, 1.0f / 17}, Case{0.82f, 1.0f / 43}, Case{1, 0}, Case{1.5f, 0}})
        EXPECT_NEAR(LightAttenuateNormalized(c.x), c.value, 1e-6f) << c.x;
    EXPECT_NEAR(LightQuadAttenuation(5), 1.0f, 1e-6f);
}

TEST_F(LightTest, LightMatrixOfEachKind)
{
    Light& point = Make("Point", Light::kPoint, Vector3f(1, 2, 3), ColorRGBAf(1, 1, 1, 1), 4);
    Matrix4x4f m;
    point.GetLightMatrix(m);
    // The light's position maps to the origin, one range away to length 1.
    const Vector3f p = m.MultiplyPoint3(Vector3f(1, 2, 7));
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
    EXPECT_NEAR(p.z, 1, 1e-5f);
    // A directional light without a cookie leaves the matrix as it was.
    Light& sun = Make("Sun", Light::kDirectional);
    Matrix4x4f untouched;
    untouched.SetScale(Vector3f(7, 7, 7));
    Matrix4x4f copy = untouched;
    sun.GetLightMatrix(copy);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(copy.GetPtr()[i], untouched.GetPtr()[i]);
}

// A camera's planes and view as CullLights reads them: one plane x >= 0
// ahead of a camera at the origin looking along +z.
struct ViewFixture
{
    CullResults cull;
    ShadowCullData shadow;
    ViewFixture()
    {
        cull.scene.planes[0] = Plane(Vector3f(1, 0, 0), 0);
        cull.scene.planeCount = 1;
        cull.scene.cullingMask = ~0u;
        cull.scene.worldToClip.SetIdentity();
        shadow.position = Vector3f(0, 0, -10);
        shadow.viewDirection = Vector3f(0, 0, 1);
        shadow.shadowDistance = 0;
    }
};

const ActiveLight* Find(const ActiveLights& lights, const Light& light)
{
    for (const ActiveLight& a : lights.lights)
        if (a.light == &light)
            return &a;
    return nullptr;
}

TEST_F(LightTest, MainLightIsTheEarliestOfTheBrightestDirectionalLights)
{
    Light& first = Make("First", Light::kDirectional, Vector3f(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    Light& second = Make("Second", Light::kDirectional, Vector3f(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    Light& unimportant = Make("Unimportant", Light::kDirectional, Vector3f(), ColorRGBAf(1, 1, 1, 1));
    unimportant.SetRenderMode(Light::kRenderNotImportant);
    ViewFixture view;
    ActiveLights lights;
    CullLights(view.cull, view.shadow, lights);
    ASSERT_TRUE(lights.hasMainLight);
    ASSERT_EQ(lights.lights.size(), 3u);
    EXPECT_EQ(lights.lights[0].light, &first);
    EXPECT_EQ(lights.lights[1].light, &second);
    EXPECT_EQ(lights.lights[2].light, &unimportant);
    EXPECT_EQ(lights.directionalCount, 3);
    // Shadows weigh 16 times: the second one wins.
    second.SetShadows(1);
    CullLights(view.cull, view.shadow, lights);
    EXPECT_EQ(lights.lights[0].light, &second);
    // Only a light of weight 0 left: no main light.
    first.SetEnabled(false);
    second.SetEnabled(false);
    CullLights(view.cull, view.shadow, lights);
    EXPECT_FALSE(lights.hasMainLight);
}

TEST_F(LightTest, LocalLightsFadeOutsideTheFrustumUpToTwiceTheirRange)
{
    struct Case
    {
        float x;
        bool present;
        bool offScreen;
        float fade;
    };
    // Range 2: inside, at the range (off screen, fade 1), at 1.5 x range
    // (fade 0.5), at twice the range (dropped).
    for (const Case& c : {Case{1, true, false, 1}, Case{-2, true, true, 1}, Case{-3, true, true, 0.5f}, Case{-4, false, false, 0}})
    {
        Light& light = Make("Point", Light::kPoint, Vector3f(c.x, 0, 0), ColorRGBAf(1, 1, 1, 1), 2);
        ViewFixture view;
        ActiveLights lights;
        CullLights(view.cull, view.shadow, lights);
        const ActiveLight* a = Find(lights, light);
        ASSERT_EQ(a != nullptr, c.present) << c.x;
        if (a != nullptr)
        {
            EXPECT_EQ(a->offScreen, c.offScreen) << c.x;
            EXPECT_NEAR(a->visibilityFade, c.fade, 1e-5f) << c.x;
        }
        light.SetEnabled(false);
    }
}

// The per-object split of lights for a unit box at the origin.
struct Selection
{
    const ActiveLight* main = nullptr;
    std::vector<const Light*> add, vertex;
    float addBlend = 1, vertexBlend = 1;
    float sh0 = 0;
};

Selection Select(const ActiveLights& lights, int pixelLightCount, bool noAddPass, bool lightmapped = false)
{
    LightRendererRecord renderer;
    renderer.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    renderer.localAABB = renderer.worldAABB;
    std::vector<int> indices;
    FindLightsForRenderer(lights, renderer, lightmapped, false, indices);
    std::vector<uint8_t> buffer(8, 0);
    const size_t offset = FindForwardLightsForObject(buffer, indices.data(), int(indices.size()), lights, renderer, lightmapped, false, false,
                                                     pixelLightCount, noAddPass, ColorRGBAf(0.1f, 0.1f, 0.1f, 1));
    EXPECT_EQ(offset, 8u);
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
    EXPECT_EQ(buffer.size(), offset + block.GetByteSize());
    Selection s;
    s.main = block.mainLight;
    for (int i = 0; i < block.addLightCount; ++i)
        s.add.push_back(block.GetLights()[i]->light);
    for (int i = 0; i < block.vertexLightCount; ++i)
        s.vertex.push_back(block.GetLights()[block.addLightCount + i]->light);
    s.addBlend = block.lastAddLightBlend;
    s.vertexBlend = block.lastVertexLightBlend;
    s.sh0 = block.sh[0][0];
    return s;
}

TEST_F(LightTest, PerObjectSelectionOrderAndLimits)
{
    // Five point lights of falling brightness around the box.
    std::vector<Light*> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(&Make("Point", Light::kPoint, Vector3f(1.0f + float(i), 1, 0), ColorRGBAf(1, 1, 1, 1), 10));
    Light& sun = Make("Sun", Light::kDirectional, Vector3f(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    ViewFixture view;
    view.cull.scene.planeCount = 0;
    ActiveLights lights;
    CullLights(view.cull, view.shadow, lights);
    ASSERT_EQ(lights.lights.size(), 6u);

    // No pixel lights and no add pass: the sun is the main light, four
    // points go to the vertex slots (most important first), the fifth to
    // the harmonics.
    Selection s = Select(lights, 0, true);
    ASSERT_NE(s.main, nullptr);
    EXPECT_EQ(s.main->light, &sun);
    EXPECT_TRUE(s.add.empty());
    ASSERT_EQ(s.vertex.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.vertex[size_t(i)], points[size_t(i)]) << i;
    EXPECT_GT(s.sh0, 0.1f * 3.5449078f);

    // Two pixel lights: the two nearest points per pixel; the second one's
    // blend comes from its neighbours' importances and it is also the first
    // vertex light.
    s = Select(lights, 2, false);
    ASSERT_EQ(s.add.size(), 2u);
    EXPECT_EQ(s.add[0], points[0]);
    EXPECT_EQ(s.add[1], points[1]);
    EXPECT_LT(s.addBlend, 1.0f);
    EXPECT_GT(s.addBlend, 0.0f);
    ASSERT_GE(s.vertex.size(), 1u);
    EXPECT_EQ(s.vertex[0], points[1]);

    // An important light is per pixel even with no pixel lights; its
    // importance is 1000 above the rest, so no blend.
    points[4]->SetRenderMode(Light::kRenderImportant);
    CullLights(view.cull, view.shadow, lights);
    s = Select(lights, 0, false);
    ASSERT_EQ(s.add.size(), 1u);
    EXPECT_EQ(s.add[0], points[4]);
    EXPECT_EQ(s.addBlend, 1.0f);
    // A lightmapped object keeps only its per-pixel and main lights.
    s = Select(lights, 0, false, true);
    EXPECT_EQ(s.add.size(), 1u);
    EXPECT_TRUE(s.vertex.empty());
    EXPECT_NE(s.main, nullptr);

    // A not-important directional light is never the main light and never
    // takes a vertex slot: it goes to the harmonics.
    for (Light* p : points)
        p->SetEnabled(false);
    sun.SetRenderMode(Light::kRenderNotImportant);
    CullLights(view.cull, view.shadow, lights);
    EXPECT_FALSE(lights.hasMainLight);
    s = Select(lights, 4, false);
    EXPECT_EQ(s.main, nullptr);
    EXPECT_TRUE(s.add.empty());
    EXPECT_TRUE(s.vertex.empty());
    EXPECT_GT(s.sh0, 0.1f * 3.5449078f);
}

TEST_F(LightTest, NoLightsGiveOnlyTheAmbientTerm)
{
    ActiveLights lights;
    Selection s = Select(lights, 4, false);
    EXPECT_EQ(s.main, nullptr);
    EXPECT_TRUE(s.add.empty());
    EXPECT_TRUE(s.vertex.empty());
    EXPECT_NEAR(s.sh0, 0.1f * 3.5449078f, 1e-6f);
}

TEST_F(LightTest, TheManagerListsEnabledLightsInRegistrationOrder)
{
    Light& a = Make("A", Light::kDirectional);
    Light& b = Make("B", Light::kPoint);
    std::vector<const Light*> order;
    for (Light& l : GetLightManager().GetAllLights())
        order.push_back(&l);
    EXPECT_EQ(order, (std::vector<const Light*>{&a, &b}));
    a.SetEnabled(false);
    a.SetEnabled(true);
    order.clear();
    for (Light& l : GetLightManager().GetAllLights())
        order.push_back(&l);
    EXPECT_EQ(order, (std::vector<const Light*>{&b, &a}));
    a.SetCullingMask(~2u);
    EXPECT_EQ(GetLightManager().GetLightsOfTypeForLayer(Light::kDirectional, 1).size(), 0u);
    EXPECT_EQ(GetLightManager().GetLightsOfTypeForLayer(Light::kDirectional, 0).size(), 1u);
    EXPECT_EQ(GetLightManager().GetLightsOfTypeForLayer(Light::kDirectional, 40).size(), 0u);
}
} // namespace
