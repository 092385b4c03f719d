#pragma once

class DataFolderBuilder;
class GameObject;
class MonoManager;

// The logging tour: the assembly "LogTourScripts.dll" in the script manager,
// the script asset of `LogTour` and its component on "Main".
void AddLogTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager);

