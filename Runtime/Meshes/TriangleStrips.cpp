/*
 * Converts between triangle strips and triangle lists, in both directions. Unrolling a strip is
 * one walk, shared by the counting, writing and appending functions so that they agree on which
 * triangles exist. Building a strip goes in stages: faces are linked across shared edges, a strip
 * is grown greedily from a face not yet taken until none is left, and the strips are joined by
 * repeated indices. The parity of a triangle's position decides its winding throughout, so an
 * index added or dropped anywhere turns over what follows it.
 */
#include "Runtime/Meshes/TriangleStrips.h"
#include <algorithm>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Meshes/ChunkedIntArray.h"
#include "Runtime/Meshes/RadixSorter.h"

namespace
{
// Scratch storage: the result goes into the caller's plain vector, and none of these vectors
// outlives the call that made it.
template<class T>
using TempVector = std::vector<T, StlAllocatorWithLabel<T, kMemTempAlloc>>;

// Parity follows the position i and not the number of triangles emitted, so a skipped degenerate
// still flips the order for the next one. The strip 0 1 2 3 gives emit(0, 1, 2) and then, at i =
// 1, emit(2, 1, 3).
template<class Emit>
void WalkStrip(const uint16_t* strip, uint32_t count, Emit emit)
{
    // Unsigned: a strip of fewer than three indices has no first triangle.
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c)
            continue;
        if ((i & 1u) == 0)
            emit(a, b, c);
        else
            emit(b, a, c);
    }
}

// Edge numbers stop at 2, so the top two bits of a real link are never both set and -1 cannot be
// mistaken for one. A link to edge 2 is negative as an int32_t, which is why links are compared
// with kNoLink and not with zero.
constexpr int32_t kNoLink = -1;
constexpr uint32_t kFaceMask = 0x3fffffffu;

// Edge e of a face: 0 is (A, B), 1 is (A, C), 2 is (B, C). A link holds the
// neighbour's face in its low 30 bits and the neighbour's own edge number in
// the top two.
struct Face
{
    int32_t v[3];
    int32_t link[3];
};

// Matches the edge in either direction; -1 when the face does not have it.
int FindEdge(const Face& f, int32_t a, int32_t b)
{
    const int32_t pairs[3][2] = {{f.v[0], f.v[1]}, {f.v[0], f.v[2]}, {f.v[1], f.v[2]}};
    for (int e = 0; e < 3; ++e)
        if ((pairs[e][0] == a && pairs[e][1] == b) || (pairs[e][0] == b && pairs[e][1] == a))
            return e;
    return -1;
}

// Taking away edge 0 leaves C, edge 1 leaves B and edge 2 leaves A. The -1 for an edge of another
// face ends the walk in TrackStrip.
int32_t OppositeVertex(const Face& f, int32_t a, int32_t b)
{
    const int e = FindEdge(f, a, b);
    return e == 0 ? f.v[2] : e == 1 ? f.v[1] : e == 2 ? f.v[0] : -1;
}

// The face's directed edges A to B, C to A and B to C.
bool HasDirectedEdge(const Face& f, int32_t from, int32_t to)
{
    return (f.v[0] == from && f.v[1] == to) || (f.v[2] == from && f.v[0] == to) || (f.v[1] == from && f.v[2] == to);
}

// Fills both ends of each link. Neighbours with opposed winding are linked as well; TrackStrip
// refuses to cross between them.
bool BuildAdjacency(const int32_t* indices, uint32_t faceCount, TempVector<Face>& faces)
{
    struct Edge
    {
        int32_t smaller, larger, face;
    };
    faces.resize(faceCount);
    TempVector<Edge> edges;
    edges.reserve(size_t(faceCount) * 3);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        Face& face = faces[f];
        for (int k = 0; k < 3; ++k)
        {
            face.v[k] = indices[f * 3 + k];
            face.link[k] = kNoLink;
        }
        const int32_t a = face.v[0], b = face.v[1], c = face.v[2];
        // Smaller vertex first, so that (1, 2) in one face and (2, 1) in the next become the same
        // key.
        edges.push_back({std::min(a, b), std::max(a, b), int32_t(f)});
        edges.push_back({std::min(a, c), std::max(a, c), int32_t(f)});
        edges.push_back({std::min(b, c), std::max(b, c), int32_t(f)});
    }
    // Three chained sorts (by face, by smaller vertex, by larger vertex) make
    // equal edges neighbours, in face order.
    const uint32_t edgeCount = uint32_t(edges.size());
    TempVector<uint32_t> keys(edgeCount);
    // One sorter serves all three passes because each pass starts from the order the previous one
    // left; a new sorter per pass would lose the earlier keys.
    RadixSorter sorter;
    const uint32_t* ranks = nullptr;
    for (int32_t Edge::*field : {&Edge::face, &Edge::smaller, &Edge::larger})
    {
        for (uint32_t i = 0; i < edgeCount; ++i)
            keys[i] = uint32_t(edges[i].*field);
        ranks = sorter.Sort(keys.data(), edgeCount, true);
    }
    for (size_t i = 0; i < edgeCount;)
    {
        const Edge& run = edges[ranks[i]];
        size_t end = i + 1;
        while (end < edgeCount && edges[ranks[end]].smaller == run.smaller && edges[ranks[end]].larger == run.larger)
            ++end;
        // A run of one is a border edge and keeps kNoLink; three or more faces on an edge fail the
        // whole mesh.
        if (end - i >= 3)
            return false;
        if (end - i == 2)
        {
            const int32_t a = run.face, b = edges[ranks[i + 1]].face;
            const int ea = FindEdge(faces[size_t(a)], run.smaller, run.larger);
            const int eb = FindEdge(faces[size_t(b)], run.smaller, run.larger);
            if (ea < 0 || eb < 0)
                return false;
            // For faces (0, 1, 2) and (2, 1, 3) the shared edge is number 2 in face 0 and number 0
            // in face 1, so face 0 stores 1 and face 1 stores 0x80000000.
            faces[size_t(a)].link[ea] = int32_t(uint32_t(b) | (uint32_t(eb) << 30));
            faces[size_t(b)].link[eb] = int32_t(uint32_t(a) | (uint32_t(ea) << 30));
        }
        i = end;
    }
    return true;
}

class Stripifier
{
public:
    explicit Stripifier(TempVector<Face>& faces) : m_Faces(faces), m_Used(faces.size(), 0) {}

    // Each strip started here takes at least its starting face, so the count of used faces reaches
    // the total and every face ends up in a strip.
    bool Compute(std::vector<int32_t>& out)
    {
        const size_t count = m_Faces.size();
        TempVector<uint32_t> connectivity(count);
        for (size_t f = 0; f < count; ++f)
            connectivity[f] = uint32_t(m_Faces[f].link[0] != kNoLink) + uint32_t(m_Faces[f].link[1] != kNoLink) + uint32_t(m_Faces[f].link[2] != kNoLink);
        RadixSorter sorter;
        const uint32_t* order = sorter.Sort(connectivity.data(), uint32_t(count), false);
        size_t used = 0;
        for (size_t next = 0; used < count && next < count; ++next)
            if (!m_Used[order[next]])
                used += ComputeBestStrip(order[next]);
        ConnectAllStrips(m_Lengths.Collapse(), m_Lengths.GetCount(), m_Indices.Collapse(), out);
        return true;
    }

private:
    // Walks from face to face, starting over the edge (oldest, middle), and returns the number of
    // indices written, two more than the faces taken. Marks go into the caller's `used`, so a
    // trial leaves m_Used alone.
    size_t TrackStrip(uint32_t face, int32_t oldest, int32_t middle, int32_t* indexOut, int32_t* faceOut, TempVector<uint8_t>& used, int parity)
    {
        indexOut[0] = oldest;
        indexOut[1] = middle;
        size_t length = 2, faces = 0;
        for (;;)
        {
            const int32_t newest = OppositeVertex(m_Faces[face], oldest, middle);
            if (newest < 0)
                break;
            indexOut[length++] = newest;
            faceOut[faces++] = int32_t(face);
            used[face] = 1;
            const int edge = FindEdge(m_Faces[face], middle, newest);
            const int32_t link = edge < 0 ? kNoLink : m_Faces[face].link[edge];
            if (link == kNoLink)
                break;
            const uint32_t neighbour = uint32_t(link) & kFaceMask;
            // The neighbour must run the shared edge in the direction its place in the strip calls
            // for: newest to middle after an even triangle, the opposite after an odd one. Without
            // this test the strip would turn over faces of inconsistent winding.
            if (used[neighbour] || !(parity == 0 ? HasDirectedEdge(m_Faces[neighbour], newest, middle) : HasDirectedEdge(m_Faces[neighbour], middle, newest)))
                break;
            face = neighbour;
            oldest = middle;
            middle = newest;
            parity ^= 1;
        }
        return length;
    }

    // Tries the face's three edges as starts, extends each both ways and keeps the longest; a tie
    // keeps the earlier start. Returns the number of faces taken.
    size_t ComputeBestStrip(uint32_t face)
    {
        const Face& f = m_Faces[face];
        const int32_t starts[3][2] = {{f.v[0], f.v[1]}, {f.v[2], f.v[0]}, {f.v[1], f.v[2]}};
        const size_t count = m_Faces.size();
        TempVector<int32_t> bestIndices, bestFaces;
        size_t bestLength = 0, bestForward = 0;
        for (const auto& start : starts)
        {
            TempVector<int32_t> indices(count + 5, -1), faces(count + 2, -1);
            // A fresh copy per start, shared by the forward and backward walks so that the second
            // cannot re-enter faces of the first.
            TempVector<uint8_t> used = m_Used;
            const size_t forward = TrackStrip(face, start[0], start[1], indices.data(), faces.data(), used, 0);
            std::reverse(indices.begin(), indices.begin() + ptrdiff_t(forward));
            std::reverse(faces.begin(), faces.begin() + ptrdiff_t(forward - 2));
            // After the reversal the starting face sits at the end, so this walk rewrites its
            // three indices and carries on past them. Those three are counted by both walks, hence
            // the minus 3 in the length. Parity 1 reflects the reversed direction.
            const size_t backward =
                TrackStrip(face, indices[forward - 3], indices[forward - 2], indices.data() + forward - 3, faces.data() + forward - 3, used, 1);
            const size_t length = forward + backward - 3;
            if (length > bestLength)
            {
                bestLength = length;
                bestForward = forward;
                bestIndices.assign(indices.begin(), indices.begin() + ptrdiff_t(length));
                bestFaces.assign(faces.begin(), faces.begin() + ptrdiff_t(length - 2));
            }
        }
        for (int32_t used : bestFaces)
            m_Used[size_t(used)] = 1;
        // Reversing an odd number of forward indices leaves the strip wound the wrong way round.
        // Up to four indices, swapping the middle ones turns it back.
        if (bestForward % 2 == 1)
        {
            if (bestLength <= 4)
                std::swap(bestIndices[1], bestIndices[2]);
            else
            {
                std::reverse(bestIndices.begin(), bestIndices.end());
                // Reversal alone mends an odd total length. An even one, such as 6 with 3 forward,
                // also needs a doubled first index to shift each triangle by one place.
                if ((bestLength - bestForward) % 2 == 1)
                    bestIndices.insert(bestIndices.begin(), bestIndices.front());
            }
        }
        m_Indices.Append(bestIndices.data(), bestIndices.size());
        m_Lengths.Append(int32_t(bestIndices.size()));
        return bestLength - 2;
    }

    // The strips one after the other in `indices`, their lengths in order.
    static void ConnectAllStrips(const int32_t* lengths, size_t stripCount, const int32_t* indices, std::vector<int32_t>& out)
    {
        out.clear();
        const int32_t* previous = nullptr;
        size_t previousLength = 0;
        for (size_t s = 0; s < stripCount; ++s)
        {
            const int32_t* strip = indices;
            const size_t length = size_t(lengths[s]);
            indices += length;
            size_t first = 0;
            if (previous != nullptr)
            {
                // A strip has to start at an even position to keep its winding. After 0 1 2, the
                // strip 5 6 7 is joined as 0 1 2 2 5 5 5 6 7, which puts its own first index at
                // position 6.
                const bool odd = out.size() % 2 == 1;
                out.push_back(previous[previousLength - 1]);
                out.push_back(strip[0]);
                if (odd)
                {
                    // A strip that already opens with a doubled index gives up one copy instead of
                    // gaining a third.
                    if (length > 1 && strip[1] == strip[0])
                        first = 1;
                    else
                        out.push_back(strip[0]);
                }
            }
            out.insert(out.end(), strip + first, strip + length);
            previous = strip;
            previousLength = length;
        }
    }

    // Held by reference, so the face array must outlive the Stripifier.
    TempVector<Face>& m_Faces;
    TempVector<uint8_t> m_Used;
    ChunkedIntArray m_Lengths, m_Indices;
};
} // namespace

uint32_t CountTrianglesInStrip(const uint16_t* strip, uint32_t count)
{
    uint32_t triangles = 0;
    WalkStrip(strip, count, [&](uint16_t, uint16_t, uint16_t) { ++triangles; });
    return triangles;
}

void ConvertStripToTriangles(const uint16_t* strip, uint32_t count, uint16_t* destination)
{
    WalkStrip(strip, count, [&](uint16_t a, uint16_t b, uint16_t c) {
        *destination++ = a;
        *destination++ = b;
        *destination++ = c;
    });
}

void AppendStripAsTriangles(const uint16_t* strip, uint32_t count, std::vector<int32_t>& triangles)
{
    // Existing entries stay in front; the strip is walked once to reserve and once to append.
    triangles.reserve(triangles.size() + size_t(CountTrianglesInStrip(strip, count)) * 3);
    WalkStrip(strip, count, [&](uint16_t a, uint16_t b, uint16_t c) { triangles.insert(triangles.end(), {a, b, c}); });
}

bool Stripify(const int32_t* indices, uint32_t count, std::vector<int32_t>& strip)
{
    strip.clear();
    // One or two leftover indices are ignored: 7 indices make 2 faces.
    const uint32_t faceCount = count / 3;
    if (faceCount == 0)
        return false;
    TempVector<Face> faces;
    if (!BuildAdjacency(indices, faceCount, faces))
        return false;
    Stripifier stripifier(faces);
    if (!stripifier.Compute(strip))
    {
        strip.clear();
        return false;
    }
    strip.shrink_to_fit();
    return true;
}
