/*
 * Drives the 3D physics script classes against live native components, from property calls and ray
 * casts to collision messages and the defaults of newly added components. Each test runs on a
 * physics manager that the fixture makes and puts in the manager table, and objects get their
 * components by class name. Script classes registered from this code act as probes: the engine
 * sends them messages, and they write what they saw into globals that the test reads afterwards.
 * Results are checked by wrapper identity, by object name or by worked distances.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"

namespace
{
// The module takes its engine slot before the test process starts the
// engine, as the player's start-up does.
const bool g_PhysicsInstalled = (InstallPhysicsModule(), true);

namespace TE = TevloEngine;
// Passed as a cast's distance, this asks for a ray without an end.
constexpr float kInf = std::numeric_limits<float>::infinity();

// What the probe script saw, one entry per message.
struct SeenCollision
{
    std::string other;
    std::string body;
    // Holds -1 when the contacts array was null, which sets that apart from an empty array.
    int contacts = 0;
    // This flag and the next start true and are ANDed over the points, so one wrong point turns
    // them false for good. With no points they stay true, which is why the test also requires a
    // positive count.
    bool thisIsOwn = true;
    bool otherIsSender = true;
    // Keeps the normal of the last point looked at.
    float normalY = 0.0f;
};
// One controller hit, copied to plain values while the message is being handled, so that the test
// need not hold on to the managed hit object.
struct SeenHit
{
    std::string collider;
    std::string controller;
    TE::Vector3 moveDirection{};
    float normalX = 0.0f;
};
// The probes are created by the runtime and cannot be handed a target, so they report through
// globals. SetUp empties this list and the next one before each test.
std::vector<SeenCollision> g_Collisions;
std::vector<SeenHit> g_Hits;
// The body the order probe looks at, and whether it slept each time.
Rigidbody* g_WatchedBody = nullptr;
// One entry for each FixedUpdate that ran while a body was being watched.
std::vector<bool> g_SleepingInFixedUpdate;

// Turns a null reference into the text "null", so a missing body can be compared like any name. A
// test that relies on this must not name an object "null".
std::string NameOf(TE::Object* o)
{
    return TE::Object::op_Implicit(o) ? ScriptStringToUtf8(o->get_name()).c_str() : "null";
}

// Handles the two messages under test. The method names are bound as message names in ProbeClass.
struct PhysicsProbe : TE::MonoBehaviour
{
    void OnCollisionEnter(TE::Collision* collision)
    {
        SeenCollision seen;
        seen.other = NameOf(collision->get_collider());
        seen.body = NameOf(collision->get_rigidbody());
        auto* contacts = collision->get_contacts();
        // With -1 the loop below does not run, and the test's check for a positive count fails.
        seen.contacts = contacts != nullptr ? int(contacts->length) : -1;
        for (int i = 0; i < seen.contacts; ++i)
        {
            TE::ContactPoint& point = contacts->Data()[i];
            // The point's own collider is compared with the receiver by name, so the objects in a
            // test need different names for this to tell them apart.
            seen.thisIsOwn = seen.thisIsOwn && NameOf(point.get_thisCollider()) == NameOf(get_gameObject());
            // Here the wrappers themselves are compared: the point's other collider must be the
            // very object that the collision reports.
            seen.otherIsSender = seen.otherIsSender && point.get_otherCollider() == collision->get_collider();
            seen.normalY = point.get_normal().y;
        }
        g_Collisions.push_back(seen);
    }
    void OnControllerColliderHit(TE::ControllerColliderHit* hit)
    {
        g_Hits.push_back(SeenHit{NameOf(hit->get_collider()), NameOf(hit->get_controller()), hit->get_moveDirection(), hit->get_normal().x});
    }
};

// A script of execution order 0 that notes, in its FixedUpdate, whether the
// watched body is still asleep.
struct FixedOrderProbe : TE::MonoBehaviour
{
    void FixedUpdate()
    {
        if (g_WatchedBody != nullptr)
            g_SleepingInFixedUpdate.push_back(g_WatchedBody->IsSleeping());
    }
};

// Registers the probe's assembly on the first call and returns the stored class after that. The
// lambda needs no capture because klass is static. If registration leaves klass null, the next
// call tries again.
ScriptClass* FixedOrderProbeClass()
{
    static ScriptClass* klass = nullptr;
    if (klass == nullptr)
    {
        RtString error;
        ScriptRegisterAssembly(
            "FixedOrderProbes.dll",
            [](ScriptImage* image) {
                // The builder derives the class from MonoBehaviour, and the string given to Method
                // is the name under which the engine looks for the method.
                klass = ScriptClassBuilder<FixedOrderProbe>(image, "FixedOrderProbes", "FixedOrderProbe", ScriptClassSlot<TE::MonoBehaviour>::klass)
                            .Method<&FixedOrderProbe::FixedUpdate>("FixedUpdate");
            },
            &error);
    }
    return klass;
}

// Works like FixedOrderProbeClass, with an assembly name of its own and both collision messages
// bound.
ScriptClass* ProbeClass()
{
    static ScriptClass* klass = nullptr;
    if (klass == nullptr)
    {
        RtString error;
        ScriptRegisterAssembly(
            "PhysicsProbes.dll",
            [](ScriptImage* image) {
                klass = ScriptClassBuilder<PhysicsProbe>(image, "PhysicsProbes", "PhysicsProbe", ScriptClassSlot<TE::MonoBehaviour>::klass)
                            .Method<&PhysicsProbe::OnCollisionEnter>("OnCollisionEnter")
                            .Method<&PhysicsProbe::OnControllerColliderHit>("OnControllerColliderHit");
            },
            &error);
    }
    return klass;
}

// Gives each test a newly made physics manager and clears what the probes recorded. Its helpers
// create objects, add native components or the probe script, convert to managed wrappers and step
// the simulation.
class PhysicsBindingTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_PhysicsInstalled);
        // The recordings are globals that outlast a test, so entries from an earlier one would
        // upset the counts below.
        g_Collisions.clear();
        g_Hits.clear();
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        // The manager goes into its slot before it awakes, so lookups through the table during the
        // awake reach it.
        GetManagerTable().SetManager(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // The scene's objects are torn down while the manager is still registered; then the slot
        // is cleared, the manager destroyed and the scene given the chance to be made anew for the
        // next test.
        ScriptComponentFixture::TearDown();
        GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
        Object::DestroyImmediate(m_Manager);
        PhysicsManager::RecreateSceneIfEmpty();
    }
    GameObject& MakeAt(const char* name, const Vector3f& position)
    {
        GameObject& go = Make(name);
        go.QueryTransform()->SetPosition(position);
        return go;
    }
    template<class T>
    T& Add(GameObject& go, const char* className)
    {
        T* component = dynamic_cast<T*>(AddComponentFromName(go, className, nullptr));
        EXPECT_NE(component, nullptr) << className;
        return *component;
    }
    // Adds the probe through the same entry point as a native component, passing the script class
    // beside the MonoBehaviour class ID.
    static void AddProbe(GameObject& go)
    {
        std::string error;
        EXPECT_NE(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, ProbeClass(), &error), nullptr) << error;
    }
    // The cast is unchecked, so M must name the script class that belongs to the object's native
    // class.
    template<class M>
    static M* Managed(Object& object)
    {
        return reinterpret_cast<M*>(ObjectToScriptingObject(&object));
    }
    // Advances the simulation by count steps of 0.02, with no dependence on real time.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->FixedUpdateWith(0.02f);
    }

    PhysicsManager* m_Manager = nullptr;
};

// Cuts a slot name at its parameter list, so "A::B(int)" becomes "A::B". Without a bracket find
// returns npos and the whole name is kept.
std::string ShortName(const char* name)
{
    std::string s(name);
    return s.substr(0, s.find('('));
}
} // namespace

TEST_F(PhysicsBindingTest, AConstantForcePushesItsBodyBeforeTheScriptsOfOrderZero)
{
    // The script is registered first; the force component still runs ahead
    // of it, so the script finds the body woken by this step's push.
    GameObject& go = MakeAt("pushed", Vector3f(0.0f, 5.0f, 0.0f));
    std::string error;
    ASSERT_NE(AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, FixedOrderProbeClass(), &error), nullptr) << error;
    auto& force = Add<ConstantForce>(go, "ConstantForce");
    force.m_Force = Vector3f(0.0f, 1.0f, 0.0f);
    // The test adds no body itself, so finding one here shows that adding the force component
    // brought it along.
    auto* body = static_cast<Rigidbody*>(go.QueryComponent(Rigidbody::kClassID));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetActor(), nullptr);
    // The watch starts just before the update and ends right after it, so that the probe neither
    // records other updates nor keeps a pointer to a body that is gone.
    g_WatchedBody = body;
    g_SleepingInFixedUpdate.clear();
    // The body is put to sleep last, after the set-up that might wake it, so that a body found
    // awake was woken during the update below.
    body->GetActor()->PutToSleep();
    ASSERT_TRUE(body->IsSleeping());
    // Runs the fixed-update behaviours once, the force component and the probe among them.
    GetFixedBehaviourManager().Update();
    g_WatchedBody = nullptr;
    // A single false entry says two things: the script ran exactly once, and the body was already
    // awake when it did.
    EXPECT_EQ(g_SleepingInFixedUpdate, std::vector<bool>{false});
}

TEST_F(PhysicsBindingTest, EveryCallIsRegisteredAndEverySlotNamesOne)
{
    // The slots the script classes call through and the bindings' table
    // name the same calls, and each resolves in the running engine.
    size_t count = 0;
    // The call fills count through a reference and returns the first of that many slot pointers.
    ScriptInternalCallSlot* const* slots = TE::GetPhysicsInternalCallSlots(count);
    std::set<std::string> called;
    for (size_t i = 0; i < count; ++i)
    {
        called.insert(ShortName(slots[i]->name));
        // Each slot must also resolve at run time, and the bracketed part is dropped first because
        // lookup is done by the bare name.
        EXPECT_NE(ScriptLookupInternalCall(ShortName(slots[i]->name).c_str()), nullptr) << slots[i]->name;
    }
    const InternalCallGroup group = TevloEngine::GetPhysicsBindings();
    std::set<std::string> bound;
    for (int i = 0; i < group.count; ++i)
        bound.insert(group.entries[i].name);
    // Comparing the sets catches a slot without a binding as well as a binding that no slot calls.
    EXPECT_EQ(called, bound);
    // A set drops repeats, so a size equal to the table's count shows that no name was bound
    // twice.
    EXPECT_EQ(bound.size(), size_t(group.count));
    // A few known names are pinned, because two empty sets would pass the comparison above.
    for (const char* name : {"TevloEngine.Physics::INTERNAL_CALL_Internal_Raycast", "TevloEngine.CharacterController::INTERNAL_CALL_Move",
             "TevloEngine.Joint::set_connectedBody", "TevloEngine.Collider::INTERNAL_get_bounds"})
        EXPECT_EQ(bound.count(name), 1u) << name;
}

TEST_F(PhysicsBindingTest, RayCastsFromScriptsHitBoxesAndHandBackManagedRecords)
{
    GameObject& wall = MakeAt("wall", Vector3f(0, 0, 10));
    ::BoxCollider& box = Add<::BoxCollider>(wall, "BoxCollider");
    // A collider on a child of a body: the hit's transform is the body's.
    GameObject& carrier = MakeAt("carrier", Vector3f(5, 0, 0));
    ::Rigidbody& body = Add<::Rigidbody>(carrier, "Rigidbody");
    Managed<TE::Rigidbody>(body)->set_isKinematic(true);
    GameObject& part = MakeAt("part", Vector3f(5, 0, 0));
    // The collider sits on the child and the body on the parent, so the hit has to name the
    // child's collider and the parent's body.
    Parent(part, carrier);
    Add<::BoxCollider>(part, "BoxCollider");
    // Layer 2 is left out of the default mask.
    GameObject& hidden = MakeAt("hidden", Vector3f(0, 0, -10));
    hidden.SetLayer(2);
    Add<::BoxCollider>(hidden, "BoxCollider");

    TE::RaycastHit hit{};
    // The direction has a length of 5, yet the distance comes back in world units: the wall's near
    // face is at 10 - 0.5 = 9.5.
    ASSERT_TRUE(TE::Physics::RaycastRayDefault(TE::Ray{{0, 0, 0}, {0, 0, 5}}, &hit));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.get_collider()), ObjectToScriptingObject(&box));
    EXPECT_NEAR(hit.get_distance(), 9.5f, 1e-3f);
    EXPECT_NEAR(hit.get_point().z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.get_normal().z, -1.0f, 1e-4f);
    // The wall has no body, so the hit's transform falls back to the collider's own, as the next
    // line checks.
    EXPECT_EQ(hit.get_rigidbody(), nullptr);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.get_transform()), ObjectToScriptingObject(wall.QueryTransform()));

    // The mask -5 has every bit set but bit 2, since ~(1 << 2) is -5, so it leaves out the hidden
    // box's layer.
    ASSERT_TRUE(TE::Physics::Raycast(TE::Vector3{0, 0, 0}, TE::Vector3{1, 0, 0}, &hit, kInf, -5));
    EXPECT_EQ(NameOf(hit.get_collider()), "part");
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.get_rigidbody()), ObjectToScriptingObject(&body));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.get_transform()), ObjectToScriptingObject(carrier.QueryTransform()));

    // A zero direction casts nothing and clears the collider it was given.
    EXPECT_FALSE(TE::Physics::Raycast(TE::Vector3{0, 0, 0}, TE::Vector3{0, 0, 0}, &hit, kInf, -1));
    // The record still held the collider of the cast before, so a null here shows that it was
    // cleared.
    EXPECT_EQ(hit.m_Collider, nullptr);
    EXPECT_EQ(TE::Physics::RaycastAll(TE::Vector3{0, 0, 0}, TE::Vector3{0, 0, 0}, kInf, -1)->length, 0u);

    // The hidden box lies straight ahead, but the default mask skips its layer; the next cast
    // names that layer alone and finds it.
    EXPECT_FALSE(TE::Physics::RaycastRayDefault(TE::Ray{{0, 0, 0}, {0, 0, -1}}, &hit));
    EXPECT_TRUE(TE::Physics::RaycastRay(TE::Ray{{0, 0, 0}, {0, 0, -1}}, &hit, kInf, 1 << 2));
    EXPECT_EQ(NameOf(hit.get_collider()), "hidden");
    // The near face is at 9.5, so a ray of length 9 ends short of it.
    EXPECT_FALSE(TE::Physics::RaycastRayDistance(TE::Ray{{0, 0, 0}, {0, 0, 1}}, &hit, 9.0f));

    // Every box on a line through all three: -z to +z meets two with mask -1.
    auto* all = TE::Physics::RaycastAllRay(TE::Ray{{0, 0, -20}, {0, 0, 1}}, kInf, -1);
    ASSERT_NE(all, nullptr);
    // Names are gathered in a set, so the check does not depend on the order of the hits.
    std::set<std::string> names;
    for (size_t i = 0; i < all->length; ++i)
        names.insert(NameOf(all->Data()[i].get_collider()));
    // The box on the carrier is at x = 5, away from this line along z, and must not appear.
    EXPECT_EQ(names, (std::set<std::string>{"hidden", "wall"}));

    // A line cast stops at its end; from a point to itself it hits nothing.
    EXPECT_FALSE(TE::Physics::Linecast(TE::Vector3{0, 0, 0}, TE::Vector3{0, 0, 9}, &hit, -5));
    // This line ends at the wall's centre, past its near face at 9.5, while the one above stopped
    // at 9.
    EXPECT_TRUE(TE::Physics::Linecast(TE::Vector3{0, 0, 0}, TE::Vector3{0, 0, 10}, &hit, -5));
    EXPECT_FALSE(TE::Physics::Linecast(TE::Vector3{0, 0, 0}, TE::Vector3{0, 0, 0}, &hit, -5));
    EXPECT_NEAR(TE::Physics::get_gravity().y, -9.81f, 1e-5f);
}

// An endless ray reaches colliders however far away they are; a finite one
// still stops at its end.
TEST_F(PhysicsBindingTest, AnEndlessRayReachesFarColliders)
{
    // Each wall on a line of its own, its near face at 0.99 of its distance.
    const float distances[] = {2.0e6f, 3.0e7f, 1.0e9f};
    for (int i = 0; i < 3; ++i)
    {
        // The lines lie 100 apart in y and each wall is 10 high, so a ray along one line cannot
        // meet the wall of another.
        const float at = distances[i], y = 100.0f * float(i);
        GameObject& wall = MakeAt(("far" + std::to_string(i)).c_str(), Vector3f(at, y, 0));
        // The width is 2% of the distance, so half of it is 1%: at 2.0e6 the box is 40000 wide and
        // its near face is at 1.98e6.
        Add<::BoxCollider>(wall, "BoxCollider").SetSize(Vector3f(0.02f * at, 10, 10));
    }
    for (int i = 0; i < 3; ++i)
    {
        const float at = distances[i], y = 100.0f * float(i);
        SCOPED_TRACE(at);
        TE::RaycastHit hit{};
        ASSERT_TRUE(TE::Physics::Raycast(TE::Vector3{0, y, 0}, TE::Vector3{1, 0, 0}, &hit, kInf, -1));
        EXPECT_EQ(NameOf(hit.get_collider()), "far" + std::to_string(i));
        // The tolerance grows with the distance because float spacing does; near 1e9 neighbouring
        // floats are 64 apart.
        EXPECT_NEAR(hit.get_distance(), 0.99f * at, 1e-3f * at);
        EXPECT_EQ(TE::Physics::RaycastAll(TE::Vector3{0, y, 0}, TE::Vector3{1, 0, 0}, kInf, -1)->length, 1u);
        // A length of 0.9 of the distance ends before the near face at 0.99.
        EXPECT_FALSE(TE::Physics::Raycast(TE::Vector3{0, y, 0}, TE::Vector3{1, 0, 0}, &hit, 0.9f * at, -1));
    }
}

TEST_F(PhysicsBindingTest, OnCollisionEnterGetsTheOtherPartyAndTheContactPoints)
{
    GameObject& floor = MakeAt("floor", Vector3f(0, -0.5f, 0));
    ::BoxCollider& ground = Add<::BoxCollider>(floor, "BoxCollider");
    // A height of 1 around y = -0.5 puts the floor's top at y = 0, with the faller's lower face
    // 0.1 above it.
    ground.SetSize(Vector3f(10, 1, 10));
    // Both objects carry the probe, so one contact should produce two records.
    AddProbe(floor);
    GameObject& faller = MakeAt("faller", Vector3f(0, 0.6f, 0));
    Add<::Rigidbody>(faller, "Rigidbody");
    Add<::BoxCollider>(faller, "BoxCollider");
    AddProbe(faller);
    // Steps until both sides have reported and gives up after 100 steps, so a missing message
    // fails the test and does not hang it.
    for (int i = 0; i < 100 && g_Collisions.size() < 2; ++i)
        Steps(1);

    // The checks below index both entries, so the test stops here if either is missing or there is
    // one too many.
    ASSERT_EQ(g_Collisions.size(), 2u);
    // Each side sees the other: the floor sees the faller's body, the faller
    // sees a collider without one.
    std::set<std::string> others;
    for (const SeenCollision& seen : g_Collisions)
    {
        others.insert(seen.other);
        EXPECT_GT(seen.contacts, 0) << seen.other;
        EXPECT_TRUE(seen.thisIsOwn) << seen.other;
        EXPECT_TRUE(seen.otherIsSender) << seen.other;
        EXPECT_NEAR(std::fabs(seen.normalY), 1.0f, 1e-3f) << seen.other;
        // The faller has a body and the floor has none, so the expected body name depends on which
        // of the two was seen.
        EXPECT_EQ(seen.body, seen.other == "faller" ? "faller" : "null");
    }
    // The set proves that the two records came from different sides and not twice from the same
    // one.
    EXPECT_EQ(others, (std::set<std::string>{"floor", "faller"}));
    // The two views see opposite normals.
    EXPECT_NEAR(g_Collisions[0].normalY, -g_Collisions[1].normalY, 1e-5f);
}

TEST_F(PhysicsBindingTest, OnControllerColliderHitFiresWhenTheControllerMovesIntoABox)
{
    // The wall is one unit wide around x = 2, so its near face stands at x = 1.5 in the walker's
    // path.
    GameObject& wall = MakeAt("wall", Vector3f(2, 1, 0));
    Add<::BoxCollider>(wall, "BoxCollider");
    GameObject& walker = MakeAt("walker", Vector3f(0, 1, 0));
    AddProbe(walker);
    ::CharacterController& native = Add<::CharacterController>(walker, "CharacterController");
    auto* controller = Managed<TE::CharacterController>(native);

    // Added to an object without bounds: the bare object's fallback radius.
    EXPECT_NEAR(controller->get_radius(), 0.5f, 1e-6f);
    EXPECT_NEAR(controller->get_stepOffset(), 0.3f, 1e-6f);
    // A move of 3 would carry the walker through the wall, so it has to be cut short and report a
    // side contact.
    const TE::CollisionFlags flags = controller->Move(TE::Vector3{3, 0, 0});
    // Other flag bits may be set as well, so the result is masked down to Sides before the
    // comparison.
    EXPECT_EQ(int32_t(flags) & int32_t(TE::CollisionFlags::Sides), int32_t(TE::CollisionFlags::Sides));
    // Nothing lies under the walker, so it is not grounded after the move.
    EXPECT_FALSE(controller->get_isGrounded());
    // Guards the indexing of the first hit below.
    ASSERT_FALSE(g_Hits.empty());
    EXPECT_EQ(g_Hits[0].collider, "wall");
    EXPECT_EQ(g_Hits[0].controller, "walker");
    EXPECT_GT(g_Hits[0].moveDirection.x, 0.9f);
    // The wall's normal points back at the walker, against the direction of the move.
    EXPECT_LT(g_Hits[0].normalX, -0.9f);
    // It stopped at the wall.
    EXPECT_LT(walker.QueryTransform()->GetPosition().x, 1.5f);
}

TEST_F(PhysicsBindingTest, ComponentPropertiesReachTheEngine)
{
    GameObject& go = MakeAt("thing", Vector3f(0, 0, 0));
    ::Rigidbody& nativeBody = Add<::Rigidbody>(go, "Rigidbody");
    auto* body = Managed<TE::Rigidbody>(nativeBody);
    // The values 0.25 and 0.5 are exact in binary, so reading them back can be compared without a
    // tolerance.
    body->set_drag(0.25f);
    body->set_angularDrag(0.5f);
    EXPECT_EQ(body->get_drag(), 0.25f);
    EXPECT_EQ(body->get_angularDrag(), 0.5f);
    EXPECT_FALSE(body->get_isKinematic());

    ::CapsuleCollider& nativeCapsule = Add<::CapsuleCollider>(go, "CapsuleCollider");
    auto* capsule = Managed<TE::CapsuleCollider>(nativeCapsule);
    capsule->set_radius(0.5f);
    capsule->set_height(3.0f);
    // Direction 2 lays the capsule along z, where the test's bounds check looks for its length.
    capsule->set_direction(2);
    capsule->set_center(TE::Vector3{0, 1, 0});
    EXPECT_EQ(capsule->get_direction(), 2);
    EXPECT_EQ(capsule->get_center().y, 1.0f);
    // Along z: the bounds are long in z only.
    const TE::Bounds bounds = capsule->get_bounds();
    // The height of 3 includes the round ends, so the half length is 1.5, while x keeps the radius
    // of 0.5.
    EXPECT_NEAR(bounds.m_Extents.z, 1.5f, 1e-3f);
    EXPECT_NEAR(bounds.m_Extents.x, 0.5f, 1e-3f);
    EXPECT_NEAR(bounds.m_Center.y, 1.0f, 1e-3f);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(capsule->get_attachedRigidbody()), ObjectToScriptingObject(&nativeBody));

    GameObject& other = MakeAt("other", Vector3f(0, 2, 0));
    ::Rigidbody& otherBody = Add<::Rigidbody>(other, "Rigidbody");
    ::Tevlo::SpringJoint& nativeJoint = Add<::Tevlo::SpringJoint>(go, "SpringJoint");
    auto* joint = Managed<TE::SpringJoint>(nativeJoint);
    joint->set_connectedBody(Managed<TE::Rigidbody>(otherBody));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(joint->get_connectedBody()), ObjectToScriptingObject(&otherBody));
    // Null is a valid value that takes the connection away again, and the getter then returns
    // null.
    joint->set_connectedBody(nullptr);
    EXPECT_EQ(joint->get_connectedBody(), nullptr);
    joint->set_maxDistance(2.0f);
    joint->set_anchor(TE::Vector3{0, 0.5f, 0});
    // The anchor set from the script is read on the native joint, which shows that the write
    // arrived there and not just in the wrapper.
    EXPECT_EQ(nativeJoint.GetAnchor().y, 0.5f);

    // A destroyed component raises the null-reference exception.
    DestroyObjectChecked(&nativeCapsule, true);
    // The wrapper is still there after its native component is destroyed, and the call through it
    // raises. A result of 0 from rfind with start 0 means that the text begins with the
    // exception's name.
    EXPECT_EQ(RaisedBy([&] { capsule->get_radius(); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(PhysicsBindingTest, AScriptGivesAMeshColliderItsMeshAndRaysFindItsTriangles)
{
    // A tetrahedron with its corner at the origin: the face y = 0 below, the
    // slanted face x + y + z = 1 above (triangle 3).
    auto* mesh = static_cast<::Mesh*>(Object::Produce(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
    // Twelve indices form four triangles, counted from 0; the last one, 1, 3, 2, is the slanted
    // face that the ray hits.
    const int32_t triangles[12] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    mesh->SetVertices(points, 4);
    ASSERT_TRUE(mesh->SetTriangles(triangles, 12, 0));
    auto* managedMesh = Managed<TE::Mesh>(*mesh);

    GameObject& go = MakeAt("rock", Vector3f(0, 0, 0));
    ::MeshCollider& native = Add<::MeshCollider>(go, "MeshCollider");
    auto* collider = Managed<TE::MeshCollider>(native);
    // A collider added to an object without a mesh filter starts with no mesh.
    EXPECT_EQ(collider->get_sharedMesh(), nullptr);
    collider->set_sharedMesh(managedMesh);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(collider->get_sharedMesh()), reinterpret_cast<ScriptingObjectPtr>(managedMesh));
    EXPECT_FALSE(collider->get_convex());
    // Setting the mesh builds the shape at once, with no simulation step in between.
    ASSERT_NE(native.GetShape(), nullptr);

    TE::RaycastHit hit{};
    // At x = z = 0.25 the slanted face is at y = 1 - 0.25 - 0.25 = 0.5, so the ray from y = 5
    // travels 4.5.
    ASSERT_TRUE(TE::Physics::Raycast(TE::Vector3{0.25f, 5, 0.25f}, TE::Vector3{0, -1, 0}, &hit, kInf, -5));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.get_collider()), ObjectToScriptingObject(&native));
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-4f);
    // The plane x + y + z = 1 has the normal (1, 1, 1) / sqrt(3), and its y part is about 0.577.
    EXPECT_NEAR(hit.get_normal().y, 1.0f / std::sqrt(3.0f), 1e-4f);
    EXPECT_EQ(hit.m_FaceID, 3);

    collider->set_convex(true);
    EXPECT_TRUE(collider->get_convex());
    ASSERT_NE(native.GetShape(), nullptr);
    // Switching to convex replaces the shape with one of another kind, so the shape pointer is
    // fetched again and not kept from before.
    EXPECT_EQ(native.GetShape()->GetKind(), kKitShapeConvex);
    // Null clears the mesh, and with it the shape.
    collider->set_sharedMesh(nullptr);
    EXPECT_EQ(collider->get_sharedMesh(), nullptr);
    EXPECT_EQ(native.GetShape(), nullptr);
    // The mesh is destroyed by hand, after the collider has let go of it, because it belongs to no
    // game object.
    Object::DestroyImmediate(mesh);
}

namespace
{
// What a component took from the object it was added to, in a fixed order
// per class, so that one table can hold every class.
using Fit = std::vector<float>;
Fit Values(const Vector3f& v) { return {v.x, v.y, v.z}; }
// Appends the parts in the order given, so a row's expected values must be listed in the same
// order as its read function joins them.
Fit Join(std::initializer_list<Fit> parts)
{
    Fit all;
    for (const Fit& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
// Flattens the curve into five values, with the stiffness last.
Fit Curve(const WheelFrictionCurve& c) { return {c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue, c.stiffnessFactor}; }
} // namespace

// A script adds each 3D collider, the wheel, the character controller and
// the joints to an object whose mesh has local bounds centre (0.1, 0.25,
// 0.5) and extent (0.6, 0.8, 0.3), and to a bare one: each fits the mesh
// (box around it, sphere of its largest extent, capsule standing along y,
// ray and wheel of its half height, controller holding it from the origin,
// anchor on its top) and takes its fallback on the bare object.
TEST_F(PhysicsBindingTest, ComponentsAddedByAScriptFitTheMeshOfTheirObject)
{
    // The centre is off the origin and the three extents differ, so a swapped axis or a forgotten
    // centre shows up in the numbers.
    const Vector3f c(0.1f, 0.25f, 0.5f), e(0.6f, 0.8f, 0.3f);
    auto* mesh = static_cast<::Mesh*>(Object::Produce(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Vector3f corners[8];
    // The low three bits of i pick the sign on x, y and z. For i = 5 that is plus, minus, plus,
    // which gives the corner (0.7, -0.55, 0.8).
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z));
    // The triangles do not form a closed box; they use all eight corners, with corner 0 repeated
    // to fill the last one.
    const int32_t triangles[9] = {0, 1, 2, 3, 4, 5, 6, 7, 0};
    mesh->SetVertices(corners, 8);
    ASSERT_TRUE(mesh->SetTriangles(triangles, 9, 0));
    // Works out the bounds from the corners, which yields the centre c and extent e that the
    // components are meant to fit.
    mesh->RecalculateBounds();

    // The wheel is expected to carry these friction values both with and without a mesh, for both
    // directions.
    const WheelFrictionCurve fitted{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    struct Row
    {
        const char* className;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each casts to its row's class without a check, so className and read must agree.
        Fit (*read)(Component&);
        Fit onMesh;
        Fit bare;
    };
    // Worked from c and e: the box size is twice the extents, 1.2 by 1.6 by 0.6; the sphere takes
    // the largest extent, 0.8; the joints' anchor sits at 0.25 + 0.8 = 1.05. The controller
    // measures from the origin, so its height is 2 * 1.05 = 2.1 and its radius 0.5 + 0.3 = 0.8,
    // the farther reach of x and z.
    const Row rows[] = {
        {"BoxCollider", [](Component& x) { auto& b = static_cast<::BoxCollider&>(x); return Join({Values(b.GetSize()), Values(b.GetCenter())}); },
            {1.2f, 1.6f, 0.6f, 0.1f, 0.25f, 0.5f}, {1, 1, 1, 0, 0, 0}},
        {"SphereCollider", [](Component& x) { auto& s = static_cast<::SphereCollider&>(x); return Join({{s.GetRadius()}, Values(s.GetCenter())}); },
            {0.8f, 0.1f, 0.25f, 0.5f}, {0.5f, 0, 0, 0}},
        {"CapsuleCollider",
            [](Component& x) {
                // The radius is the larger of the x and z extents, 0.6, and the height is twice
                // the y extent, 1.6; direction 1 is y.
                auto& k = static_cast<::CapsuleCollider&>(x);
                return Join({{k.GetRadius(), k.GetHeight(), float(k.GetDirection())}, Values(k.GetCenter())});
            },
            {0.6f, 1.6f, 1, 0.1f, 0.25f, 0.5f}, {0.5f, 1, 1, 0, 0, 0}},
        {"RaycastCollider", [](Component& x) { auto& r = static_cast<::RaycastCollider&>(x); return Join({{r.GetLength()}, Values(r.GetCenter())}); },
            {0.8f, 0.1f, 0.25f, 0.5f}, {1, 0, 0, 0}},
        {"WheelCollider",
            [](Component& x) {
                // The suspension distance comes out as a tenth of the radius: 0.08 for 0.8 on the
                // mesh and 0.1 for 1 on the bare object.
                auto& w = static_cast<::WheelCollider&>(x);
                return Join({Values(w.GetCenter()), {w.GetRadius(), w.GetSuspensionDistance()}, Curve(w.GetForwardFriction()),
                    Curve(w.GetSidewaysFriction())});
            },
            Join({{0.1f, 0.25f, 0.5f, 0.8f, 0.08f}, Curve(fitted), Curve(fitted)}), Join({{0, 0, 0, 1, 0.1f}, Curve(fitted), Curve(fitted)})},
        {"CharacterController", [](Component& x) { auto& k = static_cast<::CharacterController&>(x); return Fit{k.GetRadius(), k.GetHeight()}; },
            {0.8f, 2.1f}, {0.5f, 2}},
        {"FixedJoint", [](Component& x) { return Values(static_cast<::Tevlo::Joint&>(x).GetAnchor()); }, {0, 1.05f, 0}, {0, 0, 0}},
        {"SpringJoint", [](Component& x) { return Values(static_cast<::Tevlo::Joint&>(x).GetAnchor()); }, {0, 1.05f, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.className);
        GameObject& shaped = MakeAt("shaped", Vector3f(0, 0, 0));
        // The mesh is set before the component under test is added, because the fit is taken at
        // the moment of adding.
        Add<::MeshFilter>(shaped, "MeshFilter").SetSharedMesh(PPtr<::Mesh>(mesh));
        GameObject& bare = MakeAt("bare", Vector3f(0, 0, 0));
        for (GameObject* go : {&shaped, &bare})
        {
            // Wheels and joints work on a body; the others do not mind one.
            Add<::Rigidbody>(*go, "Rigidbody");
            // The component is added through the script call, by class name, since the fitting is
            // expected of that path.
            auto* added = Managed<TE::GameObject>(*go)->AddComponent(ScriptStringNew(row.className));
            ASSERT_NE(added, nullptr);
            const Fit fit = row.read(ScriptingObjectToObject<::Component>(reinterpret_cast<ScriptingObjectPtr>(added)));
            const Fit& expected = go == &shaped ? row.onMesh : row.bare;
            // The sizes must match before the loop indexes both lists with the same i.
            ASSERT_EQ(fit.size(), expected.size());
            for (size_t i = 0; i < fit.size(); ++i)
                EXPECT_NEAR(fit[i], expected[i], 1e-5f) << (go == &shaped ? "on the mesh, value " : "bare, value ") << i;
        }
    }
    // The mesh is shared by the shaped objects of all rows, so it is destroyed after the last of
    // them has been checked.
    Object::DestroyImmediate(mesh);
}
