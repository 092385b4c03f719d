#pragma once
#include "ScriptApi/Maths/MathTypes.h"

// What the maths value types read from the player beside their internal
// calls (which their member lists in MathTypes.h declare).
namespace TevloEngine
{
namespace MathCalls
{
float TimeDeltaTime();
} // namespace MathCalls
} // namespace TevloEngine
