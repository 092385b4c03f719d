/*
 * Builds particle systems into a data folder on disk, loads them again and runs the loaded ones
 * for a few frames. One test reads the level file directly, checks the stored module values and
 * copies the settings onto live systems made by the fixture. The other goes through the persistent
 * manager, so that a reference from one file into another is resolved while the simulation runs.
 * That second path relies on process-wide state, the base directory and the manager, which is set
 * up before any object is loaded and taken down only after the objects are gone.
 */
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/ResourceImage.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"

namespace
{
// Gives a path such as /tmp/particles-412-effects: the process id keeps parallel runs apart, the
// name keeps the tests of one run apart. Only the root is created here, and the result of mkdir is
// ignored because the root usually exists already.
std::string TempFolder(const char* name)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = root != nullptr ? root : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    return folder + "/particles-" + std::to_string(::getpid()) + "-" + name;
}
// The settings and modules of `from` on a system that sits on a game
// object (the component's own fields, its game object among them, stay).
bool CopySettings(ParticleSystem& to, ParticleSystem& from)
{
    // Taken before the read and put back whether or not the read succeeded, so `to` keeps its own
    // game object in either case.
    GameObject* go = to.GetGameObjectPtr();
    const bool ok = ReadObject(to, WriteObject(from));
    to.SetGameObjectInternal(go);
    return ok;
}
} // namespace

class ParticleDataTest : public ParticleTest
{
};

TEST_F(ParticleDataTest, BuiltSystemsReadBackAndSimulate)
{
    const std::string folder = TempFolder("effects");
    {
        // The builder's scope ends before the reading starts, so what follows works from the
        // written files.
        DataFolderBuilder builder;
        // The mesh goes into a different file than the systems, which makes the mesh shape's
        // reference cross from level0 into the shared assets.
        Mesh* cube = AddCubeMesh(builder, "sharedassets0.assets");
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(AddBurstParticleSystem(builder, "level0", Vector3f(0, 0, 0)), nullptr);
        ASSERT_NE(AddFountainParticleSystem(builder, "level0", Vector3f(2, 0, 0)), nullptr);
        ASSERT_NE(AddMeshShapeParticleSystem(builder, "level0", Vector3f(4, 0, 0), *cube), nullptr);
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    SerializedFile level;
    ASSERT_TRUE(level.InitializeRead(folder + "/level0", ResourceImageGroup(), kSerializedFileBlockSize, kSerializedFileBlockCount, 0));
    std::vector<ParticleSystem*> read;
    for (const SerializedObjectInfo& info : level.GetObjects())
    {
        // The level holds other classes besides particle systems; this check is also what makes
        // the static_cast below valid.
        if (level.GetClassIDOfObject(info.localIdentifier) != ParticleSystem::kClassID)
            continue;
        Object* object = nullptr;
        level.ReadObject(info.localIdentifier, 0, kCreateObjectDefault, false, nullptr, object);
        ASSERT_NE(object, nullptr);
        read.push_back(static_cast<ParticleSystem*>(object));
    }
    ASSERT_EQ(read.size(), 3u);
    // The indices rely on the systems coming back in the order they were added: burst, fountain,
    // mesh shape.
    const ParticleSystem& burst = *read[0];
    EXPECT_FALSE(burst.GetSettings().looping);
    EXPECT_EQ(burst.emissionModule.GetBurstCount(), 1);
    EXPECT_EQ(burst.emissionModule.burstCount[0], 30);
    EXPECT_EQ(burst.GetSettings().randomSeed, 1234u);
    const ParticleSystem& fountain = *read[1];
    EXPECT_TRUE(fountain.colorModule.enabled);
    EXPECT_EQ(fountain.colorModule.gradient.minMaxState, kMinMaxGradientGradient);
    EXPECT_EQ(fountain.initialModule.gravityModifier, 1.0f);
    const ParticleSystem& meshEmitter = *read[2];
    EXPECT_EQ(meshEmitter.shapeModule.type, int(kShapeMesh));
    EXPECT_EQ(meshEmitter.shapeModule.placementMode, 2);

    // The burst's settings on a live system: 30 particles at once, inside
    // the sphere and moving outward at speed 2.
    ParticleSystem& live = MakeSystem("Burst");
    ASSERT_TRUE(CopySettings(live, *read[0]));
    // Reseeding takes the settings as its argument, so it has to follow the copy for the stored
    // seed, 1234, to count.
    live.initialModule.ResetSeed(live.GetSettings());
    live.shapeModule.ResetSeed(live.GetSettings());
    live.Play();
    RunFrames(1, 0.02f);
    const ParticleBuffer& ps = live.GetParticles();
    ASSERT_EQ(ps.GetCount(), 30u);
    for (size_t i = 0; i < ps.GetCount(); ++i)
    {
        // The bound holds only this early: one more step moves a particle 2 × 0.02 = 0.04 outward,
        // which takes one near the rim past 0.5.
        EXPECT_LE(Magnitude(ps.position[i]), 0.5f + 1e-4f);
        EXPECT_NEAR(Magnitude(ps.velocity[i]), 2.0f, 1e-4f);
    }
    // Not looping: it ends and leaves the list once the particles are gone.
    RunFrames(100, 0.02f);
    EXPECT_EQ(live.GetActiveListIndex(), -1);

    ParticleSystem& fountainLive = MakeSystem("Fountain");
    ASSERT_TRUE(CopySettings(fountainLive, *read[1]));
    fountainLive.initialModule.ResetSeed(fountainLive.GetSettings());
    fountainLive.Play();
    RunFrames(50, 0.02f);
    // 50 frames of 0.02 make one second of play; the slack of 1 allows for a particle falling on
    // either side of a frame boundary.
    EXPECT_NEAR(float(fountainLive.GetParticles().GetCount()), 20.0f, 1.0f);
    fountainLive.Stop();
    fountainLive.Clear(false);
    // These came from ReadObject and not from MakeSystem, so the test destroys them itself.
    for (ParticleSystem* p : read)
        Object::DestroyImmediate(p);
}

// A level's burst whose birth sub-emitter lives in the shared assets file:
// the sub-emitter is not loaded with the level, and the first update loads
// it through its reference and emits into it.
TEST_F(ParticleDataTest, ASubEmitterInAFileNotLoadedYetIsLoadedAndEmitsIntoIt)
{
    const std::string folder = TempFolder("sub-emitter");
    int32_t parentLocals[3] = {}, childSystem = 0;
    {
        DataFolderBuilder builder;
        ParticleSystem* parent = AddBurstParticleSystem(builder, "level0", Vector3f(0, 0, 0));
        ParticleSystem* child = AddBurstParticleSystem(builder, "sharedassets0.assets", Vector3f(0, 0, 0));
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(child, nullptr);
        // Keeps the child from starting by itself once loaded, so that every particle counted in
        // it later comes from the parent's births.
        child->GetSettings().playOnAwake = false;
        parent->subModule.enabled = true;
        // The second slot is used and the first left empty, which lets the getter checks at the
        // end show that results are packed.
        parent->subModule.systems[1] = child->GetInstanceID();
        std::string file;
        const Object* level[3] = {&parent->GetGameObject(), parent->GetGameObject().QueryTransform(), parent};
        // Instance ids belong to this session; the file and local identifier are what find the
        // same objects again after the write.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(builder.GetLocation(level[i]->GetInstanceID(), file, parentLocals[i]));
        ASSERT_TRUE(builder.GetLocation(child->GetInstanceID(), file, childSystem));
        EXPECT_EQ(file, "sharedassets0.assets");
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    // Asking for the id does not load the object, as the null lookup before Play confirms.
    const int childID = manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", childSystem);
    // The level's objects as a level load leaves them: loaded, then no
    // longer tied to their file.
    int ids[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        ids[i] = manager->GetInstanceIDFromPathAndFileID("level0", parentLocals[i]);
        ASSERT_NE(InstanceIDToObject(ids[i]), nullptr) << parentLocals[i];
    }
    for (int id : ids)
        manager->MakeObjectUnpersistent(id, 0);
    auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(ids[0]));
    ASSERT_NE(go, nullptr);
    m_Objects.push_back(go->GetInstanceID());
    go->ActivateHierarchy(0);
    ParticleSystem* parent = go->QueryComponentOfType<ParticleSystem>();
    ASSERT_NE(parent, nullptr);
    // Uses the plain lookup, since InstanceIDToObject would load the child here and leave the
    // update nothing to prove.
    EXPECT_EQ(Object::FindObjectByInstanceID(childID), nullptr);

    parent->Play();
    RunFrames(1, 0.02f);
    ASSERT_EQ(parent->GetParticles().GetCount(), 30u);
    auto* child = dynamic_cast<ParticleSystem*>(Object::FindObjectByInstanceID(childID));
    ASSERT_NE(child, nullptr);
    // The burst's particles pass through the birth pass from their second
    // step on: one burst of 30 at each of the 30.
    RunFrames(1, 0.02f);
    EXPECT_EQ(child->GetParticles().GetCount(), 900u);

    // The getters resolve the same references, packed by kind.
    ParticleSystem* only[2];
    ASSERT_EQ(parent->subModule.GetBirthEmitters(only), 1);
    EXPECT_EQ(only[0]->GetInstanceID(), childID);
    EXPECT_EQ(parent->subModule.GetSubEmitterCount(0), 1);
    EXPECT_EQ(parent->subModule.GetSubEmitterCount(1), 0);
    EXPECT_EQ(parent->subModule.GetSubEmitterCount(3), 0);
    ParticleSystem* all[SubModule::kSlots];
    EXPECT_EQ(parent->subModule.GetSubEmitters(all), 1);
    EXPECT_EQ(all[0], only[0]);
    // The array starts uninitialized, so a null here means the getter also clears entries past the
    // count it returns.
    EXPECT_EQ(all[1], nullptr);
    for (ParticleSystem* ps : {parent, child})
    {
        ps->Stop();
        ps->Clear(false);
    }
    // The child was loaded through a reference and not by the fixture, so its game object, if it
    // has one, is added to the list by hand.
    if (GameObject* childObject = child->GetGameObjectPtr())
        m_Objects.push_back(childObject->GetInstanceID());
    // Called early so the objects go while the manager still exists. The test framework calls
    // TearDown again after the body, so it has to tolerate a second run.
    ParticleTest::TearDown();
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
    DeleteFileOrDirectory(folder);
}
