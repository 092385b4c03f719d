/*
 * Links the Game Center back end with the script classes in both directions. Outgoing requests are
 * internal calls expanded from the platform's member list at the end, with small helpers ahead of
 * them for text, user loading and the player's photo. Incoming results reach
 * DeliverGameCenterResultToScripts once InstallSocialResultDelivery has set it as the sink; it
 * converts the payload to a script argument and invokes the static method that the result names.
 * The state kept here is the instance ID of the placeholder photo.
 */
#include "ScriptApi/Services/SocialBindings.h"
#include <cstring>
#include "Platform/Host/GameCenterBackend.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/Services/SocialScriptClasses.h"

namespace
{
namespace GC = TevloEngine::SocialPlatforms::GameCenter;
// Shared by the lookups of GcScoreData, GcAchievementData and GameCenterPlatform, so it must match
// the namespace they are registered under.
const char kNamespace[] = "TevloEngine.SocialPlatforms.GameCenter";

// A null script string becomes empty text, so callers need no check of their own.
std::string SocialText(ScriptingStringPtr s) { return s != nullptr ? ScriptingStringArgToCpp(s) : std::string(); }

// The length is passed along, so text containing a zero character is not cut short.
ScriptingStringPtr SocialString(const std::string& text) { return ScriptingStringNewWithLength(text.data(), int(text.size())); }

GameCenterBackend& SocialBackend() { return GameCenterBackend::Get(); }

// The local player's photo: the local back end has none, so a signed-in
// player shows a blank placeholder made once; before sign-in each request
// gets a new one.
constexpr int kUserImageSize = 76;
// An ID is kept instead of a pointer because the texture can be destroyed elsewhere. The lookup
// then finds nothing and a new image is made. 0 means there is none.
int g_UserImageID = 0;

// Returns null if the texture can't be created or sized.
Texture2D* NewPlaceholderImage()
{
    auto* image = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (image == nullptr)
        return nullptr;
    image->Reset();
    // Size and format must be set before AwakeFromLoad. If this fails, the half-made object is
    // destroyed so that it doesn't linger without an owner.
    if (!image->InitTexture(kUserImageSize, kUserImageSize, kTexFormatARGB32, 0, 1, 0))
    {
        Object::DestroyImmediate(image);
        return nullptr;
    }
    image->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return image;
}

// The four result methods that take a bool; the others take an int32.
bool TakesBoolean(const char* method)
{
    // Names are compared as text, since the result's pointer need not be this literal. A bool
    // method missing from the list would be handed the address of an int32.
    static const char* const kBooleanMethods[] = {"ProgressCallbackWrapper", "ScoreCallbackWrapper", "LeaderboardCallbackWrapper",
        "TriggerResetAchievementCallback"};
    for (const char* name : kBooleanMethods)
        if (std::strcmp(name, method) == 0)
            return true;
    return false;
}

// Seconds since 1970 as the records keep them: 32 bits, cut toward zero.
int32_t RecordDate(int64_t seconds)
{
    // The range is checked before the cast: 2147483648 becomes 2147483647, where a bare cast would
    // turn it into a negative number and a date before 1970.
    if (seconds > INT32_MAX)
        return INT32_MAX;
    if (seconds < INT32_MIN)
        return INT32_MIN;
    return int32_t(seconds);
}

ScriptingObjectPtr SocialUserImage()
{
    if (SocialBackend().IsAuthenticated())
        if (auto* cached = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(g_UserImageID)))
            return ObjectToScriptingObject(cached);
    Texture2D* image = NewPlaceholderImage();
    // A failed attempt stores 0, so the next request tries again.
    g_UserImageID = image != nullptr ? image->GetInstanceID() : 0;
    return ObjectToScriptingObject(image);
}

void SocialLoadUsers(ScriptingArrayPtr userIds)
{
    std::vector<std::string> identifiers;
    // A null array still reaches the back end, as an empty list. A null entry is kept as an empty
    // identifier, so the others hold their positions.
    const int count = userIds != nullptr ? ScriptingArrayGetLength(userIds) : 0;
    for (int i = 0; i < count; ++i)
        identifiers.push_back(SocialText(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetPointerElement(userIds, i))));
    SocialBackend().LoadUsers(identifiers);
}
} // namespace

// Elements are structs stored inside the array and filled in place. The C++ size of GcScoreData
// sets the stride, so it must agree with the registered class. No scores give an empty array, not
// null.
ScriptingArrayPtr MakeScoreDataArray(const std::vector<LeaderboardScore>& scores)
{
    ScriptingClassPtr klass = GetEngineScriptingClassInNamespace("GcScoreData", kNamespace, true);
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(GC::GcScoreData)), int(scores.size()));
    // The null test covers a failed allocation: the loop is skipped and null is returned.
    for (size_t i = 0; i < scores.size() && array != nullptr; ++i)
    {
        const LeaderboardScore& score = scores[i];
        auto* element = static_cast<GC::GcScoreData*>(ScriptingArrayGetElementAddress(array, int(i), int(sizeof(GC::GcScoreData))));
        element->m_Category = SocialString(score.category);
        // The 64-bit score travels as two 32-bit halves: 4294967301 gives low 5 and high 1, and -1
        // gives -1 in both. The low half can look negative, so it must be read as unsigned when
        // the halves are joined.
        element->m_ValueLow = int32_t(uint32_t(uint64_t(score.value) & 0xffffffffu));
        element->m_ValueHigh = int32_t(uint32_t(uint64_t(score.value) >> 32));
        element->m_Date = RecordDate(score.date);
        element->m_FormattedValue = SocialString(score.formattedValue);
        element->m_PlayerID = SocialString(score.playerID);
        element->m_Rank = score.rank;
    }
    return array;
}

// Works like MakeScoreDataArray, with the same tie between the C++ struct and the registered
// class.
ScriptingArrayPtr MakeAchievementDataArray(const std::vector<LeaderboardAchievement>& achievements)
{
    ScriptingClassPtr klass = GetEngineScriptingClassInNamespace("GcAchievementData", kNamespace, true);
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(GC::GcAchievementData)), int(achievements.size()));
    for (size_t i = 0; i < achievements.size() && array != nullptr; ++i)
    {
        const LeaderboardAchievement& achievement = achievements[i];
        auto* element =
            static_cast<GC::GcAchievementData*>(ScriptingArrayGetElementAddress(array, int(i), int(sizeof(GC::GcAchievementData))));
        element->m_Identifier = SocialString(achievement.identifier);
        element->m_PercentCompleted = achievement.percentComplete;
        element->m_Completed = achievement.completed ? 1 : 0;
        element->m_Hidden = achievement.hidden ? 1 : 0;
        element->m_LastReportedDate = RecordDate(achievement.lastReportedDate);
    }
    return array;
}

void DeliverGameCenterResultToScripts(const GameCenterResult& result)
{
    if (result.method == nullptr)
        return;
    ScriptingClassPtr platform = GetEngineScriptingClassInNamespace("GameCenterPlatform", kNamespace, true);
    if (platform == nullptr)
        return;
    // A payload counts as an argument even when its list is empty, so a result with no scores
    // still calls the one-parameter method.
    const bool hasArgument = result.payload != GameCenterResult::kPayloadNone || result.argument != GameCenterResult::kNoArgument;
    // The parameter count is part of the lookup, so a method of the right name but the wrong count
    // is not found and the result is dropped.
    ScriptingMethodPtr method = ScriptingClassFindMethod(platform, result.method, hasArgument ? 1 : 0, 0);
    if (method == nullptr)
        return;
    // Both forms are prepared because arguments may hold the address of either, and they must live
    // until the invoke returns. For a bool only 1 is true; 2 would be false.
    int32_t integer = result.argument;
    bool boolean = result.argument == 1;
    void* arguments[1] = {nullptr};
    // Arrays are passed as the reference itself, while a bool or an int32 is passed by address.
    if (result.payload == GameCenterResult::kPayloadScores)
        arguments[0] = MakeScoreDataArray(result.scores);
    else if (result.payload == GameCenterResult::kPayloadAchievements)
        arguments[0] = MakeAchievementDataArray(result.achievements);
    else if (hasArgument)
        arguments[0] = TakesBoolean(result.method) ? static_cast<void*>(&boolean) : static_cast<void*>(&integer);
    // Collecting the exception here lets it be logged instead of passing into the back end that
    // delivered the result. The instance is null because the method is static.
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(method, nullptr, hasArgument ? arguments : nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

void InstallSocialResultDelivery() { GameCenterBackend::Get().SetResultSink(&DeliverGameCenterResultToScripts); }

namespace TevloEngine::SocialPlatforms::GameCenter
{
// Both lines expand the same list, so a call added there gets its definition and its place in the
// group together.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GAME_CENTER_PLATFORM_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetSocialBindings, TEVLO_GAME_CENTER_PLATFORM_MEMBERS)
} // namespace TevloEngine::SocialPlatforms::GameCenter
