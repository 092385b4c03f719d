// The texture operations of the GLES devices, over TexturesGLES.
#include <algorithm>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/TexturesGLES.h"

namespace
{
// Turns a negative or zero size into 0 before widening. A plain cast of -1 would give
// 18446744073709551615, and the upload functions would then take the source for an almost endless
// buffer in their bounds checks.
uint64_t SourceBytes(int32_t srcSize) { return srcSize > 0 ? uint64_t(srcSize) : 0; }
} // namespace

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    // The name has to be read before the delete, because DeleteGLTextureGLES drops the texture's
    // record and a later lookup would give 0.
    const GLuint name = GetGLTextureNameGLES(texture);
    DeleteGLTextureGLES(texture);
    if (name == 0)
        return;
    // GL unbinds a deleted texture from every unit, and hands its name out
    // again: a unit record naming it must not let a new texture of that name
    // skip its bind.
    const int units = std::min(int(kGLESTextureUnitCount), gGraphicsCaps.textureImageUnitLimit);
    // Each unit is compared with the GL name, not the TextureID, since the bind records hold names
    // widened to int64_t. Several units may hold the same texture, so the loop does not stop at
    // the first match.
    for (int i = 0; i < units; ++i)
        if (m_Draw->ff.units[i].boundTexture == int64_t(name))
            m_Draw->ff.units[i].Reset();
    // The emulator hands a deleted name straight out again while its old
    // storage is still in use; taking one fresh name keeps the next texture
    // off it.
    if (m_IsES3 && gGraphicsCaps.isMaliEmulator)
    {
        GLuint unused = 0;
        gGL.GenTextures(1, &unused);
    }
}

// Uploads leave unit 0 active.
void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width,
    int32_t height, int32_t format, int32_t mipCount, UInt32, int32_t skipMipLevels, int32_t, int32_t colorSpace)
{
    // The upload changes the active unit and its binding through gGL directly, behind the device's
    // cached state. The two lines after it bring that cache back in step; without them a later
    // bind on unit 0 could be skipped as already done.
    UploadTexture2DGLES2(texture, dimension, srcData, SourceBytes(srcSize), width, height, format, mipCount, skipMipLevels, colorSpace);
    m_State.activeTextureUnit = 0;
    ForgetTextureUnitBinding(0);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x,
    int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace)
{
    UploadTextureSubData2DGLES2(texture, srcData, SourceBytes(srcSize), mipLevel, x, y, width, height, format, colorSpace);
    m_State.activeTextureUnit = 0;
    ForgetTextureUnitBinding(0);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size,
    int32_t format, int32_t mipCount, UInt32, int32_t colorSpace)
{
    UploadTextureCubeGLES2(texture, srcData, SourceBytes(srcSize), faceDataSize, size, format, mipCount, colorSpace);
    m_State.activeTextureUnit = 0;
    ForgetTextureUnitBinding(0);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const UInt8*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, UInt32)
{
    // ES 2.0 has no core 3D texture target, so the call ends with a message. No GL call is made,
    // which is why the cached unit state is left alone here.
    ErrorString("3D textures are not supported by OpenGLES!");
}

void GfxDeviceGLES30::UploadTexture2D(TextureID texture, TextureDimension dimension, const UInt8* srcData, int32_t srcSize, int32_t width,
    int32_t height, int32_t format, int32_t mipCount, UInt32, int32_t skipMipLevels, int32_t, int32_t colorSpace)
{
    UploadTexture2DGLES3(texture, dimension, srcData, SourceBytes(srcSize), width, height, format, mipCount, skipMipLevels, colorSpace);
    m_State.activeTextureUnit = 0;
    ForgetTextureUnitBinding(0);
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x,
    int32_t y, int32_t width, int32_t height, int32_t format, int32_t)
{
    // The color space argument is dropped on ES 3.0: the rectangle's transfer format and type come
    // from the format table alone, and they are the same for linear and sRGB storage of
    // uncompressed textures.
    UploadTextureSubData2DGLES3(texture, srcData, SourceBytes(srcSize), mipLevel, x, y, width, height, format);
    m_State.activeTextureUnit = 0;
    ForgetTextureUnitBinding(0);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size,
    int32_t format, int32_t mipCount, UInt32, int32_t colorSpace)
{
    UploadTextureCubeGLES3(texture, srcData, SourceBytes(srcSize), faceDataSize, size, format, mipCount, colorSpace);
    m_State.activeTextureUnit = 0;
    ForgetTextureUnitBinding(0);
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height,
    int32_t depth, int32_t format, int32_t mipCount, UInt32)
{
    // Unlike the 2D and cube uploads, no color space is passed on, so 3D textures get the linear
    // internal format.
    UploadTexture3DGLES3(texture, srcData, SourceBytes(srcSize), width, height, depth, format, mipCount);
    m_State.activeTextureUnit = 0;
    ForgetTextureUnitBinding(0);
}
