#pragma once
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentTestScripts.h"

// Tests over the script classes of "Behaviours.dll": the recorded script
// events start empty, and the game objects a test makes are destroyed after
// it unless the test destroyed them itself.
class ScriptComponentFixture : public ::testing::Test
{
protected:
    using Events = std::vector<std::string>;

    static void SetUpTestSuite()
    {
        GetTestMonoManager();
        RegisterBehavioursAssembly();
    }
    void SetUp() override { ScriptEvents().clear(); }
    void TearDown() override
    {
        for (auto& entry : m_Objects)
            if (Object::FindObjectByInstanceID(entry.second) == entry.first)
                DestroyObjectChecked(entry.first, true);
    }
    GameObject& Make(const char* name, bool active = true)
    {
        GameObject& go = NewTestGameObject(name, active);
        m_Objects.emplace_back(&go, go.GetInstanceID());
        return go;
    }
    static void Parent(GameObject& child, GameObject& parent)
    {
        child.QueryTransform()->SetParent(parent.QueryTransform());
    }
    static Events Take()
    {
        Events e = ScriptEvents();
        ScriptEvents().clear();
        return e;
    }

    std::vector<std::pair<GameObject*, int>> m_Objects;
};
