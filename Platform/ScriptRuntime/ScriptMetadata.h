#pragma once
#include <atomic>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRuntimeMemory.h"

// Class metadata: plain records owned by the runtime; the engine never frees
// them. Every lookup answers null when nothing matches.

struct ScriptImage;
struct ScriptMethod;
struct ScriptField;
struct ScriptAttributeRecord;

// Element-type codes of types.
enum ScriptTypeCode : uint8_t
{
    kScriptTypeEnd = 0x00,
    kScriptTypeVoid = 0x01,
    kScriptTypeBoolean = 0x02,
    kScriptTypeChar = 0x03,
    kScriptTypeI1 = 0x04,
    kScriptTypeU1 = 0x05,
    kScriptTypeI2 = 0x06,
    kScriptTypeU2 = 0x07,
    kScriptTypeI4 = 0x08,
    kScriptTypeU4 = 0x09,
    kScriptTypeI8 = 0x0a,
    kScriptTypeU8 = 0x0b,
    kScriptTypeR4 = 0x0c,
    kScriptTypeR8 = 0x0d,
    kScriptTypeString = 0x0e,
    kScriptTypePtr = 0x0f,
    kScriptTypeValueType = 0x11,
    kScriptTypeClass = 0x12,
    kScriptTypeArray = 0x14,
    kScriptTypeGenericInst = 0x15,
    kScriptTypeI = 0x18,
    kScriptTypeU = 0x19,
    kScriptTypeObject = 0x1c,
    kScriptTypeSzArray = 0x1d,
    // A type parameter of a generic method definition (its index in
    // ScriptType::genericIndex); instances substitute their arguments.
    kScriptTypeMVar = 0x1e,
};

// Type attributes of classes.
enum ScriptClassFlags : uint32_t
{
    kScriptClassPublic = 0x1,
    kScriptClassInterface = 0x20,
    kScriptClassAbstract = 0x80,
    kScriptClassSealed = 0x100,
    kScriptClassSerializable = 0x2000,
};

// Field attributes: access in the low four bits.
enum ScriptFieldFlags : uint32_t
{
    kScriptFieldAccessMask = 0x7,
    kScriptFieldPrivate = 0x1,
    kScriptFieldFamily = 0x4,
    kScriptFieldPublic = 0x6,
    kScriptFieldStatic = 0x10,
    kScriptFieldInitOnly = 0x20,
    kScriptFieldLiteral = 0x40,
    kScriptFieldNotSerialized = 0x80,
    kScriptFieldSpecialName = 0x200,
};

// Method attributes.
enum ScriptMethodFlags : uint32_t
{
    kScriptMethodPrivate = 0x1,
    kScriptMethodFamily = 0x4,
    kScriptMethodPublic = 0x6,
    kScriptMethodStatic = 0x10,
    kScriptMethodVirtual = 0x40,
    kScriptMethodAbstract = 0x400,
};

// A type as fields, parameters and results carry it.
struct ScriptType
{
    uint8_t code = kScriptTypeVoid;
    bool byRef = false;
    ScriptClass* klass = nullptr;
    // Finds the class once every class of the assembly is registered.
    ScriptClass* (*resolve)() = nullptr;
    // Which type parameter a kScriptTypeMVar stands for.
    uint8_t genericIndex = 0;
    // A kScriptTypeMVar may also stand for a type built from the type
    // parameters, which its instances build from their arguments: an array
    // of parameter genericIndex (openRank 1 or 2), or the instance of the
    // generic class openDefinition over the parameters in openArguments
    // (List<T>, Dictionary<TKey,TValue>). Overloads that differ only there
    // are told apart by it.
    uint8_t openRank = 0;
    uint8_t openArgumentCount = 0;
    uint8_t openArguments[2] = {};
    ScriptClass* openDefinition = nullptr;
};

struct ScriptField
{
    RtString name;
    uint32_t flags = kScriptFieldPublic;
    ScriptType type;
    ScriptClass* parent = nullptr;
    // From the object start, header included (for a value type too).
    int32_t offset = 0;
    // Size and alignment of the field's storage, for the layout check.
    int32_t size = 0;
    int32_t align = 1;
    // Storage of a static field.
    void* staticAddress = nullptr;
    RtVector<ScriptClass*> attributes;
    RtVector<ScriptAttributeRecord*> records;
};

// (method, this, argument pointers) -> result; value results come boxed.
// Reference arguments are the objects themselves, value arguments point to
// the values, by-reference arguments are the addresses.
using ScriptInvokeThunk = ScriptObject* (*)(const ScriptMethod* method, void* self, void** args);

struct ScriptMethod
{
    RtString name;
    uint32_t flags = kScriptMethodPublic;
    ScriptClass* klass = nullptr;
    RtVector<ScriptType> parameters;
    ScriptType returnType;
    ScriptInvokeThunk thunk = nullptr;
    // A generic method definition is never called itself: its instances
    // (ScriptMethodMakeGeneric) are, with the definition's thunk, which reads
    // the instance's genericArguments.
    bool genericDefinition = false;
    int32_t genericParameterCount = 0;
    const ScriptMethod* genericMethodDefinition = nullptr;
    RtVector<ScriptClass*> genericArguments;
    // Builds the types of an instance that are made from the arguments
    // (arrays, lists of them); plain type parameters are substituted first.
    void (*closeSignature)(ScriptMethod* instance) = nullptr;
    RtVector<ScriptClass*> attributes;
    RtVector<ScriptAttributeRecord*> records;
    // The reflection object (System.Reflection.MethodInfo), made on first use.
    std::atomic<uint32_t> infoHandle{0};
};

struct ScriptClass
{
    ScriptImage* image = nullptr;
    RtString nameSpace;
    RtString name;
    RtString fullName;
    ScriptClass* parent = nullptr;
    uint32_t flags = 0;
    // Object size for reference types; header plus value for value types.
    int32_t instanceSize = 0;
    // For value types the size and alignment of the unboxed value.
    int32_t valueSize = 0;
    int32_t valueAlign = 1;
    bool valueType = false;
    bool enumType = false;
    bool genericDefinition = false;
    bool hasReferences = false;
    bool hasFinalizer = false;
    ScriptType enumBaseType;
    ScriptType byValType;
    RtVector<ScriptClass*> genericArguments;
    ScriptClass* genericDefinitionClass = nullptr;
    // Adds the fields and methods of a new instance of this generic
    // definition (ScriptClassMakeGenericInstance).
    void (*genericPopulate)(ScriptClass* instance) = nullptr;
    // Arrays: element class, rank and element size.
    ScriptClass* elementClass = nullptr;
    int32_t rank = 0;
    int32_t elementSize = 0;
    RtVector<ScriptField*> fields;
    RtVector<ScriptMethod*> methods;
    RtVector<ScriptClass*> interfaces;
    RtVector<ScriptClass*> attributes;
    RtVector<ScriptAttributeRecord*> records;
    ScriptMethod* finalizer = nullptr;
    std::atomic<ScriptClass*> arrayClass{nullptr};
    std::atomic<ScriptClass*> listClass{nullptr};
    std::atomic<uint32_t> typeObjectHandle{0};
    // Set once the types are resolved and the facts above computed.
    std::atomic<bool> finished{false};
    bool finishing = false;
};

// Images (assemblies).
ScriptImage* ScriptImageCreate(const char* fileName);
ScriptImage* ScriptImageFind(const char* name); // with or without ".dll"
const char* ScriptImageGetName(const ScriptImage* image); // without extension
const char* ScriptImageGetFileName(const ScriptImage* image);
ScriptImage* ScriptGetCorlibImage();
int ScriptImageGetClassCount(const ScriptImage* image);
ScriptClass* ScriptImageGetClass(const ScriptImage* image, int index);
// Resolves the types of every class registered in the image and computes the
// derived class facts; returns false (with the reason) when a type names an
// unregistered class.
bool ScriptImageFinish(ScriptImage* image, RtString* error);

// Classes.
ScriptClass* ScriptClassFromName(const ScriptImage* image, const char* nameSpace, const char* name);
bool ScriptClassIsSubclassOf(const ScriptClass* klass, const ScriptClass* base);
bool ScriptClassIsInterface(const ScriptClass* klass);
bool ScriptClassIsAbstract(const ScriptClass* klass);
// Size of one element of this class inside an array.
int32_t ScriptClassGetArrayElementSize(const ScriptClass* klass);
ScriptClass* ScriptClassGetArrayClass(ScriptClass* elementClass, int rank);
// System.Collections.Generic.List`1 of an element class.
ScriptClass* ScriptGetGenericListClass(ScriptClass* elementClass);
bool ScriptClassIsGenericList(const ScriptClass* klass);
// System.Action`1 of an argument class: a delegate whose Invoke takes one
// value of it.
ScriptClass* ScriptGetActionClass(ScriptClass* argumentClass);
// The instance of a generic definition class for one to four argument
// classes, made on first use by `populate` (which adds its fields and
// methods) and cached; null for a missing definition or argument.
ScriptClass* ScriptGetGenericInstanceClass(ScriptClass* definition, ScriptClass* const* arguments, int count,
    void (*populate)(ScriptClass* instance));
// The instance of a generic definition for its argument classes, made by the
// definition's own populate function (List`1 and the other collections, and
// every definition that set genericPopulate); null when the definition has
// none or an argument is missing.
ScriptClass* ScriptClassMakeGenericInstance(ScriptClass* definition, ScriptClass* const* arguments, int count);
bool ScriptClassHasAttribute(const ScriptClass* klass, const ScriptClass* attribute);
// The reflection object of a class, and back.
ScriptObject* ScriptClassGetTypeObject(ScriptClass* klass);
ScriptClass* ScriptTypeObjectGetClass(ScriptObject* typeObject);

// Fields.
ScriptField* ScriptClassGetFieldFromName(const ScriptClass* klass, const char* name);
bool ScriptFieldHasAttribute(const ScriptField* field, const ScriptClass* attribute);
bool ScriptTypeIsReference(const ScriptType& type);
ScriptClass* ScriptTypeGetClassOrElementClass(const ScriptType& type);
// Display name: "System.Int32", "TevloEngine.Vector3[]", "System.Int32&".
RtString ScriptTypeGetName(const ScriptType& type);

// Methods. Search flags: 1 instance only, 2 static only, 4 without
// parameters only, 8 this class only; parameterCount -1 matches any count.
enum ScriptFindMethodFlags
{
    kScriptFindInstance = 1,
    kScriptFindStatic = 2,
    kScriptFindNoParameters = 4,
    kScriptFindThisClassOnly = 8,
};
ScriptMethod* ScriptClassFindMethod(const ScriptClass* klass, const char* name, int parameterCount, int flags);
bool ScriptMethodIsInstance(const ScriptMethod* method);
// The generic method definition named `name` that the class itself declares
// with that many type parameters and parameters (-1: any count).
ScriptMethod* ScriptClassFindGenericMethod(const ScriptClass* klass, const char* name, int genericParameterCount,
    int parameterCount);
// The instance of a generic method definition for its type arguments, made
// on first use and kept; null for a method that is no generic definition, a
// wrong number of arguments or a missing one.
ScriptMethod* ScriptMethodMakeGeneric(const ScriptMethod* definition, ScriptClass* const* arguments, int count);
bool ScriptMethodHasAttribute(const ScriptMethod* method, const ScriptClass* attribute);
// The implementation that the object's class uses for a virtual or
// interface method; the method itself when nothing overrides it.
ScriptMethod* ScriptObjectGetVirtualMethod(const ScriptObject* object, ScriptMethod* method);

// The layout check of a registered class: fields in registration order lie at
// increasing offsets inside the instance, after the parent's, and leave no
// unregistered member between them. False with the reason otherwise.
bool ScriptClassCheckLayout(const ScriptClass* klass, RtString* error);

// ---- Attribute records
// A record on a class, field, method or method parameter: the attribute
// object is built from it the first time reflection asks, and kept for the
// runtime's lifetime. The arguments stay in native memory until then; type
// arguments resolve lazily, so a record may name a class registered later.
struct ScriptAttributeRecord
{
    ScriptClass* attributeClass = nullptr;
    // Stores the arguments into the new, zeroed attribute object.
    void (*build)(ScriptObject* attribute, const ScriptAttributeRecord& record) = nullptr;
    ScriptClass* (*types[3])() = {};
    // Text arguments (static storage; null stands for a null string).
    const char* texts[2] = {};
    double numbers[2] = {};
    // The parameter a method record belongs to; -1 for the member itself.
    int32_t parameter = -1;
    std::atomic<uint32_t> handle{0};
};
// A new record in runtime memory (never freed: metadata live as long as the
// runtime).
ScriptAttributeRecord* ScriptAttributeRecordNew(ScriptClass* attributeClass,
    void (*build)(ScriptObject* attribute, const ScriptAttributeRecord& record));
// The member's own attribute objects of `filter` or a class derived from it
// (every record for a null filter), in record order, as an array whose
// element class is `filter` (System.Object for null). Base classes are not
// asked. Null only when an allocation fails.
ScriptArray* ScriptClassGetCustomAttributes(const ScriptClass* klass, ScriptClass* filter);
ScriptArray* ScriptFieldGetCustomAttributes(const ScriptField* field, ScriptClass* filter);
// `parameter` -1 asks the method itself, 0 and up its parameters.
ScriptArray* ScriptMethodGetCustomAttributes(const ScriptMethod* method, ScriptClass* filter, int parameter);
