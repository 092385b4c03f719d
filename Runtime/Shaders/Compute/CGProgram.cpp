/*
 * Construction adds nothing to the text asset base; both run-time texts start empty.
 */
#include "Runtime/Shaders/Compute/CGProgram.h"

CGProgram::CGProgram(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}
CGProgram::~CGProgram() = default;
