/*
 * Registers the renderer and mesh classes with their setup and teardown hooks, and connects the
 * skinned mesh update and the renderer queue pass to the player loop.
 */
#include "Runtime/Meshes/RendererModule.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/LineRenderer.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Meshes/TrailRenderer.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerLoop.h"

void InstallRendererModule()
{
    // Hooks not named in an entry keep their field's default, so a class that gains a static setup
    // or cleanup function must also name it here.
    RegisterEngineClasses({
        EngineClass<Renderer>({.initialize = &Renderer::InitializeClass, .postInitialize = &Renderer::PostInitializeClass, .cleanup = &Renderer::CleanupClass}),
        EngineClass<SpriteRenderer>({.initialize = &SpriteRenderer::InitializeClass, .cleanup = &SpriteRenderer::CleanupClass}),
        EngineClass<Mesh>(),
        EngineClass<MeshFilter>({.initialize = &MeshFilter::InitializeClass}),
        EngineClass<MeshRenderer>({.initialize = &MeshRenderer::InitializeClass}),
        EngineClass<SkinnedMeshRenderer>({.initialize = &SkinnedMeshRenderer::InitializeClass, .cleanup = &SkinnedMeshRenderer::CleanupClass}),
        EngineClass<LineRenderer>({.initialize = &LineRenderer::InitializeClass}),
        EngineClass<TrailRenderer>({.initialize = &TrailRenderer::InitializeClass})
    });
    // These are plain assignments: each replaces whatever step the slot held, and installing twice
    // leaves the same two functions in place.
    GetPlayerLoopSteps().updateSkinnedMeshes = &SkinnedMeshRenderer::UpdateAllSkinnedMeshesPlayerStep;
    GetPlayerLoopSteps().updateAllRenderers = &Renderer::UpdateAllQueuedRenderers;
}
