#pragma once
#include <string>

class DataFolderBuilder;

// The terrain's splat shaders, unlit: the first pass ("Nature/Terrain/Diffuse",
// which names the additional pass and the base-map shader as its
// dependencies) writes the sum of its four splats weighed by the control
// texture's channels, the additional pass ("Hidden/TerrainEngine/Splatmap/
// Lightmap-AddPass") adds its four onto it. Both are tagged "SplatCount" = "4".
constexpr const char* kTerrainFirstPassShaderName = "Nature/Terrain/Diffuse";
constexpr const char* kTerrainAddPassShaderName = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass";
std::string GetTerrainFirstPassShaderText();
std::string GetTerrainAddPassShaderText();

// Writes both into "sharedassets0.assets" and lists them in the shader-name
// index; does nothing without the shader classes.
void AddTerrainShaderData(DataFolderBuilder& builder);
