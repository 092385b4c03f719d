// The runtime starts once, on the main thread, before any test of this binary.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
struct ScriptRuntimeEnvironment : testing::Environment
{
    void SetUp() override { ScriptRuntimeInitialize(); }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ScriptRuntimeEnvironment);
} // namespace
