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
    ClassImplementation mesh;
    mesh.classID = Mesh::kClassID;
    mesh.factory = &ProduceObjectOfClass<Mesh>;
    mesh.size = int(sizeof(Mesh));
    SetClassImplementation(mesh);
    ClassImplementation meshFilter;
    meshFilter.classID = MeshFilter::kClassID;
    meshFilter.factory = &ProduceObjectOfClass<MeshFilter>;
    meshFilter.size = int(sizeof(MeshFilter));
    meshFilter.initialize = &MeshFilter::InitializeClass;
    SetClassImplementation(meshFilter);
    ClassImplementation meshRenderer;
    meshRenderer.classID = MeshRenderer::kClassID;
    meshRenderer.factory = &ProduceObjectOfClass<MeshRenderer>;
    meshRenderer.size = int(sizeof(MeshRenderer));
    meshRenderer.initialize = &MeshRenderer::InitializeClass;
    SetClassImplementation(meshRenderer);
    ClassImplementation skinned;
    skinned.classID = SkinnedMeshRenderer::kClassID;
    skinned.factory = &ProduceObjectOfClass<SkinnedMeshRenderer>;
    skinned.size = int(sizeof(SkinnedMeshRenderer));
    skinned.initialize = &SkinnedMeshRenderer::InitializeClass;
    skinned.cleanup = &SkinnedMeshRenderer::CleanupClass;
    SetClassImplementation(skinned);
    ClassImplementation line;
    line.classID = LineRenderer::kClassID;
    line.factory = &ProduceObjectOfClass<LineRenderer>;
    line.size = int(sizeof(LineRenderer));
    line.initialize = &LineRenderer::InitializeClass;
    SetClassImplementation(line);
    ClassImplementation trail;
    trail.classID = TrailRenderer::kClassID;
    trail.factory = &ProduceObjectOfClass<TrailRenderer>;
    trail.size = int(sizeof(TrailRenderer));
    trail.initialize = &TrailRenderer::InitializeClass;
    SetClassImplementation(trail);
    GetPlayerLoopSteps().updateSkinnedMeshes = &SkinnedMeshRenderer::UpdateAllSkinnedMeshesPlayerStep;
    GetPlayerLoopSteps().updateAllRenderers = &Renderer::UpdateAllQueuedRenderers;
}
