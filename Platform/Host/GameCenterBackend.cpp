/*
 * Turns game requests into calls on a replaceable leaderboard service and its answers into named
 * results for one sink. Answers may arrive on other threads, so they wait in a mutex-guarded queue
 * until ProcessQueuedCallbacks hands them over; a few outcomes known at once skip the queue. A
 * cache of achievements, under its own mutex, decides whether reported progress is worth sending.
 * The two view calls instead ask the service directly and present whatever text its answers allow
 * at that moment.
 */
#include "Platform/Host/GameCenterBackend.h"
#include <algorithm>
#include <climits>
#include <ctime>
#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// Results carry these names as plain pointers, and the arrays live as long as the program, so a
// name stays valid however long its result waits in the queue.
const char kAuthenticateCallbackWrapper[] = "AuthenticateCallbackWrapper";
const char kTriggerFriendsCallbackWrapper[] = "TriggerFriendsCallbackWrapper";
const char kTriggerUsersCallbackWrapper[] = "TriggerUsersCallbackWrapper";
const char kClearAchievementDescriptions[] = "ClearAchievementDescriptions";
const char kTriggerAchievementDescriptionCallback[] = "TriggerAchievementDescriptionCallback";
const char kAchievementCallbackWrapper[] = "AchievementCallbackWrapper";
const char kProgressCallbackWrapper[] = "ProgressCallbackWrapper";
const char kTriggerResetAchievementCallback[] = "TriggerResetAchievementCallback";
const char kScoreCallbackWrapper[] = "ScoreCallbackWrapper";
const char kScoreLoaderCallbackWrapper[] = "ScoreLoaderCallbackWrapper";
} // namespace

GameCenterBackend::GameCenterBackend() : m_Service(std::make_unique<UnavailableLeaderboardService>()) {}
// The service goes first: answers still arriving from its threads find the
// queue in place.
GameCenterBackend::~GameCenterBackend() { m_Service.reset(); }

// Built on the first call, which C++ makes safe against two threads arriving together, and
// destroyed at program exit.
GameCenterBackend& GameCenterBackend::Get()
{
    static GameCenterBackend backend;
    return backend;
}

// A null service is replaced by the unavailable one, so m_Service can be used everywhere without a
// null check.
void GameCenterBackend::SetService(std::unique_ptr<LeaderboardService> service)
{
    // The assignment destroys the old service before the queue and the cache are cleared, so
    // results it queued up to then are dropped along with the rest.
    m_Service = service != nullptr ? std::move(service) : std::make_unique<UnavailableLeaderboardService>();
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Queue.clear();
    }
    std::lock_guard<std::mutex> lock(m_CacheMutex);
    m_HasCache = false;
    m_Cache.clear();
}

void GameCenterBackend::SetResultSink(ResultSink sink) { m_Sink = sink; }

// Without a sink, or without a method name, the result is silently dropped.
void GameCenterBackend::Deliver(const GameCenterResult& result) const
{
    if (m_Sink != nullptr && result.method != nullptr)
        m_Sink(result);
}

// Calls the sink on the caller's thread before the request itself returns, unlike QueueCallback,
// whose result waits for ProcessQueuedCallbacks.
void GameCenterBackend::DeliverNow(const char* method, int32_t argument) const
{
    GameCenterResult result;
    result.method = method;
    result.argument = argument;
    Deliver(result);
}

void GameCenterBackend::QueueCallback(const char* method, int32_t argument)
{
    GameCenterResult result;
    result.method = method;
    result.argument = argument;
    QueueResult(std::move(result));
}

void GameCenterBackend::QueueResult(GameCenterResult result)
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Queue.push_back(std::move(result));
}

// Delivers at most one result per call, in the order of arrival: three queued results need three
// calls.
void GameCenterBackend::ProcessQueuedCallbacks()
{
    // The result is moved out and the lock released before the sink runs, so a sink that starts a
    // new request can queue its answer without deadlocking on m_QueueMutex.
    GameCenterResult front;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
        front = std::move(m_Queue.front());
        m_Queue.pop_front();
    }
    Deliver(front);
}

size_t GameCenterBackend::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Queue.size();
}

bool GameCenterBackend::IsAvailable() const { return m_Service->IsAvailable(); }
bool GameCenterBackend::IsAuthenticated() const { return m_Service->IsAvailable() && m_Service->IsAuthenticated(); }
std::string GameCenterBackend::GetUserName() const { return m_Service->IsAvailable() ? m_Service->GetUserName() : std::string(); }
std::string GameCenterBackend::GetUserID() const { return m_Service->IsAvailable() ? m_Service->GetUserID() : std::string(); }
bool GameCenterBackend::IsUnderage() const { return m_Service->IsAvailable() && m_Service->IsUnderage(); }

// The argument is 1 for signed in and 0 for not. An unavailable service or a player already signed
// in is answered at once; only a real sign-in goes through the queue.
void GameCenterBackend::Authenticate()
{
    if (!m_Service->IsAvailable())
    {
        DeliverNow(kAuthenticateCallbackWrapper, 0);
        return;
    }
    if (m_Service->IsAuthenticated())
    {
        DeliverNow(kAuthenticateCallbackWrapper, 1);
        return;
    }
    // The service's own answer is not trusted on its own: whether the player
    // is signed in afterwards decides.
    m_Service->Authenticate([this](bool) { QueueCallback(kAuthenticateCallbackWrapper, m_Service->IsAuthenticated() ? 1 : 0); });
}

void GameCenterBackend::LoadFriends()
{
    // Covers an unavailable service too, since IsAuthenticated is false for one.
    if (!IsAuthenticated())
    {
        DeliverNow(kTriggerFriendsCallbackWrapper, 0);
        return;
    }
    // The local player has no friends on this machine: a load that found
    // nobody goes straight to the trigger and leaves the list as it was.
    QueueCallback(kTriggerFriendsCallbackWrapper, 1);
}

void GameCenterBackend::LoadUsers(const std::vector<std::string>& /*identifiers*/)
{
    // Other players cannot be looked up here; an empty or failed lookup ends
    // in the trigger all the same.
    QueueCallbackNoArgument(kTriggerUsersCallbackWrapper);
}

namespace
{
const char kServiceFailureText[] = "The leaderboard service could not answer the request.";
}

void LogScoreLoadFailure() { ConsolePrintf("Failed to load scores %s\n", kServiceFailureText); }

void LogLoadedScores(const std::vector<LeaderboardScore>& scores)
{
    for (size_t i = 0; i < scores.size(); ++i)
        ConsolePrintf("Nr %d: %s - %s - %s\n", int(i), scores[i].playerID.c_str(), scores[i].formattedValue.c_str(),
            LeaderboardDateText(scores[i].date).c_str());
}

// Always UTC: 0 gives "1970-01-01 00:00:00 +0000". A time that cannot be broken down into a date
// comes back as the bare number of seconds.
std::string LeaderboardDateText(int64_t secondsSince1970)
{
    const std::time_t seconds = std::time_t(secondsSince1970);
    std::tm utc{};
    char text[64] = "";
    if (gmtime_r(&seconds, &utc) == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc) == 0)
        return std::to_string(secondsSince1970);
    return text;
}

void GameCenterBackend::LoadAchievementDescriptions()
{
    // The list and its trigger wait in the queue one after the other, so the
    // trigger finds the list in place; a failed load leaves an empty list.
    m_Service->LoadAchievementDescriptions([this](bool ok, std::vector<LeaderboardAchievementDescription> descriptions) {
        if (!ok)
        {
            ConsolePrintf("Failed to load achievement descriptions %s\n", kServiceFailureText);
            descriptions.clear();
        }
        GameCenterResult result;
        result.method = kClearAchievementDescriptions;
        // The count has to be taken before the list is moved into the result; it is capped because
        // the argument has 32 bits.
        result.argument = int32_t(std::min<size_t>(descriptions.size(), INT32_MAX));
        result.payload = GameCenterResult::kPayloadDescriptions;
        result.descriptions = std::move(descriptions);
        {
            // Both entries go in under one lock, so no other thread can slip a result between
            // them. Two separate QueueResult calls would allow that.
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Queue.push_back(std::move(result));
            GameCenterResult trigger;
            trigger.method = kTriggerAchievementDescriptionCallback;
            m_Queue.push_back(std::move(trigger));
        }
    });
}

// A success replaces the whole cache, a failure leaves it as it was. The result is queued either
// way, with an empty list after a failure.
void GameCenterBackend::LoadAchievements()
{
    m_Service->LoadAchievements([this](bool ok, std::vector<LeaderboardAchievement> achievements) {
        if (ok)
        {
            std::lock_guard<std::mutex> lock(m_CacheMutex);
            m_Cache.clear();
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const LeaderboardAchievement& achievement = achievements[i];
                ConsolePrintf("Nr %d: %s - %d - %s\n", int(i), achievement.identifier.c_str(), achievement.completed ? 1 : 0,
                    LeaderboardDateText(achievement.lastReportedDate).c_str());
                // Copied, not moved, because the same list goes into the result below.
                m_Cache[achievement.identifier] = achievement;
            }
            m_HasCache = true;
        }
        else
        {
            ConsolePrintf("Failed to load achievements %s\n", kServiceFailureText);
            achievements.clear();
        }
        GameCenterResult result;
        result.method = kAchievementCallbackWrapper;
        result.payload = GameCenterResult::kPayloadAchievements;
        result.achievements = std::move(achievements);
        QueueResult(std::move(result));
    });
}

// The comparison with earlier progress needs the cache, so the first report loads it and carries
// on from the answer; later ones go straight ahead.
void GameCenterBackend::ReportProgress(const std::string& identifier, double progress)
{
    bool hasCache = false;
    {
        // The lock covers just the read of the flag: ReportProgressWithCache takes the same mutex,
        // which must not be held when it is called.
        std::lock_guard<std::mutex> lock(m_CacheMutex);
        hasCache = m_HasCache;
    }
    if (hasCache)
    {
        ReportProgressWithCache(identifier, progress);
        return;
    }
    m_Service->LoadAchievements([this, identifier, progress](bool ok, std::vector<LeaderboardAchievement> achievements) {
        // A failed load delivers nothing.
        if (!ok)
            return;
        {
            std::lock_guard<std::mutex> lock(m_CacheMutex);
            // Another load may have filled the cache while this one was under way. That cache
            // stays, as it may already hold progress reported since.
            if (!m_HasCache)
            {
                for (const LeaderboardAchievement& achievement : achievements)
                    m_Cache[achievement.identifier] = achievement;
                m_HasCache = true;
            }
        }
        ReportProgressWithCache(identifier, progress);
    });
}

// With 40 cached, a report of 50 is stored and sent; a second report of 50 is no increase and
// queues 0. An identifier the cache does not know is added and sent whatever its progress.
void GameCenterBackend::ReportProgressWithCache(const std::string& identifier, double progress)
{
    LeaderboardAchievement report;
    {
        std::lock_guard<std::mutex> lock(m_CacheMutex);
        auto it = m_Cache.find(identifier);
        if (it != m_Cache.end())
        {
            // Not an increase, or already complete: nothing is sent.
            if (it->second.percentComplete >= 100.0 || it->second.percentComplete >= progress)
            {
                // Takes m_QueueMutex while m_CacheMutex is held. Code that holds the queue's mutex
                // must therefore never ask for the cache's, or two threads could block each other.
                QueueCallback(kProgressCallbackWrapper, 0);
                return;
            }
            // The cache changes before the service answers, so an equal report made in the
            // meantime is already recognised as no increase.
            it->second.percentComplete = progress;
            report = it->second;
        }
        else
        {
            report.identifier = identifier;
            report.percentComplete = progress;
            // Only a new entry takes the current banner setting; one already cached keeps the flag
            // it came with.
            if (IsEmulatedVersionAtLeast("5.0"))
                report.showsCompletionBanner = GetShowsCompletionBanner();
            m_Cache[identifier] = report;
        }
    }
    // Sent from a copy after the cache lock is released, so a service that answers at once, on
    // this thread, runs its callback without that lock held.
    m_Service->ReportAchievement(report, [this](bool ok) { QueueCallback(kProgressCallbackWrapper, ok ? 1 : 0); });
}

void GameCenterBackend::ResetAllAchievements()
{
    m_Service->ResetAchievements([this](bool ok) { QueueCallback(kTriggerResetAchievementCallback, ok ? 1 : 0); });
}

void GameCenterBackend::ReportScore(int64_t score, const std::string& category)
{
    m_Service->ReportScore(category, score, [this](bool ok) { QueueCallback(kScoreCallbackWrapper, ok ? 1 : 0); });
}

namespace
{
// A board's identifier as a person reads it: "shortestRun" as "Shortest run".
std::string BoardTitle(const std::string& identifier)
{
    std::string title;
    for (char c : identifier)
    {
        const bool upper = c >= 'A' && c <= 'Z';
        // The first letter gets no blank before it. Capitals in a row are each split off: "maxHP"
        // becomes "Max h p".
        if (upper && !title.empty() && title.back() != ' ')
            title += ' ';
        title += title.empty() && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : upper && !title.empty() ? char(c - 'A' + 'a') : c;
    }
    return title;
}

// The text goes to the log in any case, so it can be read even when no presenter is set.
void Present(GameCenterBackend::ViewPresenter presenter, const char* title, const std::string& text)
{
    LogString(std::string(title) + ":\n" + text);
    if (presenter != nullptr)
        presenter(title, text);
}
} // namespace

namespace
{
// A service's answer to a view. It may come on any thread, and later than
// the view opens; a view shows what has come by then.
template<class Record>
struct ViewAnswer
{
    // Guards the fields below, since the answer may be written while the view reads them.
    std::mutex mutex;
    bool answered = false;
    bool ok = false;
    std::vector<Record> records;

    // The callback holds a share of the answer, so one that arrives after the view has returned
    // still writes into live memory and is then discarded with it.
    auto Receiver(const std::shared_ptr<ViewAnswer>& self)
    {
        return [self](bool ok, std::vector<Record> records) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->answered = true;
            self->ok = ok;
            self->records = std::move(records);
        };
    }
};
} // namespace

// An empty identifier asks for the top scores of the boards, any other for that one board.
std::string GameCenterBackend::LeaderboardViewText(const std::string& identifier)
{
    auto answer = std::make_shared<ViewAnswer<LeaderboardScore>>();
    if (identifier.empty())
        m_Service->LoadTopScores(answer->Receiver(answer));
    else
        m_Service->LoadTopScore(identifier, answer->Receiver(answer));
    // Locked only after the request is made: a service that answers within the call locks the same
    // mutex on this thread and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(answer->mutex);
    if (!answer->answered)
        return "The leaderboards have not answered yet.";
    if (!answer->ok)
        return "The leaderboards are not available.";
    std::string text;
    for (const LeaderboardScore& score : answer->records)
        text += BoardTitle(score.category) + ": " + (score.formattedValue.empty() ? std::to_string(score.value) : score.formattedValue) + "\n";
    return text.empty() ? "No scores yet." : text;
}

std::string GameCenterBackend::AchievementsViewText()
{
    auto answer = std::make_shared<ViewAnswer<LeaderboardAchievementDescription>>();
    auto progress = std::make_shared<ViewAnswer<LeaderboardAchievement>>();
    m_Service->LoadAchievementDescriptions(answer->Receiver(answer));
    m_Service->LoadAchievements(progress->Receiver(progress));
    // Indexed by identifier so that each description finds its progress; one without an entry
    // counts as 0 percent.
    std::map<std::string, LeaderboardAchievement> earned;
    {
        std::lock_guard<std::mutex> lock(progress->mutex);
        for (const LeaderboardAchievement& achievement : progress->records)
            earned[achievement.identifier] = achievement;
    }
    std::lock_guard<std::mutex> lock(answer->mutex);
    if (!answer->answered)
        return "The achievements have not answered yet.";
    if (!answer->ok)
        return "The achievements are not available.";
    std::string text;
    for (const LeaderboardAchievementDescription& description : answer->records)
    {
        const auto it = earned.find(description.identifier);
        const double percent = it != earned.end() ? it->second.percentComplete : 0.0;
        // A hidden achievement shows once there is progress on it.
        if (description.hidden && percent <= 0.0)
            continue;
        // The fraction is cut off, not rounded: 99.9 shows as "99%", so "100%" appears only when
        // it is really reached.
        text += (description.title.empty() ? description.identifier : description.title) + ": " + std::to_string(int(percent)) + "%\n";
    }
    return text.empty() ? "No achievements yet." : text;
}

void GameCenterBackend::ShowAchievementsUI() { Present(m_Presenter, "Achievements", AchievementsViewText()); }

void GameCenterBackend::ShowLeaderboardUI(const std::string& identifier, int32_t /*timeScope*/)
{
    // The local boards keep one best score each, of all time.
    Present(m_Presenter, "Leaderboards", LeaderboardViewText(identifier));
}

// The result is queued after a failure as well, with no scores, so the request still gets its
// callback.
void GameCenterBackend::LoadScores(const std::string& category)
{
    m_Service->LoadTopScore(category, [this](bool ok, std::vector<LeaderboardScore> scores) {
        GameCenterResult result;
        result.method = kScoreLoaderCallbackWrapper;
        result.payload = GameCenterResult::kPayloadScores;
        if (ok)
            result.scores = std::move(scores);
        // At most the first score is passed on, even if the service returns more.
        if (result.scores.size() > 1)
            result.scores.resize(1);
        if (ok)
            LogLoadedScores(result.scores);
        else
            LogScoreLoadFailure();
        QueueResult(std::move(result));
    });
}
