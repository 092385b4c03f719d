#pragma once
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptClass;
struct ScriptImage;

// The procedural assets as scripts see them in "TevloEngine.dll": a
// procedural material is a material, its outputs are textures and its
// package is an engine object. Scripts hold and pass them; their own
// members are those of the base classes.
namespace TevloEngine
{
struct ProceduralMaterial : Material
{
};

struct ProceduralTexture : Texture
{
};

struct SubstanceArchive : Object
{
};

// The description of one procedural input, as the engine's common classes
// look it up.
struct ProceduralPropertyDescription : ScriptObject
{
};

// Registers the classes above; `object`, `material` and `texture` are
// TevloEngine.Object, TevloEngine.Material and TevloEngine.Texture.
void RegisterProceduralScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* material, ScriptClass* texture);
} // namespace TevloEngine
