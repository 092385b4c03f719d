#include "Runtime/Meshes/RendererModule.h"

#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerLoop.h"

void InstallRendererModule()
{
    ClassImplementation renderer;
    renderer.classID = Renderer::kClassID;
    renderer.initialize = &Renderer::InitializeClass;
    renderer.cleanup = &Renderer::CleanupClass;
    SetClassImplementation(renderer);
    GetPlayerLoopSteps().updateAllRenderers = &Renderer::UpdateAllQueuedRenderers;
}
