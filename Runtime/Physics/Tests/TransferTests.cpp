#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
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
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Each class reads back exactly the bytes it wrote, and writes them again
// unchanged: read and write visit the same fields in the same order.
TEST_F(PhysicsTest, ComponentsReadWhatTheyWrite)
{
    GameObject& go = Make("holder");
    std::vector<Object*> sources;
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetSize(Vector3f(1, 2, 3));
    sources.push_back(&box);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(4.0f);
    body.SetConstraints(0x12);
    sources.push_back(&body);
    CapsuleCollider& capsule = Add<CapsuleCollider>(go);
    capsule.SetDirection(2);
    sources.push_back(&capsule);
    Tevlo::HingeJoint& hinge = Add<Tevlo::HingeJoint>(go);
    hinge.m_Limits.min = -30.0f;
    hinge.m_UseSpring = true;
    sources.push_back(&hinge);
    sources.push_back(&Add<Tevlo::ConfigurableJoint>(go));
    sources.push_back(&Add<Tevlo::CharacterJoint>(go));
    sources.push_back(&Add<Tevlo::SpringJoint>(go));
    sources.push_back(&Add<WheelCollider>(go));
    MeshCollider& mesh = Add<MeshCollider>(go);
    mesh.SetConvex(true);
    mesh.SetSmoothSphereCollisions(true);
    sources.push_back(&mesh);
    for (Object* source : sources)
    {
        const ByteVector bytes = Write(*source);
        Object* copy = Object::Produce(source->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(reader, 0, bytes.size());
        copy->Transfer(read);
        EXPECT_EQ(read.GetCachedReader().EndRead(), bytes.size()) << source->GetClassName();
        EXPECT_EQ(Write(*copy), bytes) << source->GetClassName();
        Object::DestroyImmediate(copy);
    }
}
} // namespace
