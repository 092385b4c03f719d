/*
 * Turns a queued request into a PNG file in two stages: CaptureScreenShot reads the back buffer on
 * the calling thread, then a writer thread converts and stores the pixels. Globals hold a single
 * pending request, the render hooks and the window query. The image travels in a heap-allocated
 * job that belongs to the writer once Run is called. One thread object serves every capture, so a
 * new capture first waits for the previous file to be finished.
 */
#include "Runtime/Player/ScreenShot.h"
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"

namespace
{
struct PendingRequest
{
    bool pending = false;
    std::string path;
    int superSize = 0;
};
PendingRequest g_Request;
ScreenShotRenderHooks g_Hooks;
ScreenShotWindowRectQuery g_WindowRect = nullptr;
bool g_TakenByPresent = false;

struct WriterJob
{
    std::string path;
    Image image;
};

Thread& GetWriterThread()
{
    static Thread thread;
    return thread;
}

void* WriteScreenShot(void* data)
{
    WriterJob* job = static_cast<WriterJob*>(data);
    // Drops the alpha channel of the RGBA capture, here on the writer thread so that the
    // conversion does not hold up the capturing one.
    job->image.ReformatIfNeeded(job->image.GetWidth(), job->image.GetHeight(), kTexFormatRGB24);
    if (!WriteImageToPNGFile(job->image, job->path))
        ErrorString("Failed to store screen shot");
    TEVLO_DELETE(job, kMemTexture);
    return nullptr;
}

void WindowRect(GfxDevice& device, int& x, int& y, int& width, int& height)
{
    float rect[4] = {0, 0, 0, 0};
    if (g_WindowRect != nullptr)
        g_WindowRect(rect);
    else if (RenderSurfaceHandle back = device.GetBackBufferColorSurface())
    {
        rect[2] = float(back->width);
        rect[3] = float(back->height);
    }
    // Truncated as integers; a rectangle that is no number reads as empty.
    auto toInt = [](float v) { return std::isfinite(v) && std::fabs(v) < 1e9f ? int(v) : 0; };
    x = toInt(rect[0]);
    y = toInt(rect[1]);
    width = toInt(rect[2]);
    height = toInt(rect[3]);
}

bool ReadTile(GfxDevice& device, Image& image, int x, int y)
{
    return image.HasPixels() && device.CaptureScreenshot(x, y, image.GetWidth(), image.GetHeight(), image.GetImageData());
}

bool CaptureSuperSized(GfxDevice& device, Image& result, int x, int y, int width, int height, int n)
{
    Image tile(width, height, kTexFormatRGBA32);
    if (!result.SetImage(width * n, height * n, kTexFormatRGBA32, true) || !tile.HasPixels())
        return false;
    if (g_Hooks.begin != nullptr)
        g_Hooks.begin(n);
    bool ok = true;
    for (int i = 0; i < n && ok; ++i)
        for (int j = 0; j < n && ok; ++j)
        {
            if (g_Hooks.renderTile != nullptr)
                g_Hooks.renderTile(j, i, n);
            ok = ReadTile(device, tile, x, y);
            for (int ty = 0; ok && ty < height; ++ty)
                for (int tx = 0; tx < width; ++tx)
                {
                    // Tile (j, i) fills every nth pixel from column j and row i. With n = 2, j = 1
                    // and i = 0, tile pixel (3, 1) goes to column 3 * 2 + 1 = 7 of row 1 * 2 + 0 =
                    // 2, so the n * n tiles cover each result pixel exactly once.
                    const uint32_t* from = reinterpret_cast<const uint32_t*>(tile.GetRowPtr(ty)) + tx;
                    uint32_t* to = reinterpret_cast<uint32_t*>(result.GetRowPtr(ty * n + i)) + (tx * n + j);
                    *to = *from;
                }
        }
    // Also runs when a tile failed, so each begin gets its end; the early return above comes
    // before begin.
    if (g_Hooks.end != nullptr)
        g_Hooks.end();
    return ok;
}
} // namespace

void RequestScreenShot(const std::string& path, int superSize)
{
    std::string full = path;
    // An empty path is left empty, and CaptureScreenShot then reports an error for it.
    if (!full.empty() && full[0] != '/')
    {
        const std::string folder = GetPersistentDataPath();
        if (!folder.empty())
            full = JoinPath(folder, full);
    }
    g_Request.pending = true;
    g_Request.path = full;
    g_Request.superSize = superSize;
}

bool IsScreenShotRequested() { return g_Request.pending; }

void SetScreenShotsTakenByPresent(bool taken) { g_TakenByPresent = taken; }
bool AreScreenShotsTakenByPresent() { return g_TakenByPresent; }

void CaptureScreenShot()
{
    if (!g_Request.pending)
        return;
    // Copied and cleared before the capture is attempted, so a failure is reported once and not
    // retried on each frame.
    PendingRequest request = g_Request;
    g_Request = PendingRequest();
    if (!IsGfxDevice())
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &color, device.GetBackBufferDepthSurface(), 0, -1);

    int x = 0, y = 0, width = 0, height = 0;
    WindowRect(device, x, y, width, height);
    Image image;
    bool ok = false;
    if (width > 0 && height > 0)
    {
        // Factors from 2 up need both result sides to be at most 32767: a width of 1920 allows 17
        // (32640) but not 18 (34560). The products are 64-bit, so a huge factor cannot overflow
        // them.
        const int n = request.superSize;
        if (n < 2)
        {
            ok = image.SetImage(width, height, kTexFormatRGBA32, true) && ReadTile(device, image, x, y);
        }
        else if (int64_t(width) * n <= 0x7FFF && int64_t(height) * n <= 0x7FFF)
        {
            ok = CaptureSuperSized(device, image, x, y, width, height, n);
        }
    }
    if (!ok || request.path.empty())
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    WriterJob* job = TEVLO_NEW(WriterJob, kMemTexture)();
    job->path = request.path;
    job->image = std::move(image);
    Thread& writer = GetWriterThread();
    // Has to come before Run, since the shared thread object takes one job at a time; this blocks
    // until the earlier file is done.
    writer.WaitForExit(false);
    writer.SetName("Screenshot writer");
    writer.Run(&WriteScreenShot, job);
}

void ScreenShot::WaitForWriterThread() { GetWriterThread().WaitForExit(false); }

void SetScreenShotRenderHooks(const ScreenShotRenderHooks& hooks) { g_Hooks = hooks; }
void SetScreenShotWindowRectQuery(ScreenShotWindowRectQuery query) { g_WindowRect = query; }
