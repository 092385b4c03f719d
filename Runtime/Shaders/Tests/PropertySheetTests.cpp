/*
 * Checks where a property value comes from and what changes along with it. A lookup tries the
 * material sheet, the global sheet, the device's built-in values and a default, and reports the
 * source it used. Setting a texture or its tiling also updates companion vectors, named with _ST
 * and _TexelSize, in the sheet or on the device. The global sheet, the built-in environments and
 * the default texture hook outlive a test, so what points at local textures is reset before they
 * are destroyed.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Prismcode;

namespace
{
int32_t Id(const char* name) { return FastPropertyName(name).index; }

// A material sheet beside the global one, on a device whose built-ins the
// lookups can read.
class SheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test of the fixture, so it has to tolerate repeated calls. The global
        // sheet is fetched only after it.
        InitPrismcode();
        global = GetGlobalProperties();
    }
    void TearDown() override
    {
        for (int32_t id : globalIDs)
        {
            // The global sheet lives for the process: leave it as found.
            const float zero[4] = {0, 0, 0, 0};
            global->SetFloat(id, 0);
            global->SetVector(id, zero);
        }
    }
    // Stands before the sheet, so the device scope is constructed first and destroyed after the
    // sheet.
    DeviceScope scope;
    PropertySheet* global = nullptr;
    PropertySheet sheet;
    std::vector<int32_t> globalIDs;
};
}

TEST_F(SheetTest, FloatAndVectorLookupBySource)
{
    const int32_t local = Id("_SheetLocalOnly"), both = Id("_SheetBoth"), globalOnly = Id("_SheetGlobalOnly"),
                  none = Id("_SheetNowhere");
    sheet.SetFloat(local, 1.0f);
    sheet.SetFloat(both, 2.0f);
    global->SetFloat(both, 3.0f);
    global->SetFloat(globalOnly, 4.0f);
    sheet.SetVectorXYZW(local, 1, 2, 3, 4);
    global->SetVectorXYZW(globalOnly, 5, 6, 7, 8);
    // _Time is a built-in vector. A float lookup reads its first component, 9, while the vector
    // lookup below sees all four.
    scope.device->GetBuiltinParamValues().SetVectorParam(kShaderVecTime, 9, 10, 11, 12);

    struct Case
    {
        int32_t id;
        PropertySource source;
        float value;
    };
    // The sheet hides the global value, so 2 wins over 3 for the name set in both. Id -1 is
    // reported as having no name, which is a different answer from a named property that nobody
    // has set.
    for (const Case& c : {Case{local, kPropertySourceSheet, 1}, Case{both, kPropertySourceSheet, 2},
             Case{globalOnly, kPropertySourceGlobal, 4}, Case{Id("_Time"), kPropertySourceBuiltin, 9},
             Case{-1, kPropertySourceNoName, 0}, Case{none, kPropertySourceDefault, 0}})
    {
        PropertySource source = kPropertySourceSheet;
        // The result is dereferenced without a check: a lookup that finds nothing returns a
        // pointer to a zero.
        EXPECT_EQ(*sheet.FindFloat(c.id, &source), c.value) << FastPropertyName::GetName(c.id);
        EXPECT_EQ(source, c.source) << FastPropertyName::GetName(c.id);
    }
    PropertySource source;
    EXPECT_EQ(sheet.FindVector(globalOnly, &source)[2], 7.0f);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(sheet.FindVector(Id("_Time"), &source)[3], 12.0f);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    EXPECT_EQ(sheet.FindVector(none, &source)[0], 0.0f);
    EXPECT_EQ(source, kPropertySourceDefault);
    // The global sheet keeps its contents for later tests, so the floats are put back to 0.
    global->SetFloat(both, 0);
    global->SetFloat(globalOnly, 0);
}

TEST_F(SheetTest, MatrixLookupSkipsArraysThatAreTooShort)
{
    const int32_t id = Id("_SheetMatrix");
    float nine[9], sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = float(100 + i);
    for (int i = 0; i < 9; ++i)
        nine[i] = float(i);
    sheet.SetValueArray(id, 9, nine);
    global->SetValueArray(id, 16, sixteen);

    PropertySource source;
    int32_t count = 0;
    // The sheet holds 9 values under this id and 16 are wanted, so it is passed over for the
    // global array, whose last element is 100 + 15 = 115.
    const float* m = sheet.FindMatrix(id, 16, &count, &source);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(m[15], 115.0f);
    // Nine values are enough now, so the same id resolves to the sheet.
    m = sheet.FindMatrix(id, 9, &count, &source);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(count, 9);
    m = sheet.FindMatrix(-1, 16, &count, &source);
    EXPECT_EQ(source, kPropertySourceNoName);
    // The fallback is an identity matrix, not zeros, so a missing matrix leaves positions as they
    // are.
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[1], 0.0f);
    scope.device->GetBuiltinParamValues().matrices[kShaderMatView][3] = 42.0f;
    m = sheet.FindMatrix(Id("tevlo_MatrixV"), 16, &count, &source);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    EXPECT_EQ(m[3], 42.0f);
    m = sheet.FindMatrix(Id("_SheetNoMatrix"), 4, &count, &source);
    EXPECT_EQ(source, kPropertySourceDefault);
    // For the default, the count is the one asked for.
    EXPECT_EQ(count, 4);
    float empty[16] = {};
    // Length 0 empties the global array; the buffer only provides a valid pointer.
    global->SetValueArray(id, 0, empty);
}

TEST_F(SheetTest, IntLookupTreatsZeroAsUnset)
{
    const int32_t id = Id("_SheetInt");
    // A stored 0 counts as not set and the search goes on to the global 7. A sheet therefore
    // cannot override a global integer with 0.
    sheet.SetInt(id, 0);
    global->SetInt(id, 7);
    PropertySource source;
    EXPECT_EQ(*sheet.FindInt(id, &source), 7);
    EXPECT_EQ(source, kPropertySourceGlobal);
    sheet.SetInt(id, 3);
    EXPECT_EQ(*sheet.FindInt(id, &source), 3);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(*sheet.FindInt(-1, &source), 0);
    EXPECT_EQ(source, kPropertySourceNoName);
    global->SetInt(id, 0);
    sheet.SetInt(id, 0);
    // With zeros in both places the value is 0 again, but the source is now the default.
    EXPECT_EQ(*sheet.FindInt(id, &source), 0);
    EXPECT_EQ(source, kPropertySourceDefault);
}

TEST_F(SheetTest, TexEnvLookupBySource)
{
    FakeTexture white(11, kTexDim2D), local(12, kTexDim2D), globalTex(13, kTexDim2D);
    // Built-in environment 0 is the one called "white". It outlives the test, while the texture is
    // a local, hence the reset in the last line.
    GetBuiltinTexEnv(0)->InitFromTexture(&white, nullptr, -1);

    const int32_t withDefault = Id("_SheetTexDefaultWhite");
    // The property is declared with a default name but has no texture of its own, so the lookup
    // follows the name to the built-in environment.
    sheet.AddTexEnvFromDeclaration(withDefault, "", "white", kTexDim2D, 0);
    PropertySource source;
    const TexEnv* env = sheet.FindTexEnv(withDefault, kTexDim2D, &source);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    EXPECT_EQ(env, GetBuiltinTexEnv(0));

    const int32_t own = Id("_SheetTexOwn");
    sheet.SetTexture(own, &local);
    env = sheet.FindTexEnv(own, kTexDim2D, &source);
    EXPECT_EQ(source, kPropertySourceSheet);
    EXPECT_EQ(env->GetEffectiveTextureID(), 12);
    // The wrong dimension does not match: the default of the wanted one.
    env = sheet.FindTexEnv(own, kTexDimCUBE, &source);
    EXPECT_EQ(source, kPropertySourceDefault);
    EXPECT_EQ(env, &GetDefaultTexEnv(kTexDimCUBE));

    const int32_t onlyGlobal = Id("_SheetTexGlobal");
    global->SetTexture(onlyGlobal, &globalTex);
    // kTexDimAny accepts the 2D texture; a concrete dimension has to match.
    env = sheet.FindTexEnv(onlyGlobal, kTexDimAny, &source);
    EXPECT_EQ(source, kPropertySourceGlobal);
    EXPECT_EQ(env->GetEffectiveTextureID(), 13);

    // The name "white" itself has a tagged id, which leads to the same environment as the declared
    // default above.
    env = sheet.FindTexEnv(Id("white"), kTexDim2D, &source);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    EXPECT_EQ(env, GetBuiltinTexEnv(0));

    EXPECT_EQ(sheet.FindTexEnv(Id("_SheetTexNone"), kTexDim2D, &source), &GetDefaultTexEnv(kTexDim2D));
    EXPECT_EQ(source, kPropertySourceDefault);
    global->SetTexture(onlyGlobal, nullptr);
    GetBuiltinTexEnv(0)->InitFromTexture(nullptr, nullptr, -1);
}

TEST_F(SheetTest, TaggedIdsOnlyReadTheirOwnBuiltinTable)
{
    // A vector id (index 117) or an id past the texture table must not read
    // the 14 built-in textures; a texture or vector id must not read the 15
    // matrices. They take the ordinary road and find nothing.
    const int32_t vectorID = int32_t(0x40000000u | 117u);
    const int32_t pastTextures = int32_t(0xC0000000u | 200u);
    const int32_t textureAsMatrix = int32_t(0xC0000000u | 3u);
    PropertySource source;
    EXPECT_EQ(sheet.FindTexEnv(vectorID, kTexDim2D, &source), &GetDefaultTexEnv(kTexDim2D));
    EXPECT_EQ(source, kPropertySourceDefault);
    EXPECT_EQ(sheet.FindTexEnv(pastTextures, kTexDim2D, &source), &GetDefaultTexEnv(kTexDim2D));
    EXPECT_EQ(source, kPropertySourceDefault);
    int32_t count = 0;
    sheet.FindMatrix(textureAsMatrix, 16, &count, &source);
    EXPECT_EQ(source, kPropertySourceDefault);
    sheet.FindMatrix(vectorID, 16, &count, &source);
    EXPECT_EQ(source, kPropertySourceDefault);
    // A matrix id in a float lookup: the matrices are not read as floats, so the default is
    // reported.
    sheet.FindFloat(int32_t(0x80000000u | 2u), &source);
    EXPECT_EQ(source, kPropertySourceDefault);
    // Both start at 0, so the -1 shows that the call wrote its "not found" answer to them.
    int32_t dim = 0, texGen = 0;
    sheet.GetTexEnvDimensionAndTexGen(vectorID, dim, texGen);
    EXPECT_EQ(dim, -1);
    EXPECT_EQ(texGen, -1);
    // The same ids stored in the sheet are found there.
    sheet.SetFloat(int32_t(0x80000000u | 2u), 5.0f);
    EXPECT_EQ(*sheet.FindFloat(int32_t(0x80000000u | 2u), &source), 5.0f);
    EXPECT_EQ(source, kPropertySourceSheet);
}

TEST_F(SheetTest, TextureCompanionsFollowTextureAndTiling)
{
    FakeTexture tex(21, kTexDim2D, 64, 32);
    // uvScale narrows the x tiling only. It is multiplied in when _ST is written, so st[0] is 1 *
    // 0.5 now and 2 * 0.5 = 1 after the scale is set to 2, while y stays the plain 3.
    tex.uvScale = 0.5f;
    const int32_t id = Id("_CompTex");
    sheet.SetTexture(id, &tex);
    float st[4], texel[4];
    sheet.GetVector(Id("_CompTex_ST"), st);
    sheet.GetVector(Id("_CompTex_TexelSize"), texel);
    // _TexelSize holds the reciprocal of the width first and the height last: 1/64 and 32.
    EXPECT_FLOAT_EQ(texel[0], 1.0f / 64);
    EXPECT_FLOAT_EQ(texel[3], 32.0f);
    EXPECT_FLOAT_EQ(st[0], 0.5f);
    EXPECT_FLOAT_EQ(st[1], 1.0f);
    sheet.SetTextureScale(id, 2.0f, 3.0f);
    sheet.SetTextureOffset(id, 0.25f, 0.0f);
    sheet.GetVector(Id("_CompTex_ST"), st);
    EXPECT_FLOAT_EQ(st[0], 1.0f);
    EXPECT_FLOAT_EQ(st[1], 3.0f);
    EXPECT_FLOAT_EQ(st[2], 0.25f);
    // Changing scale and offset does not register the environment again with the texture.
    EXPECT_EQ(tex.GetTexEnvUserCount(), 1);

    // A copy gets its own companions and registers with the same texture.
    PropertySheet copy(sheet);
    EXPECT_EQ(tex.GetTexEnvUserCount(), 2);
    const PropertySheet::TexEnvEntry* source = sheet.GetTexEnvEntry(id);
    const PropertySheet::TexEnvEntry* copied = copy.GetTexEnvEntry(id);
    ASSERT_NE(copied, nullptr);
    // If the copy still pointed at the source's companions, setting its scale to 4 would change
    // the original's _ST. The checks below see 3 in one sheet and 4 in the other.
    EXPECT_NE(copied->tilingCompanion, source->tilingCompanion);
    EXPECT_EQ(copied->texEnv->GetTilingCompanion(), copied->tilingCompanion);
    EXPECT_EQ(copied->texEnv->GetOwningSheet(), &copy);
    copy.SetTextureScale(id, 4.0f, 4.0f);
    sheet.GetVector(Id("_CompTex_ST"), st);
    EXPECT_FLOAT_EQ(st[1], 3.0f);
    copy.GetVector(Id("_CompTex_ST"), st);
    EXPECT_FLOAT_EQ(st[1], 4.0f);

    // Clearing the texture resets the texel size to 1 and unregisters this sheet's environment.
    // The copy remains the texture's only user.
    sheet.SetTexture(id, nullptr);
    sheet.GetVector(Id("_CompTex_TexelSize"), texel);
    EXPECT_EQ(texel[0], 1.0f);
    EXPECT_EQ(tex.GetTexEnvUserCount(), 1);
}

TEST_F(SheetTest, ScaleWithinEpsilonOfOneIsExactlyOne)
{
    TexEnv env;
    // The nearest float to 1.0000001 is not 1, so without snapping the exact identity test would
    // fail on rounding noise. 1.01 is far enough away to be kept.
    env.SetTextureScale(1.0000001f, 1.0f);
    EXPECT_EQ(env.GetTiling()[0], 1.0f);
    EXPECT_TRUE(env.IsIdentity());
    env.SetTextureScale(1.01f, 1.0f);
    EXPECT_EQ(env.GetTiling()[0], 1.01f);
    EXPECT_FALSE(env.IsIdentity());
    env.SetTextureOffset(0.0000001f, -0.0000001f);
    EXPECT_EQ(env.GetTiling()[2], 0.0f);
    // Element 12 is the x translation of the texture matrix, so the snapped offset has reached the
    // matrix too.
    EXPECT_EQ(env.GetMatrix()[12], 0.0f);
}

TEST_F(SheetTest, DimensionMismatchIsReportedAndTheTextureStays)
{
    const int32_t id = Id("_CubeProp");
    sheet.AddTexEnvFromDeclaration(id, "", "", kTexDimCUBE, 0);
    FakeTexture flat(31, kTexDim2D);
    // The capture has to exist before SetTexture, which is where the errors are logged.
    LogCapture log;
    sheet.SetTexture(id, &flat);
    EXPECT_TRUE(log.Contains("Error assigning 2D texture to cubemap texture property '_CubeProp': Dimensions must match"));
    EXPECT_TRUE(log.Contains("Error assigning 2D texture to cubemap texture property: Dimensions must match"));
    // The mismatch is only reported. The 2D texture is assigned all the same.
    EXPECT_EQ(sheet.GetTexEnv(id)->GetEffectiveTextureID(), 31);
}

TEST_F(SheetTest, TextureBindingRecord)
{
    const int32_t id = Id("_BindTex");
    FakeTexture tex(41, kTexDim2D);
    tex.mipBias = -0.5f;
    tex.uvScale = 0.5f;
    sheet.SetTexture(id, &tex);
    sheet.GetTexEnv(id)->SetTexGen(3);
    TextureBinding binding;
    // The binding gathers values from two places: texture id, dimension, mip bias and UV scale
    // from the texture, the texgen from the environment.
    TextureBinding::Apply(*sheet.GetTexEnv(id), 0, -1, &sheet, binding);
    EXPECT_EQ(binding.textureID, 41);
    EXPECT_EQ(binding.GetDimension(), kTexDim2D);
    EXPECT_EQ(binding.GetTexGen(), 3);
    EXPECT_EQ(binding.mipBias, -0.5f);
    // A UV scale other than one makes the matrix non-identity.
    EXPECT_FALSE(binding.IsIdentityMatrix());
    EXPECT_EQ(binding.matrix[0], 0.5f);

    // Without a texture the default texture of the declared dimension is
    // bound as 2D.
    SetDefaultTextureIDFunction([](TextureDimension dim) { return TextureID(dim == kTexDimAny ? 7 : 8); });
    TexEnv empty;
    // The record is reused on purpose: its earlier matrix with 0.5 has to be overwritten, not
    // kept.
    TextureBinding::Apply(empty, 0, -1, &sheet, binding);
    EXPECT_EQ(binding.textureID, 7);
    EXPECT_EQ(binding.GetDimension(), kTexDim2D);
    EXPECT_TRUE(binding.IsIdentityMatrix());
    SetDefaultTextureIDFunction(nullptr);
}

TEST_F(SheetTest, ValueArraysReuseOrMoveStorage)
{
    const int32_t id = Id("_Arr");
    const float a[4] = {1, 2, 3, 4}, b[2] = {5, 6}, c[6] = {7, 8, 9, 10, 11, 12};
    sheet.SetValueArray(id, 4, a);
    int32_t count = 0;
    const float* first = sheet.GetValueArray(id, &count);
    // Two values fit where four were, and the stored count shrinks with them.
    sheet.SetValueArray(id, 2, b);
    EXPECT_EQ(sheet.GetValueArray(id, &count)[1], 6.0f);
    EXPECT_EQ(count, 2);
    sheet.SetValueArray(id, 6, c);
    // The pointer is fetched again after the array has grown, because growing can move the values
    // and leave an older pointer invalid.
    const float* moved = sheet.GetValueArray(id, &count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(moved[5], 12.0f);
    (void)first;
    // HasProperty counts value arrays too, not just single values.
    EXPECT_TRUE(sheet.HasProperty(id));
    EXPECT_FALSE(sheet.HasProperty(Id("_ArrAbsent")));
}

// A companion that is one of the device's built-in values is written to the
// device of the moment: the global sheet outlives devices, and a sheet made
// before a device was replaced must not write into the old one's values.
TEST_F(SheetTest, BuiltinCompanionsFollowAReplacedDevice)
{
    int builtinIndex = -1;
    // An ASSERT, because the index is used below to read the device's values and would still be -1
    // after a failed search.
    ASSERT_TRUE(FindBuiltinVectorParam("_GUIClipTexture_TexelSize", builtinIndex));
    const int32_t id = Id("_GUIClipTexture");
    FakeTexture first(31, kTexDim2D, 16, 8);
    global->SetTexture(id, &first);
    EXPECT_FLOAT_EQ(scope.device->GetBuiltinParamValues().GetVectorParam(builtinIndex)[2], 16.0f);

    // The device goes (it is destroyed here) and another takes its place.
    scope.device = TEVLO_NEW(RecordingDevice, kMemGfxDevice)();
    SetGfxDevice(scope.device);
    FakeTexture second(32, kTexDim2D, 64, 4);
    global->SetTexture(id, &second);
    // Fetched only after the replacement, so it points into the new device. It is read again below
    // and shows later writes.
    const float* texel = scope.device->GetBuiltinParamValues().GetVectorParam(builtinIndex);
    EXPECT_FLOAT_EQ(texel[0], 1.0f / 64);
    EXPECT_FLOAT_EQ(texel[2], 64.0f);
    EXPECT_FLOAT_EQ(texel[3], 4.0f);

    // A copy of the sheet made now, and a clearing write, also reach the new device.
    PropertySheet copy(*global);
    copy.SetTexture(id, nullptr);
    // Ordinary companions belong to one sheet, but a built-in one is a single slot on the device.
    // Clearing the copy's texture therefore sets the width to 1 although the global sheet still
    // holds the 64-wide texture.
    EXPECT_FLOAT_EQ(texel[2], 1.0f);
    // The global sheet must let go of the local texture before it is destroyed.
    global->SetTexture(id, nullptr);
}

// The shader system's shutdown releases the global sheet and the default
// environments; an engine started again in the same process (the player
// fuzzer runs the player over and over) gets both back, empty.
TEST(ShaderSystemRestart, TheGlobalSheetComesBackAfterTheShutdown)
{
    // No fixture here: SheetTest keeps a pointer to the global sheet, which would be stale after
    // the release.
    InitPrismcode();
    const int32_t id = Id("_RestartProbe");
    GetGlobalProperties()->SetFloat(id, 7.0f);
    ReleaseGlobalProperties();
    DestroyDefaultTexEnvs();
    // Asking for the sheet creates a new one after the release, so pointers from before must be
    // fetched again. The property id stays good, because names are kept apart from the sheets.
    PropertySheet* again = GetGlobalProperties();
    ASSERT_NE(again, nullptr);
    const float* value = again->FindFloat(id);
    EXPECT_TRUE(value == nullptr || *value == 0.0f) << "the new sheet starts empty";
    // The default environments are rebuilt on request as well, each with its own dimension.
    EXPECT_EQ(GetDefaultTexEnv(2).GetDimension(), 2);
}
