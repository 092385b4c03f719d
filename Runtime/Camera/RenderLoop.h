#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector3.h"

class Camera;
class Material;
class RenderTexture;
class Shader;
struct CullResults;
struct ShadowCullData;
struct VisibleNode;

// Queues above this one are transparent: drawn after the skybox, back to front.
constexpr int kTransparentQueueStart = 2501;
constexpr int kQueueRangeEnd = 5000;

// One visible renderer's material slot as the loops draw it.
struct RenderObjectData
{
    Material* material = nullptr;
    // Custom queues come from data as 32-bit values and stay so: a queue
    // above 32767 must not wrap and draw first.
    int32_t queue = 2000;
    int16_t subsetIndex = 0;
    // -1: the loop picks the subshader; otherwise the replacement's.
    int16_t subShaderIndex = -1;
    uint16_t materialIndex = 0;
    int16_t lightmapIndex = 255;
    int16_t distanceSortOrder = 0;
    int32_t staticBatchKey = 0;
    float distance = 0.0f;
    float viewDepth = 0.0f;
    VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;
    uint32_t sortingKey = 0;

    int16_t GetSortingLayer() const { return int16_t(uint16_t(sortingKey & 0xFFFF)); }
    int16_t GetSortingOrder() const { return int16_t(uint16_t(sortingKey >> 16)); }
};

using RenderObjectDataList = std::vector<RenderObjectData>;

// A camera's render loop: the records of one render, the image filters and
// the temporary textures of one camera.
class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Camera& GetCamera() const { return m_Camera; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    void SetupFromCamera();
    // At most 8; a ninth is refused and goes straight back to the pool.
    bool AddTempBuffer(RenderTexture* texture);
    void CleanupAfterRendering();

    const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }
    const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
    bool SortsByViewDepth() const { return m_SortByViewDepth; }
    const RenderObjectDataList& GetOpaqueObjects() const { return m_Opaque; }
    const RenderObjectDataList& GetTransparentObjects() const { return m_Transparent; }
    CullResults* GetCullResults() const { return m_CullResults; }
    int GetQueueStart() const { return m_QueueStart; }
    int GetQueueEnd() const { return m_QueueEnd; }
    void SetQueueRange(int start, int end)
    {
        m_QueueStart = start;
        m_QueueEnd = end;
    }

private:
    friend void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cull);
    Camera& m_Camera;
    CullResults* m_CullResults = nullptr;
    ShadowCullData* m_ShadowCullData = nullptr;
    Matrix4x4f m_WorldToCamera;
    Rectf m_RenderRect;
    Vector3f m_CameraPosition;
    bool m_SortByViewDepth = false;
    int m_QueueStart = 0;
    int m_QueueEnd = kTransparentQueueStart;
    RenderObjectDataList m_Opaque;
    RenderObjectDataList m_Transparent;
    ImageFilters m_ImageFilters;
    RenderTexture* m_TempBuffers[8] = {};
    int m_TempBufferCount = 0;
};

// The records of the visible nodes: one per node and material slot, split at
// queue 2500.
void BuildRenderObjectData(RenderLoop& loop, CullResults& cull, RenderObjectDataList& opaque, RenderObjectDataList& transparent);
// The whole camera frame: records, the opaque loop (which clears first), the
// skybox, the image filters after opaque geometry, the transparent loop.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cull);
void DoRenderImageFilters(RenderLoop& loop, RenderTexture* target, bool afterOpaque);

// Draws records into the camera depth textures (the "RenderType"
// replacement of the camera depth shaders), so objects the light pre-pass
// did not draw appear in them; nothing without a depth texture or records.
// The depth texture is skipped with `skipDepth`; the camera's target is set
// up again after each texture (the filters' last target unless
// `keepTarget`).
void UpdateCameraDepthTexturesFromList(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture, const RenderObjectDataList& records,
                                       bool depthIsOwnTarget, bool skipDepth, bool keepTarget);
