/*
 * Keeps the runtime's metadata: images own lists of classes, and classes own fields, methods and
 * attribute records. Registration code creates an image, adds classes and members to it and then
 * finishes it, which resolves lazily named types and works out which classes hold references or
 * need a finalizer. Array, list and generic classes, closed generic methods, type objects and
 * attribute objects are made on first request and kept, so the same request gives the same pointer
 * and identity can be tested by address. One recursive mutex guards that making, while atomics let
 * the common lookups skip it.
 */
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptImageRecords.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

// `classes` keeps registration order and backs access by index, while `byName` serves lookups
// through ClassKey. `name` is the file name without a trailing ".dll".
struct ScriptImage
{
    RtString fileName;
    RtString name;
    RtVector<ScriptClass*> classes;
    RtMap<RtString, ScriptClass*> byName;
    RtVector<ScriptAttributeRecord*> records;
};

namespace
{
// Registration runs at start-up on the main thread, but array and list
// classes and type objects are made on first use, possibly on the loading
// thread; the lock covers every change of metadata after start-up.
std::recursive_mutex& MetadataMutex()
{
    // Recursive because the work nests under the lock: finishing a class finishes its parent, and
    // making a list class makes an array class.
    static std::recursive_mutex m;
    return m;
}

RtVector<ScriptImage*>& Images()
{
    // Allocated once and not deleted, so the list remains usable while other statics are being
    // destroyed.
    static RtVector<ScriptImage*>* images = ScriptRuntimeNew<RtVector<ScriptImage*>>();
    return *images;
}

RtString ClassKey(const char* nameSpace, const char* name)
{
    RtString key(nameSpace ? nameSpace : "");
    // The separator keeps pairs apart that would otherwise join to the same text: "A" with "BC"
    // and "AB" with "C" give different keys.
    key += '\x1f';
    key += name ? name : "";
    return key;
}

// Fills in a class that was registered only as a `resolve` function. Void and open generic
// parameters rightly have no class; any other type without one adds a line to `error`, when given,
// and yields false.
bool ResolveType(ScriptType& type, RtString* error, const ScriptClass* owner, const char* what)
{
    if (type.klass == nullptr && type.resolve != nullptr)
        type.klass = type.resolve();
    if (type.klass == nullptr && type.code != kScriptTypeVoid && type.code != kScriptTypeMVar)
    {
        if (error)
            *error += RtString("class ") + owner->fullName.c_str() + ": the type of " + what + " is not a registered class\n";
        return false;
    }
    return true;
}

// For a value type the answer is read from its class, so that class has to be finished first.
bool TypeHoldsReferences(const ScriptType& type)
{
    if (type.byRef)
        return false;
    if (ScriptTypeIsReference(type))
        return true;
    return type.code == kScriptTypeValueType && type.klass && type.klass->hasReferences;
}

bool FinishClass(ScriptClass* klass, RtString* error);

// Does the work of FinishClass with the lock held. The parent and the value types of fields come
// first, because `hasReferences` below is computed from theirs. Failures are gathered without
// stopping, so one run lists every unresolved type of the class.
bool FinishClassLocked(ScriptClass* klass, RtString* error)
{
    bool ok = true;
    if (klass->parent)
        ok &= FinishClass(klass->parent, error);
    for (ScriptField* f : klass->fields)
    {
        ok &= ResolveType(f->type, error, klass, f->name.c_str());
        // A field of the class's own type is left out: the literals of an enum have the enum
        // itself as their type.
        if (f->type.klass && f->type.code == kScriptTypeValueType && f->type.klass != klass)
            ok &= FinishClass(f->type.klass, error);
    }
    for (ScriptMethod* m : klass->methods)
    {
        for (ScriptType& p : m->parameters)
            ok &= ResolveType(p, error, klass, m->name.c_str());
        ok &= ResolveType(m->returnType, error, klass, m->name.c_str());
    }
    // The base type is kept apart from the field list, so it needs its own resolving.
    if (klass->enumType)
        ok &= ResolveType(klass->enumBaseType, error, klass, "the enum base");

    bool refs = klass->parent && klass->parent->hasReferences;
    for (ScriptField* f : klass->fields)
        if ((f->flags & kScriptFieldStatic) == 0 && TypeHoldsReferences(f->type))
            refs = true;
    // For an array only the elements count, so this replaces what the parent and fields gave: an
    // array of strings holds references, an array of plain integers does not.
    if (klass->elementClass)
        refs = !klass->elementClass->valueType || klass->elementClass->hasReferences;
    klass->hasReferences = refs;

    // The closest Finalize below System.Object, whose own does nothing.
    for (const ScriptClass* c = klass; c && c != ScriptGetCorlib().objectClass; c = c->parent)
    {
        ScriptMethod* m = ScriptClassFindMethod(c, "Finalize", 0, kScriptFindInstance | kScriptFindThisClassOnly);
        // A Finalize without a thunk cannot be run, so the search goes on to the parent.
        if (m && m->thunk)
        {
            klass->finalizer = m;
            break;
        }
    }
    klass->hasFinalizer = klass->finalizer != nullptr;
    return ok;
}

// Brings a class into its final state once. The first check needs no lock; the second, under the
// lock, catches a class that another thread finished in the meantime. A class already being
// finished further up the call chain answers true, which ends cycles between classes.
bool FinishClass(ScriptClass* klass, RtString* error)
{
    if (klass->finished.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    if (klass->finished.load(std::memory_order_relaxed) || klass->finishing)
        return true;
    klass->finishing = true;
    bool ok = FinishClassLocked(klass, error);
    klass->finishing = false;
    // The release store pairs with the acquire load above: whoever sees `finished` also sees the
    // flags and resolved types. It is set even when a type failed to resolve, so only this call
    // reports the failure.
    klass->finished.store(true, std::memory_order_release);
    return ok;
}
} // namespace

bool ScriptClassEnsureFinished(ScriptClass* klass) { return klass && FinishClass(klass, nullptr); }

namespace
{
// Comparing class pointers is enough because array and generic classes are made once for each set
// of arguments.
bool SameType(const ScriptType& a, const ScriptType& b)
{
    return a.code == b.code && a.byRef == b.byRef && a.klass == b.klass;
}

// Compares parameters only; the return type plays no part.
bool SameSignature(const ScriptMethod* a, const ScriptMethod* b)
{
    if (a->parameters.size() != b->parameters.size())
        return false;
    for (size_t i = 0; i < a->parameters.size(); ++i)
        if (!SameType(a->parameters[i], b->parameters[i]))
            return false;
    return true;
}

// Bumped by every class made, so that an answer kept for two addresses never
// outlives the classes that had them.
std::atomic<uint32_t> g_ClassEpoch{1};

// Looks at the interfaces of the class and of each parent, and follows the interfaces those
// interfaces extend.
bool ImplementsInterface(const ScriptClass* klass, const ScriptClass* iface)
{
    for (const ScriptClass* c = klass; c; c = c->parent)
        for (const ScriptClass* i : c->interfaces)
            if (i == iface || ImplementsInterface(i, iface))
                return true;
    return false;
}
} // namespace

// ---- Images

ScriptImage* ScriptImageCreate(const char* fileName)
{
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    // The search matches the short name too, so asking for "Core" after "Core.dll" was created
    // returns the same image.
    if (ScriptImage* existing = ScriptImageFind(fileName))
        return existing;
    ScriptImage* image = ScriptRuntimeNew<ScriptImage>();
    image->fileName = fileName;
    image->name = fileName;
    size_t len = image->name.size();
    // "Core.dll" has length 8 and is cut to "Core"; a name that is just ".dll" has length 4 and
    // stays whole, so the name cannot become empty here.
    if (len > 4 && image->name.compare(len - 4, 4, ".dll") == 0)
        image->name.resize(len - 4);
    Images().push_back(image);
    return image;
}

// Accepts the name with or without ".dll". Images are tried in the order they were created.
ScriptImage* ScriptImageFind(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    for (ScriptImage* image : Images())
        if (image->fileName == name || image->name == name)
            return image;
    return nullptr;
}

const char* ScriptImageGetName(const ScriptImage* image) { return image ? image->name.c_str() : ""; }
const char* ScriptImageGetFileName(const ScriptImage* image) { return image ? image->fileName.c_str() : ""; }
// Null until the core library has registered its object class.
ScriptImage* ScriptGetCorlibImage() { return ScriptGetCorlib().objectClass ? ScriptGetCorlib().objectClass->image : nullptr; }
int ScriptImageGetClassCount(const ScriptImage* image) { return image ? int(image->classes.size()) : 0; }
ScriptClass* ScriptImageGetClass(const ScriptImage* image, int index)
{
    return image && index >= 0 && index < int(image->classes.size()) ? image->classes[index] : nullptr;
}

// `&=` does not short-circuit, so all classes are finished and `error` collects the failures of
// the whole image.
bool ScriptImageFinish(ScriptImage* image, RtString* error)
{
    bool ok = true;
    for (ScriptClass* klass : image->classes)
        ok &= FinishClass(klass, error);
    return ok;
}

// Types are resolved only after all classes of the image are registered, so classes may refer to
// one another in any order. A null result means that some type did not resolve; the image itself
// stays in the list and can still be found.
ScriptImage* ScriptRegisterAssembly(const char* fileName, void (*registerClasses)(ScriptImage* image), RtString* error)
{
    ScriptImage* image = ScriptImageCreate(fileName);
    if (registerClasses)
        registerClasses(image);
    return ScriptImageFinish(image, error) ? image : nullptr;
}

bool ScriptImageCheckLayouts(const ScriptImage* image, RtString* error)
{
    bool ok = image != nullptr;
    for (int i = 0; i < ScriptImageGetClassCount(image); ++i)
    {
        // A fresh string for each class, because the layout check overwrites its text while this
        // loop appends.
        RtString reason;
        if (!ScriptClassCheckLayout(ScriptImageGetClass(image, i), &reason))
        {
            ok = false;
            if (error)
                *error += reason + "\n";
        }
    }
    return ok;
}

void ScriptForEachImage(void (*fn)(ScriptImage* image, void* userData), void* userData)
{
    // The callbacks run on a copy and without the lock, so `fn` may create images; those are not
    // visited in this round.
    RtVector<ScriptImage*> copy;
    {
        std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
        copy = Images();
    }
    for (ScriptImage* image : copy)
        fn(image, userData);
}

// ---- Registration

ScriptClass* ScriptClassCreate(ScriptImage* image, const char* nameSpace, const char* name, ScriptClass* parent,
    uint32_t flags, uint8_t typeCode, int32_t instanceSize, bool valueType, int32_t valueSize, int32_t valueAlign)
{
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    // Makes the answers cached by ScriptClassIsSubclassOf stale in all threads.
    g_ClassEpoch.fetch_add(1, std::memory_order_relaxed);
    ScriptClass* k = ScriptRuntimeNew<ScriptClass>();
    k->image = image;
    k->nameSpace = nameSpace ? nameSpace : "";
    k->name = name;
    k->fullName = k->nameSpace.empty() ? k->name : k->nameSpace + "." + k->name;
    k->flags = flags;
    k->instanceSize = instanceSize;
    k->valueType = valueType;
    k->valueSize = valueSize;
    k->valueAlign = valueAlign;
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    // Default parents exist only once the core library has registered them, so its own first
    // classes keep a null parent. Interfaces get none either.
    if (parent == nullptr && valueType && corlib.valueTypeClass)
        parent = corlib.valueTypeClass;
    else if (parent == nullptr && !valueType && !(flags & kScriptClassInterface) && corlib.objectClass)
        parent = corlib.objectClass;
    k->parent = parent;
    k->byValType.code = typeCode;
    k->byValType.klass = k;
    // Classes made on demand pass a null image and set it afterwards. They therefore stay out of
    // `classes` and `byName`, and image counts and lookups see only registered classes.
    if (image)
    {
        image->classes.push_back(k);
        image->byName[ClassKey(nameSpace, name)] = k;
    }
    return k;
}

// Appends a field; the order of calls matters, as the layout check expects instance fields in
// ascending offset. Fields must be added before the class is finished, since finishing resolves
// their types and derives `hasReferences` once.
ScriptField* ScriptClassAddField(ScriptClass* klass, const char* name, uint32_t flags, const ScriptType& type,
    int32_t offset, int32_t size, int32_t align, void* staticAddress)
{
    ScriptField* f = ScriptRuntimeNew<ScriptField>();
    f->name = name;
    f->flags = flags;
    f->type = type;
    f->parent = klass;
    f->offset = offset;
    f->size = size;
    f->align = align;
    f->staticAddress = staticAddress;
    klass->fields.push_back(f);
    return f;
}

// Copies the parameter types. A method registered with a null thunk can be found by name, but is
// passed over as a finalizer and as a virtual override.
ScriptMethod* ScriptClassAddMethod(ScriptClass* klass, const char* name, uint32_t flags, const ScriptType* parameters,
    int parameterCount, const ScriptType& returnType, ScriptInvokeThunk thunk)
{
    ScriptMethod* m = ScriptRuntimeNew<ScriptMethod>();
    m->name = name;
    m->flags = flags;
    m->klass = klass;
    m->parameters.assign(parameters, parameters + parameterCount);
    m->returnType = returnType;
    m->thunk = thunk;
    klass->methods.push_back(m);
    return m;
}

ScriptMethod* ScriptClassAddGenericMethod(ScriptClass* klass, const char* name, uint32_t flags, int genericParameterCount,
    const ScriptType* parameters, int parameterCount, const ScriptType& returnType, ScriptInvokeThunk thunk,
    void (*closeSignature)(ScriptMethod* instance))
{
    ScriptMethod* m = ScriptClassAddMethod(klass, name, flags, parameters, parameterCount, returnType, thunk);
    // This flag hides the method from ScriptClassFindMethod; ScriptClassFindGenericMethod finds
    // it, and ScriptMethodMakeGeneric closes it over arguments.
    m->genericDefinition = true;
    m->genericParameterCount = genericParameterCount;
    m->closeSignature = closeSignature;
    return m;
}

// Stands for the method's own type parameter `index` until Substitute puts in the real class. The
// index is stored in eight bits.
ScriptType ScriptMakeGenericParameterType(int index)
{
    ScriptType t;
    t.code = kScriptTypeMVar;
    t.genericIndex = uint8_t(index);
    return t;
}

ScriptType ScriptMakeGenericParameterArrayType(int index, int rank)
{
    ScriptType t = ScriptMakeGenericParameterType(index);
    // Only ranks 1 and 2 are represented; any other value is taken as 1.
    t.openRank = uint8_t(rank == 2 ? 2 : 1);
    return t;
}

// Describes a generic type built over the method's parameters. With indices {1, 0} and a method
// closed over Int32 and String, Substitute instantiates the definition over String, then Int32.
// Only the first two indices are kept.
ScriptType ScriptMakeGenericParameterInstanceType(ScriptClass* definition, std::initializer_list<int> indices)
{
    ScriptType t = ScriptMakeGenericParameterType(indices.size() > 0 ? *indices.begin() : 0);
    t.openDefinition = definition;
    for (int index : indices)
        if (t.openArgumentCount < 2)
            t.openArguments[t.openArgumentCount++] = uint8_t(index);
    return t;
}

ScriptField* ScriptClassAddEnumValue(ScriptClass* enumClass, const char* name, const void* value)
{
    // `enumType` is set by ScriptClassSetEnumBase, which therefore has to run before the values
    // are added.
    if (enumClass == nullptr || !enumClass->enumType || name == nullptr || value == nullptr)
        return nullptr;
    const size_t size = size_t(enumClass->valueSize);
    // The field gets its own copy of the value, so the caller's may be temporary. `value` must
    // point to at least `valueSize` bytes.
    void* storage = ScriptRuntimeAllocate(size);
    if (storage == nullptr)
        return nullptr;
    std::memcpy(storage, value, size);
    return ScriptClassAddField(enumClass, name, kScriptFieldPublic | kScriptFieldStatic | kScriptFieldLiteral, enumClass->byValType, 0,
        enumClass->valueSize, enumClass->valueAlign, storage);
}

// Turns a registered value type into an enum: it gets the enum class as its parent and one
// instance field that starts right after the header and covers the whole value. This has to happen
// before the class is finished, since a finished class's parent no longer changes.
void ScriptClassSetEnumBase(ScriptClass* klass, const ScriptType& baseType)
{
    klass->enumType = true;
    klass->enumBaseType = baseType;
    klass->parent = ScriptGetCorlib().enumClass;
    ScriptClassAddField(klass, "value__", kScriptFieldPublic | kScriptFieldSpecialName | 0x400, baseType,
        int32_t(kObjectHeaderSize), klass->valueSize, klass->valueAlign, nullptr);
}

// ---- Classes

ScriptClass* ScriptClassFromName(const ScriptImage* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    // ClassKey treats a null namespace as the empty one, so classes without a namespace are found
    // either way.
    auto it = image->byName.find(ClassKey(nameSpace, name));
    return it == image->byName.end() ? nullptr : it->second;
}

namespace
{
// Parents are compared by address first; the wider interface search runs only when `base` is an
// interface.
bool WalkIsSubclassOf(const ScriptClass* klass, const ScriptClass* base)
{
    for (const ScriptClass* c = klass; c; c = c->parent)
        if (c == base)
            return true;
    return (base->flags & kScriptClassInterface) && ImplementsInterface(klass, base);
}
} // namespace

bool ScriptClassIsSubclassOf(const ScriptClass* klass, const ScriptClass* base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    if (klass == base)
        return true;
    // A finished class's parents and interfaces no longer change: the answer
    // for two finished classes is kept per thread (component searches ask
    // the same few pairs for every component they look at).
    if (!klass->finished.load(std::memory_order_acquire) || !base->finished.load(std::memory_order_acquire))
        return WalkIsSubclassOf(klass, base);
    struct Answer
    {
        // The key is the pair of classes plus the epoch. The epoch starts at 1 and a zeroed slot
        // holds 0, so an unused slot does not match.
        const ScriptClass* klass;
        const ScriptClass* base;
        uint32_t epoch;
        bool result;
    };
    thread_local Answer answers[256];
    // The low address bits vary little because of alignment, so they are shifted out before the
    // two addresses are mixed down to a slot from 0 to 255. Pairs that share a slot simply
    // overwrite each other.
    const uintptr_t mix = (reinterpret_cast<uintptr_t>(klass) >> 4) * 0x9E3779B1u ^ (reinterpret_cast<uintptr_t>(base) >> 4);
    Answer& a = answers[(mix ^ (mix >> 11)) & 255u];
    const uint32_t epoch = g_ClassEpoch.load(std::memory_order_relaxed);
    if (a.klass == klass && a.base == base && a.epoch == epoch)
        return a.result;
    const bool result = WalkIsSubclassOf(klass, base);
    a = {klass, base, epoch, result};
    return result;
}

bool ScriptClassIsInterface(const ScriptClass* klass) { return klass && (klass->flags & kScriptClassInterface); }
bool ScriptClassIsAbstract(const ScriptClass* klass) { return klass && (klass->flags & kScriptClassAbstract); }

// The stride of one element: the full value for value types, a pointer for everything else, 0 for
// null.
int32_t ScriptClassGetArrayElementSize(const ScriptClass* klass)
{
    if (klass == nullptr)
        return 0;
    return klass->valueType ? klass->valueSize : int32_t(sizeof(void*));
}

// Returns the one array class for an element class and rank, making it on first use. Rank 1 is
// cached on the element class and read without the lock; higher ranks are searched in a list under
// the lock. Ranks outside 1 to 32 give null.
ScriptClass* ScriptClassGetArrayClass(ScriptClass* elementClass, int rank)
{
    if (elementClass == nullptr || rank < 1 || rank > 32)
        return nullptr;
    if (rank == 1)
        if (ScriptClass* cached = elementClass->arrayClass.load(std::memory_order_acquire))
            return cached;
    // Another thread may have made the class while this one waited, so the cache is read again.
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    if (rank == 1)
        if (ScriptClass* cached = elementClass->arrayClass.load(std::memory_order_relaxed))
            return cached;
    // Arrays of more dimensions are rare: one list for all of them.
    struct MultiRank
    {
        ScriptClass* element;
        int rank;
        ScriptClass* klass;
    };
    static RtVector<MultiRank>* multiRank = ScriptRuntimeNew<RtVector<MultiRank>>();
    if (rank > 1)
        for (const MultiRank& m : *multiRank)
            if (m.element == elementClass && m.rank == rank)
                return m.klass;
    // The array's `hasReferences` is derived from the element's, so the element is finished first.
    FinishClass(elementClass, nullptr);
    // Rank 3 over "Int32" adds two commas and gives "Int32[,,]".
    RtString name = elementClass->name + "[";
    for (int i = 1; i < rank; ++i)
        name += ",";
    name += "]";
    ScriptClass* k = ScriptClassCreate(nullptr, elementClass->nameSpace.c_str(), name.c_str(), ScriptGetCorlib().arrayClass,
        kScriptClassPublic | kScriptClassSealed | kScriptClassSerializable, rank == 1 ? kScriptTypeSzArray : kScriptTypeArray,
        int32_t(kArrayDataOffset), false, 0, 1);
    k->image = elementClass->image;
    k->elementClass = elementClass;
    k->rank = rank;
    k->elementSize = ScriptClassGetArrayElementSize(elementClass);
    FinishClass(k, nullptr);
    // Published only when complete: a reader that takes the cached pointer without the lock must
    // find a finished class.
    if (rank == 1)
        elementClass->arrayClass.store(k, std::memory_order_release);
    else
        multiRank->push_back(MultiRank{elementClass, rank, k});
    return k;
}

ScriptClass* ScriptGetGenericListClass(ScriptClass* elementClass)
{
    // Without the core library (a tool that registers classes only for their
    // metadata) there is no list to make.
    if (elementClass == nullptr || ScriptGetCorlib().listDefinitionClass == nullptr)
        return nullptr;
    // Same pattern as for arrays: a look without the lock, then a second one under it before the
    // class is made.
    if (ScriptClass* cached = elementClass->listClass.load(std::memory_order_acquire))
        return cached;
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    if (ScriptClass* cached = elementClass->listClass.load(std::memory_order_relaxed))
        return cached;
    const ScriptClass* def = ScriptGetCorlib().listDefinitionClass;
    ScriptClass* k = ScriptClassCreate(nullptr, def->nameSpace.c_str(), def->name.c_str(), ScriptGetCorlib().objectClass,
        def->flags, kScriptTypeGenericInst, int32_t(sizeof(ScriptList)), false, 0, 1);
    k->image = def->image;
    k->genericDefinitionClass = const_cast<ScriptClass*>(def);
    // The element class is the only generic argument; a list's type name is built from it.
    k->genericArguments.push_back(elementClass);
    k->interfaces = def->interfaces;
    // The constant comes first so that the items array is the second field.
    static const int32_t kDefaultCapacity = 4;
    ScriptType intType = ScriptMakeType<int32_t>();
    ScriptClassAddField(k, "DefaultCapacity", kScriptFieldPrivate | kScriptFieldStatic | kScriptFieldLiteral, intType, 0,
        4, 4, const_cast<int32_t*>(&kDefaultCapacity));
    ScriptType itemsType;
    itemsType.code = kScriptTypeSzArray;
    itemsType.klass = ScriptClassGetArrayClass(elementClass, 1);
    // Offsets come from the native ScriptList, so script access by field name and native code such
    // as the sort work on the same memory.
    ScriptClassAddField(k, "_items", kScriptFieldPrivate, itemsType, ScriptMemberOffset(&ScriptList::_items), sizeof(void*),
        alignof(void*), nullptr);
    ScriptClassAddField(k, "_size", kScriptFieldPrivate, intType, ScriptMemberOffset(&ScriptList::_size), 4, 4, nullptr);
    ScriptClassAddField(k, "_version", kScriptFieldPrivate, intType, ScriptMemberOffset(&ScriptList::_version), 4, 4, nullptr);
    ScriptAddGenericListMethods(k);
    FinishClass(k, nullptr);
    // The methods are added and the class is finished before this store makes it visible to
    // readers without the lock.
    elementClass->listClass.store(k, std::memory_order_release);
    return k;
}

// Finds or makes the class of `definition` over one to four arguments. Any null argument gives
// null. `populate` adds the members for these arguments.
ScriptClass* ScriptGetGenericInstanceClass(ScriptClass* definition, ScriptClass* const* arguments, int count,
    void (*populate)(ScriptClass* instance))
{
    constexpr int kMaxArguments = 4;
    if (definition == nullptr || populate == nullptr || count < 1 || count > kMaxArguments)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (arguments[i] == nullptr)
            return nullptr;
    struct Instance
    {
        ScriptClass* definition;
        ScriptClass* arguments[kMaxArguments];
        ScriptClass* klass;
    };
    // Unused slots stay null and real arguments are not null, so comparing all four slots also
    // tells {A} from {A, B}.
    Instance wanted{definition, {}, nullptr};
    for (int i = 0; i < count; ++i)
        wanted.arguments[i] = arguments[i];
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    static RtVector<Instance>* instances = ScriptRuntimeNew<RtVector<Instance>>();
    for (const Instance& instance : *instances)
        if (instance.definition == definition && std::equal(instance.arguments, instance.arguments + kMaxArguments, wanted.arguments))
            return instance.klass;
    for (int i = 0; i < count; ++i)
        FinishClass(arguments[i], nullptr);
    // Size, flags and parent come from the definition, and the result is a reference class, which
    // fits ScriptTypeIsReference treating each generic instance as a reference.
    ScriptClass* k = ScriptClassCreate(nullptr, definition->nameSpace.c_str(), definition->name.c_str(), definition->parent,
        definition->flags, kScriptTypeGenericInst, definition->instanceSize, false, 0, definition->valueAlign);
    k->image = definition->image;
    k->genericDefinitionClass = definition;
    for (int i = 0; i < count; ++i)
        k->genericArguments.push_back(arguments[i]);
    k->interfaces = definition->interfaces;
    // Members must exist before the class is finished. The instance is not in the list yet, so a
    // request for the same one from inside `populate` would not find it.
    populate(k);
    FinishClass(k, nullptr);
    wanted.klass = k;
    instances->push_back(wanted);
    return k;
}

ScriptClass* ScriptClassMakeGenericInstance(ScriptClass* definition, ScriptClass* const* arguments, int count)
{
    if (definition == nullptr || arguments == nullptr)
        return nullptr;
    // Lists have their own maker and cache; sending them through the general path would create a
    // second class for the same list.
    if (definition == ScriptGetCorlib().listDefinitionClass)
        return count == 1 ? ScriptGetGenericListClass(arguments[0]) : nullptr;
    if (definition->genericPopulate == nullptr)
        return nullptr;
    return ScriptGetGenericInstanceClass(definition, arguments, count, definition->genericPopulate);
}

bool ScriptClassIsGenericList(const ScriptClass* klass)
{
    return klass && klass->name == "List`1" && klass->image == ScriptGetCorlibImage();
}

bool ScriptClassHasAttribute(const ScriptClass* klass, const ScriptClass* attribute)
{
    if (klass == nullptr)
        return false;
    // An attribute class derived from the one asked for counts as a match.
    for (const ScriptClass* a : klass->attributes)
        if (ScriptClassIsSubclassOf(a, attribute))
            return true;
    return false;
}

// Gives the one type object of a class, so scripts can compare types by reference. A handle of 0
// means that none was made yet.
ScriptObject* ScriptClassGetTypeObject(ScriptClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    uint32_t h = klass->typeObjectHandle.load(std::memory_order_acquire);
    if (h == 0)
    {
        std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
        h = klass->typeObjectHandle.load(std::memory_order_relaxed);
        // The second look under the lock keeps two threads from making two objects. If allocation
        // fails nothing is stored, and the next call tries again.
        if (h == 0)
        {
            auto* t = static_cast<ScriptTypeObject*>(ScriptObjectNew(ScriptGetCorlib().typeClass));
            if (t == nullptr)
                return nullptr;
            // Set before the handle is published, because ScriptTypeObjectGetClass reads the class
            // back from here.
            t->_impl = klass;
            h = ScriptGCHandleNew(t, false);
            klass->typeObjectHandle.store(h, std::memory_order_release);
        }
    }
    return ScriptGCHandleGetTarget(h);
}

ScriptClass* ScriptTypeObjectGetClass(ScriptObject* typeObject)
{
    // Any object may be passed: one that is not a type object gives null before the cast below.
    if (typeObject == nullptr || !ScriptClassIsSubclassOf(typeObject->klass, ScriptGetCorlib().typeClass))
        return nullptr;
    return static_cast<ScriptClass*>(static_cast<ScriptTypeObject*>(typeObject)->_impl);
}

// ---- Fields and types

ScriptField* ScriptClassGetFieldFromName(const ScriptClass* klass, const char* name)
{
    // The search starts at the class itself, so a derived field hides a parent's field of the same
    // name. Static and literal fields are found too.
    for (const ScriptClass* c = klass; c; c = c->parent)
        for (ScriptField* f : c->fields)
            if (f->name == name)
                return f;
    return nullptr;
}

bool ScriptFieldHasAttribute(const ScriptField* field, const ScriptClass* attribute)
{
    if (field == nullptr)
        return false;
    for (const ScriptClass* a : field->attributes)
        if (ScriptClassIsSubclassOf(a, attribute))
            return true;
    return false;
}

// Decides by the type code alone and ignores `byRef`; callers that care, such as
// TypeHoldsReferences, test that first.
bool ScriptTypeIsReference(const ScriptType& type)
{
    switch (type.code)
    {
        case kScriptTypeString:
        case kScriptTypeClass:
        case kScriptTypeObject:
        case kScriptTypeSzArray:
        case kScriptTypeArray:
        case kScriptTypeGenericInst:
            return true;
        default:
            return false;
    }
}

ScriptClass* ScriptTypeGetClassOrElementClass(const ScriptType& type)
{
    if (type.klass && type.klass->elementClass)
        return type.klass->elementClass;
    return type.klass;
}

// Builds the full name of a type, recursing into elements and arguments. Types without a class are
// handled first, as everything after them reads `k`.
RtString ScriptTypeGetName(const ScriptType& type)
{
    RtString name;
    const ScriptClass* k = type.klass;
    if (k == nullptr && type.code == kScriptTypeMVar && type.openDefinition != nullptr)
    {
        // A definition N.D`2 over parameters 1 and 0 reads "N.D`2[!!1,!!0]".
        name = type.openDefinition->fullName + "[";
        for (int i = 0; i < type.openArgumentCount; ++i)
            name += RtString(i ? ",!!" : "!!") + std::to_string(int(type.openArguments[i])).c_str();
        name += "]";
    }
    else if (k == nullptr && type.code == kScriptTypeMVar)
    {
        // Parameter 1 with rank 2 reads "!!1[,]".
        name = "!!" + RtString(std::to_string(int(type.genericIndex)).c_str());
        if (type.openRank == 1)
            name += "[]";
        else if (type.openRank == 2)
            name += "[,]";
    }
    else if (k == nullptr)
        name = type.code == kScriptTypeVoid ? "System.Void" : "<unknown>";
    else if (k->elementClass)
    {
        // The array's short name starts with the element's short name, so skipping that length
        // leaves the brackets: "Int32[]" gives "[]", and the result is "System.Int32[]".
        name = ScriptTypeGetName(k->elementClass->byValType);
        name += k->name.c_str() + k->elementClass->name.size();
    }
    else if (k->genericDefinitionClass)
    {
        // Only instances have a `genericDefinitionClass`; the definition itself falls through to
        // its plain full name.
        name = k->fullName + "[";
        for (size_t i = 0; i < k->genericArguments.size(); ++i)
        {
            if (i)
                name += ",";
            name += ScriptTypeGetName(k->genericArguments[i]->byValType);
        }
        name += "]";
    }
    else
        name = k->fullName;
    if (type.byRef)
        name += "&";
    return name;
}

// ---- Methods

ScriptMethod* ScriptClassFindMethod(const ScriptClass* klass, const char* name, int parameterCount, int flags)
{
    // Derived classes come first, and within a class the earliest registered match wins, so
    // overloads with equal counts need a closer test by the caller.
    for (const ScriptClass* c = klass; c; c = c->parent)
    {
        for (ScriptMethod* m : c->methods)
        {
            if (m->name != name || m->genericDefinition)
                continue;
            int count = int(m->parameters.size());
            // -1 accepts any number of parameters.
            if (parameterCount != -1 && count != parameterCount)
                continue;
            bool isStatic = (m->flags & kScriptMethodStatic) != 0;
            if ((flags & kScriptFindInstance) && isStatic)
                continue;
            if ((flags & kScriptFindStatic) && !isStatic)
                continue;
            if ((flags & kScriptFindNoParameters) && count != 0)
                continue;
            return m;
        }
        if (flags & kScriptFindThisClassOnly)
            break;
    }
    return nullptr;
}

bool ScriptMethodIsInstance(const ScriptMethod* method) { return method && !(method->flags & kScriptMethodStatic); }

// Searches only the given class, not its parents, and returns the open definition, which still has
// to be closed with ScriptMethodMakeGeneric.
ScriptMethod* ScriptClassFindGenericMethod(const ScriptClass* klass, const char* name, int genericParameterCount,
    int parameterCount)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (ScriptMethod* m : klass->methods)
        if (m->genericDefinition && m->name == name && m->genericParameterCount == genericParameterCount &&
            (parameterCount == -1 || int(m->parameters.size()) == parameterCount))
            return m;
    return nullptr;
}

namespace
{
// Replaces an open parameter type by the class the instance was closed over. Types that are not
// open, or whose index has no argument, stay as they are.
void Substitute(ScriptType& type, const ScriptMethod* instance)
{
    const auto& arguments = instance->genericArguments;
    if (type.code != kScriptTypeMVar || type.genericIndex >= arguments.size())
        return;
    ScriptClass* closed = arguments[type.genericIndex];
    if (type.openDefinition != nullptr)
    {
        // Two slots are enough because ScriptMakeGenericParameterInstanceType records at most two
        // arguments.
        ScriptClass* taken[2] = {};
        for (int i = 0; i < type.openArgumentCount; ++i)
        {
            if (type.openArguments[i] >= arguments.size())
                return;
            taken[i] = arguments[type.openArguments[i]];
        }
        closed = ScriptClassMakeGenericInstance(type.openDefinition, taken, type.openArgumentCount);
    }
    else if (type.openRank != 0)
        closed = ScriptClassGetArrayClass(closed, type.openRank);
    // An argument the type cannot be built over leaves the type open.
    if (closed == nullptr)
        return;
    // The assignment replaces the whole type, so the by-reference mark is carried over: "!!0&"
    // closed over Int32 becomes "System.Int32&".
    const bool byRef = type.byRef;
    type = closed->byValType;
    type.byRef = byRef;
}
} // namespace

// Closes a generic method definition over its arguments and returns the same method for the same
// arguments. The count must equal the definition's, lie between 1 and 4, and include no null.
ScriptMethod* ScriptMethodMakeGeneric(const ScriptMethod* definition, ScriptClass* const* arguments, int count)
{
    constexpr int kMaxArguments = 4;
    if (definition == nullptr || !definition->genericDefinition || count != definition->genericParameterCount || count < 1 ||
        count > kMaxArguments || arguments == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (arguments[i] == nullptr)
            return nullptr;
    struct Instance
    {
        const ScriptMethod* definition;
        ScriptClass* arguments[kMaxArguments];
        ScriptMethod* method;
    };
    // Empty slots are null, which lets the search below compare all four.
    Instance wanted{definition, {}, nullptr};
    for (int i = 0; i < count; ++i)
        wanted.arguments[i] = arguments[i];
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    static RtVector<Instance>* instances = ScriptRuntimeNew<RtVector<Instance>>();
    for (const Instance& instance : *instances)
        if (instance.definition == definition && std::equal(instance.arguments, instance.arguments + kMaxArguments, wanted.arguments))
            return instance.method;
    for (int i = 0; i < count; ++i)
        FinishClass(arguments[i], nullptr);
    // Finishing the owner resolves the definition's parameter and return types, which are copied
    // below.
    FinishClass(definition->klass, nullptr);
    // Not listed among the class's methods: lookups by name see the definition.
    ScriptMethod* m = ScriptRuntimeNew<ScriptMethod>();
    m->name = definition->name;
    m->flags = definition->flags;
    m->klass = definition->klass;
    m->thunk = definition->thunk;
    m->genericMethodDefinition = definition;
    // Must precede the calls to Substitute, which read the arguments from the instance.
    m->genericArguments.assign(arguments, arguments + count);
    m->parameters = definition->parameters;
    m->returnType = definition->returnType;
    m->attributes = definition->attributes;
    m->records = definition->records;
    for (ScriptType& p : m->parameters)
        Substitute(p, m);
    Substitute(m->returnType, m);
    // Runs last, on a signature that is already substituted, so the callback can adjust what
    // Substitute produced or left open.
    if (definition->closeSignature != nullptr)
        definition->closeSignature(m);
    wanted.method = m;
    instances->push_back(wanted);
    return m;
}

bool ScriptMethodHasAttribute(const ScriptMethod* method, const ScriptClass* attribute)
{
    if (method == nullptr)
        return false;
    for (const ScriptClass* a : method->attributes)
        if (ScriptClassIsSubclassOf(a, attribute))
            return true;
    return false;
}

// Picks the implementation to run for `object`, walking up from its actual class. Null objects,
// static methods and methods that are neither virtual nor from an interface come back unchanged,
// and so does a method for which nothing better is found.
ScriptMethod* ScriptObjectGetVirtualMethod(const ScriptObject* object, ScriptMethod* method)
{
    if (object == nullptr || method == nullptr || (method->flags & kScriptMethodStatic))
        return method;
    bool viaInterface = ScriptClassIsInterface(method->klass);
    if (!viaInterface && !(method->flags & kScriptMethodVirtual))
        return method;
    for (const ScriptClass* c = object->klass; c; c = c->parent)
    {
        // Reaching the declaring class means that no class below it overrides the method.
        if (!viaInterface && c == method->klass)
            return method;
        // For an interface method any instance method with the same name and parameters will do,
        // virtual or not; otherwise the candidate must be virtual itself. Methods without a thunk
        // are passed over.
        for (ScriptMethod* m : c->methods)
            if (m->name == method->name && !(m->flags & kScriptMethodStatic) && m->thunk && SameSignature(m, method) &&
                (viaInterface || (m->flags & kScriptMethodVirtual)))
                return m;
    }
    return method;
}

// ---- Layout check

namespace
{
// Where the parent's fields end: a derived class may use the parent's tail padding.
int32_t DataEnd(const ScriptClass* klass)
{
    // Say the header takes 16 bytes and the parent has one 4-byte field at 16 but an instance size
    // of 24: the result is 20, so a derived field at 20 is accepted.
    if (klass == nullptr)
        return int32_t(kObjectHeaderSize);
    int32_t end = klass->parent ? DataEnd(klass->parent) : int32_t(kObjectHeaderSize);
    // A value type's fields start right after the header, whatever its parent holds.
    if (klass->valueType)
        end = int32_t(kObjectHeaderSize);
    for (const ScriptField* f : klass->fields)
        if (!(f->flags & kScriptFieldStatic) && f->offset + f->size > end)
            end = f->offset + f->size;
    return end;
}
} // namespace

// Compares the registered fields with the sizes and offsets given at registration and stops at the
// first mismatch, which replaces the text in `error`. It can only judge what is there by looking
// for overlaps and for gaps that padding cannot explain.
bool ScriptClassCheckLayout(const ScriptClass* klass, RtString* error)
{
    auto fail = [&](const RtString& why)
    {
        if (error)
            *error = "class " + klass->fullName + ": " + why;
        return false;
    };
    // Interfaces and generic definitions have no instances of their own.
    if (ScriptClassIsInterface(klass) || klass->genericDefinition)
        return true;
    int32_t begin = klass->valueType ? int32_t(kObjectHeaderSize) : DataEnd(klass->parent);
    if (!klass->valueType && klass->parent && klass->parent->instanceSize > klass->instanceSize)
        return fail("smaller than its parent " + klass->parent->fullName);
    // Order first, so that a swapped pair is reported as such.
    const ScriptField* previous = nullptr;
    for (const ScriptField* f : klass->fields)
    {
        if (f->flags & kScriptFieldStatic)
            continue;
        // Equal offsets fail as well, since two instance fields cannot share a place.
        if (previous && f->offset <= previous->offset)
            return fail("field " + f->name + " is registered after " + previous->name +
                " but lies before it: the registration order differs from the declaration order");
        previous = f;
    }
    int32_t end = begin;
    previous = nullptr;
    // With `end` at 17, a field of alignment 4 at offset 20 leaves a gap of 3 and passes; at
    // offset 24 the gap is 7, more than padding can account for, and the check fails.
    for (const ScriptField* f : klass->fields)
    {
        if (f->flags & kScriptFieldStatic)
            continue;
        if (f->offset < begin)
            return fail("field " + f->name + " lies inside the parent's part");
        if (f->offset < end)
            return fail("field " + f->name + " is registered after " + (previous ? previous->name : RtString("the header")) +
                " but lies before its end: the registration order differs from the declaration order");
        // Padding before a member is always smaller than the member's
        // alignment; a larger gap holds a member that was left out.
        if (f->offset - end >= f->align)
            return fail("an unregistered member lies before " + f->name);
        if (f->offset + f->size > klass->instanceSize)
            return fail("field " + f->name + " lies outside the instance");
        end = f->offset + f->size;
        previous = f;
    }
    // The same reasoning at the end: padding there is smaller than the alignment of the class.
    // Arrays, whose rank is not 0, are exempt because their native members are not registered as
    // fields.
    if (klass->instanceSize - end >= klass->valueAlign && klass->rank == 0)
        return fail("the members after " + (previous ? previous->name : RtString("the header")) + " are not registered");
    return true;
}

// ---- Attribute records

ScriptAttributeRecord* ScriptAttributeRecordNew(ScriptClass* attributeClass,
    void (*build)(ScriptObject* attribute, const ScriptAttributeRecord& record))
{
    // Only describes the attribute; the object itself is made by AttributeObjectOf when somebody
    // first asks for it.
    ScriptAttributeRecord* record = ScriptRuntimeNew<ScriptAttributeRecord>();
    record->attributeClass = attributeClass;
    record->build = build;
    return record;
}

namespace
{
// Makes the attribute object on first use and returns the same one afterwards. The handle is
// stored only after `build` has returned, so a thread that reads it without the lock does not get
// a half-built attribute.
ScriptObject* AttributeObjectOf(ScriptAttributeRecord& record)
{
    uint32_t h = record.handle.load(std::memory_order_acquire);
    if (h == 0)
    {
        std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
        h = record.handle.load(std::memory_order_relaxed);
        if (h == 0)
        {
            ScriptObject* attribute = ScriptObjectNew(record.attributeClass);
            // The handle stays 0, so a later request tries again.
            if (attribute == nullptr)
                return nullptr;
            if (record.build != nullptr)
                record.build(attribute, record);
            h = ScriptGCHandleNew(attribute, false);
            record.handle.store(h, std::memory_order_release);
        }
    }
    return ScriptGCHandleGetTarget(h);
}

// Collects the attributes that match the filter and target. `parameter` is -1 for the member
// itself, otherwise the index of a method parameter. Records without an attribute class are left
// out.
ScriptArray* AttributeObjects(const RtVector<ScriptAttributeRecord*>& records, ScriptClass* filter, int parameter)
{
    auto admitted = [&](const ScriptAttributeRecord* r)
    {
        return r->attributeClass != nullptr && r->parameter == parameter &&
               (filter == nullptr || ScriptClassIsSubclassOf(r->attributeClass, filter));
    };
    // Counted first because the array's length is fixed when it is made; both loops use the same
    // test, so `index` stays within it.
    intptr_t count = 0;
    for (const ScriptAttributeRecord* r : records)
        count += admitted(r) ? 1 : 0;
    // With a filter the array has that element class, so callers get a typed array; without one it
    // holds plain objects.
    ScriptArray* result = ScriptArrayNew(filter != nullptr ? filter : ScriptGetCorlib().objectClass, count);
    if (result == nullptr)
        return nullptr;
    uintptr_t index = 0;
    for (ScriptAttributeRecord* r : records)
        if (admitted(r))
            ScriptArraySetReference(result, index++, AttributeObjectOf(*r));
    return result;
}
} // namespace

// Covers the class's own records only, not those of its parents. A null class gives an empty array
// instead of null.
ScriptArray* ScriptClassGetCustomAttributes(const ScriptClass* klass, ScriptClass* filter)
{
    static const RtVector<ScriptAttributeRecord*> none;
    return AttributeObjects(klass != nullptr ? klass->records : none, filter, -1);
}

ScriptArray* ScriptFieldGetCustomAttributes(const ScriptField* field, ScriptClass* filter)
{
    static const RtVector<ScriptAttributeRecord*> none;
    return AttributeObjects(field != nullptr ? field->records : none, filter, -1);
}

ScriptArray* ScriptMethodGetCustomAttributes(const ScriptMethod* method, ScriptClass* filter, int parameter)
{
    static const RtVector<ScriptAttributeRecord*> none;
    // Any negative index asks for the attributes of the method itself; 0 is its first parameter.
    return AttributeObjects(method != nullptr ? method->records : none, filter, parameter < 0 ? -1 : parameter);
}

// Attaches a record to the image as a whole; records of classes, fields and methods live in those
// objects. A null image or record is ignored.
void ScriptImageAddRecord(ScriptImage* image, ScriptAttributeRecord* record)
{
    if (image == nullptr || record == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    image->records.push_back(record);
}

int ScriptImageGetRecordCount(const ScriptImage* image) { return image != nullptr ? int(image->records.size()) : 0; }

// An index out of range gives null.
const ScriptAttributeRecord* ScriptImageGetRecord(const ScriptImage* image, int index)
{
    return image != nullptr && index >= 0 && size_t(index) < image->records.size() ? image->records[size_t(index)] : nullptr;
}

ScriptArray* ScriptImageGetCustomAttributes(const ScriptImage* image, ScriptClass* filter)
{
    static const RtVector<ScriptAttributeRecord*> none;
    return AttributeObjects(image != nullptr ? image->records : none, filter, -1);
}
