#pragma once
#include <cstddef>

struct ScriptInternalCallSlot;

// The internal-call slots of TevloEngine.Transform (TransformApi.cpp), for
// the test that every one resolves. The class itself is declared with the
// other engine objects in TevloEngineObjects.h.
namespace TevloEngine
{
ScriptInternalCallSlot* const* GetTransformApiInternalCallSlots(size_t& count);
} // namespace TevloEngine
