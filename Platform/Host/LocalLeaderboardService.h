#pragma once
#include <map>
#include <mutex>
#include "Platform/Host/LeaderboardService.h"

// Which end of a leaderboard is its top: the most points, or the fewest (a
// shortest or fastest run).
enum class LeaderboardOrder
{
    HighestFirst,
    LowestFirst,
};

// The leaderboards of this machine: one local player, who signs in at once,
// the best score per leaderboard and the player's achievements, kept in a
// text file in the player's library folder. Requests answer before they
// return. A write goes through a new file renamed over the old one, so a
// crash keeps either the old or the new records.
class LocalLeaderboardService final : public LeaderboardService
{
public:
    // An empty path keeps the records in memory only.
    explicit LocalLeaderboardService(const std::string& path, const std::string& userName = "Player",
        const std::string& userID = "local");

    bool IsAvailable() const override { return true; }
    bool IsAuthenticated() const override;
    void Authenticate(Done done) override;
    std::string GetUserName() const override;
    std::string GetUserID() const override;
    bool IsUnderage() const override { return false; }

    // A score that is not better than the best one kept changes nothing on
    // disk and is still accepted, the way the service takes every report.
    // Better is higher unless the board's order says lower.
    void ReportScore(const std::string& category, int64_t value, Done done) override;
    void LoadTopScore(const std::string& category, ScoresDone done) override;
    void LoadTopScores(ScoresDone done) override;
    void LoadAchievements(AchievementsDone done) override;
    void LoadAchievementDescriptions(DescriptionsDone done) override;
    // The game's achievements, kept in the same file; replaces the ones kept.
    // False, keeping the old ones, when one cannot be kept (an identifier
    // that is not valid, a text with control characters) or the file cannot
    // be written.
    bool SetAchievementDescriptions(const std::vector<LeaderboardAchievementDescription>& descriptions);
    void ReportAchievement(const LeaderboardAchievement& achievement, Done done) override;
    void ResetAchievements(Done done) override;

    // The boards' orders are the game's configuration, not the player's
    // records: they are set by whoever installs the service (from the
    // bundle's "LeaderboardOrder.txt") and are not written to the file. A
    // board without one keeps its highest score.
    void SetBoardOrder(const std::string& category, LeaderboardOrder order);
    LeaderboardOrder GetBoardOrder(const std::string& category) const;

    // How many lines of the file could not be read when it was loaded.
    int GetBadLineCount() const { return m_BadLines; }

    // Where the records live by default: "leaderboards" beside the
    // preferences; empty when there is no such folder.
    static std::string GetDefaultPath();

private:
    void Load();
    bool Save();
    // A kept best score as the service answers it (under the lock).
    LeaderboardScore TopScore(const LeaderboardScore& kept) const;

    std::string m_Path;
    std::string m_UserName;
    std::string m_UserID;
    mutable std::mutex m_Mutex;
    bool m_Authenticated = false;
    std::map<std::string, LeaderboardScore> m_Scores;
    std::map<std::string, LeaderboardAchievement> m_Achievements;
    std::map<std::string, LeaderboardAchievementDescription> m_Descriptions;
    std::map<std::string, LeaderboardOrder> m_Orders;
    int m_BadLines = 0;
};

// Identifiers go into the file as they are: text without control characters,
// 1 to 256 bytes.
bool IsValidLeaderboardIdentifier(const std::string& identifier);

// The file's text for a set of records, and the records a text holds; lines
// that cannot be read are skipped and counted.
std::string FormatLeaderboardFile(const std::map<std::string, LeaderboardScore>& scores,
    const std::map<std::string, LeaderboardAchievement>& achievements,
    const std::map<std::string, LeaderboardAchievementDescription>* descriptions = nullptr);
void ParseLeaderboardFile(const std::string& text, std::map<std::string, LeaderboardScore>& scores,
    std::map<std::string, LeaderboardAchievement>& achievements, int& badLines,
    std::map<std::string, LeaderboardAchievementDescription>* descriptions = nullptr);

// The bundle's board orders, one board per line: its identifier, a tab and
// "highest" or "lowest". Empty lines and lines starting with '#' are
// comments; other lines that cannot be read are skipped and counted.
constexpr const char* kLeaderboardOrderFileName = "LeaderboardOrder.txt";
void ParseLeaderboardOrders(const std::string& text, std::map<std::string, LeaderboardOrder>& orders, int& badLines);
// Reads the bundle folder's order file into the service: true when there is
// none or it was read, false (with an error logged) when it could not be
// read; unreadable lines are logged as a warning.
bool LoadLeaderboardOrders(const std::string& bundleFolder, LocalLeaderboardService& service);
