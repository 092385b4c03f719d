/*
 * Keeps the scene's lightmap list and a flat table of texture ids built from it, which render code
 * reads by index and column. AwakeFromLoad, SetLightmaps and AppendLightmaps change or receive the
 * list and then call RebuildLightmapTextureIDs, so the table follows the list. The table is never
 * transferred; only the list, the light-probe reference and the mode fields are.
 */
#include "Runtime/Textures/LightmapSettings.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include <type_traits>
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

template<class TransferFunction>
void LightProbesReference::Transfer(TransferFunction& transfer)
{
    // The id travels through a local, and the field takes the result only when
    // TransferStoresReference agrees, so other passes leave the reference as it was.
    int32_t id = instanceID;
    transfer.TransferPPtrID(id);
    if (TransferStoresReference(transfer))
        instanceID = id;
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

LightmapSettings::~LightmapSettings() { FreeTextureIDs(); }

void LightmapSettings::FreeTextureIDs()
{
    // Pointer and count are cleared together, so a second call frees nothing and
    // GetLightmapTextureID answers 0 until the next rebuild.
    if (m_LightmapTextureIDs != nullptr)
        TEVLO_FREE(kMemTexture, m_LightmapTextureIDs);
    m_LightmapTextureIDs = nullptr;
    m_LightmapCount = 0;
}

void LightmapSettings::AwakeFromLoad(int awakeMode)
{
    LevelGameManager::AwakeFromLoad(awakeMode);
    RebuildLightmapTextureIDs();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTextureIDs();
}

void LightmapSettings::RebuildLightmapTextureIDs()
{
    // The old table goes first, so both early returns below leave an empty table instead of ids of
    // a former list.
    FreeTextureIDs();
    const size_t count = m_Lightmaps.size();
    if (count == 0)
        return;
    // One row of three ids per lightmap. Two lightmaps take six entries, and the second one's
    // indirect texture sits at 1 * 3 + 1 = 4.
    const size_t bytes = count * kColumns * sizeof(TextureID);
    m_LightmapTextureIDs = static_cast<TextureID*>(
        AllocateWithLabel(bytes, alignof(TextureID), kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // The allocation may fail without aborting; the count then stays 0 and lookups answer 0.
    if (m_LightmapTextureIDs == nullptr)
        return;
    // A reference that resolves to no texture is skipped in the loop, so its entry must already be
    // 0.
    std::memset(m_LightmapTextureIDs, 0, bytes);
    for (size_t i = 0; i < count; ++i)
    {
        const PPtr<Texture2D>* refs[kColumns] = {&m_Lightmaps[i].m_Lightmap, &m_Lightmaps[i].m_IndirectLightmap,
                                                 &m_Lightmaps[i].m_ThirdLightmap};
        for (int c = 0; c < kColumns; ++c)
            if (Texture2D* texture = refs[c]->Get())
                m_LightmapTextureIDs[i * kColumns + size_t(c)] = texture->GetTextureID();
    }
    // Set last, once the rows are filled, because lookups trust this count as their bound.
    m_LightmapCount = int32_t(count);
}

TextureID LightmapSettings::GetLightmapTextureID(int index, int column) const
{
    if (index < 0 || index >= m_LightmapCount || column < 0 || column >= kColumns || m_LightmapTextureIDs == nullptr)
        return 0;
    return m_LightmapTextureIDs[size_t(index) * kColumns + size_t(column)];
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& extra)
{
    const int n = int(std::min<size_t>(m_Lightmaps.size(), size_t(INT32_MAX)));
    const int a = int(std::min<size_t>(extra.size(), size_t(INT32_MAX)));
    int appended = a;
    // The sum is 64-bit so that two large sizes cannot overflow. With 250 lightmaps and 10 extra,
    // 260 reaches 255 and only 254 - 250 = 4 are appended; a total of exactly 254 passes whole.
    if (int64_t(n) + int64_t(a) >= kMaxLightmaps + 1)
    {
        appended = std::max(kMaxLightmaps - n, 0);
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. Objects "
                           "that use lightmaps past that limit won't get proper lightmaps.",
                           a, kMaxLightmaps, appended)
                        .c_str());
    }
    if (appended <= 0)
        return;
    // The front of the extra list goes behind the present entries, so indices already in use keep
    // their lightmaps.
    m_Lightmaps.insert(m_Lightmaps.end(), extra.begin(), extra.begin() + appended);
    RebuildLightmapTextureIDs();
}

Object* LightmapSettings::GetLightProbes() const
{
    if (m_LightProbes.instanceID == 0)
        return nullptr;
    Object* object = InstanceIDToObject(m_LightProbes.instanceID);
    // An id that leads to an object of another class counts as no light probes.
    return object != nullptr && object->IsDerivedFromClassID(LightProbesReference::kClassID) ? object : nullptr;
}

template<class TransferFunction>
void LightmapSettings::TransferFields(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    bool listInImage = false;
    // A compile-time test, because this branch is built only for the binary reader and other
    // transfer types need not offer GetCachedReader.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        CachedReader& reader = transfer.GetCachedReader();
        if (reader.IsInResourceImageMode())
        {
            // A resource image holds no lightmap list the settings could
            // take: its count and offset are passed over and the list kept.
            int32_t count = 0, offset = 0;
            reader.Read(count);
            reader.Read(offset);
            reader.ClearActiveResourceImage();
            listInImage = true;
        }
    }
    if (!listInImage)
        transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(LightmapSettings);

LightmapSettings* GetLightmapSettingsPtr()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kLightmapSettingsSlot);
    // The class is checked before the cast, so a slot holding some other manager yields null.
    return manager != nullptr && manager->IsDerivedFromClassID(LightmapSettings::kClassID) ? static_cast<LightmapSettings*>(manager)
                                                                                           : nullptr;
}
