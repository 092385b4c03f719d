/*
 * Evaluates keyed curves of floats, vectors and quaternions by turning the segment around the
 * sampled time into a cubic and keeping it for the next call. A sample first tries the cached
 * range; on a miss the segment search starts from the cached index, and the coefficients are
 * rebuilt. Times beyond the keys are repeated, mirrored or held according to the wrap modes. Keys
 * must stay sorted by time, since the searches and the end tests depend on it. A change to keys or
 * wrap modes must be followed by invalidation, or old coefficients keep answering.
 */
#include "Runtime/Core/AnimationCurve.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Values are handled component by component through these views.
template<class T> struct Components;
template<> struct Components<float> { static const int kCount = 1; };
template<> struct Components<Vector3f> { static const int kCount = 3; };
template<> struct Components<Quaternionf> { static const int kCount = 4; };

// Relies on T being laid out as kCount consecutive floats, so that component i is the float at
// index i.
template<class T> float* Comp(T& v) { return reinterpret_cast<float*>(&v); }
template<class T> const float* Comp(const T& v) { return reinterpret_cast<const float*>(&v); }

template<class T> T Zero()
{
    T v;
    for (int i = 0; i < Components<T>::kCount; ++i)
        Comp(v)[i] = 0.0f;
    return v;
}

// Which components step (hold the left value) on a segment. The quaternion
// curve steps as a whole when any of its slopes is infinite.
template<class T>
void StepMask(const T& outSlope, const T& inSlope, bool* step)
{
    for (int i = 0; i < Components<T>::kCount; ++i)
        step[i] = Comp(outSlope)[i] == kInfinity || Comp(inSlope)[i] == kInfinity;
}

template<>
void StepMask<Quaternionf>(const Quaternionf& outSlope, const Quaternionf& inSlope, bool* step)
{
    // One infinite slope holds all four components, since holding some while blending the others
    // would mix two rotations component by component.
    bool any = false;
    for (int i = 0; i < 4; ++i)
        any = any || Comp(outSlope)[i] == kInfinity || Comp(inSlope)[i] == kInfinity;
    for (int i = 0; i < 4; ++i)
        step[i] = any;
}
}

template<class T>
KeyframeTpl<T>::KeyframeTpl() : time(0.0f), value(Zero<T>()), inSlope(Zero<T>()), outSlope(Zero<T>())
{
}

template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(Zero<T>()), outSlope(Zero<T>())
{
}

template<class T>
AnimationCurveTpl<T>::Cache::Cache()
{
    Invalidate();
}

template<class T>
void AnimationCurveTpl<T>::Cache::Invalidate()
{
    // A start of +inf with an end of 0 makes the range test fail for every time, so the next
    // sample must rebuild. Index 0 remains a usable starting point for the search.
    index = 0;
    time = kInfinity;
    timeEnd = 0.0f;
    for (T& c : coeff)
        c = Zero<T>();
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl() : m_PreInfinity(kInternalWrapModeClamp), m_PostInfinity(kInternalWrapModeClamp)
{
}

// Both caches hold values derived from the keys, so they have to be dropped together.
template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    // The bound is the first key not earlier than the new one, so a duplicate time can be found
    // just there. Adding 1.5 to keys at 0, 1 and 2 inserts at index 2. A rejected duplicate leaves
    // keys and caches as they were.
    auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                               [](const Key& k, float t) { return k.time < t; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    int index = int(it - m_Curve.begin());
    m_Curve.insert(it, key);
    InvalidateCache();
    return index;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKey(int index)
{
    if (index < 0 || index >= GetKeyCount())
        return;
    m_Curve.erase(m_Curve.begin() + index);
    InvalidateCache();
}

// Slopes are value per time and shrink as time stretches: factor 2 moves a key from 3 to 6 and
// turns slope 4 into 2, keeping the shape. The factor must be positive, as a negative one would
// reverse the key order and zero would put every key at the same time.
template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Key& k : m_Curve)
    {
        k.time *= factor;
        for (int i = 0; i < Components<T>::kCount; ++i)
        {
            Comp(k.inSlope)[i] /= factor;
            Comp(k.outSlope)[i] /= factor;
        }
    }
    InvalidateCache();
}

// Copies the keys without sorting or checking them, so they must arrive in time order. The range
// must not point into this curve's own keys, which the vector's assign does not allow.
template<class T>
void AnimationCurveTpl<T>::Assign(const Key* begin, const Key* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

// Finds the keys on either side of t, trying three segments from the cached index before a binary
// search. A time equal to a key belongs to the segment that starts there; at or past the last key
// both indices are the last key. The curve must hold at least one key, which the evaluating
// callers check first.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int last = GetKeyCount() - 1;
    int i = cache.index;
    if (i != -1 && i <= last)
    {
        if (t > m_Curve[size_t(i)].time)
        {
            // Tries the segments starting at i, i + 1 and i + 2. As t is already past key i, the
            // first later key above t closes the right segment.
            for (int k = 0; k < 3; ++k)
            {
                if (i + k + 1 <= last && t < m_Curve[size_t(i + k + 1)].time)
                {
                    lhs = i + k;
                    rhs = std::min(lhs + 1, last);
                    return;
                }
            }
        }
        else
        {
            // Walks back over keys i, i - 1 and i - 2; the first one not after t starts the
            // segment.
            for (int k = 0; k < 3; ++k)
            {
                if (i >= 0 && t >= m_Curve[size_t(i)].time)
                {
                    lhs = i;
                    rhs = std::min(lhs + 1, last);
                    return;
                }
                --i;
            }
        }
    }
    auto it = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                               [](float value, const Key& k) { return value < k.time; });
    // n counts the keys at or before t: for keys 0, 1, 2 and t = 1.5 it is 2, giving segment 1 to
    // 2.
    int n = int(it - m_Curve.begin());
    // Callers sample inside the key range; a time before the first key still
    // lands on the first segment rather than before the array.
    lhs = std::max(n - 1, 0);
    rhs = std::min(std::max(n, 0), last);
}

// Converts a Hermite segment to power form in x = t - cache.time. Values 0 and 4 two seconds apart
// with flat slopes give a = -1, b = 3, c = d = 0, which yields 2 at x = 1 and 4 at x = 2. The
// offset moves the cached range, not the shape, so a repeated segment can be stored at the time
// where it is sampled.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
    const Key& lhs = m_Curve[size_t(lhsIndex)];
    const Key& rhs = m_Curve[size_t(rhsIndex)];
    cache.index = lhsIndex;
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;

    // The lower limit keeps the divisions below finite when both indices name the same key or two
    // keys coincide.
    float dx = std::max(rhs.time - lhs.time, 0.0001f);
    bool step[4];
    StepMask(lhs.outSlope, rhs.inSlope, step);
    for (int i = 0; i < Components<T>::kCount; ++i)
    {
        float lv = Comp(lhs.value)[i];
        float* a = Comp(cache.coeff[0]) + i;
        float* b = Comp(cache.coeff[1]) + i;
        float* c = Comp(cache.coeff[2]) + i;
        float* d = Comp(cache.coeff[3]) + i;
        if (step[i])
        {
            *a = *b = *c = 0.0f;
            *d = lv;
            continue;
        }
        float dy = Comp(rhs.value)[i] - lv;
        float outSlope = Comp(lhs.outSlope)[i];
        // Multiplying by dx turns slopes per unit of time into value changes over the segment, the
        // same unit as dy.
        float m1 = outSlope * dx;
        float m2 = Comp(rhs.inSlope)[i] * dx;
        *a = (m1 + m2 - 2.0f * dy) / (dx * dx * dx);
        *b = (3.0f * dy - 2.0f * m1 - m2) / (dx * dx);
        *c = outSlope;
        *d = lv;
    }
}

namespace
{
// Does not check that t lies in the cached range; callers test or rebuild first. Quaternion
// components come back as interpolated, without normalising.
template<class T, class CacheT>
T EvaluateCache(const CacheT& cache, float t)
{
    float x = t - cache.time;
    T r;
    for (int i = 0; i < Components<T>::kCount; ++i)
    {
        float a = Comp(cache.coeff[0])[i], b = Comp(cache.coeff[1])[i];
        float c = Comp(cache.coeff[2])[i], d = Comp(cache.coeff[3])[i];
        Comp(r)[i] = d + x * (c + x * (b + x * a));
    }
    return r;
}

// With a, b and c zero the polynomial reduces to d, so every finite time in the range returns
// value. The start must be finite too: an infinite x times a zero coefficient would be NaN.
template<class CacheT, class T>
void SetConstantCache(CacheT& cache, int index, float start, float end, const T& value)
{
    cache.index = index;
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Zero<T>();
    cache.coeff[3] = value;
}
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    float first = m_Curve.front().time;
    float last = m_Curve.back().time;
    if (t >= first && t <= last)
        return t;
    int mode = t < first ? m_PreInfinity : m_PostInfinity;
    float span = last - first;
    // Without a span, repeating or bouncing has nowhere to go but the first key.
    if (mode != kInternalWrapModeClamp && !(span > 0.0f))
        return first;
    // floor, unlike truncation, also brings times before the first key into range: with keys from
    // 0 to 2, -0.5 becomes 1.5.
    if (mode == kInternalWrapModeRepeat)
        return first + ((t - first) - span * std::floor((t - first) / span));
    // Folds time over a period of two spans. For keys from 0 to 2, t = 3 gives 2 - |3 - 0 - 2| = 1
    // on the way back, and t = 5 gives 2 - |5 - 4 - 2| = 1 on the way forward.
    if (mode == kInternalWrapModePingPong)
        return first + span - std::fabs((t - first) - 2.0f * span * std::floor((t - first) / (2.0f * span)) - span);
    return t < first ? first : last;
}

// Sums the Hermite basis directly for the wrapped time. It reads m_Cache as a search hint but
// leaves it unchanged, so a following sample inside the old range still hits.
template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    float wrapped = WrapTime(t);
    int lhsIndex, rhsIndex;
    FindIndexForSampling(m_Cache, wrapped, lhsIndex, rhsIndex);
    const Key& lhs = m_Curve[size_t(lhsIndex)];
    const Key& rhs = m_Curve[size_t(rhsIndex)];

    float dt = rhs.time - lhs.time;
    // At the last key both indices are equal and dt is 0; s = 0 then makes h00 1 and the other
    // weights 0, which returns that key's value.
    float s = dt != 0.0f ? (wrapped - lhs.time) / dt : 0.0f;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = 3.0f * s2 - 2.0f * s3;
    float h11 = s3 - s2;
    bool step[4];
    StepMask(lhs.outSlope, rhs.inSlope, step);
    T r;
    for (int i = 0; i < Components<T>::kCount; ++i)
    {
        float lv = Comp(lhs.value)[i];
        // Here a slope of either sign steps: the direct Hermite sum would
        // otherwise turn an infinite tangent into an infinite or NaN value.
        if (step[i] || std::isinf(Comp(lhs.outSlope)[i]) || std::isinf(Comp(rhs.inSlope)[i]))
        {
            Comp(r)[i] = lv;
            continue;
        }
        float m0 = dt != 0.0f ? Comp(lhs.outSlope)[i] * dt : 0.0f;
        float m1 = dt != 0.0f ? Comp(rhs.inSlope)[i] * dt : 0.0f;
        Comp(r)[i] = h00 * lv + h10 * m0 + h01 * Comp(rhs.value)[i] + h11 * m1;
    }
    return r;
}

template<class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
    // Comes before the key count check, which works because an invalidated cache matches no time.
    if (t >= m_Cache.time && t < m_Cache.timeEnd)
        return EvaluateCache<T>(m_Cache, t);

    const int count = GetKeyCount();
    if (count == 0)
        return Zero<T>();
    if (count == 1)
        return m_Curve[0].value;

    float first = m_Curve.front().time;
    float last = m_Curve.back().time;
    int mode;
    // The last key's own time already counts as after the curve, so under repeat it yields the
    // first key's value.
    if (t >= last)
        mode = m_PostInfinity;
    else if (t < first)
        mode = m_PreInfinity;
    else
    {
        int lhs, rhs;
        FindIndexForSampling(m_Cache, t, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
        return EvaluateCache<T>(m_Cache, t);
    }

    if (mode == kInternalWrapModeRepeat)
    {
        float span = last - first;
        if (span > 0.0f)
        {
            float wrapped = first + (t - first) - span * std::floor((t - first) / span);
            // Rounding can put the wrapped time a hair outside the keys.
            wrapped = std::min(std::max(wrapped, first), last);
            int lhs, rhs;
            FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
            // Shifts the segment to unwrapped time so that later samples in this repetition hit
            // the cache. With keys 0, 1, 2 and t = 5.5, wrapped is 1.5 and the offset 4, so
            // segment 1 to 2 is cached as 5 to 6.
            CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
            return EvaluateCache<T>(m_Cache, t);
        }
        mode = kInternalWrapModeClamp;
    }
    // The cache can shift a segment in time but not mirror it, so ping-pong is computed afresh on
    // each sample beyond the ends.
    if (mode == kInternalWrapModePingPong)
        return EvaluateWithoutCache(t);

    // Clamp, and repeat without a span, end here. Before the first key the range starts 1000
    // before t rather than at -inf, which keeps x finite; an earlier sample simply rebuilds it.
    if (t >= last)
        SetConstantCache(m_Cache, count - 1, last, kInfinity, m_Curve.back().value);
    else
        SetConstantCache(m_Cache, 0, t - 1000.0f, first, m_Curve.front().value);
    return EvaluateCache<T>(m_Cache, t);
}

// Keeps its own cache because m_Cache may hold a wrapped segment for the same time, where this
// method must return the end value. A single key needs no special case: its time is both first and
// last, so one of the constant branches applies.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    if (t >= m_ClampCache.time && t < m_ClampCache.timeEnd)
        return EvaluateCache<T>(m_ClampCache, t);

    const int count = GetKeyCount();
    if (count == 0)
        return Zero<T>();

    float first = m_Curve.front().time;
    float last = m_Curve.back().time;
    if (t >= last)
        SetConstantCache(m_ClampCache, count - 1, last, kInfinity, m_Curve.back().value);
    else if (t < first)
        SetConstantCache(m_ClampCache, 0, t - 1000.0f, first, m_Curve.front().value);
    else
    {
        int lhs, rhs;
        FindIndexForSampling(m_ClampCache, t, lhs, rhs);
        CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    }
    return EvaluateCache<T>(m_ClampCache, t);
}

// The member definitions live in this source file, so each value type needs an instantiation here,
// matching the extern declarations in the header. A new type also needs a Components entry.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
