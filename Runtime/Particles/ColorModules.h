#pragma once
#include "Runtime/Particles/ParticleSystemModule.h"

// Colour over lifetime: multiplies the frame's output colours.
class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    void Update(const ParticleBuffer& ps, ColorRGBA32* colors, size_t from, size_t to) const;

    MinMaxGradient gradient;
};

// Colour by speed mapped through `range`.
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
    void CheckConsistency();
    void Update(const ParticleBuffer& ps, ColorRGBA32* colors, size_t from, size_t to) const;

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);
};

// Shared by both by-speed modules: range.x below range.y − 0.001, NaN to
// the defaults (0, 1).
void CheckSpeedRange(Vector2f& range);
// Curve time of a speed: (speed − x) / (y − x) clamped to 0..1; a range with
// no gap left gives a step at y.
float SpeedToCurveTime(float speed, const Vector2f& range);
