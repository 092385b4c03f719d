#pragma once

struct ScriptImage;

// Registers "LogTourScripts.dll": the game script `LogTour`, which logs at
// the three levels in Start with a log callback registered, lets one
// exception escape from its first Update, and in its second Update reports
// what the callback saw ("LogTour: callback ..."). Registers once; later
// calls return the same image.
ScriptImage* RegisterLogTourScriptsAssembly();
constexpr const char* kLogTourScriptsAssembly = "LogTourScripts.dll";
constexpr const char* kLogTourClassName = "LogTour";
