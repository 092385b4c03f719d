// The renderer batcher and the sprite renderer's drawing on the null device,
// with every draw the two make written down: runs per kind and bindings,
// single draws of sprites through the dynamic buffer, and batches split at
// the index limit.
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/SpriteVertex.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Meshes/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// What reached the device: one entry per dynamic batch (its sprites and
// indices) and per single draw through the dynamic buffer.
struct DrawRecord
{
    bool batch = false;
    int sprites = 0;
    uint32_t indices = 0;
    uint32_t vertices = 0;
    int32_t transformType = 0;
};

class BatchRecordingDevice : public NullGfxDevice
{
public:
    void BeginDynamicBatching(const ChannelBindings& channels, UInt32 mask, UInt32 maxVertices, UInt32 maxIndices, GfxPrimitiveType topology) override
    {
        NullGfxDevice::BeginDynamicBatching(channels, mask, maxVertices, maxIndices, topology);
        draws.push_back(DrawRecord{true, 0, maxIndices, maxVertices, 0});
        batchMasks.push_back(mask);
    }
    void DynamicBatchSprite(const float matrix[16], const SpriteVertex* vertices, UInt32 vertexCount, const UInt16* indices, UInt32 indexCount,
        ColorRGBA32 color) override
    {
        NullGfxDevice::DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
        ++draws.back().sprites;
    }
    void SetWorldMatrixAndType(const float matrix[16], int32_t type) override
    {
        NullGfxDevice::SetWorldMatrixAndType(matrix, type);
        lastType = type;
        std::memcpy(lastWorld, matrix, sizeof(lastWorld));
    }
    void SetMaterialProperties(const ShaderPropertyBlock& block) override
    {
        NullGfxDevice::SetMaterialProperties(block);
        ++propertyBlocks;
    }
    std::vector<DrawRecord> draws;
    std::vector<UInt32> batchMasks;
    int32_t lastType = -1;
    float lastWorld[16] = {};
    int propertyBlocks = 0;
};

// A dynamic buffer that keeps what the single draw wrote.
class KeepingDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(UInt32 mask, UInt32 maxVertices, UInt32 maxIndices, DynamicVBORenderMode, void** outVertices, void** outIndices) override
    {
        channelMask = mask;
        vertexBytes.assign(GetBatchVertexStride(mask) * maxVertices, 0);
        indices.assign(maxIndices, 0);
        *outVertices = vertexBytes.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(UInt32 v, UInt32 i) override
    {
        releasedVertices = v;
        releasedIndices = i;
    }
    void DrawChunk(const ChannelBindings&) override { ++drawn; }
    UInt32 channelMask = 0;
    std::vector<uint8_t> vertexBytes;
    std::vector<UInt16> indices;
    UInt32 releasedVertices = 0, releasedIndices = 0;
    int drawn = 0;
};

class SingleDrawDevice : public BatchRecordingDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return vbo; }
    KeepingDynamicVBO vbo;
};

ChannelBindings SpriteChannels()
{
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return channels;
}

class RendererBatcherTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        device = TEVLO_NEW(SingleDrawDevice, kMemGfxDevice)();
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    SpriteRenderer& MakeSpriteRenderer(Sprite* sprite)
    {
        SpriteRenderer& r = AddTo<SpriteRenderer>(MakeObject("S"), "SpriteRenderer");
        r.SetSprite(sprite);
        return r;
    }
    // A sprite with `quads` rectangles: 6 indices and 4 vertices each.
    Sprite& MakeQuads(int quads)
    {
        Sprite& sprite = MakeSprite(8, 8);
        SpriteRenderData& rd = const_cast<SpriteRenderData&>(sprite.GetRenderData());
        const std::vector<SpriteVertex> one = rd.vertices;
        const std::vector<uint16_t> oneIndices = rd.indices;
        rd.vertices.clear();
        rd.indices.clear();
        for (int q = 0; q < quads; ++q)
        {
            for (uint16_t i : oneIndices)
                rd.indices.push_back(uint16_t(i + rd.vertices.size()));
            rd.vertices.insert(rd.vertices.end(), one.begin(), one.end());
        }
        return sprite;
    }
    void AddAll(RendererBatcher& batcher, const std::vector<SpriteRenderer*>& renderers, const ChannelBindings& channels)
    {
        for (SpriteRenderer* r : renderers)
            batcher.Add(*r, 0, &channels, r->GetWorldMatrix(), 2);
    }
    std::vector<int> BatchSprites() const
    {
        std::vector<int> counts;
        for (const DrawRecord& d : device->draws)
            if (d.batch)
                counts.push_back(d.sprites);
        return counts;
    }
    // Draws of the dynamic buffer that were no batch.
    int SingleDraws() const { return device->vbo.drawn - int(BatchSprites().size()); }
    SingleDrawDevice* device = nullptr;
};
} // namespace

// Draws are collected per kind and bindings; a change of either draws what
// was collected first, one instance alone and more through the kind's drawer.
TEST_F(RendererBatcherTest, RunsEndWhenTheKindOrTheBindingsChange)
{
    Sprite& quad = MakeQuads(1);
    SpriteRenderer& a = MakeSpriteRenderer(&quad);
    SpriteRenderer& b = MakeSpriteRenderer(&quad);
    SpriteRenderer& c = MakeSpriteRenderer(&quad);
    BoxRenderer& box = Make("Box");
    const ChannelBindings channels = SpriteChannels();
    ChannelBindings withNormals = SpriteChannels();
    withNormals.Bind(kShaderChannelNormal, kVertexCompNormal);
    ChannelBindings noPosition;
    noPosition.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);

    RendererBatcher batcher;
    const Matrix4x4f m = Matrix4x4f::identity();
    batcher.Add(a, 0, &channels, m, 2);
    batcher.Add(b, 0, &channels, m, 2);
    EXPECT_EQ(batcher.GetQueuedCount(), 2u);
    EXPECT_TRUE(device->draws.empty());
    // Another kind: the two sprites go as one batch. A kind without a batch
    // drawer draws at once.
    batcher.Add(box, 0, &channels, m, 0);
    ASSERT_EQ(BatchSprites(), (std::vector<int>{2}));
    EXPECT_EQ(box.renderCount, 1);
    EXPECT_EQ(batcher.GetQueuedCount(), 0u);
    // Equal bindings of another pass stay in one run; other bindings do not.
    const ChannelBindings copy = channels;
    batcher.Add(a, 0, &channels, m, 2);
    batcher.Add(b, 0, &copy, m, 2);
    batcher.Add(c, 0, &withNormals, m, 2);
    EXPECT_EQ(BatchSprites(), (std::vector<int>{2, 2}));
    EXPECT_EQ(device->batchMasks.back(), 0x0Du);
    // One instance left at the flush is drawn alone with its own matrix.
    batcher.Flush();
    EXPECT_EQ(BatchSprites(), (std::vector<int>{2, 2}));
    EXPECT_EQ(SingleDraws(), 1);
    EXPECT_EQ(device->vbo.channelMask, 0x0Fu) << "a pass reading normals gets them";
    // Without the position channel nothing can be batched: drawn at once.
    batcher.Add(a, 0, &noPosition, m, 2);
    EXPECT_EQ(batcher.GetQueuedCount(), 0u);
    EXPECT_EQ(SingleDraws(), 2);
    // Batching off draws every instance alone.
    batcher.SetBatchingEnabled(false);
    batcher.Add(a, 0, &channels, m, 2);
    batcher.Add(b, 0, &channels, m, 2);
    EXPECT_EQ(SingleDraws(), 4);
    EXPECT_EQ(BatchSprites(), (std::vector<int>{2, 2}));
}

// The batch drawer splits at 2048 indices: 400 quads give 341 and 59, and a
// sprite past the limit between two small ones is drawn alone.
TEST_F(RendererBatcherTest, SpriteBatchesSplitAtTheIndexLimit)
{
    struct Case
    {
        const char* name;
        std::vector<int> quads;
        std::vector<int> batches;
        std::vector<uint32_t> indices;
    };
    const Case cases[] = {
        {"ten quads", std::vector<int>(10, 1), {10}, {60}},
        {"400 quads", std::vector<int>(400, 1), {341, 59}, {2046, 354}},
        {"3000 indices between two quads", {1, 500, 1}, {1, 1, 1}, {6, 3000, 6}},
    };
    const ChannelBindings channels = SpriteChannels();
    for (const Case& c : cases)
    {
        device->draws.clear();
        Sprite& one = MakeQuads(1);
        std::vector<SpriteRenderer*> renderers;
        for (int q : c.quads)
            renderers.push_back(&MakeSpriteRenderer(q == 1 ? &one : &MakeQuads(q)));
        RendererBatcher batcher;
        AddAll(batcher, renderers, channels);
        batcher.Flush();
        EXPECT_EQ(BatchSprites(), c.batches) << c.name;
        std::vector<uint32_t> indices;
        for (const DrawRecord& d : device->draws)
            indices.push_back(d.indices);
        EXPECT_EQ(indices, c.indices) << c.name;
    }
}

// A single sprite goes through the dynamic buffer in local space with the
// tint on every vertex, and its property block (texture and texel size)
// with it.
TEST_F(RendererBatcherTest, ASingleSpriteWritesItsGeometryAndPropertyBlock)
{
    Sprite& sprite = MakeSprite(64, 32);
    SpriteRenderer& r = MakeSpriteRenderer(&sprite);
    r.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    const ChannelBindings channels = SpriteChannels();
    r.Render(0, channels);
    KeepingDynamicVBO& vbo = device->vbo;
    ASSERT_EQ(vbo.drawn, 1);
    EXPECT_EQ(vbo.channelMask, 0x0Du);
    ASSERT_EQ(vbo.releasedVertices, 4u);
    ASSERT_EQ(vbo.releasedIndices, 6u);
    EXPECT_EQ(vbo.indices, (std::vector<UInt16>{0, 1, 2, 2, 1, 3}));
    const std::vector<SpriteVertex>& source = sprite.GetRenderData().vertices;
    for (size_t v = 0; v < 4; ++v)
    {
        const uint8_t* out = vbo.vertexBytes.data() + v * 24;
        float p[3], uv[2];
        uint8_t color[4];
        std::memcpy(p, out, 12);
        std::memcpy(color, out + 12, 4);
        std::memcpy(uv, out + 16, 8);
        EXPECT_FLOAT_EQ(p[0], source[v].position.x);
        EXPECT_FLOAT_EQ(p[1], source[v].position.y);
        EXPECT_FLOAT_EQ(uv[0], source[v].uv.x);
        EXPECT_FLOAT_EQ(uv[1], source[v].uv.y);
        EXPECT_EQ(color[0], 255);
        EXPECT_EQ(color[1], 128);
        EXPECT_EQ(color[2], 0);
        EXPECT_EQ(color[3], 255);
    }
    EXPECT_EQ(device->propertyBlocks, 1);
    const ShaderPropertyBlock* block = r.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    EXPECT_NE(r.GetCustomPropertiesHash(), 0u);

    // A sprite without geometry, or none, draws nothing.
    r.SetSprite(PPtr<Sprite>());
    r.Render(0, channels);
    EXPECT_EQ(vbo.drawn, 1);
}

// "_MainTex" and its texel size follow the sprite at once; the same sprite
// again changes nothing.
TEST_F(RendererBatcherTest, TheSpritesTextureGoesIntoThePropertyBlock)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(32, 16, kTexFormatRGBA32, 0, 1, 0));
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(sprite->CreateSprite(texture, Rectf(0, 0, 32, 16), Vector2f(0.5f, 0.5f), 100.0f, 1, kSpriteMeshFullRect, Vector4f(0, 0, 0, 0)));
    SpriteRenderer& r = MakeSpriteRenderer(nullptr);
    EXPECT_EQ(r.GetCustomProperties(), nullptr);
    r.SetSprite(sprite);
    const ShaderPropertyBlock* block = r.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const int32_t mainTex = FastPropertyName("_MainTex").index;
    const float* texel = block->FindVector(FastPropertyName("_MainTex_TexelSize").index);
    ASSERT_NE(texel, nullptr);
    EXPECT_FLOAT_EQ(texel[0], 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(texel[1], 1.0f / 16.0f);
    EXPECT_EQ(texel[2], 32.0f);
    EXPECT_EQ(texel[3], 16.0f);
    bool found = false;
    for (size_t i = 0; i < block->GetEntryCount(); ++i)
    {
        const ShaderPropertyBlockEntry& e = block->GetEntries()[i];
        if (e.nameID != mainTex)
            continue;
        found = true;
        EXPECT_EQ(e.texDim, uint8_t(kTexDim2D));
        TextureID id;
        std::memcpy(&id, block->GetValues() + e.offset, sizeof(id));
        EXPECT_EQ(id, texture->GetUnscaledTextureID());
    }
    EXPECT_TRUE(found);
    const uint32_t hash = r.GetCustomPropertiesHash();
    r.SetSprite(sprite);
    EXPECT_EQ(r.GetCustomPropertiesHash(), hash);
    EXPECT_EQ(block->GetEntryCount(), 2u);
    r.SetSprite(PPtr<Sprite>());
    Object::DestroyImmediate(sprite);
    Object::DestroyImmediate(texture);
}
