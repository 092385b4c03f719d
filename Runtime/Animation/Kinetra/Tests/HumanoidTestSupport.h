#pragma once
#include "Runtime/Animation/Kinetra/AvatarConstant.h"

namespace kinetra_test
{
// A small code-generated humanoid: a root node above the hips, legs,
// spine, chest, neck, head and arms (no shoulders, toes, eyes, jaw or
// fingers), every human bone with limited axes. The human skeleton is the
// avatar skeleton below the root. `legScale` stretches the legs.
kinetra::AvatarConstant* BuildTestHumanoid(kinetra::memory::Allocator& allocator, float legScale = 1.0f);
} // namespace kinetra_test
