// Scripts read a navigation agent's remaining distance through the engine
// class's property, over the agent on the scene's navigation mesh.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "ScriptApi/Physics/NavigationScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The modules are installed during static initialisation, in the order written, since the comma
// operator evaluates from left to right.
const bool g_Installed = (InstallPhysicsModule(), InstallTerrainModule(), InstallNavigationModule(), true);

// Owns the mesh and settings that LoadFloor makes. A test that skips LoadFloor runs without a
// navigation mesh, which is how the error case is set up.
class NavigationBindingTest : public ScriptComponentFixture
{
protected:
    void TearDown() override
    {
        // The base tear-down comes before the mesh and settings go. The settings refer to the
        // mesh, so they are destroyed ahead of it; both stay null when LoadFloor was not called.
        ScriptComponentFixture::TearDown();
        if (m_Settings != nullptr)
            Object::DestroyImmediate(m_Settings);
        if (m_Mesh != nullptr)
            Object::DestroyImmediate(m_Mesh);
    }
    // Builds tile bytes, wakes a mesh that holds them, then wakes settings that point at that
    // mesh. The order matters: the data must be in place before the mesh wakes, and the mesh must
    // be set before the settings do.
    void LoadFloor()
    {
        NavTileBytes bytes;
        ASSERT_TRUE(NavBuildGridTileSet(2, 2, 8.0f, 4, 0.0f, bytes));
        m_Mesh = static_cast<NavMesh*>(Object::Produce(NavMesh::kClassID, 0, kMemNavigation, kCreateObjectDefault));
        m_Mesh->GetMeshData().assign(bytes.begin(), bytes.end());
        m_Mesh->AwakeFromLoad(0);
        m_Settings = static_cast<NavMeshSettings*>(Object::Produce(NavMeshSettings::kClassID, 0, kMemNavigation, kCreateObjectDefault));
        m_Settings->SetNavMesh(m_Mesh);
        m_Settings->AwakeFromLoad(0);
        // The manager has a query once the settings are awake, which shows that the floor really
        // was loaded. An ASSERT in this helper ends the helper alone, not the test that called it.
        ASSERT_NE(GetNavMeshManager()->GetNavMeshQuery(), nullptr);
    }
    ::NavMeshAgent& AddAgent(GameObject& go)
    {
        // The cast gives null when the component could not be added or is of another type. EXPECT
        // records that but does not stop the dereference below.
        auto* agent = dynamic_cast<::NavMeshAgent*>(AddComponentFromName(go, "NavMeshAgent", nullptr));
        EXPECT_NE(agent, nullptr);
        return *agent;
    }
    // The property read through the runtime, as a script makes it.
    static float RemainingDistance(::NavMeshAgent& agent)
    {
        ScriptObject* managed = static_cast<ScriptObject*>(ObjectToScriptingObject(&agent));
        EXPECT_NE(managed, nullptr);
        // The getter is looked up by name on the object's own class, taking no arguments, so a
        // property missing from the registration fails here.
        const ScriptMethod* get = ScriptClassFindMethod(managed->klass, "get_remainingDistance", 0, 0);
        EXPECT_NE(get, nullptr);
        // The EXPECT checks above do not return, so this guard keeps the null pointers from being
        // used. The result -1 matches neither infinity nor a walking distance.
        if (managed == nullptr || get == nullptr)
            return -1.0f;
        ScriptObject* exception = nullptr;
        ScriptObject* boxed = ScriptRuntimeInvoke(get, managed, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        // The invoke returns the float as a boxed object, and unboxing gives a pointer to the
        // value inside it.
        return boxed != nullptr ? *static_cast<float*>(ScriptObjectUnbox(boxed)) : -1.0f;
    }

    NavMesh* m_Mesh = nullptr;
    NavMeshSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(NavigationBindingTest, RemainingDistanceIsInfiniteWithTheErrorOffTheMesh)
{
    ASSERT_TRUE(g_Installed);
    GameObject& go = Make("lost");
    // The capture starts before the agent is added, because the first message is logged while the
    // component is being created.
    LogCapture log;
    ::NavMeshAgent& agent = AddAgent(go);
    EXPECT_TRUE(log.Contains("Failed to create agent because there is no valid NavMesh"));
    EXPECT_EQ(RemainingDistance(agent), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log.Contains("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."));
}

TEST_F(NavigationBindingTest, RemainingDistanceFallsAsTheAgentWalks)
{
    LoadFloor();
    GameObject& go = Make("walker");
    go.QueryTransform()->SetPosition(Vector3f(1, 0, 1));
    ::NavMeshAgent& agent = AddAgent(go);
    ASSERT_TRUE(agent.InCrowd());
    ASSERT_TRUE(agent.SetDestination(Vector3f(13, 0, 1)));
    // One step runs before the first reading, so that the crowd has taken up the destination.
    GetNavMeshManager()->Step(0.1f);
    const float first = RemainingDistance(agent);
    // The agent starts at x = 1 and heads for x = 13 along a straight line, so about 12 units
    // remain; the tolerance covers what it walked in the first step.
    EXPECT_NEAR(first, 12.0f, 0.5f);
    for (int i = 0; i < 10; ++i)
        GetNavMeshManager()->Step(0.1f);
    const float later = RemainingDistance(agent);
    // Ten more steps of 0.1 make one second of walking, in which the agent must have covered more
    // than one unit.
    EXPECT_LT(later, first - 1.0f);
    // The script value is the native float passed through unchanged, so exact equality is right
    // here.
    EXPECT_EQ(later, agent.GetRemainingDistance());
}
