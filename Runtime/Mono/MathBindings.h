#pragma once
#include "Runtime/Core/Quaternion.h"

// The look rotation of the script API: the rotation whose z axis points along
// `forward` with y towards `up`; for an `up` parallel to `forward` the
// shortest rotation of z onto `forward`. False (and `out` untouched) when
// `forward` is 0.00001 long or shorter.
bool LookRotationForScripts(const Vector3f& forward, const Vector3f& up, Quaternionf& out);
