// The binary-read family: each routine takes one field's value from the
// stream and stores it into the managed instance. Every count read from the
// stream is bounded by the bytes left (or by a cap, for elements that take no
// bytes) before anything is sized for it, so a corrupt component reads as
// defaults (after the reader's report), never as a huge allocation.
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldFamily.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingFieldAccess.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"

namespace
{
using TempBytes = std::vector<uint8_t, StlAllocatorWithLabel<uint8_t, kMemTempAlloc>>;
template<class T>
using TempVector = std::vector<T, StlAllocatorWithLabel<T, kMemTempAlloc>>;

// The context carries its transfer as an untyped pointer, so this cast holds only while the read
// family's commands are run with a BinaryReadTransfer.
BinaryReadTransfer& Transfer(const ScriptFieldTransferContext& context) { return *static_cast<BinaryReadTransfer*>(context.transfer); }

// Sizes the vector to exactly `count` elements.
template<class Vector>
void ResizeListExactly(Vector& vector, size_t count)
{
    // Capacity is compared as well as size, so a vector of the right length but with spare room is
    // rebuilt too.
    if (vector.size() == count && vector.capacity() == count)
        return;
    Vector exact;
    exact.reserve(count);
    // Shrinking keeps the first `count` elements, growing keeps them all and default-fills the
    // rest: 3 elements sized to 5 keep 3 and gain 2.
    size_t keep = vector.size() < count ? vector.size() : count;
    exact.insert(exact.end(), vector.begin(), vector.begin() + ptrdiff_t(keep));
    exact.resize(count);
    vector.swap(exact);
}

// Elements whose class serializes nothing take no bytes, so the bytes left
// say nothing about how many of them a valid file holds. Each one still costs
// an array slot and an object of its own, so their count stops at a cap that
// no list made by hand comes near, and a lying count makes no huge array.
constexpr int32_t kMaxBytelessElementCount = 1 << 16;

// Reads a list count and checks that `count` elements of at least
// `minimumSize` bytes fit in what is left; a bad count reads as 0.
int32_t ReadListCount(BinaryReadTransfer& transfer, size_t minimumSize)
{
    int32_t count = 0;
    CachedReader& reader = transfer.GetCachedReader();
    reader.Read(count);
    if (count == 0)
        return 0;
    // A minimum of 0 comes from a nested class whose commands take no stream bytes, where dividing
    // up the bytes left would prove nothing.
    if (minimumSize == 0)
    {
        // 65536 elements still pass and 65537 do not. Negative counts fail here as well and go on
        // to the report below.
        if (count > 0 && count <= kMaxBytelessElementCount)
            return count;
        // Reported as any other count that lies: a read past the range.
        reader.CheckBytesLeft(SIZE_MAX / 2);
        return 0;
    }
    // For 12-byte Vector3 elements, a count of 10 needs 120 bytes left. Callers size buffers and
    // arrays straight from the result, so a refused count has to become 0 here.
    if (!transfer.CheckCount(count, minimumSize))
        return 0;
    return count;
}

// The stream's row-by-row floats into the column-major struct.
void ScatterMatrix(const float* rows, void* destination)
{
    float columns[16];
    // k / 4 is the row and k % 4 the column of the incoming float. The float at k = 1 (row 0,
    // column 1) goes to index 4, and the one at k = 6 (row 1, column 2) goes to index 9.
    for (int k = 0; k < 16; ++k)
        columns[(k % 4) * 4 + k / 4] = rows[k];
    std::memcpy(destination, columns, sizeof(columns));
}

// One instantiation per plain kind. The kind must have a nonzero stream size, since that size is
// the length of the local byte array. Apart from bools and matrices, the bytes go into the field
// unchanged.
template<uint8_t Kind>
void ReadScriptValueField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    constexpr size_t size = ScriptFieldKindStreamSize(Kind);
    struct Bytes { uint8_t b[size]; } value;
    transfer.GetCachedReader().Read(value);
    // Script classes hold bools as C++ bools, which may only ever be 0 or 1:
    // any other byte in the data reads as true.
    if constexpr (Kind == kScriptFieldBool)
        value.b[0] = value.b[0] != 0 ? 1 : 0;
    // The value has been taken from the stream by now, so a null address skips just the store and
    // the next command still starts at the right byte.
    void* address = ScriptFieldAddress(command, context);
    if (address)
    {
        if constexpr (Kind == kScriptFieldMatrix4x4)
        {
            float rows[16];
            std::memcpy(rows, value.b, sizeof(rows));
            ScatterMatrix(rows, address);
        }
        else
            std::memcpy(address, value.b, size);
    }
    // Padding belongs to the stream layout and is consumed with or without an instance. Of the
    // single plain fields only the one-byte kinds have it; a 16-bit field ends right after its two
    // bytes.
    if constexpr (size == 1)
        transfer.Align();
}

// The text and its padding are consumed before the slot is looked at, so a missing instance does
// not shift the fields that follow.
void ReadScriptStringField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    std::string text;
    ReadCoreString(transfer, text);
    transfer.Align();
    if (ScriptingObjectPtr* slot = ScriptFieldSlot(command, context))
        *slot = ScriptingStringNew(text.c_str());
}

// The stream holds an ID, not an object. It is resolved against the field's declared class with
// the transfer's flags, and an ID of 0 or of a missing object stores null.
void ReadScriptObjectReferenceField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    int32_t instanceID = 0;
    transfer.TransferPPtrID(instanceID);
    if (ScriptingObjectPtr* slot = ScriptFieldSlot(command, context))
        *slot = ScriptFieldInstanceIDToObject(instanceID, command.fieldClass, transfer.GetFlags());
}

// The last branch takes whatever type the tests above do not name, so a further engine type needs
// its own branch both here and in MinimumEngineValueSize.
template<class T>
void ReadEngineValue(T& value, BinaryReadTransfer& transfer)
{
    if constexpr (std::is_same_v<T, AnimationCurve>)
        ReadAnimationCurve(value, transfer);
    else if constexpr (std::is_same_v<T, Gradient>)
        ReadGradient(value, transfer);
    else if constexpr (std::is_same_v<T, RectOffset>)
        ReadRectOffset(value, transfer);
    else
        ReadGUIStyle(value, transfer);
}

// Lower bound used to check list counts. It must not exceed what the smallest valid value takes,
// or ReadListCount would turn good lists into empty ones.
template<class T>
constexpr size_t MinimumEngineValueSize()
{
    if constexpr (std::is_same_v<T, AnimationCurve>)
        return kMinimumSerializedAnimationCurveSize;
    else if constexpr (std::is_same_v<T, Gradient>)
        return kMinimumSerializedGradientSize;
    else if constexpr (std::is_same_v<T, RectOffset>)
        return kMinimumSerializedRectOffsetSize;
    else
        return kMinimumSerializedGUIStyleSize;
}

template<class T>
void ReadScriptWrappedField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    T value;
    ReadEngineValue(value, Transfer(context));
    ScriptingObjectPtr* slot = ScriptFieldSlot(command, context);
    if (slot == nullptr)
        return;
    // The native value is complete before the managed wrapper is touched. For a GUIStyle the
    // managed hook comes after this call because it works on the object that is in the slot once
    // the value has been set.
    SetWrappedEngineValue<T>(command.fieldClass, value, *slot);
    if constexpr (std::is_same_v<T, GUIStyle>)
        CallGUIStyleInternalOnAfterDeserialize(*slot);
}

// A nested class adds no bytes of its own to the stream, only those of its fields, so the shared
// runner is all that reading needs.
void ReadScriptNestedClassField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    RunScriptNestedClassField(command, context);
}

void ReadScriptArrayField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // The accessor hides whether the field is an array or a list; the element routines see only
    // the view.
    ScriptingArrayOrListField accessor = MakeScriptArrayAccessor(command, context);
    ScriptArrayView view{nullptr, -1};
    if (context.data)
        view.array = accessor.GetArray(view.length);
    // The copy gives the element routine a view without changing the caller's context. Both still
    // point to the same cursor, so an element routine that takes a nested block also moves the
    // outer list past it.
    ScriptFieldTransferContext elements = context;
    elements.arrayView = &view;
    // Runs even without an instance, because the list's bytes must be consumed either way.
    command.elementCallback(command, elements);
    // The routine may have put a new array in the view, so it is written back to the field. The
    // data test is separate from the length test because element routines size the view whether or
    // not there is an instance to store it in.
    if (view.length != -1 && context.data)
        accessor.SetArray(view.array, view.length);
}

// Plain kinds: one bulk read into an exactly sized vector, then one copy per
// element into the managed array (reused when its length matches).
template<uint8_t Kind>
void ReadScriptPlainElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    constexpr size_t size = ScriptFieldKindStreamSize(Kind);
    int32_t count = ReadListCount(transfer, size);
    TempBytes bytes;
    // The count is never negative here and was checked against the bytes left, which bounds this
    // buffer by the size of the remaining data.
    ResizeListExactly(bytes, size_t(count) * size);
    if (count > 0)
        transfer.ReadDirect(bytes.data(), bytes.size());
    if constexpr (Kind == kScriptFieldBool)
        for (uint8_t& byte : bytes)
            byte = byte != 0 ? 1 : 0;
    // Elements are packed and the padding comes once, after the last: three bools are 3 bytes and
    // then the alignment. Unlike single fields, 16-bit lists are aligned too, and so is an empty
    // list.
    if constexpr (size < 4)
        transfer.Align();
    ScriptArrayView& view = *context.arrayView;
    // Also called for a count of 0, so an empty list in the stream gives an array of length 0.
    EnsureScriptArrayLength(view, command.valueClass, count);
    if (view.array == nullptr)
        return;
    // The managed element size is the stride in the array, while `size` is the stride in the
    // stream. Where they differ, the copy below is limited to the smaller one so that it cannot
    // run into the next element, and a matrix is stored only if all 64 bytes fit.
    int32_t elementSize = ScriptElementSize(command.valueClass);
    for (int32_t i = 0; i < count; ++i)
    {
        void* element = ScriptingArrayGetElementAddress(view.array, i, elementSize);
        const uint8_t* source = bytes.data() + size_t(i) * size;
        if constexpr (Kind == kScriptFieldMatrix4x4)
        {
            float rows[16];
            std::memcpy(rows, source, sizeof(rows));
            if (size_t(elementSize) >= sizeof(rows))
                ScatterMatrix(rows, element);
        }
        else
            std::memcpy(element, source, size < size_t(elementSize) ? size : size_t(elementSize));
    }
}

void ReadScriptStringElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    // A string takes at least its 4-byte length word, so with 20 bytes left a count above 5 is
    // refused.
    int32_t count = ReadListCount(transfer, 4);
    TempVector<std::string> strings;
    ResizeListExactly(strings, size_t(count));
    for (std::string& text : strings)
    {
        // Each string is padded on its own, not once at the end of the list as plain elements are.
        ReadCoreString(transfer, text);
        transfer.Align();
    }
    ScriptArrayView& view = *context.arrayView;
    EnsureScriptArrayLength(view, command.valueClass, count);
    if (view.array == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(view.array, i, ScriptingStringNew(strings[size_t(i)].c_str()));
}

void ReadScriptReferenceElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    // A reference takes 8 bytes in the stream, although it is held as a 32-bit ID once read.
    int32_t count = ReadListCount(transfer, 8);
    TempVector<int32_t> ids;
    ResizeListExactly(ids, size_t(count));
    // All IDs are read before the first one is resolved. Resolving can load objects, and this way
    // the stream is already past the list when that happens.
    for (int32_t& id : ids)
        transfer.TransferPPtrID(id);
    ScriptArrayView& view = *context.arrayView;
    EnsureScriptArrayLength(view, command.valueClass, count);
    if (view.array == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(view.array, i,
            ScriptFieldInstanceIDToObject(ids[size_t(i)], command.valueClass, transfer.GetFlags()));
}

template<class T>
void ReadScriptWrappedElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    int32_t count = ReadListCount(transfer, MinimumEngineValueSize<T>());
    TempVector<T> values;
    ResizeListExactly(values, size_t(count));
    for (T& value : values)
        ReadEngineValue(value, transfer);
    ScriptArrayView& view = *context.arrayView;
    EnsureScriptArrayLength(view, command.valueClass, count);
    if (view.array == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr* slot = ScriptingArrayGetPointerElementAddress(view.array, i);
        // The slot is handed over with whatever it holds: null in a new array, possibly an
        // existing wrapper when the array was reused.
        SetWrappedEngineValue<T>(command.valueClass, values[size_t(i)], *slot);
    }
    // A second pass, so the hooks start only when every element has its value.
    if constexpr (std::is_same_v<T, GUIStyle>)
        for (int32_t i = 0; i < count; ++i)
            CallGUIStyleInternalOnAfterDeserialize(ScriptingArrayGetPointerElement(view.array, i));
}

// Fewest bytes one element of a nested-class block takes in the stream; the
// blocks of nested-class arrays count only their length word.
size_t MinimumBlockSize(const ScriptSerializationCommandCursor& block)
{
    const ScriptFieldFamily& family = GetScriptReadFamily();
    size_t total = 0;
    // Walks the flat list, nested blocks included. A bool, a Vector3 and a string give 1 + 12 + 4
    // = 17. Padding is left out, which keeps the sum a lower bound.
    for (const ScriptSerializationCommand* c = block.begin; c < block.end; ++c)
    {
        // Tested before the kind, because an array command's kind describes its elements, and an
        // empty array has none.
        if (c->callback == family.array)
        {
            total += 4;
            // The element class's commands follow the array command but take no bytes when the
            // array is empty, so they are stepped over.
            if (c->data.elementCallback == family.nestedElements)
                c += c->data.nestedCommandCount;
            continue;
        }
        // A nested-class field adds 0 itself; its fields are counted as the loop reaches the
        // commands behind it.
        size_t size = ScriptFieldKindStreamSize(c->data.kind);
        if (size == 0 && c->data.kind != kScriptFieldNoKind)
            size = c->data.kind == kScriptFieldObjectReference ? 8 : 4;
        total += size;
    }
    return total;
}

void ReadScriptNestedClassArrayElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    BinaryReadTransfer& transfer = Transfer(context);
    // The block is taken whatever the count turns out to be. If it stayed on the cursor for an
    // empty array, the element class's commands would run next as if they were fields of the outer
    // class.
    ScriptSerializationCommandCursor block = TakeNestedScriptCommands(*context.cursor, command.nestedCommandCount);
    int32_t count = ReadListCount(transfer, MinimumBlockSize(block));
    ScriptArrayView& view = *context.arrayView;
    EnsureScriptArrayLength(view, command.valueClass, count);
    // The same block is run again for each element, so the elements lie one after another in the
    // stream in command order.
    RunScriptNestedBlockOnElements(command, context, block);
}

void RunScriptReadCallbackMethod(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // A command without this flag does nothing on reading.
    if (command.callsAfterDeserialize)
        InvokeScriptCallbackMethod(command, context);
}

// The fold sets both table entries of each listed kind, so only kinds with a nonzero stream size
// may be passed.
template<uint8_t... Kinds>
constexpr void FillPlain(ScriptFieldFamily& f, std::integer_sequence<uint8_t, Kinds...>)
{
    ((f.field[Kinds] = &ReadScriptValueField<Kinds>, f.element[Kinds] = &ReadScriptPlainElements<Kinds>), ...);
}

ScriptFieldFamily MakeReadFamily()
{
    // Entries start out null. The 21 plain kinds and the six set one by one below fill both
    // tables; a new kind has to be added to one of the two groups or its callbacks stay null.
    ScriptFieldFamily f{};
    f.key = kScriptReadKey;
    FillPlain(f, std::integer_sequence<uint8_t, kScriptFieldBool, kScriptFieldUInt8, kScriptFieldSInt8, kScriptFieldUInt16,
        kScriptFieldSInt16, kScriptFieldInt32, kScriptFieldUInt32, kScriptFieldSInt64, kScriptFieldUInt64, kScriptFieldFloat,
        kScriptFieldDouble, kScriptFieldVector2, kScriptFieldVector3, kScriptFieldVector4, kScriptFieldRect, kScriptFieldQuaternion,
        kScriptFieldMatrix4x4, kScriptFieldBounds, kScriptFieldColor, kScriptFieldColor32, kScriptFieldLayerMask>{});
    f.field[kScriptFieldString] = &ReadScriptStringField;
    f.element[kScriptFieldString] = &ReadScriptStringElements;
    f.field[kScriptFieldObjectReference] = &ReadScriptObjectReferenceField;
    f.element[kScriptFieldObjectReference] = &ReadScriptReferenceElements;
    f.field[kScriptFieldAnimationCurve] = &ReadScriptWrappedField<AnimationCurve>;
    f.element[kScriptFieldAnimationCurve] = &ReadScriptWrappedElements<AnimationCurve>;
    f.field[kScriptFieldGradient] = &ReadScriptWrappedField<Gradient>;
    f.element[kScriptFieldGradient] = &ReadScriptWrappedElements<Gradient>;
    f.field[kScriptFieldRectOffset] = &ReadScriptWrappedField<RectOffset>;
    f.element[kScriptFieldRectOffset] = &ReadScriptWrappedElements<RectOffset>;
    f.field[kScriptFieldGUIStyle] = &ReadScriptWrappedField<GUIStyle>;
    f.element[kScriptFieldGUIStyle] = &ReadScriptWrappedElements<GUIStyle>;
    f.array = &ReadScriptArrayField;
    f.nested = &ReadScriptNestedClassField;
    // MinimumBlockSize recognises arrays and nested elements by comparing command callbacks with
    // these pointers, so commands must be built from this same table.
    f.nestedElements = &ReadScriptNestedClassArrayElements;
    f.method = &RunScriptReadCallbackMethod;
    return f;
}
} // namespace

const ScriptFieldFamily& GetScriptReadFamily()
{
    // Built on the first call and constant from then on; the language makes that first
    // initialisation safe across threads.
    static const ScriptFieldFamily family = MakeReadFamily();
    return family;
}
