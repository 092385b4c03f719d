// Cube maps, volumes and sparse textures.
#include "Runtime/Textures/Tests/TextureTestSupport.h"

using namespace texturetest;

// Each refused size fails differently: 64x32 has power-of-two sides but is not square, 48x48 is
// square but not a power of two, and 0x0 is reported as a non-power-of-two size.
TEST(Cubemap, FacesAreSquareWithAPowerOfTwoSize)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    struct Case
    {
        int width, height;
        const char* message;
    };
    for (const Case& c : {Case{64, 32, "Cubemap faces must be square"}, Case{48, 48, "Texture has non-power of two size"},
             Case{0, 0, "Texture has non-power of two size"}})
    {
        // A new capture for each case: the last two expect the same message, and one left from the
        // earlier case would satisfy the later check.
        LogCapture log;
        Cubemap* cube = objects.Make<Cubemap>();
        EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1, 0));
        EXPECT_TRUE(log.Contains(c.message)) << c.width << "x" << c.height;
    }
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 0));
    // The fifth argument above is 1, yet the cube map has six images. The complete image size
    // covers one face, 64 * 64 * 4 = 16384 bytes, not all six.
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetCompleteImageSize(), 64 * 64 * 4);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
}

// UpdateImageData sends the six faces in a single upload and turns the wrap mode from repeat to
// clamp, both on the object and in the settings the device receives.
TEST(Cubemap, UploadsSixFacesClamped)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, 0));
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapRepeat);
    cube->UpdateImageData();
    ASSERT_EQ(scope.device->cubeUploads.size(), 1u);
    const UploadRecord& u = scope.device->cubeUploads[0];
    // The levels are 8, 4, 2 and 1 texels wide, so a face takes (64 + 16 + 4 + 1) * 4 = 340 bytes
    // and the whole upload 2040.
    EXPECT_EQ(u.size, 6 * cube->GetCompleteImageSize());
    EXPECT_EQ(u.height, cube->GetCompleteImageSize()) << "the bytes of one face";
    EXPECT_EQ(u.width, 8);
    EXPECT_EQ(u.mipCount, 4);
    EXPECT_EQ(u.options, 1u);
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(scope.device->params.back().wrap, kTexWrapClamp);
    EXPECT_EQ(scope.device->params.back().dimension, kTexDimCUBE);
    EXPECT_TRUE(scope.device->uploads.empty()) << "no 2D copies of a cube map";
}

// A non-readable cube map, whose pixels went at its first upload, reaches
// the device again without data when it is applied once more, and its
// settings are applied.
TEST(Cubemap, ANonReadableCubeMapIsReuploadedWithoutPixels)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Cubemap* cube = objects.Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, 0, 6, 0));
    // This has to come before the first upload, since that is the moment a non-readable cube map
    // lets go of its pixels.
    cube->SetIsReadable(false);
    cube->UpdateImageData();
    ASSERT_EQ(scope.device->cubeUploads.size(), 1u);
    EXPECT_FALSE(cube->HasPixelData());
    EXPECT_EQ(cube->GetCompleteImageSize(), 0);
    // Set back to repeat so that the clamp checked at the end must come from the second upload and
    // cannot be left over from the first.
    cube->SetWrapMode(kTexWrapRepeat);
    // Counted after SetWrapMode, so settings sent by that call could not be mistaken for those of
    // the upload.
    const size_t paramsBefore = scope.device->params.size();
    LogCapture log;
    cube->UpdateImageData();
    EXPECT_FALSE(log.Contains("No Texture memory available to upload"));
    ASSERT_EQ(scope.device->cubeUploads.size(), 2u);
    const UploadRecord& u = scope.device->cubeUploads[1];
    EXPECT_EQ(u.size, 0);
    EXPECT_EQ(u.height, 0) << "no bytes per face";
    // The dimensions outlive the pixels, so the device is still told the face size.
    EXPECT_EQ(u.width, 8);
    EXPECT_EQ(u.options, 0u) << "uploaded before";
    EXPECT_EQ(cube->GetWrapMode(), kTexWrapClamp);
    ASSERT_GT(scope.device->params.size(), paramsBefore);
    EXPECT_EQ(scope.device->params.back().wrap, kTexWrapClamp);
}

TEST(Texture3D, SizesAndFormats)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture3D* volume = objects.Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(16, 16, 16, kTexFormatRGBA32, false));
    // 16 * 16 * 16 texels of 4 bytes. The size leaves out the spare pixel behind them, at bytes
    // 16384 to 16387, whose last byte is read next.
    EXPECT_EQ(volume->GetDataSize(), 16384u);
    EXPECT_EQ(volume->GetImageDataPointer()[16384 + 3], 0xCD) << "one spare pixel";
    ASSERT_TRUE(volume->InitTexture(16, 16, 16, kTexFormatRGBA32, true));
    // The chain 16, 8, 4, 2, 1 adds up to (4096 + 512 + 64 + 8 + 1) * 4 = 18724 bytes in five
    // levels. The refusals below are checked against this state, so it must be the last successful
    // InitTexture.
    EXPECT_EQ(volume->GetDataSize(), 18724u);
    EXPECT_EQ(volume->CountMipmaps(), 5);
    EXPECT_FLOAT_EQ(volume->GetTexelSizeX(), 1.0f / 16);

    struct Case
    {
        int width, height, depth, format;
        const char* message;
    };
    // 2048 is a power of two but too large, 12 is in range but not a power of two, and a depth of
    // 0 is reported as a non-power-of-two size, not as out of range. RGBA4444 shows that
    // uncompressed formats can be refused too.
    const Case cases[] = {
        {2048, 1, 1, kTexFormatRGBA32, "Texture3D has out of range width / height / depth"},
        {16, 16, 16, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {16, 16, 16, kTexFormatRGBA4444, "Invalid texture format for Texture3D"},
        {12, 16, 16, kTexFormatRGBA32, "Texture3D has non-power of two size"},
        {16, 16, 0, kTexFormatRGBA32, "Texture3D has non-power of two size"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(volume->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(log.Contains(c.message)) << c.width << " " << c.format;
        // A refusal leaves the volume as it was.
        EXPECT_EQ(volume->GetDataWidth(), 16);
        EXPECT_EQ(volume->GetDataSize(), 18724u);
    }
}

// InitTexture succeeds on either device; only UploadTexture depends on volume support. Without it
// the call returns false, the volume stays marked as not uploaded and the device records nothing.
TEST(Texture3D, UploadsOnlyWhereTheDeviceHasVolumes)
{
    for (bool has3D : {false, true})
    {
        TextureDeviceScope scope(2, has3D);
        TextureObjects objects;
        Texture3D* volume = objects.Make<Texture3D>();
        ASSERT_TRUE(volume->InitTexture(4, 4, 2, kTexFormatAlpha8, true));
        EXPECT_EQ(volume->UploadTexture(false), has3D);
        EXPECT_EQ(volume->IsUploaded(), has3D);
        EXPECT_EQ(scope.device->volumeUploads.size(), has3D ? 1u : 0u);
        if (has3D)
        {
            EXPECT_EQ(scope.device->volumeUploads[0].size, int(volume->GetDataSize()));
            // 4x4x2 halves to 2x2x1 and then 1x1x1, as a side that has reached 1 stays there:
            // three levels, 32 + 4 + 1 = 37 bytes at one byte a texel.
            EXPECT_EQ(scope.device->volumeUploads[0].mipCount, 3);
            Object::DestroyImmediate(volume);
            // Destroying an uploaded volume releases its one device texture. The pointer must not
            // be used after that.
            EXPECT_EQ(scope.device->deleted.size(), 1u);
        }
    }
}

// UploadToGfxDevice records no upload for a sparse texture, and with no device texture made,
// destroying the object deletes none.
TEST(SparseTexture, DescribesWithoutDeviceStorage)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    SparseTexture* sparse = objects.Make<SparseTexture>();
    sparse->SetDescription(256, 128, 1, kTexFormatRGBA32);
    // The third argument decides the mip chain: 1 means a single level and no mipmaps, 3 means
    // there are some. The second SetDescription replaces the first on the same object.
    EXPECT_FALSE(sparse->HasMipMap());
    EXPECT_EQ(sparse->CountMipmaps(), 1);
    sparse->SetDescription(256, 128, 3, kTexFormatRGBA32);
    EXPECT_TRUE(sparse->HasMipMap());
    sparse->UploadToGfxDevice();
    EXPECT_TRUE(scope.device->uploads.empty());
    Object::DestroyImmediate(sparse);
    EXPECT_TRUE(scope.device->deleted.empty());
}
