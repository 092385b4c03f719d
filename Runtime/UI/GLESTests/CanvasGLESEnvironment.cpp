// Class registration for the canvas drawing tests, apart from the graphics
// headers.
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace canvastest
{
// Installs the shader, material, texture and renderer modules and the player services before the
// player classes are registered. The message dispatcher is initialized last, and only once,
// because class initializers such as RectTransform's add their callbacks only while it is
// uninitialized.
void RegisterCanvasTestClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallRendererModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
} // namespace canvastest
