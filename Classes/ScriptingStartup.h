#pragma once

// Brings the scripting bridge into the player's start-up: the internal-call
// list goes to the script runtime before its root domain exists, and the
// script component's class initialiser registers the bridge's classes and
// hooks, the message handlers of script components and the script
// assemblies ("TevloEngine.dll" and the default "GameScripts.dll").
// Runs before the engine starts.
void InstallScriptingStartup();
