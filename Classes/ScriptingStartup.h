#pragma once

// Brings the scripting bridge into the player's start-up: the internal-call
// list goes to the script runtime before its root domain exists, and the
// engine's start-up without graphics registers the classes, the message
// dispatcher, the bridge's classes and hooks, and the script assemblies
// ("TevloEngine.dll" and the default "Assembly-CSharp.dll").
void InstallScriptingStartup();
