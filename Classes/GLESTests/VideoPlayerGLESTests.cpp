// The shell's video player plays the data builder's test clip into a
// texture on the real ES 2.0 and ES 3.0 devices (and through the threaded
// client): a material shows the frame for the player's clock on a quad over
// the screen, and what is read back is the frame the media libraries decode
// from the clip, within 2 per channel. Each frame goes through the video
// sampling: the texture cache (BGRA uploads where the context has the
// extension, swizzled where it has not) or the two plain textures used in
// turn. Damaged clips give the player's errors and never a crash.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Classes/CVTextureCache.h"
#include <thread>
#include "Classes/CameraCaptureController.h"
#include "Classes/HostServices.h"
#include "Classes/VideoPlayer.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/Video/VideoFile.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/WebCamTexture.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/VideoDataBuilder.h"

namespace
{
constexpr int kSize = kTestVideoClipSize;

double g_Now = 0.0;
double TestClock() { return g_Now; }

struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0;
    int finished = 0;
    void OnPlayerReady() override { ++ready; }
    void OnPlayerDidFinishPlayingVideo() override { ++finished; }
};

// How frames become textures.
enum SamplingMode
{
    kCache,
    kCacheSwizzled,
    kPlainTextures,
};
const char* const kModeNames[] = {"Cache", "CacheSwizzled", "PlainTextures"};

class VideoPlayerPixels : public ::testing::TestWithParam<std::tuple<int, int>>
{
protected:
    static void SetUpTestSuite() { EnsureScenePixelTestEngine(); }

    void SetUp() override
    {
        if (!IsVideoDecoderAvailable())
            GTEST_SKIP() << "this build has no video decoder";
        m_Scope = std::make_unique<GLESPixelDeviceScope>(Version(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        m_Data.SetUp("video-player", Version() * 100 + Mode() * 10 + (IsGLESTestDeviceWrapped() ? 1 : 0));
        gSupportsTextureCache = Mode() != kPlainTextures;
        if (Mode() == kCacheSwizzled)
        {
            GLESOverrides overrides;
            overrides.removeExtensions = {"GL_EXT_texture_format_BGRA8888", "GL_APPLE_texture_format_BGRA8888"};
            SetGLESOverrides(overrides);
        }
        g_Now = 0.0;
        SetVideoPlayerClock(&TestClock);
        std::string error;
        ASSERT_TRUE(WriteTestVideoClip(m_Data.folder, error)) << error;
        m_Clip = m_Data.folder + "/" + kTestVideoClipFileName;
    }

    void TearDown() override
    {
        SetVideoPlayerClock(nullptr);
        gSupportsTextureCache = true;
        ClearGLESOverrides();
        if (m_Scope == nullptr)
            return;
        m_Data.DestroyNewObjects({Material::kClassID, 0});
        m_Data.TearDown();
        m_Scope.reset();
    }

    // The data builder's textured-quad material, loaded back.
    Material* LoadQuadMaterial()
    {
        int32_t local = 0;
        {
            DataFolderBuilder builder;
            Shader* shader = builder.Create<Shader>("sharedassets0.assets");
            EXPECT_TRUE(shader->SetScriptText(kTexturedShader));
            Material* material = builder.Create<Material>("sharedassets0.assets");
            material->Reset();
            material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            material->SetShader(shader);
            std::string file;
            EXPECT_TRUE(builder.GetLocation(material->GetInstanceID(), file, local));
            EXPECT_TRUE(builder.WriteFolder(m_Data.folder));
        }
        return InstanceIDToObjectOfClass<Material>(m_Data.manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", local));
    }

    std::vector<uint8_t> DrawAndRead(Material& material, Texture& frame)
    {
        material.SetTexture(FastPropertyName("_MainTex").index, &frame);
        GfxDevice& device = *m_Scope->device;
        device.BeginFrame();
        ClearForScreenQuad(device);
        const ChannelBindings* channels = material.SetPass(0, 0);
        EXPECT_NE(channels, nullptr);
        if (channels != nullptr)
            DrawTexturedQuad(device, *channels);
        device.EndFrame();
        return ReadGLESTestScreen(device, kSize);
    }

    // Frame `index` of the clip as the media libraries decode it.
    std::vector<uint8_t> DecodedFrame(int index)
    {
        VideoFileReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(m_Clip, error)) << error;
        VideoFrame frame;
        for (int i = 0; i <= index; ++i)
            EXPECT_EQ(reader.ReadNextFrame(frame, error), VideoFileReader::kFrameRead) << i << " " << error;
        return frame.pixels;
    }

    static int Version() { return std::get<0>(GetParam()); }
    static int Mode() { return std::get<1>(GetParam()); }

    std::string Name(const char* what) const
    {
        return PixelTestOutputFolder() + "/video-" + what + "-" + kModeNames[Mode()] + "-ES" + std::to_string(Version()) +
               (IsGLESTestDeviceWrapped() ? "-threaded" : "");
    }

    // The frame the player sampled last, checked against the path it took.
    Texture2D* Sampled(VideoPlayer& player, intptr_t native)
    {
        const CMVideoSampling& sampling = player.GetVideoSampling();
        if (Mode() == kPlainTextures)
        {
            EXPECT_EQ(sampling.cvTextureCache, nullptr);
            EXPECT_EQ(native, intptr_t(sampling.glTex[0])) << "the texture just filled";
        }
        else
        {
            EXPECT_NE(sampling.cvTextureCacheTexture, nullptr);
            EXPECT_EQ(native, intptr_t(GLESCacheTextureGetName(GLESTextureOfCVTexture(sampling.cvTextureCacheTexture))));
            EXPECT_FALSE(IsCVTextureFlipped(sampling.cvTextureCacheTexture));
            const bool bgra = Mode() == kCache && (HasGLESExtension("GL_EXT_texture_format_BGRA8888") || HasGLESExtension("GL_APPLE_texture_format_BGRA8888"));
            EXPECT_EQ(GLESCacheTextureWasUploadedAsBGRA(GLESTextureOfCVTexture(sampling.cvTextureCacheTexture)), bgra);
            // Released frames go back to GL at the next flush: at most the
            // one shown is alive.
            EXPECT_EQ(GLESTextureCacheGetLiveTextureCount(GLESCacheOfCVTextureCache(sampling.cvTextureCache)), 1);
        }
        return player.GetFrameTexture();
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    PixelTestData m_Data;
    std::string m_Clip;
};

// Loaded, the player is ready on the next turn of the run loop; played into
// a texture, the texture holds the first frame after the player's clock
// (0.35 s: frame 4 of the clip at 0.4 s), and the quad shows it. At the same
// clock the texture is the same and the frame is not read again; later the
// next frames follow, and after the end there is no texture and the
// delegate hears of the end once.
TEST_P(VideoPlayerPixels, AFrameOfTheClipOnAQuad)
{
    Material* material = LoadQuadMaterial();
    ASSERT_NE(material, nullptr);
    RecordingDelegate delegate;
    VideoPlayer player;
    player.SetDelegate(&delegate);
    ASSERT_TRUE(player.LoadVideo("file://" + m_Clip));
    EXPECT_FALSE(player.ReadyToPlay());
    PumpVideoPlayers();
    ASSERT_TRUE(player.ReadyToPlay());
    EXPECT_EQ(delegate.ready, 1);
    float w = 0, h = 0;
    player.VideoSize(w, h);
    EXPECT_EQ(w, float(kSize));
    EXPECT_EQ(h, float(kSize));
    EXPECT_NEAR(player.DurationSeconds(), 1.0f, 0.11f);
    EXPECT_EQ(player.CurFrameTexture(), 0) << "no reader before playing into a texture";
    ASSERT_TRUE(player.PlayToTexture());
    EXPECT_TRUE(player.IsPlaying());

    g_Now = 0.35;
    intptr_t native = player.CurFrameTexture();
    ASSERT_NE(native, 0);
    Texture2D* frame = Sampled(player, native);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDataWidth(), kSize);
    EXPECT_TRUE(PixelsMatchWithinTwo(DrawAndRead(*material, *frame), DecodedFrame(4), kSize, Name("frame-4")));
    EXPECT_EQ(player.CurFrameTexture(), native);

    g_Now = 0.62;
    const intptr_t first = native;
    native = player.CurFrameTexture();
    ASSERT_NE(native, 0);
    if (Mode() == kPlainTextures)
    {
        EXPECT_NE(native, first) << "the two plain textures take turns";
    }
    frame = Sampled(player, native);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(PixelsMatchWithinTwo(DrawAndRead(*material, *frame), DecodedFrame(7), kSize, Name("frame-7")));

    // Paused, the clock stands: the frame stays.
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    g_Now = 5.0;
    EXPECT_EQ(player.CurFrameTexture(), native);
    player.Resume();
    g_Now = 5.5;
    PumpVideoPlayers();
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(player.CurFrameTexture(), 0);
    EXPECT_EQ(player.GetFrameTexture(), nullptr);
    PumpVideoPlayers();
    EXPECT_EQ(delegate.finished, 1);

    // Rewound and played again, the first frames come back.
    player.Rewind();
    ASSERT_TRUE(player.PlayToTexture());
    g_Now = 5.55;
    native = player.CurFrameTexture();
    ASSERT_NE(native, 0);
    frame = Sampled(player, native);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(PixelsMatchWithinTwo(DrawAndRead(*material, *frame), DecodedFrame(1), kSize, Name("frame-1")));
    player.UnloadPlayer();
    EXPECT_FALSE(player.ReadyToPlay());
    EXPECT_EQ(player.CurFrameTexture(), 0);
    EXPECT_EQ(player.GetFrameTexture(), nullptr);
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the player prints for clips it cannot use, and that a damaged clip
// played into a texture ends its frames without a crash: a missing, empty,
// cut or foreign file is refused when the asset is prepared; a clip damaged
// in its middle plays what it can. A remote address is not played (nothing
// leaves the machine), and seeking takes whole seconds.
TEST_P(VideoPlayerPixels, ClipsThePlayerCannotUse)
{
    const std::vector<char> clip = ReadBytes(m_Clip);
    ASSERT_GT(clip.size(), 400u);
    auto made = [&](const char* name, const std::vector<char>& bytes) {
        const std::string path = m_Data.folder + "/" + name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    };
    std::vector<char> corrupt = clip;
    for (size_t i = clip.size() / 3; i < clip.size() * 2 / 3; i += 5)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    const std::string text = "not a clip";
    struct Case
    {
        const char* name;
        std::string url;
        const char* printed;
        bool ready;
    };
    const Case cases[] = {
        {"missing", "file://" + m_Data.folder + "/missing.mp4", "[prepareAsset]Error: ", false},
        {"empty", "file://" + made("empty.mp4", {}), "[prepareAsset]Error: ", false},
        {"header only", made("cut.mp4", std::vector<char>(clip.begin(), clip.begin() + 48)), "[prepareAsset]Error: ", false},
        {"wrong container", made("text.mp4", std::vector<char>(text.begin(), text.end())), "[prepareAsset]Error: ", false},
        {"remote", "http://127.0.0.1:9/clip.mp4", "[prepareAsset]Error: Item cannot be played\n", false},
        {"corrupt middle", made("corrupt.mp4", corrupt), nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VideoPlayer player;
        ASSERT_TRUE(player.LoadVideo(c.url));
        ::testing::internal::CaptureStdout();
        PumpVideoPlayers();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (c.printed != nullptr)
        {
            EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
        }
        EXPECT_EQ(player.ReadyToPlay(), c.ready);
        if (!c.ready)
        {
            EXPECT_FALSE(player.PlayToTexture());
            continue;
        }
        ASSERT_TRUE(player.PlayToTexture());
        int frames = 0;
        ::testing::internal::CaptureStdout();
        for (int step = 1; step <= 40; ++step)
        {
            g_Now += 0.05;
            if (player.CurFrameTexture() != 0)
                ++frames;
        }
        ::testing::internal::GetCapturedStdout();
        EXPECT_LE(frames, 40);
        EXPECT_EQ(player.CurFrameTexture(), 0) << "past its end the clip shows nothing";
    }
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://127.0.0.1:9/clip.mp4"));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file://" + m_Clip));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(""));
    VideoPlayer player;
    EXPECT_FALSE(player.LoadVideo(""));
    ASSERT_TRUE(player.LoadVideo(m_Clip));
    PumpVideoPlayers();
    ASSERT_TRUE(player.ReadyToPlay());
    player.SeekTo(0.7f);
    EXPECT_DOUBLE_EQ(player.CurrentTime(), 0.0);
    EXPECT_TRUE(player.SetAudioVolume(0.5f));
}

// A camera's frame, taken by the capture controller, is sampled into the
// same textures as the video's frames: the quad shows the camera's BGRA
// image, top row at the top. A second frame lands in a texture of its own
// where plain textures take turns.
TEST_P(VideoPlayerPixels, ACameraFrameOnAQuad)
{
    Material* material = LoadQuadMaterial();
    ASSERT_NE(material, nullptr);
    auto stream = std::make_unique<GeneratedCameraStream>(kSize, kSize, 0.0f);
    GeneratedCameraStream* raw = stream.get();
    CameraCaptureController controller(std::move(stream), false, nullptr);
    EXPECT_EQ(controller.GetNativeTexture(), 0);
    controller.Start();
    intptr_t previous = 0;
    for (int frameIndex = 0; frameIndex < 2; ++frameIndex)
    {
        SCOPED_TRACE(frameIndex);
        std::thread producer([raw] { raw->Push(); });
        producer.join();
        ASSERT_TRUE(controller.Sample());
        const intptr_t native = controller.GetNativeTexture();
        ASSERT_NE(native, 0);
        if (Mode() == kPlainTextures && previous != 0)
        {
            EXPECT_NE(native, previous);
        }
        previous = native;
        EXPECT_FALSE(TevloCameraCaptureVerticallyMirrored(&controller));
        const HostCameraFrame& frame = controller.GetFrame();
        ASSERT_EQ(frame.width, kSize);
        std::vector<uint8_t> expected(size_t(kSize) * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const uint8_t* bgra = frame.pixels.data() + (size_t(kSize - 1 - y) * kSize + size_t(x)) * 4;
                uint8_t* rgba = expected.data() + (size_t(y) * kSize + size_t(x)) * 4;
                rgba[0] = bgra[2];
                rgba[1] = bgra[1];
                rgba[2] = bgra[0];
                rgba[3] = bgra[3];
            }
        // The engine's texture around the native one, as a script's external
        // texture is made.
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        ASSERT_TRUE(texture->InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, native));
        EXPECT_TRUE(PixelsMatchWithinTwo(DrawAndRead(*material, *texture), expected, kSize, Name(frameIndex == 0 ? "camera-0" : "camera-1")));
        m_Scope->device->RegisterNativeTexture(texture->GetTextureID(), nullptr);
        Object::DestroyImmediate(texture);
    }
}

// One camera whose frames come only when the test pushes them.
class PushedCameraSystem final : public HostCameraSystem
{
public:
    int GetDeviceCount() const override { return 1; }
    bool GetDevice(int index, HostCameraDevice& device) const override
    {
        if (index != 0)
            return false;
        device.name = "Pushed Camera";
        return true;
    }
    bool CanUsePreset(int, int, int) const override { return true; }
    std::unique_ptr<HostCameraStream> Open(int, int, int, float) override
    {
        auto made = std::make_unique<GeneratedCameraStream>(kSize, kSize, 0.0f);
        stream = made.get();
        return made;
    }
    GeneratedCameraStream* stream = nullptr;
};

// A web-camera texture playing through the shell's capture draws each frame
// from the native texture the capture sampled it into, bound under the
// texture's id: the quad shows the frame the pixels read back as, and a
// later frame replaces it. Stopped, the texture draws nothing of the
// capture's again.
TEST_P(VideoPlayerPixels, AWebCamTextureDrawsTheFramesItsCaptureSampled)
{
    Material* material = LoadQuadMaterial();
    ASSERT_NE(material, nullptr);
    PushedCameraSystem cameras;
    SetHostCameraSystem(&cameras);
    InstallWebCamCapture();
    auto* camera = static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    camera->Reset();
    camera->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    camera->SetDevice("Pushed Camera");
    camera->SetRequestedWidth(kSize);
    camera->SetRequestedHeight(kSize);
    ASSERT_TRUE(camera->Play());
    ASSERT_TRUE(camera->IsCapturing());
    ASSERT_NE(cameras.stream, nullptr);
    for (int frameIndex = 0; frameIndex < 2; ++frameIndex)
    {
        SCOPED_TRACE(frameIndex);
        GeneratedCameraStream* stream = cameras.stream;
        std::thread producer([stream] { stream->Push(); });
        producer.join();
        PumpCameraCaptures();
        UpdateVideoTextures();
        ASSERT_TRUE(camera->DidUpdateThisFrame());
        // The frame in memory, bottom row first as the read-back is.
        const uint8_t* bgra = reinterpret_cast<const uint8_t*>(camera->GetImageBuffer());
        ASSERT_NE(bgra, nullptr);
        std::vector<uint8_t> expected(size_t(kSize) * kSize * 4);
        for (size_t i = 0; i < expected.size(); i += 4)
        {
            expected[i] = bgra[i + 2];
            expected[i + 1] = bgra[i + 1];
            expected[i + 2] = bgra[i];
            expected[i + 3] = bgra[i + 3];
        }
        EXPECT_TRUE(PixelsMatchWithinTwo(DrawAndRead(*material, *camera), expected, kSize, Name(frameIndex == 0 ? "webcam-0" : "webcam-1")));
    }
    camera->Stop();
    EXPECT_FALSE(camera->IsCapturing());
    EXPECT_EQ(GetLiveCameraCaptureCount(), 0);
    Object::DestroyImmediate(camera);
    SetWebCamCaptureFunctions({});
    SetCameraFrameReceiver(nullptr);
    SetHostCameraSystem(nullptr);
}

// What the cache and the sampling make of what they cannot use: no pixel
// buffer of size 0 or beyond the limit, no texture without a cache or an
// image or of another size than the image's (with the cache's message),
// and a sampling record whose cache is missing answers no texture; none of
// it crashes.
TEST_P(VideoPlayerPixels, TheCacheAndTheSamplingRefuseWhatTheyCannotUse)
{
    EXPECT_EQ(CreatePixelBufferForCVTextureCache(0, 0), nullptr);
    EXPECT_EQ(CreatePixelBufferForCVTextureCache(-1, 4), nullptr);
    EXPECT_EQ(CreatePixelBufferForCVTextureCache(kGLESPixelBufferMaxSide + 1, 1), nullptr);
    CVTextureCache* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    GLESPixelBuffer* image = CreatePixelBufferForCVTextureCache(4, 4);
    ASSERT_NE(image, nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CreateTextureFromCVTextureCache(nullptr, image, 4, 4), nullptr);
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, nullptr, 4, 4), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "null arguments are not the cache's failures";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, image, 8, 8), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error at CVOpenGLESTextureCacheCreateTextureFromImage: " + std::to_string(kGLESTextureCacheInvalidSize));
    GLESPixelBuffer* target = image;
    EXPECT_EQ(CreateReadableRTFromCVTextureCache(cache, 0, 0, &target), nullptr);
    EXPECT_EQ(target, nullptr);
    CVCacheTexture* rt = CreateReadableRTFromCVTextureCache(cache, 4, 2, &target);
    ASSERT_NE(rt, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(GLESPixelBufferGetWidth(target), 4);
    EXPECT_EQ(GLESPixelBufferGetHeight(target), 2);
    EXPECT_NE(GetTextureFromCVTextureCache(rt), 0);
    EXPECT_EQ(GetTextureFromCVTextureCache(nullptr), 0);
    EXPECT_FALSE(IsCVTextureFlipped(nullptr));
    FlushCVTextureCache(nullptr);
    ReleaseCVTexture(rt);
    EXPECT_EQ(GLESTextureCacheGetLiveTextureCount(GLESCacheOfCVTextureCache(cache)), 0);
    FlushCVTextureCache(cache);
    ReleasePixelBuffer(target);
    ReleaseCVTextureCache(cache);
    {
        GLESTextureCache* none = nullptr;
        EXPECT_EQ(GLESTextureCacheCreate(nullptr, &none), kGLESTextureCacheNoContext);
        EXPECT_EQ(none, nullptr);
    }

    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    int w = -1, h = -1;
    EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, nullptr, &w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0);
    EXPECT_NE(CMVideoSampling_SampleBuffer(&sampling, image, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_NE(CMVideoSampling_LastSampledTexture(&sampling), 0);
    if (gSupportsTextureCache)
    {
        // The cache could not be made: every frame answers no texture.
        CMVideoSampling_Uninitialize(&sampling);
        EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, image, &w, &h), 0);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0);
    }
    CMVideoSampling_Uninitialize(&sampling);
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(sampling.glTex[0], 0u);
    ReleasePixelBuffer(image);
    EXPECT_EQ(CMVideoSampling_SampleBuffer(nullptr, nullptr, nullptr, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, VideoPlayerPixels, ::testing::Combine(::testing::Values(2, 3), ::testing::Values(kCache, kCacheSwizzled, kPlainTextures)),
                         [](const auto& info) {
                             return "ES" + std::to_string(std::get<0>(info.param)) + "0" + kModeNames[std::get<1>(info.param)];
                         });
} // namespace
