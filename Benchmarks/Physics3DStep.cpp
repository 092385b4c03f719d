// One fixed step of 1,000 dynamic boxes falling onto a static floor, once
// through the physics manager (the kit's step, then each body's pose written
// back to its transform) and once with the same world built on the
// rigid-body library and stepped by it directly. Both step the same time
// with the same solver iterations; bodies are kept awake so every step does
// the same work.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/EngineBench.h"
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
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
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr int kBodies = 1000;
constexpr float kStep = 0.02f;

Vector3f StartPosition(int i) { return Vector3f(float(i % 10) * 1.5f, 1.0f + float(i / 100) * 1.5f, float((i / 10) % 10) * 1.5f); }


// The scene is built once: the benchmark function runs several times, and
// the bodies keep falling and settling between runs, as in a game.
PhysicsManager& ManagerWithBodies()
{
    static PhysicsManager* manager = nullptr;
    if (manager != nullptr)
        return *manager;
    manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    GetManagerTable().SetManager(kPhysicsManagerSlot, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    // No body falls asleep, as in the direct world.
    GetKitParameters().sleepLinearVelocitySquared = 0.0f;
    GetKitParameters().sleepAngularVelocitySquared = 0.0f;
    GameObject& floor = CreateGameObject("floor", "Transform", nullptr);
    floor.QueryTransform()->SetPosition(Vector3f(7.0f, -0.5f, 7.0f));
    floor.QueryTransform()->SetLocalScale(Vector3f(100.0f, 1.0f, 100.0f));
    AddComponentFromName(floor, "BoxCollider", nullptr);
    for (int i = 0; i < kBodies; ++i)
    {
        GameObject& go = CreateGameObject("box", "Transform", nullptr);
        go.QueryTransform()->SetPosition(StartPosition(i));
        AddComponentFromName(go, "BoxCollider", nullptr);
        AddComponentFromName(go, "Rigidbody", nullptr);
    }
    return *manager;
}

void BM_ManagerStep(benchmark::State& state)
{
    PhysicsManager& manager = ManagerWithBodies();
    for (auto _ : state)
        manager.FixedUpdateWith(kStep);
    NameBaseline(state, "BM_DirectBulletStep", 1.3);
}
BENCHMARK(BM_ManagerStep)->Unit(benchmark::kMicrosecond);

// The direct world, with each box as the one child of a compound shape (as
// the kit holds every body's colliders), or as the box itself. Like the
// manager's scene it is built once and goes on settling between runs, so
// that both sides step piles in the same state.
struct DirectWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(50.0f, 0.5f, 50.0f)};
    btRigidBody floor{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &floorShape)};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCompoundShape>> compounds;

    explicit DirectWorld(bool compound)
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.getSolverInfo().m_numIterations = 6;
        btTransform floorPose = btTransform::getIdentity();
        floorPose.setOrigin(btVector3(7.0f, -0.5f, 7.0f));
        floor.setWorldTransform(floorPose);
        world.addRigidBody(&floor);
        // The kit's box margin.
        floorShape.setMargin(0.002f);
        box.setMargin(0.002f);
        btVector3 inertia(0, 0, 0);
        box.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBodies; ++i)
        {
            btCollisionShape* shape = &box;
            if (compound)
            {
                compounds.push_back(std::make_unique<btCompoundShape>(false, 0));
                compounds.back()->addChildShape(btTransform::getIdentity(), &box);
                shape = compounds.back().get();
            }
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            btTransform pose = btTransform::getIdentity();
            const Vector3f p = StartPosition(i);
            pose.setOrigin(btVector3(p.x, p.y, p.z));
            body->setWorldTransform(pose);
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
    }
};

void DirectBulletStep(benchmark::State& state, bool compound)
{
    static DirectWorld* worlds[2] = {nullptr, nullptr};
    DirectWorld*& direct = worlds[compound ? 1 : 0];
    if (direct == nullptr)
        direct = new DirectWorld(compound);
    for (auto _ : state)
        direct->world.stepSimulation(kStep, 0, kStep);
    int contacts = 0;
    for (int m = 0; m < direct->dispatcher.getNumManifolds(); ++m)
        contacts += direct->dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
    state.counters["contacts"] = contacts;
}

void BM_DirectBulletStep(benchmark::State& state) { DirectBulletStep(state, false); }
BENCHMARK(BM_DirectBulletStep)->Unit(benchmark::kMicrosecond);

// What the compound layout alone costs the library: the manager's step
// against the same layout stepped directly.
void BM_DirectBulletCompoundStep(benchmark::State& state) { DirectBulletStep(state, true); }
BENCHMARK(BM_DirectBulletCompoundStep)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) { return RunEngineBenchmarks(argc, argv, &InstallPhysicsModule); }
