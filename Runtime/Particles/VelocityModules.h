#pragma once
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

// Velocity over lifetime, added into the animated velocity each step.
class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t from,
        size_t to) const;
    // Closed form: the displacement the curves give over each particle's age.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps) const;
    // Box of the displacement over `time` in the system's local space.
    void CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& localToWorld, float time) const;

    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
};

// Limits the speed over lifetime, as a whole or per axis, with dampening.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
    void CheckConsistency();
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t from,
        size_t to) const;

    MinMaxCurve x, y, z, magnitude;
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;
};

// Acceleration over lifetime.
class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t from,
        size_t to, float dt);
    // Closed form: the velocity and the position the force adds from birth
    // to each particle's age.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps) const;
    // Box of the displacement over `time` in the system's local space.
    void CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& localToWorld, float time) const;

    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    XorshiftRandom random{0u};
};

// Wind zones pushing the particles: the main thread snapshots the active
// zones before the update job, which adds their pull to the velocities.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
    void CheckConsistency() { multiplier = FiniteOr(multiplier, 1.0f); }
    // Main thread, before the job: every active wind zone's transform and
    // current gust strength at the time since the scene was loaded.
    static void GatherWindZones(ParticleSystemPlaybackState& state, double timeSinceSceneLoad);
    static void ReleaseWindZones(ParticleSystemPlaybackState& state);
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t from,
        size_t to, float dt) const;

    float multiplier = 1.0f;
};
