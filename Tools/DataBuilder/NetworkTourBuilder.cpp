/*
 * Fills the data folder with the network tour's scene objects, one prefab and a network manager.
 * The entry function first checks that the network classes are really there. It then adds three
 * objects to the scene file, and two helpers give each its view and scripts. The prefab goes to
 * the shared assets file and must exist before the manager, whose map points at it. A piece that
 * cannot be made is skipped, and what was built before it stays.
 */
#include "Tools/DataBuilder/NetworkTourBuilder.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DefaultScripts/NetworkTourScripts.h"

namespace
{
using NetTour = NetworkTourLayout;
constexpr const char* kNetworkTourScene = "mainData";
constexpr const char* kNetworkTourPrefabs = "sharedassets0.assets";

// Each call makes a MonoScript of its own, always in the scene file, even when the behaviour goes
// to another one: the prefab's behaviour in the shared assets refers to a script in "mainData". If
// either object is missing, the game object is left without the component and the result is null.
MonoBehaviour* AddNetworkTourScript(DataFolderBuilder& builder, const char* file, GameObject& go, const char* className)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(kNetworkTourScene, MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(file, MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return nullptr;
    script->Init(className, className, "", kNetworkTourScriptsAssembly, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
    return behaviour;
}

// A view on the game object observing `observed`, with its ID (a scene ID
// for type 1; allocated IDs come from the network at run time).
NetworkView* AddNetworkTourView(DataFolderBuilder& builder, const char* file, GameObject& go, Component* observed, int32_t synchronization,
    uint32_t sceneID)
{
    auto* view = dynamic_cast<NetworkView*>(builder.CreateObject(file, NetworkView::kClassID));
    if (view == nullptr)
        return nullptr;
    go.AppendComponentNoNotify(*view);
    // Reset comes before the setters so that its defaults cannot overwrite them.
    view->Reset();
    view->SetObserved(observed);
    view->SetStateSynchronization(synchronization);
    // With 0 the view keeps the ID that Reset left, as the prefab's does. The cube's scene ID 1
    // gives {0, 1, 1}.
    if (sceneID != 0)
        view->SetViewID(NetworkViewID{0, sceneID, 1});
    return view;
}
} // namespace

void AddNetworkTourData(DataFolderBuilder& builder, MonoManager& manager)
{
    {
        // Asks the factory for a view and looks at what it really made: the cast gives null for an
        // object of another class as well as for none. The answer is taken before the probe is
        // destroyed, and nothing has been added to the data by then.
        Object* probe = Object::Produce(NetworkView::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        const bool real = dynamic_cast<NetworkView*>(probe) != nullptr;
        Object::DestroyImmediate(probe);
        if (!real)
            return;
    }
    manager.GetAssemblyNames().push_back(kNetworkTourScriptsAssembly);

    if (Transform* cube = AddSceneGameObject(builder, kNetworkTourScene, NetTour::kCubeName, nullptr))
    {
        cube->SetLocalPosition(Vector3f(NetTour::kCubeStartX, 0.0f, 0.0f));
        AddNetworkTourView(builder, kNetworkTourScene, *cube->GetGameObjectPtr(), cube, kNetworkStateSyncReliableDeltaCompressed, NetTour::kCubeViewID);
        AddNetworkTourScript(builder, kNetworkTourScene, *cube->GetGameObjectPtr(), kNetworkTourCubeClassName);
    }
    // The script is made first because the view observes it, so without the script there is no
    // view either.
    if (Transform* counter = AddSceneGameObject(builder, kNetworkTourScene, NetTour::kCounterName, nullptr))
        if (MonoBehaviour* script = AddNetworkTourScript(builder, kNetworkTourScene, *counter->GetGameObjectPtr(), kNetworkTourCounterClassName))
            AddNetworkTourView(builder, kNetworkTourScene, *counter->GetGameObjectPtr(), script, kNetworkStateSyncReliableDeltaCompressed, NetTour::kCounterViewID);
    if (Transform* receiver = AddSceneGameObject(builder, kNetworkTourScene, NetTour::kReceiverName, nullptr))
    {
        // This view observes nothing and sends no state. It is there for its ID, since remote
        // calls are addressed through a view.
        AddNetworkTourView(builder, kNetworkTourScene, *receiver->GetGameObjectPtr(), nullptr, kNetworkStateSyncOff, NetTour::kReceiverViewID);
        AddNetworkTourScript(builder, kNetworkTourScene, *receiver->GetGameObjectPtr(), kNetworkTourReceiverClassName);
        AddNetworkTourScript(builder, kNetworkTourScene, *receiver->GetGameObjectPtr(), kNetworkTourDirectorClassName);
    }

    // The prefab lives outside the scene, as an asset.
    Transform* prefab = AddSceneGameObject(builder, kNetworkTourPrefabs, NetTour::kPrefabName, nullptr);
    if (prefab == nullptr)
        return;
    AddNetworkTourView(builder, kNetworkTourPrefabs, *prefab->GetGameObjectPtr(), prefab, kNetworkStateSyncOff, 0);
    AddNetworkTourScript(builder, kNetworkTourPrefabs, *prefab->GetGameObjectPtr(), kNetworkTourCloneClassName);

    // Building data must not replace a running engine's manager.
    Object* inForce = GetManagerTable().GetManagerIfExists(kNetworkManagerSlot);
    // The slot is read before the creation and put back right after it, ahead of the null check,
    // so it is restored on failure too. If the slot was empty before, it becomes empty again.
    auto* network = dynamic_cast<NetworkManager*>(builder.CreateObject(kNetworkTourScene, NetworkManager::kClassID));
    GetManagerTable().SetManager(kNetworkManagerSlot, inForce);
    if (network == nullptr)
        return;
    network->Reset();
    GUID guid;
    for (int i = 0; i < 4; ++i)
        guid.data[i] = NetTour::kPrefabGUID[i];
    NetworkManager::AssetToPrefab prefabs;
    // The map holds the game object, not the Transform that AddSceneGameObject returned.
    prefabs[guid] = PPtr<GameObject>(prefab->GetGameObjectPtr());
    network->SetAssetToPrefab(prefabs);
}
