#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DataFolderBuilder;
class LightmapSettings;
class LightProbeGroup;
class Texture2D;
class Transform;

// The generated textures of the default data, in "sharedassets0.assets"
// (local identifiers in the order of this list, after what the file held):
// "Checker" (64x64 RGBA32, 8-pixel cells), "Gradient" (64x64 RGBA32, red
// along x, green along y), "Alpha Ramp" (256x1 Alpha8) and "ETC2 Checker"
// (32x32 ETC2 RGB, one flat colour per 4x4 block, 8-pixel cells).
constexpr const char* kDefaultTextureFileName = "sharedassets0.assets";

// The texel a generated texture holds at (x, y), bytes R, G, B, A (row 0 at
// the bottom); tests build their expected images from them.
void GetCheckerTexel(int x, int y, uint8_t out[4]);
void GetGradientTexel(int x, int y, uint8_t out[4]);

// One ETC2 RGB block (individual mode) that decodes to a single colour near
// the one given: each channel is kept to its top four bits, plus 2.
void EncodeFlatETC2Block(const uint8_t rgb[3], uint8_t out[8]);

// A readable texture asset made by the class factory and filled texel by
// texel (generate gets the texel's bytes, x and y); null when the class is
// not registered or the size or format is refused.
Texture2D* AddGeneratedTexture(DataFolderBuilder& builder, const std::string& fileName, const char* name, int width, int height,
                               int format, bool mipmap, const std::function<void(uint8_t* texel, int x, int y)>& generate);

// The generated textures above; does nothing without the texture classes.
void AddDefaultTextureData(DataFolderBuilder& builder);

// The scene's lightmap settings (a level manager) in a scene file, listing the
// given textures as direct lightmaps in lightmap-index order; null without
// the class.
LightmapSettings* AddLightmapSettings(DataFolderBuilder& builder, const std::string& sceneFile, const std::vector<Texture2D*>& lightmaps,
                                      int lightmapsMode);
// A light-probe group on a game object of a scene file.
LightProbeGroup* AddLightProbeGroup(DataFolderBuilder& builder, Transform& owner);
