/*
 * Checks the Metal shader text that is generated or patched as plain strings, without creating a
 * device. Fixed function keys are turned into vertex and fragment source, which is compared with
 * complete expected texts, searched for single statements or passed to the library parser. The fog
 * tests insert code into translated programs and also cover texts that cannot be patched. The
 * remaining tests cover the ordering of keys and the conversion of floats to integers.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/Metal/MetalFixedFunction.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Clears the whole key, padding included, and so gives the simplest variant: no lights, no texture
// stages, no fog and no alpha test. Vertex colour is used, because leaving it out takes a flag.
// Tests then set only the fields they are about.
MetalFixedFunctionKey Key()
{
    MetalFixedFunctionKey k;
    std::memset(&k, 0, sizeof(k));
    return k;
}

// Rebuilds the expected declaration in its exact order, which is also the memory layout that the
// device fills. There are 12 matrices and 41 vectors, so the struct takes 12 * 64 + 41 * 16 = 1424
// bytes. Moving a member here shifts the offsets of those after it.
std::string VertexUniformStruct()
{
    std::string s = "struct ffpMtlVProgUniform\n{\n\tfloat4x4\tmvp;\n\tfloat4x4\tmv;\n\tfloat4x4\tmv_invt;\n\tfloat4x4\tnormalMatrix;\n";
    for (int i = 0; i < 8; ++i)
        s += "\tfloat4x4\tmatrix_texture" + std::to_string(i) + ";\n";
    s += "\tfloat4\tfogColor;\n\tfloat4\tfogParams;\n\tfloat4\tlightmodel_ambient;\n\tfloat4\tff_color;\n\tfloat4\tmat_ambient;\n"
         "\tfloat4\tmat_diffuse;\n\tfloat4\tmat_specular;\n\tfloat4\tmat_shininess;\n\tfloat4\tmat_emission;\n";
    // Lights are grouped by property and not by light: the eight diffuse colours come first, then
    // the eight positions, and so on. Swapping the two loops would give the same members at
    // different offsets.
    for (const char* part : {"Diffuse", "Position", "SpotDirection", "Atten"})
        for (int i = 0; i < 8; ++i)
            s += "\tfloat4\tlight" + std::to_string(i) + part + ";\n";
    return s + "};\n";
}

// The declaration does not depend on the number of stages in use. It has eight stage colours and
// then the alpha reference, so the reference sits at byte 128 of 144.
std::string FragmentUniformStruct()
{
    std::string s = "struct ffpMtlFShaderUniform\n{\n";
    for (int i = 0; i < 8; ++i)
        s += "\tfloat4\ttextureEnvColor" + std::to_string(i) + ";\n";
    return s + "\tfloat4\talphaTestReference;\n};\n";
}

// These helper structs belong to the expected vertex text even when lighting is off, as in the
// unlit test below. The blank line at the end is part of the comparison.
const char kLightStructs[] =
    "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n\tfloat3\tspotDirection;\n};\n"
    "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";

// Compares whole texts, so tabs, runs of four spaces and blank lines all count. A change to the
// generator's layout has to be made here too, even when the shader would behave the same.
TEST(MetalFixedFunction, GoldenTextOfUnlitVertexColours)
{
    const MetalFixedFunctionKey key = Key(); // lighting off, vertex colours, nothing else
    const std::string vertex = std::string("struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n\tfloat4 color [[attribute(1)]];\n};\n") +
        "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n\tfloat\tpoint_sz [[point_size]];\n};\n\n" +
        kLightStructs + VertexUniformStruct() +
        "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n"
        "{\n\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n"
        "\tfloat4 vertexColor = mtl_i.color;\n    mtl_o.v_color = vertexColor;\n\treturn mtl_o;\n};\n";
    EXPECT_EQ(GenerateFixedFunctionVertexProgram(key), vertex);

    const std::string fragment = std::string("struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n};\n") +
        "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n" + FragmentUniformStruct() +
        "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n"
        "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n    float4 color = mtl_i.v_color;\n"
        "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
    EXPECT_EQ(GenerateFixedFunctionFragmentProgram(key), fragment);
    // The combined source adds the header and a heading before each part, with the vertex program
    // first. One library can therefore supply both functions.
    EXPECT_EQ(GenerateFixedFunctionSource(key),
        "#include <metal_stdlib>\nusing namespace metal;\n\n\n/* Vertex Program */\n\n" + vertex + "\n\n/* Fragment Shader */\n\n" + fragment);
}

// Covers one texture stage together with fog and an alpha test, because the order of these steps
// matters. Fog is applied after the combiner and before the discard. The vertex side gives the fog
// factor an alpha of 1, so the alpha that is tested is not changed by fog.
TEST(MetalFixedFunction, GoldenTextOfATexturedFoggedAlphaTestedStage)
{
    MetalFixedFunctionKey key = Key();
    key.stageCount = 1;
    key.colorCombiners[0] = key.alphaCombiners[0] = 0x01010100; // texture * previous
    key.fogMode = 1;
    key.alphaTest = 5; // greater
    // Without a vertex colour the input struct has no colour member, so the first texture
    // coordinate moves up to attribute 1. The colour then comes from the uniform ff_color.
    key.flags = kMetalFFNoVertexColor;
    // The alpha test is written the other way round: to pass on greater, the shader discards on
    // less or equal. The combiner has its own block, so names such as texture and prev can be used
    // again by a further stage.
    const std::string fragment = std::string("struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n\tfloat2 texcoord0;\n") +
        "    float4 fogColorPreMul;\n    float4 fogVar;\n};\n" + "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n" +
        FragmentUniformStruct() +
        "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n"
        "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
        "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n    float4 color = mtl_i.v_color;\n"
        "    {\n        /* Combiner 0 */\n\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"
        "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n        color = (texture).rgba * (prev).rgba;\n    }\n"
        "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n"
        "    if(color.a <= mtl_u.alphaTestReference.a)\n        discard_fragment();\n"
        "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
    EXPECT_EQ(GenerateFixedFunctionFragmentProgram(key), fragment);

    const std::string vertex = GenerateFixedFunctionVertexProgram(key);
    EXPECT_NE(vertex.find("\tfloat3 texcoord0 [[attribute(1)]];\n"), std::string::npos); // no colour input
    EXPECT_NE(vertex.find("\tfloat4 vertexColor = mtl_u.ff_color;\n"), std::string::npos);
    EXPECT_NE(vertex.find("\tmtl_o.texcoord0 = mtl_i.texcoord0.xy;\n"), std::string::npos);
    // Linear fog is the clamped result of z * fogParams.z + fogParams.w. The fog colour is already
    // multiplied by one minus that factor here, so the fragment only needs one multiply and one
    // add. At a factor of 1 the added colour is zero and the pixel is unchanged.
    EXPECT_NE(vertex.find("\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n"
                          "\tmtl_o.fogVar.a = 1.0;\n\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n\treturn mtl_o;\n"),
        std::string::npos);
}

// Each row pairs a packed combiner word with the statement it must produce. Both colour and alpha
// get the same word, so the generator can write one statement for all four channels.
TEST(MetalFixedFunction, CombinerExpressions)
{
    struct Case
    {
        UInt32 word;
        const char* line;
    };
    // Rows that differ in one place show what that part of the word does. Going from 0x01010100 to
    // 0x01010200 turns the product into a sum, and a leading 02 instead of 01 doubles the result.
    // Changing the last digit to 3 replaces prev with the vertex colour.
    const Case cases[] = {
        {0x01010000, "        color = (texture).rgba;\n"},
        {0x01010100, "        color = (texture).rgba * (prev).rgba;\n"},
        {0x01010200, "        color = ((texture).rgba + (prev).rgba);\n"},
        {0x01010300, "        color = ((texture).rgba + (prev).rgba - float4(0.5));\n"},
        {0x01010400, "        color = ((texture).rgba - (prev).rgba);\n"},
        {0x01018200, "        color = mix((prev).rgba, (texture).rgba, (mtl_u.textureEnvColor0).a);\n"},
        {0x01010600, "        color = float4(float3(4.0 * dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5))), (texture).a);\n"},
        {0x01010700, "        color = float4(4.0 * dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5)));\n"},
        {0x0101A200, "        color = ((texture).rgba * (mtl_u.textureEnvColor0).aaaa + (prev).rgba);\n"},
        {0x0101E200, "        color = ((texture).rgba * (mtl_u.textureEnvColor0).aaaa - (prev).rgba);\n"},
        {0x02010000, "        color = (texture).rgba * float(2.0);\n"},
        {0x01090000, "        color = (float4(1.0) - texture).rgba;\n"},
        {0x01050103, "        color = (texture).aaaa * (mtl_i.v_color).rgba;\n"},
        {0x01010C00, "        color = float4(1.0);\n"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each row keeps the message of one word from being credited to
        // another.
        LogCapture log;
        MetalFixedFunctionKey key = Key();
        key.stageCount = 1;
        key.colorCombiners[0] = key.alphaCombiners[0] = int32_t(c.word);
        const std::string text = GenerateFixedFunctionFragmentProgram(key);
        EXPECT_NE(text.find(c.line), std::string::npos) << std::hex << c.word << "\n" << text;
        // Operation 12 is unknown, so it is logged and the stage gives opaque white. The generated
        // text remains valid shader code in this case.
        if (c.word == 0x01010C00)
        {
            EXPECT_TRUE(log.Contains("Unknown combiner operation 12"));
        }
    }
    // Different colour and alpha words write one statement each.
    MetalFixedFunctionKey key = Key();
    key.stageCount = 1;
    key.colorCombiners[0] = 0x01010100;
    key.alphaCombiners[0] = 0x01010000;
    const std::string text = GenerateFixedFunctionFragmentProgram(key);
    EXPECT_NE(text.find("        color.rgb = (texture).rgb * (prev).rgb;\n        color.a = (texture).a;\n"), std::string::npos);
}

TEST(MetalFixedFunction, AlphaTestOperators)
{
    // The table holds the discard condition, which is the opposite of the comparison that passes.
    // Entry 5 passes on greater and so discards on less or equal. Entries 0 and 1 are null because
    // these modes compare nothing.
    const char* const ops[8] = {nullptr, nullptr, " >= ", " != ", " > ", " <= ", " == ", " < "};
    // The last round, 8, stands for mode 0, where the test is off and no discard may appear. Mode
    // 1 never passes, so its discard has no condition in front of it.
    for (int f = 1; f <= 8; ++f)
    {
        MetalFixedFunctionKey key = Key();
        key.alphaTest = UInt8(f == 8 ? 0 : f);
        const std::string text = GenerateFixedFunctionFragmentProgram(key);
        if (f == 1)
        {
            EXPECT_NE(text.find("\tmtl_o.fragData0"), std::string::npos);
        }
        if (f == 1)
            EXPECT_NE(text.find("        discard_fragment();\n\tmtl_o.fragData0"), std::string::npos);
        else if (f < 8)
            EXPECT_NE(text.find(std::string("    if(color.a") + ops[f] + "mtl_u.alphaTestReference.a)\n        discard_fragment();\n"),
                std::string::npos) << f;
        else
            EXPECT_EQ(text.find("discard_fragment"), std::string::npos);
    }
}

// Every generated variant must name only members its structs declare.
TEST(MetalFixedFunction, EveryVariantPassesTheLibraryChecks)
{
    std::vector<MetalFixedFunctionKey> keys;
    // Seven flag sets with four fog modes give 28 keys, and the eight stage key below makes 29.
    for (UInt16 flags : {0x00, 0x10, 0x01 | 0x100 | 0x04, 0x01 | 0x02 | 0x100, 0x01 | 0x20 | 0x100, 0x01 | 0x40, 0x01 | 0x10})
        for (UInt8 fog = 0; fog <= 3; ++fog)
        {
            MetalFixedFunctionKey k = Key();
            k.flags = flags;
            k.fogMode = fog;
            // Keys with the lowest flag bit set get three lights, each with a different type
            // digit, so the code for several light types ends up in one program.
            if (flags & 1)
            {
                k.lightCount = 3;
                k.lightTypes = 0x210; // directional, point... by light: 0 spot? 1 dir, 2 point
            }
            keys.push_back(k);
        }
    // Stages: sphere map, object, eye linear, cube reflection, projective
    // matrix, and stages 4-7 reading their constant colours.
    MetalFixedFunctionKey stages = Key();
    stages.stageCount = 8;
    const int texGens[8] = {1, 2, 3, 4, 0, 0, 0, 5};
    for (int j = 0; j < 8; ++j)
    {
        stages.texGen[j] = texGens[j];
        stages.colorCombiners[j] = 0x01010100;
        stages.alphaCombiners[j] = j >= 4 ? 0x01020000 : 0x01010100; // stage constant
    }
    // The mask has bits 3 and 7 set, which are the stages given texture coordinate modes 4 and 5
    // above.
    stages.cubeMask = 0x88;
    stages.texMatrixFlags = 0x3 << 8;
    stages.flags = 0x100;
    keys.push_back(stages);
    for (const MetalFixedFunctionKey& k : keys)
    {
        std::unique_ptr<MTLError> error;
        MTLRef<MTLLibrary> library = MTLParseLibrarySource(GenerateFixedFunctionSource(k), &error);
        // The message is only built when the assertion fails, so the error object is not read
        // after a successful parse.
        ASSERT_TRUE(library) << error->localizedFailureReason() << "\nflags " << k.flags << " fog " << int(k.fogMode);
        EXPECT_TRUE(library->newFunctionWithName("ffpMtlVProgMain"));
        EXPECT_TRUE(library->newFunctionWithName("ffpMtlFShaderMain"));
    }
}

// Two keys count as equal when neither is less than the other. The alpha test must not separate
// vertex programs, and the light count must not separate fragment programs. Otherwise the same
// program would be generated again for a state it does not read.
TEST(MetalFixedFunction, KeyOrderingsIgnoreWhatAStageDoesNotUse)
{
    MetalFixedFunctionKey a = Key(), b = Key();
    b.alphaTest = 5;
    EXPECT_FALSE(MetalFixedFunctionVertexLess()(a, b) || MetalFixedFunctionVertexLess()(b, a));
    EXPECT_TRUE(MetalFixedFunctionFragmentLess()(a, b) || MetalFixedFunctionFragmentLess()(b, a));
    b = Key();
    b.lightCount = 2;
    EXPECT_FALSE(MetalFixedFunctionFragmentLess()(a, b) || MetalFixedFunctionFragmentLess()(b, a));
    EXPECT_TRUE(MetalFixedFunctionVertexLess()(a, b));
}

// ---- Fog patching of program text

const char kVertexProgram[] = "metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
                              "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n};\n"
                              "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n};\n"
                              "struct xlatMtlShaderUniform {\n  float4x4 glstate_matrix_mvp;\n};\n"
                              "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                              "{\n  xlatMtlShaderOutput _mtl_o;\n  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);\n  return _mtl_o;\n}\n";
// The uniform argument and the color(0) output matter here, because the fog code is placed
// relative to them or writes to them.
const char kFragmentProgram[] = "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
                                "struct xlatMtlShaderInput {\n  half4 xlv_COLOR;\n};\n"
                                "struct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
                                "struct xlatMtlShaderUniform {\n  float4 _Color;\n};\n"
                                "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                                "{\n  xlatMtlShaderOutput _mtl_o;\n  _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n  return _mtl_o;\n}\n";

// Spells out everything the patch adds: a fogVar member between the stages, a fog struct before
// the function, a fog buffer argument before the uniforms, and the fog code before the return.
// Both stages must use the same name and type for fogVar, or they would not link.
TEST(MetalFogPatching, GoldenTextsOfTheThreeVertexModesAndTheFragment)
{
    const std::string head = "metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
                             "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n};\n"
                             "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n  half fogVar;\n};\n"
                             "struct xlatMtlShaderUniform {\n  float4x4 glstate_matrix_mvp;\n};\n"
                             "struct metalFogStruct { float4 fogParams; };\n"
                             "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant metalFogStruct& _mtl_fog "
                             "[[buffer(6)]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                             "{\n  xlatMtlShaderOutput _mtl_o;\n  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);\n";
    // The index is the fog mode. Mode 1 is linear in depth, mode 2 is exponential, and mode 3
    // squares the product first. If that product is 2, mode 2 gives exp2(-2) = 0.25 and mode 3
    // gives exp2(-4) = 0.0625.
    const char* const fog[4] = {nullptr,
        "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n",
        "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n",
        "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
        "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n"};
    for (int mode = 1; mode <= 3; ++mode)
    {
        std::string text = kVertexProgram;
        ASSERT_TRUE(PatchVertexShaderFogMetal(text, mode));
        // The code goes right before the return statement, after its indent.
        EXPECT_EQ(text, head + "  " + fog[mode] + "return _mtl_o;\n}\n") << mode;
        // The first nine characters are the tag line, which is not Metal code and has to be cut
        // off before parsing.
        EXPECT_TRUE(MTLParseLibrarySource(text.substr(9), nullptr)) << mode;
    }
    std::string fragment = kFragmentProgram;
    ASSERT_TRUE(PatchFragmentShaderFogMetal(fragment));
    // The colour is mixed from the fog colour toward the shader's own result, so a fogVar of 1
    // leaves the pixel as it was and 0 shows pure fog. Only rgb is written, and alpha keeps its
    // value. The fog buffer uses slot 1 here and slot 6 in the vertex stage.
    EXPECT_EQ(fragment, std::string("metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
                                    "struct xlatMtlShaderInput {\n  half4 xlv_COLOR;\n  half fogVar;\n};\n"
                                    "struct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
                                    "struct xlatMtlShaderUniform {\n  float4 _Color;\n};\n"
                                    "struct metalFogStruct { half4 fogColor; };\n"
                                    "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant metalFogStruct& "
                                    "_mtl_fog [[buffer(1)]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                                    "{\n  xlatMtlShaderOutput _mtl_o;\n  _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n"
                                    "    _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n"
                                    "return _mtl_o;\n}\n"));
    EXPECT_TRUE(MTLParseLibrarySource(fragment.substr(9), nullptr));
}

// Patching depends on finding fixed pieces of text. If one is missing the function returns false,
// which lets a caller fall back to the program without fog.
TEST(MetalFogPatching, TextsWithoutAMarkerAreNotPatched)
{
    const char* const markers[] = {"vertex xlatMtlShaderOutput", "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]",
        "struct xlatMtlShaderOutput {", "float4 gl_Position [[position]]", "return _mtl_o;"};
    for (const char* marker : markers)
    {
        // Each round starts from a full copy, so exactly one marker is missing at a time and the
        // message names it.
        std::string text = kVertexProgram;
        const size_t at = text.find(marker);
        ASSERT_NE(at, std::string::npos);
        text.erase(at, std::strlen(marker));
        EXPECT_FALSE(PatchVertexShaderFogMetal(text, 2)) << marker;
    }
    std::string text = kVertexProgram;
    // Mode 0 means no fog. It is reported as not patched, and the text must come back unchanged.
    EXPECT_FALSE(PatchVertexShaderFogMetal(text, 0));
    EXPECT_EQ(text, kVertexProgram);
    std::string fragment = kFragmentProgram;
    // The erased length of 12 is exactly that of the [[color(0)]] attribute. Without it the patch
    // cannot tell which output holds the colour.
    fragment.erase(fragment.find("[[color(0)]]"), 12);
    EXPECT_FALSE(PatchFragmentShaderFogMetal(fragment));
}

// Casting an out-of-range float or a NaN to an integer is undefined in C++, so the conversions
// have to handle these inputs themselves.
TEST(MetalConversions, FloatToIntegerSaturatesAndNaNIsZero)
{
    struct Case
    {
        float in;
        int32_t asInt;
        int16_t asShort;
    };
    // Fractions are cut toward zero, so -1.9 gives -1 and not -2. The value 40000 separates the
    // two functions: it fits an int32_t but is above 32767, so the short stops at its maximum.
    const Case cases[] = {{1.9f, 1, 1}, {-1.9f, -1, -1}, {NAN, 0, 0}, {1e20f, INT32_MAX, INT16_MAX}, {-1e20f, INT32_MIN, INT16_MIN},
        {40000.0f, 40000, INT16_MAX}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(MetalFloatToInt(c.in), c.asInt) << c.in;
        EXPECT_EQ(MetalFloatToShort(c.in), c.asShort) << c.in;
    }
}
}
