/*
 * Stores the quality levels and pushes the chosen one to the installed hooks and the screen.
 * CheckConsistency repairs the list and the index, while AwakeFromLoad takes the index from the
 * preference store and applies the cheap part of the level. ApplySettings reads the level through
 * GetCurrentLevel, which clamps the index again and answers null without levels. Changes of
 * anti-aliasing and vertical sync go through ScreenManager, because they need the surface made
 * again.
 */
#include "Runtime/Player/QualitySettings.h"
#include <algorithm>
#include <type_traits>
#include "Platform/Host/Preferences.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr uint32_t kSimpleEditorMask = 0x800;
QualitySettingsHooks g_Hooks;

// Sample counts the surface can be made with.
int ClampAntiAliasing(int samples)
{
    // Rounds down to a supported count: 3 gives 2, 6 gives 4 and 16 gives 8. Counts of 1, 0 and
    // below all end as 0.
    if (samples <= 1)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}

// 1, 2 or 4: there is no three-way split or three-bone skinning.
int ClampToOneTwoOrFour(int value)
{
    // The clamp comes first, so 0 gives 1 and 9 gives 4; that leaves 3 as the only value to lower,
    // to 2.
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}
}

void SetQualitySettingsHooks(const QualitySettingsHooks& hooks)
{
    // Replaces the whole set and applies nothing: a newly set hook first sees a level at the next
    // ApplySettings.
    g_Hooks = hooks;
}

template<class T>
void QualitySetting::Transfer(T& transfer)
{
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(2);
    // The sequence of these calls is the binary layout, so moving or inserting a field changes how
    // stored levels are read.
    transfer.Transfer(name, "name", kSimpleEditorMask);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kSimpleEditorMask);
    transfer.Transfer(shadows, "shadows", kSimpleEditorMask);
    transfer.Transfer(shadowResolution, "shadowResolution", kSimpleEditorMask);
    transfer.Transfer(shadowProjection, "shadowProjection", kSimpleEditorMask);
    transfer.Transfer(shadowCascades, "shadowCascades", kSimpleEditorMask);
    transfer.Transfer(shadowDistance, "shadowDistance", kSimpleEditorMask);
    transfer.Transfer(blendWeights, "blendWeights", kSimpleEditorMask);
    transfer.Transfer(textureQuality, "textureQuality", kSimpleEditorMask);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kSimpleEditorMask);
    transfer.Transfer(antiAliasing, "antiAliasing", kSimpleEditorMask);
    transfer.Transfer(softParticles, "softParticles", kSimpleEditorMask);
    transfer.Transfer(softVegetation, "softVegetation", kSimpleEditorMask | 0x1);
    // The two flags above can leave the stream off an alignment boundary; this restores it before
    // vSyncCount. The call at the end does the same for whatever follows the level.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kSimpleEditorMask);
    transfer.Transfer(lodBias, "lodBias", kSimpleEditorMask);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kSimpleEditorMask);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kSimpleEditorMask);
    transfer.Align();
}

std::vector<QualitySetting> MakeDefaultQualityLevels()
{
    // Index 0 is left entirely at the struct's own defaults, as is any field not assigned below,
    // so changing those defaults changes these levels too.
    std::vector<QualitySetting> levels(6);

    levels[1].name = "Fast";
    levels[1].shadowDistance = 20.0f;
    levels[1].blendWeights = 2;
    levels[1].textureQuality = 0;
    levels[1].lodBias = 0.4f;
    levels[1].particleRaycastBudget = 16;

    levels[2].name = "Simple";
    levels[2].pixelLightCount = 1;
    levels[2].shadows = 1;
    levels[2].shadowDistance = 20.0f;
    levels[2].blendWeights = 2;
    levels[2].textureQuality = 0;
    levels[2].anisotropicTextures = 1;
    levels[2].lodBias = 0.7f;
    levels[2].particleRaycastBudget = 64;

    levels[3].name = "Good";
    levels[3].pixelLightCount = 2;
    levels[3].shadows = 2;
    levels[3].shadowResolution = 1;
    levels[3].shadowCascades = 2;
    levels[3].shadowDistance = 40.0f;
    levels[3].blendWeights = 2;
    levels[3].textureQuality = 0;
    levels[3].anisotropicTextures = 1;
    levels[3].vSyncCount = 1;
    levels[3].softVegetation = true;
    levels[3].lodBias = 1.0f;
    levels[3].particleRaycastBudget = 256;

    // The top two levels share these values; only the light count is derived, 3 for index 4 and 4
    // for index 5.
    for (int i : {4, 5})
    {
        QualitySetting& level = levels[size_t(i)];
        level.pixelLightCount = i - 1;
        level.shadows = 2;
        level.shadowResolution = 2;
        level.blendWeights = 4;
        level.textureQuality = 0;
        level.anisotropicTextures = 2;
        level.antiAliasing = 2;
        level.vSyncCount = 1;
        level.softParticles = true;
        level.softVegetation = true;
    }
    levels[4].name = "Beautiful";
    levels[4].shadowCascades = 2;
    levels[4].shadowDistance = 70.0f;
    levels[4].lodBias = 1.5f;
    levels[4].particleRaycastBudget = 1024;

    levels[5].name = "Fantastic";
    levels[5].shadowCascades = 4;
    levels[5].shadowDistance = 150.0f;
    levels[5].lodBias = 2.0f;
    levels[5].particleRaycastBudget = 4096;
    return levels;
}

// Works in place and leaves values already in range alone, so running it again on the same level
// changes nothing further.
void ClampQualitySetting(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampToOneTwoOrFour(level.shadowCascades);
    // Written so that NaN also ends at 0.
    level.shadowDistance = level.shadowDistance > 0.0f ? level.shadowDistance : 0.0f;
    level.blendWeights = ClampToOneTwoOrFour(level.blendWeights);
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
    level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    level.lodBias = level.lodBias > 0.0f ? level.lodBias : 0.0f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

QualitySettings::~QualitySettings() = default;

template<class T>
void QualitySettings::TransferFields(T& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The levels hold no object references.
    if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
        return;
    else
    {
        if constexpr (std::is_same_v<T, TypeTreeTransfer>)
            transfer.SetVersion(5);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kSimpleEditorMask);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kSimpleEditorMask);
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(QualitySettings);

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_QualitySettings = MakeDefaultQualityLevels();
    // Index 3 is the level named Good in the defaults just assigned.
    m_CurrentQuality = 3;
}

void QualitySettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // Refilled before the index is clamped: with an empty list the upper bound would be -1, below
    // the lower one, which std::clamp doesn't allow.
    if (m_QualitySettings.empty())
        m_QualitySettings = MakeDefaultQualityLevels();
    for (QualitySetting& level : m_QualitySettings)
        ClampQualitySetting(level);
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, int(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    // The serialised index is passed as the fallback. A stored value may not fit the present list:
    // with six levels, 9 becomes 5 and -2 becomes 0.
    int saved = GetPreferenceStore().GetInt(kPreferenceKey, m_CurrentQuality);
    // Without levels there is no last level: index 0 stays the safe answer.
    int last = std::max(int(m_QualitySettings.size()) - 1, 0);
    m_CurrentQuality = saved >= 0 ? std::min(saved, last) : 0;
    ApplySettings(-1, false);
}

const QualitySetting* QualitySettings::GetCurrentLevel() const
{
    if (m_QualitySettings.empty())
        return nullptr;
    // Clamped on each read, so an index left over from a longer list gives the last level instead
    // of reading past the end. The returned pointer refers into the vector and is invalid once the
    // list is reassigned or resized.
    size_t index = size_t(std::clamp(m_CurrentQuality, 0, int(m_QualitySettings.size()) - 1));
    return &m_QualitySettings[index];
}

float QualitySettings::GetCurrentShadowDistance() const
{
    const QualitySetting* level = GetCurrentLevel();
    return level != nullptr ? level->shadowDistance : 0.0f;
}

int QualitySettings::GetCurrentVSyncCount() const
{
    const QualitySetting* level = GetCurrentLevel();
    return level != nullptr ? level->vSyncCount : 0;
}

// Hands the current level to the hooks. m_CurrentQuality must already hold the new index;
// previousIndex serves only to tell whether the surface has to change.
void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting* level = GetCurrentLevel();
    if (level == nullptr)
        return;
    if (g_Hooks.setAnisotropicFilteringMode != nullptr)
        g_Hooks.setAnisotropicFilteringMode(level->anisotropicTextures);
    if (g_Hooks.setGlobalMipSkip != nullptr)
        g_Hooks.setGlobalMipSkip(level->textureQuality, true);
    // The larger limit wins: a level's 0 with 2 stripped gives 2.
    if (g_Hooks.setLODSettings != nullptr)
        // Levels the build stripped cannot be shown.
        g_Hooks.setLODSettings(level->lodBias, std::max(level->maximumLODLevel, m_StrippedMaximumLODLevel));
    if (!applyExpensiveChanges)
        return;
    // An index out of range, such as -1, counts as no previous level and forces the screen update.
    // Between default levels 4 and 5 the screen is left alone, as both have antiAliasing 2 and
    // vSyncCount 1.
    bool hasPrevious = previousIndex >= 0 && size_t(previousIndex) < m_QualitySettings.size();
    const QualitySetting* previous = hasPrevious ? &m_QualitySettings[size_t(previousIndex)] : nullptr;
    if (previous == nullptr || previous->antiAliasing != level->antiAliasing || previous->vSyncCount != level->vSyncCount)
        ApplyScreenSettings();
}

void QualitySettings::ApplyScreenSettings()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // The same resolution again: the surface is re-created with the level's
    // anti-aliasing and vertical sync. A pending request keeps its values.
    int width = screen->GetRequestedWidth();
    int height = screen->GetRequestedHeight();
    int fullscreen = screen->GetRequestedFullscreen();
    int refreshRate = screen->GetRequestedRefreshRate();
    // Each value falls back separately: a pending width of 1280 with -1 elsewhere is combined with
    // the current height, mode and refresh rate.
    screen->RequestResolution(width != -1 ? width : screen->GetWidth(), height != -1 ? height : screen->GetHeight(),
        fullscreen != -1 ? fullscreen : int(screen->IsFullscreen()),
        refreshRate != -1 ? refreshRate : screen->GetCurrentResolution().refreshRate);
}

// For callers that know the manager exists: the null that GetQualitySettingsPtr can answer is not
// checked here.
QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsPtr();
}

QualitySettings* GetQualitySettingsPtr()
{
    // A build that did not register the player's classes holds a stand-in
    // with the same class ID here.
    return dynamic_cast<QualitySettings*>(GetManagerTable().GetManagerIfExists(kQualitySettingsSlot));
}
