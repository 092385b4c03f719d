// Halos: the manager's handles, the strip of discs and their fade near the
// camera, and the entries of halo components and of lights that draw one.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
// Each test runs against its own HaloManager. The fixture tracks what it makes by instance ID, so
// cleanup can look each object up again and skip those already gone.
class HaloTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureCameraTestEngine();
    }

    void SetUp() override
    {
        m_Manager = dynamic_cast<HaloManager*>(Object::Produce(HaloManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        // The manager must be the registered one after this call, since the components made later
        // are checked through its entries.
        m_Manager->AwakeFromLoad(0);
        ASSERT_EQ(GetHaloManagerPtr(), m_Manager);
    }

    void TearDown() override
    {
        // Newest objects go first, and all of them go before the manager, so components are torn
        // down while it still exists.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        Object::DestroyImmediate(m_Manager);
        // The slot is emptied only when it holds settings made by this test, and before they are
        // destroyed below; otherwise it would keep a pointer to a dead object.
        if (RenderSettings* settings = GetRenderSettingsPtr())
            if (std::find(m_Settings.begin(), m_Settings.end(), settings->GetInstanceID()) != m_Settings.end())
                GetManagerTable().SetManager(kRenderSettingsSlot, nullptr);
        for (int id : m_Settings)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
    }

    GameObject& MakeObject(const char* name, Vector3f position)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        return go;
    }

    HaloManager* m_Manager = nullptr;
    std::vector<int> m_Objects;
    std::vector<int> m_Settings;
};

TEST_F(HaloTest, HandlesGrowFromTheLastAndDeletesKeepOrder)
{
    HaloManager& m = *m_Manager;
    EXPECT_EQ(m.AddHalo(), 1);
    EXPECT_EQ(m.AddHalo(), 2);
    EXPECT_EQ(m.AddHalo(), 3);
    m.DeleteHalo(2);
    ASSERT_EQ(m.GetEntries().size(), 2u);
    EXPECT_EQ(m.GetEntries()[0].handle, 1);
    EXPECT_EQ(m.GetEntries()[1].handle, 3);
    // Deleting the last and adding again reuses its number.
    m.DeleteHalo(3);
    // A new handle is one more than the last entry's. Only handle 1 is left here, so 1 + 1 gives
    // 2, although 2 was handed out before.
    EXPECT_EQ(m.AddHalo(), 2);
    // Unknown handles change nothing.
    m.UpdateHalo(99, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 7, 1);
    m.DeleteHalo(99);
    EXPECT_EQ(m.GetEntries().size(), 2u);
    // This entry was added just before the calls with handle 99, so finding its defaults intact
    // also shows that the unknown update wrote nowhere.
    const HaloManager::Entry& fresh = m.GetEntries()[1];
    EXPECT_EQ(fresh.color.a, 255);
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    bool registered = false;
    // The list may hold other renderables, so the loop searches for the pair of this manager and
    // queue 3000 rather than expecting a position.
    for (const auto& [queue, renderable] : GetRenderManager().GetCameraRenderables())
        registered = registered || (renderable == &m && queue == 3000);
    EXPECT_TRUE(registered);
}

// At 1.5 sizes in front a halo is about half bright, at 1 size black, from
// 2 sizes on full; closer than its size (or outside the camera's layers) it
// is not drawn.
TEST_F(HaloTest, StripFadesNearTheCamera)
{
    struct Case
    {
        float distance;
        int drawn;
        uint8_t byte;
    };
    Matrix4x4f view;
    view.SetIdentity();
    // With size 2, distance 3 is 1.5 sizes and gives 128. Distance 2 is exactly one size, so the
    // halo is still drawn but black, while 1.9 falls below the size and yields no vertices.
    const Case cases[] = {{4.0f, 1, 255}, {5.0f, 1, 255}, {3.0f, 1, 128}, {2.0f, 1, 0}, {1.9f, 0, 0}};
    for (const Case& c : cases)
    {
        HaloManager::Entry e;
        // The view matrix is identity and the camera looks down negative z, so a halo ahead has a
        // negative z.
        e.position = Vector3f(1, 2, -c.distance);
        e.color = ColorRGBA32(255, 255, 255, 255);
        e.size = 2.0f;
        e.layerMask = 4;
        std::vector<HaloVertex> strip;
        ASSERT_EQ(BuildHaloStrip({e}, view, ~0u, strip), c.drawn) << c.distance;
        ASSERT_EQ(strip.size(), size_t(21 * c.drawn));
        // A skipped halo leaves the strip empty, so the vertex checks below would index past its
        // end.
        if (c.drawn == 0)
            continue;
        EXPECT_EQ(strip[0].color.r, c.byte) << c.distance;
        // Centre raised a third of the size towards the camera; L first on
        // the ring at the halo's depth.
        EXPECT_FLOAT_EQ(strip[0].position.z, -c.distance + 0.333f * 2.0f);
        // The ring's radius equals the size: a centre at x = 1 with size 2 puts this vertex at -1.
        EXPECT_FLOAT_EQ(strip[2].position.x, 1.0f - 2.0f);
        EXPECT_FLOAT_EQ(strip[2].position.z, -c.distance);
        EXPECT_FLOAT_EQ(strip[20].uv.x, 0.5f);
        // Layer mask 4 shares no bit with camera mask 1, so nothing is drawn even at distances
        // that passed above.
        EXPECT_EQ(BuildHaloStrip({e}, view, 1u, strip), 0);
    }
    // The fade scales by 129/256 here: 200 * 129 = 25800, and shifting right by 8 gives 100.
    EXPECT_EQ(HaloFadedColor(ColorRGBA32(200, 100, 50, 255), -1.5f, 1.0f).r, (200 * 129) >> 8);
}

TEST_F(HaloTest, ComponentsAndLightsKeepTheirEntries)
{
    GameObject& go = MakeObject("Halo", Vector3f(1, 2, 3));
    std::string error;
    auto* halo = dynamic_cast<Halo*>(AddComponentFromName(go, "Halo", &error));
    ASSERT_NE(halo, nullptr) << error;
    // Handle 0 means that no entry is held; real handles start at 1.
    ASSERT_NE(halo->GetHandle(), 0);
    ASSERT_EQ(m_Manager->GetEntries().size(), 1u);
    EXPECT_EQ(m_Manager->GetEntries()[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(m_Manager->GetEntries()[0].size, 5.0f);
    EXPECT_EQ(m_Manager->GetEntries()[0].color.r, 128);
    // Moving the transform alone must reach the entry, with no call on the halo itself.
    go.QueryTransform()->SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(m_Manager->GetEntries()[0].position, Vector3f(4, 5, 6));
    halo->SetEnabled(false);
    EXPECT_EQ(halo->GetHandle(), 0);
    EXPECT_TRUE(m_Manager->GetEntries().empty());

    // A light's halo: colour times alpha x halo strength x intensity, size
    // strength x range.
    auto* settings = dynamic_cast<RenderSettings*>(Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    // Recorded before the settings are installed, so TearDown can clear the slot even if a later
    // assertion ends the test early.
    m_Settings.push_back(settings->GetInstanceID());
    settings->Reset();
    GetManagerTable().SetManager(kRenderSettingsSlot, settings);
    // Read back rather than written as a constant, so the expectations below follow whatever
    // default Reset gives.
    const float strength = settings->GetHaloStrength();
    GameObject& lgo = MakeObject("Light", Vector3f(0, 1, 0));
    auto* light = dynamic_cast<Light*>(AddComponentFromName(lgo, "Light", &error));
    ASSERT_NE(light, nullptr) << error;
    EXPECT_EQ(light->GetHaloHandle(), 0);
    light->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    light->SetRange(4.0f);
    light->SetDrawHalo(true);
    ASSERT_NE(light->GetHaloHandle(), 0);
    // The count is 1 because the halo component released its entry when it was disabled above.
    ASSERT_EQ(m_Manager->GetEntries().size(), 1u);
    // This refers into the manager's entry list, so it must not be used once the light is disabled
    // below and its entry removed.
    const HaloManager::Entry& e = m_Manager->GetEntries()[0];
    // Clamps to 0..255 and rounds to nearest: 0.25 becomes 63.75 + 0.5, which truncates to 64.
    auto byte = [](float v) { return uint8_t(v <= 0.0f ? 0 : v > 1.0f ? 255 : int(v * 255.0f + 0.5f)); };
    // Red and alpha are both 1, so only the strength remains, provided the light's default
    // intensity is 1.
    EXPECT_EQ(e.color.r, byte(strength));
    EXPECT_EQ(e.color.g, byte(0.5f * strength));
    EXPECT_FLOAT_EQ(e.size, strength * 4.0f);
    EXPECT_EQ(e.position, Vector3f(0, 1, 0));
    light->SetEnabled(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_TRUE(m_Manager->GetEntries().empty());
}
} // namespace
