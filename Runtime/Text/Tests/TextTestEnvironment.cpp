// Class registration for the text tests.
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"

#include <gtest/gtest.h>

namespace
{
// The modules are installed before RegisterAllClasses, the class tables are built after it, and
// the font engine starts last.
class TextEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallTextModule();
        RegisterAllClasses();
        Object::RegisterClassesAndBuildTables();
        InitializeFontEngine();
    }
};
// Created during static initialization, before main runs the tests; googletest takes ownership of
// the environment and deletes it.
const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new TextEnvironment);
}
