#pragma once
#include <string>

class DataFolderBuilder;
class ScriptMapper;
class Shader;

// The file of the default data that holds the engine's built-in resources;
// the player finds it under "library/tevlo default resources".
constexpr const char* kDefaultResourcesFileName = "tevlo default resources";

// A shader asset with the text in the file, named after the text's shader
// name; null when the class cannot be made or the text does not parse.
Shader* AddShaderAsset(DataFolderBuilder& builder, const std::string& fileName, const std::string& text, int localIdentifier = 0);

// The ES 2.0 and ES 3.0 programs of a sprite pass drawn from vertex colour
// and one texture coordinate: the fragment is `colour`, where `tint` is the
// vertex colour, `uv` the coordinate and TEX the language's sampling call,
// with `sampler` declared.
std::string TintedSpritePrograms(const std::string& sampler, const std::string& colour);

// The built-in shaders: the error and clear shaders in the default
// resources at their fixed local identifiers, "Diffuse" in the shared assets,
// and the shader-name index with the project's shaders in "mainData". Does
// nothing without the shader classes.
void AddBuiltinShaderData(DataFolderBuilder& builder);
// The shader-name index the builder has already written into "mainData";
// null before AddBuiltinShaderData.
ScriptMapper* FindBuiltShaderIndex(const DataFolderBuilder& builder);

class Material;
class Texture;
struct ColorRGBAf;

// A material's colour or texture as the data builder writes it: into the
// saved properties themselves, and into the live sheet when there is one. A
// process without a graphics device (the data builder's own) has no runtime
// shader to give a material its property list, and a material's own setters
// change only saved properties it already holds.
void SetBuiltMaterialColor(Material& material, const char* name, const ColorRGBAf& color);
void SetBuiltMaterialTexture(Material& material, const char* name, Texture& texture);
void SetBuiltMaterialFloat(Material& material, const char* name, float value);
