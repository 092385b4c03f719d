#pragma once

// Triangulation of closed 2D contours with the nonzero winding rule, kept
// behind this small interface so that another tessellator could serve.
// Not copyable; one instance per job.
class Tessellator
{
public:
    Tessellator();
    ~Tessellator();
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;

    // False when the tessellator could not be created (every call then fails).
    bool IsValid() const { return m_Handle != nullptr; }
    // `count` points of two floats (x, y), `stride` bytes apart.
    void AddContour(const void* points, int stride, int count);
    // Nonzero winding rule, triangles out. False on failure (no triangles).
    bool Tessellate();
    // Odd winding rule (overlapping contours cut holes), convex polygons of
    // at most `maxVertices` corners out. False on failure (no polygons).
    bool TessellatePolygons(int maxVertices);

    // Results of the last successful Tessellate.
    int GetVertexCount() const;
    // x, y pairs.
    const float* GetVertices() const;
    int GetTriangleCount() const;
    // Three vertex indices per triangle; a negative index marks an unused corner.
    const int* GetTriangles() const;
    // After TessellatePolygons: GetTriangleCount() polygons of
    // GetPolygonSize() indices each in GetTriangles(), unused corners negative.
    int GetPolygonSize() const { return m_PolygonSize; }

private:
    void* m_Handle;
    bool m_Tessellated;
    int m_PolygonSize = 3;
};
