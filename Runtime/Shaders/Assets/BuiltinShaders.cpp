/*
 * Finds shader text compiled into the library by an exact, case-sensitive match on its file name,
 * and copies it out by the stored size instead of stopping at a terminator.
 */
#include "Runtime/Shaders/Assets/BuiltinShaders.h"

const BuiltinShaderSource* FindBuiltinShaderSource(const std::string& fileName)
{
    for (int i = 0; i < kBuiltinShaderSourceCount; ++i)
        if (fileName == kBuiltinShaderSources[i].fileName)
            return &kBuiltinShaderSources[i];
    return nullptr;
}

std::string GetBuiltinShaderText(const std::string& fileName)
{
    const BuiltinShaderSource* source = FindBuiltinShaderSource(fileName);
    return source != nullptr ? std::string(source->text, size_t(source->size)) : std::string();
}
