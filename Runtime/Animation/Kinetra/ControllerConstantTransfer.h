#pragma once
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

namespace kinetra
{
// The controller constant in a stream: each record's fields depth first in
// member order, every array as its int32 count and elements, the records
// behind offset pointers as their fields only, placed in the allocator.

// Writes the constant; missing records are first created with their
// defaults, so the stored form is always complete.
void WriteControllerConstant(ControllerConstant& constant, BinaryWriteTransfer& transfer, memory::Allocator& allocator);
// False when the stream does not describe a constant: a count beyond the
// bytes left or an allocation that failed. Validation is a separate step.
bool ReadControllerConstant(ControllerConstant& constant, BinaryReadTransfer& transfer, memory::Allocator& allocator);
void DescribeControllerConstant(TypeTreeTransfer& transfer);
} // namespace kinetra
