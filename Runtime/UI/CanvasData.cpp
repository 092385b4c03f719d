/*
 * Keeps the registration between renderer slots and a canvas's elements, with each side recording
 * how to find the other.
 */
#include "Runtime/UI/CanvasData.h"

namespace UI
{
// Both indices are taken before the arrays grow. Growing may move the elements, so pointers from
// ElementOf do not survive this call.
void CanvasData::AddSlot(CanvasRendererSlot& slot)
{
    slot.canvasID = canvasID;
    slot.elementIndex = int32_t(elements.size());
    slot.slotIndex = int32_t(slots.size());
    elements.emplace_back();
    slots.push_back(&slot);
    batchesDirty = 1;
    elementsDirty = 1;
}

void CanvasData::RemoveSlot(CanvasRendererSlot& slot)
{
    // The entry is set to null and not erased, so the indices held by other slots stay right.
    if (slot.IsRegistered() && slot.canvasID == canvasID && slot.slotIndex >= 0 && size_t(slot.slotIndex) < slots.size() &&
        slots[size_t(slot.slotIndex)] == &slot)
        slots[size_t(slot.slotIndex)] = nullptr;
    if (slot.canvasID == canvasID)
        slot.Detach();
    batchesDirty = 1;
    elementsDirty = 1;
}

void CanvasData::Reset()
{
    for (CanvasRendererSlot* slot : slots)
        if (slot != nullptr && slot->canvasID == canvasID)
            slot->Detach();
    slots.clear();
    elements.clear();
}

void CanvasData::Release()
{
    Reset();
    // Swapping with an empty vector gives up the capacity, which clear keeps.
    std::vector<CanvasRendererSlot*>().swap(slots);
    std::vector<CanvasElement>().swap(elements);
}

CanvasElement* CanvasData::ElementOf(const CanvasRendererSlot& slot)
{
    if (slot.canvasID != canvasID || slot.elementIndex < 0 || size_t(slot.elementIndex) >= elements.size())
        return nullptr;
    return &elements[size_t(slot.elementIndex)];
}
} // namespace UI
