#pragma once

class DataFolderBuilder;
class MonoManager;

// The physics tour: its assembly in the script manager's list and root
// game objects of scene 0: "Body2D" with a Rigidbody2D and "Body3D" with a
// Rigidbody, each with the pusher script that moves its body; two balls
// dropped onto sprite ledges; four boxes driven through a static and a
// kinematic box (kinematic and dynamic, trigger and solid); and a dash that
// runs into the largest move per step of the tour's 2D settings (0.5).
void AddPhysicsTourData(DataFolderBuilder& builder, MonoManager& manager);
