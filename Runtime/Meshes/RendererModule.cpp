#include "Runtime/Meshes/RendererModule.h"

#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerLoop.h"

void InstallRendererModule()
{
    ClassImplementation renderer;
    renderer.classID = Renderer::kClassID;
    renderer.initialize = &Renderer::InitializeClass;
    renderer.cleanup = &Renderer::CleanupClass;
    SetClassImplementation(renderer);
    ClassImplementation sprite;
    sprite.classID = SpriteRenderer::kClassID;
    sprite.factory = &ProduceObjectOfClass<SpriteRenderer>;
    sprite.initialize = &SpriteRenderer::InitializeClass;
    sprite.cleanup = &SpriteRenderer::CleanupClass;
    sprite.size = int(sizeof(SpriteRenderer));
    SetClassImplementation(sprite);
    GetPlayerLoopSteps().updateAllRenderers = &Renderer::UpdateAllQueuedRenderers;
}
