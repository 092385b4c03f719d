#pragma once
#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/RaycastInterface.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/Rigidbody.h"

class Collider;
class PhysicMaterial;
namespace Tevlo { class Joint; }

// One ray hit, laid out like the managed RaycastHit so that a block of them
// copies straight into a managed array.
struct RaycastHit
{
    Vector3f m_Point;
    Vector3f m_Normal;
    int32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    float m_UVx = 0.0f;
    float m_UVy = 0.0f;
    Collider* m_Collider = nullptr;
};
static_assert(offsetof(RaycastHit, m_Collider) == 40, "the collider word follows 40 bytes of values");
static_assert(sizeof(RaycastHit) == 40 + sizeof(void*), "a hit record is its values and one pointer-sized word");

struct TriggerRecord
{
    int status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

struct ContactNode
{
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f point;
    Vector3f normal;
};

struct ContactRecord
{
    uint32_t events = 0;
    bool flipped = false;
    Rigidbody* rigidbody0 = nullptr;
    Rigidbody* rigidbody1 = nullptr;
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f relativeVelocity;
    std::vector<ContactNode> points;
};

struct BrokenJointRecord
{
    float impulse = 0.0f;
    int jointInstanceID = 0;
};

// The project's 3D physics settings and the owner of the kit scenes: steps
// the main scene in the fixed step, writes poses back, interpolates and
// dispatches the step's reports.
class PhysicsManager : public GlobalGameManager
{
public:
    TEVLO_CLASS(PhysicsManager, GlobalGameManager)
    static constexpr int kDepthLists = 64;
    static constexpr int kLayerCount = 32;

    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // Bit j of the result: layer `layer` collides with layer j.
    uint32_t GetLayerCollisionMask(int layer) const;
    void IgnoreLayerCollision(int layer0, int layer1, bool ignore);
    void ApplyLayerCollisionMatrix();
    void ApplyDefaultMaterial();
    PhysicMaterial* GetDefaultMaterial() const { return m_DefaultMaterialResolved; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);

    void AddToDepthList(int depth, RigidbodyNode& node);
    void AddToInterpolationList(RigidbodyNode& node);
    void SetColliderTransformMessages(bool enabled) { m_ColliderTransformMessages = enabled; }
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    bool GetRigidbodyTransformMessages() const { return m_RigidbodyTransformMessages; }

    // Hooks of the player loop, and their forms with explicit times.
    void FixedUpdate();
    void FixedUpdateWith(float fixedDeltaTime);
    void SimulateZeroTime();
    void ResetInterpolatedPoses();
    void InterpolateRigidbodies();
    // `elapsed`: current time minus the last fixed step's time, subtracted
    // in double by the caller.
    void InterpolateRigidbodiesWith(float elapsed, float fixedDeltaTime);

    // Queries. The direction need not be unit length.
    bool Raycast(const Ray3& ray, float distance, uint32_t layerMask, RaycastHit& hit);
    const std::vector<RaycastHit>& RaycastAll(const Ray3& ray, float distance, uint32_t layerMask);

    // Reports of the last step, turned into script messages.
    void CollectReports();
    void ProcessReports();
    std::vector<TriggerRecord>& GetTriggerRecords() { return m_Triggers; }
    std::vector<ContactRecord>& GetContactRecords() { return m_Contacts; }
    std::vector<BrokenJointRecord>& GetBrokenJointRecords() { return m_BrokenJoints; }

    static void InitializeClass();
    static void CleanupClass();
    // Rebuilds the main scene when it holds nothing (after a level unload).
    static void RecreateSceneIfEmpty();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void WriteBackPoses();

    Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_DefaultMaterialResolved = nullptr;
    bool m_RaycastsHitTriggers = true;
    bool m_ColliderTransformMessages = true;
    bool m_RigidbodyTransformMessages = true;
    int m_SolverIterationCount = 6;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    std::vector<TriggerRecord> m_Triggers;
    std::vector<ContactRecord> m_Contacts;
    std::vector<BrokenJointRecord> m_BrokenJoints;
    std::vector<RaycastHit> m_RaycastAllHits;
    List<RigidbodyNode> m_Interpolated;
    List<RigidbodyNode> m_DepthLists[kDepthLists];
};

PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();
// The scenes; null without the kit.
KitScene* GetDynamicsScene();
KitScene* GetInactiveScene();
// Whether the kit loaded ("Couldn't load physics" otherwise).
bool IsPhysicsKitAvailable();
// Tests: the next class initialisation behaves as if the kit failed to load.
void SetPhysicsKitFailureForTesting(bool fail);
// The supported-message mask bits the contact-report groups follow.
int ContactReportGroupFromMessageMask(int mask);
