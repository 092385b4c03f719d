#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptClass;
struct ScriptImage;

// The particle classes of "TevloEngine.dll": the modular particle system
// with its two internal calls and the script-side walk that plays a
// hierarchy, its renderer, and the legacy emitters' particle value.
namespace TevloEngine
{
// The system's internal calls (ScriptApi/Core/ScriptCalls.h), expanded in
// ParticleBindings.cpp; both wait for the particle jobs first.
#define TEVLO_PARTICLE_SYSTEM_MEMBERS(X) \
    X(ParticleSystem, Call, Public, void, set_enableEmission, (bool value), (value), { \
        ::ParticleSystem& system = ScriptingObjectToObject<::ParticleSystem>(self); \
        ::ParticleSystem::SyncJobs(); \
        system.SetEmissionEnabled(value); \
    }) \
    X(ParticleSystem, Call, Private, void, Internal_Play, (), (), { \
        ::ParticleSystem& system = ScriptingObjectToObject<::ParticleSystem>(self); \
        ::ParticleSystem::SyncJobs(); \
        system.Play(true); \
    })

struct ParticleSystem : Component
{
    TEVLO_PARTICLE_SYSTEM_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void PlayWithChildren(bool withChildren);
    void Play() { PlayWithChildren(true); }
    // Null for a null or destroyed root; else the root, then the systems
    // below it whose parents all carry systems, depth first.
    static ScriptArrayOf<ParticleSystem*>* GetParticleSystems(ParticleSystem* root);
    static void GetDirectParticleSystemChildrenRecursive(Transform* transform, ScriptListOf<ParticleSystem*>* particleSystems);
};

TEVLO_PARTICLE_SYSTEM_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct ParticleSystemRenderer : Renderer
{
};

// The legacy particle components; scripts reach their particles through
// the Particle value.
struct ParticleEmitter : Component
{
};
struct EllipsoidParticleEmitter : ParticleEmitter
{
};
struct MeshParticleEmitter : ParticleEmitter
{
};
struct ParticleAnimator : Component
{
};
struct WorldParticleCollider : Component
{
};
struct ParticleRenderer : Renderer
{
};

struct Particle
{
    Vector3 m_Position;
    Vector3 m_Velocity;
    float m_Size;
    float m_Rotation;
    float m_AngularVelocity;
    float m_Energy;
    float m_StartEnergy;
    Color m_Color;

    Vector3 get_position() { return m_Position; }
    void set_position(Vector3 value) { m_Position = value; }
    Vector3 get_velocity() { return m_Velocity; }
    void set_velocity(Vector3 value) { m_Velocity = value; }
    float get_size() { return m_Size; }
    void set_size(float value) { m_Size = value; }
    float get_rotation() { return m_Rotation; }
    void set_rotation(float value) { m_Rotation = value; }
    float get_angularVelocity() { return m_AngularVelocity; }
    void set_angularVelocity(float value) { m_AngularVelocity = value; }
    float get_energy() { return m_Energy; }
    void set_energy(float value) { m_Energy = value; }
    float get_startEnergy() { return m_StartEnergy; }
    void set_startEnergy(float value) { m_StartEnergy = value; }
    Color get_color() { return m_Color; }
    void set_color(Color value) { m_Color = value; }
};

void RegisterParticleScriptClasses(ScriptImage* image, ScriptClass* component, ScriptClass* renderer);
// The particle system's internal calls, derived from its member list.
InternalCallGroup GetParticleBindings();
} // namespace TevloEngine
