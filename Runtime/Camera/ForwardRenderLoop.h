#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Camera/RenderLoop.h"

class GfxDevice;

// A distance usable as a sort key: NaN sorts after every number, so the
// comparisons stay strict weak orders.
float SortKeyDistance(float distance);

// One pass of one record as the forward loop sorts and draws it.
struct RenderPassData
{
    int32_t recordIndex = 0;
    // Bits 0-7 the pass, 8-15 its light mode, 24 the object's first used
    // pass, 25 the object uses two or more passes.
    uint32_t data = 0;
};
constexpr uint32_t kPassFirstBit = 1u << 24;
constexpr uint32_t kPassMultipleBit = 1u << 25;

// Sorts the passes into the opaque or the transparent drawing order.
void SortRenderPasses(const RenderObjectDataList& records, std::vector<RenderPassData>& passes, bool opaque);

// Which passes the forward loop draws: ALWAYS, FORWARDBASE, and FORWARDADD
// with additional lights (pixel mode); ALWAYS, VERTEX unlit by lightmaps,
// VERTEXLM lightmapped (vertex-lit mode).
bool IsPassUsedByForwardLoop(uint32_t allowedOptions, uint32_t passOptions, int lightMode, bool lightmapped, bool useRGBMLightmaps,
                             bool vertexLitMode, bool hasAdditionalLights);
// The device's per-object scale and LOD fade values; ENABLE_LOD_FADE is off
// only for a fade of exactly 0.999.
void SetObjectScaleAndLODFade(GfxDevice& device, float lodFade, float inverseScale);

// Draws one record list: passes per record, sorted, batched when their state
// matches; the camera renderables at their queues. Clears the target first
// when asked.
void RenderForward(RenderLoop& loop, const RenderObjectDataList& records, bool opaque, bool clearTarget);

// Makes DoRenderLoop the cameras' scene drawer.
void InstallForwardRenderLoop();
