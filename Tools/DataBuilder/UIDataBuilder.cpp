/*
 * Adds the canvas system's default image and text shaders to the default resources. Two constant
 * part lists share their render state and stencil properties through macros; they are expanded
 * into full texts on first request and kept for the life of the program. The storing function
 * writes each text under its fixed local identifier and lists the result in the shader index when
 * one exists.
 */
#include "Tools/DataBuilder/UIDataBuilder.h"

#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataBuilder/ClassProduces.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TintedShaderText.h"

namespace
{
// The depth test is left to the global the canvases set (always for
// overlays, less-or-equal in camera and world space); a material never
// declares it, so the global sheet answers.
#define TEVLO_UI_SHADER_STATE                                                                                 \
    "  SubShader {\n"                                                                                          \
    "    Tags { \"QUEUE\" = \"Transparent\" }\n"                                                               \
    "    Pass {\n"                                                                                             \
    "      Stencil { Ref [_Stencil] Comp [_StencilComp] Pass [_StencilOp] ReadMask [_StencilReadMask] WriteMask " \
    "[_StencilWriteMask] }\n"                                                                                  \
    "      Cull Off Lighting Off ZWrite Off ZTest [tevlo_GUIZTestMode] Fog { Mode Off }\n"                     \
    "      Blend SrcAlpha OneMinusSrcAlpha\n"                                                                  \
    "      ColorMask [_ColorMask]\n"

// These names must match the bracketed names in the state block above, since that is where the
// pass reads them. Both macros expand to adjacent string literals, which the language joins with
// the neighbouring text into one head. The masks default to 255, all eight bits of a stencil
// value.
#define TEVLO_UI_SHADER_STENCIL_PROPERTIES                                \
    "    _StencilComp (\"Stencil comparison\", Float) = 8\n"            \
    "    _Stencil (\"Stencil reference\", Float) = 0\n"                 \
    "    _StencilOp (\"Stencil operation\", Float) = 0\n"               \
    "    _StencilWriteMask (\"Stencil write mask\", Float) = 255\n"     \
    "    _StencilReadMask (\"Stencil read mask\", Float) = 255\n"       \
    "    _ColorMask (\"Colour mask\", Float) = 15\n"

// The texture coordinates are scaled by the xy of "_MainTex_ST" and then moved by its zw. With
// (0.5, 1, 0.5, 0) an input x of 0 becomes 0.5 and an input x of 1 becomes 1, the right half of
// the texture.
const TintedShaderParts kDefaultShader = {
    "// Canvas images: the texture times the vertex colour times \"_Color\".\n"
    "Shader \"UI/Default\" {\n"
    "  Properties {\n"
    "    _MainTex (\"Texture\", 2D) = \"white\" { }\n"
    "    _Color (\"Tint\", Color) = (1,1,1,1)\n" TEVLO_UI_SHADER_STENCIL_PROPERTIES "  }\n" TEVLO_UI_SHADER_STATE,
    "uniform lowp vec4 _Color;\n" "uniform highp vec4 _MainTex_ST;\n",
    false,
    "tint = _glesColor * _Color; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;",
    "FRAG_COLOR = TEXTURE(_MainTex, uv) * tint;",
};

// Only the glyph texture's alpha is read, and its colour has no effect. A tint alpha of 0.8 over a
// coverage of 0.5 gives 0.4.
const TintedShaderParts kDefaultFontShader = {
    "// Canvas text: the vertex colour times \"_Color\", with the glyph texture's\n"
    "// coverage as alpha.\n"
    "Shader \"UI/Default Font\" {\n"
    "  Properties {\n"
    "    _MainTex (\"Font texture\", 2D) = \"white\" { }\n"
    "    _Color (\"Tint\", Color) = (1,1,1,1)\n" TEVLO_UI_SHADER_STENCIL_PROPERTIES "  }\n" TEVLO_UI_SHADER_STATE,
    "uniform lowp vec4 _Color;\n",
    false,
    "tint = _glesColor * _Color; uv = _glesMultiTexCoord0.xy;",
    "lowp vec4 c = tint; c.a *= TEXTURE(_MainTex, uv).a; FRAG_COLOR = c;",
};

#undef TEVLO_UI_SHADER_STATE
#undef TEVLO_UI_SHADER_STENCIL_PROPERTIES

} // namespace

const std::string& GetUIDefaultShaderText()
{
    // A function-local static is built once, and the returned reference stays valid until the
    // program exits.
    static const std::string text = BuildTintedShaderText(kDefaultShader);
    return text;
}

const std::string& GetUIDefaultFontShaderText()
{
    static const std::string text = BuildTintedShaderText(kDefaultFontShader);
    return text;
}

// A shader that cannot be created is skipped, and the loop goes on to the next one.
void AddUIShaderData(DataFolderBuilder& builder)
{
    if (!Produces<Shader>())
        return;
    ScriptMapper* index = FindBuiltShaderIndex(builder);
    struct Row
    {
        // Holding a reference is sound here because both texts are statics that outlive the table;
        // a temporary string would not do.
        const std::string& text;
        int localID;
        const char* name;
    };
    const Row rows[] = {{GetUIDefaultShaderText(), kUIDefaultShaderLocalID, "UI/Default"},
                        {GetUIDefaultFontShaderText(), kUIDefaultFontShaderLocalID, "UI/Default Font"}};
    for (const Row& row : rows)
    {
        // The fixed identifier lets other data refer to the shader by number, so it must not
        // collide with another object of the same file.
        Shader* shader = AddShaderAsset(builder, kDefaultResourcesFileName, row.text, row.localID);
        if (shader != nullptr && index != nullptr)
            index->AddShader(shader->GetInstanceID(), row.name);
    }
}
