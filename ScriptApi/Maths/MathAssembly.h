#pragma once

struct ScriptImage;

namespace TevloEngine
{
// One piece of the registration of "TevloEngine.dll": the maths value types,
// Mathf, Random, LayerMask, the gradient and curve wrappers and TevloString.
void RegisterMathClasses(ScriptImage* image);
} // namespace TevloEngine
