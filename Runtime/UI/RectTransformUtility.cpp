/*
 * Tests screen points against a UI rectangle and snaps an element's points to its canvas's pixels.
 * A hit test takes the rectangle's four world corners and either casts the camera's ray at two
 * triangles or, without a camera, compares the corners' world x and y with the screen point
 * directly. Snapping first gathers both matrices, the grid origin and the ancestors' offset in one
 * Snapping, then takes each point into canvas space, rounds it and brings it back. Nothing is kept
 * between calls.
 */
#include "Runtime/UI/RectTransformUtility.h"
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float length = Dot(ab, ab);
    // A segment of zero length has no direction to project on; t = 0 then measures to a.
    float t = length > 0.0f ? Dot(p - a, ab) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Magnitude(p - (a + ab * t));
}

// p through M, divided by w; (0, 0, 0) when w is about zero.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f q = m.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    if (std::fabs(q.w) <= 0.0000001f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(q.x / q.w, q.y / q.w, q.z / q.w);
}

// Filled by PrepareSnapping and read by SnapPoint; after a false return it may be filled only in
// part.
struct Snapping
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float rx = 0.0f;
    float ry = 0.0f;
    float scale = 1.0f;
    Vector3f offset;
};

// False when the point stays as it is: no element or canvas, a world-space
// canvas, a scale of 0, no canvas rect, or a matrix without an inverse.
bool PrepareSnapping(Transform* element, Canvas* canvas, Snapping& s)
{
    if (element == nullptr || canvas == nullptr || canvas->GetRenderMode() == Canvas::kWorldSpace)
        return false;
    s.scale = canvas->GetScaleFactor();
    RectTransform* canvasRect = canvas->GetRectTransform();
    if (s.scale == 0.0f || canvasRect == nullptr)
        return false;
    s.toCanvas = canvasRect->GetWorldToLocalMatrix() * element->GetLocalToWorldMatrix();
    // An element or ancestor scaled to zero ends here, since a snapped point could not be brought
    // back.
    if (!InvertMatrix4x4Full(s.toCanvas, s.fromCanvas))
        return false;
    const Rectf r = canvasRect->GetRect();
    s.rx = r.x;
    s.ry = r.y;
    // Divides by the scale, so it must come after the test for 0.
    s.offset = PixelAdjustOffset(*element, *canvasRect, s.scale);
    return true;
}

Vector2f SnapPoint(const Snapping& s, const Vector2f& p)
{
    Vector3f q = ProjectPoint(s.toCanvas, Vector3f(p.x + s.offset.x, p.y + s.offset.y, s.offset.z));
    // Rounds the distance from the canvas rect's corner, not from its origin. With rx = -320 and
    // scale 1, 10.4 gives floor(330.9) = 330 and so 10, while 10.5 gives 331 and so 11.
    q.x = (s.rx + std::floor(s.scale * q.x - s.rx + 0.5f)) / s.scale;
    q.y = (s.ry + std::floor(s.scale * q.y - s.ry + 0.5f)) / s.scale;
    const Vector3f back = ProjectPoint(s.fromCanvas, q);
    return Vector2f(back.x, back.y);
}
} // namespace

float PointInQuad(const Vector3f c[4], const Vector2f& p)
{
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = c[i];
        const Vector3f& b = c[(i + 1) % 4];
        // The half-open test on y skips horizontal edges, so the division never meets a.y == b.y,
        // and a corner shared by two edges is not counted twice.
        if ((p.y < a.y) != (p.y < b.y) && p.x < b.x + (p.y - b.y) * (a.x - b.x) / (a.y - b.y))
            inside = !inside;
    }
    if (inside)
        return 0.0f;
    // A point on the border can fail the crossing count; its distance to that edge is then 0,
    // which makes it count as inside.
    float best = INFINITY;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = c[i];
        const Vector3f& b = c[(i + 1) % 4];
        best = std::fmin(best, DistanceToSegment(p, Vector2f(a.x, a.y), Vector2f(b.x, b.y)));
    }
    return best;
}

namespace
{
// The four corners of the rectangle in world space, through the cached
// local-to-world matrix: one matrix for the four instead of a walk up the
// parents per corner.
void WorldCorners(RectTransform& rect, Vector3f corners[4])
{
    const Rectf r = rect.GetRect();
    // The corners go round the rectangle: PointInQuad joins neighbours as edges, and the ray test
    // splits the quad along the diagonal from 0 to 2.
    corners[0] = Vector3f(r.x, r.y, 0.0f);
    corners[1] = Vector3f(r.x, r.y + r.height, 0.0f);
    corners[2] = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    corners[3] = Vector3f(r.x + r.width, r.y, 0.0f);
    const Matrix4x4f toWorld = rect.GetLocalToWorldMatrix();
    for (int i = 0; i < 4; ++i)
        corners[i] = toWorld.MultiplyPoint3(corners[i]);
}

// x min, y min, x max, y max of the corners; false when one is not finite.
bool CornerBounds(const Vector3f corners[4], float bounds[4])
{
    bool finite = true;
    bounds[0] = bounds[2] = corners[0].x;
    bounds[1] = bounds[3] = corners[0].y;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& c = corners[i];
        finite = finite && std::isfinite(c.x) && std::isfinite(c.y);
        bounds[0] = c.x < bounds[0] ? c.x : bounds[0];
        bounds[1] = c.y < bounds[1] ? c.y : bounds[1];
        bounds[2] = c.x > bounds[2] ? c.x : bounds[2];
        bounds[3] = c.y > bounds[3] ? c.y : bounds[3];
    }
    return finite;
}
} // namespace

bool RectangleContainsScreenPoint(const Vector2f& screenPoint, RectTransform* rect, Camera* camera)
{
    if (rect == nullptr)
        return true;
    Vector3f corners[4];
    WorldCorners(*rect, corners);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(Vector3f(screenPoint.x, screenPoint.y, 0.0f));
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) || IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Outside the corners' bounds the point is neither inside the quad nor
    // on an edge; corners that are not finite go to the full test.
    float b[4];
    // The comparisons are strict, so a point exactly on the bounds still reaches the full test.
    if (CornerBounds(corners, b) && (screenPoint.x < b[0] || screenPoint.x > b[2] || screenPoint.y < b[1] || screenPoint.y > b[3]))
        return false;
    return PointInQuad(corners, screenPoint) == 0.0f;
}

bool ScreenBoundsWithoutCamera(RectTransform* rect, float bounds[4])
{
    if (rect == nullptr)
        return false;
    Vector3f corners[4];
    WorldCorners(*rect, corners);
    return CornerBounds(corners, bounds);
}

Vector3f PixelAdjustOffset(Transform& element, Transform& canvasRect, float s)
{
    Vector3f o(0.0f, 0.0f, 0.0f);
    for (Transform* a = element.GetParent(); a != nullptr && a != &canvasRect; a = a->GetParent())
    {
        const Vector3f& local = a->GetLocalPosition();
        // Adding 0.4999 rounds an exact half down, unlike SnapPoint: 10.5 goes to 10 here, an
        // offset of -0.5. The element's own position is not part of the sum.
        o.x += std::floor(s * local.x + 0.4999f) - s * local.x;
        o.y += std::floor(s * local.y + 0.4999f) - s * local.y;
    }
    return Vector3f(o.x / s, o.y / s, o.z / s);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    Snapping s;
    if (!PrepareSnapping(element, canvas, s))
        return point;
    return SnapPoint(s, point);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf();
    const Rectf r = rect->GetRect();
    Snapping s;
    if (!PrepareSnapping(rect, canvas, s))
        return r;
    // Each side is snapped through its midpoint and the size is taken from the snapped sides, so
    // it can change: at scale 1 with no offset, x 10.4 and width 10.2 give sides 10 and 21, a
    // width of 11.
    const Vector2f left = SnapPoint(s, Vector2f(r.x, r.y + r.height * 0.5f));
    const Vector2f bottom = SnapPoint(s, Vector2f(r.x + r.width * 0.5f, r.y));
    const Vector2f right = SnapPoint(s, Vector2f(r.x + r.width, r.y + r.height * 0.5f));
    const Vector2f top = SnapPoint(s, Vector2f(r.x + r.width * 0.5f, r.y + r.height));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
