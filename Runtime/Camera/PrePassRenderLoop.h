#pragma once
#include <cstdint>
#include "Runtime/Camera/RenderLoop.h"

struct ActiveLights;

// Which layers some light does not light, and the stencil bit each of the
// first four such layers (in layer order) gets: 3, 2, 1 and 0; the others
// get none (-1).
struct LightLayerData
{
    uint32_t mask = 0;
    int8_t stencilBit[32];
    int count = 0;
    LightLayerData()
    {
        for (int8_t& b : stencilBit)
            b = -1;
    }
};
// From the lights' culling masks; masks of 0 are ignored.
LightLayerData BuildLightLayerData(const uint32_t* cullingMasks, int count);
LightLayerData BuildLightLayerData(const ActiveLights& lights);
// The stencil bits of the layers a light with this culling mask does not
// light.
uint32_t ExcludedLayerStencilBits(const LightLayerData& layers, uint32_t cullingMask);

// The base pass's stencil reference of an object: drawn (bit 7), not
// lightmapped (bit 6), beyond the shadow distance (bit 5), and its layer's
// bit (0-3).
uint32_t PrePassBaseStencilReference(bool lightmapped, bool beyondShadowDistance, int layerStencilBit);
// Whether the base pass clears bit 6 of an object: lightmapped, or lit by
// the scene's light probes (when probes exist and the lightmaps are not
// dual); intermediate renderers never count as using probes.
bool PrePassClearsRealtimeBit(bool lightmapped, bool probesExist, int lightmapsMode, bool rendererUsesProbes);

// One lighting pass's stencil test for a light: equal against `reference`
// under `readMask`; `writeMask` and the zeroing operation clear the volume
// mark while lighting.
struct LightPassStencil
{
    uint32_t reference = 0;
    uint32_t readMask = 0;
    uint32_t writeMask = 0;
    bool zeroOnPass = false;
};
// The passes of a light for its lightmap mode (0 realtime, 1 auto, 2 baked
// only or area) with the scene's dual lightmaps, its excluded layer bits
// and whether its volume was marked; returns how many (1 or 2).
int GetLightPassStencils(int lightmapMode, bool dualLightmaps, uint32_t excludedBits, bool volumeMarked, LightPassStencil out[2]);
// The mark of a light volume before lighting: reference and read mask.
LightPassStencil GetLightVolumeMarkStencil(uint32_t excludedBits);

// The sphere drawn for a point light by its screen rectangle's height:
// "icosahedron.fbx" up to 0.25, "icosphere.fbx" above.
const char* PointLightVolumeMeshName(float screenRectHeight);

class Camera;
// Whether a deferred-lighting camera renders with high dynamic range: it
// asks for it and the device renders into its HDR format.
bool PrePassUsesHDR(const Camera& camera);

// Whether the light pre-pass path can run on the device: render textures
// with packed depth and stencil, depth textures, the lighting shader.
bool PrePassSupportedByDevice();

// Draws the opaque records of a deferred-lighting camera: a base pass into
// the normals buffer (with the stencil bits), a depth texture, the lights
// accumulated into the light buffer, and a final pass that reads it.
// Records without a pre-pass subshader go to `leftovers` for the forward
// loop. Every temporary texture stays with the loop until the camera is
// done (at most 5 here: the normals buffer, the depth texture, the light
// buffer, the main directional light's collected shadows and the
// depth-normals texture). `textures` gets the camera depth textures made.
struct PrePassDepthTextures
{
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
};
void RenderPrePass(RenderLoop& loop, const RenderObjectDataList& opaque, RenderObjectDataList& leftovers, PrePassDepthTextures& textures);
