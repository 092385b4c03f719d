// Particles bounce off planes and the physics scene's colliders: the
// response from the mirrored, damped and bounced motion, the lifetime lost,
// the kills, and the budgeted rays with their cache.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/RaycastInterface.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/QualitySettings.h"

namespace
{
void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The response written out from its definition: mirror about the plane,
// keep 1 - dampen of it, take 1 - bounce of the normal part away.
Vector3f Respond(const Vector3f& v, const Vector3f& n, float dampen, float bounce)
{
    const Vector3f w1 = v - 2.0f * Dot(n, v) * n;
    const Vector3f w2 = (1.0f - dampen) * w1;
    return w2 - (1.0f - bounce) * Dot(n, w2) * n;
}

class ParticleCollisionTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_Physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Physics, nullptr);
        m_Physics->Reset();
        GetManagerTable().SetManager(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        ParticleTest::TearDown();
        GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
        Object::DestroyImmediate(m_Physics);
        PhysicsManager::RecreateSceneIfEmpty();
    }
    // A system with one particle at `position` moving at `velocity`, lifetime 5.
    ParticleSystem& Thrown(const Vector3f& position, const Vector3f& velocity)
    {
        ParticleSystem& ps = MakeSystem();
        ps.emissionModule.enabled = false;
        ps.initialModule.startLifetime.SetScalar(5.0f);
        ps.Play();
        ps.Emit(1);
        ParticleBuffer& b = ps.GetParticles();
        EXPECT_EQ(b.GetCount(), 1u);
        b.position[0] = position;
        b.velocity[0] = velocity;
        b.animatedVelocity[0] = Vector3f(0, 0, 0);
        b.lifetime[0] = b.startLifetime[0] = 5.0f;
        ps.collisionModule.enabled = true;
        return ps;
    }
    BoxCollider& Box(const char* name, const Vector3f& position, const Vector3f& size)
    {
        GameObject& go = MakeObject(name);
        go.QueryTransform()->SetPosition(position);
        std::string error;
        auto* box = static_cast<BoxCollider*>(AddComponentToGameObject(go, BoxCollider::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(box, nullptr) << error;
        box->SetSize(size);
        return *box;
    }

    // A system of `count` particles high above everything, moving down
    // slowly and living long, with world collisions of `quality`.
    ParticleSystem& Floating(const char* name, int count, int quality)
    {
        ParticleSystem& ps = MakeSystem(name);
        ps.emissionModule.enabled = false;
        ps.initialModule.startLifetime.SetScalar(100.0f);
        ps.Play();
        ps.Emit(count);
        ParticleBuffer& b = ps.GetParticles();
        EXPECT_EQ(b.GetCount(), size_t(count));
        for (size_t i = 0; i < b.GetCount(); ++i)
        {
            b.position[i] = Vector3f(float(i), 50.0f, 0.0f);
            b.velocity[i] = Vector3f(0.0f, -0.1f, 0.0f);
            b.lifetime[i] = b.startLifetime[i] = 100.0f;
        }
        ps.collisionModule.enabled = true;
        ps.collisionModule.type = 1;
        ps.collisionModule.quality = quality;
        return ps;
    }

    PhysicsManager* m_Physics = nullptr;
};

// The current quality level's particle ray budget, for one test.
class ScopedRaycastBudget
{
public:
    explicit ScopedRaycastBudget(int budget)
    {
        if (GetQualitySettingsPtr() == nullptr)
        {
            m_Made = static_cast<QualitySettings*>(Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            m_Made->Reset();
            GetManagerTable().SetManager(kQualitySettingsSlot, m_Made);
        }
        QualitySetting& level = Level();
        m_Saved = level.particleRaycastBudget;
        level.particleRaycastBudget = budget;
    }
    ~ScopedRaycastBudget()
    {
        Level().particleRaycastBudget = m_Saved;
        if (m_Made != nullptr)
        {
            GetManagerTable().SetManager(kQualitySettingsSlot, nullptr);
            Object::DestroyImmediate(m_Made);
        }
    }

private:
    static QualitySetting& Level()
    {
        QualitySettings& quality = *GetQualitySettingsPtr();
        return quality.GetLevels()[size_t(quality.GetCurrentIndex())];
    }
    QualitySettings* m_Made = nullptr;
    int m_Saved = 0;
};
} // namespace

TEST(CollisionModuleTest, ResponseMirrorsDampsAndBounces)
{
    struct Case
    {
        float dampen, bounce;
        Vector3f velocity;
    };
    const Case cases[] = {
        {0.0f, 1.0f, {3, 4, 0}},
        {0.0f, 0.0f, {3, 0, 0}},
        {0.0f, 2.0f, {3, 8, 0}},
        {1.0f, 1.0f, {0, 0, 0}},
        {0.5f, 1.0f, {1.5f, 2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dampen << " " << c.bounce);
        Vector3f position(1, -1, 0), v(3, -4, 0);
        CollisionModule::Reflect(Vector3f(0, 0, 0), Vector3f(0, 1, 0), c.dampen, c.bounce, position, v);
        ExpectNear(v, c.velocity);
        // The point beyond the plane is mirrored the same way.
        ExpectNear(position, Vector3f(1, 1, 0) * (1.0f - c.dampen) - Vector3f(0, (1.0f - c.bounce) * (1.0f - c.dampen), 0));
    }
}

TEST(CollisionModuleTest, CacheKeysHashTheCellAndAddTheDirectionClass)
{
    // Cell (1, 1, -1) of voxel 0.5 (the vertical cells four times taller),
    // hashed with the seed 0xdeadbeef:409413374; the downward class 3 goes
    // into the low word. The value comes from a separate implementation of
    // the 64-bit hash.
    const float origin[3] = {0.7f, 2.5f, -0.3f};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    EXPECT_EQ(CollisionCacheKey(origin, down, 0.5f), 0xB0F265781904F1D3ull);
    // Same cell, upward: class 2.
    const float up[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(CollisionCacheKey(origin, up, 0.5f), 0xB0F265781904F1D2ull);
}

TEST_F(ParticleCollisionTest, PlanesBounceTheParticlesAndTakeTheirLifetime)
{
    struct Case
    {
        float dampen, bounce, energyLoss, minKillSpeed;
        bool survives;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.1f, 0.0f, true},
        {0.5f, 0.5f, 0.0f, 0.0f, true},
        {0.0f, 2.0f, 0.3f, 0.0f, true},
        // Speed after the hit 10.44 < 11: killed.
        {0.0f, 1.0f, 0.0f, 11.0f, false},
        // The whole start lifetime taken from a particle that has already lived.
        {0.0f, 1.0f, 1.0f, 0.0f, false},
    };
    GameObject& plane = MakeObject("Floor");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dampen << " " << c.bounce << " " << c.energyLoss << " " << c.minKillSpeed);
        const Vector3f v0(3, -10, 0);
        ParticleSystem& ps = Thrown(Vector3f(0, 0.1f, 0), v0);
        CollisionModule& m = ps.collisionModule;
        m.planes[0] = PPtr<Transform>(plane.QueryTransform());
        m.dampen = c.dampen;
        m.bounce = c.bounce;
        m.energyLossOnCollision = c.energyLoss;
        m.minKillSpeed = c.minKillSpeed;
        RunFrames(1, 0.02f);
        const ParticleBuffer& b = ps.GetParticles();
        ASSERT_EQ(b.GetCount(), c.survives ? 1u : 0u);
        if (!c.survives)
            continue;
        // Moved to (0.06, -0.1, 0), 0.11 below the radius: back along v to
        // the point 0.01 above the plane, then reflected.
        const Vector3f p1(0.06f, -0.1f, 0.0f);
        const float t = (0.01f - p1.y) / v0.y;
        const Vector3f hit = p1 + v0 * t;
        const Vector3f w = Respond(v0, Vector3f(0, 1, 0), c.dampen, c.bounce);
        ExpectNear(b.velocity[0], w);
        Vector3f expected = p1;
        Vector3f unused = v0;
        CollisionModule::Reflect(hit, Vector3f(0, 1, 0), c.dampen, c.bounce, expected, unused);
        ExpectNear(b.position[0], expected);
        EXPECT_GT(b.position[0].y, 0.0f);
        EXPECT_NEAR(b.lifetime[0], 5.0f - 0.02f - c.energyLoss * 5.0f, 1e-5f);
        // Planes never record collision events.
        EXPECT_TRUE(b.collisionEvents.GetCurrent().empty());
        ps.Clear(false);
        ps.Stop();
        RunFrames(1, 0.02f);
    }
}

TEST_F(ParticleCollisionTest, PlanesFollowTheirTransformsAndSkipParallelMotion)
{
    // A wall at x = 2 facing -x (its up axis turned onto -x).
    GameObject& wall = MakeObject("Wall");
    wall.QueryTransform()->SetPosition(Vector3f(2, 0, 0));
    wall.QueryTransform()->SetRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    ParticleSystem& ps = Thrown(Vector3f(1.9f, 5, 0), Vector3f(10, 0, 0));
    ps.collisionModule.planes[3] = PPtr<Transform>(wall.QueryTransform());
    // A particle sliding along the floor plane inside the radius is left alone.
    GameObject& floor = MakeObject("Floor");
    ps.collisionModule.planes[5] = PPtr<Transform>(floor.QueryTransform());
    ps.Emit(1);
    ParticleBuffer& b = ps.GetParticles();
    ASSERT_EQ(b.GetCount(), 2u);
    b.position[1] = Vector3f(-5, 0.005f, 0);
    b.velocity[1] = Vector3f(1, 0, 0);
    b.animatedVelocity[1] = Vector3f(0, 0, 0);
    RunFrames(1, 0.02f);
    ASSERT_EQ(b.GetCount(), 2u);
    ExpectNear(b.velocity[0], Vector3f(-10, 0, 0));
    EXPECT_LT(b.position[0].x, 2.0f);
    ExpectNear(b.velocity[1], Vector3f(1, 0, 0));
    ExpectNear(b.position[1], Vector3f(-4.98f, 0.005f, 0));
}

TEST_F(ParticleCollisionTest, BoxCollidersBounceParticlesThroughTheBatchRays)
{
    ASSERT_NE(GetRaycastInterface(), nullptr);
    BoxCollider& box = Box("Ground", Vector3f(0, 0, 0), Vector3f(10, 1, 10));
    struct Case
    {
        bool moveWithTransform;
        int quality;
        uint32_t layers;
        bool hits;
    };
    const Case cases[] = {
        {false, 0, ~0u, true},
        {true, 0, ~0u, true},
        // The box's layer (0) is not among the layers.
        {false, 0, ~1u, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.moveWithTransform << " " << c.quality << " " << c.layers);
        const Vector3f v0(1, -10, 0);
        ParticleSystem& ps = Thrown(Vector3f(0, 0.6f, 0), v0);
        ps.GetSettings().moveWithTransform = c.moveWithTransform;
        ps.collisionModule.type = 1;
        ps.collisionModule.quality = c.quality;
        ps.collisionModule.collidesWith.m_Bits = c.layers;
        ps.collisionModule.energyLossOnCollision = 0.25f;
        ps.collisionModule.collisionMessages = true;
        RunFrames(1, 0.02f);
        const ParticleBuffer& b = ps.GetParticles();
        ASSERT_EQ(b.GetCount(), 1u);
        if (!c.hits)
        {
            ExpectNear(b.velocity[0], v0);
            EXPECT_NEAR(b.position[0].y, 0.4f, 1e-5f);
            EXPECT_NEAR(b.lifetime[0], 4.98f, 1e-5f);
            continue;
        }
        // The segment from 0.6 to 0.4 crosses the top (0.5) halfway.
        const Vector3f p0(0.0f, 0.6f, 0.0f);
        const Vector3f hit = p0 + v0 * 0.02f * 0.5f + Vector3f(0, 0.00001f, 0);
        Vector3f expected(0.02f, 0.4f, 0.0f), w = v0;
        CollisionModule::Reflect(hit, Vector3f(0, 1, 0), 0.0f, 1.0f, expected, w);
        ExpectNear(b.velocity[0], Vector3f(1, 10, 0));
        ExpectNear(b.position[0], expected);
        EXPECT_NEAR(b.lifetime[0], 5.0f - 0.02f - 1.25f, 1e-5f);
        // The hit was recorded for the messages at the end of the frame,
        // which made the other list current.
        ASSERT_EQ(b.collisionEvents.GetPrevious().size(), 1u);
        const ParticleCollisionEvent& e = b.collisionEvents.GetPrevious()[0];
        EXPECT_EQ(e.colliderInstanceID, box.GetInstanceID());
        EXPECT_EQ(e.bodyInstanceID, box.GetInstanceID());
        ExpectNear(e.normal, Vector3f(0, 1, 0));
        ExpectNear(e.velocity, v0);
        ps.Clear(false);
        ps.Stop();
        RunFrames(1, 0.02f);
    }
}

TEST_F(ParticleCollisionTest, BudgetedRaysRotateAndTheRestComeFromTheCache)
{
    Box("Ground", Vector3f(0, 0, 0), Vector3f(40, 1, 40));
    ParticleSystem& ps = Thrown(Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
    ps.Emit(7);
    ParticleBuffer& b = ps.GetParticles();
    ASSERT_EQ(b.GetCount(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        // Two particles per cell of 0.5 x 2 x 0.5, falling through the top.
        b.position[i] = Vector3f(0.1f + 0.5f * float(i / 2) + 0.01f * float(i % 2), 0.6f, 0.1f);
        b.velocity[i] = Vector3f(0, -10, 0);
        b.lifetime[i] = b.startLifetime[i] = 5.0f;
    }
    CollisionModule& m = ps.collisionModule;
    m.type = 1;
    m.quality = 1;
    QualitySettings* made = nullptr;
    if (GetQualitySettingsPtr() == nullptr)
    {
        made = static_cast<QualitySettings*>(Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(made, nullptr);
        made->Reset();
        GetManagerTable().SetManager(kQualitySettingsSlot, made);
    }
    QualitySettings& quality = *GetQualitySettingsPtr();
    ASSERT_FALSE(quality.GetLevels().empty());
    const int saved = quality.GetLevels()[size_t(quality.GetCurrentIndex())].particleRaycastBudget;
    quality.GetLevels()[size_t(quality.GetCurrentIndex())].particleRaycastBudget = 4;
    RunFrames(1, 0.02f);
    // Particles 0..3 were cast (the cache ray ends 2 below the start, so it
    // finds the top), 4..7 found nothing in the cache yet and fell through.
    EXPECT_EQ(m.GetLastRayCount(), 4u);
    EXPECT_EQ(m.GetCacheSize(), 2u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(b.velocity[i].y > 0.0f, i < 4) << i;
    // Particles in the cached cells crossing the top take the cached plane.
    for (size_t i = 0; i < 8; ++i)
    {
        b.position[i] = Vector3f(0.1f + 0.5f * float(i % 4 / 2) + 0.02f * float(i / 4), 0.6f, 0.1f);
        b.velocity[i] = Vector3f(0, -10, 0);
    }
    RunFrames(1, 0.02f);
    EXPECT_EQ(m.GetLastRayCount(), 4u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_GT(b.velocity[i].y, 0.0f) << i;
    // A negative budget casts nothing.
    quality.GetLevels()[size_t(quality.GetCurrentIndex())].particleRaycastBudget = -7;
    RunFrames(1, 0.02f);
    EXPECT_EQ(m.GetLastRayCount(), 0u);
    quality.GetLevels()[size_t(quality.GetCurrentIndex())].particleRaycastBudget = saved;
    if (made != nullptr)
    {
        GetManagerTable().SetManager(kQualitySettingsSlot, nullptr);
        Object::DestroyImmediate(made);
    }
}

// A frame of exact rays moves the window too: back on the budget, the rays
// start again at the front instead of where the last budgeted frame ended.
TEST_F(ParticleCollisionTest, AFrameOfExactRaysMovesTheBudgetedWindowOn)
{
    ScopedRaycastBudget rays(4);
    Box("Ground", Vector3f(0, 0, 0), Vector3f(40, 1, 40));
    ParticleSystem& ps = Thrown(Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
    ps.Emit(7);
    ParticleBuffer& b = ps.GetParticles();
    ASSERT_EQ(b.GetCount(), 8u);
    // Two particles per cell of 0.5 x 2 x 0.5 from `x`, falling through the top.
    const auto drop = [&b](float x) {
        for (size_t i = 0; i < 8; ++i)
        {
            b.position[i] = Vector3f(x + 0.5f * float(i / 2) + 0.01f * float(i % 2), 0.6f, 0.1f);
            b.velocity[i] = Vector3f(0, -10, 0);
            b.lifetime[i] = b.startLifetime[i] = 5.0f;
        }
    };
    CollisionModule& m = ps.collisionModule;
    m.type = 1;
    m.quality = 1;
    drop(0.1f);
    RunFrames(1, 0.02f);
    ASSERT_EQ(m.GetLastRayCount(), 4u);
    m.quality = 0;
    drop(0.1f);
    RunFrames(1, 0.02f);
    ASSERT_EQ(m.GetLastRayCount(), 8u);
    // Cells the cache has not seen: only the particles cast bounce.
    m.quality = 1;
    drop(5.1f);
    RunFrames(1, 0.02f);
    EXPECT_EQ(m.GetLastRayCount(), 4u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(b.velocity[i].y > 0.0f, i < 4) << i;
}

TEST_F(ParticleCollisionTest, LowQualityCastsOnOneFrameInFiveAndTheOthersEveryFrame)
{
    ScopedRaycastBudget budget(256);
    const struct
    {
        int quality;
        std::vector<int> castingFrames;
    } cases[] = {
        {2, {5, 10}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        ParticleSystem& ps = Floating("Alone", 3, c.quality);
        std::vector<int> casting;
        for (int frame = 1; frame <= 10; ++frame)
        {
            RunFrames(1, 0.02f);
            if (ps.collisionModule.GetLastRayCount() > 0)
                casting.push_back(frame);
        }
        EXPECT_EQ(casting, c.castingFrames);
        ps.Stop();
        ps.Clear(false);
        RunFrames(1, 0.02f);
    }
}

TEST_F(ParticleCollisionTest, TheRayBudgetLeftByASmallSystemGoesToTheOthers)
{
    // 10 rays for two systems: an even share of 5 each, of which the first
    // needs 2; the 3 it leaves go to the second.
    ScopedRaycastBudget budget(10);
    ParticleSystem& small = Floating("Small", 2, 1);
    ParticleSystem& large = Floating("Large", 20, 1);
    RunFrames(1, 0.02f);
    EXPECT_EQ(small.collisionModule.GetLastRayCount(), 2u);
    EXPECT_EQ(large.collisionModule.GetLastRayCount(), 8u);
    // A third system takes its share from the same total.
    ParticleSystem& third = Floating("Third", 20, 2);
    third.collisionModule.quality = 1;
    RunFrames(1, 0.02f);
    EXPECT_EQ(small.collisionModule.GetLastRayCount(), 2u);
    EXPECT_EQ(large.collisionModule.GetLastRayCount(), 3u + 2u);
    EXPECT_EQ(third.collisionModule.GetLastRayCount(), 3u);
    for (ParticleSystem* ps : {&small, &large, &third})
    {
        ps->Stop();
        ps->Clear(false);
    }
}

TEST_F(ParticleCollisionTest, SystemsThatCastRaysAreDoneWhenTheFrameBeginsAndTheOthersAtTheSync)
{
    // The only worker is held by a job of its own: a particle job then runs
    // only when the main thread waits for its group. The casting system's
    // group is waited for as the frame's jobs begin, the other's at the sync.
    const JobScheduler* before = GetJobScheduler();
    const int workersBefore = before != nullptr ? before->GetWorkerCount() : -1;
    DestroyJobScheduler();
    CreateJobScheduler(1);
    JobScheduler& scheduler = *GetJobScheduler();
    static std::atomic<bool> started, released;
    started = false;
    released = false;
    const int holdGroup = scheduler.BeginGroup(1);
    ASSERT_GE(holdGroup, 0);
    ASSERT_TRUE(scheduler.SubmitJob(holdGroup, [](void*) -> void* {
        started = true;
        while (!released)
            std::this_thread::yield();
        return nullptr;
    }, nullptr, nullptr));
    while (!started)
        std::this_thread::yield();

    ParticleSystem& casting = Floating("Casting", 4, 0);
    ParticleSystem& plain = MakeSystem("Plain");
    plain.emissionModule.rate.SetScalar(100.0f);
    plain.Play();
    ParticleSystem::BeginUpdateAll(0.02f);
    EXPECT_EQ(casting.GetState().lastStepCount, 1);
    EXPECT_EQ(casting.collisionModule.GetLastRayCount(), 4u);
    EXPECT_NEAR(casting.GetParticles().position[0].y, 50.0f - 0.002f, 1e-4f);
    EXPECT_EQ(plain.GetParticles().GetCount(), 0u);
    released = true;
    scheduler.WaitForGroup(holdGroup);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(plain.GetState().lastStepCount, 1);
    EXPECT_EQ(plain.GetParticles().GetCount(), 2u);
    casting.Stop();
    casting.Clear(false);
    plain.Stop();
    plain.Clear(false);
    DestroyJobScheduler();
    if (workersBefore >= 0)
        CreateJobScheduler(workersBefore);
}

TEST_F(ParticleCollisionTest, WithoutARaycastServiceWorldCollisionsPassThrough)
{
    Box("Ground", Vector3f(0, 0, 0), Vector3f(10, 1, 10));
    IRaycast* service = GetRaycastInterface();
    SetRaycastInterface(nullptr);
    ParticleSystem& ps = Thrown(Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
    ps.collisionModule.type = 1;
    RunFrames(1, 0.02f);
    SetRaycastInterface(service);
    ExpectNear(ps.GetParticles().velocity[0], Vector3f(0, -10, 0));
}

TEST_F(ParticleCollisionTest, SubEmittersCatchingUpAfterTheJobsCollide)
{
    // The parents die early in a long frame (ten steps of 0.03); their
    // sparks are emitted after the jobs, on the main thread, and step through
    // the rest of the frame there, toward a surface at z = 0.55 facing -z
    // (between two steps' positions, 0.1 apart).
    struct Case
    {
        const char* surface;
        bool world;
    };
    const Case cases[] = {{"plane", false}, {"box collider", true}};
    GameObject& wall = MakeObject("Wall");
    wall.QueryTransform()->SetPosition(Vector3f(0, 0, 0.55f));
    wall.QueryTransform()->SetRotation(Quaternionf(-0.70710678f, 0.0f, 0.0f, 0.70710678f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.surface);
        ParticleSystem& parent = MakeSystem("Parent");
        ParticleSystem& sparks = MakeSystem("Sparks");
        parent.initialModule.startLifetime.SetScalar(0.05f);
        parent.initialModule.startSpeed.SetScalar(0.0f);
        parent.emissionModule.rate.SetScalar(0.0f);
        parent.emissionModule.m_BurstCount = 1;
        parent.emissionModule.burstCount[0] = 2;
        parent.GetSettings().looping = false;
        parent.GetSettings().lengthInSec = 1.0f;
        sparks.emissionModule.rate.SetScalar(0.0f);
        sparks.emissionModule.m_BurstCount = 1;
        sparks.emissionModule.burstCount[0] = 3;
        sparks.initialModule.startLifetime.SetScalar(10.0f);
        sparks.initialModule.startSpeed.SetScalar(5.0f);
        sparks.Pause();
        CollisionModule& m = sparks.collisionModule;
        m.enabled = true;
        if (c.world)
        {
            m.type = 1;
            Box("Wall Box", Vector3f(0, 0, 1.05f), Vector3f(10, 10, 1));
        }
        else
            m.planes[0] = PPtr<Transform>(wall.QueryTransform());
        parent.subModule.enabled = true;
        parent.subModule.systems[4] = sparks.GetInstanceID();
        parent.Play();
        RunFrames(1, 0.3f);
        EXPECT_EQ(parent.GetParticles().GetCount(), 0u);
        // Without collisions the sparks would be beyond z = 1 by now.
        const ParticleBuffer& b = sparks.GetParticles();
        ASSERT_EQ(b.GetCount(), 6u);
        for (size_t i = 0; i < b.GetCount(); ++i)
        {
            EXPECT_LT(b.position[i].z, 0.55f) << i;
            ExpectNear(b.velocity[i], Vector3f(0, 0, -5));
        }
        // The planes gathered for the catch-up are released with it.
        EXPECT_TRUE(sparks.GetState().collisionPlanes.empty());
        sparks.Stop();
        sparks.Clear(false);
        parent.Stop();
        parent.Clear(false);
        RunFrames(1, 0.02f);
        DestroyObjectChecked(&sparks.GetGameObject(), true);
        DestroyObjectChecked(&parent.GetGameObject(), true);
    }
}
