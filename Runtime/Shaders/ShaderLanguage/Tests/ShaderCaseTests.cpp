/*
 * Parses one long shader text as written and again with the case of its keywords changed, and
 * requires the same result from both. ScrambleCase makes the second text while keeping quoted
 * strings and bracketed names as they are. Summary then flattens each tree into a string, so a
 * single comparison covers properties, render states, texture stages and programs. A field that
 * Summary does not print is not compared. The wholly lower and wholly upper texts go through a
 * weaker check, which asks only for a tree.
 */
#include <gtest/gtest.h>
#include <cctype>
#include <sstream>
#include "Runtime/Shaders/ShaderLanguage/Tests/ShaderLanguageTestSupport.h"

using namespace Prismcode;

namespace
{
// Nearly every keyword of the language, in every block that knows it.
const char* const kEveryKeyword = R"(
Shader "Case/All" {
  Properties {
    [PerRendererData] _Color ("Color", Color) = (1, 1, 1, 1)
    _Vec ("Vec", Vector) = (0, 0, 0, 0)
    _Num ("Num", Float) = 1
    _Int ("Int", Int) = 2
    _Ran ("Ran", Range (0, 2)) = 1
    _Tex ("Tex", 2D) = "white" { TexGen SphereMap }
    _T3 ("T3", 3D) = "" { TexGen ObjectLinear LightmapMode }
    _Cube ("Cube", Cube) = "" { TexGen EyeLinear Matrix [_M] }
    _Rect ("Rect", Rect) = "" { TexGen CubeNormal }
    _Any ("Any", Any) = "" { }
  }
  Category {
    Lighting On SeparateSpecular Off AlphaToMask False ZWrite True
    SubShader {
      Tags { "Queue" = "Geometry" }
      LOD 300
      Pass {
        Name "Main" GpuProgramID 3 Color (1, 1, 1, 1) Cull Back Offset 1, 1
        ZTest GEqual AlphaTest NotEqual 0.5 ColorMask RGBA Blend DstAlpha OneMinusDstAlpha, SrcColor OneMinusSrcColor
        BlendOp LogicalAnd, LogicalNand
        ColorMaterial AmbientAndDiffuse
        Material { Ambient (1, 1, 1, 1) Diffuse (1, 1, 1, 1) Specular (1, 1, 1, 1) Emission (1, 1, 1, 1) Shininess 0.5 }
        Fog { Mode Exp Color (1, 1, 1, 1) Density 1 Range 0, 1 }
        Stencil { Ref 1 ReadMask 1 WriteMask 1 Comp Equal Pass Keep Fail Zero ZFail Replace
                  CompFront Never PassFront IncrSat FailFront DecrSat ZFailFront Invert
                  CompBack Greater PassBack IncrWrap FailBack DecrWrap ZFailBack Keep }
        BindChannels { Bind "Vertex", Vertex Bind "Color", Color0 Bind "Normal", Normal Bind "TexCoord", TexCoord
                       Bind "TexCoord1", TexCoord7 Bind "Tangent", ATTR15 }
        Program "vp" {
          SubProgram "gles " {
            Keywords { "K1" }
            Bind "Vertex" Vertex
            Float 0 [_A] Vector 1 [_B] Vector 2 [_C] 3
            ScalarInt 3 [_D] VectorInt 4 [_E] 2 ScalarBool 5 [_F] VectorBool 6 [_G] 2
            ScalarHalf 7 [_H] VectorHalf 8 [_I] 2 ScalarShort 9 [_J] VectorShort 10 [_K] 2
            Matrix 0 [_L] MatrixHalf 4 [_N] 3 SetBuffer 0 [_O]
            ConstBuffer "CB" 16 BindCB "CB" 0
            SetTexture 0 [_P] 2D 0
            "program text"
          }
        }
        SetTexture [_Tex] { ConstantColor (1, 1, 1, 1) Matrix [_M] combine Texture * Primary Quad, Previous Alpha dot3rgba Constant Alpha }
        SetTexture [_Tex] { combine One - Texture lerp (Primary Alpha) Previous Double }
        SetTexture [_Tex] { combine Texture dot3 Primary }
      }
      Pass { ZTest Less Cull Front Blend One Zero BlendOp Add ColorMask R Fog { Mode Off } }
      Pass { ZTest LEqual AlphaTest Always 1 Blend Zero One BlendOp Sub ColorMask G Fog { Mode Linear } }
      Pass { ZTest Equal AlphaTest Never 1 BlendOp RevSub ColorMask B Fog { Mode Exp2 } Blend SrcAlphaSaturate OneMinusSrcAlpha }
      Pass { ZTest Greater BlendOp Min ColorMask A Fog { Mode Global } Blend SrcAlpha DstColor, OneMinusDstColor ConstantColor }
      Pass { BlendOp Max Blend OneMinusConstantColor ConstantAlpha, OneMinusConstantAlpha One ColorMaterial Emission }
      Pass { BlendOp LogicalClear, LogicalSet BlendOp LogicalCopy, LogicalCopyInverted BlendOp LogicalNoop, LogicalInvert }
      Pass { BlendOp LogicalOr, LogicalNor BlendOp LogicalXor, LogicalEquiv BlendOp LogicalAndReverse, LogicalAndInverted }
      Pass { BlendOp LogicalOrReverse, LogicalOrInverted ZTest Never ZTest NotEqual ZTest Always }
      GrabPass { Name "Grab" }
      UsePass "Other/PASS"
    }
  }
  CustomEditor "Editor"
  Dependency "Dep" = "Other"
  Fallback "Diffuse"
}
)";

// Letters outside strings and brackets, alternately raised and lowered.
std::string ScrambleCase(const std::string& text)
{
    std::string out = text;
    bool inString = false, inBracket = false;
    // The counter runs on through the whole text, not per word, and raises one counted letter in
    // three. "Shader" uses 0 to 5 and becomes "ShaDer"; "Properties" starts at 6 and becomes
    // "ProPerTieS". A keyword that occurs again can therefore get another pattern.
    int n = 0;
    for (char& c : out)
    {
        // The quote test comes first, and the bracket tests look at inString, so a bracket inside
        // a string does not open a name. Bracketed names must keep their letters because Summary
        // prints ids made from them, and strings because it prints names and program text.
        if (c == '"')
            inString = !inString;
        else if (!inString && c == '[')
            inBracket = true;
        else if (!inString && c == ']')
            inBracket = false;
        else if (!inString && !inBracket && std::isalpha(static_cast<unsigned char>(c)))
            c = char((n++ % 3 == 0) ? std::toupper(c) : std::tolower(c));
    }
    return out;
}

// Both halves are needed: a literal shows up in val, a reference such as [_Cull] in id. Printing
// val alone would let two different property references look equal.
std::string Value(const StateValue& v) { return std::to_string(v.val) + "/" + std::to_string(v.id) + " "; }

// Everything the parse produced that letter case must not change.
std::string Summary(const ParserShader& s)
{
    std::ostringstream o;
    o << s.name << "|" << s.fallbackName << "|" << s.customEditorName << "|" << s.dependencies.size() << "|";
    // The property's own name is left out on purpose of the comparison: _Color in a declaration
    // stands outside brackets, so ScrambleCase changes it. Of the value only the first component
    // is printed.
    for (const ParserProperty& p : s.properties)
        o << p.kind << "," << p.flags << "," << p.dimension << "," << p.texGen << "," << p.matrixName << "," << p.value[0] << ";";
    for (const ParserSubShader* sub : s.subShaders)
    {
        o << "\nsub " << sub->lod << " " << sub->tags.size();
        for (const ParserBasePass* base : sub->passes)
        {
            o << "\n pass " << base->kind << " ";
            // Only kind 0 is a ParserPass. The cast below is unchecked, so GrabPass and UsePass
            // entries must leave the loop here, with just their kind recorded.
            if (base->kind != 0)
                continue;
            const ParserPass& p = *static_cast<const ParserPass*>(base);
            const ParserShaderState& st = p.state;
            o << st.name << " " << st.gpuProgramID << " " << int(st.lighting) << int(st.separateSpecular) << " " << st.colorMaterial
              << " " << st.fogMode << " ";
            // Pointers keep the list short and avoid copying each value. A StateValue that is
            // added to the state takes part in the comparison only once it is listed here.
            for (const StateValue* v : {&st.zTest, &st.zWrite, &st.alphaTest, &st.alphaTestRef, &st.shininess, &st.cullMode,
                     &st.offsetFactor, &st.offsetUnits, &st.alphaToMask, &st.srcBlend, &st.dstBlend, &st.srcBlendAlpha,
                     &st.dstBlendAlpha, &st.blendOp, &st.blendOpAlpha, &st.colorMask, &st.stencilReadMask, &st.stencilWriteMask,
                     &st.stencilRef, &st.fogDensity, &st.stencil.comp, &st.stencil.pass, &st.stencil.fail, &st.stencil.zfail,
                     &st.stencilFront.comp, &st.stencilFront.pass, &st.stencilFront.fail, &st.stencilFront.zfail,
                     &st.stencilBack.comp, &st.stencilBack.pass, &st.stencilBack.fail, &st.stencilBack.zfail})
                o << Value(*v);
            // The array is indexed by target channel and holds the source bound to it, so printing
            // each slot in order also shows a binding that landed on the wrong target.
            for (int t = 0; t < kVertexCompCount; ++t)
                o << st.channels.sources[t] << ",";
            for (const ParserTextureStage& ts : p.stages)
                o << " stage " << ts.combColor << "/" << ts.combAlpha << "/" << int(ts.hasConstantColor);
            // A pass holds one program pointer per shader type, null where the text has no such
            // program. For parameters only the counts are printed, so a keyword that was dropped
            // shows up but a changed index does not.
            for (int k = 0; k < kShaderTypeCount; ++k)
                if (p.programs[k] != nullptr)
                    for (const ParserSubProgram* sp : p.programs[k]->subPrograms)
                        o << " prog " << k << " " << sp->programText << " " << sp->vectorParams.size() << " " << sp->matrixParams.size()
                          << " " << sp->textureParams.size() << " " << sp->constantBuffers.size() << " " << sp->keywords.GetBits();
        }
    }
    return o.str();
}
}

// The plain text has to parse without errors first, otherwise two equally broken trees could
// compare as equal. Pointers and sizes that later lines rely on use ASSERT, which ends the test;
// the others use EXPECT and let it go on.
TEST(ShaderCase, EveryKeywordParsesInAnyLetterCase)
{
    ParsedText plain(kEveryKeyword, kGfxRendererOpenGLES20);
    ASSERT_NE(plain.shader, nullptr) << ErrorsText(plain.errors);
    EXPECT_EQ(ErrorsText(plain.errors), "");
    ASSERT_EQ(plain.shader->subShaders.size(), 1u);
    // Nine Pass blocks, one GrabPass and one UsePass make 11. A pass added to the text must be
    // counted here as well.
    EXPECT_EQ(plain.shader->subShaders[0]->passes.size(), 11u);

    const std::string scrambled = ScrambleCase(kEveryKeyword);
    // Guards the comparison below: if the scrambling changed nothing, both summaries would match
    // without testing anything. One side is a std::string, so the contents are compared, not the
    // addresses.
    ASSERT_NE(scrambled, kEveryKeyword);
    ParsedText mixed(scrambled, kGfxRendererOpenGLES20);
    ASSERT_NE(mixed.shader, nullptr) << ErrorsText(mixed.errors);
    EXPECT_EQ(ErrorsText(mixed.errors), "");
    // Property names are identifiers, which keep their letters; compare the
    // rest.
    EXPECT_EQ(Summary(*mixed.shader), Summary(*plain.shader));

    // Both copies go through unsigned char below, since tolower and toupper are undefined for a
    // negative char value.
    std::string lower = kEveryKeyword, upper = kEveryKeyword;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Fully lower or upper case changes strings as well; it must still parse.
    EXPECT_NE(ParsedText(lower).shader, nullptr);
    EXPECT_NE(ParsedText(upper).shader, nullptr);
}
