#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/TerrainModule.h"

namespace
{
void EnsureNavigationEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallPhysicsModule();
    InstallTerrainModule();
    InstallNavigationModule();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallRendererModule();
    InstallParticleModule();
    Prismcode::InitPrismcode();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    InstallShaderAssetSeams();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
} // namespace

void NavigationTest::SetUp() { EnsureNavigationEngine(); }
