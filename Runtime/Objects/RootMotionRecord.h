#pragma once
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"

// What an animator hands its game object's components with
// "OnAnimatorMoveBuiltin" (parameter kind kMessageParameterAnimationInternal):
// the frame's root motion. A receiver that applies the motion to its body
// sets `handled`; one that finds it set leaves the motion alone, and the
// animator moves the transform itself only when nobody handled it.
struct RootMotionRecord
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight = 0.0f;
    bool handled = false;
};
