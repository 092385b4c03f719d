// The reference-remapping family: visits the engine-object references held in
// script fields (directly, in styles, in nested classes and in arrays and
// lists of these) and passes each instance ID through the transfer's functor.
#include <utility>
#include <vector>
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldFamily.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingFieldAccess.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"

namespace
{
// Scratch storage under the temporary allocator label. Both vectors made from it here are locals
// that die with the call.
template<class T>
using TempVector = std::vector<T, StlAllocatorWithLabel<T, kMemTempAlloc>>;

// The cast is unchecked, so this family may be run only with a context whose transfer really is a
// ReferenceRemapTransfer.
ReferenceRemapTransfer& Transfer(const ScriptFieldTransferContext& context)
{
    return *static_cast<ReferenceRemapTransfer*>(context.transfer);
}

// The command's meta flags in force while references are visited.
class MetaFlagScope
{
public:
    // Zero flags push nothing, and m_Pushed records that so the destructor pops exactly what was
    // pushed here.
    MetaFlagScope(ReferenceRemapTransfer& transfer, uint32_t flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(flags);
    }
    ~MetaFlagScope()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }
    // A copy would pop the same entry a second time, so copying is ruled out.
    MetaFlagScope(const MetaFlagScope&) = delete;
    MetaFlagScope& operator=(const MetaFlagScope&) = delete;

private:
    ReferenceRemapTransfer& m_Transfer;
    bool m_Pushed;
};

// Turns the reference into an instance ID, lets the functor replace it, then resolves the result
// back to an object and stores it, even when the ID is unchanged.
void RemapScriptObjectReferenceField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ReferenceRemapTransfer& transfer = Transfer(context);
    ScriptingObjectPtr* slot = ScriptFieldSlot(command, context);
    // Without a slot there is no reference to read and nowhere to put the result.
    if (slot == nullptr)
        return;
    int32_t instanceID = GetInstanceIDFromScriptingObject(*slot);
    {
        // The inner block ends the scope right after the visit, so the flags are popped before the
        // ID is turned back into an object.
        MetaFlagScope scope(transfer, command.metaFlags);
        transfer.TransferPPtrID(instanceID);
    }
    *slot = ScriptFieldInstanceIDToObject(instanceID, command.fieldClass, transfer.GetFlags());
}

// The style is copied out of its wrapper, remapped as a native value and copied back, because the
// references sit inside the style and not in the field's own slot.
void RemapScriptGUIStyleField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ReferenceRemapTransfer& transfer = Transfer(context);
    ScriptingObjectPtr* slot = ScriptFieldSlot(command, context);
    if (slot == nullptr)
        return;
    GUIStyle style;
    // The slot itself goes in here, whereas WriteScriptWrappedField hands over a copy so that a
    // null field stays null.
    GetWrappedEngineValue<GUIStyle>(command.fieldClass, *slot, style);
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        RemapGUIStyle(style, transfer);
    }
    // The order matters: the wrapper must hold the remapped style before its after-deserialize
    // hook runs.
    SetWrappedEngineValue<GUIStyle>(command.fieldClass, style, *slot);
    CallGUIStyleInternalOnAfterDeserialize(*slot);
}

void RemapScriptNestedClassField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // These flags stay pushed while the whole nested block runs, and the routines inside push
    // their own on top.
    MetaFlagScope scope(Transfer(context), command.metaFlags);
    RunScriptNestedClassField(command, context);
}

// Fetches the array behind an array or list field, lets the element routine work on it through a
// shared view, and stores it back if the transfer keeps results.
void RemapScriptArrayField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ReferenceRemapTransfer& transfer = Transfer(context);
    ScriptingArrayOrListField accessor = MakeScriptArrayAccessor(command, context);
    // A length of -1 marks a view that GetArray has not filled.
    ScriptArrayView view{nullptr, -1};
    if (context.data)
        view.array = accessor.GetArray(view.length);
    // A missing array is replaced by an empty one, so the element routine sees a real array of
    // length 0. When results are stored, a null field therefore ends up empty instead of null.
    if (view.length == -1 || view.array == nullptr)
        view = {NewScriptArray(command.valueClass, 0), 0};
    // The context is copied so that the caller's arrayView stays as it was. The copy still points
    // to the same cursor, which the nested-class element routine takes its commands from.
    ScriptFieldTransferContext elements = context;
    elements.arrayView = &view;
    command.elementCallback(command, elements);
    if (transfer.GetStoreResults() && view.length != -1 && context.data)
        accessor.SetArray(view.array, view.length);
}

// Reduces a missing view, a null array and a length of -1 to 0, so the loops below do nothing and
// the casts to size_t never see a negative number.
int32_t ViewLength(const ScriptFieldTransferContext& context)
{
    const ScriptArrayView* view = context.arrayView;
    return view && view->array && view->length > 0 ? view->length : 0;
}

// Works in three passes: collect the IDs, remap them, write the objects back. No element is
// replaced until every ID has been visited, and the flags are pushed once for the whole array.
void RemapScriptReferenceElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ReferenceRemapTransfer& transfer = Transfer(context);
    int32_t count = ViewLength(context);
    TempVector<int32_t> ids;
    ids.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        ids[size_t(i)] = GetInstanceIDFromScriptingObject(ScriptingArrayGetPointerElement(context.arrayView->array, i));
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        for (int32_t& id : ids)
            transfer.TransferPPtrID(id);
    }
    // ids[i] still belongs to element i. Elements resolve against valueClass, where a single field
    // uses fieldClass.
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(context.arrayView->array, i,
            ScriptFieldInstanceIDToObject(ids[size_t(i)], command.valueClass, transfer.GetFlags()));
}

void RemapScriptGUIStyleElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ReferenceRemapTransfer& transfer = Transfer(context);
    int32_t count = ViewLength(context);
    TempVector<GUIStyle> styles;
    styles.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // A null element keeps the default-constructed style from resize, which is then remapped
        // and written back like the others.
        ScriptingObjectPtr wrapper = ScriptingArrayGetPointerElement(context.arrayView->array, i);
        if (wrapper)
            GetWrappedEngineValue<GUIStyle>(command.valueClass, wrapper, styles[size_t(i)]);
    }
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        for (GUIStyle& style : styles)
            RemapGUIStyle(style, transfer);
    }
    // The address of the element is used so that the array's own slot is handed over, not a copy
    // of the reference.
    for (int32_t i = 0; i < count; ++i)
        SetWrappedEngineValue<GUIStyle>(command.valueClass, styles[size_t(i)],
            *ScriptingArrayGetPointerElementAddress(context.arrayView->array, i));
    // Each element is read again here, so the hook gets whatever object the slot holds after the
    // write. A separate loop means no hook runs until all styles are in place.
    for (int32_t i = 0; i < count; ++i)
        CallGUIStyleInternalOnAfterDeserialize(ScriptingArrayGetPointerElement(context.arrayView->array, i));
}

void RemapScriptNestedClassArrayElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // The block is taken from the shared cursor whatever the array's length, even when there are
    // no elements to run it on.
    ScriptSerializationCommandCursor block = TakeNestedScriptCommands(*context.cursor, command.nestedCommandCount);
    MetaFlagScope scope(Transfer(context), command.metaFlags);
    RunScriptNestedBlockOnElements(command, context, block);
}

void RunScriptRemapCallbackMethod(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // A before-serialize method runs on every pass, an after-deserialize method only when results
    // are stored. A pass that merely collects references thus triggers the first and skips the
    // second.
    if (command.callsBeforeSerialize || (command.callsAfterDeserialize && Transfer(context).GetStoreResults()))
        InvokeScriptCallbackMethod(command, context);
}

// Kinds that hold no reference never reach a remapping list.
void IgnoreScriptField(const ScriptSerializationCommandData&, ScriptFieldTransferContext&) {}

ScriptFieldFamily MakeRemapFamily()
{
    ScriptFieldFamily f{};
    f.key = kScriptRemapKey;
    // Every entry gets the do-nothing routine first, so no kind is left with a null pointer. The
    // real routines must be set after this loop or it would overwrite them.
    for (int kind = 0; kind < kScriptFieldKindCount; ++kind)
        f.field[kind] = f.element[kind] = &IgnoreScriptField;
    f.field[kScriptFieldObjectReference] = &RemapScriptObjectReferenceField;
    f.element[kScriptFieldObjectReference] = &RemapScriptReferenceElements;
    f.field[kScriptFieldGUIStyle] = &RemapScriptGUIStyleField;
    f.element[kScriptFieldGUIStyle] = &RemapScriptGUIStyleElements;
    f.array = &RemapScriptArrayField;
    f.nested = &RemapScriptNestedClassField;
    f.nestedElements = &RemapScriptNestedClassArrayElements;
    f.method = &RunScriptRemapCallbackMethod;
    return f;
}
} // namespace

const ScriptFieldFamily& GetScriptRemapFamily()
{
    // Built on the first call and shared by all later ones; C++ makes this initialization happen
    // once even with several threads.
    static const ScriptFieldFamily family = MakeRemapFamily();
    return family;
}
