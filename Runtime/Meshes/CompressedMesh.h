#pragma once
#include <string>
#include "Runtime/Transfer/PackedBitVector.h"

class Mesh;

// A mesh's channels, indices and skin quantised into packed vectors: the
// stored form of meshes whose compression level is 1 to 3.
struct CompressedMesh
{
    PackedBitVector m_Vertices;
    PackedBitVector m_UV;
    PackedBitVector m_BindPoses;
    PackedBitVector m_Normals;
    PackedBitVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    // Fills `out` from the mesh at `level` (levels outside 1 to 3 keep no
    // bits). Bind poses are not packed: they travel uncompressed.
    static void Compress(CompressedMesh& out, const Mesh& mesh, int level);
    // Rebuilds the mesh's indices, vertices, bind poses (when stored) and
    // skin. Every vector's length is checked against the vertex count and
    // its bytes first; a damaged block leaves the mesh as it was and answers
    // why.
    static bool Decompress(const CompressedMesh& in, Mesh& mesh, std::string& reason);

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};
