/*
 * Checks how a terrain's quad tree of patches is selected for a camera, joined to neighbouring
 * terrains, queued for drawing and given vertex buffers. The usual path is ComputeLOD, which marks
 * patches as drawn, then EnforceNeighborRestriction, which evens out levels, then RenderPatches,
 * which puts node renderers in the scene's queue, and then a Render call on each queued node. That
 * queue belongs to the global scene and is shared by the tests, so it is cleared around each use.
 * Buffer checks count what a test device created, deleted and uploaded.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Meshes/Tests/MeshTestDevice.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The helpers read a renderer's state after ComputeLOD: Drawn lists the chosen patches and
// CoverLevels turns that list into a map of cells. Queued and QueuedCount look at the global
// queue, so they also see what an earlier frame left there.
class TerrainRendererTest : public TerrainTest
{
protected:
    void TearDown() override
    {
        // The queue outlives the test. Nodes left in it would be counted by the next test and
        // would still refer to materials that the base TearDown destroys.
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        TerrainTest::TearDown();
    }

    // Rough ground: a few bumps and some noise, so that errors differ.
    TerrainData& MakeRough(const char* name, int levels, unsigned seed)
    {
        // A fixed seed gives the same ground on every run with the same standard library, so a
        // failing camera can be found again.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> noise(0, 600);
        const int side = Heightmap::GetResolutionForLevels(levels);
        std::vector<int> samples(size_t(side) * side);
        for (int& s : samples)
            s = noise(random);
        // Samples lie between 2000 and 14600 (8000 ± 6000 plus 0 to 600), so they fit the int16_t
        // that MakeTerrain casts to. The noise is indexed x * side + z, the same layout
        // MakeTerrain writes.
        return MakeTerrain(name, levels, Vector3f(4, 200, 4), [&](int x, int z) {
            return 8000 + int(6000 * std::sin(x * 0.21) * std::cos(z * 0.17)) + samples[size_t(x) * side + z];
        });
    }

    Material* MakeMaterial()
    {
        Material* material = Material::CreateMaterial(nullptr, 13);
        // Listing the ID hands the material to TearDown for destruction. A null result is passed
        // on for the caller to assert.
        if (material != nullptr)
            m_Objects.push_back(material->GetInstanceID());
        return material;
    }

    // Walks every level from the finest to the root. With 3 levels that is 64 + 16 + 4 + 1 = 85
    // patches, of which those in state kDrawn are returned.
    static std::vector<TerrainPatch*> Drawn(TerrainRenderer& renderer)
    {
        std::vector<TerrainPatch*> drawn;
        for (int level = 0; level <= renderer.GetLevels(); ++level)
        {
            // Patches per side at this level: with 3 levels, 8 at level 0 and 1 at level 3. Patch
            // coordinates count in patches of their own level, so the loops stay inside the
            // terrain and GetPatch has a patch to return.
            const int n = 1 << (renderer.GetLevels() - level);
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x)
                    if (TerrainPatch* patch = renderer.GetPatch(x, z, level); patch->state == TerrainPatch::kDrawn)
                        drawn.push_back(patch);
        }
        return drawn;
    }

    // The level drawn over every finest cell; -1 for none, -2 for a cell
    // covered twice.
    static std::vector<int> CoverLevels(TerrainRenderer& renderer)
    {
        const int n = 1 << renderer.GetLevels();
        std::vector<int> cover(size_t(n) * n, -1);
        for (TerrainPatch* patch : Drawn(renderer))
        {
            // Finest cells along one side of the patch. A level 2 patch at (1, 0) has size 4 and
            // covers cells x 4 to 7 and z 0 to 3.
            const int size = 1 << patch->level;
            for (int z = patch->z * size; z < (patch->z + 1) * size; ++z)
                for (int x = patch->x * size; x < (patch->x + 1) * size; ++x)
                {
                    int& c = cover[size_t(z) * n + x];
                    // Just an untouched cell takes the level. A second patch turns it into -2, and
                    // further ones leave it there.
                    c = c == -1 ? patch->level : -2;
                }
        }
        return cover;
    }

    static size_t QueuedCount() { return GetRendererScene().GetIntermediateRenderers().GetCount(); }
    static QuadTreeNodeRenderer* Queued(size_t k)
    {
        // The cast is unchecked, so it holds only while RenderPatches is the sole source of the
        // queue's nodes.
        return static_cast<QuadTreeNodeRenderer*>(GetRendererScene().GetIntermediateRenderers().GetNodes()[k].renderer);
    }
};
} // namespace

// The factor from the camera, and the inputs that cannot give one.
TEST(TerrainRendererLOD, FactorFollowsTheCameraAndNeverGoesNonFinite)
{
    // Half of the 60 degree field of view used in the table. The first case gives 600 / (2 * 5 *
    // 0.577), about 103.9.
    const float tan30 = std::tan(30.0f / 180.0f * 3.1415927f);
    struct Case
    {
        // Pixel errors of 0, -3 and NAN are all expected to act as 0.001, while a zero field of
        // view or near plane gives INFINITY, which ComputeLOD takes as a request to split
        // everything.
        float fov, nearClip, height, pixelError, expected;
    } cases[] = {
        {60, 0.3f, 600, 5, 600 / (2 * 5 * tan30)},
        {60, 0.3f, 600, 0, 600 / (2 * 0.001f * tan30)},
        {60, 0.3f, 600, -3, 600 / (2 * 0.001f * tan30)},
        {60, 0.3f, 600, NAN, 600 / (2 * 0.001f * tan30)},
        {0, 0.3f, 600, 5, INFINITY},
        {60, 0, 600, 5, INFINITY},
    };
    for (const Case& c : cases)
    {
        const float k = TerrainRenderer::ComputeLODFactor(c.fov, c.nearClip, c.height, c.pixelError);
        // Infinity needs an exact comparison: the difference of two infinities is NaN, and
        // EXPECT_NEAR would fail on it.
        if (std::isinf(c.expected))
            EXPECT_EQ(k, INFINITY) << c.fov << " " << c.nearClip;
        else
            EXPECT_NEAR(k, c.expected, c.expected * 1e-5f) << c.pixelError;
    }
}

// A flat terrain seen from outside is the root alone, whatever the factor;
// a camera inside the box splits down to the finest level allowed, and the
// allowed level is clamped to 0..levels; no factor at all splits everything.
TEST_F(TerrainRendererTest, LevelSelectionTable)
{
    // Equal samples leave no height error at any level, so the factor has nothing to scale.
    TerrainData& flat = MakeTerrain("flat", 3, Vector3f(2, 100, 2), [](int, int) { return 500; });
    TerrainRenderer renderer(&flat, Vector3f(10, 0, 10), -1);
    ASSERT_EQ(renderer.GetLevels(), 3);
    for (float factor : {0.01f, 1.0f, 1e6f})
    {
        renderer.ComputeLOD(Vector3f(-50, 300, -50), factor, 0, 100);
        const auto drawn = Drawn(renderer);
        ASSERT_EQ(drawn.size(), 1u) << factor;
        EXPECT_EQ(drawn[0], renderer.GetRoot());
    }

    TerrainData& rough = MakeRough("rough", 3, 7);
    TerrainRenderer inside(&rough, Vector3f(0, 0, 0), -1);
    const struct
    {
        // The last argument but one of ComputeLOD and the level it should end up as: -1 is raised
        // to 0 and 99 is lowered to the terrain's 3.
        int given, expected;
    } levels[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {99, 3}};
    for (const auto& c : levels)
    {
        // A camera on the ground near (20, 20) is inside every box above it.
        const Vector3f camera(20, rough.GetHeightmap().GetInterpolatedHeight(20.0f / 512, 20.0f / 512), 20);
        // With so small a factor, distance alone would settle for coarse patches; the split comes
        // from the camera being inside the boxes.
        inside.ComputeLOD(camera, 1e-6f, c.given, 0);
        EXPECT_EQ(inside.GetMaximumLOD(), c.expected) << c.given;
        const auto cover = CoverLevels(inside);
        // Cell 0 is the one under the camera: the terrain is 512 wide with 8 cells a side, so each
        // cell spans 64 units and holds (20, 20).
        EXPECT_EQ(cover[0], c.expected) << c.given;
        EXPECT_EQ(std::count(cover.begin(), cover.end(), -1) + std::count(cover.begin(), cover.end(), -2), 0);
    }

    renderer.ComputeLOD(Vector3f(-50, 300, -50), INFINITY, 1, 100);
    const auto all = Drawn(renderer);
    // Level 1 of a 3 level terrain has 4 patches a side, hence 16, although the same camera drew
    // just the root with a finite factor.
    EXPECT_EQ(all.size(), 16u);
    for (const TerrainPatch* patch : all)
        EXPECT_EQ(patch->level, 1);
}

// Two linked terrains seen by 10,000 random cameras: every finest cell is
// covered once, drawn patches that touch (across the border too) are never
// two levels apart, and the drawn patch stitches exactly the sides whose
// same-level neighbour is covered by a coarser patch.
TEST_F(TerrainRendererTest, LinkedTerrainsNeverShowPatchesTwoLevelsApart)
{
    TerrainData& leftData = MakeRough("left", 3, 1);
    TerrainData& rightData = MakeRough("right", 3, 2);
    TerrainRenderer left(&leftData, Vector3f(0, 0, 0), -1);
    // 512 is the width of the left terrain, so the two share the border x = 512.
    TerrainRenderer right(&rightData, Vector3f(512, 0, 0), -1);
    // The first argument is the neighbour towards -x, the second towards +z and the third towards
    // +x. Both terrains are linked, so each can look across the border.
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);

    std::mt19937 random(42);
    // The joined ground spans x 0 to 1024 and z 0 to 512. The ranges add 200 units around it, so
    // cameras fall inside, above and beside the terrains.
    std::uniform_real_distribution<float> x(-200, 1224), y(0, 400), z(-200, 712), error(0.5f, 30.0f);
    // Failures are added up and checked once at the end, because a check per cell would run over a
    // million times and could flood the output.
    int violations = 0, badCover = 0, badMasks = 0, stitched = 0;
    for (int round = 0; round < 10000; ++round)
    {
        const Vector3f camera(x(random), y(random), z(random));
        const float factor = TerrainRenderer::ComputeLODFactor(60, 0.3f, 600, error(random));
        // Both selections are made before either is restricted. Otherwise the left terrain would
        // be fitted to the right one's patches from the previous camera.
        left.ComputeLOD(camera, factor, 0, 50);
        right.ComputeLOD(camera, factor, 0, 50);
        left.EnforceNeighborRestriction();
        right.EnforceNeighborRestriction();

        const std::vector<int> a = CoverLevels(left), b = CoverLevels(right);
        // Joined along x: cell (x, z) of the right terrain is (x + 8, z).
        auto level = [&](int cx, int cz) { return cx < 8 ? a[size_t(cz) * 8 + cx] : b[size_t(cz) * 8 + cx - 8]; };
        for (int cz = 0; cz < 8; ++cz)
            for (int cx = 0; cx < 16; ++cx)
            {
                // Counts both -1 and -2, so holes and double cover are caught alike.
                badCover += level(cx, cz) < 0;
                // Comparing just with the next cell along x and along z visits each pair once. The
                // pair 7 and 8 is the one across the border.
                if (cx + 1 < 16)
                    violations += std::abs(level(cx, cz) - level(cx + 1, cz)) > 1;
                if (cz + 1 < 8)
                    violations += std::abs(level(cx, cz) - level(cx, cz + 1)) > 1;
            }

        // The masks are checked in 200 of the 10,000 rounds, which keeps the test short.
        if (round % 50 == 0)
        {
            // The edge masks are read after this call. The queued nodes themselves are not needed
            // here, so the queue is emptied straight after.
            left.RenderPatches(nullptr, 0, false, nullptr, 0, nullptr);
            right.RenderPatches(nullptr, 0, false, nullptr, 0, nullptr);
            GetRendererScene().GetIntermediateRenderers().Clear(0);
            for (TerrainRenderer* r : {&left, &right})
                for (TerrainPatch* patch : Drawn(*r))
                {
                    // The sides in the order of the edgeMask bits: -x, +x, +z, -z. This differs
                    // from the argument order of SetNeighbors.
                    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
                    for (int side = 0; side < 4; ++side)
                    {
                        // Coarser beside this side: the cell just outside it is
                        // covered by a patch of a higher level.
                        const int size = 1 << patch->level;
                        // Moves the right terrain's cells to x 8 to 15, the joined numbering that
                        // level() expects.
                        const int base = r == &right ? 8 : 0;
                        // One cell outside the side is enough: quad tree patches are aligned, so a
                        // coarser patch over that cell spans the whole side. For the right
                        // terrain's level 1 patch at x 0, side 0 gives 8 - 1 = 7, the left
                        // terrain's last column.
                        const int cx = base + (offsets[side][0] < 0 ? patch->x * size - 1 : offsets[side][0] > 0 ? (patch->x + 1) * size : patch->x * size);
                        const int cz = offsets[side][1] < 0 ? patch->z * size - 1 : offsets[side][1] > 0 ? (patch->z + 1) * size : patch->z * size;
                        // Beyond the joined ground there is nothing to stitch to, so such a side
                        // counts as not coarser and must have its bit set.
                        const bool coarser = cx >= 0 && cx < 16 && cz >= 0 && cz < 8 && level(cx, cz) > patch->level;
                        const bool full = (patch->edgeMask & (1 << side)) != 0;
                        // A set bit means a full edge and a clear one a stitched edge, so the two
                        // flags must differ.
                        badMasks += full == coarser;
                        stitched += coarser;
                    }
                }
        }
    }
    EXPECT_EQ(badCover, 0);
    EXPECT_EQ(violations, 0);
    EXPECT_EQ(badMasks, 0);
    // Without one stitched side the mask check would have passed on full edges alone.
    EXPECT_GT(stitched, 0);
}

// Terrains with another number of levels are not stitched to.
TEST_F(TerrainRendererTest, NeighboursOfAnotherSizeAreNotFollowed)
{
    TerrainData& big = MakeRough("big", 2, 3);
    TerrainData& small = MakeRough("small", 1, 4);
    // The big terrain has 4 finest patches a side and is 256 wide; the small one has 2. Terrain c
    // shares a's data and so has the same number of levels.
    TerrainRenderer a(&big, Vector3f(0, 0, 0), -1), b(&small, Vector3f(256, 0, 0), -1), c(&big, Vector3f(0, 0, 256), -1);
    a.SetNeighbors(nullptr, &c, &b, nullptr);
    // One step past a's last column would lie in b, but b has another number of levels, so the
    // result is null.
    EXPECT_EQ(a.GetPatch(4, 0, 0), nullptr);
    TerrainRenderer* foundIn = nullptr;
    // Row 4 is one past a's last row, 3, and becomes row 0 of c. The fourth argument reports which
    // renderer owns the patch.
    EXPECT_EQ(a.GetPatch(1, 4, 0, foundIn), c.GetPatch(1, 0, 0));
    EXPECT_EQ(foundIn, &c);
    EXPECT_EQ(a.GetPatch(-1, 0, 0), nullptr);
    // With 2 levels the root is level 2, so level 3 does not exist.
    EXPECT_EQ(a.GetPatch(0, 0, 3), nullptr);
}

// Node renderers per pass, buffers made lazily and recycled, rebuilt only
// when the selection asks for it, and all of them deleted on unload.
TEST_F(TerrainRendererTest, BuffersAreRecycledThroughTheFreeList)
{
    // Declared outside the renderer's block, so the device is still there to count what the
    // renderer's destructor deletes.
    MeshTestDeviceScope scope;
    MeshTestDevice& device = *scope.device;
    TerrainData& data = MakeRough("drawn", 2, 5);
    Material* splat0 = MakeMaterial();
    Material* splat1 = MakeMaterial();
    Material* base = MakeMaterial();
    ASSERT_TRUE(splat0 && splat1 && base);
    Material* splats[2] = {splat0, splat1};
    {
        TerrainRenderer renderer(&data, Vector3f(0, 0, 0), 7);
        const ChannelBindings channels;
        // One whole frame in the required order. Clearing first makes QueuedCount count this
        // frame's nodes alone, and calling Render on each node stands in for the scene's drawing.
        auto frame = [&](const Vector3f& camera, float factor, float basemapDistance) {
            GetRendererScene().GetIntermediateRenderers().Clear(0);
            renderer.ComputeLOD(camera, factor, 0, basemapDistance);
            renderer.EnforceNeighborRestriction();
            renderer.RenderPatches(nullptr, 3, true, splats, 2, base);
            for (size_t k = 0; k < QueuedCount(); ++k)
                Queued(k)->Render(0, channels);
        };

        // Close up, everything within the basemap distance: two passes per patch.
        frame(Vector3f(30, 0, 30), INFINITY, 1e6f);
        const size_t drawn = Drawn(renderer).size();
        ASSERT_EQ(drawn, 16u);
        // Each patch queues one node per splat material, next to each other in material order, so
        // 16 patches give 32 nodes.
        ASSERT_EQ(QueuedCount(), 2 * drawn);
        EXPECT_EQ(Queued(0)->GetMaterialAt(0), splat0);
        EXPECT_EQ(Queued(1)->GetMaterialAt(0), splat1);
        EXPECT_EQ(Queued(0)->GetLightmapIndexInt(), 7);
        EXPECT_EQ(Queued(0)->GetLayer(), 3);
        // The two passes of a patch share one buffer: 16 buffers serve 32 draws.
        EXPECT_EQ(device.created, 16);
        // rfind with position 0 can match only at the start, so this counts log lines that begin
        // with DrawVBO.
        const int drawsBefore = int(std::count_if(device.log.begin(), device.log.end(), [](const std::string& l) { return l.rfind("DrawVBO", 0) == 0; }));
        EXPECT_EQ(drawsBefore, 32);

        // The same selection again rebuilds nothing.
        auto uploads = [&] {
            int total = 0;
            // Steps by 2 because neighbouring nodes share a patch; visiting both would count each
            // buffer twice.
            for (size_t k = 0; k < QueuedCount(); k += 2)
                total += static_cast<CountingVBO*>(Queued(k)->GetPatch()->vertexBuffer)->vertexUploads;
            return total;
        };
        frame(Vector3f(30, 0, 30), INFINITY, 1e6f);
        // Uploads are counted over a buffer's whole life, so 16 after two frames means one each,
        // all from the first frame.
        EXPECT_EQ(uploads(), 16);
        EXPECT_EQ(device.created, 16);

        // From far away the root alone, with the base map; it reuses a freed buffer.
        frame(Vector3f(-1e5f, 0, -1e5f), 1.0f, 0);
        ASSERT_EQ(QueuedCount(), 1u);
        EXPECT_EQ(Queued(0)->GetMaterialAt(0), base);
        EXPECT_EQ(Queued(0)->GetPatch(), renderer.GetRoot());
        EXPECT_EQ(device.created, 16);
        // Of the 16 buffers the root took one, and the other 15 wait on the free list.
        EXPECT_EQ(renderer.GetFreeVertexBufferCount(), 15u);
        EXPECT_EQ(renderer.GetRoot()->indexCount > 0, true);

        // An invalid error splits to the finest level and rebuilds the vertices every frame.
        frame(Vector3f(30, 0, 30), INFINITY, 1e6f);
        TerrainPatch* patch = renderer.GetPatch(0, 0, 0);
        ASSERT_EQ(patch->state, TerrainPatch::kDrawn);
        auto* buffer = static_cast<CountingVBO*>(patch->vertexBuffer);
        // The buffer may have served other patches before, so the check compares with this count
        // and not with a fixed number.
        const int before = buffer->vertexUploads;
        patch->error = INFINITY;
        frame(Vector3f(30, 0, 30), INFINITY, 1e6f);
        frame(Vector3f(30, 0, 30), INFINITY, 1e6f);
        EXPECT_EQ(buffer->vertexUploads, before + 2);
        EXPECT_EQ(device.created, 16);

        GetRendererScene().GetIntermediateRenderers().Clear(0);
        renderer.UnloadVBOs();
        // Unloading deletes the buffers the patches hold and does not move them to the free list,
        // which is why the next draw has to create a new one.
        EXPECT_EQ(device.deleted, 16);
        EXPECT_EQ(renderer.GetFreeVertexBufferCount(), 0u);
        // The next draw makes buffers again.
        frame(Vector3f(-1e5f, 0, -1e5f), 1.0f, 0);
        EXPECT_EQ(device.created, 17);
        // The nodes refer to the renderer's patches, so they go before the renderer does at the
        // end of this block.
        GetRendererScene().GetIntermediateRenderers().Clear(0);
    }
    // The 16 deleted by UnloadVBOs plus the root's last one, deleted with the renderer.
    EXPECT_EQ(device.deleted, 17);
}

// The device's resource reload after a lost context reaches every renderer
// of every active terrain: each gives back its patch buffers and builds
// them again at its next draw. A terrain no longer active keeps its own.
TEST_F(TerrainRendererTest, ADeviceResourceReloadDropsTheBuffersOfActiveTerrains)
{
    // The tree and detail renderers of each record find no terrain shaders here.
    LogCapture log;
    MeshTestDeviceScope scope;
    MeshTestDevice& device = *scope.device;
    ITerrainManager* manager = GetTerrainManagerInterface();
    ASSERT_NE(manager, nullptr);
    TerrainData& data = MakeRough("reloaded", 2, 9);
    Material* base = MakeMaterial();
    ASSERT_NE(base, nullptr);
    GameObject& goA = MakeGameObject("Active");
    GameObject& goB = MakeGameObject("Removed");
    TerrainInstance active(&goA), removed(&goB);
    active.SetTerrainData(PPtr<TerrainData>(&data));
    removed.SetTerrainData(PPtr<TerrainData>(&data));
    // Just this terrain is known to the manager; the other one is never added, so the reload must
    // not reach it.
    manager->AddTerrainAndSetActive(active);
    // Records are found by instance ID, so plain game objects are enough to stand for two cameras.
    const int cameraA = MakeGameObject("Camera A").GetInstanceID();
    const int cameraB = MakeGameObject("Camera B").GetInstanceID();
    const ChannelBindings channels;
    // With a basemap distance of 0 each patch is drawn in one pass with the base material, and the
    // infinite factor selects all the finest patches.
    auto draw = [&](TerrainRenderer& renderer) {
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        renderer.ComputeLOD(Vector3f(30, 0, 30), INFINITY, 0, 0);
        renderer.EnforceNeighborRestriction();
        renderer.RenderPatches(nullptr, 0, true, nullptr, 0, base);
        for (size_t k = 0; k < QueuedCount(); ++k)
            Queued(k)->Render(0, channels);
        GetRendererScene().GetIntermediateRenderers().Clear(0);
    };
    std::vector<TerrainRenderer*> renderers;
    // Two camera IDs give one terrain two renderers, each with its own buffers.
    for (int camera : {cameraA, cameraB})
        renderers.push_back(active.GetRenderers(camera, ~0u, 1)->terrainRenderer);
    TerrainRenderer* kept = removed.GetRenderers(cameraA, ~0u, 1)->terrainRenderer;
    for (TerrainRenderer* renderer : renderers)
        draw(*renderer);
    draw(*kept);
    const size_t perRenderer = Drawn(*kept).size();
    ASSERT_GT(perRenderer, 0u);
    // Three renderers with 16 patches each: 48 buffers.
    ASSERT_EQ(device.created, int(3 * perRenderer));

    GfxDevice::ReloadGfxResources(kGfxReloadAll);
    // Only the two renderers of the active terrain give up theirs, 32 in all.
    EXPECT_EQ(device.deleted, int(2 * perRenderer));
    for (TerrainRenderer* renderer : renderers)
    {
        EXPECT_EQ(renderer->GetFreeVertexBufferCount(), 0u);
        // The selection survives the reload, so Drawn still lists the patches, now without
        // buffers.
        for (TerrainPatch* patch : Drawn(*renderer))
            EXPECT_EQ(patch->vertexBuffer, nullptr);
    }
    for (TerrainPatch* patch : Drawn(*kept))
        EXPECT_NE(patch->vertexBuffer, nullptr);

    // The next draw builds them again; a reload of other resources alone
    // leaves them be.
    for (TerrainRenderer* renderer : renderers)
        draw(*renderer);
    // 48 from the first draws and 32 built again make 80, five times 16.
    EXPECT_EQ(device.created, int(5 * perRenderer));
    for (TerrainPatch* patch : Drawn(*renderers[0]))
        EXPECT_NE(patch->vertexBuffer, nullptr);
    GfxDevice::ReloadGfxResources(kGfxReloadTextures | kGfxReloadShaders | kGfxReloadRenderTextures);
    EXPECT_EQ(device.deleted, int(2 * perRenderer));
    // The terrain is a local object, so it leaves the global manager before it goes out of scope.
    manager->RemoveTerrain(active);
    active.Flush();
    removed.Flush();
}

// The renderer of the camera that renders now, when that camera culled the
// terrain and its mask holds the terrain's layer.
TEST_F(TerrainRendererTest, TheCurrentCamerasRendererIsFoundByItsRecord)
{
    LogCapture log;
    TerrainData& data = MakeRough("seen", 1, 2);
    GameObject& go = MakeGameObject("Terrain");
    go.SetLayer(5);
    TerrainInstance terrain(&go);
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    GameObject& cameraObject = MakeGameObject("Camera");
    auto* camera = dynamic_cast<Camera*>(AddComponentFromName(cameraObject, "Camera", nullptr));
    ASSERT_NE(camera, nullptr);
    GameObject& otherObject = MakeGameObject("Other Camera");
    auto* other = dynamic_cast<Camera*>(AddComponentFromName(otherObject, "Camera", nullptr));
    ASSERT_NE(other, nullptr);
    // The current camera is global state. It is kept here and put back at the end for the tests
    // that follow.
    Camera* previous = GetRenderManager().GetCurrentCamera();

    GetRenderManager().SetCurrentCamera(nullptr);
    EXPECT_EQ(terrain.GetTerrainRendererForCurrentCamera(), nullptr);
    GetRenderManager().SetCurrentCamera(camera);
    EXPECT_EQ(terrain.GetTerrainRendererForCurrentCamera(), nullptr) << "no record before the camera culled the terrain";
    TerrainInstance::RendererRecord* record = terrain.GetRenderers(camera->GetInstanceID(), ~0u, 1);
    ASSERT_NE(record, nullptr);
    terrain.GetRenderers(other->GetInstanceID(), ~0u, 1);
    // Records stand in the order in which the cameras first asked for them: 0 for the first camera
    // and 1 for the other.
    EXPECT_EQ(terrain.GetTerrainRendererForCurrentCamera(), terrain.GetRecords()[0].terrainRenderer);
    GetRenderManager().SetCurrentCamera(other);
    EXPECT_EQ(terrain.GetTerrainRendererForCurrentCamera(), terrain.GetRecords()[1].terrainRenderer);
    // Every layer but 5, the terrain's own. The record still exists, so it is the mask alone that
    // makes the next result null.
    other->SetCullingMask(~(1u << 5));
    EXPECT_EQ(terrain.GetTerrainRendererForCurrentCamera(), nullptr);
    GetRenderManager().SetCurrentCamera(previous);
    terrain.Flush();
}

TEST(TerrainRendererPool, NodesAreCountedUnderThePoolLabel)
{
    // Allocating one node first means the pool check does not depend on another test having made
    // one.
    delete new QuadTreeNodeRenderer();
    ASSERT_NE(QuadTreeNodeRenderer::GetPool(), nullptr);
    EXPECT_EQ(QuadTreeNodeRenderer::GetPool()->GetLabel(), kMemPoolAlloc);
}
