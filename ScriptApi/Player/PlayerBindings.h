#pragma once
#include "Runtime/Core/Vector3.h"

// The internal calls of TevloEngine.Input and TevloEngine.Time (and
// Object.DontDestroyOnLoad) read the player's input and time managers and
// level loading, which lie above the scripting bridge; the
// start-up adds their groups to the bridge's list with this, before the
// script runtime starts. Calling it again changes nothing. It also gives
// timed calls and coroutines the time manager's clock and frame count.
void InstallPlayerInternalCalls();

// The accelerometer as Input.acceleration reads it. Until the host's sensors
// install a source, the acceleration reads as zero.
using AccelerationSource = Vector3f (*)();
void SetInputAccelerationSource(AccelerationSource source);
