#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/NamedObject.h"

class Renderer;

// The baked light probes: positions, their lighting as nine harmonics
// coefficients per colour channel, and a tetrahedral tessellation of the
// positions whose outer cells reach to infinity along the hull rays.
class LightProbes : public NamedObject
{
public:
    TEVLO_CLASS(LightProbes, NamedObject)

    struct Coefficients
    {
        // Coefficient k, channel c at 3k + c.
        float sh[27] = {};
        static const char* GetTypeString() { return "LightmapData"; }
        template<class T> void Transfer(T& transfer);
    };
    struct Tetrahedron
    {
        // indices[3] < 0: an outer cell over the three hull vertices.
        int32_t indices[4] = {0, 0, 0, 0};
        int32_t neighbors[4] = {-1, -1, -1, -1};
        // Three rows of four, kept column by column (element (r, c) at
        // c * 3 + r).
        float matrix[12] = {};
        float Get(int row, int column) const { return matrix[column * 3 + row]; }
        float& Get(int row, int column) { return matrix[column * 3 + row]; }
        static const char* GetTypeString() { return "Tetrahedron"; }
        template<class T> void Transfer(T& transfer);
    };

    LightProbes(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    void SetData(const std::vector<Vector3f>& positions, const std::vector<Coefficients>& coefficients, const std::vector<Tetrahedron>& tetrahedra,
                 const std::vector<Vector3f>& hullRays);
    const std::vector<Vector3f>& GetPositions() const { return m_BakedPositions; }
    // The tetrahedra when the data hangs together (every index names a
    // probe, every neighbour a cell or -1, one coefficient record and one
    // hull ray per probe, all numbers finite); none otherwise, so broken data
    // gives no probe light rather than reading out of bounds.
    int GetUsableTetrahedronCount() const { return m_Valid ? int(m_Tetrahedra.size()) : 0; }

    // The coefficients at `position`: the cell's probes weighted. `index` is
    // the cell to start from (and the cell found, -1 for none); the renderer,
    // when given, keeps the last cell found. A degenerate cell gives no light
    // (weights 0, index -1), never a NaN.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float out[27], int& index, float weights[4]) const;

private:
    bool Validate() const;
    // False for a degenerate outer cell.
    bool CellWeights(const Vector3f& p, int cell, float w[4]) const;

    std::vector<Vector3f> m_BakedPositions;
    std::vector<Coefficients> m_BakedCoefficients;
    std::vector<Tetrahedron> m_Tetrahedra;
    std::vector<Vector3f> m_HullRays;
    bool m_Valid = false;
};

// The level's probes (the lightmap settings' reference), or null.
LightProbes* GetLightProbes();
