/*
 * Checks that a NetworkView can carry more than a Transform, namely a rigid body's motion and the
 * states of a legacy Animation. The fixture adds a connected server and client to the physics
 * fixture, and its two builders make the same object for either manager under an equal view ID.
 * Each test changes the server's object, advances the clock by one send interval, runs frames and
 * reads the client's object. It does so twice, so that both the initial state and a later change
 * are covered.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Platform/NetworkKit/VirtualNetwork.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The network's classes and the legacy animation join before the physics
// fixture builds the tables.
const bool g_ObserverClassesRegistered = (RegisterNetworkClasses(), InstallAnimationModule(), true);

// Swallows the managers' messages, as these tests look only at component state.
void NobodyListens(void*, const char*, bool, int32_t) {}

class NetworkObserverTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because it builds the class tables and the physics world that the
        // objects made later depend on.
        PhysicsTest::SetUp();
        ASSERT_TRUE(g_ObserverClassesRegistered);
        server.SetMessageObserver(&NobodyListens, nullptr);
        client.SetMessageObserver(&NobodyListens, nullptr);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a half-connected pair.
        ASSERT_TRUE(server.StartServer(4, 25000));
        ASSERT_EQ(client.Connect("127.0.0.1", 25000, ""), 0);
        Frames();
        ASSERT_EQ(client.GetOwnPlayerID(), 1);
    }
    // One call gives four rounds, server before client. Time stands still here, so a test must
    // advance the clock itself before a new state is due.
    void Frames()
    {
        for (int i = 0; i < 4; ++i)
        {
            server.NetworkUpdate();
            client.NetworkUpdate();
        }
    }
    // A ball with a rigid body under a view that observes it.
    Rigidbody& MakeBall(NetworkManager& manager)
    {
        GameObject& go = Make("Ball");
        Rigidbody& body = Add<Rigidbody>(go);
        auto& view = *static_cast<NetworkView*>(AddComponent(go, NetworkView::kClassID));
        // Replaces the Transform that a view would otherwise observe, so the body's state is what
        // gets sent.
        view.SetObserved(&body);
        view.SetManager(&manager);
        // The fixed ID pairs the server's ball with the client's, which allows one ball for each
        // manager.
        view.SetViewID(NetworkViewID{0, 1, 1});
        return body;
    }

    // A figure with a legacy Animation of two clips, "walk" and "run",
    // under a view that observes it.
    Animation& MakeDancer(NetworkManager& manager)
    {
        GameObject& go = Make("Dancer");
        std::string error;
        auto* animation = static_cast<Animation*>(AddComponentFromName(go, "Animation", &error));
        // Not an ASSERT, since those macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_NE(animation, nullptr) << error;
        std::vector<AnimationClip*> clips;
        for (const char* name : {"walk", "run"})
        {
            AnimationClipDescription d;
            d.name = name;
            ClipVector3Curve move;
            // Both keys have slope 1, which equals the rise of 4 over 4 seconds, so the curve is a
            // straight line: at 1.5 seconds x is 1.5. The times used in the test, 1.5 and 3, lie
            // inside the clip.
            KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0)), b(4.0f, Vector3f(4, 0, 0));
            a.outSlope = b.inSlope = Vector3f(1, 0, 0);
            move.curve.AddKey(a);
            move.curve.AddKey(b);
            d.positions = {move};
            clips.push_back(AddLegacyAnimationClip(builder, "sharedassets0.assets", d, 2));
            EXPECT_NE(clips.back(), nullptr);
        }
        animation->SetClips(clips);
        animation->SetClip(clips.front());
        auto& view = *static_cast<NetworkView*>(AddComponent(go, NetworkView::kClassID));
        view.SetObserved(animation);
        view.SetManager(&manager);
        // Differs from the ball's number, so both kinds could exist under one manager.
        view.SetViewID(NetworkViewID{0, 2, 1});
        return *animation;
    }

    DataFolderBuilder builder;
    // Must stay ahead of the managers: they are built from its peers and destroyed before it.
    NetKit::VirtualNetwork network;
    NetworkManager server{network.CreatePeer("127.0.0.1")};
    NetworkManager client{network.CreatePeer("127.0.0.2")};
};

void ExpectNearVector(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
} // namespace

// Position, rotation, velocity and angular velocity of the server's body
// reach the client's through the physics module's rigid-body state, first
// as the initial state, then as deltas.
TEST_F(NetworkObserverTest, ARigidBodysStateReachesTheClient)
{
    Rigidbody& sent = MakeBall(server);
    Rigidbody& seen = MakeBall(client);
    IPhysics* physics = GetPhysicsInterface();
    ASSERT_NE(physics, nullptr);
    RigidBodyState state;
    state.position = Vector3f(1.0f, 2.0f, 3.0f);
    // A unit quaternion, as 0.36 + 0.64 = 1, so normalising it would not change the values
    // compared later.
    state.rotation = Quaternionf(0.0f, 0.6f, 0.0f, 0.8f);
    state.velocity = Vector3f(4.0f, 5.0f, 6.0f);
    state.angularVelocity = Vector3f(0.1f, 0.2f, 0.3f);
    physics->SetRigidBodyState(sent, state);
    // The test runs no physics step of its own, so the velocity should not have carried the body
    // away from the position set above.
    network.AdvanceTime(100);
    Frames();

    RigidBodyState got;
    physics->GetRigidBodyState(seen, got);
    ExpectNearVector(got.position, state.position);
    ExpectNearVector(got.velocity, state.velocity);
    ExpectNearVector(got.angularVelocity, state.angularVelocity);
    // The rotation gets a tolerance ten times wider than the vectors do.
    EXPECT_NEAR(got.rotation.y, 0.6f, 1e-4f);
    EXPECT_NEAR(got.rotation.w, 0.8f, 1e-4f);

    // A move back after that goes out as a delta.
    state.position = Vector3f(-1.0f, 0.5f, 0.0f);
    // Only the position differs from the first state; the other values are sent to physics again
    // unchanged.
    physics->SetRigidBodyState(sent, state);
    network.AdvanceTime(100);
    Frames();
    physics->GetRigidBodyState(seen, got);
    ExpectNearVector(got.position, state.position);
}

// Each state's enabled flag, weight and time on the server's Animation reach
// the client's through the animation's network records, first as the
// initial state, then as changes.
TEST_F(NetworkObserverTest, AnAnimationsStatesReachTheClient)
{
    Animation& sent = MakeDancer(server);
    Animation& seen = MakeDancer(client);
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProviderInterface();
    ASSERT_NE(provider, nullptr);
    // One state for each clip. The counts must agree on both sides before the records can be
    // compared.
    ASSERT_EQ(provider->GetNetworkedAnimationStateCount(sent), 2);
    ASSERT_EQ(provider->GetNetworkedAnimationStateCount(seen), 2);
    AnimationState* walk = sent.GetState("walk");
    AnimationState* run = sent.GetState("run");
    ASSERT_TRUE(walk != nullptr && run != nullptr);
    walk->SetEnabled(true);
    // 0.25 has an exact binary form, so the weight can be compared for equality after the trip.
    walk->SetWeight(0.25f);
    walk->SetTime(1.5f);
    run->SetEnabled(false);
    network.AdvanceTime(100);
    Frames();
    EXPECT_TRUE(seen.GetState("walk")->IsEnabled());
    EXPECT_EQ(seen.GetState("walk")->GetWeight(), 0.25f);
    EXPECT_NEAR(seen.GetState("walk")->GetTime(), 1.5, 1e-6);
    EXPECT_FALSE(seen.GetState("run")->IsEnabled());

    // A cross-over later goes out as a change.
    walk->SetEnabled(false);
    // Both flags flip together, so the client must apply a change to each of its two states.
    run->SetEnabled(true);
    run->SetWeight(1.0f);
    run->SetTime(3.0f);
    network.AdvanceTime(100);
    Frames();
    EXPECT_FALSE(seen.GetState("walk")->IsEnabled());
    EXPECT_TRUE(seen.GetState("run")->IsEnabled());
    EXPECT_EQ(seen.GetState("run")->GetWeight(), 1.0f);
    EXPECT_NEAR(seen.GetState("run")->GetTime(), 3.0, 1e-6);
}
