#pragma once
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"

// A component that logs the physics messages its game object receives.
constexpr int kMessageProbeClassID = 7;
class MessageProbe : public Component
{
public:
    static constexpr int kClassID = kMessageProbeClassID;
    MessageProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    int GetSupportedMessages() override { return supported; }
    int supported = 0;
};

// Messages in arrival order: "<receiver>:<message>:<parameter>".
std::vector<std::string>& ProbeLog();

// Starts the object model once with the physics module's classes.
void EnsurePhysicsEngine();

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& Make(const char* name, const Vector3f& position = Vector3f());
    template<class T>
    T& Add(GameObject& go)
    {
        return *static_cast<T*>(AddComponent(go, T::kClassID));
    }
    Component* AddComponent(GameObject& go, int classID);
    MessageProbe& AddProbe(GameObject& go, int supported = 0);
    void Step(int steps = 1, float dt = 0.02f);

    PhysicsManager* manager = nullptr;
    std::vector<GameObject*> objects;
};
