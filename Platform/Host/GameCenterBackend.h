#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/Host/LeaderboardService.h"

// One result for the script side: a static method of the social platform
// class called by name, with an integer argument or a record array.
struct GameCenterResult
{
    static constexpr int32_t kNoArgument = -1000;
    enum Payload : int32_t
    {
        kPayloadNone = 0,
        kPayloadScores,
        kPayloadAchievements,
        // A new description list: its size is the argument, and each
        // description is set in its place.
        kPayloadDescriptions,
    };

    // A constant text of the back end's; never copied.
    const char* method = nullptr;
    int32_t argument = kNoArgument;
    Payload payload = kPayloadNone;
    std::vector<LeaderboardScore> scores;
    std::vector<LeaderboardAchievement> achievements;
    std::vector<LeaderboardAchievementDescription> descriptions;
    // The leaderboard query the result answers besides the platform class;
    // 0 for none.
    uint64_t query = 0;
};

// The social platform's back end over a leaderboard service. Requests come
// from scripts on the main thread; the service may answer on any thread.
// Answers given inside a request on the main thread go to the script side
// at once; every answer from a completion waits in a queue that the frame
// delivers on the main thread, one result per frame, oldest first, so no
// script method ever runs on another thread.
class GameCenterBackend
{
public:
    // Who receives the results: the script bridge in the player, a recorder
    // in tests. Called on the main thread only.
    using ResultSink = void (*)(const GameCenterResult& result);

    GameCenterBackend();
    ~GameCenterBackend();

    // The process's back end; over the unavailable service until the shell
    // installs another.
    static GameCenterBackend& Get();

    // Takes the service; null installs the unavailable one. Drops queued
    // results and the achievement cache.
    void SetService(std::unique_ptr<LeaderboardService> service);
    LeaderboardService& GetService() { return *m_Service; }
    void SetResultSink(ResultSink sink);

    bool IsAvailable() const;
    void Authenticate();
    bool IsAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool IsUnderage() const;
    void LoadFriends();
    void LoadUsers(const std::vector<std::string>& identifiers);

    void LoadAchievementDescriptions();
    void LoadAchievements();
    void ReportProgress(const std::string& identifier, double progress);
    void ResetAllAchievements();
    void ShowDefaultAchievementBanner(bool value) { m_ShowsCompletionBanner.store(value, std::memory_order_relaxed); }
    bool GetShowsCompletionBanner() const { return m_ShowsCompletionBanner.load(std::memory_order_relaxed); }
    // The system views: the service's records as text, shown by the shell
    // (a message box over the window) and written to the log; nothing
    // reaches the script side. A leaderboard view of no identifier shows
    // every board. The presenter is called on the main thread.
    using ViewPresenter = void (*)(const std::string& title, const std::string& text);
    void SetViewPresenter(ViewPresenter presenter) { m_Presenter = presenter; }
    void ShowAchievementsUI();
    void ShowLeaderboardUI(const std::string& identifier, int32_t timeScope);
    std::string AchievementsViewText();
    std::string LeaderboardViewText(const std::string& identifier);

    void ReportScore(int64_t score, const std::string& category);
    void LoadScores(const std::string& category);

    void QueueCallback(const char* method, int32_t argument);
    void QueueCallbackNoArgument(const char* method) { QueueCallback(method, GameCenterResult::kNoArgument); }
    void QueueResult(GameCenterResult result);
    // Delivers at most one queued result; the player loop calls it once per
    // frame at the end of the frame. The queue is not locked while the
    // script method runs, so a method that queues, or a completion on
    // another thread, never waits for it.
    void ProcessQueuedCallbacks();
    size_t GetQueuedCount() const;

private:
    void Deliver(const GameCenterResult& result) const;
    void DeliverNow(const char* method, int32_t argument) const;
    void ReportProgressWithCache(const std::string& identifier, double progress);

    std::unique_ptr<LeaderboardService> m_Service;
    ResultSink m_Sink = nullptr;
    mutable std::mutex m_QueueMutex;
    std::deque<GameCenterResult> m_Queue;
    // Identifier to achievement; absent until the achievements were loaded
    // once. Completions on other threads fill it.
    std::mutex m_CacheMutex;
    bool m_HasCache = false;
    std::map<std::string, LeaderboardAchievement> m_Cache;
    std::atomic<bool> m_ShowsCompletionBanner{false};
    ViewPresenter m_Presenter = nullptr;
};

// The console lines of loads. The services answer success or failure only,
// so a failure names the service rather than an error of its own.
void LogScoreLoadFailure();
// "Nr i: player - formatted value - date" for each score received.
void LogLoadedScores(const std::vector<LeaderboardScore>& scores);
// A date as the console lines write it, "YYYY-MM-DD HH:MM:SS +0000" (UTC).
std::string LeaderboardDateText(int64_t secondsSince1970);
