/*
 * Fills a data folder with small generated textures whose texels can be recomputed from their
 * coordinates, and adds lightmap settings and light probe groups to scene files. The texel
 * functions are pure functions of x and y, so the expected colour at a point can be had without
 * reading the texture back. Uncompressed textures go through one routine that calls a generator
 * for each texel, while the ETC2 one is encoded in 4 x 4 blocks from the same checker. The
 * routines that add an object return null when it can't be created as the expected class.
 */
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include <cstring>
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/LightProbeGroup.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
constexpr int kCell = 8;
const uint8_t kCheckerA[4] = {230, 60, 40, 255};
const uint8_t kCheckerB[4] = {30, 90, 200, 255};

// Creates a throwaway object by class ID and checks its actual type, so the answer is known before
// anything is added to the builder.
bool TextureClassRegistered()
{
    Object* probe = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const bool registered = dynamic_cast<Texture2D*>(probe) != nullptr;
    Object::DestroyImmediate(probe);
    return registered;
}
} // namespace

void GetCheckerTexel(int x, int y, uint8_t out[4])
{
    // Texel (7, 0) is in cell (0, 0), an even sum, and takes kCheckerA; (8, 0) is in cell (1, 0)
    // and takes kCheckerB.
    std::memcpy(out, ((x / kCell + y / kCell) % 2) == 0 ? kCheckerA : kCheckerB, 4);
}

void GetGradientTexel(int x, int y, uint8_t out[4])
{
    // 63 is the last index of a 64-texel side, so 0 gives 0, 32 gives 129 and 63 gives 255. Larger
    // coordinates wrap in the byte.
    out[0] = uint8_t(x * 255 / 63);
    out[1] = uint8_t(y * 255 / 63);
    out[2] = 128;
    out[3] = 255;
}

void EncodeFlatETC2Block(const uint8_t rgb[3], uint8_t out[8])
{
    // Individual mode: both sub-blocks carry the colour's top four bits,
    // table 0, and every pixel index 0 (modifier +2).
    const uint8_t r = rgb[0] >> 4, g = rgb[1] >> 4, b = rgb[2] >> 4;
    // The high nibble is the first sub-block's colour, the low nibble the second's. A decoder
    // repeats the nibble to get eight bits: red 230 is stored as 0xEE, read as 238, and the
    // modifier makes it 240.
    out[0] = uint8_t(r << 4 | r);
    out[1] = uint8_t(g << 4 | g);
    out[2] = uint8_t(b << 4 | b);
    out[3] = 0; // tables 0 and 0, individual, no flip
    out[4] = out[5] = out[6] = out[7] = 0;
}

Texture2D* AddGeneratedTexture(DataFolderBuilder& builder, const std::string& fileName, const char* name, int width, int height,
                               int format, bool mipmap, const std::function<void(uint8_t* texel, int x, int y)>& generate)
{
    auto* texture = dynamic_cast<Texture2D*>(builder.CreateObject(fileName, Texture2D::kClassID));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetName(name);
    if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, 0))
        return nullptr;
    const int bpp = GetBytesFromTextureFormat(format);
    uint8_t* texel = texture->GetRawImageData();
    // Rows are written tightly packed from y = 0, so the format must have a whole number of bytes
    // per texel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, texel += bpp)
            generate(texel, x, y);
    // The smaller levels are computed from the base level, which must be filled first.
    if (mipmap)
        texture->RebuildMipMap();
    return texture;
}

void AddDefaultTextureData(DataFolderBuilder& builder)
{
    if (!TextureClassRegistered())
        return;
    AddGeneratedTexture(builder, kDefaultTextureFileName, "Checker", 64, 64, kTexFormatRGBA32, false,
                        [](uint8_t* t, int x, int y) { GetCheckerTexel(x, y, t); });
    AddGeneratedTexture(builder, kDefaultTextureFileName, "Gradient", 64, 64, kTexFormatRGBA32, false,
                        [](uint8_t* t, int x, int y) { GetGradientTexel(x, y, t); });
    // With 256 texels, x covers each byte value once. The format holds one byte per texel, so the
    // generator may write t[0] only.
    AddGeneratedTexture(builder, kDefaultTextureFileName, "Alpha Ramp", 256, 1, kTexFormatAlpha8, false,
                        [](uint8_t* t, int x, int) { t[0] = uint8_t(x); });

    // Compressed blocks are written block by block, not texel by texel.
    auto* etc = dynamic_cast<Texture2D*>(builder.CreateObject(kDefaultTextureFileName, Texture2D::kClassID));
    if (etc == nullptr)
        return;
    etc->Reset();
    etc->SetName("ETC2 Checker");
    constexpr int kSize = 32;
    if (!etc->InitTexture(kSize, kSize, kTexFormatETC2_RGB, 0, 1, 0))
        return;
    uint8_t* block = etc->GetRawImageData();
    for (int by = 0; by < kSize / 4; ++by)
        for (int bx = 0; bx < kSize / 4; ++bx, block += 8)
        {
            uint8_t texel[4];
            // A checker cell is 8 texels wide and a block 4, so no block straddles two cells and
            // its corner texel stands for all 16.
            GetCheckerTexel(bx * 4, by * 4, texel);
            EncodeFlatETC2Block(texel, block);
        }
}

LightmapSettings* AddLightmapSettings(DataFolderBuilder& builder, const std::string& sceneFile, const std::vector<Texture2D*>& lightmaps,
                                      int lightmapsMode)
{
    LightmapSettings* settings = dynamic_cast<LightmapSettings*>(builder.CreateObject(sceneFile, LightmapSettings::kClassID));
    if (settings == nullptr)
        return nullptr;
    settings->Reset();
    std::vector<LightmapData> data(lightmaps.size());
    // List order is kept: entry i of the settings refers to lightmaps[i].
    for (size_t i = 0; i < lightmaps.size(); ++i)
        data[i].m_Lightmap = PPtr<Texture2D>(lightmaps[i]);
    settings->SetLightmaps(data);
    settings->SetLightmapsMode(lightmapsMode);
    return settings;
}

LightProbeGroup* AddLightProbeGroup(DataFolderBuilder& builder, Transform& owner)
{
    std::string file;
    int32_t local = 0;
    // The owner must already have a place in the builder; the group is created in that same file,
    // and without one nothing is created.
    if (!builder.GetLocation(owner.GetInstanceID(), file, local))
        return nullptr;
    LightProbeGroup* group = dynamic_cast<LightProbeGroup*>(builder.CreateObject(file, LightProbeGroup::kClassID));
    if (group == nullptr)
        return nullptr;
    group->Reset();
    owner.GetGameObject().AppendComponentNoNotify(*group);
    return group;
}
