/*
 * Registers the cloth classes in a script image, placing them under the behaviour and renderer
 * classes the caller passes in.
 */
#include "ScriptApi/Physics/ClothScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TevloEngine
{
void RegisterClothScriptClasses(ScriptImage* image, ScriptClass* behaviour, ScriptClass* renderer)
{
    const char* const ns = "TevloEngine";
    // Kept in a local because the next two classes take it as their base, so it must be registered
    // first.
    ScriptClass* cloth = ScriptClassBuilder<Cloth>(image, ns, "Cloth", behaviour, kScriptClassPublic | kScriptClassAbstract);
    ScriptClassBuilder<InteractiveCloth>(image, ns, "InteractiveCloth", cloth, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<SkinnedCloth>(image, ns, "SkinnedCloth", cloth, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<ClothRenderer>(image, ns, "ClothRenderer", renderer, kScriptClassPublic | kScriptClassSealed);
}
} // namespace TevloEngine
