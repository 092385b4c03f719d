// tevlo_game_window_check <bundle> <data home>: the dice game in a window
// on the display the caller started, played with the mouse through the
// display server, the way a person plays it at a desk. The window must come
// up on the game's first scene and move on by itself to the base screen;
// there clicks turn the tutorial off in the options and start a run, and on
// the map a click on the first battle node opens its battle. Every click
// must reach the player's input as mouse button 0 where it was aimed, and
// the window's pixels in the battle, read back from the display server,
// must show far more than the camera's clear colour (game-window.png).
// Then keys pressed on the display server's keyboard reach the game as a
// person's do: the developer keys answer them, up adding 5 gems, down
// taking them all, and space winning the battle.
// tevlo_game_window_check <bundle> <data home> size <screen w>x<h> [<w>x<h>]:
// the window on a display of that size, opened at the game's own size (or
// with -screen at the size given), must be whole on the screen, at 16:9
// unless a size was asked for, as large as asked where that fits and else
// as large as fits; the base screen then fills it (size-window.png).
// Every wait is bounded by a count of frames; the window keeps the
// display's time, so the waits look at the game's state, not at a number
// of frames a scene takes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include "Checks/Playthrough/Playthrough.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/MapSave.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/ScreenCommon.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Platform/Host/Preferences.h"
#include "Platform/Host/SdlHostDriver.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenManager.h"
#include "Tools/ProcessCheck/ProcessCheck.h"
// Last: the display server's headers (also through SDL's window-manager
// header) define names (None, Bool) the game's script classes use.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
int Fail(const std::string& what) { return ReportCheckFailure("game window", what); }

struct XWindow
{
    Display* display = nullptr;
    Window window = 0;
    ~XWindow()
    {
        if (display != nullptr)
        {
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XCloseDisplay(display);
        }
    }
    bool Connect()
    {
        auto* driver = static_cast<SdlHostDriver*>(GetRenderingHostDriver());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (driver == nullptr || !driver->IsWindowed() || !SDL_GetWindowWMInfo(driver->GetWindow(), &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        window = info.info.x11.window;
        XSetErrorHandler([](Display*, XErrorEvent* error) {
            std::fprintf(stderr, "game window: X error %d\n", int(error->error_code));
            return 0;
        });
        display = XOpenDisplay(nullptr);
        return display != nullptr;
    }
    bool Viewable()
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    void Press(int x, int y, bool down)
    {
        Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
    }
    void Key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
        XFlush(display);
    }
    // The share of the window's pixels further than 8 per channel from the
    // colour; -1 when the window cannot be read.
    double ShareUnlike(const ColorRGBAf& colour)
    {
        XSync(display, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        XImage* shot = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return -1;
        const int clear[3] = {int(std::lround(colour.r * 255)), int(std::lround(colour.g * 255)), int(std::lround(colour.b * 255))};
        RgbImage image;
        image.width = attributes.width;
        image.height = attributes.height;
        image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
        long unlike = 0;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const unsigned long pixel = XGetPixel(shot, x, y);
                const int rgb[3] = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
                unsigned char* out = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
                bool differs = false;
                for (int c = 0; c < 3; ++c)
                {
                    out[c] = (unsigned char)rgb[c];
                    differs = differs || std::abs(rgb[c] - clear[c]) > 8;
                }
                unlike += differs ? 1 : 0;
            }
        XDestroyImage(shot);
        WriteRgbPng("game-window.png", image);
        return double(unlike) / double(std::max(1, attributes.width * attributes.height));
    }
};

// An active object of that name at full size (the base screen's buttons
// grow in after the title slides up) with input no longer locked out by
// the scene's fade.
bool Ready(const char* name) { return ScreenCommon::InputAllowed() && ButtonGrown(name); }

// A click of the display server's mouse at a view point: down until the
// player's input holds button 0 there, then up until it lets go.
bool ClickAt(Playthrough& p, XWindow& x, const std::string& label, float vx, float vy)
{
    const int px = int(vx), py = int(vy);
    x.Press(px, py, true);
    const float screenY = float(GetScreenManager().GetHeight()) - float(py);
    auto held = [&] {
        const InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->GetMouseButton(0) && std::fabs(input->GetMousePosition().x - float(px)) <= 1.0f &&
               std::fabs(input->GetMousePosition().y - screenY) <= 1.0f;
    };
    if (!p.RunUntil("the click on " + label + " as mouse button 0 there", held, 300))
        return false;
    x.Press(px, py, false);
    return p.RunUntil("the release over " + label, [] { return GetInputManagerPtr() != nullptr && !GetInputManagerPtr()->GetMouseButton(0); },
        300);
}

bool Click(Playthrough& p, XWindow& x, const char* name)
{
    float vx = 0, vy = 0;
    return p.RunUntil(std::string("the button ") + name + " ready", [name] { return Ready(name); }, 1200) && p.ViewPointOf(name, vx, vy) &&
           ClickAt(p, x, name, vx, vy);
}

// The map's controller while the map scene is loaded.
mapScreenBehavior* MapScript() { return GetLoadedLevelName() == "map" ? mapScreenBehavior::OfMainCamera() : nullptr; }

eventBehavior* Room()
{
    mapScreenBehavior* map = MapScript();
    return map != nullptr ? map->theEventScript : nullptr;
}

UIscript* Hud()
{
    mapScreenBehavior* map = MapScript();
    return map != nullptr ? map->theUIscript : nullptr;
}

// A key of the display server's keyboard: down until the player's input
// holds it (by its engine name), then up until it lets go; `then` must
// hold by the release.
bool PressKey(Playthrough& p, XWindow& x, KeySym symbol, const char* name, const std::string& what, const std::function<bool()>& then)
{
    const int code = StringToKeyCode(name);
    x.Key(symbol, true);
    if (!p.RunUntil(std::string("the key ") + name + " held in the input",
            [code] { return GetInputManagerPtr() != nullptr && GetInputManagerPtr()->GetKey(code); }, 300))
        return false;
    x.Key(symbol, false);
    if (!p.RunUntil(std::string("the key ") + name + " let go",
            [code] { return GetInputManagerPtr() != nullptr && !GetInputManagerPtr()->GetKey(code); }, 300))
        return false;
    return p.RunUntil(what, then, 120);
}
} // namespace

// Reads "<w>x<h>".
bool ReadSize(const std::string& text, int& width, int& height)
{
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

int CheckWindowSize(const char* bundle, const char* home, const std::string& screenText, const std::string& askedText)
{
    int screenWidth = 0, screenHeight = 0, askedWidth = 1136, askedHeight = 640;
    if (!ReadSize(screenText, screenWidth, screenHeight) || (!askedText.empty() && !ReadSize(askedText, askedWidth, askedHeight)))
        return Fail("size needs <w>x<h> of the screen, and optionally of the window asked for");
    std::vector<std::string> args = {"-bundle", bundle, "-window", "-data-home", home, "-nosound", "-seed", "1"};
    if (!askedText.empty())
    {
        args.push_back("-screen");
        args.push_back(askedText);
    }
    Playthrough p(args);
    XWindow x;
    p.BeginStep("window", 0);
    if (!p.RunUntil("the window on the display", [&] { return (x.display != nullptr || x.Connect()) && x.Viewable(); }, 1200) ||
        !p.RunUntil("the base screen", [] { return GetLoadedLevelName() == "levelSelect" && Ready("dungeonBTN"); }, 3000))
        return Fail(p.Failure());
    XWindowAttributes window, root;
    if (XGetWindowAttributes(x.display, x.window, &window) == 0 || XGetWindowAttributes(x.display, DefaultRootWindow(x.display), &root) == 0)
        return Fail("the window's size cannot be read");
    const std::string got = std::to_string(window.width) + "x" + std::to_string(window.height);
    if (root.width != screenWidth || root.height != screenHeight)
        return Fail("the display is " + std::to_string(root.width) + "x" + std::to_string(root.height) + ", not " + screenText);
    // What fits: the size asked for, else the largest of its shape.
    int wantWidth = askedWidth, wantHeight = askedHeight;
    SdlHostDriver::FitToScreen(wantWidth, wantHeight, screenWidth, screenHeight);
    if (window.width > screenWidth || window.height > screenHeight)
        return Fail("the window of " + got + " is larger than the " + screenText + " screen");
    if (window.width != wantWidth || window.height != wantHeight)
        return Fail("the window opened at " + got + ", not " + std::to_string(wantWidth) + "x" + std::to_string(wantHeight));
    // The engine's screen is the window's, so the view lays itself out on it.
    if (GetScreenManager().GetWidth() != window.width || GetScreenManager().GetHeight() != window.height)
        return Fail("the game's screen is " + std::to_string(GetScreenManager().GetWidth()) + "x" +
                    std::to_string(GetScreenManager().GetHeight()) + " in a window of " + got);
    p.RunFrames(30);
    const double share = x.ShareUnlike(ColorRGBAf(0, 0, 0, 1));
    std::rename("game-window.png", ("size-window-" + screenText + ".png").c_str());
    if (share < 0)
        return Fail("the window could not be read back");
    std::printf("game window: on a %s screen the window opened at %s, %.1f %% of it drawn\n", screenText.c_str(), got.c_str(), share * 100);
    const int status = p.Finish();
    if (p.Failed())
        return Fail(p.Failure());
    return status;
}

int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::string(argv[3]) == "size")
        return CheckWindowSize(argv[1], argv[2], argv[4], argc == 6 ? argv[5] : "");
    if (argc != 3)
        return Fail("usage: tevlo_game_window_check <bundle> <data home> [size <screen w>x<h> [<w>x<h>]]");
    Playthrough p({"-bundle", argv[1], "-window", "-data-home", argv[2], "-nosound", "-seed", "1"});
    XWindow x;
    p.BeginStep("window", 0);
    if (!p.RunUntil("the window on the display, showing the first scene",
            [&] { return GetLoadedLevelName() == "frontEnd" && (x.display != nullptr || x.Connect()) && x.Viewable(); }, 1200))
        return Fail(p.Failure());
    p.BeginStep("base screen", 0);
    if (!p.RunUntil("the base screen, by itself", [] { return GetLoadedLevelName() == "levelSelect"; }, 3000))
        return Fail(p.Failure());
    // The tutorial off in the options, then a run started.
    p.BeginStep("options", 0);
    if (!Click(p, x, "frontEndMenuBTN") || !Click(p, x, "tutorialOffBTN") ||
        !p.RunUntil("the tutorial off", [] { return GetPreferenceStore().GetInt("currentTutorialCallout", 0) == 100; }, 300) ||
        !Click(p, x, "optionsBackBTN"))
        return Fail(p.Failure());
    p.BeginStep("play", 0);
    if (!Click(p, x, "dungeonBTN") ||
        !p.RunUntil("the map, set up", [] { return GetLoadedLevelName() == "map" && GetPreferenceStore().GetInt("resumeSet", 0) == 1; }, 3000))
        return Fail(p.Failure());
    // The first battle node: the map's save tells where it lies.
    p.BeginStep("first battle", 0);
    std::vector<std::string> saved;
    std::vector<MapSave::NodeRecord> nodes;
    std::string why;
    if (Vx2::LoadList(MapSave::kIdentifier, saved) != kVx2Ok || !MapSave::Parse(saved, nodes, why) || nodes.size() < 3 ||
        nodes[2].kind != "attack")
        return Fail("the map's save holds no attack node 2 " + why);
    float vx = 0, vy = 0;
    // Once the figure stands on the start node the map takes clicks.
    auto idle = [] {
        mapScreenBehavior* map = MapScript();
        return map != nullptr && !map->lockedForBattle && map->tutorialCalloutReady && Room() != nullptr && !Room()->eventActive &&
               ScreenCommon::InputAllowed();
    };
    if (!p.RunUntil("the map taking clicks", idle, 1200) ||
        !p.ViewPointOfWorld("node 2", Vector3f(nodes[2].x, nodes[2].y, 0.0f), vx, vy) || !ClickAt(p, x, "node 2", vx, vy) ||
        !p.RunUntil("the battle at node 2", [] { return Room() != nullptr && Room()->inBattle && Ready("rollBTN"); }, 1200) ||
        !p.RunFrames(30))
        return Fail(p.Failure());
    auto* camera = dynamic_cast<Camera*>(FindMainCamera());
    if (camera == nullptr)
        return Fail("the map has no main camera");
    const double share = x.ShareUnlike(camera->GetBackgroundColor());
    if (share < 0)
        return Fail("the window could not be read back");
    // The backdrop, the figures, the dice and the HUD cover most of it.
    if (share < 0.5)
        return Fail("the window shows little but the clear colour (" + std::to_string(share * 100) + " % of it differs; game-window.png)");
    // The developer keys, from the display's keyboard.
    p.BeginStep("keys", 0);
    if (Hud() == nullptr)
        return Fail("the map has no HUD");
    const int gems = Hud()->currentCurrency;
    if (!PressKey(p, x, XK_Up, "up", "up adding 5 gems to " + std::to_string(gems),
            [gems] { return Hud() != nullptr && Hud()->currentCurrency == gems + 5; }) ||
        !PressKey(p, x, XK_Down, "down", "down taking all the gems", [] { return Hud() != nullptr && Hud()->currentCurrency == 0; }) ||
        !PressKey(p, x, XK_space, "space", "space winning the battle at node 2",
            [] { return Room() != nullptr && Room()->victorDetermined && Hud()->enemyHealthCurrent <= 0; }))
        return Fail(p.Failure());
    std::printf("game window: the game came up in a window, clicks of the display's mouse led into the first battle (%.1f %% of the "
                "window drawn), and the display's keys changed the gems and won it\n",
        share * 100);
    const int status = p.Finish();
    if (p.Failed())
        return Fail(p.Failure());
    return status;
}
