#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

#include "Runtime/Player/HostInput.h"

class InputManager;

// The host's touches, set by the test before each frame.
class ScriptedTouches : public HostInput
{
public:
    int GetTouchCount() const override { return int(touches.size()); }
    bool GetTouch(int index, HostTouch& touch) const override
    {
        if (index < 0 || index >= int(touches.size()))
            return false;
        touch = touches[size_t(index)];
        return true;
    }
    std::vector<HostTouch> touches;
};

// A finger at (x, y) in screen pixels, its delta since the last frame.
HostTouch Finger(int id, float x, float y, int phase, int taps = 1, float dx = 0.0f, float dy = 0.0f);

// A headless 3D scene for the sample scripts, built by code: game objects
// made through the script API, a physics scene, and frames run through the
// real player loop on a clock that advances exactly 1/60 s per frame.
class SampleTestScene : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TevloEngine::GameObject* Make(const char* name, TevloEngine::GameObject* parent = nullptr);
    template<class T>
    T* Add(TevloEngine::GameObject* object)
    {
        return object->AddComponent<T>();
    }
    // An engine component by its class name ("BoxCollider", "Camera", ...).
    TevloEngine::Component* AddEngine(TevloEngine::GameObject* object, const char* className);
    static void Place(TevloEngine::GameObject* object, TevloEngine::Vector3 position);
    static TevloEngine::Vector3 PositionOf(TevloEngine::GameObject* object);
    // A camera tagged "MainCamera" at `position`, looking along +z.
    TevloEngine::GameObject* MakeMainCamera(TevloEngine::Vector3 position);
    // A box collider of the given size; with a body when `mass` > 0.
    TevloEngine::GameObject* MakeBox(const char* name, TevloEngine::Vector3 position, TevloEngine::Vector3 size, float mass = 0.0f);

    void Frames(int count);
    static InputManager& Input();
    // Runs script code as the engine does at its boundary: a managed
    // exception fails the test with its message instead of escaping.
    static void Script(const std::function<void()>& code);

    std::vector<uint32_t> m_Handles;
};

bool Finite(TevloEngine::Vector3 v);
