#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/Host/LocalLeaderboardService.h"
#include "Runtime/Core/FileUtilities.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Gives a path with no file left at it. The process id in the folder name keeps test programs
// running at the same time apart, and the unlink removes what an earlier call with the same name
// left, so a test starts without old records.
std::string TempPath(const char* name)
{
    // Only the last folder of this root is created by the mkdir below, so its parent has to exist
    // already.
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    folder += "/leaderboards-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + name;
    ::unlink(path.c_str());
    return path;
}

// What reached the script side, as "Method(argument)" lines; arrays as
// "Method[count]".
std::vector<std::string> g_Delivered;
// A plain function, so that its address can serve as the sink; that is why it writes to a global.
// A score or achievement payload is written as its size alone, so these lines prove how many
// records came but not what they hold. A result without payload or argument leaves the bare method
// name.
void Record(const GameCenterResult& result)
{
    std::string line = result.method;
    if (result.payload == GameCenterResult::kPayloadScores)
        line += "[" + std::to_string(result.scores.size()) + "]";
    else if (result.payload == GameCenterResult::kPayloadAchievements)
        line += "[" + std::to_string(result.achievements.size()) + "]";
    else if (result.argument != GameCenterResult::kNoArgument)
        line += "(" + std::to_string(result.argument) + ")";
    g_Delivered.push_back(line);
}

// Each test gets a new backend with no service installed; a test that needs one calls SetService
// first. Tests that expect an exact list clear g_Delivered again between their stages.
struct Backend : ::testing::Test
{
    GameCenterBackend backend;
    void SetUp() override
    {
        g_Delivered.clear();
        // The sink must be in place before the first request, because some results are delivered
        // inside the request itself and not by a later frame.
        backend.SetResultSink(&Record);
    }
    // Runs frames until the queue is empty; one result per frame.
    int DrainFrames()
    {
        int frames = 0;
        // The count is read again after each frame, so a result queued while a callback runs is
        // drained too. The loop does not wait for answers still on their way from another thread;
        // those have to be queued before the call.
        while (backend.GetQueuedCount() != 0)
        {
            backend.ProcessQueuedCallbacks();
            ++frames;
        }
        return frames;
    }
};

TEST_F(Backend, WithoutTheServiceEveryRequestFailsAndAuthenticationAnswersAtOnce)
{
    EXPECT_FALSE(backend.IsAvailable());
    // No frame runs between this call and the check, so the refusal must be delivered inside
    // Authenticate, leaving the queue empty.
    backend.Authenticate();
    EXPECT_EQ(g_Delivered, std::vector<std::string>{"AuthenticateCallbackWrapper(0)"});
    EXPECT_EQ(backend.GetQueuedCount(), 0u);
    EXPECT_FALSE(backend.IsAuthenticated());
    EXPECT_EQ(backend.GetUserName(), "");
    EXPECT_EQ(backend.GetUserID(), "");
    EXPECT_FALSE(backend.IsUnderage());

    g_Delivered.clear();
    LogCapture log;
    backend.LoadFriends();
    backend.ReportScore(1234, "best");
    backend.LoadScores("best");
    backend.LoadAchievements();
    backend.ReportProgress("first", 50);
    backend.ResetAllAchievements();
    backend.LoadUsers({});
    // Six results are expected below but only five frames are counted, so at least one of them
    // does not take a frame of its own.
    EXPECT_EQ(DrainFrames(), 5);
    // The failed loads say so on the console, as the system's own loads do.
    EXPECT_TRUE(log.Contains("Failed to load scores The leaderboard service could not answer the request.\n")) << log.AllText();
    EXPECT_TRUE(log.Contains("Failed to load achievements The leaderboard service could not answer the request.\n")) << log.AllText();
    EXPECT_TRUE(log.Messages().empty()) << "the console only, not the engine log";
    // The failed progress report's own load delivers nothing.
    const std::vector<std::string> expected = {"TriggerFriendsCallbackWrapper(0)", "ScoreCallbackWrapper(0)",
        "ScoreLoaderCallbackWrapper[0]", "AchievementCallbackWrapper[0]", "TriggerResetAchievementCallback(0)",
        "TriggerUsersCallbackWrapper"};
    EXPECT_EQ(g_Delivered, expected);
}

TEST_F(Backend, LocalPlayerSignsInThroughTheQueueAndLaterAtOnce)
{
    // Replaces the missing service; the backend owns it from here on. Having a service makes the
    // backend available at once, while signing in stays a separate step.
    backend.SetService(std::make_unique<LocalLeaderboardService>(std::string(), "Ada", "local"));
    EXPECT_TRUE(backend.IsAvailable());
    EXPECT_FALSE(backend.IsAuthenticated());
    backend.Authenticate();
    // The first sign-in only queues its answer. Scripts see it when a frame runs, here exactly
    // one.
    EXPECT_TRUE(g_Delivered.empty());
    EXPECT_EQ(DrainFrames(), 1);
    EXPECT_EQ(g_Delivered, std::vector<std::string>{"AuthenticateCallbackWrapper(1)"});
    EXPECT_EQ(backend.GetUserName(), "Ada");
    EXPECT_EQ(backend.GetUserID(), "local");

    g_Delivered.clear();
    // Already signed in, so the answer comes inside the call and no frame is needed.
    backend.Authenticate();
    EXPECT_EQ(g_Delivered, std::vector<std::string>{"AuthenticateCallbackWrapper(1)"});
    EXPECT_EQ(backend.GetQueuedCount(), 0u);

    g_Delivered.clear();
    backend.LoadFriends();
    backend.LoadAchievementDescriptions();
    EXPECT_TRUE(g_Delivered.empty()) << "nobody found: the friend list stays as it was";
    DrainFrames();
    // A load of descriptions delivers a clearing call first and a closing call last. The local
    // service has no descriptions here, so nothing comes between the two.
    EXPECT_EQ(g_Delivered, (std::vector<std::string>{"TriggerFriendsCallbackWrapper(1)", "ClearAchievementDescriptions(0)",
                               "TriggerAchievementDescriptionCallback"}));
}

TEST_F(Backend, TwoResultsOfOneFrameArriveInTwoFramesInQueueOrder)
{
    backend.SetService(std::make_unique<LocalLeaderboardService>(std::string()));
    backend.Authenticate();
    backend.ReportScore(1234, "best");
    // Both answers are waiting although the service has finished with them; one frame hands over
    // one result, first in, first out.
    EXPECT_EQ(backend.GetQueuedCount(), 2u);
    backend.ProcessQueuedCallbacks();
    EXPECT_EQ(g_Delivered, std::vector<std::string>{"AuthenticateCallbackWrapper(1)"});
    backend.ProcessQueuedCallbacks();
    EXPECT_EQ(g_Delivered.back(), "ScoreCallbackWrapper(1)");
    // A frame with an empty queue must do nothing, so the count below stays at two.
    backend.ProcessQueuedCallbacks();
    EXPECT_EQ(g_Delivered.size(), 2u);
}

// Walks one achievement through rising, falling, equal and too large reports. After each step it
// checks both what the scripts were told and what the service kept.
TEST_F(Backend, ProgressIsSentOnlyWhenItGrows)
{
    backend.SetService(std::make_unique<LocalLeaderboardService>(std::string()));
    backend.Authenticate();
    struct Step
    {
        // What the script reports, the last line it should get back, and the percentage the
        // service should hold afterwards.
        double progress;
        const char* answer;
        double kept;
    };
    // The first report loads the achievements to build the cache.
    const Step steps[] = {{50, "ProgressCallbackWrapper(1)", 50}, {40, "ProgressCallbackWrapper(0)", 50},
        {50, "ProgressCallbackWrapper(0)", 50}, {100, "ProgressCallbackWrapper(1)", 100}, {120, "ProgressCallbackWrapper(0)", 100}};
    for (const Step& step : steps)
    {
        // Cleared for each step so that back() can only be this step's answer.
        g_Delivered.clear();
        backend.ReportProgress("first", step.progress);
        DrainFrames();
        EXPECT_EQ(g_Delivered.back(), step.answer) << step.progress;
        // Asks the service itself and not the backend, so the check adds nothing to the queue or
        // to g_Delivered. Capturing the step by reference works because the local service runs the
        // callback before the call returns. In the second step 40 is below the kept 50, so the
        // answer is 0 and the service still holds 50; in the last, 120 is turned down and 100
        // stays.
        backend.GetService().LoadAchievements([&](bool ok, std::vector<LeaderboardAchievement> achievements) {
            ASSERT_TRUE(ok);
            ASSERT_EQ(achievements.size(), 1u);
            EXPECT_EQ(achievements[0].percentComplete, step.kept);
            EXPECT_EQ(achievements[0].completed, step.kept >= 100);
        });
    }
    // A load for the scripts writes each achievement to the console:
    // number, identifier, completed, date.
    LogCapture log;
    backend.LoadAchievements();
    DrainFrames();
    EXPECT_EQ(g_Delivered.back(), "AchievementCallbackWrapper[1]");
    // The 1 is the completed mark, set because the steps above ended at 100 percent. The date is
    // left out of the match since it depends on when the test runs.
    EXPECT_TRUE(log.Contains("Nr 0: first - 1 - ")) << log.AllText();
}

// A board gives back one record, the player's best, and values wider than 32 bits survive the
// whole way.
TEST_F(Backend, ScoresLoadAsTheTopRecordOfTheLeaderboard)
{
    backend.SetService(std::make_unique<LocalLeaderboardService>(std::string(), "Ada", "local"));
    backend.Authenticate();
    backend.ReportScore(1234, "best");
    // Lower than the 1234 already kept, so the report is answered as a success but the record does
    // not change.
    backend.ReportScore(1000, "best");
    // Two to the 40th is 1099511627776, which a 32-bit value could not hold; the console line
    // below must show it in full.
    backend.ReportScore(int64_t(1) << 40, "long");
    DrainFrames();
    EXPECT_EQ(g_Delivered.back(), "ScoreCallbackWrapper(1)");
    // The service takes the board first and the value second when reporting, the backend the other
    // way round; mind the order when moving calls between the two.
    backend.GetService().LoadTopScore("best", [](bool ok, std::vector<LeaderboardScore> scores) {
        ASSERT_TRUE(ok);
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_EQ(scores[0].value, 1234);
        EXPECT_EQ(scores[0].formattedValue, "1234");
        EXPECT_EQ(scores[0].playerID, "local");
        EXPECT_EQ(scores[0].rank, 1);
    });
    g_Delivered.clear();
    LogCapture log;
    backend.LoadScores("long");
    // A board nobody has reported to still gets an answer, with an empty array, so a waiting
    // script is not left hanging.
    backend.LoadScores("unknown");
    DrainFrames();
    EXPECT_EQ(g_Delivered, (std::vector<std::string>{"ScoreLoaderCallbackWrapper[1]", "ScoreLoaderCallbackWrapper[0]"}));
    // Each score received is written to the console: number, player, value, date.
    EXPECT_TRUE(log.Contains("Nr 0: local - 1099511627776 - ")) << log.AllText();
    // Seconds since 1970 are written in UTC, whatever the time zone of the machine. The second
    // value is 20819 days of 86400 seconds, the first midnight of 2027.
    EXPECT_EQ(LeaderboardDateText(0), "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(LeaderboardDateText(1798761600), "2027-01-01 00:00:00 +0000");
}

// A service whose answers come from a thread of its own, the way a network
// service answers.
class ThreadedService final : public LeaderboardService
{
public:
    // Destroying a std::thread that is still joinable ends the program, and the answers use this
    // object's members, so the threads must finish before those go.
    ~ThreadedService() override { Join(); }
    // Answers may start further requests on their own threads: join until
    // none is left.
    void Join()
    {
        for (;;)
        {
            std::vector<std::thread> threads;
            {
                // The lock covers only the swap. An answer that starts a further request needs the
                // same mutex in Answer, so joining while holding it would deadlock. The threads
                // such answers add land in the emptied member and are taken by the next round of
                // the loop.
                std::lock_guard<std::mutex> lock(m_Mutex);
                threads.swap(m_Threads);
            }
            if (threads.empty())
                return;
            for (std::thread& thread : threads)
                thread.join();
        }
    }
    bool IsAvailable() const override { return true; }
    // Read by the caller's thread while an answer thread may be writing it, hence the atomic.
    bool IsAuthenticated() const override { return m_Authenticated.load(); }
    void Authenticate(Done done) override
    {
        Answer([this, done] {
            // Set before done runs, so that whoever reacts to the answer already finds the player
            // signed in.
            m_Authenticated.store(true);
            done(true);
        });
    }
    std::string GetUserName() const override { return "remote"; }
    std::string GetUserID() const override { return "r1"; }
    bool IsUnderage() const override { return false; }
    // The callback is captured by value: the request has returned, and its parameter is gone, by
    // the time the thread uses it.
    void ReportScore(const std::string&, int64_t, Done done) override { Answer([done] { done(true); }); }
    // Succeeds with an empty list, which a view shows as no scores and not as a failure.
    void LoadTopScore(const std::string&, ScoresDone done) override { Answer([done] { done(true, {}); }); }
    void LoadTopScores(ScoresDone done) override { Answer([done] { done(true, {}); }); }
    void LoadAchievements(AchievementsDone done) override
    {
        Answer([done] {
            LeaderboardAchievement achievement;
            achievement.identifier = "a";
            // The one achievement this service knows, at 10 percent, so a later report of 20 for
            // it counts as growth and is sent.
            achievement.percentComplete = 10;
            done(true, {achievement});
        });
    }
    void ReportAchievement(const LeaderboardAchievement&, Done done) override { Answer([done] { done(true); }); }
    void LoadAchievementDescriptions(DescriptionsDone done) override { Answer([done] { done(true, {}); }); }
    void ResetAchievements(Done done) override { Answer([done] { done(true); }); }

private:
    // Runs f on a new thread and keeps the thread for Join. Requests may come from several
    // threads, so the vector is changed only under the lock.
    template <typename F>
    void Answer(F f)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Threads.emplace_back(std::move(f));
    }

    std::atomic<bool> m_Authenticated{false};
    std::mutex m_Mutex;
    std::vector<std::thread> m_Threads;
};

// A service that answers at once and keeps the achievements reported to it.
class RecordingService final : public LeaderboardService
{
public:
    bool IsAvailable() const override { return true; }
    bool IsAuthenticated() const override { return true; }
    // The callback runs before the request returns, so a test can look at the outcome in its next
    // statement, without joining threads.
    void Authenticate(Done done) override { done(true); }
    std::string GetUserName() const override { return "rec"; }
    std::string GetUserID() const override { return "rec"; }
    bool IsUnderage() const override { return false; }
    void ReportScore(const std::string&, int64_t, Done done) override { done(true); }
    void LoadTopScore(const std::string&, ScoresDone done) override { done(true, {}); }
    void LoadTopScores(ScoresDone done) override { done(true, {}); }
    // Succeeds with nothing, so the backend's cache starts empty and an identifier reported for
    // the first time is a new achievement to it.
    void LoadAchievements(AchievementsDone done) override { done(true, {}); }
    void ReportAchievement(const LeaderboardAchievement& achievement, Done done) override
    {
        // Kept as the backend passed it, before the answer, so the flags it chose can be read
        // after each report.
        reported.push_back(achievement);
        done(true);
    }
    void LoadAchievementDescriptions(DescriptionsDone done) override { done(true, {}); }
    void ResetAchievements(Done done) override { done(true); }
    std::vector<LeaderboardAchievement> reported;
};

// An achievement a progress report makes takes the completion-banner flag
// on a system of version 5.0 or later; below it the flag is never set.
TEST_F(Backend, ANewAchievementsBannerFollowsTheFlagFromVersionFive)
{
    // The device settings belong to the whole process, so they are saved here and put back below
    // for the tests that follow.
    const HostDeviceSettings saved = GetHostDeviceSettings();
    auto owned = std::make_unique<RecordingService>();
    // Ownership moves to the backend in the next line; this pointer stays usable only while the
    // backend keeps that service installed.
    RecordingService* service = owned.get();
    backend.SetService(std::move(owned));
    backend.LoadAchievements(); // the cache, empty
    struct Case
    {
        const char* version;
        bool flag, banner;
    };
    // Version 5.0 itself counts as new enough. The flag alone is not sufficient, as 4.3 with the
    // flag on shows, and neither is the version, as 8.2 with it off shows.
    const Case cases[] = {{"8.2", true, true}, {"5.0", true, true}, {"8.2", false, false}, {"4.3", true, false}};
    int n = 0;
    for (const Case& c : cases)
    {
        HostDeviceSettings settings = saved;
        settings.systemVersion = c.version;
        SetHostDeviceSettings(settings);
        backend.ShowDefaultAchievementBanner(c.flag);
        // A new identifier for each case, new0 to new3, since only an achievement missing from the
        // cache takes the flag. Using one again would check the earlier case's value.
        backend.ReportProgress("new" + std::to_string(n++), 10);
        ASSERT_FALSE(service->reported.empty());
        EXPECT_EQ(service->reported.back().showsCompletionBanner, c.banner) << c.version << " " << c.flag;
    }
    // An achievement already in the cache is reported as it is.
    backend.ShowDefaultAchievementBanner(true);
    SetHostDeviceSettings(saved);
    // new3 was made by the 4.3 case, at 10 percent and without a banner. 20 is more, so it is
    // sent, but as the cached record: the flag turned on just above does not reach it.
    backend.ReportProgress("new3", 20);
    EXPECT_FALSE(service->reported.back().showsCompletionBanner);
    backend.ShowDefaultAchievementBanner(false);
    DrainFrames();
}

// Has many answers arrive on other threads while frames run, and checks that the sink is entered
// on the thread that runs the frames and that no result is lost or doubled.
TEST_F(Backend, AnswersFromOtherThreadsReachTheScriptsOnlyThroughTheFrame)
{
    auto owned = std::make_unique<ThreadedService>();
    ThreadedService* service = owned.get();
    backend.SetService(std::move(owned));
    const std::thread::id main = std::this_thread::get_id();
    // Static because the sink lambda has no captures; it can name a static but not the local next
    // to it.
    static std::thread::id s_Main;
    s_Main = main;
    backend.SetResultSink([](const GameCenterResult& result) {
        EXPECT_EQ(std::this_thread::get_id(), s_Main);
        Record(result);
    });
    backend.Authenticate();
    for (int i = 0; i < 20; ++i)
        backend.ReportScore(i, "best");
    backend.LoadAchievements();
    backend.ReportProgress("a", 20);
    // Frames run while the answers arrive.
    for (int frame = 0; frame < 10; ++frame)
        backend.ProcessQueuedCallbacks();
    // Draining stops at the first empty queue, so the threads must have put in their answers
    // before it starts.
    service->Join();
    DrainFrames();
    // One sign-in, 20 scores, one achievement load and one progress report make 23. The lines are
    // counted by kind because the threads may answer in any order.
    EXPECT_EQ(g_Delivered.size(), 23u);
    EXPECT_EQ(std::count(g_Delivered.begin(), g_Delivered.end(), "ScoreCallbackWrapper(1)"), 20);
    EXPECT_EQ(std::count(g_Delivered.begin(), g_Delivered.end(), "AuthenticateCallbackWrapper(1)"), 1);
    EXPECT_EQ(std::count(g_Delivered.begin(), g_Delivered.end(), "AchievementCallbackWrapper[1]"), 1);
    // Reported with the cache either way: 20 is more than the 10 loaded.
    EXPECT_EQ(std::count(g_Delivered.begin(), g_Delivered.end(), "ProgressCallbackWrapper(1)"), 1);
}

// Opens the same file three times: to write it, to read it and reset the achievements, and to see
// that the reset was stored.
TEST(LocalLeaderboards, ScoresAndAchievementsPersistAcrossRuns)
{
    const std::string path = TempPath("leaderboards");
    {
        LocalLeaderboardService service(path);
        bool answered = false;
        // Sets answered only when the callback both ran and got false, so a missing answer fails
        // the check as well.
        service.ReportScore("best", 10, [&](bool ok) { answered = !ok; });
        EXPECT_TRUE(answered) << "a player who never signed in is refused";
        service.Authenticate([](bool) {});
        service.ReportScore("best", 1234, [](bool ok) { EXPECT_TRUE(ok); });
        LeaderboardAchievement achievement;
        achievement.identifier = "first steps";
        // Below 100, so not completed, and with a fraction, so a file that kept whole percents
        // only would fail. 37.5 is exact in binary, which allows the plain comparison after
        // reading.
        achievement.percentComplete = 37.5;
        service.ReportAchievement(achievement, [](bool ok) { EXPECT_TRUE(ok); });
    }
    // The first service has gone out of scope, so what this one knows comes from the file.
    LocalLeaderboardService again(path);
    again.Authenticate([](bool) {});
    EXPECT_EQ(again.GetBadLineCount(), 0);
    again.LoadTopScore("best", [](bool ok, std::vector<LeaderboardScore> scores) {
        ASSERT_TRUE(ok);
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_EQ(scores[0].value, 1234);
    });
    again.LoadAchievements([](bool ok, std::vector<LeaderboardAchievement> achievements) {
        ASSERT_TRUE(ok);
        ASSERT_EQ(achievements.size(), 1u);
        EXPECT_EQ(achievements[0].identifier, "first steps");
        EXPECT_EQ(achievements[0].percentComplete, 37.5);
        EXPECT_FALSE(achievements[0].completed);
    });
    // The third service is opened while this one still exists, so the reset has to be in the file
    // when the call returns and cannot wait for the destructor.
    again.ResetAchievements([](bool ok) { EXPECT_TRUE(ok); });
    LocalLeaderboardService third(path);
    third.Authenticate([](bool) {});
    third.LoadAchievements([](bool, std::vector<LeaderboardAchievement> achievements) { EXPECT_TRUE(achievements.empty()); });
}

TEST(LocalLeaderboards, AchievementDescriptionsAreKeptWithTheRecordsAndReachTheQueue)
{
    const std::string path = TempPath("leaderboards-descriptions");
    LeaderboardAchievementDescription first{"first", "First steps", "You walked", "Walk a little", false, 10};
    LeaderboardAchievementDescription secret{"secret", "", "Found it", "", true, -5};
    {
        LocalLeaderboardService service(path);
        service.Authenticate([](bool) {});
        service.ReportScore("best", 7, [](bool ok) { EXPECT_TRUE(ok); });
        // Given with secret first, yet read back below with first in front: the list comes back in
        // identifier order, not in the order it was set.
        EXPECT_TRUE(service.SetAchievementDescriptions({secret, first}));
        // A text that would break its line is refused and keeps the old list.
        LeaderboardAchievementDescription broken = first;
        // Tabs separate the fields of a line, so this title would be read as two fields and shift
        // the rest. The whole call is refused and the two descriptions set above remain.
        broken.title = "two\tparts";
        EXPECT_FALSE(service.SetAchievementDescriptions({broken}));
    }
    LocalLeaderboardService again(path);
    EXPECT_EQ(again.GetBadLineCount(), 0);
    // Descriptions need a signed-in player like the other records, even though the file has
    // already been read.
    again.LoadAchievementDescriptions([](bool ok, std::vector<LeaderboardAchievementDescription>) { EXPECT_FALSE(ok); });
    again.Authenticate([](bool) {});
    std::vector<LeaderboardAchievementDescription> loaded;
    again.LoadAchievementDescriptions([&](bool ok, std::vector<LeaderboardAchievementDescription> d) {
        EXPECT_TRUE(ok);
        loaded = std::move(d);
    });
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].identifier, "first");
    EXPECT_EQ(loaded[0].title, "First steps");
    EXPECT_EQ(loaded[0].achievedDescription, "You walked");
    EXPECT_EQ(loaded[0].unachievedDescription, "Walk a little");
    EXPECT_EQ(loaded[0].points, 10);
    EXPECT_FALSE(loaded[0].hidden);
    EXPECT_EQ(loaded[1].identifier, "secret");
    EXPECT_TRUE(loaded[1].hidden);
    // A negative number of points is kept as given.
    EXPECT_EQ(loaded[1].points, -5);
    // The score was reported before the descriptions were set, so writing them must not drop the
    // records already in the file.
    again.LoadTopScore("best", [](bool, std::vector<LeaderboardScore> scores) { EXPECT_EQ(scores.size(), 1u); });

    // Lines of the wrong shape are skipped and counted.
    std::map<std::string, LeaderboardScore> scores;
    std::map<std::string, LeaderboardAchievement> achievements;
    std::map<std::string, LeaderboardAchievementDescription> descriptions;
    int badLines = 0;
    // Four lines are refused: one with 2 as its fourth field, where the good line has 1, one with
    // x for points, one with a field too few and one with an empty identifier. The last line is
    // good, because its three texts may be empty as long as their tabs are there.
    ParseLeaderboardFile("description\ta\t1\t2\tt\tx\ty\ndescription\ta\tx\t0\tt\tx\ty\ndescription\ta\t1\t0\tt\tx\n"
                         "description\t\t1\t0\tt\tx\ty\ndescription\tok\t3\t1\t\t\t\n",
        scores, achievements, badLines, &descriptions);
    EXPECT_EQ(badLines, 4);
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions["ok"].points, 3);
}

TEST(LocalLeaderboards, IdentifiersThatWouldBreakTheFileAreRefused)
{
    LocalLeaderboardService service{std::string()};
    service.Authenticate([](bool) {});
    // Tab and line break are the file's separators, and 257 characters is one over the limit; 256
    // is accepted below. The last entry gives its length, as otherwise the string would end at the
    // zero byte and become a plain a.
    const std::string bad[] = {"", "a\tb", "a\nb", std::string(257, 'x'), std::string("a\0b", 3)};
    for (const std::string& identifier : bad)
    {
        bool refused = false;
        service.ReportScore(identifier, 1, [&](bool ok) { refused = !ok; });
        EXPECT_TRUE(refused) << identifier.size();
    }
    bool accepted = false;
    service.ReportScore(std::string(256, 'x'), 1, [&](bool ok) { accepted = ok; });
    EXPECT_TRUE(accepted);
}

// Each case feeds the parser a text and counts what it kept and what it refused. A line counts
// only when it is whole: the right number of fields, an identifier, numbers that parse to their
// end and fit, and its closing line break. Percentages must lie from 0 to 100, which also rules
// out nan. Blank lines count as bad here, so the text starting with other gives 3: one unknown
// kind and two empty lines.
TEST(LocalLeaderboards, UnreadableLinesAreSkippedAndCounted)
{
    struct Case
    {
        const char* text;
        int scores;
        int achievements;
        int badLines;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"score\tbest\t12\t0\n", 1, 0, 0},
        {"score\tbest\t12\t0", 0, 0, 1},
        {"score\tbest\t12\n", 0, 0, 1},
        {"score\tbest\t1x\t0\n", 0, 0, 1},
        {"score\tbest\t99999999999999999999\t0\n", 0, 0, 1},
        {"score\t\t12\t0\n", 0, 0, 1},
        {"score\tbest\t12\t0\textra\n", 0, 0, 1},
        {"achievement\ta\t50\t0\n", 0, 1, 0},
        {"achievement\ta\tnan\t0\n", 0, 0, 1},
        {"achievement\ta\t-1\t0\n", 0, 0, 1},
        {"achievement\ta\t100.5\t0\n", 0, 0, 1},
        {"other\ta\t1\t0\n\n\n", 0, 0, 3},
        {"score\tbest\t12\t0\ngarbage\nachievement\ta\t100\t5\n", 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        std::map<std::string, LeaderboardScore> scores;
        std::map<std::string, LeaderboardAchievement> achievements;
        // Starts at a value no count can have, so the first case also proves that the parser sets
        // it and does not merely add to it.
        int badLines = -1;
        ParseLeaderboardFile(c.text, scores, achievements, badLines);
        EXPECT_EQ(int(scores.size()), c.scores) << c.text;
        EXPECT_EQ(int(achievements.size()), c.achievements) << c.text;
        EXPECT_EQ(badLines, c.badLines) << c.text;
    }
    // A file with bad lines still loads the rest, with a warning.
    const std::string path = TempPath("damaged");
    const std::string text = "score\tbest\t7\t0\nscore\tbroken\n";
    ASSERT_TRUE(WriteWholeFile(text.data(), text.size(), path));
    // Must exist before the service does, since the file is read, and the warning written, in the
    // constructor.
    LogCapture capture;
    LocalLeaderboardService service(path);
    EXPECT_EQ(service.GetBadLineCount(), 1);
    EXPECT_TRUE(capture.Contains("1 unreadable lines"));
}
} // namespace

namespace
{
std::vector<std::string> g_Views;
// Joins title and text with a bar, so that one comparison checks both and their order.
void RecordView(const std::string& title, const std::string& text) { g_Views.push_back(title + "|" + text); }
} // namespace

// The views show the service's records as a person reads them, through the
// shell's presenter, and say so when there is nothing to show.
TEST_F(Backend, TheViewsShowTheRecordsThroughTheShell)
{
    // Shows the views at each stage, from no service to a signed-in player with records; g_Views
    // collects one entry for each call and is compared once at the end.
    g_Views.clear();
    backend.SetViewPresenter(&RecordView);
    backend.ShowLeaderboardUI(std::string(), 2);
    backend.SetService(std::make_unique<LocalLeaderboardService>(std::string()));
    LeaderboardService& service = backend.GetService();
    // A service is installed but nobody has signed in, so the text is the same as without one.
    backend.ShowLeaderboardUI(std::string(), 2);
    service.Authenticate([](bool) {});
    backend.ShowLeaderboardUI(std::string(), 2);
    // Sent to the service directly, past the backend, so no script result is queued; the end of
    // the test relies on that.
    service.ReportScore("shortestRun", 25, [](bool) {});
    service.ReportScore("rallyfeatEnemiesSlain", 40, [](bool) {});
    backend.ShowLeaderboardUI(std::string(), 2);
    // Naming a board limits the view to it, while the empty name above shows both. Identifiers are
    // split into words at their capitals, so shortestRun reads as Shortest run.
    backend.ShowLeaderboardUI("shortestRun", 0);
    backend.ShowAchievementsUI();
    // Valid because the service installed above is of this type; the descriptions can be set only
    // through it.
    auto& local = static_cast<LocalLeaderboardService&>(service);
    // Covers three ways of being listed: first has a title and soon progress, plain has no title
    // and appears under its identifier at 0%, and secret is hidden with no progress and so stays
    // out of the view.
    ASSERT_TRUE(local.SetAchievementDescriptions({{"first", "First steps", "", "", false, 10}, {"secret", "", "", "", true, 5},
        {"plain", "", "", "", false, 5}}));
    LeaderboardAchievement progress;
    progress.identifier = "first";
    progress.percentComplete = 50;
    service.ReportAchievement(progress, [](bool) {});
    backend.ShowAchievementsUI();
    EXPECT_EQ(g_Views, (std::vector<std::string>{
                           "Leaderboards|The leaderboards are not available.",
                           "Leaderboards|The leaderboards are not available.",
                           "Leaderboards|No scores yet.",
                           "Leaderboards|Rallyfeat enemies slain: 40\nShortest run: 25\n",
                           "Leaderboards|Shortest run: 25\n",
                           "Achievements|No achievements yet.",
                           "Achievements|First steps: 50%\nplain: 0%\n",
                       }));
    // Nothing reaches the script side.
    EXPECT_EQ(backend.GetQueuedCount(), 0u);
    EXPECT_TRUE(g_Delivered.empty());
}

// A service that answers later leaves the view to say so; its answer, when
// it comes, finds nothing freed.
TEST_F(Backend, AViewOfALateServiceSaysItHasNotAnswered)
{
    g_Views.clear();
    auto owned = std::make_unique<ThreadedService>();
    ThreadedService* service = owned.get();
    backend.SetService(std::move(owned));
    backend.SetViewPresenter(&RecordView);
    backend.ShowLeaderboardUI(std::string(), 2);
    // Lets the late answer run while the backend still exists. The count below must stay at one,
    // so that answer may not show a second view.
    service->Join();
    ASSERT_EQ(g_Views.size(), 1u);
    // The thread may have answered before the view looked.
    EXPECT_TRUE(g_Views[0] == "Leaderboards|The leaderboards have not answered yet." || g_Views[0] == "Leaderboards|No scores yet.") << g_Views[0];
}

// A board's order decides which report is its best; the orders are not the
// player's records, so the file keeps none of them.
TEST(LocalLeaderboards, ALowestFirstBoardKeepsItsFewestAndTheFileHoldsNoOrder)
{
    const std::string path = TempPath("ordered");
    {
        LocalLeaderboardService service(path);
        service.Authenticate([](bool) {});
        // Set before the first report, since the order is applied as each report is compared with
        // the kept value.
        service.SetBoardOrder("fewest", LeaderboardOrder::LowestFirst);
        EXPECT_EQ(service.GetBoardOrder("most"), LeaderboardOrder::HighestFirst);
        // The lowest-first board keeps 25 and ignores 31; the other keeps 37 from the first report
        // on. All six reports are answered with success, kept or not.
        for (int64_t value : {37, 25, 31})
        {
            service.ReportScore("fewest", value, [](bool ok) { EXPECT_TRUE(ok); });
            service.ReportScore("most", value, [](bool ok) { EXPECT_TRUE(ok); });
        }
        service.LoadTopScores([](bool ok, std::vector<LeaderboardScore> scores) {
            ASSERT_TRUE(ok);
            ASSERT_EQ(scores.size(), 2u);
            EXPECT_EQ(scores[0].category, "fewest");
            EXPECT_EQ(scores[0].value, 25);
            EXPECT_EQ(scores[1].value, 37);
        });
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(text, path));
    EXPECT_EQ(text.find("lowest"), std::string::npos) << text;
    // Read again without the order, the kept 25 stands until a higher report.
    LocalLeaderboardService again(path);
    again.Authenticate([](bool) {});
    // Without an order the board is highest first again, so 30 replaces 25. A program that wants
    // lowest first has to set the order in every run, before it reports.
    again.ReportScore("fewest", 30, [](bool ok) { EXPECT_TRUE(ok); });
    again.LoadTopScore("fewest", [](bool, std::vector<LeaderboardScore> scores) {
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_EQ(scores[0].value, 30);
    });
}

TEST(LeaderboardOrders, LinesAreReadOrSkippedAndCounted)
{
    std::map<std::string, LeaderboardOrder> orders;
    int bad = -1;
    // Three lines are good: shortestRun with its carriage return dropped, most, and last without a
    // line break. Comments and blank lines are passed over without being counted. The five bad
    // ones have no tab, an unknown order, no board name, a third field and a control character in
    // the name.
    ParseLeaderboardOrders("# board\ttop\n\nshortestRun\tlowest\r\nmost\thighest\nnoTab lowest\nx\tsmallest\n\tlowest\n"
                           "a\tlowest\textra\nbad\x01id\tlowest\nlast\tlowest",
        orders, bad);
    EXPECT_EQ(bad, 5);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders["shortestRun"], LeaderboardOrder::LowestFirst);
    EXPECT_EQ(orders["most"], LeaderboardOrder::HighestFirst);
    EXPECT_EQ(orders["last"], LeaderboardOrder::LowestFirst) << "a last line without its break is whole";

    // A bundle without the file leaves every board highest first; one that
    // cannot be read is an error.
    const std::string folder = TempPath("bundle");
    ::mkdir(folder.c_str(), 0755);
    LocalLeaderboardService service("");
    EXPECT_TRUE(LoadLeaderboardOrders(folder, service));
    EXPECT_EQ(service.GetBoardOrder("shortestRun"), LeaderboardOrder::HighestFirst);
    // A directory under the file's name exists but cannot be read as a file, which gives the error
    // case without depending on permissions.
    const std::string file = folder + "/" + kLeaderboardOrderFileName;
    ::mkdir(file.c_str(), 0755);
    LogCapture log;
    EXPECT_FALSE(LoadLeaderboardOrders(folder, service));
    EXPECT_TRUE(log.Contains("Leaderboard orders could not be read")) << log.AllText();
    ::rmdir(file.c_str());
}
