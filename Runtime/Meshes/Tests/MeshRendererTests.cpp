/*
 * Checks how a mesh renderer finds its mesh, measures its bounds and turns a list of instances
 * into device calls. Most tests build game objects holding a renderer and a filter; the batching
 * ones then pass instances to DrawBatch and read what the test device wrote to its log. They clear
 * that log shortly before drawing, so counts and whole-log comparisons cover a single DrawBatch
 * call. The remaining tests cover the intermediate renderer pools and the references that
 * renderers and filters report to the unused-asset collection.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/BuildSettings.h"

namespace
{
// Adds builders to the mesh fixture, so that a test states only the vertex counts, channels and
// transforms that matter to it. Meshes come from NewMesh and are destroyed in TearDown.
class MeshRendererTest : public MeshTest
{
protected:
    // The filter is added after the renderer, so the mesh reaches the renderer through the
    // filter's SetSharedMesh. Several calls with one mesh give several renderers that share it.
    MeshRenderer& MakeRenderer(Mesh* mesh, const char* name = "M")
    {
        GameObject& go = MakeObject(name);
        MeshRenderer& r = AddTo<MeshRenderer>(go, "MeshRenderer");
        MeshFilter& f = AddTo<MeshFilter>(go, "MeshFilter");
        f.SetSharedMesh(PPtr<Mesh>(mesh));
        return r;
    }
    // A mesh of n vertices (a triangle fan's worth of triangles) with the
    // channels asked for.
    Mesh& SmallMesh(uint32_t n, uint32_t channels, int topology = kTopologyTriangles)
    {
        Mesh& m = NewMesh();
        std::vector<Vector3f> p(n), normals(n, Vector3f(0, 0, 1));
        std::vector<Vector2f> uv(n);
        std::vector<ColorRGBA32> c(n, ColorRGBA32(1, 2, 3, 4));
        // The vertices lie along x at 0, 1, 2 and so on. Four of them span 0 to 3, which gives a
        // box with centre 1.5 and extent 1.5.
        for (uint32_t i = 0; i < n; ++i)
            p[i] = Vector3f(float(i), 0, 0);
        // Positions go in first because they set the vertex count that the other channel arrays
        // have to match. They are written whatever the mask says, so a mask of 0 still gives
        // vertices.
        m.SetVertices(p.data(), n);
        if (channels & ChannelBit(kChannelNormal))
            m.SetNormals(normals.data(), n);
        if (channels & ChannelBit(kChannelTexCoord0))
            m.SetUv(0, uv.data(), n);
        if (channels & ChannelBit(kChannelColor))
            m.SetColors32(c.data(), n);
        // Triangles take three fresh vertices each and drop a remainder: 4 vertices give the one
        // triangle 0, 1, 2, and 288 give 288 indices. Other topologies get one index per vertex.
        std::vector<int32_t> idx;
        if (topology == kTopologyTriangles)
            for (uint32_t i = 0; i + 2 < n; i += 3)
                idx.insert(idx.end(), {int32_t(i), int32_t(i + 1), int32_t(i + 2)});
        else
            for (uint32_t i = 0; i < n; ++i)
                idx.push_back(int32_t(i));
        m.SetIndicesWithFlags(idx.data(), uint32_t(idx.size()), 0, topology, 0);
        return m;
    }
    static ChannelBindings Bindings(uint32_t mask)
    {
        // Bit c of the mask binds shader channel c to slots[c], so the array order must follow the
        // channel numbers. A mask of 1 binds positions alone.
        ChannelBindings b;
        const int slots[6] = {kVertexCompVertex, kVertexCompNormal, kVertexCompColor, kVertexCompTexCoord0, kVertexCompTexCoord1, kVertexCompAttrib0};
        for (int c = 0; c < 6; ++c)
            if (mask & (1u << c))
                b.Bind(c, slots[c]);
        return b;
    }
    // The world matrix is copied here, so a renderer has to be placed before this call. Each
    // instance starts with sub-mesh 0; the static batching test overwrites that afterwards.
    std::vector<MeshBatchInstance> Instances(const std::vector<MeshRenderer*>& renderers, int transformType = 0)
    {
        std::vector<MeshBatchInstance> out;
        for (MeshRenderer* r : renderers)
        {
            MeshBatchInstance i;
            i.xform = r->GetWorldMatrix();
            i.renderer = r;
            i.subsetIndex = 0;
            i.transformType = transformType;
            out.push_back(i);
        }
        return out;
    }
    int Count(const char* prefix) const
    {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, and the resulting bool adds
        // 1 or 0. "DrawVBO" therefore doesn't count the "DrawCustomIndexed" lines.
        for (const std::string& line : m_DeviceScope->device->log)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
};
} // namespace

TEST_F(MeshRendererTest, FilterAddedLaterConnectsAndAssigningTheSameMeshChangesNothing)
{
    Mesh& mesh = SmallMesh(3, 1);
    GameObject& go = MakeObject("late");
    MeshRenderer& r = AddTo<MeshRenderer>(go, "MeshRenderer");
    // Here the renderer exists before the filter; the second object below adds them the other way
    // round. Both orders must end with the renderer holding the mesh.
    MeshFilter& f = AddTo<MeshFilter>(go, "MeshFilter");
    f.SetSharedMesh(PPtr<Mesh>(&mesh));
    EXPECT_EQ(r.GetCachedMesh(), &mesh);
    GameObject& go2 = MakeObject("early");
    MeshFilter& f2 = AddTo<MeshFilter>(go2, "MeshFilter");
    f2.SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& r2 = AddTo<MeshRenderer>(go2, "MeshRenderer");
    EXPECT_EQ(r2.GetCachedMesh(), &mesh) << "OnDidAddComponent connects them";
    EXPECT_GT(r2.GetMeshID(), 0);

    // Two materials that both point at sub-mesh 0 give a non-empty index list. Setting the same
    // mesh must keep the list, and setting another mesh must empty it.
    r.SetMaterialCount(2);
    r.SetSubsetIndex(0, 0);
    r.SetSubsetIndex(1, 0);
    ASSERT_FALSE(r.GetSubsetIndices().empty());
    r.SetSharedMesh(PPtr<Mesh>(&mesh));
    EXPECT_FALSE(r.GetSubsetIndices().empty());
    Mesh& other = SmallMesh(3, 1);
    r.SetSharedMesh(PPtr<Mesh>(&other));
    EXPECT_TRUE(r.GetSubsetIndices().empty()) << "static-batch data belongs to the old mesh";
}

TEST_F(MeshRendererTest, DeletedMeshLeavesNoDanglingPointer)
{
    Mesh& mesh = SmallMesh(3, 1);
    MeshRenderer& r = MakeRenderer(&mesh);
    // TearDown looks meshes up by instance ID, so a mesh destroyed here is simply not found there
    // and isn't destroyed twice.
    Object::DestroyImmediate(&mesh);
    EXPECT_EQ(r.GetCachedMesh(), nullptr);
    EXPECT_EQ(r.GetMeshForRendering(), nullptr);
    // Updating the box without a mesh has to work and leave a box of zero extent.
    r.UpdateLocalAABB();
    EXPECT_EQ(r.GetLocalAABB().m_Extent.x, 0.0f);
}

TEST_F(MeshRendererTest, SubsetBoxesUnionAndNonUniformScaleDrawsACopy)
{
    // The grid has six vertices, 0 to 2 in the row y = 0 and 3 to 5 in the row y = 1. Triangle 1,
    // 2, 5 covers x from 1 to 2, and triangle 0, 1, 3 covers x from 0 to 1.
    Mesh& mesh = GridMesh(2, 1);
    mesh.SetSubMeshCount(2);
    const int32_t right[3] = {1, 2, 5};
    mesh.SetTriangles(right, 3, 1);
    const int32_t left[3] = {0, 1, 3};
    mesh.SetTriangles(left, 3, 0);
    MeshRenderer& r = MakeRenderer(&mesh);
    r.SetMaterialCount(2);
    // The material slots use the sub-meshes in reverse order. The union of both boxes still runs
    // from x = 0 to 2, so centre and extent are both 1.
    r.SetSubsetIndex(0, 1);
    r.SetSubsetIndex(1, 0);
    r.UpdateLocalAABB();
    EXPECT_FLOAT_EQ(r.GetLocalAABB().m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(r.GetLocalAABB().m_Extent.x, 1.0f);
    // Index 7 has to become the last sub-mesh, 1. With slot 1 still on sub-mesh 0 the union stays
    // 2 wide; clamping to sub-mesh 0 would give an extent of 0.5.
    r.SetSubsetIndex(0, 7); // from a file: clamped
    r.UpdateLocalAABB();
    EXPECT_FLOAT_EQ(r.GetLocalAABB().m_Extent.x, 1.0f);

    MeshRenderer& s = MakeRenderer(&mesh, "scaled");
    Transform& t = *s.GetGameObject().QueryComponentOfType<Transform>();
    // A uniform scale is left to the matrix, so the shared mesh itself is drawn and no copy is
    // made.
    t.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(s.GetMeshForRendering(), &mesh);
    EXPECT_FALSE(s.HasScaledMesh());
    // Scaling y alone needs a copy with the scale applied to its vertices: vertex 3 moves from (0,
    // 1, 0) to y = 3.
    t.SetLocalScale(Vector3f(1, 3, 1));
    Mesh* copy = s.GetMeshForRendering();
    ASSERT_NE(copy, &mesh);
    std::vector<Vector3f> p(copy->GetVertexCount());
    copy->GetVertices(p.data());
    EXPECT_FLOAT_EQ(p[3].y, 3.0f);
    // Back at unit scale the renderer returns to the shared mesh and no longer has a scaled one,
    // so the pointer in copy isn't used past this point.
    t.SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(s.GetMeshForRendering(), &mesh);
    EXPECT_FALSE(s.HasScaledMesh());
}

// A game object is measured by its renderer while that is visible, else by
// its mesh filter's mesh, in world space and in its own transform's space.
TEST_F(MeshRendererTest, GameObjectBoundsComeFromTheRendererOrTheFilteredMesh)
{
    Mesh& mesh = SmallMesh(4, 1); // x from 0 to 3
    MeshRenderer& r = MakeRenderer(&mesh);
    GameObject& go = r.GetGameObject();
    Transform& t = *go.QueryComponentOfType<Transform>();
    t.SetPosition(Vector3f(10, 0, 0));
    // Non-uniform scale: the renderer draws a scaled copy with an unscaled
    // matrix, and both helpers still give the mesh's box.
    t.SetLocalScale(Vector3f(2, 1, 1));
    // The same numbers must come out of both routes: the visible renderer first, then the filter's
    // mesh once the renderer is hidden.
    for (bool visible : {true, false})
    {
        SCOPED_TRACE(visible ? "renderer" : "mesh filter");
        r.SetVisible(visible);
        AABB local, world;
        ASSERT_TRUE(CalculateLocalAABB(go, local));
        // The local box ignores the object's own position and scale, so it keeps the mesh's 0 to 3
        // in x.
        EXPECT_NEAR(local.m_Center.x, 1.5f, 1e-5f);
        EXPECT_NEAR(local.m_Extent.x, 1.5f, 1e-5f);
        ASSERT_TRUE(CalculateWorldAABB(go, world));
        // In world space x runs from 0 × 2 + 10 = 10 to 3 × 2 + 10 = 16, which gives centre 13 and
        // extent 3.
        EXPECT_NEAR(world.m_Center.x, 13.0f, 1e-5f);
        EXPECT_NEAR(world.m_Extent.x, 3.0f, 1e-5f);
    }
    // The box starts with a non-zero extent, so the zero read afterwards shows that the failing
    // call resets its output as well as returning false.
    AABB none(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateLocalAABB(MakeObject("Empty"), none));
    EXPECT_EQ(none.m_Extent.x, 0.0f);

    // Light probes are sampled at the anchor when there is one.
    GameObject& anchor = MakeObject("Anchor");
    anchor.QueryComponentOfType<Transform>()->SetPosition(Vector3f(0, 5, 0));
    // Without an anchor the point passed in comes back, with y = 2. With the anchor set its
    // position replaces that point, so y becomes 5.
    EXPECT_EQ(r.GetLightProbeInterpolationPosition(Vector3f(1, 2, 3)).y, 2.0f);
    r.m_LightProbeAnchor = anchor.QueryComponentOfType<Transform>();
    EXPECT_EQ(r.GetLightProbeInterpolationPosition(Vector3f(1, 2, 3)).y, 5.0f);
}

TEST_F(MeshRendererTest, DynamicBatchesFollowTheVertexChannelBudget)
{
    const uint32_t mask3 = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelTexCoord0);
    const uint32_t mask4 = mask3 | ChannelBit(kChannelColor);
    struct Case
    {
        std::vector<uint32_t> vertices;
        uint32_t mask;
        int batches;
        int alone;
    };
    // A mesh may batch while vertices × channels is at most 900: 198 × 3 = 594 and 198 × 4 = 792
    // both pass. In the third case the 249-vertex mesh is refused, which leaves the 198-vertex one
    // without a partner, so both are drawn alone.
    const Case cases[] = {
        {{198, 198, 198}, mask3, 1, 0},
        {{198, 198, 198}, mask4, 1, 0},
        {{249, 198}, mask4, 0, 2}, // 249 x 4 channels = 996 > 900
        {{3, 3, 3}, mask3, 1, 0},
    };
    for (const Case& c : cases)
    {
        // Each case gets new renderers, each with a mesh of its own, so the batches here join
        // different meshes and not repeats of one.
        std::vector<MeshRenderer*> rs;
        for (uint32_t n : c.vertices)
            rs.push_back(&MakeRenderer(&SmallMesh(n, c.mask)));
        Device().log.clear();
        auto inst = Instances(rs);
        MeshRenderer::DrawBatch(inst.data(), inst.size(), Bindings(c.mask));
        EXPECT_EQ(Count("BeginDynamic"), c.batches) << c.vertices[0];
        EXPECT_EQ(Count("DrawVBO"), c.alone) << c.vertices[0];
    }
    // The product limit is inclusive: 225 × 4 = 900 passes and 226 × 4 = 904 doesn't. The last
    // check has one channel and 301 vertices, far below 900, and is still refused, so the vertex
    // count has a limit of its own. It also shows that the count passed in decides, since that
    // mesh has just 3 vertices.
    EXPECT_TRUE(MeshRenderer::CanDynamicBatch(SmallMesh(225, mask4), mask4, 225));
    EXPECT_FALSE(MeshRenderer::CanDynamicBatch(SmallMesh(300, mask4), mask4, 226));
    EXPECT_FALSE(MeshRenderer::CanDynamicBatch(SmallMesh(3, 1), 1, 301));
}

TEST_F(MeshRendererTest, DynamicBatchesSplitAtThirtyTwoThousandIndices)
{
    // 111 meshes of 288 indices: 32,000 / 288 = 111.1, so 111 fit exactly
    // under the limit and the 112th starts a new batch.
    const uint32_t mask = 1;
    Mesh& m = SmallMesh(288, mask);
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 112; ++i)
        rs.push_back(&MakeRenderer(&m));
    auto inst = Instances(rs);
    Device().log.clear();
    MeshRenderer::DrawBatch(inst.data(), inst.size(), Bindings(mask));
    ASSERT_EQ(Count("BeginDynamic"), 1);
    // The fields are channel mask, vertices, indices and topology. 111 × 288 = 31,968 for both
    // counts, as each vertex is indexed once.
    EXPECT_EQ(Device().log.front(), "BeginDynamic 1 31968 31968 0");
    EXPECT_EQ(Count("DrawVBO"), 1) << "the last one is alone";
    EXPECT_EQ(Count("DynamicMesh"), 111);
}

TEST_F(MeshRendererTest, DynamicBatchesStayBelowSixtyFiveThousandFiveHundredThirtySixVertices)
{
    // Points: as many indices as vertices would hit the index limit first,
    // so the meshes draw 300 vertices with 3 indices each.
    Mesh& m = NewMesh();
    std::vector<Vector3f> p(300);
    m.SetVertices(p.data(), 300);
    // Indices 0 and 299 stretch the vertex range over all 300 vertices although only three indices
    // are drawn.
    const int32_t idx[3] = {0, 150, 299};
    m.SetIndicesWithFlags(idx, 3, 0, kTopologyPoints, 0);
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 220; ++i)
        rs.push_back(&MakeRenderer(&m));
    auto inst = Instances(rs);
    Device().log.clear();
    MeshRenderer::DrawBatch(inst.data(), inst.size(), Bindings(1));
    // The first batch takes 218 meshes and the remaining 2 form the second, since two meshes are
    // enough for a batch.
    ASSERT_EQ(Count("BeginDynamic"), 2);
    // 218 x 300 = 65,400; one more would be 65,700.
    EXPECT_EQ(Device().log.front(), "BeginDynamic 1 65400 654 5");
}

TEST_F(MeshRendererTest, LineStripsNeverBatchAndTransformTypesEndAsTheySay)
{
    Mesh& strip = SmallMesh(4, 1, kTopologyLineStrip);
    // Two small triangle meshes would form a batch, as the loop below shows, so the two separate
    // draws here are due to the topology.
    std::vector<MeshRenderer*> rs = {&MakeRenderer(&strip), &MakeRenderer(&strip)};
    auto inst = Instances(rs);
    Device().log.clear();
    MeshRenderer::DrawBatch(inst.data(), inst.size(), Bindings(1));
    EXPECT_EQ(Count("BeginDynamic"), 0);
    EXPECT_EQ(Count("DrawVBO"), 2);

    Mesh& m = SmallMesh(3, 1);
    // The instance's transform type isn't passed on unchanged: type 1 ends the batch with 2, and
    // type 0 ends it with 0.
    for (int type : {1, 0})
    {
        std::vector<MeshRenderer*> two = {&MakeRenderer(&m), &MakeRenderer(&m)};
        auto i2 = Instances(two, type);
        Device().log.clear();
        MeshRenderer::DrawBatch(i2.data(), i2.size(), Bindings(1));
        EXPECT_EQ(Device().log.back(), type == 1 ? "EndDynamic 2" : "EndDynamic 0");
    }
}

TEST_F(MeshRendererTest, BatchingOffDrawsOneByOneWithTheRememberedInverseScale)
{
    auto* build = static_cast<BuildSettings*>(Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The renderer code finds the setting through the manager table, so the object has to be
    // registered before DrawBatch runs.
    GetManagerTable().SetManager(kBuildSettingsSlot, build);
    build->enableDynamicBatching = false;
    Mesh& m = SmallMesh(3, 1);
    std::vector<MeshRenderer*> rs = {&MakeRenderer(&m), &MakeRenderer(&m), &MakeRenderer(&m)};
    auto inst = Instances(rs);
    // A value set before the draw must still be on the device after three separate draws.
    Device().SetObjectInverseScale(0.5f);
    Device().log.clear();
    MeshRenderer::DrawBatch(inst.data(), inst.size(), Bindings(1));
    // The table entry is cleared before the object is destroyed, so the table never points at a
    // deleted object. Both steps come before the checks, so a failed check leaves nothing behind.
    GetManagerTable().SetManager(kBuildSettingsSlot, nullptr);
    Object::DestroyImmediate(build);
    EXPECT_EQ(Count("DrawVBO"), 3);
    EXPECT_EQ(Count("BeginDynamic"), 0);
    EXPECT_EQ(Device().GetObjectInverseScale(), 0.5f);
}

TEST_F(MeshRendererTest, StaticBatchesShareOneBufferUpToTheIndexLimit)
{
    // One combined mesh with a sub-mesh per renderer, as static batching
    // leaves it: 3 sub-meshes of 24,000 indices would pass 49,152 at the
    // third.
    Mesh& combined = NewMesh();
    std::vector<Vector3f> p(24000);
    combined.SetVertices(p.data(), 24000);
    combined.SetSubMeshCount(3);
    std::vector<int32_t> idx(24000);
    for (int i = 0; i < 24000; ++i)
        idx[size_t(i)] = i;
    // All three sub-meshes index the same 24,000 vertices, but each has its own stretch of the
    // index buffer.
    for (int s = 0; s < 3; ++s)
        combined.SetTriangles(idx.data(), 24000, s);
    std::vector<MeshRenderer*> rs;
    for (int s = 0; s < 3; ++s)
    {
        MeshRenderer& r = MakeRenderer(&combined);
        r.SetSubsetIndex(0, s);
        rs.push_back(&r);
    }
    std::vector<MeshBatchInstance> inst = Instances(rs);
    // Each instance has to name its own sub-mesh, because Instances gave them all 0.
    for (int s = 0; s < 3; ++s)
        inst[size_t(s)].subsetIndex = s;
    Device().log.clear();
    MeshRenderer::DrawBatch(inst.data(), inst.size(), Bindings(1));
    // Two sub-meshes make 48,000 indices, below 49,152; a third would make 72,000. Indices take 2
    // bytes, so the sub-meshes start at bytes 0, 48,000 and 96,000. The first two share one
    // DrawCustomIndexed call and the third is drawn alone with DrawVBO.
    EXPECT_EQ(Device().log, (std::vector<std::string>{"BeginStatic 0", "StaticMesh 0 24000 0 24000", "StaticMesh 0 24000 48000 24000",
                                "EndStatic 0", "DrawCustomIndexed 48000 0 0 24000 48000", "DrawVBO 96000 24000 0 0 24000"}));
    EXPECT_EQ(GfxDevice::GetStaticBatchMaxIndices(), 49152u);
}

TEST(IntermediateRendererPools, BlocksAreCountedUnderThePoolLabel)
{
    // The pools are shared by the whole process, so the test notes whether they already existed
    // and cleans up only those it made itself.
    const bool made = IntermediateRendererPoolsExist();
    if (!made)
        InitializeIntermediateRendererPools();
    for (int index = 0; index < 3; ++index)
    {
        ASSERT_NE(GetIntermediateRendererPool(index), nullptr) << index;
        EXPECT_EQ(GetIntermediateRendererPool(index)->GetLabel(), kMemPoolAlloc) << index;
    }
    if (!made)
        CleanupIntermediateRendererPools();
}

namespace
{
// The collector is the vector handed to the reference list. IDs are appended as they come, so the
// comparisons below also check order, empty references and repeats.
void CollectID(void* collector, int instanceID)
{
    static_cast<std::vector<int>*>(collector)->push_back(instanceID);
}
}

// The unused-asset collection keeps a renderer's game object, materials and
// light-probe anchor, and a filter's game object and mesh; nothing else.
TEST_F(MeshRendererTest, UnloadingFollowsTheRendererAndFilterReferenceLists)
{
    Mesh& mesh = SmallMesh(3, 0);
    MeshRenderer& renderer = MakeRenderer(&mesh);
    renderer.SetMaterialCount(2);
    // An empty material slot is still reported, as ID 0, so the expected list has an entry for
    // each slot.
    renderer.SetMaterial(PPtr<Material>(), 0);
    PPtr<Material> second;
    second.SetInstanceID(1000002);
    renderer.SetMaterial(second, 1);
    // The static batch root gets an ID too, and its absence from the expected list shows that the
    // renderer doesn't report it.
    renderer.m_StaticBatchRoot.SetInstanceID(1000004);
    renderer.m_LightProbeAnchor.SetInstanceID(1000006);
    const int go = renderer.GetGameObjectInstanceID();

    UnloadReferencesFunction rendererList = GetUnloadReferences(MeshRenderer::kClassID);
    ASSERT_NE(rendererList, nullptr);
    std::vector<int> kept;
    rendererList(renderer, &CollectID, &kept);
    EXPECT_EQ(kept, (std::vector<int>{go, 0, 1000002, 1000006}));

    UnloadReferencesFunction filterList = GetUnloadReferences(MeshFilter::kClassID);
    ASSERT_NE(filterList, nullptr);
    kept.clear();
    filterList(*renderer.GetGameObject().QueryComponent(MeshFilter::kClassID), &CollectID, &kept);
    // The filter lists its game object first and its mesh second. The game object is the one that
    // the renderer reported.
    EXPECT_EQ(kept, (std::vector<int>{go, mesh.GetInstanceID()}));
}
