/*
 * Installs the engine modules and starts the script bridge with the sample scripts' assembly, once
 * for the whole test program.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Text/TextModule.h"
#include "Samples/SampleScripts.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
// The samples' tests run over the script bridge as the player starts it,
// with the modules the scripts reach.
struct SampleEnvironment : testing::Environment
{
    void SetUp() override
    {
        InstallRendererModule();
        InstallCameraModule();
        InstallAnimationModule();
        InstallParticleModule();
        InstallPhysicsModule();
        InstallIMGUIModule();
        InstallTextModule();
        std::string error;
        const TestScriptAssembly assemblies[] = {{kSampleScriptsAssembly, &RegisterSampleScriptsClasses}};
        // A fatal failure in a global environment's SetUp makes gtest skip the tests, so none runs
        // without a bridge.
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 1, error), nullptr) << error;
    }
};
// Initialised before main, hence registered before gtest starts the tests. gtest owns and deletes
// the environment.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new SampleEnvironment);
} // namespace
