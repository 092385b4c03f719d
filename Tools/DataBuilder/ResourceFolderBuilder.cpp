/*
 * Fills the resources folder of a data build and sets up the script-API tour that reads it.
 * AddResourceManager creates the manager that maps paths to assets, and AddResourceAsset enters an
 * asset there. AddApiTourData uses both: it writes scripts and driver into "mainData" and the
 * assets into kResourceAssetsFileName.
 */
#include "Tools/DataBuilder/ResourceFolderBuilder.h"
#include <cstring>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DefaultScripts/ApiTourScripts.h"

ResourceManager* AddResourceManager(DataFolderBuilder& builder)
{
    // Building data must not replace the manager of a running engine.
    Object* inForce = GetManagerTable().GetManagerIfExists(kResourceManagerSlot);
    auto* manager = dynamic_cast<ResourceManager*>(builder.CreateObject("mainData", ResourceManager::kClassID));
    // The slot gets back what it held before CreateObject, null included, so the new manager
    // exists only as data to be written.
    GetManagerTable().SetManager(kResourceManagerSlot, inForce);
    return manager;
}

void AddResourceAsset(ResourceManager& resources, const std::string& path, Object& asset)
{
    resources.AddAsset(path, &asset);
}

namespace
{
// Returns null when the script object can't be created. AddApiTourData checks that for the two
// scripts it refers to later.
MonoScript* AddScript(DataFolderBuilder& builder, const char* className)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    if (script != nullptr)
        script->Init(className, className, "", kApiTourScriptsAssembly, false);
    return script;
}

// Appends the value's bytes as they lie in memory, without padding. memcpy is used because the
// write position needn't be aligned for T.
template<class T>
void Append(ByteVector& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}
} // namespace

void AddApiTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager)
{
    manager.GetAssemblyNames().push_back(kApiTourScriptsAssembly);
    MonoScript* tour = AddScript(builder, kApiTourClassName);
    MonoScript* settingsScript = AddScript(builder, kApiTourSettingsClassName);
    // A build has a script asset for every script class (required
    // components are found through them).
    for (const char* name : {"TourEngine", "TourBody", "TourListener", "TourTicker"})
        AddScript(builder, name);
    auto* driver = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
    ResourceManager* resources = AddResourceManager(builder);
    // Nothing is attached to `main` and no asset is written unless all four objects exist.
    if (tour == nullptr || settingsScript == nullptr || driver == nullptr || resources == nullptr)
        return;
    driver->SetScriptReference(tour->GetInstanceID());
    main.AppendComponentNoNotify(*driver);

    if (auto* greeting = dynamic_cast<TextAsset*>(builder.CreateObject(kResourceAssetsFileName, TextAsset::kClassID)))
    {
        greeting->SetName("Greeting");
        greeting->SetScript("Hello from the resources folder");
        AddResourceAsset(*resources, "Tour/Greeting", *greeting);
    }
    // A scriptable object: a script component without a game object. Its
    // fields follow the component's own data in registration order.
    if (auto* settings = dynamic_cast<MonoBehaviour*>(builder.CreateObject(kResourceAssetsFileName, MonoBehaviour::kClassID)))
    {
        settings->SetScriptReference(settingsScript->GetInstanceID());
        settings->SetName("Settings");
        // The order has to match the script class's fields, as the bytes carry no names: lives,
        // speed, then spawn's x, y and z. That makes 4 + 4 + 12 = 20 bytes.
        ByteVector fields;
        Append<int32_t>(fields, 3);
        Append<float>(fields, 2.5f);
        for (float f : {1.0f, 2.0f, 3.0f})
            Append<float>(fields, f);
        builder.SetTrailingBytes(*settings, fields);
        AddResourceAsset(*resources, "Tour/Settings", *settings);
    }
}
