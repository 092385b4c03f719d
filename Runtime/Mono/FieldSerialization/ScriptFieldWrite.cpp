// The binary-write family: the layout the read family takes in. Nulls become
// values in the stream (empty strings and arrays, default engine values,
// instance ID 0); the instance is changed only where a null nested object or
// a null element of a nested-class array has to be made to be written.
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldFamily.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingFieldAccess.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"

namespace
{
using TempBytes = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTempAlloc>>;
// For element values that are gathered before they are written; TempBytes plays the same part for
// raw bytes.
template<class T>
using TempVector = std::vector<T, StlAllocatorWithLabel<T, kMemTempAlloc>>;

// Unchecked cast: the context must carry a BinaryWriteTransfer.
BinaryWriteTransfer& Transfer(const ScriptFieldTransferContext& context) { return *static_cast<BinaryWriteTransfer*>(context.transfer); }

// The column-major struct's floats in the stream's row-by-row order.
void GatherMatrix(const void* source, float* rows)
{
    float columns[16];
    std::memcpy(columns, source, sizeof(columns));
    // k counts in row order: k % 4 is the column and k / 4 the row. So rows[1] comes from
    // columns[4], and rows[4] from columns[1].
    for (int k = 0; k < 16; ++k)
        rows[k] = columns[(k % 4) * 4 + k / 4];
}

// A managed string's text up to its first zero character.
std::string StreamText(ScriptingObjectPtr string)
{
    std::string text = ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(string));
    // strlen stops at the first zero, so a text of "ab", a zero and "cd" is cut to length 2. The
    // length then written with the string matches the text kept.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Copies the field into a zeroed block of the kind's stream size and writes that block. A field
// without an address still writes its full size, as zeros, so whatever follows keeps its place in
// the stream.
template<uint8_t Kind>
void WriteScriptValueField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryWriteTransfer& transfer = Transfer(context);
    constexpr size_t size = ScriptFieldKindStreamSize(Kind);
    // Wrapping the bytes in a struct of exactly the stream size lets one Write call serve every
    // kind.
    struct Bytes { uint8_t b[size]; } value{};
    if (const void* address = ScriptFieldAddress(command, context))
    {
        // The matrix is the one kind whose memory order differs from the stream, so it passes
        // through GatherMatrix instead of a straight copy.
        if constexpr (Kind == kScriptFieldMatrix4x4)
        {
            float rows[16];
            GatherMatrix(address, rows);
            std::memcpy(value.b, rows, sizeof(rows));
        }
        else
            std::memcpy(value.b, address, size);
    }
    transfer.GetCachedWriter().Write(value);
    if constexpr (size == 1)
        transfer.Align();
}

void WriteScriptStringField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryWriteTransfer& transfer = Transfer(context);
    ScriptingObjectPtr* slot = ScriptFieldSlot(command, context);
    // A missing slot is treated like a null string, so a string is written in either case.
    WriteCoreString(transfer, StreamText(slot ? *slot : nullptr));
    transfer.Align();
}

void WriteScriptObjectReferenceField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ScriptingObjectPtr* slot = ScriptFieldSlot(command, context);
    // TransferPPtrID needs a variable to work on, hence the local. The field's slot is only read.
    int32_t instanceID = GetInstanceIDFromScriptingObject(slot ? *slot : nullptr);
    Transfer(context).TransferPPtrID(instanceID);
}

// Picks the writer by type at compile time. GUIStyle is the final else, so a further engine type
// needs its own branch or it would be matched with WriteGUIStyle.
template<class T>
void WriteEngineValue(const T& value, BinaryWriteTransfer& transfer)
{
    if constexpr (std::is_same_v<T, AnimationCurve>)
        WriteAnimationCurve(value, transfer);
    else if constexpr (std::is_same_v<T, Gradient>)
        WriteGradient(value, transfer);
    else if constexpr (std::is_same_v<T, RectOffset>)
        WriteRectOffset(value, transfer);
    else
        WriteGUIStyle(value, transfer);
}

// Reads a native copy of the wrapped value and writes that. The field form names the class by
// fieldClass, the element form below by valueClass.
template<class T>
void WriteScriptWrappedField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // A copy of the reference: a null field supplies its class's default
    // value and stays null.
    ScriptingObjectPtr* slot = ScriptFieldSlot(command, context);
    ScriptingObjectPtr wrapper = slot ? *slot : nullptr;
    T value;
    GetWrappedEngineValue<T>(command.fieldClass, wrapper, value);
    WriteEngineValue(value, Transfer(context));
}

// Adds no bytes of its own: no marker or count tells the reader that a nested object begins.
void WriteScriptNestedClassField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    RunScriptNestedClassField(command, context);
}

// Prepares the view and leaves both the count and the elements to the element routine. There is no
// SetArray here, so the array field itself is not reassigned.
void WriteScriptArrayField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ScriptingArrayOrListField accessor = MakeScriptArrayAccessor(command, context);
    ScriptArrayView view{nullptr, -1};
    if (context.data)
        view.array = accessor.GetArray(view.length);
    if (view.length == -1 || view.array == nullptr)
        view = {NewScriptArray(command.valueClass, 0), 0};
    ScriptFieldTransferContext elements = context;
    elements.arrayView = &view;
    command.elementCallback(command, elements);
}

// Supplies both the count in the stream and the number of elements written, so the two agree. A
// length of -1 becomes 0 and is never written as a count or used as a size.
int32_t ViewLength(const ScriptFieldTransferContext& context)
{
    const ScriptArrayView* view = context.arrayView;
    return view && view->array && view->length > 0 ? view->length : 0;
}

// Gathers all elements into one packed buffer, then writes the count and the buffer in two calls.
template<uint8_t Kind>
void WriteScriptPlainElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryWriteTransfer& transfer = Transfer(context);
    constexpr size_t size = ScriptFieldKindStreamSize(Kind);
    int32_t count = ViewLength(context);
    // The element's size in the managed array can differ from its size in the stream, so the two
    // are kept apart: this one steps through the source, the stream size through the target.
    int32_t elementSize = ScriptElementSize(command.valueClass);
    TempBytes bytes;
    // Three Vector3 elements, for example, need 3 * 12 = 36 bytes. The resize also zeroes them,
    // which matters for elements smaller than their stream size.
    bytes.resize(size_t(count) * size);
    for (int32_t i = 0; i < count; ++i)
    {
        const void* element = ScriptingArrayGetElementAddress(context.arrayView->array, i, elementSize);
        uint8_t* target = bytes.data() + size_t(i) * size;
        if constexpr (Kind == kScriptFieldMatrix4x4)
        {
            float rows[16] = {};
            // GatherMatrix reads 64 bytes, so a smaller element is not read at all and goes out as
            // zeros. The plain copy below instead takes the smaller of the two sizes.
            if (size_t(elementSize) >= sizeof(rows))
                GatherMatrix(element, rows);
            std::memcpy(target, rows, sizeof(rows));
        }
        else
            std::memcpy(target, element, size < size_t(elementSize) ? size : size_t(elementSize));
    }
    CachedWriter& writer = transfer.GetCachedWriter();
    // The count comes first because a reader must know how many elements follow.
    writer.Write(count);
    writer.Write(bytes.data(), bytes.size());
    // Three two-byte elements take 6 bytes and leave the stream off a four-byte step. The larger
    // kinds are all multiples of four and need no padding.
    if constexpr (size < 4)
        transfer.Align();
}

// Strings vary in length, so they are written one at a time and each is aligned on its own, not
// once at the end as the plain elements are.
void WriteScriptStringElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryWriteTransfer& transfer = Transfer(context);
    int32_t count = ViewLength(context);
    transfer.GetCachedWriter().Write(count);
    for (int32_t i = 0; i < count; ++i)
    {
        WriteCoreString(transfer, StreamText(ScriptingArrayGetPointerElement(context.arrayView->array, i)));
        transfer.Align();
    }
}

// The IDs are gathered first, then written behind the count. The array is only read.
void WriteScriptReferenceElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryWriteTransfer& transfer = Transfer(context);
    int32_t count = ViewLength(context);
    TempVector<int32_t> ids;
    ids.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        ids[size_t(i)] = GetInstanceIDFromScriptingObject(ScriptingArrayGetPointerElement(context.arrayView->array, i));
    transfer.GetCachedWriter().Write(count);
    for (int32_t& id : ids)
        transfer.TransferPPtrID(id);
}

template<class T>
void WriteScriptWrappedElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryWriteTransfer& transfer = Transfer(context);
    int32_t count = ViewLength(context);
    TempVector<T> values;
    values.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr wrapper = ScriptingArrayGetPointerElement(context.arrayView->array, i);
        // A null element is skipped and keeps the default-constructed value from resize, so it
        // still takes its place in the stream and stays null in the array.
        if (wrapper)
            GetWrappedEngineValue<T>(command.valueClass, wrapper, values[size_t(i)]);
    }
    transfer.GetCachedWriter().Write(count);
    for (const T& value : values)
        WriteEngineValue(value, transfer);
}

void WriteScriptNestedClassArrayElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // Taking the block comes first and does not depend on the length, so an empty array uses up
    // its nested commands too.
    ScriptSerializationCommandCursor block = TakeNestedScriptCommands(*context.cursor, command.nestedCommandCount);
    // Must precede the elements, whose fields are written directly after it.
    Transfer(context).GetCachedWriter().Write(ViewLength(context));
    RunScriptNestedBlockOnElements(command, context, block);
}

void RunScriptWriteCallbackMethod(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // Writing only calls before-serialize methods; the after-deserialize test of the remap family
    // has no counterpart here.
    if (command.callsBeforeSerialize)
        InvokeScriptCallbackMethod(command, context);
}

// Gives each listed kind its value and element routines. It suits only kinds that can be copied as
// a fixed number of bytes.
template<uint8_t... Kinds>
constexpr void FillPlain(ScriptFieldFamily& f, std::integer_sequence<uint8_t, Kinds...>)
{
    ((f.field[Kinds] = &WriteScriptValueField<Kinds>, f.element[Kinds] = &WriteScriptPlainElements<Kinds>), ...);
}

ScriptFieldFamily MakeWriteFamily()
{
    // Entries start out null, and there is no catch-all as in the remap family. A new kind has to
    // join the list below or get its own assignments, or its pointers stay null.
    ScriptFieldFamily f{};
    f.key = kScriptWriteKey;
    FillPlain(f, std::integer_sequence<uint8_t, kScriptFieldBool, kScriptFieldUInt8, kScriptFieldSInt8, kScriptFieldUInt16,
        kScriptFieldSInt16, kScriptFieldInt32, kScriptFieldUInt32, kScriptFieldSInt64, kScriptFieldUInt64, kScriptFieldFloat,
        kScriptFieldDouble, kScriptFieldVector2, kScriptFieldVector3, kScriptFieldVector4, kScriptFieldRect, kScriptFieldQuaternion,
        kScriptFieldMatrix4x4, kScriptFieldBounds, kScriptFieldColor, kScriptFieldColor32, kScriptFieldLayerMask>{});
    // Strings, references and the four wrapped engine types are left out of the list above because
    // their stream form is not a copy of the field's bytes.
    f.field[kScriptFieldString] = &WriteScriptStringField;
    f.element[kScriptFieldString] = &WriteScriptStringElements;
    f.field[kScriptFieldObjectReference] = &WriteScriptObjectReferenceField;
    f.element[kScriptFieldObjectReference] = &WriteScriptReferenceElements;
    f.field[kScriptFieldAnimationCurve] = &WriteScriptWrappedField<AnimationCurve>;
    f.element[kScriptFieldAnimationCurve] = &WriteScriptWrappedElements<AnimationCurve>;
    f.field[kScriptFieldGradient] = &WriteScriptWrappedField<Gradient>;
    f.element[kScriptFieldGradient] = &WriteScriptWrappedElements<Gradient>;
    f.field[kScriptFieldRectOffset] = &WriteScriptWrappedField<RectOffset>;
    f.element[kScriptFieldRectOffset] = &WriteScriptWrappedElements<RectOffset>;
    f.field[kScriptFieldGUIStyle] = &WriteScriptWrappedField<GUIStyle>;
    f.element[kScriptFieldGUIStyle] = &WriteScriptWrappedElements<GUIStyle>;
    f.array = &WriteScriptArrayField;
    f.nested = &WriteScriptNestedClassField;
    f.nestedElements = &WriteScriptNestedClassArrayElements;
    f.method = &RunScriptWriteCallbackMethod;
    return f;
}
} // namespace

const ScriptFieldFamily& GetScriptWriteFamily()
{
    // Built on the first call; the returned reference stays valid for later use because the table
    // is static.
    static const ScriptFieldFamily family = MakeWriteFamily();
    return family;
}
