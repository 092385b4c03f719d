#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector3.h"

class Camera;
class DataFolderBuilder;
class Flare;
class Light;
class LightProbes;
class Material;
class MeshRenderer;
class Shader;
class Texture;
class Texture2D;

// "Lit/Diffuse": per-pixel diffuse lighting in the forward loop. The base
// pass draws the colour times the ambient term of the harmonics plus the
// main directional light; the additional pass adds one point or directional
// light (attenuated by the light matrix's normalised distance). Both receive
// shadows: the base pass the main light's, the additional pass those of
// directional, spot (perspective map) and point lights (cube map of packed
// distances, which the caster pass writes). In our own shader text for
// ES 2.0 and ES 3.0.
Shader* AddLitDiffuseShader(DataFolderBuilder& builder, const std::string& fileName);

// A light component on its own game object, reset, then given these
// settings; null without the light class.
struct LightSceneObject
{
    const char* name = "Light";
    int type = 2;
    Vector3f position;
    // Degrees about x, y and z.
    Vector3f eulerAngles;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    int renderMode = 0;
    int shadows = 0;
    float shadowBias = 0.05f;
    uint32_t cullingMask = ~0u;
    // The light's lens flare asset, if any.
    Flare* flare = nullptr;
    // Its cookie texture, if any, and whether it draws a halo.
    Texture* cookie = nullptr;
    bool drawHalo = false;
};
Light* AddLightObject(DataFolderBuilder& builder, const std::string& fileName, const LightSceneObject& object);

// A lit scene whose image the tests compute: an orthographic camera (size 1,
// at z -10, looking along +z, clearing to black), render settings with the
// ambient light, and a quad of "Lit/Diffuse" in the colour `albedo` filling
// the view at z 0, facing the camera. The lights are the caller's.
struct LitSceneLayout
{
    static constexpr float kAmbient = 0.1f;
    static constexpr float kQuadZ = 0.0f;
};
// With `vertexLit` the camera takes the vertex-lit path and the quad
// "Lit/Vertex" (AddVertexLitShader).
Camera* AddLitQuadScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& albedo, bool vertexLit = false);
// "Lit/Vertex": one VERTEX pass, the colour times a tenth plus the first
// vertex light's diffuse term.
Shader* AddVertexLitShader(DataFolderBuilder& builder, const std::string& fileName);
// A cube of "Lit/Diffuse" (casting and receiving shadows) centred at
// `centre` with edges of `size`.
MeshRenderer* AddLitCube(DataFolderBuilder& builder, const std::string& fileName, const Vector3f& centre, float size, const ColorRGBAf& albedo);
// Light probes lighting every point of the scene with `ambient`, and the
// scene's lightmap settings referring to them.
LightProbes* AddUniformLightProbes(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& ambient);

class Projector;
// "Projector/Cookie": adds the cookie texture "_ShadowTex" where the
// projector's texture coordinates fall in 0..1 and its clip distance in
// 0..1, nothing elsewhere; ES 2.0 and ES 3.0.
Shader* AddProjectorCookieShader(DataFolderBuilder& builder, const std::string& fileName);
// A 2 x 2 RGBA32 cookie with point filtering and clamped edges; texel (x, y)
// is `texels[y * 2 + x]` (row 0 at the bottom).
Texture2D* AddProjectorCookie(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf texels[4]);
// A projector on its own game object, reset, then given these settings and
// a "Projector/Cookie" material of `cookie` (no material without one).
struct ProjectorSceneObject
{
    const char* name = "Projector";
    Vector3f position;
    Vector3f eulerAngles;
    bool orthographic = true;
    float orthographicSize = 0.5f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    float nearClip = 1.0f;
    float farClip = 10.0f;
    uint32_t ignoreLayers = 0;
};
Projector* AddProjectorObject(DataFolderBuilder& builder, const std::string& fileName, const ProjectorSceneObject& object, Texture2D* cookie);

// "Lit/PrePass Buffer": a light pre-pass shader whose base pass writes the
// world normal into the normals buffer and whose final pass shows the light
// buffer at its pixel as it is, times the colour; ES 2.0 and ES 3.0.
Shader* AddPrePassBufferShader(DataFolderBuilder& builder, const std::string& fileName);
// The lit quad scene (AddLitQuadScene) drawn by a deferred-lighting camera
// (near 1, far 20) with the quad in "Lit/PrePass Buffer".
Camera* AddPrePassQuadScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& albedo);
// "Lit/Shadow Caster": a shadow-caster pass and nothing else, so what wears
// it throws a shadow without being seen.
Shader* AddShadowCasterOnlyShader(DataFolderBuilder& builder, const std::string& fileName);
// The pre-pass quad scene seen in perspective (field of view 60, near 1,
// far 20) from `cameraDistance` in front of the quad, which grows to fill
// the view, and a cube of "Lit/Shadow Caster" at `cubeCentre` with edges
// of `cubeSize`.
struct ShadowCasterSceneLayout
{
    float cameraDistance = 10.0f;
    Vector3f cubeCentre;
    float cubeSize = 1.0f;
};
Camera* AddPerspectiveShadowScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& albedo, const ShadowCasterSceneLayout& layout);
// The same, made of a pre-pass quad scene already built around `camera`.
bool MakePerspectiveShadowScene(DataFolderBuilder& builder, const std::string& fileName, Camera& camera, const ShadowCasterSceneLayout& layout);

// The built-in spot cookie "Soft.psd" in the default resources at its
// local identifier: kSoftCookieSize square texels of alpha, full at the
// centre and falling off linearly to 0 at the inscribed circle (texel
// centres), 0 on the border texels so that a clamped lookup outside the
// cone reads nothing; bilinear, clamped, no mipmaps.
constexpr int kSoftCookieSize = 32;
Texture2D* AddSoftSpotCookie(DataFolderBuilder& builder);
// "Hidden/Internal-Halo" in the default resources at its local identifier:
// the vertex colour times the alpha of "_HaloFalloff" at the disc's
// texture coordinates, added onto the image; ES 2.0 and ES 3.0.
Shader* AddHaloShaderData(DataFolderBuilder& builder);
