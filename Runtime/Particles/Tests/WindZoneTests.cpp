// Wind zones push the particles of systems whose external forces module is
// on: directional zones everywhere, spherical ones towards their centre,
// fading out at the radius.
#include <cmath>
#include <string>
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Particles/WindZone.h"

namespace
{
void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class WindZoneTest : public ParticleTest
{
protected:
    WindZone& Zone(const Vector3f& position, int mode, float main, float radius = 20.0f)
    {
        GameObject& go = MakeObject("Wind");
        go.QueryTransform()->SetPosition(position);
        std::string error;
        auto* zone = static_cast<WindZone*>(AddComponentToGameObject(go, WindZone::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(zone, nullptr) << error;
        zone->m_Mode = mode;
        zone->m_WindMain = main;
        zone->m_Radius = radius;
        zone->m_WindPulseMagnitude = 0.0f;
        return *zone;
    }
};
} // namespace

TEST_F(WindZoneTest, ActiveZonesAreListedInTheOrderTheyBecameActive)
{
    EXPECT_TRUE(GetWindZoneList().empty());
    WindZone& a = Zone(Vector3f(0, 0, 0), 0, 1.0f);
    WindZone& b = Zone(Vector3f(0, 0, 0), 1, 1.0f);
    ASSERT_EQ(GetWindZoneList().size(), 2u);
    EXPECT_EQ(GetWindZoneList()[0], &a);
    a.SetEnabled(false);
    EXPECT_EQ(GetWindZoneList().size(), 1u);
    a.SetEnabled(true);
    EXPECT_EQ(GetWindZoneList().back(), &a);
    EXPECT_EQ(GetWindZoneList().front(), &b);
    // The gust factor at scene time 0 with a pulse of 1: 1 + 0.333 x 3.
    b.m_WindPulseMagnitude = 1.0f;
    ParticleSystemPlaybackState state;
    ExternalForcesModule::GatherWindZones(state, 0.0);
    ASSERT_EQ(state.windZones.size(), 2u);
    EXPECT_NEAR(state.windZones[0].strength, 1.999f, 1e-5f);
    EXPECT_NEAR(state.windZones[1].strength, 1.0f, 1e-6f);
    ExternalForcesModule::ReleaseWindZones(state);
    EXPECT_TRUE(state.windZones.empty());
}

TEST_F(WindZoneTest, ZonesAddTheirAccelerationToTheVelocities)
{
    struct Case
    {
        const char* name;
        int mode;
        float strength, radius, multiplier, dt;
        Vector3f particle;
        Vector3f boundsMin, boundsMax;
        Vector3f gain;
    };
    // Zones at the origin; directional ones blow along +z.
    const Case cases[] = {
        {"directional", 0, 2.0f, 0.0f, 1.0f, 0.5f, {7, 8, 9}, {-1, -1, -1}, {1, 1, 1}, {0, 0, 1}},
        {"multiplier 0", 0, 2.0f, 0.0f, 0.0f, 0.5f, {7, 8, 9}, {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}},
        {"spherical halfway", 1, 4.0f, 10.0f, 1.0f, 1.0f, {5, 0, 0}, {-6, -6, -6}, {6, 6, 6}, {-3, 0, 0}},
        {"spherical at the radius", 1, 4.0f, 10.0f, 1.0f, 1.0f, {0, 10, 0}, {-6, -6, -6}, {6, 6, 6}, {0, 0, 0}},
        {"spherical at the centre", 1, 4.0f, 10.0f, 1.0f, 1.0f, {0, 0, 0}, {-6, -6, -6}, {6, 6, 6}, {0, 0, 0}},
        {"sphere misses the bounds", 1, 4.0f, 10.0f, 1.0f, 1.0f, {5, 0, 0}, {20, 20, 20}, {30, 30, 30}, {0, 0, 0}},
        {"unknown mode", 2, 4.0f, 10.0f, 1.0f, 1.0f, {5, 0, 0}, {-6, -6, -6}, {6, 6, 6}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemMainSettings settings;
        settings.moveWithTransform = false;
        ParticleSystemPlaybackState state;
        state.minBounds = c.boundsMin;
        state.maxBounds = c.boundsMax;
        WindZoneRecord zone;
        zone.position = Vector3f(0, 0, 0);
        zone.axis = Vector3f(0, 0, 1);
        zone.mode = c.mode;
        zone.radius = c.radius;
        zone.strength = c.strength;
        state.windZones.push_back(zone);
        ExternalForcesModule module;
        module.multiplier = c.multiplier;
        ParticleBuffer ps;
        ps.Resize(1);
        ps.position[0] = c.particle;
        ps.velocity[0] = Vector3f(1, 2, 3);
        module.Update(settings, state, ps, 0, 1, c.dt);
        ExpectNear(ps.velocity[0], Vector3f(1, 2, 3) + c.gain);
    }
}

TEST_F(WindZoneTest, ASystemInLocalSpaceFeelsATurnedAndScaledZoneInItsOwnAxes)
{
    // The zone blows along world +x at twice its strength (scaled 2 along
    // its own z, turned onto x); the system is turned -90 degrees about y,
    // so world +x is its local -z.
    WindZone& zone = Zone(Vector3f(0, 0, 0), 0, 1.0f);
    Transform& zt = *zone.GetGameObject().QueryTransform();
    zt.SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    zt.SetLocalScale(Vector3f(1, 1, 2));
    for (const bool local : {false, true})
    {
        SCOPED_TRACE(local);
        ParticleSystem& ps = MakeSystem();
        ps.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.0f, -0.70710678f, 0.0f, 0.70710678f));
        ps.GetSettings().moveWithTransform = local;
        ps.emissionModule.enabled = false;
        ps.initialModule.startLifetime.SetScalar(5.0f);
        ps.externalForcesModule.enabled = true;
        ps.Play();
        ps.Emit(1);
        ParticleBuffer& b = ps.GetParticles();
        ASSERT_EQ(b.GetCount(), 1u);
        b.velocity[0] = Vector3f(0, 0, 0);
        RunFrames(1, 0.02f);
        ExpectNear(b.velocity[0], local ? Vector3f(0, 0, -0.04f) : Vector3f(0.04f, 0, 0), 1e-5f);
        ps.Stop();
        ps.Clear(false);
        RunFrames(1, 0.02f);
    }
}
