#pragma once
#include "Runtime/Particles/ParticleSystemModule.h"

// Rotational speed over lifetime (radians per second), added each step.
class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "RotationModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
    }
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t from,
        size_t to) const;
    // Closed form: the rotation the curve accumulates over each particle's age.
    void UpdateProcedural(const ParticleSystemPlaybackState& state, ParticleBuffer& ps) const;

    MinMaxCurve curve;
};

// Rotational speed by speed mapped through `range`.
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
    void CheckConsistency();
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemPlaybackState& state, ParticleBuffer& ps, size_t from,
        size_t to) const;

    MinMaxCurve curve;
    Vector2f range = Vector2f(0.0f, 1.0f);
};
