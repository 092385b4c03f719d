// Loading PNG and JPEG bytes into a Texture2D.
#include <algorithm>
#include <atomic>
#include <cstring>
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageDecode.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// 8x8 RGB24, white with a red question mark; row 0 is the bottom row.
const char* const kPlaceholderRows[8] = {
    "...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR..",
};

// The texture takes the file's size and format only when it can: a refused
// size leaves its old pixels untouched and the decoder writes nothing.
bool PrepareTexture(void* context, int width, int height, int format, ImageRef& out)
{
    auto& texture = *static_cast<Texture2D*>(context);
    if (width <= 0 || height <= 0 || width > Texture2D::kMaxTextureSize || height > Texture2D::kMaxTextureSize)
        return false;
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != format ||
        !texture.HasPixels())
    {
        if (!texture.InitTexture(width, height, format, texture.HasMipMap() ? Texture2D::kMipmapMask : 0, 1))
            return false;
    }
    return texture.GetImageReference(out, 0, 0) && out.GetWidth() == width && out.GetHeight() == height &&
           out.GetFormat() == format;
}

void ShowPlaceholder(Texture2D& texture)
{
    if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1))
        return;
    ImageRef image;
    if (!texture.GetImageReference(image, 0, 0))
        return;
    for (int y = 0; y < 8; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < 8; ++x)
        {
            const bool red = kPlaceholderRows[y][x] == 'R';
            row[x * 3] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
}
} // namespace

namespace
{
std::atomic<int> s_LoadImageMaxSide{Texture2D::kMaxTextureSize};
}

void SetLoadImageMaxSide(int side)
{
    s_LoadImageMaxSide.store(std::clamp(side, 1, int(Texture2D::kMaxTextureSize)), std::memory_order_relaxed);
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size, bool compress, bool markNonReadable)
{
    // No device of this system compresses loaded images: the decoded pixels
    // always go straight into the texture.
    (void)compress;
    DecodeTarget target;
    target.prepare = &PrepareTexture;
    target.context = this;
    target.maxSide = s_LoadImageMaxSide.load(std::memory_order_relaxed);
    const bool decoded = DecodeJPEGIntoImage(data, size, target) || DecodePNGIntoImage(data, size, target);
    if (!decoded)
        ShowPlaceholder(*this);
    if (markNonReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    UpdateImageData();
    return decoded;
}
