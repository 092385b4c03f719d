// Texture files: what the binary write stores, the invalid inputs the reads
// refuse, and textures written by the data builder read back through the
// persistent manager, with the materials that name them.
#include <cstdlib>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

using namespace texturetest;

namespace
{
// Serializes the object alone, with no file header or type tree, so the first byte belongs to its
// first field. That is what makes the fixed offsets below usable.
ByteVector Write(Object& object)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(storage);
    object.Transfer(transfer);
    // The cached writer has to be completed before the bytes are returned, because the vector is
    // complete only after that.
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Hands the reader the exact length, which lets it notice a field that would run past the end. It
// only transfers the fields; callers follow it with AwakeFromLoad before they look at uploads.
void Read(Object& object, const ByteVector& bytes)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    object.Transfer(transfer);
    transfer.GetCachedReader().EndRead();
}

// Copies in the byte order of the machine, the same one the file was written with here. The caller
// must keep offset + 4 within the vector, as nothing is checked.
void Poke32(ByteVector& bytes, size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
int32_t Peek32(const ByteVector& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Byte offsets of a texture with an empty name (a 4-byte name count first).
namespace tex2d
{
// The fields from the width on are 4 bytes each, except the three flags that start at 20 and are
// padded up to 24. The four sampler settings take 32 to 47, the lightmap format and colour space
// 48 to 55, and then come the byte count of the pixels and the pixels.
constexpr size_t kWidth = 4, kHeight = 8, kImageSize = 12, kFormat = 16, kMipMap = 20, kImageCount = 24, kDimension = 28,
                 kFilter = 32, kDataCount = 56, kData = 60;
}
namespace tex3d
{
// The volume file holds its size twice: as a field at 24 and as the count in front of the pixels
// at 44. The tests change one without the other.
constexpr size_t kWidth = 4, kDepth = 12, kFormat = 16, kDataSize = 24, kDataCount = 44;
}

// One damaged version of a valid file. The change is applied to a fresh copy, so the entries of a
// table do not build on each other, and the text appears in the failure message to name the entry.
struct Mutation
{
    const char* what;
    std::function<void(ByteVector&)> apply;
    bool refused;
};

std::string DataFolder(const char* name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    // The process ID keeps test runs that go on at the same time out of each other's folders, and
    // the name does so for tests within one run. Deleting first makes sure that no file of an
    // earlier run is picked up.
    std::string folder = std::string(root != nullptr ? root : "/tmp") + "/textures-" + std::to_string(::getpid()) + "-" + name;
    DeleteFileOrDirectory(folder);
    CreateDirectoryRecursive(folder);
    return folder;
}
} // namespace

TEST(TextureFiles, TheTypeTreeNamesTheFieldsInOrder)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* texture = objects.Make2D(4, 4, kTexFormatRGBA32);
    TypeTree tree;
    // Describes the fields by running the same Transfer as the reads and writes do, so the tree
    // shows the order that the byte offsets above depend on.
    TypeTreeTransfer describe(0, tree, texture, sizeof(Texture2D));
    describe.TransferRoot(*texture, "Texture2D");
    std::vector<std::string> names;
    std::vector<const TypeTree*> fields;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_Name.c_str());
        fields.push_back(&child);
    }
    const std::vector<std::string> expected = {"m_Name", "m_Width", "m_Height", "m_CompleteImageSize", "m_TextureFormat", "m_MipMap",
        "m_IsReadable", "m_ReadAllowed", "m_ImageCount", "m_TextureDimension", "m_TextureSettings", "m_LightmapFormat", "m_ColorSpace",
        "image data"};
    ASSERT_EQ(names, expected);
    // Index 10 is m_TextureSettings, counting m_Name as 0. The assertion on the names has already
    // made sure that the index exists.
    const TypeTree& settings = *fields[10];
    EXPECT_STREQ(settings.m_Type.c_str(), "GLTextureSettings");
    ASSERT_EQ(settings.m_Children.size(), 4u);
    EXPECT_STREQ(std::next(settings.m_Children.begin(), 2)->m_Name.c_str(), "m_MipBias");
    EXPECT_STREQ(std::next(settings.m_Children.begin(), 2)->m_Type.c_str(), "float");
    EXPECT_EQ(fields[4]->m_MetaFlag & 1u, 1u);
    EXPECT_STREQ(tree.m_Children.back().m_Type.c_str(), "TypelessData");
}

TEST(TextureFiles, Texture2DInvalidFilesAreRefused)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Texture2D* source = objects.Make2D(8, 4, kTexFormatRGBA32);
    std::memset(source->GetRawImageData(), 0x5A, size_t(source->GetCompleteImageSize()));
    const ByteVector valid = Write(*source);
    // These checks prove the offsets before anything is damaged. If the layout changes, the test
    // stops here and does not go on to overwrite the wrong fields. 8 x 4 texels of 4 bytes make
    // 128.
    ASSERT_EQ(Peek32(valid, tex2d::kWidth), 8);
    ASSERT_EQ(Peek32(valid, tex2d::kImageCount), 1);
    ASSERT_EQ(Peek32(valid, tex2d::kDataCount), 128);
    ASSERT_EQ(valid.size(), tex2d::kData + 128);

    using namespace tex2d;
    // Most refusals rest on sizes that contradict each other. As DXT1, 8 x 4 texels are two blocks
    // or 16 bytes, not 128; a second image would need 256; and a count of 132 reaches byte 192 of
    // a file of 188. The negative and huge counts must be caught before they serve as a length.
    // Dimension 1 and filter mode 9 are different: they are replaced by usable values and the
    // texture still loads.
    const Mutation mutations[] = {
        {"unchanged", [](ByteVector&) {}, false},
        {"width 10001", [](ByteVector& b) { Poke32(b, kWidth, 10001); }, true},
        {"height -1", [](ByteVector& b) { Poke32(b, kHeight, -1); }, true},
        {"format 15", [](ByteVector& b) { Poke32(b, kFormat, 15); }, true},
        {"format 0", [](ByteVector& b) { Poke32(b, kFormat, 0); }, true},
        {"format DXT1 of the same bytes", [](ByteVector& b) { Poke32(b, kFormat, kTexFormatDXT1); }, true},
        {"image count 0", [](ByteVector& b) { Poke32(b, kImageCount, 0); }, true},
        {"image count 2", [](ByteVector& b) { Poke32(b, kImageCount, 2); }, true},
        {"image size one more", [](ByteVector& b) { Poke32(b, kImageSize, 129); }, true},
        {"mip flag without a chain", [](ByteVector& b) { b[kMipMap] = 1; }, true},
        {"dimension 3", [](ByteVector& b) { Poke32(b, kDimension, 3); }, true},
        {"dimension 1 is 2D", [](ByteVector& b) { Poke32(b, kDimension, 1); }, false},
        {"data count one less", [](ByteVector& b) { Poke32(b, kDataCount, 127); }, true},
        {"data count beyond the file", [](ByteVector& b) { Poke32(b, kDataCount, 132); }, true},
        {"data count huge", [](ByteVector& b) { Poke32(b, kDataCount, 0x7FFFFFFF); }, true},
        {"data count negative", [](ByteVector& b) { Poke32(b, kDataCount, -128); }, true},
        {"data cut short", [](ByteVector& b) { b.resize(b.size() - 1); }, true},
        {"filter mode 9 is repaired", [](ByteVector& b) { Poke32(b, kFilter, 9); }, false},
    };
    for (const Mutation& m : mutations)
    {
        ByteVector bytes = valid;
        m.apply(bytes);
        LogCapture log;
        // Starts with a size and pixels of its own, so a refused read has to clear the old
        // contents; merely leaving the object untouched would fail the width check.
        Texture2D* read = objects.Make2D(2, 2, kTexFormatAlpha8);
        Read(*read, bytes);
        read->AwakeFromLoad(kDidLoadFromDisk);
        if (m.refused)
        {
            // A refusal must leave no pixels, a width of 0, no upload and at least one log
            // message, so the failure is visible to the user and harmless to later code.
            EXPECT_FALSE(read->HasPixelData()) << m.what;
            EXPECT_EQ(read->GetDataWidth(), 0) << m.what;
            EXPECT_GT(log.Count(), 0u) << m.what;
            EXPECT_FALSE(read->IsUploaded()) << m.what;
        }
        else
        {
            ASSERT_TRUE(read->HasPixelData()) << m.what << (log.Count() ? log.Messages().front() : "");
            EXPECT_EQ(read->GetDataWidth(), 8) << m.what;
            // Byte 127 is the last of the image, so finding it correct shows that the data was
            // read to its end.
            EXPECT_EQ(read->GetRawImageData()[127], 0x5A) << m.what;
            // These two hold for every accepted entry, but they matter for the repaired ones: 9
            // must come back as a known filter mode, and dimension 1 as kTexDim2D.
            EXPECT_LE(read->GetFilterMode(), kTexFilterTrilinear);
            EXPECT_EQ(read->GetDimension(), kTexDim2D);
            EXPECT_TRUE(read->IsUploaded()) << m.what;
        }
    }
    // Every cut of the file ends in a refusal, never in a read past its end.
    for (size_t cut = 0; cut < valid.size(); ++cut)
    {
        LogCapture log;
        const ByteVector part(valid.begin(), valid.begin() + ptrdiff_t(cut));
        Texture2D* read = objects.Make<Texture2D>();
        Read(*read, part);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FALSE(read->HasPixelData()) << cut;
        // Destroyed at once so that the loop does not hold 188 textures until the test ends.
        Object::DestroyImmediate(read);
    }
}

TEST(TextureFiles, CubemapAndTexture3DInvalidFilesAreRefused)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    Cubemap* cube = objects.Make<Cubemap>();
    // Six faces of 4 x 4 Alpha8 are 16 bytes each and 96 in all. An image count of 5 or 1
    // therefore disagrees with the data as well as with the shape of a cube.
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatAlpha8, 0, 6, 0));
    const ByteVector validCube = Write(*cube);
    const Mutation cubeMutations[] = {
        {"unchanged", [](ByteVector&) {}, false},
        {"image count 5", [](ByteVector& b) { Poke32(b, tex2d::kImageCount, 5); }, true},
        {"image count 1", [](ByteVector& b) { Poke32(b, tex2d::kImageCount, 1); }, true},
        {"not square", [](ByteVector& b) { Poke32(b, tex2d::kHeight, 8); Poke32(b, tex2d::kImageSize, 32); }, true},
        {"faces of 3", [](ByteVector& b) {
             // All the numbers are made to agree, 3 * 3 = 9 and 6 * 9 = 54, so the size arithmetic
             // finds nothing wrong and the refusal has to come from the side of 3 itself.
             Poke32(b, tex2d::kWidth, 3); Poke32(b, tex2d::kHeight, 3); Poke32(b, tex2d::kImageSize, 9);
             Poke32(b, tex2d::kDataCount, 54);
         }, true},
    };
    for (const Mutation& m : cubeMutations)
    {
        ByteVector bytes = validCube;
        m.apply(bytes);
        LogCapture log;
        Cubemap* read = objects.Make<Cubemap>();
        Read(*read, bytes);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(read->HasPixelData(), !m.refused) << m.what;
        // An invalid cubemap must not reach the device at all, so the record has to be empty
        // exactly when the entry is refused.
        EXPECT_EQ(scope.device->cubeUploads.empty(), m.refused) << m.what;
        if (!m.refused)
        {
            EXPECT_EQ(read->GetSourceTextures().size(), 6u) << m.what;
        }
        // The check above looks only at whether the list is empty, so an upload left over from
        // this entry would make the next refusal look like a failure.
        scope.device->cubeUploads.clear();
    }

    Texture3D* volume = objects.Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 2, kTexFormatRGBA32, true));
    const ByteVector validVolume = Write(*volume);
    // Both fields hold the same number in a valid file. Checking that first means the entries that
    // raise one or lower the other by 4 really create a disagreement.
    ASSERT_EQ(Peek32(validVolume, tex3d::kDataSize), int32_t(volume->GetDataSize()));
    ASSERT_EQ(Peek32(validVolume, tex3d::kDataCount), int32_t(volume->GetDataSize()));
    using namespace tex3d;
    const Mutation volumeMutations[] = {
        {"unchanged", [](ByteVector&) {}, false},
        {"format DXT1", [](ByteVector& b) { Poke32(b, kFormat, kTexFormatDXT1); }, true},
        {"format 14", [](ByteVector& b) { Poke32(b, kFormat, kTexFormatBGRA32); }, true},
        {"data size larger", [](ByteVector& b) { Poke32(b, kDataSize, Peek32(b, kDataSize) + 4); }, true},
        {"data count smaller", [](ByteVector& b) { Poke32(b, kDataCount, Peek32(b, kDataCount) - 4); }, true},
        {"depth 3", [](ByteVector& b) { Poke32(b, kDepth, 3); }, true},
        {"width 2048", [](ByteVector& b) { Poke32(b, kWidth, 2048); }, true},
        {"cut short", [](ByteVector& b) { b.resize(b.size() - 3); }, true},
    };
    for (const Mutation& m : volumeMutations)
    {
        ByteVector bytes = validVolume;
        m.apply(bytes);
        LogCapture log;
        Texture3D* read = objects.Make<Texture3D>();
        Read(*read, bytes);
        read->AwakeFromLoad(kDidLoadFromDisk);
        // The pixel pointer is null after a refusal, and the texture counts as uploaded only when
        // it was accepted.
        EXPECT_EQ(read->GetImageDataPointer() != nullptr, !m.refused) << m.what;
        EXPECT_EQ(read->IsUploaded(), !m.refused) << m.what;
        if (m.refused)
        {
            EXPECT_GT(log.Count(), 0u) << m.what;
        }
    }
}

// The data builder's textures, and a material that names one with its
// tiling, read back through the persistent manager.
TEST(TextureFiles, DataBuilderTexturesReachMaterialsAfterLoading)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    InstallShaderAssetSeams();
    Shader* error = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    error->SetScriptText(R"(Shader "Hidden/Test Error" { SubShader { Pass { Color (1, 0, 1, 1) } } })");
    // The error shader is global state, so it is unset again at the end, before the object is
    // destroyed; the global would otherwise point at a dead shader.
    Shader::SetErrorShader(error);
    const std::string folder = DataFolder("materials");
    // The data file is named by a relative path, so the base directory has to point at the test's
    // folder before the manager opens anything.
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    // The file-local IDs are what the test carries out of the builder's block; the loaded objects
    // are found through them and not through the builder's pointers.
    int32_t checkerID = 0, materialID = 0;
    {
        DataFolderBuilder builder;
        AddDefaultTextureData(builder);
        Shader* shader = builder.Create<Shader>(kDefaultTextureFileName);
        // _MainTex will get a texture and _BumpMap will not, which covers both an assigned
        // property and one that falls back to the default named in the shader.
        ASSERT_TRUE(shader->SetScriptText(R"(Shader "Test/Textured" {
          Properties { _MainTex ("Base", 2D) = "white" {} _BumpMap ("Bump", 2D) = "bump" {} }
          SubShader { Pass { SetTexture [_MainTex] { combine texture } } } })"));
        Material* material = builder.Create<Material>(kDefaultTextureFileName);
        material->Reset();
        material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        material->SetShader(shader);
        Texture2D* checker = nullptr;
        std::vector<int> ids;
        // The texture is looked up by name among the live ones, because the call that added the
        // default textures gives back no pointer here. If two had the same name the last one found
        // would be used.
        Object::FindAllDerivedObjectIDs(Texture2D::kClassID, &ids, false);
        for (int id : ids)
            if (auto* t = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id)))
                if (std::string(t->GetName()) == "Checker")
                    checker = t;
        ASSERT_NE(checker, nullptr);
        material->SetTexture(FastPropertyName("_MainTex").index, checker);
        // Scale and offset are four different numbers, so a swapped pair or a mix-up of the two
        // shows when the tiling is read back.
        material->SetTextureScale(FastPropertyName("_MainTex").index, Vector2f(2, 3));
        material->SetTextureOffset(FastPropertyName("_MainTex").index, Vector2f(0.25f, 0.5f));
        std::string file;
        ASSERT_TRUE(builder.GetLocation(checker->GetInstanceID(), file, checkerID));
        ASSERT_TRUE(builder.GetLocation(material->GetInstanceID(), file, materialID));
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    // The built-in textures must exist before the material is loaded, as the bump property is
    // expected to resolve to one of them.
    BuiltinTextures::Create();
    scope.device->ClearRecords();

    // Begins after the building, so the count of 0 checked later speaks for the loading alone.
    LogCapture log;
    // Only the material is asked for. The checker has to arrive through the material's reference,
    // and the instance ID compared below shows that it is the object the file names.
    Material* material =
        InstanceIDToObjectOfClass<Material>(manager->GetInstanceIDFromPathAndFileID(kDefaultTextureFileName, materialID));
    ASSERT_NE(material, nullptr);
    auto* checker = dynamic_cast<Texture2D*>(material->GetMainTexture());
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->GetInstanceID(), manager->GetInstanceIDFromPathAndFileID(kDefaultTextureFileName, checkerID));
    EXPECT_STREQ(checker->GetName(), "Checker");
    EXPECT_TRUE(checker->IsUploaded());
    for (int y : {0, 9, 63})
        for (int x : {0, 8, 40})
        {
            uint8_t expected[4];
            GetCheckerTexel(x, y, expected);
            // The expected texel is computed by GetCheckerTexel and compared as floats, so an
            // exact match requires that the stored bytes survived writing and reading unchanged.
            EXPECT_EQ(checker->GetPixel(0, x, y), ColorRGBA32(expected[0], expected[1], expected[2], expected[3]).ToColorRGBAf());
        }
    const Prismcode::PropertySheet* sheet = material->GetProperties();
    ASSERT_NE(sheet, nullptr);
    const Prismcode::TexEnv* mainTex = sheet->GetTexEnv(FastPropertyName("_MainTex").index);
    ASSERT_NE(mainTex, nullptr);
    EXPECT_EQ(mainTex->GetEffectiveTextureID(), checker->GetTextureID());
    EXPECT_EQ(mainTex->GetRegisteredTexture(), checker);
    // The tiling is stored as scale x, scale y, offset x, offset y, so index 1 is the 3 and index
    // 2 the 0.25.
    EXPECT_FLOAT_EQ(mainTex->GetTiling()[1], 3.0f);
    EXPECT_FLOAT_EQ(mainTex->GetTiling()[2], 0.25f);
    // The property without a texture shows the shader's named default.
    const Prismcode::TexEnv* bump = sheet->GetTexEnv(FastPropertyName("_BumpMap").index);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->GetEffectiveTextureID(), BuiltinTextures::GetTexture(BuiltinTextures::kBump)->GetTextureID());
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");

    // A destroyed texture leaves the material showing nothing it would read.
    Object::DestroyImmediate(checker);
    // The material is still alive, so its sheet and this pointer into it remain valid. Only the
    // texture is gone, and the entry must have dropped its pointer to it.
    EXPECT_EQ(mainTex->GetRegisteredTexture(), nullptr);

    // The loaded material goes before the manager it came from, and then the global settings are
    // put back for the tests that follow.
    Object::DestroyImmediate(material);
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
    Shader::SetErrorShader(nullptr);
    Object::DestroyImmediate(error);
}

// A texture that drops its memory after the upload comes back from its file
// when the device lost it, under the settings it had at run time.
TEST(TextureFiles, ANonReadableTextureIsReadAgainAfterALostDevice)
{
    TextureDeviceScope scope;
    TextureObjects objects;
    const std::string folder = DataFolder("reload");
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    int32_t local = 0;
    {
        DataFolderBuilder builder;
        // With a side of 8 the largest value is 7 * 30 = 210, so no coordinate overflows its byte
        // and each column and row has its own value.
        Texture2D* texture = AddGeneratedTexture(builder, kDefaultTextureFileName, "Locked", 8, 8, kTexFormatRGBA32, false,
                                                 [](uint8_t* t, int x, int y) { t[0] = uint8_t(x * 30); t[1] = uint8_t(y * 30); t[2] = 0; t[3] = 255; });
        ASSERT_NE(texture, nullptr);
        // Set before the folder is written, so the flag is in the file and the loaded texture
        // drops its pixels after the upload.
        texture->SetIsReadable(false);
        std::string file;
        ASSERT_TRUE(builder.GetLocation(texture->GetInstanceID(), file, local));
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    scope.device->ClearRecords();
    auto* texture = InstanceIDToObjectOfClass<Texture2D>(manager->GetInstanceIDFromPathAndFileID(kDefaultTextureFileName, local));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(scope.device->uploads.size(), 1u);
    EXPECT_FALSE(texture->HasPixelData());
    // Texel (2, 3) begins at byte (3 * 8 + 2) * 4 = 104, and its red is 2 * 30 = 60.
    EXPECT_EQ(scope.device->uploads[0].data[size_t((3 * 8 + 2) * 4)], 60);
    // Changed after loading, so the file does not know of it. Reading the file again must not
    // bring the stored wrap mode back.
    texture->SetWrapMode(kTexWrapClamp);

    LogCapture log;
    Texture::ReuploadAllTextures(true, true, false);
    ASSERT_EQ(scope.device->uploads.size(), 2u);
    EXPECT_EQ(scope.device->uploads[1].id, texture->GetTextureID());
    // The object held no pixels before the reload, so equal bytes can only have come from the
    // file.
    EXPECT_EQ(scope.device->uploads[1].data, scope.device->uploads[0].data);
    EXPECT_FALSE(texture->HasPixelData());
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
    // The last parameters sent to the device must carry the run-time wrap mode too; a correct
    // value in the object alone would not reach the screen.
    EXPECT_EQ(scope.device->params.back().wrap, kTexWrapClamp);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");

    // The texture is destroyed while the manager that loaded it still exists.
    Object::DestroyImmediate(texture);
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
}
