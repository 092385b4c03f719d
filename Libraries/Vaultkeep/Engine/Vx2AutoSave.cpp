/*
 * Saves chosen parts of a game object under separate tags of one file and loads them back. Both
 * directions build identifiers through PartIdentifier, so a part is found again only with the same
 * file string and tag prefix. Transform values use Vx2's value Save and Load, while the mesh and
 * the colliders go through its object functions; kColliders drives the collider loop on both
 * sides. Loading asks Vx2::Exists about a part before reading it. Either call stops at an error
 * and leaves the parts already handled as they are.
 */
#include "Libraries/Vaultkeep/Engine/Vx2AutoSave.h"
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"

namespace Vx2Auto
{
namespace
{
// Returns the component the object already has, or the result of adding one. That result can be
// null, so Load checks it before use.
template<class T>
T* FindOrAdd(GameObject& go)
{
    if (T* component = go.QueryComponentOfType<T>())
        return component;
    return static_cast<T*>(AddComponentFromName(go, Object::ClassIDToString(T::kClassID), nullptr));
}

struct ColliderPart
{
    // Points at the flag in Vx2AutoParts that selects this collider, so one loop can test a
    // different flag for each row.
    bool Vx2AutoParts::*chosen;
    const char* suffix;
    int classID;
    Component* (*findOrAdd)(GameObject& go);
};

// Save and Load both walk this table, so its order is the collider order for both. Changing a
// suffix changes the tag, and data stored under the former tag is then no longer found.
const ColliderPart kColliders[] = {
    {&Vx2AutoParts::sphereCollider, "spherecollider", SphereCollider::kClassID, [](GameObject& go) -> Component* { return FindOrAdd<SphereCollider>(go); }},
    {&Vx2AutoParts::boxCollider, "boxcollider", BoxCollider::kClassID, [](GameObject& go) -> Component* { return FindOrAdd<BoxCollider>(go); }},
    {&Vx2AutoParts::capsuleCollider, "capsulecollider", CapsuleCollider::kClassID,
        [](GameObject& go) -> Component* { return FindOrAdd<CapsuleCollider>(go); }},
    {&Vx2AutoParts::meshCollider, "meshcollider", MeshCollider::kClassID, [](GameObject& go) -> Component* { return FindOrAdd<MeshCollider>(go); }},
};
} // namespace

std::string PartIdentifier(const std::string& saveFile, const std::string& tagPrefix, const char* suffix)
{
    // With "a.dat", "p_" and "mesh" this gives "a.dat?tag=p_mesh".
    return saveFile + "?tag=" + tagPrefix + suffix;
}

Vx2Error Save(GameObject& go, const Vx2AutoParts& parts, const std::string& saveFile, const std::string& tagPrefix,
    const Vx2Settings& settings)
{
    const auto id = [&](const char* suffix) { return PartIdentifier(saveFile, tagPrefix, suffix); };
    Transform& transform = *go.QueryComponentOfType<Transform>();
    // Tests of this form rely on kVx2Ok converting to false: only a real error enters the branch
    // and is returned.
    if (parts.position)
        if (Vx2Error e = Vx2::Save(transform.GetPosition(), id("position"), &settings))
            return e;
    if (parts.rotation)
        if (Vx2Error e = Vx2::Save(transform.GetRotation(), id("rotation"), &settings))
            return e;
    if (parts.scale)
        if (Vx2Error e = Vx2::Save(transform.GetLocalScale(), id("scale"), &settings))
            return e;
    if (parts.mesh)
        if (MeshFilter* filter = go.QueryComponentOfType<MeshFilter>())
            if (Mesh* mesh = filter->GetSharedMesh())
                if (Vx2Error e = Vx2::SaveObject(*mesh, id("mesh"), &settings))
                    return e;
    // The query asks for the exact class because SaveObject picks its record by an exact class ID.
    for (const ColliderPart& part : kColliders)
        if (parts.*part.chosen)
            if (Component* collider = go.QueryComponentExactType(part.classID))
                if (Vx2Error e = Vx2::SaveObject(*collider, id(part.suffix), &settings))
                    return e;
    return kVx2Ok;
}

Vx2Error Load(GameObject& go, const Vx2AutoParts& parts, const std::string& saveFile, const std::string& tagPrefix,
    const Vx2Settings& settings)
{
    const auto id = [&](const char* suffix) { return PartIdentifier(saveFile, tagPrefix, suffix); };
    Transform& transform = *go.QueryComponentOfType<Transform>();
    // Parts not stored are passed over; a store that cannot be read at all
    // ends the load with its error.
    Vx2Error error = kVx2Ok;
    // Once error is set, no further lookup is made and every later part counts as not stored.
    // Callers must therefore check error to tell a missing part from a failed lookup.
    const auto stored = [&](const char* suffix) {
        bool exists = false;
        if (error == kVx2Ok)
            error = Vx2::Exists(id(suffix), exists, &settings);
        return error == kVx2Ok && exists;
    };
    // Returns kVx2Ok for a part that is unchosen or absent, and the lookup error otherwise. The
    // value is applied only after a successful read, so a failed one leaves the transform alone.
    const auto loadValue = [&](bool chosen, const char* suffix, auto apply) -> Vx2Error {
        if (!chosen || !stored(suffix))
            return error;
        typename decltype(apply)::Value value{};
        if (Vx2Error e = Vx2::Load(id(suffix), value, &settings))
            return e;
        apply(value);
        return kVx2Ok;
    };
    // These are structs rather than lambdas because loadValue reads the type to load from their
    // Value alias.
    struct SetPosition
    {
        using Value = Vector3f;
        Transform& t;
        void operator()(const Value& v) const { t.SetPosition(v); }
    };
    struct SetRotation
    {
        using Value = Quaternionf;
        Transform& t;
        void operator()(const Value& v) const { t.SetRotation(v); }
    };
    struct SetScale
    {
        using Value = Vector3f;
        Transform& t;
        void operator()(const Value& v) const { t.SetLocalScale(v); }
    };
    if (Vx2Error e = loadValue(parts.position, "position", SetPosition{transform}))
        return e;
    if (Vx2Error e = loadValue(parts.rotation, "rotation", SetRotation{transform}))
        return e;
    if (Vx2Error e = loadValue(parts.scale, "scale", SetScale{transform}))
        return e;
    // A failed lookup here skips the block; the first pass of the collider loop then returns the
    // error.
    if (parts.mesh && stored("mesh"))
    {
        Object* loaded = nullptr;
        if (Vx2Error e = Vx2::LoadObject(id("mesh"), "TevloEngine.Mesh", loaded, &settings))
            return e;
        MeshFilter* filter = FindOrAdd<MeshFilter>(go);
        if (filter == nullptr)
            return kVx2UnsupportedType;
        // The old mesh is destroyed only once the new one has loaded and a filter exists, so an
        // earlier failure leaves the object's mesh in place.
        if (Mesh* old = filter->GetSharedMesh())
            DestroyObjectChecked(old, false);
        filter->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(loaded)));
    }
    for (const ColliderPart& part : kColliders)
    {
        if (!(parts.*part.chosen) || !stored(part.suffix))
        {
            // Separates a failed lookup, which ends the load, from a part that is merely unchosen
            // or not stored.
            if (error)
                return error;
            continue;
        }
        Component* collider = part.findOrAdd(go);
        if (collider == nullptr)
            return kVx2UnsupportedType;
        if (Vx2Error e = Vx2::LoadInto(id(part.suffix), *collider, &settings))
            return e;
    }
    return error;
}
} // namespace Vx2Auto
