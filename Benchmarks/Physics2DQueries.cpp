// 10,000 closest-hit 2D ray casts into a field of 1,000 static box colliders,
// once through the 2D module (layer mask, depth range, one hit per collider,
// nearest first, the hit record with its collider) and once on the same
// world through the library's own ray cast with a closest-hit callback; and
// the library's cast once more on a tree built as the module's is (each
// fixture made, destroyed and made again), to show what that tree costs it.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/EngineBench.h"
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"

namespace
{
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;
constexpr float kLength = 100.0f;

b2Vec2 BoxPosition(int i) { return b2Vec2(float(i % 40) * 2.0f, float(i / 40) * 2.0f); }

struct TestRay
{
    b2Vec2 origin;
    b2Vec2 direction;
};

// Deterministic rays from below the field up into it, most of them hitting.
std::vector<TestRay> MakeRays()
{
    std::vector<TestRay> rays;
    uint32_t seed = 2024u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kRays; ++i)
    {
        TestRay r;
        r.origin = b2Vec2(next() * 78.0f, -5.0f);
        b2Vec2 d(next() * 0.4f - 0.2f, 1.0f);
        d.Normalize();
        r.direction = d;
        rays.push_back(r);
    }
    return rays;
}


// The field is built once: the benchmark function runs several times.
Physics2DManager& ManagerWithField()
{
    static bool built = false;
    if (!built)
    {
        built = true;
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject& go = CreateGameObject("box", "Transform", nullptr);
            const b2Vec2 p = BoxPosition(i);
            go.QueryTransform()->SetPosition(Vector3f(p.x, p.y, 0.0f));
            AddComponentFromName(go, "BoxCollider2D", nullptr);
        }
    }
    return *GetPhysics2DManager();
}

void BM_ModuleRaycast2D(benchmark::State& state)
{
    Physics2DManager& manager = ManagerWithField();
    const std::vector<TestRay> rays = MakeRays();
    const float inf = std::numeric_limits<float>::infinity();
    int hits = 0;
    for (auto _ : state)
    {
        for (const TestRay& r : rays)
        {
            RaycastHit2D hit;
            hits += manager.Raycast(r.origin, r.direction, kLength, -1, -inf, inf, &hit, 1);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.counters["treeHeight"] = GetPhysics2DWorld()->GetTreeHeight();
    state.counters["treeQuality"] = GetPhysics2DWorld()->GetTreeQuality();
    NameBaseline(state, "BM_DirectRaycast2D", 1.3);
}
BENCHMARK(BM_ModuleRaycast2D)->Unit(benchmark::kMillisecond);

class Closest : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        m_Fixture = fixture;
        m_Point = point;
        m_Normal = normal;
        return fraction;
    }
    b2Fixture* m_Fixture = nullptr;
    b2Vec2 m_Point{0, 0};
    b2Vec2 m_Normal{0, 0};
};

// The library's world with each box made once, or made, destroyed and made
// again as a collider added from code is (it wakes on being attached, and
// again once reset): the second builds the library's tree as the module's is.
// The library's own cast with the closest-hit callback, every ray each
// iteration.
void CastClosestDirectly(benchmark::State& state, b2World& world, const std::vector<TestRay>& rays)
{
    int hits = 0;
    for (auto _ : state)
    {
        for (const TestRay& r : rays)
        {
            Closest closest;
            world.RayCast(&closest, r.origin, r.origin + kLength * r.direction);
            hits += closest.m_Fixture != nullptr ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = double(hits) / double(state.iterations());
}

void DirectRaycast2D(benchmark::State& state, bool remade)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape box;
    for (int i = 0; i < kBoxes; ++i)
    {
        box.SetAsBox(0.5f, 0.5f, BoxPosition(i), 0.0f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        b2Fixture* made = ground->CreateFixture(&fixture);
        if (remade)
        {
            ground->DestroyFixture(made);
            ground->CreateFixture(&fixture);
        }
    }
    const std::vector<TestRay> rays = MakeRays();
    CastClosestDirectly(state, world, rays);
    state.counters["treeHeight"] = world.GetTreeHeight();
    state.counters["treeQuality"] = world.GetTreeQuality();
}

void BM_DirectRaycast2D(benchmark::State& state) { DirectRaycast2D(state, false); }
BENCHMARK(BM_DirectRaycast2D)->Unit(benchmark::kMillisecond);

// What the tree of colliders added from code costs the library: the module's
// casts against the same tree cast directly.
void BM_DirectRaycast2DRemade(benchmark::State& state) { DirectRaycast2D(state, true); }
BENCHMARK(BM_DirectRaycast2DRemade)->Unit(benchmark::kMillisecond);

// The library's own cast with the closest-hit callback on the module's world:
// what the module adds to a cast is the rest of BM_ModuleRaycast2D.
void BM_DirectRaycast2DModuleWorld(benchmark::State& state)
{
    ManagerWithField();
    b2World& world = *GetPhysics2DWorld();
    const std::vector<TestRay> rays = MakeRays();
    CastClosestDirectly(state, world, rays);
}
BENCHMARK(BM_DirectRaycast2DModuleWorld)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv, &InstallPhysics2DModule, &InitializePhysics2D, &CleanupPhysics2D);
}
