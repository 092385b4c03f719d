/*
 * Checks that startup callbacks run by ascending order value and shutdown callbacks in reverse.
 * Each callback appends a tag to the shared string g_Calls, which tests clear before the phase
 * they compare.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Core/StartupCallbacks.h"

namespace
{
std::string g_Calls;
StartupCallbackTable* g_Table = nullptr;

void SetupA() { g_Calls += "+5"; }
void CleanupA() { g_Calls += "-5"; }
void SetupB() { g_Calls += "+m1"; }
void CleanupB() { g_Calls += "-m1"; }
void SetupC() { g_Calls += "+0"; }
void CleanupC() { g_Calls += "-0"; }
void CleanupOnly() { g_Calls += "-only"; }
void Late() { g_Calls += "+late"; }
// Adds a record while ExecuteStartup is running; g_Table must point to a live table by then.
void SetupThatRegisters()
{
    g_Calls += "+reg";
    g_Table->Register(Late, nullptr, 100);
}

TEST(StartupCallbacks, RunInOrderAndShutDownInReverse)
{
    StartupCallbackTable table;
    table.Register(SetupA, CleanupA, 5);
    table.Register(SetupB, CleanupB, -1);
    table.Register(SetupC, CleanupC, 0);
    // A record may lack a startup function: it adds nothing to the first string, but its order of
    // 10 puts its cleanup first at shutdown.
    table.Register(nullptr, CleanupOnly, 10);
    g_Calls.clear();
    table.ExecuteStartup();
    EXPECT_EQ(g_Calls, "+m1+0+5");
    g_Calls.clear();
    table.ExecuteShutdown();
    EXPECT_EQ(g_Calls, "-only-5-0-m1");
}

TEST(StartupCallbacks, EmptyTableDoesNothing)
{
    StartupCallbackTable table;
    table.ExecuteStartup();
    table.ExecuteShutdown();
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(StartupCallbacks, RecordsAddedDuringStartupRunToo)
{
    StartupCallbackTable table;
    g_Table = &table;
    table.Register(SetupThatRegisters, nullptr, 0);
    g_Calls.clear();
    table.ExecuteStartup();
    EXPECT_EQ(g_Calls, "+reg+late");
    EXPECT_EQ(table.GetCount(), 2);
}
}
