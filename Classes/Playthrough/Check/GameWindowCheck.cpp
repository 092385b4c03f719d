// tevlo_game_window_check <bundle> <data home>: the dice game in a window
// on the display the caller started, played with the mouse through the
// display server. The window must come up on the game's first scene; on
// the base screen a click on the options button must reach the player's
// input as mouse button 0 at the button, and the window's pixels, read
// back from the display server, must show more than the camera's clear
// colour. Every wait is bounded by a count of frames.
//
// The base screen is loaded by name until the front end moves there by
// itself; the way on into the first battle joins when the screens, the map
// and the battle room do.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Classes/Playthrough/Playthrough.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Platform/Host/SdlHostDriver.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenManager.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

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
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: tevlo_game_window_check <bundle> <data home>");
    Playthrough p({"-bundle", argv[1], "-window", "-data-home", argv[2], "-nosound", "-seed", "1"});
    XWindow x;
    p.BeginStep("window", 300);
    if (!p.RunUntil("the window on the display, showing the first scene",
            [&] { return GetLoadedLevelName() == "frontEnd" && (x.display != nullptr || x.Connect()) && x.Viewable(); }, 300))
        return Fail(p.Failure());
    p.BeginStep("base screen", 300);
    std::string levelPath, assetPath;
    int index = -1;
    if (!GetLevelPathAndIndex("levelSelect", -1, levelPath, assetPath, index))
        return Fail("no base screen in the build");
    if (PreloadLevelOperation* load = LoadLevelAsync(levelPath, assetPath, index, kLoadSceneReplace, true))
        load->Release();
    // The scene's fade, 1.25 s, is over by 90 frames at the display's rate.
    if (!p.RunUntil("the base screen", [] { return GetLoadedLevelName() == "levelSelect"; }, 200) || !p.RunFrames(90))
        return Fail(p.Failure());
    p.BeginStep("click on options", 200);
    float vx = 0, vy = 0;
    if (!p.ViewPointOf("frontEndMenuBTN", vx, vy))
        return Fail(p.Failure());
    const int px = int(vx), py = int(vy);
    x.Press(px, py, true);
    const float screenY = float(GetScreenManager().GetHeight()) - float(py);
    auto held = [&] {
        const InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->GetMouseButton(0) && std::fabs(input->GetMousePosition().x - float(px)) <= 1.0f &&
               std::fabs(input->GetMousePosition().y - screenY) <= 1.0f;
    };
    if (!p.RunUntil("the click as mouse button 0 on the options button", held, 100))
        return Fail(p.Failure());
    x.Press(px, py, false);
    if (!p.RunUntil("the button's release", [] { return GetInputManagerPtr() != nullptr && !GetInputManagerPtr()->GetMouseButton(0); }, 100))
        return Fail(p.Failure());
    auto* camera = dynamic_cast<Camera*>(FindMainCamera());
    if (camera == nullptr)
        return Fail("the base screen has no main camera");
    const double share = x.ShareUnlike(camera->GetBackgroundColor());
    if (share < 0)
        return Fail("the window could not be read back");
    // The title, the figures and seven buttons cover far more than this.
    if (share < 0.02)
        return Fail("the window shows little but the clear colour (" + std::to_string(share * 100) + " % of it differs; game-window.png)");
    std::printf("game window: the game came up in a window, the click reached the options button, %.1f %% of the window is drawn\n",
        share * 100);
    const int status = p.Finish();
    if (p.Failed())
        return Fail(p.Failure());
    return status;
}
