/*
 * Generates the source of the distance-field text shader as a string. One routine writes the GLSL
 * for a choice of language version and effects; another wraps its eight results in the shader's
 * properties and render state. The effects are chosen here in C++ when the text is made, so each
 * variant declares and computes just what it uses. The finished shader text is built on first use
 * and kept, while the text of a single program is made anew on each request.
 */
#include "Tools/DataBuilder/DistanceFieldShaderText.h"

namespace
{
// Both stages of one program; `in`, `out`, `tex` and `frag` differ between
// the ES 2.0 and the ES 3.0 form.
std::string Program(bool es3, bool underlay, bool glow)
{
    // ES 3.0 replaced attribute and varying with in and out, so a varying is an output in the
    // vertex stage and an input in the fragment stage.
    const std::string attr = es3 ? "in" : "attribute";
    const std::string vout = es3 ? "out" : "varying";
    const std::string fin = es3 ? "in" : "varying";
    const std::string tex = es3 ? "texture" : "texture2D";
    const std::string frag = es3 ? "_glesFragColor" : "gl_FragColor";
    std::string s;
    // The GLSL below does not test these macros; the C++ flags select the code.
    if (underlay)
        s += "#define UNDERLAY_ON 1\n";
    if (glow)
        s += "#define GLOW_ON 1\n";
    // Both stages share one string, and whoever compiles it defines VERTEX or FRAGMENT to pick
    // one.
    s += "#ifdef VERTEX\n";
    s += attr + " vec4 _glesVertex;\n" + attr + " vec4 _glesColor;\n" + attr + " vec4 _glesMultiTexCoord0;\n" + attr +
         " vec4 _glesMultiTexCoord1;\n";
    s += "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _ScreenParams;\n";
    s += vout + " lowp vec4 tint;\n" + vout + " mediump vec2 uv;\n" + vout + " mediump float sharpness;\n";
    // Screen pixels per atlas texel: the glyph's scale (mesh units per
    // texel) times the pixels per mesh unit at this vertex.
    // The text mesh's vertex alpha carries seven bits of alpha and, in its
    // top bit, the bold flag.
    s += "uniform mediump float _WeightNormal;\nuniform mediump float _WeightBold;\n";
    s += vout + " mediump float weight;\n";
    // An alpha byte of 200 is bold with alpha 72 / 127, about 0.57; 127 is opaque regular and 255
    // opaque bold. Rounding before the comparison keeps a value just under a whole number from
    // losing the flag. For sharpness, a matrix entry of 0.002, a height of 1000 and w of 1 give 1
    // pixel per unit, so a glyph scale of 2 gives 2 pixels per texel. The lower limit of 0.01
    // keeps the fragment stage's 1 / sharpness finite.
    s += "void main() { tint = _glesColor; uv = _glesMultiTexCoord0.xy;\n"
         "  float packedAlpha = floor(_glesColor.a * 255.0 + 0.5);\n"
         "  float bold = packedAlpha >= 128.0 ? 1.0 : 0.0;\n"
         "  tint.a = min((packedAlpha - bold * 128.0) / 127.0, 1.0);\n"
         "  weight = mix(_WeightNormal, _WeightBold, bold) * 0.25;\n"
         "  vec4 clip = glstate_matrix_mvp * _glesVertex;\n"
         "  float perUnit = abs(glstate_matrix_mvp[1][1]) * _ScreenParams.y * 0.5 / max(abs(clip.w), 1e-6);\n"
         "  sharpness = _glesMultiTexCoord1.y > 0.0 ? max(_glesMultiTexCoord1.y * perUnit, 0.01) : 1.0;\n"
         "  gl_Position = clip; }\n";
    s += "#endif\n#ifdef FRAGMENT\n";
    s += "uniform sampler2D _MainTex;\n"
         "uniform lowp vec4 _FaceColor;\n"
         "uniform lowp vec4 _OutlineColor;\n"
         "uniform mediump float _FaceDilate;\n"
         "uniform mediump float _OutlineWidth;\n"
         "uniform mediump float _OutlineSoftness;\n"
         "uniform mediump float _GradientScale;\n"
         "uniform mediump float _ScaleRatioA;\n";
    if (underlay)
        s += "uniform lowp vec4 _UnderlayColor;\n"
             "uniform mediump float _UnderlayOffsetX;\n"
             "uniform mediump float _UnderlayOffsetY;\n"
             "uniform mediump float _UnderlayDilate;\n"
             "uniform mediump float _UnderlaySoftness;\n"
             "uniform mediump float _ScaleRatioC;\n"
             "uniform mediump float _TextureWidth;\n"
             "uniform mediump float _TextureHeight;\n";
    if (glow)
        s += "uniform lowp vec4 _GlowColor;\n"
             "uniform mediump float _GlowOffset;\n"
             "uniform mediump float _GlowOuter;\n"
             "uniform mediump float _GlowPower;\n"
             "uniform mediump float _ScaleRatioB;\n";
    // These must match the vertex stage's outputs in name and type, or the program does not link.
    s += fin + " lowp vec4 tint;\n" + fin + " mediump vec2 uv;\n" + fin + " mediump float sharpness;\n" + fin + " mediump float weight;\n";
    // ES 3.0 has no gl_FragColor, so the output has to be declared.
    if (es3)
        s += "out mediump vec4 _glesFragColor;\n";
    // Coverage of the region inside `edge` texels beyond the outline, with
    // `soft` texels of extra blur.
    s += "mediump float Cover(mediump float inside, mediump float edge, mediump float soft) {\n"
         "  mediump float w = 1.0 / sharpness + soft;\n"
         "  return clamp((inside + edge) / w + 0.5, 0.0, 1.0); }\n";
    // Undoes EncodeDistance with the sign turned, so `inside` is positive within the glyph: at a
    // scale of 6, a sample of 0.75 means 3 texels in. _GradientScale must therefore equal the
    // font's gradientScale. The outline straddles the dilated edge: a width of 0.5 at that scale
    // is 3 texels, 1.5 to each side. With no outline, the mix factor is 1, so the line colour does
    // not tint the soft edge.
    s += "void main() {\n"
         "  mediump float g = max(_GradientScale, 0.0001);\n"
         "  mediump float inside = (" + tex + "(_MainTex, uv).a - 0.5) * 2.0 * g;\n"
         "  mediump float dilate = (_FaceDilate + weight) * _ScaleRatioA * g;\n"
         "  mediump float outline = _OutlineWidth * _ScaleRatioA * g;\n"
         "  mediump float soft = _OutlineSoftness * _ScaleRatioA * g;\n"
         "  lowp vec4 face = _FaceColor * tint;\n"
         "  lowp vec4 line = _OutlineColor;\n"
         "  line.a *= tint.a;\n"
         "  mediump float faceCover = Cover(inside, dilate - outline * 0.5, soft);\n"
         "  mediump float lineCover = Cover(inside, dilate + outline * 0.5, soft);\n"
         "  lowp vec4 c = mix(line, face, outline > 0.0 ? faceCover : 1.0);\n"
         "  c.a *= outline > 0.0 ? lineCover : faceCover;\n";
    // The glow falls from 1 at the undilated outline to 0 at glowReach texels outside, curved by
    // the power: at 0.75, the halfway point gives 0.5 to the 1.75, about 0.3. It goes behind the
    // face, so a face alpha of 0.25 with a glow of 0.4 gives 0.25 + 0.4 * 0.75 = 0.55.
    if (glow)
        s += "  mediump float glowReach = (_GlowOffset + _GlowOuter) * _ScaleRatioB * g;\n"
             "  mediump float glow = clamp((inside + glowReach) / max(glowReach, 0.0001), 0.0, 1.0);\n"
             "  glow = pow(glow, max(_GlowPower, 0.0001) + 1.0) * _GlowColor.a * tint.a;\n"
             "  c.rgb = mix(_GlowColor.rgb, c.rgb, c.a);\n"
             "  c.a = c.a + glow * (1.0 - c.a);\n";
    // Offsets are fractions of the gradient scale: 0.5 at a scale of 6 is 3 texels, or 3 / 512 in
    // texture coordinates. This step comes last because it lies behind the face and glow together,
    // filling only the alpha they leave. The colour is divided by the joint alpha because the
    // pass's blend multiplies by alpha again.
    if (underlay)
        s += "  mediump vec2 shift = vec2(_UnderlayOffsetX / max(_TextureWidth, 1.0), _UnderlayOffsetY / max(_TextureHeight, 1.0)) * _ScaleRatioC * g;\n"
             "  mediump float under = (" + tex + "(_MainTex, uv - shift).a - 0.5) * 2.0 * g;\n"
             "  mediump float underCover = Cover(under, dilate + _UnderlayDilate * _ScaleRatioC * g, _UnderlaySoftness * _ScaleRatioC * g);\n"
             "  lowp float ua = _UnderlayColor.a * tint.a * underCover * (1.0 - c.a);\n"
             "  c.rgb = (c.rgb * c.a + _UnderlayColor.rgb * ua) / max(c.a + ua, 0.0001);\n"
             "  c.a = c.a + ua;\n";
    s += "  " + frag + " = c;\n}\n#endif\n";
    return s;
}

} // namespace

std::string GetDistanceFieldProgramText(bool es3, bool underlay, bool glow) { return Program(es3, underlay, glow); }

namespace
{
std::string Build()
{
    // This part ends inside the open Program block, which the text appended after the loop closes
    // along with the pass, subshader and shader.
    std::string s = R"shader(// Distance-field text: the face and its outline from the atlas's signed
// distances, with an optional underlay and glow; blended over what is
// behind, both faces drawn, depth tested as the material says.
Shader "Glyphwell/Distance Field" {
  Properties {
    _FaceColor ("Face Color", Color) = (1,1,1,1)
    _FaceDilate ("Face Dilate", Range(-1,1)) = 0
    _OutlineColor ("Outline Color", Color) = (0,0,0,1)
    _OutlineWidth ("Outline Thickness", Range(0,1)) = 0
    _OutlineSoftness ("Outline Softness", Range(0,1)) = 0
    _UnderlayColor ("Underlay Color", Color) = (0,0,0,0.5)
    _UnderlayOffsetX ("Underlay Offset X", Range(-1,1)) = 0
    _UnderlayOffsetY ("Underlay Offset Y", Range(-1,1)) = 0
    _UnderlayDilate ("Underlay Dilate", Range(-1,1)) = 0
    _UnderlaySoftness ("Underlay Softness", Range(0,1)) = 0
    _GlowColor ("Glow Color", Color) = (0,1,0,0.5)
    _GlowOffset ("Glow Offset", Range(-1,1)) = 0
    _GlowInner ("Glow Inner", Range(0,1)) = 0.05
    _GlowOuter ("Glow Outer", Range(0,1)) = 0.05
    _GlowPower ("Glow Power", Range(1,0)) = 0.75
    _WeightNormal ("Weight Normal", Float) = 0
    _WeightBold ("Weight Bold", Float) = 0.5
    _ShaderFlags ("Flags", Float) = 0
    _ScaleRatioA ("Scale Ratio A", Float) = 1
    _ScaleRatioB ("Scale Ratio B", Float) = 1
    _ScaleRatioC ("Scale Ratio C", Float) = 1
    _MainTex ("Font Atlas", 2D) = "white" { }
    _TextureWidth ("Texture Width", Float) = 512
    _TextureHeight ("Texture Height", Float) = 512
    _GradientScale ("Gradient Scale", Float) = 5
    _ScaleX ("Scale X", Float) = 1
    _ScaleY ("Scale Y", Float) = 1
    _PerspectiveFilter ("Perspective Correction", Range(0,1)) = 0.875
    _VertexOffsetX ("Vertex OffsetX", Float) = 0
    _VertexOffsetY ("Vertex OffsetY", Float) = 0
    _MaskCoord ("Mask Coords", Vector) = (0,0,100000,100000)
    _MaskSoftnessX ("Mask SoftnessX", Float) = 0
    _MaskSoftnessY ("Mask SoftnessY", Float) = 0
    _ZTestMode ("ZTestMode", Float) = 4
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" "IGNOREPROJECTOR" = "True" "RenderType" = "Transparent" }
    Pass {
      Cull Off ZWrite Off Lighting Off Fog { Mode Off }
      ZTest [_ZTestMode]
      Blend SrcAlpha OneMinusSrcAlpha
      Program "vp" {
)shader";
    for (int variant = 0; variant < 4; ++variant)
    {
        // Bit 0 is the underlay and bit 1 the glow, so variants 0 to 3 are neither, underlay, glow
        // and both.
        const bool underlay = (variant & 1) != 0, glow = (variant & 2) != 0;
        std::string keywords;
        if (underlay)
            keywords += " \"UNDERLAY_ON\"";
        if (glow)
            keywords += " \"GLOW_ON\"";
        for (bool es3 : {false, true})
        {
            s += es3 ? "        SubProgram \"gles3 \" {" : "        SubProgram \"gles \" {";
            // The variant with neither effect gets no Keywords block.
            if (!keywords.empty())
                s += " Keywords {" + keywords + " }";
            // GLSL wants #version before anything else, so it follows the marker directly and the
            // program's defines come after it. The program sits inside a quoted string, so its
            // text must not contain a double quote.
            s += es3 ? " \"!!GLES3#version 300 es\n" : " \"!!GLES\n";
            s += Program(es3, underlay, glow);
            s += "\" }\n";
        }
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}
} // namespace

const std::string& GetDistanceFieldShaderText()
{
    // Built once, on the first call; the returned reference stays valid until the program's static
    // objects are destroyed.
    static const std::string text = Build();
    return text;
}
