/*
 * Installs the modules and player services and registers the player's classes before it
 * initializes the engine. A static flag turns later calls into no-ops, and the message dispatcher
 * is initialized here only if start-up has not done so.
 */
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/TextureModule.h"

void EnsureCameraTestEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallRendererModule();
    InstallTextureModule();
    InstallCameraModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
