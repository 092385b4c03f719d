/*
 * Gathers 2D contours in a libtess2 object, kept as an untyped handle, and turns them into
 * triangles or convex polygons. Contours are added first, then one of the two tessellating calls
 * runs. The getters read from the library object only if the latest run succeeded; otherwise they
 * give 0 or null.
 */
#include "Runtime/Core/Tessellator.h"
#include "Runtime/Core/Tess2Declarations.h"

static TESStesselator* Tess(void* handle)
{
    return static_cast<TESStesselator*>(handle);
}

Tessellator::Tessellator() : m_Handle(tessNewTess(nullptr)), m_Tessellated(false)
{
}

Tessellator::~Tessellator()
{
    if (m_Handle != nullptr)
        tessDeleteTess(Tess(m_Handle));
}

void Tessellator::AddContour(const void* points, int stride, int count)
{
    if (m_Handle == nullptr || points == nullptr || count <= 0)
        return;
    tessAddContour(Tess(m_Handle), 2, points, stride, count);
}

bool Tessellator::Tessellate()
{
    // Cleared before the checks, so a refused or failed run also hides the results of an earlier
    // one.
    m_Tessellated = false;
    if (m_Handle == nullptr)
        return false;
    // Reset here because an earlier TessellatePolygons may have left another size behind.
    m_PolygonSize = 3;
    m_Tessellated = tessTesselate(Tess(m_Handle), kTess2WindingNonzero, kTess2Polygons, 3, 2, nullptr) != 0;
    return m_Tessellated;
}

bool Tessellator::TessellatePolygons(int maxVertices)
{
    m_Tessellated = false;
    if (m_Handle == nullptr || maxVertices < 3)
        return false;
    m_PolygonSize = maxVertices;
    m_Tessellated = tessTesselate(Tess(m_Handle), kTess2WindingOdd, kTess2Polygons, maxVertices, 2, nullptr) != 0;
    return m_Tessellated;
}

int Tessellator::GetVertexCount() const
{
    return m_Tessellated ? tessGetVertexCount(Tess(m_Handle)) : 0;
}

const float* Tessellator::GetVertices() const
{
    return m_Tessellated ? tessGetVertices(Tess(m_Handle)) : nullptr;
}

int Tessellator::GetTriangleCount() const
{
    return m_Tessellated ? tessGetElementCount(Tess(m_Handle)) : 0;
}

const int* Tessellator::GetTriangles() const
{
    return m_Tessellated ? tessGetElements(Tess(m_Handle)) : nullptr;
}
