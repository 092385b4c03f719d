#include <gtest/gtest.h>
#include <string>
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
struct GlyphwellEnvironment : testing::Environment
{
    void SetUp() override
    {
        std::string error;
        const TestScriptAssembly assemblies[] = {{kGlyphwellAssembly, &RegisterGlyphwellClasses}};
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 1, error), nullptr) << error;
    }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new GlyphwellEnvironment);
} // namespace
