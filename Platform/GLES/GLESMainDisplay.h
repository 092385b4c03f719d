#pragma once
#include <atomic>
#include "Platform/GLES/GLESHeaders.h"

class GLESContext;
class GLESDisplaySurface;
struct GLESPixelBuffer;

// What the GLES devices ask of the host shell: the main context the shell
// chose, made current on demand, and the display surface the frames go to.
// The shell creates the context and hands it over; the devices only use it.

// Takes ownership; null destroys the main display (surface, then context).
void SetGLESMainContext(GLESContext* context);
GLESContext* GetGLESMainContext();
// Size of the display surface made by InitializeGLESMainDisplay.
void SetGLESMainDisplaySize(int width, int height);
GLESDisplaySurface* GetGLESMainDisplaySurface();
// Headless while the engine renders at another size than the screen's: the
// screen's back buffer, which each presented frame is copied to with linear
// filtering. Null otherwise (a window is its own screen surface).
GLESDisplaySurface* GetGLESMainScreenSurface();
// Rebuilds the main display for a screen of the given size and an engine
// target of the rendering size (below 1: the screen's): the display surface
// the engine draws into and, headless when the sizes differ, the screen
// surface. Runs where the main context is current (the render thread behind
// a threaded device); false when the surfaces could not be made, and the
// old ones are still the display.
// With `sampleCount` above 1 and gSupportsMSAA the engine's target is
// multisampled and resolved at each present.
// With a `targetTexture` (a texture cache's, of the rendering size) the
// engine draws into that texture, which each present copies to the screen
// (headless: a screen surface of the screen's size) and reads into
// `readback` (the texture's pixel buffer: BGRA rows top first), kept until
// the next rebuild; with samples the engine draws into multisampled buffers
// that each present resolves into the texture first.
bool RecreateGLESMainDisplaySurfaces(int screenWidth, int screenHeight, int renderWidth, int renderHeight, int sampleCount = 0,
                                     GLuint targetTexture = 0, GLESPixelBuffer* readback = nullptr);

// What the main context offers the display surfaces, set by
// InitRenderingGLES from the context's version (3: all three; 2: its
// extensions) and false before. Set where the context is current (the
// render thread behind a threaded device), read by the main thread.
extern std::atomic<bool> gSupportsDiscardFramebuffer;
extern std::atomic<bool> gSupportsMSAA;
extern std::atomic<bool> gSupportsPackedDepthStencil;
// Needs the main context current; any version but 2 and 3 is refused with
// a message and leaves the flags false.
bool InitRenderingGLES(int majorVersion);

// Makes the main context current and creates and binds its display surface;
// false when there is no main context. The renderer being made is not looked
// at: both versions share the one context.
bool InitializeGLESMainDisplay(int renderer);
bool GLES20AcquireContext();
void GLES20ReleaseContext();
bool GLES30AcquireContext();
void GLES30ReleaseContext();
bool GLESIsValidState();
// Answers whether rendering may go on; contextReset tells whether GL
// objects were lost (never here: the context is never taken away).
bool GLESHandleInvalidState(bool* contextReset);
// The ES 3.0 device is gone; the context outlives it, so nothing is to do.
void GLES30DeviceDestroyedHook(int renderer);
// Finishes the frame on the display surface.
void PresentMainDisplayFrame();
// The shell drew the frame onto the screen surface itself: the next present
// leaves the screen surface as it is instead of copying the frame up.
void MarkGLESMainScreenDrawn();
// When the main context draws into a window: copies the display surface to
// the window's framebuffer 0, scaled to the window's size, and shows it.
// False when there is no window or the context has no way to copy.
bool PresentMainDisplayToWindow();
// Whether those copies draw (the context cannot copy framebuffers, and the
// display is a texture): the device then forgets its record of GL state
// after a present.
bool GLESMainDisplayCopiesByDrawing();

// Host facts the capability detection reads.
int GetHostPhysicalMemoryMB();
// The generation of the device the host emulates (its model's).
int GetDeviceGeneration();
// Whether the emulated OS version is in [low, high), compared numerically.
bool IsSystemVersionInRange(const char* low, const char* high);
