// Projectors as scripts make them: their corrected settings, the queue they
// draw at and the matrices that take points into their texture, distance
// and clip spaces.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Vector4.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Transfer/FieldNameConversion.h"

namespace
{
class ProjectorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureCameraTestEngine();
    }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
    }

    Projector& Make(Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject& go = CreateGameObject("Projector", "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        std::string error;
        auto* projector = dynamic_cast<Projector*>(AddComponentFromName(go, "Projector", &error));
        EXPECT_NE(projector, nullptr) << error;
        return *projector;
    }

    static int QueueOf(const Projector& projector)
    {
        for (const auto& [queue, renderable] : GetRenderManager().GetCameraRenderables())
            if (renderable == &projector)
                return queue;
        return -1;
    }

    std::vector<int> m_Objects;
};

TEST_F(ProjectorTest, ResetValuesAndRenames)
{
    Projector& p = Make();
    EXPECT_FLOAT_EQ(p.GetNearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(p.GetFarClipPlane(), 100.0f);
    EXPECT_FLOAT_EQ(p.GetFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(p.GetAspectRatio(), 1.0f);
    EXPECT_FALSE(p.GetOrthographic());
    EXPECT_FLOAT_EQ(p.GetOrthographicSize(), 10.0f);
    EXPECT_EQ(p.GetIgnoreLayers(), 0u);
    const FieldNameConversionTable::OldNames* ortho = GetFieldNameConversions("Projector", "m_Orthographic");
    const FieldNameConversionTable::OldNames* size = GetFieldNameConversions("Projector", "m_OrthographicSize");
    ASSERT_NE(ortho, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(ortho->count("m_IsOrthoGraphic"), 1u);
    EXPECT_EQ(size->count("m_OrthoGraphicSize"), 1u);
}

// Degenerate settings are corrected, never refused.
TEST_F(ProjectorTest, DegenerateSettingsAreCorrected)
{
    struct Case
    {
        bool ortho;
        float nearIn, farIn, nearOut, farOut;
    };
    const Case cases[] = {
        {true, 1.0f, 1.0f, 1.0f, 1.01f},      // equal planes: far moves beyond near
        {true, 2.0f, 1.995f, 2.0f, 1.99f},    // far just below near: moves further below
        {true, -3.0f, 5.0f, -3.0f, 5.0f},     // an orthographic near may be negative
        {false, 0.0f, 100.0f, 0.01f, 100.0f}, // perspective near raised
        {false, 5.0f, 2.0f, 5.0f, 5.01f},     // perspective far raised beyond near
    };
    for (const Case& c : cases)
    {
        Projector& p = Make();
        p.SetOrthographic(c.ortho);
        p.SetNearClipPlane(c.nearIn);
        p.SetFarClipPlane(c.farIn);
        EXPECT_NEAR(p.GetNearClipPlane(), c.nearOut, 1e-5f) << c.nearIn << " " << c.farIn;
        EXPECT_NEAR(p.GetFarClipPlane(), c.farOut, 1e-5f) << c.nearIn << " " << c.farIn;
    }
    Projector& p = Make();
    p.SetFieldOfView(0.0f);
    EXPECT_FLOAT_EQ(p.GetFieldOfView(), 1e-8f);
    p.SetAspectRatio(-1e-12f);
    EXPECT_FLOAT_EQ(p.GetAspectRatio(), -1e-8f);
    p.SetOrthographicSize(NAN);
    EXPECT_FLOAT_EQ(p.GetOrthographicSize(), 10.0f);
    p.SetFarClipPlane(INFINITY);
    EXPECT_TRUE(std::isfinite(p.GetFarClipPlane()));
}

// Without a material a projector sorts after the opaque geometry (the
// material queues are covered with the pixel test's cookie material); it is
// in the list once while enabled.
TEST_F(ProjectorTest, RegisteredAfterTheOpaquesWhileEnabled)
{
    Projector& p = Make();
    EXPECT_EQ(QueueOf(p), 2501);
    p.SetMaterial(nullptr);
    int count = 0;
    for (const auto& entry : GetRenderManager().GetCameraRenderables())
        count += entry.second == &p ? 1 : 0;
    EXPECT_EQ(count, 1);
    p.SetEnabled(false);
    EXPECT_EQ(QueueOf(p), -1);
    p.SetEnabled(true);
    EXPECT_EQ(QueueOf(p), 2501);
}

Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f v = m.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    return Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
}

// The texture matrix takes the frustum's edges to 0 and 1, the distance
// matrix puts z / far into x and the clip matrix (z - near) / (far - near);
// the world-to-clip planes bound the frustum. A projector at (1, 2, 3)
// looking along +z.
TEST_F(ProjectorTest, MatricesMapTheFrustum)
{
    const Vector3f o(1, 2, 3);
    {
        Projector& p = Make(o);
        p.SetOrthographic(true);
        p.SetOrthographicSize(2.0f);
        p.SetAspectRatio(2.0f);
        p.SetNearClipPlane(1.0f);
        p.SetFarClipPlane(11.0f);
        Projector::Matrices m;
        p.ComputeMatrices(m);
        const Vector3f low = Project(m.projector, o + Vector3f(-4, -2, 1));
        const Vector3f high = Project(m.projector, o + Vector3f(4, 2, 11));
        EXPECT_NEAR(low.x, 0.0f, 1e-5f);
        EXPECT_NEAR(low.y, 0.0f, 1e-5f);
        EXPECT_NEAR(high.x, 1.0f, 1e-5f);
        EXPECT_NEAR(high.y, 1.0f, 1e-5f);
        EXPECT_NEAR(Project(m.distance, o + Vector3f(1, 1, 5.5f)).x, 0.5f, 1e-5f);
        EXPECT_NEAR(Project(m.clip, o + Vector3f(1, 1, 1)).x, 0.0f, 1e-5f);
        EXPECT_NEAR(Project(m.clip, o + Vector3f(1, 1, 11)).x, 1.0f, 1e-5f);
        EXPECT_NEAR(Project(m.clip, o + Vector3f(1, 1, 6)).x, 0.5f, 1e-5f);
        EXPECT_EQ(m.material, nullptr);
        EXPECT_EQ(m.passCount, 0);
        Plane planes[6];
        ExtractProjectionPlanes(m.worldToClip, planes);
        EXPECT_TRUE(IntersectAABBFrustum(AABB(o + Vector3f(0, 0, 5), Vector3f(0.1f, 0.1f, 0.1f)), planes));
        EXPECT_FALSE(IntersectAABBFrustum(AABB(o + Vector3f(0, 0, 0.5f), Vector3f(0.1f, 0.1f, 0.1f)), planes));
        EXPECT_FALSE(IntersectAABBFrustum(AABB(o + Vector3f(5, 0, 5), Vector3f(0.1f, 0.1f, 0.1f)), planes));
    }
    {
        Projector& p = Make(o);
        p.SetFieldOfView(90.0f);
        p.SetNearClipPlane(1.0f);
        p.SetFarClipPlane(10.0f);
        Projector::Matrices m;
        p.ComputeMatrices(m);
        // At distance d the frustum is d high on each side of the axis.
        for (float d : {1.0f, 4.0f, 10.0f})
        {
            const Vector3f corner = Project(m.projector, o + Vector3f(d, d, d));
            EXPECT_NEAR(corner.x, 1.0f, 1e-4f) << d;
            EXPECT_NEAR(corner.y, 1.0f, 1e-4f) << d;
            const Vector3f centre = Project(m.projector, o + Vector3f(0, 0, d));
            EXPECT_NEAR(centre.x, 0.5f, 1e-4f) << d;
        }
        EXPECT_NEAR(Project(m.distance, o + Vector3f(0, 0, 5)).x, 0.5f, 1e-5f);
    }
}
} // namespace
