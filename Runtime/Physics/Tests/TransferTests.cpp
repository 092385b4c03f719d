/*
 * Checks the serialized form of physics components from two sides: the bytes they produce and the
 * type trees that describe those bytes. The round trip sends a source through Write, reads the
 * bytes into a fresh object of the same class, then sends that copy through Write and compares the
 * two buffers. The description test generates trees from live objects and looks up fields by name
 * through Child.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace
{
// Writing has to be completed before the bytes are returned, because the cached writer may still
// hold data that has not reached the vector.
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
    // Values that differ from a new object's make the comparison meaningful: a field that is
    // written but not read back would leave the copy at its default and change the second buffer.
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
        // An end position short of the size means the read skipped fields the write stored. EXPECT
        // rather than ASSERT lets the loop reach the destroy call and go on to the next class.
        EXPECT_EQ(read.GetCachedReader().EndRead(), bytes.size()) << source->GetClassName();
        EXPECT_EQ(Write(*copy), bytes) << source->GetClassName();
        Object::DestroyImmediate(copy);
    }
}

// Searches direct children and returns the first match, or null. The pointer refers into the given
// tree, so it is valid only while that tree lives.
const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& c : node.m_Children)
        if (c.m_Name == name)
            return &c;
    return nullptr;
}

// The descriptions a data file carries: the settings' vector nodes are
// compact rows, and every joint drive record is described at version 2. The
// stored bytes are those of the round trip above.
TEST_F(PhysicsTest, TypeTreesCarryTheVectorFlagAndTheDriveVersion)
{
    GameObject& go = Make("holder");
    Object* material = Object::Produce(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(material, nullptr);
    struct Case
    {
        Object* object;
        const char* field;
        uint32_t meta;
    };
    // The flags are compared whole, so a stray extra bit fails too: gravity must carry exactly
    // 0x200800 and the friction direction exactly 0x200000.
    const Case flagged[] = {{manager, "m_Gravity", 0x800u | 0x200000u}, {material, "frictionDirection2", 0x200000u}};
    for (const Case& c : flagged)
    {
        TypeTree tree;
        GenerateObjectTypeTree(*c.object, tree, 0);
        const TypeTree* node = Child(tree, c.field);
        ASSERT_NE(node, nullptr) << c.field;
        EXPECT_EQ(node->m_Type, "Vector3f") << c.field;
        EXPECT_EQ(node->m_MetaFlag, c.meta) << c.field;
    }
    TypeTree materialTree;
    GenerateObjectTypeTree(*material, materialTree, 0);
    // A plain friction value of the same object must lack the bit, which shows that it follows the
    // field's type and not the object.
    EXPECT_EQ(Child(materialTree, "dynamicFriction2")->m_MetaFlag & 0x200000u, 0u);
    Object::DestroyImmediate(material);

    TypeTree jointTree;
    GenerateObjectTypeTree(Add<Tevlo::ConfigurableJoint>(go), jointTree, 0);
    int drives = 0;
    for (const TypeTree& node : jointTree.m_Children)
    {
        if (node.m_Type != "JointDrive")
            continue;
        ++drives;
        EXPECT_EQ(node.m_Version, 2) << node.m_Name;
        // Asserted because the lines below take the first child, which an empty node does not
        // have.
        ASSERT_EQ(node.m_Children.size(), 4u) << node.m_Name;
        EXPECT_EQ(node.m_Children.front().m_Name, "mode");
        EXPECT_EQ(node.m_Children.front().m_Version, 1);
    }
    // Without this count the loop would also pass if no child had the JointDrive type.
    EXPECT_EQ(drives, 6);
    EXPECT_EQ(Child(jointTree, "m_LinearLimit")->m_Version, 1);
}
} // namespace
