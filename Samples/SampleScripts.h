#pragma once

struct ScriptImage;

// "SampleScripts.dll": the sample controller scripts, in the global
// namespace. Registers once; later calls return the same image, null (with
// an error in the log) when the registration failed.
constexpr const char* kSampleScriptsAssembly = "SampleScripts.dll";
ScriptImage* RegisterSampleScriptsAssembly();
// The class registration itself, every group's classes.
void RegisterSampleScriptsClasses(ScriptImage* image);
