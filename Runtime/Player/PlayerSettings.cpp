/*
 * Holds the project's player options, moves them to and from stored data in one fixed field order,
 * and hands the default cursor and the active colour space on to the engine. TransferFields is the
 * single walk over the stored fields for whatever transfer type is passed in, and it also
 * translates the codes of older data. AwakeFromLoad and PostInitializeClass both lead to
 * ApplyDefaultCursor, so the cursor is set whichever of settings and classes is ready last. The
 * object lives in the manager table and is found there through GetPlayerSettingsPtr, while g_Hooks
 * is shared by the whole process.
 */
#include "Runtime/Player/PlayerSettings.h"
#include <algorithm>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Empty until SetPlayerSettingsHooks runs; until then GetDesiredColorSpace answers 0 whatever the
// stored value is.
PlayerSettingsHooks g_Hooks;

constexpr int kTexture2DClassID = 28;
// Awake modes after which the cursor is set: read from a file on the main
// thread, or made in place.
constexpr int kAwakeReadOnMainThread = 1;
constexpr int kAwakeMadeInPlace = 2;

// Looks the settings up on each call instead of keeping a pointer, so the answer follows the
// object now in the slot. With no settings it is -1, which a caller can tell apart from 0, the
// gamma answer.
int AnswerActiveColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetDesiredColorSpace() : -1;
}
}

void SetPlayerSettingsHooks(const PlayerSettingsHooks& hooks)
{
    // Copies the whole struct, so the caller's object may go away afterwards, and an entry left
    // null here clears one set earlier.
    g_Hooks = hooks;
}

template<class T>
void PlayerSettings::Hotspot::Transfer(T& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
}

template<class T>
void PlayerSettings::AspectRatios::Transfer(T& transfer)
{
    // The stored names are ratios, not the member names, so renaming a member must leave these
    // strings alone.
    transfer.Transfer(aspect4by3, "4:3");
    transfer.Transfer(aspect5by4, "5:4");
    transfer.Transfer(aspect16by10, "16:10");
    transfer.Transfer(aspect16by9, "16:9");
    transfer.Transfer(others, "Others");
    // Five bools in a row leave the stream at an uneven position; the padding keeps what follows
    // aligned.
    transfer.Align();
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::InitializeClass()
{
    // The first name is the one in older files, the second the one TransferFields asks for.
    // Changing the strings there without changing them here would lose the old web screen size.
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    SetActiveColorSpaceFunction(&AnswerActiveColorSpace);
}

void PlayerSettings::PostInitializeClass()
{
    // The slot may still be empty at this point; the cursor is then set by AwakeFromLoad once the
    // settings are loaded.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

void PlayerSettings::CleanupClass()
{
    // Takes back the pointer set in InitializeClass, so that nobody asks for the colour space
    // through this class after its clean-up.
    SetActiveColorSpaceFunction(nullptr);
}

// The order of the calls and the places of Align are the binary layout: moving, adding or dropping
// one shifts all that follows for data already written. The base class part comes first.
template<class T>
void PlayerSettings::TransferFields(T& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // A compile-time test, so only the type tree gets the version number and the other transfer
    // types need no SetVersion.
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(3);
    transfer.Transfer(androidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    transfer.Transfer(targetResolution, "targetResolution");
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    // A string can have any length, so each one is followed by Align before the next field.
    transfer.Transfer(companyName, "companyName");
    transfer.Align();
    transfer.Transfer(productName, "productName");
    transfer.Align();
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This name and the next contain spaces and differ from their members; they are the stored
    // names and have to stay as they are.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Align();
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();

    // Older data used other codes for the same choices.
    if (transfer.IsReading() || transfer.IsRemapping())
    {
        // The new codes are not themselves old ones: 9000 becomes 4, and resolutions 2 and 1
        // become 0 and 6. A remap after a read therefore finds nothing left to translate. Writing
        // skips the block and stores the new codes.
        if (targetIOSGraphics == 9000)
            targetIOSGraphics = 4;
        // The else keeps this a single step: one stored value is translated at most once.
        if (targetResolution == 2)
            targetResolution = 0;
        else if (targetResolution == 1)
            targetResolution = 6;
    }
}

TEVLO_IMPLEMENT_TRANSFERS(PlayerSettings);

void PlayerSettings::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    // Without a graphics device the cursor is left alone, as are objects woken in other modes,
    // such as a load off the main thread.
    if ((awakeMode == kAwakeReadOnMainThread || awakeMode == kAwakeMadeInPlace) && IsGfxDevice())
        ApplyDefaultCursor();
}

void PlayerSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // Out-of-range values go to the nearest end, not to the default: a stored rendering path of 7
    // becomes 2 and -1 becomes 0. A colour space of 3 becomes 1.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

int PlayerSettings::GetDesiredColorSpace() const
{
    // Asked anew on each call, and the stored field is not changed: a project set to 1 gets 0 on a
    // device without linear rendering and 1 again on one that has it.
    bool linear = g_Hooks.supportsLinearRendering != nullptr && g_Hooks.supportsLinearRendering();
    return linear ? m_ActiveColorSpace : 0;
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    // The default of defaultScreenOrientation, 4 for automatic rotation, is not one of these
    // codes. Passing it here logs an error and gives false, so callers ask about one concrete
    // orientation at a time.
    switch (orientation)
    {
    case 0: return allowedAutorotateToPortrait;
    case 1: return allowedAutorotateToPortraitUpsideDown;
    case 2: return allowedAutorotateToLandscapeRight;
    case 3: return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

void PlayerSettings::ApplyDefaultCursor()
{
    // The reference loads its texture when needed; an object of another
    // class counts as no texture.
    Object* texture = defaultCursor.instanceID != 0 ? InstanceIDToObject(defaultCursor.instanceID) : nullptr;
    // Classes derived from the 2D texture class pass the test as well.
    if (texture != nullptr && !texture->IsDerivedFromClassID(kTexture2DClassID))
        texture = nullptr;
    // Called with a null texture too, so that settings without a cursor replace a default set
    // earlier; the hotspot is passed in either case.
    GetCursorManager().SetDefaultCursor(texture, cursorHotspot.x, cursorHotspot.y);
}

PlayerSettings& GetPlayerSettings()
{
    // Dereferences without a test, so it is for callers that know the settings are loaded. Where
    // the slot may be empty, as during start and shutdown, use the Ptr form.
    return *GetPlayerSettingsPtr();
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // A build that did not register the player's classes holds a stand-in
    // with the same class ID here.
    return dynamic_cast<PlayerSettings*>(GetManagerTable().GetManagerIfExists(kPlayerSettingsSlot));
}
