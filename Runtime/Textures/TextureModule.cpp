/*
 * Registers the texture classes, then connects textures and video textures to the engine.
 */
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Textures/WebCamTexture.h"

void InstallTextureModule()
{
    RegisterTextureClasses();
    InstallTextureHooks();
    InstallVideoTextureHooks();
}
