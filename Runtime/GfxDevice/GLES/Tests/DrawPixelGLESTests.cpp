// What the draw paths of both devices put on the screen, read back from the
// display: fixed-function state, mesh buffers of each kind and layout, the
// dynamic buffer and immediate mode, on GL buffers and on client memory.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"
#include "Runtime/GfxDevice/GLES/DynamicVBOGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
using namespace drawtest;

// Vertex of the mesh tests: position at byte 0, colour at 12 and uv at 16, 24 bytes in all. Layout
// spells out these offsets by hand, so a change here has to be made there too.
struct Vertex
{
    float x, y, z;
    UInt8 color[4];
    float u, v;
};

// Position, colour and uv0 interleaved in one stream.
VertexBufferData Layout(const std::vector<Vertex>& vertices)
{
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    data.streams[0].stride = sizeof(Vertex);
    // The data is not copied here; the vector must live until UpdateVertexData has been called.
    data.buffer = reinterpret_cast<UInt8*>(const_cast<Vertex*>(vertices.data()));
    data.bufferSize = int32_t(vertices.size() * sizeof(Vertex));
    data.vertexCount = int32_t(vertices.size());
    return data;
}

// Binds position and colour, and uv only on request, so a mesh can carry uv that a draw does not
// use.
ChannelBindings Bindings(bool uv = false)
{
    ChannelBindings b;
    b.Bind(kShaderChannelVertex, kVertexCompVertex);
    b.Bind(kShaderChannelColor, kVertexCompColor);
    if (uv)
        b.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return b;
}

// A rectangle [x0, x1] x [y0, y1] in clip space as four corners (quad order).
std::vector<Vertex> Rect(float x0, float y0, float x1, float y1, UInt8 r, UInt8 g, UInt8 b, UInt8 a = 255, float z = 0.5f)
{
    // Corners run round the edge from the lower left, with uv going from (0, 0) to (1, 1) along
    // with them.
    return {{x0, y0, z, {r, g, b, a}, 0, 0}, {x1, y0, z, {r, g, b, a}, 1, 0}, {x1, y1, z, {r, g, b, a}, 1, 1}, {x0, y1, z, {r, g, b, a}, 0, 1}};
}
// Splits the four corners along the diagonal 0 to 2, both triangles wound the same way.
const std::vector<UInt16> kRectTriangles = {0, 1, 2, 0, 2, 3};

// Fixture with the helpers for meshes, a one-colour texture and a texture stage, on top of the
// device and screen reading of RealDrawTest.
class RealDraw : public RealDrawTest
{
protected:
    VBO* MakeMesh(const std::vector<Vertex>& vertices, const std::vector<UInt16>& indices, StreamMode mode = kStreamModeNoAccess,
        bool dynamicIndices = false)
    {
        VBO* vbo = device->CreateVBO();
        // The stream mode and the index mode are set before the first upload, so the buffers are
        // made with them already known.
        vbo->SetVertexStreamMode(0, mode);
        vbo->SetIndicesDynamic(dynamicIndices);
        vbo->UpdateVertexData(Layout(vertices));
        IndexBufferData ib;
        ib.indices = const_cast<UInt16*>(indices.data());
        ib.count = int32_t(indices.size());
        vbo->UpdateIndexData(ib);
        return vbo;
    }
    void DrawRect(const std::vector<Vertex>& rect, bool uv = false)
    {
        VBO* vbo = MakeMesh(rect, kRectTriangles);
        // Draws and deletes the mesh at once; the pixels are read back by the caller afterwards.
        vbo->DrawVBO(Bindings(uv), 0, 6, kPrimitiveTriangles, 0, 4);
        device->DeleteVBO(vbo);
    }
    TextureID SolidTexture(UInt8 r, UInt8 g, UInt8 b, UInt8 a)
    {
        const UInt8 pixel[4] = {r, g, b, a};
        const TextureID id = device->CreateTextureID();
        // A single RGBA texel, 4 bytes; with nearest filtering and clamping every uv reads the
        // same colour.
        device->UploadTexture2D(id, kTexDim2D, pixel, 4, 1, 1, 4 /* RGBA32 */, 1, 0, 0, 0, 0);
        device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
        return id;
    }
    // One fixed-function stage sampling `texture` with combiner words and a
    // constant colour. Set on the GLES device itself, through the call the
    // render thread makes.
    void SetStage(TextureID texture, UInt32 colorWord, UInt32 alphaWord, const float constant[4])
    {
        // The words travel through a static, as the reader is a plain function pointer and cannot
        // carry the fixture.
        g_Words[0] = colorWord;
        g_Words[1] = alphaWord;
        SetTextureCombinerStageReader(&kReader);
        TextureCombinersHandle combiners = gles->CreateTextureCombiners(1, reinterpret_cast<const TextureCombinerDesc*>(this), nullptr, true, false);
        // The reader is global state, so it is taken out before the assertion, which can leave
        // this function early.
        SetTextureCombinerStageReader(nullptr);
        ASSERT_NE(combiners, nullptr);
        Prismcode::TextureBinding binding;
        // Zeroes the whole struct first, so the fields not named below have a known value.
        std::memset(&binding, 0, sizeof(binding));
        binding.textureID = texture;
        binding.flags = uint32_t(kTexDim2D) | uint32_t(Prismcode::TextureBinding::kIdentityMatrixFlag);
        std::memcpy(binding.matrix, kIdentity, sizeof(kIdentity));
        const float colors[1][4] = {{constant[0], constant[1], constant[2], constant[3]}};
        gles->SetTextureCombinersThreadable(combiners, &binding, colors);
        // The caller draws after this delete, so the stage that was set has to keep working
        // without the handle.
        gles->DeleteTextureCombiners(combiners);
    }
    static inline UInt32 g_Words[2];
    static void ReadWords(const TextureCombinerDesc*, int32_t, UInt32& color, UInt32& alpha)
    {
        color = g_Words[0];
        alpha = g_Words[1];
    }
    static constexpr TextureCombinerStageReader kReader{&ReadWords, nullptr};
};

// Shows that the world matrix is applied to a plain colour draw, with one pixel inside the moved
// square and two outside it.
TEST_P(RealDraw, FixedFunctionQuadThroughTheMatrices)
{
    // The unit square scaled by a half and moved right by a quarter lands on
    // [-0.25, 0.75] x [-0.5, 0.5].
    const float world[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
    // Elements 12 to 14 hold the translation, so 0.25 moves the square right after the scaling.
    device->SetWorldMatrix(world);
    DrawRect(Rect(-1, -1, 1, 1, 40, 200, 90));
    // On a 16-pixel screen, the centre of pixel 11 is at 11.5 / 8 - 1 = 0.4375, inside the square.
    // Pixel 4 is at -0.4375, left of its edge at -0.25, and row 13 is at 0.6875, above its top at
    // 0.5.
    EXPECT_TRUE(Near(Read(11, 8), {40, 200, 90, 255}));
    EXPECT_TRUE(Near(Read(4, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Read(11, 13), {0, 0, 0, 255}));
    EXPECT_EQ(Stats().GetDrawStats().drawCalls, 1);
    EXPECT_EQ(Stats().GetDrawStats().triangles, 2);
    EXPECT_EQ(Errors(), "");
}

// One texture stage is set up for each combiner word and its result is compared on a full-screen
// rectangle.
TEST_P(RealDraw, TextureCombiners)
{
    const TextureID texture = SolidTexture(200, 100, 50, 255);
    const float constant[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    struct Case
    {
        UInt32 word;
        Pixel expected;
    };
    // texture x vertex colour; texture x constant; texture + vertex colour.
    const Case cases[] = {{0x01010103u, {200, 50, 0, 255}}, {0x01010102u, {100, 100, 50, 255}}, {0x01010203u, {255, 228, 50, 255}}};
    // With texture (200, 100, 50) and vertex colour (255, 128, 0), the product is 200, 100 * 128 /
    // 255 = 50, 0. The constant halves just the red to 100. The sum is 455 clamped to 255, then
    // 228 and 50.
    for (const Case& c : cases)
    {
        ClearScreen();
        SetStage(texture, c.word, c.word, constant);
        // The uv channel has to be bound here, since the stage samples the texture.
        DrawRect(Rect(-1, -1, 1, 1, 255, 128, 0), true);
        EXPECT_TRUE(Near(Read(8, 8), c.expected)) << std::hex << c.word;
    }
    device->DeleteTexture(texture);
}

// The rectangle's alpha is 64 / 255 = 0.251; each case says whether that passes the comparison
// with its reference value.
TEST_P(RealDraw, AlphaTest)
{
    struct Case
    {
        int func;
        float reference;
        bool drawn;
    };
    // GEqual at 0.25 is the close case: 0.251 passes by about one thousandth. Less and Greater
    // share a reference, so swapping them would fail both.
    const Case cases[] = {{kFuncGreater, 0.5f, false}, {kFuncLess, 0.5f, true}, {kFuncGEqual, 0.25f, true}, {kFuncNever, 0.0f, false},
        {kFuncAlways, 1.0f, true}};
    for (const Case& c : cases)
    {
        ClearScreen();
        SetAlphaTest(c.func, c.reference);
        DrawRect(Rect(-1, -1, 1, 1, 255, 255, 255, 64));
        // A drawn pixel keeps the source alpha of 64, which tells it apart from a blended one; a
        // rejected pixel keeps the clear colour.
        EXPECT_TRUE(Near(Read(8, 8), c.drawn ? Pixel{255, 255, 255, 64} : Pixel{0, 0, 0, 255})) << c.func;
    }
}

// Each mode must give its own fog factor f at depth 0.5, seen as red = 255 * f, because the fog
// colour has no red.
TEST_P(RealDraw, EachFogMode)
{
    struct Case
    {
        int mode;
        float density, start, end;
        int red; // white fogged towards blue at clip depth 0.5
    };
    // Linear: (2 - 0.5) / (2 - 0) = 0.75, so 191. Exp: e^-0.5 = 0.607, so 155. Exp2: e^-(0.5 *
    // 0.5) = 0.779, so 199. Mode 7 is none of the named ones and must act like no fog.
    const Case cases[] = {{kFogDisabled, 0, 0, 0, 255}, {kFogLinear, 0, 0, 2, 191}, {kFogExp, 1, 0, 0, 155}, {kFogExp2, 1, 0, 0, 199},
        {7, 1, 0, 0, 255}};
    for (const Case& c : cases)
    {
        GfxFogParams fog;
        fog.fogMode = c.mode;
        // Only blue and alpha are set; the expected values count on red and green being 0 by
        // default.
        fog.color[2] = fog.color[3] = 1.0f;
        fog.density = c.density;
        fog.start = c.start;
        fog.end = c.end;
        device->EnableFog(fog);
        ClearScreen();
        DrawRect(Rect(-1, -1, 1, 1, 255, 255, 255));
        // Blue stays at 255 in each case, since the white surface and the fog both have it in
        // full.
        EXPECT_TRUE(Near(Read(8, 8), {c.red, c.red, 255, 255})) << c.mode;
    }
    device->DisableFog();
}

// Puts three kinds of mesh side by side, so one look at the screen tells which of them failed.
TEST_P(RealDraw, StaticDynamicAndQuadMeshes)
{
    // Static triangles on the left, a dynamic stream in the middle, quads on
    // the right.
    const std::vector<Vertex> left = Rect(-1, -1, -0.5f, 1, 255, 0, 0);
    VBO* a = MakeMesh(left, kRectTriangles);
    a->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    std::vector<UInt16> indices = kRectTriangles;
    // The middle mesh starts out black and is turned green through the mapped stream, so a green
    // pixel proves that the mapped data is what gets drawn.
    VBO* b = MakeMesh(Rect(-0.5f, -1, 0.5f, 1, 0, 0, 0), indices, kStreamModeWritePersist, true);
    // The caller's index array may change after the upload.
    std::fill(indices.begin(), indices.end(), UInt16(60000));
    VertexStreamData stream;
    ASSERT_TRUE(b->MapVertexStream(stream, 0));
    ASSERT_EQ(stream.vertexCount, 4);
    const std::vector<Vertex> middle = Rect(-0.5f, -1, 0.5f, 1, 0, 255, 0);
    std::memcpy(stream.buffer, middle.data(), sizeof(Vertex) * 4);
    // The stream is unmapped before the draw, as GL does not allow drawing from a buffer that is
    // still mapped.
    b->UnmapVertexStream(0);
    b->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    // Seven quad indices draw one quad.
    VBO* c = MakeMesh(Rect(0.5f, -1, 1, 1, 0, 0, 255), {0, 1, 2, 3, 0, 1, 2});
    c->DrawVBO(Bindings(), 0, 7, kPrimitiveQuads, 0, 4);
    EXPECT_TRUE(Near(Read(2, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Read(8, 8), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Read(14, 8), {0, 0, 255, 255}));
    // Two triangles for each of the three meshes, the quad counted as two.
    EXPECT_EQ(Stats().GetDrawStats().triangles, 6);
    for (VBO* vbo : {a, b, c})
        device->DeleteVBO(vbo);
    EXPECT_EQ(Errors(), "");
}

// Draws from two separate streams of one vertex buffer, with indices handed over at the draw.
TEST_P(RealDraw, CustomLayoutAndCustomIndices)
{
    // Positions in stream 0, colours in stream 1 after 16 bytes of padding.
    const float positions[] = {-1, -1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f, -1, 1, 0.5f};
    // 48 bytes of positions, 16 of padding and 16 of colours make 80.
    std::vector<UInt8> bytes(sizeof(positions) + 16 + 16, 0);
    std::memcpy(bytes.data(), positions, sizeof(positions));
    const UInt8 colors[16] = {10, 20, 250, 255, 10, 20, 250, 255, 10, 20, 250, 255, 10, 20, 250, 255};
    std::memcpy(bytes.data() + sizeof(positions) + 16, colors, sizeof(colors));
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{1, 0, kChannelFormatColor, 4};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.streams[1].channelMask = 1u << kShaderChannelColor;
    // Colours start at 48 + 16 = 64. An offset that was ignored, or that skipped the padding,
    // would read bytes that give another colour.
    data.streams[1].offset = sizeof(positions) + 16;
    data.streams[1].stride = 4;
    data.buffer = bytes.data();
    data.bufferSize = int32_t(bytes.size());
    data.vertexCount = 4;
    VBO* vbo = device->CreateVBO();
    vbo->UpdateVertexData(data);
    // The mesh gets no indices of its own, so those passed to DrawCustomIndexed are the only ones
    // there are.
    IndexBufferData none;
    vbo->UpdateIndexData(none);
    std::vector<UInt16> custom = {0, 1, 2, 0, 2, 3};
    vbo->DrawCustomIndexed(Bindings(), custom.data(), 6, kPrimitiveTriangles, 0, 4, 4);
    EXPECT_TRUE(Near(Read(8, 8), {10, 20, 250, 255}));
    device->DeleteVBO(vbo);
    EXPECT_EQ(Errors(), "");
}

// Takes chunks of the dynamic buffer through GetChunk, fill, ReleaseChunk and DrawChunk, once for
// each kind and then for two that must draw nothing.
TEST_P(RealDraw, DynamicChunksOfEachKind)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    struct ChunkVertex
    {
        float x, y, z;
        UInt8 c[4];
    };
    // The mask asks for position and colour alone, packed as 12 + 4 bytes; the struct must match
    // that, as it is written straight into the chunk.
    static_assert(sizeof(ChunkVertex) == 16);
    // Copies vertices into a chunk and leaves out uv, which is not in the mask.
    auto fill = [](void* out, const std::vector<Vertex>& in) {
        auto* v = static_cast<ChunkVertex*>(out);
        for (size_t i = 0; i < in.size(); ++i)
            v[i] = ChunkVertex{in[i].x, in[i].y, in[i].z, {in[i].color[0], in[i].color[1], in[i].color[2], in[i].color[3]}};
    };
    // Quads: two quads and a stray vertex; the stray one is never read.
    void* vertices = nullptr;
    void* indices = nullptr;
    // Nine vertices make 9 / 4 = 2 quads with one over. No indices are reserved, since the caller
    // gives none for quads.
    ASSERT_TRUE(dynamic.GetChunk(mask, 9, 0, kDrawQuads, &vertices, &indices));
    std::vector<Vertex> quads = Rect(-1, -1, -0.5f, 1, 255, 0, 0);
    const std::vector<Vertex> second = Rect(-0.5f, -1, 0, 1, 0, 255, 0);
    quads.insert(quads.end(), second.begin(), second.end());
    quads.push_back(Vertex{1, 1, 0.5f, {255, 255, 255, 255}, 0, 0});
    fill(vertices, quads);
    dynamic.ReleaseChunk(9, 0);
    dynamic.DrawChunk(Bindings());
    // Indexed triangles, released with more indices than reserved (clamped).
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    fill(vertices, Rect(0, -1, 0.5f, 1, 0, 0, 255));
    // Six 16-bit indices, 12 bytes, which is exactly what was reserved.
    std::memcpy(indices, kRectTriangles.data(), 12);
    dynamic.ReleaseChunk(4, 600);
    dynamic.DrawChunk(Bindings());
    // A strip without indices.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, kDrawTriangleStrip, &vertices, &indices));
    const std::vector<Vertex> r = Rect(0.5f, -1, 1, 1, 255, 255, 0);
    // Rect runs round the edge but a strip zigzags, so the last two corners are swapped.
    fill(vertices, {r[0], r[1], r[3], r[2]});
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(Bindings());
    // An indexed chunk released without indices draws nothing.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    // Were this full-screen rectangle drawn, it would cover the colours checked below, as would
    // the next one.
    fill(vertices, Rect(-1, -1, 1, 1, 9, 9, 9));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(Bindings());
    // Nor does one whose caller took no index pointer.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vertices, nullptr));
    // GetChunk must succeed even without an index pointer; the six indices claimed at release were
    // never written.
    fill(vertices, Rect(-1, -1, 1, 1, 9, 9, 9));
    dynamic.ReleaseChunk(4, 6);
    dynamic.DrawChunk(Bindings());

    EXPECT_TRUE(Near(Read(2, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Read(6, 8), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Read(10, 8), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Read(14, 8), {255, 255, 0, 255}));
    const auto& stats = Stats().GetDrawStats();
    // The two empty chunks add no draw call and no triangles: 4 come from the two quads, 2 from
    // the indexed list and 2 from the strip.
    EXPECT_EQ(stats.drawCalls, 3);
    EXPECT_EQ(stats.triangles, 4 + 2 + 2);
    EXPECT_EQ(Errors(), "");
}

// Sends vertices one at a time for triangles, strips, quads and lines, each in its own part of the
// screen.
TEST_P(RealDraw, ImmediateModeOfEachKind)
{
    auto vertex = [&](float x, float y) { device->ImmediateVertex(x, y, 0.5f); };
    // The colour is current state that the following vertices take, so it is set before them.
    device->ImmediateColor(1, 0, 0, 1);
    device->ImmediateBegin(kPrimitiveTriangles);
    vertex(-1, -1), vertex(-0.5f, -1), vertex(-0.5f, 1), vertex(-1, -1), vertex(-0.5f, 1), vertex(-1, 1);
    device->ImmediateEnd();
    device->ImmediateColor(0, 1, 0, 1);
    device->ImmediateBegin(kPrimitiveTriangleStrip);
    // Strip order, bottom and top in turn, where the quads below go round the edge.
    vertex(-0.5f, -1), vertex(0, -1), vertex(-0.5f, 1), vertex(0, 1);
    device->ImmediateEnd();
    // Quads, with a stray vertex that is left out.
    device->ImmediateColor(0, 0, 1, 1);
    device->ImmediateBegin(kPrimitiveQuads);
    // Five vertices make one quad; the fifth, at (1, 1), must not reach the right-hand column,
    // which is checked to be black at row 8.
    vertex(0, -1), vertex(0.5f, -1), vertex(0.5f, 1), vertex(0, 1), vertex(1, 1);
    device->ImmediateEnd();
    // A line along pixel row 12.
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateBegin(kPrimitiveLines);
    // y = 0.5625 is the centre of row 12 on a 16-pixel screen: (0.5625 + 1) / 2 * 16 = 12.5. Off
    // the centre, the line could fall on a neighbouring row.
    vertex(-1, 0.5625f), vertex(1, 0.5625f);
    device->ImmediateEnd();
    EXPECT_TRUE(Near(Read(2, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(Read(6, 8), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Read(10, 8), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Read(14, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Read(14, 12), {255, 255, 255, 255}));
    EXPECT_EQ(Stats().GetDrawStats().drawCalls, 4);
    // The last 1 is the line, which adds to the triangle counter as a primitive.
    EXPECT_EQ(Stats().GetDrawStats().triangles, 2 + 2 + 2 + 1);
    EXPECT_EQ(Errors(), "");
}

// A list too long for one draw is split, and the split must lose no triangles of a strip and no
// quads.
TEST_P(RealDraw, ImmediateStripCutKeepsItsTriangles)
{
    // 2040 vertices on one point, then a band across the screen: the list is
    // cut before vertex 2044, in the middle of the band.
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateBegin(kPrimitiveTriangleStrip);
    // These vertices share one point, so they fill up the list without covering a pixel.
    for (int i = 0; i < 2040; ++i)
        device->ImmediateVertex(-1, -1, 0.5f);
    // Five columns, x from -1 to 0 in steps of 0.25, two pixels each. The cut falls after the
    // second column, at -0.75, so the next draw has to repeat the last two vertices; otherwise
    // pixels 2 and 3 would stay black.
    for (int i = 0; i < 10; ++i)
        device->ImmediateVertex(-1 + 0.25f * float(i / 2), i % 2 == 0 ? -1.0f : 1.0f, 0.5f);
    device->ImmediateEnd();
    // Two calls show that the list really was cut, and only once.
    EXPECT_EQ(Stats().GetDrawStats().drawCalls, 2);
    for (int x = 0; x < 7; ++x)
        EXPECT_TRUE(Near(Read(x, 8), {255, 255, 255, 255})) << x;
    // Quads cut at the same point: 600 quads, each a full-screen colour; the
    // last one drawn wins.
    device->ImmediateBegin(kPrimitiveQuads);
    // 600 quads are 2400 vertices, and 2044 / 4 = 511 of them fit whole before the cut, so 89
    // belong to the second part.
    for (int q = 0; q < 600; ++q)
    {
        // Only the last quad is green, the others are yellow, so losing the end of the list would
        // show as red.
        device->ImmediateColor(q == 599 ? 0.0f : 1.0f, 1, 0, 1);
        device->ImmediateVertex(-1, -1, 0.5f), device->ImmediateVertex(1, -1, 0.5f), device->ImmediateVertex(1, 1, 0.5f),
            device->ImmediateVertex(-1, 1, 0.5f);
    }
    device->ImmediateEnd();
    EXPECT_TRUE(Near(Read(8, 8), {0, 255, 0, 255}));
}

// Runs every test above for all four combinations of the two DrawParam fields.
INSTANTIATE_TEST_SUITE_P(Paths, RealDraw,
    ::testing::Values(DrawParam{2, false}, DrawParam{2, true}, DrawParam{3, false}, DrawParam{3, true}), DrawParamName);
} // namespace
