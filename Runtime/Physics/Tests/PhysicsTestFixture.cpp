/*
 * Starts the object model once per process, gives each test a fresh physics manager and turns
 * physics messages into strings that tests can compare. EnsurePhysicsEngine registers the modules,
 * the classes and a probe component whose messages all go to Record, which appends one entry to
 * the shared log. SetUp empties that log and installs the manager; TearDown destroys the test's
 * objects before the manager and then asks for the scene to be recreated. The helpers create
 * objects, attach components and run fixed updates without a real clock.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <cstring>
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
std::string NameOf(Object* o)
{
    if (o == nullptr)
        return "null";
    // A component is logged under its game object's name, or as "?" when it belongs to none.
    if (Component* c = dynamic_cast<Component*>(o))
        return c->GetGameObjectPtr() != nullptr ? c->GetGameObject().GetName() : "?";
    return o->GetName();
}

// The parameter type decides how data.data is read. A type with no branch here, such as the
// controller hit, gives an entry of only receiver and message.
void Record(Object* receiver, int index, MessageData& data)
{
    std::string entry = NameOf(receiver) + ":" + GetMessageDispatcher().MessageIDToName(index);
    if (data.type == Collider::kClassID)
        entry += ":" + NameOf(reinterpret_cast<Object*>(data.data));
    else if (data.type == kMessageParameterCollision)
    {
        // In a flipped record the receiver is side 1, so the other object is side 0. On either
        // side the rigidbody is preferred and the collider is used only when there is no body.
        const ContactRecord* r = reinterpret_cast<const ContactRecord*>(data.data);
        // The other side, as the receiver sees it.
        Component* other = r->flipped ? (r->rigidbody0 ? static_cast<Component*>(r->rigidbody0) : r->collider0)
                                      : (r->rigidbody1 ? static_cast<Component*>(r->rigidbody1) : r->collider1);
        entry += ":" + NameOf(other);
    }
    else if (data.type == kMessageParameterFloat)
    {
        float v;
        // The float's bits are stored inside the data field itself, so they are copied out rather
        // than followed as a pointer. Only the sign is logged, because an exact force would make
        // the entries hard to compare.
        std::memcpy(&v, &data.data, sizeof(v));
        entry += v > 0.0f ? ":positive" : ":zero";
    }
    ProbeLog().push_back(entry);
}

void RegisterProbe()
{
    Object::RegisterClass(kMessageProbeClassID, 2, "MessageProbe", int(sizeof(MessageProbe)), &ProduceObjectOfClass<MessageProbe>, false);
}

void RegisterProbeMessages()
{
    // The last argument of each registration is the parameter type that Record later branches on,
    // so the two must be kept in step.
    MessageDispatcher& d = GetMessageDispatcher();
    for (MessageDescriptor* m : {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay})
        d.RegisterMessageCallback(kMessageProbeClassID, *m, &Record, Collider::kClassID);
    for (MessageDescriptor* m : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay})
        d.RegisterMessageCallback(kMessageProbeClassID, *m, &Record, kMessageParameterCollision);
    d.RegisterMessageCallback(kMessageProbeClassID, kOnJointBreak, &Record, kMessageParameterFloat);
    d.RegisterMessageCallback(kMessageProbeClassID, kOnControllerColliderHit, &Record, kMessageParameterControllerHit);
}
} // namespace

std::vector<std::string>& ProbeLog()
{
    static std::vector<std::string> log;
    return log;
}

void EnsurePhysicsEngine()
{
    static bool started = false;
    if (started)
        return;
    // Later calls return early, since the registrations below are made once for the whole process.
    started = true;
    InstallPhysicsModule();
    // Mesh colliders are made from meshes.
    InstallRendererModule();
    // Skinned cloths read the frame clock.
    RegisterEngineClasses({EngineClass<TimeManager>()});
    RegisterAllClasses();
    // The probe is registered like an engine class, and before the class tables are built, so it
    // can be produced and added by ID.
    ClassID(kMessageProbeClassID, &RegisterProbe, nullptr, nullptr, nullptr);
    Object::RegisterClassesAndBuildTables();
    InitializeManagerTable();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    // The probe's callbacks go in after the dispatcher's static set-up and before its Initialize
    // call below.
    RegisterProbeMessages();
    Object::PostInitializeAllClasses();
    GetMessageDispatcher().Initialize();
}

void PhysicsTest::SetUp()
{
    EnsurePhysicsEngine();
    ProbeLog().clear();
    manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(manager, nullptr);
    manager->Reset();
    // The manager takes its slot before it wakes, so code reached from AwakeFromLoad can already
    // look it up.
    GetManagerTable().SetManager(kPhysicsManagerSlot, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsTest::TearDown()
{
    // Objects go in reverse order of creation, so a child made after its parent is destroyed
    // first. The loop does nothing for an empty list.
    for (size_t i = objects.size(); i-- > 0;)
        if (Object::FindObjectByInstanceID(objects[i]->GetInstanceID()) == objects[i])
            DestroyGameObjectHierarchy(*objects[i]);
    objects.clear();
    GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
    Object::DestroyImmediate(manager);
    PhysicsManager::RecreateSceneIfEmpty();
}

GameObject& PhysicsTest::Make(const char* name, const Vector3f& position)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.QueryTransform()->SetPosition(position);
    objects.push_back(&go);
    return go;
}

Component* PhysicsTest::AddComponent(GameObject& go, int classID)
{
    std::string error;
    Component* c = AddComponentToGameObject(go, classID, nullptr, nullptr, &error);
    EXPECT_NE(c, nullptr) << error;
    return c;
}

MessageProbe& PhysicsTest::AddProbe(GameObject& go, int supported)
{
    MessageProbe& probe = Add<MessageProbe>(go);
    probe.supported = supported;
    // The probe joins the object while supported is still 0, so the object's message mask has to
    // be computed again once the real value is set.
    go.RecomputeMessageMask();
    return probe;
}

void PhysicsTest::Step(int steps, float dt)
{
    // Time advances only through these calls: Step(50) with the default 0.02 covers one simulated
    // second.
    for (int i = 0; i < steps; ++i)
        manager->FixedUpdateWith(dt);
}
