#pragma once
#include <string>

class DataFolderBuilder;

// A scene whose clip animates renderer properties: root "Figure" with an
// Animator looping the one-second clip "pulse" (state "Pulse"), and two
// children:
// - "Panel": a mesh renderer of the "Cell" quad drawing material "Tinted"
//   (flat colour (1, 0.5, 0.25, 1)); the clip fades "material._Color.a"
//   from 1 to 0 over the second and swaps material 0 to "Other" at 0.5 s;
// - "Face": a skinned renderer of mesh "Face" (one quad on one bone) with
//   blend-shape channel "smile" (vertex 2 up by 1 at full weight 100); the
//   clip drives "blendShape.smile" from 0 to 100 over the second.
// The assets go into `assetFile`, the game objects into `sceneFile`.
void AddAnimatedRendererScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile);
