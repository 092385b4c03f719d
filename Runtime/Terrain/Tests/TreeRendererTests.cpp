// The tree renderer's distances, mesh trees and billboard meshes, and the
// imposter atlas, on the null device.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeImposterAtlas.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// The null device, with or without render-texture support.
struct DeviceScope
{
    explicit DeviceScope(bool renderTextures)
    {
        SetGfxDevice(device);
        saved = gGraphicsCaps.hasRenderTexture;
        gGraphicsCaps.hasRenderTexture = renderTextures;
        for (int format : {0, 1, 2, 3})
            gGraphicsCaps.renderTextureFormatSupported[format] = true;
        gGraphicsCaps.hasRenderTextureMipMaps = true;
        gGraphicsCaps.renderbufferSizeLimit = 4096;
        gGraphicsCaps.npotRenderTextureSupport = 2;
    }
    ~DeviceScope()
    {
        gGraphicsCaps.hasRenderTexture = saved;
        SetGfxDevice(nullptr);
    }
    NullGfxDevice* device = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
    bool saved = false;
};

class TreeRendererTest : public TerrainTest
{
protected:
    void TearDown() override
    {
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Clear(0);
        TerrainTest::TearDown();
    }

    // A flat terrain 1600 units square at the origin with one kind of
    // tree: a mesh of `subMeshes` sub-meshes inside `bounds`, drawn with
    // `materials` materials.
    TerrainData& Forest(int subMeshes, int materials, const AABB& bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)))
    {
        TerrainData& data = MakeTerrain("Forest", 0, Vector3f(100, 10, 100), [](int, int) { return 0; });
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(mesh->GetInstanceID());
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        mesh->SetSubMeshCount(uint32_t(subMeshes));
        mesh->SetBounds(bounds);
        TreeDatabase& trees = data.GetTreeDatabase();
        trees.GetTreePrototypes().resize(1);
        trees.GetPrototypes().resize(1);
        TreeDatabase::Prototype& prototype = trees.GetPrototypes()[0];
        prototype.mesh = PPtr<Mesh>(mesh);
        for (int i = 0; i < materials; ++i)
        {
            Material* material = Material::CreateMaterial(nullptr, kHideAndDontSave);
            m_Objects.push_back(material->GetInstanceID());
            prototype.materials.push_back(material);
            prototype.imposterMaterials.push_back(material);
            prototype.materialColors.push_back(ColorRGBAf(1, 1, 1, 1));
            prototype.inverseAlphaCutoff.push_back(1.0f);
        }
        prototype.bounds = bounds;
        prototype.treeHeight = 2 * bounds.m_Extent.y;
        prototype.treeVisibleHeight = bounds.m_Center.y + bounds.m_Extent.y;
        prototype.treeWidth = 1.9f * bounds.m_Extent.x;
        prototype.treeAspectRatio = prototype.treeWidth / prototype.treeHeight;
        return data;
    }
    // A tree at world (x, z) of the forest.
    static TreeInstance At(float x, float z)
    {
        TreeInstance tree;
        tree.position = Vector3f(x / 1600.0f, 0.0f, z / 1600.0f);
        return tree;
    }
    // A camera at (x, 1, z) looking along +z.
    Camera& MakeCamera(float x, float z)
    {
        GameObject& go = CreateGameObjectWithComponentList("Viewer", true, 0, "Transform", "Camera", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        m_Camera = go.QueryComponentOfType<Camera>();
        m_Camera->SetAspect(1.0f);
        m_Camera->SetFar(10000.0f);
        go.QueryTransform()->SetPosition(Vector3f(x, 1.0f, z));
        return *m_Camera;
    }
    Light& MakeLight(const ColorRGBAf& color, const Vector3f& euler)
    {
        GameObject& go = CreateGameObjectWithComponentList("Sun", true, 0, "Transform", "Light", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetLocalEulerAngles(euler);
        Light* light = go.QueryComponentOfType<Light>();
        light->SetType(Light::kDirectional);
        light->SetColor(color);
        light->SetIntensity(1.0f);
        return *light;
    }
    static const float* Property(const BaseRenderer& renderer, const char* name, int cols)
    {
        const ShaderPropertyBlock* block = renderer.GetCustomProperties();
        return block != nullptr ? block->Find(FastPropertyName(name).index, 1, cols) : nullptr;
    }
    // Every index of the mesh's first sub-mesh names one of its vertices.
    static bool IndicesInRange(const Mesh& mesh)
    {
        const SubMesh& sub = mesh.GetSubMesh(0);
        const UInt16* indices = mesh.GetSubMeshBuffer16(0);
        for (uint32_t i = 0; i < sub.indexCount; ++i)
            if (indices[i] >= mesh.GetVertexCount())
                return false;
        return sub.indexCount > 0;
    }

    Camera* m_Camera = nullptr;
    std::vector<Light*> m_NoLights;
};
} // namespace

// Billboard start, cross-fade and the squared distances of a pass.
TEST(TreeDistances, BillboardStartCrossFadeAndSquaredDistances)
{
    const struct
    {
        bool renderTextures;
        float billboard, tree, crossFade;
        float start, fade, squaredTree, squaredFadeEnd;
    } cases[] = {
        // The terrain's defaults.
        {true, 50, 5000, 5, 50, 5, 25000000, 3025},
        {true, 50, 5000, -1, 50, 0, 25000000, 2500},
        // The band ends at the tree distance.
        {true, 50, 80, 100, 50, 30, 6400, 6400},
        // Billboards never start past the tree distance: all mesh trees.
        {true, 100, 60, 5, 60, 0, 3600, 3600},
        // No billboards without render textures: meshes up to the
        // billboard distance, the tree distance plays no part.
        {false, 50, 5000, 5, 50, 0, 2500, 2500},
        {false, 80, 60, 5, 80, 0, 6400, 6400},
    };
    for (const auto& c : cases)
    {
        const TreeDistances d = ComputeTreeDistances(c.renderTextures, c.billboard, c.tree, c.crossFade);
        EXPECT_FLOAT_EQ(d.billboardStart, c.start) << c.billboard << " " << c.tree;
        EXPECT_FLOAT_EQ(d.crossFade, c.fade) << c.billboard << " " << c.tree;
        EXPECT_FLOAT_EQ(d.squaredTreeDistance, c.squaredTree) << c.billboard << " " << c.tree;
        EXPECT_FLOAT_EQ(d.squaredFadeEnd, c.squaredFadeEnd) << c.billboard << " " << c.tree;
    }
}

TEST(TreeDistances, FadeAcrossTheBandAndTheMeshTreeColour)
{
    // Cross-fade 5 after a billboard start of 50.
    const struct
    {
        float crossFade, distance, fade;
    } cases[] = {{5, 52.5f, 0.5f}, {5, 50, 1}, {5, 20, 1}, {5, 55, 0}, {5, 70, 0}, {0, 52.5f, 1}, {0, 500, 1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ComputeTreeFade(c.crossFade, 50 + c.crossFade, c.distance * c.distance), c.fade) << c.distance;
    const float f = ComputeTreeFade(5, 55, 52.5f * 52.5f);
    EXPECT_FLOAT_EQ(f + (1 - f) * 0.04f, 0.52f);
    EXPECT_EQ(ComputeMeshTreeColor(ColorRGBA32(255, 128, 0, 255), ColorRGBA32(255, 255, 255, 255)), ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(ComputeMeshTreeColor(ColorRGBA32(255, 128, 0, 255), ColorRGBA32(127, 0, 255, 255)), ColorRGBA32(127, 0, 0, 255));
}

TEST(TreeDistances, ViewSectors)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(ComputeViewSector(box, Vector3f(-2, 0, 2)), 0);
    EXPECT_EQ(ComputeViewSector(box, Vector3f(0, 0, 2)), 1);
    EXPECT_EQ(ComputeViewSector(box, Vector3f(2, 0, 2)), 2);
    EXPECT_EQ(ComputeViewSector(box, Vector3f(0, 50, 0)), 4);
    EXPECT_EQ(ComputeViewSector(box, Vector3f(2, 0, -1)), 8);
}

// Mesh trees: one renderer per drawn sub-mesh, their fade, colour,
// lightmap and layer, and what the camera collects.
TEST_F(TreeRendererTest, MeshTreesFadeColourLightmapAndCollection)
{
    DeviceScope device(true);
    // Two sub-meshes and three materials: two renderers a tree.
    TerrainData& data = Forest(2, 3);
    TreeDatabase& trees = data.GetTreeDatabase();
    TreeInstance near = At(800, 810);
    near.color = ColorRGBA32(255, 128, 0, 255);
    trees.GetInstances() = {near, At(800, 852.5f), At(800, 1500)};
    Camera& camera = MakeCamera(800, 800);
    LogCapture log;
    TreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    // No billboard shader in these tests: the fallback and its error.
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages()[0], "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
    ASSERT_FALSE(renderer.IsInert());
    ASSERT_EQ(renderer.GetInstanceRenderers().size(), 3u);
    EXPECT_EQ(renderer.GetInstanceRenderers()[0], std::make_pair(0, 2));
    EXPECT_EQ(renderer.GetInstanceRenderers()[2], std::make_pair(4, 2));
    // Renderers sit in the block allocator aligned for their type.
    for (const SceneNode& node : renderer.GetSceneNodes())
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node.renderer) % alignof(TreeMeshIntermediateRenderer), 0u);
        EXPECT_EQ(node.lodGroupIndex, -1);
    }

    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 7);
    EXPECT_EQ(renderer.GetMeshTreeList(), (std::vector<int32_t>{0, 1}));
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    renderer.CollectTreeRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 4u);
    ASSERT_EQ(bounds.size(), 4u);
    for (const SceneNode& node : nodes)
        EXPECT_EQ(node.layer, 7);
    const BaseRenderer& full = *nodes[0].renderer;
    const BaseRenderer& fading = *nodes[2].renderer;
    EXPECT_FLOAT_EQ(*Property(full, "_SquashAmount", 1), 1.0f);
    EXPECT_TRUE(full.m_CastShadows);
    EXPECT_NEAR(*Property(fading, "_SquashAmount", 1), 0.52f, 1e-4f);
    EXPECT_FALSE(fading.m_CastShadows);
    EXPECT_FALSE(fading.m_ReceiveShadows);
    ColorRGBAf color;
    ASSERT_TRUE(full.GetCustomProperties()->GetColor(FastPropertyName("_Color").index, color));
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(color.b, 0.0f);
    EXPECT_EQ(full.GetLightmapIndexInt(), -1);
    // No wind zone: no bend, no wind.
    const float* wind = Property(full, "_Wind", 4);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(std::vector<float>(wind, wind + 4), std::vector<float>(4, 0.0f));
    const float* bend = full.GetCustomProperties()->Find(FastPropertyName("_TerrainEngineBendTree").index, 4, 4);
    ASSERT_NE(bend, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(bend[i], Matrix4x4f::identity().GetPtr()[i], 1e-6f) << i;
    const float* scale = Property(full, "_Scale", 4);
    EXPECT_EQ(std::vector<float>(scale, scale + 4), (std::vector<float>{1, 1, 1, 1}));

    // Any lightmap index but -1 gives 254.
    renderer.lightmapIndex = 3;
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 7);
    EXPECT_EQ(full.GetLightmapIndexInt(), 254);
    // A cross-fade of 0: every mesh tree whole.
    renderer.Render(camera, m_NoLights, 50, 5000, 0, 50, 7);
    EXPECT_EQ(renderer.GetMeshTreeList(), (std::vector<int32_t>{0}));
    renderer.Render(camera, m_NoLights, 60, 5000, 0, 50, 7);
    EXPECT_FLOAT_EQ(*Property(fading, "_SquashAmount", 1), 1.0f);
    EXPECT_TRUE(fading.m_CastShadows);
}

TEST_F(TreeRendererTest, SubMeshesAndMaterialsBoundTheRenderers)
{
    DeviceScope device(true);
    TerrainData& data = Forest(3, 2);
    data.GetTreeDatabase().GetInstances() = {At(10, 10), At(20, 20)};
    LogCapture log;
    TreeRenderer renderer(data.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    EXPECT_EQ(renderer.GetInstanceRenderers(), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 2}}));
    // Reloading makes them again in the same blocks.
    renderer.ReloadTrees(TreeRenderer::kLeafSize);
    EXPECT_EQ(renderer.GetSceneNodes().size(), 4u);
    EXPECT_EQ(renderer.GetRendererAllocator().GetBlockCount(), 1u);
    // A database without materials leaves the renderer inert.
    data.GetTreeDatabase().GetPrototypes()[0].materials.clear();
    TreeRenderer inert(data.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    EXPECT_TRUE(inert.IsInert());
}

// Six lights set four directions and colours; with two, colours 2 and 3
// are cleared.
TEST_F(TreeRendererTest, AtMostFourDirectionalLights)
{
    DeviceScope device(true);
    TerrainData& data = Forest(1, 1);
    data.GetTreeDatabase().GetInstances() = {At(800, 810)};
    Camera& camera = MakeCamera(800, 800);
    LogCapture log;
    TreeRenderer renderer(data.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    std::vector<Light*> lights;
    for (int i = 0; i < 6; ++i)
        lights.push_back(&MakeLight(ColorRGBAf(0.1f * float(i + 1), 0, 0, 1), Vector3f(90, 0, 0)));
    Prismcode::PropertySheet* globals = Prismcode::GetGlobalProperties();
    const int colorIDs[4] = {FastPropertyName("_TerrainTreeLightColors0").index, FastPropertyName("_TerrainTreeLightColors1").index,
        FastPropertyName("_TerrainTreeLightColors2").index, FastPropertyName("_TerrainTreeLightColors3").index};
    const int direction0 = FastPropertyName("_TerrainTreeLightDirections0").index;
    renderer.Render(camera, lights, 50, 5000, 5, 50, 0);
    for (int i = 0; i < 4; ++i)
    {
        float value[4];
        globals->GetVector(colorIDs[i], value);
        EXPECT_NEAR(value[0], lights[size_t(i)]->GetConvertedFinalColor().r, 1e-6f) << i;
    }
    float direction[4];
    globals->GetVector(direction0, direction);
    // A light pointing straight down lights from above.
    EXPECT_NEAR(direction[1], 1.0f, 1e-5f);
    lights.resize(2);
    renderer.Render(camera, lights, 50, 5000, 5, 50, 0);
    for (int i : {2, 3})
    {
        float value[4];
        globals->GetVector(colorIDs[i], value);
        EXPECT_EQ(std::vector<float>(value, value + 4), std::vector<float>(4, 0.0f)) << i;
    }
}

// More trees than 16-bit indices reach: the near billboards and a whole
// leaf split into meshes of at most 16,383 trees each, every index in range.
TEST_F(TreeRendererTest, BillboardMeshesNeverWrapTheirIndices)
{
    DeviceScope device(true);
    constexpr int kTrees = 17000;
    // Trees so wide that their leaf reaches the camera: every tree is a
    // near billboard.
    TerrainData& wide = Forest(1, 1, AABB(Vector3f(0, 2, 0), Vector3f(100, 2, 100)));
    wide.GetTreeDatabase().GetInstances().assign(kTrees, At(800, 870));
    Camera& camera = MakeCamera(800, 800);
    LogCapture log;
    TreeRenderer renderer(wide.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    EXPECT_TRUE(renderer.GetMeshTreeList().empty());
    EXPECT_TRUE(renderer.GetVisibleLeaves().empty());
    ASSERT_EQ(renderer.GetNearBillboardMeshes().size(), 2u);
    EXPECT_EQ(renderer.GetNearBillboardMeshes()[0]->GetVertexCount(), 4u * 16383u);
    EXPECT_EQ(renderer.GetNearBillboardMeshes()[1]->GetVertexCount(), 4u * (kTrees - 16383u));
    for (Mesh* mesh : renderer.GetNearBillboardMeshes())
        EXPECT_TRUE(IndicesInRange(*mesh));
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 2u);
    camera.GetIntermediateRenderers().Clear(0);

    // The same trees slim and far away: one whole leaf of two meshes.
    TerrainData& slim = Forest(1, 1);
    slim.GetTreeDatabase().GetInstances().assign(kTrees, At(800, 900));
    TreeRenderer leafRenderer(slim.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    leafRenderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    ASSERT_EQ(leafRenderer.GetVisibleLeaves().size(), 1u);
    TreeBinaryTree& leaf = *leafRenderer.GetVisibleLeaves()[0];
    ASSERT_NE(leaf.billboardMesh, nullptr);
    ASSERT_EQ(leaf.extraBillboardMeshes.size(), 1u);
    EXPECT_EQ(leaf.billboardMesh->GetVertexCount(), 4u * 16383u);
    EXPECT_EQ(leaf.extraBillboardMeshes[0]->GetVertexCount(), 4u * (kTrees - 16383u));
    EXPECT_TRUE(IndicesInRange(*leaf.billboardMesh));
    EXPECT_TRUE(IndicesInRange(*leaf.extraBillboardMeshes[0]));
    // The camera stands before the leaf's -z side.
    EXPECT_EQ(leaf.sortedSector, 7);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 2u);
    // The billboards get the squared tree distance.
    const float* distances = leafRenderer.GetBillboardProperties().FindVector(FastPropertyName("_TreeBillboardDistances").index);
    ASSERT_NE(distances, nullptr);
    EXPECT_FLOAT_EQ(distances[0], 25000000.0f);

    // Turned away, the leaf loses its meshes at the end of the pass.
    camera.GetGameObject().QueryTransform()->SetRotation(EulerAnglesToQuaternion(Vector3f(0, kPi, 0)));
    leafRenderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    EXPECT_TRUE(leafRenderer.GetVisibleLeaves().empty());
    EXPECT_EQ(leaf.billboardMesh, nullptr);
    EXPECT_TRUE(leaf.extraBillboardMeshes.empty());
    EXPECT_EQ(leaf.billboardState, 0);
}

// Billboard vertices of one tree: the atlas rectangle across, the picture's
// square up, the offsets from the tree's own sizes.
TEST_F(TreeRendererTest, BillboardVertices)
{
    DeviceScope device(true);
    TerrainData& data = Forest(1, 1, AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)));
    TreeInstance tree = At(400, 500);
    tree.widthScale = 2;
    tree.heightScale = 0.5f;
    tree.color = ColorRGBA32(255, 128, 0, 255);
    data.GetTreeDatabase().GetInstances() = {tree};
    LogCapture log;
    TreeRenderer renderer(data.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(mesh->GetInstanceID());
    mesh->Reset();
    const int32_t list[] = {0};
    renderer.GenerateBillboardMesh(*mesh, list, 1, true);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    std::vector<Vector3f> positions(4);
    std::vector<Vector2f> uv0(4), uv1(4);
    std::vector<ColorRGBA32> colors(4);
    mesh->GetVertices(positions.data());
    mesh->GetUv(0, uv0.data());
    mesh->GetUv(1, uv1.data());
    mesh->GetColors32(colors.data());
    // H = 4, V = 4, W = 1.9, S = 4.
    const Rectf rect = renderer.GetImposterAtlas()->GetRectangles()[0];
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(positions[size_t(v)], Vector3f(400, 0, 500));
        EXPECT_EQ(colors[size_t(v)], ColorRGBA32(255, 128, 0, 255));
        const bool right = (v & 1) != 0, top = (v & 2) != 0;
        EXPECT_FLOAT_EQ(uv0[size_t(v)].x, right ? rect.x + rect.width : rect.x);
        EXPECT_FLOAT_EQ(uv0[size_t(v)].y, (top ? 0.5f : -0.5f) * 4 * 2);
        EXPECT_FLOAT_EQ(uv1[size_t(v)].x, (right ? 0.5f : -0.5f) * 1.9f * 2);
        EXPECT_FLOAT_EQ(uv1[size_t(v)].y, top ? 0.5f * 4 : -0.5f * 0);
    }
    std::vector<int32_t> triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ(triangles, (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(400, 0.5f * (4 - 2), 500));
}

// Without render textures no tree is a billboard: beyond the billboard
// distance nothing is drawn.
TEST_F(TreeRendererTest, WithoutRenderTexturesThereAreNoBillboards)
{
    DeviceScope device(false);
    TerrainData& data = Forest(1, 1);
    data.GetTreeDatabase().GetInstances() = {At(800, 840), At(800, 870), At(800, 1500)};
    Camera& camera = MakeCamera(800, 800);
    LogCapture log;
    TreeRenderer renderer(data.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    EXPECT_FALSE(renderer.GetImposterAtlas()->UsesRenderTextures());
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    EXPECT_EQ(renderer.GetMeshTreeList(), (std::vector<int32_t>{0}));
    EXPECT_TRUE(renderer.GetNearBillboardMeshes().empty());
    EXPECT_TRUE(renderer.GetVisibleLeaves().empty());
    renderer.Render(camera, m_NoLights, 80, 60, 5, 50, 0);
    EXPECT_EQ(renderer.GetMeshTreeList(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u);
}

// The atlas layout: one picture of aspect 0.5 in a texture 128 wide.
TEST(TreeImposterAtlasLayout, WidthsAndRectangles)
{
    std::vector<Rectf> rects;
    EXPECT_EQ(TreeImposterAtlas::ComputeLayout({0.5f}, rects), 128);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].x, 1.0f / 128);
    EXPECT_FLOAT_EQ(rects[0].y, 0.0f);
    EXPECT_FLOAT_EQ(rects[0].width, 128.0f / 129 - 2.0f / 128);
    EXPECT_FLOAT_EQ(rects[0].height, 1.0f);
    // Wider than tall takes the width of aspect 1.
    EXPECT_EQ(TreeImposterAtlas::ComputeLayout({2.0f}, rects), 256);
    EXPECT_FLOAT_EQ(rects[0].width, 256.0f / 257 - 2.0f / 256);
    std::vector<Rectf> two;
    TreeImposterAtlas::ComputeLayout({2.0f, 1.0f}, two);
    EXPECT_FLOAT_EQ(two[1].x, 256.0f / 514 + 1.0f / 512);
    // Many kinds stop at 2048.
    EXPECT_EQ(TreeImposterAtlas::ComputeLayout(std::vector<float>(20, 1.0f), rects), 2048);
}

TEST(TreeImposterAtlasLayout, BillboardParameters)
{
    const struct
    {
        float pitchDegrees, first, second;
    } cases[] = {{90, 1, 1}, {0, 0, 0.1f}, {-90, 1, 1}, {270, 1, 1}, {65, 1 - std::cos(65 * kPi / 180), 0.5f}, {30, 1 - std::cos(30 * kPi / 180), 0.1f}};
    for (const auto& c : cases)
    {
        float a = 0, b = 0;
        TreeImposterAtlas::ComputeBillboardParams(c.pitchDegrees * kPi / 180, a, b);
        EXPECT_NEAR(a, c.first, 1e-6f) << c.pitchDegrees;
        EXPECT_NEAR(b, c.second, 1e-6f) << c.pitchDegrees;
    }
}

// Turns below 0.1 degrees keep the pictures; 16 still frames move them to
// the mip-mapped texture; a turn of 0.2 degrees draws them again at once on
// the plain one.
TEST_F(TreeRendererTest, ImpostersFollowTurnsOfTheView)
{
    DeviceScope device(true);
    TerrainData& data = Forest(1, 1);
    TreeImposterAtlas atlas(data.GetTreeDatabase());
    ASSERT_TRUE(atlas.UsesRenderTextures());
    ASSERT_NE(atlas.GetCamera(), nullptr);
    EXPECT_FALSE(atlas.GetCamera()->GetEnabled());
    EXPECT_EQ(atlas.GetCamera()->GetCullingMask(), 0u);
    EXPECT_EQ(atlas.GetCamera()->GetGameObject().GetHideFlags(), kHideAndDontSave);
    ASSERT_NE(atlas.GetCurrentTexture(), nullptr);
    // One kind of aspect 0.475: 122.6 texels wide, the nearest power of two 128.
    EXPECT_EQ(atlas.GetCurrentTexture()->GetWidth(), 128);
    EXPECT_EQ(atlas.GetCurrentTexture()->GetHeight(), 256);
    EXPECT_EQ(atlas.GetCurrentTexture()->GetName(), std::string("Tree Imposter Texture"));
    Camera& camera = MakeCamera(0, 0);
    Transform& transform = *camera.GetGameObject().QueryTransform();
    auto turn = [&](float pitchDegrees) { transform.SetRotation(EulerAnglesToQuaternion(Vector3f(pitchDegrees * kPi / 180, 0.3f, 0))); };
    turn(20);
    // The first update counts as a turn onto the plain texture.
    EXPECT_TRUE(atlas.UpdateImposters(camera));
    EXPECT_FALSE(atlas.IsOnMipMappedTexture());
    EXPECT_EQ(atlas.GetRenderCount(), 1);
    EXPECT_FALSE(atlas.GetCurrentTexture()->GetMipMap());
    for (int frame = 0; frame < 16; ++frame)
    {
        turn(frame % 2 == 0 ? 20.05f : 20.0f);
        EXPECT_FALSE(atlas.UpdateImposters(camera)) << frame;
    }
    EXPECT_EQ(atlas.GetRenderCount(), 1);
    EXPECT_EQ(atlas.GetStillFrames(), 16);
    // Still for 16 frames: once more into the mip-mapped texture.
    EXPECT_TRUE(atlas.UpdateImposters(camera));
    EXPECT_TRUE(atlas.IsOnMipMappedTexture());
    EXPECT_TRUE(atlas.GetCurrentTexture()->GetMipMap());
    EXPECT_EQ(atlas.GetRenderCount(), 2);
    turn(20.2f);
    EXPECT_TRUE(atlas.UpdateImposters(camera));
    EXPECT_FALSE(atlas.IsOnMipMappedTexture());
    EXPECT_EQ(atlas.GetRenderCount(), 3);
    EXPECT_EQ(atlas.GetStillFrames(), 0);
    // A turn while on the plain texture draws again without a change.
    turn(25);
    EXPECT_FALSE(atlas.UpdateImposters(camera));
    EXPECT_EQ(atlas.GetRenderCount(), 4);
    float a = 0, b = 0;
    atlas.GetBillboardParams(a, b);
    EXPECT_NEAR(a, 1 - std::cos(25 * kPi / 180), 1e-5f);
}

// Through the camera's own cull: the terrain's tree renderer for that
// camera draws its near trees as meshes, which the cull collects as terrain
// renderers; trees added later join without a rebuild, the first one
// makes the renderer anew.
TEST_F(TreeRendererTest, TheCamerasCullCollectsTheMeshTrees)
{
    DeviceScope device(true);
    TerrainData& data = Forest(1, 1);
    GameObject& go = MakeGameObject("Terrain");
    TerrainInstance terrain(&go);
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    ITerrainManager* manager = GetTerrainManagerInterface();
    ASSERT_NE(manager, nullptr);
    manager->AddTerrainAndSetActive(terrain);
    Camera& camera = MakeCamera(800, 800);
    LogCapture log;
    {
        CullResults results;
        CullRendererScene(camera, results);
        ASSERT_EQ(terrain.GetRecords().size(), 1u);
        // No trees yet: nothing collected.
        EXPECT_EQ(results.scene.lists[kTerrainRenderers].count, 0u);
    }
    EXPECT_EQ(terrain.GetRecords()[0].treeRenderer->GetRoot(), nullptr);
    EXPECT_EQ(terrain.AddTreeInstance(At(800, 810)), 1);
    // The first tree makes the renderer anew; the next ones join it.
    const TreeRenderer* second = terrain.GetRecords()[0].treeRenderer;
    ASSERT_NE(second->GetRoot(), nullptr);
    EXPECT_EQ(second->GetInstanceRenderers().size(), 1u);
    EXPECT_EQ(terrain.AddTreeInstance(At(805, 820)), 1);
    EXPECT_EQ(terrain.GetRecords()[0].treeRenderer, second);
    EXPECT_EQ(second->GetInstanceRenderers().size(), 2u);
    EXPECT_EQ(terrain.AddTreeInstance(At(800, 790)), 1);
    {
        CullResults results;
        CullRendererScene(camera, results);
        EXPECT_EQ(results.scene.lists[kTerrainRenderers].count, 3u);
        // The tree behind the camera is culled by the frustum.
        EXPECT_EQ(results.visibleIndices[kTerrainRenderers].size(), 2u);
    }
    EXPECT_EQ(terrain.RemoveTrees(Vector2f(800 / 1600.0f, 790 / 1600.0f), 0.001f, -1), 1);
    {
        CullResults results;
        CullRendererScene(camera, results);
        EXPECT_EQ(results.scene.lists[kTerrainRenderers].count, 2u);
    }
    // Trees off: nothing is drawn or collected.
    terrain.drawTreesAndFoliage = false;
    {
        CullResults results;
        CullRendererScene(camera, results);
        EXPECT_EQ(results.scene.lists[kTerrainRenderers].count, 0u);
    }
    manager->RemoveTerrain(terrain);
    terrain.Flush();
}

// A whole leaf's billboards are ordered from the tree farthest from the
// camera's side; moving within a sector keeps the order, crossing into
// another orders once more.
TEST_F(TreeRendererTest, LeafBillboardsAreOrderedByViewSector)
{
    DeviceScope device(true);
    TerrainData& data = Forest(1, 1);
    data.GetTreeDatabase().GetInstances() = {At(900, 1000), At(1000, 1000), At(950, 1000)};
    // West of the leaf, level with it (sector 3), looking east.
    Camera& camera = MakeCamera(700, 1000);
    Transform& transform = *camera.GetGameObject().QueryTransform();
    transform.SetRotation(EulerAnglesToQuaternion(Vector3f(0, kPi / 2, 0)));
    LogCapture log;
    TreeRenderer renderer(data.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    auto order = [&]() {
        std::vector<int32_t> trees;
        const TreeBinaryTree& leaf = *renderer.GetVisibleLeaves().at(0);
        const UInt16* indices = leaf.billboardMesh->GetSubMeshBuffer16(0);
        for (uint32_t i = 0; i < leaf.billboardMesh->GetSubMesh(0).indexCount; i += 6)
            trees.push_back(leaf.indices[indices[i] / 4]);
        return trees;
    };
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1u);
    EXPECT_EQ(renderer.GetVisibleLeaves()[0]->sortedSector, 3);
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 0}));
    // Within the sector: the same order, no new sort.
    transform.SetPosition(Vector3f(650, 1, 1000));
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 0}));
    // East of it, looking west: the other way round.
    transform.SetPosition(Vector3f(1300, 1, 1000));
    transform.SetRotation(EulerAnglesToQuaternion(Vector3f(0, -kPi / 2, 0)));
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1u);
    EXPECT_EQ(renderer.GetVisibleLeaves()[0]->sortedSector, 5);
    EXPECT_EQ(order(), (std::vector<int32_t>{0, 2, 1}));
    // Above the leaf it is no whole billboard leaf any more (its distance
    // is 0): its trees are taken one by one.
    transform.SetPosition(Vector3f(950, 200, 1000));
    transform.SetRotation(EulerAnglesToQuaternion(Vector3f(kPi / 2, 0, 0)));
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    EXPECT_TRUE(renderer.GetVisibleLeaves().empty());
    EXPECT_EQ(renderer.GetMeshTreeList(), (std::vector<int32_t>{0, 1, 2}));
}

// Billboard colours follow the colour space: switching it builds every
// billboard mesh again on the next pass.
TEST_F(TreeRendererTest, ColourSpaceChangesRebuildTheBillboards)
{
    struct ColorSpaceScope
    {
        ~ColorSpaceScope() { SetActiveColorSpaceFunction(nullptr); }
        static int Linear() { return 1; }
        static int Gamma() { return 0; }
    } colorSpace;
    SetActiveColorSpaceFunction(&ColorSpaceScope::Gamma);
    DeviceScope device(true);
    TerrainData& data = Forest(1, 1);
    TreeInstance tree = At(800, 1000);
    tree.color = ColorRGBA32(255, 128, 0, 255);
    data.GetTreeDatabase().GetInstances() = {tree};
    Camera& camera = MakeCamera(800, 800);
    LogCapture log;
    TreeRenderer renderer(data.GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    auto leafColor = [&](int& meshID) {
        const Mesh& mesh = *renderer.GetVisibleLeaves().at(0)->billboardMesh;
        meshID = mesh.GetInstanceID();
        std::vector<ColorRGBA32> colors(mesh.GetVertexCount());
        mesh.GetColors32(colors.data());
        return colors.at(0);
    };
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    int gammaMesh = 0, sameMesh = 0, linearMesh = 0;
    EXPECT_EQ(leafColor(gammaMesh), ColorRGBA32(255, 128, 0, 255));
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    leafColor(sameMesh);
    EXPECT_EQ(sameMesh, gammaMesh);
    SetActiveColorSpaceFunction(&ColorSpaceScope::Linear);
    renderer.Render(camera, m_NoLights, 50, 5000, 5, 50, 0);
    EXPECT_EQ(leafColor(linearMesh), ColorRGBA32(255, 55, 0, 255));
    EXPECT_NE(linearMesh, gammaMesh);
}
