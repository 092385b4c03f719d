/*
 * Gives particle tests a one-time engine start, game objects that are tracked for cleanup, frame
 * stepping, and helpers that serialize an object or hash a particle buffer. MakeSystem builds on
 * MakeObject, which records the instance IDs that TearDown later walks.
 */
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace
{
void EnsureParticleEngine()
{
    // Shared by the whole process: SetUp runs per test, but only the first call gets past this
    // flag.
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    InstallPhysicsModule();
    InstallRendererModule();
    InstallTextureModule();
    InstallParticleModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
}

// The running hash lives in h, so calls chain and their order matters. Raw bytes are hashed, so
// 0.0f and -0.0f differ; a count of zero leaves h unchanged.
template<class T>
void Mix(uint64_t& h, const T* data, size_t count)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count * sizeof(T); ++i)
    {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
}
} // namespace

void ParticleTest::SetUp() { EnsureParticleEngine(); }

void ParticleTest::TearDown()
{
    // A test can end between BeginUpdateAll and EndUpdateAll, for instance on a failed ASSERT, so
    // wait for the jobs before destroying what they use.
    ParticleSystem::SyncJobs();
    // Newest first: objects A, B are destroyed as B, A. Looking up by ID skips those the test has
    // already destroyed.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::FindObjectByInstanceID(*it))
            DestroyObjectChecked(object, true);
    m_Objects.clear();
    EXPECT_EQ(ParticleSystem::GetActiveCount(), 0);
}

GameObject& ParticleTest::MakeObject(const char* name)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    return go;
}

ParticleSystem& ParticleTest::MakeSystem(const char* name)
{
    GameObject& go = MakeObject(name);
    std::string error;
    Component* c = AddComponentToGameObject(go, ParticleSystem::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(c, nullptr) << error;
    ParticleSystem& ps = *static_cast<ParticleSystem*>(c);
    // Tests that want a shape turn it on again themselves.
    ps.shapeModule.enabled = false;
    return ps;
}

void ParticleTest::RunFrames(int frames, float dt)
{
    for (int i = 0; i < frames; ++i)
    {
        ParticleSystem::BeginUpdateAll(dt);
        ParticleSystem::EndUpdateAll();
    }
}

ByteVector WriteObject(Object& o)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    o.Transfer(write);
    // Finish the cached writer before bytes is returned.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

bool ReadObject(Object& o, const ByteVector& bytes)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    o.Transfer(read);
    // Checked after the transfer, so on false the object has already been through the read.
    const bool ok = !read.GetCachedReader().IsOutOfBounds();
    read.GetCachedReader().EndRead();
    return ok;
}

uint64_t HashParticles(const ParticleBuffer& ps)
{
    uint64_t h = 1469598103934665603ull;
    const size_t n = ps.GetCount();
    // Hashing the count first makes even an empty buffer change the seed.
    Mix(h, &n, 1);
    Mix(h, ps.position.data(), n);
    Mix(h, ps.velocity.data(), n);
    Mix(h, ps.animatedVelocity.data(), n);
    Mix(h, ps.rotation.data(), n);
    Mix(h, ps.size.data(), n);
    Mix(h, ps.color.data(), n);
    Mix(h, ps.randomSeed.data(), n);
    Mix(h, ps.lifetime.data(), n);
    Mix(h, ps.startLifetime.data(), n);
    return h;
}
