// The legacy particles: the emitter's counts, the ellipsoid and mesh spawn
// points under the fixed seeds, the animator's ageing, colours and sizes,
// the renderer's quads and frames, and the world collider's bounces.
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/LegacyParticles.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
// The generator written out again: 128-bit xorshift, floats from the low
// 23 bits over 8388607.
struct Reference
{
    // The declaration order matters: members are initialised in this order, and y is computed from
    // the seed, z from y and w from z. Moving one ahead of its source would read a value not yet
    // set.
    uint32_t x, y, z, w;
    explicit Reference(uint32_t s) : x(s), y(s * 1812433253u + 1u), z(y * 1812433253u + 1u), w(z * 1812433253u + 1u) {}
    // One step mixes the oldest word x with the newest word w; the other words move down one
    // place. The result is the new w, so four steps replace the whole seeded state.
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // Both ends can occur: low bits of 0 give 0, and 0x7FFFFF gives 1. Formulas fed from this have
    // to cope with a draw of exactly 1.
    float Float() { return float(Next() & 0x7FFFFF) * (1.0f / 8388607.0f); }
};

// The tolerance is absolute and applies per component, so tests with larger rounding, such as the
// corner tables, pass their own. A NaN component fails, because no comparison with NaN holds.
void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Energy and start energy are separate so that a test can put a particle in the middle of its
// life. Members not named here, such as the rotation, are left as the empty braces initialise
// them.
Particle MakeParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy, float startEnergy)
{
    Particle p{};
    p.m_Position = position;
    p.m_Velocity = velocity;
    p.m_Size = size;
    p.m_Energy = energy;
    p.m_StartEnergy = startEnergy;
    p.m_Color = ColorRGBA32(255, 255, 255, 255);
    return p;
}

class LegacyParticleTest : public ParticleTest
{
protected:
    // The generators are shared by all legacy particles and outlive a test, so they restart here;
    // without that the spawn points would depend on which tests ran before.
    void SetUp() override
    {
        ParticleTest::SetUp();
        ReseedLegacyParticleRandoms();
    }
    template<class T>
    T& Add(GameObject& go)
    {
        // The error text goes into the failure message. EXPECT is used because the ASSERT macros
        // return without a value and so do not compile in a function that returns a reference.
        std::string error;
        Component* c = AddComponentToGameObject(go, T::kClassID, nullptr, nullptr, &error);
        EXPECT_NE(c, nullptr) << error;
        return *static_cast<T*>(c);
    }
    // An emitter that spawns nothing: the tests put the particles in.
    EllipsoidParticleEmitter& Quiet(GameObject& go)
    {
        EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
        // Spawning stops, but UpdateAllParticleEmitters still steps the object, so an animator or
        // a collider beside the emitter works on the particles pushed in by hand.
        e.m_Emit = false;
        return e;
    }
};
} // namespace

TEST_F(LegacyParticleTest, GeneratorsRestartAfterEveryLevelLoad)
{
    XorshiftRandom& emitter = GetLegacyParticleRandom(kLegacyRandomEmitter);
    // This first draw after the reseed is the mark for a restarted generator; the last line of the
    // test expects the same number again.
    EXPECT_NEAR(emitter.NextFloat01(), 0.6595964f, 1e-6f);
    // Moves all four generators off their starting state, so that the comparison after the load
    // can't pass merely because nothing was drawn.
    for (int owner = 0; owner < 4; ++owner)
        GetLegacyParticleRandom(owner).NextU32();
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Invoke();
    const uint32_t seeds[4] = {2, 3, 4, 5};
    // The owner's index picks its seed, 2 to 5. Checking each against its own reference also
    // catches two owners sharing one generator or having their seeds swapped.
    for (int owner = 0; owner < 4; ++owner)
        EXPECT_EQ(GetLegacyParticleRandom(owner).NextU32(), Reference(seeds[owner]).Next()) << owner;
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Invoke();
    EXPECT_NEAR(emitter.NextFloat01(), 0.6595964f, 1e-6f);
}

TEST_F(LegacyParticleTest, EmissionCountsFollowTheRateTheRemainderAndTheCaps)
{
    struct Case
    {
        const char* name;
        // For a continuous emitter the emission is a rate per second; for a one-shot emitter it is
        // the size of the burst, whatever dt is. The energy also enters the reserve, as 50 × 3 + 1
        // shows.
        float emission, energy, dt;
        bool oneShot;
        int frames;
        // Particles alive after each frame, not those added by it: no case runs long enough to
        // outlast an energy of 3.
        std::vector<size_t> counts;
        size_t capacity;
    };
    const Case cases[] = {
        // 2.5 per frame: the remainder alternates 0.5 and 0; the reserve
        // is 50 x 3 + 1.
        {"continuous", 50.0f, 3.0f, 0.05f, false, 4, {2, 5, 7, 10}, 151},
        // A burst of 10.4 rounds to 10, then waits while particles live.
        {"one shot", 10.4f, 3.0f, 0.05f, true, 3, {10, 10, 10}, 10},
        // Too short a frame updates nothing.
        {"tiny frame", 50.0f, 3.0f, 0.00009f, false, 3, {0, 0, 0}, 0},
        // 20000 asked for: one emitter holds at most 16250.
        {"capped", 20000.0f, 3.0f, 1.0f, true, 1, {16250}, 16250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = MakeObject("Emitter");
        EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
        // Equal minimum and maximum take the random draw out of the result, so the counts are
        // exact.
        e.minEmission = e.maxEmission = c.emission;
        e.minEnergy = e.maxEnergy = c.energy;
        e.m_OneShot = c.oneShot;
        for (int f = 0; f < c.frames; ++f)
        {
            ParticleEmitter::UpdateAllParticleEmitters(c.dt);
            EXPECT_EQ(e.GetParticles().size(), c.counts[size_t(f)]) << f;
        }
        EXPECT_GE(e.GetParticles().capacity(), c.capacity);
        // The exact reserve is checked for the continuous case alone; the burst cases and the
        // frame that updates nothing have just the lower bound above.
        if (!c.oneShot && c.dt > 0.001f)
        {
            EXPECT_EQ(e.GetParticles().capacity(), c.capacity);
        }
        // Clears away this case's objects so that the next one starts with its own emitter, then
        // reseeds as SetUp does. The fixture's teardown runs once more when the test ends, so it
        // has to bear being repeated.
        ParticleTest::TearDown();
        ReseedLegacyParticleRandoms();
    }
}

// A negative rate runs up a debt that the next frames pay off first:
// −20 per second for two frames of 0.125 owes 5 particles, so 40 per second
// emits nothing in the third frame and 5 in the fourth.
TEST_F(LegacyParticleTest, ANegativeRateCarriesItsDebtIntoLaterFrames)
{
    GameObject& go = MakeObject("Emitter");
    EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
    e.minEnergy = e.maxEnergy = 3.0f;
    e.minEmission = e.maxEmission = -20.0f;
    std::vector<size_t> counts;
    for (int f = 0; f < 4; ++f)
    {
        if (f == 2)
            e.minEmission = e.maxEmission = 40.0f;
        // 0.125 and the shares −2.5 and 5 are exact in binary, so the third frame lands on exactly
        // 0 and the expected counts need no allowance for rounding.
        ParticleEmitter::UpdateAllParticleEmitters(0.125f);
        counts.push_back(e.GetParticles().size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 5}));
}

TEST_F(LegacyParticleTest, AOneShotEmitterBurstsAgainOnlyOnceItsParticlesAreGone)
{
    GameObject& go = MakeObject("Burst");
    EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
    e.minEmission = e.maxEmission = 4.0f;
    e.minEnergy = e.maxEnergy = 0.2f;
    e.m_OneShot = true;
    // The animator does the ageing. Without one the energies would stay as spawned, the burst
    // would never die and the emitter would have no reason to fire again.
    Add<ParticleAnimator>(go);
    std::vector<size_t> counts;
    for (int f = 0; f < 6; ++f)
    {
        ParticleEmitter::UpdateAllParticleEmitters(0.1f);
        counts.push_back(e.GetParticles().size());
    }
    // Energy 0.2 + dt + 0.001 lives through two more frames (0.201, 0.101,
    // 0.001), dies in the third; the next frame bursts again.
    EXPECT_EQ(counts, (std::vector<size_t>{4, 4, 4, 0, 4, 4}));
}

// A level load reseeds the generators, then runs the emitters once more:
// a one-shot burst of the new level is there before its first frame, drawn
// from the fresh generator.
TEST_F(LegacyParticleTest, ALevelLoadRunsTheEmittersOnceMoreAfterTheReseed)
{
    // The emitters' extra run on a level load takes its time step from the time manager, so one
    // has to exist and be registered before the callbacks are invoked.
    Object* manager = Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manager, nullptr);
    GetManagerTable().SetManager(kTimeManagerSlot, manager);
    // A step below this would update nothing, as the frame of 0.00009 in the counts test shows,
    // and the burst would be missing for a reason that has nothing to do with the load.
    ASSERT_GE(GetTimeManager().GetDeltaTime(), 0.0001f);
    GameObject& go = MakeObject("Burst");
    EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
    e.minEmission = e.maxEmission = 4.0f;
    e.minEnergy = e.maxEnergy = 5.0f;
    e.m_OneShot = true;
    XorshiftRandom& emitter = GetLegacyParticleRandom(kLegacyRandomEmitter);
    // Moves the generator on, so that a load which failed to reseed would start its burst from
    // some other state.
    for (int i = 0; i < 3; ++i)
        emitter.NextU32();
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Invoke();
    EXPECT_EQ(e.GetParticles().size(), 4u);
    // The burst used the reseeded generator: a second load gives the same.
    const std::vector<Particle> first(e.GetParticles().begin(), e.GetParticles().end());
    // A one-shot emitter waits while its particles live, so they have to go before the second load
    // can burst.
    e.ClearParticles();
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Invoke();
    ASSERT_EQ(e.GetParticles().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        ExpectNear(e.GetParticles()[i].m_Position, first[i].m_Position);
    // The slot is emptied before the manager is destroyed, so that the table holds no pointer to a
    // dead object.
    GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
    Object::DestroyImmediate(manager);
}

TEST_F(LegacyParticleTest, EllipsoidSpawnPointsFollowTheDrawsOfTheFixedSeed)
{
    GameObject& go = MakeObject("Ellipsoid");
    Transform& t = *go.QueryTransform();
    t.SetPosition(Vector3f(1, 2, 3));
    // 90 degrees about y: local x goes to world -z.
    t.SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
    e.minEmission = e.maxEmission = 100.0f;
    e.minEnergy = e.maxEnergy = 1.0f;
    e.minSize = 0.2f;
    e.maxSize = 0.6f;
    e.m_Ellipsoid = Vector3f(2.0f, 1.0f, 0.5f);
    // Range 0 fills the whole ellipsoid, range 1 puts the points on its surface; the same draws
    // serve both passes.
    for (const float range : {0.0f, 1.0f})
    {
        SCOPED_TRACE(range);
        e.ClearParticles();
        e.m_MinEmitterRange = range;
        // The reseed and the new reference with the emitter's seed 3 belong together: both
        // sequences must start at the first draw in each pass, or no particle would match.
        ReseedLegacyParticleRandoms();
        Reference draws(3u);
        std::vector<size_t> counts;
        for (int f = 0; f < 24; ++f)
        {
            // 5.01 a frame: the remainder stays well inside [0, 1).
            ParticleEmitter::UpdateAllParticleEmitters(0.0501f);
            counts.push_back(e.GetParticles().size());
        }
        // 5 a frame up to the reserve of 100 x 1 + 1.
        for (int f = 0; f < 24; ++f)
            EXPECT_EQ(counts[size_t(f)], std::min<size_t>(5u * size_t(f + 1), 101u)) << f;
        const float twoPi = 6.2831855f;
        for (size_t i = 0; i < 6; ++i)
        {
            // A particle takes eleven draws in a fixed order. They are all read, though just 3, 4,
            // 5 and 10 are used below; leaving one out would shift the sequence for this particle
            // and those after it.
            float u[11];
            for (float& v : u)
                v = draws.Float();
            const Particle& p = e.GetParticles()[i];
            EXPECT_FLOAT_EQ(p.m_StartEnergy, 1.0f);
            // Maps the draw evenly onto 1 down to −1: 0 gives 1, 0.5 gives 0 and 1 gives −1. An
            // even spread in z together with an even angle spreads directions evenly over the
            // sphere.
            const float z = (1.0f - u[3]) - u[3];
            const float theta = twoPi * (1.0f - u[4]);
            // The cube root makes up for the volume growing with the cube of the radius, so points
            // don't crowd at the centre. With range 0 a draw of 0.875 leaves 0.125 and gives half
            // the radius; with range 1 the sum is 1 for any draw.
            const float k = std::pow(range * u[5] + (1.0f - u[5]), 0.33333334f);
            // The radius of the unit sphere's circle at height z: z = 0.6 gives 0.8. The axes 2, 1
            // and 0.5 scale the point afterwards.
            const float s = std::sqrt(1.0f - z * z);
            const Vector3f local = k * Vector3f(s * std::cos(theta) * 2.0f, s * std::sin(theta) * 1.0f, z * 0.5f);
            // The quarter turn about y sends local (x, y, z) to (z, y, −x), then the emitter's
            // position is added. The tangled components are that rotation written out.
            ExpectNear(p.m_Position, Vector3f(1, 2, 3) + Vector3f(local.z, local.y, -local.x));
            // The blend runs backwards: a draw of 0 gives the maximum 0.6 and a draw of 1 the
            // minimum 0.2. Swapping the two weights would still stay in range but miss the
            // expected size.
            EXPECT_NEAR(p.m_Size, 0.2f * u[10] + 0.6f * (1.0f - u[10]), 1e-6f);
            if (range == 1.0f)
            {
                // On the surface.
                const float r = (local.x / 2.0f) * (local.x / 2.0f) + local.y * local.y + (local.z / 0.5f) * (local.z / 0.5f);
                EXPECT_NEAR(r, 1.0f, 1e-4f);
            }
        }
    }
}

TEST_F(LegacyParticleTest, TangentVelocityUsesTheUnrotatedSpawnPoint)
{
    // Only the y share: b = (x, 0, -y) / sqrt(x^2 + y^2).
    GameObject& go = MakeObject("Tangent");
    EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
    e.tangentVelocity = Vector3f(0, 1, 0);
    // With zero axes every particle starts at x = y = 0, where the square root that the tangent
    // formula divides by is 0. The expected result is no velocity, not a NaN.
    e.m_Ellipsoid = Vector3f(0, 0, 0);
    e.minEmission = e.maxEmission = 20.0f;
    ParticleEmitter::UpdateAllParticleEmitters(0.05f);
    // A point at the centre gets no tangent velocity at all.
    ASSERT_FALSE(e.GetParticles().empty());
    for (const Particle& p : e.GetParticles())
        ExpectNear(p.m_Velocity, Vector3f(0, 0, 0));
}

// A mesh given to the filter beside a mesh emitter becomes its spawn mesh;
// an object without an emitter is left alone.
TEST_F(LegacyParticleTest, AMeshFiltersNewMeshReachesTheMeshEmitterBesideIt)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    GameObject& go = MakeObject("Mesh");
    MeshParticleEmitter& e = Add<MeshParticleEmitter>(go);
    MeshFilter& filter = Add<MeshFilter>(go);
    EXPECT_EQ(e.GetMesh(), PPtr<Mesh>());
    filter.SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(e.GetMesh(), PPtr<Mesh>(mesh));
    // Taking the mesh away has to reach the emitter as well, or it would go on spawning on a mesh
    // the filter has dropped.
    filter.SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(e.GetMesh(), PPtr<Mesh>());
    GameObject& plain = MakeObject("Plain");
    Add<MeshFilter>(plain).SetSharedMesh(PPtr<Mesh>(mesh));
    Object::DestroyImmediate(mesh);
}

// A filter woken with its mesh (as a level's objects wake after loading)
// hands it to the mesh emitter beside it, as it does to a mesh renderer.
TEST_F(LegacyParticleTest, AWokenFilterGivesItsMeshToTheMeshEmitterBesideIt)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    GameObject& go = MakeObject("Loaded");
    MeshParticleEmitter& e = Add<MeshParticleEmitter>(go);
    MeshFilter& filter = Add<MeshFilter>(go);
    // This already hands the mesh to the emitter, as the test before shows. The emitter is
    // therefore reset next, so that just the wake-up can account for the mesh found at the end.
    filter.SetSharedMesh(PPtr<Mesh>(mesh));
    // The emitter as its file had it: no mesh of its own.
    e.SetMesh(PPtr<Mesh>());
    filter.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(e.GetMesh(), PPtr<Mesh>(mesh));
    Object::DestroyImmediate(mesh);
}

TEST_F(LegacyParticleTest, MeshEmittersSpawnOnTheVerticesInOrderOrAtRandom)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    const Vector3f vertices[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const int32_t indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetVertices(vertices, 4);
    mesh->SetTriangles(indices, 6, 0);
    GameObject& go = MakeObject("Mesh");
    // A scale other than 1 shows that spawn points go through the emitter's transform: vertex (1,
    // 1, 0) has to come out at (2, 2, 0).
    go.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    MeshParticleEmitter& e = Add<MeshParticleEmitter>(go);
    e.m_Mesh = PPtr<Mesh>(mesh);
    e.m_Systematic = true;
    // No normals: the normal speed is never applied.
    e.m_MinNormalVelocity = e.m_MaxNormalVelocity = 5.0f;
    // Six particles on four vertices, so the systematic walk must wrap: it visits 0, 1, 2, 3, 0, 1
    // and leaves the cursor on 2 for the next call.
    e.EmitParticles(6, 1.0f);
    ASSERT_EQ(e.GetParticles().size(), 6u);
    const size_t order[6] = {0, 1, 2, 3, 0, 1};
    for (size_t i = 0; i < 6; ++i)
    {
        ExpectNear(e.GetParticles()[i].m_Position, vertices[order[i]] * 2.0f);
        ExpectNear(e.GetParticles()[i].m_Velocity, Vector3f(0, 0, 0));
    }
    EXPECT_EQ(e.GetSystematicCursor(), 2);
    // Triangle mode: every point lies in the quad.
    e.ClearParticles();
    e.m_Systematic = false;
    e.m_InterpolateTriangles = true;
    // The points are random here, so the test checks bounds in place of positions: x from 0 to 2
    // after the scale, and z on the quad's plane, with a little room for rounding.
    e.EmitParticles(50, 1.0f);
    for (const Particle& p : e.GetParticles())
    {
        EXPECT_GE(p.m_Position.x, -1e-5f);
        EXPECT_LE(p.m_Position.x, 2.0f + 1e-5f);
        EXPECT_NEAR(p.m_Position.z, 0.0f, 1e-5f);
    }
    // A mesh that is gone: the particles start at the emitter.
    Object::DestroyImmediate(mesh);
    e.ClearParticles();
    e.EmitParticles(3, 1.0f);
    for (const Particle& p : e.GetParticles())
        ExpectNear(p.m_Position, Vector3f(0, 0, 0));
}

TEST_F(LegacyParticleTest, AnimatorAgesColoursAndGrowsTheParticles)
{
    GameObject& go = MakeObject("Animated");
    EllipsoidParticleEmitter& e = Quiet(go);
    ParticleAnimator& a = Add<ParticleAnimator>(go);
    a.m_SizeGrow = 1.0f;
    a.m_Damping = 0.5f;
    a.m_Force = Vector3f(0, -2, 0);
    // Start energy 3, full: the colour walks the keys from [0] to [4].
    e.GetParticles().push_back(MakeParticle(Vector3f(0, 0, 0), Vector3f(4, 0, 0), 1.0f, 3.0f, 3.0f));
    struct Row
    {
        float energy;
        ColorRGBA32 color;
    };
    // Keys by life: [0] alpha 10 at birth, [1] 180, [2] 255, [3] 180, [4] 10.
    const Row rows[] = {
        {2.625f, ColorRGBA32(255, 255, 255, 95)},  // 3.5: [1] toward [0] by 128/256
        {2.25f, ColorRGBA32(255, 255, 255, 180)},  // 3.0: [1]
        {1.875f, ColorRGBA32(255, 255, 255, 217)}, // 2.5: [2] toward [3]: (255 x 256 - 75 x 128) >> 8
        {1.5f, ColorRGBA32(255, 255, 255, 255)},   // 2.0: exactly [2]
        {1.125f, ColorRGBA32(255, 255, 255, 217)},
        {0.75f, ColorRGBA32(255, 255, 255, 180)},
        {0.375f, ColorRGBA32(255, 255, 255, 95)}, // 0.5: [4] toward [3]
    };
    Vector3f v(4, 0, 0), position(0, 0, 0);
    float size = 1.0f;
    // An eighth of the start energy, and exact in binary. The colour position is 4 × energy / 3,
    // so each frame moves it by half a key, which makes rows fall on a key and midway between two
    // in turn.
    const float dt = 0.375f;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.energy);
        ParticleEmitter::UpdateAllParticleEmitters(dt);
        ASSERT_EQ(e.GetParticles().size(), 1u);
        const Particle& p = e.GetParticles()[0];
        // The order is part of what is tested: damping first, then the force, then the move with
        // the new velocity. In the first frame x slows from 4 to about 3.084 and y becomes −0.75,
        // so the particle moves by about (1.157, −0.281).
        v = std::pow(0.5f, dt) * v + Vector3f(0, -2, 0) * dt;
        position += v * dt;
        // A growth of 1 doubles the size per second, compounded: 0.375 seconds multiply it by 2 to
        // the power 0.375, about 1.297.
        size *= std::pow(2.0f, dt);
        EXPECT_NEAR(p.m_Energy, row.energy, 1e-5f);
        EXPECT_EQ(p.m_Color.a, row.color.a);
        EXPECT_EQ(p.m_Color.r, 255);
        ExpectNear(p.m_Velocity, v);
        ExpectNear(p.m_Position, position);
        EXPECT_NEAR(p.m_Size, size, 1e-4f);
        // With a single particle the box shrinks to its position, which shows that the bounds are
        // taken after the move and not before it.
        ExpectNear(e.GetInfo().boundsMin, position);
    }
    // Energy reaches exactly 0: the particle goes in that frame.
    ParticleEmitter::UpdateAllParticleEmitters(dt);
    EXPECT_TRUE(e.GetParticles().empty());
}

TEST_F(LegacyParticleTest, AnimatorRemovesTheDeadAndProcessesTheMovedParticle)
{
    GameObject& go = MakeObject("Animated");
    EllipsoidParticleEmitter& e = Quiet(go);
    ParticleAnimator& a = Add<ParticleAnimator>(go);
    a.m_DoesAnimateColor = false;
    LegacyParticleArray& ps = e.GetParticles();
    // After 0.1 seconds this one is at 0 and dies. The third particle's NaN energy has to count as
    // dead too, which a plain test for energy below or equal to 0 would miss.
    ps.push_back(MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1, 0.1f, 1));
    ps.push_back(MakeParticle(Vector3f(1, 0, 0), Vector3f(1, 0, 0), 1, 0.5f, 1));
    ps.push_back(MakeParticle(Vector3f(2, 0, 0), Vector3f(0, 0, 0), 1, std::nanf(""), 1));
    ps.push_back(MakeParticle(Vector3f(3, 0, 0), Vector3f(0, 1, 0), 1, 2.0f, 1));
    ParticleEmitter::UpdateAllParticleEmitters(0.1f);
    ASSERT_EQ(ps.size(), 2u);
    // The last particle took the first dead one's slot and was moved too.
    ExpectNear(ps[0].m_Position, Vector3f(3, 0.1f, 0));
    ExpectNear(ps[1].m_Position, Vector3f(1.1f, 0, 0));
    // stopSimulation freezes energies and positions.
    a.m_StopSimulation = true;
    ParticleEmitter::UpdateAllParticleEmitters(0.1f);
    EXPECT_NEAR(ps[1].m_Energy, 0.4f, 1e-6f);
    ExpectNear(ps[1].m_Position, Vector3f(1.1f, 0, 0));
}

TEST_F(LegacyParticleTest, AnimatorLoadClampsDampingAndGrowth)
{
    GameObject& go = MakeObject("Animated");
    ParticleAnimator& a = Add<ParticleAnimator>(go);
    struct Case
    {
        float damping, grow, expectedDamping, expectedGrow;
    };
    // Damping ends within 0 to 1. Growth is held at −1 or above, and a NaN growth becomes 0
    // instead of spreading into the sizes.
    const Case cases[] = {{2.0f, 0.5f, 1.0f, 0.5f}, {-1.0f, -3.0f, 0.0f, -1.0f}, {0.5f, std::nanf(""), 0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        a.m_Damping = c.damping;
        a.m_SizeGrow = c.grow;
        a.SetAutodestruct(true);
        const ByteVector bytes = WriteObject(a);
        // A value that no row expects, so a read that left the damping alone would fail.
        a.m_Damping = 0.25f;
        ASSERT_TRUE(ReadObject(a, bytes));
        EXPECT_EQ(a.m_Damping, c.expectedDamping);
        EXPECT_EQ(a.m_SizeGrow, c.expectedGrow);
        EXPECT_EQ(a.GetAutodestructState(), 1);
    }
}

TEST_F(LegacyParticleTest, EmitterAndRendererSettingsSurviveARoundTrip)
{
    GameObject& go = MakeObject("Round trip");
    EllipsoidParticleEmitter& e = Add<EllipsoidParticleEmitter>(go);
    e.minSize = 0.3f;
    e.maxEnergy = 7.0f;
    e.tangentVelocity = Vector3f(1, 2, 3);
    e.m_UseWorldSpace = false;
    e.m_OneShot = true;
    e.m_Ellipsoid = Vector3f(4, 5, 6);
    e.m_MinEmitterRange = 0.5f;
    const ByteVector bytes = WriteObject(e);
    GameObject& other = MakeObject("Copy");
    // Reading into a second emitter, and not back into the first, shows that the values came from
    // the bytes and were not simply still there.
    EllipsoidParticleEmitter& f = Add<EllipsoidParticleEmitter>(other);
    ASSERT_TRUE(ReadObject(f, bytes));
    EXPECT_EQ(f.minSize, 0.3f);
    EXPECT_EQ(f.maxEnergy, 7.0f);
    ExpectNear(f.tangentVelocity, Vector3f(1, 2, 3));
    EXPECT_FALSE(f.m_UseWorldSpace);
    EXPECT_TRUE(f.m_OneShot);
    ExpectNear(f.m_Ellipsoid, Vector3f(4, 5, 6));
    EXPECT_EQ(f.m_MinEmitterRange, 0.5f);
    // Cut short: the reader reports it.
    ByteVector cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    EXPECT_FALSE(ReadObject(f, cut));

    ParticleRenderer& r = Add<ParticleRenderer>(go);
    r.m_UVAnimation.xTile = 0;
    r.m_UVAnimation.yTile = -3;
    r.m_UVAnimation.cycles = -1.0f;
    r.m_MaxParticleSize = -2.0f;
    r.CheckConsistency();
    EXPECT_EQ(r.m_UVAnimation.xTile, 1);
    EXPECT_EQ(r.m_UVAnimation.yTile, 1);
    EXPECT_EQ(r.m_UVAnimation.cycles, 0.0f);
    EXPECT_EQ(r.m_MaxParticleSize, 0.0f);
    // A huge sheet keeps a bounded frame table.
    r.m_UVAnimation.xTile = 100000;
    r.m_UVAnimation.yTile = 100000;
    r.GenerateUVFrames();
    EXPECT_EQ(r.GetFrameCount(), ParticleRenderer::kMaxFrames);
}

TEST_F(LegacyParticleTest, RendererCornerTables)
{
    GameObject& go = MakeObject("Renderer");
    ParticleRenderer& r = Add<ParticleRenderer>(go);
    // The stretched length is size × 2 + speed × 0.5. For size 1 and speed 3 that makes 3.5: the
    // screen stretch runs from x = 1 forwards to 4.5, the other stretch from 1 back to −2.5.
    r.m_LengthScale = 2.0f;
    r.m_VelocityScale = 0.5f;
    struct Case
    {
        int mode;
        float rotationDegrees, size;
        Vector3f velocity;
        // Upper left, upper right, lower right, lower left for a plain billboard. The unknown mode
        // 17 is expected to put all four corners on the origin, a quad without area.
        Vector3f corners[4];
    };
    const Case cases[] = {
        {kLegacyBillboard, 0.0f, 2.0f, {0, 0, 0}, {{0, 3, -5}, {2, 3, -5}, {2, 1, -5}, {0, 1, -5}}},
        {kLegacyBillboard, 30.0f, 2.0f, {0, 0, 0}, {{0.634f, 3.366f, -5}, {2.366f, 2.366f, -5}, {1.366f, 0.634f, -5}, {-0.366f, 1.634f, -5}}},
        {kLegacySortedBillboard, 0.0f, 2.0f, {0, 0, 0}, {{0, 3, -5}, {2, 3, -5}, {2, 1, -5}, {0, 1, -5}}},
        {kLegacyScreenStretch, 0.0f, 1.0f, {3, 0, 0}, {{1, 2.5f, -5}, {4.5f, 2.5f, -5}, {4.5f, 1.5f, -5}, {1, 1.5f, -5}}},
        {kLegacyStretch, 0.0f, 1.0f, {3, 0, 0}, {{1, 1.5f, -5}, {-2.5f, 1.5f, -5}, {-2.5f, 2.5f, -5}, {1, 2.5f, -5}}},
        {kLegacyHorizontalBillboard, 0.0f, 2.0f, {0, 0, 0}, {{0, 2, -4}, {2, 2, -4}, {2, 2, -6}, {0, 2, -6}}},
        {17, 0.0f, 2.0f, {0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    LegacyParticleDrawParams params;
    // With the identity matrix, particle positions are already in view space: x to the right, y
    // up, and a particle at z = −5 lies at depth 5.
    params.matrix.SetIdentity();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.rotationDegrees);
        r.m_StretchParticles = c.mode;
        Particle p = MakeParticle(Vector3f(1, 2, -5), c.velocity, c.size, 1, 1);
        // The angle is in radians and turns the quad clockwise as seen here: 30 degrees carry the
        // upper left offset (−1, 1) to (−0.366, 1.366), hence the corner (0.634, 3.366).
        p.m_Rotation = c.rotationDegrees * 3.14159265f / 180.0f;
        LegacyParticleVertex v[4];
        r.GenerateVertices(params, &p, 1, v);
        for (int k = 0; k < 4; ++k)
        {
            ExpectNear(v[k].position, c.corners[k], 1e-3f);
            ExpectNear(v[k].normal, Vector3f(0, 0, 1));
        }
        if (c.mode == kLegacyBillboard && c.rotationDegrees == 0.0f)
        {
            // v runs upwards, so the two upper corners carry 1 and the lower ones 0; swapping them
            // would turn the texture upside down.
            const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_EQ(v[k].uv[0], uv[k][0]);
                EXPECT_EQ(v[k].uv[1], uv[k][1]);
            }
        }
    }
    // Perspective: 0.25 of a 40 wide far plane at 100, seen at depth 5.
    r.m_StretchParticles = kLegacyBillboard;
    params.orthographic = false;
    // The limit is the largest size allowed at the far plane, here 10, and shrinks in proportion
    // to depth: 10 × 5 / 100 = 0.5. The particle of size 2 is therefore cut to a width of 0.5.
    params.sizeLimit = 40.0f * 0.25f;
    params.farClip = 100.0f;
    Particle p = MakeParticle(Vector3f(0, 0, -5), Vector3f(0, 0, 0), 2.0f, 1, 1);
    LegacyParticleVertex v[4];
    r.GenerateVertices(params, &p, 1, v);
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 0.5f, 1e-5f);
}

TEST_F(LegacyParticleTest, RendererFramesRunLeftToRightThenDownOverTheLife)
{
    GameObject& go = MakeObject("Sheet");
    ParticleRenderer& r = Add<ParticleRenderer>(go);
    r.m_UVAnimation.xTile = 2;
    r.m_UVAnimation.yTile = 2;
    r.GenerateUVFrames();
    ASSERT_EQ(r.GetFrameCount(), 4);
    LegacyParticleDrawParams params;
    params.matrix.SetIdentity();
    struct Case
    {
        // `frames` is the number of frames passed through in a whole life. At energy 0.2 of 1, 0.8
        // of the life is over, 0.8 × 4 = 3.2, so frame 3 shows. Energy −3 wraps round to frame 0.
        float energy, startEnergy, frames;
        float rect[4];
    };
    const Case cases[] = {
        {1.0f, 1.0f, 4.0f, {0, 0.5f, 0.5f, 0.5f}},
        {0.5f, 1.0f, 4.0f, {0, 0, 0.5f, 0.5f}},
        {0.2f, 1.0f, 4.0f, {0.5f, 0, 0.5f, 0.5f}},
        {-3.0f, 1.0f, 4.0f, {0, 0.5f, 0.5f, 0.5f}},
        // Three quarters of a cycle: a start energy of 0 with energy left
        // counts as the start of the life (frame 0), none left as its end.
        {0.5f, 0.0f, 3.0f, {0, 0.5f, 0.5f, 0.5f}},
        {-1.0f, 0.0f, 3.0f, {0.5f, 0, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.energy << " of " << c.startEnergy);
        params.frames = c.frames;
        Particle p = MakeParticle(Vector3f(0, 0, -5), Vector3f(0, 0, 0), 1, c.energy, 1.0f);
        p.m_StartEnergy = c.startEnergy;
        LegacyParticleVertex v[4];
        r.GenerateVertices(params, &p, 1, v);
        // Corners 0 and 2 lie opposite each other and so fix the whole rectangle. The rect is
        // stored as lower left corner and size, so the upper corner 0 takes y plus height.
        EXPECT_FLOAT_EQ(v[0].uv[0], c.rect[0]);
        EXPECT_FLOAT_EQ(v[0].uv[1], c.rect[1] + c.rect[3]);
        EXPECT_FLOAT_EQ(v[2].uv[0], c.rect[0] + c.rect[2]);
        EXPECT_FLOAT_EQ(v[2].uv[1], c.rect[1]);
    }
    // One tile: no table, the whole texture.
    r.m_UVAnimation.xTile = r.m_UVAnimation.yTile = 1;
    r.GenerateUVFrames();
    // A count of 0 tells the drawing code to use the whole texture, so a caller mustn't take it
    // for an error or divide by it.
    EXPECT_EQ(r.GetFrameCount(), 0);
}

TEST_F(LegacyParticleTest, SortedBillboardsReorderTheEmitterFarToNearKeepingTies)
{
    LegacyParticleArray ps;
    const float zs[6] = {-1, -5, -3, -5, -2, -9};
    for (int i = 0; i < 6; ++i)
    {
        ps.push_back(MakeParticle(Vector3f(0, 0, zs[i]), Vector3f(0, 0, 0), 1, 1, 1));
        // The rotation serves as a tag for the original index, since the sort doesn't depend on
        // it. It lets the test tell apart the two particles at z = −5.
        ps.back().m_Rotation = float(i);
    }
    Matrix4x4f m;
    m.SetIdentity();
    ParticleRenderer::SortByDepth(ps, m);
    // Farthest first, so that nearer quads blend over those behind them: −9 leads and −1 ends.
    // Particles 1 and 3 share a depth and must keep their order, or equal quads could flicker
    // between frames.
    const float order[6] = {5, 1, 3, 2, 4, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ps[size_t(i)].m_Rotation, order[i]) << i;
}

TEST_F(LegacyParticleTest, TheRendererFollowsTheEmitterVisibilityAndBounds)
{
    GameObject& go = MakeObject("Drawn");
    EllipsoidParticleEmitter& e = Quiet(go);
    ParticleRenderer& r = Add<ParticleRenderer>(go);
    r.UpdateRenderer();
    EXPECT_FALSE(r.GetVisible());
    e.GetParticles().push_back(MakeParticle(Vector3f(1, 2, 3), Vector3f(0, 0, 0), 1, 1, 1));
    e.GetParticles().push_back(MakeParticle(Vector3f(3, 2, 1), Vector3f(0, 0, 0), 1, 1, 1));
    // No emitter update runs in this test, so the bounds and the largest size that the renderer
    // reads are filled in by hand.
    e.GetInfo().boundsMin = Vector3f(1, 2, 1);
    e.GetInfo().boundsMax = Vector3f(3, 2, 3);
    e.GetInfo().maxParticleSize = 2.0f;
    e.GetInfo().useWorldSpace = true;
    r.UpdateRenderer();
    EXPECT_TRUE(r.GetVisible());
    r.UpdateTransformInfo();
    // Half the diagonal of a quad with side 2, about 1.414: a billboard turned to any angle still
    // fits. The y extent consists of this padding alone, since both particles are at y = 2.
    const float pad = 2.0f * 0.70710677f;
    ExpectNear(r.GetWorldAABB().m_Center, Vector3f(2, 2, 2));
    ExpectNear(r.GetWorldAABB().m_Extent, Vector3f(1 + pad, pad, 1 + pad));
}

namespace
{
class LegacyColliderTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Physics, nullptr);
        m_Physics->Reset();
        // The manager goes into its slot before it wakes, so that code which looks it up through
        // the table during the wake-up finds it.
        GetManagerTable().SetManager(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // The base teardown comes first, while the manager is still registered, because the
        // colliders of the test belong to its scene. Then the slot is emptied, and after that the
        // manager is destroyed.
        LegacyParticleTest::TearDown();
        GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
        Object::DestroyImmediate(m_Physics);
        PhysicsManager::RecreateSceneIfEmpty();
    }
    PhysicsManager* m_Physics = nullptr;
};
} // namespace

TEST_F(LegacyColliderTest, ParticlesBounceOffTheFloorAndDieOfLossOrSlowness)
{
    GameObject& floor = MakeObject("Floor");
    BoxCollider& box = Add<BoxCollider>(floor);
    // The floor sits at the origin, so its top is at y = 0.5, half of its height.
    box.SetSize(Vector3f(10, 1, 10));
    struct Case
    {
        const char* name;
        // The kill speed is compared after the bounce: the particle arrives with 10 and leaves
        // with 5, so a limit of 6 removes it. The comparison uses squares, 25 against 36, which is
        // why −6 does the same.
        float minKill, loss;
        uint32_t layers;
        bool world;
        bool alive, bounced;
    };
    const Case cases[] = {
        {"bounce", 0.0f, 0.0f, ~0u, true, true, true},
        {"local space", 0.0f, 0.0f, ~0u, false, true, true},
        {"too slow", 6.0f, 0.0f, ~0u, true, false, true},
        // Its square counts: speed 5 < 6.
        {"negative kill speed", -6.0f, 0.0f, ~0u, true, false, true},
        {"energy gone", 0.0f, 5.0f, ~0u, true, false, true},
        {"layer not hit", 6.0f, 0.0f, ~1u, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = MakeObject("Sparks");
        go.QueryTransform()->SetPosition(Vector3f(0, 3, 0));
        EllipsoidParticleEmitter& e = Quiet(go);
        e.m_UseWorldSpace = c.world;
        WorldParticleCollider& w = Add<WorldParticleCollider>(go);
        w.m_MinKillVelocity = c.minKill;
        w.m_CollisionEnergyLoss = c.loss;
        w.m_CollidesWith.m_Bits = c.layers;
        // Moved by (0, -1, 0) this frame: from (0, 1, 0) to (0, 0, 0), through
        // the floor's top at 0.5.
        const Vector3f now = c.world ? Vector3f(0, 0, 0) : Vector3f(0, -3, 0);
        e.GetParticles().push_back(MakeParticle(now, Vector3f(0, -10, 0), 0.2f, 2.0f, 2.0f));
        ParticleEmitter::UpdateAllParticleEmitters(0.1f);
        ASSERT_EQ(e.GetParticles().size(), c.alive ? 1u : 0u);
        if (!c.alive)
            continue;
        const Particle& p = e.GetParticles()[0];
        if (!c.bounced)
        {
            ExpectNear(p.m_Velocity, Vector3f(0, -10, 0));
            continue;
        }
        ExpectNear(p.m_Velocity, Vector3f(0, 5, 0));
        // The particle rests on its radius: floor top 0.5 plus half of its size 0.2 gives 0.6, and
        // 0.002 more keeps it clear of the surface. The local case gets the emitter's height added
        // back first.
        ExpectNear(c.world ? p.m_Position : p.m_Position + Vector3f(0, 3, 0), Vector3f(0, 0.602f, 0));
        // The rows that reach this line have a loss of 0, so it checks that a bounce by itself
        // costs no energy; the row with a loss of 5 exceeds the energy of 2 and ends above.
        EXPECT_FLOAT_EQ(p.m_Energy, 2.0f - c.loss);
        e.ClearParticles();
    }
}
