#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// Script fields are serialized through flat command lists built once per
// script class and transfer kind: a transfer walks the list and calls one
// routine per field, with no type tests and no metadata queries.

class BinaryReadTransfer;
class BinaryWriteTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;

struct ScriptSerializationCommandData;
struct ScriptFieldTransferContext;
using ScriptFieldCallback = void (*)(const ScriptSerializationCommandData& command, ScriptFieldTransferContext& context);

// Selects a command list: the transfer kind and whether only fields that can
// hold engine-object references are listed.
struct ScriptTransferKey
{
    uint8_t kind;
    uint8_t referencesOnly;
};
constexpr ScriptTransferKey kScriptReadKey{1, 0};
constexpr ScriptTransferKey kScriptWriteKey{3, 0};
constexpr ScriptTransferKey kScriptTypeTreeKey{6, 0};
constexpr ScriptTransferKey kScriptRemapKey{7, 1};

// The kinds of values a field (or an array element) can hold. Each family
// has one routine per kind.
enum ScriptFieldKind : uint8_t
{
    kScriptFieldBool,
    kScriptFieldUInt8,
    kScriptFieldSInt8,
    kScriptFieldUInt16,
    kScriptFieldSInt16,
    kScriptFieldInt32,
    kScriptFieldUInt32,
    kScriptFieldSInt64,
    kScriptFieldUInt64,
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector2,
    kScriptFieldVector3,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldBounds,
    kScriptFieldColor,
    kScriptFieldColor32,
    kScriptFieldLayerMask,
    kScriptFieldAnimationCurve,
    kScriptFieldGradient,
    kScriptFieldRectOffset,
    kScriptFieldGUIStyle,
    kScriptFieldObjectReference,
    kScriptFieldKindCount,
    kScriptFieldNoKind = 0xFF,
};

// Meta flags of script fields.
constexpr uint32_t kScriptFieldMetaFlags = 0x800;
constexpr uint32_t kScriptBoolMetaFlag = 0x100;
// Nesting depth from which class-typed and array fields are left out.
constexpr int kScriptSerializationMaxDepth = 8;

struct ScriptSerializationCommandData
{
    ScriptingFieldPtr field;
    const char* name;
    const char* typeName;
    ScriptingClassPtr fieldClass;
    int32_t typeCode;
    // From the start of a managed object of the declaring class, header included.
    int32_t offset;
    uint32_t metaFlags;
    // The field class, or for an array or list its element class.
    ScriptingClassPtr valueClass;
    int32_t valueTypeCode;
    const char* elementTypeName;
    ScriptFieldCallback elementCallback;
    // Commands directly following that describe the nested class.
    int32_t nestedCommandCount;
    ScriptingMethodPtr method;
    uint8_t methodFlag;
    uint8_t callsBeforeSerialize;
    uint8_t callsAfterDeserialize;
    // The value kind of the field or element; kScriptFieldNoKind otherwise.
    uint8_t kind;
};

struct ScriptSerializationCommand
{
    ScriptFieldCallback callback;
    ScriptSerializationCommandData data;
};

using ScriptSerializationCommandArray =
    std::vector<ScriptSerializationCommand, StlAllocatorWithLabel<ScriptSerializationCommand, kMemDynamicArray>>;

struct ScriptSerializationCommandCursor
{
    const ScriptSerializationCommand* begin;
    const ScriptSerializationCommand* current;
    const ScriptSerializationCommand* end;
    int32_t remaining;
};

// What element callbacks get: the managed array and its length; -1 when the
// field holds none (or there is no instance).
struct ScriptArrayView
{
    ScriptingArrayPtr array;
    int32_t length;
};

// Lives on the stack only: it holds managed pointers.
struct ScriptFieldTransferContext
{
    // 1: `data` is a managed object; 0: raw value-type data inside something else.
    bool isManagedObject;
    void* data;
    ScriptingClassPtr klass;
    ScriptSerializationCommandCursor* cursor;
    void* transfer;
    ScriptArrayView* arrayView;
};

// The engine and runtime classes the builder recognises. The script manager
// fills the table at start-up; a null slot matches nothing.
struct ScriptSerializationClasses
{
    ScriptingClassPtr monoBehaviour, scriptableObject, engineObject;
    ScriptingClassPtr vector2, vector3, vector4, rect, quaternion, matrix4x4, bounds, color, color32, layerMask;
    ScriptingClassPtr animationCurve, gradient, rectOffset, guiStyle;
    ScriptingClassPtr serializeField, serializePrivateVariables, iSerializationCallbackReceiver;
    ScriptingMethodPtr onBeforeSerialize, onAfterDeserialize;
    ScriptingClassPtr systemObject, multicastDelegate;
};
void SetScriptSerializationClasses(const ScriptSerializationClasses& classes);
const ScriptSerializationClasses& GetScriptSerializationClasses();

// What script-field serialization needs from the script manager and the
// object model; each null entry has a default.
struct ScriptSerializationServices
{
    // Whether an image is one of the script assemblies. Default: any image
    // other than the core library.
    bool (*isScriptAssembly)(ScriptingImagePtr image) = nullptr;
    // The managed object of an instance ID (loading it when needed), null for
    // 0 or a missing object. Default: null for every ID.
    ScriptingObjectPtr (*instanceIDToScriptingObject)(int32_t instanceID, ScriptingClassPtr fieldClass, uint32_t transferFlags) = nullptr;
    // The instance ID of the script asset naming a class, for log entries.
    // Default: 0.
    int32_t (*scriptAssetInstanceID)(ScriptingClassPtr klass) = nullptr;
};
void SetScriptSerializationServices(const ScriptSerializationServices& services);
ScriptingObjectPtr ScriptFieldInstanceIDToObject(int32_t instanceID, ScriptingClassPtr fieldClass, uint32_t transferFlags);
// Takes the class table from the script manager's common classes and its
// assemblies, script assets and the engine's object lookup as the services;
// the script manager calls it once its common classes are filled.
void InstallScriptSerializationFromScriptManager();

// ---- The per-class cache, hung on the script class's cache record
struct ScriptSerializationCommandCache;
using ScriptSerializationCommandCacheSlot = std::atomic<ScriptSerializationCommandCache*>;

struct ScriptSerializationCommandList
{
    const ScriptSerializationCommand* commands;
    size_t count;
};
// The list of a class for a key, building the slot's cache on first use. A
// slot holding the cache of another class answers false, as does a null slot.
bool GetScriptSerializationCommands(ScriptSerializationCommandCacheSlot* slot, ScriptingClassPtr klass, ScriptTransferKey key,
    bool& depthErrorReported, ScriptSerializationCommandList& out);
void FreeScriptSerializationCommands(ScriptSerializationCommandCacheSlot& slot);

struct ScriptSerializationBuildState
{
    ScriptingClassPtr klass;
    ScriptingClassPtr rootClass;
    const ScriptSerializationClasses* classes;
    int depth;
    ScriptTransferKey key;
};
// Appends the commands of one class for the state's key; sets
// depthErrorReported when it reports the depth limit.
void BuildScriptSerializationCommands(const ScriptSerializationBuildState& state, ScriptSerializationCommandArray& out,
    bool isBaseClass, bool& depthErrorReported);

// ---- Running lists
void RunScriptSerializationCommands(const ScriptSerializationCommand* commands, size_t count, ScriptFieldTransferContext& context);
void RunNestedScriptSerializationCommands(ScriptSerializationCommandCursor& cursor, ScriptFieldTransferContext& context);
// The next n commands of the running list; the outer cursor moves past them.
ScriptSerializationCommandCursor TakeNestedScriptCommands(ScriptSerializationCommandCursor& outer, int32_t count);

// ---- Entries: the script component's transfers call these after their own
// fields, with the managed instance, its class and the class's cache slot
// (null: a list is built for this one call).
void TransferScriptFields(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache);
void TransferScriptFields(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache);
void TransferScriptFields(ReferenceRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache);
void TransferScriptFields(TypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
    ScriptSerializationCommandCacheSlot* cache);
