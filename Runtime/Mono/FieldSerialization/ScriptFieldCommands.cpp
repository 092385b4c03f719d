/*
 * Turns the fields of a script class into flat lists of commands and runs them to read, write,
 * describe or remap one object. BuildScriptSerializationCommands walks the class chain and gives
 * each accepted field a callback from the family that matches the transfer key. A nested class
 * becomes a head command followed by its own commands, and the cursor in the transfer context lets
 * the head claim that block. The TransferScriptFields overloads take finished lists from a
 * per-class slot, filled once and published atomically, or build a temporary list. The registered
 * classes and services are globals that the builders read, so they must be set before the first
 * build.
 */
#include "Runtime/Mono/FieldSerialization/ScriptFieldCommands.h"
#include <cstring>
#include <new>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"
#include "Runtime/Mono/FieldSerialization/ScriptFieldFamily.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Backend/ScriptingFieldAccess.h"

namespace
{
ScriptSerializationClasses g_Classes{};
ScriptSerializationServices g_Services{};

// Capacity of a record's entry array. BuildCacheRecord fills four entries and does not check the
// bound, so the number of keys it loops over must stay at or below this.
constexpr int kMaxCacheEntries = 7;
constexpr int kDepthErrorLine = 67;
constexpr int kEnumErrorLine = 190;

bool SameKey(ScriptTransferKey a, ScriptTransferKey b) { return a.kind == b.kind && a.referencesOnly == b.referencesOnly; }

// A kind other than 1, 3 or 6 falls through to the remap family, so a new kind needs its own case
// here.
const ScriptFieldFamily& FamilyForKey(ScriptTransferKey key)
{
    switch (key.kind)
    {
    case 1: return GetScriptReadFamily();
    case 3: return GetScriptWriteFamily();
    case 6: return GetScriptTypeTreeFamily();
    default: return GetScriptRemapFamily();
    }
}

// Null gives 0, which lets callers pass the result of ArrayOrListElementClass without a check of
// their own.
int32_t ClassTypeCode(ScriptingClassPtr klass) { return klass ? ScriptingTypeGetTypeCode(ScriptingClassGetType(klass)) : 0; }

bool IsScriptArrayOrList(ScriptingClassPtr klass, int32_t typeCode)
{
    return typeCode == kScriptTypeSzArray || (klass && (ClassTypeCode(klass) == kScriptTypeSzArray || IsScriptingGenericList(klass)));
}

// For Foo[] and for a generic list of Foo this answers Foo. A list class without recorded generic
// arguments answers null, and BuildArrayField then drops the field.
ScriptingClassPtr ArrayOrListElementClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    if (IsScriptingGenericList(klass))
        return klass->genericArguments.empty() ? nullptr : klass->genericArguments[0];
    return klass->elementClass;
}

// Codes that keep a plain field, or an array of them, out of serialization. Signed 32-bit
// integers, bytes and signed bytes are not among them.
bool IsRefusedIntegerCode(int32_t code)
{
    return code == kScriptTypeChar || code == kScriptTypeI2 || code == kScriptTypeU2 || code == kScriptTypeU4 ||
        code == kScriptTypeI8 || code == kScriptTypeU8;
}

std::string QualifiedClassName(ScriptingClassPtr klass)
{
    std::string nameSpace = ScriptingClassGetNamespace(klass);
    std::string name = ScriptingClassGetName(klass);
    return nameSpace.empty() ? name : nameSpace + "::" + name;
}

// When the field itself is of the enum type, the backend helper words the message. When the enum
// is the element of an array or list, the field's class differs from it, so the message is put
// together here from the enum's base type, the field and the declaring class.
void ReportUnsupportedEnum(ScriptingFieldPtr field, ScriptingClassPtr enumClass)
{
    std::string message;
    if (field && ScriptingTypeGetClass(ScriptingFieldGetType(field)) == enumClass)
        ReportUnsupportedEnumType(message, field);
    else
        message = "Unsupported enum type '" + ScriptingTypeGetName(ScriptingClassGetEnumBaseType(enumClass)) + "' used for field '" +
            ScriptingFieldGetName(field) + "' in class '" + ScriptingClassGetName(ScriptingFieldGetParent(field)) + "'";
    LogMessage(message.c_str(), 0, "", kEnumErrorLine, kLogModeError, 0, 0);
}

// The kind of a value of `klass` with type code `typeCode`, or none. An enum
// of an unsupported base type is reported every time it is met.
uint8_t ChooseScriptFieldKind(ScriptingClassPtr klass, int32_t typeCode, const ScriptSerializationClasses& c,
    ScriptingFieldPtr field, bool& canHoldReferences)
{
    // Set only for GUI styles and engine object references. The builders use it to leave every
    // other kind out of a references-only list.
    canHoldReferences = false;
    switch (typeCode)
    {
    case kScriptTypeBoolean: return kScriptFieldBool;
    case kScriptTypeU1: return kScriptFieldUInt8;
    case kScriptTypeI1: return kScriptFieldSInt8;
    case kScriptTypeChar:
    case kScriptTypeU2: return kScriptFieldUInt16;
    case kScriptTypeI2: return kScriptFieldSInt16;
    case kScriptTypeI4: return kScriptFieldInt32;
    case kScriptTypeU4: return kScriptFieldUInt32;
    case kScriptTypeI8: return kScriptFieldSInt64;
    case kScriptTypeU8: return kScriptFieldUInt64;
    case kScriptTypeR4: return kScriptFieldFloat;
    case kScriptTypeR8: return kScriptFieldDouble;
    case kScriptTypeString: return kScriptFieldString;
    default: break;
    }
    if (klass == nullptr)
        return kScriptFieldNoKind;
    // A class that was not registered is null in the table and is passed over, so a value of that
    // class goes on to the tests below. These are struct-like engine types that must be matched
    // here, before the builders try them as nested script classes.
    const std::pair<ScriptingClassPtr, uint8_t> values[] = {{c.vector3, kScriptFieldVector3}, {c.vector2, kScriptFieldVector2},
        {c.vector4, kScriptFieldVector4}, {c.rect, kScriptFieldRect}, {c.quaternion, kScriptFieldQuaternion},
        {c.matrix4x4, kScriptFieldMatrix4x4}, {c.bounds, kScriptFieldBounds}, {c.color, kScriptFieldColor},
        {c.color32, kScriptFieldColor32}, {c.layerMask, kScriptFieldLayerMask}};
    for (const auto& [valueClass, kind] : values)
        if (valueClass && klass == valueClass)
            return kind;
    if (ScriptingClassIsEnum(klass))
    {
        // Only enums based on a signed 32-bit integer or a byte get a kind, and they are moved as
        // that plain integer. Any other base is logged and yields no kind.
        int32_t base = ScriptingTypeGetTypeCode(ScriptingClassGetEnumBaseType(klass));
        if (base == kScriptTypeI4)
            return kScriptFieldInt32;
        if (base == kScriptTypeU1)
            return kScriptFieldUInt8;
        ReportUnsupportedEnum(field, klass);
        return kScriptFieldNoKind;
    }
    if (c.animationCurve && klass == c.animationCurve)
        return kScriptFieldAnimationCurve;
    if (c.gradient && klass == c.gradient)
        return kScriptFieldGradient;
    if (c.rectOffset && klass == c.rectOffset)
        return kScriptFieldRectOffset;
    if (c.guiStyle && klass == c.guiStyle)
    {
        canHoldReferences = true;
        return kScriptFieldGUIStyle;
    }
    // The type code test comes first because the subclass test matters only for class types. A
    // field of any class derived from the engine object is stored as a reference and its members
    // are not walked.
    if (typeCode == kScriptTypeClass && c.engineObject && ScriptingClassIsSubclassOf(klass, c.engineObject))
    {
        canHoldReferences = true;
        return kScriptFieldObjectReference;
    }
    return kScriptFieldNoKind;
}

bool IsScriptAssemblyImage(ScriptingImagePtr image)
{
    // The registered service decides when there is one. Without it every image except the core
    // library counts as script code, and a null image does not.
    if (g_Services.isScriptAssembly)
        return g_Services.isScriptAssembly(image);
    return image != nullptr && image != ScriptingGetCorlibImage();
}

// Gate for walking a class as nested data: it must carry the serializable flag and be concrete,
// since a null slot is filled by constructing the class. Core library classes are turned down even
// if the service would accept their image.
bool IsSerializableScriptClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (ScriptingClassGetFlags(klass) & kScriptClassSerializable) == 0 || ScriptingClassIsAbstract(klass) ||
        ScriptingClassIsInterface(klass))
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    return image != ScriptingGetCorlibImage() && IsScriptAssemblyImage(image);
}

// What reflection tells about one field, gathered once so that the filter and the builders share
// it. ShouldSerializeScriptField sets metaFlags, and depth is the nesting level of the class that
// holds the field, 0 for the outermost.
struct ScriptFieldInfo
{
    ScriptingFieldPtr field;
    ScriptingClassPtr fieldClass;
    int32_t typeCode;
    uint32_t flags;
    const char* name;
    uint32_t metaFlags;
    int depth;
};

ScriptSerializationCommand MakeFieldCommand(ScriptFieldCallback callback, const ScriptFieldInfo& info)
{
    ScriptSerializationCommand command{};
    command.callback = callback;
    command.data.field = info.field;
    command.data.name = info.name;
    command.data.typeName = ScriptingClassGetName(info.fieldClass);
    command.data.fieldClass = info.fieldClass;
    command.data.typeCode = info.typeCode;
    command.data.offset = ScriptingFieldGetOffset(info.field);
    command.data.metaFlags = info.metaFlags;
    // The value starts out equal to the field. BuildArrayField replaces both value members with
    // those of the element, while fieldClass and typeCode keep describing the array or list.
    command.data.valueClass = info.fieldClass;
    command.data.valueTypeCode = info.typeCode;
    command.data.kind = kScriptFieldNoKind;
    return command;
}

// Decides whether a field takes part at all; BuildField may still drop it when its type has no
// kind. The metaFlags baseline is set here, so this has to run before a builder adds flags to it.
bool ShouldSerializeScriptField(const ScriptSerializationBuildState& state, ScriptFieldInfo& info, bool& depthErrorReported)
{
    const ScriptSerializationClasses& c = *state.classes;
    info.metaFlags = kScriptFieldMetaFlags;
    if (info.flags & (kScriptFieldStatic | kScriptFieldInitOnly | kScriptFieldNotSerialized))
        return false;
    if (IsRefusedIntegerCode(info.typeCode))
        return false;
    // The element class of an array is checked the same way as a plain field: long[] is refused
    // just as long is, while int[] passes.
    if (info.typeCode == kScriptTypeSzArray && IsRefusedIntegerCode(ClassTypeCode(ArrayOrListElementClass(info.fieldClass))))
        return false;
    if (info.typeCode == kScriptTypeClass)
    {
        if (c.multicastDelegate && ScriptingClassIsSubclassOf(info.fieldClass, c.multicastDelegate))
            return false;
        // A field of its own declaring class would nest without end, so a Node field inside Node
        // is skipped. Engine objects are exempt because they are stored as references. A list of
        // Node gets past this test and is stopped by the depth limit below.
        if (info.fieldClass == ScriptingFieldGetParent(info.field) &&
            !(c.engineObject && ScriptingClassIsSubclassOf(info.fieldClass, c.engineObject)))
            return false;
    }
    // At the limit, fields that are classes, arrays or lists are cut, and these are the only ones
    // through which a type can contain itself. Numbers, strings and structs still pass, and since
    // a struct cannot hold itself directly the recursion ends.
    if (info.depth >= kScriptSerializationMaxDepth &&
        (info.typeCode == kScriptTypeClass || IsScriptArrayOrList(info.fieldClass, info.typeCode)))
    {
        if (!depthErrorReported)
        {
            // The flag travels through the whole build, so a cycle that reaches the limit along
            // many paths logs one message rather than one per path.
            depthErrorReported = true;
            std::string message = "Serialization depth limit exceeded at '" + QualifiedClassName(state.klass) +
                "'. There may be an object composition cycle in one or more of your serialized classes.";
            int32_t instanceID = 0;
            // The script asset is looked up only on the main thread. On another thread the message
            // is still logged, with instance ID 0.
            if (CurrentThreadIsMainThread() && g_Services.scriptAssetInstanceID)
                instanceID = g_Services.scriptAssetInstanceID(state.klass);
            LogMessage(message.c_str(), 0, "", kDepthErrorLine, kLogModeError, instanceID, 0);
        }
        return false;
    }
    // Names with a dot are skipped as well as missing names.
    if (info.name == nullptr || std::strchr(info.name, '.') != nullptr)
        return false;
    if (IsPublicFieldFlags(info.flags))
        return true;
    // Non-public fields need an opt-in, either by an attribute on the class being walked or by one
    // on the field. While a base class is walked, state.klass is that base class, so the attribute
    // is looked for there and not on the derived class.
    if (c.serializePrivateVariables && ScriptingClassHasAttribute(state.klass, c.serializePrivateVariables))
        return true;
    return c.serializeField && ScriptingFieldHasAttribute(info.field, c.serializeField);
}

// Builds the commands of a nested class into `out`; answers the count.
size_t BuildNestedClass(const ScriptSerializationBuildState& parent, ScriptingClassPtr klass, int depth,
    ScriptSerializationCommandArray& out, bool& depthErrorReported)
{
    // The nested class gets its own state with the same key and registered classes. It is built as
    // a class in its own right and not as a base class, so its own serialization callbacks are
    // included in the block.
    ScriptSerializationBuildState state = parent;
    state.klass = klass;
    state.depth = depth;
    bool childReported = depthErrorReported;
    BuildScriptSerializationCommands(state, out, false, childReported);
    depthErrorReported = depthErrorReported || childReported;
    return out.size();
}

// The count covers the whole block, deeper blocks included. If class A holds a float and a class
// B, and B holds one int, B's head has count 1 and A's head has count 3: the float, B's head and
// the int.
void AppendBlock(ScriptSerializationCommandArray& out, ScriptSerializationCommand head, const ScriptSerializationCommandArray& block)
{
    head.data.nestedCommandCount = int32_t(block.size());
    out.push_back(head);
    out.insert(out.end(), block.begin(), block.end());
}

// Takes info by value, so the bool flag added for the element type stays out of the caller's copy.
void BuildArrayField(const ScriptSerializationBuildState& state, const ScriptFieldFamily& family, ScriptFieldInfo info,
    ScriptSerializationCommandArray& out, bool& depthErrorReported)
{
    ScriptingClassPtr elementClass = ArrayOrListElementClass(info.fieldClass);
    if (elementClass == nullptr)
        return;
    int32_t elementCode = ClassTypeCode(elementClass);
    int elementDepth = info.depth + 1;
    bool canHoldReferences = false;
    uint8_t kind = ChooseScriptFieldKind(elementClass, elementCode, *state.classes, info.field, canHoldReferences);
    if (kind == kScriptFieldBool)
        info.metaFlags |= kScriptBoolMetaFlag;
    ScriptSerializationCommand command = MakeFieldCommand(family.array, info);
    command.data.valueClass = elementClass;
    command.data.valueTypeCode = elementCode;
    if (kind != kScriptFieldNoKind)
    {
        // Arrays of plain values have nothing to remap, so a references-only list leaves them out
        // entirely.
        if (state.key.referencesOnly && !canHoldReferences)
            return;
        command.data.elementCallback = family.element[kind];
        command.data.kind = kind;
        out.push_back(command);
        return;
    }
    if ((elementCode != kScriptTypeValueType && elementCode != kScriptTypeClass) || !IsSerializableScriptClass(elementClass))
        return;
    ScriptSerializationCommandArray block;
    size_t n = BuildNestedClass(state, elementClass, elementDepth, block, depthErrorReported);
    // An empty block means that no reference lies below, so the head is dropped too. With the
    // other keys the head stays even with a count of 0, because the field still has its place in
    // the stream. A callback method command counts as content.
    if (state.key.referencesOnly && n == 0)
        return;
    command.data.elementCallback = family.nestedElements;
    command.data.elementTypeName = ScriptingClassGetName(elementClass);
    AppendBlock(out, command, block);
}

void BuildField(const ScriptSerializationBuildState& state, const ScriptFieldFamily& family, ScriptFieldInfo& info,
    ScriptSerializationCommandArray& out, bool& depthErrorReported)
{
    if (IsScriptArrayOrList(info.fieldClass, info.typeCode))
    {
        BuildArrayField(state, family, info, out, depthErrorReported);
        return;
    }
    bool canHoldReferences = false;
    uint8_t kind = ChooseScriptFieldKind(info.fieldClass, info.typeCode, *state.classes, info.field, canHoldReferences);
    if (kind != kScriptFieldNoKind)
    {
        if (state.key.referencesOnly && !canHoldReferences)
            return;
        // The flag has to be added before MakeFieldCommand, which copies metaFlags into the
        // command.
        if (kind == kScriptFieldBool)
            info.metaFlags |= kScriptBoolMetaFlag;
        ScriptSerializationCommand command = MakeFieldCommand(family.field[kind], info);
        command.data.kind = kind;
        out.push_back(command);
        return;
    }
    if ((info.typeCode != kScriptTypeValueType && info.typeCode != kScriptTypeClass) || !IsSerializableScriptClass(info.fieldClass))
        return;
    ScriptSerializationCommandArray block;
    // Depth grows by one for each nested class and for each array or list element class, which is
    // what brings a cycle to the limit.
    size_t n = BuildNestedClass(state, info.fieldClass, info.depth + 1, block, depthErrorReported);
    if (state.key.referencesOnly && n == 0)
        return;
    AppendBlock(out, MakeFieldCommand(family.nested, info), block);
}

// Adds a command for one of the two callback methods. Both are added for every key, and the two
// flags in the data tell the family's method handler which of them it has been given.
void AddCallbackMethodCommand(const ScriptSerializationBuildState& state, const ScriptFieldFamily& family, bool before,
    ScriptSerializationCommandArray& out)
{
    const ScriptSerializationClasses& c = *state.classes;
    if (c.iSerializationCallbackReceiver == nullptr || !ScriptingClassIsSubclassOf(state.klass, c.iSerializationCallbackReceiver))
        return;
    ScriptingMethodPtr method = ScriptingClassFindMethod(state.klass, before ? "OnBeforeSerialize" : "OnAfterDeserialize", 0,
        kScriptFindInstance);
    // A lookup that ends at the interface's own declaration found no implementation to call.
    if (method == nullptr || ScriptingMethodGetClass(method) == c.iSerializationCallbackReceiver)
        return;
    ScriptSerializationCommand command{};
    command.callback = family.method;
    command.data.method = method;
    command.data.callsBeforeSerialize = before ? 1 : 0;
    command.data.callsAfterDeserialize = before ? 0 : 1;
    command.data.kind = kScriptFieldNoKind;
    out.push_back(command);
}

struct CacheEntry
{
    ScriptTransferKey key;
    ScriptSerializationCommand* commands;
    size_t count;
};
} // namespace

// All layouts of one class, one entry per transfer key. Once a slot holds the record nothing
// changes it, so readers can use it without a lock.
struct ScriptSerializationCommandCache
{
    ScriptingClassPtr klass;
    int32_t count;
    CacheEntry entries[kMaxCacheEntries];
};

namespace
{
// Used both for a record taken out of a slot and for one that never got into it. Each block goes
// back under the memory label it was allocated with, and entries with an empty list have no block.
void FreeCacheRecord(ScriptSerializationCommandCache* cache)
{
    if (cache == nullptr)
        return;
    for (int i = 0; i < cache->count; ++i)
        if (cache->entries[i].commands)
            FreeWithLabel(cache->entries[i].commands, kMemDynamicArray);
    cache->~ScriptSerializationCommandCache();
    FreeWithLabel(cache, kMemMono);
}

// Builds the lists for all four keys at once, so a published record never needs another entry. The
// shared flag limits the depth message to one for all four builds.
ScriptSerializationCommandCache* BuildCacheRecord(ScriptingClassPtr klass, bool& depthErrorReported)
{
    void* memory = AllocateWithLabel(sizeof(ScriptSerializationCommandCache), 16, kMemMono, kAllocateOptionNone, __FILE__, __LINE__);
    auto* cache = new (memory) ScriptSerializationCommandCache{};
    cache->klass = klass;
    for (ScriptTransferKey key : {kScriptReadKey, kScriptWriteKey, kScriptTypeTreeKey, kScriptRemapKey})
    {
        ScriptSerializationCommandArray list;
        ScriptSerializationBuildState state{klass, klass, &g_Classes, 0, key};
        BuildScriptSerializationCommands(state, list, false, depthErrorReported);
        CacheEntry& entry = cache->entries[cache->count++];
        entry.key = key;
        entry.count = list.size();
        entry.commands = nullptr;
        if (!list.empty())
        {
            entry.commands = static_cast<ScriptSerializationCommand*>(AllocateWithLabel(list.size() * sizeof(ScriptSerializationCommand),
                alignof(ScriptSerializationCommand), kMemDynamicArray, kAllocateOptionNone, __FILE__, __LINE__));
            // The commands are copied as raw bytes and later freed without running destructors, so
            // the command type must not gain members that own memory.
            std::memcpy(static_cast<void*>(entry.commands), list.data(), list.size() * sizeof(ScriptSerializationCommand));
        }
    }
    return cache;
}

// The transfer is passed on as an untyped pointer, so the key must match its real type: the key
// alone selects the family whose callbacks will use it.
void RunWithTransfer(void* transfer, ScriptTransferKey key, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* slot)
{
    if (klass == nullptr)
        return;
    ScriptFieldTransferContext context{true, instance, klass, nullptr, transfer, nullptr};
    bool depthErrorReported = false;
    ScriptSerializationCommandList list{};
    if (GetScriptSerializationCommands(slot, klass, key, depthErrorReported, list))
    {
        RunScriptSerializationCommands(list.commands, list.count, context);
        return;
    }
    // Reached when there is no slot or the slot belongs to another class. The array must outlive
    // the run, as the cursor points straight into it.
    ScriptSerializationCommandArray temporary;
    ScriptSerializationBuildState state{klass, klass, &g_Classes, 0, key};
    BuildScriptSerializationCommands(state, temporary, false, depthErrorReported);
    RunScriptSerializationCommands(temporary.data(), temporary.size(), context);
}
} // namespace

// Records already in slots keep the layout made with the earlier classes, so a change takes effect
// for them only after their slots are freed.
void SetScriptSerializationClasses(const ScriptSerializationClasses& classes) { g_Classes = classes; }
const ScriptSerializationClasses& GetScriptSerializationClasses() { return g_Classes; }
void SetScriptSerializationServices(const ScriptSerializationServices& services) { g_Services = services; }

ScriptingObjectPtr ScriptFieldInstanceIDToObject(int32_t instanceID, ScriptingClassPtr fieldClass, uint32_t transferFlags)
{
    // ID 0 is the null reference. Without a registered lookup service every ID reads as null too.
    if (instanceID == 0 || g_Services.instanceIDToScriptingObject == nullptr)
        return nullptr;
    ScriptingObjectPtr object = g_Services.instanceIDToScriptingObject(instanceID, fieldClass, transferFlags);
    // A damaged file can name an object of another class: script code reads
    // the field as its own class, so such a reference reads as null.
    if (object != nullptr && fieldClass != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), fieldClass))
    {
        const std::string message = std::string("A loaded script field of class ") + ScriptingClassGetName(fieldClass) +
            " names an object of class " + ScriptingClassGetName(ScriptingObjectGetClass(object)) + "; it reads as null";
        LogMessage(message.c_str(), 0, "", 0, kLogModeError, instanceID, 0);
        return nullptr;
    }
    return object;
}

// The order of the commands is the order of the fields in the stream: base class fields first,
// then the class's own. For C derived from B derived from the registered behaviour class, the list
// is C's before callback, B's fields, C's fields, C's after callback. Reading and writing use the
// same walk, so they agree on the positions.
void BuildScriptSerializationCommands(const ScriptSerializationBuildState& state, ScriptSerializationCommandArray& out,
    bool isBaseClass, bool& depthErrorReported)
{
    const ScriptSerializationClasses& c = *state.classes;
    const ScriptFieldFamily& family = FamilyForKey(state.key);
    if (!isBaseClass)
        AddCallbackMethodCommand(state, family, true, out);
    ScriptingClassPtr parent = ScriptingClassGetParent(state.klass);
    ScriptingClassPtr root = c.systemObject ? c.systemObject : ScriptGetCorlib().objectClass;
    // The walk up stops below the engine's base classes and the root object class, so fields
    // declared in those never enter the list.
    if (parent && parent != c.monoBehaviour && parent != c.scriptableObject && parent != root)
    {
        ScriptSerializationBuildState parentState = state;
        parentState.klass = parent;
        // Passing true keeps the callbacks from being added again for each base class; they
        // enclose the fields of the whole chain once. The depth stays the same, because inherited
        // fields belong to the same object.
        BuildScriptSerializationCommands(parentState, out, true, depthErrorReported);
    }
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(state.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        ScriptFieldInfo info{field, ScriptingTypeGetClass(type), ScriptingTypeGetTypeCode(type), ScriptingFieldGetFlags(field),
            ScriptingFieldGetName(field), 0, state.depth};
        if (ShouldSerializeScriptField(state, info, depthErrorReported))
            BuildField(state, family, info, out, depthErrorReported);
    }
    if (!isBaseClass)
        AddCallbackMethodCommand(state, family, false, out);
}

// Answers true with the list for the key, which may be empty, or false when the caller has to
// build its own. The list points into the record and is valid only until the slot is freed.
bool GetScriptSerializationCommands(ScriptSerializationCommandCacheSlot* slot, ScriptingClassPtr klass, ScriptTransferKey key,
    bool& depthErrorReported, ScriptSerializationCommandList& out)
{
    out = {};
    if (slot == nullptr || klass == nullptr)
        return false;
    for (;;)
    {
        // The acquire load pairs with the release in the exchange below, so a thread that sees the
        // pointer also sees the finished record behind it.
        ScriptSerializationCommandCache* cache = slot->load(std::memory_order_acquire);
        if (cache != nullptr)
        {
            // A slot is tied to one class: a lookup for another class never
            // runs that class's layout.
            if (cache->klass != klass)
                return false;
            for (int i = 0; i < cache->count; ++i)
            {
                if (SameKey(cache->entries[i].key, key))
                {
                    out.commands = cache->entries[i].commands;
                    out.count = cache->entries[i].count;
                    return true;
                }
            }
            return false;
        }
        ScriptSerializationCommandCache* built = BuildCacheRecord(klass, depthErrorReported);
        ScriptSerializationCommandCache* expected = nullptr;
        // Several threads may build at the same time, but only the first to swap in its record for
        // null wins. The others free theirs, and the loop then reads the winner's record from the
        // slot, so all of them use the same one.
        if (!slot->compare_exchange_strong(expected, built, std::memory_order_acq_rel, std::memory_order_acquire))
            FreeCacheRecord(built);
    }
}

// Emptying the slot in one atomic step means that a record is freed once even if two calls meet.
// No run may still be using a list from this slot; a later lookup builds a new record.
void FreeScriptSerializationCommands(ScriptSerializationCommandCacheSlot& slot)
{
    FreeCacheRecord(slot.exchange(nullptr, std::memory_order_acq_rel));
}

void RunScriptSerializationCommands(const ScriptSerializationCommand* commands, size_t count, ScriptFieldTransferContext& context)
{
    ScriptSerializationCommandCursor cursor{commands, commands, commands + count, int32_t(count)};
    RunNestedScriptSerializationCommands(cursor, context);
}

// Makes this cursor the current one in the context so that callbacks can claim the commands behind
// their own, and restores the previous one at the end, because a callback can start a run on the
// same context.
void RunNestedScriptSerializationCommands(ScriptSerializationCommandCursor& cursor, ScriptFieldTransferContext& context)
{
    ScriptSerializationCommandCursor* saved = context.cursor;
    context.cursor = &cursor;
    while (cursor.current != cursor.end)
    {
        // The cursor moves on before the callback runs. A head command therefore finds it at the
        // first command of its block, and after the callback the loop goes on behind whatever the
        // callback claimed.
        const ScriptSerializationCommand* command = cursor.current++;
        --cursor.remaining;
        command->callback(command->data, context);
    }
    context.cursor = saved;
}

// Cuts a block out of the outer cursor and moves that cursor past it. With 5 commands remaining
// and a count of 3, the block gets 3 and the outer cursor keeps 2. The count is held between 0 and
// what remains, so the block never reaches past the end of the list.
ScriptSerializationCommandCursor TakeNestedScriptCommands(ScriptSerializationCommandCursor& outer, int32_t count)
{
    if (count < 0)
        count = 0;
    if (count > outer.remaining)
        count = outer.remaining;
    ScriptSerializationCommandCursor block{outer.current, outer.current, outer.current + count, count};
    outer.current += count;
    outer.remaining -= count;
    return block;
}

// ---- Shared by the families

void* ScriptFieldAddress(const ScriptSerializationCommandData& command, const ScriptFieldTransferContext& context)
{
    // A type tree can be described without an instance, in which case there is no address to give.
    if (context.data == nullptr)
        return nullptr;
    char* base = static_cast<char*>(context.data);
    // Field offsets count the object header, which raw value data lacks.
    return context.isManagedObject ? base + command.offset : base + command.offset - kObjectHeaderSize;
}

ScriptFieldTransferContext GetNestedScriptFieldContext(const ScriptSerializationCommandData& command,
    const ScriptFieldTransferContext& parent)
{
    ScriptFieldTransferContext nested = parent;
    nested.arrayView = nullptr;
    nested.klass = command.fieldClass;
    bool valueType = command.typeCode == kScriptTypeValueType;
    // Without a parent object there is no slot to look in. A struct goes on with null data, while
    // a class gets a new object that is not stored in any field.
    if (parent.data == nullptr)
    {
        nested.isManagedObject = !valueType;
        nested.data = valueType ? nullptr : ScriptingObjectNew(command.fieldClass);
        return nested;
    }
    // A struct lies inside its parent, so the nested commands work directly on the parent's
    // memory, without an object header in front of it.
    if (valueType)
    {
        nested.isManagedObject = false;
        nested.data = ScriptFieldAddress(command, parent);
        return nested;
    }
    // A null class field is filled with a new object that stays in the parent. The nested commands
    // thus have an object to work on, and the field is no longer null afterwards. If none can be
    // made, they run with null data.
    ScriptingObjectPtr* slot = ScriptFieldSlot(command, parent);
    if (*slot == nullptr)
        *slot = NewScriptObjectWithConstructor(command.fieldClass);
    nested.isManagedObject = true;
    nested.data = *slot;
    return nested;
}

int32_t ScriptElementSize(ScriptingClassPtr elementClass) { return ScriptingClassGetArrayElementSize(elementClass); }

ScriptingArrayPtr NewScriptArray(ScriptingClassPtr elementClass, int32_t length)
{
    return ScriptingArrayNew(elementClass, ScriptElementSize(elementClass), length < 0 ? 0 : length);
}

void EnsureScriptArrayLength(ScriptArrayView& view, ScriptingClassPtr elementClass, int32_t length)
{
    // The array may be longer than the view, as a list's backing array can have spare room. A view
    // of length 3 on an array of 4 is kept for a request of 3, while a request of 5 makes a new
    // array, and the old elements are not copied over.
    if (view.array != nullptr && view.length == length && ScriptingArrayGetLength(view.array) >= length)
        return;
    view.array = NewScriptArray(elementClass, length);
    view.length = view.array ? length : 0;
}

ScriptFieldTransferContext ScriptArrayElementContext(const ScriptSerializationCommandData& command,
    const ScriptFieldTransferContext& parent, int32_t index)
{
    ScriptFieldTransferContext element = parent;
    element.arrayView = nullptr;
    element.klass = command.valueClass;
    ScriptingArrayPtr array = parent.arrayView ? parent.arrayView->array : nullptr;
    if (array == nullptr)
    {
        element.isManagedObject = false;
        element.data = nullptr;
        return element;
    }
    if (command.valueTypeCode == kScriptTypeValueType)
    {
        // The context points straight at the element in the array's memory, so what the commands
        // write lands in the array without being stored back.
        element.isManagedObject = false;
        element.data = ScriptingArrayGetElementAddress(array, index, ScriptElementSize(command.valueClass));
        return element;
    }
    ScriptingObjectPtr object = ScriptingArrayGetPointerElement(array, index);
    // As with a null class field, a null element is replaced by a new object, which is stored in
    // the array before its commands run.
    if (object == nullptr)
    {
        object = NewScriptObjectWithConstructor(command.valueClass);
        ScriptingArraySetPointerElement(array, index, object);
    }
    element.isManagedObject = true;
    element.data = object;
    return element;
}

// Runs one block for each element. The caller must already have claimed the block from the outer
// cursor, since only copies of it are advanced here.
void RunScriptNestedBlockOnElements(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context,
    const ScriptSerializationCommandCursor& block)
{
    ScriptArrayView* view = context.arrayView;
    int32_t length = view && view->array ? view->length : 0;
    for (int32_t i = 0; i < length; ++i)
    {
        ScriptFieldTransferContext element = ScriptArrayElementContext(command, context, i);
        // A fresh copy for each element starts again at the first command. With 3 elements and a
        // block of 2 commands, 6 callbacks run; a shared cursor would be used up after the first
        // element.
        ScriptSerializationCommandCursor cursor = block;
        RunNestedScriptSerializationCommands(cursor, element);
    }
}

void RunScriptNestedClassField(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context)
{
    // The block has to be claimed from the outer cursor first. Otherwise the outer loop would run
    // the nested commands again on the parent object, with offsets that belong to the nested
    // class.
    ScriptSerializationCommandCursor block = TakeNestedScriptCommands(*context.cursor, command.nestedCommandCount);
    ScriptFieldTransferContext nested = GetNestedScriptFieldContext(command, context);
    RunNestedScriptSerializationCommands(block, nested);
}

void InvokeScriptCallbackMethod(const ScriptSerializationCommandData& command, const ScriptFieldTransferContext& context)
{
    // With no object behind the context, as in a type tree made from the class alone, no script
    // method is called.
    if (command.method == nullptr || context.data == nullptr)
        return;
    // Value-type methods take the value behind a header-sized gap, as boxed.
    void* self = context.isManagedObject ? context.data : static_cast<char*>(context.data) - kObjectHeaderSize;
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(command.method, static_cast<ScriptingObjectPtr>(self), nullptr, &exception);
    // An exception from the script is logged and goes no further, so the remaining commands still
    // run and the stream position stays in step.
    if (exception)
        LogScriptingException(exception, 0);
}

// The method is looked up by name on the object's actual class, and a class without it is left as
// it is. What the method throws is logged and not passed on.
void CallGUIStyleInternalOnAfterDeserialize(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    ScriptingMethodPtr method = ScriptingClassFindMethod(ScriptingObjectGetClass(style), "InternalOnAfterDeserialize", 0, kScriptFindInstance);
    if (method == nullptr)
        return;
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(method, style, nullptr, &exception);
    if (exception)
        LogScriptingException(exception, 0);
}

ScriptingArrayOrListField MakeScriptArrayAccessor(const ScriptSerializationCommandData& command, const ScriptFieldTransferContext& context)
{
    // Null data also takes the object form of the accessor, whatever isManagedObject says, so the
    // raw memory form is built only with a real address.
    if (context.isManagedObject || context.data == nullptr)
        return ScriptingArrayOrListField(static_cast<ScriptingObjectPtr>(context.data), command.field);
    return ScriptingArrayOrListField(context.data, command.field);
}

void TransferScriptFields(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache)
{
    // Reading, writing and remapping work on the memory of an object, so without an instance they
    // do nothing.
    if (instance)
        RunWithTransfer(&transfer, kScriptReadKey, instance, klass, cache);
}

void TransferScriptFields(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache)
{
    if (instance)
        RunWithTransfer(&transfer, kScriptWriteKey, instance, klass, cache);
}

void TransferScriptFields(ReferenceRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache)
{
    if (instance)
        RunWithTransfer(&transfer, kScriptRemapKey, instance, klass, cache);
}

void TransferScriptFields(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache)
{
    // Unlike the other overloads this one runs without an instance too, because the class alone
    // determines the commands. Callbacks that need an object then see null data.
    RunWithTransfer(&transfer, kScriptTypeTreeKey, instance, klass, cache);
}
