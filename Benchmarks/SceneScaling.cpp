// How the cost of whole-scene work grows with the scene: loading a scene file
// through the persistent manager (read on this thread as the loading thread
// would, then integrated and awoken), and unloading unused assets while a
// scene of that many objects is alive, each at 1,000, 10,000 and 100,000
// objects (half game objects, half their transforms; a tree ten wide). Each
// size is paired with the size ten times smaller: a ratio near 10 is linear
// growth, one far above it a step that grows faster than the scene.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
constexpr int kBranching = 10;
const int kSizes[] = {1000, 10000, 100000};

std::string& DataFolder()
{
    static std::string folder;
    return folder;
}

std::string SceneName(int objectCount)
{
    return "scene" + std::to_string(objectCount);
}

// One file per size, written once into a fresh temporary folder.
void WriteScenes()
{
    char pattern[] = "/tmp/tevlo-scene-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return;
    DataFolder() = folder;
    DataFolderBuilder builder;
    for (int objects : kSizes)
    {
        std::vector<Transform*> transforms;
        const int gameObjects = objects / 2;
        transforms.reserve(size_t(gameObjects));
        for (int i = 0; i < gameObjects; ++i)
        {
            Transform* parent = i == 0 ? nullptr : transforms[size_t((i - 1) / kBranching)];
            Transform* t = AddSceneGameObject(builder, SceneName(objects), ("Node " + std::to_string(i)).c_str(), parent);
            t->SetLocalPosition(Vector3f(float(i), 1.0f, 2.0f));
            transforms.push_back(t);
        }
    }
    if (!builder.WriteFolder(DataFolder()))
        DataFolder().clear();
}

void NamePairs(benchmark::State& state, const char* family)
{
    const int objects = int(state.range(0));
    if (objects > kSizes[0])
        NameBaseline(state, (std::string(family) + "/" + std::to_string(objects / 10)).c_str(), 11.0);
    state.counters["objects"] = objects;
}

void DestroyAll(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        if (Object* object = Object::FindObjectByInstanceID(id))
            Object::DestroyImmediate(object);
}

void BM_LoadScene(benchmark::State& state)
{
    NamePairs(state, "BM_LoadScene");
    const int objects = int(state.range(0));
    // Relative to the data folder, as the player names its scenes.
    const std::string path = SceneName(objects);
    PersistentManager& manager = *GetPersistentManager();
    std::vector<int32_t> ids(size_t(objects), 0);
    for (auto _ : state)
    {
        LoadProgress progress;
        if (manager.LoadFileCompletelyThreaded(path, nullptr, ids.data(), -1, false, progress))
        {
            state.SkipWithError("the scene file could not be opened");
            break;
        }
        manager.IntegrateAllThreadedObjects();
        state.PauseTiming();
        size_t loaded = 0;
        for (int32_t id : ids)
            loaded += Object::FindObjectByInstanceID(id) != nullptr ? 1 : 0;
        if (loaded != ids.size())
        {
            state.SkipWithError("the scene was not loaded whole");
            break;
        }
        // Destroying file objects marks them destroyed in the open stream;
        // closing it makes the next load read the file afresh.
        DestroyAll(ids);
        manager.UnloadStream(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_LoadScene)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    NamePairs(state, "BM_UnloadUnusedAssets");
    const int objects = int(state.range(0));
    std::vector<GameObject*> scene;
    scene.reserve(size_t(objects / 2));
    for (int i = 0; i < objects / 2; ++i)
    {
        GameObject& go = CreateGameObjectWithComponentList("Node", true, 0, "Transform", nullptr);
        if (i != 0)
            go.QueryTransform()->SetParent(scene[size_t((i - 1) / kBranching)]->QueryTransform(), kLocalPositionStays);
        scene.push_back(&go);
    }
    for (auto _ : state)
        UnloadUnusedAssetsImmediate(false);
    DestroyGameObjectHierarchy(*scene[0]);
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_UnloadUnusedAssets)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    Object::PostInitializeAllClasses();
    GetMessageDispatcher().Initialize();
    WriteScenes();
    SetBaseDirectoryForRelativePaths(DataFolder());
    CreatePersistentManager();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!DataFolder().empty())
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!DataFolder().empty())
        DeleteFileOrDirectory(DataFolder());
    return 0;
}
