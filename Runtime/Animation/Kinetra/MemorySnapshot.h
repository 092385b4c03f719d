#pragma once
#include <cstddef>
#include "Runtime/Animation/Kinetra/ControllerMemory.h"

namespace kinetra
{
// A copy of an animator's controller memory (state machines, layer
// weights, parameter values) in one new block whose offset pointers all
// point inside it: nothing is shared with the source, and the block goes
// with one deallocation of the allocator. `size` gets the block's size,
// also when the allocation failed (null). The memory must be one made for
// `constant`.
ControllerMemory* CloneControllerMemory(const ControllerMemory& source, const ControllerConstant& constant, memory::Allocator& allocator,
    size_t& size);
// The same into a block the caller owns; null when it does not fit.
ControllerMemory* CloneControllerMemoryInPlace(const ControllerMemory& source, const ControllerConstant& constant, void* block, size_t capacity);
// The bytes a clone takes.
size_t GetControllerMemorySnapshotSize(const ControllerConstant& constant);
} // namespace kinetra
