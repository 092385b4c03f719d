#pragma once
#include <string>

class DataFolderBuilder;

// Puts the objects of the project's default data into the builder; each
// subsystem adds what it needs here.
void AddDefaultDataObjects(DataFolderBuilder& builder);
// Writes the files of the project's default Data folder ("mainData",
// "sharedassets0.assets", ...) into `folder`, creating it when missing.
bool BuildDefaultDataFolder(const std::string& folder);
