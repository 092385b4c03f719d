// Bounds, Rect, Ray and Plane as scripts compute with them.
#include <cmath>
#include <string>
#include "ScriptApi/Maths/MathInternalCalls.h"
#include "ScriptApi/Maths/MathSupport.h"
#include "ScriptApi/Core/TevloString.h"

namespace TevloEngine
{
namespace
{
// Null becomes an empty string, so the ToString methods can pass a vector's text on unchecked. The
// result is an owned copy because the converted text is a temporary that ends with this statement.
std::string Utf8Of(ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }
} // namespace

// ---- Bounds

void Bounds::Construct(Vector3 center, Vector3 size)
{
    m_Center = center;
    m_Extents = Vector3::op_Multiply(size, 0.5f);
}

// The extents are set first because the centre is derived from them: min 2 and max 6 give extents
// 2, then centre 2 + 2 = 4. A max below min is not swapped and leaves negative extents.
void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    m_Extents = Vector3::op_Multiply(Vector3::op_Subtraction(max, min), 0.5f);
    m_Center = Vector3::op_Addition(min, m_Extents);
}

// Both corners are read before SetMinMax overwrites the box. A box from -1 to 1 given the point 5
// becomes -1 to 5, stored as centre 2 and extents 3. A zero-filled box counts as the origin, so
// growing from one keeps the origin inside.
void Bounds::Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }

void Bounds::EncapsulateBounds(Bounds bounds)
{
    Encapsulate(Vector3::op_Subtraction(bounds.m_Center, bounds.m_Extents));
    Encapsulate(Vector3::op_Addition(bounds.m_Center, bounds.m_Extents));
}

// The amount applies to the whole size, so 2 pushes each face out by 1. A negative amount shrinks
// the box with no stop at zero.
void Bounds::Expand(float amount)
{
    amount *= 0.5f;
    m_Extents = Vector3::op_Addition(m_Extents, Vector3{amount, amount, amount});
}

void Bounds::ExpandVector(Vector3 amount) { m_Extents = Vector3::op_Addition(m_Extents, Vector3::op_Multiply(amount, 0.5f)); }

bool Bounds::Intersects(Bounds bounds)
{
    const float* c = &m_Center.x;
    const float* e = &m_Extents.x;
    const float* oc = &bounds.m_Center.x;
    const float* oe = &bounds.m_Extents.x;
    for (int axis = 0; axis < 3; ++axis)
    {
        float min = c[axis] - e[axis], max = c[axis] + e[axis];
        float otherMin = oc[axis] - oe[axis], otherMax = oc[axis] + oe[axis];
        // Touching faces count as overlap: 0 to 1 and 1 to 2 meet at 1. Negating the whole
        // condition makes a NaN bound answer false.
        if (!(min <= otherMax && max >= otherMin))
            return false;
    }
    return true;
}

bool Bounds::Contains(Vector3 point) { return Internal_Contains(*this, point); }
float Bounds::SqrDistance(Vector3 point) { return Internal_SqrDistance(*this, point); }

bool Bounds::IntersectRay(Ray ray)
{
    // The internal call null-checks its distance pointer, so a local is supplied although its
    // value is dropped.
    float distance;
    return Internal_IntersectRay(ray, *this, &distance);
}

bool Bounds::IntersectRayDistance(Ray ray, float* distance) { return Internal_IntersectRay(ray, *this, distance); }

bool Bounds::op_Equality(Bounds lhs, Bounds rhs)
{
    return Vector3::op_Equality(lhs.m_Center, rhs.m_Center) && Vector3::op_Equality(lhs.m_Extents, rhs.m_Extents);
}

bool Bounds::Equals(ScriptObject* other)
{
    // Component-wise float equality of both vectors, as Vector3.Equals of
    // the other box's boxed centre and extents answers, without the boxes.
    const Bounds* o = UnboxAs<Bounds>(other);
    return o != nullptr && FloatEquals(m_Center.x, o->m_Center.x) && FloatEquals(m_Center.y, o->m_Center.y) &&
           FloatEquals(m_Center.z, o->m_Center.z) && FloatEquals(m_Extents.x, o->m_Extents.x) &&
           FloatEquals(m_Extents.y, o->m_Extents.y) && FloatEquals(m_Extents.z, o->m_Extents.z);
}

// Without the shift, equal centre and extents would cancel to 0.
int32_t Bounds::GetHashCode() { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }

ScriptString* Bounds::ToString()
{
    const std::string center = Utf8Of(m_Center.ToString()), extents = Utf8Of(m_Extents.ToString());
    const FormatArg args[] = {FormatArg::Text(center), FormatArg::Text(extents)};
    return FormatToScriptString("Center: {0}, Extents: {1}", args, 2);
}

ScriptString* Bounds::ToStringFormat(ScriptString* format)
{
    const std::string center = Utf8Of(m_Center.ToStringFormat(format)), extents = Utf8Of(m_Extents.ToStringFormat(format));
    const FormatArg args[] = {FormatArg::Text(center), FormatArg::Text(extents)};
    return FormatToScriptString("Center: {0}, Extents: {1}", args, 2);
}

bool Bounds::Internal_Contains(Bounds m, Vector3 point) { return INTERNAL_CALL_Internal_Contains(&m, &point); }
float Bounds::Internal_SqrDistance(Bounds m, Vector3 point) { return INTERNAL_CALL_Internal_SqrDistance(&m, &point); }
bool Bounds::Internal_IntersectRay(Ray ray, Bounds bounds, float* distance)
{
    return INTERNAL_CALL_Internal_IntersectRay(&ray, &bounds, distance);
}

// ---- Rect

void Rect::Construct(float left, float top, float width, float height)
{
    m_XMin = left;
    m_YMin = top;
    m_Width = width;
    m_Height = height;
}

bool Rect::Contains(Vector2 point)
{
    // The ranges are half-open: x 0 with width 10 takes in 0 but not 10, so of two rects side by
    // side only one owns the shared edge. A zero or negative width or height contains nothing.
    return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
}

bool Rect::Contains3(Vector3 point)
{
    return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
}

bool Rect::op_Equality(Rect lhs, Rect rhs)
{
    // Exact comparison with no tolerance. A NaN field makes a rect unequal to itself here, whereas
    // Equals accepts NaN against NaN.
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width && lhs.m_Height == rhs.m_Height;
}

bool Rect::Equals(ScriptObject* other)
{
    const Rect* o = UnboxAs<Rect>(other);
    return o != nullptr && FloatEquals(m_XMin, o->m_XMin) && FloatEquals(m_YMin, o->m_YMin) && FloatEquals(m_Width, o->m_Width) &&
           FloatEquals(m_Height, o->m_Height);
}

int32_t Rect::GetHashCode()
{
    return FloatHash(m_XMin) ^ (FloatHash(m_Width) << 2) ^ (FloatHash(m_YMin) >> 2) ^ (FloatHash(m_Height) >> 1);
}

ScriptString* Rect::ToString()
{
    const FormatArg args[] = {FormatArg::Single(m_XMin), FormatArg::Single(m_YMin), FormatArg::Single(m_Width),
        FormatArg::Single(m_Height)};
    return FormatToScriptString("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", args, 4);
}

// ---- Ray

void Ray::Construct(Vector3 origin, Vector3 direction)
{
    m_Origin = origin;
    // GetPoint relies on unit length: (0, 0, 2) is stored as (0, 0, 1), so distance 3 means three
    // units along the ray.
    m_Direction = Vector3::Normalize(direction);
}

Vector3 Ray::GetPoint(float distance) { return Vector3::op_Addition(m_Origin, Vector3::op_Multiply(m_Direction, distance)); }

ScriptString* Ray::ToString()
{
    const std::string origin = Utf8Of(m_Origin.ToString()), direction = Utf8Of(m_Direction.ToString());
    const FormatArg args[] = {FormatArg::Text(origin), FormatArg::Text(direction)};
    return FormatToScriptString("Origin: {0}, Dir: {1}", args, 2);
}

// ---- Plane

void Plane::Construct(Vector3 inNormal, Vector3 inPoint)
{
    m_Normal = Vector3::Normalize(inNormal);
    // Uses the normalised normal, so that points on the plane satisfy Dot(normal, p) + distance =
    // 0. Normal (0, 2, 0) through (1, 5, 0) gives distance -5.
    m_Distance = -Vector3::Dot(m_Normal, inPoint);
}

// For the plane y = 5, a ray from y = 10 straight down has a = -1 and num = -10 + 5 = -5, so enter
// is 5. A plane behind the origin returns false but still writes its negative distance, and either
// side of the plane can be hit.
bool Plane::Raycast(Ray ray, float* enter)
{
    float& out = *ScriptNullCheck(enter);
    float a = Vector3::Dot(ray.m_Direction, m_Normal);
    float num = -Vector3::Dot(ray.m_Origin, m_Normal) - m_Distance;
    // A ray parallel to the plane has a near 0, which must not reach the division below.
    if (Mathf::Approximately(a, 0.0f))
    {
        out = 0.0f;
        return false;
    }
    out = num / a;
    return out > 0.0f;
}
} // namespace TevloEngine
