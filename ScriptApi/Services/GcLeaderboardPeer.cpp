/*
 * Carries a leaderboard query from a script to the Game Center back end's service and its answer
 * back to the script object. LoadScores files the peer under a new query number and gives the
 * service a callback that owns the query but not the peer. The callback stores the answer and
 * queues a result bearing that number. DeliverResult later looks the number up, fills the script
 * leaderboard and passes the result on. Replacing or releasing a query removes its number, so a
 * late answer finds no peer.
 */
#include "ScriptApi/Services/GcLeaderboardPeer.h"
#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "ScriptApi/Services/SocialBindings.h"
#include "ScriptApi/Services/SocialRecordScriptClasses.h"
#include "ScriptApi/Services/SocialScriptClasses.h"

namespace
{
// Only names the method in the queued result; DeliverResult finds the peer by query number, not by
// this text.
const char kLeaderboardCallbackWrapper[] = "LeaderboardCallbackWrapper";
// In seconds, the unit of std::time, which supplies the current time that score dates are compared
// with.
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// The peers with a query in flight, by query number. Main thread only.
std::map<uint64_t, GcLeaderboardPeer*>& LivePeers()
{
    static std::map<uint64_t, GcLeaderboardPeer*> peers;
    return peers;
}
// Raised before use, so the first query is 1 and 0 stays free to mean a result without a query.
uint64_t g_LastQuery = 0;

// A reference argument is passed as the object itself, a value type as the address of its data. A
// missing method is skipped and an exception is logged here, so one failing setter does not keep
// the next from running.
void InvokeOnLeaderboard(ScriptingObjectPtr leaderboard, const char* name, void* argument)
{
    ScriptingMethodPtr method = ScriptingClassFindMethod(ScriptingObjectGetClass(leaderboard), name, 1, 0);
    if (method == nullptr)
        return;
    void* arguments[1] = {argument};
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(method, leaderboard, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}
ScriptingStringPtr NewText(const std::string& text) { return ScriptingStringNewWithLength(text.data(), int(text.size())); }

// Each description in its place of the list the platform just made.
void SetDescriptions(const std::vector<LeaderboardAchievementDescription>& descriptions)
{
    ScriptingClassPtr platform = GetEngineScriptingClassInNamespace("GameCenterPlatform", "TevloEngine.SocialPlatforms.GameCenter", true);
    ScriptingMethodPtr method = platform != nullptr ? ScriptingClassFindMethod(platform, "SetAchievementDescription", 2, 0) : nullptr;
    if (method == nullptr)
        return;
    // The index is passed to the script as an int32_t, hence the upper bound.
    for (size_t i = 0; i < descriptions.size() && i <= size_t(INT32_MAX); ++i)
    {
        const LeaderboardAchievementDescription& d = descriptions[i];
        TevloEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData record{};
        record.m_Identifier = NewText(d.identifier);
        record.m_Title = NewText(d.title);
        record.m_Image = nullptr;
        record.m_AchievedDescription = NewText(d.achievedDescription);
        record.m_UnachievedDescription = NewText(d.unachievedDescription);
        record.m_Hidden = d.hidden ? 1 : 0;
        record.m_Points = d.points;
        int32_t number = int32_t(i);
        void* arguments[2] = {&record, &number};
        ScriptingObjectPtr exception = nullptr;
        ScriptingInvokeMethod(method, nullptr, arguments, &exception);
        // The first exception ends the loop; descriptions already set stay, and the later ones are
        // not tried.
        if (exception != nullptr)
        {
            LogScriptingException(exception, 0, "");
            return;
        }
    }
}
} // namespace

struct GcLeaderboardPeer::Query
{
    uint64_t number = 0;
    // Set by the service's completion, on any thread.
    std::mutex mutex;
    // Written by the service's callback and copied out by DeliverResult.
    Answer answer;
    // Cleared on delivery, not when the service answers, so a script that polls sees loading end
    // only once its result is being handed over.
    bool loading = true;
};

GcLeaderboardPeer::GcLeaderboardPeer() = default;
// Release also takes the peer out of LivePeers, which holds plain pointers and would otherwise
// keep one to a destroyed peer.
GcLeaderboardPeer::~GcLeaderboardPeer() { Release(); }

void GcLeaderboardPeer::CreateLeaderboard()
{
    m_HasBoard = true;
    m_FiltersPlayers = false;
    m_PlayerIDs.clear();
}

// An empty list still filters: it matches nobody, so the board comes out empty rather than
// complete.
void GcLeaderboardPeer::CreateLeaderboardWithUsers(std::vector<std::string> playerIDs)
{
    m_HasBoard = true;
    m_FiltersPlayers = true;
    m_PlayerIDs = std::move(playerIDs);
}

// Handle 0 means no object. The old handle is freed before it is overwritten, as nothing else
// remembers it; passing null just lets go.
void GcLeaderboardPeer::SetScriptObject(ScriptObject* leaderboard)
{
    if (m_ScriptHandle != 0)
        ScriptGCHandleFree(m_ScriptHandle);
    m_ScriptHandle = leaderboard != nullptr ? ScriptGCHandleNew(leaderboard, false) : 0;
}

GcLeaderboardPeer::Answer GcLeaderboardPeer::AnswerQuery(bool ok, const std::vector<LeaderboardScore>& boardScores,
    const std::string& localPlayerID, int32_t from, int32_t count, int32_t timeScope, const std::vector<std::string>* playerIDs,
    int64_t now)
{
    Answer answer;
    answer.ok = ok;
    if (!ok)
        return answer;
    // The board in place order, cut to the time scope and the players.
    std::vector<LeaderboardScore> board;
    for (const LeaderboardScore& score : boardScores)
    {
        // The limits are rolling spans back from now, not calendar days. A score 86400 seconds old
        // is dropped by scope 0 but kept by scope 1, which drops from 604800 on; other scopes cut
        // nothing.
        if ((timeScope == 0 && now - score.date >= kSecondsPerDay) || (timeScope == 1 && now - score.date >= 7 * kSecondsPerDay))
            continue;
        if (playerIDs != nullptr && std::find(playerIDs->begin(), playerIDs->end(), score.playerID) == playerIDs->end())
            continue;
        board.push_back(score);
    }
    // Best value first, with ties left in the service's order. Values 50, 80, 80 become 80, 80, 50
    // with ranks 1, 2, 3: equal scores still get separate ranks.
    std::stable_sort(board.begin(), board.end(), [](const LeaderboardScore& a, const LeaderboardScore& b) { return a.value > b.value; });
    for (size_t i = 0; i < board.size(); ++i)
    {
        board[i].rank = int32_t(std::min<size_t>(i + 1, INT32_MAX));
        // The first match in sorted order is the player's best score. It is taken from the whole
        // filtered board, so it is reported even when its place lies outside the requested range.
        if (!answer.hasLocalScore && board[i].playerID == localPlayerID)
        {
            answer.hasLocalScore = true;
            answer.localScore = board[i];
        }
    }
    // Counts the board after filtering, not the places returned below.
    answer.maxRange = uint32_t(std::min<size_t>(board.size(), UINT32_MAX));
    // Places are counted from 1; a range before the first place starts there.
    const int64_t first = std::max<int64_t>(from, 1);
    // Added in 64 bits so that large arguments cannot overflow. With from -2 and count 5 this is
    // 3, so places 1 and 2 are returned: places before the first use up part of the count.
    const int64_t last = int64_t(from) + int64_t(count); // one past
    for (int64_t place = first; place < last && place <= int64_t(board.size()); ++place)
        answer.scores.push_back(board[size_t(place - 1)]);
    return answer;
}

void GcLeaderboardPeer::LoadScores(const std::string& category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope)
{
    // A query still open is answered to nobody from here on.
    if (m_Query != nullptr)
        LivePeers().erase(m_Query->number);
    // A new object for each load, because the callback of an earlier one may still hold and write
    // to its own.
    m_Query = std::make_shared<Query>();
    m_Query->number = ++g_LastQuery;
    LivePeers()[m_Query->number] = this;
    GameCenterBackend& backend = GameCenterBackend::Get();
    // The callback shares ownership of the query, so it can finish after the peer is gone.
    std::shared_ptr<Query> query = m_Query;
    auto finish = [query](Answer answer) {
        {
            std::lock_guard<std::mutex> lock(query->mutex);
            query->answer = std::move(answer);
        }
        GameCenterResult result;
        result.method = kLeaderboardCallbackWrapper;
        result.argument = query->answer.ok ? 1 : 0;
        result.query = query->number;
        GameCenterBackend::Get().QueueResult(std::move(result));
    };
    if (!m_HasBoard)
    {
        // A default Answer has ok false. It takes the same queue as a real answer, so the script
        // gets its callback in the usual way.
        finish(Answer());
        return;
    }
    // The local player has no friends here, so the friends' board holds
    // the player's own scores only.
    std::vector<std::string> onlyLocal;
    const std::vector<std::string>* players = m_FiltersPlayers ? &m_PlayerIDs : nullptr;
    // A list of given players wins over the friends scope.
    if (playerScope == 1 && players == nullptr)
    {
        onlyLocal.push_back(backend.GetUserID());
        players = &onlyLocal;
    }
    // Copied because the callback may run after onlyLocal has gone out of scope or the peer's list
    // has changed.
    std::vector<std::string> playerList = players != nullptr ? *players : std::vector<std::string>();
    // Kept apart from the list, since an empty copy could mean either no filter or a filter that
    // matches nobody.
    const bool filters = players != nullptr;
    const std::string localID = backend.GetUserID();
    backend.GetService().LoadTopScore(category,
        [finish, category, localID, from, count, timeScope, playerList, filters](bool ok, std::vector<LeaderboardScore> scores) {
            // The time is read when the service answers, so the time scope is measured from then.
            Answer answer =
                AnswerQuery(ok, scores, localID, from, count, timeScope, filters ? &playerList : nullptr, int64_t(std::time(nullptr)));
            if (answer.ok)
                LogLoadedScores(answer.scores);
            else
                LogScoreLoadFailure();
            // The service keeps no titles: a board is called by its identifier.
            if (answer.ok)
                answer.title = category;
            finish(std::move(answer));
        });
}

// False before the first load and after Release, when there is no query.
bool GcLeaderboardPeer::IsLoading() const
{
    if (m_Query == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_Query->mutex);
    return m_Query->loading;
}

// May be called repeatedly, as each part is reset once let go. With the board gone, a later
// LoadScores fails until a board is created again.
void GcLeaderboardPeer::Release()
{
    if (m_Query != nullptr)
        LivePeers().erase(m_Query->number);
    m_Query.reset();
    m_HasBoard = false;
    if (m_ScriptHandle != 0)
        ScriptGCHandleFree(m_ScriptHandle);
    m_ScriptHandle = 0;
}

void GcLeaderboardPeer::DeliverResult(const GameCenterResult& result)
{
    // A result without a number, or whose query was replaced or released, skips the setters and
    // goes straight to the platform.
    auto it = result.query != 0 ? LivePeers().find(result.query) : LivePeers().end();
    if (it != LivePeers().end())
    {
        GcLeaderboardPeer& peer = *it->second;
        LivePeers().erase(it);
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(peer.m_Query->mutex);
            // A copy, so that the setters run without the lock and do not depend on the peer,
            // which is not used once the script object has been fetched.
            answer = peer.m_Query->answer;
            peer.m_Query->loading = false;
        }
        ScriptingObjectPtr leaderboard = peer.m_ScriptHandle != 0 ? ScriptGCHandleGetTarget(peer.m_ScriptHandle) : nullptr;
        if (answer.ok && leaderboard != nullptr)
        {
            ScriptingArrayPtr scores = MakeScoreDataArray(answer.scores);
            if (scores != nullptr)
                InvokeOnLeaderboard(leaderboard, "SetScores", scores);
            // SetLocalScore takes one record by address, so a one-element array is made and its
            // first element passed.
            if (answer.hasLocalScore)
                if (ScriptingArrayPtr local = MakeScoreDataArray({answer.localScore}))
                    InvokeOnLeaderboard(leaderboard, "SetLocalScore",
                        ScriptingArrayGetElementAddress(local, 0, int(sizeof(TevloEngine::SocialPlatforms::GameCenter::GcScoreData))));
            InvokeOnLeaderboard(leaderboard, "SetMaxRange", &answer.maxRange);
            ScriptingStringPtr title = ScriptingStringNewWithLength(answer.title.data(), int(answer.title.size()));
            InvokeOnLeaderboard(leaderboard, "SetTitle", title);
        }
    }
    // Done for every result, failed queries included, since this is what tells the scripts that
    // the call is over.
    DeliverGameCenterResultToScripts(result);
    if (result.payload == GameCenterResult::kPayloadDescriptions)
        SetDescriptions(result.descriptions);
}

// One static sink serves all peers; LivePeers picks out the right one for each result.
void InstallLeaderboardResultDelivery() { GameCenterBackend::Get().SetResultSink(&GcLeaderboardPeer::DeliverResult); }
