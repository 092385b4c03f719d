#include <algorithm>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
class DetailDatabaseTest : public TerrainTest
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectChecked(mesh, true);
        m_Meshes.clear();
        TerrainTest::TearDown();
    }

    Texture2D* MakeGrassTexture()
    {
        auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Objects.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        std::vector<ColorRGBAf> colors(16, ColorRGBAf(0.2f, 0.8f, 0.3f, 1.0f));
        texture->SetPixels(0, 0, 4, 4, 16, colors.data(), 0, 0);
        texture->Apply(false, false);
        return texture;
    }

    // A gentle slope of 32 × 32 world units, `patches` detail patches per
    // side of 8 × 8 cells, and one quad prototype per entry of `modes`.
    DetailDatabase& MakeDetails(int patches, const std::vector<int>& modes)
    {
        TerrainData& data = MakeTerrain("details", 1, Vector3f(1, 50, 1), [](int x, int z) { return 300 * x + 100 * z; });
        DetailDatabase& db = data.GetDetailDatabase();
        db.ResetGrid(patches, 8);
        Texture2D* texture = MakeGrassTexture();
        for (int mode : modes)
        {
            DetailPrototype prototype;
            prototype.prototypeTexture = PPtr<Texture2D>(texture);
            prototype.renderMode = mode;
            db.GetDetailPrototypes().push_back(prototype);
        }
        db.RefreshPrototypesIfChanged();
        return db;
    }

    // Every cell of patch (x, y) holds `count` objects of each layer.
    static void Fill(DetailDatabase& db, int x, int y, const std::vector<uint8_t>& layers, int count)
    {
        DetailPatch& patch = db.GetPatches()[size_t(x + y * db.GetPatchCount())];
        patch.layerIndices = layers;
        patch.numberOfObjects.assign(layers.size() * 64, uint8_t(count));
    }

    Mesh* Build(DetailDatabase& db, int x, int y, int mode, float density)
    {
        Mesh* mesh = db.CreatePatchMesh(x, y, db.GetOwner()->GetHeightmap().GetSize(), mode, density);
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        return mesh;
    }

    std::vector<Mesh*> m_Meshes;
};

std::vector<Vector3f> Positions(Mesh& mesh)
{
    std::vector<Vector3f> out(mesh.GetVertexCount());
    mesh.GetVertices(out.data());
    return out;
}
} // namespace

// The generator seeded with 0.
TEST(DetailRandomTest, XorshiftFromSeedZero)
{
    DetailRandom random;
    random.Seed(0);
    EXPECT_EQ(random.NextU32(), 1900725526u);
    EXPECT_EQ(random.NextU32(), 1900725046u);
    EXPECT_EQ(random.NextU32(), 559298752u);
}

// Densities against the dither: 0 places nothing, 1 the stored count, 0.5
// with one object per cell fills the 32 cells whose matrix value is 33 or
// more.
TEST_F(DetailDatabaseTest, DensityTable)
{
    int above = 0;
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j)
        {
            const float d = DetailDatabase::Dither(k, j);
            EXPECT_GT(d, 0.0f);
            EXPECT_LT(d, 1.0f);
            above += d >= 0.5f;
        }
    EXPECT_EQ(above, 32);

    DetailDatabase& db = MakeDetails(2, {2});
    Fill(db, 0, 0, {0}, 1);
    Fill(db, 1, 1, {0}, 3);
    const struct
    {
        int x, y;
        float density;
        int objects;
    } cases[] = {{0, 0, 0.5f, 32}, {0, 0, 1.0f, 64}, {1, 1, 1.0f, 192}, {0, 0, 0.0f, 0}, {0, 0, -1.0f, 0}, {1, 0, 1.0f, 0}};
    for (const auto& c : cases)
    {
        Mesh* mesh = Build(db, c.x, c.y, 2, c.density);
        if (c.objects == 0)
        {
            EXPECT_EQ(mesh, nullptr) << c.density;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.density;
        EXPECT_EQ(int(mesh->GetVertexCount()), c.objects * 4) << c.density;
        EXPECT_EQ(int(mesh->GetTotalIndexCount()), c.objects * 6) << c.density;
    }
    // Another render mode finds no prototype of its own.
    EXPECT_EQ(Build(db, 0, 0, 1, 1.0f), nullptr);
}

// A patch built twice is the same; its neighbour with the same counts is
// seeded apart; every object stands inside its patch on the ground.
TEST_F(DetailDatabaseTest, RebuildsAreIdenticalAndPatchesDiffer)
{
    DetailDatabase& db = MakeDetails(2, {2});
    Fill(db, 0, 0, {0}, 2);
    Fill(db, 1, 0, {0}, 2);
    Mesh* a = Build(db, 0, 0, 2, 1.0f);
    Mesh* b = Build(db, 0, 0, 2, 1.0f);
    Mesh* c = Build(db, 1, 0, 2, 1.0f);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ(Positions(*a), Positions(*b));
    std::vector<ColorRGBA32> ca(a->GetVertexCount()), cb(b->GetVertexCount());
    a->GetColors32(ca.data());
    b->GetColors32(cb.data());
    EXPECT_TRUE(std::equal(ca.begin(), ca.end(), cb.begin(), [](const ColorRGBA32& l, const ColorRGBA32& r) {
        return l.r == r.r && l.g == r.g && l.b == r.b && l.a == r.a;
    }));
    std::vector<int32_t> ia, ib;
    a->GetTriangles(ia);
    b->GetTriangles(ib);
    EXPECT_EQ(ia, ib);

    std::vector<Vector2f> uvA(a->GetVertexCount()), uvC(c->GetVertexCount());
    a->GetUv(1, uvA.data());
    c->GetUv(1, uvC.data());
    ASSERT_EQ(uvA.size(), uvC.size());
    int sameSpots = 0;
    for (size_t i = 0; i < uvA.size(); ++i)
    {
        EXPECT_TRUE(uvA[i].x >= 0.0f && uvA[i].x <= 0.5f && uvA[i].y >= 0.0f && uvA[i].y <= 0.5f) << i;
        EXPECT_TRUE(uvC[i].x >= 0.5f && uvC[i].x <= 1.0f) << i;
        sameSpots += std::fabs(uvC[i].x - 0.5f - uvA[i].x) < 1e-6f && std::fabs(uvC[i].y - uvA[i].y) < 1e-6f;
    }
    EXPECT_LT(sameSpots, 8);
    // The quad's base vertices stand on the ground below their spot.
    const std::vector<Vector3f> positions = Positions(*a);
    const Heightmap& heightmap = db.GetOwner()->GetHeightmap();
    float lowest = 1e9f;
    for (size_t i = 0; i < positions.size(); i += 4)
        lowest = std::min(lowest, positions[i].y - heightmap.GetInterpolatedHeight(uvA[i].x, uvA[i].y));
    EXPECT_NEAR(lowest, 0.0f, 1e-3f);
}

// 64 cells of 255 quads would be 65,280 vertices: the first layer stops at
// 50,000 and the second gets none.
TEST_F(DetailDatabaseTest, VertexCapStopsLaterLayers)
{
    DetailDatabase& db = MakeDetails(1, {0, 0});
    Fill(db, 0, 0, {0, 1}, 255);
    Mesh* mesh = Build(db, 0, 0, 0, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(int(mesh->GetVertexCount()), DetailDatabase::kMaxPatchVertices);
    std::vector<int32_t> indices;
    mesh->GetTriangles(indices);
    EXPECT_EQ(indices.size(), size_t(DetailDatabase::kMaxPatchVertices / 4 * 6));
    EXPECT_LT(*std::max_element(indices.begin(), indices.end()), DetailDatabase::kMaxPatchVertices);
    // Billboard quads carry their corners in the tangents, and the bounds
    // cover the quads the shader spreads around their base points.
    std::vector<Vector4f> tangents(mesh->GetVertexCount());
    mesh->GetTangents(tangents.data());
    EXPECT_LT(tangents[0].x, 0.0f);
    EXPECT_EQ(tangents[0].y, 0.0f);
    EXPECT_GT(tangents[2].x, 0.0f);
    EXPECT_GT(tangents[2].y, 0.0f);
    const AABB& bounds = mesh->GetBounds();
    const std::vector<Vector3f> positions = Positions(*mesh);
    for (size_t i = 0; i < positions.size(); i += 997)
    {
        EXPECT_LE(positions[i].y + tangents[i].y, bounds.m_Center.y + bounds.m_Extent.y + 1e-3f);
        EXPECT_GE(positions[i].x + tangents[i].x, bounds.m_Center.x - bounds.m_Extent.x - 1e-3f);
    }
}

// The quad of a texture prototype, its colours and the atlas it is packed
// into; a mesh prototype without a usable prefab contributes nothing.
TEST_F(DetailDatabaseTest, PrototypesAndAtlas)
{
    DetailDatabase& db = MakeDetails(1, {2, 1});
    DetailPrototype broken;
    broken.usePrototypeMesh = 1;
    db.GetDetailPrototypes().push_back(broken);
    db.MarkPrototypesChanged();
    db.RefreshPrototypesIfChanged();
    EXPECT_FALSE(db.ArePrototypesChanged());
    const DetailPrototype& quad = db.GetDetailPrototypes()[0];
    ASSERT_EQ(quad.vertices.size(), 4u);
    EXPECT_EQ(quad.triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(quad.colors[0].r, 160);
    EXPECT_EQ(quad.colors[0].a, 0);
    EXPECT_EQ(quad.colors[1].a, 255);
    EXPECT_TRUE(db.GetDetailPrototypes()[2].vertices.empty());
    ASSERT_NE(db.GetAtlasTexture(), nullptr);
    EXPECT_NE(db.GetAtlasTexture()->GetInstanceID(), 0);
    ASSERT_EQ(db.GetAtlasRects().size(), 3u);
    // UVs lie in the prototype's rectangle of the atlas.
    const Rectf& r = db.GetAtlasRects()[0];
    for (const Vector2f& uv : quad.uvs)
    {
        EXPECT_GE(uv.x, r.x - 1e-6f);
        EXPECT_LE(uv.x, r.x + r.width + 1e-6f);
    }

    Fill(db, 0, 0, {2, 1}, 1);
    // Only the vertex-lit layer draws; the broken prototype places nothing.
    Mesh* lit = Build(db, 0, 0, 1, 1.0f);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(int(lit->GetVertexCount()), 64 * 4);
    EXPECT_EQ(Build(db, 0, 0, 2, 1.0f), nullptr);
}

// A prefab prototype: its mesh's vertices, UVs and triangles, white where it
// has no colours and up where it has no normals; a vertex-lit patch scales
// each copy and turns it and its normals by the copy's yaw. A prefab with
// two materials contributes nothing.
TEST_F(DetailDatabaseTest, PrefabPrototypes)
{
    DetailDatabase& db = MakeDetails(1, {});
    Material* material = Material::CreateMaterial(nullptr, 13);
    ASSERT_NE(material, nullptr);
    m_Objects.push_back(material->GetInstanceID());
    Mesh* shape = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemTerrain, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(shape);
    shape->Reset();
    shape->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Objects.push_back(shape->GetInstanceID());
    const Vector3f corners[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    const int32_t triangle[3] = {0, 1, 2};
    shape->SetVertices(corners, 3);
    shape->SetUv(0, uvs, 3);
    shape->SetTriangles(triangle, 3, 0);

    for (int materials : {1, 2})
    {
        GameObject& go = CreateGameObject("Pebble", "Transform", "MeshRenderer", "MeshFilter", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryComponentOfType<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(shape));
        auto* renderer = go.QueryComponentOfType<MeshRenderer>();
        renderer->SetMaterialCount(materials);
        for (int m = 0; m < materials; ++m)
            renderer->SetMaterial(PPtr<Material>(material), m);
        DetailPrototype prototype;
        prototype.prototype = PPtr<GameObject>(&go);
        prototype.usePrototypeMesh = 1;
        prototype.renderMode = 1;
        prototype.minWidth = prototype.maxWidth = 2.0f;
        prototype.minHeight = prototype.maxHeight = 3.0f;
        db.GetDetailPrototypes().push_back(prototype);
    }
    db.MarkPrototypesChanged();
    db.RefreshPrototypesIfChanged();
    const DetailPrototype& pebble = db.GetDetailPrototypes()[0];
    ASSERT_EQ(pebble.vertices.size(), 3u);
    EXPECT_EQ(pebble.triangles, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(pebble.colors[1].r, 255);
    EXPECT_EQ(pebble.colors[1].a, 255);
    EXPECT_EQ(pebble.normals[2].y, 1.0f);
    EXPECT_TRUE(db.GetDetailPrototypes()[1].vertices.empty());
    ASSERT_EQ(db.GetAtlasRects().size(), 2u);

    Fill(db, 0, 0, {0, 1}, 1);
    Mesh* mesh = Build(db, 0, 0, 1, 1.0f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 64u * 3u);
    const std::vector<Vector3f> positions = Positions(*mesh);
    std::vector<Vector3f> normals(positions.size());
    mesh->GetNormals(normals.data());
    for (size_t i = 0; i < positions.size(); i += 3)
    {
        // Scaled by (2, 3, 2): the second corner stands 3 above the first,
        // 2 away across; the missing normals (up) stay up under the yaw.
        EXPECT_NEAR(positions[i + 1].y - (positions[i].y), 3.0f, 1e-3f) << i;
        const float dx = positions[i].x - positions[i + 1].x, dz = positions[i].z - positions[i + 1].z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2.0f, 1e-3f) << i;
        EXPECT_NEAR(normals[i].y, 1.0f, 1e-5f) << i;
    }
}

// The atlas packed from the preload list (as the loading thread does) has no
// instance ID until the rebuild finishes it with the stored rectangles; a
// list that is not one texture per prototype packs nothing there.
TEST_F(DetailDatabaseTest, PreloadAtlasIsFinishedByTheRebuild)
{
    DetailDatabase& db = MakeDetails(1, {2, 2});
    Texture2D* texture = db.GetDetailPrototypes()[0].prototypeTexture;
    const struct
    {
        size_t entries;
        bool packed;
    } cases[] = {{0, false}, {1, false}, {3, false}, {2, true}};
    for (const auto& c : cases)
    {
        DetailDatabase& fresh = MakeDetails(1, {2, 2});
        fresh.GetPreloadTextureAtlasData().assign(c.entries, PPtr<Texture2D>(texture));
        Texture2D* before = fresh.GetAtlasTexture();
        fresh.MarkPrototypesChanged();
        HeldTextureIDs held;
        fresh.BuildAtlasFromPreloadList(held);
        // The holds end as an integration ends them.
        for (int32_t id : held)
            static_cast<Texture2D*>(Object::FindObjectByInstanceID(id))->ReleasePixels();
        if (!c.packed)
        {
            EXPECT_EQ(fresh.GetAtlasTexture(), before) << c.entries;
            continue;
        }
        ASSERT_NE(fresh.GetAtlasTexture(), nullptr);
        EXPECT_EQ(fresh.GetAtlasTexture()->GetInstanceID(), 0);
        ASSERT_EQ(fresh.GetAtlasRects().size(), 2u);
        const Rectf rect = fresh.GetAtlasRects()[1];
        fresh.RefreshPrototypesIfChanged();
        EXPECT_NE(fresh.GetAtlasTexture()->GetInstanceID(), 0);
        EXPECT_FALSE(fresh.ArePrototypesChanged());
        // The quad's far corner lands on the far corner of its rectangle.
        const Vector2f far = fresh.GetDetailPrototypes()[1].uvs[2];
        EXPECT_FLOAT_EQ(far.x, rect.x + rect.width);
        EXPECT_FLOAT_EQ(far.y, rect.y + rect.height);
    }
    (void)db;
}

namespace
{
constexpr float kHalfTurn = 0.70710678f;

Quaternionf Pitch(float degrees)
{
    const float half = degrees * 0.5f * 3.14159265f / 180.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}
} // namespace

// Billboard axes: a level camera keeps world up and +x; a pitched one tilts
// its up with it; straight down or straight up gives zero vectors.
TEST(DetailRendererAxes, CameraUpAndRightTable)
{
    const struct
    {
        Quaternionf rotation;
        Vector3f up, right;
    } cases[] = {
        {Quaternionf::identity(), Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
        {Pitch(30), Vector3f(0, std::cos(0.5235988f), std::sin(0.5235988f)), Vector3f(1, 0, 0)},
        {Quaternionf(kHalfTurn, 0, 0, kHalfTurn), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {Quaternionf(-kHalfTurn, 0, 0, kHalfTurn), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {Quaternionf(0, kHalfTurn, 0, kHalfTurn), Vector3f(0, 1, 0), Vector3f(0, 0, -1)},
    };
    for (const auto& c : cases)
    {
        Vector3f up, right;
        DetailRenderer::ComputeBillboardAxes(c.rotation, up, right);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR((&up.x)[k], (&c.up.x)[k], 1e-5f) << c.rotation.x << " " << c.rotation.y;
            EXPECT_NEAR((&right.x)[k], (&c.right.x)[k], 1e-5f) << c.rotation.x << " " << c.rotation.y;
        }
    }
}

// The patches near the camera on one axis, and the distances and sizes that
// give none instead of an infinity converted to int.
TEST(DetailRendererRange, NearRangeTable)
{
    const struct
    {
        int patchCount;
        float camera, size, distance;
        int first, last;
    } cases[] = {
        {8, 2, 32, 6, 0, 4},       {8, 30, 32, 6, 5, 7},   {8, 16, 32, 100, 0, 7},  {8, -100, 32, 6, 0, -1},
        {8, 16, 32, 0, 0, -1},     {8, 16, 32, -5, 0, -1}, {8, 16, 32, NAN, 0, -1}, {8, 16, 32, INFINITY, 0, -1},
        {8, 16, 0, 6, 0, -1},      {8, 0, 0, 6, 0, -1},    {0, 16, 32, 6, 0, -1},   {8, 16, 1e-30f, 1e30f, 0, 7},
        {8, 16, -32, 100, 0, -1},  {8, -16, -32, 6, 0, -1}, {8, 16, NAN, 6, 0, -1}, {8, 16, INFINITY, 6, 0, -1},
    };
    for (const auto& c : cases)
    {
        int first = 99, last = 99;
        DetailRenderer::NearRange(c.patchCount, c.camera, c.size, c.distance, first, last);
        if (c.last < c.first)
            EXPECT_LT(last, first) << c.camera << " " << c.size << " " << c.distance;
        else
        {
            EXPECT_EQ(first, c.first) << c.camera << " " << c.distance;
            EXPECT_EQ(last, c.last) << c.camera << " " << c.distance;
        }
    }
}

namespace
{
class DetailRendererTest : public DetailDatabaseTest
{
protected:
    void TearDown() override
    {
        if (m_Camera != nullptr)
            GetIntermediateRenderersFor(m_Camera).Clear(0);
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        DetailDatabaseTest::TearDown();
    }

    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation)
    {
        EXPECT_TRUE(IsCameraClassImplemented());
        GameObject& go = MakeGameObject("Detail Camera");
        std::string error;
        auto* camera = static_cast<Camera*>(AddComponentFromName(go, "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetAspect(1.0f);
        go.QueryComponentOfType<Transform>()->SetPosition(position);
        go.QueryComponentOfType<Transform>()->SetRotation(rotation);
        m_Camera = camera;
        return *camera;
    }

    static size_t EntriesWithMesh(const DetailRenderer& renderer, int mode)
    {
        size_t n = 0;
        for (const auto& entry : renderer.GetPatches(mode))
            n += entry.second.mesh != nullptr;
        return n;
    }

    Camera* m_Camera = nullptr;
};
} // namespace

// With collection on, only the near patches hold meshes; a camera that moves
// away frees them in that frame, and on its return they are rebuilt the
// same. The visible ones are queued for the camera with its values.
TEST_F(DetailRendererTest, NearPatchesAreCollectedAndRebuiltTheSame)
{
    DetailDatabase& db = MakeDetails(8, {2});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            Fill(db, x, y, {0}, 1);
    TerrainData& data = *db.GetOwner();
    DetailRenderer renderer(PPtr<TerrainData>(&data), Vector3f(0, 0, 0), 3);
    Camera& camera = MakeCamera(Vector3f(2, 2, 2), Quaternionf(kHalfTurn, 0, 0, kHalfTurn));

    renderer.Render(camera, 6.0f, 0, 1.0f, true);
    EXPECT_EQ(EntriesWithMesh(renderer, 2), 25u);
    const DetailRenderPatch& first = renderer.GetPatches(2).at(0);
    ASSERT_NE(first.mesh, nullptr);
    const std::vector<Vector3f> before = Positions(*first.mesh);

    size_t visible = 0;
    for (const auto& entry : renderer.GetPatches(2))
        visible += entry.second.visible;
    EXPECT_GE(visible, 1u);
    EXPECT_LT(visible, 25u);
    IntermediateRenderers& queued = GetIntermediateRenderersFor(&camera);
    EXPECT_EQ(queued.GetCount(), visible);
    if (queued.GetCount() > 0)
    {
        EXPECT_EQ(static_cast<BaseRenderer*>(queued.GetNodes()[0].renderer)->GetLightmapIndexInt(), 3);
    }
    queued.Clear(0);

    camera.GetGameObject().QueryComponentOfType<Transform>()->SetPosition(Vector3f(30, 2, 30));
    renderer.Render(camera, 6.0f, 0, 1.0f, true);
    EXPECT_EQ(EntriesWithMesh(renderer, 2), 9u);
    EXPECT_EQ(renderer.GetPatches(2).count(0), 0u);
    queued.Clear(0);

    camera.GetGameObject().QueryComponentOfType<Transform>()->SetPosition(Vector3f(2, 2, 2));
    renderer.Render(camera, 6.0f, 0, 1.0f, true);
    ASSERT_EQ(renderer.GetPatches(2).count(0), 1u);
    EXPECT_EQ(Positions(*renderer.GetPatches(2).at(0).mesh), before);
    queued.Clear(0);

    // Without collection every patch is visited and kept; a reset drops all.
    renderer.Render(camera, 6.0f, 0, 1.0f, false);
    EXPECT_EQ(EntriesWithMesh(renderer, 2), 64u);
    queued.Clear(0);
    renderer.ResetAllPatches();
    for (int mode = 0; mode < DetailRenderer::kRenderModeCount; ++mode)
        EXPECT_TRUE(renderer.GetPatches(mode).empty());

    // A changed patch alone is dropped.
    renderer.Render(camera, 6.0f, 0, 1.0f, true);
    queued.Clear(0);
    db.GetPatches()[1].dirty = true;
    renderer.RemoveChangedPatches();
    EXPECT_EQ(renderer.GetPatches(2).count(1), 0u);
    EXPECT_EQ(renderer.GetPatches(2).count(0), 1u);
}

// A detail distance that is not positive and finite draws nothing and
// builds nothing.
TEST_F(DetailRendererTest, DistancesThatGiveNothing)
{
    DetailDatabase& db = MakeDetails(4, {2});
    Fill(db, 0, 0, {0}, 1);
    DetailRenderer renderer(PPtr<TerrainData>(db.GetOwner()), Vector3f(0, 0, 0), -1);
    Camera& camera = MakeCamera(Vector3f(2, 2, 2), Quaternionf::identity());
    for (float distance : {0.0f, -1.0f, NAN, INFINITY})
    {
        renderer.Render(camera, distance, 0, 1.0f, true);
        EXPECT_TRUE(renderer.GetPatches(2).empty()) << distance;
        EXPECT_EQ(GetIntermediateRenderersFor(&camera).GetCount(), 0u) << distance;
    }
}
