#pragma once

// Puts the 2D physics module in its engine-module slot: its classes replace
// their stand-ins (settings, bodies, colliders, joints, material) when the
// engine registers its classes. Run before the engine starts.
void InstallPhysics2DModule();
