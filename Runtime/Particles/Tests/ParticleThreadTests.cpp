// Scripts change particle systems in LateUpdate while the frame's particle
// jobs run on the workers: the script paths wait for the jobs, and what the
// jobs read of other objects (gravity, the renderer's settings) was copied
// before they started. Run under ThreadSanitizer in the sanitizer build.
#include <string>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Objects/Transform.h"
#include <cmath>

class ParticleThreadTest : public ParticleTest
{
};

TEST_F(ParticleThreadTest, ScriptsChangingSystemsInLateUpdateNeverRaceTheJobs)
{
    DestroyJobScheduler();
    CreateJobScheduler(4);
    auto* physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(physics, nullptr);
    physics->Reset();
    GetManagerTable().SetManager(kPhysicsManagerSlot, physics);
    physics->AwakeFromLoad(kDefaultAwakeFromLoad);

    // Two meshes used by mesh-shape emitters and by mesh-mode renderers,
    // changed and one destroyed by the scripts while the jobs run.
    const auto setMesh = [](Mesh& mesh, float z) {
        const Vector3f vertices[4] = {{0, 0, z}, {1, 0, z}, {0, 1, z}, {1, 1, z}};
        const int32_t indices[6] = {0, 1, 2, 2, 1, 3};
        mesh.SetVertices(vertices, 4);
        mesh.SetTriangles(indices, 6, 0);
    };
    Mesh* meshes[2];
    for (Mesh*& mesh : meshes)
    {
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(mesh, nullptr);
        setMesh(*mesh, 0.0f);
    }
    const int meshIDs[2] = {meshes[0]->GetInstanceID(), meshes[1]->GetInstanceID()};
    std::vector<ParticleSystem*> systems;
    std::vector<int> renderers;
    for (int k = 0; k < 64; ++k)
    {
        ParticleSystem& ps = MakeSystem();
        ps.GetSettings().randomSeed = uint32_t(100 + k);
        ps.GetSettings().moveWithTransform = (k % 2) == 0;
        ps.emissionModule.rate.SetScalar(200.0f);
        ps.initialModule.gravityModifier = 1.0f;
        ps.shapeModule.enabled = true;
        ps.shapeModule.type = k % 6;
        ps.rotationModule.enabled = k % 3 == 0;
        ps.forceModule.enabled = k % 4 == 0;
        ps.clampVelocityModule.enabled = k % 5 == 0;
        ps.velocityModule.enabled = k % 7 == 0;
        if (k % 8 == 2)
        {
            ps.shapeModule.type = kShapeMesh;
            ps.shapeModule.m_Mesh = PPtr<Mesh>(meshes[k % 16 == 2 ? 0 : 1]);
            ps.UpdateMeshCache();
        }
        // The renderer the system came with stays on every other one.
        Component* c = ps.GetGameObject().QueryComponentOfType<ParticleSystemRenderer>();
        ASSERT_NE(c, nullptr);
        if (k % 2 == 0)
            DestroyObjectChecked(c, true);
        else
        {
            auto* r = static_cast<ParticleSystemRenderer*>(c);
            r->m_RenderMode = k % 4 == 1 ? kParticleRenderStretch : kParticleRenderBillboard;
            if (k % 8 == 7)
            {
                r->m_RenderMode = kParticleRenderMesh;
                r->m_Meshes[0] = PPtr<Mesh>(meshes[0]);
                r->m_Meshes[1] = PPtr<Mesh>(meshes[1]);
                r->UpdateCachedMeshes();
            }
            renderers.push_back(c->GetInstanceID());
        }
        ps.Play();
        systems.push_back(&ps);
    }
    // Death sub-emitters, a cycle among them: emissions into other systems
    // are queued in the jobs and dispatched on the main thread.
    for (size_t k = 3; k < systems.size(); k += 8)
    {
        systems[k]->initialModule.startLifetime.SetScalar(0.05f);
        systems[k]->subModule.enabled = true;
        systems[k]->subModule.systems[4] = systems[(k + 8) % systems.size()]->GetInstanceID();
        systems[k]->subModule.systems[5] = systems[k]->GetInstanceID();
    }
    for (int frame = 0; frame < 120; ++frame)
    {
        ParticleSystem::BeginUpdateAll(1.0f / 60.0f);
        // LateUpdate: gravity changes under the running jobs.
        physics->SetGravity(Vector3f(0.0f, -9.81f - float(frame % 7), float(frame % 3)));
        if (frame % 5 == 2)
        {
            // What the script bindings do: wait, then change.
            ParticleSystem* ps = systems[size_t(frame) % systems.size()];
            ParticleSystem::SyncJobs();
            ps->SetEmissionEnabled(!ps->emissionModule.enabled);
        }
        if (frame % 9 == 4)
        {
            ParticleSystem::SyncJobs();
            systems[size_t(frame * 7) % systems.size()]->Play(true);
        }
        if (frame % 6 == 3)
        {
            // A script changes a mesh: its users wait for the jobs first.
            if (auto* mesh = dynamic_cast<Mesh*>(Object::FindObjectByInstanceID(meshIDs[frame % 12 == 3 ? 0 : 1])))
                setMesh(*mesh, float(frame % 4));
        }
        if (frame == 90)
        {
            // ... and destroys one.
            if (Object* mesh = Object::FindObjectByInstanceID(meshIDs[1]))
                Object::DestroyImmediate(mesh);
        }
        if (frame % 10 == 6 && !renderers.empty())
        {
            // Destroyed while the jobs may run: the renderer waits for them.
            if (Object* r = Object::FindObjectByInstanceID(renderers.back()))
                DestroyObjectChecked(r, true);
            renderers.pop_back();
        }
        ParticleSystem::EndUpdateAll();
    }
    size_t total = 0;
    for (ParticleSystem* ps : systems)
    {
        EXPECT_LE(ps->GetParticles().GetCount(), size_t(ps->initialModule.maxNumParticles));
        total += ps->GetParticles().GetCount();
        ps->Stop();
        ps->Clear(false);
    }
    EXPECT_GT(total, 0u);
    for (int id : meshIDs)
        if (Object* mesh = Object::FindObjectByInstanceID(id))
            Object::DestroyImmediate(mesh);
    DestroyJobScheduler();
    GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
    Object::DestroyImmediate(physics);
    PhysicsManager::RecreateSceneIfEmpty();
}

TEST_F(ParticleThreadTest, WorldCollisionsNeverRaceTheMainThreadMovingColliders)
{
    DestroyJobScheduler();
    CreateJobScheduler(4);
    auto* physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(physics, nullptr);
    physics->Reset();
    GetManagerTable().SetManager(kPhysicsManagerSlot, physics);
    physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<Transform*> boxes;
    for (int k = 0; k < 6; ++k)
    {
        GameObject& go = MakeObject("Box");
        go.QueryTransform()->SetPosition(Vector3f(float(k % 3) - 1.0f, -2.0f, float(k / 3)));
        std::string error;
        auto* box = static_cast<BoxCollider*>(AddComponentToGameObject(go, BoxCollider::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(box, nullptr) << error;
        box->SetSize(Vector3f(2, 0.5f, 2));
        if (k % 2 == 1)
        {
            auto* body = static_cast<Rigidbody*>(AddComponentToGameObject(go, Rigidbody::kClassID, nullptr, nullptr, &error));
            ASSERT_NE(body, nullptr) << error;
            body->SetIsKinematic(true);
        }
        boxes.push_back(go.QueryTransform());
    }
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < 16; ++k)
    {
        ParticleSystem& ps = MakeSystem();
        ps.GetSettings().randomSeed = uint32_t(7 + k);
        ps.GetSettings().moveWithTransform = (k % 2) == 0;
        ps.emissionModule.rate.SetScalar(300.0f);
        ps.initialModule.startSpeed.SetScalar(0.0f);
        // Falling under a force of their own (the physics gravity may be
        // left out by other tests).
        ps.forceModule.enabled = true;
        ps.forceModule.y.SetScalar(-20.0f);
        ps.collisionModule.enabled = true;
        ps.collisionModule.type = 1;
        ps.collisionModule.quality = k % 3 == 0 ? 1 : 0;
        ps.collisionModule.collisionMessages = k % 4 == 1;
        ps.collisionModule.energyLossOnCollision = 0.1f;
        ps.Play();
        systems.push_back(&ps);
    }
    size_t bounced = 0;
    for (int frame = 0; frame < 90; ++frame)
    {
        ParticleSystem::BeginUpdateAll(1.0f / 60.0f);
        // LateUpdate: scripts move the colliders while the jobs cast rays.
        for (size_t k = 0; k < boxes.size(); ++k)
            boxes[k]->SetPosition(Vector3f(float(k % 3) - 1.0f, -2.0f + 0.5f * std::sin(0.1f * float(frame + int(k))), float(k / 3)));
        ParticleSystem::EndUpdateAll();
        for (ParticleSystem* ps : systems)
            for (size_t i = 0; i < ps->GetParticles().GetCount(); ++i)
                bounced += ps->GetParticles().velocity[i].y > 0.0f ? 1 : 0;
    }
    EXPECT_GT(bounced, 0u);
    for (ParticleSystem* ps : systems)
    {
        ps->Stop();
        ps->Clear(false);
    }
    DestroyJobScheduler();
    GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
    Object::DestroyImmediate(physics);
    PhysicsManager::RecreateSceneIfEmpty();
}
