#pragma once
#include <cstdint>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Transfer/ByteVector.h"

// The engine without graphics, with the particle module; per test the game
// objects it made are destroyed again and the active list is empty.
class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& MakeObject(const char* name);
    // A playing-ready system on a new game object: looping, no shape, no
    // automatic play.
    ParticleSystem& MakeSystem(const char* name = "Particles");
    // Runs `frames` frames of `dt` through the frame entry points.
    static void RunFrames(int frames, float dt);

    std::vector<int> m_Objects;
};

// A quarter turn about z; columns: x → (0, 1, 0), y → (−1, 0, 0).
inline Matrix4x4f RotationZ90()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[0] = 0.0f;
    m.m_Data[1] = 1.0f;
    m.m_Data[4] = -1.0f;
    m.m_Data[5] = 0.0f;
    return m;
}

ByteVector WriteObject(Object& o);
// False when the reader ran out of bytes.
bool ReadObject(Object& o, const ByteVector& bytes);
// Hash of every particle attribute of a buffer (FNV-1a over the bytes).
uint64_t HashParticles(const ParticleBuffer& ps);
