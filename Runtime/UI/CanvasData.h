#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/UI/CanvasElement.h"

namespace UI
{
// A canvas renderer's registration with a canvas: two live in every
// renderer, slot 0 for its own element and slot 1 for a mask's unmask
// element. The canvas is held by instance ID, so one that was destroyed
// resolves to none.
struct CanvasRendererSlot
{
    int32_t canvasID = 0;
    int32_t elementIndex = -1;
    int32_t slotIndex = -1;
    // Depth-first draw number across the canvas tree; -1 until numbered.
    int32_t absoluteDepth = -1;

    bool IsRegistered() const { return canvasID != 0; }
    void Detach()
    {
        canvasID = 0;
        elementIndex = -1;
        slotIndex = -1;
        absoluteDepth = -1;
    }
};

// What a canvas draws: one element per registered slot plus one placeholder
// per nested canvas, in the order its element list rebuild found them.
struct CanvasData
{
    // The owning canvas, whose ID the slots record.
    int32_t canvasID = 0;
    Matrix4x4f worldToLocal = Matrix4x4f::identity();
    // Registration order; an entry becomes null when its slot is removed.
    std::vector<CanvasRendererSlot*> slots;
    std::vector<CanvasElement> elements;
    uint8_t batchesDirty = 1;
    uint8_t elementsDirty = 1;

    void AddSlot(CanvasRendererSlot& slot);
    void RemoveSlot(CanvasRendererSlot& slot);
    // Detaches every slot registered here and empties both arrays, keeping
    // their storage.
    void Reset();
    // The same, freeing the storage.
    void Release();
    CanvasElement* ElementOf(const CanvasRendererSlot& slot);
};
} // namespace UI
