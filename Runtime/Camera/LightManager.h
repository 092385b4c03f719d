#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector3.h"

class Camera;
class Light;
class Renderer;
struct CullResults;
struct ShadowCullData;
struct VisibleNode;

// The lights that are switched on, in the order they registered.
class LightManager
{
public:
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    const List<Light>& GetAllLights() const { return m_Lights; }
    // The lights of `type` whose culling mask holds `layer`, in list order.
    std::vector<Light*> GetLightsOfTypeForLayer(int type, int layer) const;

private:
    List<Light> m_Lights;
};

LightManager& GetLightManager();

// One light taking part in a camera's frame.
struct ActiveLight
{
    Light* light = nullptr;
    void* shadowedLight = nullptr;
    bool insideShadowRange = false;
    bool onScreen = false;
    // 2 for the baking-only type; the light's lightmapping mode when it was
    // baked; 0 otherwise.
    int lightmappingForRender = 0;
    uint32_t cullingMask = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB bounds;
    // Viewport-relative, 0..1.
    Rectf screenRect;
    bool hasCookie = false;
    int renderMode = 0;
    int lightType = 0;
    bool offScreen = false;
    float visibilityFade = 1.0f;
};

// A camera's active lights: main directional light (when any), the other
// directional lights, on-screen spot, on-screen point, off-screen spot,
// off-screen point.
struct ActiveLights
{
    std::vector<ActiveLight> lights;
    bool hasMainLight = false;
    int directionalCount = 0;
    int spotCount = 0;
    int pointCount = 0;
    int offScreenSpotCount = 0;
    int offScreenPointCount = 0;
};

// What the light selection needs of one visible renderer.
struct LightRendererRecord
{
    AABB worldAABB;
    AABB localAABB;
    const float* worldMatrix = nullptr;
    float inverseScale = 1.0f;
    int rendererType = 1;
    uint32_t layerMask = 1;
    // The renderer when it takes light from the light probes (never an
    // intermediate renderer).
    Renderer* probeRenderer = nullptr;
};
LightRendererRecord MakeLightRendererRecord(const VisibleNode& node);

// One object's lights in the forward loop: the harmonics (ambient, folded
// lights), the main directional light, the per-pixel ("add") lights and the
// per-vertex lights. The light pointers follow the block in the same buffer
// (add lights first); blocks are addressed by their byte offset.
struct alignas(alignof(void*)) ForwardLightsBlock
{
    float sh[9][3];
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(ForwardLightsBlock)); }
    size_t GetByteSize() const { return sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * size_t(addLightCount + vertexLightCount); }
    bool Equals(const ForwardLightsBlock& o) const;
};
static_assert(sizeof(ForwardLightsBlock) % alignof(void*) == 0, "light pointers follow the block aligned");

struct LightImportance
{
    int index;
    float importance;
};

// The camera's active lights and their screen rectangles.
void CullLights(const CullResults& cull, const ShadowCullData& shadowCull, ActiveLights& out);
// Active-light indices of the lights touching one renderer, in list order.
void FindLightsForRenderer(const ActiveLights& lights, const LightRendererRecord& renderer, bool lightmapped, bool dualLightmaps,
                           std::vector<int>& outIndices);
std::vector<LightImportance> SortLightsByImportance(const int* indices, int count, const ActiveLights& lights, const Vector3f& centre);
// Appends one block to `buffer`; returns its offset.
size_t FindForwardLightsForObject(std::vector<uint8_t>& buffer, const int* indices, int count, const ActiveLights& lights,
                                  const LightRendererRecord& renderer, bool lightmapped, bool dualLightmaps, bool vertexPassOnly,
                                  int pixelLightCount, bool noAddPass, const ColorRGBAf& ambient);
void AddLightToSH(const LightRendererRecord& renderer, const Light& light, float sh[9][3], float weight);
// The lights of every visible node of a cull: the active lights and one
// slice of indices per node.
void AssignLightsToNodes(CullResults& cull);

// Shader values.
void SetSHShaderConstants(const float sh[9][3]);
void SetupForwardBaseLights(const ForwardLightsBlock& block);
void SetupForwardAddLight(const Light& light, float fade);
void SetupVertexLights(int count, const ActiveLight* const* lights);
// The device scissor around a light's screen rectangle (mode 1), or off.
void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool relativeToTarget);
void SetLightScissorEnabled(int mode, const int rect[4]);
