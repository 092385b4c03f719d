#pragma once
#include <string>
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Vx2Records.h"

class BoxCollider;
class CapsuleCollider;
class Material;
class Mesh;
class MeshCollider;
class Object;
class SkinnedMeshRenderer;
class SphereCollider;
class Sprite;
class Texture2D;
class Transform;

// The records of live engine objects: each Capture takes what the record
// stores from an object, each Make builds a new asset from a record and each
// Fill sets a component's stored properties (only those the record holds).
// Main thread only, as every engine object.
namespace Vx2Engine
{
// False (logged by the encoder) when the texture cannot be encoded as PNG.
bool Capture(Texture2D& texture, Vx2TextureRecord& out);
// A new texture that takes the image's size; an image that does not decode
// leaves the engine's placeholder in it.
Texture2D* MakeTexture(const Vx2TextureRecord& record);
void Capture(const Mesh& mesh, Vx2MeshRecord& out);
// Normals the record lacks are recalculated.
Mesh* MakeMesh(const Vx2MeshRecord& record);
bool Capture(Material& material, Vx2MaterialRecord& out);
// Null with a message when the engine knows no shader of the record's name.
Material* MakeMaterial(const Vx2MaterialRecord& record);
bool Capture(Sprite& sprite, Vx2SpriteRecord& out);
Sprite* MakeSprite(const Vx2SpriteRecord& record);

void Capture(Transform& transform, Vx2TransformRecord& out);
void Fill(Transform& transform, const Vx2TransformRecord& record);
void Capture(const BoxCollider& collider, Vx2BoxColliderRecord& out);
void Fill(BoxCollider& collider, const Vx2BoxColliderRecord& record);
void Capture(const CapsuleCollider& collider, Vx2CapsuleColliderRecord& out);
void Fill(CapsuleCollider& collider, const Vx2CapsuleColliderRecord& record);
void Capture(const SphereCollider& collider, Vx2SphereColliderRecord& out);
void Fill(SphereCollider& collider, const Vx2SphereColliderRecord& record);
void Capture(const MeshCollider& collider, Vx2MeshColliderRecord& out);
void Fill(MeshCollider& collider, const Vx2MeshColliderRecord& record);
void Capture(SkinnedMeshRenderer& renderer, Vx2SkinnedMeshRendererRecord& out);
// The bones become the transforms of new game objects.
void Fill(SkinnedMeshRenderer& renderer, const Vx2SkinnedMeshRendererRecord& record);

// The script-facing type name of an object's class ("TevloEngine.Mesh").
std::string TypeNameOf(const Object& object);
} // namespace Vx2Engine

namespace Vx2
{
// Saves the record of an asset or component under the identifier's tag;
// kVx2UnsupportedType (logged) for a class without a record.
Vx2Error SaveObject(Object& value, const std::string& identifier, const Vx2Settings* settings = nullptr);
// The self-assigning load: reads the tag's record into the component,
// which must be of the stored class. A class whose state is not stored
// this way (an asset, or a component without a record) logs "Self-Assigning
// Load is not supported on Types of <type>." and changes nothing.
Vx2Error LoadInto(const std::string& identifier, Object& target, const Vx2Settings* settings = nullptr);
// The self-assigning load of an array: reads the tag's array of records of
// the class named `typeName` and fills the components in order, as many as
// both hold; `stored` is the number of records read, so a caller with fewer
// components sees that some were left. Every target must be a component of
// that class (kVx2InvalidArgument otherwise, nothing read).
Vx2Error LoadArrayInto(const std::string& identifier, const std::string& typeName, Object* const* targets, size_t count,
    size_t& stored, const Vx2Settings* settings = nullptr);
// The same two loads from a reader already open (downloaded bytes), at `tag`.
Vx2Error LoadInto(Vx2Reader& reader, const std::string& tag, Object& target);
Vx2Error LoadArrayInto(Vx2Reader& reader, const std::string& tag, const std::string& typeName, Object* const* targets, size_t count,
    size_t& stored);
// A new object from the tag's record: an asset, or a component on a new game
// object. `typeName` is the script-facing name; a type without such a load
// logs "This Load method is not supported on Types of <type>. Try a
// self-assigning Load method instead".
Vx2Error LoadObject(const std::string& identifier, const std::string& typeName, Object*& out, const Vx2Settings* settings = nullptr);

// The fill of components of the class named `typeName` from one record read
// at a reader's position (a body with no entry around it): the class ID a
// target must have, and the read, which is false when the record is cut
// short or damaged (the reader says why). `read` is null, after the line
// "Self-Assigning Load is not supported on Types of <type>.", for a class
// without a self-assigning load.
struct Vx2BodyFill
{
    int classID = 0;
    bool (*read)(Vx2Reader& reader, Object& target) = nullptr;
};
Vx2BodyFill BodyFillFor(const std::string& typeName);
} // namespace Vx2
