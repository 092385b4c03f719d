#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/RuntimeShader.h"

class ShaderErrors;

namespace Prismcode
{
// The shader assets a shader refers to (fallback, dependencies, UsePass).
using ShaderDependencyList = std::vector<Shader*>;

// How the builder finds a shader named in shader text: the shader asset
// installs it. When baked it searches only the dependency list; otherwise it
// looks the name up among all shaders and adds the found one to the list.
// Answers null when the shader is not found (or has no runtime shader).
using FindShaderForParserFunction = const RuntimeShader* (*)(const std::string& name, ShaderDependencyList& dependencies, bool baked);
void SetFindShaderForParserFunction(FindShaderForParserFunction function);
const RuntimeShader* FindShaderForParser(const std::string& name, ShaderDependencyList& dependencies, bool baked);

// Null when a UsePass of the subshader appends no pass: the whole subshader
// is dropped.
SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool baked, ShaderErrors& errors,
    Shader* shader);
Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, ShaderArray<int32_t>& subShaderPropertyIDs, Shader* shader);
Pass* BuildGrabPass(const ParserGrabPass& parsed);
void ConvertPassState(PassState& out, const ParserShaderState& in, ShaderArray<int32_t>& subShaderPropertyIDs,
    PropertyNamesSet& passProperties);
void RecordPropertyUse(ShaderArray<int32_t>& subShaderPropertyIDs, PropertyNamesSet& passProperties, int32_t id, float byteSize);
void RecordColorPropertyUse(ShaderArray<int32_t>& subShaderPropertyIDs, PropertyNamesSet& passProperties, const StateColor& color);
void NormalizeColorValue(StateColor& out, const StateColor& in);
void ConvertStencilOps(PassState::StencilOps& out, const PassState::StencilOps& in);
}
