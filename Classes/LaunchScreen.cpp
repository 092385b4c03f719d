#include "Classes/LaunchScreen.h"
#include <cmath>
#include <cstdio>

namespace
{
bool g_Shown = false;
std::string g_ImageName;

bool HasSide(const LaunchScreenQuery& q, float side) { return std::fabs(q.width - side) < 0.5f || std::fabs(q.height - side) < 0.5f; }
} // namespace

bool IsRotatingLaunch(const LaunchScreenQuery& query) { return query.tablet || HasSide(query, 736.0f); }

std::string LaunchImageName(const LaunchScreenQuery& query)
{
    const bool portraitCapable = query.portraitSupported || query.portraitUpsideDownSupported;
    const bool landscapeCapable = query.landscapeRightSupported || query.landscapeLeftSupported;
    std::string orientation;
    if (IsRotatingLaunch(query))
    {
        const int o = query.orientation;
        if ((o == 1 || o == 2) && portraitCapable)
            orientation = "-Portrait";
        else if ((o == 3 || o == 4) && landscapeCapable)
            orientation = "-Landscape";
        else
            orientation = portraitCapable ? "-Portrait" : "-Landscape";
    }
    char name[128];
    if (query.tablet)
    {
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", query.osAtLeast7 ? "-700" : "", orientation.c_str(),
            query.scale > 1.0f ? "@2x" : "");
        return name;
    }
    const char* scaleSuffix = query.scale <= 1.0f ? "" : (query.scale <= 2.0f ? "@2x" : "@3x");
    const char* osPrefix = query.osAtLeast7 ? "-700" : "";
    const char* sizeSuffix = "";
    if (HasSide(query, 568.0f))
        sizeSuffix = "-568h";
    else if (HasSide(query, 667.0f))
    {
        sizeSuffix = "-667h";
        osPrefix = "-800";
        if (query.scale > 2.0f)
            scaleSuffix = "@2x";
    }
    else if (HasSide(query, 736.0f))
    {
        sizeSuffix = "-736h";
        osPrefix = "-800";
    }
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", osPrefix, orientation.c_str(), sizeSuffix, scaleSuffix);
    return name;
}

void ShowSplashScreen(const LaunchScreenQuery& query)
{
    g_ImageName = LaunchImageName(query);
    g_Shown = true;
}

void HideSplashScreen() { g_Shown = false; }
bool IsSplashScreenShown() { return g_Shown; }
const std::string& GetSplashImageName() { return g_ImageName; }
