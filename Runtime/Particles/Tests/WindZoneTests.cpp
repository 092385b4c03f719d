// Wind zones push the particles of systems whose external forces module is
// on: directional zones everywhere, spherical ones towards their centre,
// fading out at the radius.
#include <cmath>
#include <string>
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Particles/WindZone.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
// Compares axis by axis, so a failure names the component that is off. The tolerance is absolute
// and applies to each axis, not to the length of the difference.
void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class WindZoneTest : public ParticleTest
{
protected:
    // Builds an object with a wind zone at the given position and hands back the component.
    // Settings not passed in, such as turbulence and pulse frequency, keep the component's own
    // defaults, so a test that depends on them must set them itself.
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
        // With no pulse the gust factor is exactly 1, so strength equals m_WindMain at any time.
        // Tests that want gusts switch them on afterwards.
        zone->m_WindPulseMagnitude = 0.0f;
        return *zone;
    }
};
} // namespace

TEST_F(WindZoneTest, ActiveZonesAreListedInTheOrderTheyBecameActive)
{
    // The list is shared by the whole process, so this also checks that no zone from earlier work
    // is still registered.
    EXPECT_TRUE(GetWindZoneList().empty());
    WindZone& a = Zone(Vector3f(0, 0, 0), 0, 1.0f);
    WindZone& b = Zone(Vector3f(0, 0, 0), 1, 1.0f);
    ASSERT_EQ(GetWindZoneList().size(), 2u);
    EXPECT_EQ(GetWindZoneList()[0], &a);
    a.SetEnabled(false);
    EXPECT_EQ(GetWindZoneList().size(), 1u);
    // Enabling again appends the zone at the end instead of restoring its old place, so the order
    // turns from a, b into b, a.
    a.SetEnabled(true);
    EXPECT_EQ(GetWindZoneList().back(), &a);
    EXPECT_EQ(GetWindZoneList().front(), &b);
    // The gust factor at scene time 0 with a pulse of 1: 1 + 0.333 x 3.
    b.m_WindPulseMagnitude = 1.0f;
    ParticleSystemPlaybackState state;
    ExternalForcesModule::GatherWindZones(state, 0.0);
    ASSERT_EQ(state.windZones.size(), 2u);
    // Index 0 is b after the reordering. At time 0 all three cosines are 1, which gives 1 x (1 + 1
    // x 0.333 x 3) = 1.999, while a has no pulse and stays at 1.
    EXPECT_NEAR(state.windZones[0].strength, 1.999f, 1e-5f);
    EXPECT_NEAR(state.windZones[1].strength, 1.0f, 1e-6f);
    ExternalForcesModule::ReleaseWindZones(state);
    EXPECT_TRUE(state.windZones.empty());
}

TEST_F(WindZoneTest, ZonesAddTheirAccelerationToTheVelocities)
{
    // One particle, one zone and one update per case; gain is the change expected in the
    // particle's velocity.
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
        // World simulation, so the zone's position and axis are used without conversion and the
        // state's matrices play no part.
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
        // The record is written straight into the snapshot, which tests Update without a live zone
        // or GatherWindZones.
        state.windZones.push_back(zone);
        ExternalForcesModule module;
        module.multiplier = c.multiplier;
        ParticleBuffer ps;
        ps.Resize(1);
        ps.position[0] = c.particle;
        // A starting velocity other than zero shows that the wind is added to it and does not
        // replace it.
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
    // A quaternion of (0, sin 45°, 0, cos 45°) is a 90 degree turn about y, which carries +z onto
    // +x.
    zt.SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    zt.SetLocalScale(Vector3f(1, 1, 2));
    // Both simulation spaces see the same zone and the same system rotation, so the two expected
    // vectors are one push written in different axes.
    for (const bool local : {false, true})
    {
        SCOPED_TRACE(local);
        ParticleSystem& ps = MakeSystem();
        ps.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.0f, -0.70710678f, 0.0f, 0.70710678f));
        ps.GetSettings().moveWithTransform = local;
        // Without emission the single particle from Emit is the one under test, and its lifetime
        // of 5 seconds outlasts the short frame.
        ps.emissionModule.enabled = false;
        ps.initialModule.startLifetime.SetScalar(5.0f);
        ps.externalForcesModule.enabled = true;
        ps.Play();
        ps.Emit(1);
        ParticleBuffer& b = ps.GetParticles();
        ASSERT_EQ(b.GetCount(), 1u);
        // Clears the start velocity, so what is left after the frame is the wind's contribution.
        b.velocity[0] = Vector3f(0, 0, 0);
        RunFrames(1, 0.02f);
        // The axis has length 2 from the scale, so one frame adds 2 x 1 x 0.02 = 0.04.
        ExpectNear(b.velocity[0], local ? Vector3f(0, 0, -0.04f) : Vector3f(0.04f, 0, 0), 1e-5f);
        ps.Stop();
        ps.Clear(false);
        // Runs a frame after the system was stopped and emptied, before the next pass creates its
        // own.
        RunFrames(1, 0.02f);
    }
}

// The wind of one zone for a box, against values worked out by hand from the
// same formulas in double precision.
TEST_F(WindZoneTest, WindOfOneZoneForABox)
{
    const Quaternionf quarterTurnY(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    struct Case
    {
        const char* name;
        int mode;
        Vector3f position;
        bool turned;
        float main, turbulence, radius, magnitude, frequency, time;
        AABB box;
        Vector4f expected;
    } cases[] = {
        // Blows along world +x once turned; the pulse at phase 12.5 x pi x 0.01 + 0.1.
        {"directional, turned", 0, {50, 60, 70}, true, 2.0f, 0.7f, 20.0f, 0.5f, 0.01f, 12.5f, AABB({3, 1, -2}, {1, 1, 1}),
         Vector4f(2.9536241f, 0, 0, 1.0337684f)},
        // Squared distance 13 to the box, falloff 0.87, towards (4, 2, 3).
        {"spherical", 1, {0, 0, 0}, false, 3.0f, 0.4f, 10.0f, 0.25f, 0.2f, 12.5f, AABB({4, 1, 3}, {1, 2, 1}),
         Vector4f(1.8205019f, 0.9102510f, 1.3653764f, 0.3267901f)},
        {"spherical inside the box", 1, {0, 0, 0}, false, 1.0f, 0.5f, 10.0f, 0.0f, 0.0f, 0.0f, AABB({0, 0, 0}, {1, 2, 1}),
         Vector4f(0, 1, 0, 0.5f)},
        {"spherical out of reach", 1, {0, 0, 0}, false, 1.0f, 1.0f, 10.0f, 0.5f, 0.01f, 3.0f, AABB({20, 0, 0}, {5, 5, 5}), Vector4f(0, 0, 0, 0)},
        {"spherical of radius 0", 1, {0, 0, 0}, false, 1.0f, 1.0f, 0.0f, 0.5f, 0.01f, 3.0f, AABB({0, 0, 0}, {5, 5, 5}), Vector4f(0, 0, 0, 0)},
        // No pulse: exactly the strength.
        {"no pulse", 0, {0, 0, 0}, false, 1.5f, 0.25f, 20.0f, 0.0f, 7.0f, 99.0f, AABB({8, 0, 9}, {1, 1, 1}), Vector4f(0, 0, 1.5f, 0.25f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindZone& zone = Zone(c.position, c.mode, c.main, c.radius);
        if (c.turned)
            zone.GetGameObject().QueryTransform()->SetRotation(quarterTurnY);
        zone.m_WindTurbulence = c.turbulence;
        zone.m_WindPulseMagnitude = c.magnitude;
        zone.m_WindPulseFrequency = c.frequency;
        const Vector4f w = zone.ComputeWindAt(c.box, c.time);
        EXPECT_NEAR(w.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(w.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(w.z, c.expected.z, 1e-5f);
        EXPECT_NEAR(w.w, c.expected.w, 1e-5f);
        // Takes the zone out of the active list before the next case adds its own; ComputeWindAt
        // reads just the zone it is called on.
        zone.SetEnabled(false);
    }
}

// Zones add up in list order at the seconds since the scene was loaded:
// opposite directional zones cancel in force and add their turbulence.
TEST_F(WindZoneTest, TotalWindAddsEveryActiveZone)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    // An empty list must give zero wind, not an uninitialised sum.
    const Vector4f none = ComputeTotalWindAt(GetWindZoneList(), box);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.w, 0.0f);
    WindZone& a = Zone(Vector3f(0, 0, 0), 0, 2.0f);
    WindZone& b = Zone(Vector3f(0, 0, 0), 0, 2.0f);
    // A quaternion of (0, 1, 0, 0) is a half turn about y, so this zone blows along -z and cancels
    // the other's 2 units, while 0.5 + 0.25 of turbulence remains.
    b.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    a.m_WindTurbulence = 0.5f;
    b.m_WindTurbulence = 0.25f;
    const Vector4f total = ComputeTotalWindAt(GetWindZoneList(), box);
    EXPECT_NEAR(total.x, 0.0f, 1e-5f);
    EXPECT_NEAR(total.z, 0.0f, 1e-5f);
    EXPECT_NEAR(total.w, 0.75f, 1e-6f);
    // With a pulse the sum takes one time for all zones: the scene's.
    a.m_WindPulseMagnitude = 0.5f;
    const TimeManager* time = GetTimeManagerPtr();
    // Reads the clock the same way as ComputeTotalWindAt, including the fallback to 0 without a
    // time manager. No frame runs in between, so both sides use the same time.
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    const Vector4f pulsed = ComputeTotalWindAt(GetWindZoneList(), box);
    EXPECT_FLOAT_EQ(pulsed.w, a.ComputeWindAt(box, t).w + b.ComputeWindAt(box, t).w);
}

// A zone loads the values stored, numbers or not.
TEST_F(WindZoneTest, StoredValuesLoadAsStoredEvenWhenNotNumbers)
{
    WindZone& zone = Zone(Vector3f(0, 0, 0), 1, 1.0f);
    const float nan = std::nanf("");
    zone.m_Radius = nan;
    zone.m_WindMain = INFINITY;
    zone.m_WindTurbulence = -INFINITY;
    zone.m_WindPulseMagnitude = nan;
    zone.m_WindPulseFrequency = 0.25f;
    const ByteVector bytes = WriteObject(zone);
    // The target starts with another mode, radius and strength, so matching values can only have
    // come from the stored bytes.
    WindZone& loaded = Zone(Vector3f(0, 0, 0), 0, 3.0f);
    ASSERT_TRUE(ReadObject(loaded, bytes));
    EXPECT_EQ(loaded.m_Mode, 1);
    // NaN compares unequal to itself, so it needs isnan, whereas the infinities can be compared
    // directly.
    EXPECT_TRUE(std::isnan(loaded.m_Radius));
    EXPECT_EQ(loaded.m_WindMain, INFINITY);
    EXPECT_EQ(loaded.m_WindTurbulence, -INFINITY);
    EXPECT_TRUE(std::isnan(loaded.m_WindPulseMagnitude));
    EXPECT_EQ(loaded.m_WindPulseFrequency, 0.25f);
}
