// 10,000 closest-hit ray casts into a field of 1,000 static boxes, once
// through the physics manager (the script and mouse-event road: unit
// direction, layer mask, hit record with its collider) and once on the
// rigid-body library's own world with the same boxes and rays. The manager
// should stay within 1.3 times the direct casts.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/EngineBench.h"
#include <btBulletCollisionCommon.h>
#include <cstdint>
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"

namespace
{
// Both benchmarks take their boxes from BoxPosition and their rays from MakeRays, so they cast the
// same rays at the same layout, and their "hits" counters can be compared to show that the two
// sides agree. The manager's field is built on first use and kept for later runs, while the direct
// world is built anew on each call. Either way the building is done before the timed loop, which
// holds only the casts and the hit count.
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;

// A 10 by 10 by 10 grid spaced 4 apart, with x and y from 0 to 36 and z from 10 to 46. Box 437
// sits at (28, 12, 26).
Vector3f BoxPosition(int i) { return Vector3f(float(i % 10) * 4.0f, float((i / 10) % 10) * 4.0f, 10.0f + float(i / 100) * 4.0f); }

struct TestRay
{
    Vector3f origin;
    Vector3f direction;
};

// Deterministic rays from in front of the field into it, most of them hitting.
std::vector<TestRay> MakeRays()
{
    std::vector<TestRay> rays;
    uint32_t seed = 12345u;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps at 32 bits. The top 24 bits fit a float exactly, so the result
        // is at least 0 and below 1: the first call leaves seed at 87628868, giving 342300 /
        // 16777216, about 0.0204.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kRays; ++i)
    {
        TestRay r;
        r.origin = Vector3f(next() * 36.0f, next() * 36.0f, 0.0f);
        // Sideways drift is at most 0.1 per unit of z, so a cast of length 100 passes beyond the
        // last layer of boxes.
        r.direction = Normalize(Vector3f(next() * 0.2f - 0.1f, next() * 0.2f - 0.1f, 1.0f));
        rays.push_back(r);
    }
    return rays;
}


// The field is built once: the benchmark function runs several times.
PhysicsManager& ManagerWithField()
{
    static PhysicsManager* manager = nullptr;
    if (manager != nullptr)
        return *manager;
    manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    GetManagerTable().SetManager(kPhysicsManagerSlot, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject& go = CreateGameObject("box", "Transform", nullptr);
        go.QueryTransform()->SetPosition(BoxPosition(i));
        AddComponentFromName(go, "BoxCollider", nullptr);
    }
    return *manager;
}

void BM_ManagerRaycast(benchmark::State& state)
{
    PhysicsManager* manager = &ManagerWithField();
    const std::vector<TestRay> rays = MakeRays();
    int hits = 0;
    for (auto _ : state)
    {
        for (const TestRay& r : rays)
        {
            RaycastHit hit;
            hits += manager->Raycast(Ray3{r.origin, r.direction}, 100.0f, 0xFFFFFFFFu, hit) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = double(hits) / double(state.iterations());
    NameBaseline(state, "BM_DirectRaycast", 1.3);
}
BENCHMARK(BM_ManagerRaycast)->Unit(benchmark::kMillisecond);

void BM_DirectRaycast(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    shape.setMargin(0.002f);
    // Sized once and never grown: the world keeps raw pointers to these elements, which a
    // reallocation would leave dangling.
    std::vector<btCollisionObject> objects(kBoxes);
    for (int i = 0; i < kBoxes; ++i)
    {
        objects[size_t(i)].setCollisionShape(&shape);
        btTransform t = btTransform::getIdentity();
        const Vector3f p = BoxPosition(i);
        t.setOrigin(btVector3(p.x, p.y, p.z));
        // Set before the object is added, since adding computes its broadphase bounds from the
        // current transform.
        objects[size_t(i)].setWorldTransform(t);
        world.addCollisionObject(&objects[size_t(i)]);
    }
    world.updateAabbs();
    const std::vector<TestRay> rays = MakeRays();
    int hits = 0;
    for (auto _ : state)
    {
        for (const TestRay& r : rays)
        {
            const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
            const btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * 100.0f;
            // Made afresh for each ray, because the callback keeps the closest fraction found so
            // far and an old one would cut the next cast short.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = double(hits) / double(state.iterations());
    // The objects are destroyed before the world, being declared after it, and the world's
    // destructor visits whatever objects it still holds, so they must be taken out first.
    for (btCollisionObject& o : objects)
        world.removeCollisionObject(&o);
}
BENCHMARK(BM_DirectRaycast)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) { return RunEngineBenchmarks(argc, argv, &InstallPhysicsModule); }
