/*
 * Multiplies particle colours by a gradient, read either at a particle's normalized age or at its
 * speed mapped to 0..1. Both updates build the lookup tables once per call, then pass each
 * particle through one tinting helper. The result is multiplied into the colour array, so the
 * array must be filled beforehand.
 */
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
void Tint(const MinMaxGradient& g, const OptimizedGradient& maxTable, const OptimizedGradient& minTable, uint32_t seed, uint32_t offset,
    float t, ColorRGBA32& out)
{
    const uint32_t time = ParticleTimeTo16(t);
    ColorRGBA32 c;
    switch (g.minMaxState)
    {
    case kMinMaxGradientGradient:
        c = EvaluateGradientTable(maxTable, time);
        break;
    case kMinMaxGradientTwoColors:
        // The weight comes from seed and offset, not from t, so the blend holds steady as the
        // particle ages.
        c = BlendColors(g.minColor, g.maxColor, ParticleRandomByte(seed, offset));
        break;
    case kMinMaxGradientTwoGradients:
        c = BlendColors(EvaluateGradientTable(minTable, time), EvaluateGradientTable(maxTable, time), ParticleRandomByte(seed, offset));
        break;
    default:
        c = g.maxColor;
        break;
    }
    out = MultiplyColors(out, c);
}
} // namespace

void ColorModule::Update(const ParticleBuffer& ps, ColorRGBA32* colors, size_t from, size_t to) const
{
    OptimizedGradient maxTable{}, minTable{};
    gradient.BuildLookupTables(maxTable, minTable);
    for (size_t i = from; i < to; ++i)
        Tint(gradient, maxTable, minTable, ps.randomSeed[i], kParticleRandomColor, NormalizedAge(ps, i), colors[i]);
}

void CheckSpeedRange(Vector2f& range)
{
    if (!std::isfinite(range.x) || !std::isfinite(range.y))
        range = Vector2f(0.0f, 1.0f);
    // The upper end stays and the lower one moves: (5, 2) becomes (1.999, 2).
    if (range.y - 0.001f < range.x)
        range.x = range.y - 0.001f;
}

float SpeedToCurveTime(float speed, const Vector2f& range)
{
    const float gap = range.y - range.x;
    // Near 1e6 floats lie 0.0625 apart, so subtracting 0.001 changes nothing and even a checked
    // range can have equal ends.
    if (!(gap > 0.0f))
        return speed >= range.y ? 1.0f : 0.0f;
    const std::pair<float, float> so = RangeToScaleOffset(range.x, range.y);
    const float t = speed * so.first + so.second;
    // Written negated so that NaN also ends up at 0.
    if (!(t > 0.0f))
        return 0.0f;
    return std::min(1.0f, t);
}

void ColorBySpeedModule::CheckConsistency() { CheckSpeedRange(range); }

void ColorBySpeedModule::Update(const ParticleBuffer& ps, ColorRGBA32* colors, size_t from, size_t to) const
{
    OptimizedGradient maxTable{}, minTable{};
    gradient.BuildLookupTables(maxTable, minTable);
    for (size_t i = from; i < to; ++i)
    {
        // Both velocity parts count towards the speed.
        const float speed = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]);
        Tint(gradient, maxTable, minTable, ps.randomSeed[i], kParticleRandomColorBySpeed, SpeedToCurveTime(speed, range), colors[i]);
    }
}
