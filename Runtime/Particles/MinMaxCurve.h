#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Gradient.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CheckedCurveTransfer.h"
#include "Runtime/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// Values of particle settings: a constant, a curve over normalised time, or a
// random value between two constants or two curves (MinMaxCurve), and the
// same for colours (MinMaxGradient). Curves of at most three keys spanning
// 0..1 also live in a two-segment cubic form that jobs evaluate and
// integrate without a key search.

enum MinMaxCurveState : int16_t
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3,
};

// Two cubic segments split at `timeValue`; coefficients highest power first
// (segment 0 in [0..3], segment 1 in [4..7]), the scale already applied.
struct OptimizedPolynomialCurve
{
    float segments[8] = {};
    float timeValue = 1.0f;
    // The single integral of segment 0 at the split, written by DoubleIntegrate.
    float velocityValue = 0.0f;

    static bool IsCurveSupported(const AnimationCurve& curve);
    bool BuildFromCurve(const AnimationCurve& curve, float scale);
    float Evaluate(float t) const
    {
        if (t <= timeValue)
            return ((segments[0] * t + segments[1]) * t + segments[2]) * t + segments[3];
        const float u = t - timeValue;
        return ((segments[4] * u + segments[5]) * u + segments[6]) * u + segments[7];
    }
    void Integrate();
    void DoubleIntegrate();
    // Of an integrated form: the integral from 0 to t.
    float EvaluateIntegrated(float t) const;
    // Of a doubly integrated form.
    float EvaluateDoubleIntegrated(float t) const;
    std::pair<float, float> GetIntegratedRange() const;
    std::pair<float, float> GetDoubleIntegratedRange() const;
};

// Up to eight cubic segments; segment k covers (times[k-1], times[k]] in
// local time t - times[k-1]; the last segment ends at 1.01.
struct PolynomialCurve
{
    static constexpr int kMaxSegments = 8;
    float segments[kMaxSegments][4] = {};
    float integrationCache[kMaxSegments] = {};
    float doubleIntegrationCache[kMaxSegments] = {};
    float times[kMaxSegments] = {};
    int segmentCount = 0;

    static bool IsCurveSupported(const AnimationCurve& curve);
    void BuildFromCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    std::pair<float, float> GetIntegratedRange() const;
    std::pair<float, float> GetDoubleIntegratedRange() const;
};

// Real roots of a x³ + b x² + c x + d; returns their count (0..3).
int SolveCubic(float a, float b, float c, float d, float roots[3]);
// (scale, offset) mapping lo..hi onto 0..1.
std::pair<float, float> RangeToScaleOffset(float lo, float hi);
// Value range of a curve over its keys, wrap modes ignored; (0, 0) without keys.
std::pair<float, float> GetCurveRange(const AnimationCurve& curve);
// Cubic of the segment between keys i and i+1 in local time (a, b, c, d).
void GetSegmentCoefficients(const AnimationCurve& curve, int i, float out[4]);

// The serialized "AnimationCurve" of a particle setting. Keys read from a
// file keep only finite times and values, in time order.
template<class TransferFunction>
void TransferParticleCurve(TransferFunction& transfer, AnimationCurve& curve, const char* name);

class MinMaxCurve
{
public:
    MinMaxCurve();

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool BuildOptimizedCurves();
    float Evaluate(float t, float r) const
    {
        switch (minMaxState)
        {
        case kMinMaxScalar:
            return scalar;
        case kMinMaxTwoScalars:
            return (1.0f - r) * scalar * FirstKeyValue(minCurve) + r * scalar * FirstKeyValue(maxCurve);
        default:
            if (isOptimized)
                return (1.0f - r) * polyMin.Evaluate(t) + r * polyMax.Evaluate(t);
            return EvaluateSlow(t, r);
        }
    }
    // The emission rate's rule: the maximum side.
    float EvaluateMax(float t) const { return Evaluate(t, 1.0f); }
    std::pair<float, float> GetRange() const;
    std::pair<float, float> GetIntegratedRange() const;
    std::pair<float, float> GetDoubleIntegratedRange() const;
    void BuildPolynomialCurves(PolynomialCurve& maxOut, PolynomialCurve& minOut) const;
    // The integral and the double integral of the value over 0..t, blended by r.
    float EvaluateIntegrated(float t, float r) const;
    float EvaluateDoubleIntegrated(float t, float r) const;
    bool UsesMinCurve() const { return minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars; }

    static float FirstKeyValue(const AnimationCurve& c) { return c.GetKeyCount() > 0 ? c.GetKey(0).value : 0.0f; }
    void SetScalar(float value) { scalar = value; BuildOptimizedCurves(); }
    void SetState(int16_t state) { minMaxState = state; BuildOptimizedCurves(); }
    // Two constants (state 3), rebuilt.
    void SetTwoConstants(float lo, float hi);

    OptimizedPolynomialCurve polyMax;
    OptimizedPolynomialCurve polyMin;
    float scalar = 1.0f;
    int16_t minMaxState = kMinMaxScalar;
    bool isOptimized = false;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

private:
    float EvaluateSlow(float t, float r) const;
};

template<>
struct SerializeTraits<MinMaxCurve>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class TransferFunction>
    static void Transfer(MinMaxCurve& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

enum MinMaxGradientState : int16_t
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3,
};

// A 16-bit time of a float time: negative and NaN give 0, above 1 gives 65535.
inline uint32_t ParticleTimeTo16(float t)
{
    if (!(t > 0.0f))
        return 0;
    if (t > 1.0f)
        return 65535;
    return uint32_t(t * 65535.0f + 0.5f);
}

// Fixed-point colour helpers of the particle modules.
ColorRGBA32 EvaluateGradientTable(const OptimizedGradient& table, uint32_t time16);
ColorRGBA32 EvaluateGradientFixed(const Gradient& gradient, uint32_t time16);
ColorRGBA32 BlendColors(ColorRGBA32 p, ColorRGBA32 q, uint32_t b);
inline ColorRGBA32 MultiplyColors(ColorRGBA32 c, ColorRGBA32 g)
{
    return ColorRGBA32(uint8_t((c.r * (g.r + 1u)) >> 8), uint8_t((c.g * (g.g + 1u)) >> 8), uint8_t((c.b * (g.b + 1u)) >> 8),
        uint8_t((c.a * (g.a + 1u)) >> 8));
}

class MinMaxGradient
{
public:
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Direct evaluation (no tables), as new particles take their colour.
    ColorRGBA32 Evaluate(float t, uint32_t randomByte) const;
    ColorRGBA32 EvaluateTwoGradients(float t, uint32_t randomByte) const;
    void BuildLookupTables(OptimizedGradient& maxTable, OptimizedGradient& minTable) const;

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 maxColor = ColorRGBA32(255, 255, 255, 255);
    int16_t minMaxState = kMinMaxGradientColor;
};

template<>
struct SerializeTraits<MinMaxGradient>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    static void Transfer(MinMaxGradient& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// ---- Transfers

template<class TransferFunction>
void TransferParticleCurve(TransferFunction& transfer, AnimationCurve& curve, const char* name)
{
    if (transfer.IsRemapping())
        return;
    TransferCheckedCurve<kMemTempAlloc>(transfer, curve, name);
}

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    TransferParticleCurve(transfer, maxCurve, "maxCurve");
    TransferParticleCurve(transfer, minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        if (minMaxState < kMinMaxScalar || minMaxState > kMinMaxTwoScalars)
            minMaxState = kMinMaxScalar;
        if (std::isnan(scalar))
            scalar = 1.0f;
        isOptimized = BuildOptimizedCurves();
    }
}

template<class TransferFunction>
void TransferParticleColor32(TransferFunction& transfer, ColorRGBA32& color, const char* name);
template<class TransferFunction>
void TransferParticleGradient(TransferFunction& transfer, Gradient& gradient, const char* name);

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    TransferParticleGradient(transfer, maxGradient, "maxGradient");
    TransferParticleGradient(transfer, minGradient, "minGradient");
    TransferParticleColor32(transfer, minColor, "minColor");
    TransferParticleColor32(transfer, maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        if (minMaxState < kMinMaxGradientColor || minMaxState > kMinMaxGradientTwoGradients)
            minMaxState = kMinMaxGradientColor;
    }
}

// "ColorRGBA" with one "rgba" leaf.
struct PackedColorField
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
};

inline uint32_t PackColor(ColorRGBA32 c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; }
inline ColorRGBA32 UnpackColor(uint32_t v) { return ColorRGBA32(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)); }

template<class TransferFunction>
void TransferParticleColor32(TransferFunction& transfer, ColorRGBA32& color, const char* name)
{
    PackedColorField field;
    field.rgba = PackColor(color);
    transfer.Transfer(field, name);
    if (transfer.IsReading())
        color = UnpackColor(field.rgba);
}

struct GradientField
{
    Gradient* g;
    static const char* GetTypeString() { return "GradientNEW"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[8] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[8] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            TransferParticleColor32(transfer, g->m_Keys[i], kKeys[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(g->m_ColorTimes[i], kColorTimes[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(g->m_AlphaTimes[i], kAlphaTimes[i]);
        transfer.Transfer(g->m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(g->m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if (transfer.IsReading())
            g->ValidateKeyCounts();
    }
};

template<class TransferFunction>
void TransferParticleGradient(TransferFunction& transfer, Gradient& gradient, const char* name)
{
    if (transfer.IsRemapping())
        return;
    GradientField field{&gradient};
    transfer.Transfer(field, name);
}
