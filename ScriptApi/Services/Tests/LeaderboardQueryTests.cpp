// Leaderboard requests of the social platform, made through the platform's
// script members over the local leaderboard service, and the answers that
// reach the generic leaderboard.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/Host/LocalLeaderboardService.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Services/GcLeaderboardPeer.h"
#include "ScriptApi/Services/SocialLeaderboardScriptClasses.h"

namespace
{
using namespace TevloEngine;
using namespace TevloEngine::SocialPlatforms;
using GameCenter::GameCenterLeaderboards;
using GameCenter::GameCenterPlatform;

// A null string becomes the text "null", so a comparison against it fails with a readable message
// instead of reading through a null pointer.
std::string BoardUtf8(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : "null"; }

// What a script's description callback received.
struct DescriptionProbe : ScriptObject
{
    // Static, so the count carries over from one test to the next; a test that reads it sets it to
    // 0 first.
    static inline int calls = 0;
    // Holds the array past the end of the callback. RegisterDescriptionProbe also names this
    // pointer to the script runtime, as a static field of the class.
    static inline ScriptArrayOf<IAchievementDescription*>* last = nullptr;
    static void Take(ScriptArrayOf<IAchievementDescription*>* descriptions)
    {
        ++calls;
        last = descriptions;
    }
};

// Passed by address to ScriptRegisterAssembly, which needs the class described here before a
// delegate can be made on its method. The class derives from corlib's object class, and Take is
// bound at compile time through the template argument.
void RegisterDescriptionProbe(ScriptImage* image)
{
    ScriptClassBuilder<DescriptionProbe>(image, "LeaderboardTests", "DescriptionProbe", ScriptGetCorlib().objectClass)
        .StaticField("last", &DescriptionProbe::last)
        .Method<&DescriptionProbe::Take>("Take");
}

// Makes a new delegate on DescriptionProbe::Take for each call, with a null target because the
// method is static. The image behind it is registered once, on the first call, which also has to
// happen before the method slot is read below.
AchievementDescriptionsCallback* DescriptionCallback()
{
    static ScriptImage* image = [] {
        RtString error;
        ScriptImage* made = ScriptRegisterAssembly("LeaderboardTests.dll", &RegisterDescriptionProbe, &error);
        EXPECT_NE(made, nullptr) << error.c_str();
        return made;
    }();
    // The failure was already reported inside the lambda. The static keeps the null, so later
    // calls end here too, and the caller's ASSERT_NE stops the test.
    if (image == nullptr)
        return nullptr;
    return static_cast<AchievementDescriptionsCallback*>(ScriptDelegateNew(
        ScriptTypeOf<AchievementDescriptionsCallback*>::Resolve(), nullptr, ScriptMethodSlot<&DescriptionProbe::Take>::method));
}

// Starts each test with the player "local", shown as "Ada", signed in, and with an empty probe
// record. The back end, the platform's local user and the leaderboard callback are statics shared
// by the whole process, which is why they are set again here and not assumed to be fresh.
class LeaderboardQueries : public testing::Test
{
protected:
    // The order matters: the service has to be in place before Authenticate starts an operation on
    // it, and the result delivery has to be installed before the frame that carries the answer
    // back to the script callback.
    void SetUp() override
    {
        GetTestMonoManager();
        GetProbeRecord() = ProbeRecord();
        auto service = std::make_unique<LocalLeaderboardService>(std::string(), "Ada", "local");
        // Taken before the move, since the unique_ptr is empty afterwards and the back end owns
        // the service.
        m_Service = service.get();
        GameCenterBackend::Get().SetService(std::move(service));
        InstallLeaderboardResultDelivery();
        GameCenterLeaderboards::s_LeaderboardCallback = nullptr;
        // Drops a player left by an earlier test, so that Social::get_localUser below cannot
        // return a record that is already signed in.
        GameCenterPlatform::m_LocalUser = nullptr;
        m_Platform = static_cast<GameCenterPlatform*>(Social::get_Active());
        reinterpret_cast<Impl::LocalUser*>(Social::get_localUser())->Authenticate(Probe());
        Frames(1);
        ASSERT_EQ(GetProbeRecord().boolCalls, 1);
        ASSERT_TRUE(GetProbeRecord().lastBool);
        // Forgets the sign-in's own answer. Without this, the first answer in a test would be
        // counted as the second.
        GetProbeRecord() = ProbeRecord();
    }
    // Takes the service and the sink away from the shared back end, so that later tests start with
    // neither, and forgets the signed-in player.
    void TearDown() override
    {
        GameCenterBackend::Get().SetService(nullptr);
        GameCenterBackend::Get().SetResultSink(nullptr);
        GameCenterPlatform::m_LocalUser = nullptr;
    }
    // One pass over the back end's queue stands for one frame. Answers are delivered here, which
    // lets a test look at the state between a request and its answer.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            GameCenterBackend::Get().ProcessQueuedCallbacks();
    }
    // The test assembly's probe, as the Action<bool> a script passes.
    static BoolCallback* Probe()
    {
        // The method is looked up by its name and its one parameter. The delegate's target is
        // null, as for a static method, and what it receives is read back through GetProbeRecord.
        ScriptClass* probe = GetTestClass("Tests", "Probe");
        return static_cast<BoolCallback*>(
            ScriptDelegateNew(ScriptTypeOf<BoolCallback*>::Resolve(), nullptr, ScriptClassFindMethod(probe, "TakesBool", 1, 0)));
    }
    // The platform hands boards out as the interface type, so the pointer is cast back to the
    // implementation to reach its setters. No scores are asked for until LoadScores is called with
    // the board.
    Impl::Leaderboard* NewBoard(const char* id)
    {
        auto* board = reinterpret_cast<Impl::Leaderboard*>(GameCenterLeaderboards::CreateLeaderboard(m_Platform));
        board->set_id(ScriptStringNew(id));
        return board;
    }
    // Sends a score and runs the frame that answers it. That answer also lands in the probe
    // record, so tests that count the answers of a later load clear the record after calling this.
    void Report(const char* board, int64_t value)
    {
        m_Platform->ReportScore(value, ScriptStringNew(board), Probe());
        Frames(1);
    }

    GameCenterPlatform* m_Platform = nullptr;
    // Borrowed from the back end, which owns the service; good until SetService is called again.
    LocalLeaderboardService* m_Service = nullptr;
};

// Follows descriptions from the service, through the queue, into a script array and on to the
// callback, then loads them a second time to see that the array is reused.
TEST_F(LeaderboardQueries, AchievementDescriptionsKeptByTheServiceReachTheScriptsCallback)
{
    ASSERT_TRUE(m_Service->SetAchievementDescriptions(
        {{"first", "First steps", "You walked", "Walk a little", false, 10}, {"secret", "Secret", "Found", "Look", true, 5}}));
    AchievementDescriptionsCallback* callback = DescriptionCallback();
    ASSERT_NE(callback, nullptr);
    DescriptionProbe::calls = 0;
    GameCenterLeaderboards::LoadAchievementDescriptions(m_Platform, callback);
    EXPECT_EQ(DescriptionProbe::calls, 0);
    Frames(2);
    // The count is asserted before the array is touched, because "last" is null or left from
    // earlier if the callback did not run.
    ASSERT_EQ(DescriptionProbe::calls, 1);
    ASSERT_EQ(ScriptArrayLength(DescriptionProbe::last), 2u);
    auto* first = reinterpret_cast<Impl::AchievementDescription*>(DescriptionProbe::last->Data()[0]);
    ASSERT_NE(first, nullptr);
    // The text puts points before the hidden flag, the reverse of the initializer above: false, 10
    // there becomes "10 - False" here.
    EXPECT_EQ(BoardUtf8(first->ToString()), "first - First steps - You walked - Walk a little - 10 - False");
    auto* secret = reinterpret_cast<Impl::AchievementDescription*>(DescriptionProbe::last->Data()[1]);
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(secret->get_hidden());
    // An image for a place outside the list is refused with its message.
    GameCenterLeaderboards::SetAchievementDescriptionImage(nullptr, 2);
    EXPECT_EQ(secret->get_image(), nullptr);

    // Loaded again, the list of the same size is kept and refilled.
    ScriptArray* kept = reinterpret_cast<ScriptArray*>(GameCenterLeaderboards::s_adCache);
    GameCenterLeaderboards::LoadAchievementDescriptions(m_Platform, callback);
    Frames(2);
    // The counter was not reset between the loads, so 2 means one call for each.
    EXPECT_EQ(DescriptionProbe::calls, 2);
    EXPECT_EQ(reinterpret_cast<ScriptArray*>(GameCenterLeaderboards::s_adCache), kept);
}

TEST_F(LeaderboardQueries, AFreshLeaderboardAsksForTheTopTenOfAllTime)
{
    // The ID is given the word that a new board's title already has. The title is not set here; it
    // keeps that word until an answer brings another.
    Impl::Leaderboard* board = NewBoard("Invalid");
    EXPECT_EQ(BoardUtf8(board->ToString()),
        "ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: 'Global' "
        "TimeScope: 'AllTime' UserFilter: '0");
    // A board has a local score object before any load, with value 0, so code that reads it ahead
    // of an answer finds an object and not null.
    auto* local = reinterpret_cast<Impl::Score*>(board->get_localUserScore());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(BoardUtf8(local->get_leaderboardID()), "Invalid");
    EXPECT_EQ(local->get_value(), 0);
}

// Checks a load at three moments: after the request, after the frame that answers it, and with
// cuts that leave no scores.
TEST_F(LeaderboardQueries, ALoadFillsTheLeaderboardBeforeItsCallbackAndKeepsLoadingUntilThen)
{
    // This is 1099511627779, too large for 32 bits. If the upper word were lost on the way, the
    // value would come back as 3 and the comparisons below would fail.
    const int64_t big = (int64_t(1) << 40) + 3;
    Report("board.best", big);
    GetProbeRecord() = ProbeRecord();
    Impl::Leaderboard* board = NewBoard("board.best");
    GameCenterLeaderboards::LoadScores(m_Platform, reinterpret_cast<ILeaderboard*>(board), Probe());
    // The service answered inside the call; the answer waits for a frame.
    EXPECT_TRUE(GameCenterLeaderboards::GetLoading(m_Platform, reinterpret_cast<ILeaderboard*>(board)));
    EXPECT_EQ(GetProbeRecord().boolCalls, 0);
    Frames(1);
    EXPECT_FALSE(GameCenterLeaderboards::GetLoading(m_Platform, reinterpret_cast<ILeaderboard*>(board)));
    ASSERT_EQ(GetProbeRecord().boolCalls, 1);
    EXPECT_TRUE(GetProbeRecord().lastBool);
    ASSERT_EQ(ScriptArrayLength(board->get_scores()), 1u);
    auto* top = reinterpret_cast<Impl::Score*>(board->get_scores()->Data()[0]);
    EXPECT_EQ(top->get_value(), big);
    EXPECT_EQ(BoardUtf8(top->get_userID()), "local");
    EXPECT_EQ(top->get_rank(), 1);
    auto* mine = reinterpret_cast<Impl::Score*>(board->get_localUserScore());
    EXPECT_EQ(mine->get_value(), big);
    EXPECT_EQ(board->get_maxRange(), 1u);
    EXPECT_EQ(BoardUtf8(board->get_title()), "board.best");

    // A range past the board's only place, and a filter naming someone else,
    // find no scores; the board still reports its size.
    Impl::Leaderboard* later = NewBoard("board.best");
    // The range gives a first place and a count, so this asks for five places from the second on,
    // while the board has one.
    later->set_range(Range{2, 5});
    Impl::Leaderboard* others = NewBoard("board.best");
    auto* players = static_cast<ScriptArrayOf<ScriptString*>*>(ScriptArrayNew(ScriptGetCorlib().stringClass, 1));
    ScriptArraySetReference(players, 0, ScriptStringNew("someone"));
    others->SetUserFilter(players);
    GameCenterLeaderboards::LoadScores(m_Platform, reinterpret_cast<ILeaderboard*>(later), Probe());
    GameCenterLeaderboards::LoadScores(m_Platform, reinterpret_cast<ILeaderboard*>(others), Probe());
    Frames(2);
    // The record was not cleared after the first load, so its one answer and the two from these
    // loads add up to 3. An empty result is still answered.
    EXPECT_EQ(GetProbeRecord().boolCalls, 3);
    EXPECT_EQ(ScriptArrayLength(later->get_scores()), 0u);
    EXPECT_EQ(later->get_maxRange(), 1u);
    EXPECT_EQ(ScriptArrayLength(others->get_scores()), 0u);
    // The player filter applies before the scores are counted and the range after. The filter for
    // "someone" therefore leaves a size of 0, while the range that starts at place 2 left it at 1.
    EXPECT_EQ(others->get_maxRange(), 0u);
}

// Disposes a request while its answer is still queued. The answer must then be delivered without
// writing to the board that the request has let go.
TEST_F(LeaderboardQueries, ADisposedRequestIsNoLongerLoadingAndItsBoardIsLeftAlone)
{
    Report("board.kept", 5);
    GetProbeRecord() = ProbeRecord();
    Impl::Leaderboard* board = NewBoard("board.kept");
    GameCenterLeaderboards::LoadScores(m_Platform, reinterpret_cast<ILeaderboard*>(board), Probe());
    auto* requests = GameCenterLeaderboards::m_GcBoards;
    ASSERT_NE(requests, nullptr);
    // The list is static and SetUp does not empty it, so requests of earlier tests may come first.
    // The newest one is the last of the _size entries.
    GameCenter::GcLeaderboard* request = requests->Items()->Data()[requests->_size - 1];
    ASSERT_TRUE(request->Contains(board));
    EXPECT_TRUE(request->Loading());
    request->Dispose();
    // The second call checks that disposing a request twice is harmless; the expectations below
    // hold for the state after both.
    request->Dispose();
    EXPECT_EQ(request->m_InternalLeaderboard, nullptr);
    EXPECT_FALSE(request->Loading());
    Frames(1);
    // The platform's callback still hears the answer; the board got nothing.
    EXPECT_EQ(GetProbeRecord().boolCalls, 1);
    EXPECT_EQ(ScriptArrayLength(board->get_scores()), 0u);
    // The initial title is still there; an answer that had reached the board would have made it
    // "board.kept".
    EXPECT_EQ(BoardUtf8(board->get_title()), "Invalid");
}

// The null board's load raises, but its request has been added to the list by then. Later searches
// of that list must cope with such an entry, which GetLoading is asked to do here.
TEST_F(LeaderboardQueries, ANullBoardIsKeptAsARequestBeforeTheLoadRaisesAndIsNeverLoading)
{
    Report("board.kept", 5);
    Impl::Leaderboard* board = NewBoard("board.kept");
    GameCenterLeaderboards::LoadScores(m_Platform, reinterpret_cast<ILeaderboard*>(board), Probe());
    // The size before the failing load is also the index at which the null board's request is
    // expected, since new requests go to the end.
    const int32_t before = GameCenterLeaderboards::m_GcBoards->_size;
    // RaisedBy gives the exception's type and message as one text, and an empty text when nothing
    // was raised. The message is empty here, so the expected text ends after the colon and space.
    EXPECT_EQ(RaisedBy([&] { GameCenterLeaderboards::LoadScores(m_Platform, nullptr, Probe()); }), "System.NullReferenceException: ");
    ASSERT_EQ(GameCenterLeaderboards::m_GcBoards->_size, before + 1);
    EXPECT_TRUE(GameCenterLeaderboards::m_GcBoards->Items()->Data()[before]->Contains(nullptr));
    // The null board's request has no peer: not loading, while the real
    // board's request still is.
    EXPECT_EQ(RaisedBy([&] { EXPECT_FALSE(GameCenterLeaderboards::GetLoading(m_Platform, nullptr)); }), "");
    EXPECT_TRUE(GameCenterLeaderboards::GetLoading(m_Platform, reinterpret_cast<ILeaderboard*>(board)));
    // Delivers the real board's answer while the service and the sink are still installed.
    Frames(1);
}

TEST_F(LeaderboardQueries, BeforeSignInALoadAnswersFalseAndSendsNothing)
{
    // Replaces the service SetUp signed in to with one nobody has signed in to. The local user is
    // cleared as well, because the old record would still say it is authenticated.
    GameCenterBackend::Get().SetService(std::make_unique<LocalLeaderboardService>(std::string(), "Ada", "local"));
    GameCenterPlatform::m_LocalUser = nullptr;
    Impl::Leaderboard* board = NewBoard("board.none");
    GameCenterLeaderboards::LoadScores(m_Platform, reinterpret_cast<ILeaderboard*>(board), Probe());
    // No frame has run, so this false came from inside the LoadScores call and not through the
    // queue.
    EXPECT_EQ(GetProbeRecord().boolCalls, 1);
    EXPECT_FALSE(GetProbeRecord().lastBool);
    EXPECT_EQ(GameCenterBackend::Get().GetQueuedCount(), 0u);
    EXPECT_FALSE(GameCenterLeaderboards::GetLoading(m_Platform, reinterpret_cast<ILeaderboard*>(board)));
}

// Calls the query function directly with made-up scores and a fixed clock, so it needs neither the
// fixture nor the script runtime. The scores are listed out of order to show that the answer is
// sorted, best first.
TEST(LeaderboardAnswers, PlacesScopesAndPlayersCutTheBoard)
{
    // Fixed, so that the ages below are exact: 10 seconds, 3 days and 30 days. Scope 0 keeps just
    // the first, scope 1 the first two, and scope 2 all three.
    const int64_t now = 1000000;
    std::vector<LeaderboardScore> scores(3);
    scores[0] = {"b", 10, now - 10, "10", "ann", 0};
    scores[1] = {"b", 30, now - 3 * 24 * 3600, "30", "local", 0};
    scores[2] = {"b", 20, now - 30 * 24 * 3600, "20", "bob", 0};
    struct Case
    {
        int32_t from, count, timeScope;
        std::vector<std::string> players;
        // Kept apart from the list because no filter is passed as a null pointer, which is not the
        // same as a filter with an empty list of players.
        bool filter;
        std::vector<int64_t> expected;
        uint32_t maxRange;
        bool hasLocal;
    };
    // Scope and player filter cut first and decide maxRange and the local score; the range then
    // cuts the listed scores. From -5 with a count of 7 covers places -5 to 1, which leaves place
    // 1, the 30. A count of 0 lists nothing but still reports 3 and the local score. Scope 0 drops
    // the local score because it is 3 days old, and the filter for bob and ann drops it by player.
    const Case cases[] = {
        {1, 10, 2, {}, false, {30, 20, 10}, 3, true},
        {2, 1, 2, {}, false, {20}, 3, true},
        {-5, 7, 2, {}, false, {30}, 3, true},
        {1, 10, 1, {}, false, {30, 10}, 2, true},
        {1, 10, 0, {}, false, {10}, 1, false},
        {1, 10, 2, {"bob", "ann"}, true, {20, 10}, 2, false},
        {1, 0, 2, {}, false, {}, 3, true},
        {4, 10, 2, {}, false, {}, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + "+" + std::to_string(c.count) + " scope " + std::to_string(c.timeScope));
        const GcLeaderboardPeer::Answer answer =
            GcLeaderboardPeer::AnswerQuery(true, scores, "local", c.from, c.count, c.timeScope, c.filter ? &c.players : nullptr, now);
        std::vector<int64_t> values;
        for (const LeaderboardScore& s : answer.scores)
            values.push_back(s.value);
        EXPECT_EQ(values, c.expected);
        EXPECT_EQ(answer.maxRange, c.maxRange);
        EXPECT_EQ(answer.hasLocalScore, c.hasLocal);
    }
    // The scores are passed in on purpose: a failed query must drop them and not hand them on.
    const GcLeaderboardPeer::Answer failed = GcLeaderboardPeer::AnswerQuery(false, scores, "local", 1, 10, 2, nullptr, now);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.scores.empty());
    // Ranks follow the places, best first.
    const GcLeaderboardPeer::Answer all = GcLeaderboardPeer::AnswerQuery(true, scores, "local", 1, 10, 2, nullptr, now);
    ASSERT_EQ(all.scores.size(), 3u);
    // The input ranks are all 0, so the ranks come from the sorted order: 30, 20, 10 get 1, 2, 3,
    // and the local player's 30 is first.
    EXPECT_EQ(all.scores[2].rank, 3);
    EXPECT_EQ(all.localScore.rank, 1);
}
// A script that authenticates through the platform itself, before anything
// read Social.localUser, gets its answer and finds the signed-in player in
// the local user the getter then returns; a refused sign-in still fills the
// record with the back end's state.
TEST(PlatformAuthentication, BeforeTheLocalUserWasReadTheAnswerFillsANewRecord)
{
    GetTestMonoManager();
    // Each round sets up and clears the shared state itself, as there is no fixture. The expected
    // answer equals "available", so the same checks serve the signed-in and the refused case.
    for (const bool available : {true, false})
    {
        SCOPED_TRACE(available ? "signed in" : "no service");
        GetProbeRecord() = ProbeRecord();
        if (available)
            GameCenterBackend::Get().SetService(std::make_unique<LocalLeaderboardService>(std::string(), "Ada", "local"));
        else
            GameCenterBackend::Get().SetService(nullptr);
        InstallLeaderboardResultDelivery();
        GameCenterPlatform::m_LocalUser = nullptr;
        auto* platform = static_cast<GameCenterPlatform*>(Social::get_Active());
        ScriptClass* probe = GetTestClass("Tests", "Probe");
        auto* callback = static_cast<BoolCallback*>(
            ScriptDelegateNew(ScriptTypeOf<BoolCallback*>::Resolve(), nullptr, ScriptClassFindMethod(probe, "TakesBool", 1, 0)));
        // No user object is passed and m_LocalUser is null at this point, so the record found
        // below has to come out of this call and its answer.
        platform->Authenticate(nullptr, callback);
        for (int i = 0; i < 2; ++i)
            GameCenterBackend::Get().ProcessQueuedCallbacks();
        // Two passes have run, so a count of exactly 1 also shows that the answer is not delivered
        // again in the second.
        EXPECT_EQ(GetProbeRecord().boolCalls, 1);
        EXPECT_EQ(GetProbeRecord().lastBool, available);
        ASSERT_NE(GameCenterPlatform::m_LocalUser, nullptr);
        auto* user = reinterpret_cast<Impl::LocalUser*>(platform->get_localUser());
        // The getter must return the record that the answer filled; a new one would not carry the
        // sign-in state.
        EXPECT_EQ(user, GameCenterPlatform::m_LocalUser);
        EXPECT_EQ(user->get_authenticated(), available);
        if (available)
        {
            EXPECT_EQ(BoardUtf8(user->get_userName()), "Ada");
        }
        GameCenterBackend::Get().SetService(nullptr);
        GameCenterBackend::Get().SetResultSink(nullptr);
        GameCenterPlatform::m_LocalUser = nullptr;
    }
}
} // namespace
