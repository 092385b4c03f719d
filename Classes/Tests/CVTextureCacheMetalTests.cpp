#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "Classes/CMVideoSampling.h"
#include "Classes/CVTextureCache.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
bool MetalLoads() { return true; }

// The shell with Metal selected over the Metal layer's device.
struct CVTextureCacheMetal : ::testing::Test
{
    PlayerSettings settings{kMemBaseObject, kCreateObjectDefault};
    Object* previous = nullptr;

    void SetUp() override
    {
        previous = GetManagerTable().GetManagerIfExists(kPlayerSettingsSlot);
        GetManagerTable().SetManager(kPlayerSettingsSlot, &settings);
        ResetRenderingAPISelection();
        RenderingAPIBackends backends;
        backends.metalEnabled = true;
        backends.loadMetal = &MetalLoads;
        SetRenderingAPIBackends(backends);
        ASSERT_EQ(SelectRenderingAPI(), apiMetal);
        GetMetalContext().device = MTLMake<MTLDevice>("video test device");
    }
    void TearDown() override
    {
        GetMetalContext().device.reset();
        ResetRenderingAPISelection();
        SetRenderingAPIBackends(DefaultRenderingAPIBackends());
        GetManagerTable().SetManager(kPlayerSettingsSlot, previous);
    }
};

// A frame of 5x3 BGRA pixels: pixel (x, y) is (x, y, 200, 255).
GLESPixelBuffer* MakeVideoFrame()
{
    GLESPixelBuffer* buffer = CreatePixelBufferForCVTextureCache(5, 3);
    uint8_t* base = GLESPixelBufferGetBaseAddress(buffer);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            uint8_t* p = base + size_t(y) * GLESPixelBufferGetBytesPerRow(buffer) + size_t(x) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 200;
            p[3] = 255;
        }
    return buffer;
}
} // namespace

// Under Metal a video frame becomes a BGRA texture of the Metal device with
// the frame's pixels upright, and the sampling hands on the address of its
// reference as the native texture.
TEST_F(CVTextureCacheMetal, AVideoFrameBecomesATextureOfTheMetalDevice)
{
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_NE(MetalCacheOfCVTextureCache(sampling.cvTextureCache), nullptr);
    EXPECT_EQ(GLESCacheOfCVTextureCache(sampling.cvTextureCache), nullptr);
    GLESPixelBuffer* frame = MakeVideoFrame();
    int w = 0, h = 0;
    const intptr_t native = CMVideoSampling_SampleBuffer(&sampling, frame, &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    MTLTexture* texture = GetMetalTextureFromCVTextureCache(sampling.cvTextureCacheTexture);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(native, 0);
    EXPECT_EQ(reinterpret_cast<const MTLRef<MTLTexture>*>(native)->get(), texture) << "the native texture is the reference to it";
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), native);
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_FALSE(IsCVTextureFlipped(sampling.cvTextureCacheTexture));
    uint8_t texel[4] = {};
    texture->getBytes(texel, 4, MTLRegionMake2D(4, 2, 1, 1), 0);
    EXPECT_EQ(texel[0], 4);
    EXPECT_EQ(texel[1], 2) << "row 2 of the frame is row 2 of the texture";
    EXPECT_EQ(texel[2], 200);

    // Each frame gives back the last one's texture, which the flush then
    // drops: the cache never grows.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NE(CMVideoSampling_SampleBuffer(&sampling, frame, &w, &h), 0);
        EXPECT_EQ(MetalTextureCacheGetLiveTextureCount(MetalCacheOfCVTextureCache(sampling.cvTextureCache)), 1);
    }
    ReleasePixelBuffer(frame);
    CMVideoSampling_Uninitialize(&sampling);
}

// Without a Metal device the cache is refused with the shell's message, a
// size other than the buffer's with the other, and the sampling still
// answers nothing rather than a texture of no device.
TEST_F(CVTextureCacheMetal, ItsFailuresAreTheShells)
{
    GetMetalContext().device.reset();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: " + std::to_string(kMetalTextureCacheNoDevice));
    GetMetalContext().device = MTLMake<MTLDevice>("video test device");
    CVTextureCache* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    GLESPixelBuffer* frame = MakeVideoFrame();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, frame, 6, 3), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error at CVOpenGLESTextureCacheCreateTextureFromImage: " + std::to_string(kMetalTextureCacheInvalidSize));
    CVCacheTexture* texture = CreateTextureFromCVTextureCache(cache, frame, 5, 3);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(reinterpret_cast<const MTLRef<MTLTexture>*>(GetTextureFromCVTextureCache(texture))->get(), GetMetalTextureFromCVTextureCache(texture));
    ReleaseCVTexture(texture);
    FlushCVTextureCache(cache);
    EXPECT_EQ(MetalTextureCacheGetLiveTextureCount(MetalCacheOfCVTextureCache(cache)), 0);
    ReleaseCVTextureCache(cache);
    ReleasePixelBuffer(frame);
}
