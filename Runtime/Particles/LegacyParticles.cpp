/*
 * Runs the emitter, animator and collider components of the older particle system, which work on
 * one particle array and one info record held by the emitter. A frame's walk visits the listed
 * emitters; each one spawns particles, lets the animator age and move them, lets the collider
 * bounce them and sends the collision messages last. The emitter base decides how many particles
 * appear, and its ellipsoid and mesh forms decide where. Four process-wide random generators are
 * shared by all emitters, so the order of the walk and the number of draws affect the results.
 */
#include "Runtime/Particles/LegacyParticles.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/RaycastInterface.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;
// The initialisers below repeat these values; change both together, or the sequences at start-up
// and after a level load will differ.
constexpr uint32_t kLegacySeeds[4] = {2u, 3u, 4u, 5u};

XorshiftRandom g_Randoms[4] = {XorshiftRandom(2u), XorshiftRandom(3u), XorshiftRandom(4u), XorshiftRandom(5u)};

// Listed emitters by instance ID, in the order they were listed. The frame
// walks the live list: emitters that a collision handler lists behind the
// current one are reached in the same walk, and one it unlists is not.
std::vector<int>& EmitterList()
{
    // A function-local static is built on first use, so the list exists however early an emitter
    // asks for it.
    static std::vector<int> list;
    return list;
}

// The index the frame's walk is at; an unlisting before it moves it back.
size_t* g_EmitterWalk = nullptr;

// A float count as unsigned: NaN and negatives are 0, huge values saturate.
unsigned SaturateUnsigned(float v)
{
    if (!(v > 0.0f))
        return 0u;
    // 4294967040 is the largest float below 2^32 and equals 0xFFFFFF00. Converting a larger float
    // to a 32-bit unsigned is undefined behaviour, so the cut has to come before the cast.
    if (v >= 4294967040.0f)
        return 0xFFFFFF00u;
    return unsigned(v);
}

float ClampEnergy(float e)
{
    // The negated test sends NaN to 0 along with the negatives, and infinity falls to 1e20, so the
    // result is finite.
    if (!(e >= 0.0f))
        return 0.0f;
    return std::min(e, 1e20f);
}

Vector3f Mul(const Matrix3x3f& m, const Vector3f& v) { return m.MultiplyVector3(v); }

Matrix3x3f IdentityMatrix3()
{
    Matrix3x3f m;
    for (int i = 0; i < 9; ++i)
        m.m_Data[i] = (i % 4) == 0 ? 1.0f : 0.0f;
    return m;
}

Particle ZeroParticle()
{
    Particle p;
    // This is the fill value when the array grows, so a slot that SetupParticles leaves untouched
    // has zero energy rather than leftover memory.
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    return p;
}

Vector3f DirectionOrZero(const Vector3f& v, float length)
{
    // The threshold keeps a vector of nearly no length from being divided by it and turning into
    // huge or NaN components.
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

uint32_t Pack(ColorRGBA32 c)
{
    uint32_t v;
    std::memcpy(&v, &c, 4);
    return v;
}

ColorRGBA32 Unpack(uint32_t v)
{
    ColorRGBA32 c;
    std::memcpy(static_cast<void*>(&c), &v, 4);
    return c;
}
} // namespace

// ---- Shared pieces

void ParticleEmitterInfo::ResetBounds()
{
    // An inside-out box stands for "empty": the first point encapsulated replaces both corners,
    // since min(inf, 3) and max(-inf, 3) are both 3.
    const float inf = std::numeric_limits<float>::infinity();
    boundsMin = Vector3f(inf, inf, inf);
    boundsMax = Vector3f(-inf, -inf, -inf);
}

void ParticleEmitterInfo::Encapsulate(const Vector3f& p)
{
    // The order of arguments matters: std::min and std::max return the first one when a comparison
    // with NaN fails, so a NaN coordinate leaves the bounds as they were.
    boundsMin = Vector3f(std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z));
    boundsMax = Vector3f(std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z));
}

PackedColorRGBA PackedColorRGBA::From(ColorRGBA32 c) { return PackedColorRGBA{Pack(c)}; }
ColorRGBA32 PackedColorRGBA::ToColor() const { return Unpack(rgba); }

XorshiftRandom& GetLegacyParticleRandom(int owner) { return g_Randoms[std::clamp(owner, 0, 3)]; }

void ReseedLegacyParticleRandoms()
{
    for (int i = 0; i < 4; ++i)
        g_Randoms[i].Seed(kLegacySeeds[i]);
}

// ---- ParticleEmitter

ParticleEmitter::ParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

// Unlisting also corrects the index of a walk in progress, so an emitter destroyed by a collision
// handler does not make the walk skip its neighbour.
ParticleEmitter::~ParticleEmitter() { SetInEmitterList(false); }

void ParticleEmitter::Reset()
{
    Component::Reset();
    m_Enabled = true;
    m_Emit = true;
    minSize = maxSize = 0.1f;
    minEnergy = maxEnergy = 3.0f;
    minEmission = maxEmission = 50.0f;
    worldVelocity = localVelocity = rndVelocity = tangentVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    emitterVelocityScale = 0.05f;
    angularVelocity = rndAngularVelocity = 0.0f;
    rndRotation = false;
    m_UseWorldSpace = true;
    m_OneShot = false;
}

template<class TransferFunction>
void ParticleEmitter::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_Emit, "m_Emit");
    // Two one-byte flags precede the floats; the alignment pads the stream before them and is part
    // of the stored layout.
    transfer.Align();
    transfer.Transfer(minSize, "minSize");
    transfer.Transfer(maxSize, "maxSize");
    transfer.Transfer(minEnergy, "minEnergy");
    transfer.Transfer(maxEnergy, "maxEnergy");
    transfer.Transfer(minEmission, "minEmission");
    transfer.Transfer(maxEmission, "maxEmission");
    transfer.Transfer(worldVelocity, "worldVelocity");
    transfer.Transfer(localVelocity, "localVelocity");
    transfer.Transfer(rndVelocity, "rndVelocity");
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity");
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity");
    transfer.Transfer(rndRotation, "rndRotation");
    // This string is the name the field has in serialized data. Renaming it to match the member
    // would break the match with data saved by name.
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}
TEVLO_IMPLEMENT_TRANSFERS(ParticleEmitter);

void ParticleEmitter::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive();
    // Both stored positions move to where the object is now, so the jump from its old place is not
    // taken for emitter motion.
    if (active)
        ResetEmitterPos();
    // A one-shot emitter bursts only while its array is empty, so clearing it here lets the burst
    // fire again.
    if (m_OneShot)
        ClearParticles();
    SetInEmitterList(active);
}

void ParticleEmitter::Deactivate(int deactivateMode)
{
    // An animator still waiting for its first particles needs hasEmitted before it may destroy the
    // object, so a reactivated emitter has to start emitting again first.
    m_Info.hasEmitted = false;
    SetInEmitterList(false);
    Component::Deactivate(deactivateMode);
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.clear();
    GameObject* go = GetGameObjectPtr();
    SetInEmitterList(go != nullptr && go->IsActive());
}

void ParticleEmitter::SetInEmitterList(bool on)
{
    // m_Listed makes repeated calls harmless and keeps an ID from being in the list twice.
    if (m_Listed == on)
        return;
    std::vector<int>& list = EmitterList();
    const int id = GetInstanceID();
    if (on)
        list.push_back(id);
    else
    {
        const auto at = std::find(list.begin(), list.end(), id);
        if (at != list.end())
        {
            // Erasing shifts later entries down by one. With the walk at index 2, unlisting entry
            // 1 moves the walk to 1; its increment then gives 2, where the former entry 3 now
            // sits.
            const size_t index = size_t(at - list.begin());
            list.erase(at);
            // Unsigned: the first entry unlisting itself wraps the index,
            // and the walk's increment brings it back to 0.
            if (g_EmitterWalk != nullptr && index <= *g_EmitterWalk)
                --*g_EmitterWalk;
        }
    }
    m_Listed = on;
}

void ParticleEmitter::UpdateAllParticleEmitters()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0, which the overload below rejects, so nothing runs.
    UpdateAllParticleEmitters(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void ParticleEmitter::UpdateAllParticleEmitters(float dt)
{
    // Rejects NaN and very short steps, and also a nested call: a collision handler that asks for
    // an update during the walk returns at once instead of replacing the walk's index.
    if (!(dt >= 0.0001f) || g_EmitterWalk != nullptr)
        return;
    const std::vector<int>& list = EmitterList();
    // An index is used rather than an iterator because listing an emitter during the walk may
    // reallocate the vector.
    size_t i = 0;
    g_EmitterWalk = &i;
    for (; i < list.size(); ++i)
    {
        // Emitters listed while the last one runs wait for the next frame.
        const bool last = i + 1 == list.size();
        auto* emitter = dynamic_cast<ParticleEmitter*>(Object::FindObjectByInstanceID(list[i]));
        if (emitter != nullptr && emitter->m_Listed)
            emitter->UpdateParticleEmitter(dt);
        if (last)
            break;
    }
    g_EmitterWalk = nullptr;
}

void ParticleEmitter::UpdateParticleEmitter(float dt)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !m_Enabled)
        return;
    // SetupParticles has no time parameter and reads this value through GetFrameDelta, so it must
    // be stored before TimedEmit.
    m_FrameDelta = dt;
    m_Info.maxEmitterParticleSize = m_Info.maxParticleSize = maxSize;
    m_Info.maxEnergy = ClampEnergy(maxEnergy);
    m_Info.useWorldSpace = m_UseWorldSpace;
    // Set even if this frame's count comes out as 0, and kept after m_Emit is switched off,
    // because the animator needs to know that emission once took place.
    if (m_Emit)
        m_Info.hasEmitted = true;
    m_Info.emitting = m_Emit;
    ParticleAnimator* animator = go->QueryComponentOfType<ParticleAnimator>();
    // Once a one-shot burst has died out, an animator about to destroy the object must find the
    // array empty. Emitting here would start a new burst and the object would never go away.
    if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->ShouldAutodestruct(m_Info)))
        TimedEmit(dt);
    // Runs after emission, so new particles are aged and moved in the frame they are born;
    // InitParticleEnergy allows for that. The collider follows because it traces the move the
    // animator just made.
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_Info, dt);
    WorldParticleCollider* collider = go->QueryComponentOfType<WorldParticleCollider>();
    if (collider != nullptr)
        collider->UpdateParticleCollider(m_Particles, m_Info, dt);
    if (ParticleRenderer* renderer = go->QueryComponentOfType<ParticleRenderer>())
        renderer->SetQueuedForUpdate(true);
    // Last: the handlers may destroy this emitter, its object or the collider.
    if (collider != nullptr)
        collider->SendQueuedMessages();
}

void ParticleEmitter::TimedEmit(float dt)
{
    unsigned cap;
    if (m_OneShot)
        cap = maxEmission > float(kMaxParticles) ? unsigned(kMaxParticles) : SaturateUnsigned(maxEmission + 0.5f);
    else
    {
        // Rate times lifetime is the number alive in a steady state. The default 50 per second
        // over 3 seconds gives 150, and adding 0.99999994 rounds to 151 in float.
        const float p = maxEmission * maxEnergy;
        cap = p > float(kMaxParticles) ? unsigned(kMaxParticles + 1) : SaturateUnsigned(p + 0.99999994f);
    }
    // The capacity is more than an optimisation: it is the limit on live particles used below. It
    // is only raised here, so lowering maxEmission does not lower it.
    if (m_Particles.capacity() < cap)
        m_Particles.reserve(cap);
    float rate = LegacyRangedRandom(GetLegacyParticleRandom(kLegacyRandomEmitter), minEmission, maxEmission);
    rate = std::min(rate, float(cap));
    unsigned n = 0;
    if (m_OneShot)
        n = m_Particles.empty() ? SaturateUnsigned(rate + 0.5f) : 0u;
    else
    {
        // The fraction of a particle is carried over. At rate 50 and dt 0.125, x is 6.25, so 6 are
        // emitted and 0.25 is kept; the fourth such frame reaches 7.0 and emits 7.
        const float x = rate * dt + m_EmissionRemainder;
        n = SaturateUnsigned(x);
        // A negative rate carries its debt into later frames; only a value
        // that is no number at all is dropped.
        const float r = x - float(n);
        m_EmissionRemainder = std::isfinite(r) ? r : 0.0f;
    }
    const long long room = (long long)(m_Particles.capacity()) - (long long)(m_Particles.size());
    // Particles that find no room are dropped, not added to the remainder, so a full emitter does
    // not burst later. Signed arithmetic keeps a size above the capacity from wrapping to a huge
    // count.
    n = unsigned(std::max(0LL, std::min<long long>(n, room)));
    if (m_UseWorldSpace)
    {
        // Shifted even on frames that emit nothing, so the pair of positions spans one frame and
        // the motion matches invDt.
        m_PreviousEmitterPos = m_EmitterPos;
        if (Transform* t = GetGameObject().QueryTransform())
            m_EmitterPos = t->GetPosition();
    }
    else
        m_PreviousEmitterPos = m_EmitterPos = Vector3f(0.0f, 0.0f, 0.0f);
    if (n >= 1)
        EmitParticles(n, dt > 0.00001f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::EmitParticles(unsigned n, float invDt)
{
    if (n == 0)
        return;
    // Until the first emission the previous position may have nothing to do with the object.
    // Making both equal keeps the first particles from being smeared along a false path or thrown
    // by a false speed.
    if (m_FirstUpdate)
    {
        ResetEmitterPos();
        m_FirstUpdate = false;
    }
    const size_t old = m_Particles.size();
    const size_t now = std::min<size_t>(old + n, size_t(kMaxParticles));
    if (now <= old)
        return;
    // SetupParticles receives the old size as the first index to fill; existing particles keep
    // their places and values.
    m_Particles.resize(now, ZeroParticle());
    Vector3f velocity;
    Matrix3x3f rotation;
    CalcOffsets(velocity, rotation, invDt);
    SetupParticles(m_Particles, velocity, rotation, old);
}

// Produces the base velocity and rotation in the space the particles are simulated in, which each
// SetupParticles then applies.
void ParticleEmitter::CalcOffsets(Vector3f& velocity, Matrix3x3f& rotation, float invDt)
{
    Transform* t = GetGameObject().QueryTransform();
    if (m_UseWorldSpace)
    {
        if (t != nullptr)
        {
            m_EmitterPos = t->GetPosition();
            QuaternionToMatrix(t->GetRotation(), rotation);
        }
        else
            rotation = IdentityMatrix3();
        // Motion divided by time is the emitter's speed, of which a share is passed on: 1 unit in
        // 0.02 s is 50 per second, and a scale of 0.05 adds 2.5.
        velocity = Mul(rotation, localVelocity) + worldVelocity + (m_EmitterPos - m_PreviousEmitterPos) * (invDt * emitterVelocityScale);
    }
    else
    {
        // Local particles are turned by the transform later, so rotating them here would do it
        // twice. World velocity is brought into local space instead, and emitter motion is left
        // out.
        rotation = IdentityMatrix3();
        velocity = localVelocity + (t != nullptr ? t->InverseTransformDirection(worldVelocity) : worldVelocity);
    }
}

void ParticleEmitter::ResetEmitterPos()
{
    Transform* t = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (m_UseWorldSpace && t != nullptr)
        m_EmitterPos = m_PreviousEmitterPos = t->GetPosition();
    else
        m_EmitterPos = m_PreviousEmitterPos = Vector3f(0.0f, 0.0f, 0.0f);
}

float ParticleEmitter::GetFrameDelta() const { return m_FrameDelta; }

void ParticleEmitter::InitParticleEnergy(XorshiftRandom& r, Particle& p, float dt) const
{
    const float e = ClampEnergy(LegacyRangedRandom(r, minEnergy, maxEnergy));
    p.m_StartEnergy = e;
    // The animator subtracts dt in the same frame, so dt is added in advance; the extra 0.001
    // keeps a particle with zero energy alive for that frame. m_StartEnergy stays without the
    // allowance.
    p.m_Energy = e + dt + 0.001f;
}

void ParticleEmitter::InitParticleTail(XorshiftRandom& r, Particle& p, const Matrix3x3f& rotation, const Vector3f* tangentPoint) const
{
    // The three draws pick an even point in a ball: z and the angle give the direction, and the
    // cube root of u3 the radius. Without the root, points would crowd the centre; with it, half
    // lie beyond radius 0.79.
    const float u1 = r.NextFloat01(), u2 = r.NextFloat01(), u3 = r.NextFloat01();
    const float z = (1.0f - u1) - u1;
    const float theta = kTwoPi * (1.0f - u2);
    const float k = std::pow(u3, 0.33333334f);
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vector3f q = k * Vector3f(s * std::cos(theta) * rndVelocity.x, s * std::sin(theta) * rndVelocity.y, z * rndVelocity.z);
    // Adds to the velocity, so callers must have set the base velocity before calling.
    p.m_Velocity += Mul(rotation, q);
    // No number is drawn when rndRotation is off, so switching it changes every later value from
    // the shared generator.
    p.m_Rotation = rndRotation ? kTwoPi * (1.0f - r.NextFloat01()) : 0.0f;
    const float u = r.NextFloat01();
    // The random part runs from +rndAngularVelocity at u = 0 to minus that at u = 1. The next line
    // turns degrees into radians, so 180 becomes about 3.1416.
    const float omega = angularVelocity + rndAngularVelocity * (1.0f - u) - rndAngularVelocity * u;
    p.m_AngularVelocity = (omega / 360.0f) * 2.0f * 3.14159265f;
    if (tangentPoint != nullptr)
    {
        const Vector3f& pt = *tangentPoint;
        // This direction is horizontal and at right angles to the point, as z * x - x * z is 0,
        // while c below points outward from the centre. At the centre itself all three are zero,
        // so no tangent speed is added.
        const Vector3f a = DirectionOrZero(Vector3f(pt.z, 0.0f, -pt.x), std::sqrt(pt.x * pt.x + pt.z * pt.z));
        const Vector3f b = DirectionOrZero(Vector3f(pt.x, 0.0f, -pt.y), std::sqrt(pt.x * pt.x + pt.y * pt.y));
        const Vector3f c = DirectionOrZero(pt, Magnitude(pt));
        p.m_Velocity += Mul(rotation, a * tangentVelocity.x) + Mul(rotation, b * tangentVelocity.y) + Mul(rotation, c * tangentVelocity.z);
    }
    p.m_Color = ColorRGBA32(255, 255, 255, 255);
    p.m_Size = LegacyRangedRandom(r, minSize, maxSize);
}

// ---- EllipsoidParticleEmitter

void EllipsoidParticleEmitter::Reset()
{
    ParticleEmitter::Reset();
    m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    m_MinEmitterRange = 0.0f;
}

template<class TransferFunction>
void EllipsoidParticleEmitter::TransferFields(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid");
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
TEVLO_IMPLEMENT_TRANSFERS(EllipsoidParticleEmitter);

void EllipsoidParticleEmitter::SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first)
{
    XorshiftRandom& r = GetLegacyParticleRandom(kLegacyRandomEllipsoid);
    const float dt = GetFrameDelta();
    for (size_t i = first; i < particles.size(); ++i)
    {
        InitParticle(r, particles[i], velocity, rotation, dt);
        // Spawning only widens the bounds; the animator empties and rebuilds them when it moves
        // the particles.
        GetInfo().Encapsulate(particles[i].m_Position);
    }
}

void EllipsoidParticleEmitter::InitParticle(XorshiftRandom& r, Particle& p, const Vector3f& velocity, const Matrix3x3f& rotation, float dt) const
{
    InitParticleEnergy(r, p, dt);
    p.m_Position = m_PreviousEmitterPos;
    // Separate declarators are evaluated from left to right. Passing these draws as arguments of
    // one call would leave their order unspecified and the results dependent on the compiler.
    const float u1 = r.NextFloat01(), u2 = r.NextFloat01(), u3 = r.NextFloat01(), u4 = r.NextFloat01(), u5 = r.NextFloat01();
    const float t = dt * (1.0f - u1);
    const float f = u2;
    const float z = (1.0f - u3) - u3;
    const float theta = kTwoPi * (1.0f - u4);
    // m_MinEmitterRange is a share of the volume, not a radius. At 0 the whole ellipsoid is
    // filled, at 0.5 the inner limit is about 0.79 of the radius, and at 1 each point lies on the
    // surface.
    const float k = std::pow(std::max(0.0f, m_MinEmitterRange * u5 + (1.0f - u5)), 0.33333334f);
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vector3f point = k * Vector3f(s * std::cos(theta) * m_Ellipsoid.x, s * std::sin(theta) * m_Ellipsoid.y, z * m_Ellipsoid.z);
    // The random t gives the particle part of a frame's travel and the random f a place on the
    // emitter's path, so a fast emitter leaves a spread trail instead of one clump per frame.
    p.m_Position += velocity * t + (m_EmitterPos - m_PreviousEmitterPos) * f + Mul(rotation, point);
    p.m_Velocity = velocity;
    InitParticleTail(r, p, rotation, &point);
}

// ---- MeshParticleEmitter

struct MeshParticleEmitter::SpawnFrame
{
    XorshiftRandom* random;
    Vector3f velocity;
    Matrix3x3f rotation;
    Matrix3x3f scale;
    Matrix3x3f normals;
    bool normalsUsable;
    float dt;
};

void MeshParticleEmitter::Reset()
{
    ParticleEmitter::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = m_MaxNormalVelocity = 0.0f;
    m_Mesh = PPtr<Mesh>();
}

template<class TransferFunction>
void MeshParticleEmitter::TransferFields(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
TEVLO_IMPLEMENT_TRANSFERS(MeshParticleEmitter);

void MeshParticleEmitter::InitParticleAt(const SpawnFrame& frame, Particle& p, const Vector3f& point, const Vector3f& normal, bool hasNormal) const
{
    XorshiftRandom& r = *frame.random;
    const Vector3f v = Mul(frame.scale, point);
    Vector3f n(0.0f, 0.0f, 0.0f);
    if (hasNormal && frame.normalsUsable)
    {
        n = Mul(frame.normals, normal);
        const float length = Magnitude(n);
        // A zero, infinite or NaN length gives a zero normal, so bad mesh data costs the particle
        // its normal speed but does not spoil its velocity.
        n = length > 0.0f && std::isfinite(length) ? n / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
    p.m_Position = m_PreviousEmitterPos;
    const float t = frame.dt * (1.0f - r.NextFloat01());
    const float f = r.NextFloat01();
    p.m_Position += frame.velocity * t + (m_EmitterPos - m_PreviousEmitterPos) * f + Mul(frame.rotation, v);
    // Drawn even if the normal is zero, so a mesh without normals uses the same number of random
    // values.
    const float s = LegacyRangedRandom(r, m_MinNormalVelocity, m_MaxNormalVelocity);
    p.m_Velocity = frame.velocity + n * s;
    InitParticleTail(r, p, frame.rotation, nullptr);
}

// Chooses among four placements: at the emitter when there is no usable geometry, at successive
// vertices, at random vertices, or inside random triangles. m_Systematic is tested first and wins
// over m_InterpolateTriangles.
void MeshParticleEmitter::SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation, size_t first)
{
    SpawnFrame frame;
    frame.random = &GetLegacyParticleRandom(kLegacyRandomMesh);
    frame.velocity = velocity;
    frame.rotation = rotation;
    frame.dt = GetFrameDelta();
    Transform* t = GetGameObject().QueryTransform();
    frame.scale = t != nullptr ? t->GetWorldScale() : IdentityMatrix3();
    frame.normals = rotation;
    // Normals need the inverse transpose of rotation times scale; under uneven scaling the plain
    // matrix would tilt them away from the surface.
    frame.normals.MultiplyInPlace(frame.scale);
    // A zero scale has no normal matrix: such meshes give no normal speed.
    frame.normalsUsable = frame.normals.InvertTranspose();
    XorshiftRandom& r = *frame.random;

    Mesh* mesh = m_Mesh.Get();
    const bool usable = mesh != nullptr && mesh->GetSubMeshCount() >= 1 && mesh->GetSubMesh(0).indexCount != 0 && mesh->GetVertexCount() > 0;
    std::vector<Vector3f> positions, normals;
    const UInt16* indices = nullptr;
    uint32_t indexCount = 0;
    bool hasNormals = false;
    if (usable)
    {
        positions.resize(mesh->GetVertexCount());
        mesh->GetVertices(positions.data());
        hasNormals = (mesh->GetAvailableChannels() & (1u << 1)) != 0;
        if (hasNormals)
        {
            normals.resize(positions.size());
            mesh->GetNormals(normals.data());
        }
        indices = mesh->GetSubMeshBuffer16(0);
        // A missing index buffer gives a count of 0. Vertex placement still works then, and
        // triangle placement falls back to the emitter.
        indexCount = indices != nullptr ? std::min(mesh->GetSubMesh(0).indexCount, mesh->GetTotalIndexCount()) : 0;
    }
    const uint32_t vertexCount = uint32_t(positions.size());
    const auto fromVertex = [&](Particle& p, uint32_t index) {
        InitParticleEnergy(r, p, frame.dt);
        InitParticleAt(frame, p, positions[index], hasNormals ? normals[index] : Vector3f(0.0f, 0.0f, 0.0f), hasNormals);
    };
    const auto atEmitter = [&](Particle& p) {
        InitParticleEnergy(r, p, frame.dt);
        InitParticleAt(frame, p, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), false);
    };
    // The blend of a triangle whose indices are all inside the vertices.
    const auto fromTriangle = [&](Particle& p, uint32_t a, uint32_t b, uint32_t c) {
        float wa = r.NextFloat01(), wb = r.NextFloat01();
        // Two independent draws cover a square, so the half outside the triangle is folded back.
        // Weights 0.7 and 0.6 become 0.3 and 0.4, leaving 0.3 for the third corner instead of
        // -0.3.
        if (wa + wb > 1.0f)
        {
            wa = 1.0f - wa;
            wb = 1.0f - wb;
        }
        const float wc = 1.0f - wa - wb;
        const Vector3f point = positions[a] * wa + positions[b] * wb + positions[c] * wc;
        const Vector3f normal = hasNormals ? normals[a] * wa + normals[b] * wb + normals[c] * wc : Vector3f(0.0f, 0.0f, 0.0f);
        InitParticleAt(frame, p, point, normal, hasNormals);
    };
    // Tests the value stored at position j, not j itself, which must already be below indexCount.
    const auto inside = [&](uint32_t j) { return indices[j] < vertexCount; };

    // Triangle placement needs three indices: below, the strip branch takes a remainder by
    // indexCount - 2, which would be zero for two indices.
    if (!usable || (m_InterpolateTriangles && !m_Systematic && indexCount < 3))
    {
        for (size_t i = first; i < particles.size(); ++i)
        {
            atEmitter(particles[i]);
            GetInfo().Encapsulate(particles[i].m_Position);
        }
        return;
    }
    if (m_Systematic)
    {
        // The index lives on between bursts, and the mesh may since have been replaced by one with
        // fewer vertices.
        if (m_VertexIndex < 0 || uint32_t(m_VertexIndex) >= vertexCount)
            m_VertexIndex = 0;
        for (size_t i = first; i < particles.size(); ++i)
        {
            fromVertex(particles[i], uint32_t(m_VertexIndex));
            GetInfo().Encapsulate(particles[i].m_Position);
            m_VertexIndex = uint32_t(m_VertexIndex + 1) >= vertexCount ? 0 : m_VertexIndex + 1;
        }
        return;
    }
    if (!m_InterpolateTriangles)
    {
        for (size_t i = first; i < particles.size(); ++i)
        {
            fromVertex(particles[i], r.NextU32() % vertexCount);
            GetInfo().Encapsulate(particles[i].m_Position);
        }
        return;
    }
    const int topology = mesh->GetSubMesh(0).topology;
    // For other topologies the particles keep the zeroes EmitParticles gave them, so an animator
    // removes them for lack of energy in the same frame.
    if (topology != 0 && topology != 1)
        return;
    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        InitParticleEnergy(r, p, frame.dt);
        bool found = false;
        uint32_t a = 0, b = 0, c = 0;
        if (topology == 0)
        {
            const uint32_t triangles = indexCount / 3;
            // Picks a whole triangle: 12 indices make 4 triangles, and k = 2 reads indices 6, 7
            // and 8.
            const uint32_t k = triangles >= 1 ? r.NextU32() % triangles : 0;
            a = indices[3 * k], b = indices[3 * k + 1], c = indices[3 * k + 2];
            // Checked before the corners are used to look up positions; a triangle with an index
            // out of range puts the particle at the emitter.
            found = inside(3 * k) && inside(3 * k + 1) && inside(3 * k + 2);
        }
        else
        {
            // A new position is drawn for a degenerate triangle, then the
            // strip is walked forward from it; after indexCount draws the
            // strip counts as having no usable triangle.
            const auto usableAt = [&](uint32_t j) {
                return indices[j - 2] != indices[j - 1] && indices[j - 1] != indices[j] && indices[j - 2] != indices[j] && inside(j - 2) &&
                       inside(j - 1) && inside(j);
            };
            // j is the last corner of a strip triangle, so it starts at 2. With 10 indices the
            // remainder is 0 to 7 and j is 2 to 9.
            uint32_t j = 2 + r.NextU32() % (indexCount - 2);
            found = usableAt(j);
            for (uint32_t tries = 0; !found && tries < indexCount; ++tries)
            {
                j = 2 + r.NextU32() % (indexCount - 2);
                for (uint32_t k = j; k < indexCount && !found; ++k)
                    if (usableAt(k))
                    {
                        j = k;
                        found = true;
                    }
            }
            if (found)
                a = indices[j - 2], b = indices[j - 1], c = indices[j];
        }
        if (found)
            fromTriangle(p, a, b, c);
        else
            InitParticleAt(frame, p, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), false);
        GetInfo().Encapsulate(p.m_Position);
    }
}

// ---- ParticleAnimator

ParticleAnimator::ParticleAnimator(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
    // The same five keys as in Reset, a fade in and out again; keep the two in step.
    m_ColorAnimation[0] = ColorRGBA32(255, 255, 255, 10);
    m_ColorAnimation[1] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[2] = ColorRGBA32(255, 255, 255, 255);
    m_ColorAnimation[3] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[4] = ColorRGBA32(255, 255, 255, 10);
}

void ParticleAnimator::Reset()
{
    Component::Reset();
    m_DoesAnimateColor = true;
    const uint8_t alphas[5] = {10, 180, 255, 180, 10};
    for (int i = 0; i < 5; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
    m_WorldRotationAxis = m_LocalRotationAxis = m_RndForce = m_Force = Vector3f(0.0f, 0.0f, 0.0f);
    m_SizeGrow = 0.0f;
    m_Damping = 1.0f;
    m_StopSimulation = false;
    m_Autodestruct = 0;
}

void ParticleAnimator::ClampFields()
{
    // NaN fails the comparison and becomes 0, which stops particles instead of spreading NaN into
    // their velocities.
    m_Damping = m_Damping >= 0.0f ? std::min(m_Damping, 1.0f) : 0.0f;
    // Below −1 the growth per second has no real power; NaN grows nothing.
    m_SizeGrow = m_SizeGrow >= -1.0f ? m_SizeGrow : (std::isnan(m_SizeGrow) ? 0.0f : -1.0f);
}

template<class TransferFunction>
void ParticleAnimator::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]", "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < 5; ++i)
    {
        // The colour passes through a packed copy that is assigned back, so one piece of code
        // serves both directions: a read brings in the new value, a write returns the same one.
        PackedColorRGBA c = PackedColorRGBA::From(m_ColorAnimation[i]);
        transfer.Transfer(c, kNames[i]);
        m_ColorAnimation[i] = c.ToColor();
    }
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow");
    transfer.Transfer(m_RndForce, "rndForce");
    transfer.Transfer(m_Force, "force");
    transfer.Transfer(m_Damping, "damping");
    transfer.Transfer(m_StopSimulation, "stopSimulation");
    // Only a yes or no is stored, though the field also has a state 2. Setting it back on reads
    // alone means that saving a running animator does not lose that state.
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        SetAutodestruct(autodestruct);
    ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(ParticleAnimator);

bool ParticleAnimator::ShouldAutodestruct(const ParticleEmitterInfo& info) const
{
    // State 1 waits for an emitter that has emitted and then stopped. State 2 means particles have
    // been seen, so an empty array is enough. Outside play mode nothing is destroyed.
    return m_Autodestruct != 0 && IsPlayMode() && (m_Autodestruct == 2 || (info.hasEmitted && !info.emitting));
}

ColorRGBA32 ParticleAnimator::BlendColors(ColorRGBA32 from, ColorRGBA32 to, uint32_t w)
{
    const uint32_t c0 = Pack(from), c1 = Pack(to);
    // Two channels are blended in one word, the empty byte above each taking the overflow, which
    // the mask removes. From 200 to 100 at w = 128 gives 150, even though the difference wraps.
    // Since the divisor is 256, w = 255 stops just short of the second colour.
    const uint32_t rb = ((c0 & 0x00FF00FFu) + ((((c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu)) * w) >> 8)) & 0x00FF00FFu;
    const uint32_t ga = ((((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * w + (c0 & 0xFF00FF00u)) & 0xFF00FF00u;
    return Unpack(rb | ga);
}

void ParticleAnimator::UpdateAnimator(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    if (particles.empty())
    {
        // Scheduled once: the delayed destruction runs in the next pass.
        if (!m_DestroyScheduled && ShouldAutodestruct(info))
            if (GameObject* go = GetGameObjectPtr())
            {
                m_DestroyScheduled = true;
                DestroyObjectDelayed(go, -100.0f);
            }
        return;
    }
    // Reached only with particles present, so from now on an empty array means they have all died.
    if (m_Autodestruct == 1)
        m_Autodestruct = 2;
    // A stopped simulation also stops ageing, so the particles stay and the object does not
    // destroy itself.
    if (m_StopSimulation)
        return;
    info.ResetBounds();
    AnimateParticles(particles, info, dt);
    if (m_SizeGrow >= 0.0f)
    {
        // The largest size a particle can grow to in its lifetime: 0.1 with a growth of 1 over 3
        // seconds gives 0.1 * 2^3 = 0.8. An overflow becomes FLT_MAX so that the bound stays
        // finite.
        const float limit = info.maxEmitterParticleSize * std::pow(m_SizeGrow + 1.0f, info.maxEnergy);
        info.maxParticleSize = std::isfinite(limit) ? limit : FLT_MAX;
    }
    else
        info.maxParticleSize = info.maxEmitterParticleSize;
}

void ParticleAnimator::AnimateParticles(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    const Vector3f F = m_Force * dt;
    const Vector3f Rf = m_RndForce * dt;
    Transform* t = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    Vector3f axis;
    // The two axes are given in different spaces; whichever does not match the simulation space is
    // converted before they are added.
    if (info.useWorldSpace)
        axis = m_WorldRotationAxis + (t != nullptr ? t->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis);
    else
        axis = m_LocalRotationAxis + (t != nullptr ? t->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis);
    const Vector3f A = axis * dt;
    // Damping and growth are rates per second, so raising them to dt makes them independent of the
    // frame rate: with damping 0.5, two steps of half a second multiply by 0.707 each, 0.5 in all.
    const float d = std::pow(m_Damping, dt);
    const float g = std::pow(m_SizeGrow + 1.0f, dt);
    // Reversed because energy counts down: a new particle starts near x = 4, which is the first
    // animation colour, and ends at x = 0, the last.
    const ColorRGBA32 keys[5] = {m_ColorAnimation[4], m_ColorAnimation[3], m_ColorAnimation[2], m_ColorAnimation[1], m_ColorAnimation[0]};
    XorshiftRandom& r = GetLegacyParticleRandom(kLegacyRandomAnimator);
    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        p.m_Energy -= dt;
        if (!(p.m_Energy > 0.0f))
        {
            // The last particle fills the gap and is handled next, as i does not advance. Removal
            // is cheap but does not keep the order.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        if (m_DoesAnimateColor)
        {
            float x = 4.0f * p.m_Energy / p.m_StartEnergy;
            // The upper limit keeps k at 3 or less, so keys[k + 1] stays in the array. It is
            // needed because the spawn allowance can put energy above its start: 3.001 of 3 gives
            // 4.0013.
            x = x >= 0.0f ? std::min(x, 4.0f - 0.00001f) : 0.0f;
            const int k = int(x);
            const uint32_t w = uint32_t((x - float(k)) * 255.0f + 0.5f);
            p.m_Color = BlendColors(keys[k], keys[k + 1], w);
        }
        const float ux = r.NextFloat01(), uy = r.NextFloat01(), uz = r.NextFloat01();
        const Vector3f random(Rf.x * (1.0f - ux) - Rf.x * ux, Rf.y * (1.0f - uy) - Rf.y * uy, Rf.z * (1.0f - uz) - Rf.z * uz);
        Vector3f v = d * p.m_Velocity + F + random;
        // A first-order turn about the axis. The added part is perpendicular to v, so speed grows
        // slightly: by about 0.5% for a turn of 0.1 at right angles to the axis.
        v = v + Cross(A, v);
        p.m_Velocity = v;
        // Uses the velocity just computed; the collider relies on this to find where the step
        // began.
        p.m_Position += v * dt;
        p.m_Size *= g;
        info.Encapsulate(p.m_Position);
        p.m_Rotation += p.m_AngularVelocity * dt;
        ++i;
    }
}

// ---- WorldParticleCollider

WorldParticleCollider::WorldParticleCollider(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

void WorldParticleCollider::Reset()
{
    Component::Reset();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0f;
}

template<class TransferFunction>
void WorldParticleCollider::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}
TEVLO_IMPLEMENT_TRANSFERS(WorldParticleCollider);

void WorldParticleCollider::UpdateParticleCollider(LegacyParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return;
    const float kill2 = m_MinKillVelocity * m_MinKillVelocity;
    const bool local = !info.useWorldSpace;
    Matrix4x4f toWorld, toLocal;
    if (local)
    {
        Transform* t = GetGameObject().QueryTransform();
        // Local particles are tested in world space. Leaving out scale keeps lengths equal in both
        // spaces, so particle size and kill speed need no conversion.
        toWorld = t != nullptr ? t->GetLocalToWorldMatrixNoScale() : Matrix4x4f();
        if (t == nullptr)
            toWorld.SetIdentity();
        InvertAffineMatrix4x4(toWorld, toLocal);
    }
    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        const Vector3f position = local ? toWorld.MultiplyPoint3(p.m_Position) : p.m_Position;
        const Vector3f velocity = local ? toWorld.MultiplyVector3(p.m_Velocity) : p.m_Velocity;
        const Vector3f d = velocity * dt;
        // Steps back along the velocity to the point the particle left this frame, so a fast one
        // cannot pass through a thin collider unseen.
        const Vector3f origin = position - d;
        const float length = Magnitude(d);
        // A particle that hardly moved has no direction to trace, and dividing by its length would
        // fail; NaN is skipped here too.
        if (!(length >= 0.00001f))
        {
            ++i;
            continue;
        }
        RaycastServiceHit hit;
        // Half the size is added so that the particle's edge, not its centre, meets the surface.
        if (!raycast->Raycast(Ray3{origin, d / length}, length + p.m_Size * 0.5f, m_CollidesWith.m_Bits, hit))
        {
            ++i;
            continue;
        }
        const Vector3f& n = hit.normal;
        // Mirrors the velocity on the surface and scales it. Falling at (0, -2, 0) onto a floor
        // with normal (0, 1, 0) gives (0, 2, 0), and a bounce factor of 0.5 leaves (0, 1, 0).
        const Vector3f v = m_BounceFactor * (velocity - 2.0f * Dot(velocity, n) * n);
        // Slightly more than half the size, so the particle rests just clear of the surface it
        // hit.
        const Vector3f placed = hit.point + n * (p.m_Size * 0.51f);
        p.m_Velocity = local ? toLocal.MultiplyVector3(v) : v;
        p.m_Position = local ? toLocal.MultiplyPoint3(placed) : placed;
        // Hits are many when the data asks for many particles: one frame's
        // queue of messages is capped so that it cannot grow without bound.
        if (m_SendCollisionMessage && m_QueuedHits.size() < 65536)
            m_QueuedHits.push_back(hit.colliderInstanceID);
        p.m_Energy -= m_CollisionEnergyLoss;
        // The hit has already been queued, so a particle that dies here still reports it. The
        // speed compared is the one after the bounce, and a kill velocity of 0 removes none for
        // being slow.
        if (!(p.m_Energy > 0.0f) || SqrMagnitude(p.m_Velocity) < kill2)
        {
            p = particles.back();
            particles.pop_back();
            continue;
        }
        info.Encapsulate(p.m_Position);
        ++i;
    }
}

void WorldParticleCollider::SendQueuedMessages()
{
    if (m_QueuedHits.empty())
        return;
    std::vector<int> hits;
    // The queue is moved to a local and the ID copied because a handler may destroy this collider;
    // after the first send, no member may be touched.
    hits.swap(m_QueuedHits);
    const int self = GetInstanceID();
    // Every send looks both sides up again: a handler may destroy either.
    for (int other : hits)
        for (int side = 0; side < 2; ++side)
        {
            auto* me = dynamic_cast<Component*>(Object::FindObjectByInstanceID(self));
            auto* them = dynamic_cast<Component*>(Object::FindObjectByInstanceID(other));
            GameObject* a = me != nullptr ? me->GetGameObjectPtr() : nullptr;
            GameObject* b = them != nullptr ? them->GetGameObjectPtr() : nullptr;
            // Leaves only the loop over the two sides; later hits are still tried.
            if (a == nullptr || b == nullptr)
                break;
            // Each side is told about the other: first the particle object receives the one it
            // hit, then the reverse.
            MessageData data(GameObject::kClassID, reinterpret_cast<intptr_t>(side == 0 ? b : a));
            (side == 0 ? a : b)->SendMessageToComponents(kOnParticleCollision, data);
        }
}

// ---- Installation

namespace
{
// Once a level is in, with the generators just reseeded, the emitters run
// once more, so its one-shot bursts are there in its first frame.
void RefreshLegacyParticlesAfterLevelLoad() { ParticleEmitter::UpdateAllParticleEmitters(); }

// A mesh emitter spawns from the mesh of the filter beside it.
void GiveMeshEmitterTheFiltersMesh(MeshFilter& filter)
{
    if (auto* emitter = filter.GetGameObject().QueryComponentOfType<MeshParticleEmitter>())
        if (emitter->GetMesh() != filter.GetSharedMesh())
            emitter->SetMesh(filter.GetSharedMesh());
}
void UpdateLegacyParticlesStep() { ParticleEmitter::UpdateAllParticleEmitters(); }
} // namespace

void InitializeLegacyParticles()
{
    // Must stay ahead of the refresh below, which emits particles and so should draw from freshly
    // seeded generators.
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Register(&ReseedLegacyParticleRandoms);
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Register(&RefreshLegacyParticlesAfterLevelLoad);
    SetMeshFilterMeshChangedHook(&GiveMeshEmitterTheFiltersMesh);
}
void CleanupLegacyParticles()
{
    // The hook is cleared first, then the callbacks are removed in the reverse order of their
    // registration.
    SetMeshFilterMeshChangedHook(nullptr);
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Unregister(&RefreshLegacyParticlesAfterLevelLoad);
    GetGlobalCallbackList(kDidLoadLevelCallbacks).Unregister(&ReseedLegacyParticleRandoms);
}

void InstallLegacyParticles()
{
    // The per-frame walk hangs on this pointer alone; the callbacks above only add one extra walk
    // after a level load.
    GetPlayerLoopSteps().updateLegacyParticles = &UpdateLegacyParticlesStep;
}
