/*
 * Turns short point lists into ribbon vertices and checks widths, sides, texture coordinates and
 * colours, then drives line and trail components through their own interfaces. The strip tests go
 * through Build, which calls the strip builder directly on plain arrays with no scene. The
 * component tests use a fixture that supplies a time manager, because trails measure the age of
 * their points against its time. No frame loop runs here, so a trail test has to set the time,
 * move the transform, pass on the change and update the renderer itself, in that order.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Meshes/LineBuilder.h"
#include "Runtime/Meshes/LineRenderer.h"
#include "Runtime/Meshes/TrailRenderer.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Builds a strip from plain points. Each point yields two vertices, so out gets its full size
// before the builder receives the raw pointer; vertices 2i and 2i + 1 are the pair of point i. The
// box is needed by the call and then dropped. With a null gradient the colours run from c0 to c1.
std::vector<LineVertex> Build(const std::vector<Vector3f>& points, float w0, float w1, ColorRGBA32 c0, ColorRGBA32 c1,
                              const ColorRGBA32* gradient = nullptr)
{
    std::vector<LineVertex> out(points.size() * 2);
    MinMaxAABB box;
    LineParameters p;
    p.vertices = out.data();
    p.bounds = &box;
    p.gradient = gradient;
    p.m_StartColor = c0;
    p.m_EndColor = c1;
    p.startWidth = w0;
    p.endWidth = w1;
    BuildLineStrip(p, points.data(), int(points.size()));
    return out;
}

// For the two vertices of one pair this is the width of the ribbon at that point.
float Distance(const LineVertex& a, const LineVertex& b) { return Magnitude(a.position - b.position); }

TEST(LineStrip, WidthsRunFromStartToEndAcrossTheSegment)
{
    // A horizontal segment 5 in front of the eye, widths 1 and 3.
    const std::vector<LineVertex> v = Build({Vector3f(-1, 0, 5), Vector3f(1, 0, 5)}, 1, 3, ColorRGBA32(), ColorRGBA32());
    ASSERT_EQ(v.size(), 4u);
    // v[0] and v[1] belong to the first point and take the start width; v[2] and v[3] belong to
    // the last and take the end width.
    EXPECT_NEAR(Distance(v[0], v[1]), 1.0f, 1e-6f);
    EXPECT_NEAR(Distance(v[2], v[3]), 3.0f, 1e-6f);
    // Centred on the points, across the segment, at the points' depth.
    EXPECT_NEAR(v[0].position.y + v[1].position.y, 0.0f, 1e-6f);
    EXPECT_EQ(v[0].position.x, -1.0f);
    EXPECT_EQ(v[3].position.z, 5.0f);
    // A segment pointing at the eye has no side: each pair coincides.
    const std::vector<LineVertex> d = Build({Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, 1, 1, ColorRGBA32(), ColorRGBA32());
    // The two points lie on the view axis, the first at the eye itself. The requested width of 1
    // must then have no effect, so the comparison is exact.
    EXPECT_EQ(d[0].position, d[1].position);
    EXPECT_EQ(d[2].position, d[3].position);
}

TEST(LineStrip, ThreePointsReuseTheLastDirectionAndSpreadUvs)
{
    const std::vector<LineVertex> v =
        Build({Vector3f(0, 0, 4), Vector3f(1, 0, 4), Vector3f(1, 1, 4)}, 1, 1, ColorRGBA32(), ColorRGBA32());
    ASSERT_EQ(v.size(), 6u);
    // The middle point's side comes from the segment to the third point
    // (vertical), so its pair is offset along x; the last point reuses it.
    EXPECT_NEAR(v[2].position.y, v[3].position.y, 1e-6f);
    // The absolute value leaves open which vertex of the pair lies on which side. The next check
    // is signed: the last pair must keep the same order as the middle one, or the ribbon would
    // twist between them.
    EXPECT_NEAR(std::abs(v[2].position.x - v[3].position.x), 1.0f, 1e-6f);
    EXPECT_NEAR(v[4].position.x - v[5].position.x, v[2].position.x - v[3].position.x, 1e-6f);
    // With three points u is i / 2, which gives 0, 0.5 and 1. Both vertices of a pair share u,
    // while v is 1 on the even vertex and 0 on the odd one.
    const float us[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(v[size_t(2 * i)].uv[0], us[i]);
        EXPECT_EQ(v[size_t(2 * i + 1)].uv[0], us[i]);
        EXPECT_EQ(v[size_t(2 * i)].uv[1], 1.0f);
        EXPECT_EQ(v[size_t(2 * i + 1)].uv[1], 0.0f);
    }
}

TEST(LineStrip, ColoursBlendBetweenTheEndsOrAlongTheGradient)
{
    const std::vector<LineVertex> v = Build({Vector3f(0, 0, 4), Vector3f(1, 0, 4), Vector3f(2, 0, 4)}, 1, 1,
                                            ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(v[2].color, ColorRGBA32(128, 0, 128, 255)); // 127.5 rounds up
    EXPECT_EQ(v[5].color, ColorRGBA32(0, 0, 255, 255));
    // Five keys span four segments. k = 131071 is 0x1FFFF: the bits above the lower 16 give
    // segment 1, and the next eight give fraction 255. The fraction stops at 255 of 256, so rising
    // green reaches floor(254.004) = 254, one short of its key. Falling alpha adds floor(-254.004)
    // = -255 and does reach 0.
    const ColorRGBA32 g[5] = {ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 255, 0, 255),
                              ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 0)};
    const std::vector<LineVertex> t =
        Build({Vector3f(0, 0, 4), Vector3f(1, 0, 4), Vector3f(2, 0, 4)}, 1, 1, ColorRGBA32(), ColorRGBA32(), g);
    EXPECT_EQ(t[0].color, g[0]);
    // t = 0.5: k = 131071, segment 1, fraction 255: g1 + floor(255 x 255 / 256) in green.
    EXPECT_EQ(t[2].color, ColorRGBA32(255, 254, 0, 255));
    // t = 1: segment 3, fraction 255: alpha 255 + floor(-255 x 255 / 256) = 0.
    EXPECT_EQ(t[4].color, ColorRGBA32(255, 255, 255, 0));
}

TEST(LineStrip, StagingOnTheStackOrTheHeapGivesTheSameRibbon)
{
    for (int n : {165, 166})
    {
        LinePointScratch scratch(n);
        // The expectation is written against kStackPoints, so it holds for both counts wherever
        // the limit lies.
        EXPECT_EQ(scratch.OnHeap(), n > LinePointScratch::kStackPoints) << n;
        std::vector<Vector3f> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(float(i), float(i % 7), 10.0f);
        std::memcpy(scratch.Get(), points.data(), sizeof(Vector3f) * size_t(n));
        const std::vector<LineVertex> direct = Build(points, 1, 2, ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
        // The points are copied back out of the scratch storage and built like the direct ones. A
        // point lost or shifted in the storage would change the vertices, and the byte comparison
        // below would show it.
        std::vector<Vector3f> staged(scratch.Get(), scratch.Get() + n);
        const std::vector<LineVertex> viaScratch = Build(staged, 1, 2, ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
        EXPECT_EQ(std::memcmp(direct.data(), viaScratch.data(), direct.size() * sizeof(LineVertex)), 0);
    }
}

class LineRendererTest : public MeshTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the time manager lives entirely
        // within it.
        MeshTest::SetUp();
        // A manager that is already registered is used as it is, and m_Time then stays null.
        if (GetTimeManagerPtr() == nullptr)
        {
            m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            GetManagerTable().SetManager(kTimeManagerSlot, m_Time);
        }
    }
    void TearDown() override
    {
        if (m_Time != nullptr)
        {
            // The slot is cleared before the object is destroyed, so the manager table does not
            // hold a dangling pointer in between.
            GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
            Object::DestroyImmediate(m_Time);
        }
        MeshTest::TearDown();
    }
    // Non-null just when SetUp created the manager, which makes TearDown responsible for
    // destroying it.
    TimeManager* m_Time = nullptr;
};

namespace
{
// Looks at direct children only and returns the first match, or null when the name is absent. The
// pointer refers into the node's own list, so it lasts as long as the tree is left unchanged.
const TypeTree* FindChild(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}
} // namespace

// Every packed colour of a line or trail file is described at version 2, and
// a line's points are flagged as compact values.
TEST_F(LineRendererTest, PackedColoursAndPointsAreDescribedAsStored)
{
    GameObject& go = MakeObject("Ribbons");
    LineRenderer& line = AddTo<LineRenderer>(go, "LineRenderer");
    TypeTree lineTree;
    GenerateObjectTypeTree(line, lineTree, 0);
    const TypeTree* positions = FindChild(lineTree, "m_Positions");
    ASSERT_NE(positions, nullptr);
    // A vector is described as a node with one array child, and the last child of that array is
    // the element type. That is why the path goes front, then back.
    const TypeTree& point = positions->m_Children.front().m_Children.back();
    EXPECT_EQ(point.m_Type, "Vector3f");
    EXPECT_EQ(point.m_MetaFlag & 0x200000u, 0x200000u);
    // The flag belongs to the point type alone; the vector around it must not carry it.
    EXPECT_EQ(positions->m_MetaFlag & 0x200000u, 0u);
    const TypeTree* parameters = FindChild(lineTree, "m_Parameters");
    ASSERT_NE(parameters, nullptr);
    for (const char* name : {"m_StartColor", "m_EndColor"})
    {
        const TypeTree* color = FindChild(*parameters, name);
        ASSERT_NE(color, nullptr) << name;
        EXPECT_EQ(color->m_Type, "ColorRGBA") << name;
        EXPECT_EQ(color->m_Version, 2) << name;
        // Versions are kept per node: the colour is at 2, the packed value inside it stays at 1.
        EXPECT_EQ(FindChild(*color, "rgba")->m_Version, 1) << name;
    }
    GameObject& trailObject = MakeObject("Trail");
    TrailRenderer& trail = AddTo<TrailRenderer>(trailObject, "TrailRenderer");
    TypeTree trailTree;
    GenerateObjectTypeTree(trail, trailTree, 0);
    const TypeTree* colors = FindChild(trailTree, "m_Colors");
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->m_Children.size(), 5u);
    for (const TypeTree& color : colors->m_Children)
    {
        EXPECT_EQ(color.m_Type, "ColorRGBA") << color.m_Name.c_str();
        EXPECT_EQ(color.m_Version, 2) << color.m_Name.c_str();
    }
}

TEST_F(LineRendererTest, LocalPointsMoveWithTheTransformAndBoundTheLine)
{
    GameObject& go = MakeObject("Line");
    go.QueryTransform()->SetPosition(Vector3f(10, 0, 0));
    LineRenderer& line = AddTo<LineRenderer>(go, "LineRenderer");
    EXPECT_EQ(line.GetVertexCount(), 2); // from Reset
    line.SetVertexCount(3);
    line.SetPosition(0, Vector3f(0, 0, 0));
    line.SetPosition(1, Vector3f(1, 2, 0));
    line.SetPosition(2, Vector3f(-1, 0, 3));
    {
        // With three points, index 3 is one past the end and -1 is below the start. Each call must
        // log one message and write nothing; a stored (9, 9, 9) would also stretch the bounds
        // checked below.
        LogCapture log;
        line.SetPosition(3, Vector3f(9, 9, 9));
        line.SetPosition(-1, Vector3f(9, 9, 9));
        EXPECT_EQ(log.Messages().size(), 2u);
    }
    line.SetUseWorldSpace(false);
    // The points span x -1 to 1, y 0 to 2 and z 0 to 3, so the local centre is (0, 1, 1.5). The
    // transform adds 10 in x. The extent is that of the points alone, with nothing added for
    // width.
    const AABB world = line.GetWorldAABB();
    EXPECT_EQ(world.m_Center, Vector3f(10, 1, 1.5f));
    EXPECT_EQ(world.m_Extent, Vector3f(1, 1, 1.5f));
    // In world space the same points are taken as they are, so the offset of 10 disappears from
    // the centre.
    line.SetUseWorldSpace(true);
    EXPECT_EQ(line.GetWorldAABB().m_Center, Vector3f(0, 1, 1.5f));
}

TEST_F(LineRendererTest, TrailRecordsPointsByDistanceAndExpiresThem)
{
    GameObject& go = MakeObject("Trail");
    TrailRenderer& trail = AddTo<TrailRenderer>(go, "TrailRenderer");
    trail.SetTime(0.5f);
    Transform& t = *go.QueryTransform();
    // 0.06 a frame with a minimum of 0.1: a point every second frame.
    std::vector<int> counts;
    // Distance counts from the last recorded point, not from the previous frame: x = 0.06 is too
    // near to 0, 0.12 is recorded, 0.18 is too near to 0.12, and 0.24 is recorded.
    for (int frame = 0; frame < 6; ++frame)
    {
        m_Time->SetTime(1.0 + 0.01 * frame);
        t.SetPosition(Vector3f(0.06f * float(frame), 0, 0));
        trail.OnTransformChangedTrail();
        trail.UpdateRenderer();
        counts.push_back(trail.GetPointCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    // The first point, recorded at 1.0, lives until the time passes 1.5.
    m_Time->SetTime(1.5);
    trail.UpdateRenderer();
    EXPECT_EQ(trail.GetPointCount(), 3);
    // At exactly 1.5 the first point's age equals the lifetime and it is kept. The others,
    // recorded at 1.02 and 1.04, last until 1.52 and 1.54, so just one point goes here.
    m_Time->SetTime(1.5001);
    trail.UpdateRenderer();
    EXPECT_EQ(trail.GetPointCount(), 2);
}

TEST_F(LineRendererTest, AnAutodestructTrailSchedulesItsObjectOnceAfterItRunsOut)
{
    GameObject& go = MakeObject("Trail");
    TrailRenderer& trail = AddTo<TrailRenderer>(go, "TrailRenderer");
    trail.SetTime(0.5f);
    trail.SetAutodestruct(true);
    Transform& t = *go.QueryTransform();
    // Each step of 1 is well above the minimum distance, so every frame records a point, the last
    // at 1.04.
    for (int frame = 0; frame < 5; ++frame)
    {
        m_Time->SetTime(1.0 + 0.01 * frame);
        t.SetPosition(Vector3f(float(frame), 0, 0));
        trail.OnTransformChangedTrail();
        trail.UpdateRenderer();
    }
    EXPECT_EQ(trail.GetPointCount(), 5);
    EXPECT_EQ(trail.GetDestroyScheduledCount(), 0);
    // At 3.0 all five points are older than 0.5. The further updates check that an empty trail
    // does not schedule its object a second time.
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Time->SetTime(3.0 + frame);
        trail.UpdateRenderer();
    }
    // The trail can still be queried here, so scheduling does not destroy the object within the
    // update.
    EXPECT_EQ(trail.GetPointCount(), 0);
    EXPECT_EQ(trail.GetDestroyScheduledCount(), 1);

    // A trail that never had two points never schedules.
    GameObject& still = MakeObject("Still");
    TrailRenderer& quiet = AddTo<TrailRenderer>(still, "TrailRenderer");
    quiet.SetAutodestruct(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Time->SetTime(10.0 + frame);
        quiet.UpdateRenderer();
    }
    // Updates alone gave this trail its first point, with no transform change passed on. One point
    // makes no segment, so it must not count as a trail that ran out.
    EXPECT_EQ(quiet.GetPointCount(), 1);
    EXPECT_FALSE(quiet.HadTrail());
    EXPECT_EQ(quiet.GetDestroyScheduledCount(), 0);
}
} // namespace
