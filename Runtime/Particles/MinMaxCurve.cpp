/*
 * Turns keyed animation curves into piecewise cubics so that a value, its integral and its double
 * integral over 0..t come from plain polynomial arithmetic. Both polynomial forms follow one
 * order: BuildFromCurve, then one of Integrate or DoubleIntegrate, which rewrites the coefficients
 * in place, then the evaluator or range method matching that step. MinMaxCurve keeps a two-segment
 * pair with the scale baked in, integrates copies of it, and falls back to freshly built
 * eight-segment curves when a curve does not fit. The colour half interpolates gradient keys in
 * integer arithmetic on 16-bit times, with blend weights counted in 256ths.
 */
#include "Runtime/Particles/MinMaxCurve.h"
#include <cfloat>
#include <limits>

namespace
{
// Serves both as the slope value that marks a stepped segment and as the starting bound of an
// empty range.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Keys at exactly 0 and 1 meet the two-segment form's support test, so a constant built here can
// be optimized.
AnimationCurve DefaultCurve(float value)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, value));
    curve.AddKey(Keyframe(1.0f, value));
    curve.SetPreInfinity(kInternalWrapModeClamp);
    curve.SetPostInfinity(kInternalWrapModeClamp);
    return curve;
}

// A NaN v leaves the range unchanged, because both comparisons inside min and max fail and the
// first argument is returned.
void Include(std::pair<float, float>& range, float v)
{
    range.first = std::min(range.first, v);
    range.second = std::max(range.second, v);
}

// Quartic a/4 x⁴ + b/3 x³ + c/2 x² + d x with the divided coefficients.
float IntegratedValue(const float* c, float x) { return x * (c[3] + x * (c[2] + x * (c[1] + x * c[0]))); }
} // namespace

// Converts the Hermite segment to power form in unnormalised local time, x = time - lhs.time. Key
// i + 1 must exist. Example: keys (0, 0) and (0.5, 1) with zero slopes give a = -2 / 0.125 = -16
// and b = 3 / 0.25 = 12, and at x = 0.5 the cubic yields -2 + 3 = 1, the right key's value.
void GetSegmentCoefficients(const AnimationCurve& curve, int i, float out[4])
{
    const Keyframe& lhs = curve.GetKey(i);
    const Keyframe& rhs = curve.GetKey(i + 1);
    // The floor keeps the divisions below finite when two keys share a time.
    const float dx = std::max(rhs.time - lhs.time, 0.0001f);
    // An infinite slope on either side means a step: the left value holds for the whole segment.
    // Fed into the formulas below, it would produce infinite or NaN coefficients.
    if (lhs.outSlope == kInf || rhs.inSlope == kInf || lhs.outSlope == -kInf || rhs.inSlope == -kInf)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = lhs.value;
        return;
    }
    const float dy = rhs.value - lhs.value;
    // Slopes are per unit of time; multiplying by dx turns them into rises over the segment,
    // comparable with dy.
    const float m1 = lhs.outSlope * dx;
    const float m2 = rhs.inSlope * dx;
    out[0] = (m1 + m2 - 2.0f * dy) / (dx * dx * dx);
    out[1] = (3.0f * dy - 2.0f * m1 - m2) / (dx * dx);
    out[2] = lhs.outSlope;
    out[3] = lhs.value;
}

// ---- Two-segment form

bool OptimizedPolynomialCurve::IsCurveSupported(const AnimationCurve& curve)
{
    // Zero or one key is accepted wherever it lies, since the result is a constant. Two or three
    // keys must start at 0 and end at 1, within 1e-4, because this form has no room for flat
    // lead-in or tail segments.
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n >= 2)
        return std::fabs(curve.GetKey(0).time) < 1e-4f && std::fabs(curve.GetKey(n - 1).time - 1.0f) < 1e-4f;
    return true;
}

// On false the members keep their previous contents, so the result must be checked before they are
// used. An empty curve succeeds and gives zero everywhere.
bool OptimizedPolynomialCurve::BuildFromCurve(const AnimationCurve& curve, float scale)
{
    if (!IsCurveSupported(curve))
        return false;
    // The constant cases write just the lowest coefficient of each segment and rely on the rest
    // being zero.
    std::fill(std::begin(segments), std::end(segments), 0.0f);
    // A split at 1 leaves the whole 0..1 span to segment 0; a middle key moves it further down.
    timeValue = 1.0f;
    velocityValue = 0.0f;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[3] = segments[7] = scale * curve.GetKey(0).value;
        return true;
    }
    GetSegmentCoefficients(curve, 0, segments);
    if (n == 3)
    {
        GetSegmentCoefficients(curve, 1, segments + 4);
        timeValue = curve.GetKey(1).time;
    }
    else
        std::copy(segments, segments + 4, segments + 4);
    // Value and integrals are linear in the coefficients, so scaling here replaces a
    // multiplication at each evaluation. It comes after the copy so that both segments are scaled
    // once.
    for (float& c : segments)
        c *= scale;
    return true;
}

// Folds the divisors of the antiderivative into the coefficients; the constant term needs none.
// Call it once per build: a second call would divide again, and Evaluate no longer gives the
// curve's value afterwards.
void OptimizedPolynomialCurve::Integrate()
{
    for (int s = 0; s < 2; ++s)
    {
        segments[s * 4 + 0] /= 4.0f;
        segments[s * 4 + 1] /= 3.0f;
        segments[s * 4 + 2] /= 2.0f;
    }
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    const float s = timeValue;
    // Must run before the loop, as it needs the undivided coefficients. For a constant 2 split at
    // 0.5 it stores 1.
    velocityValue = s * (segments[3] + s * (segments[2] / 2.0f + s * (segments[1] / 3.0f + segments[0] / 4.0f * s)));
    for (int k = 0; k < 2; ++k)
    {
        // Integrating x³, x², x and 1 twice gives x⁵/20, x⁴/12, x³/6 and x²/2. The shared factor
        // x² is left to the evaluator.
        segments[k * 4 + 0] /= 20.0f;
        segments[k * 4 + 1] /= 12.0f;
        segments[k * 4 + 2] /= 6.0f;
        segments[k * 4 + 3] /= 2.0f;
    }
}

// Splits t into the part spent in each segment and adds both integrals. Before the split b is 0
// and its term vanishes. A constant 2 split at 0.5 gives 2 × 0.5 + 2 × 0.25 = 1.5 at t = 0.75.
float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    const float a = std::min(t, timeValue);
    const float b = std::max(t - timeValue, 0.0f);
    return IntegratedValue(segments, a) + IntegratedValue(segments + 4, b);
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float x0 = std::min(t, timeValue);
    const float x1 = std::max(0.0f, t - timeValue);
    const float* a = segments;
    const float* b = segments + 4;
    // The middle term carries the integral reached at the split through the second segment. For a
    // constant 2 split at 0.5, t = 0.75 gives 0.25 + 0.25 × 1 + 0.0625 = 0.5625, which equals t².
    return x0 * x0 * (((a[0] * x0 + a[1]) * x0 + a[2]) * x0 + a[3]) + x1 * velocityValue +
        x1 * x1 * (((b[0] * x1 + b[1]) * x1 + b[2]) * x1 + b[3]);
}

// An integral turns where the value it sums crosses zero, so testing those roots and the segment
// ends finds the extremes. Needs the form left by Integrate. The range starts at (0, 0) because
// the integral is 0 at t = 0.
std::pair<float, float> OptimizedPolynomialCurve::GetIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float start = 0.0f;
    for (int k = 0; k < 2; ++k)
    {
        // When the split is at 1, the second pass has no length: its roots are rejected and it
        // merely repeats the end point.
        const float end = k == 0 ? timeValue : 1.0f;
        const float* c = segments + k * 4;
        float roots[3];
        // The factors 4, 3 and 2 undo Integrate's divisions and recover the original value cubic.
        const int count = SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
        // Roots are in segment-local time. One outside the segment belongs to a stretch where
        // another cubic applies, so it is dropped.
        for (int i = 0; i < count; ++i)
            if (roots[i] >= 0.0f && start + roots[i] < end)
                Include(range, EvaluateIntegrated(start + roots[i]));
        Include(range, EvaluateIntegrated(end));
        start = end;
    }
    return range;
}

// Samples 20 steps of 0.05 instead of solving for extremes, so the result is an approximation: a
// peak between two samples is not seen. The start needs no sample, as the double integral is 0
// there.
std::pair<float, float> OptimizedPolynomialCurve::GetDoubleIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        Include(range, EvaluateDoubleIntegrated(t));
    }
    return range;
}

// ---- Eight-segment form

bool PolynomialCurve::IsCurveSupported(const AnimationCurve& curve)
{
    const int k = curve.GetKeyCount();
    if (k == 0)
        return true;
    // Counts k - 1 gaps between keys, plus a flat lead-in if the first key is not at 0 and a flat
    // tail if the last is not at 1. Nine keys spanning 0..1 need 8 segments and fit; eight keys
    // from 0.1 to 0.9 need 9 and do not.
    const int segments = k + (curve.GetKey(k - 1).time != 1.0f ? 1 : 0) - (curve.GetKey(0).time == 0.0f ? 1 : 0);
    return segments <= kMaxSegments;
}

void PolynomialCurve::BuildFromCurve(const AnimationCurve& curve, float scale)
{
    *this = PolynomialCurve();
    // One zero segment covering the whole span is already a complete result for an empty curve,
    // and a single key just fills in its constant.
    segmentCount = 1;
    times[0] = 1.01f;
    const int k = curve.GetKeyCount();
    if (k == 0)
        return;
    if (k == 1)
    {
        segments[0][3] = scale * curve.GetKey(0).value;
        return;
    }
    int n = 0;
    // Holds the first key's value from 0 until that key's time.
    if (curve.GetKey(0).time != 0.0f)
    {
        segments[n][3] = curve.GetKey(0).value;
        times[n++] = curve.GetKey(0).time;
    }
    // The bound on n protects the fixed arrays: segments beyond the eighth are left out.
    for (int i = 0; i + 1 < k && n < kMaxSegments; ++i)
    {
        GetSegmentCoefficients(curve, i, segments[n]);
        times[n++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(k - 1).time != 1.0f && n < kMaxSegments)
    {
        segments[n][3] = curve.GetKey(k - 1).value;
        times[n++] = 1.0f;
    }
    // Moves the last end past 1, so that a t slightly above 1 through rounding still finds a
    // segment instead of reaching the evaluators' fallback.
    times[n - 1] = 1.01f;
    segmentCount = n;
    for (int s = 0; s < n; ++s)
        for (float& c : segments[s])
            c *= scale;
}

// Besides dividing the coefficients, stores in integrationCache[s] the integral from 0 to the
// start of segment s, so an evaluation adds a single partial segment. Call once per build.
void PolynomialCurve::Integrate()
{
    float previousEnd = 0.0f;
    for (int s = 0; s < segmentCount; ++s)
    {
        segments[s][0] /= 4.0f;
        segments[s][1] /= 3.0f;
        segments[s][2] /= 2.0f;
    }
    integrationCache[0] = 0.0f;
    for (int s = 1; s < segmentCount; ++s)
    {
        const float length = times[s - 1] - previousEnd;
        // Works on the divided coefficients, so it has to follow the loop above. A first segment
        // of constant 2 ending at 0.25 gives integrationCache[1] = 0.5.
        integrationCache[s] = integrationCache[s - 1] + IntegratedValue(segments[s - 1], length);
        previousEnd = times[s - 1];
    }
}

void PolynomialCurve::DoubleIntegrate()
{
    // Single-integral offsets first, from the undivided coefficients.
    float previousEnd = 0.0f;
    integrationCache[0] = 0.0f;
    for (int s = 1; s < segmentCount; ++s)
    {
        const float* c = segments[s - 1];
        const float x = times[s - 1] - previousEnd;
        integrationCache[s] = integrationCache[s - 1] + x * (c[3] + x * (c[2] / 2.0f + x * (c[1] / 3.0f + x * c[0] / 4.0f)));
        previousEnd = times[s - 1];
    }
    // Divides only after the single integrals are stored and before the double integrals below,
    // which expect these divisors.
    for (int s = 0; s < segmentCount; ++s)
    {
        segments[s][0] /= 20.0f;
        segments[s][1] /= 12.0f;
        segments[s][2] /= 6.0f;
        segments[s][3] /= 2.0f;
    }
    previousEnd = 0.0f;
    doubleIntegrationCache[0] = 0.0f;
    for (int s = 1; s < segmentCount; ++s)
    {
        const float* c = segments[s - 1];
        const float x = times[s - 1] - previousEnd;
        // Adds three parts: the double integral so far, the single integral at the segment's start
        // carried over its length, and the segment's own contribution.
        doubleIntegrationCache[s] = doubleIntegrationCache[s - 1] + integrationCache[s - 1] * x +
            x * x * (c[3] + x * (c[2] + x * (c[1] + x * c[0])));
        previousEnd = times[s - 1];
    }
}

// The first segment whose end is not below t is used, so a boundary time belongs to the earlier
// segment, and a negative t extends segment 0. A t above the last end, or NaN, matches none and
// gives 1.
float PolynomialCurve::EvaluateIntegrated(float t) const
{
    float previousEnd = 0.0f;
    for (int s = 0; s < segmentCount; ++s)
    {
        if (t <= times[s])
            return integrationCache[s] + IntegratedValue(segments[s], t - previousEnd);
        previousEnd = times[s];
    }
    return 1.0f;
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    float previousEnd = 0.0f;
    for (int s = 0; s < segmentCount; ++s)
    {
        if (t <= times[s])
        {
            const float u = t - previousEnd;
            const float* c = segments[s];
            return doubleIntegrationCache[s] + integrationCache[s] * u + u * u * (c[3] + u * (c[2] + u * (c[1] + u * c[0])));
        }
        previousEnd = times[s];
    }
    return 1.0f;
}

std::pair<float, float> PolynomialCurve::GetIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float start = 0.0f;
    for (int s = 0; s < segmentCount; ++s)
    {
        const float* c = segments[s];
        // The last segment is stored as ending at 1.01, but the range covers only 0..1.
        const float end = std::min(times[s], 1.0f);
        float roots[3];
        const int count = SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
        for (int i = 0; i < count; ++i)
            if (roots[i] >= 0.0f && start + roots[i] < end)
                Include(range, EvaluateIntegrated(start + roots[i]));
        Include(range, EvaluateIntegrated(end));
        start = times[s];
    }
    return range;
}

std::pair<float, float> PolynomialCurve::GetDoubleIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        // The running sum can drift slightly off 1 by the last step; the final segment's extended
        // end still covers it.
        t += 0.05f;
        Include(range, EvaluateDoubleIntegrated(t));
    }
    return range;
}

// Works in double and drops to a quadratic or linear solve when the leading coefficients are near
// zero. Roots come unsorted, a double root appears twice, and a constant reports none, so callers
// filter by interval. Example: x³ - 6x² + 11x - 6 has p = -2, q = -1/3, r = 0, hence x1 = 3; the
// remaining x² - 3x + 2 gives 2 and 1.
int SolveCubic(float af, float bf, float cf, float df, float roots[3])
{
    const double a = af, b = bf, c = cf, d = df;
    int count = 0;
    if (std::fabs(a) >= 0.0001)
    {
        // Substituting x = y - p removes the square term and leaves y³ + 3qy + 2r = 0. The sign of
        // D then tells one real root (or repeated ones) from three distinct ones.
        const double p = b / (3.0 * a);
        const double q = c / a / 3.0 - p * p;
        const double r = d / a / 2.0 + p * p * p - c / a * p / 2.0;
        const double D = q * q * q + r * r;
        double x1;
        if (D >= 0.0)
        {
            // Cardano's formula. cbrt accepts negative arguments, which either sum may be.
            const double s = std::sqrt(D);
            x1 = std::cbrt(-r + s) + std::cbrt(-r - s) - p;
        }
        else
        {
            // D < 0 forces q < 0, so the square root is real and the division by it is defined.
            const double root = std::sqrt(-q * q * q);
            // Rounding can leave the ratio a hair outside acos's domain.
            const double ratio = std::max(-1.0, std::min(1.0, -r / root));
            const double angle = std::acos(ratio);
            const double m = std::cbrt(root);
            // m equals √-q, so m - q / m is 2√-q, the amplitude of the trigonometric solution.
            x1 = (m - q / m) * std::cos(angle / 3.0) - p;
        }
        roots[count++] = float(x1);
        // Dividing the cubic by (x - x1) leaves this quadratic, whose real roots are the other
        // two.
        const double qa = a, qb = a * x1 + b, qc = b * x1 + c + a * x1 * x1;
        if (std::fabs(qa) < 1e-5)
        {
            if (std::fabs(qb) > 1e-5)
                roots[count++] = float(-qc / qb);
        }
        else
        {
            const double disc = qb * qb - 4.0 * qa * qc;
            if (disc >= 0.0)
            {
                const double s = std::sqrt(disc);
                roots[count++] = float((-qb + s) / (2.0 * qa));
                roots[count++] = float((-qb - s) / (2.0 * qa));
            }
        }
        return count;
    }
    if (std::fabs(b) < 1e-5)
    {
        if (std::fabs(c) > 1e-5)
            roots[count++] = float(-d / c);
        return count;
    }
    // A negative discriminant means the parabola never reaches zero.
    const double disc = c * c - 4.0 * b * d;
    if (disc < 0.0)
        return 0;
    const double s = std::sqrt(disc);
    roots[count++] = float((-c + s) / (2.0 * b));
    roots[count++] = float((-c - s) / (2.0 * b));
    return count;
}

// lo and hi must differ, as their distance is the divisor. For -1..3 the result is (0.25, 0.25),
// which maps -1 to 0 and 3 to 1.
std::pair<float, float> RangeToScaleOffset(float lo, float hi)
{
    const float scale = 1.0f / (hi - lo);
    return {scale, -lo * scale};
}

std::pair<float, float> GetCurveRange(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return {0.0f, 0.0f};
    // Starts inverted, so the first Include sets both ends.
    std::pair<float, float> range(kInf, -kInf);
    if (n == 1)
    {
        Include(range, curve.GetKey(0).value);
        return range;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        const Keyframe& lhs = curve.GetKey(i);
        const Keyframe& rhs = curve.GetKey(i + 1);
        Include(range, lhs.value);
        float c[4];
        GetSegmentCoefficients(curve, i, c);
        // Coefficients of the derivative 3ax² + 2bx + c, whose roots are the candidate interior
        // extremes. A stepped segment has all three at zero and adds none.
        const double qa = 3.0 * c[0], qb = 2.0 * c[1], qc = c[2];
        double xs[2];
        int count = 0;
        if (std::fabs(qa) < 1e-5)
        {
            if (std::fabs(qb) > 1e-5)
                xs[count++] = -qc / qb;
        }
        else
        {
            const double disc = qb * qb - 4.0 * qa * qc;
            if (disc >= 0.0)
            {
                const double s = std::sqrt(disc);
                xs[count++] = (-qb + s) / (2.0 * qa);
                xs[count++] = (-qb - s) / (2.0 * qa);
            }
        }
        for (int k = 0; k < count; ++k)
        {
            const float x = float(xs[k]);
            // Keeps strictly earlier times than the right key; the ends are covered by the key
            // values themselves.
            if (x >= 0.0f && lhs.time + x < rhs.time)
                Include(range, c[3] + x * (c[2] + x * (c[1] + x * c[0])));
        }
        Include(range, rhs.value);
    }
    return range;
}

// ---- MinMaxCurve

MinMaxCurve::MinMaxCurve()
    : maxCurve(DefaultCurve(1.0f))
    , minCurve(DefaultCurve(0.0f))
{
    polyMax.BuildFromCurve(maxCurve, 1.0f);
    polyMin.BuildFromCurve(minCurve, 1.0f);
}

// The scale and the choice of curves are baked into the polynomials, so this must run again after
// scalar, minMaxState or either curve changes. Both sides are built before the results are
// combined, so a failure of the first does not leave the second stale.
bool MinMaxCurve::BuildOptimizedCurves()
{
    const bool a = polyMax.BuildFromCurve(maxCurve, scalar);
    // Without a minimum curve both sides hold the same polynomial, and the blend in Evaluate then
    // gives the same value for whatever r.
    const bool b = polyMin.BuildFromCurve(UsesMinCurve() ? minCurve : maxCurve, scalar);
    isOptimized = a && b;
    return isOptimized;
}

void MinMaxCurve::SetTwoConstants(float lo, float hi)
{
    // Scale 1 lets the curves hold lo and hi directly. With 2 and 6, r = 0.25 evaluates to 0.75 ×
    // 2 + 0.25 × 6 = 3.
    scalar = 1.0f;
    minMaxState = kMinMaxTwoScalars;
    minCurve = DefaultCurve(lo);
    maxCurve = DefaultCurve(hi);
    BuildOptimizedCurves();
}

// Reads the raw curves, which are unscaled, so scalar is applied here, unlike on the polynomial
// path.
float MinMaxCurve::EvaluateSlow(float t, float r) const
{
    if (minMaxState == kMinMaxCurve)
        return scalar * maxCurve.Evaluate(t);
    return r * scalar * maxCurve.Evaluate(t) + (1.0f - r) * scalar * minCurve.Evaluate(t);
}

std::pair<float, float> MinMaxCurve::GetRange() const
{
    if (minMaxState == kMinMaxScalar)
        return {scalar, scalar};
    std::pair<float, float> range = GetCurveRange(maxCurve);
    if (UsesMinCurve())
    {
        const std::pair<float, float> other = GetCurveRange(minCurve);
        range.first = std::min(range.first, other.first);
        range.second = std::max(range.second, other.second);
    }
    float lo = range.first * scalar, hi = range.second * scalar;
    // A negative scalar reverses the ends: 0..1 scaled by -2 becomes -2..0.
    if (lo > hi)
        std::swap(lo, hi);
    return {lo, hi};
}

// The outputs hold plain value cubics; the caller still has to integrate them before using the
// integral evaluators.
void MinMaxCurve::BuildPolynomialCurves(PolynomialCurve& maxOut, PolynomialCurve& minOut) const
{
    maxOut.BuildFromCurve(maxCurve, scalar);
    minOut.BuildFromCurve(UsesMinCurve() ? minCurve : maxCurve, scalar);
}

float MinMaxCurve::EvaluateIntegrated(float t, float r) const
{
    // A constant integrates as the value it gives, not as the curves it may
    // still carry from an earlier state.
    if (minMaxState == kMinMaxScalar || minMaxState == kMinMaxTwoScalars)
        return Evaluate(t, r) * t;
    float hi, lo;
    if (isOptimized)
    {
        // Integration overwrites coefficients, so it runs on copies; the members must keep serving
        // Evaluate.
        OptimizedPolynomialCurve a = polyMax, b = polyMin;
        a.Integrate();
        b.Integrate();
        hi = a.EvaluateIntegrated(t);
        lo = b.EvaluateIntegrated(t);
    }
    else
    {
        PolynomialCurve a, b;
        BuildPolynomialCurves(a, b);
        a.Integrate();
        b.Integrate();
        hi = a.EvaluateIntegrated(t);
        lo = b.EvaluateIntegrated(t);
    }
    // r counts only between two curves; a single curve takes the maximum side.
    return minMaxState == kMinMaxTwoCurves ? r * hi + (1.0f - r) * lo : hi;
}

float MinMaxCurve::EvaluateDoubleIntegrated(float t, float r) const
{
    // The double integral of a constant v is v t² / 2, so 4 at t = 0.5 gives 0.5.
    if (minMaxState == kMinMaxScalar || minMaxState == kMinMaxTwoScalars)
        return Evaluate(t, r) * 0.5f * t * t;
    float hi, lo;
    if (isOptimized)
    {
        OptimizedPolynomialCurve a = polyMax, b = polyMin;
        a.DoubleIntegrate();
        b.DoubleIntegrate();
        hi = a.EvaluateDoubleIntegrated(t);
        lo = b.EvaluateDoubleIntegrated(t);
    }
    else
    {
        PolynomialCurve a, b;
        BuildPolynomialCurves(a, b);
        a.DoubleIntegrate();
        b.DoubleIntegrate();
        hi = a.EvaluateDoubleIntegrated(t);
        lo = b.EvaluateDoubleIntegrated(t);
    }
    return minMaxState == kMinMaxTwoCurves ? r * hi + (1.0f - r) * lo : hi;
}

namespace
{
// The range both polynomial forms of the curve (the stored optimized pair or a freshly built pair)
// reach once `integrate` has prepared them and `range` has read them, joined into one span.
template <class Integrate, class Range>
std::pair<float, float> JoinedPolynomialRange(const MinMaxCurve& curve, Integrate integrate, Range range)
{
    // The by-value parameters copy the stored pair before it is integrated, and being generic they
    // take either polynomial type.
    const auto join = [&](auto hi, auto lo) {
        integrate(hi);
        integrate(lo);
        const std::pair<float, float> a = range(hi), b = range(lo);
        return std::pair<float, float>{std::min(a.first, b.first), std::max(a.second, b.second)};
    };
    if (curve.isOptimized)
        return join(curve.polyMax, curve.polyMin);
    PolynomialCurve hi, lo;
    curve.BuildPolynomialCurves(hi, lo);
    return join(hi, lo);
}
} // namespace

std::pair<float, float> MinMaxCurve::GetIntegratedRange() const
{
    return JoinedPolynomialRange(
        *this, [](auto& c) { c.Integrate(); }, [](const auto& c) { return c.GetIntegratedRange(); });
}

std::pair<float, float> MinMaxCurve::GetDoubleIntegratedRange() const
{
    return JoinedPolynomialRange(
        *this, [](auto& c) { c.DoubleIntegrate(); }, [](const auto& c) { return c.GetDoubleIntegratedRange(); });
}

// ---- Colours

ColorRGBA32 BlendColors(ColorRGBA32 p, ColorRGBA32 q, uint32_t b)
{
    // The shift rounds down, also for a falling channel: 100 to 50 at b = 128 gives 100 - 25 = 75.
    // A weight of 255 stops just short of q, for example 254 between 0 and 255; 256 would reach
    // it.
    const auto mix = [b](uint8_t lo, uint8_t hi) { return uint8_t(int(lo) + ((int(hi) - int(lo)) * int(b) >> 8)); };
    return ColorRGBA32(mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a));
}

namespace
{
// a + floor((b − a) × f / 256), per channel.
uint8_t Lerp8(uint8_t a, uint8_t b, uint32_t f) { return uint8_t(int(a) + ((int(b) - int(a)) * int(f) >> 8)); }
ColorRGBA32 Lerp32(ColorRGBA32 a, ColorRGBA32 b, uint32_t f)
{
    return ColorRGBA32(Lerp8(a.r, b.r, f), Lerp8(a.g, b.g, f), Lerp8(a.b, b.b, f), Lerp8(a.a, b.a, f));
}
} // namespace

ColorRGBA32 EvaluateGradientTable(const OptimizedGradient& table, uint32_t time)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    const int count = std::min<int>(table.keyCount, 16);
    if (count <= 1)
        return white;
    // Clamping to the first and last key keeps the unsigned subtraction below from wrapping
    // around.
    time = std::max(table.times[0], std::min(table.times[count - 1], time));
    for (int i = 1; i < count; ++i)
    {
        if (time <= table.times[i])
        {
            // Multiplying by the interval's stored reciprocal replaces a division; the shift
            // leaves the weight in the 256ths that Lerp32 expects.
            const uint32_t f = ((time - table.times[i - 1]) * table.reciprocals[i]) >> 16;
            return Lerp32(UnpackColor(table.colors[i - 1]), UnpackColor(table.colors[i]), f);
        }
    }
    return white;
}

// Colour and alpha read the same m_Keys array but follow separate time lists and counts. With
// fewer than two colour keys the colour is white; with fewer than two alpha keys the alpha from
// the colour pass stands.
ColorRGBA32 EvaluateGradientFixed(const Gradient& g, uint32_t time)
{
    ColorRGBA32 result(255, 255, 255, 255);
    const int n = std::min<int>(g.m_NumColorKeys, Gradient::kMaxKeys);
    uint8_t alpha = 255;
    if (n > 1)
    {
        const uint32_t t = std::max<uint32_t>(g.m_ColorTimes[0], std::min<uint32_t>(g.m_ColorTimes[n - 1], time));
        for (int i = 0; i + 1 < n; ++i)
        {
            if (t <= g.m_ColorTimes[i + 1])
            {
                uint32_t d = uint32_t(g.m_ColorTimes[i + 1]) - g.m_ColorTimes[i];
                // Two keys at one time would divide by zero; the distance into the interval is
                // then 0, so the left key is returned.
                if (d == 0)
                    d = 1;
                // Gives a weight from 0 to 256, so the right key is reached exactly. With 16-bit
                // times the product is at most 65535 × 65536, which fits 32 bits. Halfway, t =
                // 32768 between 0 and 65535 gives 32768 >> 8 = 128.
                const uint32_t f = (((t - g.m_ColorTimes[i]) * 65536u) / d) >> 8;
                const ColorRGBA32 c = Lerp32(g.m_Keys[i], g.m_Keys[i + 1], f);
                result = ColorRGBA32(c.r, c.g, c.b, 255);
                // Kept apart from the colour because the alpha keys below may replace it.
                alpha = c.a;
                break;
            }
        }
    }
    const int m = std::min<int>(g.m_NumAlphaKeys, Gradient::kMaxKeys);
    if (m > 1)
    {
        const uint32_t t = std::max<uint32_t>(g.m_AlphaTimes[0], std::min<uint32_t>(g.m_AlphaTimes[m - 1], time));
        for (int i = 0; i + 1 < m; ++i)
        {
            if (t <= g.m_AlphaTimes[i + 1])
            {
                uint32_t d = uint32_t(g.m_AlphaTimes[i + 1]) - g.m_AlphaTimes[i];
                if (d == 0)
                    d = 1;
                const uint32_t f = (((t - g.m_AlphaTimes[i]) * 65536u) / d) >> 8;
                // Takes just the alpha channel of the shared keys, weighted by the alpha times.
                alpha = Lerp8(g.m_Keys[i].a, g.m_Keys[i + 1].a, f);
                break;
            }
        }
    }
    result.a = alpha;
    return result;
}

ColorRGBA32 MinMaxGradient::EvaluateTwoGradients(float t, uint32_t randomByte) const
{
    const uint32_t time = ParticleTimeTo16(t);
    // A randomByte of 0 gives the minimum gradient, and larger values move towards the maximum.
    return BlendColors(EvaluateGradientFixed(minGradient, time), EvaluateGradientFixed(maxGradient, time), randomByte);
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t randomByte) const
{
    switch (minMaxState)
    {
    case kMinMaxGradientGradient:
        return EvaluateGradientFixed(maxGradient, ParticleTimeTo16(t));
    case kMinMaxGradientTwoColors:
        return BlendColors(minColor, maxColor, randomByte);
    case kMinMaxGradientTwoGradients:
        return EvaluateTwoGradients(t, randomByte);
    // The single-colour state lands here, as does a state outside the enum.
    default:
        return maxColor;
    }
}

void MinMaxGradient::BuildLookupTables(OptimizedGradient& maxTable, OptimizedGradient& minTable) const
{
    maxGradient.BuildOptimized(maxTable);
    // In other states minTable is left untouched, so it must not be read as if it had been filled.
    if (minMaxState == kMinMaxGradientTwoGradients)
        minGradient.BuildOptimized(minTable);
}
