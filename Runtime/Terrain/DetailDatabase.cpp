#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Core/StringUtilities.h"

std::string DetailDatabase::Validate() const
{
    if (m_PatchCount < 0 || m_PatchCount > kMaxPatchCount)
        return FormatString("the detail patch count %d is not 0 to %d", m_PatchCount, kMaxPatchCount);
    const uint64_t expected = uint64_t(m_PatchCount) * uint64_t(m_PatchCount);
    if (uint64_t(m_Patches.size()) != expected)
        return FormatString("there are %zu detail patches for %d x %d", m_Patches.size(), m_PatchCount, m_PatchCount);
    if (m_PatchSamples < 0 || m_PatchSamples > kMaxPatchSamples)
        return FormatString("the detail patch resolution %d is not 0 to %d", m_PatchSamples, kMaxPatchSamples);
    const uint64_t cells = uint64_t(m_PatchSamples) * uint64_t(m_PatchSamples);
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        const DetailPatch& patch = m_Patches[i];
        if (uint64_t(patch.numberOfObjects.size()) != uint64_t(patch.layerIndices.size()) * cells)
            return FormatString("detail patch %zu holds %zu counts for %zu layers of %d x %d", i, patch.numberOfObjects.size(),
                                patch.layerIndices.size(), m_PatchSamples, m_PatchSamples);
        for (uint8_t layer : patch.layerIndices)
            if (size_t(layer) >= m_DetailPrototypes.size())
                return FormatString("detail patch %zu names prototype %d of %zu", i, int(layer), m_DetailPrototypes.size());
    }
    return std::string();
}

void DetailDatabase::Clear()
{
    m_Patches.clear();
    m_DetailPrototypes.clear();
    m_PatchCount = 0;
    m_PatchSamples = 8;
    m_RandomRotations.clear();
    m_PreloadTextureAtlasData.clear();
}

void DetailDatabase::ResetGrid(int count, int samples)
{
    if (count < 0 || count > kMaxPatchCount)
        count = 0;
    m_PatchCount = count;
    m_PatchSamples = samples < 0 || samples > kMaxPatchSamples ? 8 : samples;
    m_Patches.assign(size_t(count) * size_t(count), DetailPatch());
}
