#pragma once
#include <cstdint>
#include "Platform/GLES/GLESHeaders.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ImageRef;

// Texture upload of the GLES devices. Every upload takes the byte size of its
// source: levels are read only while they fit, so a mip count or size from a
// corrupt file never reads past the data.

// The GL name of a texture ID, 0 when it has none yet.
GLuint GetGLTextureNameGLES(TextureID texture);
// The GL name of a texture ID, made and entered in the map when it has none.
GLuint EnsureGLTextureNameGLES(TextureID texture);
// Deletes the GL texture of the ID and forgets it; nothing happens twice.
void DeleteGLTextureGLES(TextureID texture);

// ---- ES 2.0

struct UploadFormatGLES2
{
    int format;      // the format the levels go to GL in
    bool compressed; // the upload format is a compressed GL format
    bool decompress; // the source is decoded in software first
};
// May print the decompression warning of the format's family.
UploadFormatGLES2 GetUploadFormatGLES2(int format);
// The GL compressed internal format (0 or less: none) and the byte size of a
// w x h level.
GLint GetCompressedFormatAndSizeGLES2(int format, bool sRGB, int width, int height, uint64_t& outSize);

void UploadTexture2DGLES2(TextureID texture, TextureDimension dimension, const uint8_t* srcData, uint64_t srcSize, int width,
                          int height, int format, int mipCount, int skipMipLevels, int colorSpace);
void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int mipLevel, int x, int y, int width,
                                 int height, int format, int colorSpace);
void UploadTextureCubeGLES2(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int faceDataSize, int faceSize, int format,
                            int mipCount, int colorSpace);
// Reads the rectangle of the bound framebuffer into the image at (destX,
// destY), clipped to the image. False for image formats that cannot be read.
bool ReadbackImageGLES2(ImageRef& image, int x, int y, int width, int height, int destX, int destY);

// ---- ES 3.0

const char* GetCompressedFormatFamilyName(int format);

void UploadTexture2DGLES3(TextureID texture, TextureDimension dimension, const uint8_t* srcData, uint64_t srcSize, int width,
                          int height, int format, int mipCount, int skipMipLevels, int colorSpace);
void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int mipLevel, int x, int y, int width,
                                 int height, int format);
void UploadTextureCubeGLES3(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int faceDataSize, int faceSize, int format,
                            int mipCount, int colorSpace);
void UploadTexture3DGLES3(TextureID texture, const uint8_t* srcData, uint64_t srcSize, int width, int height, int depth, int format,
                          int mipCount);

// Formats of the ES 3.0 render surfaces. Values outside the tables give
// GL_RGBA8 (colour) or 0 (depth, stencil, unknown internal formats).
GLenum GetRenderTextureInternalFormatGLES3(int renderTextureFormat);
GLenum GetDepthInternalFormatGLES3(int depthFormat);
GLenum GetDepthStencilInternalFormatGLES3(int depthFormat);
void GetTransferFormatAndTypeGLES3(GLenum internalFormat, GLenum& outFormat, GLenum& outType);
// From the channel bits of the bound framebuffer.
GLenum GetBackBufferInternalFormatGLES3();
