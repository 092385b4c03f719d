/*
 * Checks the GLSL program code on two levels. The plain tests call the text, uniform-cache,
 * binary-cache and attribute helpers directly, and those that issue GL calls compare the strings a
 * FakeDevice records with an expected list. The RealGlsl tests build whole programs on a real
 * context, once for ES 2.0 and once for ES 3.0, and judge them by GL queries, pixels and log text.
 * Both levels touch process-wide state, namely the capabilities, the remembered current program
 * and the binary cache folder, so a test that changes it has to leave it harmless for the next
 * one.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"

namespace
{
using Calls = std::vector<std::string>;

// A scratch folder removed with the fixture, one per test process.
struct TempFolder
{
    TempFolder()
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // local array and not a pointer to a literal. The path member keeps its own copy, because
        // the array is gone when the constructor returns.
        char pattern[] = "/tmp/tevlo-glsl-XXXXXX";
        path = mkdtemp(pattern);
    }
    // Removal is recursive, so cache entries that a test left inside go with the folder.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(GlslText, ExtractDefineBlock)
{
    // One extraction: the block name to look for, the text it is cut from, the block that must be
    // returned and the text that must remain. An empty block together with an unchanged rest means
    // that nothing was found.
    struct Case
    {
        const char* name;
        const char* text;
        const char* block;
        const char* rest;
    };
    // In the first case the block starts right after the name, which gives "\nv\n", and the cut
    // also takes "#endif" and the one character behind it, so "a\n" and "b" join to "a\nb". The
    // second case needs nesting to be counted: the first "#endif" closes the inner "#if X", and
    // the block runs on to the second.
    const Case cases[] = {
        {"VERTEX", "a\n#ifdef VERTEX\nv\n#endif\nb", "\nv\n", "a\nb"},
        {"VERTEX", "a\n#ifdef VERTEX\nv\n#if X\nx\n#endif\nw\n#endif\nb", "\nv\n#if X\nx\n#endif\nw\n", "a\nb"},
        // An identifier that only starts with the name is another block.
        {"VERTEX", "#ifdef VERTEXLIGHT\nl\n#endif\n#ifdef VERTEX\nv\n#endif\n", "\nv\n", "#ifdef VERTEXLIGHT\nl\n#endif\n"},
        {"VERTEX", "#ifdef VERTEXLIGHT\nl\n#endif\n", "", "#ifdef VERTEXLIGHT\nl\n#endif\n"},
        // No matching "#endif": nothing is cut out.
        {"VERTEX", "a\n#ifdef VERTEX\nv\n", "", "a\n#ifdef VERTEX\nv\n"},
        // "#endif" at the very end: the character after it is not there.
        {"VERTEX", "a#ifdef VERTEX\nv\n#endif", "\nv\n", "a"},
        {"FRAGMENT", "a\n#ifdef VERTEX\nv\n#endif\n", "", "a\n#ifdef VERTEX\nv\n#endif\n"},
        {"VERTEX", "#ifdef VERTEX", "", "#ifdef VERTEX"},
    };
    for (const Case& c : cases)
    {
        // The function cuts the block out of the string it is given, so each case works on a fresh
        // copy and both the result and the leftover are compared.
        std::string text = c.text;
        EXPECT_EQ(ExtractDefineBlock(c.name, text), c.block) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(GlslText, PrecisionGoesAfterTheLeadingDirectives)
{
    // GLSL ES wants "#version" first and extension directives ahead of other code, so the
    // precision statement may not simply be put at the top. It goes in front of the first line
    // that is not a directive.
    EXPECT_EQ(InsertFragmentPrecision("#version 100\n#extension GL_OES_x : enable\nvoid main(){}", false),
        "#version 100\n#extension GL_OES_x : enable\nprecision mediump float;\nvoid main(){}");
    // Blank lines and indentation before a directive do not end the leading part, and a "\r\n"
    // line end stays whole: the statement goes in after the "\n".
    EXPECT_EQ(InsertFragmentPrecision("  \n#define A 1\r\nuniform vec4 a;", true), "  \n#define A 1\r\nprecision highp float;\nuniform vec4 a;");
    EXPECT_EQ(InsertFragmentPrecision("#define A", false), "#define Aprecision mediump float;\n");
    EXPECT_EQ(InsertFragmentPrecision("", false), "precision mediump float;\n");
}

TEST(GlslText, BuiltinUniformRenames)
{
    // The index is part of the looked-up name, so an indexed builtin has its own entry for an
    // index. Light 3 is found and light 4 is not; null tells the caller that the name has no
    // replacement.
    EXPECT_STREQ(FindBuiltinUniformName("gl_ModelViewProjectionMatrix"), "glstate_matrix_mvp");
    EXPECT_STREQ(FindBuiltinUniformName("gl_TextureMatrix7"), "glstate_matrix_texture7");
    EXPECT_STREQ(FindBuiltinUniformName("_glesLightSource[3].atten"), "tevlo_LightAtten3");
    EXPECT_STREQ(FindBuiltinUniformName("_glesLightModel.ambient"), "glstate_lightmodel_ambient");
    EXPECT_EQ(FindBuiltinUniformName("_glesLightSource[4].atten"), nullptr);
}

TEST(GlslUniformCache, IntegersSaturateAndNaNIsZero)
{
    // Converting a float that does not fit to an int is undefined in C++, so the helper has to
    // settle those inputs before the cast. Values in range are cut towards zero (-1.9 gives -1),
    // while 3e9 lies above 2147483647 and becomes that maximum.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in;
        GLint out;
    } cases[] = {{1.9f, 1}, {-1.9f, -1}, {std::nanf(""), 0}, {inf, std::numeric_limits<GLint>::max()},
        {-inf, std::numeric_limits<GLint>::min()}, {3e9f, std::numeric_limits<GLint>::max()}, {-3e9f, std::numeric_limits<GLint>::min()}};
    for (const auto& c : cases)
        EXPECT_EQ(SaturateToGLInt(c.in), c.out) << c.in;
}

TEST(GlslUniformCache, SendsOnlyChangesAndRefusesLocationsOutsideIt)
{
    // The cache is used directly here, but its glUniform calls still need a GL to go to, and the
    // fake one records them as text with pointers written as "ptr".
    FakeDevice fake(2, FakeDriver(2));
    GpuProgramParameters params;
    params.AddVectorParam(5, kGlslParamFloat, 4, "a", 1, -1, nullptr);
    UniformCache cache;
    // The size follows from the highest location, 7, and not from the single parameter at 5: slots
    // 0 to 7 make a count of 8, which leaves 8 as the first location outside.
    cache.Create(params, 7, -1);
    EXPECT_EQ(cache.GetCount(), 8);
    const float v[4] = {1, 2, 3, 4};
    // Differs from v in the fourth component alone. A three-component comparison therefore sees no
    // change, and a four-component one does.
    const float w[4] = {1, 2, 3, 5};
    EXPECT_EQ(fake.Calls([&] { cache.SetFloats(5, v, 4); }), Calls{"glUniform4fv(5, 1, ptr)"});
    EXPECT_EQ(fake.Calls([&] { cache.SetFloats(5, v, 4); }), Calls{});
    // Only the first N components are compared.
    EXPECT_EQ(fake.Calls([&] { cache.SetFloats(5, w, 3); }), Calls{});
    // The skipped call above stored nothing, so the slot still holds 4 as its last component and
    // the 5 is sent.
    EXPECT_EQ(fake.Calls([&] { cache.SetFloats(5, w, 4); }), Calls{"glUniform4fv(5, 1, ptr)"});
    // Integer uniforms arrive as floats too and are converted on the way. Location 7 is the last
    // slot, so this also covers the upper edge from the inside.
    EXPECT_EQ(fake.Calls([&] { cache.SetInts(7, v, 2); }), Calls{"glUniform2iv(7, 1, ptr)"});
    // Refused in turn: one past the last slot, the -1 that GL answers for a uniform it does not
    // know, a location far outside, and a valid location with no components. Without the range
    // check the first three would touch memory beyond the slots.
    EXPECT_EQ(fake.Calls([&] {
        cache.SetFloats(8, v, 4);
        cache.SetFloats(-1, v, 4);
        cache.SetFloats(1000000, v, 4);
        cache.SetFloats(5, v, 0);
    }),
        Calls{});
    cache.Free();
    EXPECT_EQ(cache.GetCount(), 0);
    // With a count of zero even location 0 is outside, so a freed cache refuses the value before
    // it reaches the released slots.
    EXPECT_EQ(fake.Calls([&] { cache.SetFloats(0, v, 4); }), Calls{});
}

TEST(GlslUniformCache, TheApplierSendsThroughTheCache)
{
    FakeDevice fake(2, FakeDriver(2));
    GpuProgramParameters params;
    UniformCache cache;
    cache.Create(params, 3, -1);
    // For vectors the first argument picks the integer (1) or float (0) call, the second is the
    // location and the last the component count. (1, 2, v, 3) thus becomes glUniform3iv at
    // location 2, and its repetition is dropped by the cache.
    GLSLUniformApplier applier{fake.device, &cache};
    const float v[4] = {1.5f, 2, 3, 4};
    const float m[16] = {1};
    EXPECT_EQ(fake.Calls([&] {
        applier.SetVector(1, 2, v, 3);
        applier.SetVector(1, 2, v, 3);
        applier.SetVector(0, 3, v, 1);
        // The cache was made for locations up to 3, yet the matrix at 4 is expected in the calls:
        // the cache's range does not hold matrices back, while the negative location below does.
        applier.SetMatrix(4, m);
        applier.SetMatrix(-1, m);
    }),
        (Calls{"glUniform3iv(2, 1, ptr)", "glUniform1fv(3, 1, ptr)", "glUniformMatrix4fv(4, 1, 0, ptr)"}));
}

TEST(GlslUniformCache, UseGLProgramSkipsTheCurrentProgram)
{
    FakeDevice fake(2, FakeDriver(2));
    // The current program is remembered across tests. If an earlier one had left 3 there, the
    // first call below would be skipped and the expected list would be short by one.
    ResetGLProgramCache();
    EXPECT_EQ(fake.Calls([] {
        UseGLProgram(3);
        UseGLProgram(3);
        UseGLProgram(0);
    }),
        (Calls{"glUseProgram(3)", "glUseProgram(0)"}));
    ResetGLProgramCache();
}

TEST(GlslBinaryCache, EntriesRoundTripAndBadFilesAreRefused)
{
    TempFolder folder;
    const std::string path = folder.path + "/entry";
    const uint8_t binary[5] = {9, 8, 7, 6, 5};
    // The format is stored along with the bytes, because the driver needs both to take a binary
    // back. Reading must return the pair exactly as written.
    ASSERT_TRUE(WriteGlslProgramBinary(path, 0x12345678u, binary, sizeof(binary)));
    uint32_t format = 0;
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadGlslProgramBinary(path, format, read));
    EXPECT_EQ(format, 0x12345678u);
    EXPECT_EQ(read, std::vector<uint8_t>(binary, binary + 5));
    // Nothing but the entry is left behind by the write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()), 1);

    // The sizes sit at the edges: zero and three bytes cannot hold a four-byte format, four bytes
    // can hold it but leave no binary, and the last is one byte over the limit.
    for (size_t size : {size_t(0), size_t(3), size_t(4), kGlslProgramBinaryCacheLimit + 1})
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        // Growing the empty file with truncate fills it with zero bytes, so the oversized entry
        // needs no buffer of that size in the test.
        ASSERT_EQ(truncate(path.c_str(), off_t(size)), 0);
        EXPECT_FALSE(ReadGlslProgramBinary(path, format, read)) << size;
        // On the first pass the vector still holds the five bytes of the round trip, so an empty
        // vector shows that a refused read clears its output.
        EXPECT_TRUE(read.empty());
    }
    EXPECT_FALSE(ReadGlslProgramBinary(folder.path + "/missing", format, read));
    // The write reports failure when the parent folder is missing; it does not create folders.
    EXPECT_FALSE(WriteGlslProgramBinary(folder.path + "/no/such/folder/entry", 1, binary, sizeof(binary)));
}

TEST(GlslBinaryCache, FileNamesFollowBothTextsAndTheDriver)
{
    GLESOverrides o = FakeDriver(2);
    FakeDevice fake(2, o);
    const std::string a = GetGlslProgramCacheFileName("v", "f");
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a, GetGlslProgramCacheFileName("v", "f"));
    EXPECT_NE(a, GetGlslProgramCacheFileName("v", "g"));
    EXPECT_NE(a, GetGlslProgramCacheFileName("w", "f"));
    // Joined together, "vf" and "" give the same characters as "v" and "f". The name must depend
    // on where one text ends and the other begins, or two different programs would share an entry.
    EXPECT_NE(a, GetGlslProgramCacheFileName("vf", ""));
    o.strings[GL_VERSION] = "OpenGL ES 2.0 FakeDriver 1.3";
    // The same two texts get another name once the driver reports another version. A binary is
    // only good for the driver that produced it, so an entry from before a driver change must not
    // be found.
    SetGLESOverrides(o);
    EXPECT_NE(a, GetGlslProgramCacheFileName("v", "f"));
    // The version is set again together with the new renderer, so that the 1.3 from above no
    // longer accounts for the difference.
    o.strings[GL_VERSION] = "OpenGL ES 2.0 FakeDriver 1.2";
    o.strings[GL_RENDERER] = "Other Renderer";
    SetGLESOverrides(o);
    EXPECT_NE(a, GetGlslProgramCacheFileName("v", "f"));
}

TEST(GlslAttributes, FixedLocationsTheTangentSlotAndTheAttributeLimit)
{
    FakeDevice fake(2, FakeDriver(2));
    // Wide enough for the slots used below, of which 5 is the highest. The last part of the test
    // lowers it to 4.
    gGraphicsCaps.vertexAttribLimit = 16;
    // The word TANGENT has to occur twice before a tangent is bound, and the search is textual:
    // the attribute name is one mention and the trailing comment is the other, so that comment is
    // part of the input.
    const std::string text = "attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord2; attribute vec4 _glesTANGENT; // TANGENT\n";
    ChannelBindings bindings;
    Calls calls;
    bool ok = false;
    calls = fake.Calls([&] { ok = BindVertexAttributes(text, bindings, 7); });
    EXPECT_TRUE(ok);
    // TexCoord2 has no source channel, so the tangent takes its slot.
    EXPECT_EQ(calls, (Calls{"glBindAttribLocation(7, 0, ptr)", "glBindAttribLocation(7, 5, ptr)", "glBindAttribLocation(7, 5, ptr)"}));
    EXPECT_EQ(bindings.GetSource(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(bindings.GetSource(kVertexCompTexCoord2), kShaderChannelTangent);

    // One mention of TANGENT binds no tangent.
    ChannelBindings once;
    calls = fake.Calls([&] { BindVertexAttributes("attribute vec4 _glesVertex; // TANGENT", once, 7); });
    EXPECT_EQ(calls, Calls{"glBindAttribLocation(7, 0, ptr)"});
    EXPECT_EQ(once.GetSource(kVertexCompTexCoord2), kShaderChannelNone);

    // The placeholder input binds nothing and stops nothing.
    ChannelBindings placeholder;
    // These are bare names without declarations, which is enough because the binding looks for the
    // names in the text and does not parse it.
    calls = fake.Calls([&] { ok = BindVertexAttributes("_glesVertex _gles_unused__ _glesMultiTexCoord0", placeholder, 7); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(calls, (Calls{"glBindAttribLocation(7, 0, ptr)", "glBindAttribLocation(7, 3, ptr)"}));
    EXPECT_EQ(placeholder.GetSource(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    // Has to be checked before the limited case below, which writes this very message into the
    // same log.
    EXPECT_FALSE(fake.log.Contains("Shader uses too many vertex attributes for this platform"));

    // Locations at or above the limit are refused with the error.
    gGraphicsCaps.vertexAttribLimit = 4;
    ChannelBindings limited;
    calls = fake.Calls([&] { ok = BindVertexAttributes("_glesVertex _glesMultiTexCoord2", limited, 7); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(calls, Calls{"glBindAttribLocation(7, 0, ptr)"});
    EXPECT_TRUE(fake.log.Contains("Shader uses too many vertex attributes for this platform"));
}

// ---- on the machine's ES 2.0 and ES 3.0

const char kProgram[] =
    "uniform vec4 sharedValue;\n"
    "#ifdef VERTEXLIGHT\nthis is not GLSL\n#endif\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform vec4 offsets[3];\n"
    "uniform mat4 xform;\n"
    "void main() {\n"
    "  gl_Position = xform * (_glesVertex + offsets[0] + offsets[1] + offsets[2]);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D texA;\n"
    "uniform sampler2D texB;\n"
    "uniform samplerCube texC;\n"
    "uniform vec4 tint;\n"
    "uniform float single[1];\n"
    "void main() {\n"
    "  vec4 t = texture2D(texA, vec2(0.5)) + texture2D(texB, vec2(0.5)) + textureCube(texC, vec3(1.0));\n"
    "  gl_FragColor = tint * gl_DepthRange.near + t * single[0];\n"
    "}\n"
    "#endif\n";

// Its single uniform is tint, so the value buffer handed to ApplyGpuProgramES is simply those four
// floats. It also has a plain gl_Position statement, which the fog variants need as the place to
// patch.
const char kTintProgram[] =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 tint;\n"
    "void main() { gl_FragColor = tint; }\n"
    "#endif\n";

// Gives each test its own context, device and cache folder, with the ES major version as the
// parameter. Programs made in a test must be deleted in it, before TearDown takes the device and
// the context away.
class RealGlsl : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        context = GLESContext::Create(GetParam());
        ASSERT_NE(context, nullptr);
        // The context has to be the main one, and the display size known, before the device is
        // created on top of them. The 16 x 16 size matches the viewport of DrawFullScreen.
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(16, 16);
        device = static_cast<GfxDeviceGLES*>(GetParam() == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20());
        ASSERT_NE(device, nullptr);
        // A new context has no program in use and may hand out the same program numbers again. A
        // remembered number from the previous context would make a needed glUseProgram look
        // redundant.
        ResetGLProgramCache();
        SetGlslProgramBinaryCacheFolder(folder.path);
    }
    void TearDown() override
    {
        // Unset first, because the folder member is removed right after TearDown and nothing
        // should look for entries there any longer.
        SetGlslProgramBinaryCacheFolder(std::string());
        ResetGLProgramCache();
        // TearDown also runs after a failed assertion in SetUp, when there may be no device yet.
        // The device goes before the context, since releasing its GL objects needs one.
        if (device != nullptr)
            TEVLO_DELETE(device, kMemGfxDevice);
        SetGLESMainContext(nullptr);
        // Tests set capabilities by hand, for example hasProgramBinary, and those must not carry
        // over into the next device.
        gGraphicsCaps = GraphicsCaps();
    }
    // The caller owns the result and gives it back through Delete, which uses the same memory
    // label.
    GlslGpuProgramGLES* Make(const char* text, CreateGpuProgramOutput& out)
    {
        return TEVLO_NEW(GlslGpuProgramGLES, kMemShader)(text, out);
    }
    static void Delete(GlslGpuProgramGLES* p) { TEVLO_DELETE(p, kMemShader); }

    // Two triangles over the whole display, read back at its centre.
    static void DrawFullScreen(uint8_t outPixel[4])
    {
        static const float quad[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
        // With a buffer bound, GL would take the quad pointer as an offset into that buffer.
        // Unbinding it makes GL read the four vertices from client memory. The caller must have
        // applied a program whose position attribute is at location 0.
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.EnableVertexAttribArray(0);
        gGL.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, quad);
        // Blending or a depth test left on by the device could change or reject the fragments, and
        // the pixel would no longer be the shader's plain output.
        gGL.Disable(GL_BLEND);
        gGL.Disable(GL_DEPTH_TEST);
        gGL.Viewport(0, 0, 16, 16);
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gGL.ReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outPixel);
        gGL.DisableVertexAttribArray(0);
    }

    TempFolder folder;
    GLESContext* context = nullptr;
    GfxDeviceGLES* device = nullptr;
    LogCapture log;
};

TEST_P(RealGlsl, UniformsAreEnumeratedWithArraysAndSamplersAndNoGLNames)
{
    CreateGpuProgramOutput out;
    GlslGpuProgramGLES* program = Make(kProgram, out);
    ASSERT_TRUE(program->IsSupported()) << log.AllText();
    EXPECT_EQ(program->GetProgramType(), 6);
    EXPECT_EQ(out.perFogModeParamsEnabled, 1);
    const GLuint gl = program->GetGLProgram(0);
    ASSERT_NE(gl, 0u);
    GpuProgramParameters& params = *out.GetParams();

    params.MakeReady();
    // offsets0-2, xform, tint and single0; gl_DepthRange is left out.
    EXPECT_EQ(params.GetValueParams().size(), 6u);
    for (int i = 0; i < 3; ++i)
    {
        // An array becomes one parameter per element, named without brackets: element 1 of offsets
        // is "offsets1" here and "offsets[1]" to GL, and both must lead to the same location.
        const auto* p = params.FindValueParam(ResolveGlslPropertyName(("offsets" + std::to_string(i)).c_str()), nullptr);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->index, gGL.GetUniformLocation(gl, ("offsets[" + std::to_string(i) + "]").c_str()));
        EXPECT_EQ(p->colCount, 4);
    }
    // An array of length one is still an array, so its parameter is "single0" and not "single".
    const auto* single = params.FindValueParam(ResolveGlslPropertyName("single0"), nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->index, gGL.GetUniformLocation(gl, "single[0]"));
    const auto* xform = params.FindValueParam(ResolveGlslPropertyName("xform"), nullptr);
    ASSERT_NE(xform, nullptr);
    EXPECT_EQ(xform->rowCount, 4);

    // Samplers get units in the order GL lists them, and GL is told so.
    const auto& textures = params.GetTextureParams();
    ASSERT_EQ(textures.size(), 3u);
    const char* names[] = {"texA", "texB", "texC"};
    for (const char* name : names)
    {
        const auto* t = params.FindTextureParam(ResolveGlslPropertyName(name), std::string(name) == "texC" ? kTexDimCUBE : kTexDim2D);
        ASSERT_NE(t, nullptr) << name;
        GLint unit = -1;
        // Reads the unit back from the program itself. If the index were only kept on our side,
        // all samplers would still point at unit 0.
        gGL.GetUniformiv(gl, gGL.GetUniformLocation(gl, name), &unit);
        EXPECT_EQ(unit, t->index) << name;
    }
    for (size_t i = 0; i < textures.size(); ++i)
        EXPECT_EQ(textures[i].index, int32_t(i));
    // The kept texts are the stages as compiled, without the other blocks.
    EXPECT_NE(program->GetVertexText().find("#ifdef VERTEXLIGHT"), std::string::npos);
    // The VERTEXLIGHT block may stay in the text although it is not GLSL: the name is not defined
    // when the stage is compiled, so the preprocessor drops its content.
    EXPECT_EQ(program->GetVertexText().find("FRAGMENT"), std::string::npos);
    EXPECT_EQ(program->GetSource().find("_glesVertex"), std::string::npos);
    EXPECT_EQ(out.GetChannelBindings()->GetSource(kVertexCompVertex), kShaderChannelVertex);
    Delete(program);
}

TEST_P(RealGlsl, ValuesReachTheDrawAndUnchangedOnesAreNotSent)
{
    CreateGpuProgramOutput out;
    GlslGpuProgramGLES* program = Make(kTintProgram, out);
    ASSERT_TRUE(program->IsSupported()) << log.AllText();
    GpuProgramParameters& params = *out.GetParams();
    GfxFogParams fog;
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    uint8_t pixel[4] = {};
    EXPECT_EQ(program->ApplyGpuProgramES(device, fog, params, reinterpret_cast<const UInt8*>(tint)), 0);
    DrawFullScreen(pixel);
    // Each component times 255: 63.75, 127.5, 191.25 and 255. The tolerance leaves room for
    // rounding.
    const int expected[4] = {64, 128, 191, 255};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(pixel[c], expected[c], 2) << c;

    // Tracing begins after the first apply, so the list holds the second apply alone, whose values
    // are already in the cache.
    StartGLESTrace();
    ClearGLESTrace();
    program->ApplyGpuProgramES(device, fog, params, reinterpret_cast<const UInt8*>(tint));
    StopGLESTrace();
    for (const std::string& call : GetGLESTrace())
        EXPECT_EQ(call.rfind("glUniform", 0), std::string::npos) << call;
    ClearGLESTrace();
    Delete(program);
}

TEST_P(RealGlsl, FogVariantsBuildOnDemandAndBadModesDrawWithoutFog)
{
    CreateGpuProgramOutput out;
    GlslGpuProgramGLES* program = Make(kTintProgram, out);
    ASSERT_TRUE(program->IsSupported()) << log.AllText();
    GpuProgramParameters& params = *out.GetParams();
    const float tint[4] = {0, 0, 0, 1};
    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    // Not built yet: the no-fog program, never an unallocated cache.
    EXPECT_EQ(program->ApplyGpuProgramES(device, fog, params, reinterpret_cast<const UInt8*>(tint)), 0);
    // Each variant is a GL program of its own with its own uniform cache. The second
    // CreateFogVariant call asks for one that exists already and must get the same number back.
    for (int f = 1; f < 4; ++f)
    {
        GpuProgramParameters variantParams;
        ChannelBindings bindings;
        EXPECT_EQ(program->CreateFogVariant(f, variantParams, bindings), f) << log.AllText();
        EXPECT_NE(program->GetGLProgram(f), 0u);
        EXPECT_NE(program->GetGLProgram(f), program->GetGLProgram(0));
        EXPECT_EQ(program->CreateFogVariant(f, variantParams, bindings), f);
        EXPECT_TRUE(program->GetUniformCache(f).IsCreated());
    }
    GpuProgramParameters unused;
    ChannelBindings bindings;
    EXPECT_EQ(program->CreateFogVariant(0, unused, bindings), 0);
    EXPECT_EQ(program->CreateFogVariant(-1, unused, bindings), 0);
    EXPECT_EQ(program->CreateFogVariant(9, unused, bindings), 0);

    // Variants 1 to 3 are all built by now, so the fallback to 0 comes from the range of the mode
    // and not from a missing program. Mode 4 is the first value past the last variant.
    for (int mode : {-1, 4, 100})
    {
        fog.fogMode = mode;
        EXPECT_EQ(program->ApplyGpuProgramES(device, fog, params, reinterpret_cast<const UInt8*>(tint)), 0) << mode;
    }

    // The fog parameters of linear fog, read back from GL.
    fog.fogMode = kFogLinear;
    fog.start = 0;
    fog.end = 100;
    fog.density = 0.5f;
    EXPECT_EQ(program->ApplyGpuProgramES(device, fog, params, reinterpret_cast<const UInt8*>(tint)), 1);
    const GLuint gl = program->GetGLProgram(1);
    float p[4] = {};
    gGL.GetUniformfv(gl, gGL.GetUniformLocation(gl, "_tevlo_FogParams"), p);
    // The first two are the density over the square root of ln 2 (0.5 / 0.8325546) and over ln 2
    // (0.5 / 0.6931472). The last two serve linear fog: -1 / (end - start) = -0.01 and end / (end
    // - start) = 1.
    const float expected[4] = {0.6005612f, 0.7213475f, -0.01f, 1.0f};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(p[c], expected[c], 1e-6f) << c;
    // Equal start and end would divide by zero. Both linear terms must then be 0 rather than
    // infinite.
    fog.start = fog.end = 10;
    program->ApplyGpuProgramES(device, fog, params, reinterpret_cast<const UInt8*>(tint));
    gGL.GetUniformfv(gl, gGL.GetUniformLocation(gl, "_tevlo_FogParams"), p);
    EXPECT_EQ(p[2], 0.0f);
    EXPECT_EQ(p[3], 0.0f);
    Delete(program);
}

TEST_P(RealGlsl, AVariantThatCannotBePatchedFailsOnceAndFallsBack)
{
    // No gl_Position statement: the fog cannot be patched in.
    const char text[] =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    CreateGpuProgramOutput out;
    GlslGpuProgramGLES* program = Make(text, out);
    ASSERT_TRUE(program->IsSupported()) << log.AllText();
    GpuProgramParameters variantParams;
    ChannelBindings bindings;
    EXPECT_EQ(program->CreateFogVariant(2, variantParams, bindings), 0);
    EXPECT_TRUE(program->HasFogFailed(2));
    EXPECT_TRUE(log.Contains("failed to patch fog code into shader"));
    // Emptied so that the second request can be judged alone. The failure is remembered per mode,
    // and a repeated request neither patches again nor repeats the message.
    log.Clear();
    EXPECT_EQ(program->CreateFogVariant(2, variantParams, bindings), 0);
    EXPECT_FALSE(log.Contains("failed to patch fog code into shader"));
    GfxFogParams fog;
    fog.fogMode = kFogExp;
    EXPECT_EQ(program->ApplyGpuProgramES(device, fog, *out.GetParams(), nullptr), 0);
    Delete(program);
}

TEST_P(RealGlsl, CompileErrorsAreReportedAndLeaveTheProgramUnsupported)
{
    // The name is static and goes into the messages, so it has to be set before the program is
    // constructed. It is cleared again below, or later programs would report under it.
    GlslGpuProgramGLES::SetCurrentShaderName("Broken/Shader");
    // The missing semicolon after _glesVertex breaks the vertex stage only; the fragment stage is
    // valid.
    const char text[] =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    CreateGpuProgramOutput out;
    GlslGpuProgramGLES* program = Make(text, out);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(log.Contains("-------- Broken/Shader\n"));
    EXPECT_TRUE(log.Contains("-------- failed compiling vertex program:\n"));
    EXPECT_TRUE(log.Contains("-------- GLSL error: "));
    EXPECT_TRUE(log.Contains("Warning: Creation of shader 'Broken/Shader' failed."));
    EXPECT_EQ(out.GetParams(), nullptr);
    // A failed build leaves no parameters in the output, so an empty set stands in here. Applying
    // an unsupported program must still return 0.
    GfxFogParams fog;
    GpuProgramParameters params;
    EXPECT_EQ(program->ApplyGpuProgramES(device, fog, params, nullptr), 0);
    Delete(program);
    GlslGpuProgramGLES::SetCurrentShaderName(std::string());

    // An empty text is a program with nothing to build.
    CreateGpuProgramOutput emptyOut;
    GlslGpuProgramGLES* empty = Make("", emptyOut);
    EXPECT_TRUE(empty->IsSupported());
    EXPECT_EQ(empty->GetGLProgram(0), 0u);
    Delete(empty);
}

TEST_P(RealGlsl, ACorruptCacheEntryIsIgnoredAndTheProgramRebuilt)
{
    CreateGpuProgramOutput first;
    GlslGpuProgramGLES* program = Make(kTintProgram, first);
    ASSERT_TRUE(program->IsSupported());
    // The entry name depends on the texts as they were compiled, so it is taken from a built
    // program, and before that program is deleted.
    const std::string entry = folder.path + "/" + GetGlslProgramCacheFileName(program->GetVertexText(), program->GetSource());
    Delete(program);

    const uint8_t junk[64] = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3};
    ASSERT_TRUE(WriteGlslProgramBinary(entry, 0xdeadbeefu, junk, sizeof(junk)));
    gGraphicsCaps.hasProgramBinary = true; // the driver lists no formats; take the cache path anyway
    CreateGpuProgramOutput out;
    program = Make(kTintProgram, out);
    EXPECT_TRUE(program->IsSupported()) << log.AllText();
    // Linking must have succeeded from source, since the junk entry under this program's name
    // cannot be loaded. The red pixel below shows that the uniforms of the rebuilt program work as
    // well.
    GLint linked = 0;
    gGL.GetProgramiv(program->GetGLProgram(0), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, 1);
    GfxFogParams fog;
    const float tint[4] = {1, 0, 0, 1};
    program->ApplyGpuProgramES(device, fog, *out.GetParams(), reinterpret_cast<const UInt8*>(tint));
    uint8_t pixel[4] = {};
    DrawFullScreen(pixel);
    EXPECT_NEAR(pixel[0], 255, 2);
    EXPECT_NEAR(pixel[1], 0, 2);
    Delete(program);
    // A driver may record an error for the rejected binary. glGetError hands errors out one at a
    // time, so they are drained until none is left.
    while (gGL.GetError() != GL_NO_ERROR)
    {
    }
}

TEST_P(RealGlsl, UniformBlocksBecomeConstantBuffersOnES3)
{
    if (GetParam() != 3)
        GTEST_SKIP() << "uniform blocks need GLSL 300 es";
    const char text[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 _glesVertex;\n"
        "layout(std140) uniform Globals { vec4 scale; vec4 bias[2]; };\n"
        "void main() { gl_Position = _glesVertex * scale + bias[0] + bias[1]; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out vec4 color;\n"
        "void main() { color = vec4(1.0); }\n"
        "#endif\n";
    CreateGpuProgramOutput out;
    GlslGpuProgramGLES* program = Make(text, out);
    ASSERT_TRUE(program->IsSupported()) << log.AllText();
    const auto& buffers = out.GetParams()->GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].name, ResolveGlslPropertyName("Globals"));
    // std140 gives a vec4 and each element of a vec4 array 16 bytes: scale at 0, bias[0] at 16 and
    // bias[1] at 32, so 48 in total.
    EXPECT_EQ(buffers[0].size, 48);
    EXPECT_EQ(buffers[0].bindIndex, 0);
    // Block members are placed by their byte offsets.
    std::vector<int32_t> offsets;
    for (const auto& p : buffers[0].valueParams)
        offsets.push_back(p.index);
    // GL may list the members of a block in an order of its own, so the offsets are sorted before
    // the comparison.
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 16, 32}));
    Delete(program);
}

INSTANTIATE_TEST_SUITE_P(ES, RealGlsl, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param); });
} // namespace
