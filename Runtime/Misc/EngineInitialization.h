#pragma once

// Everything that needs no graphics device: classes, messages, the manager
// table and the managers of screen, GUI and temporary render textures, then
// every class's initialiser. Always true.
bool InitializeEngineWithoutGraphics();
// From InitializeEngineWithoutGraphics to the end of CleanupEngine.
bool IsEngineInitializedWithoutGraphics();
// Everything that needs the device, once: prints the engine version, starts
// the job scheduler, the shader runtime, the class post-initialisers, the
// message tables and the built-in resources, then runs global callback list
// 5. A second call does nothing. Always true.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
// The reverse at quit; the persistent manager is left to its owner.
void CleanupEngine();
// The shutdown release of every object in six passes (mode 0 leaves nothing alive).
void CleanupAllObjects(int mode);

// The platform code of this player.
int GetRuntimePlatform();

// "4.6.6f2 (<source revision>)".
const char* GetEngineVersionText();
