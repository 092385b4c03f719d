#include <gtest/gtest.h>
#include <string>
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Libraries/UI/UIAssembly.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/UIModule.h"
#include "Samples/SampleScripts.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
// Every assembly a game's scripts reach, over the modules whose classes
// their components are, started as the player starts the bridge.
struct InventoryEnvironment : testing::Environment
{
    void SetUp() override
    {
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallRendererModule();
        InstallCameraModule();
        InstallAnimationModule();
        InstallPhysicsModule();
        InstallParticleModule();
        InstallTerrainModule();
        InstallNavigationModule();
        InstallIMGUIModule();
        InstallTextModule();
        InstallUIModule();
        std::string error;
        const TestScriptAssembly assemblies[] = {
            {kUIAssembly, &RegisterUILibraryClasses}, {kSampleScriptsAssembly, &RegisterSampleScriptsClasses},
            {kGlyphwellAssembly, &RegisterGlyphwellClasses}};
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 3, error), nullptr) << error;
        // The save library registers its own assembly on first use.
        ASSERT_NE(RegisterVaultkeepAssembly(), nullptr);
    }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new InventoryEnvironment);
} // namespace
