// Per-particle curve values of the modules at chosen ages and speeds, each
// written out from the curve's definition and the particle's own random
// value (its seed plus the module's salt): sizes by age and by speed, the
// added velocity in the four pairings of simulation and curve space, and
// sheet positions through to the texture coordinates of the drawn quads.
#include <cmath>
#include <functional>
#include <vector>
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Particles/VelocityModules.h"

namespace
{
// The salts the modules draw with.
constexpr uint32_t kSizeSalt = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSalt = 0xF3857F6Fu;
constexpr uint32_t kVelocitySalt = 0xE0FBD834u;
constexpr uint32_t kSheetRowSalt = 0xAF502044u;

// A straight line from a at 0 to b at 1 (two keys, polynomial forms exist).
AnimationCurve Line(float a, float b)
{
    Keyframe keys[2] = {Keyframe(0.0f, a), Keyframe(1.0f, b)};
    for (Keyframe& k : keys)
        k.inSlope = k.outSlope = b - a;
    AnimationCurve c;
    c.Assign(keys, keys + 2);
    return c;
}

// 0 → 1 over the first quarter, 1 until three quarters, back to 0: four
// keys, too many for the polynomial forms.
AnimationCurve Plateau()
{
    Keyframe keys[4] = {Keyframe(0.0f, 0.0f), Keyframe(0.25f, 1.0f), Keyframe(0.75f, 1.0f), Keyframe(1.0f, 0.0f)};
    keys[0].outSlope = keys[1].inSlope = 4.0f;
    keys[2].outSlope = keys[3].inSlope = -4.0f;
    AnimationCurve c;
    c.Assign(keys, keys + 4);
    return c;
}

MinMaxCurve Curve(int16_t state, float scalar, const AnimationCurve& maxCurve, const AnimationCurve& minCurve)
{
    MinMaxCurve c;
    c.maxCurve = maxCurve;
    c.minCurve = minCurve;
    c.scalar = scalar;
    c.SetState(state);
    return c;
}

void Particle(ParticleBuffer& ps, size_t i, float age, uint32_t seed, const Vector3f& velocity = Vector3f(0, 0, 0))
{
    ps.position[i] = Vector3f(0, 0, 0);
    ps.velocity[i] = velocity;
    ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.startLifetime[i] = 2.0f;
    ps.lifetime[i] = 2.0f * (1.0f - age);
    ps.randomSeed[i] = seed;
    ps.size[i] = 1.0f;
}

float Random(uint32_t seed, uint32_t salt) { return XorshiftRandom(seed + salt).NextFloat01(); }

} // namespace

TEST(ParticleCurveValueTest, SizesByAgeAndBySpeedPerKernel)
{
    // Each curve is read by the size module at the age and by the
    // size-by-speed module at the same input through the speed (range 0..4,
    // so speed = 4 × input); base size 3.
    struct Case
    {
        const char* name;
        MinMaxCurve curve;
        float input;
        // The curve's value from its definition, given the random value.
        std::function<float(float r)> value;
    };
    const Case cases[] = {
        {"constant", Curve(kMinMaxScalar, 1.5f, Line(0, 2), Line(1, 0)), 0.3f, [](float) { return 1.5f; }},
        {"single polynomial", Curve(kMinMaxCurve, 2.0f, Line(0, 2), Line(1, 0)), 0.25f, [](float) { return 2.0f * 0.5f; }},
        {"single polynomial at the end", Curve(kMinMaxCurve, 2.0f, Line(0, 2), Line(1, 0)), 1.0f, [](float) { return 4.0f; }},
        {"random polynomial", Curve(kMinMaxTwoCurves, 1.0f, Line(0, 2), Line(1, 0)), 0.25f,
            [](float r) { return (1.0f - r) * 0.75f + r * 0.5f; }},
        {"random between constants", Curve(kMinMaxTwoScalars, 1.0f, Line(3, 3), Line(1, 1)), 0.6f,
            [](float r) { return (1.0f - r) * 1.0f + r * 3.0f; }},
        {"general, one curve", Curve(kMinMaxCurve, 2.0f, Plateau(), Line(1, 0)), 0.125f, [](float) { return 2.0f * 0.5f; }},
        {"general, two curves", Curve(kMinMaxTwoCurves, 1.0f, Plateau(), Line(1, 0)), 0.5f,
            [](float r) { return r * 1.0f + (1.0f - r) * 0.5f; }},
        // Without polynomial forms the two-constant state reads the maximum
        // curve alone.
        {"general, two constants", Curve(kMinMaxTwoScalars, 1.0f, Plateau(), Line(3, 3)), 0.875f, [](float) { return 0.5f; }},
        {"below zero", Curve(kMinMaxCurve, 1.0f, Line(0, -2), Line(1, 0)), 0.5f, [](float) { return -1.0f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve.isOptimized, std::string(c.name).find("general") == std::string::npos);
        // Two particles with different seeds, and one with the first's seed.
        const uint32_t seeds[3] = {17u, 90001u, 17u};
        SizeModule size;
        size.curve = c.curve;
        SizeBySpeedModule bySpeed;
        bySpeed.curve = c.curve;
        bySpeed.range = Vector2f(0.0f, 4.0f);
        ParticleBuffer ps;
        ps.Resize(3);
        for (size_t i = 0; i < 3; ++i)
            Particle(ps, i, c.input, seeds[i], Vector3f(0.0f, 0.0f, 4.0f * c.input));
        float byAge[3] = {3, 3, 3}, bySpeedSizes[3] = {3, 3, 3};
        size.Update(ps, byAge, 0, 3);
        bySpeed.Update(ps, bySpeedSizes, 0, 3);
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(byAge[i], 3.0f * std::max(0.0f, c.value(Random(seeds[i], kSizeSalt))), 1e-5f);
            EXPECT_NEAR(bySpeedSizes[i], 3.0f * std::max(0.0f, c.value(Random(seeds[i], kSizeBySpeedSalt))), 1e-5f);
        }
        EXPECT_EQ(byAge[0], byAge[2]);
        EXPECT_EQ(bySpeedSizes[0], bySpeedSizes[2]);
    }
}

TEST(ParticleCurveValueTest, VelocityOverLifetimePerKernelAndSpace)
{
    // The three axes draw the first, second and third values of one
    // generator; the age is 0.25 and the particle's animated velocity starts
    // at (0, 0, 0.5), which the module adds to.
    const uint32_t seed = 4242u;
    XorshiftRandom g(seed + kVelocitySalt);
    const float r1 = g.NextFloat01(), r2 = g.NextFloat01(), r3 = g.NextFloat01();
    const float u = 0.25f;
    struct Case
    {
        const char* name;
        MinMaxCurve x, y, z;
        Vector3f expected;
    };
    const Case cases[] = {
        {"constant", Curve(kMinMaxScalar, 1.0f, Line(0, 2), Line(1, 0)), Curve(kMinMaxScalar, -2.0f, Line(0, 2), Line(1, 0)),
            Curve(kMinMaxScalar, 0.5f, Line(0, 2), Line(1, 0)), Vector3f(1.0f, -2.0f, 0.5f)},
        {"single polynomial", Curve(kMinMaxCurve, 1.0f, Line(0, 2), Line(0, 0)), Curve(kMinMaxCurve, 2.0f, Line(1, 0), Line(0, 0)),
            Curve(kMinMaxCurve, 1.0f, Line(-1, 3), Line(0, 0)), Vector3f(2.0f * u, 2.0f * (1.0f - u), -1.0f + 4.0f * u)},
        {"random polynomial", Curve(kMinMaxTwoCurves, 1.0f, Line(0, 2), Line(1, 0)), Curve(kMinMaxTwoCurves, 1.0f, Line(2, 2), Line(0, 4)),
            Curve(kMinMaxTwoCurves, 3.0f, Line(0, 1), Line(0, -1)),
            Vector3f((1.0f - r1) * (1.0f - u) + r1 * 2.0f * u, (1.0f - r2) * 4.0f * u + r2 * 2.0f, 3.0f * ((1.0f - r3) * -u + r3 * u))},
        {"random between constants", Curve(kMinMaxTwoScalars, 1.0f, Line(2, 2), Line(1, 1)),
            Curve(kMinMaxTwoScalars, 1.0f, Line(0, 0), Line(-1, -1)), Curve(kMinMaxTwoScalars, 2.0f, Line(1, 1), Line(1, 1)),
            Vector3f((1.0f - r1) + r1 * 2.0f, -(1.0f - r2), 2.0f)},
        // One axis without polynomial forms: every axis by its curves, the
        // constant one too (its maximum curve 0 times 0.25).
        {"general", Curve(kMinMaxTwoCurves, 1.0f, Plateau(), Line(1, 0)), Curve(kMinMaxCurve, 1.0f, Plateau(), Line(0, 0)),
            Curve(kMinMaxScalar, 0.25f, Line(0, 0), Line(0, 0)), Vector3f(r1 * 1.0f + (1.0f - r1) * 0.75f, 1.0f, 0.0f)},
        {"general, constants blended only as two curves", Curve(kMinMaxTwoScalars, 2.0f, Plateau(), Line(5, 5)),
            Curve(kMinMaxCurve, 1.0f, Plateau(), Line(0, 0)), Curve(kMinMaxTwoCurves, 1.0f, Line(0, 2), Line(1, 1)),
            Vector3f(2.0f, 1.0f, r3 * 2.0f * u + (1.0f - r3))},
        // Mixed states, all with polynomial forms: the single polynomial
        // kernel, each axis by its maximum form (x does not blend, z is its
        // maximum curve 3 times 0.5).
        {"mixed states", Curve(kMinMaxTwoCurves, 1.0f, Line(0, 2), Line(1, 0)), Curve(kMinMaxCurve, 1.0f, Line(1, 0), Line(0, 0)),
            Curve(kMinMaxScalar, 0.5f, Line(3, 3), Line(0, 0)), Vector3f(2.0f * u, 1.0f - u, 1.5f)},
        {"random and constant between two", Curve(kMinMaxTwoCurves, 1.0f, Line(0, 2), Line(1, 0)),
            Curve(kMinMaxTwoScalars, 1.0f, Line(4, 4), Line(2, 2)), Curve(kMinMaxTwoCurves, 1.0f, Line(0, 0), Line(1, 1)),
            Vector3f((1.0f - r1) * (1.0f - u) + r1 * 2.0f * u, (1.0f - r2) * 2.0f + r2 * 4.0f, 1.0f - r3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VelocityModule m;
        m.x = c.x;
        m.y = c.y;
        m.z = c.z;
        ParticleSystemMainSettings settings;
        settings.moveWithTransform = true;
        ParticleSystemPlaybackState state;
        ParticleBuffer ps;
        ps.Resize(1);
        Particle(ps, 0, u, seed);
        ps.animatedVelocity[0] = Vector3f(0, 0, 0.5f);
        m.Update(settings, state, ps, 0, 1);
        EXPECT_NEAR(ps.animatedVelocity[0].x, c.expected.x, 1e-5f);
        EXPECT_NEAR(ps.animatedVelocity[0].y, c.expected.y, 1e-5f);
        EXPECT_NEAR(ps.animatedVelocity[0].z, c.expected.z + 0.5f, 1e-5f);
        EXPECT_EQ(ps.velocity[0].x, 0.0f);
    }

    // The system turned 90° about z; the random curve (x) gives (a, 0, 1)
    // in the curves' space.
    struct Space
    {
        bool moveWithTransform, inWorldSpace;
        // Where (1, 0, 0) of the curves' space lands in the simulation space.
        Vector3f xAxis;
    };
    const Space spaces[] = {
        {false, false, Vector3f(0, 1, 0)},  // world simulation, local curves: turned with the system
        {false, true, Vector3f(1, 0, 0)},   // both in world space
        {true, false, Vector3f(1, 0, 0)},   // both in local space
        {true, true, Vector3f(0, -1, 0)},   // local simulation, world curves: turned back
    };
    for (const Space& s : spaces)
    {
        SCOPED_TRACE(testing::Message() << s.moveWithTransform << " " << s.inWorldSpace);
        VelocityModule m;
        m.x = Curve(kMinMaxTwoCurves, 1.0f, Line(0, 2), Line(1, 0));
        m.y = Curve(kMinMaxTwoScalars, 0.0f, Line(0, 0), Line(0, 0));
        m.z = Curve(kMinMaxTwoScalars, 1.0f, Line(1, 1), Line(1, 1));
        m.inWorldSpace = s.inWorldSpace;
        ParticleSystemMainSettings settings;
        settings.moveWithTransform = s.moveWithTransform;
        ParticleSystemPlaybackState state;
        state.localToWorld = RotationZ90();
        state.localToWorld.m_Data[12] = 5.0f; // a translation never reaches a velocity
        InvertAffineMatrix4x4(state.localToWorld, state.worldToLocal);
        ParticleBuffer ps;
        ps.Resize(1);
        Particle(ps, 0, u, seed);
        m.Update(settings, state, ps, 0, 1);
        const float a = (1.0f - r1) * (1.0f - u) + r1 * 2.0f * u;
        const Vector3f expected = s.xAxis * a + Vector3f(0, 0, 1);
        EXPECT_NEAR(ps.animatedVelocity[0].x, expected.x, 1e-5f);
        EXPECT_NEAR(ps.animatedVelocity[0].y, expected.y, 1e-5f);
        EXPECT_NEAR(ps.animatedVelocity[0].z, expected.z, 1e-5f);
    }
}

class ParticleSheetTest : public ParticleTest
{
};

TEST_F(ParticleSheetTest, SheetPositionsAndTheirTextureCoordinatesOverTheLife)
{
    // Frames over time run 0 → 1 over the life; a sheet of 4 × 3 tiles
    // (each 0.25 wide and 1/3 high; tile k in column k mod 4, row k div 4,
    // rows from the top).
    ParticleSystem& system = MakeSystem();
    auto* renderer = system.GetGameObject().QueryComponentOfType<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    UVModule& uv = system.uvModule;
    uv.enabled = true;
    uv.tilesX = 4;
    uv.tilesY = 3;
    uv.frameOverTime = Curve(kMinMaxCurve, 1.0f, Line(0, 1), Line(0, 0));
    struct Case
    {
        int animationType;
        bool randomRow;
        int rowIndex;
        float cycles;
        float age;
        uint32_t seed;
        float position;
        int tile;
    };
    const Case cases[] = {
        // The whole sheet: the position is the fraction of cycles × value.
        {0, false, 0, 1.0f, 0.0f, 1u, 0.0f, 0},
        {0, false, 0, 1.0f, 0.3f, 1u, 0.3f, 3},
        {0, false, 0, 1.0f, 0.5f, 1u, 0.5f, 6},
        {0, false, 0, 2.0f, 0.3f, 1u, 0.6f, 7},
        {0, false, 0, 2.0f, 0.75f, 1u, 0.5f, 6},
        // The end of the life wraps to the first frame.
        {0, false, 0, 1.0f, 1.0f, 1u, 0.0f, 0},
        // One row: row 1 runs from 1/3 to 2/3 of the sheet.
        {1, false, 1, 1.0f, 0.0f, 1u, 1.0f / 3.0f, 4},
        {1, false, 1, 1.0f, 0.6f, 1u, 1.0f / 3.0f + 0.6f / 3.0f, 6},
        {1, false, 2, 2.0f, 0.3f, 1u, 2.0f / 3.0f + 0.6f / 3.0f, 10},
        // A random row from the particle's seed: exactly 1 and just below
        // it both give the last row.
        {1, true, 0, 1.0f, 0.5f, 148879u, 2.0f / 3.0f + 0.5f / 3.0f, 10},
        {1, true, 0, 1.0f, 0.5f, 15086584u, 2.0f / 3.0f + 0.5f / 3.0f, 10},
        {1, true, 0, 1.0f, 0.5f, 3u, float(std::floor(3.0f * Random(3u, kSheetRowSalt))) / 3.0f + 0.5f / 3.0f, -1},
    };
    EXPECT_EQ(Random(148879u, kSheetRowSalt), 1.0f);
    EXPECT_LT(Random(15086584u, kSheetRowSalt), 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.animationType << " " << c.randomRow << " row " << c.rowIndex << " cycles " << c.cycles
                                        << " age " << c.age << " seed " << c.seed);
        uv.animationType = c.animationType;
        uv.randomRow = c.randomRow;
        uv.rowIndex = c.rowIndex;
        uv.cycles = c.cycles;
        ParticleBuffer ps;
        ps.Resize(1);
        Particle(ps, 0, c.age, c.seed);
        std::vector<ColorRGBA32> colors(1);
        std::vector<float> sizes(1), frames(1, -1.0f);
        ParticleRenderData data;
        data.colors = colors.data();
        data.sizes = sizes.data();
        data.frames = frames.data();
        data.capacity = 1;
        system.ApplyRenderModules(ps, data, 0, 1);
        EXPECT_NEAR(frames[0], c.position, 1e-5f);
        // The drawn quad shows the tile the position falls in.
        ParticleRenderParams p;
        renderer->FillRenderParams(p, system, nullptr, ParticleIdentityMatrix(), data);
        p.sizeLimitConstant = 1e9f;
        ParticleQuadVertex v[4];
        ASSERT_TRUE(renderer->GenerateQuadVertices(p, ParticleIdentityMatrix(), ParticleIdentityMatrix(), ps, data, v, 0, 1));
        const int tile = c.tile >= 0 ? c.tile : int(std::floor(c.position * 12.0f));
        const float left = 0.25f * float(tile % 4), top = 1.0f - float(tile / 4) / 3.0f;
        const float expected[4][2] = {{left, top}, {left + 0.25f, top}, {left + 0.25f, top - 1.0f / 3.0f}, {left, top - 1.0f / 3.0f}};
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_NEAR(v[j].uv[0], expected[j][0], 1e-5f) << j;
            EXPECT_NEAR(v[j].uv[1], expected[j][1], 1e-5f) << j;
        }
    }
}
