#pragma once

struct ScriptImage;

// Registers "TevloEngine.dll" with the script runtime (once); null with the
// reason logged when its types do not resolve.
ScriptImage* RegisterTevloEngineAssembly();
