/*
 * Checks the particle renderer from its settings down to the vertices it writes. The geometry
 * tests fill a ParticleBuffer by hand and call GenerateQuadVertices or the static helpers
 * directly, so no frame has to run. The others build a system through the fixture, advance it with
 * RunFrames and then read what reached the renderer: bounds, mode, culling and scene membership. A
 * renderer enters the scene only when the update queue is worked off, so those tests call
 * Renderer::UpdateAllQueuedRenderers after the frames. The scene and the manager table are global,
 * so a test that installs its own entry puts null back at its end.
 */
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// One hand-built particle with its render data. data points into the vectors of the same object,
// so a fixture must not be copied and its vectors must not grow after construction, or the
// pointers would refer to other storage.
struct QuadFixture
{
    ParticleBuffer ps;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes, frames;
    ParticleRenderData data;

    QuadFixture(const Vector3f& position, float size, float rotation, const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        ps.Resize(1);
        ps.position[0] = position;
        ps.velocity[0] = velocity;
        ps.animatedVelocity[0] = Vector3f(0, 0, 0);
        ps.rotation[0] = rotation;
        colors.assign(1, ColorRGBA32(10, 20, 30, 40));
        sizes.assign(1, size);
        // data.frames is not pointed at this value here; the sheet case does that itself before it
        // turns usesFrames on.
        frames.assign(1, 0.0f);
        data.colors = colors.data();
        data.sizes = sizes.data();
        // One particle, matching the range 0 to 1 that the calls below pass.
        data.capacity = 1;
    }
};

// Parameters with an identity view, so world and view space agree, and a limit of 1e9 that no quad
// here comes near. The perspective case replaces the constant with a limit that grows with depth.
ParticleRenderParams NoLimit()
{
    ParticleRenderParams p;
    p.view = ParticleIdentityMatrix();
    p.sizeLimitConstant = 1e9f;
    return p;
}

// Compares with an absolute tolerance per component, since corners pass through sine, cosine and
// matrix products and a float π/2 does not give a cosine of exactly 0.
void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
} // namespace

class ParticleRendererTest : public ParticleTest
{
protected:
    // The renderer that came with a new system.
    ParticleSystemRenderer& MakeRenderer()
    {
        ParticleSystem& ps = MakeSystem();
        auto* r = ps.GetGameObject().QueryComponentOfType<ParticleSystemRenderer>();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_NE(r, nullptr);
        return *r;
    }
};

TEST_F(ParticleRendererTest, ResetDefaultsAndChecks)
{
    ParticleSystemRenderer& r = MakeRenderer();
    r.Reset();
    EXPECT_EQ(r.m_RenderMode, 0);
    EXPECT_EQ(r.m_SortMode, 0);
    EXPECT_EQ(r.m_MaxParticleSize, 0.5f);
    EXPECT_EQ(r.m_LengthScale, 2.0f);
    EXPECT_EQ(r.m_NormalDirection, 1.0f);
    // Both values lie outside their ranges. CheckConsistency raises a negative size to 0 and holds
    // the normal direction between 0 and 1, so 1.5 becomes 1 and, further down, −0.2 becomes 0.
    r.m_MaxParticleSize = -3.0f;
    r.m_NormalDirection = 1.5f;
    r.CheckConsistency();
    EXPECT_EQ(r.m_MaxParticleSize, 0.0f);
    EXPECT_EQ(r.m_NormalDirection, 1.0f);
    r.m_NormalDirection = -0.2f;
    r.CheckConsistency();
    EXPECT_EQ(r.m_NormalDirection, 0.0f);
    // Round trip of the settings.
    r.m_RenderMode = kParticleRenderStretch;
    r.m_SortMode = kParticleSortOldestFirst;
    ParticleSystemRenderer& other = MakeRenderer();
    // The bytes come from another component, so the game object of this one is saved first and set
    // again after the read. Otherwise the renderer could be left tied to an object that is not its
    // own.
    GameObject* go = other.GetGameObjectPtr();
    ASSERT_TRUE(ReadObject(other, WriteObject(r)));
    other.SetGameObjectInternal(go);
    EXPECT_EQ(other.m_RenderMode, int(kParticleRenderStretch));
    EXPECT_EQ(other.m_SortMode, int(kParticleSortOldestFirst));
}

// Corner order is upper left, upper right, lower right, lower left, with the second texture
// coordinate growing upwards. The index buffer and the shader data depend on this order, so the
// cases check positions by corner number. All cases share one renderer, so a case that changes the
// mode leaves it changed for the next.
TEST_F(ParticleRendererTest, QuadCornerTables)
{
    ParticleSystemRenderer& r = MakeRenderer();
    const Matrix4x4f identity = ParticleIdentityMatrix();
    ParticleQuadVertex v[4];
    {
        // Billboard, rotation 0, size 2 at (0, 0, −5).
        QuadFixture f(Vector3f(0, 0, -5), 2.0f, 0.0f);
        // Size 2 gives a half size h of 1, so the corners are one unit from the centre in x and in
        // y.
        ASSERT_TRUE(r.GenerateQuadVertices(NoLimit(), identity, identity, f.ps, f.data, v, 0, 1));
        const Vector3f corners[4] = {{-1, 1, -5}, {1, 1, -5}, {1, -1, -5}, {-1, -1, -5}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int j = 0; j < 4; ++j)
        {
            ExpectNear(v[j].position, corners[j]);
            EXPECT_EQ(v[j].uv[0], uv[j][0]);
            EXPECT_EQ(v[j].uv[1], uv[j][1]);
            EXPECT_EQ(v[j].color, ColorRGBA32(10, 20, 30, 40));
        }
    }
    {
        // Rotation π/2: p0 = c + h × (1, 1, 0).
        QuadFixture f(Vector3f(0, 0, -5), 2.0f, 1.5707964f);
        // Corner 0 moves from the upper left (−1, 1) to the upper right (1, 1): a positive
        // rotation turns the quad clockwise as the camera sees it.
        r.GenerateQuadVertices(NoLimit(), identity, identity, f.ps, f.data, v, 0, 1);
        ExpectNear(v[0].position, Vector3f(1, 1, -5));
    }
    {
        // The perspective size limit: 4 at depth −10 with −0.1 per depth is 1.
        QuadFixture f(Vector3f(0, 0, -10), 4.0f, 0.0f);
        ParticleRenderParams p = NoLimit();
        p.sizeLimitConstant = 0.0f;
        // Depth is negative in front of the camera, so the factor must be negative to give a
        // positive limit: 0 + (−10) × (−0.1) = 1. The size of 4 is cut to 1, h is 0.5 and corner 0
        // lies at (−0.5, 0.5).
        p.sizeLimitPerDepth = -0.1f;
        r.GenerateQuadVertices(p, identity, identity, f.ps, f.data, v, 0, 1);
        ExpectNear(v[0].position, Vector3f(-0.5f, 0.5f, -10));
    }
    {
        // Stretch: v = (2, 0, 0), velocity scale 0.5, length scale 2, size 1.
        r.m_RenderMode = kParticleRenderStretch;
        r.m_VelocityScale = 0.5f;
        r.m_LengthScale = 2.0f;
        QuadFixture f(Vector3f(0, 0, -5), 1.0f, 0.0f, Vector3f(2, 0, 0));
        r.GenerateQuadVertices(NoLimit(), identity, identity, f.ps, f.data, v, 0, 1);
        // The length is length scale × size plus velocity scale × speed: 2 × 1 + 0.5 × 2 = 3. The
        // quad reaches backwards from the particle against its motion, so corner 0 stays at x = 0
        // and corner 1 ends at −3.
        EXPECT_NEAR(v[1].position.x, -3.0f, 1e-5f);
        EXPECT_NEAR(v[0].position.x, 0.0f, 1e-5f);
        // At rest: a line through the particle.
        QuadFixture still(Vector3f(0, 0, -5), 1.0f, 0.0f);
        // Without a velocity there is no direction to widen the quad across, so all four corners
        // keep the particle's own y of 0.
        r.GenerateQuadVertices(NoLimit(), identity, identity, still.ps, still.data, v, 0, 1);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(v[j].position.y, 0.0f);
    }
    {
        // Sheet of 4 × 2 tiles at 0.6: tile 4, row 1, column 0.
        r.m_RenderMode = kParticleRenderBillboard;
        QuadFixture f(Vector3f(0, 0, -5), 1.0f, 0.0f);
        // 0.6 × 8 tiles = 4.8. The whole part picks tile 4 and the rest, 0.8, is the blend towards
        // the next tile, expected in tangent[2].
        f.frames[0] = 0.6f;
        f.data.frames = f.frames.data();
        ParticleRenderParams p = NoLimit();
        p.usesFrames = true;
        // These five values must agree with each other: 4 × 2 = 8 tiles, each 1/4 wide and 1/2
        // high.
        p.tilesX = 4, p.tilesY = 2, p.tileCount = 8, p.tileWidth = 0.25f, p.tileHeight = 0.5f;
        r.GenerateQuadVertices(p, identity, identity, f.ps, f.data, v, 0, 1);
        EXPECT_NEAR(v[0].uv[0], 0.0f, 1e-6f);
        // Rows count from the top of the sheet, so row 1 of 2 covers v from 0.5 down to 0. The
        // upper left corner gets 0.5 and the lower right one, v[2], gets 0.
        EXPECT_NEAR(v[0].uv[1], 0.5f, 1e-6f);
        // The first two tangent components hold the same corner in the following tile: tile 5 is
        // column 1 of row 1, which begins at (0.25, 0.5).
        EXPECT_NEAR(v[0].tangent[0], 0.25f, 1e-6f);
        EXPECT_NEAR(v[0].tangent[1], 0.5f, 1e-6f);
        EXPECT_NEAR(v[0].tangent[2], 0.8f, 1e-5f);
        EXPECT_NEAR(v[2].uv[0], 0.25f, 1e-6f);
        EXPECT_NEAR(v[2].uv[1], 0.0f, 1e-6f);
        // A broken sheet position stays on the sheet.
        f.frames[0] = std::nanf("");
        r.GenerateQuadVertices(p, identity, identity, f.ps, f.data, v, 0, 1);
        EXPECT_EQ(v[0].uv[0], 0.0f);
        f.frames[0] = 1e30f;
        r.GenerateQuadVertices(p, identity, identity, f.ps, f.data, v, 0, 1);
        EXPECT_NEAR(v[0].uv[0], 0.75f, 1e-6f);
    }
    {
        // The horizontal billboard's corners lie on the diagonals at h.
        r.m_RenderMode = kParticleRenderHorizontal;
        // With h = 1 each corner is one unit from the centre. The corners of the plain billboard
        // of the same size are √2, about 1.41, away.
        QuadFixture f(Vector3f(0, 0, -5), 2.0f, 0.0f);
        ParticleRenderParams p = NoLimit();
        r.GenerateQuadVertices(p, identity, identity, f.ps, f.data, v, 0, 1);
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(Magnitude(v[j].position - Vector3f(0, 0, -5)), 1.0f, 1e-5f);
    }
    // The mesh mode and unknown modes write nothing.
    for (int mode : {int(kParticleRenderMesh), 7, -1})
    {
        // m_RenderMode is a plain int and can hold numbers outside the enum, so the false result
        // has to cover those as well as the mesh mode.
        r.m_RenderMode = mode;
        QuadFixture f(Vector3f(0, 0, -5), 2.0f, 0.0f);
        EXPECT_FALSE(r.GenerateQuadVertices(NoLimit(), identity, identity, f.ps, f.data, v, 0, 1));
    }
}

TEST_F(ParticleRendererTest, SortOrdersAndSaturatedKeys)
{
    // The sort moves whole particles, so randomSeed serves as a name tag here: it holds the index
    // each particle started with.
    ParticleBuffer ps;
    ps.Resize(4);
    const float depths[4] = {-1.0f, -100000.0f, -5.0f, 1e30f};
    for (size_t i = 0; i < 4; ++i)
    {
        ps.position[i] = Vector3f(0, 0, depths[i]);
        ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
        ps.startLifetime[i] = 5.0f;
        // Remaining lifetimes of 5, 4, 3 and 2 out of 5 mean ages of 0, 1, 2 and 3: particle 0 is
        // the youngest and particle 3 the oldest.
        ps.lifetime[i] = 5.0f - float(i);
        ps.randomSeed[i] = uint32_t(i);
    }
    const Matrix4x4f identity = ParticleIdentityMatrix();
    // With the identity matrix the depth is the z of the particle, so the expected order is
    // −100000, −5, −1 and then 1e30.
    ParticleSystemRenderer::SortParticles(identity, ps, kParticleSortByDistance);
    // Farthest (most negative depth) first; the huge positive depth saturates last.
    EXPECT_EQ(ps.randomSeed[0], 1u);
    EXPECT_EQ(ps.randomSeed[1], 2u);
    EXPECT_EQ(ps.randomSeed[2], 0u);
    EXPECT_EQ(ps.randomSeed[3], 3u);
    ParticleSystemRenderer::SortParticles(identity, ps, kParticleSortYoungestFirst);
    EXPECT_EQ(ps.randomSeed[0], 0u);
    ParticleSystemRenderer::SortParticles(identity, ps, kParticleSortOldestFirst);
    EXPECT_EQ(ps.randomSeed[0], 3u);
    // An unknown sort mode keeps the order.
    ParticleSystemRenderer::SortParticles(identity, ps, 9);
    EXPECT_EQ(ps.randomSeed[0], 3u);
}

TEST_F(ParticleRendererTest, TheSystemHandsItsBoundsAndModeToTheRenderer)
{
    ParticleSystemRenderer& r = MakeRenderer();
    ParticleSystem& ps = *r.GetGameObject().QueryComponentOfType<ParticleSystem>();
    r.m_RenderMode = kParticleRenderStretch;
    ps.initialModule.startSize.SetScalar(1.0f);
    ps.emissionModule.m_BurstCount = 1;
    ps.Play();
    RunFrames(1, 0.02f);
    // The mode was set on the renderer alone. Finding it in the system's state shows that the
    // frame's update carried it across.
    EXPECT_EQ(ps.GetState().renderMode, int(kParticleRenderStretch));
    // Start size 1 pads the exact box by 0.71 on each side.
    const AABB& b = r.GetParticleBounds();
    // An extent is half a side, so a box without width in x shows just the padding. Half the
    // diagonal of a unit quad is 0.7071, so a quad of size 1 fits inside it at any rotation.
    EXPECT_NEAR(b.m_Extent.x, 0.71f, 1e-4f);
    ps.Stop();
    ps.Clear();
    // Clear empties the renderer's box at once, with no frame in between.
    EXPECT_EQ(r.GetParticleBounds().m_Extent.x, 0.0f);
}

TEST_F(ParticleRendererTest, AnInvisibleSystemIsCulledAndCatchesUpWhenSeen)
{
    RendererScene scene;
    SetRendererScene(&scene);
    // The hidden span is taken from the time manager's clock, so the test installs its own manager
    // and sets the time by hand: 10 before hiding, 13.5 before showing.
    Object* manager = Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manager, nullptr);
    GetManagerTable().SetManager(kTimeManagerSlot, manager);
    TimeManager* time = GetTimeManagerPtr();
    ASSERT_NE(time, nullptr);
    time->SetTime(10.0);
    ParticleSystemRenderer& r = MakeRenderer();
    ParticleSystem& ps = *r.GetGameObject().QueryComponentOfType<ParticleSystem>();
    ps.GetSettings().lengthInSec = 2.0f;
    ps.emissionModule.rate.SetScalar(10.0f);
    ps.initialModule.startLifetime.SetScalar(1.0f);
    ps.Play();
    RunFrames(30, 0.02f);
    // The renderer joins the scene here and not in RunFrames. The visibility calls below are about
    // a renderer that is in the scene.
    Renderer::UpdateAllQueuedRenderers();
    ASSERT_TRUE(r.IsInScene());
    ASSERT_GT(ps.GetParticles().GetCount(), 0u);
    const float cycle = ps.GetState().cycleTime;

    r.RendererBecameInvisible();
    EXPECT_TRUE(ps.GetState().culled);
    // Culling drops the particles and takes the system off the active list, so a hidden system
    // costs no update. What it needs to come back is its state and the time of hiding.
    EXPECT_EQ(ps.GetParticles().GetCount(), 0u);
    EXPECT_EQ(ps.GetActiveListIndex(), -1);
    // Hidden for 3.5 s: seen again, it is where it would have been.
    time->SetTime(13.5);
    r.RendererBecameVisible();
    EXPECT_FALSE(ps.GetState().culled);
    EXPECT_GE(ps.GetActiveListIndex(), 0);
    // 30 frames of 0.02 put the cycle near 0.6. 0.6 + 3.5 = 4.1, which in a cycle of 2 s is 0.1.
    // The tolerance is a little more than one frame.
    EXPECT_NEAR(ps.GetState().cycleTime, std::fmod(cycle + 3.5f, 2.0f), 0.03f);
    // Rate 10 with a lifetime of 1 s keeps about ten particles alive, however long the system was
    // hidden.
    EXPECT_NEAR(float(ps.GetParticles().GetCount()), 10.0f, 1.0f);
    // Caught up in closed form, from its emission events.
    EXPECT_FALSE(ps.GetState().emissionEvents.empty());

    // The emission switch stops culling; so does the stretch mode.
    ps.SetEmissionEnabled(true);
    r.RendererBecameInvisible();
    EXPECT_FALSE(ps.GetState().culled);
    // The restart undoes the effect of the emission switch. Without it CanBeCulled would stay
    // false for that reason, and the check of the stretch mode would prove nothing; back in
    // billboard mode the answer is true again.
    ps.Stop();
    ps.Clear(false);
    ps.Play();
    r.m_RenderMode = kParticleRenderStretch;
    EXPECT_FALSE(ps.CanBeCulled());
    r.m_RenderMode = kParticleRenderBillboard;
    EXPECT_TRUE(ps.CanBeCulled());
    ps.Stop();
    ps.Clear(false);
    // The scene is a local object, so the global pointer is cleared before it goes out of scope.
    // The manager likewise leaves its table before it is destroyed, so the table does not keep a
    // dangling pointer.
    SetRendererScene(nullptr);
    GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
    Object::DestroyImmediate(manager);
}

// A script that adds the renderer before the system: the renderer's first
// update finds no system and leaves the queue; the system's first update
// must still bring it into the scene.
TEST_F(ParticleRendererTest, ARendererAddedBeforeItsSystemEntersTheSceneOnceTheSystemRuns)
{
    RendererScene scene;
    SetRendererScene(&scene);
    GameObject& go = MakeObject("Renderer first");
    std::string error;
    auto* r = static_cast<ParticleSystemRenderer*>(AddComponentToGameObject(go, ParticleSystemRenderer::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(r, nullptr) << error;
    Renderer::UpdateAllQueuedRenderers();
    EXPECT_FALSE(r->IsInScene());
    // The renderer is no longer queued, so another queue update alone would not bring it in.
    // Something has to queue it again.
    EXPECT_FALSE(r->IsQueuedForUpdate());

    auto* ps = static_cast<ParticleSystem*>(AddComponentToGameObject(go, ParticleSystem::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(ps, nullptr) << error;
    // Adding the system found the renderer that was already there and added no second one.
    EXPECT_EQ(go.CountDerivedComponents(ParticleSystemRenderer::kClassID), 1);
    ps->shapeModule.enabled = false;
    ps->emissionModule.m_BurstCount = 1;
    ps->Play();
    RunFrames(1, 0.02f);
    Renderer::UpdateAllQueuedRenderers();
    EXPECT_TRUE(r->IsInScene());
    ps->Stop();
    ps->Clear(false);
    // The renderer goes while the local scene it entered is still installed; the global pointer is
    // cleared after that.
    DestroyObjectChecked(r, true);
    SetRendererScene(nullptr);
}

TEST_F(ParticleRendererTest, RendererLessChildSystemsAreDrawnAndBoundedWithTheirParent)
{
    ParticleSystemRenderer& r = MakeRenderer();
    ParticleSystem& root = *r.GetGameObject().QueryComponentOfType<ParticleSystem>();
    ParticleSystem& child = MakeSystem("Child");
    // The child has no renderer of its own.
    ASSERT_NE(child.GetGameObject().QueryComponentOfType<ParticleSystemRenderer>(), nullptr);
    DestroyObjectChecked(child.GetGameObject().QueryComponentOfType<ParticleSystemRenderer>(), true);
    // The counterpart to the child: a system below the same root that keeps its own renderer and
    // so must not be counted or bounded with the root.
    ParticleSystemRenderer& other = MakeRenderer();
    ParticleSystem& owned = *other.GetGameObject().QueryComponentOfType<ParticleSystem>();
    child.GetGameObject().QueryTransform()->SetParent(r.GetGameObject().QueryTransform());
    owned.GetGameObject().QueryTransform()->SetParent(r.GetGameObject().QueryTransform());
    child.GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(20.0f, 0.0f, 0.0f));
    for (ParticleSystem* ps : {&root, &child, &owned})
    {
        // No speed, no emission of their own and a long life: the counts stay exactly what the
        // Emit calls put in, and the particles stay where they were emitted.
        ps->initialModule.startSpeed.SetScalar(0.0f);
        ps->initialModule.startLifetime.SetScalar(100.0f);
        ps->emissionModule.rate.SetScalar(0.0f);
    }
    root.Emit(10);
    child.Emit(5);
    owned.Emit(7);
    // 10 of the root and 5 of the child. The 7 of the other system are left to its own renderer.
    EXPECT_EQ(ParticleSystemRenderer::CountRenderedParticles(root, true), 15u);
    EXPECT_EQ(ParticleSystemRenderer::CountRenderedParticles(owned, true), 7u);
    RunFrames(1, 0.02f);
    // The child's particles 20 units away widen the root renderer's box.
    const AABB& b = r.GetParticleBounds();
    EXPECT_GE(b.GetMax().x, 20.0f);
    // The other renderer's box must not pick up the child at x = 20, although both hang below the
    // same root.
    EXPECT_LT(other.GetParticleBounds().GetMax().x, 5.0f);
    for (ParticleSystem* ps : {&root, &child, &owned})
    {
        ps->Stop();
        ps->Clear(false);
    }
}

namespace
{
// Builds a mesh whose vertices lie on the x axis at 0, 1, 2 and so on, with the same index list in
// each sub-mesh. The cache test looks at counts and pointers, so the flat shape does not matter.
// The caller destroys the mesh.
Mesh* MakeMesh(uint32_t vertexCount, const std::vector<int32_t>& indices, int topology = kTopologyTriangles, int subMeshes = 1)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_NE(mesh, nullptr);
    std::vector<Vector3f> vertices(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        vertices[i] = Vector3f(float(i), 0.0f, 0.0f);
    mesh->SetVertices(vertices.data(), vertexCount);
    // The sub-mesh count is set before the loop so that slot s exists when its triangles arrive.
    mesh->SetSubMeshCount(uint32_t(subMeshes));
    for (int s = 0; s < subMeshes; ++s)
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), s, topology);
    return mesh;
}
} // namespace

// The cache holds the usable meshes packed to the front, strips as
// triangle lists; deletion clears exactly the slots of the mesh, a change
// rebuilds the cache.
TEST_F(ParticleRendererTest, MeshCacheKeepsUsableMeshesAndFollowsTheirChanges)
{
    ParticleSystemRenderer& r = MakeRenderer();
    Mesh* triangles = MakeMesh(3, {0, 1, 2});
    Mesh* strip = MakeMesh(6, {0, 1, 2, 3, 4, 5}, kTopologyTriangleStrip);
    Mesh* two = MakeMesh(3, {0, 1, 2}, kTopologyTriangles, 2);
    // Slot 0 stays empty and slot 1 holds a mesh with two sub-meshes, which is not usable. Both
    // are skipped, so the meshes of slots 2 and 3 land in cache places 0 and 1.
    r.m_Meshes[1] = PPtr<Mesh>(two);
    r.m_Meshes[2] = PPtr<Mesh>(triangles);
    r.m_Meshes[3] = PPtr<Mesh>(strip);
    r.AwakeFromLoad(0);
    // The second call shows that the cache is rebuilt and not added to: the counts below would
    // double otherwise.
    r.AwakeFromLoad(0);
    EXPECT_EQ(r.GetCachedMesh(0), triangles);
    EXPECT_EQ(r.GetCachedMesh(1), strip);
    EXPECT_EQ(r.GetCachedMesh(2), nullptr);
    EXPECT_EQ(r.GetCachedIndices(0).size(), 3u);
    // A strip of 6 indices makes 6 − 2 = 4 triangles, which is 12 indices as a list.
    EXPECT_EQ(r.GetCachedIndices(1).size(), 12u);
    ParticleMeshRecord records[4];
    EXPECT_EQ(r.BuildMeshRecords(records), 2);

    // A mesh changed to fewer vertices than its old indices reach: the cache
    // follows it (the new triangle list).
    const int32_t tri[3] = {0, 1, 2};
    // The indices shrink before the vertices. 0 to 2 are valid for six vertices and for three, so
    // the mesh never holds an index beyond its vertex count.
    strip->SetTriangles(tri, 3, 0);
    const Vector3f one[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    strip->SetVertices(one, 3);
    EXPECT_EQ(r.GetCachedIndices(1).size(), 3u);
    EXPECT_EQ(r.BuildMeshRecords(records), 2);

    // Deleting the first mesh empties its slot: drawing stops there.
    Object::DestroyImmediate(triangles);
    EXPECT_EQ(r.GetCachedMesh(0), nullptr);
    EXPECT_EQ(r.GetCachedMesh(1), strip);
    // The places are not packed again on deletion: the strip stays in place 1, and the records end
    // at the first empty place, so none are built.
    EXPECT_EQ(r.BuildMeshRecords(records), 0);
    Object::DestroyImmediate(strip);
    Object::DestroyImmediate(two);
    EXPECT_EQ(r.GetCachedMesh(1), nullptr);
}

// Mesh choice, placement and colour of one mesh particle.
TEST_F(ParticleRendererTest, MeshParticleTables)
{
    // Two meshes: r ≤ 0.5 takes the first, above it the second; one mesh
    // is always the first.
    int seen[2] = {0, 0};
    for (uint32_t seed = 0; seed < 64; ++seed)
    {
        // The expected choice is drawn again from the particle's seed plus a fixed offset. It
        // depends on nothing else, so a particle keeps its mesh from frame to frame.
        const float r = XorshiftRandom(seed + 0xBC524E5Fu).NextFloat01();
        const int chosen = ParticleSystemRenderer::ChooseMesh(seed, 2);
        EXPECT_EQ(chosen, r <= 0.5f ? 0 : 1) << seed;
        ++seen[chosen];
        EXPECT_EQ(ParticleSystemRenderer::ChooseMesh(seed, 1), 0);
        EXPECT_LT(ParticleSystemRenderer::ChooseMesh(seed, 3), 3);
    }
    // Both meshes must have come up among the 64 seeds, or the comparison above would have tried
    // one side only.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);

    // Rotation π about y maps (1, 0, 0) of a size-2 particle at (5, 0, 0) to (3, 0, 0).
    ParticleMeshRecord mesh;
    mesh.vertexCount = 1;
    mesh.positions = {Vector3f(1.0f, 0.0f, 0.0f)};
    mesh.normals = {Vector3f(1.0f, 0.0f, 0.0f)};
    mesh.tangents = {Vector4f(0.0f, 0.0f, 1.0f, -1.0f)};
    mesh.uvs = {Vector2f(0.25f, 0.75f)};
    mesh.colors = {ColorRGBA32(255, 128, 0, 255)};
    const Matrix4x4f r = ParticleSystemRenderer::MeshParticleMatrix(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f);
    // r turns and moves; m also scales, in its upper 3 × 3 part only, so the translation of 5 is
    // not doubled. Positions go through m: (1, 0, 0) turns to (−1, 0, 0), scales to (−2, 0, 0) and
    // moves to (3, 0, 0). Normals and tangents go through r and keep their length of 1.
    Matrix4x4f m = r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m.Get(row, c) *= 2.0f;
    uint8_t bytes[52] = {};
    // The widest vertex, member by member in the order it is written: 12 + 12 + 4 + 8 + 16 = 52
    // bytes. Padding would break the copy below, hence the static check.
    struct Wide
    {
        Vector3f position, normal;
        ColorRGBA32 color;
        float uv[2], tangent[4];
    };
    static_assert(sizeof(Wide) == 52, "52-byte vertex");
    uint8_t* end = ParticleSystemRenderer::WriteMeshVertices(kParticleMeshWithTangent, mesh, ColorRGBA32(128, 128, 128, 255), m, r, bytes);
    EXPECT_EQ(end - bytes, 52);
    Wide w;
    std::memcpy(&w, bytes, sizeof(w));
    ExpectNear(w.position, Vector3f(3.0f, 0.0f, 0.0f));
    ExpectNear(w.normal, Vector3f(-1.0f, 0.0f, 0.0f));
    // Mesh and particle colours multiply per channel: 255 × 128 / 255 = 128, 128 × 128 / 255 = 64
    // after rounding, and 0 stays 0.
    EXPECT_EQ(w.color, ColorRGBA32(128, 64, 0, 255));
    EXPECT_EQ(w.uv[0], 0.25f);
    EXPECT_NEAR(w.tangent[2], -1.0f, 1e-5f);
    // The fourth tangent component is a sign and not a direction, so the rotation leaves it alone.
    EXPECT_EQ(w.tangent[3], -1.0f);
    // Position 12, colour 4 and texture coordinates 8 make 24 bytes; the format with a normal adds
    // 12 for 36.
    EXPECT_EQ(ParticleSystemRenderer::WriteMeshVertices(kParticleMeshPositionColorUV, mesh, ColorRGBA32(255, 255, 255, 255), m, r, bytes) - bytes, 24);
    EXPECT_EQ(ParticleSystemRenderer::WriteMeshVertices(kParticleMeshWithNormal, mesh, ColorRGBA32(255, 255, 255, 255), m, r, bytes) - bytes, 36);

    // No axis turns about y.
    const Matrix4x4f none = ParticleSystemRenderer::MeshParticleMatrix(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 3.14159265f);
    ExpectNear(none.MultiplyPoint3(Vector3f(1.0f, 0.0f, 0.0f)), Vector3f(-1.0f, 0.0f, 0.0f));

    // The formats from what the shader reads.
    ChannelBindings normalOnly, tangent, plain;
    normalOnly.Bind(kShaderChannelVertex, kVertexCompVertex);
    normalOnly.Bind(kShaderChannelNormal, kVertexCompNormal);
    // The tangent channel alone is enough to choose the widest format, without the normal being
    // bound.
    tangent.Bind(kShaderChannelTangent, kVertexCompTexCoord1);
    plain.Bind(kShaderChannelVertex, kVertexCompVertex);
    EXPECT_EQ(ParticleSystemRenderer::ChooseMeshFormat(normalOnly), kParticleMeshWithNormal);
    EXPECT_EQ(ParticleSystemRenderer::ChooseMeshFormat(tangent), kParticleMeshWithTangent);
    EXPECT_EQ(ParticleSystemRenderer::ChooseMeshFormat(plain), kParticleMeshPositionColorUV);
    EXPECT_EQ(ParticleSystemRenderer::GetMeshFormatChannels(kParticleMeshWithTangent), kParticleQuadChannels);
}

TEST_F(ParticleRendererTest, ASystemAddedFromCodeBringsOneRendererWithNoMaterial)
{
    ParticleSystem& ps = MakeSystem();
    GameObject& go = ps.GetGameObject();
    EXPECT_EQ(go.CountDerivedComponents(ParticleSystemRenderer::kClassID), 1);
    auto* r = go.QueryComponentOfType<ParticleSystemRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetMaterials().size(), 1u);
    // The renderer has one material slot, and instance id 0 in it refers to no object.
    EXPECT_EQ(r->GetMaterials()[0].GetInstanceID(), 0);
    // A renderer already there: no second one.
    GameObject& other = MakeObject("Has renderer");
    std::string error;
    ASSERT_NE(AddComponentToGameObject(other, ParticleSystemRenderer::kClassID, nullptr, nullptr, &error), nullptr) << error;
    ASSERT_NE(AddComponentToGameObject(other, ParticleSystem::kClassID, nullptr, nullptr, &error), nullptr) << error;
    EXPECT_EQ(other.CountDerivedComponents(ParticleSystemRenderer::kClassID), 1);
}
