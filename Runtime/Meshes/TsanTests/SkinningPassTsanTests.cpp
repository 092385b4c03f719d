// The per-frame skinning pass over many skinned mesh renderers, run with no
// workers and with eight: the jobs must touch only their own records and
// destinations (this binary also runs in the ThreadSanitizer build), and
// both runs must write the same vertices.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Tests/MeshTestDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
constexpr int kBones = 4;
constexpr int kRenderers = 200;

void StartEngine()
{
    // Class registration and engine startup act on the whole process, so a second caller has to
    // return without repeating them.
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallRendererModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    // Startup may already have done this, so the dispatcher is asked first.
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}

// A 10 x 10 grid on four bones with normals, every vertex blending all four,
// and one blend-shape channel moving the first row.
Mesh* MakeMesh()
{
    auto* m = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    constexpr int n = 10;
    std::vector<Vector3f> p, normals;
    std::vector<BoneInfluence> skin;
    // The bound is inclusive: 10 cells per side need 11 x 11 = 121 vertices, stored row by row.
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
        {
            p.emplace_back(float(x), float(y), 0.0f);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            BoneInfluence b;
            // The weights add up to 1 and fall in order, so using only the first one or two
            // influences gives a different result from using all four.
            const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            for (int k = 0; k < 4; ++k)
            {
                // With four bones the four indices are distinct: vertex (1, 0) gets bones 1, 2, 3,
                // 0.
                b.boneIndex[k] = (x + y + k) % kBones;
                b.weight[k] = w[k];
            }
            skin.push_back(b);
        }
    std::vector<int32_t> tris;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const int a = y * (n + 1) + x;
            // Two triangles per cell; the cell at a = 0 gives (0, 11, 1) and (1, 11, 12).
            tris.insert(tris.end(), {a, a + n + 1, a + 1, a + 1, a + n + 1, a + n + 2});
        }
    m->SetVertices(p.data(), uint32_t(p.size()));
    m->SetNormals(normals.data(), uint32_t(normals.size()));
    m->SetTriangles(tris.data(), uint32_t(tris.size()), 0);
    Matrix4x4f poses[kBones];
    // Each bind pose undoes the height at which the test later places that bone: bone 2 stands at
    // y = 5 and its pose moves by -5. What deforms the grid is then the small x offset and the
    // rotation.
    for (int b = 0; b < kBones; ++b)
        poses[b].SetTranslate(Vector3f(0, -2.5f * float(b), 0));
    m->SetBindposes(poses, kBones);
    m->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    BlendShapeData& d = m->GetBlendShapeData();
    MeshBlendShape shape;
    for (int x = 0; x <= n; ++x)
    {
        BlendShapeVertex v;
        v.vertex = Vector3f(0, 0, 1);
        // Indices 0 to 10 are the row y = 0, because vertices were added row by row.
        v.index = uint32_t(x);
        d.vertices.push_back(v);
    }
    shape.vertexCount = uint32_t(d.vertices.size());
    d.shapes.push_back(shape);
    d.fullWeights.push_back(100.0f);
    MeshBlendShapeChannel channel;
    channel.name = "lift";
    channel.frameCount = 1;
    d.channels.push_back(channel);
    return m;
}

// Runs one pass over all renderers and folds their output bytes into a single number. The hash
// depends on order, so vertices written to another renderer's buffer change it as much as wrong
// values do.
uint64_t SkinAndHash(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    uint64_t hash = 1469598103934665603ull;
    for (SkinnedMeshRenderer* r : renderers)
    {
        VBO* vbo = r->GetVertexBuffer();
        // A missing buffer is recorded as a failure and skipped, so the remaining renderers still
        // get hashed.
        EXPECT_NE(vbo, nullptr);
        if (vbo == nullptr)
            continue;
        const UInt8* data = static_cast<BufferedVBO*>(vbo)->GetVertexStreamData(0);
        // Covers stream 0 only, with its size taken from the cached mesh's own layout.
        const size_t bytes = size_t(r->GetCachedMesh()->GetVertexData().GetStream(0).stride) * r->GetCachedMesh()->GetVertexCount();
        for (size_t i = 0; i < bytes; ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}

TEST(SkinningPass, TwoHundredRenderersGiveTheSameVerticesWithNoWorkersAndWithEight)
{
    StartEngine();
    MeshTestDeviceScope device;
    Mesh* mesh = MakeMesh();
    // Instance IDs and not pointers, because an object may already be gone when the cleanup loop
    // reaches it.
    std::vector<int> objects;
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < kRenderers; ++i)
    {
        GameObject& go = CreateGameObject("Skinned", "Transform", nullptr);
        objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(Vector3f(float(i), 0, 0));
        std::vector<PPtr<Transform>> bones;
        for (int b = 0; b < kBones; ++b)
        {
            GameObject& bone = CreateGameObject("Bone", "Transform", nullptr);
            objects.push_back(bone.GetInstanceID());
            Transform* t = bone.QueryTransform();
            t->SetParent(go.QueryTransform());
            t->SetLocalPosition(Vector3f(0.1f * float(b), 2.5f * float(b), 0));
            // The angle depends on the renderer number, so poses differ between renderers and a
            // job that reads another one's bones shows up in the hash.
            t->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(0.01f * float(i), 0, 0.2f * float(b))));
            bones.emplace_back(t);
        }
        auto* r = dynamic_cast<SkinnedMeshRenderer*>(AddComponentFromName(go, "SkinnedMeshRenderer", nullptr));
        ASSERT_NE(r, nullptr);
        r->SetMesh(PPtr<Mesh>(mesh));
        r->SetBones(bones);
        // Spreads the influence counts 1, 2 and 4 over the renderers, so one pass mixes all three.
        r->SetQuality(i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 4);
        r->AwakeFromLoad(0);
        // Half of the renderers get a blend-shape weight, from 0 to 98, below the full weight of
        // 100 stored in the mesh.
        if (i % 2 == 0)
            r->SetBlendShapeWeight(0, float(i % 100));
        r->BecameVisible();
        renderers.push_back(r);
    }
    // If renderers were absent from the list, the hashes could agree without the work being done.
    ASSERT_EQ(SkinnedMeshRenderer::GetSkinnedListSize(), kRenderers);
    // The first pass has to run with no scheduler at all, to give the reference that the threaded
    // runs are compared with.
    DestroyJobScheduler();
    const uint64_t inline0 = SkinAndHash(renderers);
    CreateJobScheduler(8);
    ASSERT_EQ(GetJobScheduler()->GetWorkerCount(), 8);
    const uint64_t workers8 = SkinAndHash(renderers);
    // A second threaded pass over the same poses must not be affected by what the first one left
    // behind.
    const uint64_t again = SkinAndHash(renderers);
    DestroyJobScheduler();
    EXPECT_EQ(inline0, workers8);
    EXPECT_EQ(again, workers8);
    // Backwards, so that bones go before the object they are parented to.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (Object* o = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(o, true);
    // The renderers share this mesh, so it goes after them.
    Object::DestroyImmediate(mesh);
}
} // namespace
