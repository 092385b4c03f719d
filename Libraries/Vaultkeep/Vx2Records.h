#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Collections.h"

// The stored forms of engine assets and component states: plain values that
// the save files hold and the engine side (Engine/Vx2EngineRecords.h) takes
// from and gives back to live objects. A record with a property count keeps
// the count it was read with, so a fill sets only what was stored.

struct Vx2TextureRecord
{
    // Properties present: 0 the image, 1 filter mode, 2 anisotropic level,
    // 3 wrap mode, 4 mip-map bias. The writer writes 6 (five properties).
    uint8_t count = 6;
    std::vector<uint8_t> png;
    int32_t filterMode = 0;
    int32_t anisoLevel = 0;
    int32_t wrapMode = 0;
    float mipMapBias = 0;

    bool Has(int index) const { return index < count; }
};

// What the mesh record's flags select is the writer's settings on write and
// the record's stored flags on read.
struct Vx2MeshRecord
{
    std::vector<Vector3f> vertices;
    std::vector<int32_t> triangles;
    bool hasSubmeshes = false;
    std::vector<std::vector<int32_t>> submeshes;
    bool hasSkinning = false;
    std::vector<Matrix4x4f> bindposes;
    std::vector<Vx2BoneWeight> boneWeights;
    bool hasNormals = false;
    std::vector<Vector3f> normals;
    bool hasUV = false;
    std::vector<Vector2f> uv;
    bool hasUV2 = false;
    std::vector<Vector2f> uv2;
    bool hasTangents = false;
    std::vector<Vector4f> tangents;
    bool hasColors = false;
    std::vector<ColorRGBA32> colors;

};

struct Vx2MaterialTexture
{
    std::string name;
    Vx2TextureRecord texture;
    Vector2f offset;
    Vector2f scale;
};

struct Vx2MaterialRecord
{
    std::string shaderName;
    // Properties present: 0 the colour, 1 the textures.
    uint8_t count = 2;
    bool hasColor = false;
    ColorRGBAf color;
    std::vector<Vx2MaterialTexture> textures;

    bool Has(int index) const { return index < count; }
};

struct Vx2TransformRecord
{
    // 0 world position, 1 world rotation, 2 local scale, 3 the tag.
    uint8_t count = 4;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    std::string tag;

    bool Has(int index) const { return index < count; }
};

struct Vx2BoxColliderRecord
{
    uint8_t count = 3;
    Vector3f center;
    Vector3f size;
    bool isTrigger = false;

    bool Has(int index) const { return index < count; }
};

struct Vx2CapsuleColliderRecord
{
    uint8_t count = 5;
    Vector3f center;
    float radius = 0;
    float height = 0;
    int32_t direction = 0;
    bool isTrigger = false;

    bool Has(int index) const { return index < count; }
};

struct Vx2SphereColliderRecord
{
    uint8_t count = 3;
    Vector3f center;
    float radius = 0;
    bool isTrigger = false;

    bool Has(int index) const { return index < count; }
};

struct Vx2MeshColliderRecord
{
    uint8_t count = 4;
    Vx2MeshRecord mesh;
    bool convex = false;
    bool isTrigger = false;

    bool Has(int index) const { return index < count; }
};

struct Vx2SkinnedMeshRendererRecord
{
    std::vector<Vx2TransformRecord> bones;
    AABB localBounds;
    int32_t quality = 0;
    Vx2MeshRecord mesh;
    std::vector<float> blendShapeWeights;

};

struct Vx2SpriteRecord
{
    Vx2TextureRecord texture;
    Rectf rect;
    Vector2f pivot;
    float pixelsPerUnit = 100;
    std::string name;

};

namespace Vx2Records
{
void Write(Vx2Writer& w, const Vx2TextureRecord& v);
bool Read(Vx2Reader& r, Vx2TextureRecord& v);
// Writes the flags of the writer's settings and the arrays they select
// (what `v` holds of the others is left out).
void Write(Vx2Writer& w, const Vx2MeshRecord& v);
bool Read(Vx2Reader& r, Vx2MeshRecord& v);
void Write(Vx2Writer& w, const Vx2MaterialRecord& v);
bool Read(Vx2Reader& r, Vx2MaterialRecord& v);
void Write(Vx2Writer& w, const Vx2TransformRecord& v);
bool Read(Vx2Reader& r, Vx2TransformRecord& v);
void Write(Vx2Writer& w, const Vx2BoxColliderRecord& v);
bool Read(Vx2Reader& r, Vx2BoxColliderRecord& v);
void Write(Vx2Writer& w, const Vx2CapsuleColliderRecord& v);
bool Read(Vx2Reader& r, Vx2CapsuleColliderRecord& v);
void Write(Vx2Writer& w, const Vx2SphereColliderRecord& v);
bool Read(Vx2Reader& r, Vx2SphereColliderRecord& v);
// The collider's mesh goes without tangents.
void Write(Vx2Writer& w, const Vx2MeshColliderRecord& v);
bool Read(Vx2Reader& r, Vx2MeshColliderRecord& v);
void Write(Vx2Writer& w, const Vx2SkinnedMeshRendererRecord& v);
bool Read(Vx2Reader& r, Vx2SkinnedMeshRendererRecord& v);
void Write(Vx2Writer& w, const Vx2SpriteRecord& v);
bool Read(Vx2Reader& r, Vx2SpriteRecord& v);
} // namespace Vx2Records

#define VX2_RECORD_SERIALIZER(T, NAME, MIN)                                                                              \
    template<>                                                                                                            \
    struct Vx2Serializer<T>                                                                                               \
    {                                                                                                                     \
        static constexpr const char* kTypeName = NAME;                                                                    \
        static constexpr uint32_t kMinSize = MIN;                                                                         \
        static void Write(Vx2Writer& w, const T& v) { Vx2Records::Write(w, v); }                                          \
        static bool Read(Vx2Reader& r, T& v) { return Vx2Records::Read(r, v); }                                           \
    };

// The fewest bytes: a count byte alone (or the mesh's flag count and two
// empty arrays, the material's empty shader name and count).
VX2_RECORD_SERIALIZER(Vx2TextureRecord, "TevloEngine.Texture2D", 1)
VX2_RECORD_SERIALIZER(Vx2MeshRecord, "TevloEngine.Mesh", 9)
VX2_RECORD_SERIALIZER(Vx2MaterialRecord, "TevloEngine.Material", 2)
VX2_RECORD_SERIALIZER(Vx2TransformRecord, "TevloEngine.Transform", 1)
VX2_RECORD_SERIALIZER(Vx2BoxColliderRecord, "TevloEngine.BoxCollider", 1)
VX2_RECORD_SERIALIZER(Vx2CapsuleColliderRecord, "TevloEngine.CapsuleCollider", 1)
VX2_RECORD_SERIALIZER(Vx2SphereColliderRecord, "TevloEngine.SphereCollider", 1)
VX2_RECORD_SERIALIZER(Vx2MeshColliderRecord, "TevloEngine.MeshCollider", 1)
VX2_RECORD_SERIALIZER(Vx2SkinnedMeshRendererRecord, "TevloEngine.SkinnedMeshRenderer", 1)
VX2_RECORD_SERIALIZER(Vx2SpriteRecord, "TevloEngine.Sprite", 30)
#undef VX2_RECORD_SERIALIZER
