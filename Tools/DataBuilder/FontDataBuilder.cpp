/*
 * Fills the default resources with the built-in font and the shaders for text and GUI textures.
 * The font is built from a source file: its metrics are measured, its bytes embedded, and an empty
 * glyph texture and two materials are attached or stored beside it. Objects go in at fixed local
 * identifiers. Shaders and materials are made only when their classes can be produced, so a
 * smaller build still gets a font. Each shader text is assembled once and kept.
 */
#include "Tools/DataBuilder/FontDataBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Text/FontEngine.h"
#include "Tools/DataBuilder/ClassProduces.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TintedShaderText.h"

namespace
{
constexpr int kBuiltinFontLocalIdentifier = kBuiltinFontObjectLocalID;
// The metrics below are measured at this size, so it must stay the size given to the font.
constexpr int kBuiltinFontSize = 16;
constexpr int kGlyphTextureSize = 256;

// The first string stops inside the open pass, leaving the programs and closing braces to
// BuildTintedShaderText. Only alpha is sampled, since the glyph texture is Alpha8 and holds no
// colour.
const TintedShaderParts kFontShader = {
    R"shader(// Text: the vertex colour, its alpha times the glyph texture's coverage,
// blended over what is behind. Both faces draw and depth is neither tested
// nor written, so text shows over the scene it is drawn after.
Shader "Text/Font" {
  Properties {
    _MainTex ("Glyph Texture", 2D) = "white" { }
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "RenderType" = "Transparent" }
    Pass {
      Cull Off ZTest Always ZWrite Off Lighting Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
)shader",
    "",
    false,
    "tint = _glesColor; uv = _glesMultiTexCoord0.xy;",
    "lowp vec4 c = tint; c.a *= TEXTURE(_MainTex, uv).a; FRAG_COLOR = c;",
};

const TintedShaderParts kGUITextureShader = {
    R"shader(// GUI textures: the texture times twice the vertex colour, so that the
// default tint of 0.5 shows the texture as it is; blended by alpha over
// what is behind, without depth.
Shader "Hidden/Internal-GUITexture" {
  Properties {
    _MainTex ("Texture", 2D) = "white" { }
  }
  SubShader {
    Tags { "QUEUE" = "Overlay" }
    Pass {
      Cull Off ZTest Always ZWrite Off Lighting Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
)shader",
    "uniform highp vec4 _MainTex_ST;\n",
    false,
    "tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;",
    "lowp vec4 c = TEXTURE(_MainTex, uv) * tint; FRAG_COLOR = c + c;",
};
}

const std::string& GetFontShaderText()
{
    static const std::string text = BuildTintedShaderText(kFontShader);
    return text;
}

// Null means that the file could not be read or the font object not made. A missing texture,
// shader or material still returns the font, just without that part.
Font* AddBuiltinFontData(DataFolderBuilder& builder)
{
    std::vector<char> bytes;
    // Reading comes before any object is created, so a failure here leaves the builder as it was.
    if (!ReadFontFile(kBuiltinFontSourcePath, bytes))
    {
        ErrorString(std::string("The built-in font cannot be read from ") + kBuiltinFontSourcePath);
        return nullptr;
    }
    auto* font = dynamic_cast<Font*>(builder.CreateObjectAt(kDefaultResourcesFileName, Font::kClassID, kBuiltinFontLocalIdentifier));
    if (font == nullptr)
        return nullptr;
    font->Reset();
    font->SetName("Arial.ttf");
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontNames({"Arial"});
    font->SetFontSize(kBuiltinFontSize);
    float ascent = 0.0f, lineHeight = 0.0f;
    // Without the font engine the ascent is 0 and the line spacing keeps the value from Reset, as
    // a height of 0 is not applied below.
    if (InitializeFontEngine())
    {
        // The face is opened over `bytes`, which stays alive and unchanged until the face is
        // closed.
        FontFaceHandle face = OpenFontFaceFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
        ascent = GetFontFaceAscent(face, kBuiltinFontSize);
        lineHeight = GetFontFaceLineHeight(face, kBuiltinFontSize);
        CloseFontFace(face);
    }
    font->SetAscent(ascent);
    if (lineHeight > 0.0f)
        font->SetLineSpacing(lineHeight);
    // The whole font file is embedded, so glyphs can be rendered at run time without the source
    // file.
    font->SetFontData(bytes);

    // The glyph texture starts empty; the font renders into it at run time.
    if (auto* texture = dynamic_cast<Texture2D*>(builder.CreateObjectAt(kDefaultResourcesFileName, Texture2D::kClassID,
                                                                        kBuiltinFontTextureLocalID)))
    {
        texture->Reset();
        texture->SetName("Arial.ttf");
        // Alpha8 takes one byte per texel, so 256 x 256 is 65536 bytes. The fill needs both a
        // successful init and pixels in memory.
        if (texture->InitTexture(kGlyphTextureSize, kGlyphTextureSize, kTexFormatAlpha8, 0, 1) && texture->HasPixels())
            std::fill_n(texture->GetRawImageData(), size_t(kGlyphTextureSize) * kGlyphTextureSize, uint8_t(0));
        font->SetTexture(PPtr<Texture>(texture));
        if (Produces<Shader>() && Produces<Material>())
        {
            Shader* shader = AddShaderAsset(builder, kDefaultResourcesFileName, GetFontShaderText(), kBuiltinFontShaderLocalID);
            auto* material =
                dynamic_cast<Material*>(builder.CreateObjectAt(kDefaultResourcesFileName, Material::kClassID, kBuiltinFontMaterialLocalID));
            // Shader and material are made separately and either may be null, so both are checked
            // before use.
            if (shader != nullptr && material != nullptr)
            {
                material->Reset();
                material->SetName("Arial.ttf");
                material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
                // The shader is set before the texture, because it is what declares the "_MainTex"
                // property.
                material->SetShader(shader);
                SetBuiltMaterialTexture(*material, "_MainTex", *texture);
                font->SetMaterial(PPtr<Material>(material));
            }
            // "Font.mat": the same shader over the built-in font's glyph
            // texture, the start of a GUIText's own material.
            auto* fontMaterial =
                dynamic_cast<Material*>(builder.CreateObjectAt(kDefaultResourcesFileName, Material::kClassID, kBuiltinFontMatLocalID));
            // Checked on its own, so this material is still completed when the font's own one
            // could not be made. The font does not refer to it.
            if (shader != nullptr && fontMaterial != nullptr)
            {
                fontMaterial->Reset();
                fontMaterial->SetName("Font.mat");
                fontMaterial->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
                fontMaterial->SetShader(shader);
                SetBuiltMaterialTexture(*fontMaterial, "_MainTex", *texture);
            }
        }
    }
    return font;
}

const std::string& GetGUITextureShaderText()
{
    static const std::string text = BuildTintedShaderText(kGUITextureShader);
    return text;
}

void AddGUITextureShaderData(DataFolderBuilder& builder)
{
    // When shaders cannot be produced, nothing is added and nothing is reported.
    if (Produces<Shader>())
        AddShaderAsset(builder, kDefaultResourcesFileName, GetGUITextureShaderText(), kGUITextureShaderLocalID);
}
