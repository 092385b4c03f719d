#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Reader.h"

// A value of any type the library stores by itself.
using Vx2Value = std::variant<std::monostate, bool, uint8_t, int8_t, char16_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
    uint64_t, float, double, Vx2Decimal, std::string, Vector2f, Vector3f, Vector4f, Quaternionf, ColorRGBAf, ColorRGBA32, Rectf, AABB,
    Matrix4x4f, Vx2BoneWeight, Vx2Enum>;

// The serializer of one type: its name (the hash input), one-byte key, hash
// and codec. Records of engine assets and components are registered with
// their keys and hashes; their codecs come with their subsystems.
struct Vx2Type
{
    const char* typeName;
    uint8_t key;
    int32_t hash;
    // The fewest bytes one value takes; bounds counts before allocating.
    uint32_t minSize;
    // False when the value holds another type.
    bool (*write)(const Vx2Value& value, Vx2Writer& writer);
    bool (*read)(Vx2Reader& reader, Vx2Value& out);

    static int32_t GetHash(const std::string& typeName);
};

// The registry, filled from code on first use in its fixed order.
struct Vx2TypeManager
{
    static const Vx2Type* GetVx2Type(const std::string& typeName);
    // The first registered serializer with the key or hash.
    static const Vx2Type* GetVx2TypeByKey(uint8_t key);
    static const Vx2Type* GetVx2TypeByHash(int32_t hash);
    static const std::vector<Vx2Type>& Types();
};

// Compile-time serializers of the value types.
template<class T>
struct Vx2Serializer;

#define VX2_SERIALIZER(T, NAME, MIN)                                                                                      \
    template<>                                                                                                            \
    struct Vx2Serializer<T>                                                                                               \
    {                                                                                                                     \
        static constexpr const char* kTypeName = NAME;                                                                    \
        static constexpr uint32_t kMinSize = MIN;                                                                         \
        static void Write(Vx2Writer& w, const T& v) { w.Write(v); }                                                       \
        static bool Read(Vx2Reader& r, T& v) { return r.Read(v); }                                                        \
    };

VX2_SERIALIZER(Vector2f, "TevloEngine.Vector2", 8)
VX2_SERIALIZER(Vector3f, "TevloEngine.Vector3", 12)
VX2_SERIALIZER(Vector4f, "TevloEngine.Vector4", 16)
VX2_SERIALIZER(Quaternionf, "TevloEngine.Quaternion", 16)
VX2_SERIALIZER(ColorRGBAf, "TevloEngine.Color", 16)
VX2_SERIALIZER(ColorRGBA32, "TevloEngine.Color32", 4)
VX2_SERIALIZER(Rectf, "TevloEngine.Rect", 16)
VX2_SERIALIZER(AABB, "TevloEngine.Bounds", 24)
VX2_SERIALIZER(bool, "System.Boolean", 1)
VX2_SERIALIZER(uint8_t, "System.Byte", 1)
VX2_SERIALIZER(char16_t, "System.Char", 1)
VX2_SERIALIZER(Vx2Decimal, "System.Decimal", 16)
VX2_SERIALIZER(double, "System.Double", 8)
VX2_SERIALIZER(float, "System.Single", 4)
VX2_SERIALIZER(int32_t, "System.Int32", 4)
VX2_SERIALIZER(int64_t, "System.Int64", 8)
VX2_SERIALIZER(int16_t, "System.Int16", 2)
VX2_SERIALIZER(std::string, "System.String", 1)
VX2_SERIALIZER(uint32_t, "System.UInt32", 4)
VX2_SERIALIZER(uint64_t, "System.UInt64", 8)
VX2_SERIALIZER(uint16_t, "System.UInt16", 2)
VX2_SERIALIZER(Vx2Enum, "System.Enum", 4)
VX2_SERIALIZER(Matrix4x4f, "TevloEngine.Matrix4x4", 64)
VX2_SERIALIZER(Vx2BoneWeight, "TevloEngine.BoneWeight", 32)
VX2_SERIALIZER(int8_t, "System.SByte", 1)
#undef VX2_SERIALIZER

// The registered serializer of T.
template<class T>
const Vx2Type* Vx2TypeOf()
{
    static const Vx2Type* type = Vx2TypeManager::GetVx2Type(Vx2Serializer<T>::kTypeName);
    return type;
}
