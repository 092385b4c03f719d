#pragma once
#include <string>
#include <vector>

// The launch image shown between the end of launching and the first frame,
// and its file name for the screen, orientation and OS version.

struct LaunchScreenQuery
{
    // The main screen in points and its scale.
    float width = 320;
    float height = 480;
    float scale = 1;
    bool tablet = false;
    // Engine orientation 1..4 of the launch.
    int orientation = 1;
    bool portraitSupported = true;
    bool portraitUpsideDownSupported = false;
    bool landscapeRightSupported = false;
    bool landscapeLeftSupported = false;
    bool osAtLeast7 = true;
    // The launch screen is the nib "LaunchScreen" (see LaunchState), and
    // whether that nib lists only landscape orientations.
    bool launchNib = false;
    bool landscapeOnlyNib = false;
};

// A tablet or a screen with a 736-point side turns its launch image.
bool IsRotatingLaunch(const LaunchScreenQuery& query);
// The image's base name without ".png".
std::string LaunchImageName(const LaunchScreenQuery& query);

// The shell's launch screen: shown at the end of launching and hidden when
// the game's first frame is on screen. Showing picks the image's name (or,
// for a launch nib, the nib and no image) and the launch view's turn; the
// content is drawn once the device exists.
void ShowSplashScreen(const LaunchScreenQuery& query);
// The launch controller's rotation while the launch screen is up, to an
// interface orientation (1..4): a rotating launch reloads its content for
// the new orientation before the turn; after it, the view is laid out over
// the turned window (its size in points), and a launch that does not
// rotate turns its view back to its fixed orientation (3 for a
// landscape-only nib, else 1) from the controller's new orientation.
void SplashScreenWillRotateTo(int interfaceOrientation);
void SplashScreenDidRotateFrom(int newInterfaceOrientation, float windowWidth, float windowHeight);
// Which interface orientations (platform mask) the launch controller turns
// to for a shown launch: the supported ones, without the landscapes for a
// launch that does not rotate but can be portrait, and without landscape
// left for a launch nib that has landscape right.
int SplashAllowedInterfaceOrientations(const LaunchScreenQuery& query);
// Whether the launch screen shows the nib "LaunchScreen" (no image then).
bool IsSplashScreenNib();
void HideSplashScreen();
bool IsSplashScreenShown();
const std::string& GetSplashImageName();
// The folder the launch images are looked up in (the application bundle).
void SetSplashBundleFolder(const std::string& folder);
// Draws the launch image, turned as the launch view is, over the whole back
// buffer of the current device, with the loading indicator over it (at its
// head spoke) while that is shown. A missing or unreadable image leaves the screen black and
// says so in the log. False when nothing was drawn (no launch screen shown
// or no device).
bool DrawSplashScreen();

// ---- The launch nib
//
// The bundle's "LaunchScreen.nib" holds the launch screen's views. Here it
// is a small text file of our own that the data builder writes: a first
// line "tevlo-launch-nib 1", then one top-level view a line,
//   view <red> <green> <blue> [<image file in the bundle>]
// with colour parts from 0 to 1. The launch screen shows the first
// top-level view: its colour, and its image (a PNG) over the whole view when
// it names one.
struct LaunchNibView
{
    float red = 0, green = 0, blue = 0;
    std::string image;
};
// False with the reason in `error` for a file that is missing, empty, too
// long, without the first line, or whose first view is malformed (a part
// missing, out of range or not a number, an image path leaving the bundle).
bool ReadLaunchNib(const std::string& path, LaunchNibView& view, std::string& error);
// The same over the file's bytes.
bool ParseLaunchNib(const std::string& bytes, LaunchNibView& view, std::string& error);

// The launch storyboard's name the property list gives
// ("UILaunchStoryboardName"), null when it gives none.
const std::string* TevloGetLaunchScreenName();
// The property list's "UILaunchImageFile" and "UILaunchStoryboardName"
// values, empty when absent.
std::string GetLaunchImageFile();
std::string GetLaunchStoryboardName();

// ---- The launch controller's decisions

// What the property list and the device say about the launch, once per
// launch: the supported orientations ("UISupportedInterfaceOrientations"),
// whether the launch image turns with the device, and whether the launch
// screen is the nib "LaunchScreen".
struct LaunchState
{
    bool portrait = false;
    bool upsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool rotatingLaunch = false;
    bool launchNib = false;
    bool landscapeOnlyNib = false;
};
// `supported`: the property list's entries; `tablet`: the idiom is known and
// not the phone's; `storyboard`: the launch storyboard's name, null when
// absent. The controller's adjustments are applied: without a rotating
// launch a portrait-capable app drops both landscapes, and a launch nib with
// landscape right drops landscape left.
LaunchState MakeLaunchState(const std::vector<std::string>& supported, bool tablet, float width, float height, bool osAtLeast8,
    const char* storyboard);
// The launch controller's supportedInterfaceOrientations (platform mask).
int SplashSupportedInterfaceOrientations(const LaunchState& state);
// Before OS 6: whether the launch controller turns to an interface
// orientation.
bool SplashShouldAutorotate(const LaunchState& state, int interfaceOrientation);
// The engine orientation the launch view is turned to without a rotating
// launch: 3 for a landscape-only nib, else 1.
int SplashFixedOrientation(const LaunchState& state);

// The launch view's transform and bounds size after OrientSplashView: the
// controller's interface orientation `current` (1 outside 1..4), the target
// engine orientation `o`, the view's present transform and bounds.
struct SplashViewGeometry
{
    float a = 1, b = 0, c = 0, d = 1;
    float width = 0, height = 0;
};
SplashViewGeometry OrientSplashView(int current, int o, const SplashViewGeometry& view, bool osAtLeast8);
// The launch view's transform as ShowSplashScreen left it.
const SplashViewGeometry& GetSplashViewGeometry();

// ---- The loading indicator

// Shown over the launch view with a style from
// "Tevlo_LoadingActivityIndicatorStyle" (-1 when the key is absent: none).
// A second show while one is up, or a negative style, does nothing.
void ShowActivityIndicator(int style);
void HideActivityIndicator();
bool IsActivityIndicatorShown();
int GetActivityIndicatorStyle();
// The indicator turns one spoke a step, a step every
// kActivityIndicatorStepSeconds, from its creation until it is hidden; the
// head spoke is the one drawn brightest (0 when it is shown).
constexpr double kActivityIndicatorStepSeconds = 1.0 / 12.0;
void AdvanceActivityIndicator();
int GetActivityIndicatorHeadSpoke();
// The indicator's centre: half the parent's bounds (0, 0 without one).
void ActivityIndicatorCenter(float parentWidth, float parentHeight, float& x, float& y);
// The style the property list asks for, -1 when it asks for none.
int LoadingIndicatorStyleFromProperties();

// The indicator's look: twelve spokes around its centre, the spoke at
// `headSpoke` brightest and the others fading behind it; style 0 (large,
// white) is 37 pixels across, the others 20, style 2 grey. Writes
// size x size RGBA pixels, bottom row first; transparent between spokes.
int ActivityIndicatorSize(int style);
void DrawActivityIndicatorSprite(int style, int headSpoke, unsigned char* rgba);
