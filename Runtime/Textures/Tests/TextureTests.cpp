// The texture base: sampler settings and how they reach the device, the
// global anisotropy and mip skip, and the material slots that show a texture.
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
// Puts the process-wide anisotropy back when a test ends, even after a failed ASSERT returns
// early. Declare it after the device scope, so that it is destroyed first and its ApplySettings
// calls run while the test device exists.
struct AnisoScope
{
    // The call is forced because a test may have changed the limits alone; with the mode already
    // at enable, an unforced call would return before resetting them to 1 and 16.
    ~AnisoScope() { Texture::SetAnisotropicFilteringMode(kAnisotropicEnable, true); }
};
} // namespace

TEST(TextureBase, AnisotropyFollowsTheGlobalModeAndLimits)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    AnisoScope restore;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    struct Case
    {
        int mode;
        int aniso;
        int filter;
        int expected;
    };
    // Forcing sets the limits to 9 and 16, so a level of 1 rises to 9 and 20 drops to 16.
    // Disabling sets both to 1, so 8 becomes 1. Level 0 and nearest filtering give 1 before the
    // limits are looked at, even when forced.
    const Case cases[] = {
        {kAnisotropicForceEnable, 1, kTexFilterBilinear, 9},
        {kAnisotropicEnable, 1, kTexFilterBilinear, 1},
        {kAnisotropicEnable, 20, kTexFilterBilinear, 16},
        {kAnisotropicForceEnable, 20, kTexFilterTrilinear, 16},
        {kAnisotropicDisable, 8, kTexFilterBilinear, 1},
        {kAnisotropicForceEnable, 0, kTexFilterBilinear, 1},
        {kAnisotropicForceEnable, 4, kTexFilterNearest, 1},
    };
    for (const Case& c : cases)
    {
        Texture::SetAnisotropicFilteringMode(c.mode, true);
        texture->GetSettingsNoApply().m_Aniso = c.aniso;
        texture->GetSettingsNoApply().m_FilterMode = c.filter;
        // Setting the mode already applied the settings to every live texture; without this clear
        // the count of one below would fail.
        scope.device->params.clear();
        texture->ApplySettings();
        ASSERT_EQ(scope.device->params.size(), 1u);
        EXPECT_EQ(scope.device->params[0].aniso, c.expected) << "mode " << c.mode << " aniso " << c.aniso << " filter " << c.filter;
    }
}

TEST(TextureBase, SettersReachTheDeviceOnlyWithANewValue)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    scope.device->params.clear();
    // These four values are the defaults of GLTextureSettings, so each setter returns before
    // ApplySettings.
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetWrapMode(kTexWrapRepeat);
    texture->SetAnisoLevel(1);
    texture->SetMipMapBias(0.0f);
    EXPECT_TRUE(scope.device->params.empty());

    texture->SetFilterMode(kTexFilterTrilinear);
    ASSERT_EQ(scope.device->params.size(), 1u);
    EXPECT_EQ(scope.device->params[0].filter, kTexFilterTrilinear);
    EXPECT_EQ(scope.device->params[0].id, texture->GetTextureID());
    // The bias is kept and reported, never sent.
    texture->SetMipMapBias(-0.5f);
    EXPECT_EQ(texture->GetMipMapBias(), -0.5f);
    // The changed bias still runs ApplySettings, so a second record arrives although it carries no
    // bias.
    EXPECT_EQ(scope.device->params.size(), 2u);
}

TEST(TextureBase, AnisoLimitsOutOfRangeAreReportedAndKept)
{
    TextureDeviceScope scope;
    AnisoScope restore;
    LogCapture log;
    // Both values lie one step outside the range 1 to 16. They are stored before the checks log,
    // which is why the getter returns them unclamped.
    Texture::SetAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    int lo = -1, hi = -1;
    Texture::GetAnisoLimits(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 17);
}

TEST(TextureBase, CheckConsistencyClampsFilterAndWrap)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    // The raw fields are written directly, so nothing is sent to the device. 5 lies above the last
    // filter mode and -3 below the first wrap mode, and each is pulled to the nearest end.
    texture->GetSettingsNoApply().m_FilterMode = 5;
    texture->GetSettingsNoApply().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetFilterMode(), kTexFilterTrilinear);
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapRepeat);
    texture->GetSettingsNoApply().m_FilterMode = -1;
    texture->GetSettingsNoApply().m_WrapMode = 9;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetFilterMode(), kTexFilterNearest);
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
}

TEST(TextureBase, SRGBReachesTheDeviceOnlyInLinearColourSpace)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    // Nothing is sent here; the uploads below carry the value, as 1 in linear space and as 0 in
    // gamma space.
    texture->SetStoredColorSpaceNoApply(1);
    {
        ColorSpaceScope linear(true);
        scope.device->ClearRecords();
        texture->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(scope.device->uploads.size(), 1u);
        EXPECT_EQ(scope.device->uploads[0].colorSpace, 1);
        EXPECT_EQ(scope.device->params.back().colorSpace, 1);
    }
    {
        ColorSpaceScope gamma(false);
        scope.device->ClearRecords();
        texture->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(scope.device->uploads.size(), 1u);
        EXPECT_EQ(scope.device->uploads[0].colorSpace, 0);
        EXPECT_EQ(scope.device->params.back().colorSpace, 0);
    }
}

TEST(TextureBase, RemovingAUserMovesTheLastIntoItsPlace)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    Prismcode::TexEnv users[3];
    for (Prismcode::TexEnv& env : users)
        env.SetTexture(texture->GetTextureID(), kTexDim2D, texture, nullptr);
    ASSERT_EQ(texture->GetTexEnvUserCount(), 3);
    EXPECT_EQ(users[2].GetUserIndex(), 2);

    // Slot 2, the last, takes over index 0. Its stored index must follow, or its own later removal
    // would address the wrong entry.
    texture->RemoveTexEnvUser(&users[0], 0);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);
    EXPECT_EQ(users[2].GetUserIndex(), 0);
    EXPECT_EQ(users[0].GetRegisteredTexture(), nullptr);
    EXPECT_EQ(users[0].GetUserIndex(), -1);

    // A destroyed texture leaves no slot pointing at it.
    Object::DestroyImmediate(texture);
    EXPECT_EQ(users[1].GetRegisteredTexture(), nullptr);
    EXPECT_EQ(users[2].GetRegisteredTexture(), nullptr);
}

TEST(TextureBase, GlobalMipSkipReuploadsEveryTextureOnlyWhenItChanges)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* a = objects.Make2D(8, 8, kTexFormatRGBA32, true);
    Texture2D* b = objects.Make2D(4, 4, kTexFormatRGBA32);
    a->UpdateImageData();
    b->UpdateImageData();
    scope.device->ClearRecords();
    Texture::SetGlobalMipSkip(0, true);
    EXPECT_TRUE(scope.device->uploads.empty());

    // The 8x8 texture has the levels 8, 4, 2 and 1, so it can skip two; the 4x4 one has a single
    // level and skips none.
    Texture::SetGlobalMipSkip(2, true);
    ASSERT_EQ(scope.device->uploads.size(), 2u);
    for (const UploadRecord& u : scope.device->uploads)
        EXPECT_EQ(u.mipSkip, u.id == a->GetTextureID() ? 2 : 0) << "the skip is limited to the levels there are";
    EXPECT_EQ(scope.device->deleted.size(), 2u);
    // The skip is process-wide, so it goes back to 0 for later tests, without another upload.
    Texture::SetGlobalMipSkip(0, false);
}

TEST(TextureBase, ReuploadAfterALostContextUploadsEveryTextureAgain)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    texture->UpdateImageData();
    Prismcode::TexEnv user;
    user.SetTexture(texture->GetTextureID(), kTexDim2D, texture, nullptr);
    scope.device->ClearRecords();
    GfxDevice::ReloadGfxResources(kGfxReloadTextures);
    ASSERT_EQ(scope.device->uploads.size(), 1u);
    EXPECT_EQ(scope.device->uploads[0].id, texture->GetTextureID());
    // Every full upload starts a fresh device copy.
    EXPECT_EQ(scope.device->uploads[0].options & 1u, 1u);
    // The reload also detaches the material slots, so a slot has to be given its texture again
    // afterwards.
    EXPECT_EQ(user.GetRegisteredTexture(), nullptr);
}
