/*
 * Runs leaderboard queries and achievement-description loads for scripts, and registers the
 * classes involved with the script runtime. LoadScores wraps the script's Leaderboard in a
 * GcLeaderboard request, keeps it in m_GcBoards and starts the native query; the request's setters
 * then write results into that Leaderboard, and LeaderboardCallbackWrapper tells the script.
 * Descriptions go through one shared array, s_adCache, which is sized first, filled by index,
 * given images and then handed to the stored callback. The two kinds of load have one static
 * callback slot each, so a second call replaces the first call's callback. Registration adds these
 * members to GameCenterPlatform, whose class must already exist.
 */
#include "ScriptApi/Services/SocialLeaderboardScriptClasses.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include <algorithm>
#include <string>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/Services/SocialBindings.h"

namespace TevloEngine::SocialPlatforms
{
namespace
{
// Only allocates: callers follow with Construct or ConstructWithValue to give the fields their
// values. Registration fills the class slot, so it has to run before the first use.
template<class T>
T* NewBoardObject()
{
    return static_cast<T*>(ScriptObjectNew(ScriptNullCheck(ScriptClassSlot<T>::klass)));
}

// The element class is passed separately because it can differ from E: score arrays are typed
// IScore* in C++ but created with the Score class. A negative length is raised to 0, so -3 gives
// an empty array.
template<class E>
ScriptArrayOf<E>* NewBoardArray(ScriptClass* elementClass, int32_t length)
{
    return static_cast<ScriptArrayOf<E>*>(ScriptArrayNew(ScriptNullCheck(elementClass), intptr_t(std::max(length, 0))));
}

// Null reads as empty text, so ToString can still print a board whose id or title a script set to
// null.
std::string BoardText(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }

const char* UserScopeName(UserScope scope) { return scope == UserScope::FriendsOnly ? "FriendsOnly" : "Global"; }

// The default branch serves AllTime and also any number outside the enum, so the result is never
// null.
const char* TimeScopeName(TimeScope scope)
{
    switch (scope)
    {
    case TimeScope::Today:
        return "Today";
    case TimeScope::Week:
        return "Week";
    default:
        return "AllTime";
    }
}

} // namespace

namespace Impl
{
// Gives the fields starting values so a new board can be printed or queried before a script
// changes it. The empty user filter matters to LoadScores, which then takes the query by range
// instead of the one by players.
void Leaderboard::Construct()
{
    set_id(ScriptStringNew("Invalid"));
    set_range(Range{1, 10});
    set_userScope(UserScope::Global);
    set_timeScope(TimeScope::AllTime);
    m_Loading = false;
    // The local score starts as a real object with value 0, so a script reading it before any
    // results arrive does not get null.
    auto* score = NewBoardObject<Score>();
    score->ConstructWithValue(ScriptStringNew("Invalid"), 0);
    m_LocalUserScore = reinterpret_cast<IScore*>(score);
    m_MaxRange = 0;
    m_Scores = NewBoardArray<IScore*>(ScriptClassSlot<Score>::klass, 0);
    m_Title = ScriptStringNew("Invalid");
    m_UserIDs = NewBoardArray<ScriptString*>(ScriptGetCorlib().stringClass, 0);
}

ScriptString* Leaderboard::ToString()
{
    // The range prints as start and count, not start and end: places 11 to 20 are from 11, count
    // 10, and appear as [11,10]. Scores and UserFilter print how many entries the arrays hold, not
    // the entries.
    const std::string text = "ID: '" + BoardText(m_Id) + "' Title: '" + BoardText(m_Title) + "' Loading: '" +
        (m_Loading ? "True" : "False") + "' Range: [" + std::to_string(m_Range.from) + "," + std::to_string(m_Range.count) +
        "] MaxRange: '" + std::to_string(m_MaxRange) + "' Scores: '" + std::to_string(ScriptArrayLength(m_Scores)) +
        "' UserScope: '" + UserScopeName(m_UserScope) + "' TimeScope: '" + TimeScopeName(m_TimeScope) + "' UserFilter: '" +
        std::to_string(ScriptArrayLength(m_UserIDs));
    return ScriptStringNew(text.c_str());
}
} // namespace Impl

namespace GameCenter
{
namespace
{
using Leaderboards = GameCenterLeaderboards;

// A value argument is passed by the address of the local copy, which lives only until this
// function returns. A reference argument, as in AnswerDescriptions, is passed as the object
// pointer itself.
void AnswerBool(BoolCallback* callback, bool value)
{
    void* args[] = {&value};
    ScriptDelegateInvoke(callback, args);
}

void AnswerDescriptions(AchievementDescriptionsCallback* callback, ScriptArray* descriptions)
{
    void* args[] = {descriptions};
    ScriptDelegateInvoke(callback, args);
}

// A cast: null passes as null, another board type raises.
Impl::Leaderboard* AsLeaderboard(ILeaderboard* board)
{
    if (board == nullptr)
        return nullptr;
    // A script can write its own ILeaderboard, so the class is checked at run time; only then does
    // the cast to the C++ layout hold.
    return static_cast<Impl::Leaderboard*>(ScriptCastChecked(board, ScriptClassSlot<Impl::Leaderboard>::klass));
}

// Requests are kept for the program's life, oldest first.
void KeepRequest(GcLeaderboard* request)
{
    // Bound to the static itself, so the list created on the first request is stored there and
    // found by later calls and by GetLoading.
    auto*& list = Leaderboards::m_GcBoards;
    ScriptClass* element = ScriptClassSlot<GcLeaderboard>::klass;
    if (list == nullptr)
        list = static_cast<ScriptListOf<GcLeaderboard*>*>(ScriptCollectionNew(ScriptGetGenericListClass(element)));
    if (list == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the leaderboard requests could not be kept");
    // Capacity grows from 0 to 4 and then doubles: the fifth request finds size 4 equal to
    // capacity 4, so four entries move into an array of eight.
    const uintptr_t capacity = list->_items != nullptr ? ScriptArrayLength(list->_items) : 0;
    if (uintptr_t(list->_size) >= capacity)
    {
        ScriptArray* grown = ScriptArrayNew(element, intptr_t(std::max<uintptr_t>(4, capacity * 2)));
        if (grown == nullptr)
            ScriptRaiseCorlib("System", "OutOfMemoryException", "the leaderboard requests could not be kept");
        // The old entries are copied before _items is switched, because Items() still has to
        // return the old array here.
        for (int32_t i = 0; i < list->_size; ++i)
            ScriptArraySetReference(grown, uintptr_t(i), list->Items()->Data()[i]);
        list->_items = grown;
    }
    // The old _size is the index of the new entry, so the slot is filled before _size is raised to
    // cover it.
    ScriptArraySetReference(list->_items, uintptr_t(list->_size), request);
    ++list->_size;
    // List enumerators compare this counter to notice a change, so a direct edit of the fields has
    // to raise it as Add would.
    ++list->_version;
}
} // namespace

// Replaces the board's whole score array with freshly converted Score objects; nothing is merged
// with earlier results. A request without a board drops the results before looking at them.
void GcLeaderboard::SetScores(ScriptArrayOf<GcScoreData>* scoreDatas)
{
    if (m_GenericLeaderboard == nullptr)
        return;
    const uintptr_t count = ScriptArrayLength(ScriptNullCheck(scoreDatas));
    // Script array lengths are passed as int32_t here, so the count is capped at INT32_MAX. The
    // loop below runs to the length of the new array, not of the input, and so respects that cap.
    auto* scores = NewBoardArray<IScore*>(ScriptClassSlot<Impl::Score>::klass, int32_t(std::min<uintptr_t>(count, INT32_MAX)));
    for (uintptr_t i = 0; i < ScriptArrayLength(scores); ++i)
        ScriptArraySetReference(scores, i, scoreDatas->Data()[i].ToScore());
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(reinterpret_cast<IScore*>(scoreData.ToScore()));
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(ScriptString* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

// Checks sign-in, records the callback, makes and keeps a request, then starts one of two native
// queries. The true or false answer arrives later through LeaderboardCallbackWrapper, except
// without sign-in, when false is answered before this returns.
void GameCenterLeaderboards::LoadScores(GameCenterPlatform* self, ILeaderboard* board, BoolCallback* callback)
{
    if (!self->VerifyAuthentication())
        return AnswerBool(ScriptNullCheck(callback), false);
    // Stored before the query starts, so an answer arriving during the start call would already
    // find it.
    s_LeaderboardCallback = callback;
    Impl::Leaderboard* generic = AsLeaderboard(board);
    auto* request = NewBoardObject<GcLeaderboard>();
    request->Construct(generic);
    KeepRequest(request);
    ScriptArrayOf<ScriptString*>* filter = ScriptNullCheck(generic)->GetUserFilter();
    // With a player filter the board's range and user scope are not used: the call passes only id,
    // time scope and players, and the native query is started with from 1, count 10 and player
    // scope 0. A board set to {11, 10} with two players is therefore still asked from place 1.
    if (filter != nullptr && ScriptArrayLength(filter) > 0)
        request->Internal_LoadScoresWithUsers(generic->get_id(), int32_t(generic->get_timeScope()), filter);
    else
        request->Internal_LoadScores(generic->get_id(), generic->get_range().from, generic->get_range().count,
            int32_t(generic->get_userScope()), int32_t(generic->get_timeScope()));
}

// Finds the request made for this board and asks its native query. A board that was never loaded
// reports false. VerifyAuthentication logs a message when nobody is signed in, so polling before
// sign-in logs on every call.
bool GameCenterLeaderboards::GetLoading(GameCenterPlatform* self, ILeaderboard* board)
{
    if (!self->VerifyAuthentication() || m_GcBoards == nullptr)
        return false;
    for (int32_t i = 0; i < m_GcBoards->_size; ++i)
    {
        GcLeaderboard* request = m_GcBoards->Items()->Data()[i];
        // Contains compares object pointers, so a different board with the same id does not match.
        if (request != nullptr && request->Contains(AsLeaderboard(board)))
            return request->Loading();
    }
    return false;
}

ILeaderboard* GameCenterLeaderboards::CreateLeaderboard(GameCenterPlatform*)
{
    auto* board = NewBoardObject<Impl::Leaderboard>();
    board->Construct();
    // ILeaderboard and Leaderboard both derive from ScriptObject but not from each other in C++.
    // The interface link exists only in the script class, hence a reinterpret_cast, which leaves
    // the address unchanged.
    return reinterpret_cast<ILeaderboard*>(board);
}

// Without sign-in the script gets an empty array at once, not null, so it can loop over the answer
// either way. Otherwise the answer comes later through TriggerAchievementDescriptionCallback.
void GameCenterLeaderboards::LoadAchievementDescriptions(GameCenterPlatform* self, AchievementDescriptionsCallback* callback)
{
    if (!self->VerifyAuthentication())
        return AnswerDescriptions(
            ScriptNullCheck(callback), NewBoardArray<Impl::AchievementDescription*>(ScriptClassSlot<Impl::AchievementDescription>::klass, 0));
    s_AchievementDescriptionLoaderCallback = callback;
    GameCenterPlatform::Internal_LoadAchievementDescriptions();
}

// The slot is not emptied after the call, so it holds the last callback until LoadScores stores
// another.
void GameCenterLeaderboards::LeaderboardCallbackWrapper(bool success)
{
    if (s_LeaderboardCallback != nullptr)
        AnswerBool(s_LeaderboardCallback, success);
}

// Prepares s_adCache before descriptions are stored by index. An array that already has the right
// length is kept along with its old entries, which stay until they are overwritten; any other
// length gives a new array. A negative size counts as 0.
void GameCenterLeaderboards::ClearAchievementDescriptions(int32_t size)
{
    if (s_adCache != nullptr && ScriptArrayLength(s_adCache) == uintptr_t(std::max(size, 0)))
        return;
    s_adCache = NewBoardArray<Impl::AchievementDescription*>(ScriptClassSlot<Impl::AchievementDescription>::klass, size);
}

// Needs ClearAchievementDescriptions to have made the array first. A number outside it raises:
// with length 3, numbers 0 to 2 are accepted and 3 is not.
void GameCenterLeaderboards::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    if (number < 0 || uintptr_t(number) >= ScriptArrayLength(ScriptNullCheck(s_adCache)))
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    ScriptArraySetReference(s_adCache, uintptr_t(number), data.ToAchievementDescription());
}

// Unlike SetAchievementDescription, a missing array or a bad number is only logged here and the
// image is dropped.
void GameCenterLeaderboards::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    if (s_adCache == nullptr || number < 0 || uintptr_t(number) >= ScriptArrayLength(s_adCache))
    {
        Debug::Log(ScriptStringNew("Achievement description number out of bounds when setting image"));
        return;
    }
    // The description has to be stored before its image, since a slot of a new array is null until
    // SetAchievementDescription fills it.
    ScriptNullCheck(s_adCache->Data()[number])->SetImage(texture);
}

// Ends the load. A missing array means no answer at all, while an empty one is logged and still
// delivered.
void GameCenterLeaderboards::TriggerAchievementDescriptionCallback()
{
    if (s_AchievementDescriptionLoaderCallback == nullptr || s_adCache == nullptr)
        return;
    if (ScriptArrayLength(s_adCache) == 0)
        Debug::Log(ScriptStringNew("No achivevement descriptions returned"));
    // The script receives the cache array itself, not a copy. A later load of the same length
    // writes into the array the script may still hold.
    AnswerDescriptions(s_AchievementDescriptionLoaderCallback, s_adCache);
}

// The order of the builders matters: an interface has to be registered before the class that names
// its slot.
void RegisterSocialLeaderboardScriptClasses(ScriptImage* image)
{
    using Impl::Leaderboard;
    constexpr uint32_t kPrivate = kScriptFieldPrivate;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kStaticPrivate = kScriptMethodPrivate | kScriptMethodStatic;
    constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
    ScriptClass* object = ScriptGetCorlib().objectClass;
    // These four getters are the ones Leaderboard registers under the same names with kVirtual; a
    // rename has to be made in both places.
    ScriptClassBuilder<ILeaderboard>(image, "TevloEngine.SocialPlatforms", "ILeaderboard", nullptr, kInterface)
        .AbstractMethod<ScriptString*>("get_id")
        .AbstractMethod<UserScope>("get_userScope")
        .AbstractMethod<Range>("get_range")
        .AbstractMethod<TimeScope>("get_timeScope");
    ScriptClassBuilder<Leaderboard>(image, "TevloEngine.SocialPlatforms.Impl", "Leaderboard", object)
        .Interface(ScriptClassSlot<ILeaderboard>::klass)
        .Field("m_Loading", &Leaderboard::m_Loading, kPrivate)
        .Field("m_LocalUserScore", &Leaderboard::m_LocalUserScore, kPrivate)
        .Field("m_MaxRange", &Leaderboard::m_MaxRange, kPrivate)
        .Field("m_Scores", &Leaderboard::m_Scores, kPrivate)
        .Field("m_Title", &Leaderboard::m_Title, kPrivate)
        .Field("m_UserIDs", &Leaderboard::m_UserIDs, kPrivate)
        .Field("<id>k__BackingField", &Leaderboard::m_Id, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Field("<userScope>k__BackingField", &Leaderboard::m_UserScope, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Field("<range>k__BackingField", &Leaderboard::m_Range, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Field("<timeScope>k__BackingField", &Leaderboard::m_TimeScope, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::Construct>(".ctor")
        .Method<&Leaderboard::get_id>("get_id", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::set_id>("set_id", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::get_userScope>("get_userScope", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::set_userScope>("set_userScope", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::get_range>("get_range", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::set_range>("set_range", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::get_timeScope>("get_timeScope", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::set_timeScope>("set_timeScope", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&Leaderboard::get_loading>("get_loading")
        .Method<&Leaderboard::get_localUserScore>("get_localUserScore")
        .Method<&Leaderboard::get_maxRange>("get_maxRange")
        .Method<&Leaderboard::get_scores>("get_scores")
        .Method<&Leaderboard::get_title>("get_title")
        .Method<&Leaderboard::SetLocalUserScore>("SetLocalUserScore")
        .Method<&Leaderboard::SetMaxRange>("SetMaxRange")
        .Method<&Leaderboard::SetScores>("SetScores")
        .Method<&Leaderboard::SetTitle>("SetTitle")
        .Method<&Leaderboard::SetUserFilter>("SetUserFilter")
        .Method<&Leaderboard::GetUserFilter>("GetUserFilter")
        .Method<&Leaderboard::ToString>("ToString", kVirtual);
    const char* ns = "TevloEngine.SocialPlatforms.GameCenter";
    // The member macro supplies the remaining rows, and the same list also declares the entry
    // points in the header, so a new member is added there and not here.
    ScriptClassBuilder<GcLeaderboard>(image, ns, "GcLeaderboard", object)
        .Field("m_InternalLeaderboard", &GcLeaderboard::m_InternalLeaderboard, kPrivate)
        .Field("m_GenericLeaderboard", &GcLeaderboard::m_GenericLeaderboard, kPrivate)
        .Method<&GcLeaderboard::Construct>(".ctor") TEVLO_GC_LEADERBOARD_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Reopens the class that RegisterSocialScriptClasses created instead of making a new one.
    // SelfMethod is used for functions that take the platform as an explicit first argument, and
    // Method with kStaticPrivate for those that take none.
    ScriptClassBuilder<GameCenterPlatform>(ScriptNullCheck(ScriptClassSlot<GameCenterPlatform>::klass))
        .StaticField("s_LeaderboardCallback", &Leaderboards::s_LeaderboardCallback, kPrivate)
        .StaticField("s_AchievementDescriptionLoaderCallback", &Leaderboards::s_AchievementDescriptionLoaderCallback, kPrivate)
        .StaticField("s_adCache", &Leaderboards::s_adCache, kPrivate)
        .StaticField("m_GcBoards", &Leaderboards::m_GcBoards, kPrivate)
        .SelfMethod<&Leaderboards::LoadScores>("LoadScores")
        .SelfMethod<&Leaderboards::GetLoading>("GetLoading")
        .SelfMethod<&Leaderboards::CreateLeaderboard>("CreateLeaderboard")
        .SelfMethod<&Leaderboards::LoadAchievementDescriptions>("LoadAchievementDescriptions")
        .Method<&Leaderboards::LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper", kStaticPrivate)
        .Method<&Leaderboards::ClearAchievementDescriptions>("ClearAchievementDescriptions", kStaticPrivate)
        .Method<&Leaderboards::SetAchievementDescription>("SetAchievementDescription", kStaticPrivate)
        .Method<&Leaderboards::SetAchievementDescriptionImage>("SetAchievementDescriptionImage", kStaticPrivate)
        .Method<&Leaderboards::TriggerAchievementDescriptionCallback>("TriggerAchievementDescriptionCallback", kStaticPrivate);
}
} // namespace GameCenter
} // namespace TevloEngine::SocialPlatforms
