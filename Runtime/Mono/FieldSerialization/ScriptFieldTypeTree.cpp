// The type-tree family: each routine adds the nodes that describe one script
// field under the component's root node. Element routines describe one
// element of their kind and never look at the elements themselves.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldFamily.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingFieldAccess.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Combined by OR with the command's own flags on the vector, quaternion and float colour nodes, so
// flags set on the field are kept. Rectf and Matrix4x4f nodes do not get it.
constexpr uint32_t kVectorMetaFlags = 0x200000;
// Goes on the inner "Array" node of a string; the arrays of elements below pass 0 there.
constexpr uint32_t kStringArrayMetaFlags = 1;

// Unchecked cast: the context must carry a TypeTreeTransfer.
TypeTreeTransfer& Transfer(const ScriptFieldTransferContext& context) { return *static_cast<TypeTreeTransfer*>(context.transfer); }

// `data` is where the value lives when the tree describes an instance, so
// that a node can lead back to the field (animation binds fields so).
void Leaf(TypeTreeTransfer& transfer, const char* name, const char* type, int32_t size, uint32_t metaFlags = 0, void* data = nullptr)
{
    transfer.BeginField(name, type, data, metaFlags);
    // The size has to be set between BeginField and EndField, while the new node is still the
    // active one.
    transfer.GetActiveNode()->m_ByteSize = size;
    transfer.EndField();
}

// Consecutive float members of one value starting at `data` (or nowhere).
void Floats(TypeTreeTransfer& transfer, std::initializer_list<const char*> names, void* data = nullptr)
{
    float* member = static_cast<float*>(data);
    for (const char* name : names)
    {
        Leaf(transfer, name, "float", 4, 0, member);
        // A null start must stay null for every member; stepping it would give later members false
        // addresses. With a real start, "z" of a vector gets the address 8 bytes in.
        if (member != nullptr)
            ++member;
    }
}

// "PPtr<$Name>". Names that do not fit the usual buffer are composed on the
// heap rather than cut.
class ReferenceTypeName
{
public:
    explicit ReferenceTypeName(ScriptingClassPtr klass)
    {
        const char* name = ScriptingClassGetName(klass);
        // snprintf returns the full length it needed, without the terminator. The fixed characters
        // take 7, so a class name of 120 gives 127 and fits, while 121 gives 128 and goes to the
        // heap.
        int length = std::snprintf(m_Buffer, sizeof(m_Buffer), "PPtr<$%s>", name);
        if (length < 0 || size_t(length) >= sizeof(m_Buffer))
            m_Long = std::string("PPtr<$") + name + ">";
    }
    // An empty m_Long means the buffer holds the whole name; a composed one always has at least
    // the fixed characters. The pointer is good only while this object lives.
    const char* c_str() const { return m_Long.empty() ? m_Buffer : m_Long.c_str(); }

private:
    char m_Buffer[128];
    std::string m_Long;
};

// A string is a node holding an array of one-byte characters. Only the layout is described, so the
// count passed on is a dummy zero.
void DescribeStringValue(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags)
{
    transfer.BeginField(name, "string", nullptr, metaFlags);
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, kStringArrayMetaFlags);
    Leaf(transfer, "data", "char", 1);
    transfer.EndArrayField();
    // Marked while the string node is still open. It stands for the padding that the write family
    // adds after each string's text, in fields and in arrays alike.
    transfer.Align();
    transfer.EndField();
}

// Opens, fills and closes the node of one value of a kind.
// `data` is the value's storage when known (null for array elements and
// descriptions without an instance).
void DescribeValue(TypeTreeTransfer& transfer, uint8_t kind, const char* name, uint32_t metaFlags, ScriptingClassPtr valueClass,
    void* data = nullptr)
{
    // The kinds in this first switch are complete after one call, since Leaf and
    // DescribeStringValue close their own node. They return at once so that the shared EndField at
    // the bottom is not reached for them.
    switch (kind)
    {
    // Bool has no type name of its own in the tree and is described as a one-byte UInt8.
    case kScriptFieldBool:
    case kScriptFieldUInt8: Leaf(transfer, name, "UInt8", 1, metaFlags, data); return;
    case kScriptFieldSInt8: Leaf(transfer, name, "SInt8", 1, metaFlags, data); return;
    case kScriptFieldUInt16: Leaf(transfer, name, "UInt16", 2, metaFlags, data); return;
    case kScriptFieldSInt16: Leaf(transfer, name, "SInt16", 2, metaFlags, data); return;
    case kScriptFieldInt32: Leaf(transfer, name, "int", 4, metaFlags, data); return;
    case kScriptFieldUInt32: Leaf(transfer, name, "unsigned int", 4, metaFlags, data); return;
    case kScriptFieldSInt64: Leaf(transfer, name, "SInt64", 8, metaFlags, data); return;
    case kScriptFieldUInt64: Leaf(transfer, name, "UInt64", 8, metaFlags, data); return;
    case kScriptFieldFloat: Leaf(transfer, name, "float", 4, metaFlags, data); return;
    case kScriptFieldDouble: Leaf(transfer, name, "double", 8, metaFlags, data); return;
    case kScriptFieldString: DescribeStringValue(transfer, name, metaFlags); return;
    default: break;
    }
    // Each case here opens one node and leaves it open for the EndField after the switch. Where an
    // address is known, the vector-like cases pass it to the component leaves and give the group
    // node null.
    switch (kind)
    {
    case kScriptFieldVector2:
        transfer.BeginField(name, "Vector2f", nullptr, metaFlags | kVectorMetaFlags);
        Floats(transfer, {"x", "y"}, data);
        break;
    case kScriptFieldVector3:
        transfer.BeginField(name, "Vector3f", nullptr, metaFlags | kVectorMetaFlags);
        Floats(transfer, {"x", "y", "z"}, data);
        break;
    case kScriptFieldVector4:
        transfer.BeginField(name, "Vector4f", nullptr, metaFlags | kVectorMetaFlags);
        Floats(transfer, {"x", "y", "z", "w"}, data);
        break;
    case kScriptFieldQuaternion:
        transfer.BeginField(name, "Quaternionf", nullptr, metaFlags | kVectorMetaFlags);
        Floats(transfer, {"x", "y", "z", "w"}, data);
        break;
    case kScriptFieldRect:
        transfer.BeginField(name, "Rectf", nullptr, metaFlags);
        // Set right after BeginField, while Rectf is the node in hand and before its children are
        // opened.
        transfer.SetVersion(2);
        Floats(transfer, {"x", "y", "width", "height"});
        break;
    // The names run row by row, as GatherMatrix orders the stream, but memory is column by column.
    // Stepping an address along them would pair e01 with the float that belongs to e10, and none
    // is passed.
    case kScriptFieldMatrix4x4:
        transfer.BeginField(name, "Matrix4x4f", nullptr, metaFlags);
        Floats(transfer, {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"});
        break;
    case kScriptFieldBounds:
        transfer.BeginField(name, "AABB", nullptr, metaFlags);
        // Each inner vector closes its own node; the AABB node around them is closed by the shared
        // EndField.
        for (const char* member : {"m_Center", "m_Extent"})
        {
            transfer.BeginField(member, "Vector3f", nullptr, kVectorMetaFlags);
            Floats(transfer, {"x", "y", "z"});
            transfer.EndField();
        }
        break;
    case kScriptFieldColor:
        transfer.BeginField(name, "ColorRGBA", nullptr, metaFlags | kVectorMetaFlags);
        Floats(transfer, {"r", "g", "b", "a"}, data);
        break;
    // Uses the same type name as the float colour but holds a single four-byte leaf, so the two
    // differ only in their children and flags.
    case kScriptFieldColor32:
        transfer.BeginField(name, "ColorRGBA", nullptr, metaFlags);
        Leaf(transfer, "rgba", "unsigned int", 4);
        break;
    case kScriptFieldLayerMask:
        transfer.BeginField(name, "BitField", nullptr, metaFlags);
        Leaf(transfer, "m_Bits", "unsigned int", 4);
        break;
    case kScriptFieldAnimationCurve:
        transfer.BeginField(name, "AnimationCurve", nullptr, metaFlags);
        DescribeAnimationCurve(transfer);
        break;
    case kScriptFieldGradient:
        transfer.BeginField(name, "GradientNEW", nullptr, metaFlags);
        DescribeGradient(transfer);
        break;
    case kScriptFieldRectOffset:
        transfer.BeginField(name, "RectOffset", nullptr, metaFlags);
        DescribeRectOffset(transfer);
        break;
    case kScriptFieldGUIStyle:
        transfer.BeginField(name, "GUIStyle", nullptr, metaFlags);
        DescribeGUIStyle(transfer);
        break;
    // The braces are required: without them the jump to the default label would cross the
    // initialization of typeName, which C++ does not allow.
    case kScriptFieldObjectReference:
    {
        ReferenceTypeName typeName(valueClass);
        transfer.BeginField(name, typeName.c_str(), nullptr, metaFlags);
        // The value is a placeholder; the call is made for the nodes that describe a reference.
        int32_t instanceID = 0;
        transfer.TransferPPtrID(instanceID);
        break;
    }
    // Returns instead of breaking, because no node was opened and an EndField here would close the
    // caller's node.
    default: return;
    }
    transfer.EndField();
}

// Describes one field, with its address so that leaves can point at the live value. The test on
// Kind is settled at compile time, and kinds of one or two bytes get an alignment mark after their
// node.
template<uint8_t Kind>
void DescribeScriptField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    TypeTreeTransfer& transfer = Transfer(context);
    DescribeValue(transfer, Kind, command.name, command.metaFlags, command.valueClass, ScriptFieldAddress(command, context));
    if constexpr (Kind == kScriptFieldBool || Kind == kScriptFieldUInt8 || Kind == kScriptFieldSInt8 || Kind == kScriptFieldUInt16 ||
        Kind == kScriptFieldSInt16)
        transfer.Align();
}

// Builds a "vector" node holding an "Array" node with one "data" child. The child is described
// once, whatever the array's length, and gets no address.
template<uint8_t Kind>
void DescribeScriptArrayElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    TypeTreeTransfer& transfer = Transfer(context);
    transfer.BeginField(command.name, "vector", nullptr, command.metaFlags);
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, 0);
    DescribeValue(transfer, Kind, "data", 0, command.valueClass);
    transfer.EndArrayField();
    // Bool and UInt8 are marked here, while the vector node is still open, and again after it
    // closes. SInt8 and the two-byte kinds get only the later mark.
    if constexpr (Kind == kScriptFieldBool || Kind == kScriptFieldUInt8)
        transfer.Align();
    transfer.EndField();
    if constexpr (ScriptFieldKindStreamSize(Kind) == 1 || ScriptFieldKindStreamSize(Kind) == 2)
        transfer.Align();
}

void DescribeScriptNestedClassField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    TypeTreeTransfer& transfer = Transfer(context);
    transfer.BeginField(command.name, command.typeName, nullptr, command.metaFlags);
    // The nested routines add their nodes while this one is open, which makes them its children;
    // EndField must therefore wait until the block has run.
    RunScriptNestedClassField(command, context);
    transfer.EndField();
}

// Passes the array on through the view as the other families do, but a null array is not replaced
// by an empty one, since this family's element routines never read the view.
void DescribeScriptArrayField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    ScriptingArrayOrListField accessor = MakeScriptArrayAccessor(command, context);
    ScriptArrayView view{nullptr, -1};
    if (context.data)
        view.array = accessor.GetArray(view.length);
    ScriptFieldTransferContext elements = context;
    elements.arrayView = &view;
    command.elementCallback(command, elements);
}

void DescribeScriptNestedClassArrayElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    TypeTreeTransfer& transfer = Transfer(context);
    // Taken from the shared cursor up front, then run a single time below to describe the one
    // "data" element.
    ScriptSerializationCommandCursor block = TakeNestedScriptCommands(*context.cursor, command.nestedCommandCount);
    transfer.BeginField(command.name, command.elementTypeName, nullptr, command.metaFlags);
    int32_t count = 0;
    transfer.BeginArrayField("Array", "Array", &count, 0);
    transfer.BeginField("data", "Generic Mono", nullptr, 0);
    ScriptFieldTransferContext element = context;
    element.isManagedObject = true;
    // Clearing the instance makes the block describe a type and not an object. With null data, for
    // example, DescribeScriptArrayField skips GetArray.
    element.data = nullptr;
    element.klass = nullptr;
    element.arrayView = nullptr;
    RunNestedScriptSerializationCommands(block, element);
    // Three nodes are open at this point and close from the inside out: the element, the array,
    // then the field.
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
}

// Describing a layout calls no script method. The entry still exists so that the family's method
// pointer is not null.
void DescribeScriptCallbackMethod(const ScriptSerializationCommandData&, ScriptFieldTransferContext&) {}

// The fold over the comma operator instantiates both templates for each kind in the sequence and
// stores their addresses under the kind's number.
template<uint8_t... Kinds>
constexpr void FillKinds(ScriptFieldFamily& f, std::integer_sequence<uint8_t, Kinds...>)
{
    ((f.field[Kinds] = &DescribeScriptField<Kinds>, f.element[Kinds] = &DescribeScriptArrayElements<Kinds>), ...);
}

ScriptFieldFamily MakeTypeTreeFamily()
{
    ScriptFieldFamily f{};
    f.key = kScriptTypeTreeKey;
    // The sequence covers every number below kScriptFieldKindCount, so a new kind gets its entries
    // by itself. It also needs a case in DescribeValue, whose default adds no node.
    FillKinds(f, std::make_integer_sequence<uint8_t, kScriptFieldKindCount>{});
    f.array = &DescribeScriptArrayField;
    f.nested = &DescribeScriptNestedClassField;
    f.nestedElements = &DescribeScriptNestedClassArrayElements;
    f.method = &DescribeScriptCallbackMethod;
    return f;
}
} // namespace

const ScriptFieldFamily& GetScriptTypeTreeFamily()
{
    // Built once, on first use; every caller gets a reference to the same table.
    static const ScriptFieldFamily family = MakeTypeTreeFamily();
    return family;
}
