#pragma once

// Makes the animation module part of the engine: the code of its classes
// (the others of the module keep their stand-ins until they are built) and
// the static module's registration. Runs before the engine registers
// classes; the player links and runs without it.
void InstallAnimationModule();
