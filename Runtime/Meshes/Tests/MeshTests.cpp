/*
 * Checks the mesh's data rules and what it uploads and draws. The first tests write vertices,
 * indices and weights and read them back, often capturing the log to match the refusal message.
 * Later ones ask for the shared vertex buffer and use the counters and text log of the test device
 * to see which uploads and draws followed. The cooker and the line camera function are installed
 * globally, so the tests that set them put null back before they end.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Meshes/MeshCollisionCache.h"
#include "Runtime/Meshes/GraphicsHelper.h"
#include "Runtime/Meshes/LineBuilder.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
std::vector<Vector3f> Points(uint32_t n)
{
    std::vector<Vector3f> p(n);
    // The points repeat after 35 entries and stay within x 0 to 6 and y 0 to 4, all at z = 0.
    for (uint32_t i = 0; i < n; ++i)
        p[i] = Vector3f(float(i % 7), float(i % 5), 0.0f);
    return p;
}
} // namespace

TEST_F(MeshTest, NewMeshHasOneEmptySubMeshAndEmptyBounds)
{
    Mesh& m = NewMesh();
    // A new mesh already has sub-mesh 0, so triangles can be set without calling SetSubMeshCount
    // first.
    EXPECT_EQ(m.GetSubMeshCount(), 1);
    EXPECT_EQ(m.GetTotalIndexCount(), 0u);
    EXPECT_EQ(m.GetPrimitiveCount(), 0u);
    EXPECT_EQ(m.GetBounds().m_Extent.x, 0.0f);
    EXPECT_TRUE(m.GetIsReadable());
    EXPECT_GT(m.GetInternalMeshID(), 0);
}

TEST_F(MeshTest, VertexCountLimitIsWhatSixteenBitIndicesAddress)
{
    Mesh& m = NewMesh();
    // The array really holds 65,536 points, so the refused call below still gets a pointer to
    // enough data.
    std::vector<Vector3f> p = Points(65536);
    EXPECT_TRUE(m.SetVertices(p.data(), 65535));
    EXPECT_EQ(m.GetVertexCount(), 65535u);
    LogCapture log;
    EXPECT_FALSE(m.SetVertices(p.data(), 65536));
    EXPECT_TRUE(log.Contains("Mesh.vertices is too large"));
    // A refused write leaves the earlier 65,535 vertices in place.
    EXPECT_EQ(m.GetVertexCount(), 65535u);
}

// Positions rewritten at the same count keep the bounds they had (a box
// set by hand stays, with or without triangles); a new count recomputes
// them. A mesh with compressed streams takes no positions at all.
TEST_F(MeshTest, SetVerticesRecomputesBoundsOnlyWhenTheCountChanges)
{
    const AABB setBox(Vector3f(9, 9, 9), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        bool triangles;
        uint32_t second; // vertex count of the second write
        bool recomputed;
    };
    const Case cases[] = {
        {"same count, no triangles", false, 4, false},
        {"same count, triangles", true, 4, false},
        {"more vertices, no triangles", false, 6, true},
        {"more vertices, triangles", true, 6, true},
        {"fewer vertices, no triangles", false, 3, true},
    };
    for (const Case& c : cases)
    {
        Mesh& m = NewMesh();
        std::vector<Vector3f> p = Points(4);
        ASSERT_TRUE(m.SetVertices(p.data(), 4)) << c.name;
        if (c.triangles)
        {
            const int32_t indices[] = {0, 1, 2};
            ASSERT_TRUE(m.SetTriangles(indices, 3, 0)) << c.name;
        }
        // The box is set after the first write and the triangles, so that only the second
        // SetVertices can change it.
        m.SetBounds(setBox);
        // One point at x = 3 and the rest at x = -3 give centre 0 and extent 3 for any count from
        // 2 up. None of these numbers match setBox, so a box that was kept can't pass for a
        // recomputed one.
        std::vector<Vector3f> moved(c.second, Vector3f(-3, 2, 1));
        moved[0] = Vector3f(3, 2, 1);
        ASSERT_TRUE(m.SetVertices(moved.data(), c.second)) << c.name;
        const AABB& box = m.GetBounds();
        if (c.recomputed)
        {
            EXPECT_NEAR(box.m_Center.x, 0.0f, 1e-6f) << c.name;
            EXPECT_NEAR(box.m_Extent.x, 3.0f, 1e-6f) << c.name;
            EXPECT_NEAR(box.m_Center.y, 2.0f, 1e-6f) << c.name;
        }
        else
        {
            EXPECT_EQ(box.m_Center, setBox.m_Center) << c.name;
            EXPECT_EQ(box.m_Extent, setBox.m_Extent) << c.name;
        }
    }
    Mesh& compressed = NewMesh();
    std::vector<Vector3f> p = Points(4);
    ASSERT_TRUE(compressed.SetVertices(p.data(), 4));
    // From here on positions are refused. The write below also changes the count, so the unchanged
    // count of 4 and the old fourth point show that nothing was partly applied.
    compressed.SetStreamCompression(1);
    std::vector<Vector3f> other(5, Vector3f(7, 7, 7));
    EXPECT_FALSE(compressed.SetVertices(other.data(), 5));
    EXPECT_EQ(compressed.GetVertexCount(), 4u);
    std::vector<Vector3f> back(4);
    compressed.GetVertices(back.data());
    EXPECT_EQ(back[3], p[3]);
}

TEST_F(MeshTest, IndexRefusalsInOrder)
{
    Mesh& m = NewMesh();
    std::vector<Vector3f> p = Points(4);
    m.SetVertices(p.data(), 4);
    struct Case
    {
        std::vector<int32_t> indices;
        int subMesh;
        const char* message;
    };
    // Each case breaks one rule. Seven indices, all in range, fail on the multiple of 3; with four
    // vertices, index 4 is the first one too high; and sub-mesh 1 doesn't exist on a new mesh.
    const Case cases[] = {
        {{0, 1, 2, 0, 1, 2, 3}, 0, "must be a multiple of 3"},
        {{0, 1, 4}, 0, "referencing out of bounds vertices"},
        {{0, 1, -1}, 0, "referencing out of bounds vertices"},
        {{0, 1, 2}, 1, "Submesh index is out of bounds"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(m.SetTriangles(c.indices.data(), uint32_t(c.indices.size()), c.subMesh)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // A refusal must store nothing, so the mesh still has no indices when the next case
        // starts.
        EXPECT_EQ(m.GetTotalIndexCount(), 0u);
    }
    LogCapture log;
    EXPECT_FALSE(m.SetIndicesWithFlags(nullptr, 3, 0, 0, 0));
    EXPECT_TRUE(log.Contains("triangles is NULL"));
}

TEST_F(MeshTest, ShrinkingBelowAReferencedVertexIsRefusedAndGrowingGivesDefaults)
{
    Mesh& m = NewMesh();
    std::vector<Vector3f> p = Points(5);
    m.SetVertices(p.data(), 3);
    const Vector3f normals[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const Vector2f uvs[3] = {{.1f, .2f}, {.3f, .4f}, {.5f, .6f}};
    const ColorRGBA32 colors[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    m.SetNormals(normals, 3);
    m.SetUv(0, uvs, 3);
    m.SetColors32(colors, 3);
    // Growing from 3 to 5 vertices keeps the channel values of the first three. The two new
    // vertices get white colours and zero normals and uvs.
    ASSERT_TRUE(m.SetVertices(p.data(), 5));
    std::vector<ColorRGBA32> c(5);
    m.GetColors32(c.data());
    std::vector<Vector3f> n(5);
    m.GetNormals(n.data());
    std::vector<Vector2f> uv(5);
    m.GetUv(0, uv.data());
    EXPECT_EQ(c[2], colors[2]);
    EXPECT_EQ(n[1].y, 1.0f);
    EXPECT_EQ(uv[2].y, .6f);
    for (int v = 3; v < 5; ++v)
    {
        EXPECT_EQ(c[v], ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(n[v].x + n[v].y + n[v].z, 0.0f);
        EXPECT_EQ(uv[v].x + uv[v].y, 0.0f);
    }
    // This triangle uses vertex 4, so shrinking to 4 vertices would leave an index that points
    // past the end. The write is refused and the count stays 5.
    const int32_t tri[3] = {0, 1, 4};
    ASSERT_TRUE(m.SetTriangles(tri, 3, 0));
    LogCapture log;
    EXPECT_FALSE(m.SetVertices(p.data(), 4));
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small"));
    EXPECT_EQ(m.GetVertexCount(), 5u);
    // This has to be checked before the SetNormals call below, which logs that very text because
    // it passes three normals for five vertices.
    EXPECT_FALSE(log.Contains("out of bounds. The supplied array"));
    m.SetNormals(normals, 3);
    EXPECT_TRUE(log.Contains("Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
}

TEST_F(MeshTest, SubMeshRangesMoveWhenAnEarlierOneChanges)
{
    Mesh& m = NewMesh();
    std::vector<Vector3f> p = Points(6);
    m.SetVertices(p.data(), 6);
    m.SetSubMeshCount(2);
    const int32_t six[6] = {0, 1, 2, 3, 4, 5};
    m.SetTriangles(six, 6, 0);
    m.SetTriangles(six, 6, 1);
    // Sub-mesh 1 starts after six 2-byte indices, at byte 12. Once sub-mesh 0 shrinks to three
    // indices, it moves down to byte 6.
    EXPECT_EQ(m.GetSubMesh(1).firstByte, 12u);
    const int32_t three[3] = {3, 4, 5};
    m.SetTriangles(three, 3, 0);
    EXPECT_EQ(m.GetSubMesh(1).firstByte, 6u);
    // The vertex range follows the smallest and largest index used: 3, 4, 5 gives first vertex 3
    // and count 3.
    EXPECT_EQ(m.GetSubMesh(0).firstVertex, 3u);
    EXPECT_EQ(m.GetSubMesh(0).vertexCount, 3u);
    EXPECT_EQ(m.GetTotalIndexCount(), 9u);

    m.SetSubMeshCount(3);
    // An added sub-mesh starts empty behind the existing data: 9 indices × 2 bytes = 18.
    EXPECT_EQ(m.GetSubMesh(2).firstByte, 18u);
    // Zero sub-meshes is allowed, and it drops the indices as well.
    m.SetSubMeshCount(0);
    EXPECT_EQ(m.GetSubMeshCount(), 0);
    EXPECT_EQ(m.GetTotalIndexCount(), 0u);
}

TEST_F(MeshTest, TrianglesOutJoinTrianglesAndQuads)
{
    Mesh& m = NewMesh();
    std::vector<Vector3f> p = Points(7);
    m.SetVertices(p.data(), 7);
    m.SetSubMeshCount(2);
    const int32_t tri[3] = {0, 1, 2};
    const int32_t quad[4] = {3, 4, 5, 6};
    m.SetTriangles(tri, 3, 0);
    m.SetIndicesWithFlags(quad, 4, 1, kTopologyQuads, 0);
    std::vector<int32_t> out;
    m.GetTriangles(out);
    // The quad 3, 4, 5, 6 comes out as triangles 3, 4, 5 and 3, 5, 6, both starting at its first
    // corner. It also counts as two primitives, which makes three in all.
    EXPECT_EQ(out, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(m.GetPrimitiveCount(), 3u);
}

TEST_F(MeshTest, FlatQuadNormalsAndTransformedCopy)
{
    Mesh& m = GridMesh(1, 1, false, false);
    m.RecalculateNormals();
    std::vector<Vector3f> n(4);
    m.GetNormals(n.data());
    for (const Vector3f& v : n)
    {
        // The quad lies in the xy plane, so its normals point straight along z. The test accepts
        // either direction but wants the same one at all four corners.
        EXPECT_NEAR(std::fabs(v.z), 1.0f, 1e-6f);
        EXPECT_EQ(v.z, n[0].z);
    }
    Mesh& copy = NewMesh();
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 1, 1));
    copy.CopyTransformed(m, s);
    std::vector<Vector3f> p(4);
    copy.GetVertices(p.data());
    // Vertex 3 is the corner (1, 1), so doubling x moves it to 2.
    EXPECT_EQ(p[3].x, 2.0f);
    copy.GetNormals(n.data());
    // Normals have to stay at unit length although the matrix stretches x.
    EXPECT_NEAR(Magnitude(n[0]), 1.0f, 1e-6f);
    // The copy takes over the source's bounds without measuring its own vertices: they now reach x
    // = 2, yet the centre is still that of the unscaled quad.
    EXPECT_EQ(copy.GetBounds().m_Center.x, m.GetBounds().m_Center.x);
    EXPECT_EQ(copy.GetTotalIndexCount(), 6u);
}

TEST_F(MeshTest, TwoBoneWeightsAreNormalisedAndZeroSumsGoToTheFirstBone)
{
    Mesh& m = NewMesh();
    std::vector<Vector3f> p = Points(2);
    m.SetVertices(p.data(), 2);
    BoneInfluence w[2];
    // The weights .3 and .1 add up to .4, so they become .75 and .25. The second vertex is left as
    // constructed and must end up fully on its first bone.
    w[0].weight[0] = .3f, w[0].weight[1] = .1f, w[0].boneIndex[1] = 1;
    ASSERT_TRUE(m.SetBoneWeights(w, 2));
    const auto* two = static_cast<const BoneInfluence2*>(m.GetSkinInfluence(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], .75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], .25f);
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    // No three-influence form is offered, so asking for one gives null and callers have to check
    // the result.
    EXPECT_EQ(m.GetSkinInfluence(3), nullptr);
    EXPECT_EQ(m.GetMaxBoneIndex(), 1);
    EXPECT_EQ(m.GetVertexData().GetStream(1).channelMask, 0u); // no uvs or colours yet
    LogCapture log;
    // There must be one weight entry per vertex; one entry for two vertices is refused.
    EXPECT_FALSE(m.SetBoneWeights(w, 1));
    EXPECT_TRUE(log.Contains("Mesh.boneWeights is out of bounds"));
}

TEST_F(MeshTest, TheBufferFlagIsCopiedIntoANewBuffer)
{
    for (bool flag : {true, false})
    {
        Mesh& m = GridMesh(2, 2);
        // The flag is set before the first request for a buffer, as that request is what creates
        // the buffer and hands the flag on.
        m.SetBufferFlag(flag);
        VBO* vbo = m.GetSharedVBO(ChannelBit(kChannelVertex));
        ASSERT_NE(vbo, nullptr);
        EXPECT_EQ(vbo->GetBufferFlag(), flag);
    }
}

TEST_F(MeshTest, BufferGrowsItsChannelsAndUploadsOnlyWhatIsMissing)
{
    Mesh& m = GridMesh(2, 2);
    const uint32_t pn = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal);
    const uint32_t pu = ChannelBit(kChannelVertex) | ChannelBit(kChannelTexCoord0);
    // The cast relies on the test device, which creates CountingVBO objects.
    auto* vbo = static_cast<CountingVBO*>(m.GetSharedVBO(pn));
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->vertexUploads, 1);
    // The same buffer is kept and gains the uvs through a second upload. Its channels are then
    // vertex, normal and first uv: 1 + 2 + 8 = 0x0b.
    EXPECT_EQ(m.GetSharedVBO(pu), vbo);
    EXPECT_EQ(vbo->vertexUploads, 2);
    EXPECT_EQ(m.GetBufferChannels() & 0x0b, 0x0bu);
    // Positions are already in the buffer and a mask of 0 asks for nothing, so neither request
    // uploads. The indices still went up just once.
    m.GetSharedVBO(ChannelBit(kChannelVertex));
    m.GetSharedVBO(0);
    EXPECT_EQ(vbo->vertexUploads, 2);
    EXPECT_EQ(vbo->indexUploads, 1);

    // Colour asked for: the mesh itself gains a white channel.
    m.GetSharedVBO(ChannelBit(kChannelColor));
    EXPECT_TRUE(m.GetVertexData().HasChannel(kChannelColor));
    std::vector<ColorRGBA32> c(m.GetVertexCount());
    m.GetColors32(c.data());
    EXPECT_EQ(c[4], ColorRGBA32(255, 255, 255, 255));

    // The second uv set is described as the first.
    VertexBufferData view;
    m.FillVertexDataView(pu, view);
    EXPECT_EQ(view.channels[kChannelTexCoord1].offset, view.channels[kChannelTexCoord0].offset);
    EXPECT_NE(view.streams[0].channelMask & ChannelBit(kChannelTexCoord1), 0u);
}

TEST_F(MeshTest, MeshWithoutIndicesHasNoBufferUntilTrianglesArrive)
{
    Mesh& m = NewMesh();
    std::vector<Vector3f> p = Points(3);
    m.SetVertices(p.data(), 3);
    // A null result isn't final: once triangles are set, the same request returns a buffer.
    EXPECT_EQ(m.GetSharedVBO(1), nullptr);
    const int32_t tri[3] = {0, 1, 2};
    m.SetTriangles(tri, 3, 0);
    EXPECT_NE(m.GetSharedVBO(1), nullptr);
}

TEST_F(MeshTest, NonReadableMeshesKeepTheirBuffer)
{
    // Without keep flags: no CPU block, one buffer for any mask.
    Mesh& a = GridMesh(1, 1);
    a.SetIsReadable(false);
    // This call applies the setting: it drops the vertex and index copies and leaves the data in
    // the buffer. That is why any later mask gets the same buffer, there being no CPU data to add
    // channels from.
    a.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(a.HasVertexBlock());
    EXPECT_EQ(a.GetTotalIndexCount(), 0u);
    VBO* vbo = a.GetSharedVBO(1);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(a.GetSharedVBO(0x3f), vbo);
    // Keeping vertices but not indices: a new channel refreshes the buffer
    // instead of taking the mesh for one without indices.
    Mesh& b = GridMesh(1, 1, true, false);
    b.SetIsReadable(false);
    b.SetKeepVertices(true);
    b.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(b.HasVertexBlock());
    // This mesh has no CPU indices left, so a zero index count alone must not lead to a null
    // buffer. The new colour channel still comes from the kept vertices.
    VBO* kept = b.GetSharedVBO(ChannelBit(kChannelColor) | 1);
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(b.GetSharedVBO(ChannelBit(kChannelNormal) | 1), kept);
    // Writing positions into a freed block is refused.
    LogCapture log;
    std::vector<Vector3f> p = Points(4);
    EXPECT_FALSE(a.SetVertices(p.data(), 4));
    // Skinned and not readable: CPU data stays, no buffer yet.
    Mesh& c = GridMesh(1, 1);
    std::vector<BoneInfluence> w(4);
    Matrix4x4f id = Matrix4x4f::identity();
    // Bind poses and weights make the mesh a skinned one, and they have to be set before it is
    // awakened as not readable.
    c.SetBindposes(&id, 1);
    c.SetBoneWeights(w.data(), 4);
    const int createdBefore = Device().created;
    c.SetIsReadable(false);
    c.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(c.HasVertexBlock());
    EXPECT_EQ(Device().created, createdBefore);
}

TEST_F(MeshTest, DrawHelpersClampTheSubMeshAndRestoreMatrices)
{
    Mesh& m = GridMesh(1, 1);
    // Sub-mesh 0 holds the quad's six indices, sub-mesh 1 stays empty, and sub-mesh 2 gets one
    // triangle starting at byte 6 × 2 = 12.
    m.SetSubMeshCount(3);
    const int32_t tri[3] = {0, 1, 2};
    m.SetTriangles(tri, 3, 2);
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    VBO* vbo = m.GetSharedVBO(1);
    ASSERT_NE(vbo, nullptr);
    Device().log.clear();
    // Both 5 and -1 end up at the last sub-mesh. For this helper -1 doesn't mean all sub-meshes,
    // as it does for DrawMeshNow below.
    DrawVBOSubset(*vbo, m, channels, 5);
    DrawVBOSubset(*vbo, m, channels, -1);
    EXPECT_EQ(Device().log, (std::vector<std::string>{"DrawVBO 12 3 0 0 3", "DrawVBO 12 3 0 0 3"}));
    Device().log.clear();
    // Elements 12 to 14 hold the translation. Scale 2 and translation (1, 2, 3) make this view
    // easy to tell from the camera's and from identity.
    const float view[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    Device().SetViewMatrix(view);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(5, 0, 0));
    const float before[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Device().SetWorldMatrix(before);
    DrawMeshNow(channels, m, world, -1);
    EXPECT_EQ(Device().log.size(), 2u); // sub-mesh 1 is empty
    EXPECT_EQ(Device().GetViewMatrix()[12], 1.0f);
    // The world matrix is back to the caller's; the x translation of 5 was in use only while
    // drawing.
    EXPECT_EQ(Device().GetWorldMatrix()[12], 0.0f);
    // No camera renders: the view stays the caller's.
    EXPECT_EQ(static_cast<CountingVBO*>(vbo)->viewAtDraw.Get(0, 3), 1.0f);
    // Inside a camera's rendering the mesh is drawn with that camera's
    // view, and the caller's view comes back afterwards.
    SetLineCameraFunction([](Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld) {
        worldToCamera.SetTranslate(Vector3f(0, 0, -10));
        cameraToWorld.SetTranslate(Vector3f(0, 0, 10));
        return true;
    });
    DrawMeshNow(channels, m, world, 0);
    // The function is global, so it is removed before the checks; otherwise later draws would
    // still see a camera.
    SetLineCameraFunction(nullptr);
    EXPECT_EQ(static_cast<CountingVBO*>(vbo)->viewAtDraw.Get(2, 3), -10.0f);
    // A scale of 1 shows that the camera's view replaced the caller's, which has scale 2, and
    // wasn't multiplied with it.
    EXPECT_EQ(static_cast<CountingVBO*>(vbo)->viewAtDraw.Get(0, 0), 1.0f);
    EXPECT_EQ(Device().GetViewMatrix()[12], 1.0f);
    EXPECT_EQ(Device().GetViewMatrix()[0], 2.0f);
    Mesh& empty = NewMesh();
    empty.SetSubMeshCount(0);
    Device().log.clear();
    // With no sub-meshes there is no index to clamp to, so the helper must return without drawing.
    DrawVBOSubset(*vbo, empty, channels, 0);
    EXPECT_TRUE(Device().log.empty());
}

TEST(IndexFreeList, HandsOutReleasedIndicesFirstAndRefusesBadReleases)
{
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 3);
    // Indices start at 1. A released one is handed out again before the counter goes on, so 2
    // comes back before 4.
    EXPECT_TRUE(list.Release(2));
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 4);
    EXPECT_TRUE(list.Release(3));
    // After 3 and then 1 are released, 1 comes out first. That fits both lowest first and last
    // released first, so this test doesn't tell the two apart.
    EXPECT_TRUE(list.Release(1));
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 3);
    LogCapture log;
    EXPECT_TRUE(list.Release(4));
    // A second release, index 0 and numbers that were never handed out are refused. Getting 4 once
    // and then 5 shows that none of them entered the list.
    EXPECT_FALSE(list.Release(4));
    EXPECT_FALSE(list.Release(0));
    EXPECT_FALSE(list.Release(99));
    EXPECT_FALSE(list.Release(-1));
    EXPECT_EQ(list.Allocate(), 4);
    EXPECT_EQ(list.Allocate(), 5);
}

namespace
{
// Returns made-up pointers in place of cooked data; they must not be dereferenced. Their base,
// 0x100, 0x200 or 0x300, tells which call produced them. The streams field is a balance, raised by
// cooking and lowered by release, so 0 means that no stream is left over.
struct FakeCooker : IMeshCollisionCooker
{
    int made = 0, released = 0, streams = 0;
    void* CreateMeshFromMesh(Mesh&, int kind) override { return ++made, reinterpret_cast<void*>(intptr_t(0x100 + kind)); }
    void* CookMeshToStream(Mesh&, int kind) override { return ++streams, reinterpret_cast<void*>(intptr_t(0x200 + kind)); }
    void* CreateMeshFromStream(void*, int kind) override { return ++made, reinterpret_cast<void*>(intptr_t(0x300 + kind)); }
    void ReleaseStream(void*) override { --streams; }
    void ReleaseMesh(void*, int) override { ++released; }
};
} // namespace

TEST_F(MeshTest, CollisionCacheCooksAheadAndGoesStaleOnEdits)
{
    FakeCooker cooker;
    SetMeshCollisionCooker(&cooker);
    Mesh& m = GridMesh(1, 1);
    // The value 6 has two bits set, and both a triangle mesh and a convex mesh are expected after
    // loading.
    m.SetMeshUsageFlags(6);
    // This step has to come before AwakeFromLoad, which finishes the work; afterwards all cooked
    // streams must have been released.
    m.AwakeOnLoadingThread();
    m.AwakeFromLoad(kDidLoadFromDisk | 2);
    EXPECT_TRUE(m.GetCollisionCache().HasTriangleMesh());
    EXPECT_TRUE(m.GetCollisionCache().HasConvexMesh());
    EXPECT_EQ(cooker.streams, 0);
    EXPECT_FALSE(m.GetCollisionCache().IsStale());
    std::vector<Vector3f> p(4);
    // Writing positions marks the cached shapes as stale even though the vertex count is the same.
    m.SetVertices(p.data(), 4);
    EXPECT_TRUE(m.GetCollisionCache().IsStale());
    // Releases both shapes while the cooker is still installed. The cooker is a local variable, so
    // it has to be uninstalled before the test returns.
    m.GetCollisionCache().Cleanup();
    EXPECT_EQ(cooker.released, 2);
    SetMeshCollisionCooker(nullptr);
}

TEST_F(MeshTest, ClearUsesTheDeviceOnlyForAViewportCoveringTheTarget)
{
    const float black[4] = {0, 0, 0, 1};
    struct Case
    {
        int32_t target;
        int32_t viewport[4];
        bool deviceClear;
    };
    // The viewport must start at the origin and be as large as the target. Half the width fails,
    // and so does starting at x = 1, which leaves the first column uncovered.
    const Case cases[] = {
        {64, {0, 0, 64, 64}, true},
        {64, {0, 0, 32, 64}, false},
        {64, {1, 0, 64, 64}, false},
        {0, {0, 0, 64, 64}, false}, // GL back ends report no target size
    };
    for (const Case& c : cases)
    {
        Device().targetSize = c.target;
        Device().SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        Device().log.clear();
        GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        // Exactly one "Clear 3" line, with the colour and depth flags combined, stands for a
        // device clear. In the other cases the log must differ from that.
        EXPECT_EQ(Device().log == std::vector<std::string>{"Clear 3"}, c.deviceClear) << c.target << " " << c.viewport[2];
    }
}
