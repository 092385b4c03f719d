// tevlo_window_player_check <case> <bundle> <frame png>: runs the whole
// player in this process and watches its frames.
//   headless: the player without a window; the 4th frame is saved as PNG,
//     and its middle must show the click box's red.
//   window: the player with -window on the display the caller started; once
//     frames are shown, the window's pixels (read back from the display
//     server) must equal the headless PNG within 2 per channel; then a
//     click synthesised through the display server must reach the engine as
//     a touch that begins and ends at the clicked point, with mouse button 0
//     held in between; last, a click on the screen position of the bundle's
//     "Click Box" (its renderer's bounds projected through the camera) must
//     reach the box's script as OnMouseDown while held and OnMouseUpAsButton
//     once released; then the window is resized, and once the back buffer
//     has the window's new size, the window must be that size with the
//     box's red in its middle. Every step waits for a condition (frames counted,
//     input or log lines seen), bounded by a frame count, never for a fixed
//     time.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/TouchInput.h"
#include "Platform/Host/SdlHostDriver.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ScreenShot.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
// Every line the engine logs, for the steps that wait for a script's output.
std::vector<std::string> g_LogLines;
void CollectLogLine(int, const char* format, va_list args)
{
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    g_LogLines.emplace_back(line);
}
bool Logged(const std::string& text)
{
    for (const std::string& line : g_LogLines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "window check: %s\n", what);
    return 1;
}

class HeadlessObserver : public ShellFrameObserver
{
public:
    explicit HeadlessObserver(std::string path) : m_Path(std::move(path)) {}
    void AfterFrame(long frame) override
    {
        // Saved when the 4th frame is presented.
        if (frame == 3)
            RequestScreenShot(m_Path, 1);
    }

private:
    std::string m_Path;
};

class WindowObserver : public ShellFrameObserver
{
public:
    explicit WindowObserver(const RgbImage& expected) : m_Expected(expected) {}

    void AfterFrame(long frame) override
    {
        if (m_Done)
            return;
        if (frame > 900)
            return Finish(m_Step == kWatchInput ? "the click never reached the engine"
                          : m_Step == kWaitForMouseDown ? "the box's script never received OnMouseDown"
                          : m_Step == kWaitForUpAsButton ? "the box's script never received OnMouseUpAsButton"
                          : m_Step == kWaitForResize ? "the back buffer never took the resized window's size"
                                                         : "the window never became visible");
        switch (m_Step)
        {
        case kWaitForWindow:
            // Shown frames start with the second one; the window must be on
            // the display before it can be read.
            if (frame >= 2 && (m_X != nullptr || Connect()) && WindowIsViewable())
                m_Step = kCompareNextFrame;
            else if (frame >= 2 && m_X == nullptr)
                Finish("the player opened no window on the display");
            break;
        case kCompareNextFrame:
            // One more frame was shown since the window became visible.
            if (CheckPixels())
            {
                Press();
                m_Step = kWatchInput;
            }
            break;
        case kWatchInput:
            WatchInput();
            break;
        case kWaitForMouseDown:
            if (Logged("ClickTour: OnMouseUpAsButton"))
                return Finish("OnMouseUpAsButton arrived before the button was released");
            if (Logged("ClickTour: OnMouseDown Click Box"))
            {
                XTestFakeButtonEvent(m_X, 1, False, CurrentTime);
                XFlush(m_X);
                m_Step = kWaitForUpAsButton;
            }
            break;
        case kWaitForUpAsButton:
            if (Logged("ClickTour: OnMouseUpAsButton Click Box"))
            {
                std::printf("window check: the clicks arrived as a touch, as mouse button 0 and at the box's script\n");
                XResizeWindow(m_X, m_Window, kResizedWidth, kResizedHeight);
                XFlush(m_X);
                m_Step = kWaitForResize;
            }
            break;
        case kWaitForResize:
            // The frame driver rebuilds the back buffer at the start of the
            // frame after the window reported its size.
            if (const RenderSurfaceBase* color = IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
                color != nullptr && color->width == kResizedWidth && color->height == kResizedHeight)
                m_Step = kCompareResized;
            break;
        case kCompareResized:
            // A frame was drawn at the new size and shown.
            if (CheckResized())
                return Finish("the clicks reached the box's script, and the resized window shows a frame of its size", true);
            break;
        }
    }

    const std::string& Result() const { return m_Result; }
    bool Passed() const { return m_Passed; }

private:
    void Finish(const std::string& result, bool passed = false)
    {
        m_Result = result;
        m_Passed = passed;
        m_Done = true;
        if (m_X != nullptr)
        {
            XTestFakeButtonEvent(m_X, 1, False, CurrentTime);
            XCloseDisplay(m_X);
            m_X = nullptr;
        }
        if (InputManager* input = GetInputManagerPtr())
            input->QuitApplication();
    }

    enum Step
    {
        kWaitForWindow,
        kCompareNextFrame,
        kWatchInput,
        kWaitForMouseDown,
        kWaitForUpAsButton,
        kWaitForResize,
        kCompareResized,
    };

    bool WindowIsViewable()
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_X, m_Window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    bool Connect()
    {
        auto* driver = static_cast<SdlHostDriver*>(GetRenderingHostDriver());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (driver == nullptr || !driver->IsWindowed() || !SDL_GetWindowWMInfo(driver->GetWindow(), &info) ||
            info.subsystem != SDL_SYSWM_X11)
            return false;
        m_Window = info.info.x11.window;
        // A failed request shows as a failed check, not an exit from Xlib.
        XSetErrorHandler([](Display*, XErrorEvent* error) {
            std::fprintf(stderr, "window check: X error %d\n", int(error->error_code));
            return 0;
        });
        m_X = XOpenDisplay(nullptr);
        return m_X != nullptr;
    }

    bool CheckPixels()
    {
        XSync(m_X, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(m_X, m_Window, &attributes);
        XImage* shot = XGetImage(m_X, m_Window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return Finish("the window could not be read back"), false;
        RgbImage actual;
        actual.width = attributes.width;
        actual.height = attributes.height;
        actual.rgb.resize(size_t(actual.width) * size_t(actual.height) * 3);
        for (int y = 0; y < actual.height; ++y)
        {
            for (int x = 0; x < actual.width; ++x)
            {
                const unsigned long pixel = XGetPixel(shot, x, y);
                unsigned char* out = &actual.rgb[(size_t(y) * size_t(actual.width) + size_t(x)) * 3];
                out[0] = (pixel >> 16) & 0xFF;
                out[1] = (pixel >> 8) & 0xFF;
                out[2] = pixel & 0xFF;
            }
        }
        XDestroyImage(shot);
        WriteRgbPng("window_actual.png", actual);
        if (actual.width != m_Expected.width || actual.height != m_Expected.height)
            return Finish("the window is " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", the headless frame " +
                       std::to_string(m_Expected.width) + "x" + std::to_string(m_Expected.height)),
                   false;
        for (size_t i = 0; i < actual.rgb.size(); ++i)
        {
            if (std::abs(int(actual.rgb[i]) - int(m_Expected.rgb[i])) > 2)
            {
                const size_t p = i / 3;
                return Finish("pixel (" + std::to_string(p % size_t(actual.width)) + ", " + std::to_string(p / size_t(actual.width)) +
                           ") differs from the headless frame by more than 2 (window_actual.png)"),
                       false;
            }
        }
        std::printf("window check: the window shows the headless frame (%dx%d)\n", actual.width, actual.height);
        return true;
    }

    // The window after the resize: its size, and the box's red still in its
    // middle, drawn at that size rather than stretched from the old one.
    bool CheckResized()
    {
        XSync(m_X, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(m_X, m_Window, &attributes);
        if (attributes.width != kResizedWidth || attributes.height != kResizedHeight)
            return Finish("the resized window is " + std::to_string(attributes.width) + "x" + std::to_string(attributes.height)), false;
        const ScreenManager* screen = GetScreenManagerPtr();
        if (screen == nullptr || screen->GetWidth() != kResizedWidth || screen->GetHeight() != kResizedHeight)
            return Finish("the screen does not measure the resized window"), false;
        XImage* shot = XGetImage(m_X, m_Window, kResizedWidth / 2, kResizedHeight / 2, 1, 1, AllPlanes, ZPixmap);
        if (shot == nullptr)
            return Finish("the resized window could not be read back"), false;
        const unsigned long pixel = XGetPixel(shot, 0, 0);
        XDestroyImage(shot);
        const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
        if (r < 253 || g > 2 || b > 2)
            return Finish("the resized window's middle is (" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) +
                       "), not the box's red"),
                   false;
        std::printf("window check: the back buffer follows the resized window (%dx%d)\n", kResizedWidth, kResizedHeight);
        return true;
    }

    void Press(int x = kClickX, int y = kClickY)
    {
        Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(m_X, m_Window, DefaultRootWindow(m_X), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_X, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(m_X, 1, True, CurrentTime);
        XFlush(m_X);
    }

    void WatchInput()
    {
        TouchInput& touches = GetTouchInput();
        HostTouch touch;
        for (int i = 0; touches.GetTouch(i, touch); ++i)
        {
            const ScreenManager* screen = GetScreenManagerPtr();
            const float expectedY = float(screen != nullptr ? screen->GetHeight() : 0) - float(kClickY);
            if (touch.fingerId != 0 || std::abs(touch.position.x - float(kClickX)) > 0.5f || std::abs(touch.position.y - expectedY) > 0.5f)
                return Finish("a touch arrived at (" + std::to_string(touch.position.x) + ", " + std::to_string(touch.position.y) +
                    "), not at the click");
            if (touch.phase == kTouchBegan && !m_Began)
            {
                m_Began = true;
                XTestFakeButtonEvent(m_X, 1, False, CurrentTime);
                XFlush(m_X);
            }
            else if (touch.phase == kTouchEnded && m_Began)
            {
                if (!m_SawButton)
                    return Finish("the touch never held mouse button 0");
                std::printf("window check: the click arrived as a touch and as mouse button 0\n");
                return ClickBox();
            }
        }
        InputManager* input = GetInputManagerPtr();
        if (m_Began && input != nullptr && input->GetMouseButton(0))
            m_SawButton = true;
    }

    // Presses on the screen position of the box's centre: its renderer's
    // world bounds through the first on-screen camera, in window pixels
    // (the window's rows run down, the screen's up).
    void ClickBox()
    {
        Camera* camera = nullptr;
        if (RenderManager* cameras = GetRenderManagerPtr(); cameras != nullptr && !cameras->GetOnscreenCameras().empty())
            camera = dynamic_cast<Camera*>(Object::FindObjectByInstanceID(cameras->GetOnscreenCameras().front()));
        std::vector<Object*> renderers;
        Object::FindObjectsOfType(Renderer::kClassID, &renderers, false);
        Renderer* box = nullptr;
        for (Object* object : renderers)
            if (auto* renderer = dynamic_cast<Renderer*>(object); renderer != nullptr && renderer->GetGameObjectPtr() != nullptr &&
                std::string(renderer->GetGameObjectPtr()->GetName()) == "Click Box")
                box = renderer;
        const ScreenManager* screen = GetScreenManagerPtr();
        if (camera == nullptr || box == nullptr || screen == nullptr)
            return Finish("the bundle has no camera or no \"Click Box\"");
        bool ok = false;
        const Vector3f point = camera->WorldToScreenPoint(box->GetWorldAABB().m_Center, &ok);
        const int x = int(point.x);
        const int y = screen->GetHeight() - 1 - int(point.y);
        if (!ok || x < 0 || y < 0 || x >= screen->GetWidth() || y >= screen->GetHeight())
            return Finish("the box is not on the screen");
        std::printf("window check: clicking the box at (%d, %d)\n", x, y);
        g_LogLines.clear();
        Press(x, y);
        m_Step = kWaitForMouseDown;
    }

    // A point off the centre, so a flipped axis would show.
    static constexpr int kClickX = 100;
    static constexpr int kClickY = 200;
    static constexpr int kResizedWidth = 560;
    static constexpr int kResizedHeight = 420;
    const RgbImage& m_Expected;
    Step m_Step = kWaitForWindow;
    Display* m_X = nullptr;
    Window m_Window = 0;
    std::string m_Result;
    bool m_Passed = false;
    bool m_Done = false;
    bool m_Began = false;
    bool m_SawButton = false;
};

int RunWith(std::vector<std::string> args, ShellFrameObserver& observer)
{
    args.insert(args.begin(), "player");
    return RunPlayer(std::move(args), &observer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: tevlo_window_player_check headless|window <bundle> <frame png>");
    const std::string mode = argv[1];
    const std::string bundle = argv[2];
    // The screenshot writer puts relative names in the documents folder.
    std::string png = argv[3];
    if (!png.empty() && png[0] != '/')
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) != nullptr)
            png = std::string(cwd) + "/" + png;
    }
    if (mode == "headless")
    {
        HeadlessObserver observer(png);
        const int status = RunWith({"-bundle", bundle, "-frames", "6"}, observer);
        ScreenShot::WaitForWriterThread();
        RgbImage image;
        if (status != 0 || !ReadRgbPng(png, image))
            return Fail("the headless run saved no frame");
        std::printf("window check: headless frame %dx%d\n", image.width, image.height);
        // The click box fills the middle of the frame in its material's
        // colour, red: the colour went from the data builder's material
        // through the player's shader to the screen.
        const unsigned char* middle = &image.rgb[(size_t(image.height / 2) * size_t(image.width) + size_t(image.width / 2)) * 3];
        if (middle[0] < 253 || middle[1] > 2 || middle[2] > 2)
        {
            std::fprintf(stderr, "window check: the frame's middle is (%d, %d, %d), not the box's red\n", middle[0], middle[1], middle[2]);
            return 1;
        }
        return 0;
    }
    if (mode != "window")
        return Fail("unknown case");
    RgbImage expected;
    if (!ReadRgbPng(png, expected))
        return Fail("no headless frame to compare with");
    WindowObserver observer(expected);
    AddLogListener(&CollectLogLine);
    const int status = RunWith({"-bundle", bundle, "-window"}, observer);
    if (!observer.Passed())
        return Fail(observer.Result().empty() ? "the player ended before the checks" : observer.Result().c_str());
    std::printf("window check: %s\n", observer.Result().c_str());
    return status;
}
