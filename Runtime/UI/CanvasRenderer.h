#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIVertex.h"

class Material;
class Texture;

namespace UI
{
class Canvas;

// What a UI element hands its canvas: its own copy of the vertices, a colour,
// a material and texture, and whether it is a mask. Changes gather in dirty
// bits until the canvas is prepared for drawing, when the renderer writes
// them into its elements.
class CanvasRenderer : public Component
{
public:
    TEVLO_CLASS(CanvasRenderer, Component)
    CanvasRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    static void InitializeClass();
    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();

    // Dirty bits, applied in the order of kApplyOrder.
    enum DirtyBits : uint16_t
    {
        kDirtyRect = 0x001,
        kDirtyMatrix = 0x002,
        kDirtyBounds = 0x004,
        kDirtyMaterial = 0x008,
        kDirtyMaskKind = 0x010,
        kDirtyVertices = 0x020,
        kDirtyColor = 0x040,
        kDirtyGroupAlpha = 0x080,
        kDirtyOrderAnchors = 0x100,
        kApplyWhileInactive = 0x200,
        kMatrixDirtiesBatches = 0x400,
        kAllContent = 0x1ff,
    };

    void SetVertices(const UIVertex* vertices, int count);
    // SetVertices without a copy: room for `count` vertices in the
    // renderer's own buffer (none for a count of 0 or less), which the
    // caller writes in full before VerticesWritten.
    UIVertex* VerticesToWrite(int count);
    void VerticesWritten();
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetIsMask(bool isMask);
    bool GetIsMask() const { return m_IsMask; }
    void SetMaterial(Material* material, Texture* texture);
    void Clear();

    int GetVertexCount() const { return m_VertexCount; }
    const UIVertex* GetVertices() const { return m_Vertices; }
    int32_t GetMaterialID() const { return m_Material; }
    int32_t GetTextureID() const { return m_Texture; }
    int32_t GetMaskMaterialID() const { return m_MaskMaterial; }
    int32_t GetUnmaskMaterialID() const { return m_UnmaskMaterial; }
    uint16_t GetDirtyBits() const { return m_Dirty; }
    // Slot 0's absolute depth when registered, else -1.
    int GetAbsoluteDepth() const;
    CanvasRendererSlot& GetSlot(int index) { return m_Slots[index]; }

    // The canvas found at the last lookup, or null when it was destroyed.
    Canvas* GetCanvas() const;
    void SetCanvasMoved() { m_CanvasMoved = true; }

    void SyncToCanvas();
    void OnTransformChanged(int flags);
    void OnCanvasGroupChanged();
    // Kind 0 plain, 1 mask, 2 unmask. Answers the renderer's canvas.
    Canvas* RegisterWithCanvas(Canvas& canvas, int kind);
    void CreateStencilMaterials();
    void DestroyStencilMaterials();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void MarkDirty();
    void ApplyToElement(CanvasData& data, CanvasElement& element, int slotIndex, uint16_t bits);
    void WalkUpElementsDirty(Canvas* canvas);

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int32_t m_VertexCount;
    int32_t m_Material;
    int32_t m_MaskMaterial;
    int32_t m_UnmaskMaterial;
    int32_t m_Texture;
    uint16_t m_Dirty;
    bool m_IsMask;
    bool m_CanvasMoved;
    int32_t m_CanvasID;
    CanvasRendererSlot m_Slots[2];
};

// Whether the display surface keeps stencil bits for masks (ES 2.0 only
// with packed depth and stencil; true without a device).
bool SurfaceHasStencil();
// v = the integer part of a "_Stencil" value, saturated to 0..255 (NaN 0).
int StencilValueFromFloat(float value);
} // namespace UI
