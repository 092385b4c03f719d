#pragma once
#include <cstdint>
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Services/SocialRecordScriptClasses.h"
#include "ScriptApi/Services/SocialScriptClasses.h"

struct ScriptImage;

// Leaderboard queries of the social platform: the generic leaderboard a
// script fills in and reads back, the platform's request object that carries
// one query to the back end, and the platform's members that make and answer
// the requests. Main thread only.
namespace TevloEngine::SocialPlatforms
{
struct ILeaderboard : ScriptObject
{
};
using AchievementDescriptionsCallback = ScriptActionOf<ScriptArrayOf<IAchievementDescription*>*>;
} // namespace TevloEngine::SocialPlatforms

namespace TevloEngine::SocialPlatforms::Impl
{
struct Leaderboard : ScriptObject
{
    bool m_Loading;
    IScore* m_LocalUserScore;
    uint32_t m_MaxRange;
    ScriptArrayOf<IScore*>* m_Scores;
    ScriptString* m_Title;
    ScriptArrayOf<ScriptString*>* m_UserIDs;
    ScriptString* m_Id;
    UserScope m_UserScope;
    Range m_Range;
    TimeScope m_TimeScope;

    // "Invalid", the first ten places of everyone of all time, nothing loaded.
    void Construct();
    ScriptString* get_id() { return m_Id; }
    void set_id(ScriptString* id) { m_Id = id; }
    UserScope get_userScope() { return m_UserScope; }
    void set_userScope(UserScope scope) { m_UserScope = scope; }
    Range get_range() { return m_Range; }
    void set_range(Range range) { m_Range = range; }
    TimeScope get_timeScope() { return m_TimeScope; }
    void set_timeScope(TimeScope scope) { m_TimeScope = scope; }
    bool get_loading() { return m_Loading; }
    IScore* get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    ScriptArrayOf<IScore*>* get_scores() { return m_Scores; }
    ScriptString* get_title() { return m_Title; }
    void SetLocalUserScore(IScore* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(ScriptArrayOf<IScore*>* scores) { m_Scores = scores; }
    void SetTitle(ScriptString* title) { m_Title = title; }
    // The players whose scores are asked for; empty asks for everyone.
    void SetUserFilter(ScriptArrayOf<ScriptString*>* userIDs) { m_UserIDs = userIDs; }
    ScriptArrayOf<ScriptString*>* GetUserFilter() { return m_UserIDs; }
    ScriptString* ToString();
};
} // namespace TevloEngine::SocialPlatforms::Impl

namespace TevloEngine::SocialPlatforms::GameCenter
{
// The internal calls reach the native peer kept in m_InternalLeaderboard
// (0 while there is none); the bodies are in SocialLeaderboardBindings.cpp.
#define TEVLO_GC_LEADERBOARD_MEMBERS(X) \
    X(GcLeaderboard, Row, Public, bool, Contains, (Impl::Leaderboard* board), (board)) \
    X(GcLeaderboard, Row, Private, void, SetScores, (ScriptArrayOf<GcScoreData>* scoreDatas), (scoreDatas)) \
    X(GcLeaderboard, Row, Private, void, SetLocalScore, (GcScoreData scoreData), (scoreData)) \
    X(GcLeaderboard, Row, Private, void, SetMaxRange, (uint32_t maxRange), (maxRange)) \
    X(GcLeaderboard, Row, Private, void, SetTitle, (ScriptString* title), (title)) \
    X(GcLeaderboard, Call, Private, void, Internal_LoadScores, \
        (ScriptString* category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope), \
        (category, from, count, playerScope, timeScope), \
        { StartLeaderboardQuery(self, category, from, count, playerScope, timeScope, nullptr); }) \
    X(GcLeaderboard, Call, Private, void, Internal_LoadScoresWithUsers, \
        (ScriptString* category, int32_t timeScope, ScriptArrayOf<ScriptString*>* userIDs), (category, timeScope, userIDs), \
        { StartLeaderboardQuery(self, category, 1, 10, 0, timeScope, userIDs); }) \
    X(GcLeaderboard, Call, Private, bool, Loading, (), (), { return IsLeaderboardQueryLoading(self); }) \
    X(GcLeaderboard, Call, Public, void, Dispose, (), (), { ReleaseLeaderboardQuery(self); }) \
    X(GcLeaderboard, Row, FamilyVirtual, void, Finalize, (), ())

// One request of LoadScores(ILeaderboard, ...): the results the back end
// delivers go to the generic leaderboard it was made for.
struct GcLeaderboard : ScriptObject
{
    void* m_InternalLeaderboard;
    Impl::Leaderboard* m_GenericLeaderboard;

    void Construct(Impl::Leaderboard* board) { m_GenericLeaderboard = board; }
    bool Contains(Impl::Leaderboard* board) { return m_GenericLeaderboard == board; }
    void SetScores(ScriptArrayOf<GcScoreData>* scoreDatas);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(ScriptString* title);
    // Releases a peer the request still holds. Object's finaliser, which
    // would follow, has nothing to do, so a throwing Dispose leaves nothing
    // undone.
    void Finalize() { Dispose(); }
    TEVLO_GC_LEADERBOARD_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GC_LEADERBOARD_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The native side of the three calls; a null category reads as empty, a
// null player list as no filter.
void StartLeaderboardQuery(GcLeaderboard* self, ScriptString* category, int32_t from, int32_t count, int32_t playerScope,
    int32_t timeScope, ScriptArrayOf<ScriptString*>* userIDs);
bool IsLeaderboardQueryLoading(GcLeaderboard* self);
void ReleaseLeaderboardQuery(GcLeaderboard* self);

// The members GameCenterPlatform gains for leaderboard queries and
// achievement descriptions, with its other statics.
struct GameCenterLeaderboards
{
    static inline BoolCallback* s_LeaderboardCallback = nullptr;
    static inline AchievementDescriptionsCallback* s_AchievementDescriptionLoaderCallback = nullptr;
    static inline ScriptArrayOf<Impl::AchievementDescription*>* s_adCache = nullptr;
    static inline ScriptListOf<GcLeaderboard*>* m_GcBoards = nullptr;

    static void LoadScores(GameCenterPlatform* self, ILeaderboard* board, BoolCallback* callback);
    static bool GetLoading(GameCenterPlatform* self, ILeaderboard* board);
    static ILeaderboard* CreateLeaderboard(GameCenterPlatform* self);
    static void LoadAchievementDescriptions(GameCenterPlatform* self, AchievementDescriptionsCallback* callback);

    static void LeaderboardCallbackWrapper(bool success);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
};

// After RegisterSocialRecordScriptClasses.
void RegisterSocialLeaderboardScriptClasses(ScriptImage* image);
} // namespace TevloEngine::SocialPlatforms::GameCenter

InternalCallGroup GetSocialLeaderboardBindings();
