// The internal calls of TevloEngine.Transform over the engine's transforms,
// expanded from the class's member list.
#include <bit>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Bindings/MathBindings.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
::Transform& SelfTransform(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Transform>(self); }

::Transform* TransformChild(::Transform& transform, int32_t index)
{
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseTevloException("Transform child out of bounds");
    return &transform.GetChild(index);
}

void TransformLookAt(::Transform& transform, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Vector3f direction = worldPosition - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    if (LookRotationForScripts(direction, worldUp, rotation))
        transform.SetRotation(rotation);
}
} // namespace

// DetachChildren stops at the first child whose re-parenting is refused (for
// instance while the hierarchy is being activated), so the call always ends.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TRANSFORM_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetTransformBindings, TEVLO_TRANSFORM_MEMBERS)
} // namespace TevloEngine
