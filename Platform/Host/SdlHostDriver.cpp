/*
 * Runs the game's window, OpenGL ES context and input on SDL. Initialize must succeed before
 * CreateGLContext, which replaces any earlier window and hands out the EGL handles to draw with.
 * Input is then pulled with PollEvent, which turns SDL events into HostEvents through
 * TranslateEvent and holds back a second event when one key press yields two. WaitUntil sleeps on
 * the same SDL queue, so input ends the wait early. The mouse position, button and tap count are
 * remembered between events.
 */
#include "Platform/Host/SdlHostDriver.h"
#include <EGL/egl.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
const char kVersionOverride[] = "MESA_GLES_VERSION_OVERRIDE";

// A monotonic clock does not jump when the wall clock is set. Its zero point is arbitrary, so only
// differences between two readings mean anything. Waits and event timestamps share it.
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void CopyText(char* out, size_t size, const char* text)
{
    // Text too long for the buffer is cut, and the result is terminated for any nonzero size.
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}
} // namespace

SdlHostDriver::SdlHostDriver() = default;

SdlHostDriver::~SdlHostDriver()
{
    // The context and window must go while SDL is still running; SDL_Quit follows only after a
    // successful start.
    DestroyWindow();
    if (m_Initialized)
        SDL_Quit();
}

bool SdlHostDriver::Initialize(const char* title)
{
    // Kept for CreateGLContext, which opens the window later.
    CopyText(m_Title, sizeof(m_Title), title);
    // The GL side is EGL on X11 as on Wayland; a touch screen's fingers
    // arrive once, as fingers, not a second time as a mouse.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without a window manager the first click must still reach the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL turns the screen saver off when video starts unless this hint is set beforehand.
    // SetScreenSaverEnabled changes it afterwards.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        ErrorString(FormatString("No window: %s", SDL_GetError()));
        return false;
    }
    m_Initialized = true;
    // SDL can start with text input on; it stays off here until SetTextInputActive asks for it.
    SDL_StopTextInput();
    return true;
}

double SdlHostDriver::GetTime() const { return MonotonicSeconds(); }

void SdlHostDriver::WaitUntil(double time)
{
    for (;;)
    {
        // The time left is worked out anew on each pass, so a wait that ends short of the deadline
        // simply goes on.
        const double left = time - MonotonicSeconds();
        if (left <= 0)
            return;
        // Woken early by an event, which the shell takes before the frame.
        const int milliseconds = int(std::ceil(left * 1000.0));
        // Rounding up turns 16.2 ms into 17 and 0.2 ms into 1, so the loop does not spin on zero
        // timeouts. The null event pointer leaves the event in the queue for PollEvent.
        if (SDL_WaitEventTimeout(nullptr, milliseconds > 0 ? milliseconds : 1) == 1)
            return;
    }
}

int SdlHostDriver::GetRefreshRate() const
{
    SDL_DisplayMode mode;
    // The window's own display counts. Without a window, or when its index is negative, the first
    // display is asked; an unknown rate, which SDL gives as 0, becomes 60.
    const int display = m_Window != nullptr ? SDL_GetWindowDisplayIndex(m_Window) : 0;
    if (SDL_GetCurrentDisplayMode(display >= 0 ? display : 0, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void SdlHostDriver::GetViewSize(int& width, int& height) const
{
    // The size is in window units, not pixels, the same units mouse events use. Both are 0 without
    // a window.
    width = height = 0;
    if (m_Window != nullptr)
        SDL_GetWindowSize(m_Window, &width, &height);
}

float SdlHostDriver::GetContentScale() const
{
    if (m_Window == nullptr)
        return 1.0f;
    int points = 0, pixels = 0, h = 0;
    SDL_GetWindowSize(m_Window, &points, &h);
    SDL_GL_GetDrawableSize(m_Window, &pixels, &h);
    // A window 1280 units wide with a 2560-pixel drawable gives 2. A zero width on either side
    // gives 1 instead of a division by zero or a zero scale.
    return points > 0 && pixels > 0 ? float(pixels) / float(points) : 1.0f;
}

void SdlHostDriver::DestroyWindow()
{
    // The context goes before the window it draws into. Clearing both pointers makes a repeated
    // call harmless, which CreateGLContext and the destructor rely on.
    if (m_GLContext != nullptr)
    {
        SDL_GL_DeleteContext(m_GLContext);
        m_GLContext = nullptr;
    }
    if (m_Window != nullptr)
    {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
}

bool SdlHostDriver::CreateGLContext(int majorVersion, int width, int height, GLContextHandles& out)
{
    // Reset first, so a refused call does not leave old handles with the caller. A refusal here
    // comes before DestroyWindow and keeps the present window.
    out = GLContextHandles();
    if (!m_Initialized || (majorVersion != 2 && majorVersion != 3))
        return false;
    DestroyWindow();
    // The driver caps an ES 2 context's version only when told so before
    // its display starts, which the window's creation does.
    const char* previous = std::getenv(kVersionOverride);
    // Copied because setenv may invalidate the text getenv returned. After that, `previous` is
    // only tested for null.
    const std::string saved = previous != nullptr ? previous : "";
    if (majorVersion == 2)
        setenv(kVersionOverride, "2.0", 1);
    // Mesa's software rasterizer frees a fence under its own threads now and
    // then (the GLES context's layer tells how); it keeps to the calling
    // thread unless the user's environment asks for threads.
    setenv("LP_NUM_THREADS", "0", 0);
    // SDL keeps attributes from one window to the next, so those of an earlier version are
    // cleared. They must be set before the window is created, as they choose its pixel format.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The engine draws into its own framebuffer, which an ES 3.0 window only
    // shows; under ES 2.0 it may have to draw into the window's directly.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, majorVersion == 2 ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, majorVersion == 2 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Centred on the first display, so it is that display's usable area
    // (without its panels) the window must keep to: a window larger than
    // the screen hides the game's edges, and its buttons, off it.
    int windowWidth = width > 0 ? width : 640, windowHeight = height > 0 ? height : 480;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    {
        const int askedWidth = windowWidth, askedHeight = windowHeight;
        // Keeps the proportions and only ever shrinks.
        FitToScreen(windowWidth, windowHeight, usable.w, usable.h);
        if (windowWidth != askedWidth || windowHeight != askedHeight)
            ConsolePrintf("   the window of %dx%d opens at %dx%d to fit the screen's %dx%d\n", askedWidth, askedHeight, windowWidth,
                windowHeight, usable.w, usable.h);
    }
    // The high-DPI flag lets the drawable have more pixels than the window has units, which is the
    // ratio GetContentScale measures.
    m_Window = SDL_CreateWindow(m_Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (m_Window != nullptr)
        m_GLContext = SDL_GL_CreateContext(m_Window);
    if (m_GLContext != nullptr && SDL_GL_MakeCurrent(m_Window, m_GLContext) == 0)
    {
        // Read back from EGL once the context is current on this thread.
        out.display = eglGetCurrentDisplay();
        out.context = eglGetCurrentContext();
        out.surface = eglGetCurrentSurface(EGL_DRAW);
    }
    // The override is process-wide, so it is put back whether or not the context was made. A
    // variable that was absent is removed, not left empty.
    if (majorVersion == 2)
    {
        if (previous != nullptr)
            setenv(kVersionOverride, saved.c_str(), 1);
        else
            unsetenv(kVersionOverride);
    }
    if (out.display == EGL_NO_DISPLAY || out.context == EGL_NO_CONTEXT || out.surface == EGL_NO_SURFACE)
    {
        ErrorString(FormatString("No OpenGL ES %d.0 window: %s", majorVersion, SDL_GetError()));
        // This also clears a half-made result, such as a window whose context failed.
        DestroyWindow();
        out = GLContextHandles();
        return false;
    }
    // SDL keeps the context and the window; the shell only draws with them.
    return true;
}

void SdlHostDriver::FitToScreen(int& width, int& height, int screenWidth, int screenHeight)
{
    if (width < 1 || height < 1 || screenWidth < 1 || screenHeight < 1 || (width <= screenWidth && height <= screenHeight))
        return;
    // The smaller of the two scales, in whole numbers so that no rounding
    // takes the window a pixel past the screen.
    if (int64_t(screenWidth) * height <= int64_t(screenHeight) * width)
    {
        // The height is computed before the width is overwritten, since it needs the old width. At
        // least 1 is kept: 5000x1 on a 1000-wide screen would otherwise round down to 0.
        height = int(std::max<int64_t>(1, int64_t(height) * screenWidth / width));
        width = screenWidth;
    }
    else
    {
        width = int(std::max<int64_t>(1, int64_t(width) * screenHeight / height));
        height = screenHeight;
    }
}

void SdlHostDriver::SwapBuffers()
{
    if (m_Window != nullptr)
        SDL_GL_SwapWindow(m_Window);
}

void SdlHostDriver::SetTextInputActive(bool active)
{
    if (active)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlHostDriver::SetScreenSaverEnabled(bool enabled)
{
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void SdlHostDriver::PresentMessage(const std::string& title, const std::string& text)
{
    // The call blocks until the box is closed. A null window only means the box has no parent.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), m_Window) != 0)
        ErrorString(std::string("The view \"") + title + "\" could not be shown: " + SDL_GetError());
}

bool SdlHostDriver::PollEvent(HostEvent& event)
{
    // The held event goes out before SDL's queue is read, so it directly follows its partner and
    // one slot is enough.
    if (m_HasPending)
    {
        m_HasPending = false;
        event = m_Pending;
        return true;
    }
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) == 1)
    {
        // Each SDL event starts from a blank HostEvent, so nothing carries over from one that was
        // skipped. The timestamp is when the event is read here, and is set before translation so
        // that a copied key event has it too.
        event = HostEvent();
        event.timestamp = GetTime();
        // An event with no translation is passed over; false from PollEvent means the queue is
        // empty.
        if (TranslateEvent(&sdl, event))
            return true;
    }
    return false;
}

int SdlHostDriver::KeyCodeOf(int sdlKey)
{
    // Space, return, escape, backspace, tab, delete and the printable keys
    // share their codes with SDL's symbols.
    if (sdlKey == SDLK_BACKSPACE || sdlKey == SDLK_TAB || sdlKey == SDLK_RETURN || sdlKey == SDLK_ESCAPE || sdlKey == SDLK_DELETE ||
        (sdlKey >= SDLK_SPACE && sdlKey <= SDLK_z && sdlKey != '%'))
        return sdlKey;
    // SDL numbers keypad 1 to 9 in a row, so keypad 5 gives 261. Keypad 0 comes after 9 there and
    // is in the table.
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return 257 + (sdlKey - SDLK_KP_1);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return 282 + (sdlKey - SDLK_F1);
    // F13 does not follow F12 in SDL's numbering, so it needs its own range: F14 gives 295.
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F15)
        return 294 + (sdlKey - SDLK_F13);
    struct Pair
    {
        int sdl;
        int code;
    };
    static const Pair kKeys[] = {
        {SDLK_CLEAR, 12}, {SDLK_PAUSE, 19}, {SDLK_KP_0, 256}, {SDLK_KP_PERIOD, 266}, {SDLK_KP_DIVIDE, 267}, {SDLK_KP_MULTIPLY, 268},
        {SDLK_KP_MINUS, 269}, {SDLK_KP_PLUS, 270}, {SDLK_KP_ENTER, 271}, {SDLK_KP_EQUALS, 272}, {SDLK_UP, 273}, {SDLK_DOWN, 274},
        {SDLK_RIGHT, 275}, {SDLK_LEFT, 276}, {SDLK_INSERT, 277}, {SDLK_HOME, 278}, {SDLK_END, 279}, {SDLK_PAGEUP, 280},
        {SDLK_PAGEDOWN, 281}, {SDLK_NUMLOCKCLEAR, 300}, {SDLK_CAPSLOCK, 301}, {SDLK_SCROLLLOCK, 302}, {SDLK_RSHIFT, 303},
        {SDLK_LSHIFT, 304}, {SDLK_RCTRL, 305}, {SDLK_LCTRL, 306}, {SDLK_RALT, 307}, {SDLK_LALT, 308}, {SDLK_LGUI, 311},
        {SDLK_RGUI, 312}, {SDLK_MODE, 313}, {SDLK_APPLICATION, 314}, {SDLK_HELP, 315}, {SDLK_PRINTSCREEN, 316}, {SDLK_SYSREQ, 317},
        {SDLK_MENU, 319}, {SDLK_POWER, 320}, {SDLK_UNDO, 322},
    };
    for (const Pair& pair : kKeys)
        if (pair.sdl == sdlKey)
            return pair.code;
    // 0 means no code; TranslateEvent sends no key event for it.
    return 0;
}

// Fills `event` and returns true, or returns false for an event to ignore. It also updates the
// remembered mouse state and may fill m_Pending.
bool SdlHostDriver::TranslateEvent(const void* sdlEvent, HostEvent& event)
{
    const SDL_Event& sdl = *static_cast<const SDL_Event*>(sdlEvent);
    switch (sdl.type)
    {
    case SDL_QUIT:
        event.type = HostEventType::kWillTerminate;
        return true;
    case SDL_APP_LOWMEMORY:
        event.type = HostEventType::kMemoryWarning;
        return true;
    case SDL_WINDOWEVENT:
        switch (sdl.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.type = HostEventType::kDidBecomeActive;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.type = HostEventType::kWillResignActive;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.type = HostEventType::kDidEnterBackground;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            event.type = HostEventType::kWillEnterForeground;
            return true;
        // SDL sends this for size changes made by the program as well as by the user. The sizes
        // are in window units, as in GetViewSize.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.type = HostEventType::kResize;
            event.width = sdl.window.data1;
            event.height = sdl.window.data2;
            return true;
        default:
            return false;
        }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The left button is the one finger of a mouse; the others have no
        // touch to stand for.
        if (sdl.button.which == SDL_TOUCH_MOUSEID || sdl.button.button != SDL_BUTTON_LEFT)
            return false;
        event.type = HostEventType::kPointer;
        // Phases are 0 for a press, 1 for a move and 3 for a release, for mouse and fingers alike.
        event.pointer.phase = sdl.type == SDL_MOUSEBUTTONDOWN ? 0 : 3;
        event.pointer.x = float(sdl.button.x);
        event.pointer.y = float(sdl.button.y);
        // A press has no earlier point, so it is its own previous position; a release reports the
        // last one seen.
        event.pointer.previousX = sdl.type == SDL_MOUSEBUTTONDOWN ? event.pointer.x : m_LastMouseX;
        event.pointer.previousY = sdl.type == SDL_MOUSEBUTTONDOWN ? event.pointer.y : m_LastMouseY;
        // Taken at the press only, so the moves and the release of a double click carry 2 as well.
        if (sdl.type == SDL_MOUSEBUTTONDOWN)
            m_MouseTapCount = sdl.button.clicks > 0 ? sdl.button.clicks : 1;
        event.pointer.tapCount = m_MouseTapCount;
        m_MouseDown = sdl.type == SDL_MOUSEBUTTONDOWN;
        m_LastMouseX = event.pointer.x;
        m_LastMouseY = event.pointer.y;
        return true;
    case SDL_MOUSEMOTION:
        // Moving with no button held is not a touch and is dropped.
        if (sdl.motion.which == SDL_TOUCH_MOUSEID || !m_MouseDown)
            return false;
        event.type = HostEventType::kPointer;
        event.pointer.phase = 1;
        event.pointer.x = float(sdl.motion.x);
        event.pointer.y = float(sdl.motion.y);
        event.pointer.previousX = m_LastMouseX;
        event.pointer.previousY = m_LastMouseY;
        event.pointer.tapCount = m_MouseTapCount;
        m_LastMouseX = event.pointer.x;
        m_LastMouseY = event.pointer.y;
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    {
        int width = 0, height = 0;
        GetViewSize(width, height);
        event.type = HostEventType::kPointer;
        // Device 0 is the mouse; a touch screen's devices start at 1 here.
        event.pointer.device = int64_t(sdl.tfinger.touchId) + 1;
        event.pointer.finger = int64_t(sdl.tfinger.fingerId);
        event.pointer.phase = sdl.type == SDL_FINGERDOWN ? 0 : (sdl.type == SDL_FINGERUP ? 3 : 1);
        // Finger positions are fractions of the window: 0.25 across a width of 800 is 200. With dx
        // 0.05 the previous x is 0.20 * 800 = 160.
        event.pointer.x = sdl.tfinger.x * float(width);
        event.pointer.y = sdl.tfinger.y * float(height);
        event.pointer.previousX = (sdl.tfinger.x - sdl.tfinger.dx) * float(width);
        event.pointer.previousY = (sdl.tfinger.y - sdl.tfinger.dy) * float(height);
        event.pointer.tapCount = 1;
        return true;
    }
    case SDL_TEXTINPUT:
        event.type = HostEventType::kText;
        CopyText(event.text, sizeof(event.text), sdl.text.text);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // A copy with the timestamp already set, because one press may yield both a text event and
        // this key event.
        HostEvent key = event;
        key.type = HostEventType::kKey;
        key.keyCode = KeyCodeOf(int(sdl.key.keysym.sym));
        key.keyDown = sdl.type == SDL_KEYDOWN;
        // A held key's repeats change no key state; they still edit text.
        const bool keyChanges = key.keyCode != 0 && sdl.key.repeat == 0;
        HostEventType textType = HostEventType::kNone;
        if (sdl.type == SDL_KEYDOWN)
            switch (sdl.key.keysym.sym)
            {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: textType = HostEventType::kTextReturn; break;
            case SDLK_ESCAPE: textType = HostEventType::kTextEscape; break;
            case SDLK_BACKSPACE: textType = HostEventType::kTextBackspace; break;
            default: break;
            }
        if (textType == HostEventType::kNone)
        {
            // An ordinary key gives just its key event. Repeats and keys without a code give
            // nothing.
            if (keyChanges)
                event = key;
            return keyChanges;
        }
        // Pressing Return gives kTextReturn now and the key event at the next PollEvent. Holding
        // Backspace gives both once, then only kTextBackspace for each repeat. Releases take the
        // branch above.
        event.type = textType;
        if (keyChanges)
        {
            m_Pending = key;
            m_HasPending = true;
        }
        return true;
    }
    default:
        return false;
    }
}
