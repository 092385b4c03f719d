#pragma once
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"

// What the four command families share with the builder and with each other.

// One family's routines: per value kind for single fields and for array
// elements, and the structural ones.
struct ScriptFieldFamily
{
    ScriptTransferKey key;
    ScriptFieldCallback field[kScriptFieldKindCount];
    ScriptFieldCallback element[kScriptFieldKindCount];
    ScriptFieldCallback array;
    ScriptFieldCallback nested;
    ScriptFieldCallback nestedElements;
    ScriptFieldCallback method;
};
const ScriptFieldFamily& GetScriptReadFamily();
const ScriptFieldFamily& GetScriptWriteFamily();
const ScriptFieldFamily& GetScriptTypeTreeFamily();
const ScriptFieldFamily& GetScriptRemapFamily();

// Stream bytes of one plain value of a kind (bool and bytes 1, ..., Matrix4x4
// 64); 0 for strings, wrappers and references.
constexpr size_t ScriptFieldKindStreamSize(uint8_t kind)
{
    switch (kind)
    {
    case kScriptFieldBool:
    case kScriptFieldUInt8:
    case kScriptFieldSInt8: return 1;
    case kScriptFieldUInt16:
    case kScriptFieldSInt16: return 2;
    case kScriptFieldInt32:
    case kScriptFieldUInt32:
    case kScriptFieldFloat:
    case kScriptFieldColor32:
    case kScriptFieldLayerMask: return 4;
    case kScriptFieldSInt64:
    case kScriptFieldUInt64:
    case kScriptFieldDouble:
    case kScriptFieldVector2: return 8;
    case kScriptFieldVector3: return 12;
    case kScriptFieldVector4:
    case kScriptFieldRect:
    case kScriptFieldQuaternion:
    case kScriptFieldColor: return 16;
    case kScriptFieldBounds: return 24;
    case kScriptFieldMatrix4x4: return 64;
    default: return 0;
    }
}

// The field's storage: data plus offset, less the object header for raw
// value-type data.
void* ScriptFieldAddress(const ScriptSerializationCommandData& command, const ScriptFieldTransferContext& context);
inline ScriptingObjectPtr* ScriptFieldSlot(const ScriptSerializationCommandData& command, const ScriptFieldTransferContext& context)
{
    return static_cast<ScriptingObjectPtr*>(ScriptFieldAddress(command, context));
}
// The context a nested-class field's commands run on.
ScriptFieldTransferContext GetNestedScriptFieldContext(const ScriptSerializationCommandData& command,
    const ScriptFieldTransferContext& parent);
// The context of element `index` of the view's array of nested classes; a
// null class element is created and stored first.
ScriptFieldTransferContext ScriptArrayElementContext(const ScriptSerializationCommandData& command,
    const ScriptFieldTransferContext& parent, int32_t index);
// Runs `block` on every element of the context's array view.
void RunScriptNestedBlockOnElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context,
    const ScriptSerializationCommandCursor& block);
// Takes the command's block off the cursor and runs it on the nested context.
void RunScriptNestedClassField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context);

// Invokes the command's method on the context's data, logging what it throws.
void InvokeScriptCallbackMethod(const ScriptSerializationCommandData& command, const ScriptFieldTransferContext& context);
void CallGUIStyleInternalOnAfterDeserialize(ScriptingObjectPtr style);

// The array view of an array or list field of the context (none, -1 without data).
class ScriptingArrayOrListField;
ScriptingArrayOrListField MakeScriptArrayAccessor(const ScriptSerializationCommandData& command,
    const ScriptFieldTransferContext& context);
int32_t ScriptElementSize(ScriptingClassPtr elementClass);
ScriptingArrayPtr NewScriptArray(ScriptingClassPtr elementClass, int32_t length);
// Makes the view's array `length` long unless it already is (a new array,
// elements zero or null).
void EnsureScriptArrayLength(ScriptArrayView& view, ScriptingClassPtr elementClass, int32_t length);
