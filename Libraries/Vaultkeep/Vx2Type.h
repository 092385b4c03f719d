#pragma once
#include <cstdint>
#include <string>
#include <string_view>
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

    static int32_t GetHash(std::string_view typeName);
    // A record without a codec of its own under the type name and key.
    // `typeName` must outlive the registry (a literal).
    static Vx2Type Record(const char* typeName, uint8_t key);
};

// The registry of serializers. It stays empty until the library starts
// (Vx2::Init, called by the first lookup): the host's start makes the
// registration object, whose waking registers the serializers through
// Register; a library with no host start, or whose start made nothing,
// registers the same list from code. Lookups and registrations may come from
// any thread; a serializer a lookup returned stays valid for the life of the
// process, also after a later registration replaced the registry.
struct Vx2TypeManager
{
    // Every lookup tries the serializer the last successful one returned
    // before the registry: a key or hash lookup therefore answers with it
    // when it shares the key or hash with an earlier one (key 32 after a
    // lookup of System.SByte finds System.SByte, not System.Enum).
    static const Vx2Type* GetVx2Type(std::string_view typeName);
    // The first registered serializer with the key or hash (after the one
    // remembered above).
    static const Vx2Type* GetVx2TypeByKey(uint8_t key);
    static const Vx2Type* GetVx2TypeByHash(int32_t hash);

    // A new registry of `types` in their order, replacing the one before; a
    // later row of a type name already listed takes that row's place.
    static void Register(const std::vector<Vx2Type>& types);
    // Registers one serializer under its type name: in the place of an
    // earlier one of that name, else after the others.
    static void AddVx2Type(const Vx2Type& type);
    // The serializers in registration order, as the host's registration
    // object and the library's start from code register them: the value
    // types, the engine's assets and components and the basic types, then
    // the records "TevloEngine.Sprite" (key 31) and "item" (no key).
    static std::vector<Vx2Type> DefaultTypes();

    static bool IsFilled();
    // Forgets the registry, as before the library started: the next lookup
    // starts the library again.
    static void Clear();
    // The registry in registration order (the library started first).
    static std::vector<Vx2Type> Types();
};

// The resource path of the host's registration prefab, which the host's
// start copies (see Vx2::SetStart).
constexpr const char* kVx2RegistrationResource = "Vx2/Vx2Init";

namespace Vx2
{
// Starts the library: marks it started, runs the host's start and, when the
// registry is still empty after it, registers DefaultTypes from code. Every
// call starts it again (a settings object's start calls it only once).
void Init();
// Whether the library has been started in this process.
bool IsInitialised();
// The flag's storage, for the script class's static field: whoever reads or
// writes it beside the library does so on the main thread.
bool* InitialisedField();
// The host's start: makes the registration object and answers whether it
// did (the host logs why not). Runs on the thread of the lookup that starts
// the library; null for none.
using StartFunction = bool (*)();
void SetStart(StartFunction start);
} // namespace Vx2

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
// (Looked up on each call: the registry is filled when the library starts
// and may be registered again.)
template<class T>
const Vx2Type* Vx2TypeOf()
{
    return Vx2TypeManager::GetVx2Type(Vx2Serializer<T>::kTypeName);
}
