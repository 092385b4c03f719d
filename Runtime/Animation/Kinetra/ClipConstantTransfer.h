#pragma once
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

namespace kinetra
{
// The clip constant in a stream: the pose, transforms and times in place,
// every array as its int32 count and elements, the records behind offset
// pointers as their fields only. Arrays and records are placed in the
// given allocator (the clip's).

// Writes the constant; a missing clip or binding record is first created,
// zeroed, so a written constant always has both.
void WriteClipMuscleConstant(ClipMuscleConstant& constant, BinaryWriteTransfer& transfer, memory::Allocator& allocator);

// Reads into the constant. False when the stream does not describe a
// constant: a count beyond the bytes left, a fixed-capacity array stored
// with more elements than it holds (the surplus is consumed, so the fields
// after it stay in step), or an allocation that failed. The caller then
// drops the constant. Validation of the contents is a separate step.
bool ReadClipMuscleConstant(ClipMuscleConstant& constant, BinaryReadTransfer& transfer, memory::Allocator& allocator);

// Describes the constant's fields to a type tree.
void DescribeClipMuscleConstant(TypeTreeTransfer& transfer);
} // namespace kinetra
