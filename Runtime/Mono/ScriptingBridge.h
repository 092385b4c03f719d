#pragma once

// Connects the scripting bridge to the rest of the engine.

// Records the implementations of the bridge's engine classes (TextAsset,
// MonoScript, MonoManager, MonoBehaviour) with RegisterEngineClasses; runs
// before the class tables are built, like every layer's class records. Also
// lets the scripting backend ask the script manager for classes.
void RegisterScriptingEngineClasses();
// The object model's view of wrappers, script assets and managed classes.
void InstallScriptingObjectHooks();
// The hooks above and the script component's class initialisation; runs
// after the class tables are built. The internal calls live in the binding
// library above the bridge: start-up hands their registration over with
// SetInternalCallRegistrations(&RegisterAllInternalCalls, ...).
void InstallScriptingBridge();
// The bridge's share of class clean-up at shutdown.
void CleanupScriptingBridge();
