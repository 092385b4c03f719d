#pragma once
#include <string>

// The text of a shader written for the engine itself, kept as a source file
// under BuiltinShaders/ and compiled into the library.
struct BuiltinShaderSource
{
    const char* fileName; // "Internal-ErrorShader.shader"
    const char* text;
    int size;
};

extern const BuiltinShaderSource kBuiltinShaderSources[];
extern const int kBuiltinShaderSourceCount;

// Null for a file name that is not one of them.
const BuiltinShaderSource* FindBuiltinShaderSource(const std::string& fileName);
// The text, or empty.
std::string GetBuiltinShaderText(const std::string& fileName);
