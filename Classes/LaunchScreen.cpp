/*
 * Picks what the launch screen shows, a named image or a nib's colour and image, and composes it
 * on the CPU into one screen-sized pixel buffer that is blitted to the back buffer.
 * ShowSplashScreen stores the query, the content choice and the view geometry in file-level state;
 * the two rotation calls update that state, and DrawSplashScreen reads it, so a draw before a show
 * does nothing. The loading indicator keeps separate state and is blended in last. MakeLaunchState
 * and the functions taking a LaunchState work from their arguments alone and leave the shown
 * launch untouched.
 */
#include "Classes/LaunchScreen.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>
#include "Classes/AppProperties.h"
#include "Classes/Orientation.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ViewHandling.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Gates drawing and the rotation calls. Hiding clears this flag and nothing else, so the name,
// query and geometry below keep their last values until the next show.
bool g_Shown = false;
std::string g_ImageName;
// DrawSplashScreen joins this folder to the nib and image names, so it has to be set before the
// first draw.
std::string g_BundleFolder;
SplashViewGeometry g_SplashGeometry;
// What the launch was shown for, and whether it shows the launch nib.
LaunchScreenQuery g_Query;
bool g_UseNib = false;
constexpr const char* kLaunchNibFile = "LaunchScreen.nib";
// Larger nib files are refused unread.
constexpr size_t kMaxLaunchNibBytes = 64 * 1024;

// Tests both sides, so the answer is the same whichever way the screen is held. Half a point of
// tolerance avoids an exact float comparison.
bool HasSide(const LaunchScreenQuery& q, float side) { return std::fabs(q.width - side) < 0.5f || std::fabs(q.height - side) < 0.5f; }
} // namespace

bool IsRotatingLaunch(const LaunchScreenQuery& query) { return query.tablet || HasSide(query, 736.0f); }

// A 375x667 phone at scale 2 gives "LaunchImage-800-667h@2x". A tablet at scale 2 in orientation
// 3, with landscape supported and OS 7 or later, gives "LaunchImage-700-Landscape@2x~ipad". The
// order of the parts is fixed, because the result is used directly as a file name.
std::string LaunchImageName(const LaunchScreenQuery& query)
{
    const bool portraitCapable = query.portraitSupported || query.portraitUpsideDownSupported;
    const bool landscapeCapable = query.landscapeRightSupported || query.landscapeLeftSupported;
    std::string orientation;
    // A launch that does not rotate has no orientation part in its name, so the string stays empty
    // for it.
    if (IsRotatingLaunch(query))
    {
        const int o = query.orientation;
        // An orientation the app does not support falls back to portrait when the app can show it,
        // else to landscape. Orientation 3 in a portrait-only app therefore gives "-Portrait".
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
    // The 568 side keeps the prefix chosen by OS version, while 667 and 736 replace it with "-800"
    // whatever osAtLeast7 says.
    if (HasSide(query, 568.0f))
        sizeSuffix = "-568h";
    else if (HasSide(query, 667.0f))
    {
        sizeSuffix = "-667h";
        osPrefix = "-800";
        // A 667-point screen reporting a scale above 2 still asks for the "@2x" image.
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

namespace
{
// The launch view's content for an engine orientation: the nib, which
// needs no orientation, or the launch image of the orientation.
void UpdateSplashOrientation(int orientation)
{
    // The orientation is stored first because LaunchImageName reads it from g_Query.
    g_Query.orientation = orientation;
    g_UseNib = g_Query.launchNib;
    // With a nib the name is emptied, so GetSplashImageName does not go on returning the image of
    // an earlier launch.
    g_ImageName = g_UseNib ? std::string() : LaunchImageName(g_Query);
}

int SplashFixedOrientationOf(const LaunchScreenQuery& query) { return query.landscapeOnlyNib ? 3 : 1; }
} // namespace

void ShowSplashScreen(const LaunchScreenQuery& query)
{
    // The query must be stored before UpdateSplashOrientation runs, since that function changes
    // and reads g_Query and not its caller's copy.
    g_Query = query;
    g_Shown = true;
    UpdateSplashOrientation(query.orientation);
    // A launch that does not rotate keeps its content upright for the
    // orientation the launch controller stays in (landscape for a
    // landscape-only nib); the window's own shape is the interface
    // orientation it turns from.
    SplashViewGeometry view;
    view.width = query.width;
    view.height = query.height;
    g_SplashGeometry = IsRotatingLaunch(query) ? view : OrientSplashView(query.orientation, SplashFixedOrientationOf(query), view, true);
}

void SplashScreenWillRotateTo(int interfaceOrientation)
{
    // A launch that does not rotate needs no new content here, as its name carries no orientation.
    // The value arrives as an interface orientation and is converted, because image names are
    // chosen by engine orientation.
    if (g_Shown && IsRotatingLaunch(g_Query))
        UpdateSplashOrientation(ConvertToTevloOrientation(interfaceOrientation));
}

void SplashScreenDidRotateFrom(int newInterfaceOrientation, float windowWidth, float windowHeight)
{
    if (!g_Shown)
        return;
    // The rotation laid the controller's view out over the turned window,
    // upright; a rotating launch stays so, another is turned back to its
    // fixed orientation from there.
    SplashViewGeometry view;
    // The geometry starts from the identity transform at every rotation, so turns do not add up
    // over several rotations.
    view.width = windowWidth;
    view.height = windowHeight;
    // The new size goes into the query before IsRotatingLaunch reads it below. Swapped sides do
    // not change that answer, as either side may match.
    g_Query.width = windowWidth;
    g_Query.height = windowHeight;
    g_SplashGeometry = IsRotatingLaunch(g_Query) ? view : OrientSplashView(newInterfaceOrientation, SplashFixedOrientationOf(g_Query), view, true);
}

// Each orientation n sets bit 1 << n, which gives 2, 4, 8 and 16. A rotating launch without a nib
// that supports portrait and both landscapes returns 2 + 8 + 16 = 26; the same app without a
// rotating launch returns 2.
int SplashAllowedInterfaceOrientations(const LaunchScreenQuery& q)
{
    bool right = q.landscapeRightSupported, left = q.landscapeLeftSupported;
    if (!IsRotatingLaunch(q) && (q.portraitSupported || q.portraitUpsideDownSupported))
        right = left = false;
    if (q.launchNib && right)
        left = false;
    return (q.portraitSupported ? 2 : 0) | (q.portraitUpsideDownSupported ? 4 : 0) | (right ? 8 : 0) | (left ? 16 : 0);
}

// Checks the shown flag too, because g_UseNib keeps its value after hiding.
bool IsSplashScreenNib() { return g_Shown && g_UseNib; }

const SplashViewGeometry& GetSplashViewGeometry() { return g_SplashGeometry; }
void SetSplashBundleFolder(const std::string& folder) { g_BundleFolder = folder; }

void HideSplashScreen() { g_Shown = false; }
bool IsSplashScreenShown() { return g_Shown; }
const std::string& GetSplashImageName() { return g_ImageName; }

const std::string* TevloGetLaunchScreenName() { return GetAppProperty("UILaunchStoryboardName"); }

std::string GetLaunchImageFile()
{
    // An absent key and an empty value both come back as an empty string; callers cannot tell them
    // apart.
    const std::string* value = GetAppProperty("UILaunchImageFile");
    return value != nullptr ? *value : std::string();
}

std::string GetLaunchStoryboardName()
{
    const std::string* value = TevloGetLaunchScreenName();
    return value != nullptr ? *value : std::string();
}

namespace
{
bool ReadColourPart(std::istringstream& in, float& part)
{
    // The part is written only on success. The whole word must be a number, so "0.5x" is refused,
    // and the negated range test also refuses NaN, for which both comparisons are false.
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !(value >= 0.0f && value <= 1.0f))
        return false;
    part = value;
    return true;
}

// A file name of the bundle itself: no folder, no way up.
bool IsBundleFileName(const std::string& name)
{
    // The leading dot rule covers "." and ".." as well as hidden files. An embedded NUL is refused
    // because C string calls would end the path there.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
        name.find('\0') == std::string::npos;
}
} // namespace

bool ReadLaunchNib(const std::string& path, LaunchNibView& view, std::string& error)
{
    if (!FileExists(path))
    {
        error = "it was not found";
        return false;
    }
    // The error_code overload reports failure without throwing. The size is tested before reading
    // so that a huge file is never loaded into memory; a size that cannot be obtained takes the
    // same branch.
    std::error_code sizeError;
    const uintmax_t length = std::filesystem::file_size(path, sizeError);
    if (sizeError || length > kMaxLaunchNibBytes)
    {
        error = "it is too long";
        return false;
    }
    std::string bytes;
    if (!ReadWholeFile(bytes, path) || bytes.empty())
    {
        error = "it could not be read";
        return false;
    }
    return ParseLaunchNib(bytes, view, error);
}

// The first non-blank line after the header decides the result, and later lines are not looked at.
// For example "view 1 0.5 0 logo.png" gives red 1, green 0.5, blue 0 and that image.
bool ParseLaunchNib(const std::string& bytes, LaunchNibView& view, std::string& error)
{
    // Repeated here because this function can be called directly with bytes that did not pass the
    // file size check.
    if (bytes.size() > kMaxLaunchNibBytes)
    {
        error = "it is too long";
        return false;
    }
    std::istringstream lines(bytes);
    std::string line;
    // The whole line must match, so a trailing space or carriage return makes the header fail.
    if (!std::getline(lines, line) || line != "tevlo-launch-nib 1")
    {
        error = "it does not start with \"tevlo-launch-nib 1\"";
        return false;
    }
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        // A line of spaces is not empty, so it gets this far with an empty kind and is refused.
        if (kind != "view")
        {
            error = "its first top-level object is not a view";
            return false;
        }
        // Parsing fills a local view that is copied out once everything has passed, so the
        // caller's view is unchanged on failure.
        LaunchNibView made;
        if (!ReadColourPart(in, made.red) || !ReadColourPart(in, made.green) || !ReadColourPart(in, made.blue))
        {
            error = "its view's colour is not three parts from 0 to 1";
            return false;
        }
        std::string extra;
        if (in >> made.image)
        {
            // The image is optional, but a second word after it is an error. A file name
            // containing a space is therefore refused.
            if (!IsBundleFileName(made.image) || (in >> extra))
            {
                error = "its view's image is not one file of the bundle";
                return false;
            }
        }
        view = made;
        return true;
    }
    error = "it holds no view";
    return false;
}

LaunchState MakeLaunchState(const std::vector<std::string>& supported, bool tablet, float width, float height, bool osAtLeast8,
    const char* storyboard)
{
    LaunchState s;
    for (const std::string& entry : supported)
    {
        // Or-ing keeps a flag set once any entry matches, so order and duplicates do not matter
        // and unknown entries are ignored.
        s.portrait |= entry == "UIInterfaceOrientationPortrait";
        s.upsideDown |= entry == "UIInterfaceOrientationPortraitUpsideDown";
        s.landscapeRight |= entry == "UIInterfaceOrientationLandscapeRight";
        s.landscapeLeft |= entry == "UIInterfaceOrientationLandscapeLeft";
    }
    // Only the fields IsRotatingLaunch reads are filled in; the rest keep their defaults.
    LaunchScreenQuery size;
    size.width = width;
    size.height = height;
    size.tablet = tablet;
    s.rotatingLaunch = IsRotatingLaunch(size);
    // The null test comes before the std::string is built, since building one from a null pointer
    // is undefined.
    s.launchNib = osAtLeast8 && storyboard != nullptr && std::string(storyboard) == "LaunchScreen" && !tablet;
    // The test is for the absence of both portraits, so an empty orientation list with a launch
    // nib also counts as landscape-only.
    s.landscapeOnlyNib = s.launchNib && !s.portrait && !s.upsideDown;
    // After this step the nib rule below matters only for apps without portrait or for rotating
    // launches. A landscape-only nib supporting both sides keeps landscape right and loses left.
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

// Reads the flags as MakeLaunchState adjusted them, so a landscape dropped there is refused here
// too.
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

// Replaces the view's transform with the one for the target and resizes the bounds to suit. A
// 568x320 view with identity transform turned by (0, 1, -1, 0) gets width |320 * -1| = 320 and
// height |568 * 1| = 568.
SplashViewGeometry OrientSplashView(int current, int o, const SplashViewGeometry& view, bool osAtLeast8)
{
    const int c = current >= 1 && current <= 4 ? current : 1;
    // From OS 8 the turn depends on both the current and the target orientation; before that it
    // depends on the target alone.
    const ShellAffineTransform turned = osAtLeast8 ? TransformBetweenOrientations(c, o) : TransformForOrientation(o);
    ShellAffineTransform present;
    present.a = view.a;
    present.b = view.b;
    present.c = view.c;
    present.d = view.d;
    // This is the turn still to be made, with the present transform undone first. When the view
    // already has the target transform it is the identity, so repeating the call does not swap the
    // bounds again.
    const ShellAffineTransform t = ConcatTransforms(InvertTransform(present), turned);
    SplashViewGeometry result;
    result.a = turned.a;
    result.b = turned.b;
    result.c = turned.c;
    result.d = turned.d;
    // The absolute value is needed because a turn can make a side come out negative.
    result.width = std::fabs(view.width * t.a + view.height * t.c);
    result.height = std::fabs(view.width * t.b + view.height * t.d);
    return result;
}

namespace
{
bool g_IndicatorShown = false;
int g_IndicatorStyle = -1;
int g_IndicatorHeadSpoke = 0;
} // namespace

void ShowActivityIndicator(int style)
{
    // A show while one is up keeps the running style and head spoke; changing the style takes a
    // hide first.
    if (g_IndicatorShown || style < 0)
        return;
    g_IndicatorShown = true;
    g_IndicatorStyle = style;
    g_IndicatorHeadSpoke = 0;
}

void HideActivityIndicator()
{
    g_IndicatorShown = false;
    g_IndicatorStyle = -1;
    g_IndicatorHeadSpoke = 0;
}

void AdvanceActivityIndicator()
{
    if (g_IndicatorShown)
        g_IndicatorHeadSpoke = (g_IndicatorHeadSpoke + 1) % 12;
}

int GetActivityIndicatorHeadSpoke() { return g_IndicatorHeadSpoke; }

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
    // The -1 for a missing key can go straight to ShowActivityIndicator, which ignores negative
    // styles.
    return value != nullptr ? AppPropertyIntValue(*value) : -1;
}

int ActivityIndicatorSize(int style) { return style == 0 ? 37 : 20; }

// The buffer must hold size * size * 4 bytes for the style: 5476 for style 0 and 1600 for the
// others.
void DrawActivityIndicatorSprite(int style, int headSpoke, unsigned char* rgba)
{
    const int size = ActivityIndicatorSize(style);
    const unsigned char grey = style == 2 ? 128 : 255;
    const float centre = float(size) * 0.5f;
    // At 37 pixels a spoke runs from about 8.1 to 17.8 pixels from the centre and reaches about
    // 2.2 pixels to each side.
    const float inner = float(size) * 0.22f, outer = float(size) * 0.48f, halfWidth = float(size) * 0.045f + 0.5f;
    std::memset(rgba, 0, size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Measured from the pixel's middle to the sprite's centre. Positive py is up, matching
            // the bottom-first rows.
            const float px = float(x) + 0.5f - centre, py = float(y) + 0.5f - centre;
            for (int spoke = 0; spoke < 12; ++spoke)
            {
                // Spoke 0 points up, the others follow clockwise.
                const float angle = float(spoke) * 3.14159265f / 6.0f;
                const float dx = std::sin(angle), dy = std::cos(angle);
                // The distance along the spoke's direction and the distance sideways from its
                // axis. On the opposite side of the centre "along" is negative, so the inner limit
                // rejects it.
                const float along = px * dx + py * dy, across = std::fabs(px * dy - py * dx);
                if (along < inner || along > outer || across > halfWidth)
                    continue;
                // Adding 12 keeps the remainder from going negative. With head 1, spoke 11 is (1 -
                // 11 + 12) % 12 = 2 behind and gets alpha 255 - 32 = 223; the last spoke, 11
                // behind, still has 79.
                const int behind = (headSpoke - spoke + 12) % 12;
                unsigned char* p = rgba + (size_t(y) * size_t(size) + size_t(x)) * 4;
                p[0] = p[1] = p[2] = grey;
                p[3] = static_cast<unsigned char>(255 - behind * 16);
            }
        }
}

namespace
{
// The launch image's pixels as RGBA, bottom row first; false with the
// reason in the log when the file is missing or does not decode.
bool LoadLaunchImage(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba)
{
    if (!FileExists(path))
    {
        LogString("Launch image '" + path + "' was not found: the launch screen shows nothing");
        return false;
    }
    std::string bytes;
    if (!ReadWholeFile(bytes, path) || bytes.empty())
    {
        WarningString("Launch image '" + path + "' could not be read: the launch screen shows nothing");
        return false;
    }
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return false;
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    bool ok = texture->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false);
    if (ok)
    {
        width = texture->GetDataWidth();
        height = texture->GetDataHeight();
        rgba.resize(size_t(width) * size_t(height) * 4);
        ok = width > 0 && height > 0 &&
            texture->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(rgba.data()), int64_t(width) * int64_t(height));
    }
    // The texture serves just to decode the file. Its pixels are already copied into rgba, so it
    // is destroyed on success and failure alike.
    Object::DestroyImmediate(texture);
    if (!ok)
        WarningString("Launch image '" + path + "' is not a readable PNG: the launch screen shows nothing");
    return ok;
}

// The image turned by the launch view's transform and stretched over the
// screen, as the view's bounds put it there: for each screen pixel (rows
// from the top) the transform's inverse finds the view point, and the
// view's bounds map that onto the image (nearest pixel).
void PlaceLaunchImage(const std::vector<unsigned char>& image, int imageWidth, int imageHeight, const SplashViewGeometry& view,
    int screenWidth, int screenHeight, std::vector<unsigned char>& screen)
{
    float det = view.a * view.d - view.b * view.c;
    SplashViewGeometry t = view;
    // A transform that cannot be inverted, or empty bounds, would lead to division by zero below.
    // The identity over a 1x1 view stretches the image upright over the screen instead.
    if (std::fabs(det) < 1e-6f || view.width <= 0 || view.height <= 0)
        t = SplashViewGeometry{1, 0, 0, 1, 1, 1}, det = 1;
    // The screen's size in the view's units: the turn of the bounds.
    const float screenW = std::fabs(t.a * t.width + t.c * t.height), screenH = std::fabs(t.b * t.width + t.d * t.height);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
        {
            // The screen point from the centre, y down as the view counts.
            const float wx = ((float(x) + 0.5f) / float(screenWidth) - 0.5f) * screenW;
            const float wy = ((float(y) + 0.5f) / float(screenHeight) - 0.5f) * screenH;
            // The inverse of the 2x2 transform, then division by the bounds, gives a position from
            // -0.5 to 0.5. With (0, 1, -1, 0) and a 320x568 view, the screen's top left corner
            // (-284, -160) maps to (-0.5, 0.5), the image's bottom left.
            const float vx = (t.d * wx - t.c * wy) / det / t.width, vy = (-t.b * wx + t.a * wy) / det / t.height;
            // The clamp keeps a position on or just past the edge inside the image.
            const int ix = std::min(imageWidth - 1, std::max(0, int((vx + 0.5f) * float(imageWidth))));
            const int iy = std::min(imageHeight - 1, std::max(0, int((vy + 0.5f) * float(imageHeight))));
            // Both buffers hold the bottom row first while iy and y count from the top, so both
            // row indices are flipped.
            const unsigned char* from = &image[(size_t(imageHeight - 1 - iy) * size_t(imageWidth) + size_t(ix)) * 4];
            unsigned char* to = &screen[(size_t(screenHeight - 1 - y) * size_t(screenWidth) + size_t(x)) * 4];
            std::memcpy(to, from, 4);
            // Image pixels replace what is there without blending, and the result is made opaque.
            to[3] = 255;
        }
}

// The indicator over the screen's centre, blended by its own alpha.
void PlaceActivityIndicator(int style, int headSpoke, int screenWidth, int screenHeight, std::vector<unsigned char>& screen)
{
    const int size = ActivityIndicatorSize(style);
    std::vector<unsigned char> sprite(size_t(size) * size_t(size) * 4);
    DrawActivityIndicatorSprite(style, headSpoke, sprite.data());
    float cx = 0, cy = 0;
    ActivityIndicatorCenter(float(screenWidth), float(screenHeight), cx, cy);
    // Sprite and screen both store the bottom row first, so no flip is needed. On a 640-pixel-wide
    // screen the 37-pixel sprite starts at 320 - 18 = 302.
    const int left = int(cx) - size / 2, bottom = int(cy) - size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int tx = left + x, ty = bottom + y;
            // Clips the sprite on a screen smaller than it is.
            if (tx < 0 || ty < 0 || tx >= screenWidth || ty >= screenHeight)
                continue;
            const unsigned char* s = &sprite[(size_t(y) * size_t(size) + size_t(x)) * 4];
            unsigned char* d = &screen[(size_t(ty) * size_t(screenWidth) + size_t(tx)) * 4];
            // Adding 127 rounds to nearest, and alpha 0 leaves the screen colour exactly as it
            // was. The screen's alpha byte is not touched.
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<unsigned char>((s[k] * s[3] + d[k] * (255 - s[3]) + 127) / 255);
        }
}
} // namespace

// Every call reads and decodes the files again and builds a new texture; nothing is cached between
// draws.
bool DrawSplashScreen()
{
    if (!g_Shown || !IsGfxDevice())
        return false;
    int screenWidth = 0, screenHeight = 0;
    GetScreenRenderingSize(screenWidth, screenHeight);
    // The upper limit bounds the buffer below to 1 GiB, 16384 * 16384 * 4 bytes.
    if (screenWidth <= 0 || screenHeight <= 0 || screenWidth > 16384 || screenHeight > 16384)
        return false;
    std::vector<unsigned char> screen(size_t(screenWidth) * size_t(screenHeight) * 4, 0);
    // Makes the zeroed buffer opaque black, which is what remains if the content fails to load.
    for (size_t i = 3; i < screen.size(); i += 4)
        screen[i] = 255;
    int imageWidth = 0, imageHeight = 0;
    std::vector<unsigned char> image;
    if (g_UseNib)
    {
        // The nib's first view: its colour over the screen, its image over
        // the whole view.
        const std::string path = JoinPath(g_BundleFolder, kLaunchNibFile);
        LaunchNibView view;
        std::string error;
        if (!ReadLaunchNib(path, view, error))
            WarningString("Launch screen nib '" + path + "' cannot be shown: " + error + "; the launch screen shows nothing");
        else
        {
            // Adding 0.5 rounds to nearest, so 0.5 becomes 128. The parser's 0 to 1 range keeps
            // the result within a byte.
            const unsigned char rgb[3] = {static_cast<unsigned char>(view.red * 255.0f + 0.5f), static_cast<unsigned char>(view.green * 255.0f + 0.5f),
                static_cast<unsigned char>(view.blue * 255.0f + 0.5f)};
            for (size_t i = 0; i < screen.size(); i += 4)
                std::memcpy(&screen[i], rgb, 3);
            // If the image cannot be loaded, the nib's colour stays on screen.
            if (!view.image.empty() && LoadLaunchImage(JoinPath(g_BundleFolder, view.image), imageWidth, imageHeight, image))
                PlaceLaunchImage(image, imageWidth, imageHeight, g_SplashGeometry, screenWidth, screenHeight, screen);
        }
    }
    else if (LoadLaunchImage(JoinPath(g_BundleFolder, g_ImageName + ".png"), imageWidth, imageHeight, image))
        PlaceLaunchImage(image, imageWidth, imageHeight, g_SplashGeometry, screenWidth, screenHeight, screen);
    // Comes after the content so that the image does not cover it, and also runs when the content
    // failed to load.
    if (g_IndicatorShown)
        PlaceActivityIndicator(g_IndicatorStyle, g_IndicatorHeadSpoke, screenWidth, screenHeight, screen);

    // One texture the size of the screen, drawn pixel for pixel.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return false;
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName("Launch Screen");
    bool drawn = texture->InitTexture(screenWidth, screenHeight, kTexFormatRGBA32, 0, 1, 0);
    if (drawn)
    {
        // The copy relies on the texture having the buffer's layout: four bytes per pixel, the
        // same size and a single mip level.
        std::memcpy(texture->GetRawImageData(), screen.data(), screen.size());
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetWrapMode(kTexWrapClamp);
        // Must follow the copy, as it passes the changed pixels on to the device.
        texture->Apply(false, false);
        GfxDevice& device = GetGfxDevice();
        // The window rectangle the back buffer's viewport follows, which
        // no frame has set yet.
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(screenWidth), float(screenHeight)));
        device.SetViewport(0, 0, screenWidth, screenHeight);
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor, black, 1.0f, 0);
        // Checked before the blit. Without the material the back buffer has already been cleared
        // to black, but the function returns false.
        drawn = ImageFilters::GetBlitCopyMaterial() != nullptr;
        if (drawn)
            ImageFilters::BlitCopy(texture, nullptr);
        else
            WarningString("The launch screen cannot be drawn: the built-in copy shader is missing");
    }
    Object::DestroyImmediate(texture);
    return drawn;
}
