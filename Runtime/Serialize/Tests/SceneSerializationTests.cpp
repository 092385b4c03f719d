// Scenes written by the data builder and read back through the serialized
// file reader: game objects, their components and the transform hierarchy.
#include <gtest/gtest.h>
#include "Runtime/Objects/GameManager.h"
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializeTestObjects.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Instance IDs that the tests give to the objects they read: even and
// positive like those of file objects, far from anything else in the run.
constexpr int32_t kFirstLoadedInstanceID = 5000000;
// Local identifier 3 becomes 5000006. The ID follows from the local identifier alone, so a
// reference can be translated before its target has been read.
int32_t LoadedInstanceID(int32_t localIdentifier) { return kFirstLoadedInstanceID + 2 * localIdentifier; }

// Read side of a file opened alone: a reference into the same file names
// the object that the test reads under LoadedInstanceID; references into
// other files read as null.
struct SingleFileResolver : SerializedReferenceResolver
{
    // File ID 0 is the file itself, so (0, 3) gives 5000006, the ID under which Load reads object
    // 3. Any other file ID gives 0, because no second file is open here.
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override { return fileID == 0 ? LoadedInstanceID(pathID) : 0; }
    void InstanceIDToFileID(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
};

// Reads every object of one file as a scene load does: all objects first,
// then repair, then awake in queue order. Destroys them again.
class LoadedScene
{
public:
    ~LoadedScene()
    {
        // Destroys in descending order of local identifier. This also cleans up after a failed
        // Load, since the objects that were read are already in the map.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            Object::DestroyImmediate(it->second);
    }

    bool Load(SerializedFile& file)
    {
        SingleFileResolver resolver;
        // References are translated while objects are read, so the resolver must be in place
        // before the first ReadObject. It lives on this stack frame, so the previous one is put
        // back before any return.
        SerializedReferenceResolver* previous = SetSerializedReferenceResolver(&resolver);
        std::vector<int32_t> ids;
        file.GetAllFileIDs(ids);
        for (int32_t local : ids)
        {
            // Stays null when nothing could be read. Such an entry is left out of the map, and the
            // size comparison below turns it into a failed load.
            Object* object = nullptr;
            file.ReadObject(local, LoadedInstanceID(local), kCreateObjectDefault, false, nullptr, object);
            if (object != nullptr)
                m_Objects[local] = object;
        }
        SetSerializedReferenceResolver(previous);
        if (m_Objects.size() != ids.size())
            return false;
        // Only now do all objects exist, so a repair that follows a link can find its target. The
        // awake queue runs last and sees repaired objects.
        for (auto& entry : m_Objects)
            entry.second->CheckConsistency();
        LoadedObjectAwakeQueue queue(kMemTempAlloc);
        for (auto& entry : m_Objects)
            queue.Add(*entry.second);
        queue.AwakeAll(kDidLoadFromDisk);
        return true;
    }

    Object* Get(int32_t local) const
    {
        auto found = m_Objects.find(local);
        return found != m_Objects.end() ? found->second : nullptr;
    }
    // Returns the first match in order of local identifier, or null. The class ID is compared
    // first, which makes the cast valid.
    GameObject* FindGameObject(const char* name) const
    {
        for (const auto& entry : m_Objects)
            if (entry.second->GetClassID() == GameObject::kClassID && std::strcmp(entry.second->GetName(), name) == 0)
                return static_cast<GameObject*>(entry.second);
        return nullptr;
    }
    size_t Count() const { return m_Objects.size(); }

private:
    // Keyed by local identifier. The map owns the objects, and its order is the order of repair
    // and of filling the awake queue.
    std::map<int32_t, Object*> m_Objects;
};

class SceneSerialization : public testing::Test
{
protected:
    // The class table must know the test classes before a builder or a file read can create their
    // objects.
    void SetUp() override { EnsureSerializeTestClasses(); }
};

// The transform must be attached to a game object, because the pointer is dereferenced unchecked.
GameObject& GameObjectOf(Transform& transform) { return *transform.GetGameObjectPtr(); }

void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// One line per node: indentation, name, type, byte size, meta flags, and
// the version and array mark where they are not the defaults.
void DumpTree(const TypeTree& node, int depth, std::string& out)
{
    char line[256];
    // The indentation is an empty string padded to twice the depth, so a node at depth 3 starts
    // after six spaces. Version 1 and non-arrays print nothing extra: "size int 4 0x10041" is a
    // complete line, while "Base GameObject -1 0x8000 v4" shows a version.
    std::snprintf(line, sizeof(line), "%*s%s %s %d 0x%x%s%s\n", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(),
        node.m_ByteSize, node.m_MetaFlag, node.m_Version != 1 ? (" v" + std::to_string(node.m_Version)).c_str() : "",
        node.m_IsArray != 0 ? " array" : "");
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpTree(child, depth + 1, out);
}

std::string DumpObjectTree(Object& object, uint32_t flags = 0)
{
    TypeTree tree;
    // The flags decide which fields are described, so the same object gives a shorter dump with
    // kOmitHierarchyLinks.
    GenerateObjectTypeTree(object, tree, flags);
    std::string out;
    DumpTree(tree, 0, out);
    return out;
}

// Instance ID 0 asks for a run-time ID. The caller owns the object and has to destroy it.
template<class T>
T* ProduceForTest()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// A game object with a Transform, outside any builder.
Transform& MakeLooseGameObject(const char* name)
{
    GameObject* go = ProduceForTest<GameObject>();
    Transform* transform = ProduceForTest<Transform>();
    // Both objects are reset by hand, because no load fills them. The name is set after the reset,
    // and the transform is appended without notification.
    go->Reset();
    go->SetName(name);
    transform->Reset();
    go->AppendComponentNoNotify(*transform);
    return *transform;
}

void DestroyLooseGameObject(Transform& transform)
{
    // Fetched first, because the transform is the only way to the game object and is destroyed
    // before it.
    GameObject* go = transform.GetGameObjectPtr();
    Object::DestroyImmediate(&transform);
    Object::DestroyImmediate(go);
}

// Copies the bytes, so the offset need not be aligned for T. The caller must have checked that
// offset + sizeof(T) lies within the buffer.
template<class T>
T ReadAt(const ByteVector& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
}

TEST_F(SceneSerialization, HierarchyWrittenByTheDataBuilderReadsBackEqual)
{
    DataFolderBuilder builder;
    Transform* root = AddSceneGameObject(builder, "level1", "Root", nullptr);
    Transform* a = AddSceneGameObject(builder, "level1", "A", root);
    Transform* b = AddSceneGameObject(builder, "level1", "B", root);
    Transform* leaf = AddSceneGameObject(builder, "level1", "Leaf", a);
    ASSERT_NE(leaf, nullptr);
    // Each transform gets values that a mistake would change visibly: a quarter turn about y with
    // a uniform scale here, a scale with one negative axis on B, and plain positions on A and
    // Leaf.
    root->SetLocalPositionRotationScale(Vector3f(1, 2, 3), Quaternionf(0, 0.70710678f, 0, 0.70710678f), Vector3f(2, 2, 2));
    a->SetLocalPosition(Vector3f(1, 0, 0));
    b->SetLocalPositionRotationScale(Vector3f(0, 1, 0), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(1, -2, 3));
    leaf->SetLocalPosition(Vector3f(0, 0, 1));
    GameObjectOf(*root).SetLayer(5);
    GameObjectOf(*root).SetTag(3);
    GameObjectOf(*b).SetSelfActiveFlag(false);

    std::string folder = TestTempFolder() + "/scene-roundtrip";
    ASSERT_TRUE(builder.WriteFolder(folder));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(folder + "/level1", ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0));
    // Starts after writing and opening, so the empty log below speaks for reading, repair and
    // awake alone.
    LogCapture log;
    LoadedScene scene;
    ASSERT_TRUE(scene.Load(file));
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    // Four game objects and their four transforms.
    ASSERT_EQ(scene.Count(), 8u);

    // Every loaded object matches the one written under the same local ID.
    auto loaded = [&](Object& original) -> Object* {
        std::string name;
        int32_t local = 0;
        // Goes from a written object to its local identifier and from there to the loaded copy. An
        // object that the builder cannot locate gives null.
        return builder.GetLocation(original.GetInstanceID(), name, local) ? scene.Get(local) : nullptr;
    };
    for (Transform* original : {root, a, b, leaf})
    {
        SCOPED_TRACE(GameObjectOf(*original).GetName());
        Transform* copy = static_cast<Transform*>(loaded(*original));
        ASSERT_NE(copy, nullptr);
        GameObject& go = GameObjectOf(*original);
        GameObject* goCopy = copy->GetGameObjectPtr();
        // Checks the link from both sides: the game object reached through the loaded transform
        // must be the one stored under the original's local identifier.
        ASSERT_EQ(goCopy, loaded(go));
        EXPECT_STREQ(goCopy->GetName(), go.GetName());
        EXPECT_EQ(goCopy->GetLayer(), go.GetLayer());
        EXPECT_EQ(goCopy->GetTag(), go.GetTag());
        EXPECT_EQ(goCopy->IsSelfActive(), go.IsSelfActive());
        ASSERT_EQ(goCopy->GetComponentCount(), 1);
        EXPECT_EQ(goCopy->GetComponentClassIDAtIndex(0), Transform::kClassID);
        EXPECT_EQ(goCopy->GetComponentPtrAtIndex(0), copy);

        // Local values are stored as they are and must match exactly. World values are computed
        // again from the hierarchy, so they are compared with a tolerance further down.
        EXPECT_EQ(copy->GetLocalPosition(), original->GetLocalPosition());
        EXPECT_EQ(copy->GetLocalRotation(), original->GetLocalRotation());
        EXPECT_EQ(copy->GetLocalScale(), original->GetLocalScale());
        EXPECT_EQ(copy->GetLocalScaleClass(), original->GetLocalScaleClass());
        // Parents and children are compared as loaded copies, never as originals. A root has no
        // parent on either side.
        EXPECT_EQ(copy->GetParent(), original->GetParent() != nullptr ? loaded(*original->GetParent()) : nullptr);
        ASSERT_EQ(copy->GetChildrenCount(), original->GetChildrenCount());
        for (int i = 0; i < copy->GetChildrenCount(); ++i)
            EXPECT_EQ(&copy->GetChild(i), loaded(original->GetChild(i)));
        // World values come out of the loaded hierarchy as they did before.
        ExpectNear(copy->GetPosition(), original->GetPosition());
        ExpectNear(copy->GetWorldScaleLossy(), original->GetWorldScaleLossy());
        EXPECT_FALSE(goCopy->IsPersistent());
    }
    // The scale (1, -2, 3) has unequal sizes, which gives 2, and one negative axis, an odd number,
    // which adds kOddNegativeScaleTransform.
    EXPECT_EQ(static_cast<Transform*>(loaded(*b))->GetLocalScaleClass(), 2 + kOddNegativeScaleTransform);
    EXPECT_TRUE(scene.FindGameObject("Root")->IsActive());
    EXPECT_TRUE(scene.FindGameObject("Leaf")->IsActive());
    // Only B had its own flag cleared. Leaf hangs below A, so B's state does not reach it.
    EXPECT_FALSE(scene.FindGameObject("B")->IsActive());
}

TEST_F(SceneSerialization, DefaultMainDataHoldsTheFirstScene)
{
    std::string folder = TestTempFolder() + "/default-scene";
    ASSERT_TRUE(BuildDefaultDataFolder(folder));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(folder + "/mainData", ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0));
    LogCapture log;
    LoadedScene scene;
    ASSERT_TRUE(scene.Load(file));
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    // Beside the global managers (and components of classes this test does
    // not register): the two game objects with their transforms.
    std::vector<int32_t> ids;
    file.GetAllFileIDs(ids);
    // Counts by the class ID stored in the file, independently of the loaded objects: two game
    // objects and two transforms make the 4 expected below.
    size_t hierarchyObjects = 0;
    for (int32_t local : ids)
    {
        const int classID = file.GetClassIDOfObject(local);
        if (classID == GameObject::kClassID || classID == Transform::kClassID)
            ++hierarchyObjects;
    }
    EXPECT_EQ(scene.Count(), ids.size());
    EXPECT_EQ(hierarchyObjects, 4u);
    GameObject* main = scene.FindGameObject("Main");
    GameObject* child = scene.FindGameObject("Child");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(child, nullptr);
    Transform* mainTransform = main->QueryTransform();
    ASSERT_NE(mainTransform, nullptr);
    EXPECT_EQ(mainTransform->GetParent(), nullptr);
    ASSERT_EQ(mainTransform->GetChildrenCount(), 1);
    EXPECT_EQ(mainTransform->GetChild(0).GetGameObjectPtr(), child);
    EXPECT_TRUE(main->IsActive());
    EXPECT_TRUE(child->IsActive());
    ExpectNear(child->QueryTransform()->GetPosition(), Vector3f(0, 0, 0));
    // The path names the root first and then the child, and it must lead to the objects just
    // loaded.
    EXPECT_EQ(FindGameObjectByPath("/Main/Child"), child->QueryTransform());
}

TEST_F(SceneSerialization, BinaryLayoutOfGameObjectAndTransform)
{
    Transform& parent = MakeLooseGameObject("Main");
    Transform& child = MakeLooseGameObject("Kid");
    child.SetParent(&parent, kDisableTransformMessage);
    GameObject& go = GameObjectOf(parent);
    go.SetLayer(7);
    go.SetTag(5);
    go.SetSelfActiveFlag(true);
    parent.SetLocalPositionRotationScale(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(4, 5, 6));

    // In memory references are written as (instance ID, 0).
    ByteVector bytes;
    WriteObjectToBuffer(go, bytes, 0);
    // Component count (4), one component as class ID and reference (4 + 8), layer (4), name as
    // length and characters (4 + 4), tag (2) and active flag (1) make 31 bytes. The offsets read
    // below follow from this.
    ASSERT_EQ(bytes.size(), 4u + 12u + 4u + 8u + 2u + 1u);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0), 1);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 4), Transform::kClassID);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 8), parent.GetInstanceID());
    EXPECT_EQ(ReadAt<int32_t>(bytes, 12), 0);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 16), 7u);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 20), 4);
    EXPECT_EQ(std::memcmp(bytes.data() + 24, "Main", 4), 0);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 28), 5);
    EXPECT_EQ(bytes[30], 1);

    // A name whose length is no multiple of 4 is padded with zeros.
    go.SetName("Hello");
    WriteObjectToBuffer(go, bytes, 0);
    // The five letters take 8 bytes, so the tag moves from offset 28 to 32. The size is that of
    // this object alone, so each write replaces the buffer's former content.
    ASSERT_EQ(bytes.size(), 4u + 12u + 4u + 4u + 8u + 2u + 1u);
    EXPECT_EQ(std::memcmp(bytes.data() + 24, "Hello\0\0\0", 8), 0);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 32), 5);

    WriteObjectToBuffer(parent, bytes, 0);
    // Game object reference (8), ten floats (40), child count (4), one child (8) and father (8)
    // make 68 bytes. The child count is therefore at 48, the child at 52 and the father at 60.
    ASSERT_EQ(bytes.size(), 8u + 40u + 4u + 8u + 8u);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0), go.GetInstanceID());
    // The rotation comes first, then position and scale, which is not the argument order of
    // SetLocalPositionRotationScale.
    const float expected[10] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ReadAt<float>(bytes, 8 + 4 * size_t(i)), expected[i]) << i;
    EXPECT_EQ(ReadAt<int32_t>(bytes, 48), 1);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 52), child.GetInstanceID());
    EXPECT_EQ(ReadAt<int32_t>(bytes, 60), 0);  // no father

    // Without the hierarchy links only the local values remain.
    WriteObjectToBuffer(parent, bytes, kOmitHierarchyLinks);
    EXPECT_EQ(bytes.size(), 40u);
    WriteObjectToBuffer(go, bytes, kOmitHierarchyLinks);
    // Layer, name length, the padded "Hello", tag and active flag: 19 bytes, without component
    // count and list.
    EXPECT_EQ(bytes.size(), 4u + 4u + 8u + 2u + 1u);

    DestroyLooseGameObject(child);
    DestroyLooseGameObject(parent);
}

TEST_F(SceneSerialization, TypeTreesOfTheObjectModelClasses)
{
    Transform& transform = MakeLooseGameObject("Main");
    GameObject& go = GameObjectOf(transform);
    // A size of -1 marks content of variable length and passes up to the enclosing nodes. Fixed
    // parts add up: the pair is 12 bytes, 4 for the class ID and 8 for the reference.
    EXPECT_EQ(DumpObjectTree(go),
        "Base GameObject -1 0x8000 v4\n"
        "  m_Component vector -1 0x10041\n"
        "    Array Array -1 0x10041 array\n"
        "      size int 4 0x10041\n"
        "      data pair 12 0x10041\n"
        "        first int 4 0x10041\n"
        "        second PPtr<Component> 8 0x10041\n"
        "          m_FileID int 4 0x10041\n"
        "          m_PathID int 4 0x10041\n"
        "  m_Layer unsigned int 4 0x0\n"
        "  m_Name string -1 0xc000\n"
        "    Array Array -1 0x4001 array\n"
        "      size int 4 0x1\n"
        "      data char 1 0x1\n"
        "  m_Tag UInt16 2 0x0\n"
        "  m_IsActive bool 1 0x0\n");
    // The field order here is the byte order checked in the layout test. m_Father carries 0x10001
    // while the other references carry 0x10041; the remap test expects the same words for its
    // visits.
    EXPECT_EQ(DumpObjectTree(transform),
        "Base Transform -1 0x0\n"
        "  m_GameObject PPtr<GameObject> 8 0x10041\n"
        "    m_FileID int 4 0x10041\n"
        "    m_PathID int 4 0x10041\n"
        "  m_LocalRotation Quaternionf 16 0x800\n"
        "    x float 4 0x800\n"
        "    y float 4 0x800\n"
        "    z float 4 0x800\n"
        "    w float 4 0x800\n"
        "  m_LocalPosition Vector3f 12 0x800\n"
        "    x float 4 0x800\n"
        "    y float 4 0x800\n"
        "    z float 4 0x800\n"
        "  m_LocalScale Vector3f 12 0x800\n"
        "    x float 4 0x800\n"
        "    y float 4 0x800\n"
        "    z float 4 0x800\n"
        "  m_Children vector -1 0x10041\n"
        "    Array Array -1 0x10041 array\n"
        "      size int 4 0x10041\n"
        "      data PPtr<Transform> 8 0x10041\n"
        "        m_FileID int 4 0x10041\n"
        "        m_PathID int 4 0x10041\n"
        "  m_Father PPtr<Transform> 8 0x10001\n"
        "    m_FileID int 4 0x10001\n"
        "    m_PathID int 4 0x10001\n");

    // The hierarchy links are not described when they are left out.
    EXPECT_EQ(DumpObjectTree(go, kOmitHierarchyLinks),
        "Base GameObject -1 0x8000 v4\n"
        "  m_Layer unsigned int 4 0x0\n"
        "  m_Name string -1 0xc000\n"
        "    Array Array -1 0x4001 array\n"
        "      size int 4 0x1\n"
        "      data char 1 0x1\n"
        "  m_Tag UInt16 2 0x0\n"
        "  m_IsActive bool 1 0x0\n");
    // The game object reference counts as a hierarchy link too, so it goes together with the
    // children.
    EXPECT_EQ(DumpObjectTree(transform, kOmitHierarchyLinks).find("m_GameObject"), std::string::npos);
    EXPECT_EQ(DumpObjectTree(transform, kOmitHierarchyLinks).find("m_Children"), std::string::npos);

    // Local values lie inside the object: their nodes know where.
    TypeTree tree;
    GenerateObjectTypeTree(transform, tree, 0);
    const TypeTree* position = FindTypeTreeNodeByPath(tree, "m_LocalPosition.y");
    ASSERT_NE(position, nullptr);
    // The node points into the live transform, so m_DirectPtr is of use only while that object
    // exists.
    EXPECT_EQ(static_cast<const char*>(position->m_DirectPtr), reinterpret_cast<const char*>(&transform.GetLocalPosition().y));
    // The field belongs to Transform and must lie behind the Component part of the object.
    EXPECT_GE(position->m_ByteOffset, int32_t(sizeof(Component)));

    Component* component = ProduceForTest<Component>();
    // With a reference as its only field a component has a fixed size, so the root shows 8 rather
    // than -1. The class checked next has no fields and shows 0.
    EXPECT_EQ(DumpObjectTree(*component),
        "Base Component 8 0x0\n"
        "  m_GameObject PPtr<GameObject> 8 0x10041\n"
        "    m_FileID int 4 0x10041\n"
        "    m_PathID int 4 0x10041\n");
    Object::DestroyImmediate(component);
    EditorExtension* extension = ProduceForTest<EditorExtension>();
    EXPECT_EQ(DumpObjectTree(*extension), "Base EditorExtension 0 0x0\n");
    Object::DestroyImmediate(extension);
    DestroyLooseGameObject(transform);
}

namespace
{
// NamedObject is abstract: a concrete asset that adds nothing.
class TestNamedAsset : public NamedObject
{
public:
    // Built directly with a memory label, without Object::Produce, so the test can keep its
    // instances on the stack.
    TestNamedAsset() : NamedObject(kMemBaseObject, kCreateObjectDefault) {}
};
}

TEST_F(SceneSerialization, NamedObjectTransfersItsName)
{
    TestNamedAsset source;
    source.SetName("Some asset name");
    ByteVector bytes;
    WriteObjectToBuffer(source, bytes, 0);
    // The 4-byte length holds 15, the real number of characters, while the characters themselves
    // are padded to 16.
    ASSERT_EQ(bytes.size(), 4u + 16u);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0), 15);
    TestNamedAsset copy;
    ReadObjectFromBuffer(copy, bytes, 0);
    EXPECT_STREQ(copy.GetName(), "Some asset name");

    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &copy, sizeof(copy));
    // The root node is opened and closed by hand here. The transfer in between adds the object's
    // fields as its children.
    transfer.BeginField("Base", "TestNamedAsset", &copy, 0);
    copy.Transfer(transfer);
    transfer.EndField();
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_Name");
    EXPECT_EQ(tree.m_Children.front().m_Type, "string");
    // The transfer was given the object's address and size, so it can express the field as an
    // offset within the object.
    EXPECT_GE(tree.m_Children.front().m_ByteOffset, 0);
}

namespace
{
// Records every reference visited and answers a mapped ID.
struct RecordingFunctor : GenerateIDFunctor
{
    std::map<int32_t, int32_t> mapping;
    // Pairs of ID and meta flags in the order of the visits, so tests can check the order as well
    // as the content.
    std::vector<std::pair<int32_t, uint32_t>> visited;
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        visited.emplace_back(instanceID, metaFlags);
        auto found = mapping.find(instanceID);
        // An ID without a mapping is answered with itself, so storing the result leaves that
        // reference naming the same object.
        return found != mapping.end() ? found->second : instanceID;
    }
};

void Remap(Object& object, RecordingFunctor& functor, bool storeResults, uint32_t flags = 0)
{
    // Each run starts with an empty list, so a check sees the visits of that run only.
    functor.visited.clear();
    ReferenceRemapTransfer transfer(flags, storeResults);
    transfer.SetGenerateIDFunctor(&functor);
    object.Transfer(transfer);
}
}

TEST_F(SceneSerialization, RemapVisitsEveryReferenceWithItsFlags)
{
    Transform& parent = MakeLooseGameObject("Parent");
    Transform& first = MakeLooseGameObject("First");
    Transform& second = MakeLooseGameObject("Second");
    first.SetParent(&parent, kDisableTransformMessage);
    second.SetParent(&parent, kDisableTransformMessage);
    GameObject& go = GameObjectOf(parent);
    using Visit = std::pair<int32_t, uint32_t>;

    RecordingFunctor functor;
    functor.mapping = {{go.GetInstanceID(), 1000}, {first.GetInstanceID(), 1002}, {second.GetInstanceID(), 1004},
        {parent.GetInstanceID(), 1006}};
    Remap(parent, functor, false);
    // The order is that of the fields: game object, both children, father. The missing father is
    // visited as well, with ID 0.
    EXPECT_EQ(functor.visited, (std::vector<Visit>{{go.GetInstanceID(), 0x10041u}, {first.GetInstanceID(), 0x10041u},
        {second.GetInstanceID(), 0x10041u}, {0, 0x10001u}}));
    // Without stored results the links stay resolved pointers.
    EXPECT_TRUE(parent.GetChildrenInternal()[0].IsResolved());
    EXPECT_EQ(&parent.GetChild(1), &second);

    Remap(go, functor, false);
    // The component list holds the game object's only reference. The class ID stored beside it is
    // a plain number and is not visited.
    EXPECT_EQ(functor.visited, (std::vector<Visit>{{parent.GetInstanceID(), 0x10041u}}));

    // Hierarchy links are not visited when they are left out.
    Remap(parent, functor, true, kOmitHierarchyLinks);
    EXPECT_TRUE(functor.visited.empty());
    Remap(go, functor, true, kOmitHierarchyLinks);
    EXPECT_TRUE(functor.visited.empty());

    // Stored results become unresolved instance IDs.
    GameObject& firstGo = GameObjectOf(first);
    // The mapping turns the parent into 1006. The game object of "First" is not mapped; only that
    // of "Parent" is.
    Remap(first, functor, true);
    EXPECT_FALSE(first.GetParentRef().IsResolved());
    EXPECT_EQ(first.GetParentRef().GetInstanceID(), 1006);
    // An ID the functor does not map is stored unchanged and resolves again.
    EXPECT_FALSE(first.GetGameObjectRef().IsResolved());
    EXPECT_EQ(first.GetGameObjectPtr(), &firstGo);
    Remap(parent, functor, true);
    // An unresolved link keeps its ID in the pointer word with the lowest bit set, so 1002 is
    // stored as 1003. The bit is free because the IDs used here are even.
    EXPECT_EQ(parent.GetChildrenInternal()[0].GetRawWord(), uintptr_t(1002 | 1));
    EXPECT_EQ(parent.GetChildrenInternal()[1].GetRawWord(), uintptr_t(1004 | 1));

    // Put the links back before the objects go.
    parent.GetChildrenInternal()[0] = &first;
    parent.GetChildrenInternal()[1] = &second;
    first.GetParentRef() = &parent;
    parent.SetGameObjectInternal(&go);
    DestroyLooseGameObject(second);
    DestroyLooseGameObject(first);
    DestroyLooseGameObject(parent);
}

TEST_F(SceneSerialization, PPtrFieldsTransferAsReferences)
{
    struct Holder
    {
        PPtr<GameObject> target;
    } holder;
    holder.target.SetInstanceID(40);
    TypeTree tree;
    TypeTreeTransfer describe(0, tree, &holder, sizeof(holder));
    describe.Transfer(holder.target, "m_Target", kStrongPPtrMask);
    // No field was opened around this transfer, so the reference itself becomes the root of the
    // tree, with its two parts as children.
    EXPECT_EQ(tree.m_Type, "PPtr<GameObject>");
    ASSERT_EQ(tree.m_Children.size(), 2u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_FileID");
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_PathID");
    EXPECT_EQ(tree.m_ByteSize, 8);

    RecordingFunctor functor;
    functor.mapping = {{40, 42}};
    // With false the functor is asked, but its answer is dropped: the holder still has 40 after
    // the visit. The second transfer stores the answer, 42.
    ReferenceRemapTransfer keep(0, false);
    keep.SetGenerateIDFunctor(&functor);
    keep.Transfer(holder.target, "m_Target", kStrongPPtrMask);
    EXPECT_EQ(holder.target.GetInstanceID(), 40);
    ASSERT_EQ(functor.visited.size(), 1u);
    EXPECT_EQ(functor.visited[0].second, uint32_t(kStrongPPtrMask));
    ReferenceRemapTransfer store(0, true);
    store.SetGenerateIDFunctor(&functor);
    store.Transfer(holder.target, "m_Target");
    EXPECT_EQ(holder.target.GetInstanceID(), 42);
    // No object has the ID 42, so the reference keeps its number but resolves to null.
    EXPECT_EQ(holder.target.Get(), nullptr);
}

TEST_F(SceneSerialization, CopySerializedKeepsTheDestinationsPlaceInTheScene)
{
    Transform& source = MakeLooseGameObject("Source");
    Transform& destination = MakeLooseGameObject("Destination");
    Transform& destinationChild = MakeLooseGameObject("Child");
    destinationChild.SetParent(&destination, kDisableTransformMessage);
    source.SetLocalPositionRotationScale(Vector3f(5, 6, 7), Quaternionf(0, 0, 1, 0), Vector3f(3, 3, 3));

    CopySerialized(source, destination);
    // Only local values are copied. The game object, child and father links stay those of the
    // destination, which the following checks confirm.
    EXPECT_EQ(destination.GetLocalPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(destination.GetLocalRotation(), Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(destination.GetLocalScale(), Vector3f(3, 3, 3));
    // The copied scale (3, 3, 3) is uniform, which is class 1. The class has to follow the new
    // scale, although it is not part of the serialized data.
    EXPECT_EQ(destination.GetLocalScaleClass(), 1);
    EXPECT_STREQ(destination.GetGameObjectPtr()->GetName(), "Destination");
    ASSERT_EQ(destination.GetChildrenCount(), 1);
    EXPECT_EQ(&destination.GetChild(0), &destinationChild);
    // The child sits at its parent's origin, so its world position must follow the parent's new
    // local position.
    ExpectNear(destinationChild.GetPosition(), Vector3f(5, 6, 7));

    CopySerialized(GameObjectOf(source), GameObjectOf(destination));
    // The name is plain data and is copied. The component list counts as a hierarchy link and
    // stays, so the destination keeps its own transform.
    EXPECT_STREQ(GameObjectOf(destination).GetName(), "Source");
    ASSERT_EQ(GameObjectOf(destination).GetComponentCount(), 1);
    EXPECT_EQ(GameObjectOf(destination).GetComponentPtrAtIndex(0), &destination);

    DestroyLooseGameObject(destinationChild);
    DestroyLooseGameObject(destination);
    DestroyLooseGameObject(source);
}

namespace
{
struct CorruptCase
{
    const char* name;
    size_t offset;   // where the patch goes, or the new size when `truncate`
    // Overwrites four bytes at the offset; not used when the case truncates.
    int32_t value;
    bool truncate;
    const char* message;
};
}

// Broken game object data: every case ends in a message, sane fields and no
// read outside the data.
TEST_F(SceneSerialization, CorruptGameObjectDataIsReportedAndContained)
{
    Transform& transform = MakeLooseGameObject("Main");
    GameObject& go = GameObjectOf(transform);
    ByteVector good;
    WriteObjectToBuffer(go, good, 0);
    // The offsets come from the 31-byte layout tested above: count at 0, layer at 16, name length
    // at 20. After the count 27 bytes remain, enough for two components of 12 bytes but not for
    // three, so 3 is the smallest count that does not fit. Size 22 cuts through the name's length,
    // and size 30 drops just the active flag.
    const CorruptCase cases[] = {
        {"negative component count", 0, -1, false, "is corrupted!"},
        {"huge component count", 0, 0x7FFFFFFF, false, "is corrupted!"},
        {"count one past the data", 0, 3, false, "is corrupted!"},
        {"huge name length", 20, 0x40000000, false, "is corrupted!"},
        {"layer outside 0..31", 16, 40, false, "The layer needs to be in the range [0...31]"},
        {"cut inside the name", 22, 0, true, "is corrupted!"},
        {"cut before the active flag", 30, 0, true, "is corrupted!"},
    };
    for (const CorruptCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteVector bytes = good;
        if (c.truncate)
            bytes.resize(c.offset);
        else
            std::memcpy(bytes.data() + c.offset, &c.value, sizeof(c.value));
        GameObject* copy = ProduceForTest<GameObject>();
        copy->Reset();
        // A new capture for each case, so the expected message must come from this read.
        LogCapture log;
        ReadObjectFromBuffer(*copy, bytes, 0);
        EXPECT_TRUE(log.Contains(c.message)) << log.AllText();
        // The stored layer of 40 must not reach the object, because valid layers end at 31.
        EXPECT_LT(copy->GetLayer(), 32u);
        // A count is bounded by the bytes that are there.
        EXPECT_LE(size_t(copy->GetComponentCount()), bytes.size());
        // "Main" is the longest name the data can give, so a longer one would mean that bytes from
        // elsewhere were taken in.
        EXPECT_LE(std::strlen(copy->GetName()), 4u);
        Object::DestroyImmediate(copy);
    }
    DestroyLooseGameObject(transform);
}

TEST_F(SceneSerialization, CorruptTransformDataIsReportedAndContained)
{
    Transform& parent = MakeLooseGameObject("Parent");
    Transform& child = MakeLooseGameObject("Child");
    child.SetParent(&parent, kDisableTransformMessage);
    ByteVector good;
    WriteObjectToBuffer(parent, good, 0);
    // The offsets come from the 68-byte layout of a transform with one child: rotation from 8 to
    // 23, child count at 48, father at 60. The huge count would need 0x10000000 times 8 bytes,
    // which is 2147483648 and just too large for a signed 32-bit size.
    const CorruptCase cases[] = {
        {"negative child count", 48, -5, false, "is corrupted!"},
        {"huge child count", 48, 0x10000000, false, "is corrupted!"},
        {"cut inside the rotation", 12, 0, true, "is corrupted!"},
        {"cut before the father", 60, 0, true, "is corrupted!"},
    };
    for (const CorruptCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteVector bytes = good;
        if (c.truncate)
            bytes.resize(c.offset);
        else
            std::memcpy(bytes.data() + c.offset, &c.value, sizeof(c.value));
        Transform* copy = ProduceForTest<Transform>();
        LogCapture log;
        ReadObjectFromBuffer(*copy, bytes, 0);
        EXPECT_TRUE(log.Contains(c.message)) << log.AllText();
        // The data holds one child, so a damaged count may leave fewer children but not more.
        EXPECT_LE(copy->GetChildrenCount(), 1);
        Object::DestroyImmediate(copy);
    }
    // The child goes first and the parent after it, as in the other tests that link loose game
    // objects.
    DestroyLooseGameObject(child);
    DestroyLooseGameObject(parent);
}
