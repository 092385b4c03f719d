/*
 * Builds one record per declared shader property and appends it to the caller's list. The four
 * functions differ in the kind they set and the fields they fill; other fields keep what the
 * ParserProperty constructor gave them. Values are stored as passed in.
 */
#include "Runtime/Shaders/ShaderLanguage/PropertyDeclarations.h"

namespace Prismcode
{
void AddParserProperty(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, float value)
{
    ParserProperty p(name, description, kParserPropertyFloat, attributes);
    p.value[0] = value;
    list.push_back(std::move(p));
}

void AddParserPropertyVector(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, int32_t kind, const float value[4])
{
    // The caller picks the kind, so different four-component kinds can share this function.
    ParserProperty p(name, description, kind, attributes);
    for (int i = 0; i < 4; ++i)
        p.value[i] = value[i];
    list.push_back(std::move(p));
}

void AddParserPropertyRange(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, float value, float minimum, float maximum)
{
    ParserProperty p(name, description, kParserPropertyRange, attributes);
    // The default comes first, then the limits: 0.5 in a range from 0 to 1 is stored as 0.5, 0, 1.
    p.value[0] = value;
    p.value[1] = minimum;
    p.value[2] = maximum;
    list.push_back(std::move(p));
}

void AddParserPropertyTexture(std::vector<ParserProperty>& list, const std::string& name, const std::string& description,
    const std::vector<std::string>& attributes, const ParserTextureDefaults& defaults)
{
    ParserProperty p(name, description, kParserPropertyTexture, attributes);
    // A texture's default is a name, so the numeric value is not written here.
    p.matrixName = defaults.matrixName;
    p.defaultTextureName = defaults.textureName;
    p.dimension = defaults.dimension;
    p.texGen = defaults.texGen;
    list.push_back(std::move(p));
}
}
