#pragma once
#include <cstdint>
#include <string>

// What the shell's logic asks of the system beneath it: a clock, a view that
// may be a real window, the events of the application's life and of its
// input, and a GL context that draws into the view. Two drivers stand here:
// a window on SDL2, and a headless driver with a virtual clock whose events
// a test or a start-up script queues. The shell behaves the same above both.

enum class HostEventType : int32_t
{
    kNone = 0,
    // Life cycle, in the platform's own words.
    kDidBecomeActive,
    kWillResignActive,
    kDidEnterBackground,
    kWillEnterForeground,
    kMemoryWarning,
    kWillTerminate,
    // A pointer (mouse button or finger) began, moved, stayed, ended or was
    // cancelled; see HostPointer.
    kPointer,
    // Text typed while text input is on (UTF-8), and the two keys that end it.
    kText,
    kTextBackspace,
    kTextReturn,
    kTextEscape,
    // The view's size in points changed.
    kResize,
    // An accelerometer sample, in g.
    kAcceleration,
    // A key of the keyboard went down or up; see HostEvent::keyCode.
    kKey,
};

// One pointer of a pointer event. (device, finger) names the pointer for as
// long as it is down: the mouse is device 0, finger 0; finger IDs of a touch
// screen are whatever the system gives, 0 included.
struct HostPointer
{
    int64_t device = 0;
    int64_t finger = 0;
    // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled.
    int32_t phase = 0;
    // View points, origin at the top left.
    float x = 0;
    float y = 0;
    float previousX = 0;
    float previousY = 0;
    int32_t tapCount = 1;
};

struct HostEvent
{
    HostEventType type = HostEventType::kNone;
    // Seconds on the driver's clock.
    double timestamp = 0;
    HostPointer pointer;
    // kText: up to 31 bytes, zero-terminated.
    char text[32] = {};
    // kResize: the new view size in points.
    int32_t width = 0;
    int32_t height = 0;
    // kAcceleration.
    float x = 0;
    float y = 0;
    float z = 0;
    // kKey: the engine's key code (ASCII for the printable keys and space,
    // return, escape, backspace, tab, delete; 256.. for the keypad,
    // 273..276 for the arrows up, down, right, left, 282.. for F1..,
    // 300.. for the lock and modifier keys), and whether it went down.
    int32_t keyCode = 0;
    bool keyDown = false;
};

class HostDriver
{
public:
    virtual ~HostDriver() = default;

    // True when frames reach a window on a display.
    virtual bool IsWindowed() const = 0;
    // Monotonic seconds.
    virtual double GetTime() const = 0;
    // Returns once the clock has reached `time` or an event is waiting.
    virtual void WaitUntil(double time) = 0;
    // The display's refresh rate in Hz.
    virtual int GetRefreshRate() const = 0;
    // Takes the oldest waiting event; false when none waits.
    virtual bool PollEvent(HostEvent& event) = 0;

    // The view in points and the points-to-pixels scale.
    virtual void GetViewSize(int& width, int& height) const = 0;
    virtual float GetContentScale() const = 0;
    // The EGL objects of the main GL context of an ES version (2 or 3),
    // current on return and drawing into the view's window. A view without a
    // window answers true with all three null: the context is then made
    // without a surface. False when that version cannot be had.
    struct GLContextHandles
    {
        void* display = nullptr;
        void* context = nullptr;
        void* surface = nullptr;
    };
    virtual bool CreateGLContext(int majorVersion, int width, int height, GLContextHandles& out) = 0;
    // Shows the frame that was drawn into framebuffer 0 of the view.
    virtual void SwapBuffers() = 0;

    // Text input for the on-screen keyboard's stand-in.
    virtual void SetTextInputActive(bool active) = 0;
    // Whether the screen may dim while the game runs.
    virtual void SetScreenSaverEnabled(bool enabled) = 0;
    // A system view's text, shown modally over the view until the player
    // closes it (a window's message box); returns once it is closed.
    virtual void PresentMessage(const std::string& title, const std::string& text) = 0;
};
