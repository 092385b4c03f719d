/*
 * Drives the Metal device with small hand-written shader programs and checks what reaches the
 * recorded Metal commands, the count of created libraries and the constant ring. The fixture
 * creates one vertex and one fragment program, and a test describes the fragment parameters, binds
 * both stages and then usually draws. Values from the fragment stream land in the ring at bind
 * time, while fog variants are created by the draw. The last test binds no program of its own, so
 * the device generates fixed function shaders from its lighting, material and blend state.
 */
#include <cmath>
#include "Runtime/Core/Half.h"
#include "Runtime/GfxDevice/Metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/GpuProgramSet.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

namespace
{
// The first line is a tag and the Metal source follows it. The body never reads _World2Object, but
// the parameters set up by the fixture still place a matrix there, so a test can read the inverse
// back from the constant block.
const char kVertexProgram[] = "metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
                              "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n};\n"
                              "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n};\n"
                              "struct xlatMtlShaderUniform {\n  float4x4 glstate_matrix_mvp;\n  float4x4 _World2Object;\n};\n"
                              "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                              "{\n  xlatMtlShaderOutput _mtl_o;\n  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);\n  return _mtl_o;\n}\n";
// The texture and sampler arguments are declared although the body returns only _Color. The colour
// passes through unlit and untextured, which lets tests compare the constant block with the bound
// vector directly.
const char kFragmentProgram[] = "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
                                "struct xlatMtlShaderInput {\n  half4 xlv_COLOR;\n};\n"
                                "struct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
                                "struct xlatMtlShaderUniform {\n  float4 _Color;\n};\n"
                                "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], texture2d<half> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                                "{\n  xlatMtlShaderOutput _mtl_o;\n  _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n  return _mtl_o;\n}\n";

// The fixture owns the two programs and the texture. The vertex parameters are the same for the
// whole fixture, but a test supplies its own fragment parameters to Bind, since their types and
// offsets are what it varies.
struct MetalPrograms : MetalDeviceTest
{
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        CreateGpuProgramOutput out;
        vertex = MetalGpuProgramFactory(kVertexProgram, out);
        fragment = MetalGpuProgramFactory(kFragmentProgram, out);
        ASSERT_TRUE(vertex->IsSupported());
        ASSERT_TRUE(fragment->IsSupported());
        // Two 4x4 float matrices of 64 bytes fill the 128 byte buffer: the combined matrix at
        // offset 0 and the inverse world matrix at offset 64. Tests read the block at these same
        // offsets, so a change here must be repeated there.
        const int32_t vcb = vparams.AddConstantBuffer(-1, 128, 0);
        vparams.AddMatrixParam(0, 0, "glstate_matrix_mvp", -1, 4, 4, vcb, nullptr);
        vparams.AddMatrixParam(64, 0, "_World2Object", -1, 4, 4, vcb, nullptr);
        vparams.MakeReady();
        texture = device->CreateTextureID();
        const UInt8 pixels[16] = {};
        // A 2x2 texture with four bytes per pixel needs 2 * 2 * 4 = 16 bytes, which is the size of
        // the array passed in.
        device->UploadTexture2D(texture, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    }
    // The programs and the texture go first because the device is still needed to delete the
    // texture; the base class is torn down last. A test that gives a program away must set the
    // member to null, or it would be deleted a second time here.
    void TearDown() override
    {
        TEVLO_DELETE(vertex, kMemShader);
        TEVLO_DELETE(fragment, kMemShader);
        device->DeleteTexture(texture);
        MetalDeviceTest::TearDown();
    }
    // Binds both programs with a fragment value stream: the vector, then
    // the texture item.
    void Bind(GpuProgramParameters& fparams, const float color[4], UInt32 textureFlags = kTexDim2D | 0x100u)
    {
        // The stream holds raw floats whatever type the shader declares: bytes 0 to 15 are the
        // vector and the binding starts at byte 16. This order must match the parameters, which
        // list one vector and one texture.
        UInt8 stream[16 + sizeof(Prismcode::TextureBinding)] = {};
        std::memcpy(stream, color, 16);
        Prismcode::TextureBinding binding{};
        binding.textureID = texture;
        binding.flags = textureFlags;
        // Elements 0, 5, 10 and 15 are the diagonal, so this is the identity matrix.
        for (int i = 0; i < 16; ++i)
            binding.matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        std::memcpy(stream + 16, &binding, sizeof(binding));
        // The three arrays are indexed by shader type, with an empty slot 0, the vertex program in
        // slot 1 and the fragment program in slot 2. The vertex stage has parameters but no value
        // stream, because its matrices come from the device state.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, fragment};
        const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vparams, &fparams};
        const UInt8* buffers[kShaderTypeCount] = {nullptr, nullptr, stream};
        const ChannelBindings channels = Bindings({{kShaderChannelVertex, kVertexCompAttrib0}});
        device->SetShadersThreadable(&channels, programs, params, buffers);
    }
    // Describes a 16 byte block with one vector at offset 0, plus one texture. The type and
    // component count are left to the caller so that conversions can be tested. The id 1234 is how
    // a property block later finds _Color, so both places must use the same number.
    static void FragmentParams(GpuProgramParameters& p, int type, int dim)
    {
        const int32_t cb = p.AddConstantBuffer(-1, 16, 0);
        p.AddVectorParam(0, type, dim, "_Color", 1234, cb, nullptr);
        p.AddTextureParam(0, 0, 99, kTexDim2D, nullptr);
        p.MakeReady();
    }
    GpuProgram* vertex = nullptr;
    GpuProgram* fragment = nullptr;
    GpuProgramParameters vparams;
    TextureID texture = 0;
};

// The shader system frees a destroyed set right after telling the device.
TEST_F(MetalPrograms, ADestroyedProgramSetIsNoLongerBound)
{
    GpuProgramParameters fparams;
    FragmentParams(fparams, 0, 4);
    const float color[4] = {1, 0, 0, 1};
    Bind(fparams, color);
    ASSERT_TRUE(device->IsShaderActive(kShaderVertex));
    GpuProgramSet* set = TEVLO_NEW(GpuProgramSet, kMemShader)(vertex, nullptr, nullptr); // the set owns the program now
    // Ownership has moved to the set, so the member is cleared before the set is deleted.
    // Otherwise TearDown would delete the same program again.
    vertex = nullptr;
    // The device has to hear of the set while its programs still exist, because it compares them
    // with what is bound. After the delete, a pointer left in the device would dangle.
    device->DestroySubProgram(set);
    TEVLO_DELETE(set, kMemShader);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(device->GetBoundProgram(kShaderVertex), nullptr);
    // Another set's program stays.
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));
    // Nothing is expected of this call except that it returns, so a null set must be accepted.
    device->DestroySubProgram(nullptr);
}

// Enabling fog changes which functions the next draw uses, not the programs that are bound. The
// test follows this in three ways: new libraries appear at the draw, each stage gets a fog buffer,
// and the ordinary constants stay as they were.
TEST_F(MetalPrograms, FogGetsPatchedVariantsAndBindsTheFogBuffer)
{
    GpuProgramParameters fparams;
    FragmentParams(fparams, kMetalParamFloat, 4);
    const float color[4] = {0.5f, 0.25f, 1, 1};
    Bind(fparams, color);
    GfxFogParams fog;
    fog.fogMode = kFogExp2;
    fog.density = 1;
    device->EnableFog(fog);
    VBO* mesh = MakeMesh(false);
    // The count is taken after fog is enabled and before the draw, so the difference below shows
    // what the draw itself compiled.
    const int libraries = mtl().librariesCreated();
    EXPECT_EQ(Count(kMTLCmdSetFragmentTexture), 1u); // the texture item of the stream
    ClearLog();
    mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompAttrib0}}), 0, 3, kPrimitiveTriangles, 0, 3);
    ASSERT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 1u);
    EXPECT_EQ(mtl().librariesCreated(), libraries + 2); // one fogged variant per program
    // A draw may set several buffers per stage, so the loops look for one matching command instead
    // of checking the first. Slots 6 and 1 are the buffer indices that the patched vertex and
    // fragment texts declare. The vertex fog data is one float4, so the fragment data begins 16
    // bytes after it.
    bool vertexFog = false, fragmentFog = false;
    for (const MTLCommand& c : Commands(kMTLCmdSetVertexBuffer))
        vertexFog = vertexFog || (c.index == 6 && c.offset == device->GetFogWriteOffset());
    for (const MTLCommand& c : Commands(kMTLCmdSetFragmentBuffer))
        fragmentFog = fragmentFog || (c.index == 1 && c.offset == device->GetFogWriteOffset() + 16);
    EXPECT_TRUE(vertexFog);
    EXPECT_TRUE(fragmentFog);
    // The same mode again compiles nothing.
    mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompAttrib0}}), 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(mtl().librariesCreated(), libraries + 2);

    // The fragment constants came from the value stream.
    int32_t size;
    // The parameter is a four component float, so the 16 bytes must arrive unchanged and a plain
    // memory comparison is enough.
    const UInt8* block = device->GetConstantRing().StageData(kShaderFragment, size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, color, 16), 0);
    device->DeleteVBO(mesh);
}

TEST_F(MetalPrograms, AProgramWithoutFogMarkersRendersWithoutFog)
{
    std::string text = kVertexProgram;
    // The added parentheses keep the shader valid but remove the exact text before which fog code
    // is inserted. The length 14 is that of the replaced statement, including its semicolon.
    text.replace(text.find("return _mtl_o;"), 14, "return (_mtl_o);");
    GpuProgramMetal* program = CreateGpuProgramMetal(text);
    ASSERT_TRUE(program->IsSupported());
    const int libraries = mtl().librariesCreated();
    // Mode 0 is the unpatched function. Asking for mode 2 must give back the same pointer, compile
    // nothing and set bit 2 of the failure mask, so the value is 4. The second request checks that
    // a repeated failure behaves in the same way.
    const MTLFunction* plain = program->GetFunctionForFog(0).get();
    EXPECT_EQ(program->GetFunctionForFog(2).get(), plain);
    EXPECT_EQ(program->GetFunctionForFog(2).get(), plain);
    EXPECT_EQ(mtl().librariesCreated(), libraries);
    EXPECT_EQ(program->GetFogFailureMask(), 1u << 2);
    TEVLO_DELETE(program, kMemShader);

    // A text shorter than its tag is a failed program, not a read past it.
    GpuProgramMetal* tiny = CreateGpuProgramMetal("metal");
    // Five characters cannot hold the nine character tag used by the other programs. The object is
    // still created, so it has to be deleted although it is unsupported.
    EXPECT_FALSE(tiny->IsSupported());
    TEVLO_DELETE(tiny, kMemShader);
}

// The bound values are floats, and the device converts them to the declared type as it writes the
// block. No draw is needed before reading the ring, because the conversion happens inside Bind.
TEST_F(MetalPrograms, ConstantsAreConvertedByTypeAndKeptInsideTheirBlock)
{
    struct Case
    {
        int type, dim;
        float values[4];
        std::vector<UInt8> bytes;
    };
    uint16_t h[3];
    // The expected bytes come from the engine's own half conversion, so the device has to agree
    // with it bit for bit.
    const float halves[3] = {1.0f, 2.0f, -0.5f};
    ConvertFloatsToHalves(halves, h, 3);
    std::vector<UInt8> halfBytes(6);
    std::memcpy(halfBytes.data(), h, 6);
    const int32_t ints[2] = {0, -7};
    std::vector<UInt8> intBytes(8);
    std::memcpy(intBytes.data(), ints, 8);
    const int16_t shorts[2] = {INT16_MAX, 3};
    std::vector<UInt8> shortBytes(4);
    std::memcpy(shortBytes.data(), shorts, 4);
    // Integers are cut toward zero, so -7.9 becomes -7, and NaN becomes 0. The value 1e9 does not
    // fit a short and stops at INT16_MAX, while 3.2 becomes 3. Booleans take one byte each: 2.0
    // gives 1, and both 0.0 and NaN give 0.
    const Case cases[] = {
        {kMetalParamHalf, 3, {1.0f, 2.0f, -0.5f, 9.0f}, halfBytes}, // 3 halves: 6 bytes
        {kMetalParamInt, 2, {NAN, -7.9f, 0, 0}, intBytes},
        {kMetalParamShort, 2, {1e9f, 3.2f, 0, 0}, shortBytes},
        {kMetalParamBool, 3, {0.0f, 2.0f, NAN, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        GpuProgramParameters fparams;
        FragmentParams(fparams, c.type, c.dim);
        Bind(fparams, c.values);
        int32_t size;
        const UInt8* block = device->GetConstantRing().StageData(kShaderFragment, size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::vector<UInt8>(block, block + c.bytes.size()), c.bytes) << c.type;
        // The byte after the last component has to stay zero. In the half case the fourth input,
        // 9.0, would fill bytes 6 and 7 if the component count were ignored, and its low byte is
        // not zero.
        if (c.bytes.size() < 16)
        {
            EXPECT_EQ(block[c.bytes.size()], 0) << "wrote past its components, type " << c.type;
        }
    }

    // A parameter whose offset lies outside the block is refused.
    GpuProgramParameters outside;
    const int32_t cb = outside.AddConstantBuffer(-1, 16, 0);
    // Four floats from offset 8 would end at byte 24, while the buffer has 16. The start alone is
    // within range, so a check has to include the size of the parameter.
    outside.AddVectorParam(8, kMetalParamFloat, 4, "_Color", 1234, cb, nullptr);
    outside.AddTextureParam(0, 0, 99, kTexDim2D, nullptr);
    outside.MakeReady();
    const float color[4] = {1, 2, 3, 4};
    Bind(outside, color);
    EXPECT_TRUE(log.Contains("outside its constant buffer"));
}

TEST_F(MetalPrograms, TextureItemsSetTheStageAndBuiltInMatricesFollowTheNormalizationMode)
{
    GpuProgramParameters fparams;
    FragmentParams(fparams, kMetalParamFloat, 4);
    const float color[4] = {1, 1, 1, 1};
    // One flag word has to set three separate fields of the texture unit. The identity field
    // agrees with the matrix that Bind puts into the texture item.
    Bind(fparams, color, 0x112);
    MetalTextureUnitState& unit = device->GetTextureUnit(0);
    EXPECT_EQ(unit.texGen, 1);
    EXPECT_EQ(unit.identity, 1);
    EXPECT_EQ(unit.needsNormal, 1);

    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The view is the identity, so it adds nothing to the results. The world scales by 2 and moves
    // by (1, 2, 3), and the inverse scale of 0.5 matches that scale. All of this has to be set
    // before the draw, which fills the vertex matrices.
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(world);
    device->SetNormalizationBackface(1, false);
    device->SetObjectInverseScale(0.5f);
    VBO* mesh = MakeMesh(false);
    mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompAttrib0}}), 0, 3, kPrimitiveTriangles, 0, 3);
    int32_t size;
    const UInt8* block = device->GetConstantRing().StageData(kShaderVertex, size);
    ASSERT_NE(block, nullptr);
    // The plain inverse would have 0.5 on the diagonal and (-0.5, -1, -1.5) as its translation. In
    // this normalization mode it is divided by the inverse scale of 0.5, which gives ones and (-1,
    // -2, -3).
    float inverse[16];
    std::memcpy(inverse, block + 64, sizeof(inverse));
    // The world's upper 3x3 halved is the identity: the inverse only undoes
    // the translation.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(inverse[i], expected[i]) << i;
    float mvp[16];
    std::memcpy(mvp, block, sizeof(mvp));
    float projected[16];
    std::memcpy(projected, device->GetDeviceProjectionMatrix(), sizeof(projected));
    // Element 12 is the x translation in column-major order. With a world translation of (1, 2, 3)
    // it is the projection's x scale times 1 plus its own x offset. The y and z terms are left
    // out, so the projection must have zeros in elements 4 and 8.
    EXPECT_FLOAT_EQ(mvp[12], projected[0] * 1 + projected[12]);
    device->DeleteVBO(mesh);
}

// A program declaring tevlo_Scale gets the per-object scale vector the render
// loops leave in the built-in block, as many components as it declares, not
// the inverse scale the matrices use.
TEST_F(MetalPrograms, AProgramDeclaringTheScaleVectorReceivesThePerObjectScaleVector)
{
    // None of the components equals the inverse scale of 0.5 set below, so a mix-up of the two
    // values would show. The fractions are exact in binary.
    const float vector[4] = {0.125f, 0.25f, 0.375f, 0.625f};
    for (int components : {4, 2})
    {
        GpuProgramParameters fparams;
        // The block has room for _Color in bytes 0 to 15 and the scale vector in bytes 16 to 31.
        // With two components only the first 8 bytes of the second half are compared.
        const int32_t cb = fparams.AddConstantBuffer(-1, 32, 0);
        fparams.AddVectorParam(0, kMetalParamFloat, 4, "_Color", 1234, cb, nullptr);
        ASSERT_TRUE(fparams.AddVectorParam(16, kMetalParamFloat, components, "tevlo_Scale", -1, cb, nullptr));
        fparams.AddTextureParam(0, 0, 99, kTexDim2D, nullptr);
        fparams.MakeReady();
        const float color[4] = {1, 1, 1, 1};
        Bind(fparams, color);
        device->SetObjectInverseScale(0.5f);
        // The vector travels in the built-in field lodFade, written directly as a render loop
        // would do it. It must be there before the draw, which is what brings it into the constant
        // block.
        std::memcpy(device->GetBuiltinParamValues().lodFade, vector, sizeof(vector));
        VBO* mesh = MakeMesh(false);
        mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompAttrib0}}), 0, 3, kPrimitiveTriangles, 0, 3);
        int32_t size = 0;
        const UInt8* block = device->GetConstantRing().StageData(kShaderFragment, size);
        ASSERT_NE(block, nullptr);
        ASSERT_GE(size, 32);
        float written[4];
        std::memcpy(written, block + 16, sizeof(written));
        for (int i = 0; i < components; ++i)
            EXPECT_FLOAT_EQ(written[i], vector[i]) << components << " components, component " << i;
        device->DeleteVBO(mesh);
    }
}

TEST_F(MetalPrograms, PerDrawPropertiesReachTheProgramsThatReadThem)
{
    GpuProgramParameters fparams;
    FragmentParams(fparams, kMetalParamFloat, 4);
    const float color[4] = {1, 1, 1, 1};
    Bind(fparams, color);
    // Bind has already written ones for _Color. These values differ in every component, so the
    // comparison after the draw shows that the property block won.
    const float override[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    ShaderPropertyBlock block;
    // The property is matched by the id 1234, the same one FragmentParams gives to _Color.
    block.AddPropertyVector(1234, override);
    device->SetMaterialProperties(block);
    VBO* mesh = MakeMesh(false);
    mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompAttrib0}}), 0, 3, kPrimitiveTriangles, 0, 3);
    int32_t size;
    const UInt8* constants = device->GetConstantRing().StageData(kShaderFragment, size);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(std::memcmp(constants, override, 16), 0);
    EXPECT_EQ(device->GetMaterialProperties().descriptionBytes, 0u); // consumed by the draw
    device->DeleteVBO(mesh);
}

// Uses the base fixture, so no shader program is bound and the draws go through the generated
// path. One library holds both the vertex and the fragment function, which is why the first draw
// adds one and not two.
TEST_F(MetalDeviceTest, FixedFunctionProgramsAreCompiledOncePerKey)
{
    VBO* mesh = MakeMesh(true);
    const ChannelBindings channels = Bindings({{kShaderChannelVertex, kVertexCompVertex}, {kShaderChannelNormal, kVertexCompNormal}});
    const float gray[4] = {0.5f, 0.5f, 0.5f, 1};
    device->SetFFLighting(true, false, 0);
    device->SetMaterial(gray, gray, gray, gray, 0.5f);
    GfxVertexLight light;
    light.type = kLightDirectional;
    device->SetLight(0, light);
    device->SetLight(1, light);
    // Lights 0 and 1 have been set and the rest are switched off from index 2, so the key below
    // must count two.
    device->DisableLights(2);
    const int libraries = mtl().librariesCreated();
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(mtl().librariesCreated(), libraries + 1);
    const MetalFixedFunctionKey& key = device->GetLastFixedFunctionKey();
    EXPECT_EQ(key.lightCount, 2);
    EXPECT_EQ(key.flags & (kMetalFFLighting | kMetalFFAllDirectional | kMetalFFHasNormal), kMetalFFLighting | kMetalFFAllDirectional | kMetalFFHasNormal);
    const std::string vertex = GenerateFixedFunctionVertexProgram(key);
    EXPECT_EQ(vertex.find("eyePosition  ="), std::string::npos); // two directional lights: no eye position
    EXPECT_EQ(vertex.find("float4 color [["), std::string::npos);
    EXPECT_NE(vertex.find("\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n"), std::string::npos);

    // A change of alpha test makes a new fragment program only.
    BlendStateDesc b;
    b.alphaTest = kFuncGreater;
    device->SetBlendState(device->CreateBlendState(b), 0.5f);
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(mtl().librariesCreated(), libraries + 2);
    // The shininess reached the fragment-independent constant block.
    int32_t size;
    const UInt8* block = device->GetConstantRing().StageData(kShaderVertex, size);
    ASSERT_EQ(size, kMetalFFVertexUniformSize);
    float shininess;
    // The offset skips the 12 matrices of the uniform struct (768 bytes) and the 7 vectors before
    // mat_shininess (112 bytes), so it is 880. The material value 0.5 arrives as 64, which is 0.5
    // * 128.
    std::memcpy(&shininess, block + 64 * 12 + 16 * 7, 4);
    EXPECT_EQ(shininess, 64.0f);
    device->DeleteVBO(mesh);
}
}
