#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Player/TimeManager.h"

using Tevlo::SkinnedCloth;

namespace
{
constexpr int kCells = 4;

// A skinned renderer on one bone with a flat kCells x kCells grid in its XZ
// plane, and a skinned cloth on it whose first row may not move.
class SkinnedClothTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        GetManagerTable().SetManager(kTimeManagerSlot, time);
        now = 0.0;
        time->SetTime(now);
    }

    void TearDown() override
    {
        PhysicsTest::TearDown();
        if (mesh != nullptr)
            Object::DestroyImmediate(mesh);
        mesh = nullptr;
        GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
        Object::DestroyImmediate(time);
        SetGfxDevice(nullptr);
    }

    SkinnedCloth& Build(const Quaternionf& rootRotation = Quaternionf::identity())
    {
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        std::vector<Vector3f> p, n;
        std::vector<int32_t> tris;
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x)
            {
                p.emplace_back(float(x) * 0.5f, 0.0f, float(z) * 0.5f);
                n.emplace_back(0.0f, 1.0f, 0.0f);
            }
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x)
            {
                const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
                tris.insert(tris.end(), {a, c, b, b, c, d});
            }
        mesh->SetVertices(p.data(), uint32_t(p.size()));
        mesh->SetNormals(n.data(), uint32_t(n.size()));
        const std::vector<Vector4f> tangents(p.size(), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        mesh->SetTangents(tangents.data(), uint32_t(tangents.size()));
        mesh->SetTriangles(tris.data(), uint32_t(tris.size()), 0);
        Matrix4x4f pose;
        pose.SetIdentity();
        mesh->SetBindposes(&pose, 1);
        std::vector<BoneInfluence> skin(p.size());
        for (BoneInfluence& b : skin)
            b.weight[0] = 1.0f;
        mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));

        GameObject& go = Make("Skinned", Vector3f(0, 5, 0));
        go.QueryTransform()->SetRotation(rootRotation);
        renderer = &Add<SkinnedMeshRenderer>(go);
        renderer->SetMesh(PPtr<Mesh>(mesh));
        renderer->SetBones({PPtr<Transform>(go.QueryTransform())});
        renderer->AwakeFromLoad(0);
        renderer->BecameVisible();
        SkinnedCloth& cloth = Add<SkinnedCloth>(go);
        cloth.AwakeFromLoad(0);
        return cloth;
    }

    // One rendered frame: the late update, then the cloth step.
    void Frame(SkinnedCloth& cloth)
    {
        now += 1.0 / 30.0;
        time->SetTime(now);
        cloth.LateUpdate();
        SkinnedCloth::BeginClothSimulation();
        SkinnedCloth::EndClothSimulation();
    }

    // The first row held on the skin, the rest free within 0.4 and with no
    // collision sphere: the grid's normals point up, so the default sphere
    // would keep it from drooping below its skin.
    static void HangFromTheFirstRow(SkinnedCloth& cloth)
    {
        for (uint32_t v = 0; v < cloth.GetCoefficients().size(); ++v)
        {
            cloth.GetCoefficients()[v].maxDistance = v <= kCells ? 0.0f : 0.4f;
            cloth.GetCoefficients()[v].collisionSphereRadius = 0.0f;
        }
        cloth.ApplyCoefficients();
    }

    Vector3f OwnPosition(uint32_t v) const { return OwnVector(v, 0); }

    Vector3f OwnVector(uint32_t v, int offset) const
    {
        Vector3f p;
        std::memcpy(&p, renderer->GetOwnBuffer().data() + size_t(v) * size_t(renderer->GetOwnBufferStride()) + size_t(offset), sizeof(p));
        return p;
    }

    TimeManager* time = nullptr;
    double now = 0.0;
    Mesh* mesh = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
};

TEST_F(SkinnedClothTest, TheClothDroopsWithinItsMaximumDistancesAndGoesBackIntoTheSkinnedOutput)
{
    SkinnedCloth& cloth = Build();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(renderer->GetAttachedCloth(), &cloth);
    const uint32_t n = (kCells + 1) * (kCells + 1);
    ASSERT_EQ(cloth.GetVertexCount(), n);
    // Shorter coefficients are padded with the defaults.
    ASSERT_EQ(cloth.GetCoefficients().size(), n);
    EXPECT_FLOAT_EQ(cloth.GetCoefficients()[3].maxDistance, 0.05f);
    EXPECT_FLOAT_EQ(cloth.GetCoefficients()[3].collisionSphereRadius, 0.5f);
    HangFromTheFirstRow(cloth);

    // The maximum distances blend in from 0 over 0.1 seconds.
    EXPECT_EQ(cloth.GetBlendScale(), 0.0f);
    Frame(cloth);
    EXPECT_NEAR(cloth.GetBlendScale(), 1.0f / 3.0f, 1e-4f);
    for (int i = 0; i < 60; ++i)
        Frame(cloth);
    EXPECT_EQ(cloth.GetBlendScale(), 1.0f);

    // The skinned shape is the flat grid relative to the root bone.
    for (uint32_t v = 0; v < n; ++v)
    {
        SCOPED_TRACE(v);
        const Vector3f p = OwnPosition(v);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        const Vector3f target(float(v % (kCells + 1)) * 0.5f, 0.0f, float(v / (kCells + 1)) * 0.5f);
        EXPECT_LE(Magnitude(p - target), cloth.GetCoefficients()[v].maxDistance + 1e-4f);
        if (v <= kCells)
        {
            EXPECT_NEAR(Magnitude(p - target), 0.0f, 1e-5f) << "the first row stays on the skin";
        }
    }
    EXPECT_LT(OwnPosition(n - 1).y, -0.1f) << "the far edge droops";
}

// The renderer draws the skinned output with the root bone's rotation, so a
// cloth held on its skin must come out where the plain skinned mesh would:
// rotated once, not twice.
TEST_F(SkinnedClothTest, ARotatedRootBoneDrawsTheClothRotatedOnce)
{
    const Vector3f axis = Normalize(Vector3f(1.0f, 1.0f, 0.0f));
    const Quaternionf rotation = AxisAngleToQuaternion(axis, 1.0f);
    SkinnedCloth& cloth = Build(rotation);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const uint32_t n = (kCells + 1) * (kCells + 1);
    for (uint32_t v = 0; v < n; ++v)
        cloth.GetCoefficients()[v].maxDistance = 0.0f;
    cloth.ApplyCoefficients();
    for (int i = 0; i < 5; ++i)
        Frame(cloth);
    ASSERT_GE(renderer->GetOwnBufferNormalOffset(), 0);
    ASSERT_GE(renderer->GetOwnBufferTangentOffset(), 0);

    renderer->UpdateTransformInfo();
    const Matrix4x4f& world = renderer->GetWorldMatrix();
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    const Vector3f side = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
    for (uint32_t v = 0; v < n; ++v)
    {
        SCOPED_TRACE(v);
        const Vector3f local(float(v % (kCells + 1)) * 0.5f, 0.0f, float(v / (kCells + 1)) * 0.5f);
        const Vector3f expected = Vector3f(0, 5, 0) + RotateVectorByQuat(rotation, local);
        EXPECT_LT(Magnitude(world.MultiplyPoint3(OwnPosition(v)) - expected), 1e-4f);
        EXPECT_LT(Magnitude(world.MultiplyVector3(OwnVector(v, renderer->GetOwnBufferNormalOffset())) - up), 1e-4f);
        EXPECT_LT(Magnitude(world.MultiplyVector3(OwnVector(v, renderer->GetOwnBufferTangentOffset())) - side), 1e-4f);
    }
}

// Gravity set after the cloth was made reaches it at the next cloth step.
TEST_F(SkinnedClothTest, TheClothFollowsALaterGravityChange)
{
    SkinnedCloth& cloth = Build();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const uint32_t n = (kCells + 1) * (kCells + 1);
    HangFromTheFirstRow(cloth);
    for (int i = 0; i < 30; ++i)
        Frame(cloth);
    EXPECT_LT(OwnPosition(n - 1).y, -0.1f) << "droops under the first gravity";

    manager->SetGravity(Vector3f(0.0f, 9.81f, 0.0f));
    for (int i = 0; i < 60; ++i)
        Frame(cloth);
    EXPECT_GT(OwnPosition(n - 1).y, 0.1f) << "rises under the new one";
}

// The stored bias and collision sphere of every vertex reach the kit with
// the skinned normals: the grid's normals point up, so the default sphere is
// a backstop under the skin and a bias of 1 keeps the vertices above it,
// while a bias of -1 lets the free edge droop as far as its maximum distance.
struct StoredCoefficientsCase
{
    const char* name;
    float bias;
    float sphereRadius;
    float sphereDistance;
    bool droops;
};

void PrintTo(const StoredCoefficientsCase& c, std::ostream* os) { *os << c.name; }

class SkinnedClothCoefficientsTest : public SkinnedClothTest, public ::testing::WithParamInterface<StoredCoefficientsCase>
{
};

TEST_P(SkinnedClothCoefficientsTest, TheStoredBiasAndCollisionSphereShapeTheDroop)
{
    const StoredCoefficientsCase& c = GetParam();
    SkinnedCloth& cloth = Build();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const uint32_t n = (kCells + 1) * (kCells + 1);
    for (uint32_t v = 0; v < n; ++v)
        cloth.GetCoefficients()[v] = {v <= kCells ? 0.0f : 0.4f, c.bias, c.sphereRadius, c.sphereDistance};
    cloth.ApplyCoefficients();
    for (int i = 0; i < 60; ++i)
        Frame(cloth);
    const float far = OwnPosition(n - 1).y;
    if (c.droops)
    {
        EXPECT_LT(far, -0.1f);
    }
    else
    {
        EXPECT_GT(far, -0.04f);
    }
    for (uint32_t v = 0; v < n; ++v)
    {
        const Vector3f target(float(v % (kCells + 1)) * 0.5f, 0.0f, float(v / (kCells + 1)) * 0.5f);
        EXPECT_LE(Magnitude(OwnPosition(v) - target), cloth.GetCoefficients()[v].maxDistance + 1e-4f) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Coefficients, SkinnedClothCoefficientsTest,
                         ::testing::Values(StoredCoefficientsCase{"DefaultSphere", 0.0f, 0.5f, 0.0f, false},
                                           StoredCoefficientsCase{"SphereFurtherIn", 0.0f, 0.5f, 0.2f, true},
                                           StoredCoefficientsCase{"OuterHalf", 1.0f, 0.0f, 0.0f, false},
                                           StoredCoefficientsCase{"InnerHalf", -1.0f, 0.0f, 0.0f, true}),
                         [](const ::testing::TestParamInfo<StoredCoefficientsCase>& info) { return std::string(info.param.name); });

TEST_F(SkinnedClothTest, DisablingUnlinksTheRendererAndEnablingBlendsInAgain)
{
    SkinnedCloth& cloth = Build();
    Frame(cloth);
    Frame(cloth);
    cloth.SetEnabled(false);
    EXPECT_EQ(renderer->GetAttachedCloth(), nullptr);
    EXPECT_EQ(cloth.GetPauseCount(), 1);
    cloth.SetEnabled(true);
    EXPECT_EQ(renderer->GetAttachedCloth(), &cloth);
    EXPECT_EQ(cloth.GetBlendScale(), 0.0f);
    EXPECT_EQ(cloth.GetPauseCount(), 0);
}
} // namespace

namespace
{
// A level change rebuilds the physics scenes and frees every cloth scene: a
// cloth that lives on goes into a new one at the next cloth step and keeps
// simulating; one destroyed with its level leaves nothing behind.
TEST_F(SkinnedClothTest, ALevelChangeReleasesTheClothScenes)
{
    SkinnedCloth& cloth = Build();
    HangFromTheFirstRow(cloth);
    for (int i = 0; i < 3; ++i)
        Frame(cloth);
    ASSERT_NE(cloth.GetInstance(), nullptr);
    ASSERT_NE(cloth.GetInstance()->scene, nullptr);
    EXPECT_GE(SkinnedCloth::GetClothSceneCount(), 1);

    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Invoke();
    EXPECT_EQ(SkinnedCloth::GetClothSceneCount(), 0) << "no scene is left to step";
    EXPECT_EQ(cloth.GetInstance()->scene, nullptr) << "the cloth forgot its scene";
    ASSERT_NE(cloth.GetKitCloth(), nullptr);

    // Moving the bone moves the cloth only if it is stepped again.
    const Vector3f before = OwnPosition((kCells + 1) * (kCells + 1) - 1);
    Frame(cloth);
    EXPECT_EQ(SkinnedCloth::GetClothSceneCount(), 1);
    ASSERT_NE(cloth.GetInstance()->scene, nullptr);
    EXPECT_EQ(cloth.GetInstance()->scene->GetClothCount(), 1u);
    for (int i = 0; i < 10; ++i)
        Frame(cloth);
    const Vector3f after = OwnPosition((kCells + 1) * (kCells + 1) - 1);
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
    EXPECT_NE(std::memcmp(&before, &after, sizeof(before)), 0) << "simulated in its new scene";

    // The cloth goes with its level: the rebuild leaves no scene.
    DestroyObjectChecked(&cloth, false);
    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Invoke();
    EXPECT_EQ(SkinnedCloth::GetClothSceneCount(), 0);
    SkinnedCloth::BeginClothSimulation();
    SkinnedCloth::EndClothSimulation();
    EXPECT_EQ(SkinnedCloth::GetClothSceneCount(), 0);
}
} // namespace
