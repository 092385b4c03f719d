#pragma once
#include <cstdint>
#include <string>

class Camera;
class DataFolderBuilder;
class Material;
class MonoManager;

// A scene drawn through the whole forward loop, laid out so that its image
// is known exactly: an orthographic camera (size 1, at z -10, looking along
// +z) clearing with a six-sided skybox whose faces each have their own
// colour, an opaque red mesh quad on the left, a green sprite on the right
// and a half-transparent blue mesh strip across the middle in front of both.
struct RenderShowcaseLayout
{
    // World rectangles (x0, y0, x1, y1) in the plane the camera sees.
    static constexpr float kRedQuad[4] = {-0.75f, -0.5f, -0.25f, 0.5f};
    static constexpr float kGreenSprite[4] = {0.25f, -0.25f, 0.75f, 0.25f};
    static constexpr float kBlueStrip[4] = {-0.5f, -0.125f, 0.5f, 0.125f};
    // Face colours of the skybox in pass order (+Z, -Z, +X, -X, +Y, -Y).
    static constexpr uint8_t kSkyFaces[6][3] = {{40, 80, 160}, {200, 40, 40}, {40, 200, 40}, {200, 200, 40}, {40, 200, 200}, {200, 40, 200}};
};

// Writes that scene into `fileName`; the camera ("Main Camera"), or null
// without the camera class. The sprite draws with `spriteMaterial` when one
// is given (the default resources' "Sprites-Default"), else with a material
// of its own over a copy of the engine's sprite shader written into the file.
Camera* AddRenderShowcaseScene(DataFolderBuilder& builder, const std::string& fileName, Material* spriteMaterial = nullptr);

// The script that saves the showcase's fourth frame (ShowcaseScripts.h), on
// the scene's "Main Camera", its assembly added to `manager`.
void AddShowcaseCaptureScript(DataFolderBuilder& builder, MonoManager& manager);
