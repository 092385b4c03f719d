/*
 * Runs one set of checks against whichever device the test parameter creates. SetUp makes a new
 * device for each test and TearDown hands it back to the same factory, so no test sees state left
 * on another test's device. The factory's flags pick the expectation where devices may differ.
 * Tests that count work reset the frame statistics, act, and then read through
 * SynchronizedDrawStats, since a threaded device reports late. TEST_P defines its classes and
 * registration in place, which is why a second including source would clash at link time.
 */
#pragma once
// The behaviour every device shares, written once against the interface.
// Include this file in exactly one source of a test binary and instantiate
// the suite with the device's factory:
//
//   INSTANTIATE_TEST_SUITE_P(MyDevice, GfxDeviceConformance,
//       ::testing::Values(GfxDeviceFactory{"MyDevice", CreateMine, DestroyMine}));
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tools/TestMain/LogCapture.h"

// The flags have defaults and come last, so a device with the usual behaviour is described by its
// name and two functions alone.
struct GfxDeviceFactory
{
    const char* name;
    GfxDevice* (*create)();
    void (*destroy)(GfxDevice* device);
    // Whether SetInvertProjectionMatrix flips the projection (the OpenGL ES
    // devices never do).
    bool invertsProjection = true;
    // A back end, or the threaded client in front of one: the client
    // remembers the sRGB flag it was given and records display lists.
    bool backEnd = true;
    // Whether a registered native texture is the id's map record itself;
    // Metal binds the texture a registered reference points at instead
    // (its own tests show that).
    bool nativeTexturesAreRecords = true;
};

// Meant as the name generator argument of INSTANTIATE_TEST_SUITE_P, so that results show the
// device's name instead of an index. GoogleTest then needs the names to be unique and made of
// letters, digits and underscores.
inline std::string GfxDeviceFactoryName(const ::testing::TestParamInfo<GfxDeviceFactory>& info) { return info.param.name; }

class GfxDeviceConformance : public ::testing::TestWithParam<GfxDeviceFactory>
{
protected:
    void SetUp() override
    {
        device = GetParam().create();
        // A fatal failure here keeps the test body from running, so the tests can use the device
        // without checking it.
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has failed, so the pointer can be null.
        if (device != nullptr)
            GetParam().destroy(device);
    }

    // The tolerance is absolute, which suits the small values used here. A mismatch doesn't stop
    // the loop, so one run reports each wrong element.
    static void ExpectMatrixNear(const float* actual, const float* expected, const char* what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " element " << i;
    }
    // Computes a * b for column-major matrices, where row r of column c is at c * 4 + r; b is
    // therefore applied to a vector first. The output must not overlap an input, because it is
    // written while both are still being read.
    static void Multiply(const float* a, const float* b, float* out)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k)
                    s += a[k * 4 + r] * b[c * 4 + k];
                out[c * 4 + r] = s;
            }
    }

    // The statistics of everything asked so far: a device that draws on a
    // render thread hands them over at a synchronisation, so it synchronises,
    // lets the render thread pass that point and synchronises again.
    const GfxDeviceStats::DrawStats& SynchronizedDrawStats()
    {
        device->SynchronizeStats();
        device->WaitOnCPUFence(device->InsertCPUFence());
        device->SynchronizeStats();
        // Take the result again after further work or a reset, as the tests do, instead of relying
        // on an earlier reference.
        return device->GetFrameStats().GetDrawStats();
    }

    GfxDevice* device = nullptr;
};

// Each entry changes one field of the neutral description.
template<class Desc>
void ExpectOneStatePerDescription(GfxDevice& device, const std::vector<void (*)(Desc&)>& changes,
    const void* (*create)(GfxDevice&, const Desc&))
{
    const Desc neutral;
    const void* first = create(device, neutral);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(create(device, neutral), first);
    // Starting with the neutral state means that a field the device's lookup ignores shows up at
    // once: the changed description would get the neutral pointer back.
    std::set<const void*> seen = {first};
    for (size_t i = 0; i < changes.size(); ++i)
    {
        // A new description for each change keeps the difference from neutral to a single field.
        Desc changed;
        changes[i](changed);
        const void* state = create(device, changed);
        // The insert fails when the pointer is already known, so each state must also differ from
        // those of all earlier changes.
        EXPECT_TRUE(seen.insert(state).second) << "change " << i << " gave an existing state object";
        EXPECT_EQ(create(device, changed), state) << "change " << i << " was not cached";
    }
}

TEST_P(GfxDeviceConformance, BlendStatesAreOnePerDescription)
{
    // Each change must pick a value other than the field's default, or it would describe the
    // neutral state and fail. The lambdas must not capture anything, since they are passed as
    // plain function pointers. The description type is spelled out because it can't be deduced
    // from a braced list of lambdas.
    ExpectOneStatePerDescription<BlendStateDesc>(*device,
        {[](BlendStateDesc& d) { d.srcBlend = kBlendSrcAlpha; }, [](BlendStateDesc& d) { d.dstBlend = kBlendOneMinusSrcAlpha; },
            [](BlendStateDesc& d) { d.srcBlendAlpha = kBlendZero; }, [](BlendStateDesc& d) { d.dstBlendAlpha = kBlendOne; },
            [](BlendStateDesc& d) { d.blendOp = kBlendOpSub; }, [](BlendStateDesc& d) { d.blendOpAlpha = kBlendOpMax; },
            [](BlendStateDesc& d) { d.renderTargetWriteMask = 8; }, [](BlendStateDesc& d) { d.alphaTest = kFuncGreater; },
            [](BlendStateDesc& d) { d.alphaToMask = true; }},
        [](GfxDevice& dev, const BlendStateDesc& d) -> const void* {
            const DeviceBlendState* s = dev.CreateBlendState(d);
            // The state must also carry the description it was made from, byte for byte.
            EXPECT_EQ(std::memcmp(&s->sourceState, &d, sizeof(d)), 0);
            return s;
        });
}

TEST_P(GfxDeviceConformance, DepthStencilAndRasterStatesAreOnePerDescription)
{
    ExpectOneStatePerDescription<DepthStateDesc>(*device,
        {[](DepthStateDesc& d) { d.depthWrite = false; }, [](DepthStateDesc& d) { d.depthFunc = kFuncDisabled; }},
        [](GfxDevice& dev, const DepthStateDesc& d) -> const void* { return dev.CreateDepthState(d); });
    // Apart from the first entry, these leave stencilEnable at its default of false and must still
    // get states of their own, so a device can't fold all disabled descriptions into one. Front
    // and back fields are changed separately to show that neither side stands for both.
    ExpectOneStatePerDescription<StencilStateDesc>(*device,
        {[](StencilStateDesc& d) { d.stencilEnable = true; }, [](StencilStateDesc& d) { d.readMask = 1; },
            [](StencilStateDesc& d) { d.writeMask = 2; }, [](StencilStateDesc& d) { d.stencilFuncFront = kFuncEqual; },
            [](StencilStateDesc& d) { d.stencilPassOpFront = kStencilOpReplace; },
            [](StencilStateDesc& d) { d.stencilFailOpFront = kStencilOpZero; },
            [](StencilStateDesc& d) { d.stencilZFailOpFront = kStencilOpInvert; },
            [](StencilStateDesc& d) { d.stencilFuncBack = kFuncNever; }, [](StencilStateDesc& d) { d.stencilPassOpBack = kStencilOpIncrWrap; },
            [](StencilStateDesc& d) { d.stencilFailOpBack = kStencilOpDecrWrap; },
            [](StencilStateDesc& d) { d.stencilZFailOpBack = kStencilOpIncrSat; }},
        [](GfxDevice& dev, const StencilStateDesc& d) -> const void* { return dev.CreateStencilState(d); });
    ExpectOneStatePerDescription<RasterStateDesc>(*device,
        {[](RasterStateDesc& d) { d.cullMode = kCullOff; }, [](RasterStateDesc& d) { d.depthBias = 1; },
            [](RasterStateDesc& d) { d.slopeScaledDepthBias = 0.5f; }},
        [](GfxDevice& dev, const RasterStateDesc& d) -> const void* { return dev.CreateRasterState(d); });
}

TEST_P(GfxDeviceConformance, TextureAndComputeBufferIdsCountUpAndAreNeverReused)
{
    const TextureID first = device->CreateTextureID();
    EXPECT_GT(first, 10); // ids up to 10 are never issued
    device->FreeTextureID(first);
    // Freeing an id doesn't bring it back: if the first was 11, the next two are 12 and 13. An old
    // id kept somewhere can't come to mean a newer texture.
    EXPECT_EQ(device->CreateTextureID(), first + 1);
    EXPECT_EQ(device->CreateTextureID(), first + 2);

    const ComputeBufferID buffer = device->CreateComputeBufferID();
    EXPECT_GE(buffer, 1);
    device->FreeComputeBufferID(buffer);
    EXPECT_EQ(device->CreateComputeBufferID(), buffer + 1);
}

TEST_P(GfxDeviceConformance, TextureRecordsAreRegisteredAndReplaced)
{
    if (!GetParam().nativeTexturesAreRecords)
        GTEST_SKIP() << "the device binds what a native texture refers to";
    const TextureID id = device->CreateTextureID();
    EXPECT_EQ(device->GetTextureRecord(id), nullptr);
    // The two integers only provide distinct addresses to register.
    int a = 0, b = 0;
    device->RegisterNativeTexture(id, device->CreateExternalTextureRecord(&a));
    EXPECT_EQ(device->GetTextureRecord(id), &a);
    // Registering the same id again replaces its record, with no unregistering in between.
    device->RegisterNativeTexture(id, &b);
    EXPECT_EQ(device->GetTextureRecord(id), &b);
}

TEST_P(GfxDeviceConformance, ViewMatrixResetsWorldAndFeedsTheBuiltins)
{
    const float world[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2f, -1, 0, 0, -2.2f, 0};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    device->SetProjectionMatrix(projection);
    // The world matrix is set before the view so that the reset to identity can be seen.
    device->SetWorldMatrix(world);
    device->SetViewMatrix(view);
    ExpectMatrixNear(device->GetWorldMatrix(), identity, "world after SetViewMatrix");
    ExpectMatrixNear(device->GetViewMatrix(), view, "view");
    ExpectMatrixNear(device->GetProjectionMatrix(), projection, "projection");

    // Needed again, because SetViewMatrix has just replaced it with identity.
    device->SetWorldMatrix(world);
    float worldView[16], expected[16];
    device->GetWorldViewMatrix(worldView);
    // The order matters: the world moves z by 3 and the view by -5, which gives element 14 as -2.
    // The reverse order would scale the view's offset by 4 and give -17.
    Multiply(view, world, expected);
    ExpectMatrixNear(worldView, expected, "world-view");

    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    ExpectMatrixNear(values.matrices[kShaderMatView], view, "built-in view");
    // The product uses the projection as it was set: element 14 is -1.2 * -5 - 2.2 = 3.8.
    Multiply(projection, view, expected);
    ExpectMatrixNear(values.matrices[kShaderMatViewProj], expected, "built-in view-projection");
}

TEST_P(GfxDeviceConformance, DeviceProjectionFollowsTheClipConvention)
{
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2f, -1, 0, 0, -2.2f, 0};
    device->SetProjectionMatrix(projection);
    float expected[16];
    std::memcpy(expected, projection, sizeof(expected));
    // The matrix is converted in place, hence the copy. As the expected value comes from the
    // shared function, this checks that the device applies it with its own texture convention, not
    // the arithmetic itself.
    GfxDevice::CalculateDeviceProjection(expected, device->UsesOpenGLTextureCoords(), false);
    ExpectMatrixNear(device->GetDeviceProjectionMatrix(), expected, "device projection");
}

TEST_P(GfxDeviceConformance, InvertingTheProjectionTwiceFlipsItOnce)
{
    // Element 13 is non-zero here so that the test can see the whole second row change sign, not
    // just the scale in element 5.
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2f, -1, 0, 0.5f, -2.2f, 0};
    device->SetProjectionMatrix(projection);
    device->SetInvertProjectionMatrix(true);
    // A device that negated the row on each call would be back at 2 after this one.
    device->SetInvertProjectionMatrix(true);
    const BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    if (!GetParam().invertsProjection)
    {
        EXPECT_FLOAT_EQ(values.matrices[kShaderMatProj][5], 2.0f);
        EXPECT_FLOAT_EQ(values.matrices[kShaderMatProj][13], 0.5f);
        return;
    }
    EXPECT_FLOAT_EQ(values.matrices[kShaderMatProj][5], -2.0f);
    EXPECT_FLOAT_EQ(values.matrices[kShaderMatProj][13], -0.5f);
    EXPECT_FLOAT_EQ(values.vectors[kShaderVecProjectionParams][0], -1.0f);
    EXPECT_TRUE(device->GetInvertProjectionMatrix());
    device->SetInvertProjectionMatrix(false);
    // Read through the reference taken earlier, so the device has to update the same values object
    // in place.
    EXPECT_FLOAT_EQ(values.matrices[kShaderMatProj][5], 2.0f);
    EXPECT_FLOAT_EQ(values.vectors[kShaderVecProjectionParams][0], 1.0f);
}

TEST_P(GfxDeviceConformance, ViewportAndScissorRoundTrip)
{
    int32_t out[4];
    device->SetViewport(1, 2, 300, 400);
    device->GetViewport(out);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), (std::vector<int32_t>{1, 2, 300, 400}));
    device->SetScissorRect(5, 6, 7, 8);
    // Setting a rectangle also turns the scissor test on; there is no separate call for it.
    EXPECT_TRUE(device->IsScissorEnabled());
    device->GetScissorRect(out);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), (std::vector<int32_t>{5, 6, 7, 8}));
    device->DisableScissor();
    EXPECT_FALSE(device->IsScissorEnabled());
}

TEST_P(GfxDeviceConformance, FramesAreBracketed)
{
    EXPECT_TRUE(device->ShouldPresentAtEndOfFrame());
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
}

TEST_P(GfxDeviceConformance, ImmediateShapesAreDrawnAndCounted)
{
    device->ResetFrameStats();
    device->ImmediateShape(0, 0, 0, 1, kShapeCube);
    const GfxDeviceStats::DrawStats* draw = &SynchronizedDrawStats();
    EXPECT_EQ(draw->drawCalls, 1);
    // Six faces with four corners and two triangles each.
    EXPECT_EQ(draw->vertices, 24);
    EXPECT_EQ(draw->triangles, 12);

    device->ResetFrameStats();
    device->ImmediateShape(0, 0, 0, 1, kShapeDodecahedron);
    draw = &SynchronizedDrawStats();
    EXPECT_EQ(draw->drawCalls, 1);
    // Twelve pentagons of three triangles make 36, and with no shared vertices that is 36 * 3 =
    // 108.
    EXPECT_EQ(draw->vertices, 108);
    EXPECT_EQ(draw->triangles, 36);

    device->ResetFrameStats();
    // The capture has to exist before the call whose message it looks for.
    LogCapture log;
    // An unknown shape is reported and must leave the draw count at zero.
    device->ImmediateShape(0, 0, 0, 1, ImmediateShapeType(2));
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
    EXPECT_EQ(SynchronizedDrawStats().drawCalls, 0);
}

TEST_P(GfxDeviceConformance, StatisticsResetSaveAndRestore)
{
    device->ResetFrameStats();
    // One call counts as one batch, whatever number of draw calls it merged; the arguments are
    // triangles, vertices and draw calls.
    device->AddBatchingStats(10, 20, 3);
    const GfxDeviceStats::DrawStats* draw = &SynchronizedDrawStats();
    EXPECT_EQ(draw->batches, 1);
    EXPECT_EQ(draw->batchedTriangles, 10);
    EXPECT_EQ(draw->batchedVertices, 20);
    EXPECT_EQ(draw->batchedDrawCalls, 3);

    // The saved copy must survive the reset that follows, so that restoring brings back the 1
    // batch and 10 triangles.
    device->SaveStats();
    device->ResetFrameStats();
    EXPECT_EQ(SynchronizedDrawStats().batches, 0);
    device->RestoreStats();
    draw = &SynchronizedDrawStats();
    EXPECT_EQ(draw->batches, 1);
    EXPECT_EQ(draw->batchedTriangles, 10);
}

TEST_P(GfxDeviceConformance, InvalidateStateForcesTheNextFogThrough)
{
    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    fog.start = 1;
    fog.end = 10;
    device->EnableFog(fog);
    device->InvalidateState();
    // The remembered fog now matches no real request, so handing in the same parameters again
    // can't be taken for a repeat.
    EXPECT_EQ(device->GetFogParams().fogMode, kFogUnknown);
    EXPECT_FLOAT_EQ(device->GetFogParams().start, -1.0f);
    device->EnableFog(fog);
    EXPECT_EQ(device->GetFogParams().fogMode, kFogLinear);
}

TEST_P(GfxDeviceConformance, SmallBaseOperations)
{
    device->SetSRGBWrite(true);
    // A back end reports false even right after being given true; the threaded client returns what
    // it was told.
    EXPECT_EQ(device->GetSRGBWrite(), !GetParam().backEnd);

    device->SetLODFade(0.25f);
    const float* fade = device->GetBuiltinParamValues().lodFade;
    // The fade goes into the fourth component and the other three stay zero.
    EXPECT_EQ(std::vector<float>(fade, fade + 4), (std::vector<float>{0, 0, 0, 0.25f}));

    LogCapture log;
    alignas(16) unsigned char noColor[64] = {};
    if (GetParam().backEnd)
    {
        device->RecordSetColor(*reinterpret_cast<const Prismcode::StateColor*>(noColor), nullptr);
        EXPECT_TRUE(log.Contains("GfxDevice does not support recording"));
    }
}

TEST_P(GfxDeviceConformance, VertexBuffersAreListedUntilDeleted)
{
    // Counts are compared with this starting value, since a device may already own buffers.
    const int before = device->GetVBOCount();
    VBO* a = device->CreateVBO();
    VBO* b = device->CreateVBO();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(device->GetVBOCount(), before + 2);
    device->DeleteVBO(a);
    EXPECT_EQ(device->GetVBOCount(), before + 1);
    device->DeleteVBO(b);
    EXPECT_EQ(device->GetVBOCount(), before);
}

TEST_P(GfxDeviceConformance, RenderTargetChangesAreCounted)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 16, 16, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 1, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    // Resetting after the surfaces are created leaves only the SetRenderTargets call to be
    // counted.
    device->ResetFrameStats();
    device->SetRenderTargets(1, &color, depth, 0, 0);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(SynchronizedDrawStats().renderTargetChanges, 1);

    RenderSurfaceHandle backColor = device->GetBackBufferColorSurface();
    // The back buffer is made active first, so that the surfaces destroyed next are no longer
    // bound.
    device->SetRenderTargets(1, &backColor, device->GetBackBufferDepthSurface(), 0, 0);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    // Destroying a surface also clears the caller's handle, so it can't be used again by mistake.
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
}
