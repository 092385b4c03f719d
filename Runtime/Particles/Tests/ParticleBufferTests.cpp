/*
 * Exercises the particle storage: resizing, copying and removing particles, the optional arrays,
 * views onto foreign memory and the collision event lists. Most tests fill a buffer so that each
 * particle's seed equals its index, then read the seeds back to see which particle ended up in
 * which slot.
 */
#include <gtest/gtest.h>
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
// Writes the base fields after resizing, because Resize does not reset the slots it brings back.
void Fill(ParticleBuffer& ps, size_t n)
{
    ps.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        ps.position[i] = Vector3f(float(i), 0.0f, 0.0f);
        ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.rotation[i] = ps.size[i] = float(i);
        ps.color[i] = ColorRGBA32(uint8_t(i), 0, 0, 255);
        ps.randomSeed[i] = uint32_t(i);
        ps.lifetime[i] = ps.startLifetime[i] = 1.0f;
    }
}
} // namespace

TEST(ParticleBufferTest, RemovalCopiesTheLastAndCapacityNeverShrinks)
{
    ParticleBuffer ps;
    Fill(ps, 4);
    // Removal overwrites slot 1 with the last particle, then drops the last slot. Order is not
    // kept: the seeds become 0, 3, 2.
    ps.CopyParticle(1, 3);
    ps.Resize(3);
    EXPECT_EQ(ps.randomSeed[1], 3u);
    // The last particle onto itself.
    ps.CopyParticle(2, 2);
    ps.Resize(2);
    EXPECT_EQ(ps.GetCount(), 2u);
    const size_t capacity = ps.position.capacity();
    ps.Resize(0);
    EXPECT_EQ(ps.position.capacity(), capacity);
    ps.Resize(2);
    EXPECT_EQ(ps.randomSeed[0], 0u); // old values show until written
    // Slot 1 still holds seed 3 from the first removal.
    ps.SwapParticles(0, 1);
    EXPECT_EQ(ps.randomSeed[0], 3u);
}

TEST(ParticleBufferTest, OptionalArraysStartWithTheirDefaults)
{
    ParticleBuffer ps;
    Fill(ps, 3);
    ps.EnableRotationalSpeeds();
    ps.EnableRotationAxes();
    // Asks for more than the limit; the count is clamped.
    ps.SetExtraArrayCount(5);
    EXPECT_EQ(ps.GetExtraArrayCount(), ParticleBuffer::kMaxExtraArrays);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ps.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(ps.axisOfRotation[i].y, 1.0f);
        EXPECT_EQ(ps.extra[1][i], 0.0f);
    }
    EXPECT_EQ(ps.GetBytesPerParticle(), ParticleBuffer::GetMaxBytesPerParticle());

    ParticleBuffer more;
    Fill(more, 2);
    ps.Resize(5);
    // Two particles go to slots 3 and 4. The source has no rotational speeds, so the default 0 is
    // expected there.
    ps.CopyFrom(more, 3, true, true);
    EXPECT_EQ(ps.randomSeed[4], 1u);
    EXPECT_EQ(ps.rotationalSpeed[4], 0.0f);
    // An empty source or one that does not fit copies nothing.
    ParticleBuffer empty;
    ps.CopyFrom(empty, 0, false, false);
    // 4 + 2 exceeds the 5 slots.
    ps.CopyFrom(more, 4, false, false);
    EXPECT_EQ(ps.randomSeed[4], 1u);
}

TEST(ParticleBufferTest, ViewsLiveInOneBlock)
{
    ParticleBuffer source;
    Fill(source, 3);
    ParticleBuffer view;
    // Sized for 8 particles from the per-particle byte count; the vector owns the memory and the
    // view only points into it.
    std::vector<unsigned char> block(view.GetBytesPerParticle() * 8);
    view.SetupView(block.data(), 8);
    EXPECT_FALSE(view.position.owns());
    EXPECT_EQ(view.GetCount(), 8u);
    // Fills slots 5 to 7, ending exactly at the view's last one.
    view.CopyFrom(source, 5, false, false);
    EXPECT_EQ(view.randomSeed[7], 2u);
    EXPECT_LE(static_cast<void*>(view.startLifetime.data() + 8), static_cast<void*>(block.data() + block.size()));
}

TEST(ParticleBufferTest, CollisionEventsFlipSortAndSwitchOff)
{
    ParticleBuffer ps;
    ps.SetCollisionEventsEnabled(true);
    ParticleCollisionEvent e;
    for (int id : {7, 3, 5})
    {
        e.Set(Vector3f(), Vector3f(), Vector3f(), 0, id);
        ps.collisionEvents.Add(e);
    }
    // The events differ only in their id, so that alone decides the order.
    ps.collisionEvents.Sort();
    EXPECT_EQ(ps.collisionEvents.GetCurrent()[0].bodyInstanceID, 3);
    ps.collisionEvents.Flip();
    EXPECT_TRUE(ps.collisionEvents.GetCurrent().empty());
    EXPECT_EQ(ps.collisionEvents.GetPrevious().size(), 3u);
    // Enabling twice must keep the recorded events; only switching off empties the lists.
    ps.SetCollisionEventsEnabled(true);
    EXPECT_EQ(ps.collisionEvents.GetPrevious().size(), 3u);
    ps.SetCollisionEventsEnabled(false);
    EXPECT_TRUE(ps.collisionEvents.GetPrevious().empty());
}
