// The social platform's internal calls over the back end, and the records
// its results become.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/Host/LocalLeaderboardService.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "ScriptApi/Services/SocialBindings.h"
#include "ScriptApi/Services/SocialScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
namespace GC = TevloEngine::SocialPlatforms::GameCenter;

// Filled by Record in the order the results arrive. It is a global because the sink is a plain
// function with no object to keep state in; SetUp empties it.
std::vector<std::string> g_Results;
// Turns a result into one line: the method, then the first score's value if there are scores, or
// else the argument unless it is kNoArgument. A sign-in gives "AuthenticateCallbackWrapper 1",
// while a result without an argument gives the bare method. An empty score list falls through to
// the argument.
void Record(const GameCenterResult& result)
{
    std::string line = result.method;
    if (result.payload == GameCenterResult::kPayloadScores && !result.scores.empty())
        line += " " + std::to_string(result.scores[0].value);
    else if (result.argument != GameCenterResult::kNoArgument)
        line += " " + std::to_string(result.argument);
    g_Results.push_back(line);
}

std::string Text(ScriptingStringPtr s) { return ScriptingStringToCoreString(s); }

// The tests start signed out, with Record as the sink, so results end up in g_Results and are not
// delivered to scripts.
class SocialBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        GetTestMonoManager();
        g_Results.clear();
        GameCenterBackend::Get().SetService(std::make_unique<LocalLeaderboardService>(std::string(), "Ada", "local"));
        GameCenterBackend::Get().SetResultSink(&Record);
    }
    void TearDown() override
    {
        GameCenterBackend::Get().SetService(nullptr);
        GameCenterBackend::Get().SetResultSink(nullptr);
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            GameCenterBackend::Get().ProcessQueuedCallbacks();
    }
};

// The native texture behind a script object.
template<class P>
Texture2D* NativeTexture(P* object)
{
    // The dynamic cast gives null for a native object that is not a Texture2D, so the callers'
    // null checks cover a wrong type as well as a missing object.
    return dynamic_cast<Texture2D*>(ScriptingObjectToObjectOrNull<Object>(reinterpret_cast<ScriptingObjectPtr>(object)));
}

TEST_F(SocialBindings, ThePlayersPhotoIsABlankTextureKeptOnceSignedIn)
{
    // Before sign-in every request makes a new placeholder.
    auto* first = GC::GameCenterPlatform_CUSTOM_Internal_UserImage();
    auto* second = GC::GameCenterPlatform_CUSTOM_Internal_UserImage();
    Texture2D* a = NativeTexture(first);
    Texture2D* b = NativeTexture(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compares the native textures and not the script objects, to show that two separate textures
    // were made.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetDataWidth(), 76);
    EXPECT_EQ(a->GetDataHeight(), 76);
    EXPECT_EQ(a->GetTextureFormat(), int(kTexFormatARGB32));
    GC::GameCenterPlatform_CUSTOM_Internal_Authenticate();
    Frames(1);
    ASSERT_TRUE(GC::GameCenterPlatform_CUSTOM_Internal_Authenticated());
    // Signed in, the photo is made once and kept (the local player has no
    // photo of its own).
    Texture2D* kept = NativeTexture(GC::GameCenterPlatform_CUSTOM_Internal_UserImage());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(NativeTexture(GC::GameCenterPlatform_CUSTOM_Internal_UserImage()), kept);
    EXPECT_EQ(kept->GetDataWidth(), 76);
    // Destroys the two placeholders that this test asked for. The kept texture is left alone
    // because later requests return that same object; the comparison with it guards against
    // destroying it through a or b.
    for (Texture2D* t : {a, b, kept})
        if (t != nullptr && t != kept)
            Object::DestroyImmediate(t);
}

// Runs the calls in a row and then compares the whole log, which checks the number and order of
// the results as well as their contents.
TEST_F(SocialBindings, CallsStartTheBackEndsOperationsAndAnswerThroughItsQueue)
{
    EXPECT_FALSE(GC::GameCenterPlatform_CUSTOM_Internal_Authenticated());
    GC::GameCenterPlatform_CUSTOM_Internal_Authenticate();
    // The call returns before there is a result; the sink hears of it when the queue is processed.
    EXPECT_TRUE(g_Results.empty());
    Frames(1);
    EXPECT_EQ(g_Results, std::vector<std::string>{"AuthenticateCallbackWrapper 1"});
    EXPECT_TRUE(GC::GameCenterPlatform_CUSTOM_Internal_Authenticated());
    EXPECT_EQ(Text(GC::GameCenterPlatform_CUSTOM_Internal_UserName()), "Ada");
    EXPECT_EQ(Text(GC::GameCenterPlatform_CUSTOM_Internal_UserID()), "local");
    EXPECT_FALSE(GC::GameCenterPlatform_CUSTOM_Internal_Underage());
    EXPECT_NE(GC::GameCenterPlatform_CUSTOM_Internal_UserImage(), nullptr);

    // Scores beyond 32 bits pass unchanged.
    const int64_t big = (int64_t(1) << 40) + 7;
    GC::GameCenterPlatform_CUSTOM_Internal_ReportScore(big, ScriptingStringNew("best"));
    GC::GameCenterPlatform_CUSTOM_Internal_LoadScores(ScriptingStringNew("best"));
    GC::GameCenterPlatform_CUSTOM_Internal_ReportProgress(ScriptingStringNew("first"), 50);
    GC::GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements();
    GC::GameCenterPlatform_CUSTOM_Internal_LoadUsers(nullptr);
    // More passes than there are operations, so all five answers have time to arrive; the exact
    // comparison below would show any extra one.
    Frames(10);
    // Starts with the sign-in's line because g_Results was not cleared after it. The users result
    // has no number, as it carries no argument.
    const std::vector<std::string> expected = {"AuthenticateCallbackWrapper 1", "ScoreCallbackWrapper 1",
        "ScoreLoaderCallbackWrapper " + std::to_string(big), "ProgressCallbackWrapper 1", "TriggerResetAchievementCallback 1",
        "TriggerUsersCallbackWrapper"};
    EXPECT_EQ(g_Results, expected);
    GC::GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(true);
    EXPECT_TRUE(GameCenterBackend::Get().GetShowsCompletionBanner());
    // Switches the flag back off, since the back end is shared with the tests that follow.
    GC::GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(false);
    // The number of calls in the group; adding or removing a binding changes it.
    EXPECT_EQ(GC::GetSocialBindings().count, 18);
}

TEST_F(SocialBindings, ResultsBecomeRecordArraysInFieldOrder)
{
    LeaderboardScore score;
    score.category = "best";
    // The value is 17179869182, chosen so that its low word has the top bit set: the high word is
    // 3 and the low word, stored as int32_t, is -2. Adding -2 to the shifted high word would give
    // 12884901886, so whoever joins the words has to take the low one as unsigned.
    score.value = (int64_t(3) << 32) | 0xfffffffeu;
    score.date = 1700000000;
    score.formattedValue = "big";
    score.playerID = "local";
    score.rank = 1;
    ScriptingArrayPtr scores = MakeScoreDataArray({score});
    ASSERT_NE(scores, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(scores), 1);
    // The records lie inside the array itself, not behind references, so the element size passed
    // here has to match the native struct.
    const auto* record = static_cast<const GC::GcScoreData*>(ScriptingArrayGetElementAddress(scores, 0, sizeof(GC::GcScoreData)));
    EXPECT_EQ(Text(record->m_Category), "best");
    EXPECT_EQ(uint32_t(record->m_ValueLow), 0xfffffffeu);
    EXPECT_EQ(record->m_ValueHigh, 3);
    EXPECT_EQ(record->m_Date, 1700000000);
    EXPECT_EQ(Text(record->m_FormattedValue), "big");
    EXPECT_EQ(Text(record->m_PlayerID), "local");
    EXPECT_EQ(record->m_Rank, 1);

    LeaderboardAchievement achievement;
    achievement.identifier = "first";
    achievement.percentComplete = 100;
    achievement.completed = true;
    // The second entry is left at its defaults, to show that a record without contents still takes
    // its place in the array.
    ScriptingArrayPtr achievements = MakeAchievementDataArray({achievement, LeaderboardAchievement()});
    ASSERT_NE(achievements, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(achievements), 2);
    const auto* first =
        static_cast<const GC::GcAchievementData*>(ScriptingArrayGetElementAddress(achievements, 0, sizeof(GC::GcAchievementData)));
    EXPECT_EQ(Text(first->m_Identifier), "first");
    EXPECT_EQ(first->m_PercentCompleted, 100);
    EXPECT_EQ(first->m_Completed, 1);
    // An empty list gives an array with no entries, not null, so a receiver can ask for its length
    // without a check.
    EXPECT_EQ(MakeScoreDataArray({}) != nullptr, true);

    // Without the script side's platform class, delivery does nothing.
    GameCenterResult result;
    result.method = "ScoreCallbackWrapper";
    result.argument = 1;
    // No expectation follows; the check is that the call returns.
    DeliverGameCenterResultToScripts(result);
}
} // namespace
