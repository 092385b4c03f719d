/*
 * Checks skinned mesh renderers from blend shape weights and bone counts to the vertices that
 * reach the vertex buffer. SkinnedColumn builds a small mesh, MakeRig gives it posed bones and a
 * visible renderer, UpdateAllSkinnedMeshes skins what is in the skinned list, and Skinned reads
 * the positions back. Reference computes the same positions the slow way for comparison. The order
 * matters: a renderer must have become visible before the pass, or it has no vertex buffer until
 * it is drawn. The last test compares the output with and without job workers byte for byte.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// As many bones as influences per vertex, so with the default count a vertex refers to each bone
// exactly once.
constexpr int kBones = 4;

class SkinnedMeshRendererTest : public MeshTest
{
protected:
    // A column of 2 x (rows + 1) vertices along y with normals; vertex row r
    // is weighted between bones r % 4 and (r + 1) % 4 (and two more with
    // small weights), so every vertex blends four bones.
    Mesh& SkinnedColumn(int rows, bool withSkin = true, int bones = kBones)
    {
        Mesh& m = NewMesh();
        std::vector<Vector3f> p, n;
        for (int r = 0; r <= rows; ++r)
            for (int x = 0; x < 2; ++x)
            {
                p.emplace_back(float(x), float(r), 0.0f);
                n.emplace_back(0.0f, 0.0f, -1.0f);
            }
        std::vector<int32_t> tris;
        for (int r = 0; r < rows; ++r)
        {
            // a and b are the lower row and c and d the upper one. A single row gives the
            // triangles (0, 2, 1) and (1, 2, 3).
            const int a = r * 2, b = a + 1, c = a + 2, d = a + 3;
            tris.insert(tris.end(), {a, c, b, b, c, d});
        }
        m.SetVertices(p.data(), uint32_t(p.size()));
        m.SetNormals(n.data(), uint32_t(n.size()));
        m.SetTriangles(tris.data(), uint32_t(tris.size()), 0);
        if (withSkin)
        {
            std::vector<Matrix4x4f> poses{size_t(bones)};
            // Bone b rests at height b, so its bind pose moves the mesh down by b and puts that
            // row at the bone's origin.
            for (int b = 0; b < bones; ++b)
                poses[size_t(b)].SetTranslate(Vector3f(0, -float(b), 0));
            m.SetBindposes(poses.data(), uint32_t(poses.size()));
            std::vector<BoneInfluence> skin(p.size());
            for (size_t v = 0; v < p.size(); ++v)
            {
                // Two vertices share a row: vertices 2 and 3 are row 1 and use bones 1, 2, 3, 0.
                const int r = int(v / 2);
                BoneInfluence& b = skin[v];
                b.boneIndex[0] = r % bones;
                b.boneIndex[1] = (r + 1) % bones;
                b.boneIndex[2] = (r + 2) % bones;
                b.boneIndex[3] = (r + 3) % bones;
                // The weights sum to 1 and fall from first to last, so the first influence is the
                // strongest one and is what remains at one bone per vertex.
                b.weight[0] = 0.5f;
                b.weight[1] = 0.3f;
                b.weight[2] = 0.15f;
                b.weight[3] = 0.05f;
            }
            EXPECT_TRUE(m.SetBoneWeights(skin.data(), uint32_t(skin.size())));
        }
        return m;
    }

    // Adds channels named "s0".."s<count-1>", each one frame moving vertex 0
    // by (1, 0, 0) at full weight 100.
    static void AddChannels(Mesh& m, int count)
    {
        BlendShapeData& d = m.GetBlendShapeData();
        for (int c = 0; c < count; ++c)
        {
            BlendShapeVertex v;
            v.vertex = Vector3f(1, 0, 0);
            v.index = 0;
            MeshBlendShape s;
            // Taken before the push, so it is the index of the vertex about to be added.
            // frameIndex below works the same way on the shapes.
            s.firstVertex = uint32_t(d.vertices.size());
            s.vertexCount = 1;
            d.vertices.push_back(v);
            MeshBlendShapeChannel ch;
            ch.name = "s" + std::to_string(c);
            ch.frameIndex = int32_t(d.shapes.size());
            ch.frameCount = 1;
            d.shapes.push_back(s);
            // One full weight per shape: the two lists share an index, so they must grow together.
            d.fullWeights.push_back(100.0f);
            d.channels.push_back(ch);
        }
    }

    struct Rig
    {
        SkinnedMeshRenderer* renderer = nullptr;
        // In the order of the mesh's bone indices: bones[b] is the transform that influence index
        // b refers to.
        std::vector<Transform*> bones;
    };

    Rig MakeRig(Mesh& mesh, const Vector3f& at = Vector3f(0, 0, 0), int bones = kBones)
    {
        Rig rig;
        GameObject& go = MakeObject("Skinned");
        go.QueryTransform()->SetPosition(at);
        std::vector<PPtr<Transform>> list;
        for (int b = 0; b < bones; ++b)
        {
            GameObject& bone = MakeObject("Bone");
            Transform* t = bone.QueryTransform();
            // Parented first, so that the position and rotation that follow are relative to the
            // renderer's object.
            t->SetParent(go.QueryTransform());
            // The pose differs from the bind pose in x and in rotation, so skinning has a visible
            // effect. Bone 3 sits at (0.3, 3, 0), turned by 0.6 about z; bone 0 stays at rest.
            t->SetLocalPosition(Vector3f(0.1f * float(b), float(b), 0));
            t->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(0, 0, 0.2f * float(b))));
            rig.bones.push_back(t);
            list.emplace_back(t);
        }
        rig.renderer = &AddTo<SkinnedMeshRenderer>(go, "SkinnedMeshRenderer");
        rig.renderer->SetMesh(PPtr<Mesh>(&mesh));
        rig.renderer->SetBones(list);
        // A fixed count of four, so the results do not depend on the current quality level.
        rig.renderer->SetQuality(4);
        // After SetMesh, because this call sizes the blend shape weights to the mesh's channels.
        rig.renderer->AwakeFromLoad(0);
        // Puts the renderer into the skinned list; UpdateAllSkinnedMeshes would pass over it
        // otherwise.
        rig.renderer->BecameVisible();
        return rig;
    }

    // The skinned positions a reference computation gives in the root's
    // space (the renderer's own transform, unscaled).
    static std::vector<Vector3f> Reference(Mesh& mesh, const Rig& rig)
    {
        Transform& root = rig.renderer->GetRootBoneTransform();
        const Matrix4x4f toRoot = root.GetWorldToLocalMatrixNoScale();
        std::vector<Vector3f> out;
        const std::vector<BoneInfluence>& skin = mesh.GetSkin();
        StrideIterator<Vector3f> p = mesh.GetVertexData().MakeStrideIteratorVector3f(kChannelVertex);
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        {
            Vector3f sum(0, 0, 0);
            for (int k = 0; k < 4; ++k)
            {
                const int b = skin[v].boneIndex[k];
                // Read from right to left: mesh space to bone space by the bind pose, to world by
                // the bone, then into the root's space. The four transformed points are blended by
                // weight. Needs a mesh with skin, since both the influences and the bind poses are
                // indexed without a check.
                const Matrix4x4f m = toRoot * rig.bones[size_t(b)]->GetLocalToWorldMatrix() * mesh.GetBindposes()[size_t(b)];
                sum = sum + m.MultiplyPoint3(p[v]) * skin[v].weight[k];
            }
            out.push_back(sum);
        }
        return out;
    }

    static std::vector<Vector3f> Skinned(const SkinnedMeshRenderer& r)
    {
        std::vector<Vector3f> out;
        VBO* vbo = r.GetVertexBuffer();
        // An empty result means not skinned yet, so callers compare the size before they compare
        // vertices.
        if (vbo == nullptr)
            return out;
        // The cast relies on the test device handing out BufferedVBO objects, whose stream memory
        // can be read back.
        const UInt8* data = static_cast<BufferedVBO*>(vbo)->GetVertexStreamData(0);
        const int stride = r.GetCachedMesh()->GetVertexData().GetStream(0).stride;
        const uint32_t n = r.GetCachedMesh()->GetVertexCount();
        for (uint32_t v = 0; v < n; ++v)
        {
            Vector3f p;
            // The position is the first thing in each vertex of stream 0; the stride steps over
            // whatever follows it.
            std::memcpy(&p, data + size_t(v) * size_t(stride), sizeof(p));
            out.push_back(p);
        }
        return out;
    }
};

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelsAndRefuseOtherIndices)
{
    Mesh& three = SkinnedColumn(2, false);
    AddChannels(three, 3);
    Mesh& eight = SkinnedColumn(2, false);
    AddChannels(eight, 8);
    Rig a = MakeRig(three), b = MakeRig(eight);
    a.renderer->SetBlendShapeWeight(1, 20);
    struct Case
    {
        Rig* rig;
        int index;
        float value;
        bool refused;
    };
    // An index equal to the channel count is the first one refused: 3 for the mesh with three
    // channels, while 5 is fine for the one with eight.
    const Case cases[] = {
        {&a, 5, 50, true},  // past 3 channels
        {&a, -1, 50, true}, // negative
        {&a, 3, 50, true},
        {&b, 5, 50, false},
        {&b, -8, 1, true},
    };
    for (const Case& c : cases)
    {
        // A copy taken before the call, used both for the size in the message and to prove that a
        // refused call changes no weight.
        const std::vector<float> before = c.rig->renderer->GetBlendShapeWeights();
        LogCapture log;
        c.rig->renderer->SetBlendShapeWeight(c.index, c.value);
        if (c.refused)
        {
            EXPECT_TRUE(log.Contains("Array index (" + std::to_string(c.index) + ") is out of bounds (size=" +
                                     std::to_string(before.size()) + ")"))
                << c.index;
            EXPECT_EQ(c.rig->renderer->GetBlendShapeWeights(), before) << c.index;
        }
        else
            EXPECT_TRUE(log.Messages().empty()) << c.index;
    }
    // AwakeFromLoad sized the list to the channels; entry 5 of 8 is set.
    EXPECT_EQ(b.renderer->GetBlendShapeWeights(), (std::vector<float>{0, 0, 0, 0, 0, 50, 0, 0}));
    EXPECT_EQ(a.renderer->GetBlendShapeWeight(1), 20.0f);
    // Reading outside the list gives 0, below it as well as past its end.
    EXPECT_EQ(a.renderer->GetBlendShapeWeight(-1), 0.0f);
    EXPECT_EQ(a.renderer->GetBlendShapeWeight(3), 0.0f);
    EXPECT_EQ(b.renderer->GetBlendShapeWeight(100), 0.0f);
}

TEST_F(SkinnedMeshRendererTest, BonesPerVertexFollowTheQuality)
{
    Mesh& m = SkinnedColumn(1);
    Rig rig = MakeRig(m);
    QualitySettings* q = GetQualitySettingsPtr();
    struct Case
    {
        int quality;
        int levelWeights;
        int expected;
    };
    // 3 (only from a file) and other counts take four bones; 0 takes the
    // quality level's count.
    const Case cases[] = {{1, 4, 1}, {2, 4, 2}, {4, 1, 4}, {3, 1, 4}, {7, 1, 4}, {-2, 2, 2}, {0, 2, 2}, {0, 1, 1}};
    for (const Case& c : cases)
    {
        rig.renderer->SetQuality(c.quality);
        int saved = 0;
        // Null when there are no quality settings or no levels. Only the counts above zero are
        // checked then, as the others need a level.
        QualitySetting* level = q != nullptr && !q->GetLevels().empty() ? &q->GetLevels()[size_t(q->GetCurrentIndex())] : nullptr;
        if (level != nullptr)
        {
            // The level is shared by the whole process, so its count is saved here and put back
            // after the check.
            saved = level->blendWeights;
            level->blendWeights = c.levelWeights;
        }
        if (level != nullptr || c.quality > 0)
        {
            // EXPECT and not ASSERT: a failed ASSERT would leave the function before the level is
            // restored.
            EXPECT_EQ(rig.renderer->GetBonesPerVertex(), c.expected) << c.quality;
        }
        if (level != nullptr)
            level->blendWeights = saved;
    }
}

TEST_F(SkinnedMeshRendererTest, CpuSkinningMatchesTheReferenceForEachQuality)
{
    Mesh& m = SkinnedColumn(6);
    // Placed away from the origin, so a result left in world space would not match.
    Rig rig = MakeRig(m, Vector3f(3, 1, 2));
    ASSERT_TRUE(rig.renderer->IsInSkinnedList());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    // Both lists are in the root's space, so they can be compared directly.
    const std::vector<Vector3f> expected = Reference(m, rig), actual = Skinned(*rig.renderer);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t v = 0; v < actual.size(); ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[v][c], expected[v][c], 1e-4f) << v;
    // One bone moves every vertex with its first bone only.
    rig.renderer->SetQuality(1);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    const std::vector<Vector3f> one = Skinned(*rig.renderer);
    const Matrix4x4f toRoot = rig.renderer->GetRootBoneTransform().GetWorldToLocalMatrixNoScale();
    StrideIterator<Vector3f> p = m.GetVertexData().MakeStrideIteratorVector3f(kChannelVertex);
    for (size_t v = 0; v < one.size(); ++v)
    {
        const int b = m.GetSkin()[v].boneIndex[0];
        // No weight appears here: with one bone the first influence counts fully, although its
        // stored weight is 0.5.
        const Vector3f e = (toRoot * rig.bones[size_t(b)]->GetLocalToWorldMatrix() * m.GetBindposes()[size_t(b)]).MultiplyPoint3(p[v]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(one[v][c], e[c], 1e-4f) << v;
    }
}

TEST_F(SkinnedMeshRendererTest, BlendShapeFramesAddByWeight)
{
    // Channel 0: frames at 50 (+x) and 100 (+y) on vertex 0; channel 1: one
    // frame at 100 (+z).
    Mesh& m = SkinnedColumn(1, false);
    BlendShapeData& d = m.GetBlendShapeData();
    const Vector3f deltas[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int s = 0; s < 3; ++s)
    {
        BlendShapeVertex v;
        v.vertex = deltas[s];
        d.vertices.push_back(v);
        MeshBlendShape shape;
        shape.firstVertex = uint32_t(s);
        shape.vertexCount = 1;
        d.shapes.push_back(shape);
    }
    // One full weight per shape. Channel two owns shapes 0 and 1 through frameIndex 0 and
    // frameCount 2, and channel one owns shape 2.
    d.fullWeights = {50.0f, 100.0f, 100.0f};
    MeshBlendShapeChannel two, one;
    two.name = "two";
    two.frameIndex = 0;
    two.frameCount = 2;
    one.name = "one";
    one.frameIndex = 2;
    one.frameCount = 1;
    d.channels.push_back(two);
    d.channels.push_back(one);
    // The root stays at the origin and the mesh has no skin, so the output is the mesh position
    // plus the blend shape offset.
    Rig rig = MakeRig(m);
    struct Case
    {
        float two, one;
        Vector3f expected; // added to vertex 0
    };
    // Between two frames the weight is interpolated: 75 lies (75 - 50) / (100 - 50) = 0.5 of the
    // way, giving half of each. Below the first frame it is scaled from zero: 25 / 50 = 0.5 of
    // that frame alone.
    const Case cases[] = {
        {75, 0, Vector3f(0.5f, 0.5f, 0)},   // half of each frame
        {25, 0, Vector3f(0.5f, 0, 0)},      // half the first frame
        {120, 0, Vector3f(0, 1, 0)},        // the second frame fully
        {50, 0, Vector3f(1, 0, 0)},         // equal to the first frame's weight
        {100, 0, Vector3f(0, 1, 0)},
        {0, 50, Vector3f(0, 0, 0.5f)},      // one frame, half
        {0, 150, Vector3f(0, 0, 1)},        // clamped at the frame
        {-30, 0, Vector3f(0, 0, 0)},        // negative adds nothing
        {0.0001f, 0, Vector3f(0, 0, 0)},    // at the threshold
        {0, 0, Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        rig.renderer->SetBlendShapeWeight(0, c.two);
        rig.renderer->SetBlendShapeWeight(1, c.one);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        const std::vector<Vector3f> out = Skinned(*rig.renderer);
        // One row gives 2 x (1 + 1) = 4 vertices; the checks below index into them.
        ASSERT_EQ(out.size(), 4u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[0][k], c.expected[k], 1e-5f) << c.two << " " << c.one;
        // No shape touches vertex 3, so it must keep its mesh position (1, 1, 0).
        EXPECT_EQ(out[3], Vector3f(1, 1, 0));
    }
}

TEST_F(SkinnedMeshRendererTest, TrailingNearZeroWeightsAreNotCarriedIntoTheRecord)
{
    Mesh& m = SkinnedColumn(1);
    AddChannels(m, 4);
    Rig rig = MakeRig(m);
    struct Case
    {
        std::vector<float> weights;
        int active;
    };
    // The count runs up to the last weight above the threshold, and zeros before it stay, because
    // a weight's place in the list is its channel. {0, 30, 0, 0} gives 2 and {5, 0, 0, 0.001}
    // gives 4, while 0.0001 and negative weights count as nothing.
    const Case cases[] = {{{0, 30, 0, 0}, 2}, {{0, 0, 0, 0.0001f}, 0}, {{5, 0, 0, 0.001f}, 4}, {{-3, 0, 0, 0}, 0}};
    for (const Case& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            rig.renderer->SetBlendShapeWeight(i, c.weights[size_t(i)]);
        SkinMeshInfo info;
        ASSERT_TRUE(rig.renderer->PrepareSkinMeshInfo(0, 0, info));
        EXPECT_EQ(info.blendShapeCount, c.active);
        EXPECT_EQ(info.boneCount, kBones);
        // Each successful PrepareSkinMeshInfo is paired with a Release before the next case fills
        // a new record.
        info.Release();
    }
}

TEST_F(SkinnedMeshRendererTest, InfluencesPastOrBeforeTheBonesAreRefused)
{
    // The valid indices are 0 to 3, so these are the nearest bad values on either side.
    for (int badIndex : {4, -1})
    {
        Mesh& m = SkinnedColumn(1);
        std::vector<BoneInfluence> skin = m.GetSkin();
        skin[1].boneIndex[2] = badIndex;
        // The mesh accepts the bad index, as it does not know how many bones a renderer will have.
        // The mismatch is reported only when the mesh is skinned.
        ASSERT_TRUE(m.SetBoneWeights(skin.data(), uint32_t(skin.size())));
        Rig rig = MakeRig(m);
        LogCapture log;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        EXPECT_TRUE(log.Contains("Bone influences do not match bones.")) << badIndex;
    }
}

// A renderer without bones binds to an animator's skeleton through the
// mesh's bone-name hashes: one per bind pose, or the mesh is refused with
// the bind-pose message (and, without bones to fall back on, not skinned).
TEST_F(SkinnedMeshRendererTest, WithoutBonesTheMeshNeedsOneBoneNamePerBindPose)
{
    Mesh& m = SkinnedColumn(1);
    // Three names for four bind poses: the count alone is what makes the mesh refused.
    const uint32_t hashes[kBones - 1] = {};
    m.SetBoneNameHashes(hashes, kBones - 1);
    // No bones, so the renderer has to go through the bone names.
    Rig rig = MakeRig(m, Vector3f(0, 0, 0), 0);
    ASSERT_TRUE(rig.renderer->GetBones().empty());
    LogCapture log;
    Matrix4x4f matrices[kBones];
    EXPECT_FALSE(rig.renderer->GetBoneMatrices(matrices, kBones));
    EXPECT_TRUE(log.Contains("Bones do not match bindpose."));
    EXPECT_EQ(rig.renderer->GetBoundAnimator(), nullptr);
    SkinMeshInfo info;
    EXPECT_FALSE(rig.renderer->PrepareSkinMeshInfo(0, 0, info));
}

TEST_F(SkinnedMeshRendererTest, OnlyVisibleEnabledActiveRenderersAreSkinned)
{
    Mesh& m = SkinnedColumn(2);
    Rig rig = MakeRig(m);
    EXPECT_TRUE(rig.renderer->IsInSkinnedList());
    rig.renderer->BecameInvisible();
    // Visibility changes the list at once, without a pass or an UpdateRenderer call.
    EXPECT_FALSE(rig.renderer->IsInSkinnedList());
    rig.renderer->BecameVisible();
    EXPECT_TRUE(rig.renderer->NeedsSkinning());
    rig.renderer->SetEnabled(false);
    // The enabled state is checked after UpdateRenderer, the per-renderer step of the queue pass.
    rig.renderer->UpdateRenderer();
    EXPECT_FALSE(rig.renderer->IsInSkinnedList());
    rig.renderer->SetEnabled(true);
    rig.renderer->UpdateRenderer();
    EXPECT_TRUE(rig.renderer->IsInSkinnedList());
    rig.renderer->GetGameObject().Deactivate(0);
    EXPECT_FALSE(rig.renderer->IsInSkinnedList());
}

TEST_F(SkinnedMeshRendererTest, BoundsComeFromTheBonesOrTheStoredBox)
{
    Mesh& m = SkinnedColumn(3);
    Rig rig = MakeRig(m, Vector3f(10, 0, 0));
    // Without a root bone the renderer's own transform is the root.
    EXPECT_EQ(&rig.renderer->GetRootBoneTransform(), rig.renderer->GetGameObject().QueryTransform());
    // A copy, since the box is changed further down and the vertices must be compared with this
    // first one.
    const AABB world = rig.renderer->GetWorldAABB();
    // The stored box was computed from the bones (dirty at the start) and
    // contains every skinned vertex.
    EXPECT_FALSE(rig.renderer->IsAABBDirty());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    for (const Vector3f& p : Skinned(*rig.renderer))
    {
        // The skinned positions are in the root's space, and this root is only moved, not turned,
        // so adding its position gives world space.
        const Vector3f w = p + Vector3f(10, 0, 0);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_LE(w[c], world.GetMax()[c] + 1e-4f);
            EXPECT_GE(w[c], world.GetMin()[c] - 1e-4f);
        }
    }
    // A box set from code is used as it is, moved by the root.
    rig.renderer->SetLocalAABB(AABB(Vector3f(0, 1, 0), Vector3f(2, 2, 2)));
    const AABB stored = rig.renderer->GetWorldAABB();
    // The centre (0, 1, 0) moved by the root's (10, 0, 0).
    EXPECT_EQ(stored.m_Center, Vector3f(10, 1, 0));
    EXPECT_EQ(rig.renderer->GetLocalAABBForScripts().m_Extent, Vector3f(2, 2, 2));
    // Updated off screen, the box follows a moved bone.
    rig.renderer->SetUpdateWhenOffscreen(true);
    rig.bones[3]->SetLocalPosition(Vector3f(0, 50, 0));
    rig.renderer->UpdateRenderer();
    // The top vertices get only half their weight from bone 3, so they stay below y = 30. A box
    // reaching 45 shows that the bounds follow the bones themselves and not the blended vertices.
    EXPECT_GT(rig.renderer->GetWorldAABB().GetMax().y, 45.0f);
}

TEST_F(SkinnedMeshRendererTest, BecomingVisibleAfterThePassSkinsWhenDrawn)
{
    Mesh& m = SkinnedColumn(2);
    Rig rig = MakeRig(m, Vector3f(1, 2, 3));
    rig.renderer->BecameInvisible();
    // The renderer is not in the list now, so the pass makes no vertex buffer for it.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_EQ(rig.renderer->GetVertexBuffer(), nullptr);
    rig.renderer->BecameVisible();
    ASSERT_TRUE(rig.renderer->NeedsSkinning());
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Cleared so that the draws counted below come from this Render call alone.
    Device().log.clear();
    rig.renderer->Render(0, channels);
    EXPECT_FALSE(rig.renderer->NeedsSkinning());
    ASSERT_NE(rig.renderer->GetVertexBuffer(), nullptr);
    // Skinning at draw time must give the same positions as the pass would have.
    const std::vector<Vector3f> expected = Reference(m, rig), actual = Skinned(*rig.renderer);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t v = 0; v < actual.size(); ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[v][c], expected[v][c], 1e-4f) << v;
    int draws = 0;
    // rfind with position 0 matches only at the start, so this counts the lines that begin with
    // DrawVBO.
    for (const std::string& line : Device().log)
        draws += line.rfind("DrawVBO", 0) == 0;
    EXPECT_EQ(draws, 1);
    // A mesh with neither skin nor blend shapes draws nothing, with an error.
    Mesh& plain = SkinnedColumn(1, false);
    // Swaps the mesh on a renderer that has already been drawn, so the check has to look at the
    // current mesh.
    rig.renderer->SetMesh(PPtr<Mesh>(&plain));
    LogCapture log;
    rig.renderer->Render(0, channels);
    EXPECT_TRUE(log.Contains("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
}

TEST_F(SkinnedMeshRendererTest, TheClothPassSkinsIntoTheRenderersOwnBufferForItsCloth)
{
    Mesh& m = SkinnedColumn(3);
    Rig rig = MakeRig(m, Vector3f(5, 1, 0));
    // Shares the mesh but has no cloth, so each pass must pick exactly one of the two renderers.
    Rig plain = MakeRig(m, Vector3f(-5, 0, 0));
    rig.renderer->SetAttachedCloth(rig.renderer); // any object stands for the cloth
    std::vector<SkinnedMeshRenderer*> skinned;
    // With true only renderers with a cloth are skinned, and the list returns them for the upload
    // later on.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &skinned);
    ASSERT_EQ(skinned, (std::vector<SkinnedMeshRenderer*>{rig.renderer}));
    const std::vector<uint8_t>& own = rig.renderer->GetOwnBuffer();
    const int stride = m.GetVertexData().GetStream(0).stride;
    // The buffer holds whole vertices in the layout of stream 0, not just positions.
    ASSERT_EQ(own.size(), size_t(stride) * m.GetVertexCount());
    // The cloth pass leaves the root's rotation in: only its position is
    // taken off.
    StrideIterator<Vector3f> p = m.GetVertexData().MakeStrideIteratorVector3f(kChannelVertex);
    for (uint32_t v = 0; v < m.GetVertexCount(); ++v)
    {
        Vector3f expected(0, 0, 0);
        for (int k = 0; k < 4; ++k)
        {
            const int b = m.GetSkin()[v].boneIndex[k];
            // Stays in world space, unlike Reference, which multiplies by the root's inverse
            // matrix.
            expected += (rig.bones[size_t(b)]->GetLocalToWorldMatrix() * m.GetBindposes()[size_t(b)]).MultiplyPoint3(p[v]) * m.GetSkin()[v].weight[k];
        }
        expected -= Vector3f(5, 1, 0);
        Vector3f actual;
        std::memcpy(&actual, own.data() + size_t(v) * size_t(stride), sizeof(actual));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[c], expected[c], 1e-4f) << v;
    }
    // The normal pass leaves it to the cloth and skins the other one.
    std::vector<SkinnedMeshRenderer*> normal;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &normal);
    EXPECT_EQ(normal, (std::vector<SkinnedMeshRenderer*>{plain.renderer}));
    // After the cloth has worked on it, the buffer goes to the device.
    SkinnedMeshRenderer::UploadClothVertices(skinned);
    const std::vector<Vector3f> uploaded = Skinned(*rig.renderer);
    Vector3f first;
    std::memcpy(&first, own.data(), sizeof(first));
    // Compared exactly, since the upload copies the vertices and computes nothing.
    EXPECT_EQ(uploaded[0], first);
    // The renderer stands in for its own cloth, so the link is dropped before the fixture destroys
    // it.
    rig.renderer->SetAttachedCloth(nullptr);
}

// Skins many renderers through the device's queue and hashes every vertex.
uint64_t SkinManyAndHash(std::vector<SkinnedMeshRenderer*>& renderers)
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    // Each byte is mixed in by xor and then a multiplication that wraps at 64 bits, so the result
    // depends on the order of the bytes and of the renderers. Equal hashes stand for equal
    // buffers, with no tolerance for rounding.
    uint64_t hash = 1469598103934665603ull;
    for (SkinnedMeshRenderer* r : renderers)
    {
        VBO* vbo = r->GetVertexBuffer();
        EXPECT_NE(vbo, nullptr);
        // A missing buffer has already failed the test; skipping it lets the other renderers still
        // be hashed.
        if (vbo == nullptr)
            continue;
        const UInt8* data = static_cast<BufferedVBO*>(vbo)->GetVertexStreamData(0);
        // The whole of stream 0 and not only the positions.
        const size_t bytes = size_t(r->GetCachedMesh()->GetVertexData().GetStream(0).stride) * r->GetCachedMesh()->GetVertexCount();
        for (size_t i = 0; i < bytes; ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}

TEST_F(SkinnedMeshRendererTest, TwoHundredRenderersSkinTheSameWithAndWithoutWorkers)
{
    Mesh& m = SkinnedColumn(20);
    AddChannels(m, 2);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 200; ++i)
    {
        Rig rig = MakeRig(m, Vector3f(float(i), 0, 0));
        // Each renderer gets its own pose, so jobs that mixed up their inputs or outputs would
        // change the hash. Number 5 turns bone 5 % 4 = 1 by 0.05 about x.
        rig.bones[size_t(i % kBones)]->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(0.01f * float(i), 0, 0.3f)));
        // Every third renderer also gets a blend shape weight, so skinning with and without shapes
        // runs in the same pass. Number 150 gets 50.
        if (i % 3 == 0)
            rig.renderer->SetBlendShapeWeight(1, float(i % 100));
        renderers.push_back(rig.renderer);
    }
    // Exactly these 200: none missing, and none left in the list by an earlier test.
    ASSERT_EQ(SkinnedMeshRenderer::GetSkinnedListSize(), 200);
    // No scheduler may exist for the first hash, so that it is the result without workers. The
    // eight workers are then compared against it.
    DestroyJobScheduler();
    const uint64_t inline0 = SkinManyAndHash(renderers);
    CreateJobScheduler(8);
    const uint64_t workers8 = SkinManyAndHash(renderers);
    // Removed again before the last pass, which therefore also runs without workers.
    DestroyJobScheduler();
    EXPECT_EQ(inline0, workers8);
    // Another frame changes nothing.
    EXPECT_EQ(SkinManyAndHash(renderers), inline0);
}
} // namespace
