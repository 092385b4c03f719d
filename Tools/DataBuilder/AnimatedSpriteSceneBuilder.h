#pragma once
#include <string>

class DataFolderBuilder;

// A scene of animated sprites: root game object "Figure" with an Animator
// and its child "Body" with a SpriteRenderer. The controller ("figure",
// bool "Attack", trigger "Hit") loops "Idle", which walks the body along x
// and shows sprite "frame0" then, from 0.5 s, "frame1"; "Attack" (while the
// bool is set) lifts the body along y over 0.5 s, fades it and goes back to
// Idle on exit time. The clips, sprites and controller go into `assetFile`,
// the game objects into `sceneFile`.
void AddAnimatedSpriteScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile);
