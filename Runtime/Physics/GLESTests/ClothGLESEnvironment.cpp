// Class registration for the cloth drawing tests, apart from the graphics
// headers.
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace clothtest
{
// The modules are installed and the player classes registered before the engine is initialised, so
// that step already finds them in place. The dispatcher is initialised last, and only if that has
// not happened yet. The cloth fixture calls this once per process, before it creates a device.
void RegisterClothTestClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallRendererModule();
    InstallPhysicsModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
} // namespace clothtest
