/*
 * Turns the plain records that the back end fills for players and achievement descriptions into
 * the objects scripts receive, and registers both kinds with the script runtime. ToUserProfile and
 * ToAchievementDescription allocate a new object and copy the fields over, changing integer flags
 * into bools. Player records go on through AddToArray into s_friends or s_users, which must have
 * been sized beforehand by ClearFriends or ClearUsers. Registration relies on
 * RegisterSocialScriptClasses having run, since it extends GameCenterPlatform.
 */
#include "ScriptApi/Services/SocialRecordScriptClasses.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

namespace TevloEngine::SocialPlatforms
{
namespace
{
// Null becomes empty text, which lets ToString join fields that the back end left unset.
std::string Utf8(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }

// Allocates only; the conversions below call ConstructWith straight afterwards to set the fields.
template<class T>
T* New()
{
    return static_cast<T*>(ScriptObjectNew(ScriptNullCheck(ScriptClassSlot<T>::klass)));
}
} // namespace

namespace Impl
{
// Strings and the image are stored as the references passed in, with no copy made. The image can
// be replaced later through SetImage, as SetAchievementDescriptionImage does.
void AchievementDescription::ConstructWith(ScriptString* id, ScriptString* title, Texture2D* image, ScriptString* achievedDescription,
    ScriptString* unachievedDescription, bool hidden, int32_t points)
{
    set_id(id);
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

ScriptString* AchievementDescription::ToString()
{
    // Fields are joined in a fixed order whether set or not: id "a", title "T", texts "yes" and
    // "no", 10 points and not hidden give "a - T - yes - no - 10 - False".
    const std::string text = Utf8(m_Id) + " - " + Utf8(m_Title) + " - " + Utf8(m_AchievedDescription) + " - " +
        Utf8(m_UnachievedDescription) + " - " + std::to_string(m_Points) + " - " + (m_Hidden ? "True" : "False");
    return ScriptStringNew(text.c_str());
}
} // namespace Impl

namespace GameCenter
{
// The record has no field for presence, so each converted profile starts as Offline.
Impl::UserProfile* GcUserProfileData::ToUserProfile()
{
    auto* profile = New<Impl::UserProfile>();
    // Only the value 1 counts as a friend; 0, 2 or -1 all give false. The hidden flag of a
    // description is read differently, as any value but 0.
    profile->ConstructWith(userName, userID, isFriend == 1, UserState::Offline, image);
    return profile;
}

// Takes the address of the array variable, so a null address and a variable that holds null are
// both treated as an array with no valid number.
void GcUserProfileData::AddToArray(ScriptArrayOf<Impl::UserProfile*>** array, int32_t number)
{
    ScriptArray* target = array != nullptr ? reinterpret_cast<ScriptArray*>(*array) : nullptr;
    // The sign is tested before the cast, because -1 as uintptr_t is a huge number. With length 5,
    // numbers 0 to 4 pass and 5 is logged.
    if (target == nullptr || number < 0 || uintptr_t(number) >= ScriptArrayLength(target))
    {
        LogMessage("Index number out of bounds when setting user data", 0, "", __LINE__, kLogModeScriptingLog, 0, 0);
        return;
    }
    // The profile is made only after the check, so a rejected number allocates nothing.
    Impl::UserProfile* profile = ToUserProfile();
    ScriptArraySetReference(target, uintptr_t(number), profile);
}

// The array has to be sized first by ClearFriends, and for SetUser by ClearUsers, as neither call
// grows it. The image can follow through SetFriendImage or SetUserImage, which need the profile
// stored here.
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number) { data.AddToArray(&s_friends, number); }
void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number) { data.AddToArray(&s_users, number); }

Impl::AchievementDescription* GcAchievementDescriptionData::ToAchievementDescription()
{
    auto* description = New<Impl::AchievementDescription>();
    // Any value of m_Hidden other than 0 hides the achievement.
    description->ConstructWith(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden != 0, m_Points);
    return description;
}

// Interfaces, classes and records are registered before the platform's methods that take them as
// arguments.
void RegisterSocialRecordScriptClasses(ScriptImage* image)
{
    constexpr uint32_t kPrivate = kScriptFieldPrivate;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
    // Registered first because the AchievementDescription builder reads this interface's class
    // slot. It declares no methods, so scripts need the concrete class to read a description.
    ScriptClassBuilder<IAchievementDescription>(image, "TevloEngine.SocialPlatforms", "IAchievementDescription", nullptr, kInterface);
    using Impl::AchievementDescription;
    ScriptClassBuilder<AchievementDescription>(image, "TevloEngine.SocialPlatforms.Impl", "AchievementDescription",
        ScriptGetCorlib().objectClass)
        .Interface(ScriptClassSlot<IAchievementDescription>::klass)
        .Field("m_Title", &AchievementDescription::m_Title, kPrivate)
        .Field("m_Image", &AchievementDescription::m_Image, kPrivate)
        .Field("m_AchievedDescription", &AchievementDescription::m_AchievedDescription, kPrivate)
        .Field("m_UnachievedDescription", &AchievementDescription::m_UnachievedDescription, kPrivate)
        .Field("m_Hidden", &AchievementDescription::m_Hidden, kPrivate)
        .Field("m_Points", &AchievementDescription::m_Points, kPrivate)
        .Field("<id>k__BackingField", &AchievementDescription::m_Id, kPrivate)
        .FieldRecord(CompilerGeneratedRecord())
        .Method<&AchievementDescription::ConstructWith>(".ctor")
        .Method<&AchievementDescription::get_id>("get_id", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&AchievementDescription::set_id>("set_id", kVirtual)
        .MethodRecord(CompilerGeneratedRecord())
        .Method<&AchievementDescription::get_title>("get_title")
        .Method<&AchievementDescription::get_image>("get_image")
        .Method<&AchievementDescription::get_achievedDescription>("get_achievedDescription")
        .Method<&AchievementDescription::get_unachievedDescription>("get_unachievedDescription")
        .Method<&AchievementDescription::get_hidden>("get_hidden")
        .Method<&AchievementDescription::get_points>("get_points")
        .Method<&AchievementDescription::SetImage>("SetImage")
        .Method<&AchievementDescription::ToString>("ToString", kVirtual);
    const char* ns = "TevloEngine.SocialPlatforms.GameCenter";
    // The field rows follow the struct, whose order is the one the back end writes; a change to
    // one has to be made in the other.
    ScriptClassBuilder<GcUserProfileData>(image, ns, "GcUserProfileData", nullptr)
        .Field("userName", &GcUserProfileData::userName)
        .Field("userID", &GcUserProfileData::userID)
        .Field("isFriend", &GcUserProfileData::isFriend)
        .Field("image", &GcUserProfileData::image)
        .Method<&GcUserProfileData::ToUserProfile>("ToUserProfile")
        .Method<&GcUserProfileData::AddToArray>("AddToArray");
    ScriptClassBuilder<GcAchievementDescriptionData>(image, ns, "GcAchievementDescriptionData", nullptr)
        .Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier)
        .Field("m_Title", &GcAchievementDescriptionData::m_Title)
        .Field("m_Image", &GcAchievementDescriptionData::m_Image)
        .Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription)
        .Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription)
        .Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden)
        .Field("m_Points", &GcAchievementDescriptionData::m_Points)
        .Method<&GcAchievementDescriptionData::ToAchievementDescription>("ToAchievementDescription");
    // The platform's answers that carry a profile record.
    constexpr uint32_t kStaticPrivate = kScriptMethodPrivate | kScriptMethodStatic;
    // Adds to the class made by RegisterSocialScriptClasses. These two methods take a
    // GcUserProfileData, so they are registered here, after that record, and not with the rest of
    // the platform.
    ScriptClassBuilder<GameCenterPlatform>(ScriptNullCheck(ScriptClassSlot<GameCenterPlatform>::klass))
        .Method<&GameCenterPlatform::SetFriends>("SetFriends", kStaticPrivate)
        .Method<&GameCenterPlatform::SetUser>("SetUser", kStaticPrivate);
}
} // namespace GameCenter
} // namespace TevloEngine::SocialPlatforms
