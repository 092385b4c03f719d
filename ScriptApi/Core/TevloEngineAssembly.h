#pragma once
#include <cstddef>

struct ScriptImage;
struct ScriptInternalCallSlot;

// Registers "TevloEngine.dll" with the script runtime (once); null with the
// reason logged when its types do not resolve.
ScriptImage* RegisterTevloEngineAssembly();
// Every internal-call slot the assembly's classes use.
ScriptInternalCallSlot* const* GetTevloEngineInternalCallSlots(size_t& count);
