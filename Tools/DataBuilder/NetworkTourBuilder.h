#pragma once

class DataFolderBuilder;
class MonoManager;

// The network tour (Tools/DefaultScripts/NetworkTourScripts.h) in scene 0:
// the cube whose view (scene view ID 1) observes its Transform, the counter
// whose view (2) observes its script, the receiver with the RPC method and
// the director (view 3, no state); the prefab "Network Clone" with its view
// and script in the shared assets; and the network manager whose prefab map
// lists that prefab. Nothing without the network classes.
void AddNetworkTourData(DataFolderBuilder& builder, MonoManager& manager);
