#pragma once
#include <cstdint>
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/RaycastInterface.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/PPtr.h"

class Rigidbody;
class Collider;
class CapsuleCollider;
class PhysicMaterial;
class KitHeightField;
struct ContactRecord;

struct RigidBodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// How other subsystems reach 3D physics without depending on it; null in
// the module slot when the module is absent. (Mesh cooking and skinned
// cloth join with the meshes and cloth.)
class IPhysics
{
public:
    IPhysics() = default;
    IPhysics(const IPhysics&) = delete;
    IPhysics& operator=(const IPhysics&) = delete;
    virtual void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) = 0;
    virtual void GetRigidBodyState(Rigidbody& body, RigidBodyState& state) = 0;
    virtual Vector3f GetRigidBodyVelocity(Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) = 0;
    // The managed Collision of a contact record (null without scripting).
    virtual void* ConvertContactToScripting(const ContactRecord& record) = 0;
    virtual PPtr<PhysicMaterial> GetColliderMaterial(Collider& collider) = 0;
    // A height field of rows × columns samples, row major; null (with an
    // error) when the kit refuses it.
    virtual KitHeightField* CreateHeightField(int rows, int columns, const int16_t* samples) = 0;
    virtual void ReleaseHeightField(KitHeightField* field) = 0;

protected:
    ~IPhysics() = default;
};

class PhysicsModule final : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) override;
    void GetRigidBodyState(Rigidbody& body, RigidBodyState& state) override;
    Vector3f GetRigidBodyVelocity(Rigidbody& body) override;
    Vector3f GetGravity() override;
    void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) override;
    void* ConvertContactToScripting(const ContactRecord& record) override;
    PPtr<PhysicMaterial> GetColliderMaterial(Collider& collider) override;
    KitHeightField* CreateHeightField(int rows, int columns, const int16_t* samples) override;
    void ReleaseHeightField(KitHeightField* field) override;
};

class PhysicsRaycast final : public IRaycast
{
public:
    int BatchIntersect(const RaycastSegment* segments, int count, RaycastSegmentResult* results, uint32_t layerMask, bool staticOnly) override;
    bool Raycast(const Ray3& ray, float distance, uint32_t layerMask, RaycastServiceHit& hit) override;
};

void InitializePhysicsModule();
void CleanupPhysicsModule();
void InitializePhysicsRaycast();
void CleanupPhysicsRaycast();

// The scripting layer's conversion of a contact record for the receiving
// side (installed by the script bindings).
using CreateScriptingCollisionFunction = void* (*)(const ContactRecord& record);
void SetCreateScriptingCollisionFunction(CreateScriptingCollisionFunction function);

// Makes the physics module part of the engine: the classes' code and the
// static module's registration. Runs before the engine registers classes.
void InstallPhysicsModule();
void RegisterModule_Physics();
void RegisterModuleClasses_Physics(void* argument);
