/*
 * Converts engine objects to plain records for saving, and builds or refills objects from those
 * records. In Vx2Engine, Capture copies an object out, the Make functions create assets, and Fill
 * writes a record onto a live component. The kKinds table ties each supported class to template
 * functions that call these, and the Vx2 entry points find a row by class ID or type name and call
 * through its pointers. Asset rows have no fill functions, so assets can only be made anew. A
 * record is read in full before the object it describes is created or changed.
 */
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/VectorKernels.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace Vx2Engine
{
namespace
{
// Creates an object from code rather than from loaded data. Reset comes before AwakeFromLoad so
// that the object wakes with its default state; the Make functions then put the record's contents
// in.
template<class T>
T* NewObject()
{
    T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return object;
}

// The texture properties a material record keeps, in their stored order.
const char* const kMaterialTextureNames[] = {"_BackTex", "_BumpMap", "_BumpSpecMap", "_Control", "_DecalTex", "_Detail",
    "_DownTex", "_FrontTex", "_GlossMap", "_Illum", "_LeftTex", "_LightMap", "_LightTextureB0", "_MainTex", "_ParallaxMap",
    "_RightTex", "_ShadowOffset", "_Splat0", "_Splat1", "_Splat2", "_Splat3", "_TranslucencyMap", "_UpTex", "_Tex", "_Cube"};

// Channel c is bit c of the mask: channel 3 tests 1u << 3, which is 8.
bool HasChannel(const Mesh& mesh, int channel) { return (mesh.GetAvailableChannels() & (1u << channel)) != 0; }

// Arrays whose length is not the vertex count are left off the new mesh: the
// engine's setters take one element per vertex.
template<class T>
bool PerVertex(const std::vector<T>& values, uint32_t vertexCount)
{
    // For 24 vertices, 24 values pass while 23 or none do not. The empty test matters for a mesh
    // without vertices, where the sizes 0 and 0 would otherwise match.
    return !values.empty() && values.size() == vertexCount;
}
} // namespace

// The image is kept as PNG bytes beside the sampling settings. When encoding fails the result is
// false and out has already been reset, so nothing of its earlier contents survives.
bool Capture(Texture2D& texture, Vx2TextureRecord& out)
{
    out = Vx2TextureRecord();
    EncodedImageBuffer png;
    if (!texture.EncodeToPNG(png))
        return false;
    // The bytes are copied out because the encoded buffer is a local that ends with this call.
    out.png.assign(png.GetData(), png.GetData() + png.GetSize());
    out.filterMode = texture.GetFilterMode();
    out.anisoLevel = texture.GetAnisoLevel();
    out.wrapMode = texture.GetWrapMode();
    out.mipMapBias = texture.GetMipMapBias();
    return true;
}

// Has(n) guards the record's fields by number, here 0 for the image up to 4 for the mip bias. A
// field that is not marked leaves the new texture's own setting in force.
Texture2D* MakeTexture(const Vx2TextureRecord& record)
{
    Texture2D* texture = NewObject<Texture2D>();
    // Starts with a texture of no size; LoadImage then fills it from the PNG. Without image data
    // in the record the texture stays 0 by 0.
    texture->InitTexture(0, 0, kTexFormatRGBA32, 0, 1, 0);
    if (record.Has(0))
    {
        texture->LoadImage(record.png.data(), record.png.size(), false, false);
        texture->Apply(false, false);
    }
    if (record.Has(1))
        texture->SetFilterMode(record.filterMode);
    if (record.Has(2))
        texture->SetAnisoLevel(record.anisoLevel);
    if (record.Has(3))
        texture->SetWrapMode(record.wrapMode);
    if (record.Has(4))
        texture->SetMipMapBias(record.mipMapBias);
    return texture;
}

// Copies the geometry, skinning and optional channels. Triangles are taken twice, as one whole
// list and again per submesh; MakeMesh prefers the second form and falls back on the first.
void Capture(const Mesh& mesh, Vx2MeshRecord& out)
{
    out = Vx2MeshRecord();
    const uint32_t n = mesh.GetVertexCount();
    out.vertices.resize(n);
    if (n > 0)
        mesh.GetVertices(out.vertices.data());
    mesh.GetTriangles(out.triangles);
    out.hasSubmeshes = true;
    out.submeshes.resize(size_t(mesh.GetSubMeshCount()));
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
        mesh.GetTrianglesForSubMesh(out.submeshes[size_t(i)], i);
    // Set even when the mesh has no skin. The flag says that the arrays were captured, not that
    // they hold anything.
    out.hasSkinning = true;
    out.bindposes = mesh.GetBindposes();
    for (const BoneInfluence& b : mesh.GetSkin())
        out.boneWeights.push_back({b.boneIndex[0], b.boneIndex[1], b.boneIndex[2], b.boneIndex[3], b.weight[0], b.weight[1],
            b.weight[2], b.weight[3]});
    // Reads one optional channel. The array is sized before get runs because the getters write
    // through a bare pointer and need room for n elements. An absent channel leaves the array
    // empty.
    const auto channel = [&](int c, auto& values, auto get) {
        if (n > 0 && HasChannel(mesh, c))
        {
            values.resize(n);
            get(values.data());
        }
    };
    // All five are marked whether or not the channel exists. A mesh without tangents thus gives
    // hasTangents true with an empty array, which PerVertex later turns away.
    out.hasNormals = out.hasUV = out.hasUV2 = out.hasTangents = out.hasColors = true;
    channel(kShaderChannelNormal, out.normals, [&](Vector3f* p) { mesh.GetNormals(p); });
    channel(kShaderChannelTexCoord0, out.uv, [&](Vector2f* p) { mesh.GetUv(0, p); });
    channel(kShaderChannelTexCoord1, out.uv2, [&](Vector2f* p) { mesh.GetUv(1, p); });
    channel(kShaderChannelTangent, out.tangents, [&](Vector4f* p) { mesh.GetTangents(p); });
    channel(kShaderChannelColor, out.colors, [&](ColorRGBA32* p) { mesh.GetColors32(p); });
}

// Rebuilds a mesh in dependency order: vertices first, since triangles index them and the channels
// are matched to their count, then triangles, then skinning and the other channels.
Mesh* MakeMesh(const Vx2MeshRecord& record)
{
    Mesh* mesh = NewObject<Mesh>();
    const uint32_t n = uint32_t(record.vertices.size());
    mesh->SetVertices(record.vertices.data(), n);
    // The submesh count is set before the lists so that each index passed to SetTriangles exists.
    // Without submeshes the whole triangle list goes into submesh 0.
    if (record.hasSubmeshes && !record.submeshes.empty())
    {
        mesh->SetSubMeshCount(uint32_t(record.submeshes.size()));
        for (size_t i = 0; i < record.submeshes.size(); ++i)
            mesh->SetTriangles(record.submeshes[i].data(), uint32_t(record.submeshes[i].size()), int(i));
    }
    else
        mesh->SetTriangles(record.triangles.data(), uint32_t(record.triangles.size()), 0);
    if (record.hasSkinning)
    {
        mesh->SetBindposes(record.bindposes.data(), uint32_t(record.bindposes.size()));
        // Bind poses are counted per bone and are set regardless; only the weights need one entry
        // per vertex.
        if (PerVertex(record.boneWeights, n))
        {
            // The record has named fields for four bones and four weights, and the engine wants
            // arrays, so each vertex is repacked in the same slot order that Capture read.
            std::vector<BoneInfluence> skin(n);
            for (uint32_t i = 0; i < n; ++i)
            {
                const Vx2BoneWeight& w = record.boneWeights[i];
                skin[i].boneIndex[0] = w.boneIndex0, skin[i].boneIndex[1] = w.boneIndex1;
                skin[i].boneIndex[2] = w.boneIndex2, skin[i].boneIndex[3] = w.boneIndex3;
                skin[i].weight[0] = w.weight0, skin[i].weight[1] = w.weight1, skin[i].weight[2] = w.weight2, skin[i].weight[3] = w.weight3;
            }
            mesh->SetBoneWeights(skin.data(), n);
        }
    }
    // Missing or wrongly sized normals are recalculated instead of left out. This needs the
    // vertices and triangles already in place, so it must stay after them.
    if (record.hasNormals && PerVertex(record.normals, n))
        mesh->SetNormals(record.normals.data(), n);
    else
        mesh->RecalculateNormals();
    if (record.hasUV && PerVertex(record.uv, n))
        mesh->SetUv(0, record.uv.data(), n);
    if (record.hasUV2 && PerVertex(record.uv2, n))
        mesh->SetUv(1, record.uv2.data(), n);
    if (record.hasTangents && PerVertex(record.tangents, n))
        mesh->SetTangents(record.tangents.data(), n);
    if (record.hasColors && PerVertex(record.colors, n))
        mesh->SetColors32(record.colors.data(), n);
    return mesh;
}

// Returns false as soon as one texture cannot be captured, leaving out partly filled; SaveCaptured
// then writes nothing.
bool Capture(Material& material, Vx2MaterialRecord& out)
{
    out = Vx2MaterialRecord();
    Shader* shader = material.GetShader();
    out.shaderName = shader != nullptr ? shader->GetName() : "";
    // Asking HasProperty first lets a shader without this property be saved; hasColor then keeps
    // MakeMaterial from setting a colour.
    const int32_t color = FastPropertyName("_Color").index;
    out.hasColor = material.HasProperty(color);
    if (out.hasColor)
        out.color = material.GetColor(color);
    for (const char* name : kMaterialTextureNames)
    {
        const int32_t id = FastPropertyName(name).index;
        if (!material.HasProperty(id))
            continue;
        // An empty slot or a texture that is not a Texture2D is skipped without failing. Entries
        // can therefore be fewer than the names in the table, which is why each one carries its
        // own name.
        auto* texture = dynamic_cast<Texture2D*>(material.GetTexture(id));
        if (texture == nullptr)
            continue;
        Vx2MaterialTexture entry;
        entry.name = name;
        if (!Capture(*texture, entry.texture))
            return false;
        entry.offset = material.GetTextureOffset(id);
        entry.scale = material.GetTextureScale(id);
        out.textures.push_back(std::move(entry));
    }
    return true;
}

// Returns null, after logging the name, when the shader is not found. MakeAsset reports that as
// kVx2InvalidData.
Material* MakeMaterial(const Vx2MaterialRecord& record)
{
    Shader* shader = Shader::Find(record.shaderName);
    if (shader == nullptr)
    {
        ErrorString("Vaultkeep 2: the stored material's shader \"" + record.shaderName + "\" is not known.");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, 0);
    if (record.Has(0) && record.hasColor)
        material->SetColor(FastPropertyName("_Color").index, record.color);
    if (record.Has(1))
        for (const Vx2MaterialTexture& t : record.textures)
        {
            // The property index is looked up again from the stored name, so the record does not
            // depend on index values from the session that saved it.
            const int32_t id = FastPropertyName(t.name.c_str()).index;
            // Every entry gets a texture of its own: one texture used in two slots when saved
            // comes back as two separate textures.
            material->SetTexture(id, MakeTexture(t.texture));
            material->SetTextureOffset(id, t.offset);
            material->SetTextureScale(id, t.scale);
        }
    return material;
}

// Needs a texture that can be encoded; a sprite with none gives false, and the save ends as an
// unsupported type.
bool Capture(Sprite& sprite, Vx2SpriteRecord& out)
{
    out = Vx2SpriteRecord();
    Texture2D* texture = sprite.GetTexture();
    if (texture == nullptr || !Capture(*texture, out.texture))
        return false;
    out.rect = sprite.GetRect();
    // Pivot and scale from the sprite's bounds, as every writer of these
    // records computes them. A tight sprite's texture rectangle is smaller
    // than its own, and the scale computed from it would grow the sprite
    // read back: there the sprite's own scale is kept.
    const AABB bounds = sprite.GetBounds();
    const Vector3f& centre = bounds.m_Center;
    const Vector3f& extents = bounds.m_Extent;
    // Finds where the sprite's origin lies within its bounds, as a fraction from the lower edge.
    // With centre.x 1 and extents.x 2 the bounds run from -1 to 3, and 0.5 - (1 / 2) * 0.5 gives
    // 0.25, a quarter of the way along. A zero extent would divide by zero, so it takes the
    // middle, 0.5.
    out.pivot = Vector2f(extents.x > 0 ? 0.5f - (centre.x / extents.x) * 0.5f : 0.5f, extents.y > 0 ? 0.5f - (centre.y / extents.y) * 0.5f : 0.5f);
    const Rectf& textureRect = sprite.GetRenderData().textureRect;
    const bool tight = textureRect.width != out.rect.width || textureRect.height != out.rect.height;
    // The extent is half the width: a 400 pixel rectangle with extents.x 2 gives 400 / 4, or 100
    // pixels per unit. If the sprite's rectangle were 400 wide but its texture rectangle 300, it
    // would count as tight and keep its own scale.
    out.pixelsPerUnit = !tight && extents.x > 0 ? textureRect.width / (2.0f * extents.x) : sprite.GetPixelsToUnits();
    out.name = sprite.GetName();
    return true;
}

// Builds the texture first because CreateSprite takes it as input. The sprite fields are used
// without Has checks, so a field that was not stored goes in with whatever the record holds by
// default.
Sprite* MakeSprite(const Vx2SpriteRecord& record)
{
    Texture2D* texture = MakeTexture(record.texture);
    Sprite* sprite = NewObject<Sprite>();
    sprite->CreateSprite(texture, record.rect, record.pivot, record.pixelsPerUnit, 0, kSpriteMeshFullRect, Vector4f(0, 0, 0, 0));
    // NewObject woke the sprite while it was still empty, so it is woken again now that it has its
    // texture and rectangle.
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    sprite->SetName(record.name.c_str());
    return sprite;
}

// Position and rotation are in world space but scale is local, so reading back under a different
// parent keeps the first two and lets the parent's scale affect the size. The tag is stored by
// name, not by number.
void Capture(Transform& transform, Vx2TransformRecord& out)
{
    out = Vx2TransformRecord();
    out.position = transform.GetPosition();
    out.rotation = transform.GetRotation();
    out.scale = transform.GetLocalScale();
    out.tag = TagToString(transform.GetGameObject().GetTag());
}

// Changes only the fields the record marks as present; the others keep the transform's current
// values. The collider overloads work the same way.
void Fill(Transform& transform, const Vx2TransformRecord& record)
{
    if (record.Has(0))
        transform.SetPosition(record.position);
    if (record.Has(1))
        transform.SetRotation(record.rotation);
    if (record.Has(2))
        transform.SetLocalScale(record.scale);
    if (record.Has(3))
    {
        // A negative result means that no such tag is defined. That is logged, the object keeps
        // its present tag, and the load still counts as successful.
        const int tag = StringToTag(record.tag);
        if (tag >= 0)
            transform.GetGameObject().SetTag(tag);
        else
            ErrorString("Tag: " + record.tag + " is not defined.");
    }
}

void Capture(const BoxCollider& collider, Vx2BoxColliderRecord& out)
{
    out = Vx2BoxColliderRecord();
    out.center = collider.GetCenter();
    out.size = collider.GetSize();
    out.isTrigger = collider.GetIsTrigger();
}

void Fill(BoxCollider& collider, const Vx2BoxColliderRecord& record)
{
    if (record.Has(0))
        collider.SetCenter(record.center);
    if (record.Has(1))
        collider.SetSize(record.size);
    if (record.Has(2))
        collider.SetIsTrigger(record.isTrigger);
}

void Capture(const CapsuleCollider& collider, Vx2CapsuleColliderRecord& out)
{
    out = Vx2CapsuleColliderRecord();
    out.center = collider.GetCenter();
    out.radius = collider.GetRadius();
    out.height = collider.GetHeight();
    out.direction = collider.GetDirection();
    out.isTrigger = collider.GetIsTrigger();
}

// The Has numbers belong to this record alone: isTrigger is 4 here but 2 for the box and sphere
// colliders, so these checks cannot be copied from one overload to another.
void Fill(CapsuleCollider& collider, const Vx2CapsuleColliderRecord& record)
{
    if (record.Has(0))
        collider.SetCenter(record.center);
    if (record.Has(1))
        collider.SetRadius(record.radius);
    if (record.Has(2))
        collider.SetHeight(record.height);
    if (record.Has(3))
        collider.SetDirection(record.direction);
    if (record.Has(4))
        collider.SetIsTrigger(record.isTrigger);
}

void Capture(const SphereCollider& collider, Vx2SphereColliderRecord& out)
{
    out = Vx2SphereColliderRecord();
    out.center = collider.GetCenter();
    out.radius = collider.GetRadius();
    out.isTrigger = collider.GetIsTrigger();
}

void Fill(SphereCollider& collider, const Vx2SphereColliderRecord& record)
{
    if (record.Has(0))
        collider.SetCenter(record.center);
    if (record.Has(1))
        collider.SetRadius(record.radius);
    if (record.Has(2))
        collider.SetIsTrigger(record.isTrigger);
}

void Capture(const MeshCollider& collider, Vx2MeshColliderRecord& out)
{
    out = Vx2MeshColliderRecord();
    // A collider without a mesh leaves the nested mesh record as it was constructed, with no
    // vertices.
    if (Mesh* mesh = collider.GetSharedMesh())
        Capture(*mesh, out.mesh);
    out.convex = collider.GetConvex();
    out.isTrigger = collider.GetIsTrigger();
}

void Fill(MeshCollider& collider, const Vx2MeshColliderRecord& record)
{
    if (record.Has(0))
    {
        // The collider drops its current mesh before the replacement is built and assigned.
        collider.SetSharedMesh(PPtr<Mesh>());
        collider.SetSharedMesh(PPtr<Mesh>(MakeMesh(record.mesh)));
    }
    if (record.Has(1))
        collider.SetConvex(record.convex);
    if (record.Has(3))
        collider.SetIsTrigger(record.isTrigger);
}

// Stores the bones as transform records, along with the mesh itself and one weight for each of its
// blend shapes.
void Capture(SkinnedMeshRenderer& renderer, Vx2SkinnedMeshRendererRecord& out)
{
    out = Vx2SkinnedMeshRendererRecord();
    for (const PPtr<Transform>& bone : renderer.GetBones())
    {
        // The entry is added before the bone is tested, so a null bone still takes a slot. Bone
        // weights refer to bones by index; skipping one would shift every later bone.
        Vx2TransformRecord& record = out.bones.emplace_back();
        if (Transform* t = bone)
            Capture(*t, record);
    }
    out.localBounds = renderer.GetLocalAABBForScripts();
    out.quality = renderer.GetQuality();
    if (Mesh* mesh = renderer.GetMesh())
    {
        Capture(*mesh, out.mesh);
        // The mesh gives the number of shapes, but the weights belong to the renderer, so without
        // a mesh none are stored.
        for (size_t i = 0; i < mesh->GetBlendShapeData().channels.size(); ++i)
            out.blendShapeWeights.push_back(renderer.GetBlendShapeWeight(int(i)));
    }
}

// Replaces bones, bounds, quality and mesh outright, without Has checks. The renderer's former
// bones are not reused.
void Fill(SkinnedMeshRenderer& renderer, const Vx2SkinnedMeshRendererRecord& record)
{
    std::vector<PPtr<Transform>> bones;
    for (const Vx2TransformRecord& bone : record.bones)
    {
        // Each record gets a new game object, in stored order, so bone indices in the mesh's
        // weights still point at the matching transform.
        GameObject& go = CreateGameObject("", "Transform", nullptr);
        Transform* t = go.QueryComponentOfType<Transform>();
        Fill(*t, bone);
        bones.emplace_back(t);
    }
    renderer.SetBones(bones);
    renderer.SetLocalAABB(record.localBounds);
    renderer.SetQuality(record.quality);
    Mesh* mesh = MakeMesh(record.mesh);
    renderer.SetMesh(PPtr<Mesh>(mesh));
    // Counted on the new mesh, since weights are set by shape index. The smaller count limits the
    // loop: 3 shapes and 2 stored weights set shapes 0 and 1 only.
    const size_t shapes = mesh->GetBlendShapeData().channels.size();
    for (size_t i = 0; i < std::min(shapes, record.blendShapeWeights.size()); ++i)
        renderer.SetBlendShapeWeight(int(i), record.blendShapeWeights[i]);
}

// Builds the same prefixed form that KindOf compares type names with, so messages show names in
// the form callers pass in.
std::string TypeNameOf(const Object& object) { return std::string("TevloEngine.") + object.GetClassName(); }
} // namespace Vx2Engine

namespace Vx2
{
namespace
{
// One class with a record: how a value of it is written, read back into an
// existing object (components only) and made anew.
struct ObjectRecordKind
{
    // The template functions cast Object to the concrete class without a check of their own.
    // Matching this ID beforehand is what makes those casts valid.
    int classID;
    Vx2Error (*save)(Object& value, const std::string& identifier, const Vx2Settings* settings);
    // The tag's record, or array of records, read from an open reader.
    Vx2Error (*fill)(Object& target, Vx2Reader& reader, const std::string& tag);
    // Creates a new object from the stored record and hands it back through out.
    Vx2Error (*make)(const std::string& identifier, const Vx2Settings* settings, Object*& out);
    // Sets stored to the number of records found, which can differ from count.
    Vx2Error (*fillArray)(Object* const* targets, size_t count, Vx2Reader& reader, const std::string& tag, size_t& stored);
    // One record read at the reader's position, with no entry around it.
    bool (*fillFromBody)(Vx2Reader& reader, Object& target);
};

template<class Record, class T>
Vx2Error SaveCaptured(Object& value, const std::string& identifier, const Vx2Settings* settings)
{
    Record record;
    // Some Capture overloads return bool because they can fail, others return void. The branch is
    // chosen at compile time, as testing a void result would not compile.
    if constexpr (std::is_same_v<decltype(Vx2Engine::Capture(static_cast<T&>(value), record)), bool>)
    {
        if (!Vx2Engine::Capture(static_cast<T&>(value), record))
            return kVx2UnsupportedType;
    }
    else
        Vx2Engine::Capture(static_cast<T&>(value), record);
    return Save(record, identifier, settings);
}

// The record is a local that is read completely first, so a failed read returns before the target
// is touched.
template<class Record, class T>
Vx2Error FillComponent(Object& target, Vx2Reader& reader, const std::string& tag)
{
    Record record;
    if (Vx2Error e = Vx2Tagged::ReadValue(reader, tag, record))
        return e;
    Vx2Engine::Fill(static_cast<T&>(target), record);
    return kVx2Ok;
}

// Pairs records with targets by position and reports the full record count. With 5 records and 3
// targets, 3 are filled and stored is 5; with 2 records, the third target is left unchanged.
template<class Record, class T>
Vx2Error FillComponents(Object* const* targets, size_t count, Vx2Reader& reader, const std::string& tag, size_t& stored)
{
    std::vector<Record> records;
    if (Vx2Error e = Vx2Tagged::ReadArray(reader, tag, records))
        return e;
    stored = records.size();
    for (size_t i = 0; i < std::min(count, records.size()); ++i)
        Vx2Engine::Fill(static_cast<T&>(*targets[i]), records[i]);
    return kVx2Ok;
}

template<class Record, class T>
bool FillFromBody(Vx2Reader& reader, Object& target)
{
    Record record;
    if (!Vx2Serializer<Record>::Read(reader, record))
        return false;
    Vx2Engine::Fill(static_cast<T&>(target), record);
    return true;
}

// Loads a component that has no existing owner by making a game object for it. The record is
// loaded first, so a failed read creates nothing.
template<class Record, class T>
Vx2Error MakeComponent(const std::string& identifier, const Vx2Settings* settings, Object*& out)
{
    Record record;
    if (Vx2Error e = Load(identifier, record, settings))
        return e;
    GameObject& go = CreateGameObject("", "Transform", nullptr);
    // The new object already has a Transform, so the query succeeds for that class; the other
    // component classes are added.
    T* component = go.QueryComponentOfType<T>();
    if (component == nullptr)
        component = static_cast<T*>(AddComponentFromName(go, Object::ClassIDToString(T::kClassID), nullptr));
    if (component == nullptr)
        return kVx2UnsupportedType;
    Vx2Engine::Fill(*component, record);
    out = component;
    return kVx2Ok;
}

// Make is a template argument, so one function body serves all four assets. A null from Make
// becomes kVx2InvalidData, which keeps kVx2Ok paired with a usable out.
template<class Record, auto Make>
Vx2Error MakeAsset(const std::string& identifier, const Vx2Settings* settings, Object*& out)
{
    Record record;
    if (Vx2Error e = Load(identifier, record, settings))
        return e;
    out = Make(record);
    return out != nullptr ? kVx2Ok : kVx2InvalidData;
}

template<class Record, class T>
constexpr ObjectRecordKind Component()
{
    return {T::kClassID, &SaveCaptured<Record, T>, &FillComponent<Record, T>, &MakeComponent<Record, T>, &FillComponents<Record, T>,
        &FillFromBody<Record, T>};
}

// The null in the fill position is what FillingKind tests to refuse loading into an existing
// asset.
template<class Record, class T, auto Make>
constexpr ObjectRecordKind Asset()
{
    return {T::kClassID, &SaveCaptured<Record, T>, nullptr, &MakeAsset<Record, Make>, nullptr, nullptr};
}

// A class is supported by having a row here. A new row needs a matching Capture overload, plus
// Fill for a component or a Make function for an asset. Each row's record type must fit its class,
// as the templates pick the overloads from that pair.
const ObjectRecordKind kKinds[] = {
    Asset<Vx2TextureRecord, Texture2D, &Vx2Engine::MakeTexture>(),
    Asset<Vx2MeshRecord, Mesh, &Vx2Engine::MakeMesh>(),
    Asset<Vx2MaterialRecord, Material, &Vx2Engine::MakeMaterial>(),
    Asset<Vx2SpriteRecord, Sprite, &Vx2Engine::MakeSprite>(),
    Component<Vx2TransformRecord, Transform>(),
    Component<Vx2BoxColliderRecord, BoxCollider>(),
    Component<Vx2CapsuleColliderRecord, CapsuleCollider>(),
    Component<Vx2SphereColliderRecord, SphereCollider>(),
    Component<Vx2MeshColliderRecord, MeshCollider>(),
    Component<Vx2SkinnedMeshRendererRecord, SkinnedMeshRenderer>(),
};

// Compares class IDs for equality, so an object of a derived class does not match its base class's
// row.
const ObjectRecordKind* KindOf(const Object& object)
{
    for (const ObjectRecordKind& kind : kKinds)
        if (object.GetClassID() == kind.classID)
            return &kind;
    return nullptr;
}

// Expects the prefixed name, such as the "TevloEngine.Mesh" that Vx2Auto::Load passes; a bare
// "Mesh" finds nothing.
const ObjectRecordKind* KindOf(const std::string& typeName)
{
    for (const ObjectRecordKind& kind : kKinds)
        if (typeName == std::string("TevloEngine.") + Object::ClassIDToString(kind.classID))
            return &kind;
    return nullptr;
}
} // namespace

Vx2Error SaveObject(Object& value, const std::string& identifier, const Vx2Settings* settings)
{
    const ObjectRecordKind* kind = KindOf(value);
    if (kind == nullptr)
    {
        ErrorString("Vaultkeep 2: " + Vx2Engine::TypeNameOf(value) + " is not a type Vaultkeep 2 can save.");
        return kVx2UnsupportedType;
    }
    return kind->save(value, identifier, settings);
}

namespace
{
// The kind that fills components of the class, or null after saying that
// the class has no self-assigning load.
const ObjectRecordKind* FillingKind(const ObjectRecordKind* kind, const std::string& typeName)
{
    if (kind != nullptr && kind->fill != nullptr)
        return kind;
    ErrorString("Self-Assigning Load is not supported on Types of " + typeName + ".");
    return nullptr;
}

// Every target a live component of the kind's class.
bool AllOfKind(const ObjectRecordKind& kind, Object* const* targets, size_t count)
{
    // The null test comes first because GetClassID is called on the same pointer. An empty list
    // passes.
    for (size_t i = 0; i < count; ++i)
        if (targets[i] == nullptr || targets[i]->GetClassID() != kind.classID)
            return false;
    return true;
}
} // namespace

// Gives the class ID together with the function, because that function casts its target unchecked:
// the caller must hand it only objects of that class. An unsupported type gives a default
// Vx2BodyFill after the error is logged.
Vx2BodyFill BodyFillFor(const std::string& typeName)
{
    const ObjectRecordKind* kind = FillingKind(KindOf(typeName), typeName);
    return kind != nullptr ? Vx2BodyFill{kind->classID, kind->fillFromBody} : Vx2BodyFill{};
}

// Serves callers that already have a reader open; the overload taking an identifier has LoadWith
// supply the reader and tag.
Vx2Error LoadInto(Vx2Reader& reader, const std::string& tag, Object& target)
{
    const ObjectRecordKind* kind = FillingKind(KindOf(target), Vx2Engine::TypeNameOf(target));
    return kind != nullptr ? kind->fill(target, reader, tag) : kVx2UnsupportedType;
}

Vx2Error LoadInto(const std::string& identifier, Object& target, const Vx2Settings* settings)
{
    // An unsupported class is named before any storage is opened.
    const ObjectRecordKind* kind = FillingKind(KindOf(target), Vx2Engine::TypeNameOf(target));
    if (kind == nullptr)
        return kVx2UnsupportedType;
    return LoadWith(identifier, settings, [&](Vx2Reader& r, const std::string& tag) { return kind->fill(target, r, tag); });
}

namespace
{
// The kind that fills every target of an array fill, or null with the reason.
const ObjectRecordKind* ArrayFillingKind(const std::string& typeName, Object* const* targets, size_t count, Vx2Error& refusal)
{
    const ObjectRecordKind* kind = FillingKind(KindOf(typeName), typeName);
    // Set before the targets are checked, so it holds a reason even on success and means something
    // only when null is returned. An unknown or asset type gives kVx2UnsupportedType; a null
    // target or one of another class gives kVx2InvalidArgument.
    refusal = kind == nullptr ? kVx2UnsupportedType : kVx2InvalidArgument;
    return kind != nullptr && AllOfKind(*kind, targets, count) ? kind : nullptr;
}
} // namespace

Vx2Error LoadArrayInto(Vx2Reader& reader, const std::string& tag, const std::string& typeName, Object* const* targets, size_t count,
    size_t& stored)
{
    // Cleared first, so a refusal or a failed read reports 0 records; fillArray sets it only after
    // the whole array has been read.
    stored = 0;
    Vx2Error refusal;
    const ObjectRecordKind* kind = ArrayFillingKind(typeName, targets, count, refusal);
    if (kind == nullptr)
        return refusal;
    return kind->fillArray(targets, count, reader, tag, stored);
}

Vx2Error LoadArrayInto(const std::string& identifier, const std::string& typeName, Object* const* targets, size_t count,
    size_t& stored, const Vx2Settings* settings)
{
    stored = 0;
    Vx2Error refusal;
    // All targets are checked before LoadWith is called, so a bad one is refused without reading
    // and with none of the others changed.
    const ObjectRecordKind* kind = ArrayFillingKind(typeName, targets, count, refusal);
    if (kind == nullptr)
        return refusal;
    return LoadWith(identifier, settings,
        [&](Vx2Reader& r, const std::string& tag) { return kind->fillArray(targets, count, r, tag, stored); });
}

Vx2Error LoadObject(const std::string& identifier, const std::string& typeName, Object*& out, const Vx2Settings* settings)
{
    // Cleared before anything can fail, so out is null whenever an error is returned.
    out = nullptr;
    const ObjectRecordKind* kind = KindOf(typeName);
    if (kind == nullptr)
    {
        ErrorString("This Load method is not supported on Types of " + typeName + ". Try a self-assigning Load method instead");
        return kVx2UnsupportedType;
    }
    // Works for components as well as assets: a component comes back attached to a newly made game
    // object.
    return kind->make(identifier, settings, out);
}
} // namespace Vx2
