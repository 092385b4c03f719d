#pragma once
#include <cstddef>
#include <utility>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"

// One key of a curve: time, then value, in slope and out slope of the curve's
// value type. A slope of +infinity makes the segment a step.
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl();
    KeyframeTpl(float inTime, const T& inValue);
};

typedef KeyframeTpl<float> Keyframe;

// Wrap modes before the first and after the last key, stored and serialized
// as these values.
enum InternalWrapMode
{
    kInternalWrapModePingPong = 0,
    kInternalWrapModeRepeat = 1,
    kInternalWrapModeClamp = 2,
};

// Cubic Hermite curve over sorted keys, with a cache of the last segment so
// that slowly advancing sampling costs one polynomial. Evaluation writes the
// cache: a curve must not be evaluated from two threads at once.
// Instantiated for float (AnimationCurve), Vector3f and Quaternionf.
template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Key;
    typedef std::vector<Key, StlAllocatorWithLabel<Key, kMemAnimation>> KeyframeContainer;

    // Inside [time, timeEnd) the value is d + x·(c + x·(b + x·a)), x = t − time.
    struct Cache
    {
        int index;
        float time;
        float timeEnd;
        T coeff[4];

        Cache();
        void Invalidate();
    };

    AnimationCurveTpl();

    // Uses the wrap modes.
    T Evaluate(float time) const;
    // Ignores the wrap modes: constant beyond the ends.
    T EvaluateClamp(float time) const;
    void InvalidateCache();
    // (first time, last time), or (+inf, -inf) without keys.
    std::pair<float, float> GetTimeRange() const;
    // Index of the new key, or -1 when a key has exactly that time.
    int AddKey(const Key& key);
    void RemoveKey(int index);
    void ScaleTime(float factor);
    void Assign(const Key* begin, const Key* end);

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Key& GetKey(int index) const { return m_Curve[size_t(index)]; }
    // Direct access for readers that fill the keys; call InvalidateCache after.
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinity(int mode) { m_PostInfinity = mode; InvalidateCache(); }

    // Exposed for tests of the segment search and the cache.
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const;
    const Cache& GetGeneralCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

private:
    T EvaluateWithoutCache(float time) const;
    float WrapTime(float time) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
