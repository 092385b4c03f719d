#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Collider;
class KitActor;
class Mesh;
class SkinnedMeshRenderer;

namespace Tevlo
{
// Flags of a kit cloth as the components set them.
enum
{
    kClothPressure = 1,
    kClothStatic = 2,
    kClothDisableCollision = 4,
    kClothSelfCollision = 8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothTwoWayCollision = 0x200,
    kClothTearable = 0x1000,
};

// The simulated cloth of a component and the values the kit has been given
// that our solver does not model itself (kept so they read back as set).
struct ClothInstance
{
    KitClothMesh mesh;
    std::unique_ptr<KitCloth> cloth;
    KitClothScene* scene = nullptr;
    uint32_t flags = 0;
    uint32_t meshFlags = 0;
    float density = 1.0f;
    float friction = 0.5f;
    float pressure = 0.0f;
    float tearFactor = 1.0f;
    float collisionResponse = 0.0f;
    float attachmentTearFactor = 1.5f;
    float attachmentResponse = 0.2f;
    // Vertices held by an attached collider, at a point fixed in the
    // collider's shape.
    struct Pin
    {
        PPtr<Collider> collider;
        uint32_t vertex;
        Vector3f local;
        uint32_t flags; // kKitClothAttachment bits
    };
    std::vector<Pin> pins;
    // The bodies of this step's colliders that take impulses back (two-way
    // collision), by the tag the solver knows them by.
    std::vector<KitActor*> bodies;
};

// Base of every cloth component: the common settings, the mesh data handed
// to the cloth solver and read back from it, pausing and clean-up.
class Cloth : public Behaviour
{
public:
    TEVLO_CLASS(Cloth, Behaviour)
    Cloth(MemoryLabel label, ObjectCreationMode mode);
    ~Cloth() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    void Deactivate(int deactivateMode) override;
    void FixedUpdate() override;
    void SetEnabled(bool value) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    virtual void ProcessMeshData();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void Create() = 0;
    virtual void Cleanup();

    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    void SetExternalAcceleration(const Vector3f& value);
    void SetRandomAcceleration(const Vector3f& value);
    float GetThickness() const { return m_Thickness; }
    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    bool GetUseGravity() const { return m_UseGravity; }
    bool GetSelfCollision() const { return m_SelfCollision; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }

    void ChangePauseCount(bool pause);
    int GetPauseCount() const { return m_PauseCount; }
    bool IsEnginePaused() const { return m_EnginePaused; }
    bool IsWakeNeeded() const { return m_WakeNeeded; }
    KitCloth* GetKitCloth() const { return m_Instance ? m_Instance->cloth.get() : nullptr; }
    const ClothInstance* GetInstance() const { return m_Instance.get(); }
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

    // Mesh data. False, leaving the cloth uncreated, when the mesh cannot
    // be read, has no vertices, or has primitives other than triangles.
    bool SetupMeshData(bool transformToWorld, bool skinned, int multiplier);
    // A cooked cloth mesh, or false with "Failed cooking cloth".
    bool CookClothMesh(bool tearable, KitClothMesh& out);
    // The kit's output after a step: positions, normals and the counts.
    void ReceiveKitOutput();

    uint32_t GetVertexCount() const { return m_NumVertices; }
    uint32_t GetKitVertexCount() const { return m_NumVerticesFromKit; }
    void ClearKitVertexCount() { m_NumVerticesFromKit = 0; }
    uint32_t GetRenderVertexCount() const { return m_NumVerticesForRendering; }
    uint32_t GetProcessedIndexCount() const { return m_NumIndices; }
    uint32_t GetKitIndexCount() const { return m_NumIndicesFromKit; }
    uint32_t GetRenderIndexCount() const { return m_NumIndicesForRendering; }
    const std::vector<Vector3f>& GetKitPositions() const { return m_Vertices; }
    const std::vector<Vector3f>& GetKitNormals() const { return m_Normals; }
    const std::vector<uint16_t>& GetRemap() const { return m_Remap; }
    const std::vector<uint16_t>& GetParentIndices() const { return m_ParentIndices; }
    const std::vector<Vector3f>& GetDrawPositions() const { return *m_DrawPositions; }
    const std::vector<Vector3f>& GetDrawNormals() const { return *m_DrawNormals; }
    const std::vector<uint16_t>& GetDrawIndices() const { return *m_DrawIndices; }
    const std::vector<Vector4f>& GetTangents() const { return m_Tangents; }
    const std::vector<Vector2f>& GetUVs() const { return m_UVs; }
    const std::vector<Vector2f>& GetUV2s() const { return m_UV2s; }
    std::vector<ColorRGBA32>& GetColors() { return m_Colors; }

    static void InitializeClass();
    static void CleanupClass();

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // The descriptor fields common to every cloth.
    void SetupClothDesc(KitClothSettings& settings, uint32_t& flags);
    void SetFlag(uint32_t flag, bool on);
    void PauseOrResume();
    // Adds the torn vertices the kit reported (K above N) to the render data.
    void ProcessTornVertices();

    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    float m_Damping = 0.0f;
    float m_Thickness = 0.2f;
    bool m_UseGravity = true;
    bool m_SelfCollision = false;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    PPtr<Mesh> m_Mesh;
    std::unique_ptr<ClothInstance> m_Instance;
    int m_PauseCount = 0;
    bool m_EnginePaused = false;
    bool m_WakeNeeded = false;
    BehaviourListNode m_FixedNode;

    uint32_t m_NumVertices = 0;
    uint32_t m_NumVerticesFromKit = 0;
    uint32_t m_NumVerticesForRendering = 0;
    uint32_t m_NumIndices = 0;
    uint32_t m_NumIndicesFromKit = 0;
    uint32_t m_NumIndicesForRendering = 0;
    uint32_t m_NumParentIndices = 0;
    std::vector<Vector3f> m_Vertices;
    std::vector<Vector3f> m_Normals;
    std::vector<uint16_t> m_Indices;
    std::vector<uint16_t> m_ParentIndices;
    std::vector<uint16_t> m_Remap;
    std::vector<Vector3f> m_RenderPositions;
    std::vector<Vector3f> m_RenderNormals;
    std::vector<uint16_t> m_RenderIndices;
    // The mesh's own triangles are the kit's, in the same order.
    bool m_RenderFollowsKit = false;
    const std::vector<Vector3f>* m_DrawPositions = &m_Vertices;
    const std::vector<Vector3f>* m_DrawNormals = &m_Normals;
    const std::vector<uint16_t>* m_DrawIndices = &m_Indices;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector2f> m_UVs;
    std::vector<Vector2f> m_UV2s;
    std::vector<ColorRGBA32> m_Colors;
};

struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;
    static const char* GetTypeString() { return "ClothAttachment"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A free-standing cloth in the main physics scene: it collides with the
// sphere and capsule colliders it touches and can be attached to colliders.
class InteractiveCloth : public Cloth
{
public:
    TEVLO_CLASS(InteractiveCloth, Cloth)
    InteractiveCloth(MemoryLabel label, ObjectCreationMode mode);
    ~InteractiveCloth() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    void FixedUpdate() override;
    void ProcessMeshData() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void Create() override;
    TEVLO_DECLARE_TRANSFERS();

    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);
    float GetFriction() const { return m_Friction; }
    float GetDensity() const { return m_Density; }
    float GetPressure() const { return m_Pressure; }
    float GetCollisionResponse() const { return m_CollisionResponse; }
    float GetTearFactor() const { return m_TearFactor; }
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    bool IsTorn() const { return m_Torn; }
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }
    // Pins the cloth vertices inside the collider's bounds (widened by the
    // thickness) to where they are; false without a collider shape. A
    // tearable attachment lets a vertex go once the cloth overstretches at
    // it; a two-way one pulls the collider's rigid body.
    bool AttachToCollider(Collider* collider, bool tearable, bool twoWay);

    // The main-scene step of every interactive cloth: the sphere and capsule
    // colliders each cloth overlaps, then the solver, then the output.
    static void StepAll(float deltaTime);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void GatherColliders();
    void FollowAttachments();
    void ReleaseTornAttachments();

    float m_Friction = 0.5f;
    float m_Density = 1.0f;
    float m_Pressure = 0.0f;
    float m_CollisionResponse = 0.0f;
    float m_AttachmentTearFactor = 0.5f;
    float m_AttachmentResponse = 0.2f;
    float m_TearFactor = 0.0f;
    std::vector<ClothAttachment> m_AttachedColliders;
    Mesh* m_BuiltFrom = nullptr;
    bool m_Torn = false;
};

struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;
    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Part of a skinned mesh simulated as cloth: the skinned vertices are the
// targets each simulated vertex may stray from by its maximum distance; the
// result goes back into the renderer's skinned output.
class SkinnedCloth : public Cloth
{
public:
    TEVLO_CLASS(SkinnedCloth, Cloth)
    SkinnedCloth(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedCloth() override;
    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool value) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;
    void WillDestroyComponent() override;
    TEVLO_DECLARE_TRANSFERS();

    void ApplyCoefficients();
    // Skinning hook: the skinned vertices (positions, and normals when not
    // null, read with `stride` bytes between vertices) become the targets.
    void SetUpSkinnedBuffers(uint8_t* positions, uint8_t* normals, uint8_t* tangents, int stride, uint32_t vertexCount);
    // After the step: the simulated vertices back into the skinned output.
    void ReadBackSkinnedBuffers();

    std::vector<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetBlendScale() const { return m_BlendCurrent; }
    // The acceleration the last late update worked out, before the cloth
    // step scales it to the frame.
    const Vector3f& GetFrameAcceleration() const { return m_FrameAcceleration; }

    // The per-frame cloth step of the physics manager: skinning of the
    // renderers with a cloth, one job per cloth scene, write-back, upload.
    static void BeginClothSimulation();
    static void EndClothSimulation();
    static int GetClothSceneCount();
    // Frees every cloth scene (the physics manager's rebuild at a level
    // change and its class clean-up); a cloth that lives on goes into a new
    // scene at the next cloth step.
    static void ReleaseClothScenes();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    SkinnedMeshRenderer* GetRenderer() const;

    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    float m_BlendCurrent = 0.0f;
    float m_BlendTarget = 1.0f;
    float m_BlendTime = 0.1f;
    bool m_FirstFrame = true;
    Vector3f m_LastRootPosition;
    Vector3f m_LastRootVelocity;
    Vector3f m_FrameAcceleration;
    uint8_t* m_OutPositions = nullptr;
    uint8_t* m_OutNormals = nullptr;
    uint8_t* m_OutTangents = nullptr;
    int m_OutStride = 0;
    uint32_t m_OutVertexCount = 0;
    Quaternionf m_InverseRootRotation;
    BehaviourListNode m_LateNode;
};

// The shared generator of the cloths' random acceleration, restarted at
// every level load.
void ResetClothRandomGenerator();
float NextClothRandom01();
} // namespace Tevlo
