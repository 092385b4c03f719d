// A level the data builder writes, with a procedural material among its
// shared assets, loaded through the player's level loading: the loading
// thread waits for the materials read during the load, and the loading
// update hands their outputs to the device, so the level is reported loaded
// with the textures generated.
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Substance/Tests/SubstanceTestSupport.h"
#include "Tools/DataBuilder/DataBuilder.h"

using namespace substancetest;

namespace
{
constexpr const char* kAssets = "sharedassets0.assets";
constexpr uint32_t kTintUID = 11, kDiffuseUID = 21;

ProceduralMaterialData TintedMaterial()
{
    ProceduralKit::TestKit::Graph graph;
    graph.name = "Main";
    graph.inputs = {{kTintUID, 3}};
    ProceduralKit::TestKit::Output diffuse;
    diffuse.uid = kDiffuseUID;
    diffuse.width = 4;
    diffuse.height = 4;
    diffuse.sourceInput = kTintUID;
    graph.outputs = {diffuse};

    ProceduralMaterialData data;
    data.package = ProceduralKit::TestKit::WritePackage({graph});
    data.loadingBehavior = 1;
    data.inputs = {MakeProceduralInput("Tint", 3, kTintUID, {kDiffuseUID})};
    data.inputs[0].value.scalar[0] = 1.0f;
    data.inputs[0].value.scalar[1] = 0.5f;
    data.inputs[0].value.scalar[2] = 0.25f;
    data.inputs[0].value.scalar[3] = 1.0f;
    ProceduralMaterialData::Output output;
    output.name = "Diffuse";
    output.packageUID = kDiffuseUID;
    data.outputs = {output};
    for (int i = 0; i < 16; ++i)
        data.hash.bytes[i] = uint8_t(0xC0 + i);
    return data;
}

// The load goes on, frame after frame of the loading update, until it says
// it is done; the operations are handed back before the preload manager
// goes.
struct PreloadScope
{
    ~PreloadScope()
    {
        StopPreloadManager();
        ReleasePreloadManager();
    }
};
} // namespace

TEST(ProceduralLevelLoad, TheLevelIsReportedLoadedWithItsProceduralTexturesGenerated)
{
    for (const bool generationThread : {true, false})
    {
        SCOPED_TRACE(generationThread ? "generation thread" : "passes on the waiting thread");
        SubstanceScope scope(generationThread ? "level-thread" : "level-passes", true, generationThread);
        {
            DataFolderBuilder builder;
            AddProceduralMaterial(builder, kAssets, TintedMaterial());
            ASSERT_NE(AddSceneGameObject(builder, "level0", "Holder", nullptr), nullptr);
            scope.Write(builder);
        }
        const uint32_t batchBefore = scope.system->GetLoadBatchCounter();
        LogCapture log;
        {
            PreloadScope preload;
            PreloadLevelOperation* load = LoadLevelAsync("level0", kAssets, 0, kLoadSceneAdditive, false);
            GetPreloadManager().WaitUntilIdle();
            ASSERT_TRUE(load->IsDone());
            EXPECT_FLOAT_EQ(load->GetProgress(), 1.0f);
            // What holds when the level is reported loaded.
            auto* material = scope.Load<ProceduralMaterial>(kAssets, 2);
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(material->GetBatchTag(), batchBefore + 1) << "the load started a batch of its own";
            EXPECT_TRUE(scope.system->IsBatchGenerated());
            ASSERT_EQ(material->GetOutputs().size(), 1u);
            ProceduralTexture* diffuse = material->GetOutputs()[0];
            EXPECT_EQ(diffuse->GetUploadState(), ProceduralTexture::kUploadGenerated);
            const Upload* upload = scope.device->LastUploadOf(diffuse->GetTextureID());
            ASSERT_NE(upload, nullptr);
            std::vector<UInt8> expected;
            for (int i = 0; i < 16; ++i)
                expected.insert(expected.end(), {255, 128, 64, 255});
            EXPECT_EQ(upload->data, expected);
            load->Release();
        }
        EXPECT_EQ(scope.system->GetLoadBatchCounter(), batchBefore + 1);
        EXPECT_TRUE(log.Messages().empty()) << log.AllText();
    }
}
