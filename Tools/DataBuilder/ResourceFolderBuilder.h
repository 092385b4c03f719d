#pragma once
#include <string>

class DataFolderBuilder;
class GameObject;
class MonoManager;
class Object;
class ResourceManager;

// The file that holds the assets of the resources folder.
constexpr const char* kResourceAssetsFileName = "resourcefolder.assets";

// A resource manager in "mainData" (a folder has one).
ResourceManager* AddResourceManager(DataFolderBuilder& builder);
// Puts an asset into the resources file under its resources path (stored in
// lower case).
void AddResourceAsset(ResourceManager& resources, const std::string& path, Object& asset);

// The script-API tour: the tour assembly in the script manager's list, the
// driver script on `main`, and the resources folder it loads: the text asset
// "Tour/Greeting" and the scriptable object "Tour/Settings" with its
// serialized fields (lives 3, speed 2.5, spawn (1, 2, 3)).
void AddApiTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager);
