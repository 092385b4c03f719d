#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the social back end asks of a leaderboard service: a local player who
// signs in, scores per leaderboard and the player's achievements. Each
// request answers through its completion, which a service may run on any
// thread, before or after the request returns.
struct LeaderboardScore
{
    std::string category;
    int64_t value = 0;
    // Whole seconds since 1970.
    int64_t date = 0;
    std::string formattedValue;
    std::string playerID;
    int32_t rank = 0;
};

struct LeaderboardAchievement
{
    std::string identifier;
    double percentComplete = 0;
    bool completed = false;
    bool hidden = false;
    int64_t lastReportedDate = 0;
    // Whether the system shows its own banner when this achievement is
    // completed; set on the achievements a progress report makes. The local
    // service has no banner to show and keeps it only as it was reported.
    bool showsCompletionBanner = false;
};

// What an achievement is, as the player sees it before and after earning it.
struct LeaderboardAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t points = 0;
};

class LeaderboardService
{
public:
    using Done = std::function<void(bool ok)>;
    using ScoresDone = std::function<void(bool ok, std::vector<LeaderboardScore> scores)>;
    using AchievementsDone = std::function<void(bool ok, std::vector<LeaderboardAchievement> achievements)>;
    using DescriptionsDone = std::function<void(bool ok, std::vector<LeaderboardAchievementDescription> descriptions)>;

    virtual ~LeaderboardService() = default;

    virtual bool IsAvailable() const = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void Authenticate(Done done) = 0;
    virtual std::string GetUserName() const = 0;
    virtual std::string GetUserID() const = 0;
    virtual bool IsUnderage() const = 0;

    virtual void ReportScore(const std::string& category, int64_t value, Done done) = 0;
    // The top score of a leaderboard (at most one record).
    virtual void LoadTopScore(const std::string& category, ScoresDone done) = 0;
    // The top score of every leaderboard that has one, by category.
    virtual void LoadTopScores(ScoresDone done) = 0;
    virtual void LoadAchievements(AchievementsDone done) = 0;
    // Every achievement the game has, earned or not, by identifier.
    virtual void LoadAchievementDescriptions(DescriptionsDone done) = 0;
    virtual void ReportAchievement(const LeaderboardAchievement& achievement, Done done) = 0;
    virtual void ResetAchievements(Done done) = 0;
};

// A device without the service: not available, nobody signs in, and every
// request fails at once. A service that answers only some requests can
// start from it.
class UnavailableLeaderboardService : public LeaderboardService
{
public:
    bool IsAvailable() const override { return false; }
    bool IsAuthenticated() const override { return false; }
    void Authenticate(Done done) override { done(false); }
    std::string GetUserName() const override { return std::string(); }
    std::string GetUserID() const override { return std::string(); }
    bool IsUnderage() const override { return false; }
    void ReportScore(const std::string&, int64_t, Done done) override { done(false); }
    void LoadTopScore(const std::string&, ScoresDone done) override { done(false, {}); }
    void LoadTopScores(ScoresDone done) override { done(false, {}); }
    void LoadAchievements(AchievementsDone done) override { done(false, {}); }
    void LoadAchievementDescriptions(DescriptionsDone done) override { done(false, {}); }
    void ReportAchievement(const LeaderboardAchievement&, Done done) override { done(false); }
    void ResetAchievements(Done done) override { done(false); }
};
