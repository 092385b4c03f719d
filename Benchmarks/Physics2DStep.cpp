// One fixed step of 1,000 dynamic boxes falling onto a static floor, once
// through the 2D module (step plus the pose write-back into each body's
// owner) and once with the same world driven by the library directly. The
// module should stay within 1.2 times the direct step.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Body2D.h"

#include <memory>
#include <vector>

namespace
{
constexpr int kBodies = 1000;

b2Vec2 StartPosition(int i)
{
    return b2Vec2(-20.0f + static_cast<float>(i % 40) * 1.0f, 1.0f + static_cast<float>(i / 40) * 1.0f);
}

void BM_ModuleStep(benchmark::State& state)
{
    InitializePhysics2D();
    CreateBoxFixture(*GetPhysics2DGroundBody(), b2Vec2(100.0f, 1.0f), b2Vec2(0.0f, -0.5f), 0.0f, Fixture2DSetup());
    std::vector<std::unique_ptr<Body2D>> bodies;
    for (int i = 0; i < kBodies; ++i)
    {
        auto rb = std::make_unique<Body2D>();
        const b2Vec2 p = StartPosition(i);
        rb->m_TransformPose.position = Vector3f(p.x, p.y, 0.0f);
        rb->m_SleepingMode = 0; // keep every body in the work of each step
        rb->CreateBody();
        CreateBoxFixture(*rb->GetBody(), b2Vec2(0.5f, 0.5f), b2Vec2(0, 0), 0.0f, Fixture2DSetup());
        rb->ApplyMass();
        bodies.push_back(std::move(rb));
    }
    for (auto _ : state)
        GetPhysics2DManager()->FixedUpdateWith(0.02f);
    bodies.clear();
    CleanupPhysics2D();
    NameBaseline(state, "BM_DirectStep", 1.2);
}
BENCHMARK(BM_ModuleStep)->Unit(benchmark::kMicrosecond);

void BM_DirectStep(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape floor;
    floor.SetAsBox(50.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
    b2FixtureDef floorFixture;
    floorFixture.shape = &floor;
    floorFixture.friction = 0.4f;
    ground->CreateFixture(&floorFixture);
    b2PolygonShape box;
    box.SetAsBox(0.25f, 0.25f);
    for (int i = 0; i < kBodies; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = StartPosition(i);
        def.allowSleep = false;
        def.angularDamping = 0.05f;
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.friction = 0.4f;
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    for (auto _ : state)
        world.Step(0.02f, 8, 3);
}
BENCHMARK(BM_DirectStep)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownPlayerRuntime();
    return 0;
}
