#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class Camera;
class Material;
class Renderer;
class RendererBatcher;

// Queues above this one are drawn back to front with blending.
constexpr int kTransparentQueueStart = 2501;

// One material of one visible renderer, as the loop sorts and draws it.
struct RenderQueueRecord
{
    Renderer* renderer = nullptr;
    Material* material = nullptr;
    // Custom queues come from data as 32-bit values and stay so.
    int32_t queue = 2000;
    int32_t materialIndex = 0;
    int16_t sortingLayer = 0;
    int16_t sortingOrder = 0;
    // Depth of the bounds' centre along the camera's view direction.
    float distance = 0.0f;
    uint32_t order = 0;
};

// A distance usable as a sort key: NaN sorts after every number, so the
// comparisons below stay strict weak orders.
float SortKeyDistance(float distance);
// Opaque records: queue, then front to back.
bool OpaqueRecordLess(const RenderQueueRecord& a, const RenderQueueRecord& b);
// Transparent records: queue, sorting layer, sorting order, then back to front.
bool TransparentRecordLess(const RenderQueueRecord& a, const RenderQueueRecord& b);

// The records of `renderers` as seen from `camera`, split by queue and sorted
// in drawing order.
void BuildRenderQueues(const Camera& camera, Renderer* const* renderers, size_t count, std::vector<RenderQueueRecord>& opaque,
                       std::vector<RenderQueueRecord>& transparent);
// Draws sorted records through the batcher (first pass of each material).
void DrawRenderQueue(const std::vector<RenderQueueRecord>& records, RendererBatcher& batcher);

// The camera's scene drawer: cull, sort, draw opaque then transparent.
void RenderForwardScene(Camera& camera);
// Makes the forward loop the cameras' scene drawer.
void InstallForwardRenderLoop();
