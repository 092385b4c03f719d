#include "Libraries/Vaultkeep/Vx2Type.h"
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include "Runtime/Core/LogAssert.h"

int32_t Vx2Type::GetHash(std::string_view typeName)
{
    // Type names are ASCII, so each byte is one UTF-16 unit.
    size_t n = typeName.size();
    if (n == 0)
        return 0;
    const auto c = [&](size_t i) { return uint32_t(uint8_t(typeName[i])); };
    uint32_t h = uint32_t(n);
    size_t i = 0;
    for (; i + 1 < n; i += 2)
    {
        h += c(i);
        uint32_t t = (c(i + 1) << 11) ^ h;
        h = (h << 16) ^ t;
        h += h >> 11;
    }
    if (n % 2 == 1)
    {
        h += c(n - 1);
        h ^= h << 11;
        h += h >> 17;
    }
    h ^= h << 3;
    h += h >> 5;
    h ^= h << 4;
    h += h >> 17;
    h ^= h << 25;
    h += h >> 6;
    return int32_t(h);
}

namespace
{
template<class T>
bool WriteValue(const Vx2Value& value, Vx2Writer& writer)
{
    const T* v = std::get_if<T>(&value);
    if (!v)
        return false;
    Vx2Serializer<T>::Write(writer, *v);
    return true;
}

template<class T>
bool ReadValue(Vx2Reader& reader, Vx2Value& out)
{
    T v{};
    if (!Vx2Serializer<T>::Read(reader, v))
        return false;
    out = v;
    return true;
}

template<class T>
Vx2Type Row(uint8_t key)
{
    return {Vx2Serializer<T>::kTypeName, key, Vx2Type::GetHash(Vx2Serializer<T>::kTypeName), Vx2Serializer<T>::kMinSize, &WriteValue<T>, &ReadValue<T>};
}

std::vector<Vx2Type> BuildRegistry()
{
    // The order decides which serializer a shared key or hash finds first.
    return {
        Row<Vector2f>(10),
        Row<Vector3f>(11),
        Row<Vector4f>(12),
        Vx2Type::Record("TevloEngine.Texture2D", 17),
        Row<Quaternionf>(14),
        Vx2Type::Record("TevloEngine.Mesh", 15),
        Row<ColorRGBAf>(13),
        Row<ColorRGBA32>(26),
        Vx2Type::Record("TevloEngine.Material", 27),
        Row<Rectf>(29),
        Row<AABB>(30),
        Vx2Type::Record("TevloEngine.Transform", 16),
        Vx2Type::Record("TevloEngine.BoxCollider", 22),
        Vx2Type::Record("TevloEngine.CapsuleCollider", 23),
        Vx2Type::Record("TevloEngine.SphereCollider", 21),
        Vx2Type::Record("TevloEngine.MeshCollider", 24),
        Row<bool>(9),
        Row<uint8_t>(0),
        Row<char16_t>(19),
        Row<Vx2Decimal>(34),
        Row<double>(8),
        Row<float>(6),
        Row<int32_t>(2),
        Row<int64_t>(7),
        Row<int16_t>(4),
        Row<std::string>(1),
        Row<uint32_t>(3),
        Row<uint64_t>(20),
        Row<uint16_t>(5),
        Row<Vx2Enum>(32),
        Row<Matrix4x4f>(32),
        Row<Vx2BoneWeight>(33),
        Vx2Type::Record("TevloEngine.SkinnedMeshRenderer", 34),
        Row<int8_t>(32),
        Vx2Type::Record("TevloEngine.Sprite", 31),
        Vx2Type::Record("item", 255),
    };
}

// Every serializer ever registered stays here, so that what a lookup
// returned outlives a later registration; the registry points into it.
struct Registry
{
    std::mutex mutex;
    std::deque<Vx2Type> kept;
    bool filled = false;
    std::vector<const Vx2Type*> types;
    // The serializer the last successful lookup returned: runs of one type
    // skip the scan, and of the serializers sharing a key it is the one a
    // key lookup finds first. Forgotten whenever the registry changes, so
    // it never answers with a serializer that was replaced.
    const Vx2Type* cachedType = nullptr;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Under the registry's lock.
void AddLocked(Registry& r, const Vx2Type& type)
{
    r.cachedType = nullptr;
    r.kept.push_back(type);
    const Vx2Type* added = &r.kept.back();
    r.filled = true;
    for (const Vx2Type*& existing : r.types)
        if (std::strcmp(existing->typeName, type.typeName) == 0)
        {
            existing = added;
            return;
        }
    r.types.push_back(added);
}

// The started flag is the script class's static field `initialised` too (a
// byte a script may write): the library reads and writes it atomically.
alignas(std::atomic_ref<bool>::required_alignment) bool g_Initialised = false;
std::atomic<Vx2::StartFunction> g_Start{nullptr};
// Set while this thread starts the library: a lookup made by the start
// itself finds what is registered so far rather than starting again.
thread_local bool t_Starting = false;

// Fills the registry when it is empty; false when it stays empty.
bool EnsureFilled()
{
    if (Vx2TypeManager::IsFilled())
        return true;
    if (t_Starting)
        return false;
    Vx2::Init();
    return Vx2TypeManager::IsFilled();
}

// The cached serializer when it matches, else the first registered match,
// which becomes the cached one. A miss clears the cache when `missClears`
// (lookups by type), else leaves it.
template<class Match>
const Vx2Type* FindFirst(Match match, bool missClears)
{
    if (!EnsureFilled())
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.cachedType != nullptr && match(*r.cachedType))
        return r.cachedType;
    for (const Vx2Type* t : r.types)
        if (match(*t))
            return r.cachedType = t;
    if (missClears)
        r.cachedType = nullptr;
    return nullptr;
}
} // namespace

Vx2Type Vx2Type::Record(const char* typeName, uint8_t key) { return {typeName, key, GetHash(typeName), 1, nullptr, nullptr}; }

std::vector<Vx2Type> Vx2TypeManager::DefaultTypes() { return BuildRegistry(); }

void Vx2TypeManager::Register(const std::vector<Vx2Type>& types)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.types.clear();
    r.cachedType = nullptr;
    r.filled = true;
    for (const Vx2Type& type : types)
        AddLocked(r, type);
}

void Vx2TypeManager::AddVx2Type(const Vx2Type& type)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    AddLocked(r, type);
}

bool Vx2TypeManager::IsFilled()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.filled;
}

void Vx2TypeManager::Clear()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.types.clear();
    r.cachedType = nullptr;
    r.filled = false;
}

std::vector<Vx2Type> Vx2TypeManager::Types()
{
    EnsureFilled();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<Vx2Type> out;
    for (const Vx2Type* t : r.types)
        out.push_back(*t);
    return out;
}

const Vx2Type* Vx2TypeManager::GetVx2Type(std::string_view typeName)
{
    return FindFirst([&](const Vx2Type& t) { return typeName == t.typeName; }, true);
}

const Vx2Type* Vx2TypeManager::GetVx2TypeByKey(uint8_t key)
{
    if (key == 255)
        return nullptr;
    return FindFirst([&](const Vx2Type& t) { return t.key == key; }, false);
}

const Vx2Type* Vx2TypeManager::GetVx2TypeByHash(int32_t hash)
{
    return FindFirst([&](const Vx2Type& t) { return t.hash == hash; }, false);
}

namespace Vx2
{
void Init()
{
    std::atomic_ref<bool>(g_Initialised).store(true);
    const bool wasStarting = t_Starting;
    t_Starting = true;
    StartFunction start = g_Start.load();
    const bool made = start != nullptr && start();
    t_Starting = wasStarting;
    // Without a registration object (no host, or none in its data) the
    // library still knows every type it stores.
    if (made && !Vx2TypeManager::IsFilled())
        WarningString("Vaultkeep 2: the registration object registered no types; the types are registered from code.");
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.filled)
        return;
    for (const Vx2Type& type : Vx2TypeManager::DefaultTypes())
        AddLocked(r, type);
}

bool IsInitialised() { return std::atomic_ref<bool>(g_Initialised).load(); }

bool* InitialisedField() { return &g_Initialised; }

void SetStart(StartFunction start) { g_Start.store(start); }
} // namespace Vx2
