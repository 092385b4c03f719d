// classdump player|databuilder: every engine class after the class
// registrations of the player's or the data builder's start-up.
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <string>
#include "Classes/ScriptingStartup.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Substance/SubstanceModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"

int main(int argc, char** argv)
{
    const bool player = argc > 1 && std::strcmp(argv[1], "player") == 0;
    InitializePlayerRuntime();
    if (player)
    {
        InstallScriptingStartup();
        InstallPhysics2DModule();
        InstallPhysicsModule();
        InstallAnimationModule();
        InstallAudioModule();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallSubstanceModule();
        InstallTextModule();
        InstallIMGUIModule();
        InstallRendererModule();
        InstallCameraModule();
        InstallParticleModule();
        RegisterComputeShaderClasses();
        RegisterPlayerClasses();
    }
    else
    {
        RegisterPlayerClasses();
        RegisterScriptingEngineClasses();
        InstallPhysics2DModule();
        InstallPhysicsModule();
        InstallAnimationModule();
        InstallAudioModule();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallSubstanceModule();
        InstallTextModule();
        InstallRendererModule();
        InstallCameraModule();
        InstallParticleModule();
    }
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    for (int id = 0; id < kClassCount; ++id)
    {
        const ClassRecord* r = Object::GetClassRecord(id);
        const ClassCallbacks* c = Object::GetClassCallbacks(id);
        if (r == nullptr)
        {
            if (c != nullptr && (c->registerClass || c->initialize || c->postInitialize || c->cleanup))
                std::printf("%d callbacks-without-record\n", id);
            continue;
        }
        std::string kind = "none";
        if (r->factory != nullptr)
        {
            Object* o = r->factory(kMemBaseObject, kCreateObjectDefault);
            if (o == nullptr)
                kind = "null";
            else
            {
                const char* n = typeid(*o).name();
                kind = std::strstr(n, "StandIn") != nullptr ? std::string("standin:") + n : std::string("real:") + n;
                if (o->GetClassID() != id)
                    kind += " WRONG-ID";
            }
        }
        std::printf("%d %s base=%d size=%d abstract=%d factory=%s cb=%d%d%d%d\n", id, r->name, r->base ? r->base->classID : -1, r->size,
            int(r->isAbstract), kind.c_str(), c && c->registerClass ? 1 : 0, c && c->initialize ? 1 : 0, c && c->postInitialize ? 1 : 0,
            c && c->cleanup ? 1 : 0);
    }
    return 0;
}
