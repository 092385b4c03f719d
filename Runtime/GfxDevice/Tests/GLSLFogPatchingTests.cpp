/*
 * Pins down the exact text that fog patching adds to a pair of GLSL shaders. PatchShaderFogGLES
 * edits both strings in place: the vertex shader gains declarations and a fog computation after
 * gl_Position is written, and the fragment shader has its output redirected to a temporary that is
 * blended with the fog colour at the end of main. Expected builds the golden pair for one
 * combination of mode, form and style. The remaining tests cover refusals, the choice of output
 * and the small text helpers.
 */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include "Runtime/GfxDevice/GLSLFogPatching.h"

namespace
{
// In the new-style pair the version line comes first, and GLSL wants it ahead of the declarations,
// so these inputs show that patched declarations go in below it.
const std::string kOldVS = "attribute vec4 _glesVertex;\nvoid main ()\n{\n  gl_Position = _glesVertex;\n}\n";
const std::string kOldFS = "void main ()\n{\n  gl_FragColor = vec4(1.0);\n}\n";
const std::string kNewVS = "#version 300 es\nin vec4 _glesVertex;\nvoid main ()\n{\n  gl_Position = _glesVertex;\n}\n";
const std::string kNewFS = "#version 300 es\nout lowp vec4 _glesFragColor;\nvoid main ()\n{\n  _glesFragColor = vec4(1.0);\n}\n";

// The vertex computation of each mode, as the patched text must read.
const char* const kMixCode[4] = {
    "",
    "  _tevlo_FogVar = clamp (_tevlo_FogParams.z * gl_Position.z + _tevlo_FogParams.w, 0.0, 1.0);\n",
    "  float _patchFog = _tevlo_FogParams.y * gl_Position.z;\n"
    "  _tevlo_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
    "  float _patchFog = _tevlo_FogParams.x * gl_Position.z;\n"
    "  _patchFog = _patchFog * _patchFog;\n"
    "  _tevlo_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
};
// Here the factor is in rgb and alpha is forced to 1, so the premultiplied colour gets alpha 0 and
// the fragment's own alpha survives. With a factor of 0.25, a fog channel of 0.8 and a fragment
// channel of 0.4, the result is 0.4 * 0.25 + 0.8 * 0.75 = 0.7, the same as the mix form gives.
const char* const kPerVertexCode[4] = {
    "",
    "  _tevlo_FogVar = vec4(clamp (_tevlo_FogParams.z * gl_Position.z + _tevlo_FogParams.w, 0.0, 1.0)); _tevlo_FogVar.a = 1.0;\n"
    "  _tevlo_FogColorPreMul = _tevlo_FogColor * (vec4(1.0)-_tevlo_FogVar);\n",
    "  float _patchFog = _tevlo_FogParams.y * gl_Position.z;\n"
    "  _tevlo_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tevlo_FogVar.a = 1.0;\n"
    "  _tevlo_FogColorPreMul = _tevlo_FogColor * (vec4(1.0)-_tevlo_FogVar);\n",
    "  float _patchFog = _tevlo_FogParams.x * gl_Position.z;\n"
    "  _patchFog = _patchFog * _patchFog;\n"
    "  _tevlo_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _tevlo_FogVar.a = 1.0;\n"
    "  _tevlo_FogColorPreMul = _tevlo_FogColor * (vec4(1.0)-_tevlo_FogVar);\n",
};

struct Golden
{
    std::string vs;
    std::string fs;
};

// Only the vertex computation depends on the mode. Mode 0 adds none, yet its declarations and
// fragment code are the same as for the other modes.
Golden Expected(int mode, bool perVertex, bool newStyle)
{
    Golden g;
    const std::string version = newStyle ? "#version 300 es\n" : "";
    std::string vsDecl, fsDecl;
    if (perVertex && !newStyle)
    {
        vsDecl = "uniform highp vec4 _tevlo_FogParams;\nuniform lowp vec4 _tevlo_FogColor;\n"
                 "varying lowp vec4 _tevlo_FogColorPreMul;\nvarying lowp vec4 _tevlo_FogVar;\n";
        fsDecl = "varying lowp vec4 _tevlo_FogColorPreMul;\nvarying lowp vec4 _tevlo_FogVar;\n";
    }
    else if (perVertex)
    {
        vsDecl = "uniform highp vec4 _tevlo_FogParams;\nuniform lowp vec4 _tevlo_FogColor;\n"
                 "out lowp vec4 _tevlo_FogColorPreMul;\nout lowp vec4 _tevlo_FogVar;\n";
        fsDecl = "in lowp vec4 _tevlo_FogColorPreMul;\nin lowp vec4 _tevlo_FogVar;\n";
    }
    else if (!newStyle)
    {
        vsDecl = "uniform highp vec4 _tevlo_FogParams;\nvarying lowp float _tevlo_FogVar;\n";
        fsDecl = "uniform lowp vec4 _tevlo_FogColor;\nvarying lowp float _tevlo_FogVar;\n";
    }
    else
    {
        vsDecl = "uniform highp vec4 _tevlo_FogParams;\nout lowp float _tevlo_FogVar;\n";
        fsDecl = "uniform lowp vec4 _tevlo_FogColor;\nin lowp float _tevlo_FogVar;\n";
    }
    const std::string input = newStyle ? "in vec4 _glesVertex;\n" : "attribute vec4 _glesVertex;\n";
    g.vs = version + vsDecl + input + "void main ()\n{\n  gl_Position = _glesVertex;\n" +
        (perVertex ? kPerVertexCode[mode] : kMixCode[mode]) + "}\n";

    const std::string output = newStyle ? "_glesFragColor" : "gl_FragColor";
    const std::string outDecl = newStyle ? "out lowp vec4 _glesFragColor;\n" : "";
    const std::string tail = perVertex
        ? "\n  " + output + " = _patchFragColor * _tevlo_FogVar + _tevlo_FogColorPreMul;\n"
        : "\n  _patchFragColor.rgb = mix (_tevlo_FogColor.rgb, _patchFragColor.rgb, _tevlo_FogVar); " + output + " = _patchFragColor;\n";
    // The blank line after the temporary is the inserted newline followed by the one that already
    // stood after the brace. The tail goes in right after the last statement, so the original
    // newline before the closing brace also stays.
    g.fs = version + fsDecl + outDecl + "void main ()\n{\nlowp vec4 _patchFragColor;\n\n  _patchFragColor = vec4(1.0);" + tail + "\n}\n";
    return g;
}
}

TEST(GLSLFogPatching, GoldenTextsForEveryModeFormAndStyle)
{
    for (int mode = 0; mode <= 3; ++mode)
        for (bool perVertex : {false, true})
            for (bool newStyle : {false, true})
            {
                std::string vs = newStyle ? kNewVS : kOldVS;
                std::string fs = newStyle ? kNewFS : kOldFS;
                ASSERT_TRUE(PatchShaderFogGLES(vs, fs, GfxFogMode(mode), perVertex));
                const Golden g = Expected(mode, perVertex, newStyle);
                const std::string which = "mode " + std::to_string(mode) + (perVertex ? " per-vertex" : " mix") + (newStyle ? " new" : " old");
                EXPECT_EQ(vs, g.vs) << which << " vertex";
                EXPECT_EQ(fs, g.fs) << which << " fragment";
            }
}

TEST(GLSLFogPatching, FailuresLeaveBothTextsUnchanged)
{
    // Rows with a broken fragment shader carry a good vertex shader, so a patcher that stored the
    // vertex text before checking the fragment text would be caught.
    const struct
    {
        const char* what;
        std::string vs;
        std::string fs;
    } cases[] = {
        {"no gl_Position", "void main () { x = 1.0; }", kOldFS},
        {"no statement end after gl_Position", "void main () { gl_Position = a }", kOldFS},
        {"no fragment output", kOldVS, "void main ()\n{\n  x = vec4(1.0);\n}\n"},
        {"no main", kOldVS, "void entry ()\n{\n  gl_FragColor = vec4(1.0);\n}\n"},
        {"no brace after main", kOldVS, "gl_FragColor; void main ()"},
        {"no closing brace", kOldVS, "void main ()\n{\n  gl_FragColor = vec4(1.0);\n"},
        {"empty texts", "", ""},
    };
    for (const auto& c : cases)
        for (bool perVertex : {false, true})
        {
            std::string vs = c.vs;
            std::string fs = c.fs;
            EXPECT_FALSE(PatchShaderFogGLES(vs, fs, kFogLinear, perVertex)) << c.what;
            EXPECT_EQ(vs, c.vs) << c.what;
            EXPECT_EQ(fs, c.fs) << c.what;
        }
}

TEST(GLSLFogPatching, OutputChoiceAndReplacementRange)
{
    // gl_FragData[0] wins over gl_FragColor; a use before main's brace stays.
    std::string vs = kOldVS;
    // The comment line names the output ahead of main's brace, and the search must not rewrite it.
    std::string fs = "// writes gl_FragData[0]\nvoid main ()\n{\n  gl_FragColor = a;\n  gl_FragData[0] = b;\n}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vs, fs, kFogExp, false));
    EXPECT_NE(fs.find("// writes gl_FragData[0]\n"), std::string::npos);
    EXPECT_NE(fs.find("  gl_FragColor = a;\n"), std::string::npos);
    EXPECT_NE(fs.find("  _patchFragColor = b;"), std::string::npos);
    EXPECT_NE(fs.find("gl_FragData[0] = _patchFragColor;\n"), std::string::npos);
}

TEST(GLSLFogPatching, ClosingBraceRightAfterATokenIsNotSplit)
{
    std::string vs = kOldVS;
    // With no white space before the closing brace, the tail has to land exactly between the
    // semicolon and the brace.
    std::string fs = "void main(){gl_FragColor=vec4(1.0);}";
    ASSERT_TRUE(PatchShaderFogGLES(vs, fs, kFogLinear, true));
    EXPECT_EQ(fs,
        "varying lowp vec4 _tevlo_FogColorPreMul;\nvarying lowp vec4 _tevlo_FogVar;\n"
        "void main(){\nlowp vec4 _patchFragColor;\n_patchFragColor=vec4(1.0);"
        "\n  gl_FragColor = _patchFragColor * _tevlo_FogVar + _tevlo_FogColorPreMul;\n}");
}

TEST(GLSLFogPatching, RoomForVaryings)
{
    std::string six, seven;
    for (int i = 0; i < 6; ++i)
        six += "varying vec4 v" + std::to_string(i) + ";\n";
    seven = six + "varying vec4 v6;\n";
    // Two places must stay free, as the per-vertex form adds two varyings: 6 + 2 fits in 8, while
    // 7 + 2 does not.
    EXPECT_TRUE(HasRoomForFogVaryings(six, 8));
    EXPECT_FALSE(HasRoomForFogVaryings(seven, 8));
    EXPECT_TRUE(HasRoomForFogVaryings("varyingvec4 v;", 2)) << "only \"varying \" with its space counts";
}

TEST(GLSLFogPatching, VersionDetection)
{
    // Blanks may stand before and after the '#', but the directive must come first in the text. A
    // missing or negative number gives 0, and one too large for an int is capped at INT_MAX.
    const struct
    {
        const char* text;
        int version;
    } cases[] = {{"#version 300 es\n", 300}, {"  \t#  version   150\n", 150}, {"#version\n", 0}, {"", 0},
        {"#extension GL_foo : enable\n#version 300 es", 0}, {"//#version 300\n", 0}, {"#version 99999999999999999\n", INT_MAX},
        {"#version -5\n", 0}, {"#vers", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetGLSLVersion(c.text, 0), c.version) << c.text;
}

TEST(GLSLFogPatching, TextHelpers)
{
    // Both directive lines are five characters long with their newline, so the insert point is the
    // 'x' at 10.
    EXPECT_EQ(FindDeclarationInsertPoint("  #a\n  #b\nx", 0), 10u);
    EXPECT_EQ(FindDeclarationInsertPoint("#only", 0), 5u);
    EXPECT_EQ(FindDeclarationInsertPoint("", 0), 0u);

    size_t pos = 0;
    EXPECT_TRUE(FindStatementEnd("a;\n\nb", pos));
    // The position moves past the semicolon and both newlines to the 'b'; with nothing after the
    // semicolon, the search fails.
    EXPECT_EQ(pos, 4u);
    pos = 0;
    EXPECT_FALSE(FindStatementEnd("a;", pos));
    pos = 0;
    EXPECT_FALSE(FindStatementEnd("abc", pos));

    std::string text = "aXbXc";
    // The search starts at index 2, so the X at 1 stays. It must resume behind the inserted text,
    // because "XX" contains the pattern again.
    ReplaceAll(text, "X", "XX", 2);
    EXPECT_EQ(text, "aXbXXc");
    ReplaceAll(text, "", "Y", 0);
    EXPECT_EQ(text, "aXbXXc");

    bool endsWithZero = true;
    EXPECT_TRUE(IsArrayUniformName("a[0]", 4, 1, endsWithZero));
    EXPECT_TRUE(endsWithZero);
    EXPECT_FALSE(IsArrayUniformName("[0]", 3, 1, endsWithZero));
    EXPECT_FALSE(endsWithZero);
    // No bracket is needed when the size is 2. The flag is written on every call, also when the
    // name is refused.
    EXPECT_TRUE(IsArrayUniformName("b", 1, 2, endsWithZero));
    EXPECT_FALSE(endsWithZero);
}
