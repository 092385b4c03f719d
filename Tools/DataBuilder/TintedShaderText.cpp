/*
 * Builds a complete shader text from the parts that set one shader apart. The same vertex and
 * fragment source is written twice, in the older "attribute"/"varying" dialect and in the
 * "in"/"out" dialect of version 300 es, and both copies go between the caller's head and a fixed
 * tail. The result depends on nothing but the parts given.
 */
#include "Tools/DataBuilder/TintedShaderText.h"

namespace
{
// The search resumes behind the inserted text, so a replacement that contains the searched string
// is not replaced again and the loop ends. The searched string must not be empty.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Programs(const TintedShaderParts& parts, bool gles3)
{
    const std::string attribute = gles3 ? "in" : "attribute";
    const std::string vertexOut = gles3 ? "out" : "varying";
    const std::string fragmentIn = gles3 ? "in" : "varying";
    std::string text = "#ifdef VERTEX\n";
    for (const char* name : {"_glesVertex", "_glesColor", "_glesMultiTexCoord0"})
        text += attribute + " vec4 " + name + ";\n";
    text += "uniform mat4 glstate_matrix_mvp;\n";
    text += parts.vertexUniforms;
    text += vertexOut + " lowp vec4 tint;\n" + vertexOut + " mediump vec2 uv;\n";
    if (parts.guiClip)
        text += vertexOut + " mediump vec2 clipUV;\n";
    text += std::string("void main() { ") + parts.vertexBody + " gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n";
    text += "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n";
    if (parts.guiClip)
        text += "uniform sampler2D _GUIClipTexture;\n";
    text += fragmentIn + " lowp vec4 tint;\n" + fragmentIn + " mediump vec2 uv;\n";
    if (parts.guiClip)
        text += fragmentIn + " mediump vec2 clipUV;\n";
    if (gles3)
        text += "out mediump vec4 _glesFragColor;\n";
    std::string fragment = parts.fragmentBody;
    ReplaceAll(fragment, "TEXTURE(", gles3 ? "texture(" : "texture2D(");
    ReplaceAll(fragment, "FRAG_COLOR", gles3 ? "_glesFragColor" : "gl_FragColor");
    text += "void main() { " + fragment + " }\n#endif\n";
    return text;
}
}

std::string BuildTintedShaderText(const TintedShaderParts& parts)
{
    // The head must leave its pass, subshader and shader blocks open, because the tail below
    // closes the program block and then those three.
    std::string text = parts.head;
    text += "      Program \"vp\" {\n        SubProgram \"gles \" { \"!!GLES\n";
    text += Programs(parts, false);
    text += "\" }\n        SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n";
    text += Programs(parts, true);
    text += "\" }\n      }\n    }\n  }\n  Fallback Off\n}\n";
    return text;
}
