#include "Libraries/Vaultkeep/Vx2Type.h"

int32_t Vx2Type::GetHash(const std::string& typeName)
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

Vx2Type RecordRow(const char* name, uint8_t key)
{
    return {name, key, Vx2Type::GetHash(name), 1, nullptr, nullptr};
}

std::vector<Vx2Type> BuildRegistry()
{
    // The order decides which serializer a shared key or hash finds first.
    return {
        Row<Vector2f>(10),
        Row<Vector3f>(11),
        Row<Vector4f>(12),
        RecordRow("TevloEngine.Texture2D", 17),
        Row<Quaternionf>(14),
        RecordRow("TevloEngine.Mesh", 15),
        Row<ColorRGBAf>(13),
        Row<ColorRGBA32>(26),
        RecordRow("TevloEngine.Material", 27),
        Row<Rectf>(29),
        Row<AABB>(30),
        RecordRow("TevloEngine.Transform", 16),
        RecordRow("TevloEngine.BoxCollider", 22),
        RecordRow("TevloEngine.CapsuleCollider", 23),
        RecordRow("TevloEngine.SphereCollider", 21),
        RecordRow("TevloEngine.MeshCollider", 24),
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
        RecordRow("TevloEngine.SkinnedMeshRenderer", 34),
        Row<int8_t>(32),
        RecordRow("TevloEngine.Sprite", 31),
        RecordRow("item", 255),
    };
}
}

const std::vector<Vx2Type>& Vx2TypeManager::Types()
{
    static const std::vector<Vx2Type> types = BuildRegistry();
    return types;
}

const Vx2Type* Vx2TypeManager::GetVx2Type(const std::string& typeName)
{
    // A later registration of the same type replaces the earlier one.
    const Vx2Type* found = nullptr;
    for (const Vx2Type& t : Types())
        if (typeName == t.typeName)
            found = &t;
    return found;
}

const Vx2Type* Vx2TypeManager::GetVx2TypeByKey(uint8_t key)
{
    if (key == 255)
        return nullptr;
    for (const Vx2Type& t : Types())
        if (t.key == key)
            return &t;
    return nullptr;
}

const Vx2Type* Vx2TypeManager::GetVx2TypeByHash(int32_t hash)
{
    for (const Vx2Type& t : Types())
        if (t.hash == hash)
            return &t;
    return nullptr;
}
