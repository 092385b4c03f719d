#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class Camera;
class Renderer;

// The bit of a layer in a culling mask; layers outside 0..31 belong to no
// mask (shifting by them would be undefined).
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << uint32_t(layer)) : 0u; }

// What one camera's cull keeps: the renderers it sees, as list + count so
// that the list may grow while it is walked.
struct CullResults
{
    std::vector<Renderer*> visible;
    size_t GetCount() const { return visible.size(); }
};

// Walks the renderer scene for `camera`: a renderer is kept when it is
// enabled and visible, its layer is in the camera's culling mask, and its
// world box meets the camera's frustum.
void CullRendererScene(const Camera& camera, CullResults& results);
