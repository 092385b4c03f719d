#pragma once
#include <vector>
#include "Platform/Host/LeaderboardService.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

struct GameCenterResult;

// The back end's results as script records: arrays of GcScoreData and
// GcAchievementData; null when the record class is not registered.
ScriptingArrayPtr MakeScoreDataArray(const std::vector<LeaderboardScore>& scores);
ScriptingArrayPtr MakeAchievementDataArray(const std::vector<LeaderboardAchievement>& achievements);
// Calls the result's static method of GameCenterPlatform; nothing when the
// script side has no such class or method. Main thread.
void DeliverGameCenterResultToScripts(const GameCenterResult& result);
// Makes the back end deliver into the scripts.
void InstallSocialResultDelivery();
