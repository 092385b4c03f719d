/*
 * Generates shader source as text for terrain splatting and terrain details, then stores the
 * shaders and lists them by name. The program builders write one string holding both the vertex
 * and the fragment stage, once in the GLSL ES 1.00 dialect and once in 3.00, and the text
 * functions wrap the two in a shader with properties, tags and pass state. AddTerrainShaderData
 * turns the texts into assets in an order that lets the first pass refer to the additional pass.
 * The names written in the texts, the names in the index and the order of the render modes have to
 * stay in step.
 */
#include "Tools/DataBuilder/TerrainShaderText.h"
#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataBuilder/ClassProduces.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

namespace
{
// Both dialects share one body; only the keywords differ. ES 1.00 uses attribute, varying and
// texture2D, while ES 3.00 uses in, out and texture. The stages are separated by VERTEX and
// FRAGMENT guards, so every varying is declared twice and both declarations have to match in name
// and type.
std::string Programs(bool gles3)
{
    const std::string attribute = gles3 ? "in" : "attribute";
    const std::string vertexOut = gles3 ? "out" : "varying";
    const std::string fragmentIn = gles3 ? "in" : "varying";
    const std::string lookup = gles3 ? "texture" : "texture2D";
    std::string text = "#ifdef VERTEX\n";
    text += attribute + " vec4 _glesVertex;\n" + attribute + " vec4 _glesMultiTexCoord0;\n";
    text += "uniform mat4 glstate_matrix_mvp;\n";
    for (int c = 0; c < 4; ++c)
        text += "uniform highp vec4 _Splat" + std::to_string(c) + "_ST;\n";
    text += vertexOut + " highp vec2 controlUV;\n";
    for (int c = 0; c < 4; ++c)
        text += vertexOut + " highp vec2 splatUV" + std::to_string(c) + ";\n";
    // Each layer gets its own tiled coordinate: the terrain's UV times the scale in xy plus the
    // offset in zw. With an _ST of (10, 10, 0.5, 0), UV (0.25, 0.5) becomes (3, 5). The control
    // map keeps the plain UV, as it spans the terrain once.
    text += "void main() { controlUV = _glesMultiTexCoord0.xy;";
    for (int c = 0; c < 4; ++c)
        text += " splatUV" + std::to_string(c) + " = _glesMultiTexCoord0.xy * _Splat" + std::to_string(c) + "_ST.xy + _Splat" +
            std::to_string(c) + "_ST.zw;";
    text += " gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n";
    text += "#ifdef FRAGMENT\nuniform sampler2D _Control;\n";
    for (int c = 0; c < 4; ++c)
        text += "uniform sampler2D _Splat" + std::to_string(c) + ";\n";
    text += fragmentIn + " highp vec2 controlUV;\n";
    for (int c = 0; c < 4; ++c)
        text += fragmentIn + " highp vec2 splatUV" + std::to_string(c) + ";\n";
    // GLSL ES 3.00 has no gl_FragColor, so the output has to be declared under a name of its own.
    if (gles3)
        text += "out mediump vec4 _glesFragColor;\n";
    // Weights are used as read, without normalising. Control (0.25, 0.75, 0, 0) gives a quarter of
    // layer 0 plus three quarters of layer 1, and channels that sum to less than one darken the
    // result.
    text += "void main() { mediump vec4 weights = " + lookup + "(_Control, controlUV); mediump vec3 color = weights.r * " + lookup +
        "(_Splat0, splatUV0).rgb + weights.g * " + lookup + "(_Splat1, splatUV1).rgb + weights.b * " + lookup +
        "(_Splat2, splatUV2).rgb + weights.a * " + lookup + "(_Splat3, splatUV3).rgb; " + (gles3 ? "_glesFragColor" : "gl_FragColor") +
        " = vec4(color, 0.0); }\n#endif\n";
    return text;
}

// Shared frame of the two splat passes. The caller supplies what differs: the name, the queue, the
// pass state, and a tail of dependency and fallback lines placed after the SubShader.
std::string SplatShaderText(const std::string& name, const std::string& queue, const std::string& state, const std::string& tail)
{
    std::string text = "Shader \"" + name + "\" {\n  Properties {\n    _Control (\"Control (RGBA)\", 2D) = \"red\" { }\n";
    for (int c = 3; c >= 0; --c)
    {
        const std::string n = std::to_string(c);
        text += "    _Splat" + n + " (\"Layer " + n + "\", 2D) = \"white\" { }\n";
        text += "    _Normal" + n + " (\"Normal " + n + "\", 2D) = \"bump\" { }\n";
    }
    text += "    _MainTex (\"BaseMap (RGB)\", 2D) = \"white\" { }\n  }\n";
    text += "  SubShader {\n    Tags { \"SplatCount\" = \"4\" \"QUEUE\" = \"" + queue + "\" \"RenderType\" = \"Opaque\" }\n";
    text += "    Pass {\n      " + state + "\n";
    // The ES 3.00 text opens with its version directive because GLSL requires it ahead of any
    // other code. The other variant carries none, which means version 1.00.
    text += "      Program \"vp\" {\n        SubProgram \"gles \" { \"!!GLES\n" + Programs(false);
    text += "\" }\n        SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + Programs(true);
    text += "\" }\n      }\n    }\n  }\n" + tail + "}\n";
    return text;
}
std::string DetailPrograms(int renderMode, bool gles3)
{
    const std::string attribute = gles3 ? "in" : "attribute";
    const std::string vertexOut = gles3 ? "out" : "varying";
    const std::string fragmentIn = gles3 ? "in" : "varying";
    const std::string lookup = gles3 ? "texture" : "texture2D";
    std::string text = "#ifdef VERTEX\n";
    text += attribute + " vec4 _glesVertex;\n" + attribute + " vec4 _glesColor;\n" + attribute + " vec4 _glesMultiTexCoord0;\n";
    // Only the vertex-lit mode stands still. This flag controls the declarations as well as the
    // statements that use them, so a change to one side needs the same change to the other.
    const bool waving = renderMode != 1;
    if (waving)
        text += attribute + " vec4 _glesMultiTexCoord1;\n";
    if (renderMode == 0)
        text += attribute + " vec4 _glesTANGENT;\nuniform highp vec4 _CameraRight;\nuniform highp vec4 _CameraUp;\n";
    text += "uniform mat4 glstate_matrix_mvp;\n";
    if (waving)
        text += "uniform lowp vec4 _WavingTint;\nuniform highp vec4 _WaveAndDistance;\n";
    text += vertexOut + " highp vec2 uv;\n" + vertexOut + " lowp vec4 color;\n";
    text += "void main() { uv = _glesMultiTexCoord0.xy; color = _glesColor;";
    // The factor of two makes a tint of 0.5 neutral. The default tint (0.7, 0.6, 0.5) therefore
    // multiplies the colour by (1.4, 1.2, 1.0).
    if (waving)
        text += " color.rgb *= _WavingTint.rgb * 2.0;";
    text += " highp vec4 position = _glesVertex;";
    // The tangent carries a corner offset here, not a surface direction. With right (1, 0, 0) and
    // up (0, 1, 0), a tangent of (0.5, 2) shifts the vertex by (0.5, 2, 0), so the quad spreads
    // out in the camera's plane.
    if (renderMode == 0)
        text += " position.xyz += _glesTANGENT.x * _CameraRight.xyz + _glesTANGENT.y * _CameraUp.xyz;";
    // The sway: a wave that runs across the terrain as the clock advances
    // (faster with the speed term), as wide as the amount. Its phase comes
    // from the object's place (the second UV set, the same on all its
    // vertices), so a blade sways whole; the vertex colour's alpha, clear at
    // a blade's foot and opaque at its top, weighs it, so the foot stays
    // planted and the top swings furthest.
    if (waving)
        text += " highp float phase = _WaveAndDistance.x * " + std::string(kDetailWaveClockRate) + " * (1.0 + _WaveAndDistance.y) +"
                " dot(_glesMultiTexCoord1.xy, vec2(" + kDetailWaveSpread + "));"
                " highp float sway = sin(phase) * _WaveAndDistance.z * " + kDetailWaveReach + " * _glesColor.a;"
                " position.xz += sway * vec2(" + kDetailWaveDirection + ");";
    text += " gl_Position = glstate_matrix_mvp * position; }\n#endif\n";
    text += "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform lowp float _Cutoff;\n";
    text += fragmentIn + " highp vec2 uv;\n" + fragmentIn + " lowp vec4 color;\n";
    if (gles3)
        text += "out mediump vec4 _glesFragColor;\n";
    text += "void main() { lowp vec4 c = " + lookup + "(_MainTex, uv) * color; if (c.a < _Cutoff) discard; " +
        (gles3 ? "_glesFragColor" : "gl_FragColor") + " = c; }\n#endif\n";
    return text;
}
} // namespace

std::string GetDetailShaderText(int renderMode)
{
    const char* names[3] = {kDetailBillboardShaderName, kDetailVertexLitShaderName, kDetailWavingShaderName};
    // Modes outside 0..2 fall back to the vertex-lit one, so -1 and 7 both become 1. This has to
    // happen before the value indexes the names.
    renderMode = renderMode < 0 || renderMode > 2 ? 1 : renderMode;
    std::string text = "Shader \"" + std::string(names[renderMode]) + "\" {\n  Properties {\n";
    text += "    _MainTex (\"Base (RGB) Alpha (A)\", 2D) = \"white\" { }\n";
    text += "    _Cutoff (\"Cutoff\", Float) = 0.5\n";
    text += "    _WavingTint (\"Fade Color\", Color) = (0.7,0.6,0.5,0)\n";
    text += "    _WaveAndDistance (\"Wave and distance\", Vector) = (12,3.6,1,1)\n";
    text += "    _CameraPosition (\"Camera position\", Vector) = (0,0,0,0)\n";
    text += "    _CameraRight (\"Camera right\", Vector) = (1,0,0,0)\n";
    text += "    _CameraUp (\"Camera up\", Vector) = (0,1,0,0)\n";
    text += "    _maxDistanceSqr (\"Distance squared\", Float) = 6400\n  }\n";
    text += "  SubShader {\n    Tags { \"QUEUE\" = \"Geometry+200\" \"RenderType\" = \"Grass\" }\n";
    text += "    Pass {\n      Cull Off\n";
    text += "      Program \"vp\" {\n        SubProgram \"gles \" { \"!!GLES\n" + DetailPrograms(renderMode, false);
    text += "\" }\n        SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + DetailPrograms(renderMode, true);
    text += "\" }\n      }\n    }\n  }\n  Fallback Off\n}\n";
    return text;
}

std::string GetTerrainFirstPassShaderText()
{
    // Drawn at Geometry-100, one step before the additional pass, and writes the depth which that
    // pass then tests against.
    return SplatShaderText(kTerrainFirstPassShaderName, "Geometry-100", "ZWrite On",
                           "  Dependency \"AddPassShader\" = \"" + std::string(kTerrainAddPassShaderName) + "\"\n"
                           "  Dependency \"BaseMapShader\" = \"Diffuse\"\n  Fallback \"Diffuse\"\n");
}

std::string GetTerrainAddPassShaderText()
{
    // Blend One One adds these four layers to what the first pass left in the frame. LEqual lets
    // the same surface pass at equal depth, and depth needs no second write.
    return SplatShaderText(kTerrainAddPassShaderName, "Geometry-99", "ZWrite Off ZTest LEqual Blend One One",
                           "  Fallback Off\n");
}

void AddTerrainShaderData(DataFolderBuilder& builder)
{
    if (!Produces<Shader>())
        return;
    ScriptMapper* index = FindBuiltShaderIndex(builder);
    // A stored shader finds its fallback and dependencies among the shaders
    // it lists: the additional pass comes first so the first pass can list it.
    Shader* addPass = AddShaderAsset(builder, "sharedassets0.assets", GetTerrainAddPassShaderText());
    // Null results are carried along instead of ending the function, so one shader that fails does
    // not keep the others from being written.
    Shader* firstPass = AddShaderAsset(builder, "sharedassets0.assets", GetTerrainFirstPassShaderText());
    Shader* diffuse = index != nullptr ? index->FindShader("Diffuse") : nullptr;
    // The references follow the order of the Dependency lines in the first pass's text: the
    // additional pass, then the base map shader. Diffuse comes from the index, so it is null if it
    // was not listed there earlier.
    if (firstPass != nullptr)
        firstPass->SetDependencies({PPtr<Shader>(addPass), PPtr<Shader>(diffuse)});
    // Without an index the two splat shaders are still stored, but nothing is listed and the
    // detail shaders are not made.
    if (index == nullptr)
        return;
    if (addPass != nullptr)
        index->AddShader(addPass->GetInstanceID(), kTerrainAddPassShaderName);
    if (firstPass != nullptr)
        index->AddShader(firstPass->GetInstanceID(), kTerrainFirstPassShaderName);
    // Same order as the names inside GetDetailShaderText, since the mode picks the shader text
    // there and the index entry here.
    const char* detailNames[3] = {kDetailBillboardShaderName, kDetailVertexLitShaderName, kDetailWavingShaderName};
    for (int mode = 0; mode < 3; ++mode)
        if (Shader* detail = AddShaderAsset(builder, "sharedassets0.assets", GetDetailShaderText(mode)))
            index->AddShader(detail->GetInstanceID(), detailNames[mode]);
}
