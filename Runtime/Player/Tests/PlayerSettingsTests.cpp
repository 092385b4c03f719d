/*
 * Checks the player settings as stored data and as a live manager. The first half writes an object
 * to bytes and reads it into another, looking at exact offsets, mapped values and the type tree.
 * The second half covers clamping, rotation queries, the active color space and the default
 * cursor. These last parts depend on process-wide state, namely the settings slot, the settings
 * hooks, the graphics device and the cursor manager, so the tests put it into a known state first
 * and restore or release it afterwards.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Player/Tests/SettingsTestUtilities.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class PlayerSettingsTest : public testing::Test
{
protected:
    void SetUp() override { EnsurePlayerTestClasses(); }
    // Clears the hooks even when an assertion ended the test early, so the linear rendering hook
    // cannot leak into the next test.
    void TearDown() override { SetPlayerSettingsHooks(PlayerSettingsHooks()); }
};

// Puts the settings into slot 0 for the test's lifetime.
struct ScopedSlotZero
{
    // The initializer list reads the old occupant before the body replaces it. The settings must
    // outlive this object, as the slot refers to them until the destructor puts the old occupant
    // back.
    explicit ScopedSlotZero(PlayerSettings& settings)
        : previous(GetManagerTable().GetManagerIfExists(kPlayerSettingsSlot))
    {
        GetManagerTable().SetManager(kPlayerSettingsSlot, &settings);
    }
    ~ScopedSlotZero() { GetManagerTable().SetManager(kPlayerSettingsSlot, previous); }
    Object* previous;
};

// Lies at file level because the hook that reads it is a lambda without captures.
bool g_Linear = false;
}

TEST_F(PlayerSettingsTest, DefaultsLieAtTheirOffsets)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    ByteVector bytes;
    WriteObjectToBuffer(settings, bytes, 0);
    // Every alignment point counts: 188 bytes for the defaults.
    ASSERT_EQ(bytes.size(), 188u);
    struct Field
    {
        size_t offset;
        int32_t value;
    };
    // Reading at fixed offsets catches a field that moved, which a plain round trip would miss,
    // since writing and reading would move together. An added or dropped field, or a lost
    // alignment, shifts the values behind it.
    const Field fields[] = {
        {4, 4}, {8, 2}, {12, 1}, {16, -1}, {20, 0}, {24, 60},  // orientation .. accelerometer frequency
        {28, 0}, {32, 0},                                      // the two empty names
        {52, 1024}, {56, 768}, {60, 960}, {64, 600}, {68, 1}, {72, 1}, {76, 0},
        {84, -1}, {88, -1}, {92, 1},
        {124, 2}, {128, 1},                                    // mac and d3d9 full-screen modes
        {144, 0},                                              // video memory for vertex buffers
        {156, 23},                                             // length of "com.Company.ProductName"
    };
    for (const Field& f : fields)
        EXPECT_EQ(ReadInt32At(bytes, f.offset), f.value) << f.offset;
    // Flags take one byte each and are packed until the next alignment. The four from 80 to 83
    // fill a word, so the next integer follows directly at 84.
    EXPECT_EQ(bytes[80], 1);   // m_MTRendering
    EXPECT_EQ(bytes[82], 1);   // m_UseDX11
    EXPECT_EQ(bytes[102], 1);  // use24BitDepthBuffer
    // Alignment also falls between flags: use24BitDepthBuffer at 102 is followed by one byte of
    // padding, so defaultIsFullScreen starts at 104 and this flag, six further on, lies at 110.
    EXPECT_EQ(bytes[110], 1);  // enableHWStatistics
    EXPECT_EQ(bytes[116], 0);  // gpuSkinning
    for (size_t i = 148; i < 153; ++i)
        EXPECT_EQ(bytes[i], 1) << i;  // all aspect ratios

    PlayerSettings read(kMemBaseObject, kCreateObjectDefault);
    // A new object already holds the defaults, so two fields are spoiled first. Otherwise the
    // checks below would pass even if nothing were read.
    read.iPhoneBundleIdentifier.clear();
    read.accelerometerFrequency = 0;
    ReadObjectFromBuffer(read, bytes, 0);
    EXPECT_EQ(read.iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(read.accelerometerFrequency, 60);
}

TEST_F(PlayerSettingsTest, ChangedValuesRoundTrip)
{
    PlayerSettings source(kMemBaseObject, kCreateObjectDefault);
    source.companyName = "Dice Works";
    source.productName = "Dungeon Dice";
    source.cursorHotspot.x = 3.5f;
    source.cursorHotspot.y = -1;
    source.defaultCursor.instanceID = 1234;
    source.allowedAutorotateToPortraitUpsideDown = false;
    // This value does not fit a signed 32-bit integer, so it shows that the field is carried as
    // unsigned.
    source.xboxSpeechDB = 0xfffffff0u;
    source.m_SupportedAspectRatios.aspect5by4 = false;
    source.metroEnableLowLatencyPresentationAPI = true;
    PlayerSettings read(kMemBaseObject, kCreateObjectDefault);
    CopyThroughBytes(source, read);
    EXPECT_EQ(read.companyName, "Dice Works");
    EXPECT_EQ(read.productName, "Dungeon Dice");
    EXPECT_EQ(read.GetCursorHotspot().x, 3.5f);
    EXPECT_EQ(read.GetCursorHotspot().y, -1.0f);
    EXPECT_EQ(read.GetDefaultCursorInstanceID(), 1234);
    EXPECT_FALSE(read.allowedAutorotateToPortraitUpsideDown);
    EXPECT_EQ(read.xboxSpeechDB, 0xfffffff0u);
    EXPECT_FALSE(read.m_SupportedAspectRatios.aspect5by4);
    // Left at its default, this neighbour shows that clearing one aspect ratio did not affect
    // another.
    EXPECT_TRUE(read.m_SupportedAspectRatios.others);
    EXPECT_TRUE(read.metroEnableLowLatencyPresentationAPI);
}

TEST_F(PlayerSettingsTest, OlderCodesAreMappedOnRead)
{
    struct Case
    {
        int iosGraphics;
        int resolution;
        int expectedIOSGraphics;
        int expectedResolution;
    };
    // The graphics code changes only for 9000, which becomes 4, while 8999 stays. Resolution 1
    // becomes 6 and 2 becomes 0, while 0, 3 and 6 stay. The two mappings are independent and share
    // rows only to save objects.
    const Case cases[] = {{9000, 1, 4, 6}, {3, 2, 3, 0}, {-1, 0, -1, 0}, {4, 6, 4, 6}, {8999, 3, 8999, 3}};
    for (const Case& c : cases)
    {
        PlayerSettings source(kMemBaseObject, kCreateObjectDefault);
        source.targetIOSGraphics = c.iosGraphics;
        source.targetResolution = c.resolution;
        ByteVector bytes;
        WriteObjectToBuffer(source, bytes, 0);
        // Offset 16 holds targetIOSGraphics. Writing leaves the old code alone, so the mapping
        // seen below must have happened while reading.
        EXPECT_EQ(ReadInt32At(bytes, 16), c.iosGraphics);  // written as held
        PlayerSettings read(kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(read, bytes, 0);
        EXPECT_EQ(read.targetIOSGraphics, c.expectedIOSGraphics) << c.iosGraphics;
        EXPECT_EQ(read.targetResolution, c.expectedResolution) << c.resolution;
    }

    // The remapping pass maps them as well.
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.targetIOSGraphics = 9000;
    // This transfer visits the fields in place without a byte stream, so an object that is only
    // remapped ends up with the new code too.
    ReferenceRemapTransfer remap(0, true);
    settings.Transfer(remap);
    EXPECT_EQ(settings.targetIOSGraphics, 4);
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    struct Case
    {
        int path;
        int colorSpace;
        int expectedPath;
        int expectedColorSpace;
    };
    // The path is held to 0 to 2 and the color space to 0 to 1. The first row exceeds both limits,
    // the second falls below both, and the last two lie inside and must stay as they are.
    const Case cases[] = {{5, 2, 2, 1}, {-3, -1, 0, 0}, {1, 1, 1, 1}, {2, 0, 2, 0}};
    for (const Case& c : cases)
    {
        LogCapture log;
        PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
        settings.m_RenderingPath = c.path;
        settings.m_ActiveColorSpace = c.colorSpace;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_RenderingPath, c.expectedPath) << c.path;
        EXPECT_EQ(settings.m_ActiveColorSpace, c.expectedColorSpace) << c.colorSpace;
        // Correcting a value is silent, even when both fields were out of range.
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST_F(PlayerSettingsTest, AutoRotationByOrientation)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    // The flags alternate, so an answer taken from the neighbouring flag would be wrong.
    // Orientations 0 to 3 stand for portrait, upside down, landscape right and landscape left.
    settings.allowedAutorotateToPortrait = true;
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.allowedAutorotateToLandscapeRight = true;
    settings.allowedAutorotateToLandscapeLeft = false;
    LogCapture log;
    EXPECT_TRUE(settings.GetAutoRotationAllowed(0));
    EXPECT_FALSE(settings.GetAutoRotationAllowed(1));
    EXPECT_TRUE(settings.GetAutoRotationAllowed(2));
    EXPECT_FALSE(settings.GetAutoRotationAllowed(3));
    EXPECT_EQ(log.Count(), 0u);
    settings.allowedAutorotateToLandscapeLeft = true;
    EXPECT_TRUE(settings.GetAutoRotationAllowed(3));
    // One value just past each end of the range. Both are refused with false and log a single
    // error.
    for (int bad : {4, -1})
    {
        log.Clear();
        EXPECT_FALSE(settings.GetAutoRotationAllowed(bad));
        ASSERT_EQ(log.LogEntries().size(), 1u);
        EXPECT_EQ(log.LogEntries()[0].text, "orientation out of range");
        // Masking leaves room for further mode bits beside the error bit.
        EXPECT_EQ(log.LogEntries()[0].mode & kLogModeError, kLogModeError);
    }
}

TEST_F(PlayerSettingsTest, OldScreenSizeNamesAreRenames)
{
    // The table is asked by class and current field name and gives the older names accepted for
    // that field. Without these entries, data stored under the old names would not find its field.
    const FieldNameConversionTable::OldNames* width = GetFieldNameConversions("PlayerSettings", "defaultScreenWidthWeb");
    const FieldNameConversionTable::OldNames* height = GetFieldNameConversions("PlayerSettings", "defaultScreenHeightWeb");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(width->count("defaultWebScreenWidth"), 1u);
    EXPECT_EQ(height->count("defaultWebScreenHeight"), 1u);
}

TEST_F(PlayerSettingsTest, TypeTreeFieldsInOrder)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    TypeTree tree;
    GenerateObjectTypeTree(settings, tree, 0);
    EXPECT_EQ(tree.m_Version, 3);
    // The order is part of the stored format, because the binary data carries values one after
    // another without names. A new field has to appear here at the place where it is transferred.
    const std::vector<std::string> expected = {"AndroidProfiler", "defaultScreenOrientation", "targetDevice",
        "targetGlesGraphics", "targetIOSGraphics", "targetResolution", "accelerometerFrequency", "companyName",
        "productName", "defaultCursor", "cursorHotspot", "defaultScreenWidth", "defaultScreenHeight",
        "defaultScreenWidthWeb", "defaultScreenHeightWeb", "m_RenderingPath", "m_MobileRenderingPath",
        "m_ActiveColorSpace", "m_MTRendering", "m_MobileMTRendering", "m_UseDX11", "m_Stereoscopic3D",
        "iosShowActivityIndicatorOnLoading", "androidShowActivityIndicatorOnLoading", "displayResolutionDialog",
        "allowedAutorotateToPortrait", "allowedAutorotateToPortraitUpsideDown", "allowedAutorotateToLandscapeRight",
        "allowedAutorotateToLandscapeLeft", "useOSAutorotation", "use32BitDisplayBuffer", "use24BitDepthBuffer",
        "defaultIsFullScreen", "defaultIsNativeResolution", "runInBackground", "captureSingleScreen",
        "Override IPod Music", "Prepare IOS For Recording", "enableHWStatistics", "usePlayerLog", "stripPhysics",
        "forceSingleInstance", "resizableWindow", "useMacAppStoreValidation", "gpuSkinning", "xboxPIXTextureCapture",
        "xboxEnableAvatar", "xboxEnableKinect", "xboxEnableKinectAutoTracking", "xboxEnableFitness",
        "visibleInBackground", "macFullscreenMode", "d3d9FullscreenMode", "d3d11ForceExclusiveMode", "xboxSpeechDB",
        "xboxEnableHeadOrientation", "xboxEnableGuest", "videoMemoryForVertexBuffers", "m_SupportedAspectRatios",
        "iPhoneBundleIdentifier", "metroEnableIndependentInputSource", "metroEnableLowLatencyPresentationAPI"};
    EXPECT_EQ(ChildNames(tree), expected);
    const TypeTree* cursor = FindChild(tree, "defaultCursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->m_Type.c_str(), "PPtr<Texture2D>");
    // The reference is stored as a pair of file and path IDs, although the object in memory holds
    // a single instance ID.
    EXPECT_EQ(ChildNames(*cursor), (std::vector<std::string>{"m_FileID", "m_PathID"}));
    const TypeTree* hotspot = FindChild(tree, "cursorHotspot");
    EXPECT_STREQ(hotspot->m_Type.c_str(), "Vector2f");
    EXPECT_EQ(ChildNames(*hotspot), (std::vector<std::string>{"x", "y"}));
    // These names differ from the members they belong to, such as aspect5by4 for "5:4", so
    // renaming a member must not change them.
    EXPECT_EQ(ChildNames(*FindChild(tree, "m_SupportedAspectRatios")),
        (std::vector<std::string>{"4:3", "5:4", "16:10", "16:9", "Others"}));
    EXPECT_STREQ(FindChild(tree, "xboxSpeechDB")->m_Type.c_str(), "unsigned int");
}

// The color space in use depends on the setting and on the support reported by the hook: linear
// needs both, and a lack of support falls back to 0.
TEST_F(PlayerSettingsTest, ColorSpaceAnswersThroughTheCoreSlot)
{
    auto* made = static_cast<PlayerSettings*>(Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(made, nullptr);
    PlayerSettings& settings = *made;
    settings.m_ActiveColorSpace = 1;
    {
        ScopedSlotZero slot(settings);
        EXPECT_EQ(GetPlayerSettingsPtr(), &settings);
        EXPECT_EQ(GetActiveColorSpace(), 0);  // no device renders linear
        PlayerSettingsHooks hooks;
        hooks.supportsLinearRendering = [] { return g_Linear; };
        SetPlayerSettingsHooks(hooks);
        g_Linear = true;
        // The hook is asked on each call and the answer is not cached, as flipping g_Linear
        // changes the result at once.
        EXPECT_EQ(GetActiveColorSpace(), 1);
        g_Linear = false;
        EXPECT_EQ(GetActiveColorSpace(), 0);
    }
    // The scope above restored the former occupant of the slot, which need not be null, so the
    // answer -1 for missing settings is checked only when the slot is empty.
    if (GetPlayerSettingsPtr() == nullptr)
    {
        EXPECT_EQ(GetActiveColorSpace(), -1);
    }
    // Destroyed only after the scope has ended, so the slot never refers to a dead object.
    Object::DestroyImmediate(made);
}

TEST_F(PlayerSettingsTest, DefaultCursorIsAppliedWithADevice)
{
    // The first check below needs a state without a device, and one left behind would make it fail
    // for a misleading reason.
    ASSERT_FALSE(IsGfxDevice()) << "an earlier test left a device";
    // A new cursor manager starts with a zero hotspot, which the checks for "not applied" rely on.
    ReleaseCursorManager();
    PlayerSettings settings(kMemBaseObject, kCreateObjectDefault);
    settings.cursorHotspot.x = 2;
    settings.cursorHotspot.y = 5;
    // Fetches the manager anew on each call, so no reference is held across its release.
    auto hotspot = [] { return GetCursorManager().GetDefaultCursorHotspot(); };
    settings.AwakeFromLoad(1);
    EXPECT_EQ(hotspot().x, 0.0f) << "no device: nothing applied";

    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    for (int mode : {0, 3, 4})
        settings.AwakeFromLoad(mode);
    EXPECT_EQ(hotspot().x, 0.0f) << "only modes 1 and 2 apply the cursor";
    settings.AwakeFromLoad(1);
    EXPECT_EQ(hotspot().x, 2.0f);
    EXPECT_EQ(hotspot().y, 5.0f);
    // A changed value proves that mode 2 applies the cursor itself. With the old one, the result
    // of mode 1 would still be there and pass.
    settings.cursorHotspot.x = 4;
    settings.AwakeFromLoad(2);
    EXPECT_EQ(hotspot().x, 4.0f);
    EXPECT_EQ(GetCursorManager().GetDefaultCursorTexture(), nullptr);
    // From here on there is no device, so what follows shows that a direct ApplyDefaultCursor does
    // not depend on one, unlike AwakeFromLoad.
    SetGfxDevice(nullptr);

    // A reference to an object that is no texture sets no texture.
    Object* other = Object::Produce(1, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(other, nullptr);
    settings.defaultCursor.instanceID = other->GetInstanceID();
    settings.cursorHotspot.x = 6;
    settings.ApplyDefaultCursor();
    // The hotspot is still taken over when the reference does not lead to a texture. Only the
    // texture stays null, and no cursor is created.
    EXPECT_EQ(hotspot().x, 6.0f);
    EXPECT_EQ(GetCursorManager().GetDefaultCursorTexture(), nullptr);
    EXPECT_TRUE(GetCursorManager().GetCursors().empty());
    Object::DestroyImmediate(other);

    // The class's post-initialize step applies the settings of slot 0,
    // device or not.
    auto* made = static_cast<PlayerSettings*>(Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(made, nullptr);
    made->cursorHotspot.y = 9;
    {
        ScopedSlotZero slot(*made);
        // Called through the recorded class callbacks, as it has no object argument and must find
        // the settings through the slot.
        Object::GetClassCallbacks(PlayerSettings::kClassID)->postInitialize();
    }
    EXPECT_EQ(hotspot().y, 9.0f);
    Object::DestroyImmediate(made);
    ReleaseCursorManager();
}

// Comparing the function pointers catches callbacks registered in the wrong order, which all have
// to be right for the post-initialize step above to reach the settings.
TEST_F(PlayerSettingsTest, ClassCallbacksAreRecorded)
{
    const ClassCallbacks* callbacks = Object::GetClassCallbacks(PlayerSettings::kClassID);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->initialize, &PlayerSettings::InitializeClass);
    EXPECT_EQ(callbacks->postInitialize, &PlayerSettings::PostInitializeClass);
    EXPECT_EQ(callbacks->cleanup, &PlayerSettings::CleanupClass);
    const ClassRecord* record = Object::GetClassRecord(PlayerSettings::kClassID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, int(sizeof(PlayerSettings)));
    EXPECT_STREQ(record->name, "PlayerSettings");
}
