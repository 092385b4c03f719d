// Class registration and start-up of the animated drawing tests, apart from
// the graphics headers: the modules of the sprite suites plus animation,
// with the classes initialised so the animator manager and the sprite
// binding exist, and the player's own classes, so the settings a suite
// produces are the real ones and not their stand-ins.
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace animationtest
{
void StartAnimationTestClasses()
{
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallRendererModule();
    InstallAnimationModule();
    RegisterPlayerClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    InitializeManagerTable();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    Object::PostInitializeAllClasses();
    GetMessageDispatcher().Initialize();
}
}
