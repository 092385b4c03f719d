#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Host/LeaderboardService.h"

struct GameCenterResult;
struct ScriptObject;

// The native side of one script leaderboard request: the query it sent to
// the social back end's leaderboard service and the script leaderboard the
// answer goes to. The service may answer on any thread; the answer waits in
// the peer and reaches the script object on the main thread, when the back
// end delivers the query's "LeaderboardCallbackWrapper" result, so the
// object's four setters run just before the platform's callback. Made,
// used and released on the main thread.
class GcLeaderboardPeer
{
public:
    GcLeaderboardPeer();
    ~GcLeaderboardPeer();
    GcLeaderboardPeer(const GcLeaderboardPeer&) = delete;
    GcLeaderboardPeer& operator=(const GcLeaderboardPeer&) = delete;

    // The board of every player, or of the given players only.
    void CreateLeaderboard();
    void CreateLeaderboardWithUsers(std::vector<std::string> playerIDs);
    // Holds the script leaderboard until Release.
    void SetScriptObject(ScriptObject* leaderboard);
    // Places from `from` (1 is the best), `count` of them; player scope 0
    // is everyone, 1 the player's friends; time scope 0 today, 1 this week,
    // 2 all time. Without a board the load fails at once.
    void LoadScores(const std::string& category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope);
    bool IsLoading() const;
    void Release();

    // What a finished query found, in the records the script side gets.
    struct Answer
    {
        bool ok = false;
        std::vector<LeaderboardScore> scores;
        bool hasLocalScore = false;
        LeaderboardScore localScore;
        uint32_t maxRange = 0;
        std::string title;
    };
    // The answer of the service's scores for a query; pure, for the tests.
    static Answer AnswerQuery(bool ok, const std::vector<LeaderboardScore>& boardScores, const std::string& localPlayerID,
        int32_t from, int32_t count, int32_t timeScope, const std::vector<std::string>* playerIDs, int64_t now);

    // Hands a delivered result's answer to its script leaderboard (when the
    // result answers a live query), then passes the result on to the
    // platform class, and after a new description list sets its
    // descriptions in their places. The back end's result sink in the
    // player.
    static void DeliverResult(const GameCenterResult& result);

private:
    struct Query;
    std::shared_ptr<Query> m_Query;
    bool m_HasBoard = false;
    bool m_FiltersPlayers = false;
    std::vector<std::string> m_PlayerIDs;
    uint32_t m_ScriptHandle = 0;
};

// Makes the back end deliver through GcLeaderboardPeer::DeliverResult.
void InstallLeaderboardResultDelivery();
