#include <gtest/gtest.h>
#include "Game/GameAssembly.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

// The player registers the assembly at start-up; a host that registered it
// already (the tests' start-up) gets the same image back, every time.
TEST(GameAssembly, RegistersOnceAndReturnsTheSameImage)
{
    ScriptImage* first = RegisterGameAssembly();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RegisterGameAssembly(), first);
    EXPECT_EQ(ScriptImageFind(kGameAssembly), first);
    EXPECT_EQ(ScriptImageFind("DiceGame"), first);
}
