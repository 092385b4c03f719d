#pragma once

struct ScriptImage;

// Registers "PhysicsTourScripts.dll": the script `PhysicsTourPusher`, which
// pushes the body on its game object (a Rigidbody2D or a Rigidbody) with a
// constant force of 10 along x in each of its first 50 fixed steps, then
// prints "PhysicsTour: <object> after 50 steps: x <x>" with the position
// the physics wrote back. The player quits once every pusher has printed.
// Registers once; later calls return the same image.
ScriptImage* RegisterPhysicsTourScriptsAssembly();
constexpr const char* kPhysicsTourScriptsAssembly = "PhysicsTourScripts.dll";
constexpr const char* kPhysicsTourPusherClassName = "PhysicsTourPusher";
