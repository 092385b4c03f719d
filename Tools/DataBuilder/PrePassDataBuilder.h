#pragma once
#include <string>

class DataFolderBuilder;
class Mesh;

// The light pre-pass loop's light volumes in the default resources at
// their built-in local identifiers: "icosahedron.fbx" (20 faces),
// "icosphere.fbx" (the icosahedron split once, 80 faces) and "pyramid.fbx"
// (apex at the origin, the square base from (-1, -1, 1) to (1, 1, 1)). The
// two spheres are scaled so that every face lies at least 1 from the
// centre: scaled by a light's range they hold the whole lit sphere. Faces
// wind counter-clockwise seen from outside.
void AddLightVolumeMeshes(DataFolderBuilder& builder);
// One of the meshes above under `name` in any file (tests); null for an
// unknown name or without the mesh class.
Mesh* AddLightVolumeMesh(DataFolderBuilder& builder, const std::string& fileName, const std::string& name, int localIdentifier = 0);

// The pre-pass loop's hidden shaders in our own shader text, in the default
// resources: "Hidden/Internal-PrePassLighting" (one light's diffuse term
// from the normals and depth buffers, multiplied into the light buffer as
// 2^-light, or added as it is in its second pass for high-dynamic-range
// cameras; with shadow variants for directional, spot and point lights)
// and "Hidden/Internal-CombineDepthNormals" (the depth-normals texture from
// the depth texture and the normals buffer: the camera-space normal's x and
// y as n * 0.5 + 0.5 in red and green, the depth as a fraction of the far
// distance in blue (high byte) and alpha (low byte); (0.5, 0.5, 1, 1)
// where nothing was drawn), "Hidden/Internal-PrePassCollectShadows" (a
// directional light's shadows collected on screen) and
// "Hidden/Shadow-ScreenBlur" (the collected shadows averaged over the pixel
// and the eight blur offsets, for soft shadows).
void AddPrePassShaderData(DataFolderBuilder& builder);
std::string GetCombineDepthNormalsShaderText();
std::string GetPrePassLightingShaderText();
std::string GetPrePassCollectShadowsShaderText();
std::string GetShadowScreenBlurShaderText();
std::string GetCameraDepthNormalTextureShaderText();

// The camera's depth texture shader in the default resources:
// "Hidden/Camera-DepthTexture" (one subshader tagged "RenderType" "Opaque"
// that writes the depth of both faces only), which a camera asking for a
// depth texture draws its opaque objects with.
void AddCameraDepthShaderData(DataFolderBuilder& builder);
std::string GetCameraDepthTextureShaderText();
