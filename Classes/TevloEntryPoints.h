#pragma once

// The flat set of engine calls the host shell makes, in this order:
// TevloInitRuntime, TevloInitApplicationNoGraphics, TevloInitApplicationGraphics,
// TevloLoadApplication, TevloPlayerLoop per frame, TevloCleanup. A start-up
// failure prints its reason and ends the process with status 1; a quit
// requested during a frame is answered to the caller, which ends the run.
int TevloInitRuntime(int argc, char** argv);
void TevloInitApplicationNoGraphics(const char* bundlePath);
void TevloInitApplicationGraphics();
void TevloLoadApplication();
// The same, with the caller's step run every `interval` seconds while the
// first scene loads.
void TevloLoadApplication(double interval, void (*step)(void* user), void* user);
// True when the frame asked the application to quit.
bool TevloPlayerLoop();
void TevloPlayerLoopUnchecked();
// The frame's input step: unless paused, the touch table's frame, then the
// mouse from the touches and the game controllers.
void TevloInputProcess();
void TevloPause(bool pause);
bool TevloIsPaused();
void TevloSetPlayerFocus(bool focused);
void TevloCleanup();
// The display link's rate: the target frame rate, 30 below 1 and 60 above 60.
int TevloDisplayLinkFrameRate();
