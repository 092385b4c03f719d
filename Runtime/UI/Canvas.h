#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasData.h"

class Camera;
class GameObject;
class Material;

namespace UI
{
class RectTransform;

// The top of a UI hierarchy: how its content reaches the screen, the link to
// the nearest enabled ancestor canvas, its element list and batches, drawn
// at once (overlay) or queued for the cameras (camera and world space).
// Canvases are held by instance ID everywhere (parent, children, manager),
// so a destroyed one resolves to none.
class Canvas : public Behaviour
{
public:
    TEVLO_CLASS(Canvas, Behaviour)
    Canvas(MemoryLabel label, ObjectCreationMode mode);
    ~Canvas() override;

    enum RenderMode : int
    {
        kScreenSpaceOverlay = 0,
        kScreenSpaceCamera = 1,
        kWorldSpace = 2,
    };

    static void InitializeClass();
    static void CleanupClass();
    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    // The root's mode; a camera-space root whose camera is gone counts as overlay.
    int GetRenderMode() const;
    int GetOwnRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    Camera* GetCamera() const;
    void SetCamera(Camera* camera);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    // Kept in 16 bits, saturated.
    void SetSortingOrder(int order);
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(uint32_t id);
    int16_t GetCachedSortingLayerValue() const { return m_CachedSortingLayerValue; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }

    // At the root (nested canvases forward); floor 0.0001, refuses values
    // that are not finite.
    float GetScaleFactor() const;
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float value);

    Canvas* GetParentCanvas() const;
    Canvas* GetRootCanvas() const;
    bool IsRootCanvas() const { return GetParentCanvas() == nullptr; }
    // The canvases nested without override sorting, in their sorted order.
    std::vector<Canvas*> GetChildCanvases() const;
    float GetOrderIndex() const { return m_OrderIndex; }
    // (sorting order << 16) | layer value of the first canvas up from here
    // that overrides sorting, else of the root.
    int32_t GetSortingKey() const;

    CanvasData& GetCanvasData() { return m_Data; }
    CanvasBatchMap& GetBatches() { return m_Batches; }
    RectTransform* GetRectTransform() const;

    void UpdateCanvasRectTransform(bool force);
    // Flags of what moved (0x01 position, 0x02 rotation), 0 for nothing.
    int PlaceOnCameraPlane();
    void UpdateParentCanvas();
    void OnTransformChanged(int flags);
    void UpdateWorldToLocalMatrix();

    float ComputeInheritedAlpha() const;
    bool PrepareForRendering();
    void DrawOverlay();
    void SubmitToRenderQueue(Camera* camera, uint16_t& orderCounter);
    Matrix4x4f GetOverlayMatrix() const;
    // Empty (+inf, -inf) without batches.
    MinMaxAABB GetLocalBounds() const;
    MinMaxAABB GetHierarchyMinMaxBounds();
    AABB GetHierarchyBounds();
    bool HasSubMeshes() const;

    void RebuildElementList();
    static void MakeNestedCanvasElement(Canvas& nested, CanvasElement& element);
    void AssignAbsoluteDepthsFromSortingRoot();
    void AssignAbsoluteDepths(int& counter);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void SetOverlayMatrices() const;
    void DrawBatchSubMesh(const CanvasBatch& batch, int subMesh) const;
    void QueueBatchSubMesh(const CanvasBatch& batch, int subMesh, const Matrix4x4f& matrix, int layer, Camera* camera, uint16_t order);
    void SetBoundsDirtyUpward();
    void RemoveChildCanvas(Canvas& child);
    void SortChildCanvases();
    void SendHierarchyMessage(const class MessageDescriptor& message);

    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_CachedSortingLayerValue;

    CanvasData m_Data;
    CanvasBatchMap m_Batches;
    int32_t m_ParentCanvasID;
    float m_OrderIndex;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    Vector3f m_BoundsMin;
    Vector3f m_BoundsMax;
    bool m_BoundsDirty;
    std::vector<int32_t> m_ChildCanvasIDs;
};

// The nearest canvas on the object or an ancestor, enabled or not.
Canvas* FindCanvasOf(GameObject& gameObject);

// The hidden materials of "UI/Default" and "UI/Default Font", made once; null
// (with one log) without the shader.
Material* GetDefaultCanvasMaterial();
Material* GetDefaultCanvasTextMaterial();
} // namespace UI
