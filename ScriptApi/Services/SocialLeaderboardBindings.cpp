// Internal calls of the social platform's leaderboard requests, expanded from
// GcLeaderboard's member list. The class lives in the platform's own
// namespace, and its calls' names take that namespace from the type.
#include "ScriptApi/Services/SocialLeaderboardScriptClasses.h"

#include <string>
#include <vector>
#include "ScriptApi/Services/GcLeaderboardPeer.h"

namespace TevloEngine::SocialPlatforms::GameCenter
{
namespace
{
std::string QueryText(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }

GcLeaderboardPeer* PeerOf(GcLeaderboard* self) { return static_cast<GcLeaderboardPeer*>(ScriptNullCheck(self)->m_InternalLeaderboard); }
} // namespace

void StartLeaderboardQuery(GcLeaderboard* self, ScriptString* category, int32_t from, int32_t count, int32_t playerScope,
    int32_t timeScope, ScriptArrayOf<ScriptString*>* userIDs)
{
    // A request loaded again gets a new peer; the old one is released
    // rather than left behind.
    ReleaseLeaderboardQuery(self);
    auto* peer = new GcLeaderboardPeer();
    self->m_InternalLeaderboard = peer;
    if (userIDs != nullptr)
    {
        std::vector<std::string> players;
        for (uintptr_t i = 0; i < ScriptArrayLength(userIDs); ++i)
            players.push_back(QueryText(userIDs->Data()[i]));
        peer->CreateLeaderboardWithUsers(std::move(players));
    }
    else
        peer->CreateLeaderboard();
    peer->SetScriptObject(self);
    peer->LoadScores(QueryText(category), from, count, playerScope, timeScope);
}

bool IsLeaderboardQueryLoading(GcLeaderboard* self)
{
    // A request without a peer (never loaded, or disposed) is not loading.
    GcLeaderboardPeer* peer = PeerOf(self);
    return peer != nullptr && peer->IsLoading();
}

void ReleaseLeaderboardQuery(GcLeaderboard* self)
{
    if (GcLeaderboardPeer* peer = PeerOf(self))
    {
        peer->Release();
        delete peer;
    }
    self->m_InternalLeaderboard = nullptr;
}

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GC_LEADERBOARD_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetGcLeaderboardBindings, TEVLO_GC_LEADERBOARD_MEMBERS)
} // namespace TevloEngine::SocialPlatforms::GameCenter

InternalCallGroup GetSocialLeaderboardBindings() { return TevloEngine::SocialPlatforms::GameCenter::GetGcLeaderboardBindings(); }
