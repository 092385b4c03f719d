/*
 * Runs the choice of a rendering API against fake backends that log each attempt and succeed only
 * for the APIs a case allows. A fixture puts its own player settings in the manager table, because
 * the target set there caps which APIs are tried. The choice, the backends and the table slot are
 * global, so they are put back after each test. A selection has to be reset before the next one,
 * or it is reported as a second call.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/TevloAppControllerRendering.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Every attempt in order, failed ones included. The backends take plain function pointers, which
// can carry no state, so the fakes work through these two globals.
std::vector<int> g_Tried;
std::vector<int> g_Creatable;

bool FakeLoadMetal()
{
    g_Tried.push_back(apiMetal);
    for (int api : g_Creatable)
        if (api == apiMetal)
            return true;
    return false;
}

bool FakeCreateContext(int api)
{
    g_Tried.push_back(api);
    for (int creatable : g_Creatable)
        if (creatable == api)
            return true;
    return false;
}

struct Selection : ::testing::Test
{
    PlayerSettings settings{kMemBaseObject, kCreateObjectDefault};
    Object* previous = nullptr;

    void SetUp() override
    {
        // Whatever held the slot, possibly nothing, is kept for TearDown, which must put it back
        // before the fixture's own settings object is destroyed.
        previous = GetManagerTable().GetManagerIfExists(kPlayerSettingsSlot);
        GetManagerTable().SetManager(kPlayerSettingsSlot, &settings);
        ResetRenderingAPISelection();
        g_Tried.clear();
    }
    void TearDown() override
    {
        ResetRenderingAPISelection();
        SetRenderingAPIBackends(DefaultRenderingAPIBackends());
        GetManagerTable().SetManager(kPlayerSettingsSlot, previous);
    }
    // Swaps in both fakes and sets which APIs they can create; the two flags say which of the
    // newer APIs are offered at all, whatever the fakes could do.
    void UseFakes(bool metalEnabled, bool gles3Enabled, std::vector<int> creatable)
    {
        RenderingAPIBackends backends;
        backends.metalEnabled = metalEnabled;
        backends.gles3Enabled = gles3Enabled;
        backends.loadMetal = &FakeLoadMetal;
        backends.createGLESContext = &FakeCreateContext;
        SetRenderingAPIBackends(backends);
        g_Creatable = std::move(creatable);
    }
};

TEST_F(Selection, CandidatesInOrderCappedByThePlayerSetting)
{
    // A target of -1 sets no cap. With target 4 and only 3 and 2 creatable, Metal is tried and
    // fails, then ES 3.0 succeeds, so the attempts are {4, 3} and 2 is not reached. Target 1 lies
    // below every candidate, so nothing is tried and the result is apiNone.
    struct Case
    {
        const char* what;
        bool metalEnabled;
        bool gles3Enabled;
        int target;
        std::vector<int> creatable;
        std::vector<int> tried;
        int selected;
    } cases[] = {
        {"everything works: Metal", true, true, -1, {4, 3, 2}, {4}, apiMetal},
        {"an older OS: Metal is not tried", false, true, -1, {4, 3, 2}, {3}, apiOpenGLES3},
        {"target 3 skips Metal", true, true, 3, {4, 3, 2}, {3}, apiOpenGLES3},
        {"target 2: only ES 2.0", true, true, 2, {4, 3, 2}, {2}, apiOpenGLES2},
        {"target 4 allows all", true, true, 4, {3, 2}, {4, 3}, apiOpenGLES3},
        {"failures fall through", true, true, -1, {2}, {4, 3, 2}, apiOpenGLES2},
        {"ES 3.0 disabled", false, false, -1, {3, 2}, {2}, apiOpenGLES2},
        {"nothing can be created", true, true, -1, {}, {4, 3, 2}, apiNone},
        {"target 1 allows none", true, true, 1, {4, 3, 2}, {}, apiNone},
    };
    for (const Case& c : cases)
    {
        // SetUp resets only once per test, so each case has to clear the last choice and the log
        // of attempts itself.
        ResetRenderingAPISelection();
        g_Tried.clear();
        UseFakes(c.metalEnabled, c.gles3Enabled, c.creatable);
        settings.targetIOSGraphics = c.target;
        EXPECT_EQ(SelectRenderingAPI(), c.selected) << c.what;
        EXPECT_EQ(g_Tried, c.tried) << c.what;
        EXPECT_EQ(TevloSelectedRenderingAPI(), c.selected) << c.what;
        EXPECT_EQ(RenderingAPI(), c.selected) << c.what;
    }
}

TEST_F(Selection, SupportFollowsTheTarget)
{
    settings.targetIOSGraphics = -1;
    EXPECT_TRUE(TevloIsRenderingAPISupported(apiMetal));
    // The target is an upper limit, not an exact match: at 3, Metal is out while both ES versions
    // remain supported.
    settings.targetIOSGraphics = 3;
    EXPECT_FALSE(TevloIsRenderingAPISupported(apiMetal));
    EXPECT_TRUE(TevloIsRenderingAPISupported(apiOpenGLES3));
    EXPECT_TRUE(TevloIsRenderingAPISupported(apiOpenGLES2));
}

TEST_F(Selection, MisuseIsReported)
{
    UseFakes(false, true, {3});
    LogCapture log;
    // Asking before anything was chosen gives apiNone and a log message; it does not trigger a
    // selection.
    EXPECT_EQ(RenderingAPI(), apiNone);
    EXPECT_TRUE(log.Contains("[TevloAppController renderingAPI] called before [TevloAppController selectRenderingApi]"));
    EXPECT_EQ(SelectRenderingAPI(), apiOpenGLES3);
    EXPECT_FALSE(log.Contains("called twice"));
    // A second call reports and chooses again.
    EXPECT_EQ(SelectRenderingAPI(), apiOpenGLES3);
    EXPECT_TRUE(log.Contains("[TevloAppController selectRenderingApi] called twice"));
}

} // namespace
