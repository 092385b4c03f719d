#pragma once

// Declarations of the few entry points of the system's libtess2 build that
// Tessellator.cpp calls. Only Tessellator.cpp includes this file.
extern "C" {
struct TESStesselator;
struct TESSalloc;

enum
{
    kTess2WindingOdd = 0,       // the odd winding rule
    kTess2WindingNonzero = 1,   // the nonzero winding rule
    kTess2Polygons = 0,         // element type: polygons of at most polySize vertices
};

TESStesselator* tessNewTess(TESSalloc* alloc);   // null: the default allocator
void tessDeleteTess(TESStesselator* tess);
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize, const float* normal);
int tessGetVertexCount(TESStesselator* tess);
const float* tessGetVertices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
const int* tessGetElements(TESStesselator* tess);
}
