#pragma once

struct ScriptImage;

// "TevloUserInterface.dll": the retained UI's script classes (namespaces
// TevloEngine.EventSystems, TevloEngine.UI, TevloEngine.UI.Collections and
// TevloEngine.UI.CoroutineTween). Registers once; later calls return the
// same image, null (with an error in the log) when the registration failed.
constexpr const char* kUIAssembly = "TevloUserInterface.dll";
ScriptImage* RegisterUIAssembly();
// The class registration itself, for hosts that register assemblies.
void RegisterUILibraryClasses(ScriptImage* image);
