#pragma once
#include <cstddef>

struct ScriptInternalCallSlot;

// The internal-call slots of the game-object and behaviour classes
// (GameObjectApi.cpp, BehaviourApi.cpp), for the test that every one
// resolves.
namespace TevloEngine
{
ScriptInternalCallSlot* const* GetGameObjectApiInternalCallSlots(size_t& count);
ScriptInternalCallSlot* const* GetBehaviourApiInternalCallSlots(size_t& count);
} // namespace TevloEngine
