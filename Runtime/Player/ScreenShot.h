#pragma once
#include <string>

// Screenshots of the finished frame, taken just before the frame is
// presented and written as PNG files by a writer thread of their own.

// Queues a screenshot for the next presented frame; a second request before
// it replaces the first. A relative path is taken inside the persistent data
// folder. superSize below 2 reads the window as it is; n >= 2 renders the
// frame n x n times and interleaves the renders into an n times larger image.
void RequestScreenShot(const std::string& path, int superSize);
bool IsScreenShotRequested();
// Captures the frame for a pending request (the device's back buffer is made
// the target first) and hands it to the writer thread; the request is
// consumed in every case.
void CaptureScreenShot();

// Whether the host's present takes the screenshots, while it prepares the
// main surface (its target bound, then CaptureScreenShot): the player loop
// then leaves a request to it. Off by default: the player loop captures
// just before the device presents.
void SetScreenShotsTakenByPresent(bool taken);
bool AreScreenShotsTakenByPresent();

namespace ScreenShot
{
// Waits until the writer thread has written the last file.
void WaitForWriterThread();
} // namespace ScreenShot

// Rendering for super-sized captures: renderTile renders the whole frame
// (cameras, GUI, overlays) with the projections shifted by (column / n,
// row / n) of a pixel; begin and end bracket the tiles (texture biases,
// filtering). Until the renderers install them each tile reads the frame as
// it was rendered.
struct ScreenShotRenderHooks
{
    void (*begin)(int factor) = nullptr;
    void (*renderTile)(int column, int row, int factor) = nullptr;
    void (*end)() = nullptr;
};
void SetScreenShotRenderHooks(const ScreenShotRenderHooks& hooks);

// The window rectangle (x, y, width, height) captured; without a query it is
// the device's back buffer.
using ScreenShotWindowRectQuery = void (*)(float rect[4]);
void SetScreenShotWindowRectQuery(ScreenShotWindowRectQuery query);
