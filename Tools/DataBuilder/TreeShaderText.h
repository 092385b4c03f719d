#pragma once
#include <string>

class DataFolderBuilder;
class Shader;

// The terrain's tree shaders, unlit:
// - "Hidden/TerrainEngine/BillboardTree" draws a billboard: each vertex
//   leaves the tree's base along the imposter camera's right and up axes by
//   its second texture coordinates, is lifted towards the camera by the
//   picture's half size as the view looks down, samples the imposter atlas
//   ("_MainTex") across the tree's rectangle and drops what the atlas left
//   clear; trees beyond the tree distance ("_TreeBillboardDistances".x,
//   squared) are dropped too;
// - the tree's own shader ("Nature/Soft Occlusion") draws a near tree's mesh
//   in a flat "_Color", scaled by "_Scale", bent by
//   "_TerrainEngineBendTree" and flattened by "_SquashAmount" towards the
//   plane "_SquashPlaneNormal"; its "BillboardShader" dependency
//   ("Hidden/TerrainEngine/Soft Occlusion Imposter") draws the tree into
//   the atlas in its "_Color", opaque.
constexpr const char* kTreeBillboardShaderName = "Hidden/TerrainEngine/BillboardTree";
constexpr const char* kTreeShaderName = "Nature/Soft Occlusion";
constexpr const char* kTreeImposterShaderName = "Hidden/TerrainEngine/Soft Occlusion Imposter";
std::string GetTreeBillboardShaderText();
std::string GetTreeShaderText();

// Writes the three into "sharedassets0.assets" and lists them in the
// shader-name index; returns the tree's own shader (null without the
// shader classes).
Shader* AddTreeShaderData(DataFolderBuilder& builder);
