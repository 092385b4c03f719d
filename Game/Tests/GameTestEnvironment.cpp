/*
 * Installs the engine modules and then starts the script bridge with both assemblies before any
 * test runs, so tests can create script objects.
 */
#include <gtest/gtest.h>
#include <string>
#include "Game/GameAssembly.h"
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
// The game's tests run over the script bridge as the player starts it: the
// text library's assembly, then the game's own.
struct GameEnvironment : testing::Environment
{
    void SetUp() override
    {
        // The modules go in first, so they are in place by the time the bridge starts.
        InstallRendererModule();
        InstallCameraModule();
        InstallAnimationModule();
        InstallParticleModule();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        std::string error;
        const TestScriptAssembly assemblies[] = {{kGlyphwellAssembly, &RegisterGlyphwellClasses}, {kGameAssembly, &RegisterGameClasses}};
        // A null result is a fatal failure that prints error.
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 2, error), nullptr) << error;
    }
};
// Runs during static initialisation, ahead of RUN_ALL_TESTS; googletest takes ownership and
// deletes the object.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new GameEnvironment);
} // namespace
