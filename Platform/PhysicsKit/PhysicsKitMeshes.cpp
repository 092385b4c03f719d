// Collision meshes: cooking points and triangles into the kit's own stream
// format, and building triangle meshes and convex hulls from such streams.
// Streams are outside input: every count is read before the data it
// announces, data is taken in bounded chunks, and nothing is built before the
// whole mesh has been checked.
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Platform/PhysicsKit/PhysicsKitInternal.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

using namespace kit;

namespace
{
// The tag is the first dword of a stream and keeps one kind of mesh from being read as the other.
constexpr uint32_t kTriangleMeshTag = 0x544D4B54u; // "TKMT"
constexpr uint32_t kConvexMeshTag = 0x434D4B54u;   // "TKMC"
// ReadHeader accepts only this exact number, so a change in the stream's layout needs a new one,
// and older streams are then refused.
constexpr uint32_t kCookedVersion = 1;
// Far above any mesh of 16-bit indices; keeps the sizes below in 32 bits.
constexpr uint32_t kMaxCookedVertices = 1u << 22;
// The limit is 4,194,304 triangles; at 12 bytes each the indices take 50,331,648 bytes, well
// within a signed 32-bit size.
constexpr uint32_t kMaxCookedTriangles = 1u << 22;
// Items taken from a stream per step, so a count the data does not back
// never allocates more than one step ahead of what was read.
constexpr size_t kReadChunk = 4096;


bool IsFinite3(float x, float y, float z) { return IsFiniteFloat(x) && IsFiniteFloat(y) && IsFiniteFloat(z); }

Vector3f PointAt(const void* points, uint32_t stride, uint32_t index)
{
    float xyz[3];
    // Copied bytewise because a caller's stride may leave points unaligned for float. The product
    // is formed in size_t so it can't wrap in 32 bits. Stride 16 and index 3 read bytes 48 to 59;
    // the caller has checked index and stride.
    std::memcpy(xyz, static_cast<const uint8_t*>(points) + size_t(index) * stride, sizeof(xyz));
    return Vector3f(xyz[0], xyz[1], xyz[2]);
}

// Failure is sticky: after one failed read the later ones don't touch the stream and also return
// false. Callers can thus read several values and test ok once.
struct Reader
{
    KitStream& stream;
    bool ok = true;

    bool Dword(uint32_t& out)
    {
        // Set first, so a value skipped after an earlier failure is zero and not left over.
        out = 0;
        ok = ok && stream.ReadBuffer(&out, sizeof(out));
        return ok;
    }

    // `count` items of `T`, in chunks.
    template<class T>
    bool Items(std::vector<T>& out, size_t count)
    {
        // A count of 10000 is read as 4096, 4096 and 1808 items. After a failure the vector holds
        // a partly filled tail, so its contents may be used only on a true result. T must be plain
        // data, as raw bytes are read into it.
        out.clear();
        while (ok && out.size() < count)
        {
            const size_t take = std::min(kReadChunk, count - out.size());
            const size_t at = out.size();
            out.resize(at + take);
            ok = stream.ReadBuffer(out.data() + at, take * sizeof(T));
        }
        return ok;
    }
};

bool ReadHeader(Reader& reader, uint32_t tag, const char* what)
{
    uint32_t found = 0, version = 0;
    // The conditions are tested in order, so the tag and version are compared only once both have
    // been read.
    if (!reader.Dword(found) || !reader.Dword(version) || found != tag || version != kCookedVersion)
    {
        ErrorString(std::string("The cooked ") + what + " is not in the physics kit's format.");
        return false;
    }
    return true;
}

// Face planes of a hull from its faces' edge loops: Newell's normal, the
// plane through the face's centre, turned outward.
bool HullPlanes(const btConvexHullComputer& hull, std::vector<ConvexPlane>& planes)
{
    // The mean of the vertices lies inside a convex hull, which makes it a reference for which
    // side of a face is outward.
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i)
        centre += hull.vertices[i];
    centre /= btScalar(hull.vertices.size());
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // The hull stores one edge index per face; the rest of the face is reached by following
        // the edges around it.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        btVector3 normal(0, 0, 0), faceCentre(0, 0, 0);
        int corners = 0;
        // The walk ends on returning to the first edge. The corner count bounds it as well, since
        // no face has more corners than the hull has vertices.
        do
        {
            const btVector3& a = hull.vertices[e->getSourceVertex()];
            const btVector3& b = hull.vertices[e->getTargetVertex()];
            // Newell's sum uses every edge, so one short or nearly straight corner doesn't spoil
            // the normal. Its length is twice the face's area and is zero for a degenerate face.
            normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()), (a.x() - b.x()) * (a.y() + b.y()));
            faceCentre += a;
            ++corners;
            e = e->getNextEdgeOfFace();
        } while (e != first && corners <= hull.vertices.size());
        const btScalar length = normal.length();
        if (!(length > btScalar(0)) || corners < 3)
            return false;
        normal /= length;
        faceCentre /= btScalar(corners);
        if (normal.dot(faceCentre - centre) < 0)
            normal = -normal;
        // Points x of the hull satisfy dot(normal, x) <= offset. The face at z = 1 of a cube
        // centred on the origin gives normal (0,0,1) and offset 1.
        planes.push_back(ConvexPlane{FromBt(normal), float(normal.dot(faceCentre))});
    }
    return true;
}

// A sound hull: enough vertices and planes, unit normals, every vertex on
// the inner side of every plane, and some thickness across every face.
bool IsSoundHull(const std::vector<Vector3f>& vertices, const std::vector<ConvexPlane>& planes)
{
    // Four vertices and four planes make a tetrahedron, the smallest solid. A convex solid with V
    // vertices has at most 2V - 4 faces, so twice the vertices is a generous ceiling.
    if (vertices.size() < 4 || vertices.size() > size_t(kKitMaxConvexVertices) || planes.size() < 4 || planes.size() > 2 * vertices.size())
        return false;
    float size = 0.0f;
    for (const Vector3f& v : vertices)
    {
        if (!IsFiniteVector(v))
            return false;
        size = std::max(size, std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))));
    }
    // The tolerance grows with the largest coordinate, as float rounding does, and the constant
    // keeps it above zero for tiny hulls. A size of 10 gives about 0.001.
    const float tolerance = 1e-4f * size + 1e-6f;
    for (const ConvexPlane& p : planes)
    {
        if (!IsFiniteVector(p.normal) || !IsFiniteFloat(p.offset) || std::fabs(Magnitude(p.normal) - 1.0f) > 1e-3f)
            return false;
        float depth = 0.0f;
        for (const Vector3f& v : vertices)
        {
            // The distance of the vertex behind the plane, negative when it sticks out. This
            // reading as a distance needs the unit normal checked above.
            const float inside = p.offset - Dot(p.normal, v);
            if (inside < -tolerance)
                return false;
            depth = std::max(depth, inside);
        }
        // If even the farthest vertex lies on the plane, the hull is flat and encloses no volume.
        if (depth <= tolerance)
            return false;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Cooking

bool KitCookTriangleMesh(const KitTriangleMeshDesc& d, KitStream& stream)
{
    const bool shortIndices = (d.flags & kKitMesh16BitIndices) != 0;
    // A triangle takes 6 or 12 bytes, which is the least stride allowed below. Larger strides are
    // fine, so indices may sit inside bigger records.
    const uint32_t indexSize = shortIndices ? 2u : 4u;
    if (d.points == nullptr || d.triangles == nullptr || d.numVertices < 3 || d.numTriangles == 0 || d.numVertices > kMaxCookedVertices ||
        d.numTriangles > kMaxCookedTriangles || d.pointStrideBytes < 12 || d.triangleStrideBytes < 3 * indexSize)
    {
        ErrorString("Cooking a triangle mesh failed: it needs points, at least one triangle and strides that hold them.");
        return false;
    }
    // Points and indices are all checked before the first store, so a refused mesh leaves nothing
    // in the stream.
    for (uint32_t v = 0; v < d.numVertices; ++v)
    {
        const Vector3f p = PointAt(d.points, d.pointStrideBytes, v);
        if (!IsFinite3(p.x, p.y, p.z))
        {
            ErrorString("Cooking a triangle mesh failed: a point is infinite or NaN.");
            return false;
        }
    }
    std::vector<uint32_t> indices(size_t(d.numTriangles) * 3);
    for (uint32_t t = 0; t < d.numTriangles; ++t)
    {
        const uint8_t* triangle = static_cast<const uint8_t*>(d.triangles) + size_t(t) * d.triangleStrideBytes;
        for (int k = 0; k < 3; ++k)
        {
            uint32_t index = 0;
            if (shortIndices)
            {
                // The indices are copied out for the same alignment reason as in PointAt, and
                // short ones are widened to 32 bits.
                uint16_t i16 = 0;
                std::memcpy(&i16, triangle + k * 2, 2);
                index = i16;
            }
            else
                std::memcpy(&index, triangle + k * 4, 4);
            if (index >= d.numVertices)
            {
                ErrorString("Cooking a triangle mesh failed: a triangle refers to a vertex past the last.");
                return false;
            }
            indices[size_t(t) * 3 + size_t(k)] = index;
        }
        // Swapping the last two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1), which
        // turns the face normal around. It is baked into the stream, so loading needs no flag.
        if ((d.flags & kKitMeshFlipNormals) != 0)
            std::swap(indices[size_t(t) * 3 + 1], indices[size_t(t) * 3 + 2]);
    }
    // KitTriangleMesh::Create reads the same sequence: tag, version, the two counts, points, then
    // indices. Both sides must change together.
    stream.StoreDword(kTriangleMeshTag).StoreDword(kCookedVersion).StoreDword(d.numVertices).StoreDword(d.numTriangles);
    for (uint32_t v = 0; v < d.numVertices; ++v)
    {
        const Vector3f p = PointAt(d.points, d.pointStrideBytes, v);
        stream.StoreFloat(p.x).StoreFloat(p.y).StoreFloat(p.z);
    }
    // Indices are stored as 32 bits whatever the input used, so the stream doesn't record their
    // size.
    stream.StoreBuffer(indices.data(), indices.size() * sizeof(uint32_t));
    return true;
}

bool KitCookConvexMesh(const KitConvexMeshDesc& d, KitStream& stream)
{
    // Only point clouds whose hull is to be computed are accepted; a descriptor without that flag
    // is refused even if its points are good.
    if (d.points == nullptr || d.numVertices < 4 || d.numVertices > kMaxCookedVertices || d.pointStrideBytes < 12 ||
        (d.flags & kKitConvexComputeHull) == 0)
    {
        ErrorString("Cooking a convex mesh failed: it needs at least four points to compute its hull from.");
        return false;
    }
    // The points are packed to 12 bytes each, which is the stride handed to the hull computer, so
    // the caller's stride no longer matters.
    std::vector<float> points(size_t(d.numVertices) * 3);
    for (uint32_t v = 0; v < d.numVertices; ++v)
    {
        const Vector3f p = PointAt(d.points, d.pointStrideBytes, v);
        if (!IsFinite3(p.x, p.y, p.z))
        {
            ErrorString("Cooking a convex mesh failed: a point is infinite or NaN.");
            return false;
        }
        points[size_t(v) * 3 + 0] = p.x;
        points[size_t(v) * 3 + 1] = p.y;
        points[size_t(v) * 3 + 2] = p.z;
    }
    btConvexHullComputer hull;
    // The two zeros ask for no shrinking, so the hull reaches the outermost points. Points inside
    // it drop out, and the vertex count below is that of the hull, not of the input.
    hull.compute(points.data(), int(3 * sizeof(float)), int(d.numVertices), btScalar(0), btScalar(0));
    if (hull.vertices.size() > kKitMaxConvexVertices)
    {
        ErrorString("Cooking a convex mesh failed: its hull has more than 256 vertices.");
        return false;
    }
    std::vector<Vector3f> vertices;
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back(FromBt(hull.vertices[i]));
    std::vector<ConvexPlane> planes;
    // Create applies the same IsSoundHull test when loading, so degenerate input is refused here
    // and not later. Points in one plane fail in one of these two calls.
    if (!HullPlanes(hull, planes) || !IsSoundHull(vertices, planes))
    {
        ErrorString("Cooking a convex mesh failed: the points enclose no volume.");
        return false;
    }
    // Four floats per plane follow the vertices: normal, then offset. KitConvexMesh::Create
    // unpacks them in this order.
    stream.StoreDword(kConvexMeshTag).StoreDword(kCookedVersion).StoreDword(uint32_t(vertices.size())).StoreDword(uint32_t(planes.size()));
    for (const Vector3f& v : vertices)
        stream.StoreFloat(v.x).StoreFloat(v.y).StoreFloat(v.z);
    for (const ConvexPlane& p : planes)
        stream.StoreFloat(p.normal.x).StoreFloat(p.normal.y).StoreFloat(p.normal.z).StoreFloat(p.offset);
    return true;
}

// ---------------------------------------------------------------------------
// Triangle meshes

void kit::RetainMesh(KitTriangleMesh* mesh)
{
    // Each retain has to be matched by one Release, since the mesh is destroyed when the count
    // runs out. The counter is atomic, so holders on different threads may change it.
    if (mesh != nullptr)
        static_cast<TriangleMeshImpl*>(mesh)->references.fetch_add(1);
}

void kit::RetainMesh(KitConvexMesh* mesh)
{
    if (mesh != nullptr)
        static_cast<ConvexMeshImpl*>(mesh)->references.fetch_add(1);
}

KitTriangleMesh* KitTriangleMesh::Create(KitStream& stream)
{
    Reader reader{stream};
    if (!ReadHeader(reader, kTriangleMeshTag, "triangle mesh"))
        return nullptr;
    uint32_t vertexCount = 0, triangleCount = 0;
    // The results of these two reads aren't tested here because a failure stays in reader.ok,
    // which countsOK checks first.
    reader.Dword(vertexCount);
    reader.Dword(triangleCount);
    std::vector<float> points;
    std::vector<uint32_t> indices;
    // The counts are bounded before their data is read, and the short-circuit in the next
    // condition keeps Items from running on a refused count.
    const bool countsOK = reader.ok && vertexCount >= 3 && triangleCount >= 1 && vertexCount <= kMaxCookedVertices && triangleCount <= kMaxCookedTriangles;
    if (!countsOK || !reader.Items(points, size_t(vertexCount) * 3) || !reader.Items(indices, size_t(triangleCount) * 3))
    {
        ErrorString("The cooked triangle mesh is truncated or its counts are out of range.");
        return nullptr;
    }
    for (size_t i = 0; i < points.size(); ++i)
        if (!IsFiniteFloat(points[i]))
        {
            ErrorString("The cooked triangle mesh has a point that is infinite or NaN.");
            return nullptr;
        }
    // GetTriangle and the library use these indices without a range check, so this loop is what
    // keeps them inside the vertex array.
    for (uint32_t index : indices)
        if (index >= vertexCount)
        {
            ErrorString("The cooked triangle mesh has a triangle that refers to a vertex past the last.");
            return nullptr;
        }
    // Nothing is allocated through NewKit until all checks have passed, so the error returns above
    // have no mesh to free.
    TriangleMeshImpl* mesh = NewKit<TriangleMeshImpl>();
    mesh->vertices.resize(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
        mesh->vertices[v] = btVector3(points[size_t(v) * 3], points[size_t(v) * 3 + 1], points[size_t(v) * 3 + 2]);
    // The values become signed here; being below 4,194,304 they all fit.
    mesh->indices.assign(indices.begin(), indices.end());
    // The library's array copies nothing but points into the mesh's own vertices and indices.
    // Those vectors must not be resized or freed while it exists. The vertex stride is that of
    // btVector3, which carries a fourth component.
    mesh->array = NewKit<btTriangleIndexVertexArray>(int(triangleCount), mesh->indices.data(), int(3 * sizeof(int32_t)), int(vertexCount),
        const_cast<btScalar*>(&mesh->vertices[0].x()), int(sizeof(btVector3)));
    // The shape in turn refers to the array. The two flags ask for a quantized bounding tree and
    // for it to be built at once.
    mesh->shape = NewKit<btBvhTriangleMeshShape>(mesh->array, true, true);
    return mesh;
}

void KitTriangleMesh::Release(KitTriangleMesh* kitMesh)
{
    TriangleMeshImpl* mesh = static_cast<TriangleMeshImpl*>(kitMesh);
    // fetch_sub returns the count before the subtraction, so only the caller that sees 1 held the
    // last reference and goes on to destroy the mesh.
    if (mesh == nullptr || mesh->references.fetch_sub(1) != 1)
        return;
    // Users go before what they use: the shape refers to the edge map and the array, and the array
    // to the vectors inside the mesh.
    DeleteKit(mesh->shape);
    DeleteKit(mesh->edges);
    DeleteKit(mesh->array);
    DeleteKit(mesh);
}

int KitTriangleMesh::GetVertexCount() const { return int(static_cast<const TriangleMeshImpl*>(this)->vertices.size()); }
int KitTriangleMesh::GetTriangleCount() const { return int(static_cast<const TriangleMeshImpl*>(this)->indices.size() / 3); }

bool KitTriangleMesh::GetTriangle(int index, Vector3f corners[3]) const
{
    const TriangleMeshImpl* mesh = static_cast<const TriangleMeshImpl*>(this);
    // Indices outside 0 to count - 1 leave the corners untouched.
    if (index < 0 || index >= GetTriangleCount())
        return false;
    for (int k = 0; k < 3; ++k)
        corners[k] = FromBt(mesh->vertices[size_t(mesh->indices[size_t(index) * 3 + size_t(k)])]);
    return true;
}

void kit::PrepareSmoothEdges(KitTriangleMesh* kitMesh)
{
    TriangleMeshImpl* mesh = static_cast<TriangleMeshImpl*>(kitMesh);
    // The edge data is made on first demand and once per mesh; later calls see the pointer and
    // return.
    if (mesh == nullptr || mesh->edges != nullptr)
        return;
    mesh->edges = NewKit<btTriangleInfoMap>();
    // Records the angles between neighbouring triangles, which lets contacts on inner edges be
    // smoothed. The map belongs to the mesh, and Release deletes it.
    btGenerateInternalEdgeInfo(mesh->shape, mesh->edges);
    mesh->shape->setTriangleInfoMap(mesh->edges);
}

// ---------------------------------------------------------------------------
// Convex meshes

KitConvexMesh* KitConvexMesh::Create(KitStream& stream)
{
    Reader reader{stream};
    if (!ReadHeader(reader, kConvexMeshTag, "convex mesh"))
        return nullptr;
    uint32_t vertexCount = 0, planeCount = 0;
    reader.Dword(vertexCount);
    reader.Dword(planeCount);
    std::vector<float> points, planeValues;
    // The same bounds as in IsSoundHull, applied early so that they limit how much is read. A hull
    // of 8 vertices may announce 4 to 16 planes.
    const bool countsOK = reader.ok && vertexCount >= 4 && vertexCount <= uint32_t(kKitMaxConvexVertices) && planeCount >= 4 && planeCount <= 2 * vertexCount;
    if (!countsOK || !reader.Items(points, size_t(vertexCount) * 3) || !reader.Items(planeValues, size_t(planeCount) * 4))
    {
        ErrorString("The cooked convex mesh is truncated or its counts are out of range.");
        return nullptr;
    }
    std::vector<Vector3f> vertices(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
        vertices[v] = Vector3f(points[size_t(v) * 3], points[size_t(v) * 3 + 1], points[size_t(v) * 3 + 2]);
    std::vector<ConvexPlane> planes(planeCount);
    for (uint32_t p = 0; p < planeCount; ++p)
    {
        const float* q = &planeValues[size_t(p) * 4];
        planes[p] = ConvexPlane{Vector3f(q[0], q[1], q[2]), q[3]};
    }
    // The planes come from the stream and are not recomputed, so they must be shown to fit the
    // vertices. RayConvexMesh relies on the planes alone.
    if (!IsSoundHull(vertices, planes))
    {
        ErrorString("The cooked convex mesh does not describe a closed convex hull.");
        return nullptr;
    }
    ConvexMeshImpl* mesh = NewKit<ConvexMeshImpl>();
    // Unlike a triangle mesh, this one holds just vertices and planes; no library shape is built
    // here, so Release has only the object to delete.
    mesh->vertices = std::move(vertices);
    mesh->planes = std::move(planes);
    return mesh;
}

void KitConvexMesh::Release(KitConvexMesh* kitMesh)
{
    ConvexMeshImpl* mesh = static_cast<ConvexMeshImpl*>(kitMesh);
    if (mesh == nullptr || mesh->references.fetch_sub(1) != 1)
        return;
    DeleteKit(mesh);
}

int KitConvexMesh::GetVertexCount() const { return int(static_cast<const ConvexMeshImpl*>(this)->vertices.size()); }
int KitConvexMesh::GetPlaneCount() const { return int(static_cast<const ConvexMeshImpl*>(this)->planes.size()); }

// Gives the outward unit normal and the offset; a point x is inside this plane when dot(normal, x)
// <= offset. A bad index returns false and leaves both outputs alone.
bool KitConvexMesh::GetPlane(int index, Vector3f& normal, float& offset) const
{
    const ConvexMeshImpl* mesh = static_cast<const ConvexMeshImpl*>(this);
    if (index < 0 || size_t(index) >= mesh->planes.size())
        return false;
    normal = mesh->planes[size_t(index)].normal;
    offset = mesh->planes[size_t(index)].offset;
    return true;
}

Vector3f KitConvexMesh::GetVertex(int index) const
{
    const ConvexMeshImpl* mesh = static_cast<const ConvexMeshImpl*>(this);
    // A bad index yields a default vector with no error sign, so callers should stay below
    // GetVertexCount.
    return index >= 0 && size_t(index) < mesh->vertices.size() ? mesh->vertices[size_t(index)] : Vector3f();
}

bool kit::RayConvexMesh(const ConvexMeshImpl& mesh, const Vector3f& origin, const Vector3f& direction, float length, float& distance, Vector3f& normal)
{
    // Clips the ray against each plane, keeping the span where it is inside all of them. Doubles
    // reduce the rounding in the differences and quotients below.
    double enter = -1.0e300, leave = double(length);
    Vector3f enterNormal;
    for (const ConvexPlane& p : mesh.planes)
    {
        const double towards = double(p.normal.x) * direction.x + double(p.normal.y) * direction.y + double(p.normal.z) * direction.z;
        // The origin's signed distance behind the plane, negative when it is in front.
        const double inside = double(p.offset) - (double(p.normal.x) * origin.x + double(p.normal.y) * origin.y + double(p.normal.z) * origin.z);
        // A ray parallel to the plane never crosses it: with the origin in front it misses the
        // whole hull, otherwise this plane sets no bound.
        if (towards == 0.0)
        {
            if (inside < 0.0)
                return false;
            continue;
        }
        const double t = inside / towards;
        // Going against the normal enters the half-space, going along it leaves. The last entry
        // and the first exit bound the span. For a cube from -1 to 1, origin (-5,0,0) and
        // direction (1,0,0), the -x plane gives -4 / -1 = 4 and the +x plane 6 / 1 = 6, so the hit
        // is at 4 with normal (-1,0,0).
        if (towards < 0.0)
        {
            if (t > enter)
            {
                enter = t;
                enterNormal = p.normal;
            }
        }
        else if (t < leave)
            leave = t;
        // Once the entry lies past the exit the span is empty, and no further plane can widen it.
        if (enter > leave)
            return false;
    }
    // A negative entry means that the ray starts inside the hull or that the hull lies behind it;
    // neither counts as a hit. Distances are multiples of the direction vector, so they are true
    // lengths only for a unit direction.
    if (enter < 0.0 || enter > double(length))
        return false;
    distance = float(enter);
    normal = enterNormal;
    return true;
}
