// The internal calls of TevloEngine.SkinnedMeshRenderer,
// TevloEngine.LineRenderer and TevloEngine.TrailRenderer, expanded from the
// classes' member lists.
#include "ScriptApi/Rendering/SkinnedLineScriptClasses.h"

#include <vector>
#include "Runtime/Meshes/LineRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/TrailRenderer.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"

namespace TevloEngine
{
namespace
{
// Reads the instance id from the script object itself, without looking up the engine object, and
// gives 0 for null. The bones setter relies on this to keep positions: an array of a, null, b
// becomes three references whose middle id is 0.
int WrapperInstanceID(ScriptingObjectPtr wrapper)
{
    // The cast is unchecked, so the wrapper must be an engine object.
    return wrapper != nullptr ? static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData.instanceID : 0;
}

::SkinnedMeshRenderer& SelfSkinned(ScriptingObjectPtr self) { return ScriptingObjectToObject<::SkinnedMeshRenderer>(self); }
::LineRenderer& SelfLine(ScriptingObjectPtr self) { return ScriptingObjectToObject<::LineRenderer>(self); }
::TrailRenderer& SelfTrail(ScriptingObjectPtr self) { return ScriptingObjectToObject<::TrailRenderer>(self); }
} // namespace

// The expanded bodies name SelfSkinned, SelfLine, SelfTrail and WrapperInstanceID, so these lines
// have to stay below the helpers.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SKINNED_MESH_RENDERER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_LINE_RENDERER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TRAIL_RENDERER_MEMBERS)

TEVLO_SCRIPT_CALL_GROUP(GetSkinnedLineBindings, TEVLO_SKINNED_MESH_RENDERER_MEMBERS, TEVLO_LINE_RENDERER_MEMBERS, TEVLO_TRAIL_RENDERER_MEMBERS)

ScriptInternalCallSlot* const* GetSkinnedLineInternalCallSlots(size_t& count)
{
    // The count and the slot pointer come from the same group, so indexes from 0 to count - 1 are
    // valid for the returned array.
    const InternalCallGroup group = GetSkinnedLineBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
