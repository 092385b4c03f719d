/*
 * Checks how QualitySettings builds, clamps, selects, applies and serializes its levels. The
 * fixture replaces the engine hooks with ones that write into a global record and installs its own
 * preference store, so a test can set a saved level and see which values were pushed out. Most
 * tests call Reset to get the six default levels, change the index or a field, then call
 * ApplySettings or AwakeFromLoad. The last tests write an object to bytes and read it back, whole
 * and cut short.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Platform/Host/FilePreferenceStore.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Player/Tests/SettingsTestUtilities.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The values -100 mark what no hook has written, so a skipped call can be told from one that
// passed 0. Assigning a fresh AppliedValues clears the record before a step.
struct AppliedValues
{
    int anisotropic = -100;
    int mipSkip = -100;
    bool reupload = false;
    float lodBias = -100;
    int maximumLOD = -100;
    int calls = 0;
};
// Global because the hooks are lambdas without captures and have no other place to write to.
AppliedValues g_Applied;

// Each hook adds one to calls, so applying a level with all hooks set counts three.
QualitySettingsHooks RecordingHooks()
{
    QualitySettingsHooks hooks;
    hooks.setAnisotropicFilteringMode = [](int mode) {
        g_Applied.anisotropic = mode;
        ++g_Applied.calls;
    };
    hooks.setGlobalMipSkip = [](int skip, bool reupload) {
        g_Applied.mipSkip = skip;
        g_Applied.reupload = reupload;
        ++g_Applied.calls;
    };
    hooks.setLODSettings = [](float bias, int maximum) {
        g_Applied.lodBias = bias;
        g_Applied.maximumLOD = maximum;
        ++g_Applied.calls;
    };
    return hooks;
}

class QualitySettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        g_Applied = AppliedValues();
        SetQualitySettingsHooks(RecordingHooks());
        // The replaced store is kept, to be put back in TearDown.
        m_Previous = SetPreferenceStore(&m_Preferences);
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, or the global pointer would still refer to
        // its m_Preferences.
        SetPreferenceStore(m_Previous);
        SetQualitySettingsHooks(QualitySettingsHooks());
    }

    FilePreferenceStore m_Preferences{std::string()};
    PreferenceStore* m_Previous = nullptr;
};

// Rows are filled by position. vSyncCount stands before the two bools here, while the serialized
// level has it after them, so do not copy the order from one to the other.
struct ExpectedLevel
{
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
    float shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation;
    float lodBias;
    int maximumLODLevel, particleRaycastBudget;
};
}

TEST_F(QualitySettingsTest, ResetMakesTheSixDefaultLevels)
{
    const ExpectedLevel expected[] = {
        {"Fastest", 0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 0, 4},
        {"Fast", 0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 0, 16},
        {"Simple", 1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 0, 64},
        {"Good", 2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 0, 256},
        {"Beautiful", 3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 0, 1024},
        {"Fantastic", 4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 0, 4096},
    };
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    // A new object has no levels; they come from Reset, CheckConsistency or loaded data.
    EXPECT_TRUE(settings.GetLevels().empty());
    settings.Reset();
    // Index 3 is "Good", whose shadow distance of 40 and sync count of 1 are read through the
    // current-level getters at the end.
    EXPECT_EQ(settings.GetCurrentIndex(), 3);
    ASSERT_EQ(settings.GetLevels().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        const QualitySetting& l = settings.GetLevels()[i];
        const ExpectedLevel& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(l.name, e.name);
        EXPECT_EQ(l.pixelLightCount, e.pixelLightCount);
        EXPECT_EQ(l.shadows, e.shadows);
        EXPECT_EQ(l.shadowResolution, e.shadowResolution);
        EXPECT_EQ(l.shadowProjection, e.shadowProjection);
        EXPECT_EQ(l.shadowCascades, e.shadowCascades);
        EXPECT_EQ(l.shadowDistance, e.shadowDistance);
        EXPECT_EQ(l.blendWeights, e.blendWeights);
        EXPECT_EQ(l.textureQuality, e.textureQuality);
        EXPECT_EQ(l.anisotropicTextures, e.anisotropicTextures);
        EXPECT_EQ(l.antiAliasing, e.antiAliasing);
        EXPECT_EQ(l.vSyncCount, e.vSyncCount);
        EXPECT_EQ(l.softParticles, e.softParticles);
        EXPECT_EQ(l.softVegetation, e.softVegetation);
        EXPECT_EQ(l.lodBias, e.lodBias);
        EXPECT_EQ(l.maximumLODLevel, e.maximumLODLevel);
        EXPECT_EQ(l.particleRaycastBudget, e.particleRaycastBudget);
    }
    EXPECT_EQ(settings.GetCurrentShadowDistance(), 40.0f);
    EXPECT_EQ(settings.GetCurrentVSyncCount(), 1);
}

TEST_F(QualitySettingsTest, EmptyListBecomesTheDefaultsAndTheIndexFits)
{
    for (int current : {9, -2, 5, 0})
    {
        QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
        // The index is set while the list is still empty, yet it is fitted to the six defaults: 9
        // becomes 5, -2 becomes 0, and 5 stays. Fitting it before the list is filled would lose
        // the 5.
        settings.SetCurrentIndexForTests(current);
        settings.CheckConsistency();
        ASSERT_EQ(settings.GetLevels().size(), 6u);
        EXPECT_EQ(settings.GetLevels()[5].name, "Fantastic");
        EXPECT_EQ(settings.GetCurrentIndex(), std::clamp(current, 0, 5)) << current;
    }
}

TEST_F(QualitySettingsTest, LevelValuesAreClamped)
{
    struct Case
    {
        // A pointer to member lets one table cover all the int fields.
        int QualitySetting::*field;
        int stored;
        int expected;
    };
    // Three fields accept only certain steps and round down to the nearest: anti-aliasing 0, 2, 4
    // or 8 (7 gives 4), cascades and blend weights 1, 2 or 4 (3 gives 2). Values below the first
    // step rise to it. The other fields are cut to a range, such as 0 to 10 for textureQuality,
    // except particleRaycastBudget, which keeps even -7.
    const Case cases[] = {
        {&QualitySetting::antiAliasing, 3, 2}, {&QualitySetting::antiAliasing, 5, 4},
        {&QualitySetting::antiAliasing, 9, 8}, {&QualitySetting::antiAliasing, 1, 0},
        {&QualitySetting::antiAliasing, -4, 0}, {&QualitySetting::antiAliasing, 2, 2},
        {&QualitySetting::antiAliasing, 4, 4}, {&QualitySetting::antiAliasing, 7, 4},
        {&QualitySetting::antiAliasing, 8, 8}, {&QualitySetting::antiAliasing, 1 << 30, 8},
        {&QualitySetting::shadowCascades, 3, 2}, {&QualitySetting::shadowCascades, 0, 1},
        {&QualitySetting::shadowCascades, 9, 4}, {&QualitySetting::shadowCascades, 4, 4},
        {&QualitySetting::blendWeights, 3, 2}, {&QualitySetting::blendWeights, -1, 1},
        {&QualitySetting::blendWeights, 5, 4},
        {&QualitySetting::pixelLightCount, -1, 0}, {&QualitySetting::pixelLightCount, 100, 100},
        {&QualitySetting::shadows, 3, 2}, {&QualitySetting::shadows, -1, 0},
        {&QualitySetting::shadowResolution, 4, 3}, {&QualitySetting::shadowProjection, 2, 1},
        {&QualitySetting::textureQuality, 11, 10}, {&QualitySetting::textureQuality, -1, 0},
        {&QualitySetting::anisotropicTextures, 4, 3}, {&QualitySetting::vSyncCount, 3, 2},
        {&QualitySetting::vSyncCount, -1, 0}, {&QualitySetting::maximumLODLevel, 8, 7},
        {&QualitySetting::maximumLODLevel, -1, 0}, {&QualitySetting::particleRaycastBudget, -7, -7},
    };
    for (const Case& c : cases)
    {
        QualitySetting level;
        level.*c.field = c.stored;
        ClampQualitySetting(level);
        EXPECT_EQ(level.*c.field, c.expected) << "stored " << c.stored;
    }

    // NaN compares false with everything, so a plain "less than 0" test would let it through; it
    // has to become 0 like a negative value. EXPECT_EQ would fail for a NaN left in place.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float floats[][2] = {{-1.0f, 0.0f}, {nan, 0.0f}, {0.0f, 0.0f}, {12.5f, 12.5f}};
    for (const auto& f : floats)
    {
        QualitySetting level;
        level.shadowDistance = f[0];
        level.lodBias = f[0];
        ClampQualitySetting(level);
        EXPECT_EQ(level.shadowDistance, f[1]);
        EXPECT_EQ(level.lodBias, f[1]);
    }
}

TEST_F(QualitySettingsTest, SavedPreferenceChoosesTheLevel)
{
    struct Case
    {
        bool hasSaved;
        int saved;
        int expected;
    };
    // A saved index is fitted to the six levels: 7 gives 5 and -1 gives 0. With nothing saved, the
    // index 3 from Reset stays.
    const Case cases[] = {{true, 7, 5}, {true, -1, 0}, {true, 2, 2}, {true, 5, 5}, {false, 0, 3}};
    for (const Case& c : cases)
    {
        // The store is shared by all cases, so the key of the case before must go.
        m_Preferences.DeleteAll();
        if (c.hasSaved)
            m_Preferences.SetInt(QualitySettings::kPreferenceKey, c.saved);
        QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
        settings.Reset();
        // Cleared after Reset, so the values checked below come from AwakeFromLoad.
        g_Applied = AppliedValues();
        settings.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(settings.GetCurrentIndex(), c.expected) << c.saved;
        const QualitySetting& level = settings.GetLevels()[size_t(c.expected)];
        EXPECT_EQ(g_Applied.anisotropic, level.anisotropicTextures);
        EXPECT_EQ(g_Applied.lodBias, level.lodBias);
    }

    // A value of another kind under the key is no saved level.
    m_Preferences.DeleteAll();
    // The text "5" is not converted to a number: the level stays at 3 instead of becoming 5.
    m_Preferences.SetString(QualitySettings::kPreferenceKey, "5");
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.Reset();
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings.GetCurrentIndex(), 3);
}

TEST_F(QualitySettingsTest, WithoutLevelsNothingIsApplied)
{
    // Neither the saved 7 nor the index 4 may survive, since with no levels each would point
    // outside the list; the index becomes 0.
    m_Preferences.SetInt(QualitySettings::kPreferenceKey, 7);
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.SetCurrentIndexForTests(4);
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings.GetCurrentIndex(), 0);
    EXPECT_EQ(g_Applied.calls, 0);
    // Callers must expect null here, while the value getters answer 0 by themselves.
    EXPECT_EQ(settings.GetCurrentLevel(), nullptr);
    EXPECT_EQ(settings.GetCurrentShadowDistance(), 0.0f);
    EXPECT_EQ(settings.GetCurrentVSyncCount(), 0);
    settings.ApplySettings(2, true);
    EXPECT_EQ(g_Applied.calls, 0);
}

TEST_F(QualitySettingsTest, ApplyingPushesTextureAndDetailValues)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.Reset();
    settings.SetCurrentIndexForTests(5);
    // The texture quality of the level is passed on as the number of mips to skip.
    settings.GetLevels()[5].textureQuality = 2;
    settings.SetStrippedMaximumLODLevel(2);
    // The current level is the one applied; the first argument names the level before it, and -1
    // means there was none.
    settings.ApplySettings(-1, false);
    EXPECT_EQ(g_Applied.anisotropic, 2);
    EXPECT_EQ(g_Applied.mipSkip, 2);
    EXPECT_TRUE(g_Applied.reupload);
    EXPECT_EQ(g_Applied.lodBias, 2.0f);
    EXPECT_EQ(g_Applied.maximumLOD, 2);  // the stripped levels cannot be shown

    // The larger of the two limits wins: level 0 with 2 stripped gave 2, and level 5 with 2
    // stripped gives 5.
    settings.GetLevels()[5].maximumLODLevel = 5;
    settings.ApplySettings(-1, false);
    EXPECT_EQ(g_Applied.maximumLOD, 5);

    // Without a level-of-detail manager the rest still applies.
    QualitySettingsHooks hooks = RecordingHooks();
    // An empty hook is skipped, which leaves two calls and maximumLOD at its -100 mark.
    hooks.setLODSettings = nullptr;
    SetQualitySettingsHooks(hooks);
    g_Applied = AppliedValues();
    settings.ApplySettings(-1, false);
    EXPECT_EQ(g_Applied.calls, 2);
    EXPECT_EQ(g_Applied.maximumLOD, -100);
}

TEST_F(QualitySettingsTest, ScreenIsAskedAgainOnlyForChangedSurfaceSettings)
{
    ScopedScreenManager scoped;
    ScreenManager& screen = GetScreenManager();
    screen.SetSize(640, 480);
    // Carries out the size request, so that 640 by 480 is current and nothing is pending when the
    // cases begin.
    screen.HandleResolutionRequests();

    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.Reset();
    settings.SetCurrentIndexForTests(4);
    struct Case
    {
        int previous;
        bool expensive;
        bool requests;
    };
    // 3 differs from 4 in anti-aliasing, 5 matches it, 2 differs in sync too.
    const Case cases[] = {{3, true, true}, {5, true, false}, {2, true, true}, {3, false, false}, {-1, true, true}, {17, true, true}};
    for (const Case& c : cases)
    {
        // Removes the request of the case before, which would otherwise look like one made by this
        // case.
        screen.HandleResolutionRequests();
        settings.ApplySettings(c.previous, c.expensive);
        // A requested width of -1 means that nothing is pending.
        EXPECT_EQ(screen.GetRequestedWidth() != -1, c.requests) << c.previous;
        if (c.requests)
        {
            // The request repeats the current size, mode and refresh rate; only the surface
            // settings are new.
            EXPECT_EQ(screen.GetRequestedWidth(), 640);
            EXPECT_EQ(screen.GetRequestedHeight(), 480);
            EXPECT_EQ(screen.GetRequestedFullscreen(), int(screen.IsFullscreen()));
            EXPECT_EQ(screen.GetRequestedRefreshRate(), screen.GetCurrentResolution().refreshRate);
        }
    }

    // A pending request keeps its values.
    screen.HandleResolutionRequests();
    screen.RequestResolution(800, 600, 1, 30);
    // The change from 3 to 4 would ask for 640 by 480, but the request already waiting must not be
    // overwritten.
    settings.ApplySettings(3, true);
    EXPECT_EQ(screen.GetRequestedWidth(), 800);
    EXPECT_EQ(screen.GetRequestedHeight(), 600);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 30);
    // The screen manager may outlive this test if it existed before, so no request is left behind.
    screen.HandleResolutionRequests();
}

TEST_F(QualitySettingsTest, BytesAndTypeTree)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.Reset();
    // Distinct values in the first record show that each offset below belongs to its own field.
    QualitySetting& custom = settings.GetLevels()[0];
    custom.softParticles = true;
    custom.vSyncCount = 2;
    custom.particleRaycastBudget = 77;
    settings.SetStrippedMaximumLODLevel(1);
    ByteVector bytes;
    WriteObjectToBuffer(settings, bytes, 0);
    // Current index, level count, six records (60 bytes plus the aligned name) and the stripped level.
    ASSERT_EQ(bytes.size(), 444u);
    EXPECT_EQ(ReadInt32At(bytes, 0), 3);
    EXPECT_EQ(ReadInt32At(bytes, 4), 6);
    EXPECT_EQ(ReadInt32At(bytes, 8), 7);  // "Fastest"
    // The 8 bytes are index and count. The name takes 12: a length of 4 bytes, then seven letters
    // padded to 8.
    const size_t record = 8 + 12;  // after the name
    // Nine fields of four bytes come before it, hence 36.
    EXPECT_EQ(ReadInt32At(bytes, record + 36), 0);   // antiAliasing
    EXPECT_EQ(bytes[record + 40], 1);  // softParticles
    EXPECT_EQ(bytes[record + 41], 0);  // softVegetation
    EXPECT_EQ(ReadInt32At(bytes, record + 44), 2);   // vSyncCount after the aligned bools
    EXPECT_EQ(ReadInt32At(bytes, record + 52), 0);   // maximumLODLevel
    EXPECT_EQ(ReadInt32At(bytes, record + 56), 77);  // particleRaycastBudget
    EXPECT_EQ(ReadInt32At(bytes, 440), 1);

    // A new object without levels, so everything checked below was read from the bytes.
    QualitySettings read(kMemBaseObject, kCreateObjectDefault);
    ReadObjectFromBuffer(read, bytes, 0);
    ASSERT_EQ(read.GetLevels().size(), 6u);
    EXPECT_EQ(read.GetLevels()[0].particleRaycastBudget, 77);
    EXPECT_TRUE(read.GetLevels()[0].softParticles);
    EXPECT_EQ(read.GetLevels()[4].name, "Beautiful");
    EXPECT_EQ(read.GetLevels()[5].shadowDistance, 150.0f);
    EXPECT_EQ(read.GetStrippedMaximumLODLevel(), 1);

    TypeTree tree;
    GenerateObjectTypeTree(settings, tree, 0);
    EXPECT_EQ(tree.m_Version, 5);
    // The children are listed in the order in which the bytes are written, so moving a field
    // changes both.
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"m_CurrentQuality", "m_QualitySettings", "m_StrippedMaximumLODLevel"}));
    // Only the low twelve bits are compared; the higher ones may differ without failing the test.
    EXPECT_EQ(FindChild(tree, "m_CurrentQuality")->m_MetaFlag & 0xfff, 0x800u);
    EXPECT_EQ(FindChild(tree, "m_StrippedMaximumLODLevel")->m_MetaFlag & 0xfff, 0u);
    const TypeTree* levels = FindChild(tree, "m_QualitySettings");
    EXPECT_STREQ(levels->m_Type.c_str(), "vector");
    // The element type sits two steps down, under the vector's "Array" and its "data" child.
    const TypeTree* level = FindChild(*FindChild(*levels, "Array"), "data");
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->m_Type.c_str(), "QualitySetting");
    EXPECT_EQ(level->m_Version, 2);
    EXPECT_EQ(ChildNames(*level), (std::vector<std::string>{"name", "pixelLightCount", "shadows", "shadowResolution",
                                      "shadowProjection", "shadowCascades", "shadowDistance", "blendWeights",
                                      "textureQuality", "anisotropicTextures", "antiAliasing", "softParticles",
                                      "softVegetation", "vSyncCount", "lodBias", "maximumLODLevel", "particleRaycastBudget"}));
    for (const TypeTree& field : level->m_Children)
    {
        // softVegetation is the one field expected to differ from the others in these bits.
        uint32_t expected = field.m_Name == "softVegetation" ? 0x801u : 0x800u;
        EXPECT_EQ(field.m_MetaFlag & 0xfff, expected) << field.m_Name.c_str();
    }
}

TEST_F(QualitySettingsTest, TruncatedDataReadsNoGarbageLevels)
{
    QualitySettings source(kMemBaseObject, kCreateObjectDefault);
    source.Reset();
    ByteVector full;
    WriteObjectToBuffer(source, full, 0);
    // Steps of 3 do not line up with the four-byte values, so cuts fall inside values as well as
    // between them. The full length is left out, because each run is expected to log something.
    for (size_t length = 0; length < full.size(); length += 3)
    {
        ByteVector bytes(full.begin(), full.begin() + std::ptrdiff_t(length));
        LogCapture log;
        QualitySettings read(kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(read, bytes, 0);
        // Consistency comes before AwakeFromLoad, so that levels exist and the index fits when the
        // level is applied. At length 0 nothing can be read, and the six defaults fill the list.
        read.CheckConsistency();
        read.AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_FALSE(read.GetLevels().empty());
        EXPECT_GE(read.GetCurrentIndex(), 0);
        EXPECT_LT(read.GetCurrentIndex(), int(read.GetLevels().size()));
        // Each shortened buffer must leave at least one log entry, so lost data does not pass in
        // silence.
        EXPECT_NE(log.Count(), 0u) << length;
    }
}
