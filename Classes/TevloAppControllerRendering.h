#pragma once

// The shell's rendering side: which rendering API runs, its main context,
// and the frame driver that runs one engine frame per display tick.

enum TevloRenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// How the candidates are created. The defaults: Metal is never available on
// this platform; ES 3.0 and ES 2.0 contexts come from Platform/GLES and
// become the main context. Tests put fakes here.
struct RenderingAPIBackends
{
    bool metalEnabled = false;
    bool gles3Enabled = true;
    bool (*loadMetal)() = nullptr;
    bool (*createGLESContext)(int api) = nullptr;
};
void SetRenderingAPIBackends(const RenderingAPIBackends& backends);
RenderingAPIBackends DefaultRenderingAPIBackends();
// Forgets the selection (and destroys the main context) so that it can run
// again; for tests and for shutdown.
void ResetRenderingAPISelection();

// True when the player settings' targetIOSGraphics is -1 or at least api.
bool TevloIsRenderingAPISupported(int api);
// Tries Metal, then ES 3.0, then ES 2.0 (each when enabled and supported);
// the first that is created wins. Answers the selected API (0: none).
int SelectRenderingAPI();
// The selected API; before selection an assertion and 0.
int RenderingAPI();
int TevloSelectedRenderingAPI();
// Gives the engine's device selection the shell's API and the back ends
// that can serve it.
void InstallRenderingBackends();

bool LoadMetal();
// Creates the main context for API 2 or 3; false when it cannot be made.
bool CreateGLESContextForAPI(int api);

// The device start-up hook: sizes the main display from the player settings
// and makes the main context current (unless Metal runs).
void TevloInitMainDisplayRendering(int* width, int* height);

// The driver beneath the shell: the default ES back end makes the main
// context through it, drawing into its view (not owned; null: headless
// surfaceless contexts).
class HostDriver;
void SetRenderingHostDriver(HostDriver* driver);
// A size the run asks for (the player's -screen) in place of the project's
// default screen size; 0 by 0 gives the project's back.
void SetRequestedScreenSize(int width, int height);
HostDriver* GetRenderingHostDriver();

// One engine frame: the player loop, with or without the quit check; false
// when the frame asked the application to quit.
bool RunPlayerFrame(bool noQuitCheck);

// The device's present hook: a finished frame reaches the window unless the
// application delegate holds it back (the first frame, a resigned app).
void InstallShellPresentHook();
