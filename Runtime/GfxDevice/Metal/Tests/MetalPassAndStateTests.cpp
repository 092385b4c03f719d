/*
 * Checks how the device opens render passes and which state it sends to the encoder. A clear or a
 * change of target only records what the next pass needs while none is open; the pass begins with
 * the clear or draw that follows, and its load and store actions show what was recorded. State
 * objects are likewise set first and turned into pipelines, depth-stencil states and encoder calls
 * by the next draw. The tests therefore set state, clear the command log, draw, and compare the
 * commands. Tests that bind their own surfaces return to the back buffer before destroying them.
 */
#include <cmath>
#include "Runtime/GfxDevice/Metal/Tests/MetalDeviceTestSupport.h"

namespace
{
const float kRed[4] = {1, 0, 0, 1};

TEST_F(MetalDeviceTest, AClearWhilePendingIsTheLoadActionAndAClearWhileOpenDrawsAQuad)
{
    ClearLog();
    device->Clear(kGfxClearAll, kRed, 1.0f, 0);
    // The clear itself opens the pass, and the load actions do the clearing, so no geometry is
    // needed.
    ASSERT_EQ(Count(kMTLCmdBeginRenderPass), 1u);
    const std::vector<MTLCommand> color = Commands(kMTLCmdColorAttachment);
    ASSERT_EQ(color.size(), 1u);
    EXPECT_EQ(color[0].load, MTLLoadActionClear);
    EXPECT_EQ(color[0].store, MTLStoreActionStore);
    EXPECT_EQ(color[0].values[0], 1.0);
    EXPECT_EQ(Commands(kMTLCmdDepthAttachment)[0].load, MTLLoadActionClear);
    EXPECT_EQ(Commands(kMTLCmdStencilAttachment)[0].load, MTLLoadActionClear);
    EXPECT_EQ(Count(kMTLCmdDrawPrimitives) + Count(kMTLCmdDrawIndexedPrimitives), 0u);

    // The second clear finds the pass open: a quad, no new pass.
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    EXPECT_EQ(Count(kMTLCmdBeginRenderPass), 1u);
    EXPECT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 1u);

    // The same target again keeps the pass; the drawable holds the colour.
    RenderSurfaceHandle color0 = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &color0, device->GetBackBufferDepthSurface(), 0, 0);
    EXPECT_EQ(Count(kMTLCmdEndRenderPass), 0u);
    uint8_t texel[4];
    shell.GetDrawableTexture()->getBytes(texel, 400, MTLRegionMake2D(5, 5, 1, 1), 0);
    // The drawable stores blue first, so opaque red reads back as 0, 0, 255, 255.
    EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(MetalDeviceTest, TheFirstPassOfAFrameDoesNotLoadTheDrawable)
{
    ClearLog();
    VBO* mesh = MakeMesh(false);
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    ASSERT_EQ(Count(kMTLCmdColorAttachment), 1u);
    // Nothing has been drawn in this frame yet, so loading the old contents would be wasted work.
    EXPECT_EQ(Commands(kMTLCmdColorAttachment)[0].load, MTLLoadActionDontCare);
    // Hints reset when the pass begins: the next pass loads.
    RenderSurfaceHandle rt = device->CreateRenderColorSurface(0, 8, 8, 1, 0, kTexDim2D, 0, 0);
    // Going to another target and back forces a second pass on the back buffer. Setting the same
    // target again would have kept the first pass open. The second pass must load, or the mesh
    // drawn before would be lost.
    device->SetRenderTargets(1, &rt, nullptr, 0, 0);
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, 0);
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(Commands(kMTLCmdColorAttachment).back().load, MTLLoadActionLoad);
    device->DeleteVBO(mesh);
    device->DestroyRenderSurface(rt);
}

TEST_F(MetalDeviceTest, MultisampleSurfacesResolveAndDiscardedSurfacesAreNotLoaded)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 4, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 4, kTexDim2D, 1, 0);
    RenderSurfaceMetal* c = static_cast<RenderSurfaceMetal*>(color);
    // A multisample surface has two textures: the one with four samples that is drawn into, and a
    // second one that receives the resolved pixels.
    ASSERT_TRUE(c->texture && c->secondTexture);
    EXPECT_EQ(c->texture->sampleCount(), 4u);
    EXPECT_EQ(c->texture->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(device->GetNativeTexturePointer(c->textureID), c->texture.get());
    // Discarding comes before the pass begins, because the load action is fixed at that point.
    device->DiscardContents(color);
    device->SetRenderTargets(1, &color, depth, 0, 0);
    ClearLog();
    VBO* mesh = MakeMesh(false);
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    const MTLCommand a = Commands(kMTLCmdColorAttachment).at(0);
    EXPECT_EQ(a.load, MTLLoadActionDontCare);
    // The pass resolves into the second texture when it ends. The depth samples are not needed
    // afterwards and are not stored.
    EXPECT_EQ(a.store, MTLStoreActionMultisampleResolve);
    EXPECT_EQ(a.object2, c->secondTexture->objectID());
    EXPECT_EQ(Commands(kMTLCmdDepthAttachment).at(0).store, MTLStoreActionDontCare);

    // Resolving into another surface maps its id to the resolve texture.
    const TextureID otherID = device->CreateTextureID();
    RenderSurfaceHandle other = device->CreateRenderColorSurface(otherID, 16, 16, 1, 0, kTexDim2D, 0, 0);
    device->ResolveColorSurface(color, other);
    EXPECT_EQ(device->GetNativeTexturePointer(otherID), c->secondTexture.get());
    // Binds the back buffer first, so none of the surfaces is the current target when it is
    // destroyed.
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, 0);
    device->DeleteVBO(mesh);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    device->DestroyRenderSurface(other);
}

TEST_F(MetalDeviceTest, DrawsAfterTheEncoderWasEndedAreRefused)
{
    VBO* mesh = MakeMesh(false);
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    // Ends the encoder outside the device's own pass handling. The device must notice this and
    // must not open another pass by itself.
    MetalEndCurrentRenderEncoder();
    ClearLog();
    device->ResetFrameStats();
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    device->Clear(kGfxClearColor, kRed, 1, 0);
    EXPECT_TRUE(log.Contains("draw refused"));
    EXPECT_TRUE(log.Contains("clear refused"));
    EXPECT_EQ(Count(kMTLCmdBeginRenderPass), 0u);
    // The statistics were reset after the good draw, so 0 means that the refused draw is not
    // counted.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().drawCalls, 0);
    device->DeleteVBO(mesh);
}

// The encoder gets the stencil reference as stored, a negative one
// included: the stencil test masks it with the read mask.
TEST_F(MetalDeviceTest, TheStencilReferenceReachesTheEncoderAsStored)
{
    VBO* mesh = MakeMesh(false);
    StencilStateDesc s;
    s.stencilEnable = true;
    const DeviceStencilState* state = device->CreateStencilState(s);
    // Neighbouring values differ, so each round has a change to send. Seen as unsigned, -1 is
    // 4294967295 and must arrive without being clamped to 0 or 255.
    const int32_t references[] = {5, -1, 255, 0};
    for (int32_t reference : references)
    {
        ClearLog();
        device->SetStencilState(state, reference);
        mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
        const std::vector<MTLCommand> set = Commands(kMTLCmdSetStencilReferenceValue);
        ASSERT_EQ(set.size(), 1u) << reference;
        EXPECT_EQ(uint32_t(set[0].start), uint32_t(reference)) << reference;
    }
    device->DeleteVBO(mesh);
}

TEST_F(MetalDeviceTest, PipelinesAndDepthStencilStatesAreCachedPerKey)
{
    VBO* mesh = MakeMesh(false);
    const ChannelBindings channels = PositionOnly();
    ClearLog();
    // Counted as a difference, since the device may have created pipelines before this test draws.
    const int pipelinesBefore = mtl().pipelinesCreated();
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(mtl().pipelinesCreated(), pipelinesBefore + 1);
    // The second draw finds the same keys, so it creates nothing and sends no state again.
    EXPECT_EQ(Count(kMTLCmdSetRenderPipelineState), 1u);
    EXPECT_EQ(Count(kMTLCmdSetDepthStencilState), 1u); // no depth record: the neutral one
    EXPECT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 2u);

    // Two stencil records that differ in the back face: two states.
    StencilStateDesc s;
    s.stencilEnable = true;
    device->SetStencilState(device->CreateStencilState(s), 1);
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    s.stencilFuncBack = kFuncNever;
    device->SetStencilState(device->CreateStencilState(s), 1);
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    // The neutral state and the two stencil records make three entries. The back face has to be
    // part of the key, or the second record would wrongly get the state of the first.
    EXPECT_EQ(device->GetDepthStencilCacheSize(), 3u);
    // The reference goes out with each new state, even between the last two, where it stays 1.
    EXPECT_EQ(Count(kMTLCmdSetStencilReferenceValue), 3u);

    // A blend record with mask 15 is the neutral pipeline; mask 7 blends.
    BlendStateDesc b;
    device->SetBlendState(device->CreateBlendState(b), 0);
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_FALSE(device->GetLastPipelineState()->descriptor.colorAttachments[0].blendingEnabled);
    // Only the write mask differs from the record before, so the mask alone turns blending on
    // here.
    b.renderTargetWriteMask = 7;
    device->SetBlendState(device->CreateBlendState(b), 0);
    mesh->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    const MTLRenderPipelineColorAttachmentDescriptor& a = device->GetLastPipelineState()->descriptor.colorAttachments[0];
    EXPECT_TRUE(a.blendingEnabled);
    EXPECT_EQ(a.writeMask, 7u);
    EXPECT_EQ(device->GetPipelineCacheSize(), 3u);
    device->DeleteVBO(mesh);
}

TEST_F(MetalDeviceTest, RasterStateSetsCullWindingBiasAndFill)
{
    VBO* mesh = MakeMesh(false);
    struct Case
    {
        bool userBackface, mirror, invert;
        MTLWinding winding;
    };
    // Each flag that is set flips the winding, starting from clockwise. One flag gives
    // counter-clockwise, and two, as in the last case, cancel out.
    const Case cases[] = {
        {false, false, false, MTLWindingClockwise},
        {false, false, true, MTLWindingCounterClockwise},
        {true, false, false, MTLWindingCounterClockwise},
        {true, true, false, MTLWindingClockwise},
    };
    RasterStateDesc r;
    r.cullMode = kCullBack;
    r.depthBias = 2;
    r.slopeScaledDepthBias = 0.5f;
    device->SetRasterState(device->CreateRasterState(r));
    for (const Case& c : cases)
    {
        device->SetUserBackfaceMode(c.userBackface);
        device->SetNormalizationBackface(0, c.mirror);
        device->SetInvertProjectionMatrix(c.invert);
        ClearLog();
        mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
        // The second and third cases both end counter-clockwise, yet the winding is expected once
        // in each, because the flags behind it changed.
        ASSERT_EQ(Count(kMTLCmdSetFrontFacingWinding), 1u);
        EXPECT_EQ(Commands(kMTLCmdSetFrontFacingWinding)[0].index, c.winding) << c.userBackface << c.mirror << c.invert;
        EXPECT_EQ(Commands(kMTLCmdSetCullMode)[0].index, MTLCullModeBack);
        EXPECT_EQ(Commands(kMTLCmdSetDepthBias)[0].values[0], 2.0);
    }
    device->SetWireframe(true);
    ClearLog();
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(Commands(kMTLCmdSetTriangleFillMode).at(0).index, MTLTriangleFillModeLines);
    // An unchanged state is not sent again.
    ClearLog();
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(Count(kMTLCmdSetCullMode), 0u);
    device->SetInvertProjectionMatrix(false);
    device->DeleteVBO(mesh);
}

TEST_F(MetalDeviceTest, OutOfRangeStateEnumerationsTranslateToNeutralValues)
{
    VBO* mesh = MakeMesh(false);
    BlendStateDesc b;
    // These values lie outside their enumerations. The draw must still go out; for most of them
    // the check is that TearDown finds no validation error, while the cull mode is compared
    // directly.
    b.srcBlend = 99;
    b.blendOp = 20;
    StencilStateDesc s;
    s.stencilEnable = true;
    s.stencilFuncFront = 42;
    s.stencilPassOpFront = -3;
    RasterStateDesc r;
    r.cullMode = 7;
    DepthStateDesc d;
    d.depthFunc = 1000;
    device->SetBlendState(device->CreateBlendState(b), 0);
    device->SetStencilState(device->CreateStencilState(s), 0);
    device->SetRasterState(device->CreateRasterState(r));
    device->SetDepthState(device->CreateDepthState(d));
    ClearLog();
    mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 1u);
    EXPECT_EQ(Commands(kMTLCmdSetCullMode).at(0).index, MTLCullModeNone);
    device->DeleteVBO(mesh);
}

TEST_F(MetalDeviceTest, MaterialAndViewportFollowTheirRules)
{
    const float white[4] = {1, 1, 1, 0.25f};
    struct Case
    {
        float shininess, stored;
    };
    // Shininess is limited to 0..1 and multiplied by 128: 0.5 gives 64, 1.5 gives 128, and both -1
    // and NaN give 0.
    for (const Case& c : {Case{0.5f, 64.0f}, Case{1.5f, 128.0f}, Case{-1.0f, 0.0f}, Case{NAN, 0.0f}})
    {
        device->SetMaterial(white, white, white, white, c.shininess);
        EXPECT_EQ(device->GetFFMaterial().shininess, c.stored);
    }
    // Diffuse keeps the alpha it was given, while the alpha of ambient is replaced by 1.
    EXPECT_EQ(device->GetFFMaterial().diffuse[3], 0.25f);
    EXPECT_EQ(device->GetFFMaterial().ambient[3], 1.0f);

    // A viewport set while no pass is open is applied when the next begins.
    device->SetViewport(1, 2, 30, 40);
    ClearLog();
    device->Clear(kGfxClearColor, kRed, 1, 0);
    const MTLCommand v = Commands(kMTLCmdSetViewport).at(0);
    EXPECT_EQ(std::vector<double>(v.values, v.values + 4), (std::vector<double>{1, 2, 30, 40}));

    // Depth-only targets take their size from the depth surface.
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 32, 16, 1, kTexDim2D, 1, 0);
    // Level 3 of a 32 by 16 surface is 32 >> 3 = 4 wide and 16 >> 3 = 2 high.
    device->SetRenderTargets(0, nullptr, depth, 3, 0);
    EXPECT_EQ(device->GetCurrentTargetWidth(), 4);
    EXPECT_EQ(device->GetCurrentTargetHeight(), 2);
    // Level 99 is far beyond the last one. The size must stop at 1, as a target of width 0 could
    // not be used.
    device->SetRenderTargets(0, nullptr, depth, 99, 0);
    EXPECT_EQ(device->GetCurrentTargetWidth(), 1);
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, 0);
    device->DestroyRenderSurface(depth);
}

TEST_F(MetalDeviceTest, StencilFacesSwapWithAnInvertedProjectionOnOlderSystems)
{
    VBO* mesh = MakeMesh(false);
    StencilStateDesc s;
    s.stencilEnable = true;
    s.stencilFuncFront = kFuncLess;
    s.stencilFuncBack = kFuncGreater;
    device->SetStencilState(device->CreateStencilState(s), 1);
    for (bool later : {true, false})
    {
        shell.SetSystemVersion81OrLater(later);
        // The first round is a later system without inversion, the second an older one with it. In
        // the second the front face must get the back face's function, greater instead of less.
        device->SetInvertProjectionMatrix(!later); // a new key each time
        mesh->DrawVBO(PositionOnly(), 0, 3, kPrimitiveTriangles, 0, 3);
        const MTLDepthStencilDescriptor& d = device->GetLastDepthStencilState()->descriptor;
        ASSERT_TRUE(d.frontFaceStencil && d.backFaceStencil);
        EXPECT_EQ(d.frontFaceStencil->stencilCompareFunction, later ? MTLCompareFunctionLess : MTLCompareFunctionGreater);
        // The number in the label counts the states created. The stencil record is set before the
        // first draw, so no neutral state is made and the first round gets 0.
        EXPECT_EQ(d.label, std::string("DepthState_#") + (later ? "0" : "1"));
    }
    device->SetInvertProjectionMatrix(false);
    device->DeleteVBO(mesh);
}
}
