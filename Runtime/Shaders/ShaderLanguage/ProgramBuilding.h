#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/ShaderProgram.h"

class ShaderErrors;

namespace Prismcode
{
// True when the text is given, the renderer has a platform name and that
// name occurs nowhere in the text: the sub-program is for other platforms.
bool PlatformExcludedBySubProgramName(int32_t renderer, const char* platformText);

// The keyword variants of one program kind for the current device (reference
// count 1). Among sub-programs of one keyword set, the supported ones win.
Program* BuildProgram(const ParserProgram& parsed, int32_t programKind, int32_t gpuProgramID, ShaderErrors& errors,
    PropertyNamesSet& passProperties);
GpuProgramSet* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyNamesSet& passProperties);
void AddSubProgramParams(GpuProgramParameters& params, const std::vector<ParserSubProgram::Parameter>& matrices,
    const std::vector<ParserSubProgram::Parameter>& vectors, int32_t constantBufferIndex, PropertyNamesSet& passProperties);
}
