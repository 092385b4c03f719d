/*
 * Sorts the list's items in place with merges of neighbouring runs whose width doubles from 1, and
 * each merge is built in a scratch array before it is copied back. The caller's comparison alone
 * decides the order, and element bytes are moved as they are stored, whatever their class.
 */
#include "Platform/ScriptRuntime/ScriptListSort.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

void ScriptListSort(ScriptList* list, ScriptListCompare compare, void* context)
{
    ScriptNullCheck(list);
    ScriptArray* items = list->_items;
    // A size the items array does not cover is never read past the array.
    uintptr_t count = uintptr_t(list->_size < 0 ? 0 : list->_size);
    if (count > ScriptArrayLength(items))
        count = ScriptArrayLength(items);
    // Zero or one element returns here, before any allocation and without a change of version.
    if (count < 2)
        return;
    ScriptClass* element = items->klass->elementClass;
    const size_t size = size_t(ScriptClassGetArrayElementSize(element));
    ScriptArray* scratch = ScriptArrayNew(element, intptr_t(count));
    if (scratch == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the list could not be sorted");
    char* data = ScriptArrayData(items);
    char* out = ScriptArrayData(scratch);
    // Five elements: width 1 merges 0 with 1 and 2 with 3, width 2 merges 0-1 with 2-3, and width
    // 4 merges 0-3 with 4.
    for (uintptr_t width = 1; width < count; width *= 2)
    {
        for (uintptr_t lo = 0; lo + width < count; lo += 2 * width)
        {
            const uintptr_t mid = lo + width;
            const uintptr_t hi = count - mid > width ? mid + width : count;
            uintptr_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
            {
                // Only a right element strictly before the left one moves
                // ahead of it: that keeps equal elements in order.
                if (compare(data + j * size, data + i * size, context) < 0)
                    std::memcpy(out + (k++) * size, data + (j++) * size, size);
                else
                    std::memcpy(out + (k++) * size, data + (i++) * size, size);
            }
            // One of the two runs is used up here, so only one of these tail copies runs.
            if (i < mid)
                std::memcpy(out + k * size, data + i * size, (mid - i) * size);
            if (j < hi)
                std::memcpy(out + k * size, data + j * size, (hi - j) * size);
            std::memcpy(data + lo * size, out + lo * size, (hi - lo) * size);
        }
    }
    ++list->_version;
}
