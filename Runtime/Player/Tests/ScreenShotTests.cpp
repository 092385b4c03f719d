// Screenshots through a device that answers read-backs with known pixels:
// the request, the capture at present time, super-sized interleaving and
// the PNG the writer thread leaves behind.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/Tests/PNGTestDecode.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenShot.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Pixel (x, y) of the window reads (x, y, tile, 255); tile counts the reads.
class ReadbackDevice : public NullGfxDevice
{
public:
    // Fills rgba32 without row padding, bottom row first, so the buffer must hold width * height *
    // 4 bytes. A read told to fail is counted too, but leaves the buffer untouched.
    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, UInt8* rgba32) override
    {
        ++reads;
        if (fail)
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // In a window 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24. Casting y
                // first keeps the multiplication in size_t.
                UInt8* p = rgba32 + (size_t(y) * width + x) * 4;
                p[0] = UInt8(left + x);
                p[1] = UInt8(bottom + y);
                p[2] = UInt8(tile);
                p[3] = 255;
            }
        return true;
    }
    int reads = 0;
    // Set by a test's render hook, so the blue channel tells which render a pixel came from.
    int tile = 0;
    bool fail = false;
};

ReadbackDevice* g_Device = nullptr;
// Left, bottom, width and height as the window query reports them. The array outlives a test, so
// one that changes it must put these values back.
float g_Rect[4] = {0, 0, 4, 3};

class ScreenShotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* root = std::getenv("TEVLO_TEST_TMP");
        folder = std::string(root != nullptr ? root : "/tmp");
        ::mkdir(folder.c_str(), 0755);
        // The process id keeps test runs that go on side by side out of each other's files.
        folder += "/screenshots-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0755);
        g_Device = TEVLO_NEW(ReadbackDevice, kMemGfxDevice)();
        SetGfxDevice(g_Device);
        // The lambda reads g_Rect when it is called, so a test may change the rectangle after
        // SetUp.
        SetScreenShotWindowRectQuery([](float rect[4]) {
            for (int i = 0; i < 4; ++i)
                rect[i] = g_Rect[i];
        });
    }
    void TearDown() override
    {
        // Waiting comes first, so no write is still under way when the hooks and the device are
        // taken away.
        ScreenShot::WaitForWriterThread();
        SetScreenShotWindowRectQuery(nullptr);
        SetScreenShotRenderHooks(ScreenShotRenderHooks());
        SetGfxDevice(nullptr);
        g_Device = nullptr;
    }
    // The file is written on another thread; decoding without the wait could find no file or only
    // part of one.
    DecodedPNG Written(const std::string& path)
    {
        ScreenShot::WaitForWriterThread();
        return DecodePNGFileForTest(path);
    }
    std::string folder;
    LogCapture log;
};

TEST_F(ScreenShotTest, TheNextPresentWritesTheWindowAsAPNG)
{
    const std::string path = folder + "/plain.png";
    // A file left by an earlier run with the same process id could otherwise pass for this result.
    std::remove(path.c_str());
    g_Rect[0] = 2;
    g_Rect[1] = 1;
    g_Rect[2] = 4.9f; // truncated
    g_Rect[3] = 3;
    EXPECT_FALSE(IsScreenShotRequested());
    RequestScreenShot(path, 1);
    EXPECT_TRUE(IsScreenShotRequested());
    PlayerPresentFrame();
    EXPECT_FALSE(IsScreenShotRequested());
    EXPECT_EQ(g_Device->GetPresentedFrameCount(), 1);
    const DecodedPNG png = Written(path);
    ASSERT_EQ(png.width, 4);
    ASSERT_EQ(png.height, 3);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
    // The file's first row is the top of the window.
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x)
        {
            // The device fills from the bottom but a PNG starts at the top, so row 0 has green 1 +
            // (2 - 0) = 3 and row 2 has green 1. Red starts at the window's left edge, 2.
            const uint8_t* p = &png.rgba[size_t(row * 4 + x) * 4];
            EXPECT_EQ(p[0], 2 + x);
            EXPECT_EQ(p[1], 1 + (2 - row));
        }
    // Nothing more is captured at the next present.
    PlayerPresentFrame();
    EXPECT_EQ(g_Device->reads, 1);
    g_Rect[0] = g_Rect[1] = 0;
    g_Rect[2] = 4;
}

TEST_F(ScreenShotTest, SuperSizedCapturesInterleaveOneRenderPerSubPixel)
{
    const std::string path = folder + "/super.png";
    // Static, so the hook lambda can use it without a capture. It keeps its entries between runs
    // in one process, hence the clear.
    static std::vector<std::pair<int, int>> tiles;
    tiles.clear();
    ScreenShotRenderHooks hooks;
    hooks.renderTile = [](int column, int row, int factor) {
        tiles.emplace_back(column, row);
        // Marks the read that follows with its sub-pixel: column 1, row 1 gives 11.
        g_Device->tile = 10 * row + column;
    };
    SetScreenShotRenderHooks(hooks);
    RequestScreenShot(path, 2);
    CaptureScreenShot();
    EXPECT_EQ(tiles, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    const DecodedPNG png = Written(path);
    ASSERT_EQ(png.width, 8);
    ASSERT_EQ(png.height, 6);
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 8; ++x)
        {
            const int y = 5 - row; // image row, bottom first
            // With factor 2, image pixel (5, 3) counted from the bottom comes from window pixel
            // (2, 1) in the render for column 1, row 1, so it reads red 2, green 1 and blue 11.
            const uint8_t* p = &png.rgba[size_t(row * 8 + x) * 4];
            EXPECT_EQ(p[0], x / 2) << x << "," << y;
            EXPECT_EQ(p[1], y / 2) << x << "," << y;
            EXPECT_EQ(p[2], 10 * (y % 2) + (x % 2)) << x << "," << y;
        }
}

TEST_F(ScreenShotTest, FailuresAreReportedAndTheRequestIsConsumed)
{
    g_Device->fail = true;
    RequestScreenShot(folder + "/never.png", 0);
    CaptureScreenShot();
    EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
    // The request is cleared even though the read-back failed; otherwise it would be tried again
    // at a later present.
    EXPECT_FALSE(IsScreenShotRequested());
    EXPECT_TRUE(DecodePNGFileForTest(folder + "/never.png").rgba.empty());

    g_Device->fail = false;
    RequestScreenShot(folder + "/no-such-folder/shot.png", 0);
    CaptureScreenShot();
    // This time the read-back works and storing fails, which is the writer thread's work, so the
    // log is searched only after the wait.
    ScreenShot::WaitForWriterThread();
    EXPECT_TRUE(log.Contains("Failed to store screen shot"));
}

TEST_F(ScreenShotTest, ARelativePathGoesToThePersistentDataFolder)
{
    OverrideUserFolders(folder + "/documents", folder + "/caches");
    RequestScreenShot("relative.png", 0);
    CaptureScreenShot();
    // The path is put together while the override is in effect; after the next call it could name
    // another folder.
    const DecodedPNG png = Written(JoinPath(GetPersistentDataPath(), "relative.png"));
    OverrideUserFolders("", "");
    // A factor of 0 gives a capture of the plain window size.
    EXPECT_EQ(png.width, 4);
}
} // namespace
