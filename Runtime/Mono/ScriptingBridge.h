#pragma once

// Connects the scripting bridge to the rest of the engine.

// Completes the records of the bridge's engine classes (TextAsset,
// MonoScript, MonoManager) with their factories. Runs after the class tables
// are built.
void RegisterScriptingEngineClasses();
// The object model's view of wrappers, script assets and managed classes.
void InstallScriptingObjectHooks();
// Both of the above, and the internal-call list that the script runtime
// registers when it starts.
void InstallScriptingBridge();
// The bridge's share of class clean-up at shutdown.
void CleanupScriptingBridge();
