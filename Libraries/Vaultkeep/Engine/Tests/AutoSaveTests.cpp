// The auto-save parts of a game object: what is saved goes to its own tag,
// a load brings it to another object of the same tag prefix, and a process
// killed inside its saves leaves every part readable.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include "Libraries/Vaultkeep/Engine/Vx2AutoSave.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"

namespace
{
Mesh* TriangleMesh(float size)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    const Vector3f vertices[] = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}};
    const int32_t triangles[] = {0, 1, 2};
    mesh->SetVertices(vertices, 3);
    mesh->SetTriangles(triangles, 3, 0);
    return mesh;
}

struct AutoSaveScene : testing::Test
{
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }
    GameObject& Make(const char* name, const char* component = nullptr)
    {
        GameObject& go = CreateGameObject(name, "Transform", component, nullptr);
        objects.push_back(&go);
        return go;
    }
    Vx2Folder folder;
    Vx2Settings settings;
    std::vector<GameObject*> objects;
};

TEST_F(AutoSaveScene, ChosenPartsGoToTheirTagsAndComeBackOnAnotherObject)
{
    GameObject& saved = Make("Player", "MeshFilter");
    Transform& t = *saved.QueryComponentOfType<Transform>();
    t.SetPosition(Vector3f(1, 2, 3));
    t.SetRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    t.SetLocalScale(Vector3f(2, 2, 2));
    saved.QueryComponentOfType<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(TriangleMesh(4)));
    auto* box = static_cast<BoxCollider*>(AddComponentFromName(saved, "BoxCollider", nullptr));
    box->SetSize(Vector3f(3, 1, 1));

    Vx2AutoParts parts;
    parts.position = parts.rotation = parts.scale = parts.mesh = parts.boxCollider = parts.capsuleCollider = true;
    ASSERT_EQ(kVx2Ok, Vx2Auto::Save(saved, parts, "defaultFile.txt", "Player", settings));
    // Each part under the prefix and its suffix, saved in order (each save
    // puts its entry ahead of the stored ones); no capsule was there to save.
    Vx2Reader reader(Vx2::SettingsFor("defaultFile.txt", nullptr));
    EXPECT_EQ(reader.GetTags(), (std::vector<std::string>{"Playerboxcollider", "Playermesh", "Playerscale", "Playerrotation", "Playerposition"}));

    // Without a mesh filter or collider the load adds them.
    GameObject& loaded = Make("Other");
    ASSERT_EQ(kVx2Ok, Vx2Auto::Load(loaded, parts, "defaultFile.txt", "Player", settings));
    Transform& l = *loaded.QueryComponentOfType<Transform>();
    EXPECT_EQ(l.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_NEAR(l.GetRotation().y, 0.6f, 1e-6f);
    EXPECT_EQ(l.GetLocalScale(), Vector3f(2, 2, 2));
    MeshFilter* filter = loaded.QueryComponentOfType<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    Mesh* mesh = filter->GetSharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    BoxCollider* loadedBox = loaded.QueryComponentOfType<BoxCollider>();
    ASSERT_NE(loadedBox, nullptr);
    EXPECT_EQ(loadedBox->GetSize(), Vector3f(3, 1, 1));
    EXPECT_EQ(loaded.QueryComponentOfType<CapsuleCollider>(), nullptr);

    // A second load replaces the mesh it made and destroys the old one.
    const int oldMesh = mesh->GetInstanceID();
    ASSERT_EQ(kVx2Ok, Vx2Auto::Load(loaded, parts, "defaultFile.txt", "Player", settings));
    EXPECT_NE(static_cast<Mesh*>(filter->GetSharedMesh())->GetInstanceID(), oldMesh);
    EXPECT_EQ(Object::FindObjectByInstanceID(oldMesh), nullptr);

    // Nothing chosen: nothing saved, nothing loaded.
    ASSERT_EQ(kVx2Ok, Vx2Auto::Save(saved, Vx2AutoParts(), "other.txt", "Player", settings));
    bool exists = true;
    ASSERT_EQ(kVx2Ok, Vx2::Exists("other.txt", exists));
    EXPECT_FALSE(exists);
}

// A child process saves its parts over and over with a growing position and
// mesh and is killed at some point inside; every part then reads, and the
// position is one the child saved.
TEST_F(AutoSaveScene, AKillDuringTheSavesLosesNothing)
{
    GameObject& go = Make("Crate", "MeshFilter");
    Vx2AutoParts parts;
    parts.position = parts.mesh = true;
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(kVx2Ok, Vx2::Delete("crate.sav"));
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(fds[0]);
            Transform& t = *go.QueryComponentOfType<Transform>();
            MeshFilter& filter = *go.QueryComponentOfType<MeshFilter>();
            const char done = 1;
            for (int i = 1;; ++i)
            {
                t.SetPosition(Vector3f(float(i), 0, 0));
                filter.SetSharedMesh(PPtr<Mesh>(TriangleMesh(float(i))));
                if (Vx2Auto::Save(go, parts, "crate.sav", "Crate", settings) != kVx2Ok)
                    _exit(3);
                if (::write(fds[1], &done, 1) != 1)
                    _exit(4);
            }
        }
        ::close(fds[1]);
        char byte;
        for (int seen = 0; seen < 1 + round % 3 && ::read(fds[0], &byte, 1) == 1; ++seen)
        {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        GameObject& loaded = Make("Loaded");
        ASSERT_EQ(kVx2Ok, Vx2Auto::Load(loaded, parts, "crate.sav", "Crate", settings));
        const float x = loaded.QueryComponentOfType<Transform>()->GetPosition().x;
        EXPECT_GE(x, 1.0f);
        EXPECT_EQ(x, float(int(x)));
        MeshFilter* filter = loaded.QueryComponentOfType<MeshFilter>();
        ASSERT_NE(filter, nullptr);
        Mesh* mesh = filter->GetSharedMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), 3u);
    }
}
} // namespace
