/*
 * Follows shader text from its leading tag to the back end's factory, then checks the parameter
 * lists a program is described by and the built-in names those lists recognise. Fake factories
 * keep the text they are given, so creation is tested without a graphics API. Parameters are added
 * one at a time, each growing the size of the value block, and MakeReady then sorts them by name
 * id for lookup.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Stands in for a compiled program and only remembers the text it was built from, so a test can
// see what was stripped.
class FakeProgram : public GpuProgram
{
public:
    explicit FakeProgram(std::string text) : source(std::move(text)) {}
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}
    std::string source;
};

// Allocates under kMemShader, which the matching delete in Create must also use.
GpuProgram* MakeFake(const std::string& source, CreateGpuProgramOutput&) { return TEVLO_NEW(FakeProgram, kMemShader)(source); }

// Collects messages in order. The expectations inside hold for every report made through it: no
// line number, given as -1, and an error instead of a warning.
struct ErrorList : GpuProgramErrorSink
{
    std::vector<std::string> messages;
    void AddProgramError(const std::string& message, int line, bool warning) override
    {
        EXPECT_EQ(line, -1);
        EXPECT_FALSE(warning);
        messages.push_back(message);
    }
};

// Installs the same fake factory for both GLSL and Metal, so any program created in these tests is
// a FakeProgram.
class GpuProgramCreation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlslGpuProgramFactory(MakeFake);
        SetMetalGpuProgramFactory(MakeFake);
        output.SetErrorSink(&errors);
    }
    void TearDown() override
    {
        // The factories are global; left in place, they would still serve tests outside this
        // fixture.
        SetGlslGpuProgramFactory(nullptr);
        SetMetalGpuProgramFactory(nullptr);
    }
    // The text the back end's factory received, or "" for no program.
    std::string Create(GfxDeviceRenderer renderer, const std::string& text)
    {
        GpuProgram* program = CreateGpuProgramForRenderer(renderer, text, output);
        if (program == nullptr)
            return "";
        // The cast holds because MakeFake is the only factory set while the fixture is active. The
        // text is copied out before the program is deleted.
        std::string source = static_cast<FakeProgram*>(program)->source;
        TEVLO_DELETE(program, kMemShader);
        return source;
    }
    // Declared before output, which is given its address, and so destroyed after it.
    ErrorList errors;
    CreateGpuProgramOutput output;
};
}

TEST_F(GpuProgramCreation, TagsSelectTheProgramClassPerRenderer)
{
    // GLES tags are removed before the text reaches the factory, while Metal text arrives whole:
    // "!!GLES3void main(){}" becomes "void main(){}" but "metal_vs program" is unchanged. An empty
    // received means that no program was made. "!!GLES3" also begins with "!!GLES", so the longer
    // tag has to win, or the ES 2 renderer would accept the first text.
    const struct
    {
        const char* text;
        GfxDeviceRenderer renderer;
        const char* received;
    } cases[] = {
        {"!!GLES3void main(){}", kGfxRendererOpenGLES30, "void main(){}"},
        {"!!GLES3void main(){}", kGfxRendererOpenGLES20, ""},
        {"!!GLESvoid main(){}", kGfxRendererOpenGLES20, "void main(){}"},
        {"!!GLESvoid main(){}", kGfxRendererOpenGLES20Desktop, "void main(){}"},
        {"!!GLESvoid main(){}", kGfxRendererOpenGLES30, ""},
        {"!!GLESvoid main(){}", kGfxRendererMetal, ""},
        {"metal_vs program", kGfxRendererMetal, "metal_vs program"},
        {"metal_fs program", kGfxRendererOpenGLES30, ""},
        {"!!ARBvp1.0 x", kGfxRendererOpenGLES20, ""},
        {"3.0-!!ARBfp1.0 x", kGfxRendererOpenGLES20, ""},
        {"!!GLSL x", kGfxRendererOpenGLES30, ""},
        {"vs_2_0 x", kGfxRendererOpenGLES30, ""},
        {"sce_gs x", kGfxRendererMetal, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Create(c.renderer, c.text), c.received) << c.text << " on " << c.renderer;
    // A known tag that does not suit the renderer is no error: it gives no program and no message.
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(GpuProgramCreation, UnrecognisedTextIsReported)
{
    EXPECT_EQ(Create(kGfxRendererOpenGLES20, "abc"), "");
    EXPECT_EQ(Create(kGfxRendererOpenGLES20, "abcdefghijklmnop"), "");
    EXPECT_EQ(Create(kGfxRendererOpenGLES20, ""), "");
    // At most ten characters of the text are quoted, so the sixteen letters above are cut after
    // "j". Empty text has a message of its own.
    EXPECT_EQ(errors.messages,
        (std::vector<std::string>{"Unrecognized program string: abc ...", "Unrecognized program string: abcdefghij ...", "Empty program string"}));
    LogCapture log;
    EXPECT_EQ(Create(kGfxRendererOpenGLES20, "!!error"), "");
    EXPECT_TRUE(log.Contains("Shader had programs with errors, disabling subshader"));
    EXPECT_EQ(Create(kGfxRendererOpenGLES20, "!!ATIfs1.0 x"), "");
    EXPECT_TRUE(log.Contains("@TODO: found ATIfs1.0 shader; those are not supported anymore"));
    // The last two texts are reported in the log only, so the sink still holds the three earlier
    // messages.
    EXPECT_EQ(errors.messages.size(), 3u);
}

TEST(GpuProgramUsable, TagTable)
{
    // Only a known tag can rule a text out. Untagged text such as "anything" passes, and
    // kGfxRendererNone accepts even a tag that the ES 2 renderer refuses.
    const struct
    {
        const char* text;
        GfxDeviceRenderer renderer;
        bool usable;
    } cases[] = {{"!!GLES3 x", kGfxRendererOpenGLES30, true}, {"!!GLES3 x", kGfxRendererOpenGLES20, false},
        {"!!GLES x", kGfxRendererOpenGLES20Desktop, true}, {"!!GLES x", kGfxRendererOpenGLES30, false},
        {"!!ARBvp1.0", kGfxRendererOpenGLES20, false}, {"ps_3_0", kGfxRendererMetal, false}, {"metal_fs", kGfxRendererMetal, true},
        {"metal_fs", kGfxRendererOpenGLES20, false}, {"anything", kGfxRendererOpenGLES20, true},
        {"!!ARBvp1.0", kGfxRendererNone, true}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckGpuProgramUsable(c.renderer, c.text), c.usable) << c.text << " on " << c.renderer;
}

TEST(GpuProgramParameters, ValuesAreSizedAndPerObjectBuiltinsBound)
{
    GpuProgramParameters params;
    PropertyNamesSet names;
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusNew);
    ASSERT_TRUE(params.AddVectorParam(3, 0, 1, "_Color", 7, -1, &names));
    EXPECT_EQ(params.GetValuesSize(), 16) << "a one-float vector still takes 16 bytes";
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);

    // Adds nothing to the value block: the size checked further down still counts only the first
    // vector's 16 bytes.
    ASSERT_TRUE(params.AddVectorParam(9, 0, 4, "tevlo_Scale", 0x40000010, -1, &names));
    EXPECT_EQ(params.GetValueParams().size(), 1u) << "per-object built-ins are bound, not listed";
    EXPECT_EQ(params.GetBuiltinParams().entries[kShaderInstanceVecScale].gpuIndex, 9);
    ASSERT_TRUE(params.AddMatrixParam(4, 0, "glstate_matrix_mvp", 0, 4, 4, -1, &names));
    EXPECT_EQ(params.GetBuiltinParams().entries[kShaderInstanceMatMVP].gpuIndex, 4);
    EXPECT_EQ(params.GetBuiltinParams().entries[kShaderInstanceMatMVP].rows, 4);

    ASSERT_TRUE(params.AddMatrixParam(5, 0, "_Other", 8, 3, 3, -1, &names));
    // A matrix takes 4 bytes for its float count and 64 for a full 4x4, even when it is 3x3: 4 +
    // 16 * 4 = 68.
    EXPECT_EQ(params.GetValuesSize(), 16 + 68);
    params.AddTextureParam(0, 0, 11, kTexDim2D, &names);
    params.AddBufferParam(1, 12, &names);
    // A texture takes 80 bytes and a buffer 4, which brings the block to 168 bytes.
    EXPECT_EQ(params.GetValuesSize(), 16 + 68 + 80 + 4);
    // Only ordinary property ids are noted, each once.
    EXPECT_EQ(names.names.size(), 4u);
    // The noted ids are 7, 8, 11 and 12; the two built-ins add neither a name nor bytes.
    EXPECT_EQ(names.valueSize, 16 + 68 + 80 + 4);
    EXPECT_NE(params.FindTextureParam(11, kTexDim2D), nullptr);
    // The dimension is part of the match: the same id with another dimension is not found.
    EXPECT_EQ(params.FindTextureParam(11, kTexDimCUBE), nullptr);
}

TEST(GpuProgramParameters, SizesFromShaderTextAreRangeChecked)
{
    GpuProgramParameters params;
    LogCapture log;
    // A vector needs 1 to 4 components, so 0 and 5 are the nearest values refused on each side.
    EXPECT_FALSE(params.AddVectorParam(0, 0, 0, "_A", 1, -1, nullptr));
    EXPECT_FALSE(params.AddVectorParam(0, 0, 5, "_A", 1, -1, nullptr));
    EXPECT_FALSE(params.AddMatrixParam(0, 0, "_M", 2, 0, 4, -1, nullptr));
    EXPECT_FALSE(params.AddMatrixParam(0, 0, "_M", 2, 4, 200, -1, nullptr));
    // The last argument is the array size; 0 is refused like a zero row count.
    EXPECT_FALSE(params.AddMatrixParam(0, 0, "_M", 2, 4, 4, -1, nullptr, 0));
    EXPECT_FALSE(params.AddVectorParam(0, 0, 4, "_A", 1, 3, nullptr)) << "no constant buffer 3";
    // A refused parameter must leave nothing behind, since the size is what callers allocate for
    // the value block.
    EXPECT_EQ(params.GetValuesSize(), 0);
    EXPECT_TRUE(params.GetValueParams().empty());
    // An array of matrices takes all its floats.
    ASSERT_TRUE(params.AddMatrixParam(0, 0, "_Bones", 3, 4, 4, -1, nullptr, 3));
    // One count serves the whole array: 3 matrices of 16 floats are 48 floats, so 4 + 192 = 196
    // bytes.
    EXPECT_EQ(params.GetValuesSize(), 4 + 48 * 4);
}

TEST(GpuProgramParameters, MakeReadySortsEveryListAndFindsAcrossBuffers)
{
    GpuProgramParameters params;
    // Returns the index later passed as the buffer argument; -1 there means that the value belongs
    // to no constant buffer.
    const int cb = params.AddConstantBuffer(100, 64, 0);
    params.AddVectorParam(0, 0, 4, "_C", 30, -1, nullptr);
    params.AddVectorParam(1, 0, 4, "_A", 10, -1, nullptr);
    params.AddVectorParam(2, 0, 4, "_B", 20, cb, nullptr);
    params.AddVectorParam(3, 0, 4, "_D", 5, cb, nullptr);
    // Ids go in as 30 and 10 outside the buffer and 20 and 5 inside it. Each list is sorted on its
    // own, and the name lookup merges them into 5, 10, 20, 30.
    params.MakeReady();
    EXPECT_TRUE(params.IsReady());
    EXPECT_EQ(params.GetValueParams()[0].name, 10);
    EXPECT_EQ(params.GetConstantBuffers()[0].valueParams[0].name, 5);
    std::vector<int32_t> lookup;
    for (const auto& entry : params.GetNameLookup())
        lookup.push_back(entry.name);
    EXPECT_EQ(lookup, (std::vector<int32_t>{5, 10, 20, 30}));

    // 99 is neither -1 nor a real buffer index, so a value that was never written would show.
    int32_t cbIndex = 99;
    const auto* b = params.FindValueParam(20, &cbIndex);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->index, 2);
    EXPECT_EQ(cbIndex, 0);
    const auto* a = params.FindValueParam(10, &cbIndex);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(cbIndex, -1);
    cbIndex = 99;
    EXPECT_EQ(params.FindValueParam(11, &cbIndex), nullptr);
    // A failed search leaves the caller's index as it was, so only the returned pointer tells
    // whether anything was found.
    EXPECT_EQ(cbIndex, 99);

    // Id 1 would belong at the front, so the sorted state no longer holds and the status drops
    // back from ready.
    params.AddVectorParam(4, 0, 4, "_E", 1, -1, nullptr);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusChanged);
}

TEST(BuiltinShaderParamNames, LookupsWithAliases)
{
    const struct
    {
        // The vector, matrix and texture lookups share this signature, so one table can drive all
        // three.
        bool (*find)(const char*, int&);
        const char* name;
        int index; // -1: not found
    } cases[] = {
        {FindBuiltinVectorParam, "tevlo_LightColor0", 0},
        {FindBuiltinVectorParam, "glstate_light2_position", 10},
        {FindBuiltinVectorParam, "glstate_light3_diffuse", 3},
        {FindBuiltinVectorParam, "glstate_light1_attenuation", 25},
        {FindBuiltinVectorParam, "glstate_light0_spotDirection", 16},
        {FindBuiltinVectorParam, "_ProjectionParams", kShaderVecProjectionParams},
        {FindBuiltinVectorParam, "_glesFogParams", 117},
        {FindBuiltinVectorParam, "glstate_light4_position", -1},
        {FindBuiltinVectorParam, "tevlo_MatrixV", -1},
        {FindBuiltinMatrixParam, "tevlo_MatrixV", 0},
        {FindBuiltinMatrixParam, "tevlo_World2Shadow3", 8},
        {FindBuiltinMatrixParam, "tevlo_World2Shadow", 5},
        {FindBuiltinMatrixParam, "_LightMatrix0", 14},
        {FindBuiltinTexEnvParam, "grey", 4},
        {FindBuiltinTexEnvParam, "tevlo_RandomRotation16", 13},
        {FindBuiltinTexEnvParam, "", -1},
        {FindBuiltinTexEnvParam, nullptr, -1},
    };
    for (const auto& c : cases)
    {
        // -7 is no valid index; finding it unchanged shows that a failed lookup does not write its
        // output.
        int index = -7;
        EXPECT_EQ(c.find(c.name, index), c.index >= 0) << (c.name ? c.name : "(null)");
        EXPECT_EQ(index, c.index >= 0 ? c.index : -7) << (c.name ? c.name : "(null)");
    }
    EXPECT_STREQ(GetBuiltinVectorParamName(36), "_ProjectionParams");
    EXPECT_STREQ(GetBuiltinMatrixParamName(1), "glstate_matrix_projection");
    EXPECT_STREQ(GetBuiltinPerDrawMatrixParamName(14), "_glesNormalMatrix");
    // Index 13 is the last texture name looked up above; 14 and negative indices give null, not a
    // read outside the table.
    EXPECT_EQ(GetBuiltinTexEnvParamName(14), nullptr);
    EXPECT_EQ(GetBuiltinVectorParamName(-1), nullptr);
}
