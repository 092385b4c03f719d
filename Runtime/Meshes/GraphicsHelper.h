#pragma once
#include <cstdint>

// Clearing the current render target: the device's own clear when the
// viewport covers the whole target, otherwise a quad of the built-in clear
// shader over the viewport.
namespace GraphicsHelper
{
// Bits 0-2 of the flags: colour, depth, stencil.
void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
// Draws nothing without the clear shader or when its active sub-shader does
// not have one pass per flag combination (eight).
void ClearWithQuad(uint32_t clearFlags, const float color[4]);
} // namespace GraphicsHelper
