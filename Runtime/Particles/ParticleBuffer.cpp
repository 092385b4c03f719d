/*
 * Keeps particles as parallel arrays, where index i belongs to the same particle in each array in
 * use. The length of `position` is the particle count; speeds, axes and extras take part only
 * while their flag or count says so, and code that moves whole particles tests those same
 * switches. The arrays either own their memory or are views that SetupView lays over one block.
 * Collision events are kept apart, in two lists that swap roles.
 */
#include "Runtime/Particles/ParticleBuffer.h"
#include <algorithm>

namespace
{
template<class T>
void CopyRange(ParticleArray<T>& dst, size_t at, const ParticleArray<T>& src)
{
    // An array that never grew has a null pointer, which memcpy must not get even for zero bytes.
    if (src.size() > 0)
        std::memcpy(dst.data() + at, src.data(), src.size() * sizeof(T));
}

// Lays arrays end to end: 100 floats move the cursor on by 400 bytes.
template<class T>
T* Carve(ParticleArray<T>& array, char*& cursor, size_t capacity)
{
    T* data = reinterpret_cast<T*>(cursor);
    array.SetView(data, capacity);
    cursor += capacity * sizeof(T);
    return data;
}
} // namespace

// The other list becomes current and is emptied, so the events recorded last stay readable through
// GetPrevious until the next Flip.
void ParticleCollisionEvents::Flip()
{
    m_Current = (m_Current + 1) % 2;
    m_Lists[m_Current].clear();
}

void ParticleCollisionEvents::Sort()
{
    List& list = m_Lists[m_Current];
    std::sort(list.begin(), list.end(),
        [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) { return a.bodyInstanceID < b.bodyInstanceID; });
}

void ParticleCollisionEvents::Clear()
{
    // Swapping with an empty temporary gives up the storage as well, which clear() would keep.
    List().swap(m_Lists[0]);
    List().swap(m_Lists[1]);
}

// Added particles hold unset values, since ParticleArray::resize does not initialise; the caller
// must write each array in use.
void ParticleBuffer::Resize(size_t count)
{
    position.resize(count);
    velocity.resize(count);
    animatedVelocity.resize(count);
    rotation.resize(count);
    size.resize(count);
    color.resize(count);
    randomSeed.resize(count);
    lifetime.resize(count);
    startLifetime.resize(count);
    if (m_UsesRotationalSpeeds)
        rotationalSpeed.resize(count);
    if (m_UsesAxes)
        axisOfRotation.resize(count);
    for (int i = 0; i < m_ExtraCount; ++i)
        extra[i].resize(count);
}

// Leaves src intact. To remove particle 2 of 5, copy 4 over 2, then Resize(4).
void ParticleBuffer::CopyParticle(size_t dst, size_t src)
{
    position[dst] = position[src];
    velocity[dst] = velocity[src];
    animatedVelocity[dst] = animatedVelocity[src];
    rotation[dst] = rotation[src];
    size[dst] = size[src];
    color[dst] = color[src];
    randomSeed[dst] = randomSeed[src];
    lifetime[dst] = lifetime[src];
    startLifetime[dst] = startLifetime[src];
    if (m_UsesRotationalSpeeds)
        rotationalSpeed[dst] = rotationalSpeed[src];
    if (m_UsesAxes)
        axisOfRotation[dst] = axisOfRotation[src];
    for (int i = 0; i < m_ExtraCount; ++i)
        extra[i][dst] = extra[i][src];
}

void ParticleBuffer::SwapParticles(size_t a, size_t b)
{
    std::swap(position[a], position[b]);
    std::swap(velocity[a], velocity[b]);
    std::swap(animatedVelocity[a], animatedVelocity[b]);
    std::swap(rotation[a], rotation[b]);
    std::swap(size[a], size[b]);
    std::swap(color[a], color[b]);
    std::swap(randomSeed[a], randomSeed[b]);
    std::swap(lifetime[a], lifetime[b]);
    std::swap(startLifetime[a], startLifetime[b]);
    if (m_UsesRotationalSpeeds)
        std::swap(rotationalSpeed[a], rotationalSpeed[b]);
    if (m_UsesAxes)
        std::swap(axisOfRotation[a], axisOfRotation[b]);
    for (int i = 0; i < m_ExtraCount; ++i)
        std::swap(extra[i][a], extra[i][b]);
}

void ParticleBuffer::CopyFrom(const ParticleBuffer& source, size_t at, bool withAxes, bool withExtras)
{
    // Never past this buffer's end, and never from an array the source does
    // not have (those ranges are zeroed instead).
    const size_t n = source.GetCount();
    // All or nothing: with 10 particles here, a source of 3 at index 8 would need 11, so nothing
    // is copied.
    if (n == 0 || at + n > GetCount())
        return;
    CopyRange(position, at, source.position);
    CopyRange(velocity, at, source.velocity);
    CopyRange(animatedVelocity, at, source.animatedVelocity);
    CopyRange(rotation, at, source.rotation);
    if (m_UsesRotationalSpeeds)
    {
        if (source.m_UsesRotationalSpeeds)
            CopyRange(rotationalSpeed, at, source.rotationalSpeed);
        else
            std::fill(rotationalSpeed.data() + at, rotationalSpeed.data() + at + n, 0.0f);
    }
    CopyRange(size, at, source.size);
    CopyRange(color, at, source.color);
    CopyRange(randomSeed, at, source.randomSeed);
    CopyRange(lifetime, at, source.lifetime);
    CopyRange(startLifetime, at, source.startLifetime);
    if (withAxes && m_UsesAxes && source.m_UsesAxes)
        CopyRange(axisOfRotation, at, source.axisOfRotation);
    if (withExtras)
        for (int i = 0; i < m_ExtraCount; ++i)
        {
            if (i < source.m_ExtraCount)
                CopyRange(extra[i], at, source.extra[i]);
            else
                std::fill(extra[i].data() + at, extra[i].data() + at + n, 0.0f);
        }
}

void ParticleBuffer::EnableRotationAxes()
{
    // Called before every update: a second call must keep the live axes.
    if (m_UsesAxes)
        return;
    m_UsesAxes = true;
    axisOfRotation.resize(GetCount());
    std::fill(axisOfRotation.data(), axisOfRotation.data() + GetCount(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleBuffer::EnableRotationalSpeeds()
{
    // Called before every update: a second call must keep the live speeds.
    if (m_UsesRotationalSpeeds)
        return;
    m_UsesRotationalSpeeds = true;
    rotationalSpeed.resize(GetCount());
    std::fill(rotationalSpeed.data(), rotationalSpeed.data() + GetCount(), 0.0f);
}

// Zeroes only the arrays being switched on: going from 1 to 5 clamps to 2 and clears extra[1]
// alone.
void ParticleBuffer::SetExtraArrayCount(int count)
{
    count = std::max(0, std::min(kMaxExtraArrays, count));
    for (int i = m_ExtraCount; i < count; ++i)
    {
        extra[i].resize(GetCount());
        std::fill(extra[i].data(), extra[i].data() + GetCount(), 0.0f);
    }
    m_ExtraCount = count;
}

// Must count the same arrays that SetupView carves. The base is 36 bytes of vectors, 16 of floats,
// 4 of colour and 4 of seed, so 60; speeds add 4, axes 12 and two extras 8, which makes 84.
size_t ParticleBuffer::GetBytesPerParticle() const
{
    size_t bytes = 3 * sizeof(Vector3f) + sizeof(float) * 4 + sizeof(ColorRGBA32) + sizeof(uint32_t);
    if (m_UsesRotationalSpeeds)
        bytes += sizeof(float);
    if (m_UsesAxes)
        bytes += sizeof(Vector3f);
    bytes += size_t(m_ExtraCount) * sizeof(float);
    return bytes;
}

// The flags and the extra count must not change between sizing the block and this call, as they
// decide the offsets. For 100 particles, velocities start at byte 1200 and rotations at 3600.
// GetCount() becomes the full capacity, whatever the block holds.
void ParticleBuffer::SetupView(void* block, size_t capacity)
{
    char* cursor = static_cast<char*>(block);
    Carve(position, cursor, capacity);
    Carve(velocity, cursor, capacity);
    Carve(animatedVelocity, cursor, capacity);
    Carve(rotation, cursor, capacity);
    if (m_UsesRotationalSpeeds)
        Carve(rotationalSpeed, cursor, capacity);
    Carve(size, cursor, capacity);
    Carve(color, cursor, capacity);
    Carve(randomSeed, cursor, capacity);
    Carve(lifetime, cursor, capacity);
    Carve(startLifetime, cursor, capacity);
    if (m_UsesAxes)
        Carve(axisOfRotation, cursor, capacity);
    for (int i = 0; i < m_ExtraCount; ++i)
        Carve(extra[i], cursor, capacity);
}

void ParticleBuffer::SetCollisionEventsEnabled(bool enabled)
{
    if (enabled == m_UsesCollisionEvents)
        return;
    if (!enabled)
        collisionEvents.Clear();
    m_UsesCollisionEvents = enabled;
}
