#pragma once

class DataFolderBuilder;
class MonoManager;

// The click tour: "ClickTourScripts.dll" and, in scene 0, "Click Box": the
// default "Cube" drawn in flat red, two units wide, at (0, 1, 0) in front of
// the main camera, with a box collider and a `ClickTourTarget`, so a click
// on its screen position reaches the script's mouse messages.
constexpr const char* kClickTourBoxName = "Click Box";
void AddClickTourData(DataFolderBuilder& builder, MonoManager& manager);
