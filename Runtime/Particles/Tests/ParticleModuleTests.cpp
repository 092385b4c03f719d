/*
 * Runs the particle modules directly, without a particle system around them, and compares the
 * results with numbers worked out by hand. A test fills in a module's fields, passes it a small
 * particle buffer or an emission accumulator, plus settings and playback state where the call
 * takes them, and reads back what changed. Modules, state and buffers are often reused within a
 * test, so later checks can depend on values set earlier. Consistency checks are covered by
 * storing bad values first and reading the repaired ones.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/VelocityModules.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
void OneParticle(ParticleBuffer& ps, const Vector3f& velocity, float age01 = 0.5f, uint32_t seed = 5u)
{
    ps.Resize(1);
    ps.position[0] = Vector3f(0.0f, 0.0f, 0.0f);
    ps.velocity[0] = velocity;
    ps.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    ps.startLifetime[0] = 2.0f;
    ps.lifetime[0] = 2.0f * (1.0f - age01);
    ps.randomSeed[0] = seed;
    ps.size[0] = 1.0f;
    ps.rotation[0] = 0.0f;
    ps.color[0] = ColorRGBA32(255, 255, 255, 255);
}

} // namespace

TEST(EmissionModuleTest, RateCarriesItsFractionAndBurstsFireAtTheirTimes)
{
    EmissionModule e;
    e.rate.SetScalar(10.0f);
    EmissionAccumulator acc;
    int total = 0;
    std::vector<uint32_t> counts;
    // Each step is worth 0.16 of a particle. Six steps reach 0.96 and emit nothing, the seventh
    // reaches 1.12, emits one and carries 0.12 on. All 62 steps add up to 9.92, so 9 come out and
    // the rest stays in the accumulator.
    for (int i = 0; i < 62; ++i)
    {
        const float t0 = float(i) * 0.016f, t1 = float(i + 1) * 0.016f;
        const uint32_t n = e.ComputeEmitCount(acc, Vector3f(), t0, t1, 0.016f, 5.0f).total;
        if (i < 7)
            counts.push_back(n);
        total += int(n);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(total, 9); // 0.992 s at 10 a second

    struct Case
    {
        float t0, t1, burstTime;
        uint32_t expected;
    };
    // Duration 2: a burst at 0 fires at the start and in the wrapping
    // interval; a burst at the duration fires in the wrapping interval.
    const Case cases[] = {{0.0f, 0.02f, 0.0f, 30}, {0.02f, 0.04f, 0.0f, 0}, {1.99f, 0.01f, 0.0f, 30}, {1.99f, 0.01f, 2.0f, 30},
        {0.5f, 0.52f, 0.51f, 30}, {0.5f, 0.52f, 0.52f, 0}};
    // An interval includes its start but not its end: a burst at 0.52 does not fire in 0.5 to
    // 0.52, so two adjoining intervals cannot both fire it. Where t1 is less than t0 the time has
    // wrapped, as in 1.99 to 0.01.
    for (const Case& c : cases)
    {
        EmissionModule b;
        b.rate.SetScalar(0.0f);
        // Only the burst's time is set, so the expected 30 is the module's default burst count.
        // The rate of zero keeps other particles out of the total.
        b.m_BurstCount = 1;
        b.burstTime[0] = c.burstTime;
        EmissionAccumulator a;
        EXPECT_EQ(b.ComputeEmitCount(a, Vector3f(), c.t0, c.t1, 0.02f, 2.0f).total, c.expected) << c.t0 << " " << c.burstTime;
    }
    // No bursts in use ignores the burst fields; saturated counts.
    EmissionModule none;
    none.rate.SetScalar(0.0f);
    EmissionAccumulator a;
    EXPECT_EQ(none.ComputeEmitCount(a, Vector3f(), 0.0f, 0.1f, 0.1f, 2.0f).total, 0u);
    none.rate.SetScalar(1e9f);
    // The last argument caps the result: a billion particles asked for in one second come back as
    // 500.
    EXPECT_EQ(none.ComputeEmitCount(a, Vector3f(), 0.0f, 1.0f, 1.0f, 2.0f, 500u).total, 500u);
    // Distance: a resting emitter emits nothing.
    EmissionModule distance;
    distance.m_Type = EmissionModule::kDistance;
    distance.rate.SetScalar(2.0f);
    EmissionAccumulator d;
    EXPECT_EQ(distance.ComputeEmitCount(d, Vector3f(), 0.0f, 0.1f, 0.1f, 2.0f).total, 0u);
    // Speed 30 for 0.1 s covers 3 units, and 2 particles per unit make 6.
    EXPECT_EQ(distance.ComputeEmitCount(d, Vector3f(30.0f, 0.0f, 0.0f), 0.0f, 0.1f, 0.1f, 2.0f).total, 6u);
}

TEST(InitialModuleTest, StartStateAndGravity)
{
    ParticleSystemMainSettings settings;
    settings.randomSeed = 99;
    ParticleSystemPlaybackState state;
    InitialModule m;
    m.startLifetime.SetTwoConstants(1.0f, 3.0f);
    m.startSize.SetTwoConstants(1.0f, 3.0f);
    m.ResetSeed(settings);
    ParticleBuffer ps;
    ps.Resize(2);
    m.Start(settings, state, ps, ParticleIdentityMatrix(), 0, 0.0f);
    // Replays the module's generator from the same seed, which pins the order of the draws: the
    // first sets both lifetime and size, the second becomes the particle's own seed. An extra or
    // swapped draw in the module would fail here. A first draw of 0.25 would give a lifetime and
    // size of 1.5.
    XorshiftRandom r(99u);
    const float r0 = XorshiftRandom::ToFloat01(r.NextU32());
    const uint32_t seed0 = r.NextU32();
    EXPECT_FLOAT_EQ(ps.startLifetime[0], 1.0f + 2.0f * r0);
    EXPECT_FLOAT_EQ(ps.size[0], ps.startLifetime[0]); // one draw for size and lifetime
    EXPECT_EQ(ps.randomSeed[0], seed0);
    EXPECT_EQ(ps.velocity[0].z, 1.0f);

    // Gravity from the snapshot, into local space when simulated locally.
    m.gravityModifier = 2.0f;
    state.hasPhysics = true;
    state.physicsGravity = Vector3f(0.0f, -9.81f, 0.0f);
    state.localToWorld = RotationZ90();
    InvertAffineMatrix4x4(state.localToWorld, state.worldToLocal);
    // World gravity doubled is (0, -19.62, 0). Seen from a system turned 90° about z, that vector
    // lies along local -x, hence (-19.62, 0, 0).
    const Vector3f g = m.GetGravity(settings, state);
    EXPECT_NEAR(g.x, -19.62f, 1e-4f);
    EXPECT_NEAR(g.y, 0.0f, 1e-4f);
    // The gravity vector stays in the snapshot; the flag alone must turn it off.
    state.hasPhysics = false;
    EXPECT_EQ(m.GetGravity(settings, state).x, 0.0f);
    // The automatic seed is a counter, so two calls in a row differ by exactly one.
    const uint32_t first = GetAutomaticRandomSeed();
    EXPECT_EQ(GetAutomaticRandomSeed(), first + 1);
}

TEST(ShapeModuleTest, ShapesPlaceParticlesInsideTheirVolumes)
{
    ParticleSystemMainSettings settings;
    settings.randomSeed = 3;
    ParticleSystemPlaybackState state;
    for (int type : {0, 1, 2, 3, 4, 5, 7, 8, 9})
    {
        ShapeModule shape;
        shape.type = type;
        shape.radius = 2.0f;
        shape.boxX = 2.0f, shape.boxY = 4.0f, shape.boxZ = 6.0f;
        shape.ResetSeed(settings);
        ParticleBuffer ps;
        ps.Resize(200);
        for (size_t i = 0; i < 200; ++i)
        {
            ps.position[i] = Vector3f(0.0f, 0.0f, 0.0f);
            // The velocity starts with length 1 along z. A shape may turn it but must keep its
            // length, which the magnitude check below relies on.
            ps.velocity[i] = Vector3f(0.0f, 0.0f, 1.0f);
        }
        shape.Start(settings, state, ps, ParticleIdentityMatrix(), 0, 0.0f);
        Vector3f lo, hi;
        shape.CalculateProceduralBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), 0.0f, 0.0f);
        // Inside the cone volume a line nearer the axis reaches a little
        // higher than the rim's line, which the box's top takes.
        if (type == kShapeConeVolume)
            hi.z = shape.length;
        for (size_t i = 0; i < 200; ++i)
        {
            const Vector3f p = ps.position[i];
            const float e = 1e-4f;
            EXPECT_TRUE(p.x >= lo.x - e && p.x <= hi.x + e && p.y >= lo.y - e && p.y <= hi.y + e && p.z >= lo.z - e && p.z <= hi.z + e)
                << "type " << type << " particle " << i;
            EXPECT_NEAR(Magnitude(ps.velocity[i]), 1.0f, 1e-4f) << type;
            // Types 1 and 3 place particles on the surface itself, so the distance from the centre
            // equals the radius of 2 instead of staying below it.
            if (type == 1 || type == 3)
            {
                EXPECT_NEAR(Magnitude(p), 2.0f, 1e-4f);
            }
            // Types 2 and 3 fill only the half with z at or above zero.
            if (type == 2 || type == 3)
            {
                EXPECT_GE(p.z, 0.0f);
            }
            // Type 5 leaves the direction alone, so z keeps its exact starting value.
            if (type == 5)
            {
                EXPECT_EQ(ps.velocity[i].z, 1.0f);
            }
        }
    }
    ShapeModule bad;
    bad.radius = std::nanf("");
    bad.angle = -3.0f;
    bad.length = std::nanf("");
    bad.type = -2;
    // The repaired values differ by field: a NaN radius becomes 1 but a NaN length becomes 0,
    // while the negative angle and type both go to 0.
    bad.CheckConsistency();
    EXPECT_EQ(bad.radius, 1.0f);
    EXPECT_EQ(bad.angle, 0.0f);
    EXPECT_EQ(bad.length, 0.0f);
    EXPECT_EQ(bad.type, 0);
}

TEST(VelocityModulesTest, LimitForceAndVelocityFollowTheirRules)
{
    ParticleSystemMainSettings settings;
    ParticleSystemPlaybackState state;
    ParticleBuffer ps;

    // Magnitude limit 1 with dampen 0.5 halves the excess.
    ClampVelocityModule clamp;
    clamp.magnitude.SetScalar(1.0f);
    clamp.dampen = 0.5f;
    // Speed is 5, which is 4 over the limit of 1. Dampen 0.5 takes away half of that excess and
    // leaves 3.
    OneParticle(ps, Vector3f(3.0f, 4.0f, 0.0f));
    clamp.Update(settings, state, ps, 0, 1);
    EXPECT_NEAR(Magnitude(ps.velocity[0]), 3.0f, 1e-5f);
    // Per axis, signs kept.
    clamp.separateAxis = true;
    clamp.dampen = 1.0f;
    clamp.x.SetScalar(1.0f);
    clamp.y.SetScalar(2.0f);
    clamp.z.SetScalar(0.5f);
    // Dampen 1 removes the whole excess: x goes from -3 to -1 and z from 4 to 0.5, while y at 1 is
    // under its limit of 2 and stays.
    OneParticle(ps, Vector3f(-3.0f, 1.0f, 4.0f));
    clamp.Update(settings, state, ps, 0, 1);
    EXPECT_NEAR(ps.velocity[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(ps.velocity[0].y, 1.0f, 1e-5f);
    EXPECT_NEAR(ps.velocity[0].z, 0.5f, 1e-5f);
    clamp.dampen = -1.0f;
    clamp.CheckConsistency();
    EXPECT_EQ(clamp.dampen, 0.0f);

    // Constant force, step 0.02.
    ForceModule force;
    force.y.SetScalar(-9.81f);
    force.x.SetScalar(0.0f);
    force.z.SetScalar(0.0f);
    OneParticle(ps, Vector3f(0.0f, 0.0f, 0.0f));
    force.Update(settings, state, ps, 0, 1, 0.02f);
    EXPECT_NEAR(ps.velocity[0].y, -0.1962f, 1e-6f);
    // World-space force on a local system rotated 90° about z: local −y.
    force.inWorldSpace = true;
    force.x.SetScalar(1.0f);
    force.y.SetScalar(0.0f);
    // The rotation stays in the state until the end of the test, and the velocity checks below use
    // it too. The inverse has to be recomputed whenever localToWorld changes, because the state
    // stores both matrices.
    state.localToWorld = RotationZ90();
    InvertAffineMatrix4x4(state.localToWorld, state.worldToLocal);
    OneParticle(ps, Vector3f(0.0f, 0.0f, 0.0f));
    force.Update(settings, state, ps, 0, 1, 1.0f);
    EXPECT_NEAR(ps.velocity[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(ps.velocity[0].y, -1.0f, 1e-5f);
    Vector3f lo, hi;
    ForceModule up;
    up.x.SetScalar(0.0f);
    up.y.SetScalar(2.0f);
    up.z.SetScalar(0.0f);
    // A constant force of 2 over a life of 3 moves a particle ½ · 2 · 3² = 9. The lower bound
    // stays at 0 because the starting point belongs to the box.
    up.CalculateProceduralBounds(lo, hi, ParticleIdentityMatrix(), 3.0f);
    EXPECT_NEAR(hi.y, 9.0f, 1e-3f);
    EXPECT_NEAR(lo.y, 0.0f, 1e-3f);

    // Velocity in local space on a world simulation turns with the emitter.
    VelocityModule velocity;
    velocity.x.SetScalar(1.0f);
    velocity.y.SetScalar(0.0f);
    velocity.z.SetScalar(0.0f);
    // With moveWithTransform off the particles live in world space, so local x at speed 1 turns
    // into world y. With it on, the value is stored unturned.
    settings.moveWithTransform = false;
    OneParticle(ps, Vector3f(0.0f, 0.0f, 0.0f));
    velocity.Update(settings, state, ps, 0, 1);
    EXPECT_NEAR(ps.animatedVelocity[0].y, 1.0f, 1e-5f);
    settings.moveWithTransform = true;
    OneParticle(ps, Vector3f(0.0f, 0.0f, 0.0f));
    velocity.Update(settings, state, ps, 0, 1);
    EXPECT_NEAR(ps.animatedVelocity[0].x, 1.0f, 1e-5f);
}

TEST(RenderModulesTest, ColourSizeRotationAndSheet)
{
    ParticleBuffer ps;
    OneParticle(ps, Vector3f(6.0f, 0.0f, 0.0f), 0.5f);
    ColorBySpeedModule bySpeed;
    bySpeed.gradient.minMaxState = kMinMaxGradientGradient;
    // Just the first key is set to black. The expected 127 is halfway to 255, with 127.5 cut down
    // to a whole number.
    bySpeed.gradient.maxGradient.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    bySpeed.range = Vector2f(2.0f, 10.0f);
    ColorRGBA32 out = ColorRGBA32(255, 255, 255, 255);
    bySpeed.Update(ps, &out, 0, 1);
    EXPECT_EQ(out.r, 127); // speed 6 maps to time 0.5
    // Speeds outside the range clamp to its ends instead of running past the curve.
    EXPECT_EQ(SpeedToCurveTime(1.0f, bySpeed.range), 0.0f);
    EXPECT_EQ(SpeedToCurveTime(11.0f, bySpeed.range), 1.0f);

    SizeModule size;
    // The size is multiplied by the curve's value, and 1 · -2 stops at 0, so no negative size
    // comes out.
    size.curve.SetScalar(-2.0f);
    float s = 1.0f;
    size.Update(ps, &s, 0, 1);
    EXPECT_EQ(s, 0.0f);

    ParticleSystemMainSettings settings;
    ParticleSystemPlaybackState state;
    RotationModule rotation;
    rotation.curve.SetScalar(3.0f);
    rotation.Update(settings, state, ps, 0, 1); // no rotational speeds: nothing
    ps.EnableRotationalSpeeds();
    rotation.Update(settings, state, ps, 0, 1);
    EXPECT_EQ(ps.rotationalSpeed[0], 3.0f);

    UVModule uv;
    uv.tilesX = 41;
    uv.tilesY = 2;
    uv.animationType = 1;
    uv.randomRow = false;
    // The frame is a fraction of the whole sheet. With two rows, row 1 begins at 41 / 82 = 0.5 and
    // ends below 1.
    uv.rowIndex = 1;
    uv.CheckConsistency();
    float frame = 0.0f;
    uv.Update(ps, &frame, 0, 1);
    EXPECT_GE(frame, 0.5f);
    EXPECT_LT(frame, 1.0f);
    uv.tilesX = 0;
    uv.cycles = std::nanf("");
    uv.CheckConsistency();
    EXPECT_EQ(uv.tilesX, 1);
    EXPECT_EQ(uv.cycles, 1.0f);
}

TEST(SizeModulesTest, SizesByAgeAndSpeedMultiplyAndNeverGoNegative)
{
    // Both curves run from 0 to 1; the size module's is scaled by 2.
    const auto line = [](MinMaxCurve& c, float scalar) {
        // Slopes equal to the rise over the unit time turn the cubic between the keys into a
        // straight line, so the curve's value at t is t.
        Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
        for (Keyframe& k : keys)
            k.inSlope = k.outSlope = 1.0f;
        c.maxCurve.Assign(keys, keys + 2);
        c.scalar = scalar;
        c.SetState(kMinMaxCurve);
    };
    SizeModule size;
    line(size.curve, 2.0f);
    SizeBySpeedModule bySpeed;
    line(bySpeed.curve, 1.0f);
    bySpeed.range = Vector2f(2.0f, 10.0f);
    struct Case
    {
        float age, speed, bySize, bySpeedFactor;
    };
    // Below the range the curve at 0, above it the curve at 1.
    const Case cases[] = {{0.25f, 1.0f, 0.5f, 0.0f}, {0.5f, 4.0f, 1.0f, 0.25f}, {0.75f, 6.0f, 1.5f, 0.5f}, {1.0f, 14.0f, 2.0f, 1.0f}};
    // Taking the second case: age 0.5 gives 2 · 0.5 = 1, and speed 4 in the range 2 to 10 gives (4
    // - 2) / 8 = 0.25. A size of 3 then becomes 0.75 through both modules.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        ParticleBuffer ps;
        OneParticle(ps, Vector3f(0.0f, c.speed, 0.0f), c.age);
        float s[3] = {3.0f, 3.0f, 3.0f};
        size.Update(ps, &s[0], 0, 1);
        bySpeed.Update(ps, &s[1], 0, 1);
        // The third size goes through both modules in turn, which shows that each one scales the
        // size it is given and does not overwrite it.
        size.Update(ps, &s[2], 0, 1);
        bySpeed.Update(ps, &s[2], 0, 1);
        EXPECT_NEAR(s[0], 3.0f * c.bySize, 1e-3f);
        EXPECT_NEAR(s[1], 3.0f * c.bySpeedFactor, 1e-3f);
        EXPECT_NEAR(s[2], 3.0f * c.bySize * c.bySpeedFactor, 1e-3f);
    }
    // A reversed range keeps a gap below its top.
    bySpeed.range = Vector2f(2.0f, 1.0f);
    // Only the lower end moves: 2 becomes 0.999, which is 0.001 under the top of 1, so the range
    // never has zero width.
    bySpeed.CheckConsistency();
    EXPECT_FLOAT_EQ(bySpeed.range.x, 0.999f);
    EXPECT_FLOAT_EQ(bySpeed.range.y, 1.0f);
    // A negative constant draws nothing.
    bySpeed.curve.SetScalar(-2.0f);
    ParticleBuffer ps;
    OneParticle(ps, Vector3f(0.0f, 1.0f, 0.0f));
    float s = 1.0f;
    bySpeed.Update(ps, &s, 0, 1);
    EXPECT_EQ(s, 0.0f);
}
