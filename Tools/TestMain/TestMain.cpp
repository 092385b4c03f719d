// Test entry: starts the player runtime the way the host does, so tests run
// with the labelled allocators active and the main thread recorded.
#include <gtest/gtest.h>
#include <cstdlib>
#include "Runtime/Core/PlayerRuntime.h"

int main(int argc, char** argv)
{
    // The GL suites draw a few small frames with many shaders each: Mesa's
    // software rasteriser spent most of their time optimising shaders it then
    // ran over a few thousand pixels. Unoptimised, they draw the same pixels
    // in two thirds of the time. A value the caller set stays.
    setenv("GALLIVM_PERF", "nopt", 0);
    InitializePlayerRuntime();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ShutdownPlayerRuntime();
    return result;
}
