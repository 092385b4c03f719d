// A terrain asset read on the loading thread, which computes its base map
// and packs its detail atlas there, while the main thread renders another
// terrain (its patches, base map and details) frame after frame; also run
// under ThreadSanitizer. The loading thread touches only the asset being
// read and the textures it reads, which keep their pixels until the load is
// integrated.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include <unistd.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/Tests/MeshTestDevice.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace
{
// Counts both the files written and the loads made by the first test. Round n loads the file that
// round n wrote, so both loops have to run to the same limit.
constexpr int kRounds = 100;

// Reads every object of one file on the loading thread and waits for the
// main thread to integrate them.
class LoadFileOperation : public PreloadManagerOperation
{
public:
    explicit LoadFileOperation(std::string path) : m_Path(std::move(path)) {}
    void Perform() override
    {
        // Without a persistent manager nothing is read, but the operation still reports itself
        // done, so a test polling IsDone does not spin forever.
        if (PersistentManager* persistent = GetPersistentManager())
        {
            LoadProgress progress;
            persistent->LoadFileCompletelyThreaded(m_Path, nullptr, nullptr, -1, false, progress);
            // Blocks the loading thread until the main thread has integrated the objects. The
            // tests therefore have to keep calling UpdateMainThread while they wait; a plain wait
            // on IsDone would never end.
            persistent->AllowIntegrationAndWait();
        }
        SetProgress(1.0f);
        // Comes last because the tests leave their polling loop on it and then look the loaded
        // objects up.
        SetDone();
    }

private:
    std::string m_Path;
};

// Gives a terrain uneven heights, one splat per texture, and one grass layer on every detail
// patch. Both the terrains written to files and the one made in memory go through here, so a
// change affects both. `alpha` may be null, which leaves the terrain without an alpha map; `seed`
// only shifts the height pattern.
void FillTerrain(TerrainData& data, const std::vector<Texture2D*>& splats, Texture2D* alpha, Texture2D* grass, int seed)
{
    const int side = Heightmap::GetResolutionForLevels(2);
    // Samples are indexed x * side + z. The pattern yields five heights from 2000 to 8000, well
    // inside int16_t: with seed 1, x = 0 and z = 0 give 1 % 5 = 1 and so 3500, while x = 1 gives 8
    // % 5 = 3 and so 6500. Seeds that differ by a multiple of 5 give the same terrain.
    std::vector<int16_t> samples(size_t(side) * side);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            samples[size_t(x) * side + z] = int16_t(2000 + 1500 * ((x * 7 + z * 3 + seed) % 5));
    data.GetHeightmap().SetScale(Vector3f(1, 30, 1));
    data.GetHeightmap().SetSamples(2, samples);
    SplatDatabase& splatDatabase = data.GetSplatDatabase();
    for (Texture2D* texture : splats)
    {
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(texture);
        splatDatabase.GetSplatPrototypes().push_back(splat);
    }
    // Must match the 16 by 16 alpha textures both tests generate.
    splatDatabase.SetAlphamapResolution(16);
    // The tests read the base map back into buffers of 64 * 64 pixels, so this size and those
    // buffers change together.
    splatDatabase.SetBaseMapResolution(64);
    if (alpha != nullptr)
        splatDatabase.GetAlphaTextures().push_back(PPtr<Texture2D>(alpha));
    DetailDatabase& details = data.GetDetailDatabase();
    details.ResetGrid(4, 8);
    DetailPrototype prototype;
    prototype.prototypeTexture = PPtr<Texture2D>(grass);
    prototype.renderMode = 2;
    details.GetDetailPrototypes().push_back(prototype);
    // The same texture as the prototype's, listed once for the single prototype; the tests expect
    // exactly one atlas rectangle from it.
    details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(grass));
    for (DetailPatch& patch : details.GetPatches())
    {
        patch.layerIndices = {0};
        // 64 entries are the 8 by 8 cells given to ResetGrid, for the one layer 0, each with two
        // objects.
        patch.numberOfObjects.assign(64, 2);
    }
}

// Returns a bare file name. Writing, loading and the instance ID lookup all build the name here,
// so they agree on the path relative to the base directory.
std::string AssetFile(int round)
{
    return "terrainassets" + std::to_string(round) + ".assets";
}

// Every texel gets the same opaque colour, so the expected base map and atlas colours can be
// worked out by hand whatever texel is sampled.
Texture2D* SolidTexture(DataFolderBuilder& builder, const std::string& file, const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    return AddGeneratedTexture(builder, file, name, 8, 8, kTexFormatRGBA32, false, [=](uint8_t* texel, int, int) {
        texel[0] = r;
        texel[1] = g;
        texel[2] = b;
        texel[3] = 255;
    });
}

class TerrainLoadingThreadTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        const char* root = std::getenv("TEVLO_TEST_TMP");
        // The process ID keeps test processes that run at the same time from sharing a folder.
        m_Folder = std::string(root != nullptr ? root : "/tmp") + "/terrain-loading-" + std::to_string(::getpid());
        // Process IDs get reused, so a folder left by an earlier run that did not finish may still
        // be here.
        DeleteFileOrDirectory(m_Folder);
        CreateDirectoryRecursive(m_Folder);
    }
    void TearDown() override
    {
        // The preload manager stops first, so that no loading thread is still reading when the
        // persistent manager is destroyed and the folder deleted further down.
        StopPreloadManager();
        ReleasePreloadManager();
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        TerrainTest::TearDown();
        DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
    }

    std::string m_Folder;
};
} // namespace

// Writes all files up front, sets up one terrain in memory with a camera, then for each round
// queues a load and alternates integration with rendered frames until it is done. The results are
// checked and the loaded objects destroyed before the next round.
TEST_F(TerrainLoadingThreadTest, AnAssetLoadsOnTheLoadingThreadWhileAnotherTerrainRenders)
{
    // One file per round, each with a terrain data (local 1 of the list
    // below) and its textures, so that every round reads a new asset.
    std::vector<int32_t> locals;
    {
        // The builder lives only in this block, so it is gone before the persistent manager that
        // loads the files is created.
        DataFolderBuilder builder;
        for (int round = 0; round < kRounds; ++round)
        {
            const std::string file = AssetFile(round);
            auto* data = dynamic_cast<TerrainData*>(builder.CreateObject(file, TerrainData::kClassID));
            ASSERT_NE(data, nullptr);
            data->Reset();
            data->SetName("Loaded Terrain");
            std::vector<Texture2D*> splats = {SolidTexture(builder, file, "Sand", 220, 200, 120), SolidTexture(builder, file, "Moss", 40, 160, 60)};
            // Red is the weight of the first splat, sand, and green that of the second, moss. They
            // add up to 255 in every column: 0 and 255 at x = 0, 240 and 15 at x = 15.
            Texture2D* alpha = AddGeneratedTexture(builder, file, "SplatAlpha 0", 16, 16, kTexFormatRGBA32, false, [](uint8_t* t, int x, int) {
                t[0] = uint8_t(x * 16);
                t[1] = uint8_t(255 - x * 16);
                t[2] = t[3] = 0;
            });
            Texture2D* blades = SolidTexture(builder, file, "Blades", 90, 200, 70);
            FillTerrain(*data, splats, alpha, blades, 1);
            // Every file gets the same objects in the same order, so the local identifiers found
            // in the first file serve for all the others.
            if (round > 0)
                continue;
            // The order matters later: entry 0 is the terrain data, which the checks fetch as
            // fileIDs[0].
            for (Object* object : std::vector<Object*>{data, splats[0], splats[1], alpha, blades})
            {
                std::string written;
                int32_t local = 0;
                ASSERT_NE(object, nullptr) << locals.size();
                ASSERT_TRUE(builder.GetLocation(object->GetInstanceID(), written, local)) << object->GetName();
                locals.push_back(local);
            }
        }
        ASSERT_TRUE(builder.WriteFolder(m_Folder));
    }
    // The files are loaded by bare name, so the base directory has to point at the folder before
    // the first load.
    SetBaseDirectoryForRelativePaths(m_Folder);
    PersistentManager* persistent = CreatePersistentManager();
    ASSERT_NE(persistent, nullptr);

    MeshTestDeviceScope device;
    // The terrain the main thread renders, made from code.
    TerrainData& shown = MakeEmptyTerrain("Shown Terrain");
    // Makes an 8 by 8 texture of one colour at run time. The instance ID is assigned before
    // anything else because m_Objects records the texture by that ID.
    auto texture = [this](uint8_t r, uint8_t g, uint8_t b) {
        auto* t = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(t);
        t->Reset();
        t->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Objects.push_back(t->GetInstanceID());
        EXPECT_TRUE(t->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0));
        std::vector<ColorRGBAf> colors(64, ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f));
        t->SetPixels(0, 0, 8, 8, 64, colors.data(), 0, 0);
        t->Apply(false, false);
        return t;
    };
    FillTerrain(shown, {texture(200, 60, 40)}, nullptr, texture(60, 200, 60), 2);
    shown.AwakeFromLoad(kDefaultAwakeFromLoad);
    GameObject& go = MakeGameObject("Shown");
    TerrainInstance instance(&go);
    instance.SetTerrainData(PPtr<TerrainData>(&shown));
    instance.detailObjectDistance = 40.0f;
    instance.heightmapPixelError = 1.0f;
    instance.basemapDistance = 20.0f;
    // The manager now works with an instance that is a local of this test, hence the removal at
    // the end, before it goes out of scope.
    GetTerrainManagerInterface()->AddTerrainAndSetActive(instance);

    GameObject& cameraObject = MakeGameObject("Camera");
    std::string error;
    auto* camera = static_cast<Camera*>(AddComponentFromName(cameraObject, "Camera", &error));
    ASSERT_NE(camera, nullptr) << error;
    camera->SetAspect(1.0f);
    cameraObject.QueryComponentOfType<Transform>()->SetPosition(Vector3f(32, 12, -8));
    // The sine and cosine of 15 degrees, which is a turn of 30 degrees about the x axis.
    cameraObject.QueryComponentOfType<Transform>()->SetRotation(Quaternionf(0.2588190f, 0, 0, 0.9659258f));

    // Runs on across all rounds, so no two culls are given the same frame number.
    int frame = 0;
    const ChannelBindings channels;
    // Draws one frame of the in-memory terrain. The camera's x steps through seven places from 16
    // to 52: frame 1 is at 22, frame 6 at 52, and frame 7 is back at 16.
    const auto renderFrame = [&] {
        ++frame;
        // Moving sideways and back, so that patches leave and come back.
        cameraObject.QueryComponentOfType<Transform>()->SetPosition(Vector3f(float(16 + (frame % 7) * 6), 12, -8));
        IntermediateRenderers& queued = GetIntermediateRenderersFor(camera);
        // Drops the previous frame's renderers before the cull queues new ones; otherwise the list
        // would grow and old patches would be drawn again.
        queued.Clear(0);
        GetTerrainManagerInterface()->CullAllTerrains(camera->GetInstanceID(), camera->GetCullingMask(), frame);
        for (size_t k = 0; k < queued.GetCount(); ++k)
            queued.GetNodes()[k].renderer->Render(0, channels);
    };

    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        auto* operation = new LoadFileOperation(AssetFile(round));
        GetPreloadManager().AddToQueue(operation);
        // Each pass lets integration advance and then draws a frame, so drawing overlaps the load.
        // The operation is polled through this pointer, which is why it is released only after the
        // manager has gone idle.
        while (!operation->IsDone())
        {
            GetPreloadManager().UpdateMainThread();
            renderFrame();
        }
        GetPreloadManager().WaitUntilIdle();
        operation->Release();

        std::vector<int> fileIDs;
        for (int32_t local : locals)
            fileIDs.push_back(persistent->GetInstanceIDFromPathAndFileID(AssetFile(round), local));
        auto* loaded = dynamic_cast<TerrainData*>(Object::FindObjectByInstanceID(fileIDs[0]));
        ASSERT_NE(loaded, nullptr);
        // The loading thread computed the base map, so the main thread only
        // uploaded it; it packed the atlas, which the after-load finished.
        EXPECT_FALSE(loaded->GetSplatDatabase().IsBaseMapStale());
        Texture2D* baseMap = loaded->GetSplatDatabase().GetBaseMap();
        ASSERT_NE(baseMap, nullptr);
        EXPECT_NE(baseMap->GetInstanceID(), 0);
        DetailDatabase& details = loaded->GetDetailDatabase();
        EXPECT_FALSE(details.ArePrototypesChanged());
        ASSERT_NE(details.GetAtlasTexture(), nullptr);
        EXPECT_NE(details.GetAtlasTexture()->GetInstanceID(), 0);
        EXPECT_EQ(details.GetAtlasRects().size(), 1u);
        // The base map blends moss on the left into sand on the right: 255
        // and 0 of 256, then 15 and 240.
        std::vector<ColorRGBA32> pixels(64 * 64);
        ASSERT_TRUE(baseMap->GetPixels32(0, pixels.data(), int64_t(pixels.size())));
        // Column 0 is pure moss at 255 of 256, rounded down: 40 * 255 / 256 = 39, 160 gives 159
        // and 60 gives 59.
        EXPECT_EQ((std::vector<int>{pixels[0].r, pixels[0].g, pixels[0].b}), (std::vector<int>{39, 159, 59}));
        // Each splat's share is rounded down before the two are added. For blue, sand gives 120 *
        // 240 / 256 = 112 and moss 60 * 15 / 256 = 3, so 115; rounding only the sum would give
        // 116.
        EXPECT_EQ((std::vector<int>{pixels[63].r, pixels[63].g, pixels[63].b}), (std::vector<int>{208, 196, 115}));

        // Everything the file held goes again before the next round.
        for (int id : fileIDs)
            if (Object* object = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(object);
        // Draws once more with the loaded terrain destroyed, so the rendered terrain must not
        // depend on anything that went with it.
        renderFrame();
    }
    // The last frame's renderers may still be queued for the camera. The instance is unregistered,
    // flushed and the queue emptied while instance and camera still exist.
    GetTerrainManagerInterface()->RemoveTerrain(instance);
    instance.Flush();
    GetIntermediateRenderersFor(camera).Clear(0);
}

// The same terrain written twice, once with sources that keep their pixels
// and once with sources (splats, alpha map and grass texture) that drop
// them at upload, written before the terrain so the main thread's uploads
// from the queue meet the loading thread's reads. Both loads end with the
// base map computed on the loading thread (not stale before any frame), of
// the same pixels as the main thread's own computation, and the detail atlas
// packed there; the dropping sources then have let their pixels go.
TEST_F(TerrainLoadingThreadTest, SourcesThatDropTheirPixelsAtUploadStillFeedTheLoadingThreadsBaseMapAndAtlas)
{
    // Index 0 keeps its pixels and index 1 drops them; `locals`, `baseMaps` and the loop variable
    // `f` all follow this order.
    const char* files[2] = {"terrain-keeping.assets", "terrain-dropping.assets"};
    std::vector<int32_t> locals[2];
    {
        DataFolderBuilder builder;
        for (int f = 0; f < 2; ++f)
        {
            std::vector<Texture2D*> splats = {SolidTexture(builder, files[f], "Sand", 220, 200, 120),
                                              SolidTexture(builder, files[f], "Moss", 40, 160, 60)};
            // Green also falls with y, so the map varies along both axes. It never wraps below
            // zero: at x = 15, y = 15 it is 255 - 240 - 15 = 0.
            Texture2D* alpha = AddGeneratedTexture(builder, files[f], "SplatAlpha 0", 16, 16, kTexFormatRGBA32, false, [](uint8_t* t, int x, int y) {
                t[0] = uint8_t(x * 16);
                t[1] = uint8_t(255 - x * 16 - y);
                t[2] = t[3] = 0;
            });
            Texture2D* blades = SolidTexture(builder, files[f], "Blades", 90, 200, 70);
            auto* data = dynamic_cast<TerrainData*>(builder.CreateObject(files[f], TerrainData::kClassID));
            ASSERT_NE(data, nullptr);
            data->Reset();
            data->SetName("Loaded Terrain");
            FillTerrain(*data, splats, alpha, blades, 3);
            // Apart from the file name, this flag is the only difference between the two files, so
            // any difference in the results comes from it.
            for (Texture2D* source : {splats[0], splats[1], alpha, blades})
                source->SetIsReadable(f == 0);
            // The terrain leads this list although it was created last: ids[0] has to be the
            // terrain and entries 1 to 4 its sources.
            for (Object* object : std::vector<Object*>{data, splats[0], splats[1], alpha, blades})
            {
                std::string written;
                int32_t local = 0;
                ASSERT_TRUE(builder.GetLocation(object->GetInstanceID(), written, local)) << object->GetName();
                locals[f].push_back(local);
            }
        }
        ASSERT_TRUE(builder.WriteFolder(m_Folder));
    }
    SetBaseDirectoryForRelativePaths(m_Folder);
    PersistentManager* persistent = CreatePersistentManager();
    ASSERT_NE(persistent, nullptr);
    MeshTestDeviceScope device;

    // Copies that outlive the loop, since each file's objects are destroyed before the next file
    // loads.
    std::vector<ColorRGBA32> baseMaps[2];
    for (int f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(files[f]);
        auto* operation = new LoadFileOperation(files[f]);
        GetPreloadManager().AddToQueue(operation);
        // No frame is rendered while waiting, so rendering cannot compute the base map before the
        // staleness check.
        while (!operation->IsDone())
            GetPreloadManager().UpdateMainThread();
        GetPreloadManager().WaitUntilIdle();
        operation->Release();

        std::vector<int> ids;
        for (int32_t local : locals[f])
            ids.push_back(persistent->GetInstanceIDFromPathAndFileID(files[f], local));
        auto* loaded = dynamic_cast<TerrainData*>(Object::FindObjectByInstanceID(ids[0]));
        ASSERT_NE(loaded, nullptr);
        SplatDatabase& splats = loaded->GetSplatDatabase();
        EXPECT_FALSE(splats.IsBaseMapStale()) << "the first frame would compute the base map";
        Texture2D* baseMap = splats.GetBaseMap();
        ASSERT_NE(baseMap, nullptr);
        EXPECT_NE(baseMap->GetInstanceID(), 0);
        DetailDatabase& details = loaded->GetDetailDatabase();
        EXPECT_FALSE(details.ArePrototypesChanged());
        ASSERT_NE(details.GetAtlasTexture(), nullptr);
        EXPECT_NE(details.GetAtlasTexture()->GetInstanceID(), 0);
        ASSERT_EQ(details.GetAtlasRects().size(), 1u);
        // The packed blade, not an empty atlas: its colour at the centre of
        // its rectangle.
        Texture2D* atlas = details.GetAtlasTexture();
        std::vector<ColorRGBA32> atlasPixels(size_t(atlas->GetDataWidth()) * size_t(atlas->GetDataHeight()));
        ASSERT_TRUE(atlas->GetPixels32(0, atlasPixels.data(), int64_t(atlasPixels.size())));
        const Rectf& rect = details.GetAtlasRects()[0];
        // Atlas rectangles are fractions of the atlas, so the centre is scaled by its size in
        // pixels: x = 0 and width = 1 on an atlas 8 pixels wide would give column 4.
        const int cx = int((rect.x + rect.width * 0.5f) * float(atlas->GetDataWidth()));
        const int cy = int((rect.y + rect.height * 0.5f) * float(atlas->GetDataHeight()));
        const ColorRGBA32& blade = atlasPixels[size_t(cy) * size_t(atlas->GetDataWidth()) + size_t(cx)];
        EXPECT_EQ((std::vector<int>{blade.r, blade.g, blade.b}), (std::vector<int>{90, 200, 70}));
        baseMaps[f].resize(64 * 64);
        ASSERT_TRUE(baseMap->GetPixels32(0, baseMaps[f].data(), int64_t(baseMaps[f].size())));
        // Starts at 1 to skip the terrain data, which is not a texture.
        for (size_t k = 1; k < ids.size(); ++k)
        {
            auto* source = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(ids[k]));
            ASSERT_NE(source, nullptr);
            // No hold may outlast the load for either file. Whether the pixels remain then depends
            // on the readable flag alone.
            EXPECT_EQ(source->GetPixelHoldCount(), 0) << source->GetName();
            EXPECT_EQ(source->HasPixels(), f == 0) << source->GetName() << ": the pixels go at upload as before";
        }
        // Only the first file can be recomputed here, as the second file's sources no longer have
        // pixels to read.
        if (f == 0)
        {
            // What the first frame computes on the main thread from the
            // same sources.
            std::vector<ColorRGBA32> computed(64 * 64);
            // The loaded map is not stale, so it has to be marked dirty for the recalculation to
            // do any work. The result is read through the same `baseMap` pointer, and the loaded
            // pixels were copied to baseMaps[0] beforehand.
            splats.SetBaseMapDirty();
            ASSERT_TRUE(splats.RecalculateBaseMapIfStale());
            ASSERT_TRUE(baseMap->GetPixels32(0, computed.data(), int64_t(computed.size())));
            EXPECT_TRUE(std::equal(computed.begin(), computed.end(), baseMaps[0].begin(),
                                   [](const ColorRGBA32& a, const ColorRGBA32& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }));
        }
        for (int id : ids)
            if (Object* object = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(object);
    }
    // The loop below indexes both maps by the size of the first, so unequal sizes must stop the
    // test here.
    ASSERT_EQ(baseMaps[0].size(), baseMaps[1].size());
    // Counting instead of stopping at the first mismatch makes a failure show how many of the 4096
    // pixels differ.
    int differing = 0;
    for (size_t i = 0; i < baseMaps[0].size(); ++i)
        differing += baseMaps[0][i].r != baseMaps[1][i].r || baseMaps[0][i].g != baseMaps[1][i].g || baseMaps[0][i].b != baseMaps[1][i].b ||
                     baseMaps[0][i].a != baseMaps[1][i].a;
    EXPECT_EQ(differing, 0);
    // Not a blank map: moss on the left blends into sand on the right.
    EXPECT_NE(baseMaps[1][0].g, baseMaps[1][63].g);
}
