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
    return UInt32(bSource) | UInt32(bModifier) << 2 | UInt32(op) << 8 | UInt32(aSource) << 16 | UInt32(aModifier) << 18 | UInt32(scale) << 24;
}
// The three-operand form: function 0 lerp, 1 multiply-add, 2 unsupported,
// 3 multiply-subtract; C's modifier bits 1-2.
UInt32 Word3(int function, int aSource, int bSource, int cSource, int cModifierBits)
{
    return UInt32(bSource) | 0x8000u | UInt32(cSource) << 8 | UInt32(cModifierBits) << 11 | UInt32(function) << 13 | UInt32(aSource) << 16 |
        1u << 24;
}

const UInt32 kModulate = Word(1, 1, 0, 0, 0);

FixedFunctionKey BaseKey()
{
    FixedFunctionStateGLES state;
    for (auto& u : state.units)
        u.Reset();
    FixedFunctionKey key;
    BuildFixedFunctionKey(state, 0, 255, key);
    return key;
}

void SetStage(FixedFunctionKey& k, int i, UInt32 color, UInt32 alpha, int texGen = 0, bool cube = false, bool matrix = false, bool projected = false)
{
    k.stageCount = UInt8(std::max<int>(k.stageCount, i + 1));
    k.colorCombiners[i] = color;
    k.alphaCombiners[i] = alpha;
    k.texGenModes[i] = texGen;
    if (cube)
        k.cubeMask |= UInt8(1 << i);
    if (matrix || texGen > 0)
        k.texMatrixFlags |= 1u << (2 * i);
    if (projected)
        k.texMatrixFlags |= 2u << (2 * i);
}

// Every distinct feature of the key, one per entry, some together.
std::vector<FixedFunctionKey> AllKeyVariants()
{
    std::vector<FixedFunctionKey> keys;
    const FixedFunctionKey base = BaseKey();
    keys.push_back(base);
    for (int fog = 1; fog <= 3; ++fog)
    {
        FixedFunctionKey k = base;
        k.fogMode = int8_t(fog);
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
    const int counts[] = {1, 1, 1, 2, 4, 5};
    for (UInt16 extra : {UInt16(0), UInt16(kFFKeySeparateSpecular), UInt16(kFFKeyColorMaterialAmbientDiffuse),
             UInt16(kFFKeyColorMaterialEmission | kFFKeySeparateSpecular)})
    {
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
                k.lightTypes = (k.lightTypes & ~(0xFu << (4 * i))) | types[t][i] << (4 * i);
                allDirectional = allDirectional && types[t][i] == 1;
            }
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
                if (cube && texGen != 0 && texGen != 4 && texGen != 5)
                    continue;
                FixedFunctionKey k = base;
                SetStage(k, 0, kModulate, kModulate, texGen, cube, matrix, matrix && !cube && texGen == 0);
                keys.push_back(k);
            }
    // Every operation, as colour, as alpha and as both.
    for (int op = 0; op <= 10; ++op)
    {
        const UInt32 w = Word(op, 1, 0, 3, 0, op == 3 ? 2 : 1);
        FixedFunctionKey both = base, split = base;
        SetStage(both, 0, w, w);
        SetStage(split, 0, w, kModulate);
        keys.push_back(both);
        keys.push_back(split);
        FixedFunctionKey alpha = base;
        SetStage(alpha, 0, kModulate, w);
        keys.push_back(alpha);
    }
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
                SetStage(k, 1, Word(2, source, modifier, 0, 3, scale), Word(1, source, modifier, 2, 1, scale));
                keys.push_back(k);
            }
    // Eight stages of mixed kinds with fog, lights and an alpha test.
    FixedFunctionKey many = base;
    for (int i = 0; i < 8; ++i)
        SetStage(many, i, Word(i % 10, 1, 0, 0, 0), Word((i + 3) % 6, 2, 1, 0, 0), i % 6 == 3 ? 0 : i % 6, i == 4 || i == 5, i % 2 == 0,
            i == 2);
    many.fogMode = 2;
    many.alphaFunc = 5;
    many.flags = kFFKeyLighting | kFFKeySeparateSpecular;
    many.lightCount = 3;
    many.lightTypes = 0xFFFFF012u;
    keys.push_back(many);
    return keys;
}

TEST(FixedFunctionText, NoStagesNoLightingNoFog)
{
    const FixedFunctionKey key = BaseKey();
    std::string vs, fs;
    GenerateFixedFunctionVertexText(vs, key, 200);
    GenerateFixedFunctionFragmentText(fs, key, 200);
    EXPECT_EQ(vs, "    uniform highp mat4 glstate_matrix_mvp;\nattribute highp vec4 _glesVertex;\nattribute mediump vec3 _glesNormal;\n"
                  "attribute lowp vec4 _glesColor;\nvarying lowp vec4 v_color;\n\nvoid main()\n{\n"
                  "    gl_Position = glstate_matrix_mvp * _glesVertex;\n    vec4 vertexColor = _glesColor;\n    v_color = vertexColor;\n}\n");
    EXPECT_EQ(fs, "varying lowp vec4 v_color;\n\nvoid main()\n{\n    lowp vec4 color = v_color;\n    gl_FragColor = color;\n}\n");
}

TEST(FixedFunctionText, CombinerStatements)
{
    struct Case
    {
        UInt32 color, alpha;
        std::vector<std::string> present, absent;
    };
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
    s.unitsInUse = 9;
    s.units[0].dimension = kTexDimCUBE;
    s.units[1].identity = false;
    s.units[1].projected = true;
    FixedFunctionKey k;
    BuildFixedFunctionKey(s, -1, 5, k);
    EXPECT_EQ(k.lightCount, 5);
    EXPECT_EQ(k.lightTypes, 0xFFF22222u);
    EXPECT_EQ(k.stageCount, 8);
    EXPECT_EQ(k.cubeMask, 1);
    EXPECT_EQ(k.texMatrixFlags, 0xCu);
    EXPECT_EQ(k.fogMode, 0) << "a reset fog mode is no fog";
    EXPECT_EQ(k.alphaFunc, 5);
    BuildFixedFunctionKey(s, 7, 8, k);
    EXPECT_EQ(k.fogMode, 0) << "fog modes from data above 3";
    EXPECT_EQ(k.alphaFunc, 0) << "always needs no test";
    gGraphicsCaps.hasAlphaTestQCOM = true;
    BuildFixedFunctionKey(s, 1, 5, k);
    EXPECT_EQ(k.alphaFunc, 0);
    gGraphicsCaps = GraphicsCaps();

    // Keys differing only in the alpha test share the vertex shader.
    FixedFunctionKey a = BaseKey(), b = BaseKey();
    b.alphaFunc = 5;
    EXPECT_FALSE(FixedFunctionVertexLess()(a, b) || FixedFunctionVertexLess()(b, a));
    EXPECT_TRUE(FixedFunctionProgramLess()(a, b) || FixedFunctionProgramLess()(b, a));
    // Stages at or above the count never matter.
    b = BaseKey();
    b.colorCombiners[3] = 5;
    EXPECT_FALSE(FixedFunctionProgramLess()(a, b) || FixedFunctionProgramLess()(b, a));
}

using drawtest::DrawParam;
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
        FixedFunctionProgramGLES* program = cache.Get(keys[i], es3() ? 300 : 200, gles);
        ASSERT_NE(program, nullptr);
        if (program->GetGLProgram() == 0)
        {
            std::string vs, fs;
            GenerateFixedFunctionVertexText(vs, keys[i], es3() ? 300 : 200);
            GenerateFixedFunctionFragmentText(fs, keys[i], es3() ? 300 : 200);
            ADD_FAILURE() << "variant " << i << "\n" << vs << "\n" << fs << "\n" << log.AllText();
            break;
        }
    }
    // The unsupported three-operand function and operation 10 are reported.
    EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 10"));
    cache.Clear();
}

INSTANTIATE_TEST_SUITE_P(Devices, FixedFunctionCompile, ::testing::Values(DrawParam{2, false}, DrawParam{3, false}), drawtest::DrawParamName);
} // namespace
