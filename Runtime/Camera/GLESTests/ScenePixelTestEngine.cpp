/*
 * Installs modules first, then registers classes and starts the engine, and finishes with the
 * shader seams and the message dispatcher. The camera class check at the top makes repeated calls
 * return at once.
 */
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/TextureModule.h"

void EnsureScenePixelTestEngine()
{
    if (IsCameraClassImplemented())
        return;
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallRendererModule();
    InstallTextureModule();
    InstallCameraModule();
    // Lens flares are hidden by colliders through the physics ray casts.
    InstallPhysicsModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    Prismcode::InitPrismcode();
    InstallShaderAssetSeams();
    // Comes last because class setup such as Halo::InitializeClass registers its message callback
    // only while the dispatcher is still uninitialised.
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}
