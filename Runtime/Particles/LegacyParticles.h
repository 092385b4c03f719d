#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Particles/ParticleRandom.h"

class Mesh;

// The legacy particles: an emitter (ellipsoid or mesh) owns the particles
// of its game object and hands them every frame to the animator, the world
// collider and the renderer found on the same game object.

// One legacy particle.
struct Particle
{
    Vector3f m_Position;
    Vector3f m_Velocity;
    float m_Size;
    float m_Rotation;
    float m_AngularVelocity;
    float m_Energy;
    float m_StartEnergy;
    ColorRGBA32 m_Color;
};
static_assert(sizeof(Particle) == 48, "a legacy particle is 48 bytes");

using LegacyParticleArray = std::vector<Particle>;

// The emitter's summary, handed to the animator, collider and renderer.
struct ParticleEmitterInfo
{
    Vector3f boundsMin;
    Vector3f boundsMax;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = false;
    bool hasEmitted = false;
    bool emitting = false;

    ParticleEmitterInfo() { ResetBounds(); }
    void ResetBounds();
    void Encapsulate(const Vector3f& p);
};

// A colour stored as one packed 32-bit word ("ColorRGBA", field "rgba").
struct PackedColorRGBA
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
    static PackedColorRGBA From(ColorRGBA32 c);
    ColorRGBA32 ToColor() const;
};

// A 32-bit layer mask as serialized ("BitField", field "m_Bits").
struct LegacyLayerMask
{
    uint32_t m_Bits = 0xFFFFFFFFu;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Bits, "m_Bits"); }
};

// The generators of the legacy classes; all reseeded after a level load.
enum LegacyRandomOwner : int
{
    kLegacyRandomAnimator = 0,
    kLegacyRandomEllipsoid = 1,
    kLegacyRandomMesh = 2,
    kLegacyRandomEmitter = 3,
};
XorshiftRandom& GetLegacyParticleRandom(int owner);
void ReseedLegacyParticleRandoms();

// Random range between a minimum a and a maximum b as the legacy classes
// draw it: a·u + b·(1 − u).
inline float LegacyRangedRandom(XorshiftRandom& r, float a, float b)
{
    const float u = r.NextFloat01();
    return a * u + b * (1.0f - u);
}

// The abstract emitter (class 88): settings, the particles and the summary.
class ParticleEmitter : public Component
{
public:
    TEVLO_CLASS(ParticleEmitter, Component)
    static constexpr int kMaxParticles = 16250;
    ParticleEmitter(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleEmitter() override;
    void AwakeFromLoad(int awakeMode) override;
    void Deactivate(int deactivateMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    // The frame entry of the legacy particles.
    static void UpdateAllParticleEmitters();
    static void UpdateAllParticleEmitters(float dt);
    void UpdateParticleEmitter(float dt);
    void ClearParticles();
    // Emits n particles at once (the script helper of one-shot effects).
    void EmitParticles(unsigned n, float invDt);
    bool IsInEmitterList() const { return m_Listed; }

    LegacyParticleArray& GetParticles() { return m_Particles; }
    const LegacyParticleArray& GetParticles() const { return m_Particles; }
    ParticleEmitterInfo& GetInfo() { return m_Info; }
    const ParticleEmitterInfo& GetInfo() const { return m_Info; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }

    bool m_Enabled = true;
    bool m_Emit = true;
    float minSize = 0.1f;
    float maxSize = 0.1f;
    float minEnergy = 3.0f;
    float maxEnergy = 3.0f;
    float minEmission = 50.0f;
    float maxEmission = 50.0f;
    Vector3f worldVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f localVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rndVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float emitterVelocityScale = 0.05f;
    Vector3f tangentVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float angularVelocity = 0.0f;
    float rndAngularVelocity = 0.0f;
    bool rndRotation = false;
    bool m_UseWorldSpace = true;
    bool m_OneShot = false;

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // Initialises particles [first, end) and widens the summary's bounds.
    virtual void SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first) = 0;
    // Energy from the subclass's generator; dt + 0.001 more than the start
    // energy, so that a newborn particle holds its start energy plus 0.001
    // after the animator's pass of the same frame.
    void InitParticleEnergy(XorshiftRandom& r, Particle& p, float dt) const;
    // The spawn tail: random velocity, rotation, angular velocity, colour
    // and size; with `tangent` the ellipsoid's tangent velocity from p.
    void InitParticleTail(XorshiftRandom& r, Particle& p, const Matrix3x3f& rotation, const Vector3f* tangentPoint) const;
    float GetFrameDelta() const;

    Vector3f m_EmitterPos = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_PreviousEmitterPos = Vector3f(0.0f, 0.0f, 0.0f);

private:
    void TimedEmit(float dt);
    void CalcOffsets(Vector3f& velocity, Matrix3x3f& rotation, float invDt);
    void ResetEmitterPos();
    void SetInEmitterList(bool on);

    LegacyParticleArray m_Particles;
    ParticleEmitterInfo m_Info;
    float m_EmissionRemainder = 0.0f;
    // The delta time of the frame being updated.
    float m_FrameDelta = 0.0f;
    bool m_FirstUpdate = true;
    bool m_Listed = false;
};

// Spawns inside an ellipsoid shell around the emitter (class 15).
class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    TEVLO_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    EllipsoidParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : ParticleEmitter(label, mode) {}
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    Vector3f m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    float m_MinEmitterRange = 0.0f;

protected:
    void SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first) override;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void InitParticle(XorshiftRandom& r, Particle& p, const Vector3f& velocity, const Matrix3x3f& rotation, float dt) const;
};

// Spawns on the vertices or triangles of a mesh (class 87).
class MeshParticleEmitter : public ParticleEmitter
{
public:
    TEVLO_CLASS(MeshParticleEmitter, ParticleEmitter)
    MeshParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : ParticleEmitter(label, mode) {}
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    int GetSystematicCursor() const { return m_VertexIndex; }

    bool m_InterpolateTriangles = false;
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;
    PPtr<Mesh> m_Mesh;

protected:
    void SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first) override;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    struct SpawnFrame;
    void InitParticleAt(const SpawnFrame& frame, Particle& p, const Vector3f& point, const Vector3f& normal, bool hasNormal) const;

    int m_VertexIndex = 0;
};

// Ages, moves and kills the particles of the emitter beside it (class 12).
class ParticleAnimator : public Component
{
public:
    TEVLO_CLASS(ParticleAnimator, Component)
    ParticleAnimator(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateAnimator(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt);
    bool ShouldAutodestruct(const ParticleEmitterInfo& info) const;
    int GetAutodestructState() const { return m_Autodestruct; }
    void SetAutodestruct(bool on) { m_Autodestruct = on ? (m_Autodestruct == 0 ? 1 : m_Autodestruct) : 0; }

    bool m_DoesAnimateColor = true;
    ColorRGBA32 m_ColorAnimation[5];
    Vector3f m_WorldRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_LocalRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);
    float m_SizeGrow = 0.0f;
    Vector3f m_RndForce = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Force = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Damping = 1.0f;
    bool m_StopSimulation = false;

    // The packed blend of two colours by w/256 of their difference.
    static ColorRGBA32 BlendColors(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t w);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void AnimateParticles(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt);
    void ClampFields();

    // 0 off, 1 armed, 2 armed and particles seen.
    int m_Autodestruct = 0;
    bool m_DestroyScheduled = false;
};

// Bounces the particles of the emitter beside it off the physics scene's
// colliders (class 76).
class WorldParticleCollider : public Component
{
public:
    TEVLO_CLASS(WorldParticleCollider, Component)
    WorldParticleCollider(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    // The ray-cast pass; collision messages are queued as (collider, other)
    // instance IDs and sent by SendQueuedMessages after the pass, since a
    // handler may destroy the emitter whose particles the pass walks.
    void UpdateParticleCollider(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt);
    void SendQueuedMessages();

    float m_BounceFactor = 0.5f;
    float m_CollisionEnergyLoss = 0.0f;
    LegacyLayerMask m_CollidesWith;
    bool m_SendCollisionMessage = false;
    float m_MinKillVelocity = 0.0f;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    std::vector<int> m_QueuedHits;
};

// The legacy classes' start-up and shut-down (ParticleAnimator's class
// callbacks): the reseed and refresh at each level load and the mesh
// emitters' watch on their filters' meshes.
void InitializeLegacyParticles();
void CleanupLegacyParticles();
// Installs the legacy emitters' player loop step.
void InstallLegacyParticles();
