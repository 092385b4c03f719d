// The generation cache: outputs of caching materials written as entry files
// after a computation, read instead of computed on the next load, and bad
// files deleted and computed again.
#include <cstdio>
#include <cstring>
#include <functional>
#include "Runtime/Substance/Tests/SubstanceTestSupport.h"

using namespace substancetest;

// Declared here by hand so that the name rule can be tested directly; the signature has to match
// the definition, or the test fails to link.
std::string GetSubstanceCacheEntryName(const SubstanceHash128& hash);

namespace
{
constexpr const char* kFile = "sharedassets0.assets";

// One graph whose single 8 x 4 output takes its colour from the input 11. Loading behaviour 4 is
// kSubstanceCache, and the ids 11 and 21 must agree between the package and the material data.
ProceduralMaterialData CachingMaterial()
{
    ProceduralKit::TestKit::Graph graph;
    graph.name = "Main";
    graph.inputs = {{11, 3}};
    ProceduralKit::TestKit::Output output;
    output.uid = 21;
    output.width = 8;
    output.height = 4;
    output.sourceInput = 11;
    graph.outputs = {output};
    ProceduralMaterialData data;
    data.package = ProceduralKit::TestKit::WritePackage({graph});
    data.loadingBehavior = 4;
    data.inputs = {MakeProceduralInput("Tint", 3, 11, {21})};
    data.inputs[0].value.scalar[0] = 0.2f;
    data.inputs[0].value.scalar[3] = 1.0f;
    ProceduralMaterialData::Output diffuse;
    diffuse.name = "Diffuse";
    diffuse.packageUID = 21;
    data.outputs = {diffuse};
    data.hash.bytes[0] = 1;
    data.hash.bytes[1] = 0;
    data.hash.bytes[2] = 200;
    return data;
}
} // namespace

// Bytes are joined without padding or separators: 1, 0, 200 and thirteen zero bytes give "1", "0",
// "200" and thirteen zeros. In the second hash the leading zero byte still gives a digit, hence
// "02557".
TEST(GenerationCache, EntryNamesAreTheBytesInDecimal)
{
    SubstanceHash128 a, c;
    a.bytes[0] = 1;
    a.bytes[1] = 0;
    a.bytes[2] = 200;
    c.bytes[1] = 255;
    c.bytes[2] = 7;
    c.bytes[15] = 128;
    EXPECT_EQ(GetSubstanceCacheEntryName(a), "10200" + std::string(13, '0'));
    EXPECT_EQ(GetSubstanceCacheEntryName(c), "02557" + std::string(12, '0') + "128");
}

TEST(GenerationCache, OutputsRoundTripThroughTheCacheAndBadFilesAreComputedAgain)
{
    // With no generation thread, the passes run on this thread inside WaitForCompletion, so the
    // computation counts can be compared as soon as it returns.
    SubstanceScope scope("cache", true, false);
    {
        DataFolderBuilder builder;
        AddProceduralMaterial(builder, kFile, CachingMaterial());
        scope.Write(builder);
    }
    // The tint's red of 0.2 becomes 0.2 x 255 = 51 and its alpha of 1 becomes 255, repeated for
    // the 8 x 4 = 32 pixels.
    const std::vector<UInt8> expected = [] {
        std::vector<UInt8> out;
        for (int i = 0; i < 32; ++i)
            out.insert(out.end(), {51, 0, 0, 255});
        return out;
    }();
    std::string cacheFile;
    // The material from a fresh persistent manager on the same files,
    // generated.
    auto load = [&](ProceduralMaterial*& material, ProceduralTexture*& texture) {
        if (scope.manager != nullptr)
            DestroyPersistentManager();
        scope.manager = CreatePersistentManager();
        material = scope.Load<ProceduralMaterial>(kFile, 2);
        ASSERT_NE(material, nullptr);
        texture = material->GetOutputs().at(0);
        scope.system->WaitForCompletion(nullptr);
    };

    ProceduralMaterial* material = nullptr;
    ProceduralTexture* texture = nullptr;
    load(material, texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(scope.kit->GetComputedOutputCount(), 1);
    EXPECT_NE(material->GetSubstanceFlags() & kSubstanceCached, 0u);
    const std::string folder = material->GetCacheFolder();
    cacheFile = folder + "/21.cache";
    ASSERT_TRUE(FileExists(cacheFile));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(bytes, cacheFile));
    // The 12-byte header and a 4-byte count come before 8 x 4 x 4 = 128 pixel bytes.
    ASSERT_EQ(bytes.size(), 16u + 128u);
    // The pixels field of the header is written as 0.
    EXPECT_EQ(std::string(bytes.data(), 4), std::string(4, '\0'));
    EXPECT_EQ(scope.device->LastUploadOf(texture->GetTextureID())->data, expected);
    // Each case edits a fresh copy of these bytes, so changes don't add up from one case to the
    // next.
    const std::string good = bytes;

    struct Case
    {
        const char* what;
        std::function<void(std::string&)> change;
        // Whether the load is expected to accept the changed file instead of computing the output
        // again.
        bool fromCache;
    };
    // The count in bytes 12 to 15 must match the size the header gives, 128 here: 129 and 127 are
    // refused, and a width of 16 would need 256. Cutting to 100 bytes leaves 84 of pixels. Bytes
    // past the count do no harm. With a count of 0xFFFFFFFF, a 32-bit sum with the 16 leading
    // bytes would wrap to 15 and seem to fit.
    const Case cases[] = {
        {"as written", [](std::string&) {}, true},
        {"longer than its count", [](std::string& b) { b += "extra"; }, true},
        {"truncated pixels", [](std::string& b) { b.resize(100); }, false},
        {"truncated header", [](std::string& b) { b.resize(10); }, false},
        {"count above the size", [](std::string& b) { b[12] = char(129); }, false},
        {"count below the size", [](std::string& b) { b[12] = char(127); }, false},
        {"a wider header", [](std::string& b) { b[4] = 16; }, false},
        {"count near 4 GiB", [](std::string& b) { std::memset(&b[12], 0xFF, 4); }, false},
    };
    for (const Case& c : cases)
    {
        std::string changed = good;
        c.change(changed);
        // Destroying the material first: a new one loads in its place.
        Object::DestroyImmediate(material);
        ASSERT_TRUE(WriteWholeFile(changed.data(), changed.size(), cacheFile));
        ASSERT_GT(Cache::WriteInfoFile(folder, {"21.cache"}, GetAssetCacheTime()), 0);
        // The kit's count keeps growing over the whole test, so each case compares with the value
        // just before its own load.
        const int computed = scope.kit->GetComputedOutputCount();
        load(material, texture);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(scope.kit->GetComputedOutputCount(), c.fromCache ? computed : computed + 1) << c.what;
        EXPECT_EQ(scope.device->LastUploadOf(texture->GetTextureID())->data, expected) << c.what;
        // An accepted file must stay untouched: the longer one keeps its five extra bytes.
        std::string after;
        ASSERT_TRUE(ReadWholeFile(after, cacheFile)) << c.what;
        // A refused file is deleted and written again from the computation.
        EXPECT_EQ(after, c.fromCache ? changed : good) << c.what;
    }

    // After an input change the material neither reads nor writes.
    const int computed = scope.kit->GetComputedOutputCount();
    // The last case left the good file on disk. White differs from the stored tint, so one more
    // computation shows that the file was not read, and unchanged bytes show that the new output
    // was not written over it.
    material->QueueInputValue("Tint", 1, 1, 1, 1);
    material->RebuildTextures();
    scope.system->WaitForCompletion(nullptr);
    EXPECT_NE(material->GetSubstanceFlags() & kSubstanceInputsChangedSinceLoad, 0u);
    EXPECT_EQ(scope.kit->GetComputedOutputCount(), computed + 1);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(after, cacheFile));
    EXPECT_EQ(after, good);
}
