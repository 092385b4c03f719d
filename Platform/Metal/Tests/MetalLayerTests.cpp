/*
 * Checks the validation rules of the Metal layer and the few effects it carries out on memory:
 * clears, loads, stores, resolves, uploads and mipmaps. The fixture builds a valid pipeline, pass
 * and set of resources, and a test alters the descriptors or calls before or after
 * BeginWithBindings opens an encoder on a new command buffer. Broken rules do not stop the calls;
 * they add messages to the device's error list, which ErrorsContain searches. That list
 * accumulates, so tests clear it where an earlier message could satisfy a later check. Creation
 * failures are reported through a null result, with a reason in the error object for libraries and
 * pipelines.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "Platform/Metal/MetalObjects.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The tests depend on details of this source: U takes 64 + 16 = 80 bytes, vmain reads attributes 0
// and 1, and fmain reads texture 0, sampler 0 and buffer 0. The text "u.tint" occurs once, which
// the bad-member test relies on.
const char* const kSource = R"(#include <metal_stdlib>
using namespace metal;
struct VIn { float4 pos [[attribute(0)]]; float2 uv [[attribute(1)]]; };
struct VOut { float4 p [[position]]; float2 uv; };
struct U { float4x4 mvp; float4 tint; };
vertex VOut vmain(VIn i [[stage_in]], constant U& u [[buffer(0)]])
{
    VOut o; o.p = u.mvp * i.pos; o.uv = i.uv; return o;
}
struct FOut { float4 c [[color(0)]]; };
fragment FOut fmain(VOut i [[stage_in]], texture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]], constant U& u [[buffer(0)]])
{
    FOut o; o.c = tex0.sample(smp0, i.uv) * u.tint; return o;
}
)";

// A device, a colour target and a pipeline that matches it: each test breaks
// one thing and expects the rule for it to fire.
struct MetalLayer : ::testing::Test
{
    void SetUp() override
    {
        // ASSERT_TRUE leaves SetUp on failure, and GoogleTest then skips the test body, so no test
        // runs with a null library.
        library = device.newLibraryWithSource(kSource, nullptr, &error);
        ASSERT_TRUE(library) << (error ? error->localizedFailureReason() : "");
        color = device.newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 4, false));
        vertexDescriptor = MTLVertexDescriptor::vertexDescriptor();
        vertexDescriptor->attributes[0].format = MTLVertexFormatFloat4;
        // Vertex data uses buffer 1 because the vertex function takes its constants from buffer 0.
        vertexDescriptor->attributes[0].bufferIndex = 1;
        vertexDescriptor->attributes[1].format = MTLVertexFormatFloat2;
        vertexDescriptor->attributes[1].offset = 16;
        vertexDescriptor->attributes[1].bufferIndex = 1;
        // A float4 at offset 0 and a float2 at offset 16 end at byte 24, so the stride has no
        // slack: any smaller value is an error.
        vertexDescriptor->layouts[1].stride = 24;
        pipelineDesc.vertexFunction = library->newFunctionWithName("vmain");
        pipelineDesc.fragmentFunction = library->newFunctionWithName("fmain");
        pipelineDesc.vertexDescriptor = vertexDescriptor;
        pipelineDesc.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
        // Exactly three vertices, 72 bytes. The range tests count on a fourth vertex being out of
        // bounds.
        vertices = device.newBufferWithLength(24 * 3, 0);
        constants = device.newBufferWithLength(80, 0);
        sampler = device.newSamplerStateWithDescriptor(MTLSamplerDescriptor());
        pass.colorAttachments[0].texture = color;
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        pass.colorAttachments[0].storeAction = MTLStoreActionStore;
        // Channels of 1, 0.5 and 0 give three different bytes, so a swapped channel order would
        // show in the texel checks.
        pass.colorAttachments[0].clearColor = MTLClearColorMake(1, 0.5, 0, 1);
    }

    // Opens a pass on a new command buffer and binds all that vmain and fmain read, so a plain
    // three-vertex draw is valid. The pass and pipeline descriptors are read at the call, so a
    // test must change them first. The new command buffer replaces the one in the member.
    MTLRef<MTLRenderCommandEncoder> BeginWithBindings()
    {
        buffer = queue->commandBuffer();
        MTLRef<MTLRenderCommandEncoder> e = buffer->renderCommandEncoderWithDescriptor(pass);
        MTLRef<MTLRenderPipelineState> p = device.newRenderPipelineStateWithDescriptor(pipelineDesc, &error);
        // A non-fatal check, since ASSERT macros need a function that returns void.
        EXPECT_TRUE(p) << (error ? error->localizedFailureReason() : "");
        e->setRenderPipelineState(p);
        e->setVertexBuffer(vertices, 0, 1);
        e->setVertexBuffer(constants, 0, 0);
        e->setFragmentBuffer(constants, 0, 0);
        e->setFragmentTexture(color, 0);
        e->setFragmentSamplerState(sampler, 0);
        return e;
    }

    // True if any message recorded since the last clear contains the text. It does not tell which
    // call caused the message, so an old one matches too.
    bool ErrorsContain(const std::string& fragment) const
    {
        for (const std::string& e : device.validationErrors())
            if (e.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    // Members are built in this order and destroyed in reverse, so the capture is in place before
    // the device exists and outlasts it.
    LogCapture log;
    MTLDevice device{"Test Metal Device"};
    // Must stay below the device, which its initialiser uses.
    MTLRef<MTLCommandQueue> queue = device.newCommandQueue();
    MTLRef<MTLCommandBuffer> buffer;
    std::unique_ptr<MTLError> error;
    MTLRef<MTLLibrary> library;
    MTLRef<MTLTexture> color;
    MTLRef<MTLVertexDescriptor> vertexDescriptor;
    MTLRenderPipelineDescriptor pipelineDesc;
    MTLRef<MTLBuffer> vertices, constants;
    MTLRef<MTLSamplerState> sampler;
    MTLRenderPassDescriptor pass;
};

// The baseline for the rule tests: the unaltered bindings must give no error, or a message found
// elsewhere could come from the fixture itself.
TEST_F(MetalLayer, AValidDrawIsLoggedWithoutErrors)
{
    MTLRef<MTLRenderCommandEncoder> e = BeginWithBindings();
    e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    e->endEncoding();
    buffer->commit();
    EXPECT_TRUE(device.validationErrors().empty()) << device.validationErrors().front();
    std::vector<MTLCommandKind> kinds;
    for (const MTLCommand& c : device.commandLog())
        kinds.push_back(c.kind);
    // The order mirrors BeginWithBindings, so reordering its calls breaks this list. Beginning a
    // pass logs two entries, the pass and its one colour attachment. Only the kinds are compared,
    // not the arguments.
    const std::vector<MTLCommandKind> expected = {kMTLCmdBeginRenderPass, kMTLCmdColorAttachment, kMTLCmdSetRenderPipelineState,
        kMTLCmdSetVertexBuffer, kMTLCmdSetVertexBuffer, kMTLCmdSetFragmentBuffer, kMTLCmdSetFragmentTexture,
        kMTLCmdSetFragmentSamplerState, kMTLCmdDrawPrimitives, kMTLCmdEndRenderPass, kMTLCmdCommit};
    EXPECT_EQ(kinds, expected);
}

TEST_F(MetalLayer, EachDrawRuleFiresOnAWrongCall)
{
    struct Case
    {
        const char* name;
        // Gets the fixture as a parameter because the lambdas capture nothing; some need its
        // buffers, textures or device.
        std::function<void(MetalLayer&, MTLRenderCommandEncoder&)> breakIt;
        const char* message;
    };
    // The first case starts at vertex 1 and draws 3, so it reads up to vertex 4: 4 * 24 = 96 bytes
    // of a 72-byte buffer. The buffer offset case uses 73, one byte past the end.
    const Case cases[] = {
        {"vertex range", [](MetalLayer&, MTLRenderCommandEncoder& e) { e.drawPrimitives(MTLPrimitiveTypeTriangle, 1, 3); }, "reads 96 bytes"},
        {"unbound stream", [](MetalLayer&, MTLRenderCommandEncoder& e) {
             // Binding null empties the slot that BeginWithBindings filled; the error is expected
             // from the draw that needs it.
             e.setVertexBuffer(nullptr, 0, 1);
             e.drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
         }, "not bound"},
        {"unbound constants", [](MetalLayer&, MTLRenderCommandEncoder& e) {
             e.setFragmentBuffer(nullptr, 0, 0);
             e.drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
         }, "reads buffer 0"},
        {"unbound texture", [](MetalLayer&, MTLRenderCommandEncoder& e) {
             e.setFragmentTexture(nullptr, 0);
             e.drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
         }, "samples texture 0"},
        {"index 31", [](MetalLayer& t, MTLRenderCommandEncoder& e) { e.setVertexBuffer(t.vertices, 0, 31); }, "not below 31"},
        {"texture index 31", [](MetalLayer& t, MTLRenderCommandEncoder& e) { e.setFragmentTexture(t.color, 40); }, "not below 31"},
        {"buffer offset", [](MetalLayer& t, MTLRenderCommandEncoder& e) { e.setVertexBuffer(t.vertices, 73, 1); }, "beyond the buffer"},
        {"index bounds", [](MetalLayer& t, MTLRenderCommandEncoder& e) {
             // Room for exactly three 16-bit indices.
             MTLRef<MTLBuffer> indices = t.device.newBufferWithLength(6, 0);
             const uint16_t i[3] = {0, 1, 3}; // vertex 3 does not exist
             std::memcpy(indices->contents(), i, 6);
             // The range comes from the index values, not the index count: the highest is 3, so (3
             // + 1) * 24 = 96 bytes are needed. The indices must therefore be written before the
             // draw.
             e.drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indices, 0);
         }, "reads 96 bytes"},
        {"index range", [](MetalLayer& t, MTLRenderCommandEncoder& e) {
             MTLRef<MTLBuffer> indices = t.device.newBufferWithLength(6, 0);
             // Three indices take 6 bytes; from offset 2 they end at byte 8 of a 6-byte buffer.
             e.drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indices, 2);
         }, "run past"},
        {"use after end", [](MetalLayer&, MTLRenderCommandEncoder& e) {
             e.endEncoding();
             e.drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
         }, "after endEncoding"},
    };
    for (const Case& c : cases)
    {
        // Without this, a message left by an earlier case could pass for this one; several cases
        // share the text "not below 31" or "reads 96 bytes".
        device.clearValidationErrors();
        MTLRef<MTLRenderCommandEncoder> e = BeginWithBindings();
        c.breakIt(*this, *e);
        EXPECT_TRUE(ErrorsContain(c.message)) << c.name << ": " << (device.validationErrors().empty() ? "no error" : device.validationErrors()[0]);
        // The use-after-end case has already ended its encoder, and ending it again would be one
        // more call after the end.
        if (!e->isEnded())
            e->endEncoding();
    }
}

TEST_F(MetalLayer, AttachmentFormatsMustMatchThePipeline)
{
    MTLRef<MTLTexture> depth = device.newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatDepth32Float, 4, 4, false));
    // The pipeline descriptor names no depth format, so the pass now has an attachment the
    // pipeline does not expect.
    pass.depthAttachment.texture = depth;
    MTLRef<MTLRenderCommandEncoder> e = BeginWithBindings();
    e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    EXPECT_TRUE(ErrorsContain("depth or stencil attachment format"));
    e->endEncoding();

    device.clearValidationErrors();
    // Takes the depth mismatch away again, so that the colour format is the one difference left.
    pass.depthAttachment.texture = nullptr;
    // Changes the pipeline and not the texture. It has to come before BeginWithBindings, which
    // builds the pipeline state from this descriptor.
    pipelineDesc.colorAttachments[0].pixelFormat = MTLPixelFormatRGBA8Unorm;
    e = BeginWithBindings();
    e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    EXPECT_TRUE(ErrorsContain("colour attachment 0 is BGRA8Unorm but the pipeline expects RGBA8Unorm"));
    e->endEncoding();
}

TEST_F(MetalLayer, PipelineCreationChecksTheVertexDescriptor)
{
    struct Case
    {
        const char* name;
        std::function<void(MTLRenderPipelineDescriptor&)> change;
        const char* reason;
    };
    // Each change spoils one property of a valid descriptor. With stride 20, for example,
    // attribute 1 starts at 16 and takes 8 bytes, so it ends at 24.
    const Case cases[] = {
        {"missing attribute", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor->attributes[1].format = MTLVertexFormatInvalid; }, "attribute 1 has no format"},
        {"stride", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor->layouts[1].stride = 20; }, "runs past its stride"},
        {"zero stride", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor->layouts[1].stride = 0; }, "stride 0"},
        {"buffer index", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor->attributes[0].bufferIndex = 31; }, "not below 31"},
        {"no descriptor", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor = nullptr; }, "no vertex descriptor"},
        {"depth format", [](MTLRenderPipelineDescriptor& d) { d.depthAttachmentPixelFormat = MTLPixelFormatBGRA8Unorm; }, "not a depth format"},
        {"integer blend", [](MTLRenderPipelineDescriptor& d) {
             d.colorAttachments[0].pixelFormat = MTLPixelFormatR32Uint;
             d.colorAttachments[0].blendingEnabled = true;
         }, "blends an integer format"},
    };
    for (const Case& c : cases)
    {
        MTLRenderPipelineDescriptor d = pipelineDesc;
        // Copying the pipeline descriptor copies just the reference to the vertex descriptor. The
        // cases write through that reference, so each needs an object of its own, or its damage
        // would carry over to the next case and to the fixture.
        d.vertexDescriptor = MTLVertexDescriptor::vertexDescriptor();
        d.vertexDescriptor->attributes[0] = vertexDescriptor->attributes[0];
        d.vertexDescriptor->attributes[1] = vertexDescriptor->attributes[1];
        d.vertexDescriptor->layouts[1] = vertexDescriptor->layouts[1];
        c.change(d);
        // Emptied first, so that a non-null error afterwards can only come from this call.
        error.reset();
        EXPECT_FALSE(device.newRenderPipelineStateWithDescriptor(d, &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_NE(error->localizedFailureReason().find(c.reason), std::string::npos) << c.name << ": " << error->localizedFailureReason();
    }
}

TEST_F(MetalLayer, LibrariesFindEntryPointsAndCheckUniformMembers)
{
    EXPECT_TRUE(library->newFunctionWithName("vmain"));
    // An unknown name gives a null function, not an error object.
    EXPECT_FALSE(library->newFunctionWithName("xlatMtlMain"));
    MTLRef<MTLFunction> vertex = library->newFunctionWithName("vmain");
    const MTLFunctionInfo& v = vertex->info;
    // The indices come from the [[attribute(n)]] marks of the stage_in struct, as the texture
    // index below comes from [[texture(0)]].
    EXPECT_EQ(v.attributes, (std::vector<int>{0, 1}));
    EXPECT_EQ(library->newFunctionWithName("fmain")->info.textures, (std::vector<int>{0}));

    std::string bad = kSource;
    // Replaces the single use in fmain, so the struct keeps its member tint and the function asks
    // for one that U lacks.
    bad.replace(bad.find("u.tint"), 6, "u.tint7");
    error.reset();
    EXPECT_FALSE(device.newLibraryWithSource(bad, nullptr, &error));
    ASSERT_TRUE(error);
    // Compares the whole text, so the member, the struct and the function named in the message are
    // all pinned.
    EXPECT_EQ(error->localizedFailureReason(), "no member named 'tint7' in struct 'U' (function 'fmain')");

    // An unclosed body, an #error directive and an undeclared return type. Each is appended to the
    // valid source, so the added tail alone can make the library fail.
    for (const char* broken : {"vertex VOut v(VIn i [[stage_in]]) { return o;", "#error nope", "vertex Nope v() {}"})
    {
        error.reset();
        EXPECT_FALSE(device.newLibraryWithSource(std::string(kSource) + broken, nullptr, &error)) << broken;
        EXPECT_TRUE(error) << broken;
    }
}

TEST_F(MetalLayer, LoadAndStoreActionsShowInTheTexture)
{
    // No draw and no commit: the clear must reach the texture from beginning and ending the pass
    // alone.
    MTLRef<MTLRenderCommandEncoder> e = BeginWithBindings();
    e->endEncoding();
    uint8_t texel[4];
    // Reads the last texel, which shows that the clear covers the whole target. The half channel
    // becomes 0.5 * 255 = 127.5, rounded to 128.
    color->getBytes(texel, 16, MTLRegionMake2D(3, 3, 1, 1), 0);
    EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), (std::vector<uint8_t>{0, 128, 255, 255})); // BGRA of (1, 0.5, 0, 1)

    // "Don't care" poisons the contents: a pass that forgot to load shows.
    pass.colorAttachments[0].loadAction = MTLLoadActionDontCare;
    e = BeginWithBindings();
    e->endEncoding();
    color->getBytes(texel, 16, MTLRegionMake2D(0, 0, 1, 1), 0);
    EXPECT_EQ(texel[0], kMTLPoisonByte);

    // Loading keeps them, a "don't care" store poisons them.
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    // Clears once more, because the pass before left poison that a load would simply keep.
    e = BeginWithBindings();
    e->endEncoding();
    pass.colorAttachments[0].loadAction = MTLLoadActionLoad;
    pass.colorAttachments[0].storeAction = MTLStoreActionDontCare;
    e = BeginWithBindings();
    // Read while the encoder is still open: the load has taken effect, and the store action has
    // not yet run. After endEncoding the same byte is poison.
    color->getBytes(texel, 16, MTLRegionMake2D(0, 0, 1, 1), 0);
    EXPECT_EQ(texel[2], 255);
    e->endEncoding();
    color->getBytes(texel, 16, MTLRegionMake2D(0, 0, 1, 1), 0);
    EXPECT_EQ(texel[2], kMTLPoisonByte);
}

TEST_F(MetalLayer, MultisampleResolveCopiesIntoTheResolveTexture)
{
    MTLTextureDescriptor d = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 4, false);
    // Type and sample count have to be set together; a sample count of 4 on a plain 2D texture is
    // refused, as the descriptor test shows.
    d.textureType = MTLTextureType2DMultisample;
    d.sampleCount = 4;
    MTLRef<MTLTexture> msaa = device.newTextureWithDescriptor(d);
    ASSERT_TRUE(msaa);
    // The load action is still the fixture's clear, so the resolved texels should hold the clear
    // colour, with red 255 at byte 2.
    pass.colorAttachments[0].texture = msaa;
    pass.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
    pass.colorAttachments[0].resolveTexture = color;
    buffer = queue->commandBuffer();
    // Opens the encoder directly, as the resolve happens without any draw, pipeline or binding.
    buffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    EXPECT_TRUE(device.validationErrors().empty());
    uint8_t texel[4];
    color->getBytes(texel, 16, MTLRegionMake2D(1, 2, 1, 1), 0);
    EXPECT_EQ(texel[2], 255);

    // The store action still asks for a resolve, which now has no destination.
    pass.colorAttachments[0].resolveTexture = nullptr;
    queue->commandBuffer()->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    EXPECT_TRUE(ErrorsContain("resolves without a matching"));
}

TEST_F(MetalLayer, TextureRegionsAreChecked)
{
    const uint8_t bytes[64] = {1, 2, 3, 4};
    struct Case
    {
        MTLRegion region;
        uint64_t level, rowBytes;
        const char* message;
    };
    // The target is 4 x 4 with one level and 4 bytes per texel. In order: columns 2 to 4 pass the
    // last column, 3; level 1 does not exist; a row of 4 texels needs 16 bytes, not 8; a width of
    // zero is refused as well.
    const Case cases[] = {
        {MTLRegionMake2D(2, 2, 3, 1), 0, 16, "outside level 0"},
        {MTLRegionMake2D(0, 0, 1, 1), 1, 16, "level 1 or slice 0 out of range"},
        {MTLRegionMake2D(0, 0, 4, 1), 0, 8, "bytesPerRow 8 is below"},
        {MTLRegionMake2D(0, 0, 0, 1), 0, 16, "outside level"},
    };
    for (const Case& c : cases)
    {
        device.clearValidationErrors();
        color->replaceRegion(c.region, c.level, bytes, c.rowBytes);
        EXPECT_TRUE(ErrorsContain(c.message)) << c.message;
    }
    MTLRef<MTLTexture> etc = device.newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatETC2_RGB8, 8, 8, false));
    device.clearValidationErrors();
    // ETC2 stores blocks of 4 x 4 texels. The region is one block in size and lies inside the
    // texture, but starts at x = 2, within a block.
    etc->replaceRegion(MTLRegionMake2D(2, 0, 4, 4), 0, bytes, 8);
    EXPECT_TRUE(ErrorsContain("aligned to the format's blocks"));

    // A round trip through host memory keeps every byte.
    uint8_t image[64], back[64] = {};
    // The largest value is 63 * 3 = 189, so no byte wraps and all 64 differ; a misplaced row or
    // texel would be noticed.
    for (int i = 0; i < 64; ++i)
        image[i] = uint8_t(i * 3);
    color->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, image, 16);
    color->getBytes(back, 16, MTLRegionMake2D(0, 0, 4, 4), 0);
    EXPECT_EQ(std::memcmp(image, back, 64), 0);
}

TEST_F(MetalLayer, BlitsCopyAndGenerateMipmaps)
{
    MTLRef<MTLTexture> mips = device.newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 2, 2, true));
    // Sizes 2 x 2 and 1 x 1.
    ASSERT_EQ(mips->mipmapLevelCount(), 2u);
    // The four texels average (0 + 100 + 200 + 100) / 4 = 100, which is the value expected in
    // level 1.
    const uint8_t top[16] = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 100, 100, 100, 100};
    mips->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, top, 8);
    MTLRef<MTLCommandBuffer> cb = queue->commandBuffer();
    MTLRef<MTLBlitCommandEncoder> blit = cb->blitCommandEncoder();
    blit->generateMipmapsForTexture(mips);
    // The source is BGRA8Unorm and the destination RGBA8Unorm. Both have 4 bytes per texel, yet
    // the copy is reported. It aims at level 0, so the level read below is not its target.
    blit->copyFromTexture(color, 0, 0, MTLOrigin{0, 0, 0}, MTLSize{2, 2, 1}, mips, 0, 0, MTLOrigin{0, 0, 0});
    EXPECT_TRUE(ErrorsContain("differ in pixel format"));
    blit->endEncoding();
    uint8_t small[4];
    mips->getBytes(small, 4, MTLRegionMake2D(0, 0, 1, 1), 1);
    EXPECT_EQ(small[0], 100);

    MTLRef<MTLTexture> other = device.newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 4, false));
    blit = queue->commandBuffer()->blitCommandEncoder();
    device.clearValidationErrors();
    // The formats match this time, so the region is at fault: from x = 3, a width of 2 ends at 5
    // in a texture 4 wide.
    blit->copyFromTexture(color, 0, 0, MTLOrigin{3, 0, 0}, MTLSize{2, 2, 1}, other, 0, 0, MTLOrigin{0, 0, 0});
    EXPECT_TRUE(ErrorsContain("region outside"));
    blit->endEncoding();
}

TEST_F(MetalLayer, CommandBuffersCompleteWhenTheTestSaysSo)
{
    // One bit per buffer, so the value tells which handlers have run, not just how many. Declared
    // before the buffers, whose handlers hold a reference to it.
    int completed = 0;
    MTLRef<MTLCommandBuffer> a = queue->commandBuffer();
    MTLRef<MTLCommandBuffer> b = queue->commandBuffer();
    a->addCompletedHandler([&](MTLCommandBuffer&) { completed |= 1; });
    b->addCompletedHandler([&](MTLCommandBuffer&) { completed |= 2; });
    a->commit();
    b->commit();
    EXPECT_EQ(completed, 0);
    // Completes one buffer and returns how many it completed. The value 1 below shows that it was
    // the first one committed.
    EXPECT_EQ(device.completeCommittedBuffers(1), 1);
    EXPECT_EQ(completed, 1);
    // Waiting completes the buffer and runs its handler before returning, so a test does not hang
    // on work that nothing else would finish.
    b->waitUntilCompleted();
    EXPECT_EQ(completed, 3);

    // Encoding rules of command buffers.
    a->commit();
    EXPECT_TRUE(ErrorsContain("already committed"));
    // A committed buffer takes no more work, so asking for an encoder gives null.
    EXPECT_FALSE(a->blitCommandEncoder());
    MTLRef<MTLCommandBuffer> c = queue->commandBuffer();
    MTLRef<MTLBlitCommandEncoder> open = c->blitCommandEncoder();
    // One encoder at a time: the blit encoder is still open, so the pass is refused with null.
    EXPECT_FALSE(c->renderCommandEncoderWithDescriptor(pass));
    EXPECT_TRUE(ErrorsContain("another encoder"));
    c->commit();
    EXPECT_TRUE(ErrorsContain("commit while an encoder"));
    // Waiting on a buffer that was never committed returns with an error recorded instead of
    // blocking.
    queue->commandBuffer()->waitUntilCompleted();
    EXPECT_TRUE(ErrorsContain("not committed"));
}

TEST_F(MetalLayer, TextureDescriptorsAreChecked)
{
    struct Case
    {
        std::function<void(MTLTextureDescriptor&)> change;
        const char* message;
    };
    // Each change is applied to a valid 4 x 4 descriptor. Such a texture has at most 3 levels (4,
    // 2, 1), so 4 is too many; the cube case widens it to 8 x 4, which is not square.
    const Case cases[] = {
        {[](MTLTextureDescriptor& d) { d.pixelFormat = MTLPixelFormatInvalid; }, "invalid pixel format"},
        {[](MTLTextureDescriptor& d) { d.mipmapLevelCount = 4; }, "mipmap level count"},
        {[](MTLTextureDescriptor& d) { d.sampleCount = 4; }, "does not match the texture type"},
        {[](MTLTextureDescriptor& d) { d.textureType = MTLTextureTypeCube, d.width = 8; }, "square"},
        {[](MTLTextureDescriptor& d) { d.width = 0; }, "size out of range"},
    };
    for (const Case& c : cases)
    {
        MTLTextureDescriptor d = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false);
        c.change(d);
        // Cleared after the change and just before the creation, so the message found belongs to
        // this descriptor.
        device.clearValidationErrors();
        EXPECT_FALSE(device.newTextureWithDescriptor(d)) << c.message;
        EXPECT_TRUE(ErrorsContain(c.message)) << c.message;
    }
    // The lookup must be able to say no as well: a name it does not know gives false.
    EXPECT_TRUE(MTLBundleHasClassNamed("MTLVertexBufferLayoutDescriptor"));
    EXPECT_FALSE(MTLBundleHasClassNamed("MTLComputePipelineDescriptor"));
}
}
