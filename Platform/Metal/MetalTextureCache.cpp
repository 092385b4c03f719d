/*
 * Turns caller-supplied BGRA pixels into device textures, each wrapped in a counted record that
 * the cache lists. Releasing a record to zero while its cache lives leaves it listed, and the next
 * flush or the cache's last release deletes it through Drop. Records point back at the cache
 * without holding a reference on it, so that pointer is cleared when the cache goes first. The
 * counts are plain ints with no locking, so calls sharing a cache must not overlap between
 * threads.
 */
#include "Platform/Metal/MetalTextureCache.h"
#include <algorithm>
#include <vector>

struct MetalTextureCache
{
    MTLRef<MTLDevice> device;
    int references = 1;
    // Every texture made and not yet dropped by a flush; released ones wait
    // here for it, as the frame may still draw them.
    std::vector<MetalCacheTexture*> textures;
};

struct MetalCacheTexture
{
    MetalTextureCache* cache = nullptr;
    MTLRef<MTLTexture> texture;
    int references = 1;
};

namespace
{
// With counts 0, 1, 0 a flush (releasedOnly true) deletes two records and keeps the held one
// listed; the cache's last release deletes the same two, detaches the held one and leaves the list
// empty.
void Drop(MetalTextureCache* cache, bool releasedOnly)
{
    auto keep = std::remove_if(cache->textures.begin(), cache->textures.end(), [&](MetalCacheTexture* t) {
        if (releasedOnly && t->references > 0)
            return false;
        if (t->references > 0)
        {
            // Still held past the cache's end: the holder keeps the device
            // texture, and its release frees the record alone.
            t->cache = nullptr;
            return true;
        }
        delete t;
        return true;
    });
    // The predicate has already deleted or detached what is cut here, so this only discards bare
    // pointers.
    cache->textures.erase(keep, cache->textures.end());
}
} // namespace

int MetalTextureCacheCreate(const MTLRef<MTLDevice>& device, MetalTextureCache** cache)
{
    if (cache == nullptr)
        return kMetalTextureCacheInvalidArgument;
    *cache = nullptr;
    if (device == nullptr)
        return kMetalTextureCacheNoDevice;
    *cache = new MetalTextureCache;
    (*cache)->device = device;
    return kMetalTextureCacheOK;
}

void MetalTextureCacheRetain(MetalTextureCache* cache)
{
    if (cache != nullptr)
        ++cache->references;
}

void MetalTextureCacheRelease(MetalTextureCache* cache)
{
    if (cache == nullptr || --cache->references > 0)
        return;
    // Must come before the delete: it walks the cache's list and clears the back-pointers that
    // later texture releases test.
    Drop(cache, false);
    delete cache;
}

int MetalTextureCacheCreateTextureFromImage(MetalTextureCache* cache, const uint8_t* pixels, size_t bytesPerRow, int width, int height,
                                            uint32_t pixelFormat, size_t plane, MetalCacheTexture** texture)
{
    if (texture == nullptr)
        return kMetalTextureCacheInvalidArgument;
    *texture = nullptr;
    if (cache == nullptr || pixels == nullptr || plane != 0)
        return kMetalTextureCacheInvalidArgument;
    if (pixelFormat != MTLPixelFormatBGRA8Unorm)
        return kMetalTextureCacheInvalidFormat;
    // A width of 100 needs rows of at least 400 bytes; longer, padded rows pass. Testing width < 1
    // first keeps a negative width from reaching the size_t cast.
    if (width < 1 || height < 1 || width > kMetalTextureCacheMaxSide || height > kMetalTextureCacheMaxSide ||
        bytesPerRow < size_t(width) * 4)
        return kMetalTextureCacheInvalidSize;
    const MTLTextureDescriptor desc =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, uint64_t(width), uint64_t(height), false);
    MTLRef<MTLTexture> made = cache->device->newTextureWithDescriptor(desc);
    made->replaceRegion(MTLRegionMake2D(0, 0, uint64_t(width), uint64_t(height)), 0, pixels, bytesPerRow);
    auto* record = new MetalCacheTexture;
    record->cache = cache;
    record->texture = std::move(made);
    // The list entry is not counted: the record's single reference belongs to the caller.
    cache->textures.push_back(record);
    *texture = record;
    return kMetalTextureCacheOK;
}

void MetalTextureCacheFlush(MetalTextureCache* cache)
{
    if (cache != nullptr)
        Drop(cache, true);
}

// Two textures made and one released still count 2, and 1 after a flush.
int MetalTextureCacheGetLiveTextureCount(const MetalTextureCache* cache) { return cache != nullptr ? int(cache->textures.size()) : 0; }

void MetalCacheTextureRetain(MetalCacheTexture* texture)
{
    if (texture != nullptr)
        ++texture->references;
}

void MetalCacheTextureRelease(MetalCacheTexture* texture)
{
    if (texture == nullptr || --texture->references > 0)
        return;
    // A texture whose cache is gone has nobody to flush it.
    if (texture->cache == nullptr)
        delete texture;
}

MTLTexture* MetalCacheTextureGetTexture(const MetalCacheTexture* texture) { return texture != nullptr ? texture->texture.get() : nullptr; }

// The result points into the record, so it is valid only until the record is deleted.
const MTLRef<MTLTexture>* MetalCacheTextureGetTextureRef(const MetalCacheTexture* texture)
{
    return texture != nullptr ? &texture->texture : nullptr;
}

bool MetalCacheTextureIsFlipped(const MetalCacheTexture*) { return false; }
