/*
 * Writes the source of the terrain's tree shaders and stores them as shader assets. Each program
 * text is produced once per dialect by a helper that switches the qualifiers, the texture lookup
 * and the colour output, and the text functions wrap the two results in a shader's outer blocks.
 * The storing function then creates the billboard, imposter and tree shaders in that order, links
 * the tree's shader to the imposter and enters them in the name index if there is one.
 */
#include "Tools/DataBuilder/TreeShaderText.h"
#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataBuilder/ClassProduces.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

namespace
{
// The vertex and fragment source must declare the same three interpolants, uv, color and keep,
// with matching types, or the program does not link. An edit to one half therefore needs the same
// edit in the other.
std::string BillboardPrograms(bool gles3)
{
    const std::string attribute = gles3 ? "in" : "attribute";
    const std::string vertexOut = gles3 ? "out" : "varying";
    const std::string fragmentIn = gles3 ? "in" : "varying";
    std::string text = "#ifdef VERTEX\n";
    text += attribute + " vec4 _glesVertex;\n" + attribute + " vec4 _glesColor;\n" + attribute + " vec4 _glesMultiTexCoord0;\n" + attribute +
        " vec4 _glesMultiTexCoord1;\n";
    text += "uniform mat4 glstate_matrix_mvp;\nuniform highp vec4 _TreeBillboardCameraRight;\nuniform highp vec4 _TreeBillboardCameraUp;\n"
            "uniform highp vec4 _TreeBillboardCameraFront;\nuniform highp vec4 _TreeBillboardCameraPos;\nuniform highp vec4 _TreeBillboardDistances;\n";
    text += vertexOut + " highp vec2 uv;\n" + vertexOut + " lowp vec4 color;\n" + vertexOut + " highp float keep;\n";
    // The distance is measured in the xz plane from the unexpanded base position, so all corners
    // of a billboard that share a base get the same keep value. It is compared as a square: a
    // limit of 2500 drops trees more than 50 units away. The first texture coordinate's y does two
    // jobs: its magnitude scales the lift towards the camera, and its sign picks the top (1) or
    // bottom (0) of the atlas.
    text += "void main() {\n"
            "  highp vec3 pos = _glesVertex.xyz;\n"
            "  highp vec2 d = pos.xz - _TreeBillboardCameraPos.xz;\n"
            "  keep = dot(d, d) > _TreeBillboardDistances.x ? 0.0 : 1.0;\n"
            "  pos += _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;\n"
            "  pos += _TreeBillboardCameraFront.xyz * abs(_glesMultiTexCoord0.y) * _TreeBillboardCameraUp.w;\n"
            "  uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);\n"
            "  color = _glesColor;\n"
            "  gl_Position = glstate_matrix_mvp * vec4(pos, 1.0);\n}\n#endif\n";
    text += "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n";
    text += fragmentIn + " highp vec2 uv;\n" + fragmentIn + " lowp vec4 color;\n" + fragmentIn + " highp float keep;\n";
    if (gles3)
        text += "out mediump vec4 _glesFragColor;\n";
    // Texels with alpha under one half are discarded rather than blended, so they write no depth
    // and what stands behind stays visible. The texels that remain are written with alpha 1.
    text += std::string("void main() { mediump vec4 c = ") + (gles3 ? "texture" : "texture2D") +
        "(_MainTex, uv); if (c.a < 0.5 || keep < 0.5) discard; " + (gles3 ? "_glesFragColor" : "gl_FragColor") +
        " = vec4(c.rgb * color.rgb, 1.0); }\n#endif\n";
    return text;
}
// The mesh of a near tree: scaled by the tree's sizes, bent, and flattened
// towards the plane facing the camera as it fades into its billboard.
std::string TreePrograms(bool gles3)
{
    const std::string attribute = gles3 ? "in" : "attribute";
    std::string text = "#ifdef VERTEX\n";
    text += attribute + " vec4 _glesVertex;\n";
    text += "uniform mat4 glstate_matrix_mvp;\nuniform highp mat4 _TerrainEngineBendTree;\nuniform highp vec4 _Scale;\n"
            "uniform highp vec4 _SquashPlaneNormal;\nuniform highp float _SquashAmount;\n";
    // Scaling comes first, then the bend, then the squash. The squash removes the point's signed
    // distance from the plane, which assumes a normal of unit length. An amount of 1 keeps the
    // full shape, 0 lies flat in the plane, and 0.25 leaves a quarter of the depth.
    text += "void main() {\n"
            "  highp vec3 pos = (_TerrainEngineBendTree * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;\n"
            "  highp vec3 n = _SquashPlaneNormal.xyz;\n"
            "  highp vec3 flattened = pos - (dot(n, pos) + _SquashPlaneNormal.w) * n;\n"
            "  pos = mix(flattened, pos, _SquashAmount);\n"
            "  gl_Position = glstate_matrix_mvp * vec4(pos, 1.0);\n}\n#endif\n";
    text += "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n";
    if (gles3)
        text += "out mediump vec4 _glesFragColor;\n";
    text += std::string("void main() { ") + (gles3 ? "_glesFragColor" : "gl_FragColor") + " = vec4(_Color.rgb, 1.0); }\n#endif\n";
    return text;
}
} // namespace

std::string GetTreeShaderText()
{
    std::string text = std::string("Shader \"") + kTreeShaderName +
        "\" {\n  Properties {\n    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n    _Scale (\"Scale\", Vector) = (1, 1, 1, 1)\n"
        "    _SquashAmount (\"Squash\", Float) = 1\n  }\n";
    text += "  SubShader {\n    Tags { \"RenderType\" = \"Opaque\" }\n    Pass {\n      ZWrite On\n";
    text += "      Program \"vp\" {\n        SubProgram \"gles \" { \"!!GLES\n" + TreePrograms(false);
    text += "\" }\n        SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + TreePrograms(true);
    // The dependency's name has to equal the name the imposter shader declares, hence the shared
    // constant.
    text += "\" }\n      }\n    }\n  }\n  Dependency \"BillboardShader\" = \"" + std::string(kTreeImposterShaderName) + "\"\n  Fallback Off\n}\n";
    return text;
}

std::string GetTreeBillboardShaderText()
{
    std::string text = std::string("Shader \"") + kTreeBillboardShaderName + "\" {\n  Properties {\n    _MainTex (\"Base (RGB) Alpha (A)\", 2D) = \"white\" { }\n  }\n";
    text += "  SubShader {\n    Tags { \"QUEUE\" = \"Geometry+200\" \"RenderType\" = \"TreeBillboard\" }\n";
    text += "    Pass {\n      Cull Off ZWrite On\n";
    text += "      Program \"vp\" {\n        SubProgram \"gles \" { \"!!GLES\n" + BillboardPrograms(false);
    text += "\" }\n        SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + BillboardPrograms(true);
    text += "\" }\n      }\n    }\n  }\n  Fallback Off\n}\n";
    return text;
}

// Returns the tree's own shader even if one of the other two could not be made, and null if the
// tree's shader itself failed.
Shader* AddTreeShaderData(DataFolderBuilder& builder)
{
    if (!Produces<Shader>())
        return nullptr;
    // The index may be null; the shaders are then still written, but not listed by name.
    ScriptMapper* index = FindBuiltShaderIndex(builder);
    // A stored shader finds its dependencies among the shaders written
    // before it.
    Shader* billboard = AddShaderAsset(builder, "sharedassets0.assets", GetTreeBillboardShaderText());
    Shader* imposter = AddShaderAsset(builder, "sharedassets0.assets",
        std::string("Shader \"") + kTreeImposterShaderName +
            "\" {\n  Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n"
            "  SubShader { Pass { Cull Off ZWrite On Color [_Color] } }\n}\n");
    Shader* tree = AddShaderAsset(builder, "sharedassets0.assets", GetTreeShaderText());
    // The dependency is also set on the object itself, as a reference to the imposter created just
    // above.
    if (tree != nullptr)
        tree->SetDependencies({PPtr<Shader>(imposter)});
    if (index != nullptr)
    {
        if (billboard != nullptr)
            index->AddShader(billboard->GetInstanceID(), kTreeBillboardShaderName);
        if (imposter != nullptr)
            index->AddShader(imposter->GetInstanceID(), kTreeImposterShaderName);
        if (tree != nullptr)
            index->AddShader(tree->GetInstanceID(), kTreeShaderName);
    }
    return tree;
}
