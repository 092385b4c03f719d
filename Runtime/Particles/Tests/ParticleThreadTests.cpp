// Scripts change particle systems in LateUpdate while the frame's particle
// jobs run on the workers: the script paths wait for the jobs, and what the
// jobs read of other objects (gravity, the renderer's settings) was copied
// before they started. Run under ThreadSanitizer in the sanitizer build.
#include <string>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Physics/PhysicsManager.h"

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
        std::string error;
        if (k % 2 == 1)
        {
            Component* c = AddComponentToGameObject(ps.GetGameObject(), ParticleSystemRenderer::kClassID, nullptr, nullptr, &error);
            ASSERT_NE(c, nullptr) << error;
            static_cast<ParticleSystemRenderer*>(c)->m_RenderMode = k % 4 == 1 ? kParticleRenderStretch : kParticleRenderBillboard;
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
    DestroyJobScheduler();
    GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
    Object::DestroyImmediate(physics);
    PhysicsManager::RecreateSceneIfEmpty();
}
