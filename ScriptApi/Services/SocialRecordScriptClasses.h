#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Services/SocialScriptClasses.h"

struct ScriptImage;

// The profile and achievement-description records of the social platform:
// what the back end fills for a player or a description, and the generic
// records scripts receive.
namespace TevloEngine::SocialPlatforms
{
struct IAchievementDescription : ScriptObject
{
};
} // namespace TevloEngine::SocialPlatforms

namespace TevloEngine::SocialPlatforms::Impl
{
struct AchievementDescription : ScriptObject
{
    ScriptString* m_Title;
    Texture2D* m_Image;
    ScriptString* m_AchievedDescription;
    ScriptString* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    ScriptString* m_Id;

    void ConstructWith(ScriptString* id, ScriptString* title, Texture2D* image, ScriptString* achievedDescription,
        ScriptString* unachievedDescription, bool hidden, int32_t points);
    ScriptString* get_id() { return m_Id; }
    void set_id(ScriptString* id) { m_Id = id; }
    ScriptString* get_title() { return m_Title; }
    Texture2D* get_image() { return m_Image; }
    ScriptString* get_achievedDescription() { return m_AchievedDescription; }
    ScriptString* get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    void SetImage(Texture2D* image) { m_Image = image; }
    ScriptString* ToString();
};
} // namespace TevloEngine::SocialPlatforms::Impl

// In the field order the back end writes them.
namespace TevloEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    ScriptString* userName;
    ScriptString* userID;
    int32_t isFriend;
    Texture2D* image;

    Impl::UserProfile* ToUserProfile();
    // Stores the profile at `number`; a number outside the array is logged
    // and stores nothing.
    void AddToArray(ScriptArrayOf<Impl::UserProfile*>** array, int32_t number);
};

struct GcAchievementDescriptionData
{
    ScriptString* m_Identifier;
    ScriptString* m_Title;
    Texture2D* m_Image;
    ScriptString* m_AchievedDescription;
    ScriptString* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;

    Impl::AchievementDescription* ToAchievementDescription();
};

// After RegisterSocialScriptClasses: the records build on its classes.
void RegisterSocialRecordScriptClasses(ScriptImage* image);
} // namespace TevloEngine::SocialPlatforms::GameCenter
