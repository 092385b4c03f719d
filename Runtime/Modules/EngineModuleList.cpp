#include "Runtime/Modules/EngineModuleList.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Substance/SubstanceModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/UIModule.h"

namespace
{
// Scripts make and change materials through the script API; they draw in
// OnGUI, where the GUI takes the input events first; the frame is cleared and
// drawn through the scene's cameras, and the pointer's mouse events go through
// their rays.
const EngineModuleEntry kEngineModules[] = {
    {"Physics2D", &InstallPhysics2DModule},
    {"Physics", &InstallPhysicsModule},
    {"Animation", &InstallAnimationModule},
    {"Audio", &InstallAudioModule},
    {"ShaderAsset", &InstallShaderAssetModule},
    {"Material", &InstallMaterialModule},
    {"Texture", &InstallTextureModule},
    {"Substance", &InstallSubstanceModule},
    {"Text", &InstallTextModule},
    {"IMGUI", &InstallIMGUIModule},
    {"Renderer", &InstallRendererModule},
    {"Camera", &InstallCameraModule},
    {"Particle", &InstallParticleModule},
    {"UI", &InstallUIModule},
    {"Terrain", &InstallTerrainModule},
    {"Navigation", &InstallNavigationModule},
};
}

const EngineModuleEntry* GetEngineModuleList(int& count)
{
    count = int(sizeof(kEngineModules) / sizeof(kEngineModules[0]));
    return kEngineModules;
}

void InstallEngineModules()
{
    for (const EngineModuleEntry& module : kEngineModules)
        module.install();
}
