/*
 * Compares the closed-form update, which works out a particle's state from its age, with the
 * stepped simulation and with integrals solved by hand. The main test plays two systems with equal
 * settings and seeds to the same time, one each way, and pairs their particles by random seed.
 * Other tests bound the list of emission events the closed form keeps, and try single modules on
 * one particle. The physics interface is set through a shared pointer to an object on the test's
 * stack, so it has to be cleared again once a case is done.
 */
#include <cmath>
#include <functional>
#include <map>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// Gravity without the physics scene.
class GravityOnlyPhysics final : public IPhysics
{
public:
    // Apart from GetGravity, the overrides do nothing or answer with zero, null or an empty
    // pointer, just enough to make the class complete.
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    void GetRigidBodyState(Rigidbody&, RigidBodyState&) override {}
    Vector3f GetRigidBodyVelocity(Rigidbody&) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
    void SetCapsuleColliderHeight(CapsuleCollider&, float) override {}
    void* ConvertContactToScripting(const ContactRecord&) override { return nullptr; }
    PPtr<PhysicMaterial> GetColliderMaterial(Collider&) override { return PPtr<PhysicMaterial>(); }
    KitHeightField* CreateHeightField(int, int, const int16_t*) override { return nullptr; }
    void ReleaseHeightField(KitHeightField*) override {}
};

// Builds a straight line over normalised time: both slopes equal v1 - v0, so the cubic between the
// keys has no bend. Line(1, 0.6) gives 0.8 at 0.5.
AnimationCurve Line(float v0, float v1)
{
    Keyframe keys[2] = {Keyframe(0.0f, v0), Keyframe(1.0f, v1)};
    for (Keyframe& k : keys)
        k.inSlope = k.outSlope = v1 - v0;
    AnimationCurve c;
    c.Assign(keys, keys + 2);
    return c;
}

// The scalar multiplies the line, so a scalar of 1.5 with values 1 and 0.6 runs from 1.5 down to
// 0.9.
void SetCurve(MinMaxCurve& c, float scalar, float v0, float v1)
{
    c.maxCurve = Line(v0, v1);
    c.scalar = scalar;
    c.SetState(kMinMaxCurve);
}

// Seed 99, rate 10, a burst of 30 at 0, lifetime 1.5, start speed random 1..3, duration 2, no shape.
void Configure(ParticleSystem& ps)
{
    // A fixed seed gives both systems of a case the same random draws; without it their particles
    // could not be paired.
    ps.GetSettings().randomSeed = 99u;
    ps.GetSettings().lengthInSec = 2.0f;
    ps.initialModule.startLifetime.SetScalar(1.5f);
    ps.initialModule.startSpeed.SetTwoConstants(1.0f, 3.0f);
    ps.emissionModule.rate.SetScalar(10.0f);
    ps.emissionModule.m_BurstCount = 1;
    ps.emissionModule.burstCount[0] = 30;
    ps.emissionModule.burstTime[0] = 0.0f;
}

// One variation on Configure: setup runs after it and may replace its values. The tolerance
// applies to positions, both velocities and rotation, while lifetimes and sizes have their own
// stricter checks.
struct ProceduralCase
{
    const char* name;
    std::function<void(ParticleSystem&)> setup;
    float tolerance;
};
} // namespace

class ParticleProceduralTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        // A failing ASSERT leaves the test body at once and skips the reset there. Clearing the
        // interface here as well keeps the base teardown from running with a pointer to an object
        // that is already gone.
        SetPhysicsInterface(nullptr);
        ParticleTest::TearDown();
    }
};

// The closed form rebuilds what fixed steps of 0.02 reach: the same
// particles (matched by seed), with positions and velocities within the
// steps' integration error, lifetimes and rotations alike; the procedural
// bounds hold every stepped particle.
TEST_F(ParticleProceduralTest, ClosedFormMatchesTheSteppedSimulation)
{
    GravityOnlyPhysics physics;
    // A triangle ten units out along z, for the mesh shape.
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    m_Objects.push_back(mesh->GetInstanceID());
    {
        const Vector3f vertices[3] = {{0, 0, 10}, {2, 0, 10}, {0, 2, 10}};
        const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        const int32_t indices[3] = {0, 1, 2};
        mesh->SetVertices(vertices, 3);
        mesh->SetNormals(normals, 3);
        mesh->SetTriangles(indices, 3, 0);
    }
    // Tolerances are wider where steps add up an accelerated motion. Gravity scaled by 0.5 is
    // 4.905, and over 1.3 s in steps of 0.02 a first-order sum drifts by about 4.905 · 0.02 · 1.3
    // / 2 = 0.064, which fits within 0.08.
    const ProceduralCase cases[] = {
        {"bursts and rate", [](ParticleSystem&) {}, 1e-3f},
        {"lifetime curve", [](ParticleSystem& ps) { SetCurve(ps.initialModule.startLifetime, 1.5f, 1.0f, 0.6f); }, 1e-3f},
        {"gravity", [](ParticleSystem& ps) { ps.initialModule.gravityModifier = 0.5f; }, 0.08f},
        {"rotation", [](ParticleSystem& ps) {
             ps.rotationModule.enabled = true;
             SetCurve(ps.rotationModule.curve, 3.0f, 0.0f, 1.0f);
             ps.initialModule.startRotation.SetScalar(0.25f);
         }, 0.05f},
        // The closed form takes each axis by its own state, a step takes
        // one kernel for all three: they agree when the states do.
        {"velocity over lifetime, curves", [](ParticleSystem& ps) {
             ps.velocityModule.enabled = true;
             SetCurve(ps.velocityModule.x, 2.0f, 0.0f, 1.0f);
             // A flat line at 1 instead of a plain constant, so that all three axes are in the
             // curve state.
             SetCurve(ps.velocityModule.y, 1.0f, 1.0f, 1.0f);
             SetCurve(ps.velocityModule.z, 1.0f, 1.0f, -1.0f);
         }, 0.05f},
        {"velocity over lifetime, random", [](ParticleSystem& ps) {
             ps.velocityModule.enabled = true;
             MinMaxCurve& x = ps.velocityModule.x;
             // The two lines cross at half the life, so the one called min is the upper one before
             // that point.
             x.maxCurve = Line(0.0f, 1.0f);
             x.minCurve = Line(1.0f, 0.0f);
             x.scalar = 2.0f;
             x.SetState(kMinMaxTwoCurves);
             ps.velocityModule.y.SetTwoConstants(0.5f, 1.5f);
             ps.velocityModule.z.SetTwoConstants(-1.0f, 1.0f);
         }, 0.05f},
        {"velocity over lifetime, constants", [](ParticleSystem& ps) {
             ps.velocityModule.enabled = true;
             ps.velocityModule.x.SetScalar(-1.0f);
             ps.velocityModule.y.SetScalar(1.0f);
             ps.velocityModule.z.SetScalar(0.5f);
         }, 0.05f},
        {"force", [](ParticleSystem& ps) {
             ps.forceModule.enabled = true;
             ps.forceModule.x.SetScalar(1.0f);
             SetCurve(ps.forceModule.y, 4.0f, 1.0f, 0.0f);
             ps.forceModule.z.SetTwoConstants(-2.0f, 2.0f);
         }, 0.08f},
        {"cone shape", [](ParticleSystem& ps) { ps.shapeModule.enabled = true; }, 1e-3f},
        {"mesh shape", [mesh](ParticleSystem& ps) {
             ps.shapeModule.enabled = true;
             ps.shapeModule.type = kShapeMesh;
             ps.shapeModule.m_Mesh = PPtr<Mesh>(mesh);
             // The mesh is assigned straight to the field, so its cache is built here, before the
             // system starts to play.
             ps.UpdateMeshCache();
         }, 1e-3f},
    };
    for (const ProceduralCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPhysicsInterface(&physics);
        ParticleSystem* systems[2] = {&MakeSystem("Closed"), &MakeSystem("Stepped")};
        for (ParticleSystem* ps : systems)
        {
            Configure(*ps);
            c.setup(*ps);
            // The seed was written to the settings after the systems were made, so the modules'
            // generators are restarted from it before any particle is drawn.
            ps->initialModule.ResetSeed(ps->GetSettings());
            ps->shapeModule.ResetSeed(ps->GetSettings());
            ps->Play(false);
            ASSERT_TRUE(ps->CanBeCulled());
        }
        // The last argument is the only difference between the two runs: true takes the closed
        // form, false the steps.
        systems[0]->UpdateImmediate(1.3f, true, true);
        systems[1]->UpdateImmediate(1.3f, true, false);
        const ParticleBuffer& a = systems[0]->GetParticles();
        const ParticleBuffer& b = systems[1]->GetParticles();
        EXPECT_FALSE(systems[0]->GetState().emissionEvents.empty());
        EXPECT_TRUE(systems[1]->GetState().emissionEvents.empty());
        // At 1.3 s the burst of 30 from time 0 is still alive with its life of 1.5, so a count of
        // 20 or less means the emission went wrong and the comparison would prove little.
        ASSERT_GT(b.GetCount(), 20u);
        ASSERT_EQ(a.GetCount(), b.GetCount());
        EXPECT_EQ(systems[0]->GetState().cycleTime, systems[1]->GetState().cycleTime);
        // The same particle may sit at different indices in the two buffers, so the seed serves as
        // its key.
        std::map<uint32_t, size_t> bySeed;
        for (size_t i = 0; i < b.GetCount(); ++i)
            bySeed[b.randomSeed[i]] = i;
        const ParticleSystemPlaybackState& state = systems[0]->GetState();
        for (size_t i = 0; i < a.GetCount(); ++i)
        {
            const auto it = bySeed.find(a.randomSeed[i]);
            ASSERT_NE(it, bySeed.end());
            const size_t j = it->second;
            // The stepped lifetime is reduced once per step and gathers rounding error, so it is
            // compared loosely. Start lifetime and size are drawn once at birth and must match
            // exactly.
            EXPECT_NEAR(a.lifetime[i], b.lifetime[j], 1e-4f);
            EXPECT_EQ(a.startLifetime[i], b.startLifetime[j]);
            EXPECT_EQ(a.size[i], b.size[j]);
            EXPECT_NEAR(a.rotation[i], b.rotation[j], c.tolerance);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_NEAR((&a.position[i].x)[k], (&b.position[j].x)[k], c.tolerance) << "particle " << i << " axis " << k;
                EXPECT_NEAR((&a.velocity[i].x)[k], (&b.velocity[j].x)[k], c.tolerance) << "particle " << i << " axis " << k;
                EXPECT_NEAR((&a.animatedVelocity[i].x)[k], (&b.animatedVelocity[j].x)[k], c.tolerance) << "particle " << i << " axis " << k;
                const float p = (&b.position[j].x)[k];
                // The bounds come from the closed-form system and the positions from the stepped
                // one. There is no tolerance, so the box itself has to have room for the steps'
                // error.
                EXPECT_GE(p, (&state.minBounds.x)[k]) << "particle " << j << " axis " << k;
                EXPECT_LE(p, (&state.maxBounds.x)[k]) << "particle " << j << " axis " << k;
            }
        }
        // Both systems are stopped and emptied while the gravity object is still installed; the
        // interface is cleared only after that.
        for (ParticleSystem* ps : systems)
        {
            ps->Stop();
            ps->Clear(false);
        }
        SetPhysicsInterface(nullptr);
    }
}

// Events are few: one per emission step that emitted, capped by the
// particle limit, and dropped once all their particles are dead.
TEST_F(ParticleProceduralTest, EventsAreCappedAndDroppedWithTheirParticles)
{
    ParticleSystem& ps = MakeSystem();
    Configure(ps);
    ps.initialModule.startLifetime.SetScalar(1.0f);
    ps.initialModule.maxNumParticles = 25;
    ps.Play(false);
    ps.UpdateImmediate(0.02f, true, true);
    // The burst of 30 fits 25 under the cap; the rate adds nothing more.
    ASSERT_EQ(ps.GetState().emissionEvents.size(), 1u);
    // The event holds the number that was really emitted, not the 30 asked for, so it agrees with
    // the particle count.
    EXPECT_EQ(ps.GetState().emissionEvents[0].count, 25);
    EXPECT_EQ(ps.GetParticles().GetCount(), 25u);
    ps.Stop();
    ps.Clear(false);

    ParticleSystem& longRun = MakeSystem();
    Configure(longRun);
    longRun.initialModule.startLifetime.SetScalar(1.0f);
    // Without the burst only the rate of 10 a second emits, which makes one event every 0.1 s.
    longRun.emissionModule.m_BurstCount = 0;
    longRun.Play(false);
    longRun.UpdateImmediate(10.0f, true, true);
    // A hundred emitting steps in ten seconds; only the last second's live.
    EXPECT_LE(longRun.GetState().emissionEvents.size(), 11u);
    // Ten a second with a life of 1 s keeps about 10 alive. The slack of one covers a particle
    // right at its birth or death, and the event limit of 11 leaves the same room.
    EXPECT_NEAR(float(longRun.GetParticles().GetCount()), 10.0f, 1.0f);
    longRun.Stop();
    longRun.Clear(false);
}

// The modules' closed forms against their integrals.
TEST_F(ParticleProceduralTest, ModuleClosedFormsAddTheIntegralsOverTheAge)
{
    ParticleSystemMainSettings settings;
    ParticleSystemPlaybackState state;
    ParticleBuffer ps;
    ps.Resize(1);
    // Puts the particle at rest at the origin, one second into a life of two. It must run before
    // each module, or the previous module's motion would be counted in the next result.
    const auto reset = [&ps] {
        ps.position[0] = ps.velocity[0] = ps.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.rotation[0] = 0.0f;
        ps.startLifetime[0] = 2.0f;
        ps.lifetime[0] = 1.0f; // normalised age 0.5
        ps.randomSeed[0] = 7u;
    };
    reset();
    RotationModule rotation;
    rotation.curve.SetScalar(3.0f);
    // A constant 3 per second over an age of 1 s turns the particle by 3.
    rotation.UpdateProcedural(state, ps);
    EXPECT_NEAR(ps.rotation[0], 3.0f, 1e-5f);

    reset();
    ForceModule force;
    force.x.SetScalar(1.0f);
    force.y.SetScalar(0.0f);
    force.z.SetScalar(0.0f);
    // With a force of 1 for 1 s the velocity is 1 and the position ½ · 1 · 1² = 0.5.
    force.UpdateProcedural(settings, state, ps);
    EXPECT_NEAR(ps.velocity[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(ps.position[0].x, 0.5f, 1e-5f);

    // A force rising linearly 0..4 over the life: v = L·2u², p = L²·(2/3)u³.
    reset();
    SetCurve(force.x, 4.0f, 0.0f, 1.0f);
    // At u = 0.5 and L = 2 this gives a velocity of 2 · 2 · 0.25 = 1 and a position of 4 · (2/3) ·
    // 0.125, about 0.333.
    force.UpdateProcedural(settings, state, ps);
    EXPECT_NEAR(ps.velocity[0].x, 2.0f * 2.0f * 0.25f, 1e-4f);
    EXPECT_NEAR(ps.position[0].x, 4.0f * (2.0f / 3.0f) * 0.125f, 1e-4f);

    reset();
    VelocityModule velocity;
    velocity.x.SetScalar(1.0f);
    velocity.y.SetScalar(0.0f);
    velocity.z.SetScalar(0.0f);
    velocity.UpdateProcedural(settings, state, ps);
    EXPECT_NEAR(ps.position[0].x, 1.0f, 1e-5f);
    EXPECT_EQ(ps.velocity[0].x, 0.0f);
    // The curves' value joins the animated velocity, never the velocity.
    EXPECT_NEAR(ps.animatedVelocity[0].x, 1.0f, 1e-5f);
    Vector3f lo, hi;
    velocity.x.SetScalar(-2.0f);
    // Speed -2 over a life of 3 reaches -6. The upper bound stays at 0, where the particle starts.
    velocity.CalculateProceduralBounds(lo, hi, ParticleIdentityMatrix(), 3.0f);
    EXPECT_NEAR(lo.x, -6.0f, 1e-5f);
    EXPECT_NEAR(hi.x, 0.0f, 1e-5f);
}
