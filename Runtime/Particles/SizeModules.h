/*
 * Holds the curves and settings by which particle modules scale sizes and choose sheet positions.
 * The settings pass through Transfer; where a module has CheckConsistency, it brings loaded values
 * into range before Update relies on them. Update is const and works on part of the buffer,
 * writing to an array the caller owns.
 */
#pragma once
#include "Runtime/Particles/ParticleSystemModule.h"

// Size over lifetime: multiplies the frame's output sizes.
class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SizeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
    }
    void Update(const ParticleBuffer& ps, float* sizes, size_t from, size_t to) const;

    MinMaxCurve curve;
};

// Size by speed mapped through `range`.
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
    void CheckConsistency();
    void Update(const ParticleBuffer& ps, float* sizes, size_t from, size_t to) const;

    MinMaxCurve curve;
    Vector2f range = Vector2f(0.0f, 1.0f);
};

// The size modules' kernel: the curve at u with the particle's random r.
float EvaluateSizeKernel(const MinMaxCurve& curve, float u, float r);

// Texture-sheet animation: the sheet position of each particle.
class UVModule : public ParticleSystemModule
{
public:
    UVModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        // The bool before this takes a single byte; aligning puts whatever follows in the stream
        // back on its boundary.
        transfer.Align();
    }
    void CheckConsistency();
    void Update(const ParticleBuffer& ps, float* frames, size_t from, size_t to) const;
    void GetNumTiles(int& x, int& y) const
    {
        x = tilesX;
        y = tilesY;
    }

    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    // 0 runs over the whole sheet, 1 stays within one row; CheckConsistency clamps other values to
    // these two.
    int32_t animationType = 0;
    // Used when animationType is 1 and randomRow is off; counts from 0 and ends at tilesY − 1
    // after CheckConsistency.
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};
