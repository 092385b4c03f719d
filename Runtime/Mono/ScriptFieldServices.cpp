// Script-field serialization over the script manager: its common classes,
// its script assemblies, its script assets and the engine's objects.
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/TransferFlags.h"

namespace
{
// Decides whether an image counts as a script assembly. Null and the core library never do. With a
// manager, the image has to be in its assembly list, where -1 means not found; without one, any
// other image is accepted.
bool IsManagerScriptAssembly(ScriptingImagePtr image)
{
    if (image == nullptr || image == ScriptingGetCorlibImage())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager == nullptr || manager->GetAssemblyIndex(image) != -1;
}

// The loading thread looks up under the object lock and loads through the
// persistent manager's threaded path; the field class plays no part.
ScriptingObjectPtr TransferInstanceIDToObject(int32_t instanceID, ScriptingClassPtr fieldClass, uint32_t transferFlags)
{
    return TransferInstanceIDToScriptingObject(instanceID, fieldClass, int(transferFlags));
}

// Answers 0 when the class is null or no script asset is found for it, so callers have to treat 0
// as no script.
int32_t ScriptAssetInstanceID(ScriptingClassPtr klass)
{
    MonoScript* script = klass ? FindMonoScriptForClass(klass) : nullptr;
    return script ? script->GetInstanceID() : 0;
}
} // namespace

// Hands the field serializer its class table and its three callbacks. The classes are read from
// the common scripting classes at the time of the call, so those have to be filled in beforehand,
// and this has to run again if they change, for instance when script assemblies are loaded anew.
void InstallScriptSerializationFromScriptManager()
{
    const CommonScriptingClasses& c = GetCommonScriptingClasses();
    // The braces zero the table first, so a member not set below is null rather than
    // indeterminate. A class added to the table needs its own line here.
    ScriptSerializationClasses table{};
    table.monoBehaviour = c.monoBehaviour;
    table.scriptableObject = c.scriptableObject;
    table.engineObject = c.engineObject;
    table.vector2 = c.vector2;
    table.vector3 = c.vector3;
    table.vector4 = c.vector4;
    table.rect = c.rect;
    table.quaternion = c.quaternion;
    table.matrix4x4 = c.matrix4x4;
    table.bounds = c.bounds;
    table.color = c.color;
    table.color32 = c.color32;
    table.layerMask = c.layerMask;
    table.animationCurve = c.animationCurve;
    table.gradient = c.gradient;
    table.rectOffset = c.rectOffset;
    table.guiStyle = c.guiStyle;
    table.serializeField = c.serializeField;
    table.serializePrivateVariables = c.serializePrivateVariables;
    table.iSerializationCallbackReceiver = c.iSerializationCallbackReceiver;
    table.onBeforeSerialize = c.onBeforeSerialize;
    table.onAfterDeserialize = c.onAfterDeserialize;
    table.systemObject = c.systemObject;
    table.multicastDelegate = c.multicastDelegate;
    SetScriptSerializationClasses(table);

    // Unlike the table, this has no braces, so a callback added to the struct without a default
    // value has to be assigned here before the struct is passed on.
    ScriptSerializationServices services;
    services.isScriptAssembly = IsManagerScriptAssembly;
    services.instanceIDToScriptingObject = TransferInstanceIDToObject;
    services.scriptAssetInstanceID = ScriptAssetInstanceID;
    SetScriptSerializationServices(services);
}
