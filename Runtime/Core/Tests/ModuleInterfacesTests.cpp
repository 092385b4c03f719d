/*
 * Checks the process-wide slots that hold module interfaces, and the replaceable function behind
 * the active colour space. Both outlive a test, so each test sets them back to null; otherwise the
 * checks for empty slots could fail when the tests are repeated.
 */
#include "Runtime/Core/ModuleInterfaces.h"
#include <gtest/gtest.h>

TEST(ModuleInterfaces, SlotsAreEmptyUntilRegisteredAndAfterCleanup)
{
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    EXPECT_EQ(GetAudioInterface(), nullptr);
    EXPECT_EQ(GetAnimationInterface(), nullptr);
    EXPECT_EQ(GetTerrainManagerInterface(), nullptr);
    EXPECT_EQ(GetPhysics2DInterface(), nullptr);
    EXPECT_EQ(GetAnimationStateNetworkProviderInterface(), nullptr);
    EXPECT_EQ(GetFrameStepModuleInterface(), nullptr);

    // The interfaces belong to their modules; the slots only hold pointers.
    int physicsStandIn = 0, audioStandIn = 0;
    // The addresses of local ints are only compared, never called through, and must leave the
    // slots before the ints go out of scope.
    SetPhysicsInterface(reinterpret_cast<IPhysics*>(&physicsStandIn));
    SetAudioInterface(reinterpret_cast<IAudio*>(&audioStandIn));
    EXPECT_EQ(GetPhysicsInterface(), reinterpret_cast<IPhysics*>(&physicsStandIn));
    EXPECT_EQ(GetAudioInterface(), reinterpret_cast<IAudio*>(&audioStandIn));
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    SetPhysicsInterface(nullptr);
    SetAudioInterface(nullptr);
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    EXPECT_EQ(GetAudioInterface(), nullptr);
}

TEST(ModuleInterfaces, ActiveColorSpaceComesFromPlayerSettings)
{
    // -1 is the answer while no function is set.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetActiveColorSpaceFunction([] { return 1; });
    EXPECT_EQ(GetActiveColorSpace(), 1);
    SetActiveColorSpaceFunction(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}
