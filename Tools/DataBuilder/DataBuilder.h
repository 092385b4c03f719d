#pragma once
#include <string>

// Writes the files of the project's default Data folder ("mainData",
// "sharedassets0.assets", ...) into `folder`, creating it when missing.
bool BuildDefaultDataFolder(const std::string& folder);
