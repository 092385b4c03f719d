/*
 * Keeps one player's scores, achievements and achievement descriptions in memory and mirrors them
 * to a tab-separated text file. The constructor parses the file into maps; each accepted change
 * then edits a map under the mutex, rewrites the whole file, and puts the map back if the write
 * fails. Score and achievement requests fail until Authenticate has run, and their completions are
 * called on the caller's thread after the mutex is released. Board orders come from a separate
 * bundle file, decide which reported score counts as better, and are not saved with the records.
 */
#include "Platform/Host/LocalLeaderboardService.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/FilePreferenceStore.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
const char kLeaderboardFileName[] = "leaderboards";
constexpr size_t kMaxIdentifierLength = 256;

int64_t Now() { return int64_t(std::time(nullptr)); }

// Empty fields are kept, so positions stay fixed: "a", tab, tab, "b" gives "a", "" and "b". The
// result always has at least one field, even for an empty line.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Succeeds only when the number takes up the whole text, so "12x" and " 12" are refused, as is a
// value that does not fit T. For a double, from_chars also accepts "inf" and "nan", which callers
// have to rule out themselves.
template <typename T>
bool ParseNumber(const std::string& text, T& out)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// Seventeen significant digits tell any two doubles apart, so progress does not drift over
// repeated loads and saves; 0.1 is written as 0.10000000000000001.
std::string FormatDouble(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.17g", value);
    return buffer;
}
} // namespace

bool IsValidLeaderboardIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier.size() > kMaxIdentifierLength)
        return false;
    // The unsigned type matters: as a signed char, the bytes of UTF-8 text above 0x7f would be
    // negative, compare below 0x20 and be refused. Tabs and line breaks must be kept out because
    // they separate the file's fields and records.
    for (unsigned char c : identifier)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

namespace
{
// Description texts share a line with tabs between them: none may hold a
// control character.
bool IsKeepableText(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool IsKeepableDescription(const LeaderboardAchievementDescription& d)
{
    return IsValidLeaderboardIdentifier(d.identifier) && IsKeepableText(d.title) && IsKeepableText(d.achievedDescription) &&
        IsKeepableText(d.unachievedDescription);
}

// "description", identifier, points, hidden (0 or 1), title, achieved and
// unachieved texts.
constexpr size_t kDescriptionFields = 7;

// May leave out partly filled when it returns false, so the caller must drop it then. The final
// check applies the same rule as SetAchievementDescriptions, so nothing enters by way of the file
// that could not be set directly.
bool ParseDescription(const std::vector<std::string>& fields, LeaderboardAchievementDescription& out)
{
    int32_t hidden = 0;
    if (fields.size() != kDescriptionFields || !ParseNumber(fields[2], out.points) || !ParseNumber(fields[3], hidden) ||
        (hidden != 0 && hidden != 1))
        return false;
    out.identifier = fields[1];
    out.hidden = hidden == 1;
    out.title = fields[4];
    out.achievedDescription = fields[5];
    out.unachievedDescription = fields[6];
    return IsKeepableDescription(out);
}
} // namespace

// Writes text as it is, without escaping, and so relies on callers having validated identifiers
// and descriptions first. A score of 500 on "level1" becomes score, level1, 500 and the date,
// joined by tabs. Maps iterate in key order, so the same records always give the same text.
// Player, rank and formatted value are left out, since TopScore fills them in on each request.
std::string FormatLeaderboardFile(const std::map<std::string, LeaderboardScore>& scores,
    const std::map<std::string, LeaderboardAchievement>& achievements,
    const std::map<std::string, LeaderboardAchievementDescription>* descriptions)
{
    std::string text;
    for (const auto& [category, score] : scores)
        text += "score\t" + category + "\t" + std::to_string(score.value) + "\t" + std::to_string(score.date) + "\n";
    for (const auto& [identifier, achievement] : achievements)
        text += "achievement\t" + identifier + "\t" + FormatDouble(achievement.percentComplete) + "\t" +
            std::to_string(achievement.lastReportedDate) + "\n";
    if (descriptions != nullptr)
        for (const auto& [identifier, d] : *descriptions)
            text += "description\t" + identifier + "\t" + std::to_string(d.points) + "\t" + (d.hidden ? "1" : "0") + "\t" + d.title +
                "\t" + d.achievedDescription + "\t" + d.unachievedDescription + "\n";
    return text;
}

// Adds to the maps without clearing them, and a repeated identifier replaces the earlier record.
// Only badLines starts afresh.
void ParseLeaderboardFile(const std::string& text, std::map<std::string, LeaderboardScore>& scores,
    std::map<std::string, LeaderboardAchievement>& achievements, int& badLines,
    std::map<std::string, LeaderboardAchievementDescription>* descriptions)
{
    badLines = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // A last line without its line break was cut off mid-write: not read.
        if (end == std::string::npos)
        {
            // A cut line can still look valid: a date of 1700000000 cut to 170 would parse as a
            // number, so the missing line break is the only sign.
            ++badLines;
            return;
        }
        const std::vector<std::string> fields = SplitTabs(text.substr(start, end - start));
        start = end + 1;
        // Descriptions are handled before the field count check below, because they have seven
        // fields where scores and achievements have four.
        if (!fields.empty() && fields[0] == "description")
        {
            LeaderboardAchievementDescription description;
            // A caller that passes no description map gets every description line counted as bad.
            if (descriptions == nullptr || !ParseDescription(fields, description))
                ++badLines;
            else
                (*descriptions)[description.identifier] = description;
            continue;
        }
        if (fields.size() != 4 || !IsValidLeaderboardIdentifier(fields[1]))
        {
            ++badLines;
            continue;
        }
        int64_t date = 0;
        if (!ParseNumber(fields[3], date))
        {
            ++badLines;
            continue;
        }
        if (fields[0] == "score")
        {
            LeaderboardScore score;
            if (!ParseNumber(fields[2], score.value))
            {
                ++badLines;
                continue;
            }
            score.category = fields[1];
            score.date = date;
            scores[score.category] = score;
        }
        else if (fields[0] == "achievement")
        {
            LeaderboardAchievement achievement;
            if (!ParseNumber(fields[2], achievement.percentComplete) || !std::isfinite(achievement.percentComplete) ||
                achievement.percentComplete < 0 || achievement.percentComplete > 100)
            {
                ++badLines;
                continue;
            }
            achievement.identifier = fields[1];
            // Completion is not stored in the file but worked out again from the percentage, with
            // the same threshold ReportAchievement uses.
            achievement.completed = achievement.percentComplete >= 100.0;
            achievement.lastReportedDate = date;
            achievements[achievement.identifier] = achievement;
        }
        else
            ++badLines;
    }
}

// Loads without taking the mutex, as no other thread can have the object during construction.
LocalLeaderboardService::LocalLeaderboardService(const std::string& path, const std::string& userName, const std::string& userID)
    : m_Path(path), m_UserName(userName), m_UserID(userID)
{
    Load();
}

std::string LocalLeaderboardService::GetDefaultPath()
{
    const std::string folder = GetLibraryFolder();
    return folder.empty() ? std::string() : JoinPath(folder, kLeaderboardFileName);
}

// A missing file is the normal first run and leaves the records empty without a message.
void LocalLeaderboardService::Load()
{
    if (m_Path.empty() || !FileExists(m_Path))
        return;
    std::string text;
    if (!ReadWholeFile(text, m_Path))
    {
        ErrorString(FormatString("Leaderboards could not be read from '%s'", m_Path.c_str()));
        return;
    }
    ParseLeaderboardFile(text, m_Scores, m_Achievements, m_BadLines, &m_Descriptions);
    if (m_BadLines != 0)
        WarningString(FormatString("Leaderboards file '%s': %d unreadable lines skipped", m_Path.c_str(), m_BadLines));
}

// Callers must already hold m_Mutex. Locking it here would deadlock, since std::mutex is not
// recursive. With an empty path it reports success, so changes kept only in memory are not rolled
// back.
bool LocalLeaderboardService::Save()
{
    if (m_Path.empty())
        return true;
    if (ReplaceFileContentsAtomically(m_Path, FormatLeaderboardFile(m_Scores, m_Achievements, &m_Descriptions)))
        return true;
    ErrorString(FormatString("Leaderboards could not be saved to '%s'", m_Path.c_str()));
    return false;
}

bool LocalLeaderboardService::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authenticated;
}

void LocalLeaderboardService::Authenticate(Done done)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Authenticated = true;
    }
    // Called outside the lock, as in the other requests, so that a completion can call straight
    // back into the service, for example to load scores once signed in.
    done(true);
}

// The name, like the ID, stays empty until Authenticate has run.
std::string LocalLeaderboardService::GetUserName() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authenticated ? m_UserName : std::string();
}

std::string LocalLeaderboardService::GetUserID() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authenticated ? m_UserID : std::string();
}

// The completion gets false when nobody is signed in, the category is invalid or the file cannot
// be written.
void LocalLeaderboardService::ReportScore(const std::string& category, int64_t value, Done done)
{
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Authenticated && IsValidLeaderboardIdentifier(category))
        {
            auto it = m_Scores.find(category);
            const auto order = m_Orders.find(category);
            const bool lowestFirst = order != m_Orders.end() && order->second == LeaderboardOrder::LowestFirst;
            // A tie counts as not better, so the earlier date stays. With 500 kept on a
            // highest-first board, 400 and 500 change nothing and 600 replaces it; with 42 kept on
            // a lowest-first board, 50 changes nothing and 40 replaces it.
            if (it != m_Scores.end() && (lowestFirst ? it->second.value <= value : it->second.value >= value))
                ok = true;
            else
            {
                const bool existed = it != m_Scores.end();
                // Copied before the entry is overwritten, to restore it if saving fails. A board
                // that had no score is erased again instead, so no empty record stays behind.
                LeaderboardScore previous = existed ? it->second : LeaderboardScore();
                LeaderboardScore& score = m_Scores[category];
                score.category = category;
                score.value = value;
                score.date = Now();
                ok = Save();
                if (!ok)
                {
                    if (existed)
                        m_Scores[category] = previous;
                    else
                        m_Scores.erase(category);
                }
            }
        }
    }
    done(ok);
}

// Affects only later comparisons and leaves a score already kept as it is, so orders should be set
// before scores are reported.
void LocalLeaderboardService::SetBoardOrder(const std::string& category, LeaderboardOrder order)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Orders[category] = order;
}

LeaderboardOrder LocalLeaderboardService::GetBoardOrder(const std::string& category) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Orders.find(category);
    return it == m_Orders.end() ? LeaderboardOrder::HighestFirst : it->second;
}

// Works on a copy, so the filled-in fields do not get into the kept record.
LeaderboardScore LocalLeaderboardService::TopScore(const LeaderboardScore& kept) const
{
    // The one player holds first place on every board.
    LeaderboardScore score = kept;
    score.playerID = m_UserID;
    score.formattedValue = std::to_string(score.value);
    score.rank = 1;
    return score;
}

void LocalLeaderboardService::LoadTopScore(const std::string& category, ScoresDone done)
{
    std::vector<LeaderboardScore> scores;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Authenticated)
        {
            // A board without a score is a success with an empty list; only a player who is not
            // signed in gets a failure.
            ok = true;
            auto it = m_Scores.find(category);
            if (it != m_Scores.end())
                scores.push_back(TopScore(it->second));
        }
    }
    done(ok, std::move(scores));
}

void LocalLeaderboardService::LoadTopScores(ScoresDone done)
{
    std::vector<LeaderboardScore> scores;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Authenticated)
        {
            ok = true;
            for (const auto& [category, kept] : m_Scores)
                scores.push_back(TopScore(kept));
        }
    }
    done(ok, std::move(scores));
}

void LocalLeaderboardService::LoadAchievements(AchievementsDone done)
{
    std::vector<LeaderboardAchievement> achievements;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Authenticated)
        {
            ok = true;
            for (const auto& [identifier, achievement] : m_Achievements)
                achievements.push_back(achievement);
        }
    }
    done(ok, std::move(achievements));
}

// The date is refreshed and the file written on every accepted report, even when progress does not
// move.
void LocalLeaderboardService::ReportAchievement(const LeaderboardAchievement& reported, Done done)
{
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Authenticated && IsValidLeaderboardIdentifier(reported.identifier) && std::isfinite(reported.percentComplete))
        {
            const auto old = m_Achievements;
            LeaderboardAchievement& achievement = m_Achievements[reported.identifier];
            achievement.identifier = reported.identifier;
            // Progress never goes back, and stops at complete.
            achievement.percentComplete =
                std::max(achievement.percentComplete, std::min(100.0, std::max(0.0, reported.percentComplete)));
            achievement.completed = achievement.percentComplete >= 100.0;
            achievement.hidden = reported.hidden;
            achievement.lastReportedDate = Now();
            ok = Save();
            if (!ok)
                m_Achievements = old;
        }
    }
    done(ok);
}

// Clears progress only; scores and descriptions stay.
void LocalLeaderboardService::ResetAchievements(Done done)
{
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Authenticated)
        {
            const auto old = m_Achievements;
            m_Achievements.clear();
            ok = Save();
            if (!ok)
                m_Achievements = old;
        }
    }
    done(ok);
}

void LocalLeaderboardService::LoadAchievementDescriptions(DescriptionsDone done)
{
    std::vector<LeaderboardAchievementDescription> descriptions;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Authenticated)
        {
            ok = true;
            for (const auto& [identifier, description] : m_Descriptions)
                descriptions.push_back(description);
        }
    }
    done(ok, std::move(descriptions));
}

// Every description is checked before the lock is taken or anything changes, so one bad entry
// refuses the whole list. Of two with the same identifier, the later one wins. Needs no sign-in.
bool LocalLeaderboardService::SetAchievementDescriptions(const std::vector<LeaderboardAchievementDescription>& descriptions)
{
    std::map<std::string, LeaderboardAchievementDescription> kept;
    for (const LeaderboardAchievementDescription& description : descriptions)
    {
        if (!IsKeepableDescription(description))
        {
            ErrorString(FormatString("Achievement description '%s' cannot be kept", description.identifier.c_str()));
            return false;
        }
        kept[description.identifier] = description;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Descriptions.swap(kept);
    if (Save())
        return true;
    // After the first swap kept holds the old descriptions, so swapping again restores them.
    m_Descriptions.swap(kept);
    return false;
}

void ParseLeaderboardOrders(const std::string& text, std::map<std::string, LeaderboardOrder>& orders, int& badLines)
{
    badLines = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // Unlike in the records file, a last line without a line break is read. Setting end to the
        // text's size then moves start past it, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Drops the carriage return of Windows line endings, which would otherwise make "lowest"
        // fail the exact comparison and keep blank lines from being seen as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() != 2 || !IsValidLeaderboardIdentifier(fields[0]) || (fields[1] != "highest" && fields[1] != "lowest"))
        {
            ++badLines;
            continue;
        }
        orders[fields[0]] = fields[1] == "lowest" ? LeaderboardOrder::LowestFirst : LeaderboardOrder::HighestFirst;
    }
}

bool LoadLeaderboardOrders(const std::string& bundleFolder, LocalLeaderboardService& service)
{
    const std::string path = JoinPath(bundleFolder, kLeaderboardOrderFileName);
    // A folder with the file's name does not count as absent: it goes on to the check below and is
    // reported as an error.
    if (bundleFolder.empty() || (!FileExists(path) && !DirectoryExists(path)))
        return true;
    std::string text;
    if (!FileExists(path) || !ReadWholeFile(text, path))
    {
        ErrorString(FormatString("Leaderboard orders could not be read from '%s'", path.c_str()));
        return false;
    }
    std::map<std::string, LeaderboardOrder> orders;
    int badLines = 0;
    ParseLeaderboardOrders(text, orders, badLines);
    if (badLines != 0)
        WarningString(FormatString("Leaderboard orders '%s': %d unreadable lines skipped", path.c_str(), badLines));
    // Applies the readable lines even when others were skipped. Boards the file does not list keep
    // whatever order the service already has.
    for (const auto& [category, order] : orders)
        service.SetBoardOrder(category, order);
    return true;
}
