// The generated fixed-function programs: their text on chosen keys, and every
// variant the key can express compiling and linking on Mesa ES 2.0 and 3.0.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GLES/FixedFunctionShadersGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDrawTestSupport.h"

namespace
{
// A combiner word: operation, A and B with their source and modifier, scale.
UInt32 Word(int op, int aSource, int aModifier, int bSource, int bModifier, int scale = 1)
{
    // B fills the low byte (source in bits 0-1, modifier from bit 2), the operation starts at bit
    // 8, A's source and modifier at bits 16 and 18, the scale at bit 24. Word(3, 1, 0, 2, 1, 2) is
    // 0x02010306. Read against the expected shader text, sources 0 to 3 are prev, texture, the
    // stage's environment colour and v_color; modifiers 0 to 3 are plain, alpha, one minus, and
    // one minus alpha. Modifier 4 leaves the source without a swizzle.
    return UInt32(bSource) | UInt32(bModifier) << 2 | UInt32(op) << 8 | UInt32(aSource) << 16 | UInt32(aModifier) << 18 | UInt32(scale) << 24;
}
// The three-operand form: function 0 lerp, 1 multiply-add, 2 unsupported,
// 3 multiply-subtract; C's modifier bits 1-2.
UInt32 Word3(int function, int aSource, int bSource, int cSource, int cModifierBits)
{
    // Bit 15 marks the three-operand form. Word cannot set it with the operations used here, since
    // even 10 << 8 stays below it. C's source takes the place of the operation at bit 8 and the
    // function sits at bit 13. Word3(0, 1, 0, 2, 0) gives 0x01018200, written out as mix(prev,
    // texture, environment alpha): A is the value reached when C is 1, B the value at 0.
    return UInt32(bSource) | 0x8000u | UInt32(cSource) << 8 | UInt32(cModifierBits) << 11 | UInt32(function) << 13 | UInt32(aSource) << 16 |
        1u << 24;
}

// Texture times prev at scale 1, or 0x01010100. Tests use it as the ordinary stage when the
// feature being exercised lies elsewhere.
const UInt32 kModulate = Word(1, 1, 0, 0, 0);

// The neutral key the tests start from: no stages, no lighting, and text with neither fog nor
// discard. It goes through BuildFixedFunctionKey rather than being filled in by hand, so fields a
// test leaves alone hold what the real builder writes.
FixedFunctionKey BaseKey()
{
    FixedFunctionStateGLES state;
    for (auto& u : state.units)
        u.Reset();
    FixedFunctionKey key;
    BuildFixedFunctionKey(state, 0, 255, key);
    return key;
}

// Fills stage i and raises the stage count to cover it. The masks are only ORed into, never
// cleared, so setting a stage again cannot take away a cube, matrix or projection bit; begin from
// a fresh copy of a key instead. Stages below i that were not set still count as in use.
void SetStage(FixedFunctionKey& k, int i, UInt32 color, UInt32 alpha, int texGen = 0, bool cube = false, bool matrix = false, bool projected = false)
{
    // The count only grows, so stages may be set in any order. The explicit int gives std::max one
    // type for the stored count and i + 1.
    k.stageCount = UInt8(std::max<int>(k.stageCount, i + 1));
    k.colorCombiners[i] = color;
    k.alphaCombiners[i] = alpha;
    k.texGenModes[i] = texGen;
    if (cube)
        k.cubeMask |= UInt8(1 << i);
    // Two bits per stage: the even one for a texture matrix, the odd one for projection. Generated
    // coordinates count as having a matrix even when the caller passes false. Stage 3 with both
    // bits adds 0x40 and 0x80.
    if (matrix || texGen > 0)
        k.texMatrixFlags |= 1u << (2 * i);
    if (projected)
        k.texMatrixFlags |= 2u << (2 * i);
}

// Declared ahead of its definition because AllKeyVariants puts this key last in its list.
FixedFunctionKey RichKey();

// Every distinct feature of the key, one per entry, some together.
std::vector<FixedFunctionKey> AllKeyVariants()
{
    // The compile test reports a failure by index in this list, so the order matters when reading
    // it: 0 is the base key, 1-3 fog, 4-11 alpha functions, 12-13 single flags, 14-41 lighting,
    // 42-59 texture coordinates, 60-92 two-operand operations, 93-108 three-operand words, 109-168
    // sources, modifiers and scales, 169 the eight-stage mix and 170 RichKey. Adding a key in the
    // middle shifts the ones after it.
    std::vector<FixedFunctionKey> keys;
    const FixedFunctionKey base = BaseKey();
    keys.push_back(base);
    for (int fog = 1; fog <= 3; ++fog)
    {
        FixedFunctionKey k = base;
        k.fogMode = int8_t(fog);
        // One textured stage, so fog is applied to a combiner result and not just to the vertex
        // colour.
        SetStage(k, 0, kModulate, kModulate);
        keys.push_back(k);
    }
    for (int func = 1; func <= 8; ++func)
    {
        FixedFunctionKey k = base;
        k.alphaFunc = UInt8(func);
        keys.push_back(k);
    }
    for (UInt16 flags : {UInt16(kFFKeyPoints), UInt16(kFFKeyNoVertexColor)})
    {
        FixedFunctionKey k = base;
        k.flags = flags;
        keys.push_back(k);
    }
    // Lighting: no lights, each light type, mixes, five lights, specular and
    // colour material.
    const UInt32 types[][5] = {{1}, {2}, {0}, {1, 2}, {0, 1, 2, 0}, {2, 2, 1, 0, 1}};
    // Rows of types are padded with zeros, and 0 is itself a light type (spot, with 1 directional
    // and 2 point), so the number of lights must be given separately. The two arrays are indexed
    // together; a new row needs a count here.
    const int counts[] = {1, 1, 1, 2, 4, 5};
    for (UInt16 extra : {UInt16(0), UInt16(kFFKeySeparateSpecular), UInt16(kFFKeyColorMaterialAmbientDiffuse),
             UInt16(kFFKeyColorMaterialEmission | kFFKeySeparateSpecular)})
    {
        // With no lights at all the all-directional flag is set, which agrees with the loop below:
        // there allDirectional starts true and only a light of another type turns it off.
        FixedFunctionKey none = base;
        none.flags = kFFKeyLighting | kFFKeyAllDirectional | extra;
        none.lightCount = 0;
        keys.push_back(none);
        for (size_t t = 0; t < sizeof(counts) / sizeof(counts[0]); ++t)
        {
            FixedFunctionKey k = base;
            k.flags = kFFKeyLighting | extra;
            k.lightCount = UInt8(counts[t]);
            bool allDirectional = true;
            for (int i = 0; i < counts[t]; ++i)
            {
                // One nibble per light, light 0 lowest. The old nibble is cleared before the type
                // is ORed in, because type 0 could not otherwise replace a filled slot. For the
                // row {1, 2} the low byte ends as 0x21; nibbles past the count keep what BaseKey
                // gave them.
                k.lightTypes = (k.lightTypes & ~(0xFu << (4 * i))) | types[t][i] << (4 * i);
                allDirectional = allDirectional && types[t][i] == 1;
            }
            // The flag has to agree with the nibbles just written, so it is derived from them and
            // not listed by hand. Only the row {1} earns it.
            if (allDirectional)
                k.flags |= kFFKeyAllDirectional;
            keys.push_back(k);
        }
    }
    // Texture generation, cube stages, matrices and projection.
    for (bool cube : {false, true})
        for (int texGen = 0; texGen <= 5; ++texGen)
            for (bool matrix : {false, true})
            {
                // Cube stages are paired with modes 0, 4 and 5 only, giving 6 cube keys beside the
                // 12 for 2D textures.
                if (cube && texGen != 0 && texGen != 4 && texGen != 5)
                    continue;
                FixedFunctionKey k = base;
                // Projection is asked for on just one key of this grid: a 2D texture with a matrix
                // and no generated coordinates.
                SetStage(k, 0, kModulate, kModulate, texGen, cube, matrix, matrix && !cube && texGen == 0);
                keys.push_back(k);
            }
    // Every operation, as colour, as alpha and as both.
    for (int op = 0; op <= 10; ++op)
    {
        // B is v_color rather than prev. Operation 3 is given scale 2, so its half offset is
        // combined with a multiplier. Operation 10 is unsupported on purpose: the compile test
        // expects its error in the log, and still expects a program that links.
        const UInt32 w = Word(op, 1, 0, 3, 0, op == 3 ? 2 : 1);
        // Equal colour and alpha words can be written as one statement on color, while different
        // words need separate rgb and alpha statements. Each operation therefore gets a key for
        // the joined form and one for each half of the split form.
        FixedFunctionKey both = base, split = base;
        SetStage(both, 0, w, w);
        SetStage(split, 0, w, kModulate);
        keys.push_back(both);
        keys.push_back(split);
        FixedFunctionKey alpha = base;
        SetStage(alpha, 0, kModulate, w);
        keys.push_back(alpha);
    }
    // Function 2 is the source of the LERP fallback message that the compile test looks for, so it
    // must stay in the range.
    for (int function = 0; function <= 3; ++function)
        for (int cBits : {0, 2, 4, 6})
        {
            FixedFunctionKey k = base;
            const UInt32 w = Word3(function, 1, 0, 2, cBits);
            SetStage(k, 0, w, w);
            keys.push_back(k);
        }
    // Every source and modifier, the bare-source modifiers and scales.
    for (int source = 0; source <= 3; ++source)
        for (int modifier : {0, 1, 2, 3, 4})
            for (int scale : {1, 2, 4})
            {
                FixedFunctionKey k = base;
                SetStage(k, 0, kModulate, kModulate);
                // The word under test sits in stage 1 because prev differs there: stage 0 reads
                // v_color as prev, later stages read the running color. Colour adds and alpha
                // multiplies, with different B operands, so the two are written separately.
                SetStage(k, 1, Word(2, source, modifier, 0, 3, scale), Word(1, source, modifier, 2, 1, scale));
                keys.push_back(k);
            }
    // Eight stages of mixed kinds with fog, lights and an alpha test.
    FixedFunctionKey many = base;
    // Colour operations run from 0 to 7 and alpha operations from 0 to 5, wrapping. Generation
    // modes follow i % 6 with 3 replaced by 0, giving 0, 1, 2, 0, 4, 5, 0, 1, so the cube stages 4
    // and 5 land on modes that cube stages accept above. Stage 2 is even, so its projection comes
    // with a matrix.
    for (int i = 0; i < 8; ++i)
        SetStage(many, i, Word(i % 10, 1, 0, 0, 0), Word((i + 3) % 6, 2, 1, 0, 0), i % 6 == 3 ? 0 : i % 6, i == 4 || i == 5, i % 2 == 0,
            i == 2);
    many.fogMode = 2;
    many.alphaFunc = 5;
    many.flags = kFFKeyLighting | kFFKeySeparateSpecular;
    many.lightCount = 3;
    // Read from the lowest nibble: light 0 is a point light, light 1 directional, light 2 a spot.
    // With mixed types the all-directional flag stays off.
    many.lightTypes = 0xFFFFF012u;
    keys.push_back(many);
    keys.push_back(RichKey());
    return keys;
}

TEST(FixedFunctionText, NoStagesNoLightingNoFog)
{
    const FixedFunctionKey key = BaseKey();
    std::string vs, fs;
    GenerateFixedFunctionVertexText(vs, key, 200);
    GenerateFixedFunctionFragmentText(fs, key, 200);
    // The comparison is exact, so indentation and declaration order are part of what is checked.
    // The normal attribute is expected even without lighting.
    EXPECT_EQ(vs, "    uniform highp mat4 glstate_matrix_mvp;\nattribute highp vec4 _glesVertex;\nattribute mediump vec3 _glesNormal;\n"
                  "attribute lowp vec4 _glesColor;\nvarying lowp vec4 v_color;\n\nvoid main()\n{\n"
                  "    gl_Position = glstate_matrix_mvp * _glesVertex;\n    vec4 vertexColor = _glesColor;\n    v_color = vertexColor;\n}\n");
    EXPECT_EQ(fs, "varying lowp vec4 v_color;\n\nvoid main()\n{\n    lowp vec4 color = v_color;\n    gl_FragColor = color;\n}\n");
}

// A key with lighting (a spot, a point and a directional light, separate
// specular, colour material driving ambient and diffuse), squared
// exponential fog, a "greater" alpha test and five stages: sphere map, cube
// reflection, object-linear, a projected matrix and a plain stage, each with
// its own combiner form.
FixedFunctionKey RichKey()
{
    FixedFunctionKey k = BaseKey();
    k.flags = kFFKeyLighting | kFFKeySeparateSpecular | kFFKeyColorMaterialAmbientDiffuse;
    k.lightCount = 3;
    // Light 0 is the spot, light 1 the point light and light 2 the directional one, which fixes
    // the order of the compute calls in the expected vertex text.
    k.lightTypes = 0xFFFFF120u;
    k.fogMode = 3;
    k.alphaFunc = 5;
    SetStage(k, 0, kModulate, kModulate, 1);
    // The colour word adds texture and environment alpha, subtracts a half and doubles: 0.5 and
    // 0.75 give (0.5 + 0.75 - 0.5) * 2 = 1.5. The alpha word takes one minus v_color's alpha on
    // its own. Since the words differ, two statements are expected.
    SetStage(k, 1, Word(3, 1, 0, 2, 1, 2), Word(0, 3, 3, 0, 0), 4, true);
    SetStage(k, 2, Word3(0, 1, 0, 2, 0), Word3(0, 1, 0, 2, 0), 2);
    // C's modifier bit 1 turns v_color's alpha into one minus that alpha, so the result is texture
    // * (1 - v_color.a) + prev.
    SetStage(k, 3, Word3(1, 1, 0, 3, 1), Word3(1, 1, 0, 3, 1), 0, false, true, true);
    // No matrix, cube or generation here, so the coordinate is copied straight through; its
    // attribute is mediump where the other four stages use highp, and no texture matrix 4 is
    // declared.
    SetStage(k, 4, Word(4, 0, 2, 1, 0, 4), Word(1, 1, 1, 0, 1));
    return k;
}

TEST(FixedFunctionText, EveryLineOfALitFoggedFiveStageProgram)
{
    const FixedFunctionKey key = RichKey();
    std::string vs, fs;
    GenerateFixedFunctionVertexText(vs, key, 200);
    GenerateFixedFunctionFragmentText(fs, key, 200);
    // Uniforms are expected for four lights although the key has three; main fills and adds up
    // only light0 to light2. The names are grouped by light, so the light loop must stay outside
    // the name loop.
    std::string lights;
    for (int i = 0; i < 4; ++i)
        for (const char* name : {"tevlo_LightColor", "tevlo_LightPosition", "tevlo_SpotDirection", "tevlo_LightAtten"})
            lights += std::string("uniform vec4 ") + name + std::to_string(i) + ";\n";
    // The point and spot functions open with the same distance code, so it is spelled once. The
    // squared distance is taken before the vector is normalised, as the attenuation and
    // inversesqrt both need it: with atten.z 0.25 and squared distance 4, att is 0.5.
    const std::string pointBody = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                  "    float distSqr = dot(dirToLight, dirToLight);\n"
                                  "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                  "    dirToLight *= inversesqrt(distSqr);\n";
    // Stages 0 and 1 take their normal from the texture coordinate attribute, not from
    // _glesNormal; stage 1 puts the transformed normal in v_texCoord1 and then overwrites it with
    // the reflection. Stage 2 hands all four components on so the fragment shader can divide by w,
    // whereas stage 3 divides here. Because colour material drives ambient and diffuse,
    // vertexColor multiplies the scene ambient and the light diffuse, while emission and specular
    // come from the material.
    const std::string expectedVertex =
        "    uniform highp mat4 glstate_matrix_mvp;\n"
        "    uniform highp mat4 glstate_matrix_modelview0;\n"
        "    uniform highp mat4 glstate_matrix_invtrans_modelview0;\n"
        "attribute highp vec4 _glesVertex;\n"
        "attribute mediump vec3 _glesNormal;\n"
        "attribute lowp vec4 _glesColor;\n"
        "varying lowp vec4 v_color;\n"
        "uniform highp vec4 _glesFogParams;\n"
        "uniform lowp vec4 _glesFogColor;\n"
        "varying lowp vec4 _glesFogColorPreMul;\n"
        "varying lowp vec4 _glesFogVar;\n"
        "attribute highp vec4 _glesMultiTexCoord0;\n"
        "varying mediump vec2 v_texCoord0;\n"
        "attribute highp vec4 _glesMultiTexCoord1;\n"
        "varying highp vec3 v_texCoord1;\n"
        "attribute highp vec4 _glesMultiTexCoord2;\n"
        "varying highp vec4 v_texGenObjCoord2;\n"
        "attribute highp vec4 _glesMultiTexCoord3;\n"
        "varying mediump vec2 v_texCoord3;\n"
        "attribute mediump vec4 _glesMultiTexCoord4;\n"
        "varying mediump vec2 v_texCoord4;\n"
        "uniform highp mat4 glstate_matrix_texture0;\n"
        "uniform highp mat4 glstate_matrix_texture1;\n"
        "uniform highp mat4 glstate_matrix_texture2;\n"
        "uniform highp mat4 glstate_matrix_texture3;\n"
        "struct LightModelParameters {\n"
        "    vec4 ambient;\n"
        "};\n"
        "struct MaterialParameters {\n"
        "    vec4 emission;\n"
        "    vec4 ambient;\n"
        "    vec4 diffuse;\n"
        "    vec4 specular;\n"
        "    float shininess;\n"
        "};\n"
        "uniform LightModelParameters _glesLightModel;\n"
        "uniform MaterialParameters _glesFrontMaterial;\n"
        "struct LightSourceParameters {\n"
        "    vec4 diffuse;\n"
        "    vec4 position;\n"
        "    vec3 spotDirection;\n"
        "    vec4 atten;\n"
        "};\n"
        "uniform vec4 glstate_lightmodel_ambient;\n" +
        lights +
        "uniform mat3 _glesNormalMatrix;\n"
        "\nvec3 direction(vec4 from, vec4 to)\n"
        "{\n"
        "    return (to.xyz * from.w - from.xyz * to.w);\n"
        "}\n"
        "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n"
        "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
        "    vec3 color = NdotL * vertexColor.rgb * light.diffuse.rgb;\n"
        "    if (NdotL > 0.0)\n"
        "    {\n"
        "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
        "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
        "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n"
        "    }\n"
        "    return color;\n"
        "}\n"
        "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n"
        "    vec3 dirToLight = light.position.xyz;\n"
        "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        "}\n"
        "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n" +
        pointBody +
        "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        "}\n"
        "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n"
        "{\n" +
        pointBody +
        "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
        "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
        "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
        "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
        "}\n"
        "\nvoid main()\n"
        "{\n"
        "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "    vec4 vertexColor = _glesColor;\n"
        "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"
        "{\n"
        "    vec3 n = vec3(glstate_matrix_invtrans_modelview0 * _glesMultiTexCoord0);\n"
        "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n"
        "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
        "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n"
        "    v_texCoord0 = vec2(glstate_matrix_texture0 * vec4(texCoord, 0,0));\n"
        "}\n"
        "    v_texCoord1 = vec3(glstate_matrix_texture1 * _glesMultiTexCoord1);\n"
        "{\n"
        "    vec3 n = v_texCoord1.xyz;\n"
        "    v_texCoord1 = reflect(eyePosition.xyz * eyePosition.w, n);\n"
        "}\n"
        "    v_texGenObjCoord2 = (glstate_matrix_texture2 * _glesMultiTexCoord2).xyzw;\n"
        "    vec4 tmpTexCoord3 = (glstate_matrix_texture3 * _glesMultiTexCoord3).xyzw;\n"
        "    v_texCoord3 = tmpTexCoord3.xy / tmpTexCoord3.w;\n"
        "    v_texCoord4 = _glesMultiTexCoord4.xy;\n"
        "    float _patchFog = _glesFogParams.x * gl_Position.z;\n"
        "    _patchFog = _patchFog * _patchFog;\n"
        "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
        "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"
        "    vec3 color        = _glesFrontMaterial.emission.rgb + vertexColor.rgb * _glesLightModel.ambient.rgb;\n"
        "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n"
        "    LightSourceParameters light0;\n"
        "    light0.diffuse = tevlo_LightColor0;\n"
        "    light0.position = tevlo_LightPosition0;\n"
        "    light0.spotDirection = tevlo_SpotDirection0.xyz;\n"
        "    light0.atten = tevlo_LightAtten0;\n"
        "    color += computeSpotLight(light0, eyePosition, eyeNormal, vertexColor);\n"
        "    LightSourceParameters light1;\n"
        "    light1.diffuse = tevlo_LightColor1;\n"
        "    light1.position = tevlo_LightPosition1;\n"
        "    light1.spotDirection = tevlo_SpotDirection1.xyz;\n"
        "    light1.atten = tevlo_LightAtten1;\n"
        "    color += computePointLight(light1, eyePosition, eyeNormal, vertexColor);\n"
        "    LightSourceParameters light2;\n"
        "    light2.diffuse = tevlo_LightColor2;\n"
        "    light2.position = tevlo_LightPosition2;\n"
        "    light2.spotDirection = tevlo_SpotDirection2.xyz;\n"
        "    light2.atten = tevlo_LightAtten2;\n"
        "    color += computeDirLight(light2, eyeNormal, vertexColor);\n"
        "    float alpha = vertexColor.a;\n"
        "    v_color = vec4(color, alpha);\n"
        "}\n";
    EXPECT_EQ(vs, expectedVertex);
    // Fog does not alter alpha: _glesFogVar.a is 1, which makes the premultiplied fog alpha 0, so
    // the output keeps color.a. The alpha test reads color, the value before fog, and discards on
    // the opposite of "greater", so a fragment equal to the reference is dropped. The division for
    // stage 2 comes before the first combiner because v_texCoord2 is a local here, not a varying.
    const std::string expectedFragment =
        "varying lowp vec4 v_color;\n"
        "uniform lowp float _glesAlphaTestReference;\n"
        "varying lowp vec4 _glesFogColorPreMul;\n"
        "varying lowp vec4 _glesFogVar;\n"
        "varying mediump vec2 v_texCoord0;\n"
        "uniform sampler2D u_sampler0;\n"
        "uniform lowp vec4 _glesTextureEnvColor0;\n"
        "varying highp vec3 v_texCoord1;\n"
        "uniform samplerCube u_sampler1;\n"
        "uniform lowp vec4 _glesTextureEnvColor1;\n"
        "varying highp vec4 v_texGenObjCoord2;\n"
        "uniform sampler2D u_sampler2;\n"
        "uniform lowp vec4 _glesTextureEnvColor2;\n"
        "varying mediump vec2 v_texCoord3;\n"
        "uniform sampler2D u_sampler3;\n"
        "uniform lowp vec4 _glesTextureEnvColor3;\n"
        "varying mediump vec2 v_texCoord4;\n"
        "uniform sampler2D u_sampler4;\n"
        "uniform lowp vec4 _glesTextureEnvColor4;\n"
        "\nvoid main()\n"
        "{\n"
        "    lowp vec4 color = v_color;\n"
        "\thighp vec2 v_texCoord2 = v_texGenObjCoord2.xy / v_texGenObjCoord2.w;\n"
        "    {\n        /* Combiner 0 */\n"
        "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
        "        lowp vec4 prev = v_color;\n"
        "        color = (texture).rgba * (prev).rgba;\n"
        "    }\n"
        "    {\n        /* Combiner 1 */\n"
        "        lowp vec4 texture = textureCube(u_sampler1, v_texCoord1);\n"
        "        lowp vec4 prev = color;\n"
        "        color.rgb = ((texture).rgb + (_glesTextureEnvColor1).aaa - vec3(0.5)) * float(2.0);\n"
        "        color.a = (vec4(1.0) - v_color).a;\n"
        "    }\n"
        "    {\n        /* Combiner 2 */\n"
        "        lowp vec4 texture = texture2D(u_sampler2, v_texCoord2);\n"
        "        lowp vec4 prev = color;\n"
        "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor2).a);\n"
        "    }\n"
        "    {\n        /* Combiner 3 */\n"
        "        lowp vec4 texture = texture2D(u_sampler3, v_texCoord3);\n"
        "        lowp vec4 prev = color;\n"
        "        color = ((texture).rgba * (vec4(1.0) - v_color).aaaa + (prev).rgba);\n"
        "    }\n"
        "    {\n        /* Combiner 4 */\n"
        "        lowp vec4 texture = texture2D(u_sampler4, v_texCoord4);\n"
        "        lowp vec4 prev = color;\n"
        "        color.rgb = ((vec4(1.0) - prev).rgb - (texture).rgb) * float(4.0);\n"
        "        color.a = (texture).a * (prev).a;\n"
        "    }\n"
        "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
        "    if (color.a <=_glesAlphaTestReference)\n"
        "        discard;\n"
        "}\n";
    EXPECT_EQ(fs, expectedFragment);
}

// ES 3.0 text: the version line, in/out qualifiers, the matrices in the two
// uniform blocks (members written after a single space), the one sampling
// function and the declared output.
TEST(FixedFunctionText, TheES3TextNamesItsBlocksAndOutput)
{
    // The capabilities are a global shared with the other tests. They are set before the
    // generators run and put back to defaults straight after both calls, so nothing later in the
    // process sees the ES 3.0 setting.
    gGraphicsCaps.usesGLSL300 = true;
    FixedFunctionKey key = BaseKey();
    // A matrix without projection: the transformed coordinate is expected to be cut to xy with no
    // division by w.
    SetStage(key, 0, kModulate, kModulate, 0, false, true);
    std::string vs, fs;
    GenerateFixedFunctionVertexText(vs, key, 300);
    GenerateFixedFunctionFragmentText(fs, key, 300);
    gGraphicsCaps = GraphicsCaps();
    EXPECT_EQ(vs, "#version 300 es\n"
                  "uniform _ffTransform {\n"
                  "     highp mat4 glstate_matrix_mvp;\n"
                  "};\n"
                  "in highp vec4 _glesVertex;\n"
                  "in mediump vec3 _glesNormal;\n"
                  "in lowp vec4 _glesColor;\n"
                  "out lowp vec4 v_color;\n"
                  "in highp vec4 _glesMultiTexCoord0;\n"
                  "out mediump vec2 v_texCoord0;\n"
                  "uniform _ffUVTransform {\n"
                  " highp mat4 glstate_matrix_texture0;\n"
                  "};\n"
                  "\nvoid main()\n"
                  "{\n"
                  "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                  "    vec4 vertexColor = _glesColor;\n"
                  "    vec4 tmpTexCoord0 = (glstate_matrix_texture0 * _glesMultiTexCoord0).xyzw;\n"
                  "    v_texCoord0 = tmpTexCoord0.xy;\n"
                  "    v_color = vertexColor;\n"
                  "}\n");
    EXPECT_EQ(fs, "#version 300 es\n"
                  "in lowp vec4 v_color;\n"
                  "in mediump vec2 v_texCoord0;\n"
                  "uniform sampler2D u_sampler0;\n"
                  "uniform lowp vec4 _glesTextureEnvColor0;\n"
                  "out lowp vec4 _glesFragColor;\n"
                  "\nvoid main()\n"
                  "{\n"
                  "    lowp vec4 color = v_color;\n"
                  "    {\n        /* Combiner 0 */\n"
                  "        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"
                  "        lowp vec4 prev = v_color;\n"
                  "        color = (texture).rgba * (prev).rgba;\n"
                  "    }\n"
                  "    _glesFragColor = color;\n"
                  "}\n");
}

TEST(FixedFunctionText, CombinerStatements)
{
    // Whole statements to find in the fragment text, and fragments of text that must not occur in
    // it. Both are plain substring searches, so spacing counts.
    struct Case
    {
        UInt32 color, alpha;
        std::vector<std::string> present, absent;
    };
    // The absent strings rely on the generator's parentheses: an operand is written (v_color).rgb,
    // which does not contain "color.rgb", so only an assignment to the channels would match. They
    // also rely on BaseKey having no alpha test, whose comparison would contain "color.a". In the
    // add case, texture 0.75 and prev 0.25 give (0.25 + 0.25) * 2 = 1.
    const Case cases[] = {
        {kModulate, kModulate, {"        color = (texture).rgba * (prev).rgba;\n"}, {"color.a ="}},
        {kModulate, Word(0, 2, 1, 0, 0), {"        color.rgb = (texture).rgb * (prev).rgb;\n", "        color.a = (_glesTextureEnvColor0).a;\n"}, {}},
        // dot3 writes all four channels and no alpha statement.
        {Word(6, 1, 0, 3, 0), kModulate, {"        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))), (texture).a);\n"},
            {"color.a", "color.rgb"}},
        {Word(2, 1, 2, 0, 4, 2), Word(2, 1, 2, 0, 4, 2), {"        color = ((vec4(1.0) - texture).rgba + (prev)) * float(2.0);\n"}, {}},
        {Word3(0, 1, 0, 3, 0), Word3(0, 1, 0, 3, 0), {"        color = mix((prev).rgba, (texture).rgba, (v_color).a);\n"}, {}},
    };
    for (const Case& c : cases)
    {
        FixedFunctionKey key = BaseKey();
        SetStage(key, 0, c.color, c.alpha);
        std::string fs;
        GenerateFixedFunctionFragmentText(fs, key, 200);
        for (const std::string& p : c.present)
            EXPECT_NE(fs.find(p), std::string::npos) << p << "\n" << fs;
        for (const std::string& a : c.absent)
            EXPECT_EQ(fs.find(a), std::string::npos) << a << "\n" << fs;
    }
}

TEST(FixedFunctionText, AlphaTestComparisons)
{
    // Indexed by alpha function. The shader discards when the test fails, so the comparison is the
    // reverse of the function: 5 passes on greater and discards on <=. Function 1 passes nothing
    // and needs only the discard; null entries, 0 and 8, mean the text must not mention discard at
    // all.
    const char* expected[9] = {nullptr, "        discard;\n", "    if (color.a >=_glesAlphaTestReference)\n", "    if (color.a !=_glesAlphaTestReference)\n",
        "    if (color.a >_glesAlphaTestReference)\n", "    if (color.a <=_glesAlphaTestReference)\n", "    if (color.a ==_glesAlphaTestReference)\n",
        "    if (color.a <_glesAlphaTestReference)\n", nullptr};
    for (int func = 0; func <= 8; ++func)
    {
        FixedFunctionKey key = BaseKey();
        key.alphaFunc = UInt8(func);
        std::string fs;
        GenerateFixedFunctionFragmentText(fs, key, 200);
        if (expected[func] == nullptr)
            EXPECT_EQ(fs.find("discard"), std::string::npos) << func;
        else
            EXPECT_NE(fs.find(std::string(expected[func])), std::string::npos) << func << "\n" << fs;
    }
}

TEST(FixedFunctionKeyBuild, StateBecomesTheKey)
{
    FixedFunctionStateGLES s;
    for (auto& u : s.units)
        u.Reset();
    s.lighting = true;
    s.lightCount = 5;
    for (int i = 0; i < 5; ++i)
        s.lightTypes[i] = 2;
    // One more than the key can hold; the stage count is expected to stop at 8.
    s.unitsInUse = 9;
    s.units[0].dimension = kTexDimCUBE;
    // A non-identity matrix sets bit 2 and projection bit 3, the pair belonging to unit 1, hence
    // 0xC below. Unit 0 contributes only its cube bit.
    s.units[1].identity = false;
    s.units[1].projected = true;
    FixedFunctionKey k;
    // Five lights of type 2 fill the low five nibbles, and the unused ones are expected to read F,
    // giving 0xFFF22222.
    BuildFixedFunctionKey(s, -1, 5, k);
    EXPECT_EQ(k.lightCount, 5);
    EXPECT_EQ(k.lightTypes, 0xFFF22222u);
    EXPECT_EQ(k.stageCount, 8);
    EXPECT_EQ(k.cubeMask, 1);
    EXPECT_EQ(k.texMatrixFlags, 0xCu);
    EXPECT_EQ(k.fogMode, 0) << "a reset fog mode is no fog";
    EXPECT_EQ(k.alphaFunc, 5);
    // The same key object is built again, so the builder has to overwrite the alpha function 5
    // left from the first call, not merely skip writing a zero.
    BuildFixedFunctionKey(s, 7, 8, k);
    EXPECT_EQ(k.fogMode, 0) << "fog modes from data above 3";
    EXPECT_EQ(k.alphaFunc, 0) << "always needs no test";
    // With this capability the alpha test is GL state rather than shader code, so function 5 must
    // not reach the key and split otherwise equal programs.
    gGraphicsCaps.hasAlphaTestQCOM = true;
    BuildFixedFunctionKey(s, 1, 5, k);
    EXPECT_EQ(k.alphaFunc, 0);
    gGraphicsCaps = GraphicsCaps();

    // Keys differing only in the alpha test share the vertex shader.
    FixedFunctionKey a = BaseKey(), b = BaseKey();
    b.alphaFunc = 5;
    // Two keys are equal to an ordered container when neither sorts before the other, so both
    // directions are checked. The program order must still tell these two apart, since the alpha
    // test changes the fragment text.
    EXPECT_FALSE(FixedFunctionVertexLess()(a, b) || FixedFunctionVertexLess()(b, a));
    EXPECT_TRUE(FixedFunctionProgramLess()(a, b) || FixedFunctionProgramLess()(b, a));
    // Stages at or above the count never matter.
    b = BaseKey();
    // Written directly instead of through SetStage, which would raise the stage count and make the
    // word significant.
    b.colorCombiners[3] = 5;
    EXPECT_FALSE(FixedFunctionProgramLess()(a, b) || FixedFunctionProgramLess()(b, a));
}

using drawtest::DrawParam;
// Adds nothing to the base fixture; a class of its own gives these tests their own suite name,
// which the instantiation at the end binds to the device list.
class FixedFunctionCompile : public drawtest::RealDrawTest
{
};

TEST_P(FixedFunctionCompile, EveryKeyVariantCompilesAndLinks)
{
    FixedFunctionCacheGLES cache;
    const std::vector<FixedFunctionKey> keys = AllKeyVariants();
    log.Take();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // The text version follows the device under test. A failed build is expected to show as a
        // program object whose GL name is 0, so the pointer and the name are checked separately.
        FixedFunctionProgramGLES* program = cache.Get(keys[i], es3() ? 300 : 200, gles);
        ASSERT_NE(program, nullptr);
        if (program->GetGLProgram() == 0)
        {
            // The sources are generated again only on failure, with the same key and version, so
            // that the message can show them beside the log.
            std::string vs, fs;
            GenerateFixedFunctionVertexText(vs, keys[i], es3() ? 300 : 200);
            GenerateFixedFunctionFragmentText(fs, keys[i], es3() ? 300 : 200);
            ADD_FAILURE() << "variant " << i << "\n" << vs << "\n" << fs << "\n" << log.AllText();
            // Stops at the first bad variant. The two log checks below still run, and can fail as
            // a consequence: operation 10 first appears at index 90 and function 2 at 101, so read
            // the variant failure first.
            break;
        }
    }
    // The unsupported three-operand function and operation 10 are reported.
    EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 10"));
    cache.Clear();
}

// Runs the whole variant list once on an ES 2 device and once on an ES 3 device, which is what
// makes es3() choose between text versions 200 and 300.
INSTANTIATE_TEST_SUITE_P(Devices, FixedFunctionCompile, ::testing::Values(DrawParam{2, false}, DrawParam{3, false}), drawtest::DrawParamName);
} // namespace
