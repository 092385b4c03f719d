/*
 * Registers four sealed classes with the script image, adding no fields or methods to them, so
 * that scripts can name the types and use what their base classes offer.
 */
#include "ScriptApi/Rendering/ProceduralScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TevloEngine
{
void RegisterProceduralScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* material, ScriptClass* texture)
{
    const char* ns = "TevloEngine";
    ScriptClassBuilder<SubstanceArchive>(image, ns, "SubstanceArchive", object, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<ProceduralMaterial>(image, ns, "ProceduralMaterial", material, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<ProceduralTexture>(image, ns, "ProceduralTexture", texture, kScriptClassPublic | kScriptClassSealed);
    // The description is no engine object: its base is the core library's object class, in line
    // with the ScriptObject it derives from in C++.
    ScriptClassBuilder<ProceduralPropertyDescription>(image, ns, "ProceduralPropertyDescription", ScriptGetCorlib().objectClass,
                                                      kScriptClassPublic | kScriptClassSealed);
}
} // namespace TevloEngine
