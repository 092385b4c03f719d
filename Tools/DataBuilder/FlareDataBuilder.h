#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector3.h"

class BoxCollider;
class Camera;
class DataFolderBuilder;
class Shader;
class Texture2D;

// "Hidden/Internal-Flare" in the default resources at its built-in local
// identifier: the flare texture "_FlareTexture" times the vertex colour,
// added onto the screen over everything; ES 2.0 and ES 3.0.
Shader* AddFlareShaderData(DataFolderBuilder& builder);
// A 2 x 2 RGBA32 texture of one colour, point filtered, clamped.
Texture2D* AddFlareTexture(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& color);
// A flare asset of these elements over `texture`.
Flare* AddFlareAsset(DataFolderBuilder& builder, const std::string& fileName, const char* name, Texture2D* texture, int layout,
                     const std::vector<FlareElement>& elements, bool useFog = true);
// A lens flare source on its own game object.
struct LensFlareSceneObject
{
    const char* name = "Lens Flare";
    Vector3f position;
    Vector3f eulerAngles;
    int layer = 0;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float brightness = 1.0f;
    float fadeSpeed = 3.0f;
    uint32_t ignoreLayers = 6;
    bool directional = false;
};
LensFlare* AddLensFlareObject(DataFolderBuilder& builder, const std::string& fileName, const LensFlareSceneObject& object, Flare* flare);
// The flare layer that makes `camera` show lens flares.
FlareLayer* AddFlareLayer(DataFolderBuilder& builder, const std::string& fileName, Camera& camera);
// An invisible box collider of edge `size` at `centre` on `layer`.
BoxCollider* AddBoxOccluder(DataFolderBuilder& builder, const std::string& fileName, const char* name, const Vector3f& centre, float size, int layer);
