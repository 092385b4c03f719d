/*
 * Prepares the process once for all UI tests: the engine modules are installed first, then the
 * script bridge is started with the library and the test assembly.
 */
#include <gtest/gtest.h>
#include <string>
#include "Libraries/UI/Tests/UITestFixture.h"
#include "Libraries/UI/UIAssembly.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/UIModule.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
struct UILibraryEnvironment : testing::Environment
{
    void SetUp() override
    {
        // The canvas layer and the asset classes its materials and
        // textures are made of.
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallTextModule();
        InstallUIModule();
        InstallCameraModule();
        std::string error;
        const TestScriptAssembly assemblies[] = {{kUIAssembly, &RegisterUILibraryClasses}, {"UILibraryTests.dll", &RegisterUILibraryTestClasses}};
        // A null result fails the set-up and prints the text left in error.
        ASSERT_NE(StartScriptBridgeForTests(assemblies, 2, error), nullptr) << error;
    }
};
// The initialiser runs before main, so the environment is known before the tests start. GoogleTest
// takes ownership of the object and deletes it.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new UILibraryEnvironment);
} // namespace
