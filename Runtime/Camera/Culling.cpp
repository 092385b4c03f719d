#include "Runtime/Camera/Culling.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererScene.h"

void CullRendererScene(const Camera& camera, CullResults& results)
{
    results.visible.clear();
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    const uint32_t mask = camera.GetCullingMask();
    IRendererScene& scene = GetRendererScene();
    const int count = scene.GetNodeCount();
    for (int handle = 0; handle < count; ++handle)
    {
        RendererSceneNode& node = scene.GetNode(handle);
        Renderer* renderer = node.renderer;
        if (renderer == nullptr || !renderer->GetEnabled() || !renderer->GetVisible())
            continue;
        if ((LayerBit(node.layer) & mask) == 0)
            continue;
        if (!IntersectAABBFrustum(renderer->GetWorldAABB(), planes))
            continue;
        results.visible.push_back(renderer);
    }
}
