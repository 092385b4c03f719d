// Test entry: starts the player runtime the way the host does, so tests run
// with the labelled allocators active and the main thread recorded.
#include <gtest/gtest.h>
#include "Runtime/Core/PlayerRuntime.h"

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ShutdownPlayerRuntime();
    return result;
}
