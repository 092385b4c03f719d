#pragma once

struct ScriptImage;

// Registers "PhysicsTourScripts.dll": the script `PhysicsTourPusher`, which
// pushes the body on its game object (a Rigidbody2D or a Rigidbody) with a
// constant force of 10 along x in each of its first 50 fixed steps, then
// prints "PhysicsTour: <object> after 50 steps: x <x>" with the position
// the physics wrote back. `PhysicsTourLedge` adds a "PolygonCollider2D"
// to its game object when it wakes; `PhysicsTourFall` prints
// "PhysicsTour: <object> after 100 steps: x <x> y <y>" where its falling
// body came to rest. `PhysicsTourDriven` sets its body moving along x at 5
// units a second, prints "PhysicsTour: <object> <message> <other> in step
// <n>" for each 2D enter and exit message its object receives and, after 70
// steps, where it is; `PhysicsTourDash` sets its body off at 50 units a
// second and prints how far the first step took it. The player quits once
// every one of them has printed.
// Registers once; later calls return the same image.
ScriptImage* RegisterPhysicsTourScriptsAssembly();
constexpr const char* kPhysicsTourScriptsAssembly = "PhysicsTourScripts.dll";
constexpr const char* kPhysicsTourPusherClassName = "PhysicsTourPusher";
constexpr const char* kPhysicsTourLedgeClassName = "PhysicsTourLedge";
constexpr const char* kPhysicsTourDrivenClassName = "PhysicsTourDriven";
constexpr const char* kPhysicsTourDashClassName = "PhysicsTourDash";
constexpr const char* kPhysicsTourFallClassName = "PhysicsTourFall";
