#pragma once
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Box2DAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The engine started once per test binary with the 2D module in its slot,
// as the player starts it; a probe component class records the 2D contact
// messages its game objects receive.
void EnsurePhysics2DEngine();
// "<receiver>:<message>:<other collider's object or '-'>", in arrival order.
std::vector<std::string>& Probe2DMessages();
// Called with each entry after it is recorded (a test's script handler).
std::function<void(const std::string&)>& Probe2DHandler();

// Game objects made for one test and destroyed after it.
class Physics2DSceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& Make(const char* name, const Vector3f& position, GameObject* parent = nullptr);
    template<class T>
    T& Add(GameObject& go, const char* className)
    {
        T* component = dynamic_cast<T*>(AddComponent(go, className));
        EXPECT_NE(component, nullptr) << className;
        return *component;
    }
    // A component that receives the contact messages sent to its object.
    void AddProbe(GameObject& go);
    void Step(int count = 1, float dt = 0.02f);
    void Destroy(GameObject& go);

private:
    Component* AddComponent(GameObject& go, const char* className);
    std::vector<int> m_Objects;
};
