// Class registration for the text drawing tests, apart from the graphics
// headers.
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace texttest
{
// The modules are installed before the player classes are registered, and both come before the
// engine is initialized. The test fixture runs this once per process and keeps the result for its
// later tests.
void RegisterTextDrawingClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallRendererModule();
    InstallCameraModule();
    InstallTextModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    // The dispatcher may already be running by now, so it is initialized only if it isn't.
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
    // The result isn't checked here.
    InitializeFontEngine();
}
} // namespace texttest
