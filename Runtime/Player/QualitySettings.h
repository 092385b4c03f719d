#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/GameManager.h"

// One graphics quality level.
struct QualitySetting
{
    std::string name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    int32_t blendWeights = 1;
    // Number of top mip levels skipped.
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template<class T> void Transfer(T& transfer);
};

// The six levels a new project starts with, lowest first.
std::vector<QualitySetting> MakeDefaultQualityLevels();
// Brings every value of the level into its valid range.
void ClampQualitySetting(QualitySetting& level);

// The project's graphics quality levels and the index of the current one.
class QualitySettings : public GlobalGameManager
{
public:
    TEVLO_CLASS(QualitySettings, GlobalGameManager)
    static constexpr const char* kPreferenceKey = "TevloGraphicsQuality";
    QualitySettings(MemoryLabel label, ObjectCreationMode mode);
    ~QualitySettings() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // Pushes the current level's texture and level-of-detail values into
    // their subsystems; with applyExpensiveChanges, re-creates the screen
    // surface when anti-aliasing or vertical sync differ from the level at
    // previousIndex. Does nothing while there are no levels.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    // Asks the screen manager for its current (or pending) resolution again,
    // so that the surface is made with the level's anti-aliasing and sync.
    void ApplyScreenSettings();

    // The current level; null while there are no levels.
    const QualitySetting* GetCurrentLevel() const;
    float GetCurrentShadowDistance() const;
    int GetCurrentVSyncCount() const;

    int GetCurrentIndex() const { return m_CurrentQuality; }
    void SetCurrentIndexForTests(int index) { m_CurrentQuality = index; }
    std::vector<QualitySetting>& GetLevels() { return m_QualitySettings; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

private:
    int32_t m_CurrentQuality = 0;
    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
};

// The manager in its slot of the manager table; the Ptr form answers null
// when the slot is empty or holds no QualitySettings.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();

// What applying a level asks of the texture and level-of-detail code; a
// missing function is a subsystem that is not there.
struct QualitySettingsHooks
{
    void (*setAnisotropicFilteringMode)(int mode) = nullptr;
    void (*setGlobalMipSkip)(int mipSkip, bool reuploadTextures) = nullptr;
    // Set while a level-of-detail group manager exists.
    void (*setLODSettings)(float lodBias, int maximumLODLevel) = nullptr;
};
void SetQualitySettingsHooks(const QualitySettingsHooks& hooks);
