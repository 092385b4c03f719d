#pragma once
class GfxDevice;

struct TevloDisplaySurfaceBase;

// The displays the shell tells the engine and the scripts about: the main
// display (the player's window when it draws into one, else the headless
// display surface), which never disconnects, and one per other screen SDL
// reports or a test connects headless. A display's handle is what scripts
// hold as its native pointer. Main thread only.

// The main display's handle.
void* GetMainDisplayHandle();
// Number of displays (always at least 1) and whether a handle is one of them.
int TevloDisplayCount();
bool TevloDisplayAvailable(void* display);

// The display's system back-buffer size in pixels: the window's size as the
// shell last reported it, else the display surface's. It answers both the
// system and the rendering size of a script's Display, even after a lower
// rendering resolution was asked for. A handle that is no display (the
// placeholder 0 among them) answers 0 x 0.
void TevloDisplaySurfaceSize(void* display, int* width, int* height);
// The engine's colour and depth surfaces of the display (the device's back
// buffer), into the out parameters that are not null; null without a device
// or for a handle that is no display.
void TevloDisplayRenderingBuffers(void* display, void** color, void** depth);
// For the main display, the screen manager's resolution request.
void TevloDisplaySetRenderingResolution(void* display, int width, int height);
// Prints the request, then asks the screen manager for that size (full
// screen, any refresh rate).
void TevloRequestRenderingResolution(unsigned width, unsigned height);

// Tells the scripts which displays exist (Display.RecreateDisplayList) and
// raises the deferred Display.FireDisplaysUpdated of the next frame. An
// exception in the script is logged.
void TevloUpdateDisplayList();
// A display's surfaces went away: finishes the device's work on them, and
// every live camera whose target buffers include either surface goes back
// to the back buffer.
void TevloInvalidateDisplaySurfaces(void* color, void* depth);
// A screen connected (replacing an earlier one of the same id) with its
// back buffer's size in pixels: its display joins the list the scripts get.
// It gets its view and surface record on the first script request for its
// size, buffers or resolution. Returns its handle.
void* TevloScreenDidConnect(int screenID, int width, int height);
// The screen's display leaves the list; cameras drawing into its surfaces
// go back to the main display. False for a screen never connected.
bool TevloScreenDidDisconnect(int screenID);
// Connects SDL's displays after the first (the main screen); 0 without SDL
// video. Returns how many it connected.
int TevloRegisterSDLScreens();
// After each present: a rendering resolution requested for another screen
// takes effect now, by the recreation rule.
void TevloPresentOtherDisplays();
// A display's surface record: null for a handle that is no display, or for
// another screen before its first request. The main display's is
// GetMainDisplaySurfaceRecord's.
const TevloDisplaySurfaceBase* TevloDisplaySurfaceRecord(void* display);
// Destroys the engine surfaces of the other screens (before the device
// goes); a later request for them makes them again.
void TevloReleaseOtherDisplaySurfaces();
// Forgets the other screens (tests), with their surfaces.
void ResetOtherDisplays();
// Activating a display has no effect on this platform: 0.
int TevloActivateDisplay(void* display);
// Cameras get no per-display target from the shell: null.
void* GetTargetDisplaySurface();

// The main display's rendering-surface record: the size of the screen's back
// buffer, of the engine's target, and the surface parameters.
const TevloDisplaySurfaceBase& GetMainDisplaySurfaceRecord();
// The same record as render plugins are handed it.
TevloDisplaySurfaceBase& GetMainDisplaySurfaceRecordForPlugins();
// Forgets the record (a new device starts from its own back buffer), and
// the texture-cache target with it.
void ResetMainDisplaySurfaceRecord();
// When the main display takes its rendering target from the texture cache
// (a render delegate asked for it in the surface parameters): the target's
// pixel buffer, which each presented frame is read into (BGRA, rows top
// first); null otherwise, or when no cache could be made (the target is
// then a texture of the display's own). Read it where the device draws: a
// render event or the present hook.
struct GLESPixelBuffer;
const GLESPixelBuffer* GetMainDisplayPixelBuffer();
// At the start of each frame, before it draws: measures the screen (the
// view's surface as the shell last reported it) and takes the requested
// rendering resolution (Screen.SetResolution, Display.SetRenderingResolution),
// and applies the recreation rule to the main display's record. What it
// rebuilds is made where the device draws, in the device's order of calls
// (through the threaded client's stream as a render event): the display
// surface at the rendering size, headless a screen surface when the sizes
// differ, and the back buffer's surfaces around them. The screen manager
// then renders at the rendering size. Nothing without an OpenGL ES device.
// The surfaces are multisampled when the current quality level asks for
// anti-aliasing and the context can (gSupportsMSAA); a change of level
// rebuilds the target, the depth buffer and the engine's surfaces, not the
// screen's.
void StartFrameRenderingGLES();
// Where the device draws (the render thread behind a threaded device): the
// main display's engine surfaces around its GL objects, the pair the engine
// draws into and, headless while it renders at another size than the
// screen's, the screen's pair (else null). Null before the first frame.
struct MainDisplayEngineBuffers
{
    void* color = nullptr;
    void* depth = nullptr;
    void* systemColor = nullptr;
    void* systemDepth = nullptr;
};
MainDisplayEngineBuffers GetMainDisplayEngineBuffersGLES();
// The present's step for a main display that renders below the screen's
// size into a texture of its own (main thread, as a present begins): the
// screen's pair becomes the back buffer, the frame is drawn onto it through
// TevloBlitToSystemGLES, and the engine's pair is the back buffer again.
// Behind a threaded client it runs while the main thread owns the device.
// False when the display has nothing to draw up.
bool PreparePresentGLES(GfxDevice& device);
// The current quality level's anti-aliasing samples, else `fallback`
// without quality settings; clamped to 0..4.
int TevloGetMSAASampleCount(int fallback);

// Registers the Display internal calls (before the script runtime starts).
void InstallDisplayInternalCalls();
struct InternalCallGroup;
namespace TevloEngine
{
// Display's internal calls, derived from its member list.
InternalCallGroup GetDisplayBindings();
} // namespace TevloEngine
