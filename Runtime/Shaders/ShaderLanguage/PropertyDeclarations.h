#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Shaders/ParserObjects.h"

namespace Prismcode
{
// The defaults a texture declaration carries, from its options block.
struct ParserTextureDefaults
{
    std::string matrixName;
    std::string textureName;
    int32_t dimension = kTexDimAny;
    int32_t texGen = 0;
};

// Each appends one declaration to the parsed shader's list, in declaration
// order; a name declared twice gives two records.
void AddParserProperty(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, float value);
void AddParserPropertyVector(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, int32_t kind, const float value[4]);
void AddParserPropertyRange(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, float value, float minimum, float maximum);
void AddParserPropertyTexture(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, const ParserTextureDefaults& defaults);
}
