/*
 * Builds passes by hand, applies them to a recording device and compares the recorded call
 * strings, in order, with fixed lists. Render state goes through a cache: GetStateForProperties
 * builds the entry for a key, and ApplyPass is then given the same key with the material sheet.
 * Other cases check the fallback programs, the pass hash, the vertex channels derived from
 * bindings and texture stages, and the unpacking of combiner codes. Capability flags, the stencil
 * switch and the error hooks are shared by the process, so the tests that change them put them
 * back.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

using namespace Prismcode;

namespace
{
// Equal names give equal ids, which is how a state value, a program parameter and a material sheet
// come to mean the same property.
int32_t Id(const char* name) { return FastPropertyName(name).index; }

// A pass with a vertex and a fragment program whose parameters read one
// colour property, blending by a material property.
struct ProgramPass
{
    explicit ProgramPass(int32_t fragmentType = 0)
    {
        pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
        PassState& s = pass->GetState();
        s.srcBlend = s.srcBlendAlpha = StateValue(5);
        // A state value with an id is looked up in the sheet when the state is built. With
        // _DstBlend at 10 in the material, the device gets dst=10, not the 0 written here.
        s.dstBlend = s.dstBlendAlpha = StateValue(0, Id("_DstBlend"));
        s.colorMask = StateValue(15);
        s.zWrite = StateValue(1);
        s.zTest = StateValue(4);
        s.cullMode = StateValue(2);
        s.stencilRef = StateValue(0, Id("_StencilRef"));
        s.alphaTestRef = StateValue(0.25f);
        s.color = StateColor(0.5f, 0.5f, 0.5f, 1);
        s.matDiffuse = StateColor(1, 0, 0, 1);

        GpuProgramParameters params;
        // One vector of four floats makes a value block of 4 * 4 = 16 bytes, the size the first
        // test asserts before it copies the block out.
        params.AddVectorParam(0, 0, 4, "_Color", Id("_Color"), -1, nullptr);
        params.MakeReady();
        Program* vertex = TEVLO_NEW(Program, kMemShader)(1, kShaderVertex);
        GpuProgramSet* vs = MakeVariant(0, true, &params);
        vs->channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        vertex->AddVariant(vs, 0, 0);
        Program* fragment = TEVLO_NEW(Program, kMemShader)(1, kShaderFragment);
        fragment->AddVariant(MakeVariant(fragmentType, true, &params), 0, 0);
        // SetProgram returns a channel mask for the program it stores. The pass needs both masks
        // joined, so the two calls are combined before the mask is set.
        pass->SetProgramChannelMask(s.SetProgram(kShaderVertex, vertex, nullptr) | s.SetProgram(kShaderFragment, fragment, nullptr));
        // The pass state goes on using both programs, so only the references taken at creation are
        // dropped here, and not before SetProgram has stored them.
        vertex->Release();
        fragment->Release();

        // Declaring both properties as floats lets CollectStatePropertyRefs list their ids as ones
        // the key can cover. An undeclared id would instead mark the state as dependent on the
        // drawn sheet.
        PropertySheet defaults;
        defaults.SetFloat(Id("_DstBlend"), 0);
        defaults.SetFloat(Id("_StencilRef"), 0);
        ShaderArray<int32_t> ids;
        s.CollectStatePropertyRefs(defaults, ids);
        stateIDs.assign(ids.begin(), ids.end());
        // Fills the entry for key 0, which is also the hash of an empty id list, so a state
        // without material values exists before a material is applied.
        s.GetStateForProperties(0, GetGlobalProperties());
    }
    ~ProgramPass() { pass->Release(); }
    // Hashes the material's values for the collected ids and builds the cache entry under that
    // hash. ApplyPass must get the returned key, and a changed value needs a new call, since it
    // leads to another key.
    uint32_t KeyFor(const PropertySheet& sheet)
    {
        const uint32_t key = ComputePropertyValuesHash(stateIDs.data(), stateIDs.size(), &sheet);
        pass->GetState().GetStateForProperties(key, &sheet);
        return key;
    }
    Pass* pass;
    std::vector<int32_t> stateIDs;
};
}

TEST(PassApplication, ProgramPassOnTheNullDevice)
{
    // Declared first and so destroyed last: the fixture's pass and programs are released while the
    // scope still exists.
    DeviceScope scope;
    ProgramPass fixture;
    PropertySheet material;
    material.SetFloat(Id("_DstBlend"), 10);
    // The reference is a whole number on the device, and the fraction is cut off, not rounded: 3.9
    // arrives as ref=3.
    material.SetFloat(Id("_StencilRef"), 3.9f);
    material.SetVectorXYZW(Id("_Color"), 0.1f, 0.2f, 0.3f, 0.4f);
    const uint32_t key = fixture.KeyFor(material);

    const ChannelBindings* channels = fixture.pass->ApplyPass(key, &material, nullptr);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->GetSource(kVertexCompVertex), kShaderChannelVertex);
    // The order counts as much as the values. In the blend line src=5 is the pass's literal,
    // dst=10 comes from the material and ref=0.25 is the alpha test reference. The stencil
    // reference is sent even though stencil is disabled.
    const std::vector<std::string> expected = {
        "DisableFog",
        "SetShadersThreadable P P channels",
        "SetFFLighting 0 0 0",
        "SetMaterial diffuse=1,0,0,1 shininess=0",
        "SetColor 0.5,0.5,0.5,1",
        "SetBlendState src=5 dst=10 ref=0.25",
        "SetDepthState write=1 func=4",
        "SetRasterState cull=2",
        "SetStencilState enable=0 ref=3",
    };
    EXPECT_EQ(scope.device->calls, expected);
    // The vertex program's values came from the material.
    ASSERT_EQ(scope.device->lastValues[kShaderVertex].size(), 16u);
    // The values are kept as raw bytes, so they are copied into floats rather than read through a
    // cast pointer. Element 2 is the third component of _Color, 0.3.
    float color[4];
    std::memcpy(color, scope.device->lastValues[kShaderVertex].data(), sizeof(color));
    EXPECT_FLOAT_EQ(color[2], 0.3f);
    EXPECT_TRUE(scope.device->IsShaderActive(kShaderFragment));

    // Another material with another blend value reaches the device as its own state.
    PropertySheet other;
    other.SetFloat(Id("_DstBlend"), 1);
    // Clearing the log makes the indices below count from this application: 5 is the blend call
    // and 8 the stencil call, as in the list above.
    scope.device->calls.clear();
    fixture.pass->ApplyPass(fixture.KeyFor(other), &other, nullptr);
    EXPECT_EQ(scope.device->calls[5], "SetBlendState src=5 dst=1 ref=0.25");
    // The second material never sets _StencilRef, so the lookup ends at 0 and the 3 of the first
    // material does not linger.
    EXPECT_EQ(scope.device->calls[8], "SetStencilState enable=0 ref=0");

    // With the switch off exactly one call is missing, 8 instead of 9. The check is an EXPECT,
    // which carries on after a failure, so the switch is turned on again for later tests either
    // way.
    g_ApplyStencilState = false;
    scope.device->calls.clear();
    fixture.pass->ApplyPass(key, &material, nullptr);
    EXPECT_EQ(scope.device->calls.size(), expected.size() - 1);
    g_ApplyStencilState = true;
}

TEST(PassApplication, FixedFunctionPassOnTheNullDevice)
{
    DeviceScope scope;
    Pass* pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
    PassState& s = pass->GetState();
    s.srcBlend = s.srcBlendAlpha = StateValue(1);
    s.colorMask = StateValue(15);
    s.zWrite = StateValue(0);
    s.zTest = StateValue(8);
    s.cullMode = StateValue(0);
    s.lighting = 1;
    s.fogMode = 1;
    s.fogStart = StateValue(2);
    s.fogEnd = StateValue(9);
    // The stage names a texture that is in no sheet here; the combiner is still created and set.
    TextureCombinerDesc stage;
    stage.textureName = Id("_FFTex");
    pass->GetTextureStages().push_back(stage);
    // ApplyPass below uses key 0, so that entry is built after the last state field has been set.
    // Fields changed later would not be in it.
    s.GetStateForProperties(0, GetGlobalProperties());

    const ChannelBindings* channels = pass->ApplyPass(0, nullptr, nullptr);
    // Without programs the pass hands out its own bindings object, hence the comparison of
    // addresses.
    EXPECT_EQ(channels, &pass->GetChannels());
    // Compared with a pass that has programs, fog is enabled, the shader call carries no programs
    // or channels, and two combiner calls follow the state. Material and colour show the state's
    // defaults, 0,0,0,1.
    const std::vector<std::string> expected = {
        "EnableFog mode=1 start=2 end=9",
        "SetShadersThreadable - - nochannels",
        "SetFFLighting 1 0 0",
        "SetMaterial diffuse=0,0,0,1 shininess=0",
        "SetColor 0,0,0,1",
        "SetBlendState src=1 dst=0 ref=0",
        "SetDepthState write=0 func=8",
        "SetRasterState cull=0",
        "SetStencilState enable=0 ref=0",
        "CreateTextureCombiners 1",
        "SetTextureCombiners set",
    };
    EXPECT_EQ(scope.device->calls, expected);
    scope.device->calls.clear();
    // The combiners are made on the first application and kept. The counter is separate from the
    // cleared log, so it would read 2 if the second application had made them again.
    pass->ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(scope.device->createdCombiners, 1);
    pass->Release();
}

TEST(PassApplication, FragmentOnlyType6FallsBackToTheErrorShader)
{
    DeviceScope scope;
    // The hooks are plain function pointers, so their lambdas cannot capture locals. Statics carry
    // the error shader and the failure count instead.
    static RuntimeShader* s_Error = nullptr;
    static int s_Failed = 0;
    RuntimeShader error;
    SubShader* sub = TEVLO_NEW(SubShader, kMemShader)();
    ProgramPass errorPass;
    sub->AddPass(errorPass.pass);
    error.AddSubShader(sub);
    s_Error = &error;
    SetErrorShaderFunction([]() -> const RuntimeShader* { return s_Error; });
    SetAddToFailedListFunction([](Shader*) { ++s_Failed; });

    Pass* pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
    Program* fragment = TEVLO_NEW(Program, kMemShader)(1, kShaderFragment);
    fragment->AddVariant(MakeVariant(6), 0, 0);
    // Only the fragment slot is filled. With a fragment variant of type 6 and no vertex program,
    // the pass cannot use its own programs.
    pass->GetState().SetProgram(kShaderFragment, fragment, nullptr);
    fragment->Release();
    pass->GetState().GetStateForProperties(0, nullptr);

    GpuProgramSet* chosen[kShaderTypeCount];
    pass->GetState().ChoosePrograms(nullptr, chosen);
    // Both slots come from the error shader's first pass, not just the empty one, so vertex and
    // fragment programs always match each other here.
    EXPECT_EQ(chosen[kShaderVertex], errorPass.pass->GetState().programs[kShaderVertex]->GetVariant(0));
    EXPECT_EQ(chosen[kShaderFragment], errorPass.pass->GetState().programs[kShaderFragment]->GetVariant(0));
    EXPECT_EQ(s_Failed, 1);
    EXPECT_NE(pass->ApplyPass(0, nullptr, nullptr), nullptr);
    // ApplyPass chooses the programs again, so the failure is reported once more: 1 after the
    // direct call, 2 after this one.
    EXPECT_EQ(s_Failed, 2);
    pass->Release();
    // The hooks outlive the test while the error shader is a local, so they are cleared before it
    // is destroyed.
    SetErrorShaderFunction(nullptr);
    SetAddToFailedListFunction(nullptr);
}

TEST(PassApplication, PassHashCoversIdentityKeywordsAndValues)
{
    DeviceScope scope;
    // Both passes are built with the same contents. Their hashes must still differ, because the
    // identity of the pass is part of the hash.
    ProgramPass a, b;
    PropertySheet sheet;
    sheet.SetVectorXYZW(Id("_Color"), 1, 2, 3, 4);
    const uint32_t h = ComputePassHash(*a.pass, ShaderKeywordSet(), &sheet, nullptr);
    EXPECT_EQ(ComputePassHash(*a.pass, ShaderKeywordSet(), &sheet, nullptr), h);
    EXPECT_NE(ComputePassHash(*b.pass, ShaderKeywordSet(), &sheet, nullptr), h);
    // The second argument is the high word, so this set holds only keyword 32. A hash that took in
    // the low word alone would miss it.
    EXPECT_NE(ComputePassHash(*a.pass, ShaderKeywordSet(0, 1), &sheet, nullptr), h);
    // Only the last component changes, from 4 to 5, which shows that the whole vector is hashed.
    sheet.SetVectorXYZW(Id("_Color"), 1, 2, 3, 5);
    EXPECT_NE(ComputePassHash(*a.pass, ShaderKeywordSet(), &sheet, nullptr), h);
}

TEST(PassApplication, ChannelMaskWithExplicitBindings)
{
    DeviceScope scope;
    Pass* pass = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
    // Binds the texture coordinates to the general component, not to a numbered one.
    // GetPassChannelMask spreads the binding over the stages and then clears the general component
    // to -1.
    pass->GetChannels().Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
    TextureCombinerDesc stage0, stage1;
    stage0.textureName = Id("_ChanTex0");
    stage1.textureName = Id("_ChanTex1");
    pass->GetTextureStages().push_back(stage0);
    pass->GetTextureStages().push_back(stage1);
    PropertySheet sheet;
    // Setting a null texture still creates an environment for the name, and GetTexEnv needs that
    // before a texgen can be set.
    sheet.SetTexture(stage0.textureName, nullptr);
    sheet.SetTexture(stage1.textureName, nullptr);
    sheet.GetTexEnv(stage1.textureName)->SetTexGen(2);
    // The call returns the mask and also rewrites the pass's bindings, so the sources are read
    // only afterwards. Stage 0 takes the bound coordinates, while stage 1 with texgen 2 needs none
    // and gets -1. The vertex channel is added although nobody bound it.
    const uint32_t mask = GetPassChannelMask(*pass, &sheet);
    const ChannelBindings& ch = pass->GetChannels();
    EXPECT_EQ(ch.GetSource(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(ch.GetSource(kVertexCompTexCoord1), -1);
    EXPECT_EQ(ch.GetSource(kVertexCompTexCoord), -1);
    EXPECT_EQ(ch.GetSource(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(mask, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    pass->Release();

    // Without explicit bindings: lighting reads normals, texgen 1 normals,
    // no environment the first texture coordinates.
    Pass* ff = TEVLO_NEW(Pass, kMemShader)(kPassNormal);
    ff->GetState().lighting = 1;
    ff->GetState().colorMaterial = 1;
    ff->GetTextureStages().push_back(stage0);
    TextureCombinerDesc unknown;
    unknown.textureName = Id("_ChanTexUnknown");
    ff->GetTextureStages().push_back(unknown);
    // The sheet is shared with the first half, where this environment had no texgen. Now stage 0
    // loses its coordinates, while stage 1, whose name the sheet does not know, still reads the
    // first set.
    sheet.GetTexEnv(stage0.textureName)->SetTexGen(1);
    GetPassChannelMask(*ff, &sheet);
    EXPECT_EQ(ff->GetChannels().GetSource(kVertexCompNormal), kShaderChannelNormal);
    EXPECT_EQ(ff->GetChannels().GetSource(kVertexCompColor), kShaderChannelColor);
    EXPECT_EQ(ff->GetChannels().GetSource(kVertexCompTexCoord0), -1);
    EXPECT_EQ(ff->GetChannels().GetSource(kVertexCompTexCoord1), kShaderChannelTexCoord0);
    ff->Release();
}

TEST(PassApplication, DecodeCombinerCodeTable)
{
    struct Case
    {
        UInt32 code;
        bool allow2;
        int op, s0, s1, s2, m0, m1, m2, scale;
    };
    // The top byte gives the scale: 0x01 yields 1, 0x02 yields 2. With bit 15 set, bits 13 and 14
    // select the operation: 0 gives 5, 1 gives 8, 3 gives 9, and 2 gives 10 only if allow2 is
    // true, otherwise 5. Bits 8 and 9 then hold the third source, and bits 10 to 12 its modifier,
    // where 0 is read as 1.
    for (const Case& c : {Case{0x01010000u, false, 0, 1, 0, 0, 0, 0, 0, 1}, Case{0x01050004u, false, 0, 1, 0, 0, 1, 1, 0, 1},
             Case{0x02000300u | 2u, false, 3, 0, 2, 0, 0, 0, 0, 2}, Case{0x01008000u | (3u << 8), false, 5, 0, 0, 3, 0, 0, 1, 1},
             Case{0x01008000u | (1u << 13), false, 8, 0, 0, 0, 0, 0, 1, 1}, Case{0x01008000u | (2u << 13), false, 5, 0, 0, 0, 0, 0, 1, 1},
             Case{0x01008000u | (2u << 13), true, 10, 0, 0, 0, 0, 0, 1, 1}, Case{0x01008000u | (3u << 13) | (7u << 10), false, 9, 0, 0, 0, 0, 0, 7, 1}})
    {
        const DecodedCombiner d = DecodeCombinerCode(c.code, c.allow2);
        EXPECT_EQ(d.operation, c.op) << std::hex << c.code;
        EXPECT_EQ(d.sources[0], c.s0) << std::hex << c.code;
        EXPECT_EQ(d.sources[1], c.s1) << std::hex << c.code;
        EXPECT_EQ(d.sources[2], c.s2) << std::hex << c.code;
        EXPECT_EQ(d.modifiers[0], c.m0) << std::hex << c.code;
        EXPECT_EQ(d.modifiers[1], c.m1) << std::hex << c.code;
        EXPECT_EQ(d.modifiers[2], c.m2) << std::hex << c.code;
        EXPECT_EQ(d.scale, c.scale) << std::hex << c.code;
    }
}

TEST(PassApplication, TextureStageSupport)
{
    // The capabilities are one global object, so a full copy is kept and written back at the end.
    GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.has3DTexture = false;
    // The flag decides for 3D textures only; a 2D stage stays supported while it is off.
    EXPECT_FALSE(IsTextureStageSupported(0, kTexDim3D, 0));
    EXPECT_TRUE(IsTextureStageSupported(0, kTexDim2D, 0));
    gGraphicsCaps.has3DTexture = true;
    EXPECT_TRUE(IsTextureStageSupported(0, kTexDim3D, 0));
    gGraphicsCaps = saved;
}
