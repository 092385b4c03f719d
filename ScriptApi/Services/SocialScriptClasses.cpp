/*
 * Gives scripts one social platform object with a local user, friends, achievements and scores,
 * backed by native Internal_ calls. A request on GameCenterPlatform stores its callback in a
 * static slot and starts native work; a wrapper method later converts the answer to script objects
 * and invokes that slot. Each slot holds one callback, so asking again before the answer arrives
 * replaces the earlier one. User arrays are sized by a Clear method, filled by index and then
 * delivered by a Trigger method. ActivePlatform creates the platform on first use, and Social
 * forwards to it. The registration functions at the end describe all this to the script runtime,
 * bases and interfaces first.
 */
#include "ScriptApi/Services/SocialScriptClasses.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

namespace TevloEngine::SocialPlatforms
{
namespace
{
ScriptString* S(const char* text) { return ScriptStringNew(text); }
// Null gives empty text, so a comparison or a ToString works on a field that was never set.
std::string Utf8(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }
const char* BoolText(bool value) { return value ? "True" : "False"; }

// Fifteen significant digits hide binary rounding: 0.1 prints as 0.1 and 100.0 as 100. The longest
// result, with sign, point and a three-digit exponent, is 22 characters, well within the buffer.
std::string DoubleText(double value)
{
    char text[40];
    snprintf(text, sizeof(text), "%.15g", value);
    return text;
}

// The enum value is the index, so the names must stay in the order of the enumerators. A value
// outside 0 to 4 reads as Offline instead of running past the table.
const char* StateText(UserState state)
{
    static const char* const kNames[] = {"Online", "OnlineAndAway", "OnlineAndBusy", "Offline", "Playing"};
    const int index = int(state);
    return index >= 0 && index < 5 ? kNames[index] : "Offline";
}

// Allocates without setting fields; callers go on to a Construct method. The slot is null-checked
// because it is filled only by registration.
template<class T>
T* New()
{
    return static_cast<T*>(ScriptObjectNew(ScriptNullCheck(ScriptClassSlot<T>::klass)));
}

// Makes a square placeholder for a user who has no picture yet.
Texture2D* NewImage(int32_t size)
{
    auto* image = New<Texture2D>();
    image->Construct(size, size);
    return image;
}

// E names the class of the elements, and the array holds pointers to them, so a new array starts
// with null entries.
template<class E>
ScriptArrayOf<E*>* NewArray(uintptr_t length)
{
    return static_cast<ScriptArrayOf<E*>*>(ScriptArrayNew(ScriptClassSlot<E>::klass, intptr_t(length)));
}

// Callbacks run where the answer arrives; one that throws leaves through
// the caller, as a direct call would.
void CallBool(BoolCallback* callback, bool value)
{
    // A bool is handed over by the address of the parameter, which is valid only during the call.
    // CallArray below passes the object pointer directly, since an array is a reference.
    void* args[] = {&value};
    ScriptDelegateInvoke(callback, args);
}

void CallArray(ScriptMulticastDelegate* callback, ScriptArray* array)
{
    void* args[] = {array};
    ScriptDelegateInvoke(callback, args);
}
} // namespace

// Creates the platform on the first read and returns the same object afterwards, so scripts share
// its state.
ISocialPlatform* ActivePlatform::get_Instance()
{
    if (_active == nullptr)
        _active = SelectSocialPlatform();
    return _active;
}

// The casts to GameCenterPlatform in LocalUser::Authenticate and in Social depend on this being
// the type created. Another platform type here would need those casts changed.
ISocialPlatform* ActivePlatform::SelectSocialPlatform() { return New<GameCenter::GameCenterPlatform>(); }
} // namespace TevloEngine::SocialPlatforms

namespace TevloEngine::SocialPlatforms::Impl
{
// The id "0" marks a profile that has not been filled in. GameCenterPlatform::get_localUser tests
// for that text, so the two must stay the same.
void UserProfile::Construct() { ConstructWith(S("Uninitialized"), S("0"), false, UserState::Offline, NewImage(32)); }

// Keeps the references it is given; neither the strings nor the image are copied.
void UserProfile::ConstructWith(ScriptString* name, ScriptString* id, bool isFriend, UserState state, Texture2D* image)
{
    m_UserName = name;
    m_ID = id;
    m_IsFriend = isFriend;
    m_State = state;
    m_Image = image;
}

// Prints id, name, friend flag and state, so a fresh profile reads "0 - Uninitialized - False -
// Offline".
ScriptString* UserProfile::ToString()
{
    const std::string text = Utf8(m_ID) + " - " + Utf8(m_UserName) + " - " + BoolText(m_IsFriend) + " - " + StateText(m_State);
    return S(text.c_str());
}

// The base part runs first and sets the id "0" that shows the user is not yet loaded. Friends
// start as an empty array, so a script can loop over them before any have arrived.
void LocalUser::Construct()
{
    UserProfile::Construct();
    m_Friends = NewArray<IUserProfile>(0);
    m_Authenticated = false;
    m_Underage = false;
}

// Forwards to the platform. The outcome is written to the platform's own m_LocalUser, which is the
// same object as this one only if the script got it from localUser.
void LocalUser::Authenticate(BoolCallback* callback)
{
    auto* platform = static_cast<GameCenter::GameCenterPlatform*>(ActivePlatform::get_Instance());
    platform->Authenticate(reinterpret_cast<ILocalUser*>(this), callback);
}

void Achievement::Construct() { ConstructWithPercent(S("unknown"), 0.0); }

// An achievement made by a script starts as neither completed nor hidden, whatever the percentage:
// passing 100.0 does not set completed.
void Achievement::ConstructWithPercent(ScriptString* id, double percent)
{
    ConstructWith(id, percent, false, false, ScriptDateTime::FromTicks(0, 0));
}

// The other two constructors end here, and ToAchievement calls it directly with values from the
// back end.
void Achievement::ConstructWith(ScriptString* id, double percent, bool completed, bool hidden, ScriptDateTime lastReportedDate)
{
    set_id(id);
    set_percentCompleted(percent);
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// The percentage goes through DoubleText, so 50.0 prints as 50 and 33.5 as 33.5.
ScriptString* Achievement::ToString()
{
    const std::string text = Utf8(m_Id) + " - " + DoubleText(m_PercentCompleted) + " - " + BoolText(m_Completed) + " - " +
        BoolText(m_Hidden) + " - " + m_LastReportedDate.ToText().c_str();
    return S(text.c_str());
}

// For a score that has not come from the back end: the user id is "0", the date is the time of the
// call and the rank is -1. Leaderboard::Construct uses it for its first local score.
void Score::ConstructWithValue(ScriptString* leaderboardID, int64_t value)
{
    ConstructWith(leaderboardID, value, S("0"), ScriptDateTime::get_Now(), S(""), -1);
}

// Sets every field of the score; ToScore passes what the back end delivered, while
// ConstructWithValue supplies stand-by values for the fields its caller does not know.
void Score::ConstructWith(ScriptString* leaderboardID, int64_t value, ScriptString* userID, ScriptDateTime date,
    ScriptString* formattedValue, int32_t rank)
{
    set_leaderboardID(leaderboardID);
    set_value(value);
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

ScriptString* Score::ToString()
{
    const std::string text = "Rank: '" + std::to_string(m_Rank) + "' Value: '" + std::to_string(m_Value) + "' Category: '" +
        Utf8(m_LeaderboardID) + "' PlayerID: '" + Utf8(m_UserID) + "' Date: '" + m_Date.ToText().c_str();
    return S(text.c_str());
}
} // namespace TevloEngine::SocialPlatforms::Impl

namespace TevloEngine::SocialPlatforms::GameCenter
{
// Makes a new Achievement for one delivered record. The integer flags count as true for any value
// but 0, and the date arrives as Unix seconds.
Impl::Achievement* GcAchievementData::ToAchievement()
{
    auto* achievement = New<Impl::Achievement>();
    achievement->ConstructWith(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
        ScriptDateTime::FromUnixSeconds(m_LastReportedDate));
    return achievement;
}

Impl::Score* GcScoreData::ToScore()
{
    // The 64-bit value comes as two halves. Each is made unsigned 32-bit first, so a low half with
    // its top bit set is not sign-extended over the high half: high 1 and low 0xFFFFFFFF give
    // 8589934591, and both halves 0xFFFFFFFF give -1.
    const int64_t value = int64_t((uint64_t(uint32_t(m_ValueHigh)) << 32) | uint64_t(uint32_t(m_ValueLow)));
    auto* score = New<Impl::Score>();
    score->ConstructWith(m_Category, value, m_PlayerID, ScriptDateTime::FromUnixSeconds(m_Date), m_FormattedValue, m_Rank);
    return score;
}

// Creates the record on the first read, so it never returns null, and fills it once the player is
// signed in. Until then scripts see the starting values from LocalUser::Construct.
ILocalUser* GameCenterPlatform::get_localUser()
{
    if (m_LocalUser == nullptr)
    {
        m_LocalUser = New<Impl::LocalUser>();
        m_LocalUser->Construct();
    }
    // The native fields are fetched only while the id is still "0". Once a real id is stored,
    // later reads return the record without fetching again.
    if (Internal_Authenticated() && Utf8(m_LocalUser->get_id()) == "0")
        PopulateLocalUser();
    return reinterpret_cast<ILocalUser*>(m_LocalUser);
}

void GameCenterPlatform::PopulateLocalUser()
{
    // A script may authenticate through the platform before it ever read
    // localUser: the answer then fills the record the getter will return.
    if (m_LocalUser == nullptr)
    {
        m_LocalUser = New<Impl::LocalUser>();
        m_LocalUser->Construct();
    }
    // Overwrites sign-in state, name, id, age flag and image in the existing object, so references
    // that scripts already hold see the new values. Friends are left alone;
    // TriggerFriendsCallbackWrapper sets those.
    m_LocalUser->SetAuthenticated(Internal_Authenticated());
    m_LocalUser->SetUserName(Internal_UserName());
    m_LocalUser->SetUserID(Internal_UserID());
    m_LocalUser->SetUnderage(Internal_Underage());
    m_LocalUser->SetImage(Internal_UserImage());
}

// Guards the requests that need a signed-in player. It reads the flag stored in the record, not
// the native state, and logs a message when the answer is no.
bool GameCenterPlatform::VerifyAuthentication()
{
    // Called for its effect: it makes sure m_LocalUser exists before the next line uses it, and
    // refreshes it if sign-in has happened since.
    get_localUser();
    if (m_LocalUser->get_authenticated())
        return true;
    Debug::Log(S("Must authenticate first"));
    return false;
}

// The user argument is ignored, as there is one local user. The answer comes through
// AuthenticateCallbackWrapper.
void GameCenterPlatform::Authenticate(ILocalUser*, BoolCallback* callback)
{
    // The callback is stored before the native call, here and in the other requests, so an answer
    // that arrives during the call finds it.
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

// Not gated by VerifyAuthentication, so the request always reaches the native side; the outcome
// comes through TriggerFriendsCallbackWrapper.
void GameCenterPlatform::LoadFriends(ILocalUser*, BoolCallback* callback)
{
    s_FriendsCallback = callback;
    Internal_LoadFriends();
}

// Without sign-in the script hears false before this returns; otherwise ProgressCallbackWrapper
// answers later. Script code therefore cannot count on the callback running after the call.
void GameCenterPlatform::ReportProgress(ScriptString* id, double progress, BoolCallback* callback)
{
    // The null check applies only on this path. With sign-in a null callback is stored as it is,
    // and the wrapper skips it when the answer arrives.
    if (!VerifyAuthentication())
        return CallBool(ScriptNullCheck(callback), false);
    s_ProgressCallback = callback;
    Internal_ReportProgress(id, progress);
}

// Answers with an empty array when not signed in, so the script gets an array and not null in that
// case too.
void GameCenterPlatform::LoadAchievements(AchievementsCallback* callback)
{
    if (!VerifyAuthentication())
        return CallArray(ScriptNullCheck(callback), NewArray<Impl::Achievement>(0));
    s_AchievementLoaderCallback = callback;
    Internal_LoadAchievements();
}

// The score value is passed on as given. A refused report leaves s_ScoreCallback untouched, so an
// earlier report still waiting keeps its callback.
void GameCenterPlatform::ReportScore(int64_t score, ScriptString* board, BoolCallback* callback)
{
    if (!VerifyAuthentication())
        return CallBool(ScriptNullCheck(callback), false);
    s_ScoreCallback = callback;
    Internal_ReportScore(score, board);
}

// Loads by category alone. Queries with a range, scope or player list use the overload that takes
// an ILeaderboard, which has its own callback slot.
void GameCenterPlatform::LoadScores(ScriptString* category, ScoresCallback* callback)
{
    if (!VerifyAuthentication())
        return CallArray(ScriptNullCheck(callback), NewArray<Impl::Score>(0));
    s_ScoreLoaderCallback = callback;
    Internal_LoadScores(category);
}

// Goes straight to the native call with no sign-in check; TriggerResetAchievementCallback brings
// the result.
void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback)
{
    s_ResetAchievements = callback;
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowAchievementsUI() { Internal_ShowAchievementsUI(); }
void GameCenterPlatform::ShowLeaderboardUI() { Internal_ShowLeaderboardUI(); }
// Registered to scripts as a second ShowLeaderboardUI, told apart by its arguments. The scope
// crosses to the native side as its number, so the enum values are part of that contract.
void GameCenterPlatform::ShowSpecificLeaderboardUI(ScriptString* leaderboardID, TimeScope timeScope)
{
    Internal_ShowSpecificLeaderboardUI(leaderboardID, int(timeScope));
}
void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }

// Returns a new object on each call, with id "unknown" and 0 percent, for the script to fill in.
// Nothing is reported until ReportProgress is called.
IAchievement* GameCenterPlatform::CreateAchievement()
{
    auto* achievement = New<Impl::Achievement>();
    achievement->Construct();
    return reinterpret_cast<IAchievement*>(achievement);
}

// Receives the native sign-in result, where only 1 means success.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    if (s_AuthenticateCallback == nullptr)
        return;
    // Comes before the callback so that a script reading localUser inside it sees the new name and
    // sign-in state. It runs for a failed result as well, which brings the stored flag up to date.
    PopulateLocalUser();
    CallBool(s_AuthenticateCallback, result == 1);
}

// The profiles do not come with the answer call: they are first written into s_users one by one,
// and TriggerUsersCallbackWrapper then delivers that array.
void GameCenterPlatform::LoadUsers(ScriptArrayOf<ScriptString*>* userIds, UsersCallback* callback)
{
    if (!VerifyAuthentication())
        return CallArray(ScriptNullCheck(callback), NewArray<Impl::UserProfile>(0));
    s_UsersCallback = callback;
    Internal_LoadUsers(userIds);
}

// Makes sure the array in the given static has the wanted length. It takes the address of the
// static because a new array has to replace the old one there.
void GameCenterPlatform::SafeClearArray(ScriptArrayOf<Impl::UserProfile*>** array, int32_t size)
{
    ScriptNullCheck(array);
    // An array of the right length is reused and its entries stay: with 5 friends held, a size of
    // 5 changes nothing, while 3 gives a new array of three null entries.
    if (*array != nullptr && ScriptArrayLength(*array) == uintptr_t(std::max(size, 0)))
        return;
    // A negative size is the script runtime's overflow, as a new array of
    // that length would be.
    *array = static_cast<ScriptArrayOf<Impl::UserProfile*>*>(
        ScriptArrayNew(ScriptNullCheck(ScriptClassSlot<Impl::UserProfile>::klass), intptr_t(size)));
}

// Puts a picture on a profile already in the array. A null texture is replaced by a 76 by 76
// image, and a bad number is logged and ignored.
void GameCenterPlatform::SafeSetUserImage(ScriptArrayOf<Impl::UserProfile*>** array, Texture2D* texture, int32_t number)
{
    ScriptNullCheck(array);
    // This comes before the range check, so a null texture with a bad number logs both messages.
    if (texture == nullptr)
    {
        Debug::Log(S("Invalid texture when setting user image"));
        texture = NewImage(76);
    }
    if (*array == nullptr || number < 0 || uintptr_t(number) >= ScriptArrayLength(*array))
    {
        Debug::Log(S("User number out of bounds when setting image"));
        return;
    }
    // A slot of a new array is null until SetFriends or SetUser stores a profile, so the profile
    // has to arrive before its image.
    ScriptNullCheck((*array)->Data()[number])->SetImage(texture);
}

// Friends and users differ only in the static array they pass on. The native side clears to size
// first, then stores profiles, then images.
void GameCenterPlatform::ClearFriends(int32_t size) { SafeClearArray(&s_friends, size); }
void GameCenterPlatform::ClearUsers(int32_t size) { SafeClearArray(&s_users, size); }
void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number) { SafeSetUserImage(&s_friends, texture, number); }
void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number) { SafeSetUserImage(&s_users, texture, number); }

// Hands the collected friends to the local user, then reports the outcome. Only a result of 1 is
// passed on as true.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    if (s_friends != nullptr)
    {
        // Friends may be asked for before localUser was ever read: the
        // answer then fills the record the getter will return.
        if (m_LocalUser == nullptr)
        {
            m_LocalUser = New<Impl::LocalUser>();
            m_LocalUser->Construct();
        }
        // Done before the callback, so a script can read localUser.friends inside it. The user
        // shares the s_friends array itself: a later load of the same length writes into it, while
        // another length leaves it as it was until the next hand-over.
        m_LocalUser->SetFriends(reinterpret_cast<ScriptArrayOf<IUserProfile*>*>(s_friends));
    }
    if (s_FriendsCallback != nullptr)
        CallBool(s_FriendsCallback, result == 1);
}

// Scripts get the s_users array itself, so a later load with the same number of users overwrites
// entries in an array a script may have kept.
void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    if (s_UsersCallback != nullptr)
        CallArray(s_UsersCallback, s_users);
}

// Converts the delivered records only when someone is waiting for them; with no callback stored,
// the work is skipped.
void GameCenterPlatform::AchievementCallbackWrapper(ScriptArrayOf<GcAchievementData>* result)
{
    if (s_AchievementLoaderCallback == nullptr)
        return;
    const uintptr_t count = ScriptArrayLength(result);
    // An empty result is only logged, and the script still gets its callback, with an array of
    // length 0.
    if (count == 0)
        Debug::Log(S("No achivevements returned"));
    auto* achievements = NewArray<Impl::Achievement>(count);
    for (uintptr_t i = 0; i < count; ++i)
        ScriptArraySetReference(achievements, i, result->Data()[i].ToAchievement());
    CallArray(s_AchievementLoaderCallback, achievements);
}

// Passes success on unchanged. The slot keeps its callback afterwards, so a second answer would
// call it again.
void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    if (s_ProgressCallback != nullptr)
        CallBool(s_ProgressCallback, success);
}

void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    if (s_ScoreCallback != nullptr)
        CallBool(s_ScoreCallback, success);
}

// Builds one Score for each delivered record, in the same order, so result index 2 becomes script
// index 2. Unlike achievements, an empty result is not logged.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(ScriptArrayOf<GcScoreData>* result)
{
    if (s_ScoreLoaderCallback == nullptr)
        return;
    const uintptr_t count = ScriptArrayLength(result);
    auto* scores = NewArray<Impl::Score>(count);
    for (uintptr_t i = 0; i < count; ++i)
        ScriptArraySetReference(scores, i, result->Data()[i].ToScore());
    CallArray(s_ScoreLoaderCallback, scores);
}

// Here the result is already a bool, unlike the integer results of sign-in and friends, which are
// compared with 1.
void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    if (s_ResetAchievements != nullptr)
        CallBool(s_ResetAchievements, result);
}

namespace
{
constexpr uint32_t kPrivate = kScriptFieldPrivate;
// Marks methods that can fill an interface slot or override a base method such as ToString.
constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
constexpr uint32_t kStaticPrivate = kScriptMethodPrivate | kScriptMethodStatic;

// Runs before RegisterRecords because classes there read the slots of these interfaces.
void RegisterInterfaces(ScriptImage* image)
{
    const char* ns = "TevloEngine.SocialPlatforms";
    // The names given here are what scripts see. They match the table in StateText, so a new state
    // has to be added in both places.
    ScriptRegisterEnum<UserState>(image, ns, "UserState",
        {{"Online", UserState::Online}, {"OnlineAndAway", UserState::OnlineAndAway}, {"OnlineAndBusy", UserState::OnlineAndBusy},
            {"Offline", UserState::Offline}, {"Playing", UserState::Playing}});
    ScriptRegisterEnum<UserScope>(image, ns, "UserScope", {{"Global", UserScope::Global}, {"FriendsOnly", UserScope::FriendsOnly}});
    ScriptRegisterEnum<TimeScope>(image, ns, "TimeScope",
        {{"Today", TimeScope::Today}, {"Week", TimeScope::Week}, {"AllTime", TimeScope::AllTime}});
    ScriptClassBuilder<Range>(image, ns, "Range", nullptr)
        .Field("from", &Range::from)
        .Field("count", &Range::count)
        .Method<&Range::Construct>(".ctor");
    // UserProfile supplies both getters, registered under the same names with kVirtual.
    ScriptClassBuilder<IUserProfile>(image, ns, "IUserProfile", nullptr, kInterface)
        .AbstractMethod<ScriptString*>("get_userName")
        .AbstractMethod<ScriptString*>("get_id");
    ScriptClassBuilder<ILocalUser>(image, ns, "ILocalUser", nullptr, kInterface)
        .AbstractMethod<void, BoolCallback*>("Authenticate")
        .AbstractMethod<bool>("get_authenticated");
    // IScore and IAchievement declare no methods, so a script holding one needs the concrete class
    // to read its values.
    ScriptClassBuilder<IScore>(image, ns, "IScore", nullptr, kInterface);
    ScriptClassBuilder<IAchievement>(image, ns, "IAchievement", nullptr, kInterface);
    // GameCenterPlatform registers a virtual method for each of these six names. Its other
    // requests, such as LoadScores, are not part of the interface and need the concrete type.
    ScriptClassBuilder<ISocialPlatform>(image, ns, "ISocialPlatform", nullptr, kInterface)
        .AbstractMethod<ILocalUser*>("get_localUser")
        .AbstractMethod<void, int64_t, ScriptString*, BoolCallback*>("ReportScore")
        .AbstractMethod<void>("ShowAchievementsUI")
        .AbstractMethod<void>("ShowLeaderboardUI")
        .AbstractMethod<void, ILocalUser*, BoolCallback*>("Authenticate")
        .AbstractMethod<void, ILocalUser*, BoolCallback*>("LoadFriends");
    ScriptClassBuilder<ActivePlatform>(image, ns, "ActivePlatform", ScriptGetCorlib().objectClass, kScriptClassPublic | kScriptClassSealed)
        .StaticField("_active", &ActivePlatform::_active, kPrivate)
        .Method<&ActivePlatform::get_Instance>("get_Instance")
        .Method<&ActivePlatform::SelectSocialPlatform>("SelectSocialPlatform", kStaticPrivate);
}

void RegisterRecords(ScriptImage* image)
{
    using namespace Impl;
    const char* ns = "TevloEngine.SocialPlatforms.Impl";
    ScriptClass* object = ScriptGetCorlib().objectClass;
    // The class is kept in a variable because LocalUser below is built with it as its base, so
    // UserProfile has to be registered first.
    ScriptClass* profile = ScriptClassBuilder<UserProfile>(image, ns, "UserProfile", object)
                               .Interface(ScriptClassSlot<IUserProfile>::klass)
                               .Field("m_UserName", &UserProfile::m_UserName, kPrivate)
                               .Field("m_ID", &UserProfile::m_ID, kPrivate)
                               .Field("m_IsFriend", &UserProfile::m_IsFriend, kPrivate)
                               .Field("m_State", &UserProfile::m_State, kPrivate)
                               .Field("m_Image", &UserProfile::m_Image, kPrivate)
                               .Method<&UserProfile::Construct>(".ctor")
                               .Method<&UserProfile::ConstructWith>(".ctor")
                               .Method<&UserProfile::get_userName>("get_userName", kVirtual)
                               .Method<&UserProfile::get_id>("get_id", kVirtual)
                               .Method<&UserProfile::get_isFriend>("get_isFriend")
                               .Method<&UserProfile::get_state>("get_state")
                               .Method<&UserProfile::get_image>("get_image")
                               .Method<&UserProfile::SetUserName>("SetUserName")
                               .Method<&UserProfile::SetUserID>("SetUserID")
                               .Method<&UserProfile::SetImage>("SetImage")
                               .Method<&UserProfile::ToString>("ToString", kVirtual);
    // Inherits the profile members, so only what a local user adds is listed. Authenticate and
    // get_authenticated are virtual because ILocalUser asks for them.
    ScriptClassBuilder<LocalUser>(image, ns, "LocalUser", profile)
        .Interface(ScriptClassSlot<ILocalUser>::klass)
        .Field("m_Friends", &LocalUser::m_Friends, kPrivate)
        .Field("m_Authenticated", &LocalUser::m_Authenticated, kPrivate)
        .Field("m_Underage", &LocalUser::m_Underage, kPrivate)
        .Method<&LocalUser::Construct>(".ctor")
        .Method<&LocalUser::Authenticate>("Authenticate", kVirtual)
        .Method<&LocalUser::get_authenticated>("get_authenticated", kVirtual)
        .Method<&LocalUser::get_underage>("get_underage")
        .Method<&LocalUser::get_friends>("get_friends")
        .Method<&LocalUser::SetFriends>("SetFriends")
        .Method<&LocalUser::SetAuthenticated>("SetAuthenticated")
        .Method<&LocalUser::SetUnderage>("SetUnderage");
    // Id and percentage have virtual setters, so scripts can change them; completed, hidden and
    // the date have getters only.
    ScriptClassBuilder<Achievement>(image, ns, "Achievement", object)
        .Interface(ScriptClassSlot<IAchievement>::klass)
        .Field("m_Completed", &Achievement::m_Completed, kPrivate)
        .Field("m_Hidden", &Achievement::m_Hidden, kPrivate)
        .Field("m_LastReportedDate", &Achievement::m_LastReportedDate, kPrivate)
        .Field("<id>k__BackingField", &Achievement::m_Id, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Field("<percentCompleted>k__BackingField", &Achievement::m_PercentCompleted, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Method<&Achievement::Construct>(".ctor")
        .Method<&Achievement::ConstructWithPercent>(".ctor")
        .Method<&Achievement::ConstructWith>(".ctor")
        .Method<&Achievement::get_id>("get_id", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Achievement::set_id>("set_id", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Achievement::get_percentCompleted>("get_percentCompleted", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Achievement::set_percentCompleted>("set_percentCompleted", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Achievement::get_completed>("get_completed")
        .Method<&Achievement::get_hidden>("get_hidden")
        .Method<&Achievement::get_lastReportedDate>("get_lastReportedDate")
        .Method<&Achievement::ToString>("ToString", kVirtual);
    // Board id and value can be set by scripts, while user, date, text and rank have getters only
    // and come from the constructor.
    ScriptClassBuilder<Score>(image, ns, "Score", object)
        .Interface(ScriptClassSlot<IScore>::klass)
        .Field("m_Date", &Score::m_Date, kPrivate)
        .Field("m_FormattedValue", &Score::m_FormattedValue, kPrivate)
        .Field("m_UserID", &Score::m_UserID, kPrivate)
        .Field("m_Rank", &Score::m_Rank, kPrivate)
        .Field("<leaderboardID>k__BackingField", &Score::m_LeaderboardID, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Field("<value>k__BackingField", &Score::m_Value, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Method<&Score::ConstructWithValue>(".ctor")
        .Method<&Score::ConstructWith>(".ctor")
        .Method<&Score::get_leaderboardID>("get_leaderboardID", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Score::set_leaderboardID>("set_leaderboardID", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Score::get_value>("get_value", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Score::set_value>("set_value", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Score::get_date>("get_date")
        .Method<&Score::get_formattedValue>("get_formattedValue")
        .Method<&Score::get_userID>("get_userID")
        .Method<&Score::get_rank>("get_rank")
        .Method<&Score::ToString>("ToString", kVirtual);
}
} // namespace

// Has to run before the record and leaderboard registrations, which reopen GameCenterPlatform and
// use the interfaces made here.
void RegisterSocialScriptClasses(ScriptImage* image)
{
    // Interfaces come first, then the classes that implement them, then the platform, whose
    // methods use both.
    RegisterInterfaces(image);
    RegisterRecords(image);
    const char* ns = "TevloEngine.SocialPlatforms.GameCenter";
    // Plain data records are registered without a base class, unlike the Impl classes, which
    // derive from the script object class.
    ScriptClassBuilder<GcAchievementData>(image, ns, "GcAchievementData", nullptr)
        .Field("m_Identifier", &GcAchievementData::m_Identifier)
        .Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted)
        .Field("m_Completed", &GcAchievementData::m_Completed)
        .Field("m_Hidden", &GcAchievementData::m_Hidden)
        .Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate)
        .Method<&GcAchievementData::ToAchievement>("ToAchievement");
    ScriptClassBuilder<GcScoreData>(image, ns, "GcScoreData", nullptr)
        .Field("m_Category", &GcScoreData::m_Category)
        .Field("m_ValueLow", &GcScoreData::m_ValueLow)
        .Field("m_ValueHigh", &GcScoreData::m_ValueHigh)
        .Field("m_Date", &GcScoreData::m_Date)
        .Field("m_FormattedValue", &GcScoreData::m_FormattedValue)
        .Field("m_PlayerID", &GcScoreData::m_PlayerID)
        .Field("m_Rank", &GcScoreData::m_Rank)
        .Method<&GcScoreData::ToScore>("ToScore");
    // The callback slots and arrays are registered as static fields and so belong to the class,
    // not to one platform object; a second GameCenterPlatform would share them. The member macro
    // at the end adds the remaining rows.
    ScriptClassBuilder<GameCenterPlatform>(image, ns, "GameCenterPlatform", ScriptGetCorlib().objectClass)
        .Interface(ScriptClassSlot<ISocialPlatform>::klass)
        .StaticField("s_AuthenticateCallback", &GameCenterPlatform::s_AuthenticateCallback, kPrivate)
        .StaticField("s_FriendsCallback", &GameCenterPlatform::s_FriendsCallback, kPrivate)
        .StaticField("s_ProgressCallback", &GameCenterPlatform::s_ProgressCallback, kPrivate)
        .StaticField("s_ScoreCallback", &GameCenterPlatform::s_ScoreCallback, kPrivate)
        .StaticField("s_ResetAchievements", &GameCenterPlatform::s_ResetAchievements, kPrivate)
        .StaticField("s_AchievementLoaderCallback", &GameCenterPlatform::s_AchievementLoaderCallback, kPrivate)
        .StaticField("s_ScoreLoaderCallback", &GameCenterPlatform::s_ScoreLoaderCallback, kPrivate)
        .StaticField("s_UsersCallback", &GameCenterPlatform::s_UsersCallback, kPrivate)
        .StaticField("s_friends", &GameCenterPlatform::s_friends, kPrivate)
        .StaticField("s_users", &GameCenterPlatform::s_users, kPrivate)
        .StaticField("m_LocalUser", &GameCenterPlatform::m_LocalUser, kPrivate)
        .Method<&GameCenterPlatform::Construct>(".ctor")
        .Method<&GameCenterPlatform::get_localUser>("get_localUser", kVirtual)
        .Method<&GameCenterPlatform::Authenticate>("Authenticate", kVirtual)
        .Method<&GameCenterPlatform::LoadFriends>("LoadFriends", kVirtual)
        .Method<&GameCenterPlatform::ReportProgress>("ReportProgress")
        .Method<&GameCenterPlatform::LoadAchievements>("LoadAchievements")
        .Method<&GameCenterPlatform::ReportScore>("ReportScore", kVirtual)
        .Method<&GameCenterPlatform::LoadScores>("LoadScores")
        .Method<&GameCenterPlatform::LoadUsers>("LoadUsers")
        .Method<&GameCenterPlatform::ResetAllAchievements>("ResetAllAchievements")
        .Method<&GameCenterPlatform::ShowAchievementsUI>("ShowAchievementsUI", kVirtual)
        .Method<&GameCenterPlatform::ShowLeaderboardUI>("ShowLeaderboardUI", kVirtual)
        .Method<&GameCenterPlatform::ShowSpecificLeaderboardUI>("ShowLeaderboardUI")
        .Method<&GameCenterPlatform::ShowDefaultAchievementCompletionBanner>("ShowDefaultAchievementCompletionBanner")
        .Method<&GameCenterPlatform::CreateAchievement>("CreateAchievement")
        .Method<&GameCenterPlatform::AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper", kStaticPrivate)
        .Method<&GameCenterPlatform::ClearFriends>("ClearFriends", kStaticPrivate)
        .Method<&GameCenterPlatform::ClearUsers>("ClearUsers", kStaticPrivate)
        .Method<&GameCenterPlatform::SetFriendImage>("SetFriendImage", kStaticPrivate)
        .Method<&GameCenterPlatform::SetUserImage>("SetUserImage", kStaticPrivate)
        .Method<&GameCenterPlatform::SafeClearArray>("SafeClearArray", kStaticPrivate)
        .Method<&GameCenterPlatform::SafeSetUserImage>("SafeSetUserImage", kStaticPrivate)
        .Method<&GameCenterPlatform::TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper", kStaticPrivate)
        .Method<&GameCenterPlatform::TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper", kStaticPrivate)
        .Method<&GameCenterPlatform::AchievementCallbackWrapper>("AchievementCallbackWrapper", kStaticPrivate)
        .Method<&GameCenterPlatform::ProgressCallbackWrapper>("ProgressCallbackWrapper", kStaticPrivate)
        .Method<&GameCenterPlatform::ScoreCallbackWrapper>("ScoreCallbackWrapper", kStaticPrivate)
        .Method<&GameCenterPlatform::ScoreLoaderCallbackWrapper>("ScoreLoaderCallbackWrapper", kStaticPrivate)
        .Method<&GameCenterPlatform::TriggerResetAchievementCallback>("TriggerResetAchievementCallback", kStaticPrivate)
            TEVLO_GAME_CENTER_PLATFORM_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Gives scripts short access to the active platform; it holds no state of its own.
    ScriptClassBuilder<Social>(image, "TevloEngine", "Social", ScriptGetCorlib().objectClass, kScriptClassPublic | kScriptClassSealed)
        .Method<&Social::get_Active>("get_Active")
        .Method<&Social::get_localUser>("get_localUser")
        .Method<&Social::ShowAchievementsUI>("ShowAchievementsUI")
        .Method<&Social::ShowLeaderboardUI>("ShowLeaderboardUI");
}
} // namespace TevloEngine::SocialPlatforms::GameCenter

namespace TevloEngine
{
using SocialPlatforms::GameCenter::GameCenterPlatform;
// The first use of Social creates the platform, since get_Instance does so when none exists.
SocialPlatforms::ISocialPlatform* Social::get_Active() { return SocialPlatforms::ActivePlatform::get_Instance(); }
// The cast relies on SelectSocialPlatform making a GameCenterPlatform. It allows a direct C++ call
// instead of a lookup through the script interface.
SocialPlatforms::ILocalUser* Social::get_localUser() { return static_cast<GameCenterPlatform*>(get_Active())->get_localUser(); }
void Social::ShowAchievementsUI() { static_cast<GameCenterPlatform*>(get_Active())->ShowAchievementsUI(); }
void Social::ShowLeaderboardUI() { static_cast<GameCenterPlatform*>(get_Active())->ShowLeaderboardUI(); }
} // namespace TevloEngine
