// The one draw the layer carries out, a textured quad that copies one image
// onto another, follows the platform's conventions: clip-space y = +1 is the
// target's first row, texture coordinate v = 0 is the texture's first row,
// pixels are covered at their centres inside the viewport and scissor. Any
// other fragment is only checked and logged.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Metal/MetalObjects.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
const char* const kCopySource = R"(#include <metal_stdlib>
using namespace metal;
struct VIn { float4 pos [[attribute(0)]]; float3 uv [[attribute(1)]]; };
struct VOut { float4 p [[position]]; float4 tint; float2 uv; float point_sz [[point_size]]; };
struct U { float4 first; float4x4 mvp; };
vertex VOut vcopy(VIn i [[stage_in]], constant U& u [[buffer(0)]])
{
    VOut o; o.p = u.mvp * i.pos; o.point_sz = 1.0f; o.uv = i.uv.xy; o.tint = u.first; return o;
}
struct FOut { float4 c [[color(0)]]; };
fragment FOut fcopy(VOut i [[stage_in]], texture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]])
{
    FOut o;
    float4 color = i.tint;
    {
        float4 texture = tex0.sample(smp0, i.uv.xy);
        float4 prev = color;
        (void)prev;
        color = (texture).rgba;
    }
    o.c = color;
    return o;
}
fragment FOut ftinted(VOut i [[stage_in]], texture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]])
{
    FOut o; float4 texture = tex0.sample(smp0, i.uv); o.c = texture * i.tint; return o;
}
fragment FOut fdiscard(VOut i [[stage_in]], texture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]])
{
    FOut o; float4 color = tex0.sample(smp0, i.uv); if (color.a < 0.5) discard_fragment(); o.c = color; return o;
}
)";

// BGRA texels of the 2 x 2 source, first row first.
const uint8_t kRed[4] = {0, 0, 255, 255}, kGreen[4] = {0, 255, 0, 255}, kBlue[4] = {255, 0, 0, 255}, kWhite[4] = {255, 255, 255, 255};
const uint8_t kClear[4] = {0, 0, 0, 0};

struct CopyDraw
{
    const char* name;
    const char* fragment;
    bool flipV;             // v = 1 at the target's first row
    bool viewportLeftHalf;  // the viewport covers the left half only
    bool scissorBottomHalf; // the scissor keeps the last two rows
    bool linear;
    // The 4 x 4 target's rows, each as four texels' colours, first row first.
    const uint8_t* rows[4][4];
};

const CopyDraw kDraws[] = {
    {"Upright", "fcopy", false, false, false, false,
        {{kRed, kRed, kGreen, kGreen}, {kRed, kRed, kGreen, kGreen}, {kBlue, kBlue, kWhite, kWhite}, {kBlue, kBlue, kWhite, kWhite}}},
    {"FlippedCoordinates", "fcopy", true, false, false, false,
        {{kBlue, kBlue, kWhite, kWhite}, {kBlue, kBlue, kWhite, kWhite}, {kRed, kRed, kGreen, kGreen}, {kRed, kRed, kGreen, kGreen}}},
    {"Viewport", "fcopy", false, true, false, false,
        {{kRed, kGreen, kClear, kClear}, {kRed, kGreen, kClear, kClear}, {kBlue, kWhite, kClear, kClear}, {kBlue, kWhite, kClear, kClear}}},
    {"Scissor", "fcopy", false, false, true, false,
        {{kClear, kClear, kClear, kClear}, {kClear, kClear, kClear, kClear}, {kBlue, kBlue, kWhite, kWhite}, {kBlue, kBlue, kWhite, kWhite}}},
    // Not one plain sample: checked and logged, the target keeps its clear.
    {"TintedIsNotCarriedOut", "ftinted", false, false, false, false,
        {{kClear, kClear, kClear, kClear}, {kClear, kClear, kClear, kClear}, {kClear, kClear, kClear, kClear}, {kClear, kClear, kClear, kClear}}},
    {"DiscardingIsNotCarriedOut", "fdiscard", false, false, false, false,
        {{kClear, kClear, kClear, kClear}, {kClear, kClear, kClear, kClear}, {kClear, kClear, kClear, kClear}, {kClear, kClear, kClear, kClear}}},
};

class CopyDrawFixture : public ::testing::Test
{
protected:
    // Draws the quad over the whole clip square into a cleared 4 x 4 target
    // and returns the target's texels.
    std::vector<uint8_t> Draw(const CopyDraw& d)
    {
        std::unique_ptr<MTLError> error;
        MTLRef<MTLLibrary> library = device.newLibraryWithSource(kCopySource, nullptr, &error);
        EXPECT_TRUE(library) << (error ? error->localizedFailureReason() : "");
        if (!library)
            return {};
        MTLRef<MTLTexture> source =
            device.newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 2, 2, false));
        uint8_t texels[16];
        for (const auto& [at, texel] : {std::pair<int, const uint8_t*>(0, kRed), {1, kGreen}, {2, kBlue}, {3, kWhite}})
            std::memcpy(texels + 4 * at, texel, 4);
        source->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, texels, 8);
        target =
            device.newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 4, false));

        MTLRef<MTLVertexDescriptor> vd = MTLVertexDescriptor::vertexDescriptor();
        vd->attributes[0].format = MTLVertexFormatFloat2;
        vd->attributes[0].bufferIndex = 1;
        vd->attributes[1].format = MTLVertexFormatFloat3;
        vd->attributes[1].offset = 8;
        vd->attributes[1].bufferIndex = 1;
        vd->layouts[1].stride = 20;
        MTLRenderPipelineDescriptor pd;
        pd.vertexFunction = library->newFunctionWithName("vcopy");
        pd.fragmentFunction = library->newFunctionWithName(d.fragment);
        pd.vertexDescriptor = vd;
        pd.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
        MTLRef<MTLRenderPipelineState> pipeline = device.newRenderPipelineStateWithDescriptor(pd, &error);
        EXPECT_TRUE(pipeline);

        // A strip over the clip square: top left, top right, bottom left,
        // bottom right; v = 0 at the top unless flipped.
        const float top = d.flipV ? 1.0f : 0.0f, bottom = 1.0f - top;
        const float vertexData[4][5] = {{-1, 1, 0, top, 0}, {1, 1, 1, top, 0}, {-1, -1, 0, bottom, 0}, {1, -1, 1, bottom, 0}};
        MTLRef<MTLBuffer> vertices = device.newBufferWithBytes(vertexData, sizeof(vertexData), 0);
        // The matrix follows another member: its offset is read from the
        // struct. Identity, with a tint the copy must not use.
        float constants[20] = {0.25f, 0.25f, 0.25f, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        MTLRef<MTLBuffer> uniforms = device.newBufferWithBytes(constants, sizeof(constants), 0);
        MTLSamplerDescriptor sd;
        sd.minFilter = sd.magFilter = d.linear ? MTLSamplerMinMagFilterLinear : MTLSamplerMinMagFilterNearest;
        MTLRef<MTLSamplerState> sampler = device.newSamplerStateWithDescriptor(sd);

        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        pass.colorAttachments[0].storeAction = MTLStoreActionStore;
        MTLRef<MTLCommandBuffer> buffer = queue->commandBuffer();
        MTLRef<MTLRenderCommandEncoder> e = buffer->renderCommandEncoderWithDescriptor(pass);
        e->setRenderPipelineState(pipeline);
        if (d.viewportLeftHalf)
            e->setViewport(MTLViewport{0, 0, 2, 4, 0, 1});
        if (d.scissorBottomHalf)
            e->setScissorRect(MTLScissorRect{0, 2, 4, 2});
        e->setVertexBuffer(vertices, 0, 1);
        e->setVertexBuffer(uniforms, 0, 0);
        e->setFragmentTexture(source, 0);
        e->setFragmentSamplerState(sampler, 0);
        e->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4);
        e->endEncoding();
        EXPECT_TRUE(device.validationErrors().empty()) << device.validationErrors().front();
        std::vector<uint8_t> out(64);
        target->getBytes(out.data(), 16, MTLRegionMake2D(0, 0, 4, 4), 0);
        return out;
    }

    LogCapture log;
    MTLDevice device{"Test Metal Device"};
    MTLRef<MTLCommandQueue> queue = device.newCommandQueue();
    MTLRef<MTLTexture> target;
};

class MetalCopyDraw : public CopyDrawFixture, public ::testing::WithParamInterface<CopyDraw>
{
};

TEST_P(MetalCopyDraw, ThePixelsFollowThePlatformsConventions)
{
    const CopyDraw& d = GetParam();
    const std::vector<uint8_t> pixels = Draw(d);
    ASSERT_EQ(pixels.size(), 64u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16 * y + 4 * x, pixels.begin() + 16 * y + 4 * x + 4),
                std::vector<uint8_t>(d.rows[y][x], d.rows[y][x] + 4))
                << "texel " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Draws, MetalCopyDraw, ::testing::ValuesIn(kDraws),
    [](const ::testing::TestParamInfo<CopyDraw>& info) { return std::string(info.param.name); });

// Linear filtering blends the four nearest texels by the sample position:
// the target's second texel of a 4-wide copy of a 2-wide row sits a quarter
// of the way from the first source texel to the second.
TEST_F(CopyDrawFixture, LinearFilteringBlendsNeighbours)
{
    CopyDraw d = kDraws[0];
    d.linear = true;
    const std::vector<uint8_t> pixels = Draw(d);
    ASSERT_EQ(pixels.size(), 64u);
    // Red (255) to green along the first row, clamped at the edges.
    EXPECT_EQ(pixels[2], 255);
    EXPECT_NEAR(pixels[4 + 2], 191, 1);
    EXPECT_NEAR(pixels[4 + 1], 64, 1);
    EXPECT_EQ(pixels[12 + 1], 255);
}
} // namespace
