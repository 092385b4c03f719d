/*
 * Registers the skinned mesh, line and trail renderer classes, along with the skin quality enum,
 * by expanding their member lists into method rows. It also checks at compile time that the script
 * structs are as large as the engine structs they are viewed as.
 */
#include "ScriptApi/Rendering/SkinnedLineScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector3.h"

namespace TevloEngine
{
// The internal calls view a script Bounds in place as an AABB, so a size mismatch would read or
// write the wrong bytes. Only the size is checked; the field order has to agree as well.
static_assert(sizeof(Bounds) == sizeof(AABB), "managed bounds are a centre and an extent");
static_assert(sizeof(Vector3) == sizeof(Vector3f) && sizeof(Color) == sizeof(ColorRGBAf));

// The parent handle must exist first, so Renderer has to be registered before this runs.
void RegisterSkinnedLineScriptClasses(ScriptImage* image, ScriptClass* renderer)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<SkinQuality>(image, ns, "SkinQuality",
        {{"Auto", SkinQuality::Auto}, {"Bone1", SkinQuality::Bone1}, {"Bone2", SkinQuality::Bone2}, {"Bone4", SkinQuality::Bone4}});
    ScriptClassBuilder<SkinnedMeshRenderer>(image, ns, "SkinnedMeshRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        TEVLO_SKINNED_MESH_RENDERER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<LineRenderer>(image, ns, "LineRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        TEVLO_LINE_RENDERER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<TrailRenderer>(image, ns, "TrailRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        TEVLO_TRAIL_RENDERER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace TevloEngine
