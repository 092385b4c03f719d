// The texture cache on a real context of each version: a pixel buffer's
// BGRA rows become an upright RGBA texture (in BGRA where the context has
// the extension, swizzled where it has not), the context's binding state is
// left as it was, released textures go back to GL at the next flush, and
// what the cache cannot use answers its status without a texture.
#include <gtest/gtest.h>
#include <EGL/egl.h>
#include <cstring>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESTextureCache.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
// Whether a name is a texture of the current context (the engine has no use
// for the query, so the dispatch table has none).
bool IsTexture(GLuint name)
{
    using IsTextureFunction = GLboolean (*)(GLuint);
    static const auto isTexture = reinterpret_cast<IsTextureFunction>(eglGetProcAddress("glIsTexture"));
    return isTexture != nullptr && isTexture(name) == GL_TRUE;
}

struct CacheCase
{
    int version;
    bool withBGRA;
};

class TextureCacheGL : public ::testing::TestWithParam<CacheCase>
{
protected:
    void SetUp() override
    {
        m_Context = GLESContext::Create(GetParam().version);
        ASSERT_NE(m_Context, nullptr);
        if (!GetParam().withBGRA)
        {
            GLESOverrides overrides;
            overrides.removeExtensions = {"GL_EXT_texture_format_BGRA8888", "GL_APPLE_texture_format_BGRA8888"};
            SetGLESOverrides(overrides);
        }
    }
    void TearDown() override
    {
        ClearGLESOverrides();
        TEVLO_DELETE(m_Context, kMemGfxDevice);
    }

    // The texture's level 0 as RGBA rows bottom first, through a framebuffer.
    std::vector<uint8_t> ReadTexture(GLuint texture, int width, int height)
    {
        GLuint framebuffer = 0;
        gGL.GenFramebuffers(1, &framebuffer);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        EXPECT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        gGL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gGL.DeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    GLESContext* m_Context = nullptr;
};

TEST_P(TextureCacheGL, APixelBufferBecomesAnUprightTextureAndTheBindingsStay)
{
    GLESTextureCache* cache = nullptr;
    ASSERT_EQ(GLESTextureCacheCreate(m_Context, &cache), kGLESTextureCacheOK);
    // 3 x 2, BGRA rows top first: the top row blue then green then red, the
    // bottom row white, black, grey.
    GLESPixelBuffer* buffer = GLESPixelBufferCreate(3, 2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(GLESPixelBufferGetBytesPerRow(buffer), 12u);
    const uint8_t rows[2][12] = {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}, {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255}};
    std::memcpy(GLESPixelBufferGetBaseAddress(buffer), rows, sizeof(rows));

    // What a device left bound: a texture on unit 1, unit 1 active, an
    // alignment of 1.
    GLuint deviceTexture = 0;
    gGL.GenTextures(1, &deviceTexture);
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.BindTexture(GL_TEXTURE_2D, deviceTexture);
    gGL.ActiveTexture(GL_TEXTURE1);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    GLESCacheTexture* texture = nullptr;
    ASSERT_EQ(GLESTextureCacheCreateTextureFromImage(cache, buffer, GL_TEXTURE_2D, GL_RGBA, 3, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture),
              kGLESTextureCacheOK);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GLESCacheTextureWasUploadedAsBGRA(texture), GetParam().withBGRA && HasGLESExtension("GL_EXT_texture_format_BGRA8888"));
    EXPECT_FALSE(GLESCacheTextureIsFlipped(texture));
    EXPECT_EQ(GLESCacheTextureGetTarget(texture), GLenum(GL_TEXTURE_2D));
    GLint active = 0, unit0 = 0, alignment = 0;
    gGL.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gGL.GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &unit0);
    EXPECT_EQ(active, GL_TEXTURE1);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(GLuint(unit0), deviceTexture);
    EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));

    // Upright: GL's bottom row is the buffer's last, in RGBA.
    const std::vector<uint8_t> read = ReadTexture(GLESCacheTextureGetName(texture), 3, 2);
    const std::vector<uint8_t> expected = {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(read, expected);

    // Released, the texture lives until the next flush; the cache's last
    // release gives back what is left.
    const GLuint name = GLESCacheTextureGetName(texture);
    EXPECT_EQ(GLESTextureCacheGetLiveTextureCount(cache), 1);
    GLESCacheTextureRelease(texture);
    EXPECT_EQ(GLESTextureCacheGetLiveTextureCount(cache), 0);
    EXPECT_TRUE(IsTexture(name));
    GLESTextureCacheFlush(cache);
    EXPECT_FALSE(IsTexture(name));
    ASSERT_EQ(GLESTextureCacheCreateTextureFromImage(cache, buffer, GL_TEXTURE_2D, GL_RGBA, 3, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture),
              kGLESTextureCacheOK);
    const GLuint second = GLESCacheTextureGetName(texture);
    GLESTextureCacheRelease(cache);
    EXPECT_TRUE(IsTexture(second)) << "the texture keeps its cache";
    GLESCacheTextureRelease(texture);
    EXPECT_FALSE(IsTexture(second));
    GLESPixelBufferRelease(buffer);
    gGL.DeleteTextures(1, &deviceTexture);
}

TEST_P(TextureCacheGL, WhatTheCacheCannotUseAnswersItsStatus)
{
    GLESTextureCache* cache = nullptr;
    EXPECT_EQ(GLESTextureCacheCreate(nullptr, &cache), kGLESTextureCacheNoContext);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(GLESTextureCacheCreate(m_Context, nullptr), kGLESTextureCacheInvalidArgument);
    ASSERT_EQ(GLESTextureCacheCreate(m_Context, &cache), kGLESTextureCacheOK);
    GLESPixelBuffer* buffer = GLESPixelBufferCreate(4, 4);
    ASSERT_NE(buffer, nullptr);
    struct Case
    {
        const char* name;
        GLESTextureCache* cache;
        GLESPixelBuffer* buffer;
        GLenum target;
        GLint internalFormat;
        int width, height;
        GLenum format, type;
        size_t plane;
        int status;
    };
    const Case cases[] = {
        {"no cache", nullptr, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, kGLESTextureCacheInvalidArgument},
        {"no image", cache, nullptr, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, kGLESTextureCacheInvalidArgument},
        {"a cube map", cache, buffer, GL_TEXTURE_CUBE_MAP, GL_RGBA, 4, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, kGLESTextureCacheInvalidArgument},
        {"a second plane", cache, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 1, kGLESTextureCacheInvalidArgument},
        {"another size", cache, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, kGLESTextureCacheInvalidSize},
        {"no size", cache, buffer, GL_TEXTURE_2D, GL_RGBA, 0, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, kGLESTextureCacheInvalidSize},
        {"RGBA pixels", cache, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, 0, kGLESTextureCacheInvalidFormat},
        {"16-bit pixels", cache, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_6_5, 0, kGLESTextureCacheInvalidFormat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GLESCacheTexture* texture = reinterpret_cast<GLESCacheTexture*>(&buffer);
        EXPECT_EQ(GLESTextureCacheCreateTextureFromImage(c.cache, c.buffer, c.target, c.internalFormat, c.width, c.height, c.format, c.type,
                                                         c.plane, &texture),
                  c.status);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(GLESTextureCacheCreateTextureFromImage(cache, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, nullptr),
              kGLESTextureCacheInvalidArgument);
    // With its context no longer current the cache makes nothing.
    m_Context->ReleaseCurrent();
    GLESCacheTexture* texture = nullptr;
    EXPECT_EQ(GLESTextureCacheCreateTextureFromImage(cache, buffer, GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture),
              kGLESTextureCacheNoContext);
    EXPECT_EQ(texture, nullptr);
    ASSERT_TRUE(m_Context->MakeCurrent());
    for (const int side : {0, -3, kGLESPixelBufferMaxSide + 1})
    {
        EXPECT_EQ(GLESPixelBufferCreate(side, 4), nullptr) << side;
        EXPECT_EQ(GLESPixelBufferCreate(4, side), nullptr) << side;
    }
    EXPECT_EQ(GLESPixelBufferGetWidth(nullptr), 0);
    EXPECT_EQ(GLESPixelBufferGetBaseAddress(static_cast<GLESPixelBuffer*>(nullptr)), nullptr);
    EXPECT_EQ(GLESCacheTextureGetName(nullptr), 0u);
    EXPECT_FALSE(GLESUploadPixelBufferToTexture(nullptr, 1));
    GLESTextureCacheFlush(nullptr);
    GLESCacheTextureRelease(nullptr);
    GLESPixelBufferRelease(buffer);
    GLESTextureCacheRelease(cache);
}

INSTANTIATE_TEST_SUITE_P(Contexts, TextureCacheGL,
                         ::testing::Values(CacheCase{2, true}, CacheCase{2, false}, CacheCase{3, true}, CacheCase{3, false}),
                         [](const auto& info) {
                             return "ES" + std::to_string(info.param.version) + (info.param.withBGRA ? "BGRA" : "Swizzled");
                         });
} // namespace
