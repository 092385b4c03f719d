/*
 * Adds fog to a vertex and fragment shader pair by searching and editing their GLSL text, without
 * parsing the language. PatchShaderFogGLES adds matching declarations to both texts, computes the
 * fog factor after the first gl_Position statement, and sends the fragment output through a
 * temporary so that fog can be applied at the end of main. Names and types declared for one stage
 * must match those of the other, or the program does not link. HasRoomForFogVaryings is not called
 * by the patch, so a caller has to ask it beforehand.
 */
#include "Runtime/GfxDevice/GLSLFogPatching.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// A fixed set is tested instead of isspace, whose answer depends on the locale and which is
// undefined for negative char values.
bool IsGLSLSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

// A start at or past the end comes back unchanged, so callers can pass lineEnd + 1 without a
// check.
size_t SkipSpace(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsGLSLSpace(text[pos]))
        ++pos;
    return pos;
}

// Tried in this order, and the first name found wins. None is a substring of another, so a match
// is not a piece of a different entry.
const char* const kFragmentOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};

// The colour uniform is declared in the stage that reads it: here for the per-vertex form, in the
// fragment text for the other.
std::string VertexDeclarations(bool perVertex, bool newStyle)
{
    const char* out = newStyle ? "out" : "varying";
    std::string d = "uniform highp vec4 _tevlo_FogParams;\n";
    if (perVertex)
    {
        d += "uniform lowp vec4 _tevlo_FogColor;\n";
        d += std::string(out) + " lowp vec4 _tevlo_FogColorPreMul;\n";
        d += std::string(out) + " lowp vec4 _tevlo_FogVar;\n";
    }
    else
    {
        d += std::string(out) + " lowp float _tevlo_FogVar;\n";
    }
    return d;
}

std::string FragmentDeclarations(bool perVertex, bool newStyle)
{
    const char* in = newStyle ? "in" : "varying";
    if (perVertex)
        return std::string(in) + " lowp vec4 _tevlo_FogColorPreMul;\n" + in + " lowp vec4 _tevlo_FogVar;\n";
    return std::string("uniform lowp vec4 _tevlo_FogColor;\n") + in + " lowp float _tevlo_FogVar;\n";
}

// The factor is 1 without fog and 0 in full fog, with clip-space z as the distance.
std::string VertexFogCode(GfxFogMode mode, bool perVertex)
{
    std::string code;
    std::string factor;
    switch (mode)
    {
    // With z = -0.01 and w = 1 in the parameters, a position z of 25 gives 0.75, while 150 gives
    // -0.5 and is clamped to 0.
    case kFogLinear: factor = "clamp (_tevlo_FogParams.z * gl_Position.z + _tevlo_FogParams.w, 0.0, 1.0)"; break;
    case kFogExp:
        code += "  float _patchFog = _tevlo_FogParams.y * gl_Position.z;\n";
        factor = "clamp (exp2(-_patchFog), 0.0, 1.0)";
        break;
    case kFogExp2:
        code += "  float _patchFog = _tevlo_FogParams.x * gl_Position.z;\n";
        // Squared before the sign is applied: a product of 2 gives exp2(-4) = 0.0625 here, against
        // 0.25 in exp mode.
        code += "  _patchFog = _patchFog * _patchFog;\n";
        factor = "clamp (exp2(-_patchFog), 0.0, 1.0)";
        break;
    default: return std::string();
    }
    if (perVertex)
    {
        // Alpha 1 keeps the fragment's own alpha through the multiply and makes the alpha added by
        // the next varying 0.
        code += "  _tevlo_FogVar = vec4(" + factor + "); _tevlo_FogVar.a = 1.0;\n";
        code += "  _tevlo_FogColorPreMul = _tevlo_FogColor * (vec4(1.0)-_tevlo_FogVar);\n";
    }
    else
    {
        code += "  _tevlo_FogVar = " + factor + ";\n";
    }
    return code;
}
}

bool HasRoomForFogVaryings(const std::string& vertexText, int maxVaryingVectors)
{
    int count = 0;
    for (size_t pos = vertexText.find("varying "); pos != std::string::npos; pos = vertexText.find("varying ", pos + 8))
        ++count;
    // The 2 stands for the two vec4 varyings of the per-vertex form: six declarations pass with a
    // limit of 8 and fail with 7.
    return maxVaryingVectors >= count + 2;
}

bool HasRoomForFogVaryings(const std::string& vertexText)
{
    return HasRoomForFogVaryings(vertexText, gGraphicsCaps.varyingVectorLimit);
}

int GetGLSLVersion(const std::string& text, size_t start)
{
    size_t pos = SkipSpace(text, start);
    if (pos >= text.size() || text[pos] != '#')
        return 0;
    pos = SkipSpace(text, pos + 1);
    // The '#' was at a valid index, so pos is at most text.size() here; compare would throw for a
    // larger one.
    if (text.compare(pos, 7, "version") != 0)
        return 0;
    pos = SkipSpace(text, pos + 7);
    // The number is shader text: a huge one saturates rather than overflowing.
    errno = 0;
    const long value = std::strtol(text.c_str() + std::min(pos, text.size()), nullptr, 10);
    // Where long has 32 bits this is never true, and the LONG_MAX that strtol saturates to is the
    // same number.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < 0)
        return 0;
    return int(value);
}

size_t FindDeclarationInsertPoint(const std::string& text, size_t start)
{
    size_t pos = SkipSpace(text, start);
    while (pos < text.size() && text[pos] == '#')
    {
        // A directive is skipped as a whole line, since #version has to stay ahead of the
        // declarations. If the last one has no line break, the insert point is the end of the
        // text.
        const size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string::npos)
            return text.size();
        pos = SkipSpace(text, lineEnd + 1);
    }
    return pos;
}

bool FindStatementEnd(const std::string& text, size_t& position)
{
    const size_t semicolon = text.find(';', position);
    if (semicolon == std::string::npos)
    {
        position = text.size();
        return false;
    }
    position = semicolon + 1;
    while (position < text.size() && (text[position] == '\n' || text[position] == '\r'))
        ++position;
    // A semicolon that ends the text gives false although position has moved, because no closing
    // brace can follow it.
    return position < text.size();
}

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement, size_t start)
{
    // An empty search text would match at every position and the loop would not end.
    if (search.empty())
        return;
    for (size_t pos = text.find(search, start); pos != std::string::npos; pos = text.find(search, pos + replacement.size()))
        text.replace(pos, search.size(), replacement);
}

bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool& outEndsWithIndexZero)
{
    // The length test comes first so that name + length - 3 cannot point before the name.
    outEndsWithIndexZero = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    return outEndsWithIndexZero || arraySize > 1;
}

bool PatchShaderFogGLES(std::string& vertexText, std::string& fragmentText, GfxFogMode fogMode, bool perVertex)
{
    // Both texts are patched in copies and replaced only when everything the
    // patch needs was found, so a failed patch leaves the program as it was.
    std::string vs = vertexText;
    std::string fs = fragmentText;
    const size_t vertexInsert = FindDeclarationInsertPoint(vs, 0);
    const size_t fragmentInsert = FindDeclarationInsertPoint(fs, 0);
    // Versions from 150 up, 300 included, use in and out; 100, 120 or no #version line use
    // varying. One text decides for both, so the pair needs to share a style.
    const bool newStyle = GetGLSLVersion(perVertex ? vs : fs, 0) > 149;

    // Inserted before the searches below, so the positions they find already count the added text.
    vs.insert(vertexInsert, VertexDeclarations(perVertex, newStyle));
    fs.insert(fragmentInsert, FragmentDeclarations(perVertex, newStyle));

    size_t position = vs.find("gl_Position");
    if (position == std::string::npos || !FindStatementEnd(vs, position))
        return false;
    // The fog code reads gl_Position and therefore has to follow the statement that writes it.
    vs.insert(position, VertexFogCode(fogMode, perVertex));

    const char* output = nullptr;
    for (const char* candidate : kFragmentOutputs)
        if (fs.find(candidate) != std::string::npos)
        {
            output = candidate;
            break;
        }
    if (output == nullptr)
        return false;

    const size_t mainPos = fs.find("main");
    if (mainPos == std::string::npos)
        return false;
    const size_t brace = fs.find('{', mainPos + 4);
    if (brace == std::string::npos)
        return false;
    fs.insert(brace + 1, "\nlowp vec4 _patchFragColor;\n");
    // Starting behind the brace leaves a declaration of the output above main under its own name.
    ReplaceAll(fs, output, "_patchFragColor", brace + 1);

    // The last brace of the text is taken as the end of main, so main has to be the last block.
    const size_t lastBrace = fs.rfind('}');
    if (lastBrace == std::string::npos || lastBrace <= brace)
        return false;
    // Goes in front of the white space before the closing brace; when a token
    // ends right at the brace ("x;}") it goes directly before the brace so
    // that no statement is split.
    const size_t at = lastBrace > 0 && IsGLSLSpace(fs[lastBrace - 1]) ? lastBrace - 1 : lastBrace;
    // Both forms blend alike: colour 0.8, fog colour 0.4 and factor 0.75 give 0.8 * 0.75 + 0.4 *
    // 0.25 = 0.7.
    if (perVertex)
        fs.insert(at, std::string("\n  ") + output + " = _patchFragColor * _tevlo_FogVar + _tevlo_FogColorPreMul;\n");
    else
        fs.insert(at, std::string("\n  _patchFragColor.rgb = mix (_tevlo_FogColor.rgb, _patchFragColor.rgb, _tevlo_FogVar); ") + output +
                " = _patchFragColor;\n");

    vertexText.swap(vs);
    fragmentText.swap(fs);
    return true;
}
