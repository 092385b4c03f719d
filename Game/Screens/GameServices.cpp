/*
 * Turns each analytics or ads report into one text line handed to LogString. The only state is a
 * flag shared by the whole process, which lets the ads line out once and answers AdsInitialized.
 */
#include "Game/Screens/GameServices.h"
#include <cstdio>
#include "Runtime/Core/LogAssert.h"

namespace GameServices
{
namespace
{
bool g_AdsInitialized = false;

const char* StatusName(ProgressionStatus status)
{
    switch (status)
    {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the three enumerators, such as a 0 cast to the enum.
    return "undefined";
}

// Values in the shortest general form, as the game's texts show them.
std::string Number(float value)
{
    // The longest result, such as -1.234567e-38, has 13 characters, so 32 bytes leave room; 3
    // prints as "3" and 0.5 as "0.5".
    char text[32];
    std::snprintf(text, sizeof(text), "%.7g", double(value));
    return text;
}
} // namespace

void ProgressionEvent(ProgressionStatus status, const std::string& progression1, const std::string& progression2,
    const std::string& progression3, int32_t score)
{
    LogString(std::string("analytics: progression ") + StatusName(status) + " " + progression1 + " " + progression2 + " " +
        progression3 + " " + std::to_string(score));
}

void DesignEvent(const std::string& eventName, float value)
{
    LogString("analytics: design " + eventName + " " + Number(value));
}

void InitializeAds(const std::string& gameId)
{
    if (g_AdsInitialized)
        return;
    g_AdsInitialized = true;
    LogString("ads: initialised " + gameId);
}

bool AdsInitialized() { return g_AdsInitialized; }
} // namespace GameServices
