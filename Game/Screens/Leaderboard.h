#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;
namespace TevloEngine::SocialPlatforms
{
struct IScore;
}

// Signs the local player in through the social API and reports the score
// (the nodes of the last finished run) to "shortestRun".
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
