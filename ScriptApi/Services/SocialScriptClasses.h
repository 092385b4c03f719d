#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Core/ScriptCalls.h"

struct ScriptImage;

namespace TevloEngine
{
struct Texture2D;
}

// The script side of the social platform: the facade scripts call, the
// platform that keeps one pending callback per kind of request, and the
// records its answers become. Main thread only.
namespace TevloEngine::SocialPlatforms
{
enum class UserState : int32_t
{
    Online,
    OnlineAndAway,
    OnlineAndBusy,
    Offline,
    Playing
};
enum class UserScope : int32_t
{
    Global,
    FriendsOnly
};
enum class TimeScope : int32_t
{
    Today,
    Week,
    AllTime
};

struct Range
{
    int32_t from;
    int32_t count;

    void Construct(int32_t fromValue, int32_t valueCount)
    {
        from = fromValue;
        count = valueCount;
    }
};

struct ISocialPlatform : ScriptObject
{
};
struct IUserProfile : ScriptObject
{
};
struct ILocalUser : ScriptObject
{
};
struct IScore : ScriptObject
{
};
struct IAchievement : ScriptObject
{
};

using BoolCallback = ScriptActionOf<bool>;
using ScoresCallback = ScriptActionOf<ScriptArrayOf<IScore*>*>;
using AchievementsCallback = ScriptActionOf<ScriptArrayOf<IAchievement*>*>;
using UsersCallback = ScriptActionOf<ScriptArrayOf<IUserProfile*>*>;

// The platform active for the program, made on first use.
struct ActivePlatform : ScriptObject
{
    static inline ISocialPlatform* _active = nullptr;
    static ISocialPlatform* get_Instance();
    static ISocialPlatform* SelectSocialPlatform();
};
} // namespace TevloEngine::SocialPlatforms

namespace TevloEngine::SocialPlatforms::Impl
{
struct UserProfile : ScriptObject
{
    ScriptString* m_UserName;
    ScriptString* m_ID;
    bool m_IsFriend;
    UserState m_State;
    Texture2D* m_Image;

    // "Uninitialized", "0", no friend, offline, a new 32 x 32 image.
    void Construct();
    void ConstructWith(ScriptString* name, ScriptString* id, bool isFriend, UserState state, Texture2D* image);
    ScriptString* get_userName() { return m_UserName; }
    ScriptString* get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    UserState get_state() { return m_State; }
    Texture2D* get_image() { return m_Image; }
    void SetUserName(ScriptString* name) { m_UserName = name; }
    void SetUserID(ScriptString* id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
    ScriptString* ToString();
};

struct LocalUser : UserProfile
{
    ScriptArrayOf<IUserProfile*>* m_Friends;
    bool m_Authenticated;
    bool m_Underage;

    void Construct();
    void Authenticate(BoolCallback* callback);
    bool get_authenticated() { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
    ScriptArrayOf<IUserProfile*>* get_friends() { return m_Friends; }
    void SetFriends(ScriptArrayOf<IUserProfile*>* friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
};

struct Achievement : ScriptObject
{
    bool m_Completed;
    bool m_Hidden;
    ScriptDateTime m_LastReportedDate;
    ScriptString* m_Id;
    double m_PercentCompleted;

    void Construct();
    void ConstructWithPercent(ScriptString* id, double percent);
    void ConstructWith(ScriptString* id, double percent, bool completed, bool hidden, ScriptDateTime lastReportedDate);
    ScriptString* get_id() { return m_Id; }
    void set_id(ScriptString* id) { m_Id = id; }
    double get_percentCompleted() { return m_PercentCompleted; }
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    ScriptDateTime get_lastReportedDate() { return m_LastReportedDate; }
    ScriptString* ToString();
};

struct Score : ScriptObject
{
    ScriptDateTime m_Date;
    ScriptString* m_FormattedValue;
    ScriptString* m_UserID;
    int32_t m_Rank;
    ScriptString* m_LeaderboardID;
    int64_t m_Value;

    // User "0", the current local time, no formatted value, rank -1.
    void ConstructWithValue(ScriptString* leaderboardID, int64_t value);
    void ConstructWith(ScriptString* leaderboardID, int64_t value, ScriptString* userID, ScriptDateTime date,
        ScriptString* formattedValue, int32_t rank);
    ScriptString* get_leaderboardID() { return m_LeaderboardID; }
    void set_leaderboardID(ScriptString* id) { m_LeaderboardID = id; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    ScriptDateTime get_date() { return m_Date; }
    ScriptString* get_formattedValue() { return m_FormattedValue; }
    ScriptString* get_userID() { return m_UserID; }
    int32_t get_rank() { return m_Rank; }
    ScriptString* ToString();
};
} // namespace TevloEngine::SocialPlatforms::Impl

// The records the social platform's back end fills for the script side, in
// the field order the back end writes them.
namespace TevloEngine::SocialPlatforms::GameCenter
{
struct GcAchievementData
{
    ScriptString* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    // Whole seconds since 1970.
    int32_t m_LastReportedDate;

    Impl::Achievement* ToAchievement();
};

struct GcUserProfileData;

struct GcScoreData
{
    ScriptString* m_Category;
    // The 64-bit score in two words; the low one read as unsigned.
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    ScriptString* m_FormattedValue;
    ScriptString* m_PlayerID;
    int32_t m_Rank;

    Impl::Score* ToScore();
};

// The platform's calls into the social back end: each starts an operation
// and returns at once; the results come back through the back end's queue,
// delivered on the main thread to the static methods below by name. The
// bodies are expanded in SocialBindings.cpp.
#define TEVLO_GAME_CENTER_PLATFORM_MEMBERS(X) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_Authenticate, (), (), { SocialBackend().Authenticate(); }) \
    X(GameCenterPlatform, StaticCall, Private, bool, Internal_Authenticated, (), (), { return SocialBackend().IsAuthenticated(); }) \
    X(GameCenterPlatform, StaticCall, Private, ScriptString*, Internal_UserName, (), (), { return SocialString(SocialBackend().GetUserName()); }) \
    X(GameCenterPlatform, StaticCall, Private, ScriptString*, Internal_UserID, (), (), { return SocialString(SocialBackend().GetUserID()); }) \
    X(GameCenterPlatform, StaticCall, Private, bool, Internal_Underage, (), (), { return SocialBackend().IsUnderage(); }) \
    X(GameCenterPlatform, StaticCall, Private, Texture2D*, Internal_UserImage, (), (), { return reinterpret_cast<Texture2D*>(SocialUserImage()); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_LoadFriends, (), (), { SocialBackend().LoadFriends(); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_LoadAchievementDescriptions, (), (), { SocialBackend().LoadAchievementDescriptions(); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_LoadAchievements, (), (), { SocialBackend().LoadAchievements(); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_ReportProgress, (ScriptString* id, double progress), (id, progress), { SocialBackend().ReportProgress(SocialText(id), progress); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_ReportScore, (int64_t score, ScriptString* category), (score, category), { SocialBackend().ReportScore(score, SocialText(category)); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_LoadScores, (ScriptString* category), (category), { SocialBackend().LoadScores(SocialText(category)); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_ShowAchievementsUI, (), (), { SocialBackend().ShowAchievementsUI(); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_ShowLeaderboardUI, (), (), { SocialBackend().ShowLeaderboardUI(std::string(), 2); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_ShowSpecificLeaderboardUI, (ScriptString* leaderboardID, int32_t timeScope), (leaderboardID, timeScope), { SocialBackend().ShowLeaderboardUI(SocialText(leaderboardID), timeScope); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_LoadUsers, (ScriptArrayOf<ScriptString*>* userIds), (userIds), { SocialLoadUsers(userIds); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_ResetAllAchievements, (), (), { SocialBackend().ResetAllAchievements(); }) \
    X(GameCenterPlatform, StaticCall, Private, void, Internal_ShowDefaultAchievementBanner, (bool value), (value), { SocialBackend().ShowDefaultAchievementBanner(value); })

// Every request stores its callback in its kind's slot (replacing an earlier
// one) before the back end is asked, so an answer given inside the request
// reaches it; answers never clear a slot.
struct GameCenterPlatform : ISocialPlatform
{
    static inline BoolCallback* s_AuthenticateCallback = nullptr;
    static inline BoolCallback* s_FriendsCallback = nullptr;
    static inline BoolCallback* s_ProgressCallback = nullptr;
    static inline BoolCallback* s_ScoreCallback = nullptr;
    static inline BoolCallback* s_ResetAchievements = nullptr;
    static inline AchievementsCallback* s_AchievementLoaderCallback = nullptr;
    static inline ScoresCallback* s_ScoreLoaderCallback = nullptr;
    static inline UsersCallback* s_UsersCallback = nullptr;
    // The last answer of each kind, kept until the next one replaces it.
    static inline ScriptArrayOf<Impl::UserProfile*>* s_friends = nullptr;
    static inline ScriptArrayOf<Impl::UserProfile*>* s_users = nullptr;
    static inline Impl::LocalUser* m_LocalUser = nullptr;

    void Construct() {}
    ILocalUser* get_localUser();
    void Authenticate(ILocalUser* user, BoolCallback* callback);
    void LoadFriends(ILocalUser* user, BoolCallback* callback);
    void ReportProgress(ScriptString* id, double progress, BoolCallback* callback);
    void LoadAchievements(AchievementsCallback* callback);
    void ReportScore(int64_t score, ScriptString* board, BoolCallback* callback);
    void LoadScores(ScriptString* category, ScoresCallback* callback);
    void LoadUsers(ScriptArrayOf<ScriptString*>* userIds, UsersCallback* callback);
    void ResetAllAchievements(BoolCallback* callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void ShowSpecificLeaderboardUI(ScriptString* leaderboardID, TimeScope timeScope);
    void ShowDefaultAchievementCompletionBanner(bool value);
    IAchievement* CreateAchievement();

    // The back end's answers.
    static void AuthenticateCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void TriggerUsersCallbackWrapper();
    static void AchievementCallbackWrapper(ScriptArrayOf<GcAchievementData>* result);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(ScriptArrayOf<GcScoreData>* result);
    static void TriggerResetAchievementCallback(bool result);

    static void PopulateLocalUser();
    // The array stays when it already has `size` places, else a new one of
    // that many empty places replaces it.
    static void SafeClearArray(ScriptArrayOf<Impl::UserProfile*>** array, int32_t size);
    // A null texture is logged and a blank 76 x 76 one used instead; a
    // number outside the array is logged and changes nothing.
    static void SafeSetUserImage(ScriptArrayOf<Impl::UserProfile*>** array, Texture2D* texture, int32_t number);
    bool VerifyAuthentication();

    TEVLO_GAME_CENTER_PLATFORM_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GAME_CENTER_PLATFORM_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// GameCenterPlatform's internal calls, derived from its member list.
InternalCallGroup GetSocialBindings();

void RegisterSocialScriptClasses(ScriptImage* image);
} // namespace TevloEngine::SocialPlatforms::GameCenter

namespace TevloEngine
{
// The static facade scripts use.
struct Social : ScriptObject
{
    static SocialPlatforms::ISocialPlatform* get_Active();
    static SocialPlatforms::ILocalUser* get_localUser();
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};
} // namespace TevloEngine
