// Scripts start particle systems (alone or with the systems below them) and
// switch their emission through TevloEngine.ParticleSystem.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Particles/LegacyParticles.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"

namespace
{
// The comma expression runs the three installers from left to right during static initialisation,
// before any test body, and then yields true. SetUp asserts the value.
const bool g_Installed = (InstallPhysicsModule(), InstallRendererModule(), InstallParticleModule(), true);
namespace TE = TevloEngine;

// Remembers the systems made through System(), so that they can be stopped and emptied before the
// base fixture takes the scene apart.
class ParticleScriptClassTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_Installed);
    }
    void TearDown() override
    {
        // These pointers are dereferenced, so they must still be alive. A test that destroys one
        // of its systems has to take it out of m_Systems first.
        for (::ParticleSystem* ps : m_Systems)
        {
            ps->Stop();
            ps->Clear(false);
        }
        ScriptComponentFixture::TearDown();
        // Checked after the base teardown: a system that is still active here would carry over
        // into the next test.
        EXPECT_EQ(::ParticleSystem::GetActiveCount(), 0);
    }
    ::ParticleSystem& System(GameObject& go)
    {
        // Adds a native system to the object, records it for TearDown and returns it paused. A
        // later IsPlaying() that is true therefore comes from the test's own play call.
        std::string error;
        Component* c = AddComponentToGameObject(go, ::ParticleSystem::kClassID, nullptr, nullptr, &error);
        // EXPECT is used because ASSERT returns without a value and so can't stand in a function
        // that returns a reference.
        EXPECT_NE(c, nullptr) << error;
        m_Systems.push_back(static_cast<::ParticleSystem*>(c));
        // Added systems play on awake: hold this one until a script plays it.
        m_Systems.back()->Pause();
        return *m_Systems.back();
    }
    static TE::ParticleSystem* Managed(::ParticleSystem& ps)
    {
        // The wrapper is viewed as the C++ struct that mirrors its script class, which lets the
        // tests call the script methods directly. The cast is unchecked and fits only wrappers of
        // ParticleSystem.
        return reinterpret_cast<TE::ParticleSystem*>(ObjectToScriptingObject(&ps));
    }
    std::vector<::ParticleSystem*> m_Systems;
};
} // namespace

TEST_F(ParticleScriptClassTest, ClassesSitUnderComponentAndRenderer)
{
    ScriptingClassPtr ps = GetTestClass("TevloEngine", "ParticleSystem");
    ScriptingClassPtr renderer = GetTestClass("TevloEngine", "ParticleSystemRenderer");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(ScriptClassIsSubclassOf(ps, GetTestClass("TevloEngine", "Component")));
    EXPECT_TRUE(ScriptClassIsSubclassOf(renderer, GetTestClass("TevloEngine", "Renderer")));
    ASSERT_NE(GetTestClass("TevloEngine", "Particle"), nullptr);
    // The legacy components, under the engine classes they derive from.
    const struct
    {
        // Each row pairs a legacy class with a class it must derive from.
        const char* name;
        const char* base;
    } legacy[] = {{"ParticleEmitter", "Component"}, {"EllipsoidParticleEmitter", "ParticleEmitter"}, {"MeshParticleEmitter", "ParticleEmitter"},
        {"ParticleAnimator", "Component"}, {"WorldParticleCollider", "Component"}, {"ParticleRenderer", "Renderer"}};
    for (const auto& c : legacy)
    {
        ScriptingClassPtr klass = GetTestClass("TevloEngine", c.name);
        ASSERT_NE(klass, nullptr) << c.name;
        EXPECT_TRUE(ScriptClassIsSubclassOf(klass, GetTestClass("TevloEngine", c.base))) << c.name;
    }
    // Value-initialisation zeroes the struct, so the size that was never set must read 0 while the
    // energy reads back 2.5.
    TE::Particle p{};
    p.set_energy(2.5f);
    EXPECT_EQ(p.get_energy(), 2.5f);
    EXPECT_EQ(p.get_size(), 0.0f);
}

// The tree is Root > A > B beside Root > C > D, and C is the one object without a system. The walk
// must return Root, A and B, and must not reach D through C.
TEST_F(ParticleScriptClassTest, PlayWithChildrenWalksOnlyUnbrokenChainsOfSystems)
{
    GameObject& root = Make("Root");
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    GameObject& c = Make("C (no system)");
    GameObject& d = Make("D");
    Parent(a, root);
    Parent(b, a);
    Parent(c, root);
    Parent(d, c);
    ::ParticleSystem& rootSystem = System(root);
    ::ParticleSystem& aSystem = System(a);
    ::ParticleSystem& bSystem = System(b);
    ::ParticleSystem& dSystem = System(d);
    ScriptArrayOf<TE::ParticleSystem*>* all = TE::ParticleSystem::GetParticleSystems(Managed(rootSystem));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->length, 3u);
    // Comparing pointers relies on one native system giving the same wrapper at each conversion.
    // The order checked is parent before child.
    EXPECT_EQ(all->Data()[0], Managed(rootSystem));
    EXPECT_EQ(all->Data()[1], Managed(aSystem));
    EXPECT_EQ(all->Data()[2], Managed(bSystem));
    Managed(rootSystem)->Play();
    EXPECT_TRUE(rootSystem.IsPlaying());
    EXPECT_TRUE(aSystem.IsPlaying());
    EXPECT_TRUE(bSystem.IsPlaying());
    // D has a system of its own, but the walk stops at C, so playing the root leaves D paused.
    EXPECT_FALSE(dSystem.IsPlaying());
    // With false the walk is skipped and the system is played directly, so D starts although no
    // chain leads to it.
    Managed(dSystem)->PlayWithChildren(false);
    EXPECT_TRUE(dSystem.IsPlaying());
    // A null root gives a null array and raises nothing; raising is left to PlayWithChildren.
    EXPECT_EQ(TE::ParticleSystem::GetParticleSystems(nullptr), nullptr);
}

TEST_F(ParticleScriptClassTest, EmissionSwitchWaitsForTheJobsAndMarksTheSystem)
{
    GameObject& go = Make("Sparks");
    ::ParticleSystem& ps = System(go);
    ps.shapeModule.enabled = false;
    Managed(ps)->PlayWithChildren(false);
    ::ParticleSystem::BeginUpdateAll(0.1f);
    // Called between BeginUpdateAll and EndUpdateAll, while particle jobs may still be running.
    // The setter must wait for them before it changes the emission module, which the next check
    // confirms.
    Managed(ps)->set_enableEmission(false);
    EXPECT_FALSE(::ParticleSystem::JobsInFlight());
    EXPECT_FALSE(ps.emissionModule.enabled);
    EXPECT_TRUE(ps.GetState().externallyModified);
    ::ParticleSystem::EndUpdateAll();
    // A destroyed system: the call raises the null-reference error.
    TE::ParticleSystem* managed = Managed(ps);
    // The wrapper was fetched above, while the system still lived. The system is stopped, emptied
    // and dropped from m_Systems before it is destroyed, because TearDown would otherwise use a
    // dead pointer.
    ps.Stop();
    ps.Clear(false);
    m_Systems.clear();
    DestroyObjectChecked(&ps, true);
    EXPECT_NE(RaisedBy([&]() { managed->set_enableEmission(true); }).find("NullReferenceException"), std::string::npos);
    // Play fails by another route than the setter: GetParticleSystems returns null for the
    // destroyed root, and PlayWithChildren raises on that null.
    EXPECT_NE(RaisedBy([&]() { managed->Play(); }).find("NullReferenceException"), std::string::npos);
}

// Five particles hit two bodies in one frame. The messages must be grouped by body, sorted by
// instance ID and held back until EndUpdateAll.
TEST_F(ParticleScriptClassTest, CollisionMessagesReachBothSidesPerBodyInOrder)
{
    auto* physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(physics, nullptr);
    physics->Reset();
    // The manager is put into the manager table before it is awakened. The end of the test undoes
    // both the table entry and the object.
    GetManagerTable().SetManager(kPhysicsManagerSlot, physics);
    physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(GetRaycastInterface(), nullptr);
    // Two boxes side by side; the second moves with a kinematic body, whose
    // instance ID names it in the messages.
    GameObject* boxes[2] = {&Make("Left"), &Make("Right")};
    int bodyIDs[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        // The boxes are centred at x = 0 and x = 4 and are 2 wide, so they cover -1 to 1 and 3 to
        // 5 without touching.
        boxes[k]->QueryTransform()->SetPosition(Vector3f(float(k) * 4.0f, 0, 0));
        std::string error;
        auto* box = static_cast<BoxCollider*>(AddComponentToGameObject(*boxes[k], BoxCollider::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(box, nullptr) << error;
        box->SetSize(Vector3f(2, 1, 2));
        bodyIDs[k] = box->GetInstanceID();
        if (k == 1)
        {
            auto* body = static_cast<Rigidbody*>(AddComponentToGameObject(*boxes[k], Rigidbody::kClassID, nullptr, nullptr, &error));
            ASSERT_NE(body, nullptr) << error;
            body->SetIsKinematic(true);
            // Replaces the collider's ID stored just above, because hits on a box with a rigidbody
            // are ordered by the body. The left box keeps its collider's ID.
            bodyIDs[k] = body->GetInstanceID();
        }
        ASSERT_NE(AddScript(*boxes[k], TestScript::Messages), nullptr);
    }
    GameObject& go = Make("Sparks");
    ASSERT_NE(AddScript(go, TestScript::Messages), nullptr);
    ::ParticleSystem& ps = System(go);
    // With emission off, the five particles from Emit are the whole set, and the count below can
    // be exact.
    ps.emissionModule.enabled = false;
    ps.shapeModule.enabled = false;
    ps.collisionModule.enabled = true;
    ps.collisionModule.type = 1;
    ps.collisionModule.collisionMessages = true;
    // Played through the native object, since System() left it paused.
    ps.Play();
    // Three particles fall onto the right box, two onto the left one.
    ps.Emit(5);
    ParticleBuffer& b = ps.GetParticles();
    ASSERT_EQ(b.GetCount(), 5u);
    // The x values alternate between the boxes: 4, 4.5 and 3.5 lie over the right one, 0 and 0.5
    // over the left. Hits in buffer order would mix the bodies, so grouped messages can't come
    // about by chance.
    const float xs[5] = {4.0f, 0.0f, 4.5f, 0.5f, 3.5f};
    for (size_t i = 0; i < 5; ++i)
    {
        // The box tops are at y = 0.5. A particle at 0.6 falling at 10 units per second moves 0.2
        // in the 0.02 second step, to 0.4, and so crosses the surface in one frame.
        b.position[i] = Vector3f(xs[i], 0.6f, 0.0f);
        b.velocity[i] = Vector3f(0, -10, 0);
        b.animatedVelocity[i] = Vector3f(0, 0, 0);
        // Five seconds of life outlasts both short steps, so no particle expires before the
        // checks.
        b.lifetime[i] = b.startLifetime[i] = 5.0f;
    }
    // Throws away whatever was recorded during the setup, so that the next Take() shows this frame
    // alone.
    Take();
    ::ParticleSystem::BeginUpdateAll(0.02f);
    // Still empty after BeginUpdateAll: the messages are delivered by EndUpdateAll.
    EXPECT_TRUE(Take().empty());
    ::ParticleSystem::EndUpdateAll();
    // One message to each side per body, in the order of the bodies' IDs.
    const int first = bodyIDs[0] < bodyIDs[1] ? 0 : 1;
    const std::string names[2] = {"Left", "Right"};
    // If Left has the smaller ID, first is 0, a is "Left" and c is "Right"; otherwise they swap.
    // Instance IDs aren't fixed, so the expected order is worked out at run time.
    const std::string a = names[first], c = names[1 - first];
    // Five hits make four messages: the particle side, then the body side, once for each of the
    // two bodies.
    EXPECT_EQ(Take(), (Events{"OnParticleCollision:Sparks<-" + a, "OnParticleCollision:" + a + "<-Sparks", "OnParticleCollision:Sparks<-" + c,
                          "OnParticleCollision:" + c + "<-Sparks"}));
    // The particles came in with y velocity -10, so a positive value shows that the collision
    // turned them back upwards.
    for (size_t i = 0; i < b.GetCount(); ++i)
        EXPECT_GT(b.velocity[i].y, 0.0f);
    // Nothing hit in the next frame: no messages.
    ::ParticleSystem::BeginUpdateAll(0.02f);
    ::ParticleSystem::EndUpdateAll();
    EXPECT_TRUE(Take().empty());
    ps.Stop();
    ps.Clear(false);
    // The table entry is cleared before the manager is destroyed, so the slot never holds a
    // dangling pointer.
    GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
    Object::DestroyImmediate(physics);
    PhysicsManager::RecreateSceneIfEmpty();
}

TEST_F(ParticleScriptClassTest, LegacyComponentsGetWrappersOfTheirOwnClass)
{
    GameObject& go = Make("Legacy");
    std::string error;
    // The class ID selects the native component, and the name is the script class its wrapper must
    // have.
    const std::pair<int, const char*> classes[] = {{EllipsoidParticleEmitter::kClassID, "EllipsoidParticleEmitter"},
        {ParticleAnimator::kClassID, "ParticleAnimator"}, {WorldParticleCollider::kClassID, "WorldParticleCollider"},
        {ParticleRenderer::kClassID, "ParticleRenderer"}};
    for (const auto& [classID, name] : classes)
    {
        Component* c = AddComponentToGameObject(go, classID, nullptr, nullptr, &error);
        ASSERT_NE(c, nullptr) << error;
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(c);
        ASSERT_NE(wrapper, nullptr);
        // Converts the wrapper back to the native component, so the link is checked in both
        // directions.
        EXPECT_EQ(ScriptingWrapperToObject(wrapper, classID), c);
        // Compares the exact class. A wrapper made for a base class such as ParticleEmitter would
        // fail here.
        EXPECT_EQ(wrapper->klass, GetTestClass("TevloEngine", name)) << name;
    }
}

TEST_F(ParticleScriptClassTest, TheWorldColliderTellsBothSidesOfEveryHitAfterItsPass)
{
    auto* physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(physics, nullptr);
    physics->Reset();
    GetManagerTable().SetManager(kPhysicsManagerSlot, physics);
    physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    GameObject& floor = Make("Floor");
    std::string error;
    auto* box = static_cast<BoxCollider*>(AddComponentToGameObject(floor, BoxCollider::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(box, nullptr) << error;
    // The floor covers x from -5 to 5, so the particles at 0 and 2 are over it and the one at 20
    // misses.
    box->SetSize(Vector3f(10, 1, 10));
    ASSERT_NE(AddScript(floor, TestScript::Messages), nullptr);
    GameObject& go = Make("Sparks");
    ASSERT_NE(AddScript(go, TestScript::Messages), nullptr);
    auto* emitter = static_cast<EllipsoidParticleEmitter*>(AddComponentToGameObject(go, EllipsoidParticleEmitter::kClassID, nullptr, nullptr, &error));
    auto* collider = static_cast<WorldParticleCollider*>(AddComponentToGameObject(go, WorldParticleCollider::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(collider, nullptr);
    // Stops the emitter from adding particles of its own, so the three pushed below are the whole
    // set.
    emitter->m_Emit = false;
    collider->m_SendCollisionMessage = true;
    // Two particles through the floor's top this frame, one beside it.
    for (const float x : {0.0f, 2.0f, 20.0f})
    {
        // This is the engine's global Particle, not the script value TE::Particle.
        Particle p{};
        p.m_Position = Vector3f(x, 0, 0);
        p.m_Velocity = Vector3f(0, -10, 0);
        p.m_Size = 0.2f;
        p.m_Energy = p.m_StartEnergy = 1.0f;
        emitter->GetParticles().push_back(p);
    }
    Take();
    ParticleEmitter::UpdateAllParticleEmitters(0.1f);
    // Two hits on the same floor give two pairs of messages. The legacy collider reports every
    // hit, whereas the particle system reports once per body.
    EXPECT_EQ(Take(), (Events{"OnParticleCollision:Sparks<-Floor", "OnParticleCollision:Floor<-Sparks", "OnParticleCollision:Sparks<-Floor",
                          "OnParticleCollision:Floor<-Sparks"}));
    GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
    Object::DestroyImmediate(physics);
    PhysicsManager::RecreateSceneIfEmpty();
}

// A collision handler that lists a new emitter (it activates one) during the
// emitters' walk: the new emitter is behind the others in the list and emits
// in the same frame. Listed while the last emitter runs, it waits a frame.
TEST_F(ParticleScriptClassTest, AnEmitterListedDuringTheWalkRunsInTheSameFrameUnlessTheLastListedIt)
{
    auto* physics = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(physics, nullptr);
    physics->Reset();
    GetManagerTable().SetManager(kPhysicsManagerSlot, physics);
    physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    std::string error;
    GameObject& floor = Make("Floor");
    auto* box = static_cast<BoxCollider*>(AddComponentToGameObject(floor, BoxCollider::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(box, nullptr) << error;
    box->SetSize(Vector3f(10, 1, 10));
    ASSERT_NE(AddScript(floor, TestScript::Activator), nullptr);
    // The lambda returns a value, so it uses EXPECT and hands back the pointer; callers that go on
    // to depend on it assert it themselves.
    const auto emitterOn = [&](GameObject& go) {
        auto* e = static_cast<EllipsoidParticleEmitter*>(AddComponentToGameObject(go, EllipsoidParticleEmitter::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(e, nullptr) << error;
        return e;
    };
    // The two rounds differ only in whether another emitter follows the hitting one. That decides
    // if the walk is still under way, with an entry to come, when the new emitter is listed.
    for (const bool tail : {true, false})
    {
        SCOPED_TRACE(tail ? "another emitter behind" : "the hitting emitter last");
        GameObject& sparks = Make("Sparks");
        EllipsoidParticleEmitter* hitting = emitterOn(sparks);
        auto* collider = static_cast<WorldParticleCollider*>(AddComponentToGameObject(sparks, WorldParticleCollider::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(hitting, nullptr);
        ASSERT_NE(collider, nullptr);
        hitting->m_Emit = false;
        collider->m_SendCollisionMessage = true;
        Particle p{};
        p.m_Velocity = Vector3f(0, -10, 0);
        p.m_Size = 0.2f;
        p.m_Energy = p.m_StartEnergy = 1.0f;
        // One particle at the origin hits the floor in the first update, and that collision makes
        // the floor's Activator script switch on the waiting object.
        hitting->GetParticles().push_back(p);
        GameObject* tailObject = tail ? &Make("Tail") : nullptr;
        // The tail emitter emits nothing. Its place in the list, behind the hitting emitter, is
        // all that matters.
        if (tailObject != nullptr)
            emitterOn(*tailObject)->m_Emit = false;
        // Waiting under the floor, inactive: three particles once listed.
        GameObject& late = Make("Late", false);
        Parent(late, floor);
        EllipsoidParticleEmitter* waiting = emitterOn(late);
        ASSERT_NE(waiting, nullptr);
        // Equal minimum and maximum with one-shot emission give exactly three particles, so the
        // size shows whether the emitter has run.
        waiting->minEmission = waiting->maxEmission = 3.0f;
        waiting->m_OneShot = true;
        // Also drops messages left from the previous round's second update, which are not read
        // there.
        Take();
        ParticleEmitter::UpdateAllParticleEmitters(0.1f);
        EXPECT_EQ(Take(), (Events{"Activator.OnParticleCollision"}));
        ASSERT_TRUE(late.IsActive());
        // With a tail the walk goes on to the newly listed emitter, which emits 3 at once. Without
        // one the walk ends at the hitting emitter, and the count is still 0.
        EXPECT_EQ(waiting->GetParticles().size(), tail ? 3u : 0u);
        ParticleEmitter::UpdateAllParticleEmitters(0.1f);
        // Both rounds end at 3: the emitter that waited runs now, and the one that already ran is
        // one-shot and adds nothing.
        EXPECT_EQ(waiting->GetParticles().size(), 3u);
        // The floor is shared by both rounds and "Late" is its child, so this round's objects are
        // destroyed here. Otherwise the next round would start with old emitters in the list.
        DestroyObjectChecked(&late, true);
        DestroyObjectChecked(&sparks, true);
        if (tailObject != nullptr)
            DestroyObjectChecked(tailObject, true);
    }
    GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
    Object::DestroyImmediate(physics);
    PhysicsManager::RecreateSceneIfEmpty();
}
