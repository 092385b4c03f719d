/*
 * Checks how the Metal device hands out buffer memory and turns meshes, dynamic chunks and
 * immediate-mode vertices into draws. The tests call the device, then compare the harness's
 * command log, buffer contents or captured log text with what the calls should have produced.
 * Tests on MetalFrames begin with frame 1 already finished and run whole frames through the shell,
 * so memory reuse depends on which frames have been completed. Tests on MetalDeviceTest stay
 * inside the one frame its SetUp opened, so the immediate-mode tests find their vertices in
 * scratch record 1. The command log is cleared before a draw whose commands are then picked by
 * position or counted.
 */
#include <cmath>
#include "Runtime/GfxDevice/Metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/TextureBinding.h"

namespace
{
// Starts each test with frame 1 drawn and finished and no frame open, so the first frame a test
// runs is frame 2. Nothing is completed on the GPU until a test calls CompleteFrames.
struct MetalFrames : MetalDeviceTest
{
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        mesh = MakeMesh(false);
        // Frame 1 draws here, and its buffer id is kept so that a later test can recognise the
        // same memory when it comes round again.
        frame1IndexBuffer = DrawCustomIndices();
        FinishFrame();
    }
    void TearDown() override
    {
        // The mesh goes before the base TearDown reads the validation errors, so an error raised
        // by the deletion still fails the test.
        device->DeleteVBO(mesh);
        MetalDeviceTest::TearDown();
    }
    // Ends by hand the frame that the base SetUp opened by hand. Later frames go through
    // shell.RunFrame instead and must not call this.
    void FinishFrame()
    {
        device->EndFrame();
        device->PresentFrame();
        shell.EndFrame();
    }
    // Draws custom indices; answers the index buffer the draw read.
    uint64_t DrawCustomIndices()
    {
        UInt16 indices[3] = {0, 1, 2};
        // Without this, at(0) below could find the draw of an earlier call and return its buffer.
        ClearLog();
        mesh->DrawCustomIndexed(PositionOnly(), indices, 3, kPrimitiveTriangles, 0, 3, 3);
        // at(0) throws if the draw was refused, so a missing draw fails the test instead of
        // returning a false id.
        return Commands(kMTLCmdDrawIndexedPrimitives).at(0).object2;
    }
    uint64_t FrameWithCustomIndices()
    {
        uint64_t indexBuffer = 0;
        shell.RunFrame([&](GfxDeviceMetal&) { indexBuffer = DrawCustomIndices(); });
        return indexBuffer;
    }
    VBO* mesh = nullptr;
    uint64_t frame1IndexBuffer = 0;
};

// The record of a frame is its number modulo 3: frame 5 gives 2, frame 6 gives 0, frame 7 gives 1.
// A record's memory may be reused once the last frame that used it is no higher than the completed
// frame; until then the record needs new memory, or the CPU would overwrite indices the GPU may
// still read.
TEST_F(MetalFrames, ScratchMemoryIsReusedOnlyAfterItsFrameCompleted)
{
    // Frames 2, 3, 4 use scratch records 2, 0, 1.
    const uint64_t f2 = FrameWithCustomIndices();
    FrameWithCustomIndices();
    const uint64_t f4 = FrameWithCustomIndices();
    // Frame 5 takes record 2 again while frame 2 is still on the GPU: new memory.
    EXPECT_NE(FrameWithCustomIndices(), f2);
    // Once frame 3 completed, frame 7 (record 1, last used by frame 4) is
    // still in flight, and frame 7's record... first let everything finish.
    EXPECT_EQ(shell.CompleteFrames(3), 3); // frames 1-3 done
    // The completed frame number is what decides reuse in the frames that follow: 3 frees the
    // memory of frame 3 but not that of frame 4.
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 3);
    const uint64_t f6 = FrameWithCustomIndices(); // record 0, last used by frame 3: reused
    (void)f6;
    const uint64_t f7 = FrameWithCustomIndices(); // record 1, last used by frame 4, completed 3: new
    EXPECT_NE(f7, f4);
    // Without a count, the frames still outstanding are completed, here up to frame 7. Frame 8
    // then finds its record free, since frame 5 used it last.
    shell.CompleteFrames();
    const uint64_t f8 = FrameWithCustomIndices(); // record 2, last used by frame 5: done, reused
    const uint64_t f9 = FrameWithCustomIndices();
    const uint64_t f10 = FrameWithCustomIndices();
    // With frames 8 to 10 complete, frames 11, 12 and 13 select records 2, 0 and 1 again and must
    // get the same three buffers in the same order.
    shell.CompleteFrames();
    EXPECT_EQ(FrameWithCustomIndices(), f8);
    EXPECT_EQ(FrameWithCustomIndices(), f9);
    EXPECT_EQ(FrameWithCustomIndices(), f10);
}

TEST_F(MetalFrames, TheRuleOfFrameFourWithCompletedFrameThree)
{
    // Frame 4 selects record 1, last used by frame 1; with frame 3 completed
    // its memory is free and is reused.
    FrameWithCustomIndices();
    FrameWithCustomIndices();
    // Three frames are outstanding: the one from SetUp and the two above. The next frame is
    // therefore frame 4, and 4 modulo 3 is 1, the record of frame 1.
    EXPECT_EQ(shell.CompleteFrames(), 3);
    EXPECT_EQ(FrameWithCustomIndices(), frame1IndexBuffer);
}

// The ring has four buffers, so a frame shares its slot with the frame four before it. A slot
// whose last frame is still in flight gets a new buffer, and one whose frame has completed keeps
// its buffer.
TEST_F(MetalFrames, ConstantBuffersRotateAndAreReplacedWhileInFlight)
{
    MetalConstantRing& ring = device->GetConstantRing();
    // Frames 2-5 take the four buffers in turn; none has completed.
    uint64_t ids[8];
    for (int i = 0; i < 8; ++i)
    {
        // An empty frame is enough, since starting a frame moves the ring on without a draw. Step
        // i is frame 2 + i, so ids[0] belongs to frame 2 and ids[7] to frame 9.
        shell.RunFrame([](GfxDeviceMetal&) {});
        ids[i] = ring.GetCurrentBuffer()->objectID();
    }
    // Frames 6-9 found their buffers in flight: all new.
    for (int i = 4; i < 8; ++i)
        EXPECT_NE(ids[i], ids[i - 4]);
    // Frames 10 to 13 now find the buffers of frames 6 to 9 free. For i = 0, frame 10 gets ids[4],
    // which still carries the label of frame 6 because a reused buffer is not labelled again.
    shell.CompleteFrames();
    for (int i = 0; i < 4; ++i)
    {
        shell.RunFrame([](GfxDeviceMetal&) {});
        EXPECT_EQ(ring.GetCurrentBuffer()->objectID(), ids[4 + i]) << i;
        // Labelled with the frame that made it.
        EXPECT_EQ(ring.GetCurrentBuffer()->label(), "ConstBuffer_" + std::to_string(6 + i));
    }
}

TEST_F(MetalDeviceTest, ConstantBlocksMoveToTheNextBufferOnlyPastItsEnd)
{
    // This ring is separate from the device's own, so the offsets below start from a known
    // position and the device's draws cannot move them.
    MetalConstantRing ring;
    ring.SetDevice(&mtl());
    ring.Reset();
    ring.SetFrame(1);
    const int first = ring.GetCurrentIndex();
    ring.BeginBlock();
    // Block sizes are rounded up to multiples of 64, and 524160 is 8190 times 64, so the next
    // block starts right there. That leaves 128 bytes in a buffer of 524288.
    ring.Reserve(kShaderVertex, 524160);
    ring.EndBlock();
    ring.BeginBlock();
    ring.Reserve(kShaderVertex, 100); // rounded to 128: ends at exactly 524288
    ring.EndBlock();
    // Ending exactly at the end still counts as fitting: 524160 + 128 = 524288, so the ring stays
    // in the first buffer.
    EXPECT_EQ(ring.GetCurrentIndex(), first);
    EXPECT_EQ(ring.GetBlockStart(), 524160);
    ring.BeginBlock();
    // A single byte takes 64 after rounding. The buffer is full, so the block opens the next one
    // at offset 0 instead of being split.
    ring.Reserve(kShaderFragment, 1);
    ring.EndBlock();
    EXPECT_NE(ring.GetCurrentIndex(), first);
    EXPECT_EQ(ring.GetBlockStart(), 0);

    // Carrying forward copies the block behind itself.
    int32_t size;
    ring.StageData(kShaderFragment, size)[0] = 77;
    // The one-byte block at 0 takes 64 bytes, so its copy starts at 64. The value 77 staged before
    // the call must be readable through the new block, which shows that the data moved along with
    // the start.
    ring.CarryForward();
    EXPECT_EQ(ring.GetBlockStart(), 64);
    EXPECT_EQ(ring.StageData(kShaderFragment, size)[0], 77);
}

TEST_F(MetalDeviceTest, FogIsWrittenOnceForEqualValues)
{
    GfxFogParams fog;
    fog.fogMode = kFogLinear;
    // Equal start and end make a linear range of zero length. The last two parameters must then be
    // 0, as dividing by end - start would give infinities.
    fog.start = 10;
    fog.end = 10;
    fog.density = 2;
    device->EnableFog(fog);
    const int32_t offset = device->GetFogWriteOffset();
    // The write offset is where the newest record starts. It moves by 32 for changed values and
    // stays put for equal ones.
    EXPECT_EQ(offset, 32);
    device->EnableFog(fog);
    EXPECT_EQ(device->GetFogWriteOffset(), offset);
    const float* params = device->GetBuiltinParamValues().vectors[kShaderVecFFFogParams];
    EXPECT_FLOAT_EQ(params[0], 2 * 1.2011224f);
    EXPECT_FLOAT_EQ(params[1], 2 * 1.442695f);
    EXPECT_EQ(params[2], 0.0f);
    EXPECT_EQ(params[3], 0.0f);
    // The range is now 10 long, so the third parameter is -1 / (20 - 10) = -0.1 and the fourth is
    // 20 / (20 - 10) = 2.
    fog.end = 20;
    device->EnableFog(fog);
    EXPECT_EQ(device->GetFogWriteOffset(), 64);
    float written[4];
    // Reads four floats from the GPU buffer at 64, the offset just checked, so the test covers the
    // bytes a shader would read and not just the CPU copy.
    std::memcpy(written, static_cast<UInt8*>(device->GetFogBuffer()->contents()) + 64, 16);
    EXPECT_FLOAT_EQ(written[2], -0.1f);
    EXPECT_FLOAT_EQ(written[3], 2.0f);
}

TEST_F(MetalDeviceTest, MeshDrawsCountAndConvertQuads)
{
    VBO* mesh = MakeMesh(false);
    device->ResetFrameStats();
    ClearLog();
    // Four indices form one quad, which is drawn as two triangles with six indices. The statistics
    // count those triangles, not the quad.
    mesh->DrawVBO(PositionOnly(), 0, 4, kPrimitiveQuads, 0, 3);
    const MTLCommand draw = Commands(kMTLCmdDrawIndexedPrimitives).at(0);
    EXPECT_EQ(draw.count, 6);
    EXPECT_EQ(draw.index, MTLPrimitiveTypeTriangle);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().triangles, 2);

    // Indices past the buffer, and custom index lists above the scratch
    // reservation, are refused.
    mesh->DrawVBO(PositionOnly(), 4, 6, kPrimitiveTriangles, 0, 3);
    // One index more than the limit of 64000 is enough to be refused.
    std::vector<UInt16> many(64001, 0);
    mesh->DrawCustomIndexed(PositionOnly(), many.data(), 64001, kPrimitiveTriangles, 0, 3, 3);
    EXPECT_TRUE(log.Contains("past the index buffer"));
    EXPECT_TRUE(log.Contains("at most 64000"));
    // The command log was not cleared since the quad, so a count of 1 means that neither refused
    // draw reached the encoder.
    EXPECT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 1u);

    // Vertex data that does not fit the mesh data is dropped.
    VertexBufferData bad;
    bad.streams[0].stride = 12;
    UInt8 bytes[12] = {};
    bad.buffer = bytes;
    bad.bufferSize = 12;
    // Three vertices at a stride of 12 need 36 bytes, but 12 are given. After the refusal the mesh
    // has no buffer for stream 0.
    bad.vertexCount = 3;
    mesh->UpdateVertexData(bad);
    EXPECT_TRUE(log.Contains("outside the mesh data"));
    EXPECT_FALSE(static_cast<MetalVBO*>(mesh)->GetStreamBuffer(0));
    device->DeleteVBO(mesh);
}

TEST_F(MetalDeviceTest, DynamicChunksDrawWhatWasReleased)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    const UInt32 mask = 1u << kShaderChannelVertex;
    void* vertices = nullptr;
    void* indices = nullptr;
    // Reserves room for eight vertices and no indices. The sequence is GetChunk, fill,
    // ReleaseChunk with the counts really used, then DrawChunk.
    ASSERT_TRUE(dynamic.GetChunk(mask, 8, 0, kDrawQuads, &vertices, &indices));
    std::memset(vertices, 0, 8 * 12);
    dynamic.ReleaseChunk(8, 0);
    ClearLog();
    dynamic.DrawChunk(PositionOnly());
    const MTLCommand draw = Commands(kMTLCmdDrawIndexedPrimitives).at(0);
    // Eight vertices are two quads, hence four triangles and 12 indices, taken from a shared index
    // buffer.
    EXPECT_EQ(draw.count, 12);
    MTLRef<MTLBuffer> quads = static_cast<DynamicMetalVBO&>(dynamic).GetQuadIndexBuffer();
    // At two bytes an index and six indices a quad, 196560 bytes cover 16380 quads. These use
    // 65520 vertices, which a 16-bit index can still address.
    EXPECT_EQ(quads->length(), 196560u);
    const UInt16* q = static_cast<const UInt16*>(quads->contents());
    // The second quad repeats the pattern 1, 2, 0, 2, 3, 0 with 4 added to each index.
    EXPECT_EQ(std::vector<UInt16>(q + 6, q + 12), (std::vector<UInt16>{5, 6, 4, 6, 7, 4}));

    // A chunk released with no vertices draws nothing; counts above the
    // reservation are clamped to it.
    ASSERT_TRUE(dynamic.GetChunk(mask, 3, 3, kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(0, 3);
    ClearLog();
    dynamic.DrawChunk(PositionOnly());
    EXPECT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 0u);
    ASSERT_TRUE(dynamic.GetChunk(mask, 3, 3, kDrawIndexedTriangles, &vertices, &indices));
    std::memset(vertices, 0, 36);
    std::memset(indices, 0, 6);
    // 3000 vertices and indices are claimed but 3 of each were reserved, so the draw below must
    // use 3 and not read beyond the chunk.
    dynamic.ReleaseChunk(3000, 3000);
    EXPECT_TRUE(log.Contains("more than it reserved"));
    dynamic.DrawChunk(PositionOnly());
    EXPECT_EQ(Commands(kMTLCmdDrawIndexedPrimitives).back().count, 3);
}

// Vertices collect until about 2044 and are then drawn, but a flush may fall only where a
// primitive ends. Otherwise a triangle or quad would be torn across two draws.
TEST_F(MetalDeviceTest, ImmediateModeFlushesAtPrimitiveBoundariesAndKeepsStrips)
{
    struct Case
    {
        GfxPrimitiveType type;
        int vertices;
        size_t draws;
    };
    // The check runs before a vertex is added. For triangles 2044 and 2045 are not multiples of 3,
    // so collecting goes on to 2046 = 682 * 3, and vertex 2047 then causes the flush.
    const Case cases[] = {
        {kPrimitiveTriangles, 2045, 1}, // 2044 or 2045 collected: appended
        {kPrimitiveTriangles, 2047, 2}, // 2046 collected: flushed first
        {kPrimitiveQuads, 2045, 2},     // 2044 collected (a multiple of 4): flushed
    };
    for (const Case& c : cases)
    {
        device->ImmediateBegin(c.type);
        ClearLog();
        for (int i = 0; i < c.vertices; ++i)
            device->ImmediateVertex(float(i), 0, 0);
        device->ImmediateEnd();
        // Both draw kinds are summed, so the expected number holds whether a primitive type is
        // drawn with indices or without.
        EXPECT_EQ(Count(kMTLCmdDrawPrimitives) + Count(kMTLCmdDrawIndexedPrimitives), c.draws) << c.vertices;
    }

    // A strip cut by the flush carries its last two vertices over.
    device->ImmediateBegin(kPrimitiveTriangleStrip);
    ClearLog();
    // Each x holds its vertex number, so the scratch contents show which vertices were carried
    // over.
    for (int i = 0; i < 2045; ++i)
        device->ImmediateVertex(float(i), 0, 0);
    device->ImmediateEnd();
    const std::vector<MTLCommand> draws = Commands(kMTLCmdDrawPrimitives);
    ASSERT_EQ(draws.size(), 2u);
    // The first draw makes 2042 triangles and the second makes one, together the 2043 of an
    // unbroken strip of 2045 vertices. The second strip restarts at 2042, an even vertex, so its
    // triangle keeps its winding.
    EXPECT_EQ(draws[0].count, 2044);
    EXPECT_EQ(draws[1].count, 3); // 2042, 2043 again, then 2044
    const std::vector<MTLCommand> buffers = Commands(kMTLCmdSetVertexBuffer);
    // The loop keeps the last binding of index 1, which is the one made for the second draw.
    int64_t offset = -1;
    for (const MTLCommand& b : buffers)
        if (b.index == 1)
            offset = b.offset; // stream 0; index 0 holds the constants
    // The test is still in frame 1, so its vertices lie in scratch record 1.
    const MTLRef<MTLBuffer>& scratch = static_cast<DynamicMetalVBO&>(device->GetDynamicVBO()).GetVertexRecord(1).buffer;
    ASSERT_TRUE(scratch);
    const MetalImmediateVertex* second =
        reinterpret_cast<const MetalImmediateVertex*>(static_cast<const UInt8*>(scratch->contents()) + offset);
    EXPECT_EQ(second[0].position[0], 2042.0f);
    EXPECT_EQ(second[2].position[0], 2044.0f);
}

TEST_F(MetalDeviceTest, ImmediateColoursSaturateAndBadUnitsAreRefused)
{
    device->ImmediateBegin(kPrimitiveTriangles);
    // A colour applies to the vertices emitted after it, so it has to be set before
    // ImmediateVertex.
    device->ImmediateColor(1.5f, -0.2f, 0.5f, 1.0f);
    device->ImmediateVertex(0, 0, 0);
    device->ImmediateColor(NAN, 0.25f, INFINITY, -INFINITY);
    device->ImmediateVertex(0, 0, 0);
    // Units run from 0 to 3. Unit 4 is reported in the log and the primitive goes on, so the third
    // vertex can still complete the triangle.
    device->ImmediateTexCoord(4, 1, 2, 3);
    EXPECT_TRUE(log.Contains("Invalid unit for GL texcoord (got 4 but only 0..3 valid)"));
    device->ImmediateVertex(0, 0, 0);
    ClearLog();
    device->ImmediateEnd();
    MTLCommand bind{};
    for (const MTLCommand& c : Commands(kMTLCmdSetVertexBuffer))
        if (c.index == 1)
            bind = c;
    const MTLRef<MTLBuffer>& scratch = static_cast<DynamicMetalVBO&>(device->GetDynamicVBO()).GetVertexRecord(1).buffer;
    const MetalImmediateVertex* v = reinterpret_cast<const MetalImmediateVertex*>(static_cast<const UInt8*>(scratch->contents()) + bind.offset);
    // Components are limited to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, while
    // 1.5 gives 255 and -0.2 gives 0.
    EXPECT_EQ(std::vector<int>(v[0].color, v[0].color + 4), (std::vector<int>{255, 0, 128, 255}));
    // NaN becomes 0, and the infinities go to the nearer end of the range: 255 and 0. 0.25 gives
    // 63.75 and so 64.
    EXPECT_EQ(std::vector<int>(v[1].color, v[1].color + 4), (std::vector<int>{0, 64, 255, 0}));
}

TEST_F(MetalDeviceTest, MissingChannelsReadTheDefaultAttribute)
{
    VBO* mesh = MakeMesh(false); // no colours
    ClearLog();
    mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompVertex}, {kShaderChannelColor, kVertexCompColor}}), 0, 3,
        kPrimitiveTriangles, 0, 3);
    // The descriptor checks below are not enough on their own: a buffer must also be bound at
    // index 5, or the attribute would have nothing to read.
    bool bound5 = false;
    for (const MTLCommand& c : Commands(kMTLCmdSetVertexBuffer))
        bound5 = bound5 || c.index == 5;
    EXPECT_TRUE(bound5);
    const MTLVertexDescriptor& d = *device->GetLastPipelineState()->descriptor.vertexDescriptor;
    // The colour has no stream in this mesh, so attribute 1 reads one constant float4 of 16 bytes
    // from buffer 5, the same for each vertex. Positions still come from stream 0 at index 1 with
    // a stride of 12.
    EXPECT_EQ(d.attributes[1].bufferIndex, 5u);
    EXPECT_EQ(d.attributes[1].format, MTLVertexFormatFloat4);
    EXPECT_EQ(d.layouts[5].stepFunction, MTLVertexStepFunctionConstant);
    EXPECT_EQ(d.layouts[5].stride, 16u);
    EXPECT_EQ(d.layouts[1].stride, 12u);
    device->DeleteVBO(mesh);
}

TEST_F(MetalDeviceTest, SphereMapTexGenFeedsTheTexCoordInputFromNormals)
{
    const TextureID tex = device->CreateTextureID();
    const UInt8 pixels[16] = {};
    device->UploadTexture2D(tex, kTexDim2D, pixels, 16, 2, 2, 4, 1, 0, 0, 0, 0);
    // One stage that modulates the texture with the previous colour.
    UInt8 stage[56] = {};
    const UInt32 modulate = 0x01000101u; // texture * previous
    std::memcpy(stage + 8, &modulate, 4);
    std::memcpy(stage + 12, &modulate, 4);
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, reinterpret_cast<const TextureCombinerDesc*>(stage), nullptr, false, false);
    Prismcode::TextureBinding binding{};
    binding.textureID = tex;
    // The 1 shifted to bit 4 is the tex-gen mode, which comes back as texGen[0] == 1 in the
    // fixed-function key below.
    binding.flags = kTexDim2D | (1u << 4) | 0x100u; // sphere map, identity
    const float colors[1][4] = {{1, 1, 1, 1}};
    device->SetTextureCombinersThreadable(combiners, &binding, colors);
    EXPECT_TRUE(device->IsNormalRequiredForTexGen(0));

    // The mesh has normals but no texture coordinates. The texture coordinate input must therefore
    // read the normal, three floats at offset 12 behind the position.
    VBO* mesh = MakeMesh(true);
    ClearLog();
    mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompVertex}, {kShaderChannelTexCoord0, kVertexCompTexCoord0}}), 0, 3,
        kPrimitiveTriangles, 0, 3);
    ASSERT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 1u);
    const MTLVertexDescriptor& d = *device->GetLastPipelineState()->descriptor.vertexDescriptor;
    EXPECT_EQ(d.attributes[1].offset, 12u); // the normal channel
    EXPECT_EQ(d.attributes[1].format, MTLVertexFormatFloat3);
    EXPECT_EQ(device->GetLastFixedFunctionKey().texGen[0], 1);
    device->DeleteVBO(mesh);
    device->DeleteTextureCombiners(combiners);
    device->DeleteTexture(tex);
}

// What the shader system's reader gives: stage 0's texture from the sheet,
// mapped by sphere-map tex-gen, with a colour.
TextureID g_SheetTexture{};
// The arguments carry no test state, so the texture comes through g_SheetTexture, which a test
// must set before it sets combiners. The sheet is not read and may be null.
void ResolveSheetStage(const TextureCombinerDesc*, int32_t, const Prismcode::PropertySheet*, Prismcode::TextureBinding& out,
    float outColor[4])
{
    out.textureID = g_SheetTexture;
    out.flags = kTexDim2D | (1u << 4) | 0x100u;
    for (int k = 0; k < 4; ++k)
        outColor[k] = 0.5f;
}

// A fixed-function pass hands the device its combiners and the material's
// sheet; the device resolves the stages through the shader system's reader
// and binds them as the threadable form does.
TEST_F(MetalDeviceTest, TextureCombinersResolveTheirStagesFromTheSheet)
{
    g_SheetTexture = device->CreateTextureID();
    const UInt8 pixels[16] = {};
    device->UploadTexture2D(g_SheetTexture, kTexDim2D, pixels, 16, 2, 2, 4, 1, 0, 0, 0, 0);
    UInt8 stage[56] = {};
    const UInt32 modulate = 0x01000101u;
    std::memcpy(stage + 8, &modulate, 4);
    std::memcpy(stage + 12, &modulate, 4);
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, reinterpret_cast<const TextureCombinerDesc*>(stage), nullptr, false, false);
    // Static, so it outlives the time its address is registered.
    static const TextureCombinerStageReader reader{nullptr, &ResolveSheetStage};
    const TextureCombinerStageReader* saved = GetTextureCombinerStageReader();
    SetTextureCombinerStageReader(&reader);
    device->SetTextureCombiners(combiners, nullptr);
    // The previous reader is put back before the draw. The draw still sees the texture and its
    // tex-gen mode, so the stages are resolved when the combiners are set, not when they are used.
    SetTextureCombinerStageReader(saved);
    EXPECT_TRUE(device->IsNormalRequiredForTexGen(0));

    VBO* mesh = MakeMesh(true);
    ClearLog();
    mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompVertex}, {kShaderChannelTexCoord0, kVertexCompTexCoord0}}), 0, 3,
        kPrimitiveTriangles, 0, 3);
    ASSERT_EQ(Count(kMTLCmdDrawIndexedPrimitives), 1u);
    EXPECT_EQ(device->GetLastFixedFunctionKey().texGen[0], 1);
    device->DeleteVBO(mesh);
    device->DeleteTextureCombiners(combiners);
    device->DeleteTexture(g_SheetTexture);
}

// Answers 2 where ResolveSheetStage gives mode 1, so the key shows which of the two was used.
int32_t SheetTexGenTwo(const TextureCombinerDesc*, int32_t, const Prismcode::PropertySheet*) { return 2; }

// Combiners made with a sheet keep the tex-gen mode of the stage's texture
// property there, over what the stage resolves to later; made without a
// sheet, the resolved mode stands.
TEST_F(MetalDeviceTest, TextureCombinersMadeWithASheetKeepItsTexGenMode)
{
    g_SheetTexture = device->CreateTextureID();
    const UInt8 pixels[16] = {};
    device->UploadTexture2D(g_SheetTexture, kTexDim2D, pixels, 16, 2, 2, 4, 1, 0, 0, 0, 0);
    UInt8 stage[56] = {};
    const UInt32 modulate = 0x01000101u;
    std::memcpy(stage + 8, &modulate, 4);
    std::memcpy(stage + 12, &modulate, 4);
    static const TextureCombinerStageReader reader{nullptr, &ResolveSheetStage, nullptr, &SheetTexGenTwo};
    const TextureCombinerStageReader* saved = GetTextureCombinerStageReader();
    // Installed before the combiners are created, since creation with a sheet already asks this
    // reader for the tex-gen mode.
    SetTextureCombinerStageReader(&reader);
    // Only its address is passed on: the reader above never reads it.
    const auto* sheet = reinterpret_cast<const Prismcode::PropertySheet*>(stage);
    for (const bool withSheet : {true, false})
    {
        SCOPED_TRACE(withSheet ? "with a sheet" : "without a sheet");
        TextureCombinersHandle combiners = device->CreateTextureCombiners(1, reinterpret_cast<const TextureCombinerDesc*>(stage),
            withSheet ? sheet : nullptr, false, false);
        // The sheet is null in both rounds, so a 2 in the key can only come from the sheet given
        // at creation.
        device->SetTextureCombiners(combiners, nullptr);
        VBO* mesh = MakeMesh(true);
        ClearLog();
        mesh->DrawVBO(Bindings({{kShaderChannelVertex, kVertexCompVertex}, {kShaderChannelTexCoord0, kVertexCompTexCoord0}}), 0, 3,
            kPrimitiveTriangles, 0, 3);
        EXPECT_EQ(device->GetLastFixedFunctionKey().texGen[0], withSheet ? 2 : 1);
        device->DeleteVBO(mesh);
        device->DeleteTextureCombiners(combiners);
    }
    // Restored after the loop, because each round needs the reader both to create its combiners
    // and to set them.
    SetTextureCombinerStageReader(saved);
    device->DeleteTexture(g_SheetTexture);
}
}
