#pragma once
#include <cstdint>

// The game's lasting progress: named integers in the engine's preferences,
// each read with default 0, truth values 0 and 1 (tested with == 1).
namespace ProgressKeys
{
// Run set-up and progress.
constexpr const char* kDataExists = "dataExists";
constexpr const char* kDungeonLevel = "dungeonLevel";
constexpr const char* kCurrentGameLevel = "currentGameLevel";
constexpr const char* kCurrentCheckpoint = "currentCheckpoint";
constexpr const char* kLoadFromCheckpoint = "loadFromCheckpoint";
constexpr const char* kUsePreviousRunStats = "usePreviousRunStats";
constexpr const char* kCheckPointDamage = "checkPointDamage";
constexpr const char* kCheckPointMaxHealth = "checkPointMaxHealth";
constexpr const char* kCheckPointMaxMana = "checkPointMaxMana";
constexpr const char* kCheckPointCurrentHealth = "checkPointCurrentHealth";
constexpr const char* kCheckPointCurrentMana = "checkPointCurrentMana";
constexpr const char* kContinuesRemaining = "continuesRemaining";
constexpr const char* kLastLevelBeaten = "lastLevelBeaten";
constexpr const char* kRunTime = "runTime";
constexpr const char* kTotalNodesVisited = "totalNodesVisited";
constexpr const char* kBestScore = "bestScore";
constexpr const char* kCurrentCurrency = "currentCurrency";
// The resume point of a run in progress.
constexpr const char* kResumeSet = "resumeSet";
constexpr const char* kResumeDamage = "resumeDamage";
constexpr const char* kResumeMaxHealth = "resumeMaxHealth";
constexpr const char* kResumeMaxMana = "resumeMaxMana";
constexpr const char* kResumeHealthCurrent = "resumeHealthCurrent";
constexpr const char* kResumeManaCurrent = "resumeManaCurrent";
constexpr const char* kResumeLevel = "resumeLevel";
constexpr const char* kResumeNodesVisited = "resumeNodesVisited";
// Tutorial and options.
constexpr const char* kCurrentTutorialCallout = "currentTutorialCallout";
constexpr const char* kFirstLevelPass = "firstLevelPass";
constexpr const char* kTutorialEnabled = "tutorialEnabled";
constexpr const char* kMusicMuted = "musicMuted";
constexpr const char* kSfxMuted = "sfxMuted";
// Leaderboard values nothing writes.
constexpr const char* kHighestCombo = "highestCombo";
constexpr const char* kMonstersSlain = "monstersSlain";
constexpr const char* kFastestRun = "fastestRun";

// The tutorial step that means finished or switched off.
constexpr int32_t kTutorialFinished = 100;
// "bestScore" counts nodes, fewest best: 10000 stands for no score yet.
constexpr int32_t kNoBestScore = 10000;

struct KeyValue
{
    const char* key;
    int32_t value;
};
// The first-start values, in the order they are written.
extern const KeyValue kFirstStartValues[12];

int32_t Read(const char* key);
void Write(const char* key, int32_t value);
bool IsSet(const char* key); // == 1

// The start of the game's first scene, as far as the keys go: on a platform
// other than the device player "dataExists" is written 0 first (so there
// every start is a first start); while "dataExists" reads 0 the first-start
// values are written; a "bestScore" of 0 becomes 10000.
void ApplyStartValues();
} // namespace ProgressKeys
