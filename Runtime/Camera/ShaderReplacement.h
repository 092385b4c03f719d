#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Camera/RenderLoop.h"

class Material;
class Shader;
struct VisibleNode;

// The replacement subshader for a material: 0 without a tag; otherwise the
// first replacement subshader whose tag has the value the material's own
// shader gives it, -1 when either has none.
int FindReplacementSubShader(Material& material, Shader& replacement, bool hasTag, int32_t tagID);

// Draws visible nodes, or render-queue records, with one replacement shader:
// no lights, no batching, sorted by sorting layer, sorting order, subshader,
// then nearest first.
void RenderSceneShaderReplacementByTag(const std::vector<VisibleNode>& nodes, Shader* shader, const std::string& tag);
void RenderShaderReplacementObjects(const RenderObjectDataList& records, Shader* shader, const std::string& tag);
