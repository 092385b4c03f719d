#include "Libraries/Glyphwell/TextRecords.h"
#include <string>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "ScriptApi/Core/TevloString.h"

namespace Glyx
{
namespace
{
std::string F2(float v)
{
    std::string out;
    TevloEngine::FormatValue(TevloEngine::FormatArg::Single(v), "f2", out);
    return out;
}
} // namespace

ScriptString* ExtentsText(TevloEngine::Vector2 min, TevloEngine::Vector2 max)
{
    const std::string text = "Min (" + F2(min.x) + ", " + F2(min.y) + ")   Max (" + F2(max.x) + ", " + F2(max.y) + ")";
    ScriptString* s = ScriptStringNew(text.c_str());
    if (s == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the string could not be made");
    return s;
}

void Extents::Construct(TevloEngine::Vector2 minimum, TevloEngine::Vector2 maximum)
{
    min = minimum;
    max = maximum;
}
ScriptString* Extents::ToString() { return ExtentsText(min, max); }

void Mesh_Extents::Construct(TevloEngine::Vector2 minimum, TevloEngine::Vector2 maximum)
{
    min = minimum;
    max = maximum;
}
ScriptString* Mesh_Extents::ToString() { return ExtentsText(min, max); }

void RegisterTextRecordClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    const uint32_t virt = kScriptMethodPublic | kScriptMethodVirtual;
    ScriptClassBuilder<Extents>(image, "Glyx", "Extents", corlib.valueTypeClass)
        .Field("min", &Extents::min)
        .Field("max", &Extents::max)
        .Method<&Extents::Construct>(".ctor")
        .Method<&Extents::ToString>("ToString", virt);
    ScriptClassBuilder<Mesh_Extents>(image, "Glyx", "Mesh_Extents", corlib.valueTypeClass)
        .Field("min", &Mesh_Extents::min)
        .Field("max", &Mesh_Extents::max)
        .Method<&Mesh_Extents::Construct>(".ctor")
        .Method<&Mesh_Extents::ToString>("ToString", virt);
    ScriptClassBuilder<LineInfo>(image, "Glyx", "LineInfo", corlib.valueTypeClass)
        .Field("characterCount", &LineInfo::characterCount)
        .Field("spaceCount", &LineInfo::spaceCount)
        .Field("wordCount", &LineInfo::wordCount)
        .Field("firstCharacterIndex", &LineInfo::firstCharacterIndex)
        .Field("lastCharacterIndex", &LineInfo::lastCharacterIndex)
        .Field("lineLength", &LineInfo::lineLength)
        .Field("lineExtents", &LineInfo::lineExtents);
    ScriptClassBuilder<Glyx_CharacterInfo>(image, "Glyx", "Glyx_CharacterInfo", corlib.valueTypeClass)
        .Field("character", &Glyx_CharacterInfo::character)
        .Field("lineNumber", &Glyx_CharacterInfo::lineNumber)
        .Field("charNumber", &Glyx_CharacterInfo::charNumber)
        .Field("index", &Glyx_CharacterInfo::index)
        .Field("vertexIndex", &Glyx_CharacterInfo::vertexIndex)
        .Field("bottomLeft", &Glyx_CharacterInfo::bottomLeft)
        .Field("topRight", &Glyx_CharacterInfo::topRight)
        .Field("topLine", &Glyx_CharacterInfo::topLine)
        .Field("baseLine", &Glyx_CharacterInfo::baseLine)
        .Field("bottomLine", &Glyx_CharacterInfo::bottomLine)
        .Field("aspectRatio", &Glyx_CharacterInfo::aspectRatio)
        .Field("scale", &Glyx_CharacterInfo::scale)
        .Field("color", &Glyx_CharacterInfo::color)
        .Field("style", &Glyx_CharacterInfo::style)
        .Field("isVisible", &Glyx_CharacterInfo::isVisible);
    ScriptClassBuilder<Glyx_MeshInfo>(image, "Glyx", "Glyx_MeshInfo", corlib.valueTypeClass)
        .Field("vertices", &Glyx_MeshInfo::vertices)
        .Field("uv0s", &Glyx_MeshInfo::uv0s)
        .Field("uv2s", &Glyx_MeshInfo::uv2s)
        .Field("vertexColors", &Glyx_MeshInfo::vertexColors)
        .Field("normals", &Glyx_MeshInfo::normals)
        .Field("tangents", &Glyx_MeshInfo::tangents);
    ScriptClassBuilder<WordWrapState>(image, "Glyx", "WordWrapState", corlib.valueTypeClass)
        .Field("previous_WordBreak", &WordWrapState::previous_WordBreak)
        .Field("total_CharacterCount", &WordWrapState::total_CharacterCount)
        .Field("visible_CharacterCount", &WordWrapState::visible_CharacterCount)
        .Field("maxLineLength", &WordWrapState::maxLineLength)
        .Field("wordCount", &WordWrapState::wordCount)
        .Field("fontStyle", &WordWrapState::fontStyle)
        .Field("fontScale", &WordWrapState::fontScale)
        .Field("xAdvance", &WordWrapState::xAdvance)
        .Field("baselineOffset", &WordWrapState::baselineOffset)
        .Field("lineInfo", &WordWrapState::lineInfo)
        .Field("vertexColor", &WordWrapState::vertexColor)
        .Field("meshExtents", &WordWrapState::meshExtents);
    ScriptClassBuilder<Glyx_TextMetrics>(image, "Glyx", "Glyx_TextMetrics", corlib.valueTypeClass)
        .Field("characterCount", &Glyx_TextMetrics::characterCount)
        .Field("wordCount", &Glyx_TextMetrics::wordCount)
        .Field("spaceCount", &Glyx_TextMetrics::spaceCount)
        .Field("lineCount", &Glyx_TextMetrics::lineCount)
        .Field("textRect", &Glyx_TextMetrics::textRect);
    ScriptClassBuilder<TextInfo>(image, "Glyx", "TextInfo", corlib.objectClass)
        .Field("characterCount", &TextInfo::characterCount)
        .Field("spaceCount", &TextInfo::spaceCount)
        .Field("wordCount", &TextInfo::wordCount)
        .Field("lineCount", &TextInfo::lineCount)
        .Field("characterInfo", &TextInfo::characterInfo)
        .Field("lineInfo", &TextInfo::lineInfo)
        .Field("meshInfo", &TextInfo::meshInfo);
}
} // namespace Glyx
