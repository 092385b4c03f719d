/*
 * Checks how particle systems advance: emission, ageing, movement, step cutting, delays, limits,
 * prewarming and sub-emitters. The fixed-seed test runs a small second implementation of the rules
 * beside the engine and compares the two frame by frame. The others choose rates, lifetimes and
 * frame lengths whose results can be worked out by hand. RunFrames drives whole frames; one test
 * calls BeginUpdateAll and EndUpdateAll itself to look at the state between them. Many tests stop
 * and clear their systems at the end so that nothing stays active.
 */
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// The generator and the emission rules written out again from their
// definitions, so that the table below does not lean on the engine's code.
struct ReferenceRandom
{
    uint32_t x, y, z, w;
    // Each state word is made from the one before it, so the members must stay declared in the
    // order x, y, z, w: C++ initializes them in that order, whatever the list says.
    explicit ReferenceRandom(uint32_t s) : x(s), y(s * 1812433253u + 1u), z(y * 1812433253u + 1u), w(z * 1812433253u + 1u) {}
    uint32_t Next()
    {
        // One xorshift step over four words: the oldest word is mixed into the newest, the others
        // move down one place, and the new w is also the result.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // Takes the low 23 bits and divides by 2^23 − 1, so both 0 and 1 can occur.
    static float Float(uint32_t v) { return float(v & 0x7FFFFF) * (1.0f / 8388607.0f); }
};

struct ReferenceParticle
{
    uint32_t seed;
    // The number of the particle in emission order. Removal shuffles the list, so its position
    // there says nothing about age.
    int order;
    float life;
    float speed;
    float z;
};

// Seed 1234, rate 10, a burst of 30 at 0, lifetime 1.5, duration 2, start
// speed random between 1 and 3, no shape, one step per frame of 1/60.
struct ReferenceRun
{
    ReferenceRandom random{1234u};
    std::vector<ReferenceParticle> particles;
    float cycle = 0.0f, fraction = 0.0f;
    int emitted = 0;
    static constexpr float kDuration = 2.0f, kRate = 10.0f;

    // The order within a step matters: the cycle advances, old particles age and die, survivors
    // move, and only then are new ones emitted. New particles are therefore not aged or moved by
    // the loops but get their share of the step at birth.
    void Step(float step)
    {
        const float t0 = cycle;
        cycle += step;
        if (cycle > kDuration)
            cycle -= kDuration;
        const float t1 = cycle;
        for (size_t i = 0; i < particles.size();)
        {
            particles[i].life -= step;
            if (particles[i].life < 0.0f)
            {
                // The last particle takes the place of the dead one and i stays put, so the moved
                // one is aged and checked in the next round.
                particles[i] = particles.back();
                particles.pop_back();
            }
            else
                ++i;
        }
        for (ReferenceParticle& p : particles)
            p.z += step * p.speed;

        const float a = std::max(t0, 0.0f), b = std::max(t1, 0.0f);
        // The end of the step lies before its start only when the cycle began again in between.
        const bool wrapped = b < a;
        // After a wrap the step covers the end of the old cycle and the start of the new one. From
        // 1.99 to about 0.0067 that is 0.01 + 0.0067 s, or 0.167 particles at rate 10, the same as
        // in any other step.
        const float e = wrapped ? b * kRate + (kDuration - a) * kRate : (b - a) * kRate;
        const float interval = e >= 0.0001f ? 1.0f / e : 1.0f;
        const float sum = e + fraction;
        // Only whole particles are emitted and the rest is carried on. At 10 / 60 = 0.167 per
        // step, one comes about every sixth step.
        const int rate = int(std::floor(sum));
        fraction = sum - std::floor(sum);
        int total = rate;
        float upper = b;
        if (wrapped)
        {
            total += 30; // 0 <= burst < b
            // The upper end moves past the cycle's end. The burst at 0 has already been counted by
            // the line above, and a start beyond 0 keeps the next test from counting it twice.
            upper = kDuration + 0.0001f;
        }
        // True in the first step, which starts at exactly 0; later steps start beyond it.
        if (a <= 0.0f && 0.0f < upper)
            total += 30;
        for (int k = 0; k < total; ++k)
        {
            // Each particle takes two numbers from the generator and only the second becomes its
            // seed. Leaving this draw out would shift the seeds of all particles after it.
            const uint32_t w = random.Next();
            (void)w;
            ReferenceParticle p;
            p.seed = random.Next();
            p.order = emitted++;
            // The speed comes from a generator of the particle's own, seeded from its seed plus a
            // fixed offset, so it does not depend on what else was drawn.
            const float r = ReferenceRandom::Float(ReferenceRandom(p.seed + 0x96AA4DE3u).Next());
            p.speed = (1.0f - r) * 1.0f + r * 3.0f;
            // f is the part of the step that has passed since birth. With e = 0.167 the interval
            // is 6, so a fraction of 0.05 gives f = 0.3: the particle has aged 0.005 s, has 1.495
            // s left and has already moved that far. Burst particles, which come after the rate
            // ones, get 0 and start whole at the origin.
            const float f = k < rate ? std::max(0.0f, std::min(1.0f, (float(k) + fraction) * interval)) : 0.0f;
            p.life = 1.5f - f * step;
            p.z = f * step * p.speed;
            particles.push_back(p);
        }
    }
};

// Gives a system the same numbers that ReferenceRun has built in; the two must change together.
void ConfigureFixedSeed(ParticleSystem& ps, uint32_t seed)
{
    ps.GetSettings().randomSeed = seed;
    ps.GetSettings().lengthInSec = 2.0f;
    ps.initialModule.startLifetime.SetScalar(1.5f);
    ps.initialModule.startSpeed.SetTwoConstants(1.0f, 3.0f);
    ps.emissionModule.rate.SetScalar(10.0f);
    ps.emissionModule.m_BurstCount = 1;
    ps.emissionModule.burstCount[0] = 30;
    ps.emissionModule.burstTime[0] = 0.0f;
    // The module's generator keeps its old state until it is seeded again, so this has to follow
    // the change of randomSeed.
    ps.initialModule.ResetSeed(ps.GetSettings());
}
} // namespace

class ParticleUpdateTest : public ParticleTest
{
};

TEST_F(ParticleUpdateTest, FixedSeedCountsAndPositionsFollowTheRules)
{
    ParticleSystem& ps = MakeSystem();
    ConfigureFixedSeed(ps, 1234u);
    ps.Play();
    ReferenceRun reference;
    // A frame of 1/60 s is below the length at which frames are cut, so one frame is one step here
    // as in the reference.
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        RunFrames(1, dt);
        reference.Step(dt);
        ASSERT_EQ(ps.GetParticles().GetCount(), reference.particles.size()) << "frame " << frame;
    }
    // Three particles of the last frame, told apart by their seeds: the
    // oldest, one from the middle and the youngest.
    std::vector<ReferenceParticle> alive = reference.particles;
    // Sorted by emission number, because swapping on removal has left the list in no useful order.
    std::sort(alive.begin(), alive.end(), [](const ReferenceParticle& a, const ReferenceParticle& b) { return a.order < b.order; });
    ASSERT_GE(alive.size(), 3u);
    const ParticleBuffer& buffer = ps.GetParticles();
    for (const ReferenceParticle* chosen : {&alive.front(), &alive[alive.size() / 2], &alive.back()})
    {
        // The particle is looked up by its seed, so the check does not rely on both sides storing
        // particles at the same index.
        size_t i = 0;
        while (i < buffer.GetCount() && buffer.randomSeed[i] != chosen->seed)
            ++i;
        ASSERT_LT(i, buffer.GetCount()) << "seed " << chosen->seed;
        EXPECT_FLOAT_EQ(buffer.position[i].z, chosen->z);
        EXPECT_EQ(buffer.position[i].x, 0.0f);
        EXPECT_EQ(buffer.position[i].y, 0.0f);
        EXPECT_FLOAT_EQ(buffer.lifetime[i], chosen->life);
        EXPECT_FLOAT_EQ(buffer.velocity[i].z, chosen->speed);
    }
    // The burst at the start and ten a second after it.
    EXPECT_EQ(reference.emitted >= 30 + 19, true);
}

TEST_F(ParticleUpdateTest, WorkerCountsGiveTheSameParticles)
{
    // The run with 0 workers is the one the others are compared with.
    const int workerCounts[] = {0, 2, 8};
    std::vector<uint64_t> hashes;
    for (int workers : workerCounts)
    {
        DestroyJobScheduler();
        CreateJobScheduler(workers);
        std::vector<ParticleSystem*> systems;
        for (int k = 0; k < 8; ++k)
        {
            // Each system gets its own seed, so a mix-up of systems or of their particles between
            // jobs changes the hash.
            ParticleSystem& ps = MakeSystem();
            ConfigureFixedSeed(ps, 1234u + uint32_t(k));
            // Gravity-free shapes and colours per system exercise the modules in the jobs.
            ps.shapeModule.enabled = (k % 2) == 1;
            // Shape type 6 is left out and replaced by type 0.
            ps.shapeModule.type = k % 10 == 6 ? 0 : k;
            ps.rotationModule.enabled = k % 3 == 0;
            ps.velocityModule.enabled = k % 4 == 1;
            ps.velocityModule.y.SetScalar(0.5f);
            // The shape module draws from a generator of its own, which ConfigureFixedSeed does
            // not seed.
            ps.shapeModule.ResetSeed(ps.GetSettings());
            ps.Play();
            systems.push_back(&ps);
        }
        RunFrames(120, 1.0f / 60.0f);
        // Multiplying by 31 before each addition makes the sum depend on the order of the systems
        // as well as on their particles.
        uint64_t h = 0;
        for (ParticleSystem* ps : systems)
            h = h * 31 + HashParticles(ps->GetParticles());
        hashes.push_back(h);
        for (ParticleSystem* ps : systems)
            ps->Clear(false);
        // Called by hand so that each round starts without the systems of the last one. The test
        // framework calls it once more at the end, so it has to bear being repeated.
        TearDown();
    }
    DestroyJobScheduler();
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
}

TEST_F(ParticleUpdateTest, LongFramesAreCutIntoEqualSteps)
{
    ParticleSystem& ps = MakeSystem();
    ps.Play();
    struct Case
    {
        float dt;
        int steps;
        float length;
    };
    // A step may be at most 0.03 s. 0.1 / 0.03 = 3.3 is rounded up to 4 steps of 0.025, and 0.031
    // just misses one step and becomes two of 0.0155. Equal steps avoid a short one left over at
    // the end.
    const Case cases[] = {{0.1f, 4, 0.025f}, {0.02f, 1, 0.02f}, {0.03f, 1, 0.03f}, {0.031f, 2, 0.0155f}};
    for (const Case& c : cases)
    {
        RunFrames(1, c.dt);
        EXPECT_EQ(ps.GetState().lastStepCount, c.steps) << c.dt;
        EXPECT_FLOAT_EQ(ps.GetState().lastStepLength, c.length) << c.dt;
    }
    // A frame below 0.0001 does no particle work at all.
    const float cycle = ps.GetState().cycleTime;
    RunFrames(1, 0.00005f);
    EXPECT_EQ(ps.GetState().cycleTime, cycle);
}

TEST_F(ParticleUpdateTest, HugeOrBrokenTimesStayBounded)
{
    ParticleSystem& ps = MakeSystem();
    ps.Play();
    // A frame of a million seconds is at most the step cap.
    RunFrames(1, 1.0e6f);
    EXPECT_LE(ps.GetState().lastStepCount, kMaxParticleStepsPerUpdate);
    EXPECT_LE(ps.GetParticles().GetCount(), size_t(ps.initialModule.maxNumParticles));
    // NaN and infinity as frame lengths must not reach the cycle time: once it is not finite, no
    // later frame could bring it back.
    RunFrames(1, std::numeric_limits<float>::quiet_NaN());
    RunFrames(1, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isfinite(ps.GetState().cycleTime));
    // Speed 0: the system is not advanced, its bounds included.
    ps.GetSettings().speed = 0.0f;
    ps.Emit(3);
    ASSERT_GE(ps.GetParticles().GetCount(), 3u);
    const Vector3f before = ps.GetState().maxBounds;
    // Moved by hand, this particle would widen the bounds if they were worked out again, so
    // unchanged bounds show that the frame did nothing.
    ps.GetParticles().position[0] = Vector3f(100.0f, 0.0f, 0.0f);
    RunFrames(1, 0.02f);
    EXPECT_EQ(ps.GetState().maxBounds.x, before.x);
    ps.Clear(false);
    ps.Stop();
    ps.Clear(false);
}

TEST_F(ParticleUpdateTest, StartDelayHoldsEmissionBackThenSimulatesTheExcess)
{
    ParticleSystem& ps = MakeSystem();
    // Four frames of 0.5 s use up the delay exactly, with nothing left over to simulate, so the
    // cycle still stands at 0 after the fourth.
    ps.GetSettings().startDelay = 2.0f;
    ps.emissionModule.rate.SetScalar(10.0f);
    ps.initialModule.startLifetime.SetScalar(100.0f);
    ps.Play();
    for (int frame = 0; frame < 4; ++frame)
    {
        RunFrames(1, 0.5f);
        EXPECT_EQ(ps.GetParticles().GetCount(), 0u) << frame;
        EXPECT_EQ(ps.GetState().cycleTime, 0.0f);
    }
    RunFrames(1, 0.5f);
    EXPECT_NEAR(ps.GetState().cycleTime, 0.5f, 0.03f);
    // The fifth frame counts in full: 0.5 s at rate 10 is five particles.
    EXPECT_NEAR(float(ps.GetParticles().GetCount()), 5.0f, 1.0f);

    // A frame that crosses the delay simulates only what lies beyond it.
    ParticleSystem& late = MakeSystem();
    late.GetSettings().startDelay = 2.0f;
    late.Play();
    // 2.25 − 2 leaves 0.25 s for the system to run in this one frame.
    RunFrames(1, 2.25f);
    EXPECT_NEAR(late.GetState().cycleTime, 0.25f, 0.03f);
    ps.Stop();
    late.Stop();
    ps.Clear(false);
    late.Clear(false);
}

TEST_F(ParticleUpdateTest, NonLoopingSystemEndsWithoutItsLastBurstAndLeavesTheList)
{
    ParticleSystem& ps = MakeSystem();
    ps.GetSettings().looping = false;
    ps.GetSettings().lengthInSec = 1.0f;
    ps.emissionModule.rate.SetScalar(0.0f);
    ps.emissionModule.m_BurstCount = 2;
    ps.emissionModule.burstTime[0] = 0.0f;
    ps.emissionModule.burstCount[0] = 3;
    // The burst lies in the last frame of the cycle, from 0.98 to 1.0. Without looping, reaching
    // the end stops emission first, so the 30 never appear and the most seen stays 3.
    ps.emissionModule.burstTime[1] = 0.99f;
    ps.emissionModule.burstCount[1] = 30;
    ps.initialModule.startLifetime.SetScalar(0.5f);
    ps.Play();
    size_t most = 0;
    int frames = 0;
    // An index of −1 means the system has left the active list. The limit of 200 keeps a failure
    // from looping forever.
    while (ps.GetActiveListIndex() >= 0 && frames < 200)
    {
        RunFrames(1, 0.02f);
        most = std::max(most, ps.GetParticles().GetCount());
        ++frames;
    }
    EXPECT_EQ(most, 3u);
    EXPECT_EQ(ps.GetActiveListIndex(), -1);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsStopped());
    // It stopped at the end of the cycle and left once its last particle died.
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 52);
}

TEST_F(ParticleUpdateTest, MaxParticlesCapsEmissionAndDropsTheSurplus)
{
    ParticleSystem& ps = MakeSystem();
    ps.initialModule.maxNumParticles = 50;
    ps.initialModule.startLifetime.SetScalar(100.0f);
    ps.emissionModule.rate.SetScalar(1000.0f);
    ps.emissionModule.m_BurstCount = 1;
    ps.emissionModule.burstCount[0] = 40;
    ps.Play();
    // The burst of 40 and 1000 × 0.02 = 20 from the rate ask for 60, so 10 are dropped at the
    // limit of 50.
    RunFrames(1, 0.02f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 50u);
    RunFrames(10, 0.02f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 50u);
    // The dropped particles are not saved up: the carry stays below one, so there is no flood once
    // there is room again.
    EXPECT_LT(ps.GetState().emission.fraction, 1.0f);
    // A zero limit emits nothing.
    ps.initialModule.maxNumParticles = 0;
    ps.Clear(false);
    RunFrames(3, 0.02f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 0u);
    ps.Stop();
    ps.Clear(false);
}

TEST_F(ParticleUpdateTest, DistanceEmissionCountsTheDistanceTravelled)
{
    ParticleSystem& ps = MakeSystem();
    ps.GetSettings().moveWithTransform = false;
    ps.emissionModule.m_Type = EmissionModule::kDistance;
    // By distance the rate counts particles per unit travelled, so the move by 3 units gives 2 × 3
    // = 6. Time alone gives none, neither before the move nor after it.
    ps.emissionModule.rate.SetScalar(2.0f);
    ps.emissionModule.m_BurstCount = 1; // bursts never fire by distance
    ps.initialModule.startLifetime.SetScalar(100.0f);
    ps.Play();
    RunFrames(3, 0.02f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 0u);
    ps.GetGameObject().QueryTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    RunFrames(1, 0.02f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 6u);
    RunFrames(5, 0.02f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 6u);
    ps.Stop();
    ps.Clear(false);
}

TEST_F(ParticleUpdateTest, PlayOnInactiveObjectDoesNothingAndDeactivateClears)
{
    ParticleSystem& ps = MakeSystem();
    ps.GetGameObject().Deactivate(0);
    ps.Play();
    // An index of −1 shows that Play did not put the inactive system on the active list.
    EXPECT_EQ(ps.GetActiveListIndex(), -1);
    ps.GetGameObject().Activate();
    ps.emissionModule.m_BurstCount = 1;
    ps.Play();
    EXPECT_GE(ps.GetActiveListIndex(), 0);
    RunFrames(1, 0.02f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 30u);
    ps.GetGameObject().Deactivate(0);
    // Deactivating empties the system at once; no frame runs between the call and this check.
    EXPECT_EQ(ps.GetParticles().GetCount(), 0u);
    EXPECT_EQ(ps.GetActiveListIndex(), -1);
    EXPECT_TRUE(ps.IsStopped());
}

TEST_F(ParticleUpdateTest, PrewarmStartsFullAndHugeTimesAreRefused)
{
    ParticleSystem& ps = MakeSystem();
    ps.GetSettings().prewarm = true;
    ps.initialModule.startLifetime.SetScalar(2.0f);
    ps.emissionModule.rate.SetScalar(10.0f);
    ps.Play();
    // A full population at cycle time 0: two seconds of rate 10.
    EXPECT_NEAR(float(ps.GetParticles().GetCount()), 20.0f, 1.0f);
    // Prewarming happens inside Play and covers one whole cycle, so the clock reads 0 again while
    // the particles of that cycle are there.
    EXPECT_EQ(ps.GetState().cycleTime, 0.0f);
    ps.Stop();
    ps.Clear(false);

    ParticleSystem& huge = MakeSystem();
    huge.GetSettings().prewarm = true;
    huge.GetSettings().lengthInSec = 100000.0f;
    // Length and lifetime ask for 100000 s of simulation before the first frame, which would stall
    // the call if steps were not limited.
    huge.initialModule.startLifetime.SetScalar(100000.0f);
    huge.Play();
    // Bounded: at most the simulation cap of steps were run.
    EXPECT_LE(huge.GetState().lastStepCount, kMaxParticleSimulateSteps);
    huge.Stop();
    huge.Clear(false);
}

TEST_F(ParticleUpdateTest, ARestartWithoutPrewarmCarriesTheFractionOfTheSkippedSpan)
{
    // Rate 10, lifetime 1, fixed steps of 0.02: a restart at t = 3.33 skips
    // 2.32 s of emission (0.2 of a particle left over) and simulates the last
    // 1.01 s, whose 50 steps emit exactly 10 and leave the fraction as found.
    ParticleSystem& ps = MakeSystem();
    ps.emissionModule.rate.SetScalar(10.0f);
    ps.initialModule.startLifetime.SetScalar(1.0f);
    ASSERT_FALSE(ps.GetSettings().prewarm);
    ps.Simulate(3.33f, true);
    EXPECT_NEAR(ps.GetState().emission.fraction, 0.2001f, 2e-3f);
    // 50 steps of 0.02 cover 1.00 of the last 1.01 s, so the clock may end 0.01 short.
    EXPECT_NEAR(ps.GetState().cycleTime, 3.33f, 0.011f);
    EXPECT_EQ(ps.GetParticles().GetCount(), 10u);
    ps.Stop();
    ps.Clear(false);
}

TEST_F(ParticleUpdateTest, TheFramesPendingSubEmissionsAreSizedByTheirEstimate)
{
    // Parents whose particles all die in the frame, each death bursting 2
    // into every death sub-emitter: the pending list holds records × the
    // particles that can trigger, at most 1024; the excess is lost.
    const struct
    {
        int particles;
        int records;
        size_t capacity;
        // The pending list holds one entry for each pair of particle and record, and each entry
        // spawns 2. 600 × 2 = 1200 entries are cut to 1024, which gives 2048 particles.
        size_t spawned;
    } cases[] = {{10, 1, 10, 20}, {10, 2, 20, 40}, {600, 2, 1024, 2048}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.particles << " particles, " << c.records << " records");
        ParticleSystem& parent = MakeSystem("Parent");
        std::vector<ParticleSystem*> subs;
        for (int r = 0; r < c.records; ++r)
        {
            ParticleSystem& sub = MakeSystem("Sparks");
            sub.emissionModule.rate.SetScalar(0.0f);
            sub.emissionModule.m_BurstCount = 1;
            sub.emissionModule.burstCount[0] = 2;
            sub.initialModule.startLifetime.SetScalar(10.0f);
            sub.initialModule.maxNumParticles = 100000;
            // Slots from 4 on are the ones that trigger on death here; the birth test below uses
            // slot 0.
            parent.subModule.systems[4 + r] = sub.GetInstanceID();
            subs.push_back(&sub);
        }
        parent.subModule.enabled = true;
        parent.emissionModule.enabled = false;
        // A life of 0.01 s is shorter than the frame of 0.02, so all parents die in the single
        // update.
        parent.initialModule.startLifetime.SetScalar(0.01f);
        parent.initialModule.maxNumParticles = 100000;
        parent.Play();
        parent.Emit(c.particles);
        ASSERT_EQ(parent.GetParticles().GetCount(), size_t(c.particles));
        // The update is run in its two halves so that the list can be measured while the frame is
        // still open. The spawned particles are counted after the second half.
        ParticleSystem::BeginUpdateAll(0.02f);
        EXPECT_EQ(parent.GetPendingSubEmissionCapacity(), c.capacity);
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(parent.GetParticles().GetCount(), 0u);
        size_t spawned = 0;
        for (ParticleSystem* sub : subs)
            spawned += sub->GetParticles().GetCount();
        EXPECT_EQ(spawned, c.spawned);
        for (ParticleSystem* ps : subs)
        {
            ps->Stop();
            ps->Clear(false);
        }
        parent.Stop();
        parent.Clear(false);
        // One more frame lets the stopped and emptied systems drop out before the next case adds
        // its own.
        RunFrames(1, 0.02f);
    }
}

TEST_F(ParticleUpdateTest, SubEmitterLifetimesFollowChainsAndStopAtCycles)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C");
    a.initialModule.startLifetime.SetScalar(1.0f);
    b.initialModule.startLifetime.SetScalar(2.0f);
    c.initialModule.startLifetime.SetScalar(4.0f);
    // A → B → C → A, and B → A directly: cycles end where they meet a system again.
    a.subModule.systems[4] = b.GetInstanceID();
    b.subModule.systems[0] = c.GetInstanceID();
    b.subModule.systems[5] = a.GetInstanceID();
    c.subModule.systems[2] = a.GetInstanceID();
    // The chain from A adds B and C, 2 + 4 = 6, and ends on meeting A again. From C it is A and B,
    // 1 + 2 = 3. A system's own lifetime is not part of its result.
    EXPECT_FLOAT_EQ(a.GetLongestSubEmitterLifetime(0.0f), 6.0f);
    EXPECT_FLOAT_EQ(c.GetLongestSubEmitterLifetime(0.0f), 3.0f);
    // Self-references count for nothing.
    a.subModule.systems[0] = a.GetInstanceID();
    // The argument is a start value the chain is added to: 1 + 6 = 7.
    EXPECT_FLOAT_EQ(a.GetLongestSubEmitterLifetime(1.0f), 7.0f);
}

TEST_F(ParticleUpdateTest, DeathSubEmittersEmitWhereTheirParentsDie)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& sparks = MakeSystem("Sparks");
    parent.GetSettings().randomSeed = 7;
    parent.initialModule.ResetSeed(parent.GetSettings());
    parent.initialModule.startLifetime.SetScalar(0.1f);
    parent.initialModule.startSpeed.SetScalar(10.0f);
    parent.emissionModule.rate.SetScalar(0.0f);
    parent.emissionModule.m_BurstCount = 1;
    parent.emissionModule.burstCount[0] = 3;
    parent.GetSettings().looping = false;
    parent.GetSettings().lengthInSec = 1.0f;
    sparks.emissionModule.rate.SetScalar(0.0f);
    sparks.emissionModule.m_BurstCount = 1;
    sparks.emissionModule.burstCount[0] = 5;
    sparks.initialModule.startLifetime.SetScalar(10.0f);
    sparks.initialModule.startSpeed.SetScalar(0.0f);
    sparks.Pause();
    parent.subModule.enabled = true;
    parent.subModule.systems[4] = sparks.GetInstanceID();
    parent.Play();
    // After 0.06 s the parents, which live 0.1 s, are all alive and no spark may exist yet.
    RunFrames(3, 0.02f);
    EXPECT_EQ(parent.GetParticles().GetCount(), 3u);
    EXPECT_EQ(sparks.GetParticles().GetCount(), 0u);
    RunFrames(5, 0.02f);
    // Three deaths, five sparks each, at the parents' last positions (about
    // one unit along +z after 0.1 s at speed 10), not at the emitter.
    EXPECT_EQ(parent.GetParticles().GetCount(), 0u);
    ASSERT_EQ(sparks.GetParticles().GetCount(), 15u);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_NEAR(sparks.GetParticles().position[i].z, 1.0f, 0.25f) << i;
    // The sparks were paused before; receiving particles from a parent marks the system as a
    // sub-emitter and sets it playing.
    EXPECT_TRUE(sparks.GetState().subEmitter);
    EXPECT_TRUE(sparks.IsPlaying());
    // A destroyed sub-emitter is skipped at dispatch.
    parent.Play();
    RunFrames(3, 0.02f);
    sparks.Stop();
    sparks.Clear(false);
    // The parent's slot still holds the instance id of the destroyed system, which now leads to no
    // object. Later frames must get past it and let the parent's own particles end as usual.
    DestroyObjectChecked(&sparks.GetGameObject(), true);
    RunFrames(10, 0.02f);
    EXPECT_EQ(parent.GetParticles().GetCount(), 0u);
    parent.Stop();
    parent.Clear(false);
}

TEST_F(ParticleUpdateTest, BirthSubEmittersEmitAlongTheirParentsLives)
{
    ParticleSystem& parent = MakeSystem("Rocket");
    ParticleSystem& trail = MakeSystem("Trail");
    parent.initialModule.startLifetime.SetScalar(1.0f);
    parent.emissionModule.rate.SetScalar(0.0f);
    parent.emissionModule.m_BurstCount = 1;
    parent.emissionModule.burstCount[0] = 1;
    parent.GetSettings().looping = false;
    parent.GetSettings().lengthInSec = 5.0f;
    // The trail emits 20 a second along the rocket for as long as it lives.
    trail.emissionModule.rate.SetScalar(20.0f);
    // The trail's particles outlive the test, so their number is the total emitted.
    trail.initialModule.startLifetime.SetScalar(10.0f);
    trail.initialModule.startSpeed.SetScalar(0.0f);
    trail.Pause();
    parent.subModule.enabled = true;
    parent.subModule.systems[0] = trail.GetInstanceID();
    parent.Play();
    RunFrames(50, 0.02f);
    // One birth sub-emitter gives the parent's buffer one extra array, with a value for each
    // parent particle.
    EXPECT_EQ(parent.GetParticles().GetExtraArrayCount(), 1);
    // 50 frames of 0.02 are the rocket's whole life of 1 s, and 20 a second over that time makes
    // 20.
    EXPECT_NEAR(float(trail.GetParticles().GetCount()), 20.0f, 2.0f);
    parent.Stop();
    parent.Clear(false);
    trail.Stop();
    trail.Clear(false);
}
