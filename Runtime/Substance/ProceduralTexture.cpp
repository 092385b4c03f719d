/*
 * Puts one output of a procedural material on the device and remembers what the device holds.
 * AwakeFromLoad starts with baked pixels or a placeholder, and UploadGeneratedData later replaces
 * either one. All three uploads pass through UploadPixels, which raises the device flag that
 * UnloadFromGfxDevice checks before deleting. The size, mip count and format of the last real
 * upload are kept, so that the next generated one can tell whether the device texture must be made
 * anew. A clone takes its source's place in the material on its first generated upload.
 */
#include "Runtime/Substance/ProceduralTexture.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// Settings 0 and 2 give the compressed formats with and without alpha; 1, 3 and any other number
// give RGBA32.
int GetProceduralTextureFormat(int format)
{
    if (format == 0)
        return kTexFormatPVRTC_RGBA4;
    if (format == 2)
        return kTexFormatPVRTC_RGB4;
    return kTexFormatRGBA32;
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

// Must be entered with the object-creation lock held: the lookup relies on it, and the lock is
// released and taken again around the system call.
ProceduralTexture::~ProceduralTexture()
{
    ProceduralMaterial* material = m_Material;
    // The direct pointer is null until SetSubstanceMaterial runs, or after
    // ForgetSubstanceMaterial. The serialized reference then still identifies the material, and
    // the class check guards the cast.
    if (material == nullptr)
    {
        Object* found = Object::FindObjectByInstanceIDLocked(m_SubstanceMaterial.GetInstanceID());
        if (found != nullptr && found->IsDerivedFromClassID(ProceduralMaterial::kClassID))
            material = static_cast<ProceduralMaterial*>(found);
    }
    // The system may wait for its generation thread, which must never wait
    // for the object-creation lock in turn.
    if (material != nullptr)
        if (SubstanceSystem* system = GetSubstanceSystem())
        {
            Object::UnlockObjectCreation();
            system->RemoveMaterial(material);
            Object::LockObjectCreation();
        }
    // The material no longer lists a destroyed output.
    if (material != nullptr)
        material->ForgetOutput(this);
    UnloadFromGfxDevice(false);
}

// The first material wins: later calls change nothing until ForgetSubstanceMaterial clears the
// pointer.
void ProceduralTexture::SetSubstanceMaterial(ProceduralMaterial* material)
{
    if (m_Material == nullptr)
        m_Material = material;
}

// Runs on the loading thread and again in AwakeFromLoad. Repeating it is harmless, since a
// lightmap format of 3 becomes 4 and then stays 4.
void ProceduralTexture::ComputeTextureFormat()
{
    m_TextureFormat = GetProceduralTextureFormat(m_Format);
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
}

void ProceduralTexture::AwakeFromLoad(int awakeMode)
{
    Texture::AwakeFromLoad(awakeMode);
    if ((awakeMode & 2) == 0)
        (void)InstanceIDToObject(m_SubstanceMaterial.GetInstanceID());
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Baked pixels replace only an empty or placeholder texture, so awakening again does not
        // overwrite generated pixels.
        if (m_UploadState == kUploadNothing || m_UploadState == kUploadPlaceholder)
            UploadBakedData();
    }
    else if (m_UploadState == kUploadNothing)
        UploadPlaceholder();
    ComputeTextureFormat();
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    // Without the flag there is no device texture to delete, so calling this twice in a row is
    // harmless.
    if ((m_TextureFlags & kFlagDeviceTexture) == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    // The state returns to nothing, which lets AwakeFromLoad upload again. The remembered size and
    // format stay; ResetUploadDescription clears those.
    m_TextureFlags &= ~kFlagDeviceTexture;
    m_UploadState = kUploadNothing;
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    // UploadBakedData drops the bytes once they are uploaded but keeps their description. A
    // nonzero width with no bytes therefore means that the pixels have to come from disk again.
    if (m_BakedData.empty())
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->ReloadFromDisk(this);
        return;
    }
    UploadBakedData();
}

void ProceduralTexture::UploadPixels(const uint8_t* pixels, uint64_t size, int width, int height, int format, int mipCount,
                                     uint32_t options, int skip, int colorSpace)
{
    if (!IsGfxDevice())
        return;
    EnsureTextureID();
    // The device call takes a 32-bit byte count, so a larger size is capped at INT32_MAX.
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, pixels, int32_t(std::min<uint64_t>(size, INT32_MAX)), width, height, format,
                                   mipCount, options, skip, m_LightmapFormat, colorSpace);
    m_TextureFlags |= kFlagDeviceTexture;
}

void ProceduralTexture::UploadGeneratedData(SubstanceOutputData& data)
{
    // A count of 0 asks for the full chain, so a 256 x 128 output gets 9 levels. The cap of 255
    // keeps the number within the 8-bit field.
    if (data.mipCount == 0)
        data.mipCount = uint8_t(std::min(CalculateMipMapCount3(data.width, data.height, 1), 255));
    const int width = data.width, height = data.height, mipCount = data.mipCount;
    uint32_t options = 0;
    // Any change of description deletes the old device texture and uploads with option 1. Going
    // from 256 x 256 to 512 x 512 does so; a second 512 x 512 result with the same mips and format
    // passes 0 and reuses the texture.
    if (width != m_UploadedWidth || height != m_UploadedHeight || mipCount != m_UploadedMipCount || m_TextureFormat != m_UploadedFormat)
    {
        UnloadFromGfxDevice(false);
        options = 1;
    }
    // The size can be the overflow value, which must reach neither the upload nor the copy below.
    // The mip skip is limited so that one level remains: with 3 levels and a global skip of 5, it
    // becomes 2.
    const uint64_t size = CalculateMipLevelsSize(width, height, m_TextureFormat, mipCount);
    const int colorSpace = GetDeviceColorSpace();
    // An entry the kit did not fill has no pixels: nothing to give the device.
    if (data.pixels != nullptr && size != kImageSizeOverflow && width > 0 && height > 0)
        UploadPixels(data.pixels, size, width, height, m_TextureFormat, mipCount, options,
                     std::min(GetGlobalMipSkip(), mipCount - 1), colorSpace);
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mipCount;
    m_UploadedFormat = m_TextureFormat;
    // Kept pixels are copied, because the output data belongs to the generation. Only the two
    // 32-bit formats qualify, and the description is rewritten along with the bytes so that the
    // two always agree.
    if (m_Material != nullptr && (m_Material->GetSubstanceFlags() & kSubstanceKeepGeneratedPixels) != 0 &&
        (m_TextureFormat == kTexFormatRGBA32 || m_TextureFormat == kTexFormatARGB32) && data.pixels != nullptr &&
        size != kImageSizeOverflow)
    {
        m_BakedData.assign(data.pixels, data.pixels + size);
        m_BakedParameters.width = width;
        m_BakedParameters.height = height;
        m_BakedParameters.mipLevels = mipCount;
        m_BakedParameters.textureFormat = m_TextureFormat;
    }
    if ((m_TextureFlags & kFlagRebindMaterial) != 0)
        RebindMaterialTextures();
    if (IsGfxDevice())
        ApplySettingsToDevice(m_TextureSettings, m_TexID, kTexDim2D, mipCount != 1, colorSpace);
    m_UploadState = kUploadGenerated;
}

void ProceduralTexture::UploadBakedData()
{
    UnloadFromGfxDevice(false);
    const int colorSpace = GetDeviceColorSpace();
    UploadPixels(m_BakedData.data(), m_BakedData.size(), m_BakedParameters.width, m_BakedParameters.height,
                 m_BakedParameters.textureFormat, m_BakedParameters.mipLevels, 1, 0, colorSpace);
    m_UploadState = kUploadBaked;
    if (IsGfxDevice())
        ApplySettingsToDevice(m_TextureSettings, m_TexID, kTexDim2D, m_BakedParameters.mipLevels != 1, colorSpace);
    // Recording the baked description lets a generated result of the same size, mips and format
    // reuse this device texture.
    m_UploadedWidth = m_BakedParameters.width;
    m_UploadedHeight = m_BakedParameters.height;
    m_UploadedMipCount = m_BakedParameters.mipLevels;
    m_UploadedFormat = m_BakedParameters.textureFormat;
    m_BakedData.clear();
}

// The uploaded size is left untouched, so an output that has shown only the placeholder still
// reports width 0, the sign that no real pixels were uploaded.
void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};
    UploadPixels(kPlaceholder, 4, 1, 1, kTexFormatARGB32, 1, 1, 0, 0);
    m_UploadState = kUploadPlaceholder;
    if (IsGfxDevice())
        ApplySettingsToDevice(m_TextureSettings, m_TexID, kTexDim2D, false, 0);
}

// With width 0 remembered, the next generated upload of any real size counts as changed and makes
// a new device texture.
void ProceduralTexture::ResetUploadDescription()
{
    m_UploadedWidth = 0;
    m_UploadedHeight = 0;
    m_UploadedMipCount = 0;
    m_UploadedFormat = kProceduralNoTextureFormat;
}

ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* material)
{
    Object* made = Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    auto* clone = dynamic_cast<ProceduralTexture*>(made);
    if (clone == nullptr)
        return nullptr;
    clone->Reset();
    // Awakening comes before the fields are copied, so the format it computes from the default
    // setting is replaced by the source's below. Baked pixels are not copied.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstanceMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    clone->m_Material = material;
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_AlphaSourceUID = m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    clone->m_Mipmaps = m_Mipmaps;
    clone->m_Format = m_Format;
    clone->m_TextureFormat = m_TextureFormat.load();
    // The clone remembers the source's device ID, since the material's properties may still show
    // that texture. RebindMaterialTextures searches for it later.
    clone->m_SourceTextureID = m_TexID;
    clone->SetName(GetName());
    clone->m_TextureFlags |= kFlagRebindMaterial;
    clone->SetUsageMode(GetUsageMode());
    clone->SetStoredColorSpace(GetStoredColorSpace());
    return clone;
}

void ProceduralTexture::RebindMaterialTextures()
{
    // A source that never reached the device has no ID, which every empty
    // property also shows: nothing to move then.
    if (m_Material != nullptr && m_SourceTextureID != 0)
    {
        // Matching names are collected first, because SetTexture may change the property sheet
        // that the loop is walking.
        std::vector<int32_t> names;
        if (const Prismcode::PropertySheet* sheet = m_Material->GetProperties())
            for (const auto& entry : sheet->GetTexEnvs())
                if (entry.second.texEnv != nullptr && entry.second.texEnv->GetAssignedTextureID() == m_SourceTextureID)
                    names.push_back(entry.first);
        for (int32_t name : names)
            m_Material->SetTexture(name, this);
    }
    // Cleared even when nothing matched, so the search is made once per clone.
    m_TextureFlags &= ~kFlagRebindMaterial;
}

template<class TransferFunction>
void ProceduralTexture::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // Remapping only needs the object references, so the plain values and baked bytes are skipped.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        if (uint32_t(m_Format) > 3)
            m_Format = 0;
        return;
    }
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    // The unsigned comparison also catches negative values: -1 becomes 4294967295 and is reset to
    // 0.
    if (uint32_t(m_Format) > 3)
        m_Format = 0;
    TransferSettings(transfer);
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        // Baked bytes that do not match their description are not shown. A
        // description is sized only when its sides and its mip levels (at
        // most the full chain) are in range.
        const TextureParameters& baked = m_BakedParameters;
        const bool sidesInRange = baked.width > 0 && baked.height > 0 && baked.width <= 65535 && baked.height <= 65535;
        const bool describable = sidesInRange && baked.mipLevels > 0 && baked.mipLevels <= CalculateMipMapCount3(baked.width, baked.height, 1);
        const uint64_t expected = describable ? CalculateMipLevelsSize(baked.width, baked.height, baked.textureFormat, baked.mipLevels)
                                              : kImageSizeOverflow;
        // A 4 x 4 RGBA32 image with one level must have exactly 64 bytes; 60 would be rejected. A
        // nonzero width with an unusable height or mip count is compared with the overflow value
        // and fails too.
        if (transfer.GetCachedReader().IsOutOfBounds() || (baked.width != 0 && expected != m_BakedData.size()) || baked.width < 0 ||
            baked.height > 65535 || baked.width > 65535)
        {
            // Bytes and description are dropped together, so width 0 sends AwakeFromLoad to the
            // placeholder and makes UploadToGfxDevice return early.
            m_BakedData.clear();
            m_BakedParameters = TextureParameters();
        }
    }
}

TEVLO_IMPLEMENT_TRANSFERS(ProceduralTexture);
