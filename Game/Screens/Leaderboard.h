#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;
namespace TevloEngine::SocialPlatforms
{
struct IScore;
}

// What this process last reported to the fewest-nodes leaderboard: a score
// goes out only when it differs from the last one the service accepted, and
// not again while that same score is still on its way.
class ScoreReports
{
public:
    bool ShouldReport(int64_t score) const;
    // A report of `score` was sent.
    void Sent(int64_t score);
    // The service answered the report in flight.
    void Answered(bool success);
    // A new process remembers nothing.
    void Forget();

private:
    bool m_HasAccepted = false;
    int64_t m_Accepted = 0;
    bool m_InFlight = false;
    int64_t m_Sent = 0;
};
ScoreReports& GetScoreReports();

// The best score after a finished run: the fewest nodes, 10000 (or a 0 that
// was never set) standing for no score yet; a run without a count changes
// nothing.
int32_t BestScoreAfterRun(int32_t stored, int32_t nodesVisited);

// Signs the local player in through the social API and reports the best
// score (fewest nodes in a finished run) to "shortestRun".
struct gameCenterScript : TevloEngine::MonoBehaviour
{
    bool isAuthenticated;
    bool showSocialWindow;
    bool loadScores;
    bool showLeaderboard;
    ScriptString* slainLeaderBoard;
    ScriptString* comboLeaderBoard;
    ScriptString* runTimeLeaderboard;
    ScriptString* nodesVisitedLeaderboard;
    bool loginOnWake;

    void Construct();
    void Start();
    void Update();
    void logIn();
    void ProcessAuthentication(bool success);
    void tryReportScore();
    void reportLeastNodesVisited();
    void handleReportScore(bool success);
    void reportHighestCombo();
    void reportEnemiesSlain();
    void reportFastestRun();
    void HandleLoadScores(ScriptArrayOf<TevloEngine::SocialPlatforms::IScore*>* scores);
};

// The base screen's button for the leaderboard view.
struct leaderboardBTNbehavior : TevloEngine::MonoBehaviour
{
    gameCenterScript* gcScript;

    void OnMouseDown();
};

void RegisterLeaderboardClasses(ScriptImage* image);
