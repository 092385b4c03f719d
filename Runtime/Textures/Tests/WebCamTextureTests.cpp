/*
 * Tests the webcam texture without a real camera, from the padding of its memory through device
 * lookup to the life of a capture. A fake installs a table of capture functions; Play finds the
 * device and creates a controller through that table, and the test then hands in frames by calling
 * ReceiveCameraFrame with the record the fake was given. UpdateVideoTextures turns pending frames
 * into one update, and pixels are read back on request. The recording device shows what was
 * uploaded, bound or registered, so its records are cleared before steps that count from zero. The
 * fake must exist before Play or GetDevices can find cameras.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Player/VideoTextureHooks.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/WebCamTexture.h"

using namespace texturetest;

namespace
{
// The host's capture functions as a table the test fills: cameras by name,
// a controller per capture, frames of a chosen size.
struct FakeCameras
{
    // The position in this list is the device number that create receives; the flag marks a front
    // camera.
    std::vector<std::pair<std::string, bool>> devices;
    int created = 0, started = 0, paused = 0, stopped = 0;
    int lastDevice = -1;
    int width = 4, height = 2;
    bool refuseCreate = false;
    // Kept from the latest successful create call; tests pass it to ReceiveCameraFrame to play the
    // part of the camera.
    WebCamTexture::CaptureRecord* record = nullptr;
    // Its address serves as the non-null controller handle; the value is not read.
    int controller = 0;

    // The capture functions get no pointer to the fake, so their captureless lambdas find it here.
    // One fake can be in use at a time, since a second would replace the first.
    static FakeCameras*& Current()
    {
        static FakeCameras* current = nullptr;
        return current;
    }
    FakeCameras()
    {
        Current() = this;
        WebCamCaptureFunctions f;
        f.enumerateDevices = [](void* consumer, void (*callback)(void*, const char*, bool)) {
            for (auto& [name, front] : Current()->devices)
                callback(consumer, name.c_str(), front);
        };
        // A null result means the camera could not be opened; it leaves the counters and the
        // record untouched.
        f.create = [](int device, int, int, int, void* record) -> void* {
            FakeCameras& c = *Current();
            if (c.refuseCreate)
                return nullptr;
            ++c.created;
            c.lastDevice = device;
            c.record = static_cast<WebCamTexture::CaptureRecord*>(record);
            return &c.controller;
        };
        f.start = [](void*) { ++Current()->started; };
        f.pause = [](void*) { ++Current()->paused; };
        f.stop = [](void*) { ++Current()->stopped; };
        f.extents = [](void*, int* w, int* h) {
            *w = Current()->width;
            *h = Current()->height;
        };
        // The copy is refused unless the caller asks for the current frame size. Byte i gets the
        // value i, which for the default 4 by 2 frame of 32 bytes runs from 0 to 31, so a test can
        // tell each offset by its value.
        f.readToMemory = [](void*, void* destination, int w, int h) {
            if (w != Current()->width || h != Current()->height)
                return false;
            auto* p = static_cast<uint8_t*>(destination);
            for (int i = 0; i < w * h * 4; ++i)
                p[i] = uint8_t(i);
            return true;
        };
        SetWebCamCaptureFunctions(f);
    }
    ~FakeCameras()
    {
        // The table is emptied before Current becomes null, because every installed lambda
        // dereferences Current. The fixture's members outlive this fake, which is a local of the
        // test body.
        SetWebCamCaptureFunctions({});
        Current() = nullptr;
    }
};

// Members are destroyed in reverse order, so objects is torn down while the recording device of
// scope still exists.
class WebCam : public ::testing::Test
{
protected:
    TextureDeviceScope scope{0};
    TextureObjects objects;
    WebCamTexture* Make(const std::string& device = "")
    {
        auto* texture = objects.Make<WebCamTexture>();
        texture->SetDevice(device);
        return texture;
    }
};
} // namespace

TEST_F(WebCam, VideoMemoryIsPaddedForTheDevice)
{
    struct Case
    {
        int npot;
        int width, height;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    };
    // With no support for other sizes, 100x50 goes into 128x64; the padded area is one column and
    // one row larger than the image, 101x51, and the UV scale is 100/128 = 50/64 = 0.78125. Full
    // support, or a size that is already a power of two, needs no padding and keeps the scale at
    // 1.
    const Case cases[] = {
        {0, 100, 50, 128, 64, 101, 51, 0.78125f, 0.78125f},
        {2, 100, 50, 100, 50, 100, 50, 1.0f, 1.0f},
        {0, 64, 64, 64, 64, 64, 64, 1.0f, 1.0f},
        {0, 1, 1, 1, 1, 1, 1, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        gGraphicsCaps.npotTextureSupport = c.npot;
        scope.device->ClearRecords();
        WebCamTexture* t = Make();
        t->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(t->GetTextureWidth(), c.textureWidth) << c.width;
        EXPECT_EQ(t->GetTextureHeight(), c.textureHeight) << c.height;
        EXPECT_EQ(t->GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(t->GetPaddedHeight(), c.paddedHeight);
        EXPECT_FLOAT_EQ(t->GetUVScaleX(), c.uvX);
        EXPECT_FLOAT_EQ(t->GetUVScaleY(), c.uvY);
        EXPECT_TRUE(t->DidUpdateThisFrame());
        // The device texture is made at its full size in the buffer's format.
        ASSERT_EQ(scope.device->uploads.size(), 1u);
        EXPECT_EQ(scope.device->uploads[0].width, c.textureWidth);
        EXPECT_EQ(scope.device->uploads[0].height, c.textureHeight);
        EXPECT_EQ(scope.device->uploads[0].format, int(kTexFormatBGRA32));
        // The image starts filled with 255 in each pixel's first byte.
        const uint32_t* buffer = t->BaseVideoTexture::GetImageBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer[0], 255u);
        // For the first case this is index 101 * 51 - 1 = 5150, which lies beyond the 5000 pixels
        // of the image itself, so the fill has to cover the padding too.
        EXPECT_EQ(buffer[size_t(c.paddedWidth) * size_t(c.paddedHeight) - 1], 255u);
        ASSERT_FALSE(scope.device->params.empty());
        EXPECT_EQ(scope.device->params.back().filter, int(kTexFilterBilinear));
        EXPECT_EQ(scope.device->params.back().wrap, int(kTexWrapClamp));
    }
}

TEST_F(WebCam, SizesThatOverflowAreRefusedWithNothingMade)
{
    gGraphicsCaps.npotTextureSupport = 2;
    // 100000 x 100000 exceeds 32 bits already as a pixel count. 32768 x 32768 is 2^30 pixels,
    // which fits, but at four bytes each it comes to 2^32, one more than 32 bits can hold.
    const struct
    {
        int width, height;
        const char* message;
    } cases[] = {
        {100000, 100000, "integer overflow in multiplication"},
        {1 << 15, 1 << 15, "integer overflow in multiplication"},
    };
    for (const auto& c : cases)
    {
        scope.device->ClearRecords();
        WebCamTexture* t = Make();
        LogCapture log;
        t->InitVideoMemory(c.width, c.height);
        EXPECT_TRUE(log.Contains(c.message)) << log.AllText();
        EXPECT_EQ(t->BaseVideoTexture::GetImageBuffer(), nullptr);
        EXPECT_TRUE(scope.device->uploads.empty());
    }
}

TEST_F(WebCam, WithoutCamerasPlayReportsTheMissingDeviceAndStaysEmpty)
{
    // The default: no capture functions, so no camera.
    const struct
    {
        const char* device;
        const char* message;
    } cases[] = {
        {"", "No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype)."},
        {"Front", "Cannot find webcam device Front."},
    };
    for (const auto& c : cases)
    {
        WebCamTexture* t = Make(c.device);
        LogCapture log;
        // Play returns true although no device was found; the log carries the failure. The texture
        // then counts as playing without capturing, so the two states are checked apart.
        EXPECT_TRUE(t->Play());
        EXPECT_TRUE(log.Contains(c.message)) << log.AllText();
        EXPECT_TRUE(t->IsPlaying());
        EXPECT_FALSE(t->IsCapturing());
        EXPECT_EQ(t->GetImageBuffer(), nullptr);
        EXPECT_TRUE(WebCamTexture::GetDevices().empty());
    }
}

TEST_F(WebCam, DevicesGetUniqueNamesAndAreFoundByName)
{
    FakeCameras cameras;
    cameras.devices = {{"Cam", false}, {"Cam", true}, {"Cam", false}, {"Back", false}};
    const WebCamTexture::DeviceList devices = WebCamTexture::GetDevices();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Cam");
    EXPECT_EQ(devices[1].name, "Cam 1");
    // The third Cam would become Cam 1, which is taken as well, so it ends with a further suffix
    // on top of that name.
    EXPECT_EQ(devices[2].name, "Cam 1 2");
    EXPECT_EQ(devices[1].flags, 1);
    EXPECT_EQ(devices[0].flags, 0);
    EXPECT_EQ(WebCamTexture::FindDevice(""), 0);
    EXPECT_EQ(WebCamTexture::FindDevice("Back"), 3);
    // Lookup goes by the unique names, not the reported ones: no camera called itself Cam 1.
    EXPECT_EQ(WebCamTexture::FindDevice("Cam 1"), 1);
    LogCapture log;
    EXPECT_EQ(WebCamTexture::FindDevice("Side"), -1);
    EXPECT_TRUE(log.Contains("Cannot find webcam device Side."));
}

TEST_F(WebCam, FramesMarkTheTextureUpdatedOncePerFrameAndReachMemoryOnRequest)
{
    FakeCameras cameras;
    cameras.devices = {{"Front", true}, {"Back", false}};
    WebCamTexture* t = Make("Back");
    ASSERT_TRUE(t->Play());
    ASSERT_TRUE(t->IsCapturing());
    EXPECT_EQ(cameras.lastDevice, 1);
    EXPECT_EQ(cameras.started, 1);
    EXPECT_FALSE(t->IsReadable());
    ASSERT_NE(cameras.record, nullptr);
    // The record ties a capture to its texture, so an arriving frame can be bound under the right
    // id.
    EXPECT_EQ(cameras.record->textureID, t->GetTextureID());

    // Two frames before one update: updated once, each frame's native
    // texture bound under the texture's id, the texture's own image gone
    // with the first; nothing uploaded.
    int first = 0, second = 0;
    scope.device->ClearRecords();
    // The two native textures are told apart by address alone; the integers behind them hold the
    // same value.
    WebCamTexture::ReceiveCameraFrame(&first, cameras.record);
    WebCamTexture::ReceiveCameraFrame(&second, cameras.record);
    EXPECT_TRUE(scope.device->uploads.empty());
    EXPECT_EQ(scope.device->deleted, std::vector<TextureID>{t->GetTextureID()});
    ASSERT_EQ(scope.device->registered.size(), 2u);
    EXPECT_EQ(scope.device->registered[0], std::make_pair(t->GetTextureID(), static_cast<void*>(&first)));
    EXPECT_EQ(scope.device->registered[1], std::make_pair(t->GetTextureID(), static_cast<void*>(&second)));
    EXPECT_EQ(cameras.record->nativeTexture, &second);
    UpdateVideoTextures();
    EXPECT_TRUE(t->DidUpdateThisFrame());
    EXPECT_EQ(t->GetDataWidth(), 4);
    EXPECT_EQ(t->GetDataHeight(), 2);
    // The new frame is bound once, on the fragment stage's unit 0 with an
    // infinite bias, then sampled bilinear and clamped.
    ASSERT_EQ(scope.device->binds.size(), 1u);
    const TextureRecordingDevice::Bind bind = scope.device->binds[0];
    EXPECT_EQ(bind.stage, kShaderFragment);
    EXPECT_EQ(bind.unit, 0);
    EXPECT_EQ(bind.sampler, 0);
    EXPECT_EQ(bind.texture, t->GetTextureID());
    EXPECT_EQ(bind.dimension, kTexDim2D);
    EXPECT_EQ(bind.bias, std::numeric_limits<float>::infinity());
    ASSERT_EQ(scope.device->params.size(), 1u);
    EXPECT_EQ(scope.device->params[0].id, t->GetTextureID());
    UpdateVideoTextures();
    EXPECT_FALSE(t->DidUpdateThisFrame());
    EXPECT_EQ(scope.device->binds.size(), 1u);
    // The Metal device attaches frames itself: no bind there.
    scope.device->SetRenderer(kGfxRendererMetal);
    WebCamTexture::ReceiveCameraFrame(&second, cameras.record);
    UpdateVideoTextures();
    EXPECT_TRUE(t->DidUpdateThisFrame());
    EXPECT_EQ(scope.device->binds.size(), 1u);
    EXPECT_EQ(scope.device->params.size(), 1u);
    scope.device->SetRenderer(kGfxRendererNone);

    // The pixels are copied once per frame, when asked for.
    uint32_t* pixels = t->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(pixels)[5], 5);
    EXPECT_EQ(t->GetImageBuffer(), pixels);
    std::vector<uint8_t> extracted(32);
    // Each row takes 4 * 4 = 16 bytes, and two rows fill the 32.
    ImageRef dest(4, 2, 16, kTexFormatBGRA32, extracted.data());
    EXPECT_TRUE(t->ExtractImage(dest, 0));
    EXPECT_EQ(extracted[31], 31);

    // Readability cannot change while it plays.
    {
        LogCapture log;
        EXPECT_FALSE(t->CanSetReadable(true));
        EXPECT_TRUE(log.Contains("Can't change readable state while already playing."));
    }
    t->Pause();
    EXPECT_EQ(cameras.paused, 1);
    EXPECT_FALSE(t->IsPlaying());
    {
        LogCapture log;
        // A pause is enough to allow a change. Turning readability on is accepted; turning it off
        // is refused where the texture cache is not supported.
        EXPECT_TRUE(t->CanSetReadable(true));
        EXPECT_FALSE(t->CanSetReadable(false));
        EXPECT_TRUE(log.Contains("Can't change readable state because CVOpenGLESTextureCache is not supported."));
    }
    // Play again resumes the same capture; stop ends it, a later play makes
    // a new one.
    t->Play();
    EXPECT_EQ(cameras.created, 1);
    // The counts show that start was called again on the existing controller, with no new create.
    EXPECT_EQ(cameras.started, 2);
    scope.device->ClearRecords();
    t->Stop();
    EXPECT_EQ(cameras.stopped, 1);
    EXPECT_FALSE(t->IsCapturing());
    ASSERT_EQ(scope.device->registered.size(), 1u) << "the id lets go of the capture's texture";
    // A null native texture registered under the id is the release; otherwise the device would
    // keep pointing at a texture of the ended capture.
    EXPECT_EQ(scope.device->registered[0], std::make_pair(t->GetTextureID(), static_cast<void*>(nullptr)));
    EXPECT_EQ(t->GetImageBuffer(), nullptr);
    t->Play();
    EXPECT_EQ(cameras.created, 2);
}

// On Metal a capture that starts drops the native texture the device holds
// under the texture's id; the other devices are left alone.
TEST_F(WebCam, StartingACaptureOnMetalDropsTheNativeTextureOfItsID)
{
    FakeCameras cameras;
    cameras.devices = {{"Cam", false}};
    for (GfxDeviceRenderer renderer : {kGfxRendererMetal, kGfxRendererNone})
    {
        // The renderer is chosen before Play, since starting the capture depends on it.
        scope.device->SetRenderer(renderer);
        scope.device->ClearRecords();
        WebCamTexture* t = Make();
        ASSERT_TRUE(t->Play());
        ASSERT_TRUE(t->IsCapturing());
        if (renderer == kGfxRendererMetal)
        {
            ASSERT_EQ(scope.device->registered.size(), 1u);
            EXPECT_EQ(scope.device->registered[0], std::make_pair(t->GetTextureID(), static_cast<void*>(nullptr)));
        }
        else
            EXPECT_TRUE(scope.device->registered.empty());
        // Playing again after a pause does not drop it a second time.
        t->Pause();
        const size_t before = scope.device->registered.size();
        t->Play();
        EXPECT_EQ(scope.device->registered.size(), before);
    }
    scope.device->SetRenderer(kGfxRendererNone);
}

TEST_F(WebCam, ACaptureThatCannotBeMadeEndsStoppedAndTheEngineStopsThemAll)
{
    FakeCameras cameras;
    cameras.devices = {{"Cam", false}};
    cameras.refuseCreate = true;
    WebCamTexture* refused = Make();
    EXPECT_TRUE(refused->Play());
    EXPECT_FALSE(refused->IsCapturing());
    cameras.refuseCreate = false;
    WebCamTexture* a = Make();
    WebCamTexture* b = Make();
    a->Play();
    b->Play();
    // Through the engine's calls: a scene load pauses, quitting stops.
    GetVideoTextureHooks().pause();
    EXPECT_FALSE(a->IsPlaying());
    // One pause for a and one for b; the refused texture has no capture to pause.
    EXPECT_EQ(cameras.paused, 2);
    GetVideoTextureHooks().stop();
    // Both captures are stopped although they were already paused.
    EXPECT_EQ(cameras.stopped, 2);
    EXPECT_FALSE(b->IsCapturing());
    // A texture destroyed while capturing stops its capture first.
    WebCamTexture* c = Make();
    c->Play();
    Object::DestroyImmediate(c);
    EXPECT_EQ(cameras.stopped, 3);
    const auto& list = BaseVideoTexture::GetVideoTextures();
    // The list holds plain pointers, so a destroyed texture must leave it, or the next call that
    // walks the list would follow a dangling pointer.
    EXPECT_EQ(std::find(list.begin(), list.end(), static_cast<BaseVideoTexture*>(c)), list.end());
}
