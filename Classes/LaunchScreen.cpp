#include "Classes/LaunchScreen.h"
#include <cmath>
#include <cstdio>
#include "Classes/AppProperties.h"
#include "Classes/ViewHandling.h"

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

LaunchState MakeLaunchState(const std::vector<std::string>& supported, bool tablet, float width, float height, bool osAtLeast8,
    const char* storyboard)
{
    LaunchState s;
    for (const std::string& entry : supported)
    {
        s.portrait |= entry == "UIInterfaceOrientationPortrait";
        s.upsideDown |= entry == "UIInterfaceOrientationPortraitUpsideDown";
        s.landscapeRight |= entry == "UIInterfaceOrientationLandscapeRight";
        s.landscapeLeft |= entry == "UIInterfaceOrientationLandscapeLeft";
    }
    LaunchScreenQuery size;
    size.width = width;
    size.height = height;
    size.tablet = tablet;
    s.rotatingLaunch = IsRotatingLaunch(size);
    s.launchNib = osAtLeast8 && storyboard != nullptr && std::string(storyboard) == "LaunchScreen" && !tablet;
    s.landscapeOnlyNib = s.launchNib && !s.portrait && !s.upsideDown;
    if (!s.rotatingLaunch && (s.portrait || s.upsideDown))
        s.landscapeRight = s.landscapeLeft = false;
    if (s.launchNib && s.landscapeRight)
        s.landscapeLeft = false;
    return s;
}

int SplashSupportedInterfaceOrientations(const LaunchState& s)
{
    return (s.portrait ? 2 : 0) | (s.upsideDown ? 4 : 0) | (s.landscapeRight ? 8 : 0) | (s.landscapeLeft ? 16 : 0);
}

bool SplashShouldAutorotate(const LaunchState& s, int interfaceOrientation)
{
    switch (interfaceOrientation)
    {
    case 1: return s.portrait;
    case 2: return s.upsideDown;
    case 3: return s.landscapeRight;
    case 4: return s.landscapeLeft;
    default: return false;
    }
}

int SplashFixedOrientation(const LaunchState& s) { return s.landscapeOnlyNib ? 3 : 1; }

SplashViewGeometry OrientSplashView(int current, int o, const SplashViewGeometry& view, bool osAtLeast8)
{
    const int c = current >= 1 && current <= 4 ? current : 1;
    const ShellAffineTransform turned = osAtLeast8 ? TransformBetweenOrientations(c, o) : TransformForOrientation(o);
    ShellAffineTransform present;
    present.a = view.a;
    present.b = view.b;
    present.c = view.c;
    present.d = view.d;
    const ShellAffineTransform t = ConcatTransforms(InvertTransform(present), turned);
    SplashViewGeometry result;
    result.a = turned.a;
    result.b = turned.b;
    result.c = turned.c;
    result.d = turned.d;
    result.width = std::fabs(view.width * t.a + view.height * t.c);
    result.height = std::fabs(view.width * t.b + view.height * t.d);
    return result;
}

namespace
{
bool g_IndicatorShown = false;
int g_IndicatorStyle = -1;
} // namespace

void ShowActivityIndicator(int style)
{
    if (g_IndicatorShown || style < 0)
        return;
    g_IndicatorShown = true;
    g_IndicatorStyle = style;
}

void HideActivityIndicator()
{
    g_IndicatorShown = false;
    g_IndicatorStyle = -1;
}

bool IsActivityIndicatorShown() { return g_IndicatorShown; }
int GetActivityIndicatorStyle() { return g_IndicatorStyle; }

void ActivityIndicatorCenter(float parentWidth, float parentHeight, float& x, float& y)
{
    x = parentWidth * 0.5f;
    y = parentHeight * 0.5f;
}

int LoadingIndicatorStyleFromProperties()
{
    const std::string* value = GetAppProperty("Tevlo_LoadingActivityIndicatorStyle");
    return value != nullptr ? AppPropertyIntValue(*value) : -1;
}
