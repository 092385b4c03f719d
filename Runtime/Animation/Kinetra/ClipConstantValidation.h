#pragma once
#include <string>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"

namespace kinetra
{
// Everything the clip operations rely on without testing it again: the key
// stream's frames lie inside it in ascending time, name streamed curves
// only and end in a frame past every sample time; the dense samples cover
// every frame; the bindings and value deltas have one entry per curve; the
// muscle-curve table names curves of the clip; the times are finite. A
// constant read from a file or built by code is used only once this holds.
// False with the first bad field and why.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, std::string& error);
bool ValidateStreamedClip(const StreamedClip& clip, std::string& error);
} // namespace kinetra
