/*
 * Builds a small set of script classes in the script runtime and moves their fields to and from
 * byte buffers. Initialize has to come first: it runs Register once, which adds the classes to an
 * image and installs the class table and reference lookup for the serializer. After that a caller
 * makes objects with NewObject, gives some of them instance IDs, and passes them to the write and
 * read functions, which share TransferScriptFields. References met during a transfer come back
 * through LookUpInstance, which reads the ID map under its own mutex. Wrapper objects own native
 * engine values, and a second mutex guards the set that tracks those values.
 */
#include "Runtime/Mono/FieldSerialization/Tests/ScriptFieldTestHost.h"
#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <mutex>
#include <new>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace ScriptFieldTestHost
{
namespace
{
// Guards g_Instances and the handles in it. The style counter and the last lookup flags are
// outside it.
std::mutex g_InstanceMutex;
// The engine values of live wrappers. Only the collected heap points at them
// otherwise, which leak checkers do not scan.
// The set lives in plain malloc memory, which leak checkers scan.
template<class T>
struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    // std::set rebinds the allocator to its node type, so it must be constructible from a
    // MallocAllocator of another type. There is no state to carry over.
    template<class U>
    MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(std::malloc(n * sizeof(T))); }
    void deallocate(T* p, size_t) { std::free(p); }
    // Any instance can free what another allocated, because both go through malloc and free.
    template<class U>
    bool operator==(const MallocAllocator<U>&) const { return true; }
};
using LiveValueSet = std::set<void*, std::less<void*>, MallocAllocator<void*>>;
// Guards the set behind LiveValues, not the engine values it points at. Callers of LiveValues take
// it before touching the set.
std::mutex g_ValueMutex;
// Never destroyed: wrappers outlive static destruction, and so must the set.
alignas(LiveValueSet) unsigned char g_LiveValueStorage[sizeof(LiveValueSet)];
// The first call constructs the set in the static buffer. The function-local static is only a
// pointer, so no destructor for the set is registered at exit, and a late Finalize can still erase
// from it.
LiveValueSet& LiveValues()
{
    static LiveValueSet* set = new (g_LiveValueStorage) LiveValueSet();
    return *set;
}
// The map owns its handles: one is freed when its ID is registered again or when ClearInstances
// runs.
std::map<int32_t, ScriptingGCHandle> g_Instances;
// Not reset by ClearInstances, so a test should compare the count before and after a transfer.
int g_StyleRefreshCount = 0;

// Atomic because it is written and read without g_InstanceMutex. It starts at 0, which a lookup
// with flags 0 also leaves, so 0 does not prove that no lookup took place.
std::atomic<uint32_t> g_LastLookupFlags{0};

// The requested class is ignored: the object registered under the ID is returned whatever its
// type, and an unknown ID gives null.
ScriptingObjectPtr LookUpInstance(int32_t instanceID, ScriptingClassPtr, uint32_t flags)
{
    // Stored before the search, so a lookup that finds nothing still updates the flags.
    g_LastLookupFlags = flags;
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    auto it = g_Instances.find(instanceID);
    // The target is read while the lock is held; otherwise ClearInstances could free the handle
    // between the find and this call.
    return it == g_Instances.end() ? nullptr : ScriptingGCHandleGetTarget(it->second);
}

struct AttributeA : ScriptObject {};
struct AttributeB : ScriptObject {};
struct Receiver : ScriptObject {};
struct Scriptable : EngineObject {};

// Base is worked out from the type of m_Ptr: for CurveWrapper that is AnimationCurve*, so Base
// becomes Wrapper<AnimationCurve>, where Construct and Finalize are defined.
template<class W>
ScriptClass* RegisterWrapper(ScriptImage* image, const char* name)
{
    using Base = Wrapper<std::remove_pointer_t<decltype(W::m_Ptr)>>;
    return ScriptClassBuilder<W>(image, "TevloEngine", name, nullptr, kScriptClassPublic | kScriptClassSealed)
        .Field("m_Ptr", &W::m_Ptr, kScriptFieldPrivate)
        .template Method<&Base::Construct>(".ctor")
        .template Method<&Base::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual);
}

// Order matters here: a parent class is registered before its children because they take its
// pointer, the image is finished after the last class, and the serializer gets the table only
// then.
Classes Register()
{
    // A process that has already started the runtime keeps it.
    if (!ScriptRuntimeIsInitialized())
        InitializeScriptingRuntime();
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptImage* image = ScriptImageCreate("ScriptFieldTestHost.dll");
    Classes c{};
    c.image = image;
    ScriptSerializationClasses table{};

    ScriptClass* engineObject = ScriptClassBuilder<EngineObject>(image, "TevloEngine", "Object", nullptr);
    c.behaviour = ScriptClassBuilder<Behaviour>(image, "TevloEngine", "MonoBehaviour", engineObject);
    ScriptClass* scriptable = ScriptClassBuilder<Scriptable>(image, "TevloEngine", "ScriptableObject", engineObject);
    table.engineObject = engineObject;
    table.monoBehaviour = c.behaviour;
    table.scriptableObject = scriptable;
    table.systemObject = corlib.objectClass;
    table.multicastDelegate = corlib.multicastDelegateClass;
    // Unlike Point further down, these value structs are registered without fields; the serializer
    // is handed their class pointers through the table.
    table.vector2 = ScriptClassBuilder<Vector2>(image, "TevloEngine", "Vector2", nullptr);
    table.vector3 = ScriptClassBuilder<Vector3>(image, "TevloEngine", "Vector3", nullptr);
    table.vector4 = ScriptClassBuilder<Vector4>(image, "TevloEngine", "Vector4", nullptr);
    table.rect = ScriptClassBuilder<Rect>(image, "TevloEngine", "Rect", nullptr);
    table.quaternion = ScriptClassBuilder<Quaternion>(image, "TevloEngine", "Quaternion", nullptr);
    table.matrix4x4 = ScriptClassBuilder<Matrix4x4>(image, "TevloEngine", "Matrix4x4", nullptr);
    table.bounds = ScriptClassBuilder<Bounds>(image, "TevloEngine", "Bounds", nullptr);
    table.color = ScriptClassBuilder<Color>(image, "TevloEngine", "Color", nullptr);
    table.color32 = ScriptClassBuilder<Color32>(image, "TevloEngine", "Color32", nullptr);
    table.layerMask = ScriptClassBuilder<LayerMask>(image, "TevloEngine", "LayerMask", nullptr);
    // The same pointer goes into both structures, so objects a test creates from Classes have
    // exactly the class the serializer's table names.
    c.curve = table.animationCurve = RegisterWrapper<CurveWrapper>(image, "AnimationCurve");
    c.gradient = table.gradient = RegisterWrapper<GradientWrapper>(image, "Gradient");
    c.rectOffset = table.rectOffset = RegisterWrapper<RectOffsetWrapper>(image, "RectOffset");
    // Registered by hand rather than through RegisterWrapper because it has an additional method,
    // the callback that counts style refreshes.
    c.style = table.guiStyle = ScriptClassBuilder<StyleWrapper>(image, "TevloEngine", "GUIStyle", nullptr)
                                   .Field("m_Ptr", &StyleWrapper::m_Ptr, kScriptFieldPrivate)
                                   .Method<&Wrapper<GUIStyle>::Construct>(".ctor")
                                   .Method<&Wrapper<GUIStyle>::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual)
                                   .Method<&StyleWrapper::InternalOnAfterDeserialize>("InternalOnAfterDeserialize",
                                       kScriptMethodPrivate);
    table.serializeField = ScriptClassBuilder<AttributeA>(image, "TevloEngine", "SerializeField", corlib.attributeClass);
    table.serializePrivateVariables =
        ScriptClassBuilder<AttributeB>(image, "TevloEngine", "SerializePrivateVariables", corlib.attributeClass);
    // None of the classes registered here implements this interface; the table only needs its
    // class pointer.
    table.iSerializationCallbackReceiver =
        ScriptClassBuilder<Receiver>(image, "TevloEngine", "ISerializationCallbackReceiver", nullptr,
            kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract)
            .AbstractMethod<void>("OnBeforeSerialize")
            .AbstractMethod<void>("OnAfterDeserialize");

    // Enemy descends from the engine object class, while Item and Point do not and carry the
    // serializable flag instead.
    c.enemy = ScriptClassBuilder<Enemy>(image, "Game", "Enemy", c.behaviour);
    ScriptRegisterEnum<ByteEnum>(image, "Game", "ByteEnum");
    ScriptRegisterEnum<IntEnum>(image, "Game", "IntEnum");
    ScriptRegisterEnum<LongEnum>(image, "Game", "LongEnum");
    c.item = ScriptClassBuilder<Item>(image, "Game", "Item", corlib.objectClass, kScriptClassPublic | kScriptClassSerializable)
                 .Field("id", &Item::id)
                 .Field("name", &Item::name)
                 .Method<&Item::Construct>(".ctor");
    c.point = ScriptClassBuilder<Point>(image, "Game", "Point", nullptr, kScriptClassPublic | kScriptClassSerializable)
                  .Field("x", &Point::x)
                  .Field("y", &Point::y);

    // The list follows the member order of AllKinds. A member added to the struct needs an entry
    // here too, or the registered class will not include it. From longs to chars the fields are
    // lists, not arrays, despite their plain plural names.
    c.allKinds = ScriptClassBuilder<AllKinds>(image, "Game", "AllKinds", c.behaviour)
                     .Field("b", &AllKinds::b)
                     .Field("u8", &AllKinds::u8)
                     .Field("s8", &AllKinds::s8)
                     .Field("i", &AllKinds::i)
                     .Field("f", &AllKinds::f)
                     .Field("d", &AllKinds::d)
                     .Field("s", &AllKinds::s)
                     .Field("be", &AllKinds::be)
                     .Field("ie", &AllKinds::ie)
                     .Field("v2", &AllKinds::v2)
                     .Field("v3", &AllKinds::v3)
                     .Field("v4", &AllKinds::v4)
                     .Field("r", &AllKinds::r)
                     .Field("q", &AllKinds::q)
                     .Field("m", &AllKinds::m)
                     .Field("bo", &AllKinds::bo)
                     .Field("c", &AllKinds::c)
                     .Field("c32", &AllKinds::c32)
                     .Field("lm", &AllKinds::lm)
                     .Field("curve", &AllKinds::curve)
                     .Field("gradient", &AllKinds::gradient)
                     .Field("ro", &AllKinds::ro)
                     .Field("style", &AllKinds::style)
                     .Field("enemy", &AllKinds::enemy)
                     .Field("item", &AllKinds::item)
                     .Field("point", &AllKinds::point)
                     .Field("ints", &AllKinds::ints)
                     .Field("bytes", &AllKinds::bytes)
                     .Field("bools", &AllKinds::bools)
                     .Field("sbytes", &AllKinds::sbytes)
                     .Field("floats", &AllKinds::floats)
                     .Field("doubles", &AllKinds::doubles)
                     .Field("strings", &AllKinds::strings)
                     .Field("byteEnums", &AllKinds::byteEnums)
                     .Field("intEnums", &AllKinds::intEnums)
                     .Field("v2s", &AllKinds::v2s)
                     .Field("v3s", &AllKinds::v3s)
                     .Field("v4s", &AllKinds::v4s)
                     .Field("rects", &AllKinds::rects)
                     .Field("quats", &AllKinds::quats)
                     .Field("mats", &AllKinds::mats)
                     .Field("boundsArray", &AllKinds::boundsArray)
                     .Field("colors", &AllKinds::colors)
                     .Field("color32s", &AllKinds::color32s)
                     .Field("masks", &AllKinds::masks)
                     .Field("curves", &AllKinds::curves)
                     .Field("gradients", &AllKinds::gradients)
                     .Field("ros", &AllKinds::ros)
                     .Field("styles", &AllKinds::styles)
                     .Field("enemies", &AllKinds::enemies)
                     .Field("items", &AllKinds::items)
                     .Field("points", &AllKinds::points)
                     .Field("longs", &AllKinds::longs)
                     .Field("ulongs", &AllKinds::ulongs)
                     .Field("uints", &AllKinds::uints)
                     .Field("shorts", &AllKinds::shorts)
                     .Field("ushorts", &AllKinds::ushorts)
                     .Field("chars", &AllKinds::chars)
                     .Field("intList", &AllKinds::intList)
                     .Field("stringList", &AllKinds::stringList)
                     .Field("enemyList", &AllKinds::enemyList)
                     .Field("itemList", &AllKinds::itemList)
                     .Field("styleList", &AllKinds::styleList)
                     .Field("gradientList", &AllKinds::gradientList)
                     .Field("v3List", &AllKinds::v3List);
    RtString error;
    if (!ScriptImageFinish(image, &error))
        ErrorString(std::string("script field test host: ") + error.c_str());
    SetScriptSerializationClasses(table);
    ScriptSerializationServices services;
    services.instanceIDToScriptingObject = LookUpInstance;
    SetScriptSerializationServices(services);
    return c;
}
} // namespace

template<class T>
void Wrapper<T>::Construct()
{
    m_Ptr = TEVLO_NEW(T, kMemMono)();
    std::lock_guard<std::mutex> lock(g_ValueMutex);
    LiveValues().insert(m_Ptr);
}
// The address leaves the set before the value is deleted. In the other order, a Construct on
// another thread could be given the same address, find it already in the set, and then have its
// live entry erased here. The inner scope also keeps the value's destructor from running under the
// lock.
template<class T>
void Wrapper<T>::Finalize()
{
    {
        std::lock_guard<std::mutex> lock(g_ValueMutex);
        LiveValues().erase(m_Ptr);
    }
    TEVLO_DELETE(m_Ptr, kMemMono);
    // Leaves no dangling address in the wrapper after its value is gone.
    m_Ptr = nullptr;
}
// The member definitions are only in this source file, so each wrapped type needs an explicit
// instantiation for other users of the header to link.
template struct Wrapper<AnimationCurve>;
template struct Wrapper<Gradient>;
template struct Wrapper<RectOffset>;
template struct Wrapper<GUIStyle>;

void StyleWrapper::InternalOnAfterDeserialize() { ++g_StyleRefreshCount; }
// A non-zero id lets a test tell that the constructor ran. The name is not touched.
void Item::Construct() { id = 42; }

const Classes& Initialize()
{
    // Initialization of a local static runs once even with concurrent first callers; later calls
    // return the same Classes.
    static const Classes classes = Register();
    return classes;
}

// Writes the ID into the object as well as the map, so both directions agree. Registering a second
// object under ID 5 makes lookups of 5 return the second one, though the first object still
// carries 5.
void RegisterInstance(int32_t instanceID, ScriptObject* object)
{
    SetInstanceIDOnScriptingObject(object, instanceID);
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    // The old handle has to be freed before the assignment below overwrites the only record of it.
    auto it = g_Instances.find(instanceID);
    if (it != g_Instances.end())
        ScriptingGCHandleFree(it->second);
    g_Instances[instanceID] = ScriptingGCHandleNew(object);
}

void ClearInstances()
{
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    // Clearing the map would only drop the handle values, so each is freed first. The IDs already
    // written into the objects stay there.
    for (auto& entry : g_Instances)
        ScriptingGCHandleFree(entry.second);
    g_Instances.clear();
}

int GetStyleRefreshCount() { return g_StyleRefreshCount; }
uint32_t GetLastLookupFlags() { return g_LastLookupFlags; }

ByteVector WriteFields(ScriptObject* instance, ScriptClass* klass, ScriptSerializationCommandCacheSlot* cache, uint32_t flags)
{
    ByteVector data;
    MemoryCacheWriter storage(data);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(storage);
    TransferScriptFields(transfer, instance, klass, cache);
    // The fields pass through the cached writer, so it must be completed before the vector is
    // returned.
    transfer.GetCachedWriter().CompleteWriting();
    return data;
}

// Pass the class and flags used for writing, so that the fields are read back in the layout they
// were written in. The instance is filled in place.
void ReadFields(const ByteVector& data, ScriptObject* instance, ScriptClass* klass, ScriptSerializationCommandCacheSlot* cache,
    uint32_t flags)
{
    MemoryCacheReader storage(data);
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(storage, 0, data.size());
    TransferScriptFields(transfer, instance, klass, cache);
    transfer.GetCachedReader().EndRead();
}

// True means the read ran past the data, not that it succeeded. Transfer flags are fixed at 0.
bool ReadFieldsFromBytes(const uint8_t* data, size_t size, ScriptObject* instance, ScriptClass* klass,
    ScriptSerializationCommandCacheSlot* cache)
{
    MemoryCacheReader storage(data, size);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(storage, 0, size);
    TransferScriptFields(transfer, instance, klass, cache);
    // Taken before EndRead, while the read is still open.
    bool outOfBounds = transfer.GetCachedReader().IsOutOfBounds();
    transfer.GetCachedReader().EndRead();
    return outOfBounds;
}

// Running the constructor is what gives a wrapper its native value and an Item its id of 42. If
// allocation yields null, the constructor is skipped and null is returned.
ScriptObject* NewObject(ScriptClass* klass)
{
    ScriptObject* object = ScriptingObjectNew(klass);
    if (object)
        ScriptingObjectCallDefaultConstructor(object);
    return object;
}
} // namespace ScriptFieldTestHost
