#pragma once
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Objects/Behaviour.h"

class GameObject;
class Transform;

// A test component (class ID 14, "HierarchyProbe") that records the hierarchy
// messages its game object receives as "<name>:<message>" (OnTransformChanged
// with ":0x<mask>") and runs an optional action after recording.
constexpr int kHierarchyProbeClassID = 14;
class HierarchyProbe : public Component
{
public:
    static constexpr int kClassID = kHierarchyProbeClassID;
    HierarchyProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Also runs the action with "Deactivate" and with "WillDestroyComponent".
    void Deactivate(int mode) override;
    void WillDestroyComponent() override;
    // Runs ProbeAwakeAction() when one is set.
    void AwakeFromLoad(int awakeMode) override;
    std::function<void(const std::string& message)> action;
};

// Run by every probe's AwakeFromLoad while set (tests clear it again).
std::function<void(HierarchyProbe& probe, int awakeMode)>& ProbeAwakeAction();

// A test behaviour (class ID 16, "ProbeBehaviour") with one node in each of
// the Update, FixedUpdate and LateUpdate managers at its queue index; its
// calls are recorded as "<name>:<call>".
constexpr int kProbeBehaviourClassID = 16;
class ProbeBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = kProbeBehaviourClassID;
    ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int queueIndex = 0;
    std::function<void()> onUpdate;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

std::vector<std::string>& ProbeEvents();
// An active game object with a Transform and a HierarchyProbe.
GameObject& MakeProbedObject(const char* name);
HierarchyProbe& ProbeOf(GameObject& go);
Transform& TransformOf(GameObject& go);
