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

// The detail shaders, one per render mode, unlit: the atlas texel times the
// vertex colour, cut where its alpha is below "_Cutoff", both faces drawn.
// The billboard grass moves each vertex by its tangent's x and y along
// "_CameraRight" and "_CameraUp". Both waving modes (billboard and waving
// mesh; not the vertex-lit one) are tinted by twice "_WavingTint" and sway
// in the terrain's xz plane along kDetailWaveDirection by
//   sin(clock * rate * (1 + speed) + dot(uv1, spread)) * amount * reach * alpha
// from "_WaveAndDistance" (clock, speed, amount, distance squared), where
// uv1 is the object's place on the terrain (its second UV set, 0 to 1) and
// alpha the vertex colour's: 0 at a grass quad's foot, so the foot never
// moves, full at its top.
constexpr const char* kDetailWaveClockRate = "60.0";
constexpr const char* kDetailWaveSpread = "23.0, 17.0";
constexpr const char* kDetailWaveReach = "0.05";
constexpr const char* kDetailWaveDirection = "1.0, 0.6";
constexpr const char* kDetailBillboardShaderName = "Hidden/TerrainEngine/Details/BillboardWavingDoublePass";
constexpr const char* kDetailVertexLitShaderName = "Hidden/TerrainEngine/Details/Vertexlit";
constexpr const char* kDetailWavingShaderName = "Hidden/TerrainEngine/Details/WavingDoublePass";
// Mode 0 billboard grass, 1 vertex-lit mesh, 2 waving grass mesh.
std::string GetDetailShaderText(int renderMode);

// Writes the splat and detail shaders into "sharedassets0.assets" and lists
// them in the shader-name index; does nothing without the shader classes.
void AddTerrainShaderData(DataFolderBuilder& builder);
