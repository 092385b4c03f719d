// Camera capture through the generated cameras and through the stand-in of
// a desktop without any.
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include <vector>
#include "Classes/CameraCaptureController.h"
#include "Classes/HostServices.h"
#include "Classes/Sensors.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Collects what one enumeration reports. The two vectors grow together, so index i in both
// describes the same device.
struct Listed
{
    std::vector<std::string> names;
    std::vector<bool> front;
};

// Enumeration callback: the consumer pointer must be the Listed handed to
// TevloEnumerateVideoDevices, since the cast is unchecked. The name is copied into a std::string,
// so the caller's pointer need not outlive the call.
void ListDevice(void* consumer, const char* name, bool frontFacing)
{
    Listed* listed = static_cast<Listed*>(consumer);
    listed->names.push_back(name);
    listed->front.push_back(frontFacing);
}

// Written by CountFrame and read by the tests without any lock or atomic, which holds only while
// frames are delivered on the test's own thread. The fixture resets both before each of its tests.
int g_Received = 0;
void* g_LastUserData = nullptr;
void CountFrame(CameraCaptureController*, void* userData)
{
    ++g_Received;
    g_LastUserData = userData;
}

// The order matters: tests pass 0 for the back camera and 1 for the front one. The back camera's
// two ranges overlap from 2 to 30, and the front camera sets no range here.
std::vector<HostCameraDevice> TwoCameras()
{
    HostCameraDevice back;
    back.name = "Back Camera";
    back.frameRateRanges = {{2, 30}, {2, 60}};
    HostCameraDevice front;
    front.name = "Front Camera";
    front.frontFacing = true;
    return {back, front};
}

// Puts the two generated cameras and the counting receiver in place for one test. Both are
// process-wide settings, so whatever a test changes has to be undone in the destructor.
class CameraCapture : public ::testing::Test
{
protected:
    CameraCapture() : cameras(TwoCameras())
    {
        SetHostCameraSystem(&cameras);
        SetCameraFrameReceiver(&CountFrame);
        g_Received = 0;
        g_LastUserData = nullptr;
    }
    ~CameraCapture() override
    {
        SetHostCameraSystem(nullptr);
        SetCameraFrameReceiver(nullptr);
        SetHostCaptureAuthorization(1, 1);
        SetSensorOrientationOverride(0);
    }
    GeneratedCameraSystem cameras;
};

TEST(CameraStandIn, ADesktopHasNoCamerasAndCameraAccessIsGranted)
{
    SetHostCameraSystem(nullptr);
    Listed listed;
    TevloEnumerateVideoDevices(&listed, &ListDevice);
    EXPECT_TRUE(listed.names.empty());
    EXPECT_EQ(TevloCreateCameraCapture(0, 640, 480, 30, nullptr), nullptr);
    EXPECT_EQ(GetCaptureAuthorizationStatus(1), 1);
    EXPECT_EQ(GetCaptureAuthorizationStatus(2), 1);
    // Kinds other than 1 and 2 answer 2, the same status that makes creation return null in the
    // denied-access test.
    EXPECT_EQ(GetCaptureAuthorizationStatus(0), 2);
    EXPECT_EQ(GetCaptureAuthorizationStatus(3), 2);
}

TEST_F(CameraCapture, DevicesAreListedInOrderWithTheirFacing)
{
    Listed listed;
    TevloEnumerateVideoDevices(&listed, &ListDevice);
    EXPECT_EQ(listed.names, (std::vector<std::string>{"Back Camera", "Front Camera"}));
    EXPECT_EQ(listed.front, (std::vector<bool>{false, true}));
}

TEST_F(CameraCapture, PresetAndFrameRateFollowTheRequest)
{
    struct PresetCase
    {
        int width;
        int presetWidth;
        int presetHeight;
    };
    // Each expected preset is the one nearest in width among those listed. 800 is 160 away from
    // 640 but 480 from 1280; 960 is 320 away from both and goes to the smaller; 100 and 4000 lie
    // outside the list and get its ends.
    const PresetCase presets[] = {{800, 640, 480}, {960, 640, 480}, {100, 352, 288}, {1280, 1280, 720}, {4000, 1920, 1080}};
    for (const PresetCase& c : presets)
    {
        int w = 0, h = 0;
        PickCapturePreset(cameras, 0, c.width, w, h);
        EXPECT_EQ(w, c.presetWidth) << c.width;
        EXPECT_EQ(h, c.presetHeight) << c.width;
    }
    NoCameraSystem none;
    LogCapture capture;
    int w = 0, h = 0;
    PickCapturePreset(none, 0, 640, w, h);
    EXPECT_TRUE(capture.Contains("Cannot pick capture preset"));

    const std::vector<HostCameraFrameRateRange> ranges = {{2, 30}, {2, 60}};
    // The result is an index into the ranges. 30 fits both and takes the first, 45 fits only {2,
    // 60}, and 1 lies below both yet still gets index 0 instead of a failure.
    EXPECT_EQ(PickFrameRateRange(ranges, 30), 0);
    EXPECT_EQ(PickFrameRateRange(ranges, 45), 1);
    EXPECT_EQ(PickFrameRateRange(ranges, 1), 0);
    // Has to stand before the call with an empty list, because the same capture then holds that
    // message.
    EXPECT_FALSE(capture.Contains("Cannot pick frame rate range")) << "a device with ranges picks one quietly";
    // A device that lists no range at all is reported, and no range is set.
    EXPECT_EQ(PickFrameRateRange({}, 30), -1);
    EXPECT_TRUE(capture.Contains("Cannot pick frame rate range"));
}

TEST_F(CameraCapture, DeniedAccessMakesNoCaptureAndUndecidedProceeds)
{
    SetHostCaptureAuthorization(1, 2);
    EXPECT_EQ(TevloCreateCameraCapture(0, 640, 480, 30, nullptr), nullptr);
    SetHostCaptureAuthorization(1, 0);
    CameraCaptureController* controller = TevloCreateCameraCapture(0, 640, 480, 0, nullptr);
    ASSERT_NE(controller, nullptr);
    TevloCameraCaptureStop(controller);
    // Access is still undecided here, which the creation above showed to be enough, so this null
    // comes from index 5 having no device.
    EXPECT_EQ(TevloCreateCameraCapture(5, 640, 480, 30, nullptr), nullptr);
}

TEST_F(CameraCapture, FramesArriveOnTheMainThreadAndReadBottomRowFirst)
{
    // Only the address of this int counts: it serves as an opaque user pointer.
    int texture = 0;
    // A rate of 0: only pushed frames arrive, so the test sees exact counts.
    CameraCaptureController* controller = TevloCreateCameraCapture(0, 352, 288, 0, &texture);
    ASSERT_NE(controller, nullptr);
    // Starting at -1 shows that the zeros are really written for a capture that has no frame yet.
    int w = -1, h = -1;
    TevloCameraCaptureExtents(controller, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    PumpCameraCaptures();
    EXPECT_EQ(g_Received, 0);
    TevloCameraCaptureStart(controller);
    EXPECT_EQ(GetLiveCameraCaptureCount(), 1);
    (void)controller;
    TevloCameraCaptureStop(controller);
    EXPECT_EQ(GetLiveCameraCaptureCount(), 0);

    // A frame pushed from another thread reaches the receiver in the next
    // frame step, with the texture object given at creation.
    auto stream = std::make_unique<GeneratedCameraStream>(2, 2, 0.0f);
    // Taken before the move below empties the unique_ptr. The controller owns the stream from then
    // on, so raw is usable only as long as the controller keeps it.
    GeneratedCameraStream* raw = stream.get();
    CameraCaptureController own(std::move(stream), false, &texture);
    own.Start();
    std::thread producer([raw] { raw->Push(); });
    // Joining first guarantees that the push is complete, so the single Sample below cannot miss
    // the frame.
    producer.join();
    ASSERT_TRUE(own.Sample());
    EXPECT_EQ(own.GetWidth(), 2);
    uint8_t pixels[16] = {};
    uint8_t top[4], bottom[4];
    // Arguments are the frame's sequence number, x and y, with y counted from the top. In a 2x2
    // frame, row 0 is the top and row 1 the bottom.
    GeneratedCameraSystem::GeneratedPixel(1, 0, 0, top);
    GeneratedCameraSystem::GeneratedPixel(1, 0, 1, bottom);
    const HostCameraFrame& frame = own.GetFrame();
    ASSERT_EQ(frame.pixels.size(), 16u);
    CameraCaptureController* handle = &own;
    ASSERT_TRUE(TevloCameraCaptureReadToMemory(handle, pixels, 2, 2));
    // A row is 2 pixels of 4 bytes, so the output's first row starts at byte 0 and its second at
    // byte 8. The frame's bottom row is expected first.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), std::vector<uint8_t>(bottom, bottom + 4));
    EXPECT_EQ(std::vector<uint8_t>(pixels + 8, pixels + 12), std::vector<uint8_t>(top, top + 4));

    LogCapture capture;
    // Holds 16 bytes while a 4x4 read would fill 64, so the refusal has to come before anything is
    // written.
    uint8_t untouched[16] = {};
    EXPECT_FALSE(TevloCameraCaptureReadToMemory(handle, untouched, 4, 4));
    EXPECT_EQ(untouched[0], 0);
    EXPECT_TRUE(capture.Contains("not the 4x4 asked for"));
}

TEST_F(CameraCapture, RunningCapturesDeliverThroughTheFrameStepUntilStopped)
{
    int texture = 0;
    CameraCaptureController* controller = TevloCreateCameraCapture(1, 352, 288, 60, &texture);
    ASSERT_NE(controller, nullptr);
    TevloCameraCaptureStart(controller);
    // Frame steps until the camera's thread made a frame; the count of steps
    // is whatever the machine needs, the result is not.
    while (g_Received == 0)
    {
        PumpCameraCaptures();
        std::this_thread::yield();
    }
    EXPECT_EQ(g_LastUserData, &texture);
    int w = 0, h = 0;
    TevloCameraCaptureExtents(controller, &w, &h);
    EXPECT_EQ(w, 352);
    EXPECT_EQ(h, 288);
    TevloCameraCapturePause(controller);
    // Stop joins the camera's thread before the record goes.
    TevloCameraCaptureStop(controller);
    EXPECT_EQ(GetLiveCameraCaptureCount(), 0);
}

// Rows are orientations 1 to 4, columns back and front camera. Facing matters only in the last
// two: orientation 3 gives 0 for the back camera and 180 for the front one.
TEST_F(CameraCapture, VideoRotationFollowsTheOrientationAndFacing)
{
    auto back = TevloCreateCameraCapture(0, 352, 288, 0, nullptr);
    auto front = TevloCreateCameraCapture(1, 352, 288, 0, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    const int expected[4][2] = {{90, 90}, {270, 270}, {0, 180}, {180, 0}};
    for (int orientation = 1; orientation <= 4; ++orientation)
    {
        SetSensorOrientationOverride(orientation);
        EXPECT_EQ(TevloCameraCaptureVideoRotationDeg(back), expected[orientation - 1][0]) << orientation;
        EXPECT_EQ(TevloCameraCaptureVideoRotationDeg(front), expected[orientation - 1][1]) << orientation;
    }
    EXPECT_FALSE(TevloCameraCaptureVerticallyMirrored(back));
    TevloCameraCaptureStop(back);
    TevloCameraCaptureStop(front);
}
} // namespace

TEST_F(CameraCapture, AWebCamTexturePlaysAGeneratedCameraThroughTheFrameStep)
{
    InstallWebCamCapture();
    WebCamTexture camera(kMemBaseObject, kCreateObjectDefault);
    WebCamTexture* texture = &camera;
    texture->SetDevice("Front Camera");
    texture->SetRequestedWidth(352);
    texture->SetRequestedHeight(288);
    texture->SetRequestedFPS(60);
    ASSERT_TRUE(texture->Play());
    ASSERT_TRUE(texture->IsCapturing());
    EXPECT_EQ(GetLiveCameraCaptureCount(), 1);
    // Frame steps until the camera's thread made a frame: delivered on this
    // thread by the shell, marked by the engine's video-texture update.
    while (!texture->DidUpdateThisFrame())
    {
        PumpCameraCaptures();
        UpdateVideoTextures();
        std::this_thread::yield();
    }
    EXPECT_EQ(texture->GetDataWidth(), 352);
    EXPECT_EQ(texture->GetDataHeight(), 288);
    // The pixels come up bottom row first when asked for.
    const uint32_t* pixels = texture->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    uint8_t bottomLeft[4] = {};
    std::memcpy(bottomLeft, pixels, 4);
    bool generated = false;
    // How many frames the camera made before this one is unknown, so sequence numbers are tried
    // until one fits. Row 287 is the bottom of 288, and pixels + 352 is one row further on, as
    // each element is a whole pixel. Matching row 286 there confirms the row order as well as the
    // first pixel.
    for (uint64_t sequence = 1; sequence < 100000 && !generated; ++sequence)
    {
        uint8_t expected[4];
        GeneratedCameraSystem::GeneratedPixel(sequence, 0, 287, expected);
        uint8_t nextRow[4];
        GeneratedCameraSystem::GeneratedPixel(sequence, 0, 286, nextRow);
        generated = std::memcmp(expected, bottomLeft, 4) == 0 && std::memcmp(nextRow, pixels + 352, 4) == 0;
    }
    EXPECT_TRUE(generated);
    // Stop joins the camera's delivery before the record goes.
    texture->Stop();
    EXPECT_EQ(GetLiveCameraCaptureCount(), 0);
    // The capture functions are process-wide too, and the fixture does not reset them, so the test
    // empties them itself.
    SetWebCamCaptureFunctions({});
}
