// The social platform's script classes ("TevloEngine.dll"): the facade, the
// active platform, the interfaces, the generic records, the platform over
// the social back end and the records the back end fills.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

// Each table keeps its rows in a namespace of its own and its shorthands to
// itself: the test sources are compiled in batches.
namespace SocialPlatformInventory
{
// Prefix for the interfaces, the enumerations, Range and ActivePlatform. It also works in the
// middle of a parameter list, as in SP "ILocalUser," ACT_B, where the comma inside the quotes
// belongs to the signature.
#define SP "TevloEngine.SocialPlatforms."
// Prefix for the concrete record classes. Signatures tell these apart from the interfaces:
// SetFriends on LocalUser takes SP "IUserProfile[]", while the platform's s_friends is an IMPL
// "UserProfile[]".
#define IMPL "TevloEngine.SocialPlatforms.Impl."
// Prefix for the platform class, its leaderboard request and the Gc records that the back end
// fills.
#define GCN "TevloEngine.SocialPlatforms.GameCenter."
// A complete type name, unlike the three prefixes above, so it is used alone as a row's first
// argument. A literal placed right after it would be glued onto the class name.
#define GCP GCN "GameCenterPlatform"
#define V "System.Void"
// The generic records hold their flags with this type, while the Gc records hold the matching ones
// as I: m_IsFriend on UserProfile is a Boolean, isFriend on GcUserProfileData an Int32.
#define B "System.Boolean"
// Besides counts and ranks, this is the type of the flags and dates in the Gc records, and of the
// index-like last parameter in answers such as SetUser.
#define I "System.Int32"
// Used just for the maximum range, on both Leaderboard and GcLeaderboard. The from and count
// fields of Range are signed, so the two must not be swapped.
#define U "System.UInt32"
// Type of a score's value in ReportScore and Score. GcScoreData has no such field; it carries
// m_ValueLow and m_ValueHigh, two Int32 fields.
#define L "System.Int64"
// Type of the completion percentage, the same in Achievement, in GcAchievementData and in the
// ReportProgress calls.
#define D "System.Double"
// An array is made by adding the brackets as a literal: S "[]" becomes "System.String[]", as in
// m_UserIDs and Internal_LoadUsers.
#define S "System.String"
#define DT "System.DateTime"
// A complete type name, not a prefix, used for the images of users and achievement descriptions.
#define TEX "TevloEngine.Texture2D"
// The runtime writes a generic type with a backtick and its number of type arguments, then the
// arguments in square brackets, so this is Action with one Boolean argument. Several requests
// share it as their completion callback.
#define ACT_B "System.Action`1[System.Boolean]"
// The brackets nest: the inner pair marks an array and the last one closes the type argument,
// giving "System.Action`1[TevloEngine.SocialPlatforms.IUserProfile[]]". The callback takes the
// interface type, although s_users holds UserProfile records.
#define ACT_USERS "System.Action`1[" SP "IUserProfile[]]"
// Tells the two LoadScores overloads apart: the one taking a string ends in this callback, the one
// taking an ILeaderboard ends in ACT_B.
#define ACT_SCORES "System.Action`1[" SP "IScore[]]"
// Shared by LoadAchievements and s_AchievementLoaderCallback, so the request's parameter and the
// static field are checked against the same text.
#define ACT_ACHIEVEMENTS "System.Action`1[" SP "IAchievement[]]"
// Like the three above, it needs SP where it is used, so SP must stay defined until the last row.
// It types both LoadAchievementDescriptions and its static callback field.
#define ACT_DESCRIPTIONS "System.Action`1[" SP "IAchievementDescription[]]"

// Commas inside quotes separate parameters of the signature, commas outside separate arguments of
// the row. L "," S "," ACT_B, V therefore gives the list
// "System.Int64,System.String,System.Action`1[System.Boolean]" and then the return type; an
// unquoted comma would shift the arguments. Static and StaticField mark members of the type
// itself, Method and Field those of an instance: the platform's requests are instance methods,
// while its state, internal calls and answers are static. Keep the order of the interface methods
// and of the Gc records' fields, since the section notes below rely on it.
const InventoryRow kRows[] = {
    // ---- Enumerations and the range
    Enum(SP "UserState"),
    EnumValue(SP "UserState", "Online", "0"),
    EnumValue(SP "UserState", "OnlineAndAway", "1"),
    EnumValue(SP "UserState", "OnlineAndBusy", "2"),
    EnumValue(SP "UserState", "Offline", "3"),
    EnumValue(SP "UserState", "Playing", "4"),
    Enum(SP "UserScope"),
    EnumValue(SP "UserScope", "Global", "0"),
    EnumValue(SP "UserScope", "FriendsOnly", "1"),
    Enum(SP "TimeScope"),
    EnumValue(SP "TimeScope", "Today", "0"),
    EnumValue(SP "TimeScope", "Week", "1"),
    EnumValue(SP "TimeScope", "AllTime", "2"),
    ValueType(SP "Range"),
    Field(SP "Range", "from", I),
    Field(SP "Range", "count", I),
    Method(SP "Range", ".ctor", I "," I, V),

    // ---- Interfaces, in their dispatch order
    Interface(SP "ISocialPlatform"),
    Method(SP "ISocialPlatform", "get_localUser", "", SP "ILocalUser"),
    Method(SP "ISocialPlatform", "ReportScore", L "," S "," ACT_B, V),
    Method(SP "ISocialPlatform", "ShowAchievementsUI", "", V),
    Method(SP "ISocialPlatform", "ShowLeaderboardUI", "", V),
    Method(SP "ISocialPlatform", "Authenticate", SP "ILocalUser," ACT_B, V),
    Method(SP "ISocialPlatform", "LoadFriends", SP "ILocalUser," ACT_B, V),
    Interface(SP "ILocalUser"),
    Method(SP "ILocalUser", "Authenticate", ACT_B, V),
    Method(SP "ILocalUser", "get_authenticated", "", B),
    Interface(SP "IUserProfile"),
    Method(SP "IUserProfile", "get_userName", "", S),
    Method(SP "IUserProfile", "get_id", "", S),
    Interface(SP "ILeaderboard"),
    Method(SP "ILeaderboard", "get_id", "", S),
    Method(SP "ILeaderboard", "get_userScope", "", SP "UserScope"),
    Method(SP "ILeaderboard", "get_range", "", SP "Range"),
    Method(SP "ILeaderboard", "get_timeScope", "", SP "TimeScope"),
    Interface(SP "IScore"),
    Interface(SP "IAchievement"),
    Interface(SP "IAchievementDescription"),

    // ---- The facade and the active platform
    ReferenceType("TevloEngine.Social"),
    Static("TevloEngine.Social", "get_Active", "", SP "ISocialPlatform"),
    Static("TevloEngine.Social", "get_localUser", "", SP "ILocalUser"),
    Static("TevloEngine.Social", "ShowAchievementsUI", "", V),
    Static("TevloEngine.Social", "ShowLeaderboardUI", "", V),
    StaticField(SP "ActivePlatform", "_active", SP "ISocialPlatform"),
    Static(SP "ActivePlatform", "get_Instance", "", SP "ISocialPlatform"),
    Static(SP "ActivePlatform", "SelectSocialPlatform", "", SP "ISocialPlatform"),

    // ---- Records
    ReferenceType(IMPL "UserProfile"),
    Field(IMPL "UserProfile", "m_UserName", S),
    Field(IMPL "UserProfile", "m_ID", S),
    Field(IMPL "UserProfile", "m_IsFriend", B),
    Field(IMPL "UserProfile", "m_State", SP "UserState"),
    Field(IMPL "UserProfile", "m_Image", TEX),
    Method(IMPL "UserProfile", ".ctor", "", V),
    Method(IMPL "UserProfile", ".ctor", S "," S "," B "," SP "UserState," TEX, V),
    Method(IMPL "UserProfile", "get_userName", "", S),
    Method(IMPL "UserProfile", "get_id", "", S),
    Method(IMPL "UserProfile", "get_isFriend", "", B),
    Method(IMPL "UserProfile", "get_state", "", SP "UserState"),
    Method(IMPL "UserProfile", "get_image", "", TEX),
    Method(IMPL "UserProfile", "SetUserName", S, V),
    Method(IMPL "UserProfile", "SetUserID", S, V),
    Method(IMPL "UserProfile", "SetImage", TEX, V),
    Method(IMPL "UserProfile", "ToString", "", S),
    Base(IMPL "LocalUser", IMPL "UserProfile"),
    Field(IMPL "LocalUser", "m_Friends", SP "IUserProfile[]"),
    Field(IMPL "LocalUser", "m_Authenticated", B),
    Field(IMPL "LocalUser", "m_Underage", B),
    Method(IMPL "LocalUser", ".ctor", "", V),
    Method(IMPL "LocalUser", "Authenticate", ACT_B, V),
    Method(IMPL "LocalUser", "get_authenticated", "", B),
    Method(IMPL "LocalUser", "SetFriends", SP "IUserProfile[]", V),
    Method(IMPL "LocalUser", "SetAuthenticated", B, V),
    Method(IMPL "LocalUser", "SetUnderage", B, V),
    ReferenceType(IMPL "Achievement"),
    Field(IMPL "Achievement", "m_Completed", B),
    Field(IMPL "Achievement", "m_Hidden", B),
    Field(IMPL "Achievement", "m_LastReportedDate", DT),
    Method(IMPL "Achievement", ".ctor", S "," D "," B "," B "," DT, V),
    Method(IMPL "Achievement", ".ctor", S "," D, V),
    Method(IMPL "Achievement", ".ctor", "", V),
    Method(IMPL "Achievement", "get_id", "", S),
    Method(IMPL "Achievement", "set_id", S, V),
    Method(IMPL "Achievement", "get_percentCompleted", "", D),
    Method(IMPL "Achievement", "set_percentCompleted", D, V),
    Method(IMPL "Achievement", "get_completed", "", B),
    Method(IMPL "Achievement", "get_hidden", "", B),
    Method(IMPL "Achievement", "get_lastReportedDate", "", DT),
    Method(IMPL "Achievement", "ToString", "", S),
    ReferenceType(IMPL "AchievementDescription"),
    Field(IMPL "AchievementDescription", "m_Title", S),
    Field(IMPL "AchievementDescription", "m_Image", TEX),
    Field(IMPL "AchievementDescription", "m_AchievedDescription", S),
    Field(IMPL "AchievementDescription", "m_UnachievedDescription", S),
    Field(IMPL "AchievementDescription", "m_Hidden", B),
    Field(IMPL "AchievementDescription", "m_Points", I),
    Method(IMPL "AchievementDescription", ".ctor", S "," S "," TEX "," S "," S "," B "," I, V),
    Method(IMPL "AchievementDescription", "get_id", "", S),
    Method(IMPL "AchievementDescription", "set_id", S, V),
    Method(IMPL "AchievementDescription", "SetImage", TEX, V),
    Method(IMPL "AchievementDescription", "ToString", "", S),
    ReferenceType(IMPL "Score"),
    Field(IMPL "Score", "m_Date", DT),
    Field(IMPL "Score", "m_FormattedValue", S),
    Field(IMPL "Score", "m_UserID", S),
    Field(IMPL "Score", "m_Rank", I),
    Method(IMPL "Score", ".ctor", S "," L "," S "," DT "," S "," I, V),
    Method(IMPL "Score", ".ctor", S "," L, V),
    Method(IMPL "Score", "get_leaderboardID", "", S),
    Method(IMPL "Score", "set_leaderboardID", S, V),
    Method(IMPL "Score", "get_value", "", L),
    Method(IMPL "Score", "set_value", L, V),
    Method(IMPL "Score", "ToString", "", S),
    ReferenceType(IMPL "Leaderboard"),
    Field(IMPL "Leaderboard", "m_Loading", B),
    Field(IMPL "Leaderboard", "m_LocalUserScore", SP "IScore"),
    Field(IMPL "Leaderboard", "m_MaxRange", U),
    Field(IMPL "Leaderboard", "m_Scores", SP "IScore[]"),
    Field(IMPL "Leaderboard", "m_Title", S),
    Field(IMPL "Leaderboard", "m_UserIDs", S "[]"),
    Method(IMPL "Leaderboard", ".ctor", "", V),
    Method(IMPL "Leaderboard", "get_id", "", S),
    Method(IMPL "Leaderboard", "set_id", S, V),
    Method(IMPL "Leaderboard", "get_userScope", "", SP "UserScope"),
    Method(IMPL "Leaderboard", "set_userScope", SP "UserScope", V),
    Method(IMPL "Leaderboard", "get_range", "", SP "Range"),
    Method(IMPL "Leaderboard", "set_range", SP "Range", V),
    Method(IMPL "Leaderboard", "get_timeScope", "", SP "TimeScope"),
    Method(IMPL "Leaderboard", "set_timeScope", SP "TimeScope", V),
    Method(IMPL "Leaderboard", "SetLocalUserScore", SP "IScore", V),
    Method(IMPL "Leaderboard", "SetMaxRange", U, V),
    Method(IMPL "Leaderboard", "SetScores", SP "IScore[]", V),
    Method(IMPL "Leaderboard", "SetTitle", S, V),
    Method(IMPL "Leaderboard", "GetUserFilter", "", S "[]"),
    Method(IMPL "Leaderboard", "ToString", "", S),

    // ---- The records the back end fills, field by field in this order
    ValueType(GCN "GcUserProfileData"),
    Field(GCN "GcUserProfileData", "userName", S),
    Field(GCN "GcUserProfileData", "userID", S),
    Field(GCN "GcUserProfileData", "isFriend", I),
    Field(GCN "GcUserProfileData", "image", TEX),
    Method(GCN "GcUserProfileData", "ToUserProfile", "", IMPL "UserProfile"),
    Method(GCN "GcUserProfileData", "AddToArray", IMPL "UserProfile[]&," I, V),
    ValueType(GCN "GcAchievementDescriptionData"),
    Field(GCN "GcAchievementDescriptionData", "m_Identifier", S),
    Field(GCN "GcAchievementDescriptionData", "m_Title", S),
    Field(GCN "GcAchievementDescriptionData", "m_Image", TEX),
    Field(GCN "GcAchievementDescriptionData", "m_AchievedDescription", S),
    Field(GCN "GcAchievementDescriptionData", "m_UnachievedDescription", S),
    Field(GCN "GcAchievementDescriptionData", "m_Hidden", I),
    Field(GCN "GcAchievementDescriptionData", "m_Points", I),
    Method(GCN "GcAchievementDescriptionData", "ToAchievementDescription", "", IMPL "AchievementDescription"),
    ValueType(GCN "GcAchievementData"),
    Field(GCN "GcAchievementData", "m_Identifier", S),
    Field(GCN "GcAchievementData", "m_PercentCompleted", D),
    Field(GCN "GcAchievementData", "m_Completed", I),
    Field(GCN "GcAchievementData", "m_Hidden", I),
    Field(GCN "GcAchievementData", "m_LastReportedDate", I),
    Method(GCN "GcAchievementData", "ToAchievement", "", IMPL "Achievement"),
    ValueType(GCN "GcScoreData"),
    Field(GCN "GcScoreData", "m_Category", S),
    Field(GCN "GcScoreData", "m_ValueLow", I),
    Field(GCN "GcScoreData", "m_ValueHigh", I),
    Field(GCN "GcScoreData", "m_Date", I),
    Field(GCN "GcScoreData", "m_FormattedValue", S),
    Field(GCN "GcScoreData", "m_PlayerID", S),
    Field(GCN "GcScoreData", "m_Rank", I),
    Method(GCN "GcScoreData", "ToScore", "", IMPL "Score"),

    // ---- The platform's state, all static
    ReferenceType(GCP),
    StaticField(GCP, "s_AuthenticateCallback", ACT_B),
    StaticField(GCP, "s_FriendsCallback", ACT_B),
    StaticField(GCP, "s_ProgressCallback", ACT_B),
    StaticField(GCP, "s_ScoreCallback", ACT_B),
    StaticField(GCP, "s_LeaderboardCallback", ACT_B),
    StaticField(GCP, "s_ResetAchievements", ACT_B),
    StaticField(GCP, "s_AchievementDescriptionLoaderCallback", ACT_DESCRIPTIONS),
    StaticField(GCP, "s_AchievementLoaderCallback", ACT_ACHIEVEMENTS),
    StaticField(GCP, "s_ScoreLoaderCallback", ACT_SCORES),
    StaticField(GCP, "s_UsersCallback", ACT_USERS),
    StaticField(GCP, "s_adCache", IMPL "AchievementDescription[]"),
    StaticField(GCP, "s_friends", IMPL "UserProfile[]"),
    StaticField(GCP, "s_users", IMPL "UserProfile[]"),
    StaticField(GCP, "m_LocalUser", IMPL "LocalUser"),
    StaticField(GCP, "m_GcBoards", "System.Collections.Generic.List`1[" GCN "GcLeaderboard]"),

    // ---- The platform's requests
    Method(GCP, "Authenticate", SP "ILocalUser," ACT_B, V),
    Method(GCP, "LoadFriends", SP "ILocalUser," ACT_B, V),
    Method(GCP, "get_localUser", "", SP "ILocalUser"),
    Method(GCP, "LoadAchievementDescriptions", ACT_DESCRIPTIONS, V),
    Method(GCP, "ReportProgress", S "," D "," ACT_B, V),
    Method(GCP, "LoadAchievements", ACT_ACHIEVEMENTS, V),
    Method(GCP, "ReportScore", L "," S "," ACT_B, V),
    Method(GCP, "LoadScores", S "," ACT_SCORES, V),
    Method(GCP, "LoadScores", SP "ILeaderboard," ACT_B, V),
    Method(GCP, "GetLoading", SP "ILeaderboard", B),
    Method(GCP, "LoadUsers", S "[]," ACT_USERS, V),
    Method(GCP, "ResetAllAchievements", ACT_B, V),
    Method(GCP, "ShowAchievementsUI", "", V),
    Method(GCP, "ShowLeaderboardUI", "", V),
    Method(GCP, "ShowLeaderboardUI", S "," SP "TimeScope", V),
    Method(GCP, "ShowDefaultAchievementCompletionBanner", B, V),
    Method(GCP, "CreateLeaderboard", "", SP "ILeaderboard"),
    Method(GCP, "CreateAchievement", "", SP "IAchievement"),

    // ---- Its internal calls
    Static(GCP, "Internal_Authenticate", "", V),
    Static(GCP, "Internal_Authenticated", "", B),
    Static(GCP, "Internal_UserName", "", S),
    Static(GCP, "Internal_UserID", "", S),
    Static(GCP, "Internal_Underage", "", B),
    Static(GCP, "Internal_UserImage", "", TEX),
    Static(GCP, "Internal_LoadFriends", "", V),
    Static(GCP, "Internal_LoadAchievementDescriptions", "", V),
    Static(GCP, "Internal_LoadAchievements", "", V),
    Static(GCP, "Internal_ReportProgress", S "," D, V),
    Static(GCP, "Internal_ReportScore", L "," S, V),
    Static(GCP, "Internal_LoadScores", S, V),
    Static(GCP, "Internal_ShowAchievementsUI", "", V),
    Static(GCP, "Internal_ShowLeaderboardUI", "", V),
    Static(GCP, "Internal_LoadUsers", S "[]", V),
    Static(GCP, "Internal_ResetAllAchievements", "", V),
    Static(GCP, "Internal_ShowDefaultAchievementBanner", B, V),
    Static(GCP, "Internal_ShowSpecificLeaderboardUI", S "," I, V),

    // ---- The back end's answers, called by these names
    Static(GCP, "AuthenticateCallbackWrapper", I, V),
    Static(GCP, "ClearFriends", I, V),
    Static(GCP, "ClearUsers", I, V),
    Static(GCP, "SetFriends", GCN "GcUserProfileData," I, V),
    Static(GCP, "SetUser", GCN "GcUserProfileData," I, V),
    Static(GCP, "SetFriendImage", TEX "," I, V),
    Static(GCP, "SetUserImage", TEX "," I, V),
    Static(GCP, "TriggerFriendsCallbackWrapper", I, V),
    Static(GCP, "TriggerUsersCallbackWrapper", "", V),
    Static(GCP, "ClearAchievementDescriptions", I, V),
    Static(GCP, "SetAchievementDescription", GCN "GcAchievementDescriptionData," I, V),
    Static(GCP, "SetAchievementDescriptionImage", TEX "," I, V),
    Static(GCP, "TriggerAchievementDescriptionCallback", "", V),
    Static(GCP, "AchievementCallbackWrapper", GCN "GcAchievementData[]", V),
    Static(GCP, "ProgressCallbackWrapper", B, V),
    Static(GCP, "ScoreCallbackWrapper", B, V),
    Static(GCP, "ScoreLoaderCallbackWrapper", GCN "GcScoreData[]", V),
    Static(GCP, "LeaderboardCallbackWrapper", B, V),
    Static(GCP, "TriggerResetAchievementCallback", B, V),
    Static(GCP, "SafeClearArray", IMPL "UserProfile[]&," I, V),
    Static(GCP, "SafeSetUserImage", IMPL "UserProfile[]&," TEX "," I, V),

    // ---- One leaderboard request
    ReferenceType(GCN "GcLeaderboard"),
    Field(GCN "GcLeaderboard", "m_InternalLeaderboard", "System.IntPtr"),
    Field(GCN "GcLeaderboard", "m_GenericLeaderboard", IMPL "Leaderboard"),
    Method(GCN "GcLeaderboard", ".ctor", IMPL "Leaderboard", V),
    Method(GCN "GcLeaderboard", "Contains", IMPL "Leaderboard", B),
    Method(GCN "GcLeaderboard", "SetScores", GCN "GcScoreData[]", V),
    Method(GCN "GcLeaderboard", "SetLocalScore", GCN "GcScoreData", V),
    Method(GCN "GcLeaderboard", "SetMaxRange", U, V),
    Method(GCN "GcLeaderboard", "SetTitle", S, V),
    Method(GCN "GcLeaderboard", "Internal_LoadScores", S "," I "," I "," I "," I, V),
    Method(GCN "GcLeaderboard", "Internal_LoadScoresWithUsers", S "," I "," S "[]", V),
    Method(GCN "GcLeaderboard", "Loading", "", B),
    Method(GCN "GcLeaderboard", "Dispose", "", V),
    Method(GCN "GcLeaderboard", "Finalize", "", V),
};

// Each of these properties has a get_ and a set_ row in kRows, so it can be both written and read.
// The values are given as text, enumeration members by name: "FriendsOnly" must be a member of
// UserScope and "Week" one of TimeScope, both listed above with the value 1. Neither is its
// enumeration's zero member (Global and Today), so they differ from what a zeroed field would
// hold. A renamed member has to change here and in its EnumValue row together.
const PropertyRow kProperties[] = {
    {IMPL "Leaderboard", "id", "Weekly", nullptr},
    {IMPL "Leaderboard", "userScope", "FriendsOnly", nullptr},
    {IMPL "Leaderboard", "timeScope", "Week", nullptr},
};
} // namespace SocialPlatformInventory

TEVLO_INVENTORY_TABLE(SocialPlatform, "TevloEngine", SocialPlatformInventory::kRows, SocialPlatformInventory::kProperties)

#undef SP
#undef IMPL
#undef GCN
#undef GCP
#undef V
#undef B
#undef I
#undef U
#undef L
#undef D
#undef S
#undef DT
#undef TEX
#undef ACT_B
#undef ACT_USERS
#undef ACT_SCORES
#undef ACT_ACHIEVEMENTS
#undef ACT_DESCRIPTIONS
