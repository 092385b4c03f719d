#pragma once
#include <vector>
#include "Platform/Host/LeaderboardService.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

struct GameCenterResult;

// The internal calls of TevloEngine.SocialPlatforms.GameCenter's
// GameCenterPlatform: each starts an operation of the social back end and
// returns at once; the results come back through the back end's queue,
// delivered on the main thread to GameCenterPlatform's static methods by
// name.

void GameCenterPlatform_CUSTOM_Internal_Authenticate();
bool GameCenterPlatform_CUSTOM_Internal_Authenticated();
ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName();
ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID();
bool GameCenterPlatform_CUSTOM_Internal_Underage();
ScriptingObjectPtr GameCenterPlatform_CUSTOM_Internal_UserImage();
void GameCenterPlatform_CUSTOM_Internal_LoadFriends();
void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions();
void GameCenterPlatform_CUSTOM_Internal_LoadAchievements();
void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ScriptingStringPtr id, double progress);
void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ScriptingStringPtr category);
void GameCenterPlatform_CUSTOM_Internal_LoadScores(ScriptingStringPtr category);
void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI();
void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI();
void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int timeScope);
void GameCenterPlatform_CUSTOM_Internal_LoadUsers(ScriptingArrayPtr userIds);
void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements();
void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(bool value);

InternalCallGroup GetSocialBindings();

// The back end's results as script records: arrays of GcScoreData and
// GcAchievementData; null when the record class is not registered.
ScriptingArrayPtr MakeScoreDataArray(const std::vector<LeaderboardScore>& scores);
ScriptingArrayPtr MakeAchievementDataArray(const std::vector<LeaderboardAchievement>& achievements);
// Calls the result's static method of GameCenterPlatform; nothing when the
// script side has no such class or method. Main thread.
void DeliverGameCenterResultToScripts(const GameCenterResult& result);
// Makes the back end deliver into the scripts.
void InstallSocialResultDelivery();
