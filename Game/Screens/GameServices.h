#pragma once
#include <cstdint>
#include <string>

// Stand-ins for the game's analytics client and ad service: each call is a
// log line, so runs and tests can follow what the game reports.
namespace GameServices
{
enum class ProgressionStatus : int32_t
{
    Start = 1,
    Complete = 2,
    Fail = 3,
};
// "analytics: progression <start|complete|fail> <p1> <p2> <p3> <score>"
void ProgressionEvent(ProgressionStatus status, const std::string& progression1, const std::string& progression2,
    const std::string& progression3, int32_t score);
// "analytics: design <event> <value>"
void DesignEvent(const std::string& eventName, float value);
// "ads: initialised <game id>"; a second call does nothing.
void InitializeAds(const std::string& gameId);
bool AdsInitialized();
} // namespace GameServices
