#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Vector3.h"

// One attribute of the particles: a growable array whose capacity never
// shrinks, or a non-owning view into a block of the renderer.
template<class T>
class ParticleArray
{
    static_assert(std::is_trivially_copyable_v<T>, "particle attributes are plain values");

public:
    ParticleArray() = default;
    ~ParticleArray() { Release(); }
    ParticleArray(const ParticleArray&) = delete;
    ParticleArray& operator=(const ParticleArray&) = delete;

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool owns() const { return m_Owned; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

    void resize(size_t count)
    {
        if (count > m_Capacity)
            Grow(count);
        m_Size = count;
    }
    void SetView(T* data, size_t count)
    {
        Release();
        m_Data = data;
        m_Size = count;
        m_Capacity = count;
        m_Owned = false;
    }
    void Release()
    {
        if (m_Owned && m_Data != nullptr)
            TEVLO_FREE(kMemDynamicArray, m_Data);
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
        m_Owned = true;
    }

private:
    void Grow(size_t count)
    {
        size_t capacity = m_Capacity * 2 > count ? m_Capacity * 2 : count;
        T* data = static_cast<T*>(AllocateWithLabel(capacity * sizeof(T), 16, kMemDynamicArray, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Data != nullptr && m_Size > 0)
            std::memcpy(data, m_Data, m_Size * sizeof(T));
        if (m_Owned && m_Data != nullptr)
            TEVLO_FREE(kMemDynamicArray, m_Data);
        m_Data = data;
        m_Capacity = capacity;
        m_Owned = true;
    }

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    bool m_Owned = true;
};

// Recorded by the collision module (world space); sorted by the body's
// instance ID (the collider's rigid body, or the collider without one).
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
    int32_t bodyInstanceID = 0;

    void Set(const Vector3f& p, const Vector3f& n, const Vector3f& v, int32_t colliderID, int32_t bodyID)
    {
        intersection = p;
        normal = n;
        velocity = v;
        colliderInstanceID = colliderID;
        bodyInstanceID = bodyID;
    }
};

class ParticleCollisionEvents
{
public:
    using List = std::vector<ParticleCollisionEvent, StlAllocatorWithLabel<ParticleCollisionEvent, kMemDynamicArray>>;
    void Add(const ParticleCollisionEvent& e) { m_Lists[m_Current].push_back(e); }
    void Flip();
    void Sort();
    void Clear();
    const List& GetCurrent() const { return m_Lists[m_Current]; }
    const List& GetPrevious() const { return m_Lists[(m_Current + 1) % 2]; }
    int GetCurrentIndex() const { return m_Current; }

private:
    List m_Lists[2];
    int m_Current = 0;
};

// The live particles of one system as parallel arrays of one length.
// Particles have no identity: removing one moves the last into its place.
class ParticleBuffer
{
public:
    static constexpr int kMaxExtraArrays = 2;

    ParticleBuffer() = default;
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    size_t GetCount() const { return position.size(); }
    void Resize(size_t count);
    void CopyParticle(size_t dst, size_t src);
    void SwapParticles(size_t a, size_t b);
    // Copies every particle of `source` to `at` and on; this buffer is
    // already large enough.
    void CopyFrom(const ParticleBuffer& source, size_t at, bool withAxes, bool withExtras);
    void EnableRotationAxes();
    void EnableRotationalSpeeds();
    void SetExtraArrayCount(int count);
    int GetExtraArrayCount() const { return m_ExtraCount; }
    bool UsesRotationAxes() const { return m_UsesAxes; }
    bool UsesRotationalSpeeds() const { return m_UsesRotationalSpeeds; }
    // Views of `capacity` particles inside `block`, which holds at least
    // capacity × GetBytesPerParticle() bytes.
    void SetupView(void* block, size_t capacity);
    size_t GetBytesPerParticle() const;
    static constexpr size_t GetMaxBytesPerParticle() { return 84; }
    void SetCollisionEventsEnabled(bool enabled);
    bool GetCollisionEventsEnabled() const { return m_UsesCollisionEvents; }

    ParticleArray<Vector3f> position;
    ParticleArray<Vector3f> velocity;
    ParticleArray<Vector3f> animatedVelocity;
    ParticleArray<Vector3f> axisOfRotation;
    ParticleArray<float> rotation;
    ParticleArray<float> rotationalSpeed;
    ParticleArray<float> size;
    ParticleArray<ColorRGBA32> color;
    ParticleArray<uint32_t> randomSeed;
    ParticleArray<float> lifetime;
    ParticleArray<float> startLifetime;
    ParticleArray<float> extra[kMaxExtraArrays];

    ParticleCollisionEvents collisionEvents;

private:
    bool m_UsesAxes = false;
    bool m_UsesRotationalSpeeds = false;
    bool m_UsesCollisionEvents = false;
    int m_ExtraCount = 0;
};
