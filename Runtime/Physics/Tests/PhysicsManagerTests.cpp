/*
 * Exercises the physics manager through its serialized form, its stepping calls and the values it
 * hands to the dynamics scene. Write and Read send an object through the binary transfer code in
 * memory, so a test can patch the bytes or change live state between the two. The other tests
 * build small scenes with the fixture, drive the manager directly and look at transforms, logged
 * messages or scene materials. Kit parameters and the default material outlive a single call, so
 * the tests that change them put them back before they end.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace
{
ByteVector Write(Object& o)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    o.Transfer(write);
    // The cached writer has to be completed before the vector is returned, so that the bytes hold
    // the whole object.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

void Read(Object& o, const ByteVector& bytes)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    // The reader is given exactly the range that was written, from 0 to bytes.size(), so patched
    // data of another length still works.
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    o.Transfer(read);
}

// A manager whose fields are written from values a file might hold.
struct ManagerFile
{
    int solverIterations;
    size_t matrixRows;
};

TEST_F(PhysicsTest, ManagerReadClampsSolverCountAndPadsTheLayerMatrix)
{
    // A solver count of 0 is raised to 1, 500 is lowered to 100 and 6 is kept. The matrix must
    // come out with 32 rows whether the bytes hold 32, too few (3) or too many (40).
    const ManagerFile cases[] = {{0, 32}, {500, 3}, {6, 40}};
    const int expectedSolver[] = {1, 100, 6};
    for (size_t i = 0; i < 3; ++i)
    {
        PhysicsManager* source = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        source->Reset();
        ByteVector bytes = Write(*source);
        // Patch the solver count and the row count in the written bytes:
        // solver count sits before the bool, the vector after the alignment.
        const size_t matrixOffset = bytes.size() - (4 + 32 * 4);
        // This relies on the matrix being the last field written: a 4-byte count and 32 rows of 4
        // bytes make 132 bytes. The solver count starts 8 bytes before it, with the bool and its
        // padding filling the 4 bytes between. A field added after either one shifts these
        // offsets.
        const size_t solverOffset = matrixOffset - 4 - 4;
        std::memcpy(&bytes[solverOffset], &cases[i].solverIterations, 4);
        // The copy stops where the matrix begins, so the solver count must already be patched. A
        // new row count and that many rows are then appended in place of the old matrix.
        ByteVector patched(bytes.begin(), bytes.begin() + std::ptrdiff_t(matrixOffset));
        const int32_t rows = int32_t(cases[i].matrixRows);
        const uint8_t* r = reinterpret_cast<const uint8_t*>(&rows);
        patched.insert(patched.end(), r, r + 4);
        for (size_t row = 0; row < cases[i].matrixRows; ++row)
        {
            // Row 1 has bit 1 cleared so that it can be told from the others. With only 3 rows in
            // the bytes, row 31 comes from the padding and must have all bits set.
            const uint32_t value = row == 1 ? 0xFFFFFFFDu : 0xFFFFFFFFu;
            const uint8_t* v = reinterpret_cast<const uint8_t*>(&value);
            patched.insert(patched.end(), v, v + 4);
        }
        PhysicsManager* target = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Read(*target, patched);
        EXPECT_EQ(target->GetSolverIterationCount(), expectedSolver[i]) << i;
        ASSERT_EQ(target->GetLayerCollisionMatrix().size(), 32u) << i;
        EXPECT_EQ(target->GetLayerCollisionMatrix()[1], 0xFFFFFFFDu) << i;
        EXPECT_EQ(target->GetLayerCollisionMatrix()[31], 0xFFFFFFFFu) << i;
        Object::DestroyImmediate(source);
        Object::DestroyImmediate(target);
    }
}

TEST_F(PhysicsTest, BounceThresholdIsStoredNegatedInTheKit)
{
    // The kit parameters are shared state, so the whole set is saved here and restored at the end
    // for the tests that follow.
    KitParameters saved = GetKitParameters();
    GetKitParameters().bounceThreshold = -3.5f;
    const ByteVector bytes = Write(*manager);
    // A different value is put in place after writing, so the final check passes only if Read
    // really brings -3.5 back.
    GetKitParameters().bounceThreshold = -1.0f;
    Read(*manager, bytes);
    EXPECT_FLOAT_EQ(GetKitParameters().bounceThreshold, -3.5f);
    GetKitParameters() = saved;
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther)
{
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    ground.SetLayer(8);
    Add<BoxCollider>(ground).SetSize(Vector3f(20, 1, 20));
    GameObject& box = Make("box", Vector3f(0, 1, 0));
    Add<BoxCollider>(box);
    Add<Rigidbody>(box);
    // The box stays on layer 0 and only the ground is on layer 8. The pair is ignored after both
    // shapes exist, so the setting has to reach shapes already in the scene. If they still
    // collided, the box would stop near y = 0.5 instead of falling below -1.
    manager->IgnoreLayerCollision(0, 8, true);
    Step(50);
    EXPECT_LT(box.QueryTransform()->GetPosition().y, -1.0f);
}

TEST_F(PhysicsTest, ZeroTimeStepStillReportsTriggers)
{
    GameObject& zone = Make("zone");
    Add<BoxCollider>(zone).SetIsTrigger(true);
    AddProbe(zone);
    GameObject& visitor = Make("visitor", Vector3f(5, 0, 0));
    Add<BoxCollider>(visitor);
    Add<Rigidbody>(visitor).SetIsKinematic(true);
    // The first call runs with the visitor 5 units away and must log nothing. The second finds it
    // overlapping the zone, although no simulated time has passed in between.
    manager->SimulateZeroTime();
    EXPECT_TRUE(ProbeLog().empty());
    visitor.QueryTransform()->SetPosition(Vector3f(0.2f, 0, 0));
    manager->SimulateZeroTime();
    ASSERT_FALSE(ProbeLog().empty());
    EXPECT_EQ(ProbeLog()[0], "zone:OnTriggerEnter:visitor");
}

TEST_F(PhysicsTest, InterpolationBlendsUntilTheTransformIsSet)
{
    GameObject& box = Make("box", Vector3f(0, 10, 0));
    Add<BoxCollider>(box);
    Rigidbody& body = Add<Rigidbody>(box);
    body.SetInterpolation(1);
    // Ten steps get the box falling first, so that the heights before and after the next step
    // differ enough for the blend to show.
    Step(10);
    const float before = body.GetPosition().y;
    Step(1);
    const float after = body.GetPosition().y;
    // A quarter of a step has passed since the last fixed update, so the transform should show the
    // earlier height plus 25% of the way to the later one. The body itself keeps the later height.
    manager->InterpolateRigidbodiesWith(0.25f * 0.02f, 0.02f);
    EXPECT_NEAR(box.QueryTransform()->GetPosition().y, before + 0.25f * (after - before), 1e-4f);

    // A script moves it: no blending until the next fixed step.
    box.QueryTransform()->SetPosition(Vector3f(0, 50, 0));
    manager->InterpolateRigidbodiesWith(0.5f * 0.02f, 0.02f);
    EXPECT_FLOAT_EQ(box.QueryTransform()->GetPosition().y, 50.0f);
}

TEST_F(PhysicsTest, DefaultMaterialAndBouncinessReachTheKit)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    struct Case { float bounciness, restitution; Vector3f direction; bool anisotropic; Vector3f expectedDirection; };
    // Bounciness is limited to 0..1, so 1.5 becomes 1 and -0.2 becomes 0. A friction direction of
    // length 0.05 counts as none: the flag stays off and the direction is zero. One of length 2
    // turns the flag on and is scaled to unit length.
    const Case cases[] = {
        {1.5f, 1.0f, Vector3f(0, 0.05f, 0), false, Vector3f()},
        {-0.2f, 0.0f, Vector3f(0, 2, 0), true, Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        material->bounciness = c.bounciness;
        material->frictionDirection2 = c.direction;
        // The fields are assigned directly, so waking the material is what passes them on to the
        // scene.
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        KitMaterialDesc d;
        ASSERT_TRUE(GetDynamicsScene()->GetMaterial(material->GetMaterialIndex(), d));
        EXPECT_FLOAT_EQ(d.restitution, c.restitution);
        EXPECT_EQ((d.flags & kKitMaterialAnisotropic) != 0, c.anisotropic);
        EXPECT_TRUE(CompareApproximately(d.anisotropyDirection, c.expectedDirection));
    }
    manager->SetDefaultMaterial(material);
    material->dynamicFriction = 0.9f;
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    KitMaterialDesc zero;
    // Index 0 holds the scene's default material. The friction was changed after the material
    // became the default, so a later change must reach index 0 too.
    ASSERT_TRUE(GetDynamicsScene()->GetMaterial(0, zero));
    EXPECT_FLOAT_EQ(zero.dynamicFriction, 0.9f);
    // The default is cleared before the material it refers to is destroyed.
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>());
    Object::DestroyImmediate(material);
}
} // namespace
