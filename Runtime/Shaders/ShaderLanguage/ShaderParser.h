#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderErrors.h"

namespace Prismcode
{
// The name read by the last parse; kept until the next one.
extern std::string CurrentShaderName;

// Shader text (raw bytes, optionally starting with a UTF-8 byte order mark)
// to a runtime shader, or null; every message lands in errors. outParsed
// receives the parsed tree whenever the text parsed, and the caller destroys
// it with DestroyParserShader whatever the result.
RuntimeShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool baked, ParserShader*& outParsed,
    ShaderErrors& errors, int32_t renderer, Shader* shader);
// Scans and parses only: the parsed tree, or null after a syntax or scanner
// error.
ParserShader* ParseShaderText(const char* text, size_t length, int32_t renderer, ShaderErrors& errors);
RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderDependencyList& dependencies, bool baked, ShaderErrors& errors,
    Shader* shader);
void DestroyParserShader(ParserShader* parsed);
}
