#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptImage;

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
};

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
};

void RegisterSocialScriptClasses(ScriptImage* image);
} // namespace TevloEngine::SocialPlatforms::GameCenter
