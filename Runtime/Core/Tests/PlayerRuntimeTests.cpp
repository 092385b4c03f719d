#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Core/StartupCallbacks.h"

namespace
{
int g_Started = 0;
int g_Stopped = 0;
bool g_ReportStop = false;

void CountStart() { ++g_Started; }
void CountStop()
{
    ++g_Stopped;
    if (g_ReportStop)
        std::fputs("runtime stopped\n", stderr);
}

const int s_Registered = RegisterStartupAndShutdownCallbacks(0, &CountStart, &CountStop, 0);
}

// Each runs in a child process: stopping the runtime cannot be undone for the
// tests that follow in this one.
TEST(PlayerRuntimeDeathTest, TwoStartStopCyclesRunEachListOncePerCycle)
{
    testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(
        {
            // The test entry started the runtime once already.
            const int started = g_Started;
            if (started != 1 || !IsPlayerRuntimeInitialized())
                _exit(2);
            InitializePlayerRuntime();
            if (g_Started != 1 || g_Stopped != 0)
                _exit(3);
            ShutdownPlayerRuntime();
            ShutdownPlayerRuntime();
            if (g_Stopped != 1 || IsPlayerRuntimeInitialized())
                _exit(4);
            InitializePlayerRuntime();
            InitializePlayerRuntime();
            if (g_Started != 2 || !IsPlayerRuntimeInitialized())
                _exit(5);
            ShutdownPlayerRuntime();
            if (g_Stopped != 2)
                _exit(6);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A process that exits with the runtime running still runs the shutdown list,
// once.
TEST(PlayerRuntimeDeathTest, ExitWithTheRuntimeRunningStopsIt)
{
    testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(
        {
            g_ReportStop = true;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "runtime stopped");
}
