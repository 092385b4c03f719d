/*
 * Packs a list of textures into one atlas and copies their pixels or compressed blocks into it.
 * PackTexturesIntoAtlas drops nulls, the atlas itself and repeats, hands the rest to
 * BuildTextureAtlas, and maps the rectangles back to the caller's list. BuildTextureAtlas settles
 * sizes and format, lets the packer choose places, then fills the atlas through CopyBlocks when
 * blocks can be moved unchanged, or through CopyPixels otherwise. Both copiers need the atlas
 * initialised and cleared first.
 */
#include "Runtime/Textures/TextureAtlas.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Core/TextureAtlasPacking.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageOperations.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The DXT1 blocks of a w × h image written as DXT5 blocks into a wider
// image: an opaque alpha block in front of each colour block.
void CopyDXT1AsDXT5(const uint8_t* source, int w, int h, uint8_t* destination, int destinationWidth)
{
    const int blocksX = (w + 3) / 4, blocksY = (h + 3) / 4;
    const int destBlocksX = (destinationWidth + 3) / 4;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* in = source + (size_t(by) * size_t(blocksX) + size_t(bx)) * 8;
            uint8_t* out = destination + (size_t(by) * size_t(destBlocksX) + size_t(bx)) * 16;
            // Both alpha endpoints become 255 and each 3-bit index becomes 7. With equal endpoints
            // DXT5 reads index 7 as full opacity.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, in, 8);
        }
}

// Copies one texture's blocks, level by level, into its place in the atlas.
void CopyBlocks(Texture2D& atlas, Texture2D& texture, const AtlasSize& size, const AtlasPlacement& place)
{
    if (!texture.HasPixelData())
    {
        ErrorString(FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture "
                                 "importer advanced settings\n",
                                 texture.GetName())
                        .c_str());
        return;
    }
    const int atlasFormat = atlas.GetTextureFormat();
    const int format = texture.GetTextureFormat();
    const int destB = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(atlas.CountMipmaps(), texture.CountMipmaps());
    int x = int(place.x), y = int(place.y);
    int w = size.width, h = size.height;
    int atlasW = atlas.GetDataWidth(), atlasH = atlas.GetDataHeight();
    int texW = texture.GetDataWidth(), texH = texture.GetDataHeight();
    float nodeW = place.nodeWidth, nodeH = place.nodeHeight;
    const uint8_t* src = texture.GetRawImageData();
    const uint64_t held = uint64_t(std::max(texture.GetCompleteImageSize(), 0)) * uint64_t(std::max(texture.GetImageCount(), 0));
    uint8_t* dstLevel = atlas.GetRawImageData();
    for (int m = 0; m < levels; ++m)
    {
        // Blocks are 4 pixels wide, so a row holds atlasW / 4 of them. With DXT1, atlasW 256 and a
        // place at (32, 64), the offset is (256 * 16 / 4 + 8) * 8 = 8256 bytes.
        uint8_t* dst = dstLevel + (size_t(atlasW) * size_t(y / 4) / 4 + size_t(x / 4)) * size_t(destB);
        const uint64_t used = uint64_t(src - texture.GetRawImageData());
        if (format == atlasFormat)
            CopyCompressedImageBlocks(format, src, used < held ? size_t(held - used) : 0, w, h, dst, atlasW, std::max(atlasH - y, h), false);
        else if (format == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5)
            CopyDXT1AsDXT5(src, w, h, dst, atlasW);
        dstLevel += CalculateImageSize(atlasW, atlasH, atlasFormat);
        src += CalculateImageSize(texW, texH, format);
        x /= 2;
        y /= 2;
        // A level can be copied only while its place starts on a block boundary: x 8 becomes 4 and
        // goes on, then 2 and stops. The node must also stay at least 8 pixels wide and high, so a
        // 32 pixel node at the origin gets at most three levels. Levels after the break keep the
        // zeros BuildTextureAtlas wrote.
        if (x % 4 != 0 || y % 4 != 0 || nodeW / 2 < 8 || nodeH / 2 < 8)
            break;
        w = std::max(w / 2, 4);
        h = std::max(h / 2, 4);
        atlasW = std::max(atlasW / 2, 4);
        atlasH = std::max(atlasH / 2, 4);
        texW = std::max(texW / 2, 1);
        texH = std::max(texH / 2, 1);
        nodeW /= 2;
        nodeH /= 2;
    }
}

// Blits one texture, level by level, into its place, scaling when the place
// differs from the texture's size.
void CopyPixels(Texture2D& atlas, Texture2D& texture, const AtlasSize& size, const AtlasPlacement& place, int padding, Image& scratch)
{
    const int levels = std::min(atlas.CountMipmaps(), texture.CountMipmaps());
    int x = int(place.x), y = int(place.y);
    // The node includes the padding, so a 66 pixel node with padding 2 leaves 64 for the texture.
    // A smaller node, say 40, leaves 38 and the blit scales down. The upper bound keeps a roomier
    // node from stretching the texture.
    int dw = std::clamp(int(place.nodeWidth) - padding, 1, std::max(size.width, 1));
    int dh = std::clamp(int(place.nodeHeight) - padding, 1, std::max(size.height, 1));
    int rw = size.width, rh = size.height;
    for (int level = 0; level < levels; ++level)
    {
        ImageRef atlasLevel;
        if (!atlas.GetImageReference(atlasLevel, 0, level))
            break;
        if (x >= atlasLevel.GetWidth() || y >= atlasLevel.GetHeight())
            break;
        ImageRef target = ImageRef::MakeSubImage(atlasLevel, x, y, std::min(dw, atlasLevel.GetWidth() - x),
                                                 std::min(dh, atlasLevel.GetHeight() - y));
        ImageRef source;
        // A level that cannot be referenced directly is extracted into the scratch image instead,
        // at the reduced size halved once per level.
        if (!texture.GetImageReference(source, 0, level))
        {
            if (!scratch.SetImage(std::max(rw, 1), std::max(rh, 1), kTexFormatRGBA32, false) || !texture.ExtractImage(scratch, 0))
                break;
            source = scratch;
        }
        const bool same = source.GetWidth() == target.GetWidth() && source.GetHeight() == target.GetHeight();
        target.BlitFrom(source, same ? kBlitModeCopy : kBlitModeBilinearScale);
        x /= 2;
        y /= 2;
        dw = std::max(dw / 2, 1);
        dh = std::max(dh / 2, 1);
        rw = std::max(rw / 2, 1);
        rh = std::max(rh / 2, 1);
    }
}
} // namespace

bool BuildTextureAtlas(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding,
                       int initFlags)
{
    maxAtlasSize = std::max(maxAtlasSize, 8);
    padding = std::max(padding, 0);
    std::vector<AtlasSize> sizes(size_t(std::max(count, 0)));
    // 1 means DXT1 blocks, 2 means DXT5 blocks with DXT1 inputs converted, 0 means pixels. Zero is
    // final: DXT1, DXT5, DXT1 gives 1, 2, 2, while DXT5, RGBA32, DXT5 gives 2, 0, 0.
    int blockMode = 1;
    bool anyMips = false, allMips = true, all16Bit = true;
    for (int i = 0; i < count; ++i)
    {
        Texture2D& t = *textures[i];
        AtlasSize& s = sizes[size_t(i)];
        s.width = ReduceAtlasSide(t.GetDataWidth(), maxAtlasSize);
        s.height = ReduceAtlasSide(t.GetDataHeight(), maxAtlasSize);
        const bool reduced = s.width != t.GetDataWidth() || s.height != t.GetDataHeight();
        const int format = t.GetTextureFormat();
        if (format == kTexFormatDXT5)
            blockMode = blockMode == 1 ? 2 : blockMode;
        else if (format != kTexFormatDXT1)
            blockMode = 0;
        // Blocks are moved as they are and cannot be scaled, so one reduced input sends the whole
        // atlas through CopyPixels.
        if (reduced)
            blockMode = 0;
        anyMips = anyMips || t.HasMipMap();
        allMips = allMips && t.HasMipMap();
        all16Bit = all16Bit && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
    }
    // The atlas gets mipmaps as soon as one input has them, but CopyBlocks fills only the levels
    // an input brings along.
    if (anyMips && !allMips)
        blockMode = 0;
    const std::vector<int> order = AtlasInsertionOrder(sizes);
    bool align4 = blockMode != 0;
    int32_t atlasWidth = 0, atlasHeight = 0;
    std::vector<AtlasPlacement> places;
    if (!PackAtlasRectangles(sizes, order, maxAtlasSize, padding, align4, atlasWidth, atlasHeight, places))
        return false;
    // The packer can clear align4. Places off the 4 pixel grid cannot take whole blocks, so the
    // pixel path takes over and the format below follows.
    if (!align4)
        blockMode = 0;
    // These are written before InitTexture can fail. PackTexturesIntoAtlas passes a vector of its
    // own, so its caller's rectangles survive such a failure.
    for (int i = 0; i < count; ++i)
    {
        const AtlasRect r = AtlasRectangleOf(sizes[size_t(i)], places[size_t(i)], atlasWidth, atlasHeight);
        outRects[i] = Rectf(r.x, r.y, r.width, r.height);
    }

    int format = kTexFormatARGB32;
    if (blockMode == 1)
        format = kTexFormatDXT1;
    else if (blockMode == 2)
        format = kTexFormatDXT5;
    else if (all16Bit && gGraphicsCaps.IsTextureFormatSupported(kTexFormatARGB4444))
        format = kTexFormatARGB4444;
    else if (all16Bit && gGraphicsCaps.IsTextureFormatSupported(kTexFormatRGBA4444))
        format = kTexFormatRGBA4444;
    if (!atlas.InitTexture(atlasWidth, atlasHeight, format, initFlags | (anyMips ? Texture2D::kMipmapMask : 0), 1, 0))
        return false;
    if (uint8_t* data = atlas.GetRawImageData())
        std::memset(data, 0, size_t(atlas.GetCompleteImageSize()));

    Image scratch;
    for (int index : order)
    {
        Texture2D& t = *textures[index];
        if (blockMode != 0)
            CopyBlocks(atlas, t, sizes[size_t(index)], places[size_t(index)]);
        else
            CopyPixels(atlas, t, sizes[size_t(index)], places[size_t(index)], padding, scratch);
    }
    return true;
}

bool PackTexturesIntoAtlas(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* outRects, int padding,
                           bool upload, bool markNoLongerReadable)
{
    if (count < 0 || (count > 0 && (textures == nullptr || outRects == nullptr)))
        return false;
    maxAtlasSize = std::min(maxAtlasSize, gGraphicsCaps.textureSizeLimit);
    std::vector<Texture2D*> distinct;
    std::vector<int> slot(size_t(count), -1);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* t = textures[i];
        // The atlas cannot be its own input, since InitTexture sets it up anew before the copying.
        // Such entries keep slot -1 and get an empty rectangle.
        if (t == nullptr || t == &atlas)
            continue;
        auto it = std::find(distinct.begin(), distinct.end(), t);
        // Taken before push_back, which may invalidate the iterator. For A, null, A, B the slots
        // become 0, -1, 0, 1.
        slot[size_t(i)] = int(it - distinct.begin());
        if (it == distinct.end())
            distinct.push_back(t);
    }
    std::vector<Rectf> rects(distinct.size());
    if (!distinct.empty() &&
        !BuildTextureAtlas(atlas, maxAtlasSize, int(distinct.size()), distinct.data(), rects.data(), padding,
                           upload ? 0 : Texture2D::kKeepPreviousMask))
        return false;
    for (int i = 0; i < count; ++i)
        outRects[i] = slot[size_t(i)] >= 0 ? rects[size_t(slot[size_t(i)])] : Rectf(0, 0, 0, 0);
    if (upload)
    {
        // Compressed levels were copied block by block and stay as they are. Otherwise the mipmaps
        // are rebuilt from the finished atlas, before the readable flag changes and the atlas is
        // loaded.
        if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
            atlas.RebuildMipMap();
        if (markNoLongerReadable)
            atlas.SetIsReadable(false);
        atlas.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return true;
}
