#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataBuilder/ClothSceneBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/TestMain/LogCapture.h"

using Tevlo::InteractiveCloth;

namespace
{
constexpr const char* kSceneFile = "level0";

uint64_t HashPositions(const std::vector<Vector3f>& positions, uint32_t count)
{
    uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(positions.data());
    for (size_t i = 0; i < size_t(count) * sizeof(Vector3f); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// The cloth scene written by the data builder, read back through a
// persistent manager and awoken as a level load does.
class ClothSceneTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        const char* root = std::getenv("TEVLO_TEST_TMP");
        folder = std::string(root != nullptr ? root : "/tmp") + "/cloth-scene-" + std::to_string(::getpid());
        DeleteFileOrDirectory(folder);
        CreateDirectoryRecursive(folder);
        SetBaseDirectoryForRelativePaths(folder);
        persistent = CreatePersistentManager();
    }

    void TearDown() override
    {
        for (int id : loaded)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
                DestroyGameObjectHierarchy(*go);
        for (int id : loaded)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        loaded.clear();
        DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(folder);
        PhysicsTest::TearDown();
    }

    InteractiveCloth* BuildAndLoad()
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            if (!AddClothScene(builder, kSceneFile, nullptr))
                return nullptr;
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(0, &ids, false);
            for (int id : ids)
            {
                std::string file;
                int32_t local = 0;
                if (builder.GetLocation(id, file, local))
                    locals.push_back(local);
            }
            if (!builder.WriteFolder(folder))
                return nullptr;
        }
        std::sort(locals.begin(), locals.end());
        std::vector<GameObject*> roots;
        for (int32_t local : locals)
        {
            const int id = persistent->GetInstanceIDFromPathAndFileID(kSceneFile, local);
            Object* object = InstanceIDToObject(id);
            if (object == nullptr)
                return nullptr;
            loaded.push_back(id);
            auto* go = dynamic_cast<GameObject*>(object);
            if (go != nullptr || dynamic_cast<Component*>(object) != nullptr)
                persistent->MakeObjectUnpersistent(id, 0);
            if (go != nullptr && go->QueryTransform()->GetParent() == nullptr)
                roots.push_back(go);
        }
        for (GameObject* go : roots)
            go->ActivateHierarchy(0);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(InteractiveCloth::kClassID, &ids, false);
        for (int id : ids)
            if (std::find(loaded.begin(), loaded.end(), id) != loaded.end())
                return dynamic_cast<InteractiveCloth*>(Object::FindObjectByInstanceID(id));
        return nullptr;
    }

    // Fixed steps as the player loop runs them: the cloths' own fixed update
    // (accelerations), then the physics step that moves them.
    void StepCloth(InteractiveCloth& cloth, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            cloth.FixedUpdate();
            manager->FixedUpdateWith(0.02f);
        }
    }

    std::string folder;
    PersistentManager* persistent = nullptr;
    std::vector<int> loaded;
};

TEST_F(ClothSceneTest, PinnedSquareSettlesAboveTheBallWithoutNaNAndRepeatsByHash)
{
    uint64_t hashes[2] = {};
    for (int run = 0; run < 2; ++run)
    {
        Tevlo::ResetClothRandomGenerator();
        InteractiveCloth* cloth = BuildAndLoad();
        ASSERT_NE(cloth, nullptr);
        ASSERT_NE(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(cloth->GetVertexCount(), 81u);
        // The mesh came into world space at creation.
        EXPECT_FLOAT_EQ(cloth->GetKitPositions()[0].y, 3.0f);
        StepCloth(*cloth, 300);
        const std::vector<Vector3f>& p = cloth->GetKitPositions();
        const uint32_t n = cloth->GetVertexCount();
        const Vector3f ball(0, 1, 0);
        float lowest = 1e9f;
        for (uint32_t i = 0; i < n; ++i)
        {
            ASSERT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z)) << i;
            // Nothing inside the ball (radius 1, thickness 0.05).
            EXPECT_GE(Magnitude(p[i] - ball), 1.0f + 0.05f - 1e-3f) << i;
            lowest = std::min(lowest, p[i].y);
        }
        // The two pinned corners stayed; the rest fell and draped.
        EXPECT_FLOAT_EQ(p[0].x, -2.0f);
        EXPECT_FLOAT_EQ(p[0].y, 3.0f);
        EXPECT_FLOAT_EQ(p[8].x, 2.0f);
        EXPECT_FLOAT_EQ(p[8].y, 3.0f);
        EXPECT_LT(p[40].y, 3.0f);
        EXPECT_GE(p[40].y, 2.0f + 0.05f - 1e-3f) << "the centre rests on top of the ball";
        EXPECT_LT(lowest, 2.5f);
        // Settled: one more step moves nothing by more than a millimetre.
        const std::vector<Vector3f> before(p.begin(), p.begin() + n);
        StepCloth(*cloth, 1);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_LT(Magnitude(p[i] - before[i]), 1e-3f) << i;
        hashes[run] = HashPositions(p, n);
        TearDown();
        SetUp();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(ClothSceneTest, RendererDrawsFromTheClothOutputAndPausesItWhileUnseen)
{
    InteractiveCloth* cloth = BuildAndLoad();
    ASSERT_NE(cloth, nullptr);
    auto* renderer = static_cast<ClothRenderer*>(cloth->GetGameObject().QueryComponent(ClothRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    StepCloth(*cloth, 10);
    EXPECT_NE(cloth->GetKitVertexCount(), 0u);
    renderer->UpdateTransformInfo();
    EXPECT_EQ(cloth->GetKitVertexCount(), 0u) << "the renderer consumed the output";
    const AABB& bounds = renderer->GetClothBounds();
    MinMaxAABB box;
    for (uint32_t i = 0; i < cloth->GetVertexCount(); ++i)
        box.Encapsulate(cloth->GetKitPositions()[i]);
    const AABB expected = box.ToAABB();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_FLOAT_EQ(bounds.m_Center[axis], expected.m_Center[axis]) << axis;
        EXPECT_FLOAT_EQ(bounds.m_Extent[axis], expected.m_Extent[axis]) << axis;
    }
    EXPECT_NEAR(bounds.m_Extent.x, 2.0f, 0.01f);
    EXPECT_FLOAT_EQ(renderer->GetWorldAABB().m_Center.y, expected.m_Center.y);
    // No duplicate positions: drawn straight from the simulated vertices.
    EXPECT_TRUE(cloth->GetRemap().empty());
    EXPECT_EQ(&cloth->GetDrawPositions(), &cloth->GetKitPositions());
    EXPECT_EQ(cloth->GetRenderIndexCount(), 8u * 8u * 6u);

    renderer->RendererBecameInvisible();
    EXPECT_TRUE(renderer->IsRendererPaused());
    EXPECT_EQ(cloth->GetPauseCount(), 1);
    EXPECT_TRUE(cloth->GetKitCloth()->IsSleeping());
    const std::vector<Vector3f> frozen(cloth->GetKitPositions().begin(), cloth->GetKitPositions().begin() + 81);
    StepCloth(*cloth, 5);
    for (size_t i = 0; i < frozen.size(); ++i)
        EXPECT_EQ(std::memcmp(&frozen[i], &cloth->GetKitPositions()[i], sizeof(Vector3f)), 0) << i;
    renderer->RendererBecameVisible();
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    StepCloth(*cloth, 5);
    EXPECT_NE(std::memcmp(&frozen[40], &cloth->GetKitPositions()[40], sizeof(Vector3f)), 0);

    // Disabling pauses too; enabling resumes.
    cloth->SetEnabled(false);
    EXPECT_TRUE(cloth->GetKitCloth()->IsSleeping());
    cloth->SetEnabled(true);
    EXPECT_FALSE(cloth->GetKitCloth()->IsSleeping());
}

TEST_F(ClothSceneTest, AttachedVerticesFollowTheirColliderAndGoFreeWithoutIt)
{
    InteractiveCloth* cloth = BuildAndLoad();
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->GetInstance()->pins.size(), 2u) << "one corner in each pin's box";
    Transform* pinA = nullptr;
    Collider* pinB = nullptr;
    for (int id : loaded)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
        {
            if (std::string(go->GetName()) == "Pin A")
                pinA = go->QueryTransform();
            if (std::string(go->GetName()) == "Pin B")
                pinB = static_cast<Collider*>(go->QueryComponent(BoxCollider::kClassID));
        }
    ASSERT_NE(pinA, nullptr);
    ASSERT_NE(pinB, nullptr);
    pinA->SetPosition(Vector3f(-1, 3.5f, -2));
    StepCloth(*cloth, 3);
    const std::vector<Vector3f>& p = cloth->GetKitPositions();
    EXPECT_NEAR(p[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(p[0].y, 3.5f, 1e-5f);
    // Without its collider the other corner falls.
    DestroyObjectChecked(pinB, false);
    StepCloth(*cloth, 10);
    EXPECT_LT(p[8].y, 3.0f);
}

// The scene's Pin B holds its corner through a tearable attachment: yanked
// away, it lets the corner go, while Pin A's fixed one keeps its corner.
TEST_F(ClothSceneTest, YankingTheTearablePinLetsItsCornerGo)
{
    InteractiveCloth* cloth = BuildAndLoad();
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->GetAttachedColliders().size(), 2u);
    EXPECT_FALSE(cloth->GetAttachedColliders()[0].m_Tearable);
    EXPECT_TRUE(cloth->GetAttachedColliders()[1].m_Tearable);
    Transform* pinB = nullptr;
    for (int id : loaded)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            if (std::string(go->GetName()) == "Pin B")
                pinB = go->QueryTransform();
    ASSERT_NE(pinB, nullptr);
    StepCloth(*cloth, 5);
    ASSERT_EQ(cloth->GetInstance()->pins.size(), 2u) << "settling tears nothing";
    const Vector3f pinACorner = cloth->GetKitPositions()[0];
    pinB->SetPosition(Vector3f(6, 3, -2));
    StepCloth(*cloth, 10);
    ASSERT_EQ(cloth->GetInstance()->pins.size(), 1u);
    KitCloth& kit = *cloth->GetKitCloth();
    EXPECT_FALSE(kit.IsAttached(8));
    EXPECT_TRUE(kit.IsAttached(0));
    EXPECT_GT(Magnitude(cloth->GetKitPositions()[8] - Vector3f(6, 3, -2)), 1.0f);
    EXPECT_LT(Magnitude(cloth->GetKitPositions()[0] - pinACorner), 1e-5f);
    for (const Vector3f& p : kit.GetPositions())
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(ClothSceneTest, SettersClampWithTheirMessagesAndTearabilityRebuilds)
{
    InteractiveCloth* cloth = BuildAndLoad();
    ASSERT_NE(cloth, nullptr);
    struct Case
    {
        void (InteractiveCloth::*set)(float);
        float (InteractiveCloth::*get)() const;
        float value, stored;
        const char* message;
    };
    const Case cases[] = {
        {&InteractiveCloth::SetStretchingStiffness, &InteractiveCloth::GetStretchingStiffness, 0.0f, 0.0f, "value must be greater than 0"},
        {&InteractiveCloth::SetStretchingStiffness, &InteractiveCloth::GetStretchingStiffness, 1.5f, 1.0f, "value must be smaller than or equal to 1"},
        {&InteractiveCloth::SetThickness, &InteractiveCloth::GetThickness, -1.0f, 0.0f, "value must be greater than 0"},
        {&InteractiveCloth::SetBendingStiffness, &InteractiveCloth::GetBendingStiffness, -0.5f, 0.0f, "value must be greater than or equal to 0"},
        {&InteractiveCloth::SetDamping, &InteractiveCloth::GetDamping, 2.0f, 1.0f, "value must be smaller than or equal to 1"},
        {&InteractiveCloth::SetFriction, &InteractiveCloth::GetFriction, -1.0f, 0.0f, "value must be greater than or equal to 0"},
        {&InteractiveCloth::SetPressure, &InteractiveCloth::GetPressure, -1.0f, 0.0f, "value must be greater than or equal to 0"},
        {&InteractiveCloth::SetAttachmentResponse, &InteractiveCloth::GetAttachmentResponse, 3.0f, 1.0f, "value must be smaller than or equal to 1"},
        {&InteractiveCloth::SetStretchingStiffness, &InteractiveCloth::GetStretchingStiffness, 0.8f, 0.8f, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        (cloth->*c.set)(c.value);
        EXPECT_EQ((cloth->*c.get)(), c.stored) << c.value;
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        else
            EXPECT_EQ(log.Count(), 0u);
    }
    // A bending stiffness of 0 turns the solver's bending off.
    cloth->SetBendingStiffness(0.0f);
    EXPECT_EQ(cloth->GetInstance()->flags & Tevlo::kClothBending, 0u);
    EXPECT_EQ(cloth->GetKitCloth()->GetSettings().bendingStiffness, 0.0f);

    const KitCloth* before = cloth->GetKitCloth();
    cloth->SetTearFactor(0.5f);
    EXPECT_NE(cloth->GetInstance()->flags & Tevlo::kClothTearable, 0u) << "rebuilt tearable";
    EXPECT_EQ(cloth->GetParentIndices().size(), 162u) << "room for twice the vertices";
    before = cloth->GetKitCloth();
    cloth->SetTearFactor(0.7f);
    EXPECT_EQ(cloth->GetKitCloth(), before) << "no rebuild";
    EXPECT_FLOAT_EQ(cloth->GetInstance()->tearFactor, 1.7f);
    const float density = cloth->GetDensity();
    cloth->SetDensity(density);
    EXPECT_EQ(cloth->GetKitCloth(), before);
}

// Meshes made in code, on a cloth of a plain game object.
class ClothMeshTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        PhysicsTest::TearDown();
        for (int id : meshes)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        meshes.clear();
    }

    // A grid of cells x cells quads; `uvSeam` gives the mesh a second copy of
    // the first row's vertices with other texture coordinates.
    Mesh& Grid(int cells, bool normals, bool uvSeam = false)
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        meshes.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> p, n;
        std::vector<Vector2f> uv;
        std::vector<int32_t> tris;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
            {
                p.emplace_back(float(x), 0.0f, float(z));
                n.emplace_back(0.0f, 1.0f, 0.0f);
                uv.emplace_back(float(x), float(z));
            }
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x)
            {
                const int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
                tris.insert(tris.end(), {a, c, b, b, c, d});
            }
        if (uvSeam)
        {
            const int base = int(p.size());
            for (int x = 0; x <= cells; ++x)
            {
                p.push_back(p[size_t(x)]);
                n.push_back(n[size_t(x)]);
                uv.emplace_back(float(x), 9.0f);
            }
            tris.insert(tris.end(), {base, cells + 1, base + 1});
        }
        mesh->SetVertices(p.data(), uint32_t(p.size()));
        if (normals)
            mesh->SetNormals(n.data(), uint32_t(n.size()));
        mesh->SetUv(0, uv.data(), uint32_t(uv.size()));
        mesh->SetTriangles(tris.data(), uint32_t(tris.size()), 0);
        return *mesh;
    }

    InteractiveCloth& NewCloth(Mesh& mesh)
    {
        GameObject& go = Make("Cloth");
        auto& cloth = Add<InteractiveCloth>(go);
        cloth.SetMesh(PPtr<Mesh>(&mesh));
        return cloth;
    }

    // Three seconds of the cloth falling (150 steps of 0.02 s): every vertex
    // then rests on the floor at height 0, not through it and not above it.
    void ExpectLandedOnTheFloor(InteractiveCloth& cloth, const char* through)
    {
        for (int i = 0; i < 150; ++i)
        {
            cloth.FixedUpdate();
            manager->FixedUpdateWith(0.02f);
        }
        const std::vector<Vector3f>& p = cloth.GetKitPositions();
        for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_GE(p[i].y, -1e-3f) << through;
            EXPECT_LT(p[i].y, 0.3f) << "landed";
        }
    }

    std::vector<int> meshes;
};

TEST_F(ClothMeshTest, MeshPreparationTable)
{
    struct Case
    {
        const char* name;
        int cells;
        bool normals, seam;
        float tearFactor;
        bool created;
        const char* message;
    };
    const Case cases[] = {
        {"plain grid", 4, true, false, 0.0f, true, nullptr},
        {"no normals: warned, still built", 4, false, false, 0.0f, true, "Cloth simulation requires normals!"},
        {"seam with other texture coordinates keeps the table", 4, true, true, 0.0f, true, nullptr},
        {"tearable: room for twice the vertices", 4, true, false, 0.5f, true, nullptr},
        // 182 x 182 quads: 33,489 vertices, past what a tearable 16-bit mesh
        // can hold once torn copies are added.
        {"past the 16-bit limit", 182, true, false, 0.0f, false, "Failed cooking cloth"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = Grid(c.cells, c.normals, c.seam);
        InteractiveCloth& cloth = NewCloth(mesh);
        cloth.SetTearFactor(c.tearFactor);
        LogCapture log;
        cloth.Create();
        EXPECT_EQ(cloth.GetKitCloth() != nullptr, c.created);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.AllText();
        else
            EXPECT_EQ(log.Count(), 0u) << log.AllText();
        if (!c.created)
            continue;
        const uint32_t n = uint32_t((c.cells + 1) * (c.cells + 1));
        EXPECT_EQ(cloth.GetVertexCount(), n);
        EXPECT_EQ(cloth.GetRemap().empty(), !c.seam);
        EXPECT_EQ(cloth.GetParentIndices().size(), c.tearFactor > 0.0f ? 2u * n : 0u);
        EXPECT_EQ(cloth.GetInstance()->mesh.flags, uint32_t(kKitClothMesh16BitIndices | kKitClothMeshTearable));
        if (c.seam)
        {
            // Drawn from the render copies: one per mesh vertex, the seam
            // copies at the positions of the vertices they share.
            EXPECT_EQ(cloth.GetRenderVertexCount(), mesh.GetVertexCount());
            cloth.ProcessMeshData();
            EXPECT_EQ(cloth.GetDrawPositions()[n].x, cloth.GetDrawPositions()[0].x);
            EXPECT_EQ(cloth.GetUVs()[n].y, 9.0f);
        }
        EXPECT_EQ(cloth.GetKitNormals()[0].y, c.normals ? 1.0f : 0.0f);
    }
}

ByteVector WriteBytes(Object& o)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    o.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Attachments are a PPtr and two bools each, packed; coefficients are four
// floats each; every cloth class reads back what it wrote.
TEST_F(ClothMeshTest, ClothComponentsReadWhatTheyWrite)
{
    GameObject& go = Make("holder");
    auto& cloth = Add<InteractiveCloth>(go);
    const size_t empty = WriteBytes(cloth).size();
    Tevlo::ClothAttachment attachment;
    attachment.m_Tearable = true;
    cloth.GetAttachedColliders().push_back(attachment);
    EXPECT_EQ(WriteBytes(cloth).size(), empty + 10);
    cloth.GetAttachedColliders().push_back(attachment);
    EXPECT_EQ(WriteBytes(cloth).size(), empty + 20);
    cloth.SetTearFactor(0.25f);
    auto& skinned = Add<Tevlo::SkinnedCloth>(Make("skinned"));
    const size_t noCoefficients = WriteBytes(skinned).size();
    skinned.GetCoefficients().resize(3);
    skinned.GetCoefficients()[1].maxDistance = 0.7f;
    EXPECT_EQ(WriteBytes(skinned).size(), noCoefficients + 48);
    auto& renderer = Add<ClothRenderer>(go);
    renderer.SetPauseWhenNotVisible(false);
    for (Object* source : std::initializer_list<Object*>{&cloth, &skinned, &renderer})
    {
        const ByteVector bytes = WriteBytes(*source);
        Object* copy = Object::Produce(source->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(reader, 0, bytes.size());
        copy->Transfer(read);
        EXPECT_EQ(read.GetCachedReader().EndRead(), bytes.size()) << source->GetClassName();
        EXPECT_EQ(WriteBytes(*copy), bytes) << source->GetClassName();
        Object::DestroyImmediate(copy);
    }
}

TEST(ClothRandom, RestartsAtTheSeedAndCoversZeroToOne)
{
    Tevlo::ResetClothRandomGenerator();
    const float first = Tevlo::NextClothRandom01();
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 10000; ++i)
    {
        const float u = Tevlo::NextClothRandom01();
        low = std::min(low, u);
        high = std::max(high, u);
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_LT(low, 0.01f);
    EXPECT_GT(high, 0.99f);
    Tevlo::ResetClothRandomGenerator();
    EXPECT_EQ(Tevlo::NextClothRandom01(), first);
}
} // namespace

namespace
{
bool Finite(const Vector3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The data builder's square, tearable, with one pin pulled far away: the
// cloth tears, and the renderer's processing adds the torn vertices to what
// is drawn, each with the texture coordinates of the vertex it came from.
TEST_F(ClothSceneTest, PullingAPinTearsTheClothAndTheTornVerticesAreDrawn)
{
    InteractiveCloth* cloth = BuildAndLoad();
    ASSERT_NE(cloth, nullptr);
    auto* renderer = static_cast<ClothRenderer*>(cloth->GetGameObject().QueryComponent(ClothRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    cloth->SetPressure(0.5f);
    cloth->SetTearFactor(0.2f);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitCloth()->GetSettings().tearFactor, 1.2f);
    const std::vector<Vector2f> uvs(cloth->GetUVs().begin(), cloth->GetUVs().begin() + 81);
    Transform* pinA = nullptr;
    for (int id : loaded)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            if (std::string(go->GetName()) == "Pin A")
                pinA = go->QueryTransform();
    ASSERT_NE(pinA, nullptr);
    StepCloth(*cloth, 5);
    renderer->UpdateTransformInfo();
    EXPECT_EQ(cloth->GetVertexCount(), 81u) << "no tear before the pull";
    EXPECT_NE(cloth->GetInstance()->flags & Tevlo::kClothPressure, 0u);
    for (int i = 1; i <= 20; ++i)
    {
        pinA->SetPosition(Vector3f(-2.0f - 0.3f * float(i), 3.0f + 0.2f * float(i), -2.0f - 0.3f * float(i)));
        StepCloth(*cloth, 1);
    }
    renderer->UpdateTransformInfo();
    const uint32_t n = cloth->GetVertexCount();
    ASSERT_GT(n, 81u) << "the cloth tore";
    ASSERT_LE(n, 162u);
    EXPECT_TRUE(cloth->IsTorn());
    EXPECT_EQ(cloth->GetInstance()->flags & Tevlo::kClothPressure, 0u) << "tearing turns pressure off";
    cloth->SetPressure(1.0f);
    EXPECT_EQ(cloth->GetInstance()->flags & Tevlo::kClothPressure, 0u) << "and keeps it off";
    EXPECT_EQ(cloth->GetRenderVertexCount(), n);
    const std::vector<uint16_t>& parents = cloth->GetParentIndices();
    for (uint32_t v = 81; v < n; ++v)
    {
        ASSERT_LT(parents[v], v);
        uint16_t origin = parents[v];
        while (origin >= 81)
            origin = parents[origin];
        EXPECT_EQ(cloth->GetUVs()[v], uvs[origin]) << v;
    }
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_TRUE(Finite(cloth->GetDrawPositions()[i]) && Finite(cloth->GetDrawNormals()[i])) << i;
    bool usesTorn = false;
    for (uint32_t i = 0; i < cloth->GetRenderIndexCount(); ++i)
    {
        ASSERT_LT(cloth->GetDrawIndices()[i], n);
        usesTorn = usesTorn || cloth->GetDrawIndices()[i] >= 81;
    }
    EXPECT_TRUE(usesTorn) << "the triangles that went with the torn vertices draw them";
    // It keeps simulating without NaN.
    StepCloth(*cloth, 30);
    renderer->UpdateTransformInfo();
    for (uint32_t i = 0; i < cloth->GetVertexCount(); ++i)
        ASSERT_TRUE(Finite(cloth->GetKitPositions()[i])) << i;
}

// A mesh with a texture seam keeps its remap table: the torn vertices get
// render vertices of their own at the end, and every drawn corner shows the
// simulated vertex its kit triangle names.
TEST_F(ClothMeshTest, ATornSeamMeshDrawsEachCornerFromItsSimulatedVertex)
{
    Mesh& mesh = Grid(4, true, true);
    InteractiveCloth& cloth = NewCloth(mesh);
    cloth.SetTearFactor(0.3f);
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ASSERT_FALSE(cloth.GetRemap().empty());
    const uint32_t v = mesh.GetVertexCount(), n = 25;
    const std::vector<uint16_t> drawnBefore(cloth.GetDrawIndices().begin(), cloth.GetDrawIndices().begin() + cloth.GetRenderIndexCount());
    const std::vector<Vector2f> uvsBefore(cloth.GetUVs().begin(), cloth.GetUVs().begin() + v);
    KitCloth& kit = *cloth.GetKitCloth();
    for (int i = 0; i < 60; ++i)
    {
        kit.AttachVertex(0, Vector3f(-0.05f * float(i), 0, 0));
        kit.AttachVertex(4, Vector3f(4.0f + 0.05f * float(i), 0, 0));
        InteractiveCloth::StepAll(0.02f);
    }
    cloth.ProcessMeshData();
    const uint32_t torn = cloth.GetVertexCount() - n;
    ASSERT_GT(torn, 0u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), v + torn);
    const std::vector<uint16_t>& remap = cloth.GetRemap();
    ASSERT_EQ(remap.size(), size_t(v + torn));
    for (uint32_t j = 0; j < torn; ++j)
        EXPECT_EQ(remap[v + j], n + j);
    std::vector<uint16_t> kitTriangles = kit.GetTriangles();
    ASSERT_EQ(cloth.GetRenderIndexCount(), uint32_t(kitTriangles.size()));
    for (size_t i = 0; i < kitTriangles.size(); ++i)
    {
        const uint16_t r = cloth.GetDrawIndices()[i];
        ASSERT_LT(r, cloth.GetRenderVertexCount());
        EXPECT_EQ(remap[r], kitTriangles[i]) << i;
        EXPECT_EQ(cloth.GetDrawPositions()[r], cloth.GetKitPositions()[kitTriangles[i]]) << i;
    }
    // A torn vertex takes the texture coordinates most of the corners that
    // went with it had: every corner of the grid keeps its own (the seam's
    // one extra triangle is outvoted where it tears with grid corners).
    ASSERT_LE(drawnBefore.size(), kitTriangles.size());
    const size_t gridCorners = drawnBefore.size() - 3;
    for (size_t i = 0; i < gridCorners; ++i)
        EXPECT_EQ(cloth.GetUVs()[cloth.GetDrawIndices()[i]], uvsBefore[drawnBefore[i]]) << i;
}

// Two-way collision through the component: the cloth falling on a ball of
// a rigid body pushes the body down; with a response of 0 it does not.
TEST_F(ClothMeshTest, TwoWayCollisionPushesARigidBody)
{
    float speeds[2] = {};
    for (int run = 0; run < 2; ++run)
    {
        // The two runs side by side, far apart.
        const Vector3f offset(50.0f * float(run), 0, 0);
        GameObject& ball = Make("Ball", Vector3f(2, -1.0f, 2) + offset);
        auto& sphere = Add<SphereCollider>(ball);
        sphere.SetRadius(0.75f);
        auto& body = Add<Rigidbody>(ball);
        body.SetUseGravity(false);
        Mesh& mesh = Grid(4, true);
        InteractiveCloth& cloth = NewCloth(mesh);
        cloth.GetGameObject().QueryTransform()->SetPosition(offset);
        cloth.SetCollisionResponse(run == 0 ? 0.0f : 1.0f);
        cloth.SetDensity(5.0f);
        cloth.Create();
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(cloth.GetKitCloth()->GetSettings().collisionResponse, run == 0 ? 0.0f : 1.0f);
        for (int i = 0; i < 30; ++i)
            manager->FixedUpdateWith(0.02f);
        speeds[run] = body.GetVelocity().y;
    }
    EXPECT_EQ(speeds[0], 0.0f);
    EXPECT_LT(speeds[1], -0.01f);
}
// A gravity set after the cloth was made reaches it at the next step.
TEST_F(ClothMeshTest, AnInteractiveClothFollowsALaterGravityChange)
{
    InteractiveCloth& cloth = NewCloth(Grid(2, true));
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    manager->SetGravity(Vector3f(0.0f, 9.81f, 0.0f));
    for (int i = 0; i < 10; ++i)
    {
        cloth.FixedUpdate();
        manager->FixedUpdateWith(0.02f);
    }
    EXPECT_GT(cloth.GetKitPositions()[0].y, 0.1f) << "rises under the new gravity";
}

// A free cloth dropped on a floor lands on it and rests there, whatever
// kind of collider the floor is.
TEST_F(ClothMeshTest, AFreeClothLandsOnBoxAndMeshFloors)
{
    for (const bool useMesh : {false, true})
    {
        SCOPED_TRACE(useMesh ? "mesh" : "box");
        const Vector3f offset(useMesh ? 50.0f : 0.0f, 0, 0);
        GameObject& floor = Make("Floor", offset + (useMesh ? Vector3f(-2, 0, -2) : Vector3f(2, -0.5f, 2)));
        if (useMesh)
            Add<MeshCollider>(floor).SetSharedMesh(PPtr<Mesh>(&Grid(8, true)));
        else
            Add<BoxCollider>(floor).SetSize(Vector3f(8, 1, 8));
        InteractiveCloth& cloth = NewCloth(Grid(4, true));
        cloth.GetGameObject().QueryTransform()->SetPosition(offset + Vector3f(0, 2, 0));
        cloth.Create();
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        ExpectLandedOnTheFloor(cloth, "not through the floor");
    }
}
} // namespace

namespace
{
// The surface of a unit cube of 3 x 3 cells a face, every triangle facing
// out, with normals.
Mesh& CubeSurfaceMesh(std::vector<int>& owned)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    owned.push_back(mesh->GetInstanceID());
    constexpr int n = 3;
    std::vector<Vector3f> points, normals;
    std::vector<int32_t> triangles;
    std::map<int, int32_t> index;
    auto vertex = [&](int x, int y, int z) {
        const int key = (x * (n + 1) + y) * (n + 1) + z;
        const auto it = index.find(key);
        if (it != index.end())
            return it->second;
        const Vector3f p(float(x) / n - 0.5f, float(y) / n - 0.5f, float(z) / n - 0.5f);
        points.push_back(p);
        normals.push_back(p / Magnitude(p));
        return index[key] = int32_t(points.size() - 1);
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                {
                    auto corner = [&](int u, int v) {
                        int c[3];
                        c[axis] = side * n;
                        c[(axis + 1) % 3] = u;
                        c[(axis + 2) % 3] = v;
                        return vertex(c[0], c[1], c[2]);
                    };
                    const int32_t a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
                    if (side == 1)
                        triangles.insert(triangles.end(), {a, b, c, a, c, d});
                    else
                        triangles.insert(triangles.end(), {a, c, b, a, d, c});
                }
    mesh->SetVertices(points.data(), uint32_t(points.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    return *mesh;
}

// A free cloth dropped on a convex mesh collider (a cube scaled into a slab)
// lands on its top as on a box.
TEST_F(ClothMeshTest, AFreeClothLandsOnAConvexFloor)
{
    GameObject& floor = Make("Slab", Vector3f(2, -0.5f, 2));
    floor.QueryTransform()->SetLocalScale(Vector3f(8, 1, 8));
    MeshCollider& slab = Add<MeshCollider>(floor);
    slab.SetConvex(true);
    slab.SetSharedMesh(PPtr<Mesh>(&CubeSurfaceMesh(meshes)));
    ASSERT_NE(slab.GetShape(), nullptr);
    ASSERT_EQ(slab.GetShape()->GetKind(), kKitShapeConvex);
    InteractiveCloth& cloth = NewCloth(Grid(4, true));
    cloth.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 2, 0));
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ExpectLandedOnTheFloor(cloth, "not through the slab");
}

// A wheel stops a cloth as a ball of its radius around the wheel's centre,
// which the suspension holds below the collider's own centre: the cloth
// falling on it drapes over it, its middle resting on top.
TEST_F(ClothMeshTest, AFallingClothDrapesOverAWheel)
{
    GameObject& car = Make("Car", Vector3f(2, 0, 2));
    Add<Rigidbody>(car).SetUseGravity(false);
    WheelCollider& wheel = Add<WheelCollider>(car);
    wheel.SetRadius(1.0f);
    wheel.SetSuspensionDistance(0.5f);
    ASSERT_NE(wheel.GetShape(), nullptr);
    manager->FixedUpdateWith(0.02f);
    // Nothing under the wheel: the suspension is fully out.
    Vector3f point, normal;
    float suspension = 0.0f;
    EXPECT_FALSE(wheel.GetShape()->GetWheelContact(point, normal, suspension));
    EXPECT_FLOAT_EQ(suspension, 0.5f);
    const Vector3f centre(2, -0.5f, 2);
    InteractiveCloth& cloth = NewCloth(Grid(4, true));
    cloth.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 2, 0));
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    for (int i = 0; i < 100; ++i)
    {
        cloth.FixedUpdate();
        manager->FixedUpdateWith(0.02f);
    }
    const std::vector<Vector3f>& p = cloth.GetKitPositions();
    const float reach = 1.0f + cloth.GetThickness();
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        EXPECT_GE(Magnitude(p[i] - centre), reach - 1e-3f) << i << " not inside the wheel";
    // The middle vertex of the 5 x 5 grid rests on top.
    EXPECT_NEAR(p[12].y, centre.y + reach, 0.05f);
    EXPECT_NEAR(p[12].x, 2.0f, 0.3f);
    EXPECT_NEAR(p[12].z, 2.0f, 0.3f);
}

// The interactive cloth hands its pressure, friction, density and
// two-way collision to the solver as its flags say: a closed cloth
// inflates with pressure, and stops inflating once pressure is off.
TEST_F(ClothMeshTest, PressureInflatesAClosedInteractiveCloth)
{
    float volumes[2] = {};
    for (int run = 0; run < 2; ++run)
    {
        InteractiveCloth& cloth = NewCloth(CubeSurfaceMesh(meshes));
        cloth.GetGameObject().QueryTransform()->SetPosition(Vector3f(20.0f * float(run), 10.0f, 0.0f));
        cloth.SetUseGravity(false);
        cloth.SetStretchingStiffness(0.3f);
        cloth.SetPressure(run == 0 ? 0.0f : 2.0f);
        cloth.SetFriction(0.25f);
        cloth.SetDensity(3.0f);
        cloth.Create();
        KitCloth* kit = cloth.GetKitCloth();
        ASSERT_NE(kit, nullptr);
        EXPECT_EQ(kit->GetSettings().pressure, run == 0 ? 0.0f : 2.0f);
        EXPECT_EQ(kit->GetSettings().friction, 0.25f);
        EXPECT_EQ(kit->GetSettings().collisionResponse, 0.0f);
        EXPECT_NEAR(kit->GetVertexMass() * float(cloth.GetVertexCount()), 3.0f * 6.0f, 1e-4f) << "density times area";
        EXPECT_NEAR(kit->GetRestVolume(), 1.0f, 1e-4f);
        for (int i = 0; i < 60; ++i)
            manager->FixedUpdateWith(0.02f);
        volumes[run] = kit->ComputeVolume();
        if (run == 1)
        {
            // Pressure off: the cloth gives the volume back.
            cloth.SetPressure(0.0f);
            EXPECT_EQ(kit->GetSettings().pressure, 0.0f);
            for (int i = 0; i < 120; ++i)
                manager->FixedUpdateWith(0.02f);
            EXPECT_LT(kit->ComputeVolume(), volumes[1]);
        }
    }
    EXPECT_NEAR(volumes[0], 1.0f, 0.02f);
    EXPECT_GT(volumes[1], 1.3f);
}
} // namespace

namespace
{
// A buffer that counts what it is given and can refuse to be mapped.
class CountingVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        ++uploads;
        BufferVertexData(buffer);
    }
    void UpdateIndexData(const IndexBufferData& buffer) override { indexCount = buffer.count; }
    void DrawVBO(const ChannelBindings&, UInt32, UInt32 count, GfxPrimitiveType, UInt32, UInt32) override
    {
        ++draws;
        drawnIndices = count;
    }
    void DrawCustomIndexed(const ChannelBindings&, void*, UInt32, GfxPrimitiveType, UInt32, UInt32, UInt32) override {}
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        ++maps;
        return !failMaps && BufferedVBO::MapVertexStream(out, stream);
    }
    bool IsVertexBufferLost() const override { return lost; }

    int uploads = 0, maps = 0, draws = 0;
    int32_t indexCount = 0;
    UInt32 drawnIndices = 0;
    bool failMaps = false, lost = false;
};

class CountingDevice : public NullGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        ++created;
        return new CountingVBO();
    }
    void DeleteVBO(VBO* vbo) override
    {
        ++deleted;
        delete vbo;
    }
    int created = 0, deleted = 0;
};

class ClothBufferTest : public ClothSceneTest
{
protected:
    void SetUp() override
    {
        ClothSceneTest::SetUp();
        device = TEVLO_NEW(CountingDevice, kMemGfxDevice)();
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        ClothSceneTest::TearDown();
        SetGfxDevice(nullptr);
    }
    CountingDevice* device = nullptr;
};

// The renderer's buffer is rebuilt on new output, on channels it does not
// hold and when lost; new output in the same layout is written through a
// mapping, and a mapping that fails draws nothing and tries again next time.
TEST_F(ClothBufferTest, TheRenderersBufferIsRebuiltOnlyWhenItMustBe)
{
    InteractiveCloth* cloth = BuildAndLoad();
    ASSERT_NE(cloth, nullptr);
    auto* renderer = static_cast<ClothRenderer*>(cloth->GetGameObject().QueryComponent(ClothRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetVertexBuffer(), nullptr) << "made at load with a device";
    auto& vbo = *static_cast<CountingVBO*>(renderer->GetVertexBuffer());
    ChannelBindings plain, tangents;
    plain.Bind(kShaderChannelVertex, kVertexCompVertex);
    plain.Bind(kShaderChannelNormal, kVertexCompNormal);
    tangents = plain;
    tangents.Bind(kShaderChannelTangent, kVertexCompTexCoord1);

    renderer->Render(0, plain);
    EXPECT_EQ(vbo.uploads, 1);
    EXPECT_EQ(vbo.draws, 1);
    EXPECT_EQ(vbo.drawnIndices, 8u * 8u * 6u);
    EXPECT_EQ(vbo.indexCount, int32_t(8 * 8 * 6));
    EXPECT_EQ(renderer->GetBufferChannels(), ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal));
    renderer->Render(0, plain);
    EXPECT_EQ(vbo.uploads + vbo.maps, 1) << "nothing new: drawn as it is";
    EXPECT_EQ(vbo.draws, 2);

    StepCloth(*cloth, 1);
    renderer->UpdateTransformInfo();
    renderer->Render(0, plain);
    EXPECT_EQ(vbo.uploads, 1);
    EXPECT_EQ(vbo.maps, 1) << "new output in the same layout";
    Vector3f written;
    std::memcpy(&written, vbo.GetVertexStreamData(0) + 5 * 24, sizeof(written));
    EXPECT_EQ(written, cloth->GetKitPositions()[5]);

    vbo.failMaps = true;
    StepCloth(*cloth, 1);
    renderer->Render(0, plain);
    EXPECT_EQ(vbo.draws, 3) << "a failed mapping draws nothing";
    EXPECT_EQ(renderer->GetBufferChannels(), 0u);
    vbo.failMaps = false;
    renderer->Render(0, plain);
    EXPECT_EQ(vbo.uploads, 2) << "the next draw builds it again";
    EXPECT_EQ(vbo.draws, 4);

    // Tangents the mesh lacks are left out and remembered as missing.
    renderer->Render(0, tangents);
    EXPECT_EQ(renderer->GetMissingChannels(), ChannelBit(kChannelTangent));
    EXPECT_EQ(renderer->GetBufferChannels() & ChannelBit(kChannelTangent), 0u);
    const int before = vbo.uploads + vbo.maps;
    vbo.lost = true;
    renderer->Render(0, plain);
    EXPECT_EQ(vbo.uploads + vbo.maps, before + 1) << "a lost buffer is filled again";
    vbo.lost = false;

    const int deleted = device->deleted;
    DestroyObjectChecked(renderer, false);
    EXPECT_EQ(device->deleted, deleted + 1) << "the renderer gives its buffer back";
}
} // namespace

namespace
{
// Attachment entries as their flags say: a tearable one lets its corner go
// when its holder is yanked away, a fixed one drags the corner along; a
// two-way one pulls its holder's rigid body with the attachment response,
// a one-way one leaves the body be.
TEST_F(ClothMeshTest, AttachmentsTearLooseAndPullTheirBodyAsTheirEntriesSay)
{
    struct Case
    {
        const char* name;
        bool tearable;
        bool twoWay;
        bool body;
    };
    const Case cases[] = {
        {"tearable, yanked", true, false, false},
        {"fixed, yanked", false, false, false},
        {"two-way on a body", false, true, true},
        {"one-way on a body", false, false, true},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        const Vector3f offset(50.0f * float(run++), 0, 0);
        GameObject& holder = Make("Holder", offset);
        auto& box = Add<BoxCollider>(holder);
        box.SetSize(Vector3f(0.4f, 0.4f, 0.4f));
        Rigidbody* body = nullptr;
        if (c.body)
        {
            body = &Add<Rigidbody>(holder);
            body->SetUseGravity(false);
        }
        InteractiveCloth& cloth = NewCloth(Grid(4, true));
        cloth.GetGameObject().QueryTransform()->SetPosition(offset);
        cloth.SetAttachmentResponse(1.0f);
        Tevlo::ClothAttachment entry;
        entry.m_Collider = PPtr<Collider>(&box);
        entry.m_Tearable = c.tearable;
        entry.m_TwoWayInteraction = c.twoWay;
        cloth.GetAttachedColliders().push_back(entry);
        cloth.Create();
        ASSERT_NE(cloth.GetKitCloth(), nullptr) << c.name;
        KitCloth& kit = *cloth.GetKitCloth();
        EXPECT_EQ(kit.GetSettings().attachmentTearFactor, 1.5f) << c.name;
        EXPECT_EQ(kit.GetSettings().attachmentResponse, 1.0f) << c.name;
        ASSERT_EQ(cloth.GetInstance()->pins.size(), 1u) << c.name << ": the corner in the box";
        for (int i = 0; i < 5; ++i)
            manager->FixedUpdateWith(0.02f);
        EXPECT_TRUE(kit.IsAttached(0)) << c.name << ": hanging holds";
        if (!c.body)
        {
            holder.QueryTransform()->SetPosition(offset + Vector3f(-3, 0, 0));
            for (int i = 0; i < 20; ++i)
                manager->FixedUpdateWith(0.02f);
            EXPECT_EQ(cloth.GetInstance()->pins.empty(), c.tearable) << c.name;
            EXPECT_EQ(kit.IsAttached(0), !c.tearable) << c.name;
            const float fromHolder = Magnitude(kit.GetPositions()[0] - (offset + Vector3f(-3, 0, 0)));
            if (c.tearable)
            {
                EXPECT_GT(fromHolder, 1.0f) << c.name;
            }
            else
                EXPECT_LT(fromHolder, 1e-4f) << c.name;
        }
        else
        {
            for (int i = 0; i < 25; ++i)
                manager->FixedUpdateWith(0.02f);
            if (c.twoWay)
            {
                EXPECT_LT(body->GetVelocity().y, -1e-3f) << c.name << ": the hanging cloth pulls its holder down";
            }
            else
                EXPECT_EQ(body->GetVelocity(), Vector3f(0, 0, 0)) << c.name;
        }
        for (const Vector3f& p : kit.GetPositions())
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.name;
    }
}

// Self-collision goes on and off in the solver with the component's flag,
// at the component's thickness.
TEST_F(ClothMeshTest, SelfCollisionReachesTheSolver)
{
    InteractiveCloth& cloth = NewCloth(Grid(4, true));
    cloth.SetThickness(0.05f);
    cloth.SetSelfCollision(true);
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.GetKitCloth()->GetSettings().selfCollision);
    EXPECT_EQ(cloth.GetKitCloth()->GetSettings().thickness, 0.05f);
    cloth.SetSelfCollision(false);
    EXPECT_FALSE(cloth.GetKitCloth()->GetSettings().selfCollision);
    cloth.SetSelfCollision(true);
    EXPECT_TRUE(cloth.GetKitCloth()->GetSettings().selfCollision);
    cloth.SetAttachmentTearFactor(2.0f);
    cloth.SetAttachmentResponse(0.7f);
    EXPECT_EQ(cloth.GetKitCloth()->GetSettings().attachmentTearFactor, 3.0f);
    EXPECT_EQ(cloth.GetKitCloth()->GetSettings().attachmentResponse, 0.7f);
    for (int i = 0; i < 20; ++i)
        manager->FixedUpdateWith(0.02f);
    for (const Vector3f& p : cloth.GetKitPositions())
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}
} // namespace
