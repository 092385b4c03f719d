/*
 * Turns engine callbacks into strings in one shared list, so that a test can compare the order of
 * hierarchy messages and update calls with what it expects. A static initializer hands the class
 * and message registration to the object model fixture; after that, the dispatcher calls the
 * recorder for probes and the behaviour managers call the test behaviour. Callbacks set by a test
 * run after the matching entry is stored, and each is copied before its call. The event list and
 * the awake callback are shared by the whole process and keep their contents between tests until a
 * test resets them.
 */
#include "Runtime/Objects/Tests/HierarchyProbe.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Transform.h"
#include <cstdio>

namespace
{
// The cast relies on this callback being registered for the HierarchyProbe class alone. With an
// int value of 5, a probe on "Root" that gets OnTransformChanged stores
// "Root:OnTransformChanged:0x5"; a message without an int stores just the name and the message.
void RecordProbeMessage(Object* receiver, int index, MessageData& data)
{
    HierarchyProbe& probe = *static_cast<HierarchyProbe*>(receiver);
    std::string message = GetMessageDispatcher().MessageIDToName(index);
    std::string entry = std::string(probe.GetGameObject().GetName()) + ":" + message;
    if (data.type == kMessageParameterInt)
    {
        // The longest text is ":0x" plus eight hex digits and the terminator, 12 bytes in all, so
        // 16 are enough.
        char mask[16];
        std::snprintf(mask, sizeof(mask), ":0x%X", unsigned(data.data));
        entry += mask;
    }
    // Stored before the action runs, so the entry is there even if the action destroys the probe,
    // and events caused by the action come after it.
    ProbeEvents().push_back(entry);
    if (probe.action)
    {
        // The action may destroy the probe; keep it alive while it runs.
        auto action = probe.action;
        // The action gets the bare message name, without object name or mask. Nothing may touch
        // probe after this call.
        action(message);
    }
}

void RecordClasses()
{
    ClassID(
        kHierarchyProbeClassID,
        [] { Object::RegisterClass(kHierarchyProbeClassID, 2, "HierarchyProbe", int(sizeof(HierarchyProbe)), &ProduceObjectOfClass<HierarchyProbe>, false); },
        nullptr, nullptr, nullptr);
    ClassID(
        kProbeBehaviourClassID,
        [] { Object::RegisterClass(kProbeBehaviourClassID, 8, "ProbeBehaviour", int(sizeof(ProbeBehaviour)), &ProduceObjectOfClass<ProbeBehaviour>, false); },
        nullptr, nullptr, nullptr);
}

// The transform change is the one message registered with an int parameter, which is where the
// mask in its entry comes from.
void RegisterMessages(MessageDispatcher& d)
{
    d.RegisterMessageCallback(kHierarchyProbeClassID, kOnTransformChanged, RecordProbeMessage, kMessageParameterInt);
    d.RegisterMessageCallback(kHierarchyProbeClassID, kOnBeforeTransformParentChanged, RecordProbeMessage, 0);
    d.RegisterMessageCallback(kHierarchyProbeClassID, kOnTransformParentChanged, RecordProbeMessage, 0);
    d.RegisterMessageCallback(kHierarchyProbeClassID, kOnTransformChildrenChanged, RecordProbeMessage, 0);
    d.RegisterMessageCallback(kHierarchyProbeClassID, kOnApplicationPause, RecordProbeMessage, 0);
}

// The variable exists so that its initializer runs during static initialization, before any test
// starts.
int s_Registered = AddObjectModelTestSetup(ObjectModelTestSetup{&RecordClasses, &RegisterMessages, 2});

// Gives "?" for a behaviour without a game object, so recording its calls still works.
std::string NameOf(Behaviour& b)
{
    GameObject* go = b.GetGameObjectPtr();
    return go != nullptr ? go->GetName() : "?";
}
}

// Adds nothing to ProbeEvents(); a test sees this call only through the action. The copy keeps the
// callable alive if the action replaces itself or destroys the probe.
void HierarchyProbe::Deactivate(int)
{
    if (action)
    {
        auto call = action;
        call("Deactivate");
    }
}

// The base class goes first, so the action sees the component after the base part of the teardown.
void HierarchyProbe::WillDestroyComponent()
{
    Component::WillDestroyComponent();
    if (action)
    {
        auto call = action;
        call("WillDestroyComponent");
    }
}

void HierarchyProbe::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    if (ProbeAwakeAction())
    {
        auto call = ProbeAwakeAction();
        call(*this, awakeMode);
    }
}

// The local static is built on first use, and the returned reference lets a test set or clear the
// callback for all probes at once.
std::function<void(HierarchyProbe& probe, int awakeMode)>& ProbeAwakeAction()
{
    static std::function<void(HierarchyProbe&, int)> action;
    return action;
}

ProbeBehaviour::ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_UpdateNode(this)
    , m_FixedNode(this)
    , m_LateNode(this)
{
}

void ProbeBehaviour::Update()
{
    ProbeEvents().push_back(NameOf(*this) + ":Update");
    if (onUpdate)
    {
        auto call = onUpdate;
        call();
    }
}

void ProbeBehaviour::FixedUpdate() { ProbeEvents().push_back(NameOf(*this) + ":FixedUpdate"); }
void ProbeBehaviour::LateUpdate() { ProbeEvents().push_back(NameOf(*this) + ":LateUpdate"); }

// The queue index is read here, so a test has to set it before the behaviour is added. All three
// nodes use the same index.
void ProbeBehaviour::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, queueIndex);
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, queueIndex);
    GetLateBehaviourManager().AddBehaviour(m_LateNode, queueIndex);
}

// Removal needs only the node, not the manager or queue index it was added with.
void ProbeBehaviour::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_FixedNode);
    BaseBehaviourManager::RemoveBehaviour(m_LateNode);
}

std::vector<std::string>& ProbeEvents()
{
    static std::vector<std::string> events;
    return events;
}

// The component names are looked up as strings, so "HierarchyProbe" must match the name given in
// RecordClasses. The null pointer ends the list.
GameObject& MakeProbedObject(const char* name)
{
    return CreateGameObjectWithComponentList(name, true, 0, "Transform", "HierarchyProbe", nullptr);
}

// The object must carry a HierarchyProbe, since the result of the lookup is dereferenced directly.
HierarchyProbe& ProbeOf(GameObject& go)
{
    return *static_cast<HierarchyProbe*>(go.QueryComponentExactType(kHierarchyProbeClassID));
}

Transform& TransformOf(GameObject& go)
{
    return *go.QueryTransform();
}
