/*
 * Scales the sizes of a range of particles by age or speed, and turns age into a position on a
 * texture sheet. The Update methods leave the particle buffer unchanged and write to the caller's
 * array for indices from `from` up to but not including `to`. The size modules multiply into that
 * array, so it must already hold sizes; UVModule overwrites it. Random blends come from the
 * particle's stored seed and a salt, which keeps the draws for different purposes apart.
 * UVModule::CheckConsistency must run before its Update, which divides by tilesY.
 */
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
constexpr uint32_t kSizeSalt = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSalt = 0xF3857F6Fu;
constexpr uint32_t kFrameSalt = 0x13740583u;
constexpr uint32_t kRowSalt = 0xAF502044u;
// Tile counts come from the file: capped so that their product, the sheet's
// tile count, stays far inside an int.
constexpr int32_t kMaxTiles = 1024;

float GeneralKernel(const MinMaxCurve& c, float u, float r)
{
    // At r = 1 the maximum curve wins, at r = 0 the minimum: with scalar 2, curve values 0.5 and
    // 0.25 and r = 0.25, the result is 0.25 × 1 + 0.75 × 0.5 = 0.625.
    const float m = c.maxCurve.Evaluate(u) * c.scalar;
    if (c.minMaxState == kMinMaxTwoCurves)
        return r * m + (1.0f - r) * c.minCurve.Evaluate(u) * c.scalar;
    return m;
}
} // namespace

float EvaluateSizeKernel(const MinMaxCurve& c, float u, float r)
{
    if (c.minMaxState == kMinMaxScalar)
        return c.scalar;
    if (!c.isOptimized)
        return GeneralKernel(c, u, r);
    if (c.minMaxState == kMinMaxCurve)
        return c.polyMax.Evaluate(u);
    return (1.0f - r) * c.polyMin.Evaluate(u) + r * c.polyMax.Evaluate(u);
}

void SizeModule::Update(const ParticleBuffer& ps, float* sizes, size_t from, size_t to) const
{
    for (size_t i = from; i < to; ++i)
    {
        const float v = curve.minMaxState == kMinMaxScalar ? curve.scalar
                                                           : EvaluateSizeKernel(curve, NormalizedAge(ps, i), ParticleRandomFloat(ps.randomSeed[i], kSizeSalt));
        // The comparison turns a negative factor and a NaN alike into 0, so neither reaches the
        // size.
        sizes[i] *= v > 0.0f ? v : 0.0f;
    }
}

void SizeBySpeedModule::CheckConsistency() { CheckSpeedRange(range); }

void SizeBySpeedModule::Update(const ParticleBuffer& ps, float* sizes, size_t from, size_t to) const
{
    for (size_t i = from; i < to; ++i)
    {
        float v = curve.scalar;
        if (curve.minMaxState != kMinMaxScalar)
        {
            const float u = SpeedToCurveTime(Magnitude(ps.velocity[i] + ps.animatedVelocity[i]), range);
            v = EvaluateSizeKernel(curve, u, ParticleRandomFloat(ps.randomSeed[i], kSizeBySpeedSalt));
        }
        sizes[i] *= v > 0.0f ? v : 0.0f;
    }
}

void UVModule::CheckConsistency()
{
    animationType = std::max(0, std::min(1, animationType));
    tilesX = std::max(1, std::min(kMaxTiles, tilesX));
    tilesY = std::max(1, std::min(kMaxTiles, tilesY));
    if (!std::isfinite(cycles))
        cycles = 1.0f;
    cycles = std::min(cycles, 1e6f);
    const float whole = std::trunc(cycles);
    // Whole cycles, at least one: 2.7 becomes 2, while 0.4 and −3 become 1.
    cycles = whole > 1.0f ? whole : 1.0f;
    // Needs the clamped tilesY: with 4 rows the index ends up in 0 to 3.
    rowIndex = std::max(0, std::min(tilesY - 1, rowIndex));
    if (std::isnan(frameOverTime.scalar))
        frameOverTime.scalar = 1.0f;
    frameOverTime.scalar = std::max(0.0f, std::min(1.0f, frameOverTime.scalar));
    frameOverTime.BuildOptimizedCurves();
}

void UVModule::Update(const ParticleBuffer& ps, float* frames, size_t from, size_t to) const
{
    // Rows start at row / tilesY exactly: a row size multiplied back up
    // (41 columns × 2 rows gives 0.49999997) would land in the row above.
    const float rowSize = 1.0f / float(tilesY);
    const float fixedRowStart = float(rowIndex) / float(tilesY);
    for (size_t i = from; i < to; ++i)
    {
        const float u = NormalizedAge(ps, i);
        const float r = ParticleRandomFloat(ps.randomSeed[i], kFrameSalt);
        float v;
        const MinMaxCurve& c = frameOverTime;
        if (c.minMaxState == kMinMaxTwoScalars)
            v = (1.0f - r) * c.scalar * MinMaxCurve::FirstKeyValue(c.minCurve) + r * c.scalar * MinMaxCurve::FirstKeyValue(c.maxCurve);
        else if (c.minMaxState == kMinMaxScalar)
            v = c.scalar;
        else if (c.isOptimized)
            v = (1.0f - r) * c.polyMin.Evaluate(u) + r * c.polyMax.Evaluate(u);
        else
            v = GeneralKernel(c, u, r);
        const float x = cycles * v;
        // Keeps the fraction, so repeats wrap: 3 cycles at v = 0.5 give 1.5 and so 0.5, and v = 1
        // lands back on 0.
        float f = x - std::floor(x);
        if (!std::isfinite(f))
            f = 0.0f;
        if (animationType == 0)
            frames[i] = f;
        else if (!randomRow)
            frames[i] = (rowSize + fixedRowStart) * f + fixedRowStart * (1.0f - f);
        else
        {
            int row = int(std::floor(float(tilesY) * ParticleRandomFloat(ps.randomSeed[i], kRowSalt)));
            // A draw of exactly 1 would give row tilesY, one past the last.
            row = std::min(row, tilesY - 1);
            const float rowStart = float(row) / float(tilesY);
            frames[i] = (1.0f - f) * rowStart + f * (rowSize + rowStart);
        }
    }
}
