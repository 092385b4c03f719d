#pragma once

class DataFolderBuilder;
class MonoManager;

// The physics tour: its assembly in the script manager's list and two root
// game objects of scene 0, "Body2D" with a Rigidbody2D and "Body3D" with a
// Rigidbody, each with the pusher script that moves its body.
void AddPhysicsTourData(DataFolderBuilder& builder, MonoManager& manager);
