#pragma once
#include <cstdint>
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Per-texture record found through the texture-id map.
struct MetalTextureRecord
{
    UInt8 freeLink; // first byte: the free list while the slot is free
    UInt8 filter;
    UInt8 wrap;
    UInt8 aniso;
    UInt8 flags; // bit 0 mip maps, bit 1 set from outside
    MTLRef<MTLTexture> texture;
    UInt32 SamplerKey() const { return UInt32(filter) | UInt32(wrap) << 8 | UInt32(aniso) << 16 | UInt32(flags) << 24; }
};

// Records come from blocks of 255 slots with an in-place free list.
class MetalTextureRecordPool
{
public:
    enum { kSlotsPerBlock = 255 };
    MetalTextureRecordPool() = default;
    ~MetalTextureRecordPool();
    MetalTextureRecordPool(const MetalTextureRecordPool&) = delete;
    MetalTextureRecordPool& operator=(const MetalTextureRecordPool&) = delete;

    MetalTextureRecord* Allocate();
    void Free(MetalTextureRecord* record);
    int GetBlockCount() const;

private:
    struct Block
    {
        MetalTextureRecord slots[kSlotsPerBlock];
        Block* next = nullptr;
        UInt8 firstFree = 0;
        UInt8 freeCount = kSlotsPerBlock;
    };
    Block* NewBlock();
    static bool Contains(const Block* b, const MetalTextureRecord* r) { return r >= b->slots && r < b->slots + kSlotsPerBlock; }

    Block* m_First = nullptr;
    Block* m_AllocateFrom = nullptr;
    Block* m_LastFreedInto = nullptr;
};
MetalTextureRecordPool& GetMetalTextureRecordPool();

// One fixed-function texture stage.
struct MetalTextureUnitState
{
    float matrix[16];
    float combinerColor[4];
    int32_t colorCombiner;
    int32_t alphaCombiner;
    UInt8 dimension;
    UInt8 texGen;
    UInt8 identity;
    UInt8 projected;
    UInt8 needsPosition;
    UInt8 needsNormal;
    void Reset();
};

// The Metal form of a texture-combiners handle.
struct MetalTextureCombiners
{
    int32_t count = 0;
    // The first 16 bytes of each 56-byte stage description: texture name,
    // matrix name, colour word, alpha word.
    struct Stage
    {
        int32_t textureName;
        int32_t matrixName;
        UInt32 colorCombiner;
        UInt32 alphaCombiner;
    };
    Stage stages[8];
    UInt32 texGenOverrides = 0xFFFFFFFFu; // 4 bits per stage, 15 = none
    // The pass's full stage descriptions (it owns them and outlives the
    // handle): the stage reader resolves textures and colours from them.
    const TextureCombinerDesc* descs = nullptr;
};

// Pixel formats by texture format, and the format the data is converted to
// before upload. Formats outside the table give the invalid pixel format.
MTLPixelFormat GetMetalTextureFormat(int32_t textureFormat, bool srgb, int32_t& outUploadFormat);
// Pixel formats of render textures and depth surfaces.
MTLPixelFormat GetMetalRenderTextureFormat(int32_t renderTextureFormat, bool srgb);
// The texture format a read-back of a pixel format gives.
int32_t GetTextureFormatForMetalReadback(MTLPixelFormat format);

// Texture-id map entries of the Metal device.
void MetalSetTextureForID(TextureID id, const MTLRef<MTLTexture>& texture, bool external);
void MetalReleaseTextureForID(TextureID id);
// The shared 4 x 4 default texture for an id (bilinear, clamp, no mips).
void MetalInstallDefaultTexture(TextureID id);
void MetalSetPlaceholderTexture(TextureID id);
// A pool record holding a texture, not entered into the id map (the record
// a caller registers with RegisterNativeTexture).
MetalTextureRecord* MetalCreateTextureRecord(const MTLRef<MTLTexture>& texture);
