#pragma once
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"

// Start state of new particles, gravity, and the per-step clearing of the
// accumulators the other modules add into. Always active.
class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();
    static const char* GetTypeString() { return "InitialModule"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        TransferBase(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }
    void CheckConsistency();
    void ResetSeed(const ParticleSystemMainSettings& settings);
    void AwakeFromLoad(const ParticleSystemMainSettings& settings) { ResetSeed(settings); }

    void Start(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
        const Matrix4x4f& emission, size_t first, float t);
    // Appends the particles of a recorded emission event still alive at its age.
    void StartProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
        const ProceduralEmissionEvent& event);
    Vector3f GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state) const;
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps,
        size_t from, size_t to, float dt) const;

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    XorshiftRandom random;
};

// The process-wide automatic seed: 4919 at start, the first call gives 4920.
uint32_t GetAutomaticRandomSeed();
