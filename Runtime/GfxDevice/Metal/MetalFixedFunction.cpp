/*
 * Writes Metal shader source from a key that describes lights, texture stages, combiners, fog and
 * alpha test. A vertex and a fragment generator append text to a stream, and both rely on
 * MetalStageUsesTexture and TexCoordType, so that what the vertex program outputs is what the
 * fragment program takes in. The row tables that print the uniform structs also produce the
 * parameter lists, which keeps member order and byte offsets in step. Two comparison functors
 * order keys by the fields their program depends on, so keys that differ elsewhere can share a
 * program.
 */
#include "Runtime/GfxDevice/Metal/MetalFixedFunction.h"
#include <cstring>
#include <sstream>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

// Metal has no fixed-function pipeline: passes without programs draw with
// programs written here from the device state.

namespace
{
// Compares with < instead of subtracting, so large values of opposite sign cannot overflow and
// unsigned fields order correctly.
template<class T>
int Compare(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Walks all eight stages whatever stageCount says. Keys that differ only in an unused stage
// therefore count as different, so whoever fills a key should leave unused stages at one fixed
// value.
int ComparePerStage(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b)
{
    for (int i = 0; i < 8; ++i)
    {
        if (int c = Compare(a.texGen[i], b.texGen[i]))
            return c;
        if (int c = Compare(a.colorCombiners[i], b.colorCombiners[i]))
            return c;
        if (int c = Compare(a.alphaCombiners[i], b.alphaCombiners[i]))
            return c;
    }
    return 0;
}

// One member of a uniform struct. The position of a row in its table decides the member's offset,
// and size must equal what the Metal type occupies: 64 bytes for float4x4 and 16 for float4. Both
// are multiples of 16, so the struct has no padding and a running sum of sizes gives the true
// offsets.
struct UniformRow
{
    const char* type;
    std::string name;
    int size;
    bool matrix;
    int builtin; // per-draw matrix index or built-in vector index
};

// The matrices take 12 * 64 = 768 bytes, the nine single vectors bring that to 912, and the 32
// light vectors to 1424. Reordering rows is harmless to the shader text, but the struct and the
// parameter list must both come from this one table.
std::vector<UniformRow> VertexRows()
{
    std::vector<UniformRow> rows = {{"float4x4", "mvp", 64, true, 0}, {"float4x4", "mv", 64, true, 1},
        {"float4x4", "mv_invt", 64, true, 5}, {"float4x4", "normalMatrix", 64, true, 14}};
    // The texture matrices use the consecutive built-in indices 6 to 13, one for each stage.
    for (int i = 0; i < 8; ++i)
        rows.push_back({"float4x4", "matrix_texture" + std::to_string(i), 64, true, 6 + i});
    rows.push_back({"float4", "fogColor", 16, false, kShaderVecFFFogColor});
    rows.push_back({"float4", "fogParams", 16, false, kShaderVecFFFogParams});
    rows.push_back({"float4", "lightmodel_ambient", 16, false, kShaderVecLightModelAmbient});
    rows.push_back({"float4", "ff_color", 16, false, kShaderVecFFColor});
    rows.push_back({"float4", "mat_ambient", 16, false, kShaderVecFFMatAmbient});
    rows.push_back({"float4", "mat_diffuse", 16, false, kShaderVecFFMatDiffuse});
    rows.push_back({"float4", "mat_specular", 16, false, kShaderVecFFMatSpecular});
    rows.push_back({"float4", "mat_shininess", 16, false, kShaderVecFFMatShininess});
    rows.push_back({"float4", "mat_emission", 16, false, kShaderVecFFMatEmission});
    const char* lightParts[4] = {"Diffuse", "Position", "SpotDirection", "Atten"};
    const int lightBase[4] = {kShaderVecLightColor0, kShaderVecLightPosition0, kShaderVecSpotDirection0, kShaderVecLightAtten0};
    // The part is the outer loop, so all eight Diffuse vectors come first, then all eight Position
    // vectors, and so on. light2Position is the eleventh light row and lands at 912 + 10 * 16 =
    // 1072. Adding i to the base needs the eight built-in indices of a part to be consecutive.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 8; ++i)
            rows.push_back({"float4", "light" + std::to_string(i) + lightParts[p], 16, false, lightBase[p] + i});
    return rows;
}

// All eight stages get a constant colour: a stage above 3 that reads its
// constant must find the member.
std::vector<UniformRow> FragmentRows()
{
    std::vector<UniformRow> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back({"float4", "textureEnvColor" + std::to_string(i), 16, false, kShaderVecFFTextureEnvColor0 + i});
    // Follows eight colours of 16 bytes, so it sits at offset 128 and the struct ends at 144.
    rows.push_back({"float4", "alphaTestReference", 16, false, kShaderVecFFAlphaTestRef});
    return rows;
}

void WriteUniformStruct(std::ostringstream& s, const char* name, const std::vector<UniformRow>& rows)
{
    s << "struct " << name << "\n{\n";
    for (const UniformRow& r : rows)
        s << "\t" << r.type << "\t" << r.name << ";\n";
    s << "};\n";
}

// Turns a row table into the parameter list that fills the matching struct. The size argument is
// the size of the whole constant buffer and has to cover the sum of the rows. The object is
// allocated here and passes to the caller.
GpuProgramParameters* BuildParameters(const std::vector<UniformRow>& rows, int size)
{
    GpuProgramParameters* params = TEVLO_NEW(GpuProgramParameters, kMemShader)();
    const int32_t cb = params->AddConstantBuffer(-1, size, 0);
    int offset = 0;
    for (const UniformRow& r : rows)
    {
        // A matrix is registered under the name its built-in index yields, not under the row's own
        // name; a vector uses the row name and carries its index tagged as a built-in.
        if (r.matrix)
            params->AddMatrixParam(offset, 0, GetBuiltinPerDrawMatrixParamName(r.builtin), -1, 4, 4, cb, nullptr);
        else
            params->AddVectorParam(offset, 0, 4, r.name.c_str(), kBuiltinVectorNameTag | r.builtin, cb, nullptr);
        offset += r.size;
    }
    // Comes after the loop because the list has to be complete before it is made ready.
    params->MakeReady();
    return params;
}

// Returns the start of a member declaration, to which the caller appends the stage number and a
// semicolon. Mode 2 needs all four components because the division by w happens in the fragment
// program. Both generators use this function, so the types on the two sides of the interface
// agree.
const char* TexCoordType(const MetalFixedFunctionKey& key, int j)
{
    if (key.texGen[j] == 2)
        return "\tfloat4 texcoord";
    return (key.cubeMask & (1u << j)) ? "\tfloat3 texcoord" : "\tfloat2 texcoord";
}

// Writes one argument as a bracketed float4 expression followed by a swizzle. Part 0 asks for all
// four components, 1 for colour and 2 for alpha. Operands 1 and 3 spread alpha over the
// components, and 2 and 3 take one minus the value: operand 3 on source 1 for part 1 gives
// "(float4(1.0) - texture).aaa".
void WriteCombinerArgument(std::ostringstream& s, int stage, int part, int operand, int source)
{
    s << "(";
    if (operand == 2 || operand == 3)
        s << "float4(1.0) - ";
    switch (source)
    {
    case 0: s << "prev"; break;
    case 1: s << "texture"; break;
    case 2: s << "mtl_u.textureEnvColor" << stage; break;
    case 3: s << "mtl_i.v_color"; break;
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        s << "float4(1.0)";
        break;
    }
    s << ")";
    if (operand > 3)
        return;
    if (part == 2)
        s << ".a";
    else if (operand == 1 || operand == 3)
        s << (part == 0 ? ".aaaa" : ".aaa");
    else
        s << (part == 0 ? ".rgba" : ".rgb");
}

// Writes one assignment to color, color.rgb or color.a, depending on part. The type, the swizzle
// on the left and the argument swizzles all follow from part, so both sides have the same width.
void WriteCombiner(std::ostringstream& s, int stage, UInt32 word, int part)
{
    const MetalCombiner c = MetalDecodeCombinerCode(word);
    static const char* const types[3] = {"float4", "float3", "float"};
    static const char* const swizzles[3] = {"", ".rgb", ".a"};
    const char* T = types[part];
    auto arg = [&](int i, int atPart) {
        std::ostringstream a;
        WriteCombinerArgument(a, stage, atPart, c.operands[i], c.sources[i]);
        return a.str();
    };
    const std::string A0 = arg(0, part), A1 = arg(1, part), A2 = arg(2, part);
    std::string e;
    switch (c.operation)
    {
    case 0: e = A0; break;
    case 1: e = A0 + " * " + A1; break;
    // Sums and differences are bracketed because a scale factor may be appended behind the
    // expression and must multiply all of it.
    case 2: e = "(" + A0 + " + " + A1 + ")"; break;
    case 3: e = "(" + A0 + " + " + A1 + " - " + T + "(0.5)" + ")"; break;
    case 4: e = "(" + A0 + " - " + A1 + ")"; break;
    // The weight is requested as part 2, a single alpha value, even when the blended values are
    // colours. A weight of 1 gives argument 0, and a weight of 0 gives argument 1.
    case 5: e = "mix(" + A1 + ", " + A0 + ", " + arg(2, 2) + ")"; break;
    case 6:
        // With a shared colour and alpha word this operation puts the dot product in the colour
        // only and takes alpha from argument 0. Operation 7 spreads the dot product over alpha as
        // well.
        if (part == 0)
            e = std::string(T) + "(float3(4.0 * dot(" + arg(0, 1) + " - float3(0.5), " + arg(1, 1) + " - float3(0.5))), " + arg(0, 2) + ")";
        else
            e = std::string(T) + "(4.0* dot(" + arg(0, 1) + " - float3(0.5), " + arg(1, 1) + " - float3(0.5)))";
        break;
    case 7: e = std::string(T) + "(4.0 * dot(" + arg(0, 1) + " - float3(0.5), " + arg(1, 1) + " - float3(0.5)))"; break;
    case 8: e = "(" + A0 + " * " + A2 + " + " + A1 + ")"; break;
    case 9: e = "(" + A0 + " * " + A2 + " - " + A1 + ")"; break;
    default:
        ConsolePrintf("Error: Unknown combiner operation %d\n", c.operation);
        ErrorString("Error: Unknown combiner operation " + std::to_string(c.operation));
        e = std::string(T) + "(1.0)";
        break;
    }
    s << "        color" << swizzles[part] << " = " << e;
    // A scale of 1 adds no text and 2 adds " * float(2.0)". A top byte of 0 would multiply the
    // result by zero, so an unscaled word must carry 1 there.
    if (c.scale != 1)
        s << " * float(" << c.scale << ".0)";
    s << ";\n";
}

// Prototypes are written ahead of the bodies, so the bodies may call one another in any order. A
// change to a signature has to be made here and in the definition.
const char* const kLightFunctions[] = {
    "float3 direction(float4 from, float4 to);\n",
    "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat);\n",
    "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n",
    "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n",
    "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat);\n",
};
}

// Orders keys by what the vertex generator reads, so alphaTest is left out. The combiners do
// count, since they decide which texture coordinates exist. A field that the generator newly reads
// must be added here, or two keys needing different programs would compare as equal.
bool MetalFixedFunctionVertexLess::operator()(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b) const
{
    int c = Compare(a.lightTypes, b.lightTypes);
    if (!c) c = Compare(a.texMatrixFlags, b.texMatrixFlags);
    if (!c) c = Compare(a.cubeMask, b.cubeMask);
    if (!c) c = Compare(a.stageCount, b.stageCount);
    if (!c) c = Compare(a.lightCount, b.lightCount);
    if (!c) c = Compare(a.fogMode, b.fogMode);
    if (!c) c = Compare(a.flags, b.flags);
    if (!c) c = ComparePerStage(a, b);
    return c < 0;
}

// Leaves out the lights, the texture matrix flags and the general flags, none of which the
// fragment generator reads. Keys that differ only in lighting can thus share one fragment program.
bool MetalFixedFunctionFragmentLess::operator()(const MetalFixedFunctionKey& a, const MetalFixedFunctionKey& b) const
{
    int c = Compare(a.cubeMask, b.cubeMask);
    if (!c) c = Compare(a.stageCount, b.stageCount);
    if (!c) c = Compare(a.fogMode, b.fogMode);
    if (!c) c = Compare(a.alphaTest, b.alphaTest);
    if (!c) c = ComparePerStage(a, b);
    return c < 0;
}

MetalCombiner MetalDecodeCombinerCode(UInt32 c)
{
    // The packed word of the shader system: source and operand of argument
    // 0 in bits 16-23, of argument 1 in bits 0-7, the operation in bits
    // 8-15 (bit 15: a three-argument form), the scale in the top byte.
    MetalCombiner d;
    // For example, 0x01010100 has source 1 with operand 0 as argument 0, source 0 with operand 0
    // as argument 1, scale 1 and operation 1. With both words of the stage equal, WriteCombiner
    // turns it into "(texture).rgba * (prev).rgba".
    d.sources[0] = int32_t((c >> 16) & 3);
    d.operands[0] = int32_t((c >> 18) & 63);
    d.sources[1] = int32_t(c & 3);
    d.operands[1] = int32_t((c >> 2) & 63);
    d.scale = int32_t(c >> 24);
    if ((c & 0x8000u) != 0)
    {
        static const int32_t kThreeSourceOps[4] = {5, 8, 10, 9};
        d.sources[2] = int32_t((c >> 8) & 3);
        // Setting the lowest bit keeps the operand odd, so the third argument is never read as
        // plain colour. For bits 8-15 equal to 0xA1, the third source is 1, its operand is 1 and
        // the operation is entry 1 of the table, 8.
        d.operands[2] = int32_t(((c >> 10) & 6) | 1);
        d.operation = kThreeSourceOps[(c >> 13) & 3];
    }
    else
        d.operation = int32_t((c >> 8) & 255);
    return d;
}

// Decides whether a stage has a texture coordinate and a sample at all. The generators ask it at
// every such place, and a different answer in one of them would leave a member undeclared or
// unmatched. The range test comes before the arrays are read, so an index outside the stages
// simply answers false.
bool MetalStageUsesTexture(const MetalFixedFunctionKey& key, int stage)
{
    if (stage < 0 || stage >= key.stageCount || stage >= 8)
        return false;
    for (int32_t word : {key.colorCombiners[stage], key.alphaCombiners[stage]})
    {
        const MetalCombiner c = MetalDecodeCombinerCode(UInt32(word));
        // Operations from 10 up end in the default case of WriteCombiner, which writes a constant
        // and reads no argument, so they need no texture.
        if (c.operation < 10 && (c.sources[0] == 1 || c.sources[1] == 1 || c.sources[2] == 1))
            return true;
    }
    return false;
}

std::string GenerateFixedFunctionVertexProgram(const MetalFixedFunctionKey& key)
{
    std::ostringstream s;
    const UInt32 flags = key.flags;
    const bool lighting = (flags & kMetalFFLighting) != 0;
    const int stages = key.stageCount > 8 ? 8 : key.stageCount;
    // Attribute indices are handed out without gaps, in the order position, colour, normal,
    // texture coordinates. With a normal, no colour and a texture in stage 1 only, position is 0,
    // normal 1 and texcoord1 2. The vertex layout used with the program must number its attributes
    // the same way.
    int n = 0;
    s << "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(" << n++ << ")]];\n";
    // False only when bit 0 is set and bits 5 and 6 are both clear: 0x01 gives false, while 0x00
    // and 0x21 give true. It also controls the vertexColor variable further down.
    const bool colorMaterialOrNoLighting = (flags & 0x61) != 0x01;
    if (colorMaterialOrNoLighting && !(flags & kMetalFFNoVertexColor))
        s << "\tfloat4 color [[attribute(" << n++ << ")]];\n";
    if (flags & kMetalFFHasNormal)
        s << "\tfloat3 normal [[attribute(" << n++ << ")]];\n";
    for (int j = 0; j < stages; ++j)
        if (MetalStageUsesTexture(key, j))
            s << "\tfloat3 texcoord" << j << " [[attribute(" << n++ << ")]];\n";
    s << "};\n";

    s << "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n";
    for (int j = 0; j < stages; ++j)
        if (MetalStageUsesTexture(key, j))
            s << TexCoordType(key, j) << j << ";\n";
    if (key.fogMode > 0)
        s << "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    s << "\tfloat\tpoint_sz [[point_size]];\n};\n\n";

    s << "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n\tfloat3\tspotDirection;\n};\n"
         "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";

    // Point and spot lights and coordinate modes 1 and 4 need the position in eye space. The
    // all-directional flag must agree with lightTypes, since a point or spot call names this
    // variable and would not compile without it.
    bool eyePosition = lighting && key.lightCount > 0 && !(flags & kMetalFFAllDirectional);
    for (int j = 0; j < stages; ++j)
        if (key.texGen[j] == 1 || key.texGen[j] == 4)
            eyePosition = true;

    if (lighting)
    {
        for (const char* d : kLightFunctions)
            s << d;
        // Works on homogeneous points and leaves the length in the result, which the attenuation
        // needs. From (1,0,0,1) to (3,0,0,1) gives (2,0,0); a target with w = 0 counts as a pure
        // direction.
        s << "float3 direction(float4 from, float4 to)\n{\n\treturn (to.xyz * from.w - from.xyz * to.w);\n}\n\n";
        s << "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)\n{\n"
             "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
             "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
        // The half vector takes the viewer to lie along +z in eye space for every vertex, which
        // saves a view vector. The test on NdotL keeps highlights off surfaces that face away from
        // the light.
        if (flags & kMetalFFSeparateSpecular)
            s << "\tif (NdotL > 0.0)\n\t{\n\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
                 "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
                 "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n    }\n";
        s << "\treturn color;\n}\n\n";
        s << "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n{\n"
             "    float3 dirToLight = light.position.xyz;\n"
             "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
        // The squared distance is taken before the vector is normalised. With a distance of 2 and
        // atten.z of 0.25, att is 1 / (1 + 0.25 * 4) = 0.5.
        const char* pointStart = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                 "    float distSqr = dot(dirToLight, dirToLight);\n"
                                 "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                 "    dirToLight *= rsqrt(distSqr);\n";
        s << "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n{\n"
          << pointStart << "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
        // The cone fades linearly in the cosine: atten.x is where it reaches zero and atten.y is
        // the slope. With 0.5 and 2, a rho of 0.75 gives 0.5, and a rho of 0.5 or less gives no
        // light.
        s << "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)\n{\n"
          << pointStart
          << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
             "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
             "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
             "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n";
    }

    WriteUniformStruct(s, "ffpMtlVProgUniform", VertexRows());
    s << "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n"
         "{\n\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n";
    if (eyePosition)
        s << "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";

    for (int j = 0; j < stages; ++j)
    {
        if (!MetalStageUsesTexture(key, j))
            continue;
        const bool cube = (key.cubeMask & (1u << j)) != 0;
        if (cube)
        {
            s << "\tmtl_o.texcoord" << j << " = (mtl_u.matrix_texture" << j << " * float4(mtl_i.texcoord" << j << ", 0)).xyz;\n";
            // Reflects about the coordinate that the line before has just stored, so the two lines
            // must stay in this order.
            if (key.texGen[j] == 4)
                s << "\tmtl_o.texcoord" << j << " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord" << j << ");\n";
        }
        else if (key.texGen[j] == 1)
            s << "{\n    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" << j << ", 0));\n"
              << "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n"
              << "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
              << "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n"
              << "    mtl_o.texcoord" << j << " = (mtl_u.matrix_texture" << j << " * float4(texCoord, 0, 0)).xy;\n}\n";
        else if (key.texGen[j] == 2)
            s << "    mtl_o.texcoord" << j << " = mtl_u.matrix_texture" << j << " * float4(mtl_i.texcoord" << j << ", 1);\n";
        else if (key.texMatrixFlags & (1u << (2 * j)))
        {
            // Each stage has two bits in texMatrixFlags: the lower applies the matrix, the upper
            // also divides by w. With 0x0D, stage 0 is transformed only, stage 1 is transformed
            // and divided, and later stages pass their coordinate through. The upper bit has no
            // effect alone.
            s << "    float4 tmpTexCoord" << j << " = mtl_u.matrix_texture" << j << " * float4(mtl_i.texcoord" << j << ", 1);\n";
            s << "    mtl_o.texcoord" << j << " = tmpTexCoord" << j;
            if (key.texMatrixFlags & (1u << (2 * j + 1)))
                s << ".xy / tmpTexCoord" << j << ".w;\n";
            else
                s << ".xy;\n";
        }
        else
            s << "\tmtl_o.texcoord" << j << " = mtl_i.texcoord" << j << ".xy;\n";
    }

    if (colorMaterialOrNoLighting)
        s << ((flags & kMetalFFNoVertexColor) ? "\tfloat4 vertexColor = mtl_u.ff_color;\n" : "\tfloat4 vertexColor = mtl_i.color;\n");

    if (lighting)
    {
        const char* E = (flags & kMetalFFColorMaterialEmission) ? "vertexColor" : "mtl_u.mat_emission";
        const char* A = (flags & kMetalFFColorMaterialAmbientDiffuse) ? "vertexColor" : "mtl_u.mat_ambient";
        const char* D = (flags & kMetalFFColorMaterialAmbientDiffuse) ? "vertexColor" : "mtl_u.mat_diffuse";
        s << "\tfloat3 color = " << E << ".rgb + " << A << ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
        // Without a normal no light is added, and the colour stays emission plus ambient.
        if (key.lightCount > 0 && (flags & kMetalFFHasNormal))
        {
            s << "\tMaterialParameters mat;\n\tmat.diffuse = " << D << ";\n\tmat.specular = mtl_u.mat_specular;\n"
              << "\tmat.shininess = mtl_u.mat_shininess.x;\n"
              << "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            for (int k = 0; k < key.lightCount && k < 8; ++k)
            {
                s << "\tLightSourceParameters light" << k << ";\n";
                s << "\tlight" << k << ".diffuse = mtl_u.light" << k << "Diffuse;\n";
                s << "\tlight" << k << ".position = mtl_u.light" << k << "Position;\n";
                s << "\tlight" << k << ".spotDirection = mtl_u.light" << k << "SpotDirection.xyz;\n";
                s << "\tlight" << k << ".atten = mtl_u.light" << k << "Atten;\n";
                // Four bits a light, light 0 lowest: 0x210 makes light 0 a spot, light 1
                // directional and light 2 a point light. Eight lights fill 32 bits, which fits the
                // loop's limit of 8.
                const UInt32 type = (key.lightTypes >> (4 * k)) & 15;
                if (type == 0)
                    s << "\tcolor += computeSpotLight(light" << k << ", eyePosition, eyeNormal, mat);\n";
                else if (type == 1)
                    s << "\tcolor += computeDirLight(light" << k << ", eyeNormal, mat);\n";
                else
                    s << "\tcolor += computePointLight(light" << k << ", eyePosition, eyeNormal, mat);\n";
            }
        }
        s << "    float alpha = " << D << ".a;\n    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
        s << "    mtl_o.v_color = vertexColor;\n";

    if (key.fogMode == 3)
        s << "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n\t_patchFog = _patchFog * _patchFog;\n"
             "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    else if (key.fogMode == 2)
        s << "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    else if (key.fogMode == 1)
        s << "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n";
    // Setting the factor's alpha to 1 makes the alpha of the premultiplied fog colour 0. The
    // fragment program's multiply and add then leaves alpha as it was, so fog cannot alter the
    // alpha test.
    if (key.fogMode >= 1 && key.fogMode <= 3)
        s << "\tmtl_o.fogVar.a = 1.0;\n\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
    s << "\treturn mtl_o;\n};\n";
    return s.str();
}

std::string GenerateFixedFunctionFragmentProgram(const MetalFixedFunctionKey& key)
{
    std::ostringstream s;
    const int stages = key.stageCount > 8 ? 8 : key.stageCount;
    s << "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n";
    for (int j = 0; j < stages; ++j)
        if (MetalStageUsesTexture(key, j))
            s << TexCoordType(key, j) << j << ";\n";
    if (key.fogMode > 0)
        s << "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    s << "};\n";
    s << "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    WriteUniformStruct(s, "ffpMtlFShaderUniform", FragmentRows());
    s << "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Every stage declares its texture and sampler, even one that samples nothing, so the binding
    // index always equals the stage number.
    for (int j = 0; j < stages; ++j)
        s << "\t" << ((key.cubeMask & (1u << j)) ? "texturecube<float>" : "texture2d<float>") << " tex" << j << " [[texture(" << j
          << ")]], sampler smp" << j << " [[sampler(" << j << ")]],\n";
    s << "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n    float4 color = mtl_i.v_color;\n";
    for (int j = 0; j < stages; ++j)
    {
        // The block gives each stage its own texture and prev variables, while color is declared
        // outside and carries the result onward.
        s << "    {\n        /* Combiner " << j << " */\n";
        if (MetalStageUsesTexture(key, j))
        {
            const bool cube = (key.cubeMask & (1u << j)) != 0;
            const bool projective = !cube && key.texGen[j] == 2;
            if (projective)
                s << "\tfloat2 texCoord" << j << " = mtl_i.texcoord" << j << ".xy / mtl_i.texcoord" << j << ".w;\n";
            s << "\t\tfloat4 texture = tex" << j << ".sample(smp" << j << ", " << (projective ? "texCoord" : "mtl_i.texcoord") << j << "."
              << (cube ? "xyz" : "xy") << ");\n";
        }
        // A copy is needed because a stage may write color.rgb first and color.a second; the alpha
        // combiner must still see the values from before the stage. The void cast keeps prev from
        // counting as unused when no argument reads it.
        s << "\t\tfloat4 prev = " << (j == 0 ? "mtl_i.v_color" : "color") << ";\n\t\t(void)prev;\n";
        // Equal words allow a single float4 assignment; otherwise colour and alpha are written
        // separately.
        if (key.colorCombiners[j] != key.alphaCombiners[j])
        {
            WriteCombiner(s, j, UInt32(key.colorCombiners[j]), 1);
            WriteCombiner(s, j, UInt32(key.alphaCombiners[j]), 2);
        }
        else
            WriteCombiner(s, j, UInt32(key.colorCombiners[j]), 0);
        s << "    }\n";
    }
    if (key.fogMode > 0)
        s << "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    if (key.alphaTest == 1)
        s << "        discard_fragment();\n";
    else if (key.alphaTest >= 2 && key.alphaTest <= 7)
    {
        // The table holds the condition for discarding, the opposite of the one for keeping. With
        // value 5 and a reference of 0.5, an alpha of 0.5 is discarded and 0.6 is kept. Value 1
        // discards everything, and 0 writes no test.
        static const char* const ops[8] = {"", "", " >= ", " != ", " > ", " <= ", " == ", " < "};
        s << "    if(color.a" << ops[key.alphaTest] << "mtl_u.alphaTestReference.a)\n        discard_fragment();\n";
    }
    s << "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
    return s.str();
}

static const char kMetalPrologue[] = "#include <metal_stdlib>\nusing namespace metal;\n";

// Both programs fit in one source because their structs and entry points have different names, and
// the prologue is written only once.
std::string GenerateFixedFunctionSource(const MetalFixedFunctionKey& key)
{
    return std::string(kMetalPrologue) + "\n\n/* Vertex Program */\n\n" + GenerateFixedFunctionVertexProgram(key) +
        "\n\n/* Fragment Shader */\n\n" + GenerateFixedFunctionFragmentProgram(key);
}
std::string GenerateFixedFunctionVertexSource(const MetalFixedFunctionKey& key)
{
    return kMetalPrologue + GenerateFixedFunctionVertexProgram(key);
}
std::string GenerateFixedFunctionFragmentSource(const MetalFixedFunctionKey& key)
{
    return kMetalPrologue + GenerateFixedFunctionFragmentProgram(key);
}

// Built once and kept until the process ends, as the generated programs are.
const GpuProgramParameters& GetFixedFunctionVertexParameters()
{
    // C++ initialises a local static once even if several threads arrive together, and the
    // reference stays valid because the object is never deleted here.
    static const GpuProgramParameters* params = BuildParameters(VertexRows(), kMetalFFVertexUniformSize);
    return *params;
}
const GpuProgramParameters& GetFixedFunctionFragmentParameters()
{
    static const GpuProgramParameters* params = BuildParameters(FragmentRows(), kMetalFFFragmentUniformSize);
    return *params;
}
