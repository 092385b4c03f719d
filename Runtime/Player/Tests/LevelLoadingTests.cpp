/*
 * Checks what a level load keeps, drops and reports: which scene objects are read in a given load
 * mode, how the list of kept objects is marked and cleaned around the unload step, and what the
 * level state and a load operation answer. The integration test passes its own PlayerLevelState to
 * PlayerIntegrateLoadedLevel and looks inside through the unload hook, which takes no arguments,
 * so two file-level vectors carry the watched IDs in and the marked ones out. The level name test
 * works on the shared state from GetPlayerLevelState instead and resets it before and after.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Objects/Transform.h"

namespace
{
TEST(LevelLoading, WhichSceneObjectsTheLoadingThreadReads)
{
    EnsurePlayerTestClasses();
    const struct
    {
        int classID;
        int mode;
        bool loaded;
    } cases[] = {
        {GameObject::kClassID, kLoadSceneReplace, true},
        {GameObject::kClassID, kLoadSceneAdditive, true},
        {TimeManager::kClassID, kLoadSceneReplace, false},   // global managers only come from mainData
        {TimeManager::kClassID, kLoadSceneMainData, false},
        {104, kLoadSceneReplace, true},                      // render settings: a level manager
        {104, kLoadSceneAdditive, false},
        {157, kLoadSceneAdditive, true},                     // an added scene keeps its lightmap settings
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldLoadSceneObject(c.classID, c.mode), c.loaded) << c.classID << " mode " << c.mode;
}

std::vector<int> g_MarkedAtUnload;
std::vector<int> g_Watched;

// Runs as the unload hook, at the one moment when the temporary marks of kept objects can be seen.
// The ID of a destroyed object finds nothing and is passed over, and the result follows the order
// of g_Watched.
void RecordMarks()
{
    g_MarkedAtUnload.clear();
    for (int id : g_Watched)
        if (Object* object = Object::FindObjectByInstanceID(id); object != nullptr && object->GetTemporaryMark())
            g_MarkedAtUnload.push_back(id);
}

TEST(LevelLoading, KeptObjectsSurviveMarkedAndDeadEntriesDropInOrder)
{
    EnsurePlayerTestClasses();
    Object* a = Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* b = Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* c = Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* premarked = Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(a && b && c && premarked);
    // This mark exists before the load, so the test can tell whether integration clears only the
    // marks it set itself.
    premarked->SetTemporaryMark(true);
    const int idA = a->GetInstanceID(), idB = b->GetInstanceID(), idC = c->GetInstanceID(), idP = premarked->GetInstanceID();
    g_Watched = {idA, idB, idC, idP};

    PlayerLevelState state;
    state.Reset(-1);
    // With a listed twice and b destroyed below, the list {a, b, c, a, premarked} must become {a,
    // c, a, premarked}.
    for (Object* kept : {a, b, c, a, premarked})
        state.keptObjects.push_back(kept->GetInstanceID());
    // The list holds instance IDs and not pointers, so the entry of b stays behind and no longer
    // resolves.
    Object::DestroyImmediate(b);

    LevelIntegrationHooks hooks;
    hooks.unloadLevelObjects = &RecordMarks;
    SetLevelIntegrationHooks(hooks);
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    state.pendingLevelName = "Bundled";
    PlayerIntegrateLoadedLevel(state, -1, "BuildPlayer-Bundled", queue);
    // Default hooks go back in, so that a later load does not call RecordMarks.
    SetLevelIntegrationHooks(LevelIntegrationHooks());

    // A dead entry is dropped without the list being reordered; duplicates stay.
    EXPECT_EQ(state.keptObjects, (std::vector<int32_t>{idA, idC, idA, idP}));
    // g_Watched names a once, so it is reported once here although it is kept twice.
    EXPECT_EQ(g_MarkedAtUnload, (std::vector<int>{idA, idC, idP}));
    EXPECT_FALSE(a->GetTemporaryMark());
    EXPECT_FALSE(c->GetTemporaryMark());
    EXPECT_TRUE(premarked->GetTemporaryMark()) << "a mark set before the load stays";
    EXPECT_EQ(state.loadedLevelIndex, -1);
    // The pending name has moved into the loaded name and left the pending one empty, while the
    // index stays at -1.
    EXPECT_TRUE(state.hasLevelName);
    EXPECT_EQ(state.loadedLevelName, "Bundled");
    EXPECT_TRUE(state.pendingLevelName.empty());

    state.Reset(3);
    EXPECT_TRUE(state.keptObjects.empty());
    EXPECT_FALSE(state.hasLevelName);
    EXPECT_TRUE(state.loadedLevelName.empty());
    EXPECT_EQ(state.loadedLevelIndex, 3);
    for (Object* object : {a, c, premarked})
        Object::DestroyImmediate(object);
}

TEST(LevelLoading, LoadedLevelNameOfABundleScene)
{
    PlayerLevelState& state = GetPlayerLevelState();
    state.Reset(-1);
    EXPECT_EQ(GetLoadedLevelName(), "");
    state.hasLevelName = true;
    state.loadedLevelName = "Cave";
    EXPECT_EQ(GetLoadedLevelName(), "Cave");
    state.Reset(-1);
}

TEST(LevelLoading, AnOperationAnswersItsHandOverAndUrgency)
{
    PreloadLevelOperation operation;
    // The level path alone decides this answer: it turns true below as soon as the path is set,
    // with levelIndex still -1.
    EXPECT_FALSE(operation.HasIntegrateMainThread()) << "a load of assets only";
    operation.levelPath = "level1";
    EXPECT_TRUE(operation.HasIntegrateMainThread());
    EXPECT_FALSE(operation.GetMustCompleteNextFrame());
    operation.mustCompleteNextFrame = true;
    EXPECT_TRUE(operation.GetMustCompleteNextFrame());
    EXPECT_EQ(operation.levelIndex, -1);
    EXPECT_EQ(operation.GetPriority(), 0);
    EXPECT_FALSE(operation.IsDone());
    EXPECT_EQ(operation.GetProgress(), 0.0f);
    EXPECT_TRUE(operation.GetAllowSceneActivation());
    EXPECT_EQ(operation.GetReferenceCount(), 1);
}

}
