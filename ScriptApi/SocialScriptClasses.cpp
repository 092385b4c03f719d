/*
 * Describes the two record structs to the script runtime, tying each field's script name to its
 * native member, so that both sides agree on the records the back end fills.
 */
#include "ScriptApi/SocialScriptClasses.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace TevloEngine::SocialPlatforms::GameCenter
{
void RegisterSocialScriptClasses(ScriptImage* image)
{
    const char* ns = "TevloEngine.SocialPlatforms.GameCenter";
    // The parent class is null and the struct has no object base: such records are stored as plain
    // values inside arrays, not as objects of their own.
    ScriptClassBuilder<GcAchievementData>(image, ns, "GcAchievementData", nullptr)
        .Field("m_Identifier", &GcAchievementData::m_Identifier)
        .Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted)
        .Field("m_Completed", &GcAchievementData::m_Completed)
        .Field("m_Hidden", &GcAchievementData::m_Hidden)
        .Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
    ScriptClassBuilder<GcScoreData>(image, ns, "GcScoreData", nullptr)
        .Field("m_Category", &GcScoreData::m_Category)
        .Field("m_ValueLow", &GcScoreData::m_ValueLow)
        .Field("m_ValueHigh", &GcScoreData::m_ValueHigh)
        .Field("m_Date", &GcScoreData::m_Date)
        .Field("m_FormattedValue", &GcScoreData::m_FormattedValue)
        .Field("m_PlayerID", &GcScoreData::m_PlayerID)
        .Field("m_Rank", &GcScoreData::m_Rank);
}
} // namespace TevloEngine::SocialPlatforms::GameCenter
