#include <gtest/gtest.h>
#include <string>
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
struct GlyphwellEnvironment : testing::Environment
{
    void SetUp() override
    {
        // The asset classes the default font's atlas, shader and material
        // are made of, and the renderer classes a text object draws with.
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallRendererModule();
        std::string error;
        const TestScriptAssembly assemblies[] = {{kGlyphwellAssembly, &RegisterGlyphwellClasses}};
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 1, error), nullptr) << error;
    }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new GlyphwellEnvironment);
} // namespace
