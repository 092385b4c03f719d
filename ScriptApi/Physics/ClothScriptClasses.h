#pragma once
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;

// The cloth components as scripts see them in "TevloEngine.dll": their
// settings come from scene data, so the classes carry no engine calls of
// their own beyond what Behaviour and Renderer give.
namespace TevloEngine
{
struct Cloth : Behaviour
{
};
struct InteractiveCloth : Cloth
{
};
struct SkinnedCloth : Cloth
{
};
struct ClothRenderer : Renderer
{
};

void RegisterClothScriptClasses(ScriptImage* image, ScriptClass* behaviour, ScriptClass* renderer);
} // namespace TevloEngine
