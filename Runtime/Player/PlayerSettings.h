#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Core/Vector2.h"
#include "Runtime/Objects/GameManager.h"

// The project's player options as the build tool stored them. Other parts of
// the engine read the fields directly.
class PlayerSettings : public GlobalGameManager
{
public:
    TEVLO_CLASS(PlayerSettings, GlobalGameManager)
    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    // Class callbacks: the field renames of older files, the default cursor
    // once every class is ready, and the active colour space answer.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // The stored colour space when the device renders linear, else 0 (gamma).
    int GetDesiredColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    // Orientation 0 portrait, 1 portrait upside down, 2 landscape right,
    // 3 landscape left; any other value is reported and not allowed.
    bool GetAutoRotationAllowed(int orientation) const;
    // Hands the default cursor texture and hotspot to the cursor manager.
    void ApplyDefaultCursor();

    Vector2f GetCursorHotspot() const { return Vector2f(cursorHotspot.x, cursorHotspot.y); }
    int GetDefaultCursorInstanceID() const { return defaultCursor.instanceID; }

    struct TextureReference
    {
        int32_t instanceID = 0;
        static const char* GetTypeString() { return "PPtr<Texture2D>"; }
        template<class T> void Transfer(T& transfer) { transfer.TransferPPtrID(instanceID); }
    };
    struct Hotspot
    {
        float x = 0;
        float y = 0;
        static const char* GetTypeString() { return "Vector2f"; }
        template<class T> void Transfer(T& transfer);
    };
    struct AspectRatios
    {
        bool aspect4by3 = true;
        bool aspect5by4 = true;
        bool aspect16by10 = true;
        bool aspect16by9 = true;
        bool others = true;
        static const char* GetTypeString() { return "AspectRatios"; }
        template<class T> void Transfer(T& transfer);
    };

    bool androidProfiler = false;
    int32_t defaultScreenOrientation = 4;  // 4: rotate automatically
    int32_t targetDevice = 2;
    int32_t targetGlesGraphics = 1;
    int32_t targetIOSGraphics = -1;  // -1: any rendering API
    int32_t targetResolution = 0;
    int32_t accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    TextureReference defaultCursor;
    Hotspot cursorHotspot;
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_RenderingPath = 1;
    int32_t m_MobileRenderingPath = 1;
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool enableHWStatistics = true;
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool useMacAppStoreValidation = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    bool d3d11ForceExclusiveMode = false;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int32_t videoMemoryForVertexBuffers = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier = "com.Company.ProductName";
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
};

// The manager in its slot of the manager table; the Ptr form answers null
// when the slot is empty or holds no PlayerSettings.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();

// What the player settings ask of the graphics device's capabilities;
// without it no device renders linear.
struct PlayerSettingsHooks
{
    bool (*supportsLinearRendering)() = nullptr;
};
void SetPlayerSettingsHooks(const PlayerSettingsHooks& hooks);
